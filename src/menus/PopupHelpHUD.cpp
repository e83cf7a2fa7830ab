/*
 * Shows the help page, scrolls it by keyboard and sizes its text to the screen's shape. Keys are
 * read only while IsActive is set, and closing hands the back key to the settings screen.
 */
#include "menus/PopupHelpHUD.h"

#include <cmath>

#include "engine/Input.h"
#include "menus/MenuCommon.h"
#include "menus/SettingHUD.h"
#include "screens/HUDManager.h"

void PopupHelpHUD::Update() {
  if (!IsActive) return;
  if (menus::TakeBackKey()) {
    OnPressButtonClose();
    return;
  }
  ScrollByKeys();
}

// Up and Down by a line, Page Up and Page Down by most of a page, Home and End to the ends.
void PopupHelpHUD::ScrollByKeys() {
  if (!Scroll || !Scroll->content) return;
  // With a viewport 1000 units high a page is 850, so part of the old view stays in sight.
  const float page = 0.85f * Scroll->Viewport()->WorldRect().h;
  float delta = 0;
  if (Input::GetKeyDown(KeyCode::Up)) delta += KeyScrollStep;
  if (Input::GetKeyDown(KeyCode::Down)) delta -= KeyScrollStep;
  if (Input::GetKeyDown(KeyCode::PageUp)) delta += page;
  if (Input::GetKeyDown(KeyCode::PageDown)) delta -= page;
  // Keys pressed in the same frame add up, so Up and Down together cancel out.
  if (delta != 0) Scroll->Scroll(delta);
  if (Input::GetKeyDown(KeyCode::Home)) Scroll->SetVerticalNormalizedPosition(1);
  if (Input::GetKeyDown(KeyCode::End)) Scroll->SetVerticalNormalizedPosition(0);
}

float PopupHelpHUD::TextSizeFor(int width, int height) const {
  // 1920 x 1080 gives 1.78 and FontSize_1; 1024 x 768 gives 1.33 and FontSize_2. A height of 0
  // counts as aspect 0, which avoids the division and takes FontSize_2.
  const double aspect = height > 0 ? static_cast<double>(width) / static_cast<double>(height) : 0.0;
  return aspect > 1.6 ? FontSize_1 : FontSize_2;
}

// Chosen once, before the page is first shown.
void PopupHelpHUD::ApplyTextSize() {
  if (textSizeApplied) return;
  textSizeApplied = true;
  const int size = static_cast<int>(std::lround(TextSizeFor(Screen::width(), Screen::height())));
  for (Text* t : {Text_1, Text_2, Text_3, Text_4, TextKeys})
    if (t) t->fontSize = size;
}

void PopupHelpHUD::Active() {
  ApplyTextSize();
  IsActive = true;
  gameObject->SetActive(true);
}

void PopupHelpHUD::DeActive() {
  IsActive = false;
  gameObject->SetActive(false);
  if (SettingHUD* settings = HUDManager::Instance()->SettingHud) settings->IsActive = true;
}

void PopupHelpHUD::OnPressButtonClose() {
  menus::PlayClick();
  DeActive();
}
