/*
 * Shows the stored totals in a popup and lets the user reset them. Opening reloads the record into
 * statisticsData, and loading and resetting both end in RefeshUI, so the labels follow that one
 * copy. IsActive decides whether this popup answers the back key; it is handed to the menu on
 * closing.
 */
#include "menus/PopupStatisticHUD.h"

#include "menus/MainMenuHUD.h"
#include "menus/MenuCommon.h"
#include "menus/PopupConfirmHUD.h"
#include "screens/HUDManager.h"
#include "storage/DataManager.h"

namespace {
// Replaces the first occurrence of marker; a format without it comes back unchanged.
std::string Fill(std::string format, const std::string& marker, int value) {
  if (size_t at = format.find(marker); at != std::string::npos)
    format.replace(at, marker.size(), std::to_string(value));
  return format;
}

void SetText(Text* label, const std::string& text) {
  if (label) label->text = text;
}
}  // namespace

void PopupStatisticHUD::Update() {
  if (IsActive && menus::TakeBackKey()) OnPressCloseButton();
}

void PopupStatisticHUD::Active() {
  IsActive = true;
  // Loaded before the object is shown, so the labels already hold the fresh totals.
  LoadData();
  gameObject->SetActive(true);
}

void PopupStatisticHUD::LoadData() {
  statisticsData = DataManager::Instance()->LoadStatisticsData();
  RefeshUI();
}

void PopupStatisticHUD::RefeshUI() {
  if (!statisticsData) statisticsData = StatisticsData{};  // shown, not stored
  const StatisticsData& s = *statisticsData;
  SetText(TxtRound, Fill(roundFormat, "{0}", s.Round));
  SetText(TxtKnock, Fill(knockFormat, "{0}", s.Knock));
  SetText(TxtGin, Fill(ginFormat, "{0}", s.Gin));
  SetText(TxtUndercut, Fill(undercutFormat, "{0}", s.Undercut));
  SetText(TxtPlayed, Fill(playedFormat, "{0}", s.Played));
  // Two passes fill two markers: with 3 won of 5 played, the inner call gives "WON: 3/{1}" and the
  // outer one "WON: 3/5".
  SetText(TxtWon, Fill(Fill(wonFormat, "{0}", s.Won), "{1}", s.Played));
  SetText(TxtHintsUsed, Fill(hintsUsedFormat, "{0}", s.HintsUsed));
}

void PopupStatisticHUD::DeActive() {
  IsActive = false;
  gameObject->SetActive(false);
  if (MainMenuHUD* menu = HUDManager::Instance()->MainMenuHud) menu->IsActive = true;
}

void PopupStatisticHUD::OnPressCloseButton() {
  DeActive();
  menus::PlayClick();
}

void PopupStatisticHUD::OnPressButtonReset() {
  menus::PlayClick();
  // Without a confirm popup the reset runs at once.
  if (!ConfirmHud) return ResetStatistics();
  // The back key belongs to the question while it is up.
  IsActive = false;
  ConfirmHud->Ask(
      resetQuestion,
      [this] {
        IsActive = true;
        ResetStatistics();
      },
      [this] { IsActive = true; });
}

void PopupStatisticHUD::ResetStatistics() {
  statisticsData = StatisticsData{};
  DataManager::Instance()->SaveStatisticsData(*statisticsData);
  RefeshUI();
}

void PopupStatisticHUD::UpdateBackground(const std::string& sprite) {
  if (Background) Background->sprite = sprite;
}
