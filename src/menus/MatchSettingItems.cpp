/*
 * Fills the selectable rows of a settings list and reports presses on them. InitData stores the
 * row's index, value and callback; OnPress only passes the index back, and the owner answers with
 * SetStatus, which switches the border.
 */
#include "menus/MatchSettingItems.h"

#include <string>
#include <utility>

namespace {
void ShowBorder(Image* border, bool value) {
  // A row may have no border; its status is kept all the same.
  if (border) border->enabled = value;
}
}  // namespace

void MatchPointItem::InitData(int index, int value, std::function<void(int)> onPress) {
  itemIndex = index;
  SetMatchPoint(value);
  callback = std::move(onPress);
}

void MatchPointItem::SetMatchPoint(int value) {
  // The value is kept even when there is no label to show it.
  matchPoint = value;
  if (TxtValue) TxtValue->text = std::to_string(value);
}

void MatchPointItem::SetStatus(SettingItemStatus value) {
  status = value;
  if (value == SettingItemStatus::UnChoose) UnChoose();
  if (value == SettingItemStatus::Choose) Choose();
}

void MatchPointItem::Choose() { ShowBorder(Border, true); }
void MatchPointItem::UnChoose() { ShowBorder(Border, false); }

void MatchPointItem::OnPress() {
  // The row doesn't mark itself: clearing the other rows is up to whoever gave the callback.
  if (callback) callback(itemIndex);
}

void DifficultyItem::InitData(int index, AiDifficult aiDiff, std::function<void(int)> onPress) {
  itemIndex = index;
  SetMatchDiff(aiDiff);
  callback = std::move(onPress);
}

void DifficultyItem::SetMatchDiff(AiDifficult value) {
  matchDiff = value;
  if (TxtValue) TxtValue->text = ToString(value);
}

void DifficultyItem::SetStatus(SettingItemStatus value) {
  status = value;
  if (value == SettingItemStatus::UnChoose) UnChoose();
  if (value == SettingItemStatus::Choose) Choose();
}

void DifficultyItem::Choose() { ShowBorder(Border, true); }
void DifficultyItem::UnChoose() { ShowBorder(Border, false); }

void DifficultyItem::OnPress() {
  if (callback) callback(itemIndex);
}
