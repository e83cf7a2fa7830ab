/*
 * Shows one question and runs the matching callback once when it is answered; the other callback
 * is dropped.
 */
#include "menus/PopupConfirmHUD.h"

#include <utility>

#include "menus/MenuCommon.h"

void PopupConfirmHUD::Update() {
  if (IsActive && menus::TakeBackKey()) OnPressNo();
}

void PopupConfirmHUD::Ask(const std::string& question, std::function<void()> onYes, std::function<void()> onNo) {
  if (TxtQuestion) TxtQuestion->text = question;
  onYes_ = std::move(onYes);
  onNo_ = std::move(onNo);
  IsActive = true;
  gameObject->SetActive(true);
}

void PopupConfirmHUD::Close() {
  IsActive = false;
  gameObject->SetActive(false);
}

void PopupConfirmHUD::OnPressYes() {
  // A second press after the popup has closed does nothing.
  if (!IsActive) return;
  menus::PlayClick();
  // Moved out before closing, so the action may call Ask again without its new callbacks being
  // cleared here.
  auto action = std::move(onYes_);
  onNo_ = nullptr;
  Close();
  if (action) action();
}

void PopupConfirmHUD::OnPressNo() {
  if (!IsActive) return;
  menus::PlayClick();
  auto action = std::move(onNo_);
  onYes_ = nullptr;
  Close();
  if (action) action();
}

void PopupConfirmHUD::UpdateBackground(const std::string& sprite) {
  if (Background) Background->sprite = sprite;
}
