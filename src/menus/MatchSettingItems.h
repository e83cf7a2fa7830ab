/*
 * Declares two row widgets of the same shape, one holding a number and one a difficulty, which a
 * popup fills through InitData and marks through SetStatus. The row keeps its own index, and the
 * press callback hands it back so that the owner can find the row in its list.
 */
#pragma once
#include <cstdint>
#include <functional>

#include "cards/Enums.h"
#include "engine/Object.h"
#include "engine/UI.h"

enum class SettingItemStatus : int32_t { UnChoose = 0, Choose = 1 };

// One offered match target of the match settings popup; shows its Border
// while chosen.
class MatchPointItem : public Behaviour {
 public:
  Image* Border = nullptr;
  Text* TxtValue = nullptr;

  // Until this has stored a callback, OnPress does nothing.
  void InitData(int index, int matchPoint, std::function<void(int)> onPress);
  int MatchPoint() const { return matchPoint; }
  void SetMatchPoint(int value);
  SettingItemStatus Status() const { return status; }
  void SetStatus(SettingItemStatus value);
  // Switches only the border; SetStatus also records the status.
  void Choose();
  void UnChoose();
  // The row's button.
  void OnPress();
  int ItemIndex() const { return itemIndex; }

 private:
  SettingItemStatus status = SettingItemStatus::UnChoose;
  int matchPoint = 0;
  std::function<void(int)> callback;
  int itemIndex = 0;
};

// One offered level of the match settings popup.
class DifficultyItem : public Behaviour {
 public:
  Image* Border = nullptr;
  Text* TxtValue = nullptr;

  void InitData(int index, AiDifficult aiDiff, std::function<void(int)> onPress);
  AiDifficult MatchDiff() const { return matchDiff; }
  void SetMatchDiff(AiDifficult value);
  SettingItemStatus Status() const { return status; }
  void SetStatus(SettingItemStatus value);
  // Leaves the stored status alone, as in MatchPointItem.
  void Choose();
  void UnChoose();
  void OnPress();
  int ItemIndex() const { return itemIndex; }

 private:
  SettingItemStatus status = SettingItemStatus::UnChoose;
  AiDifficult matchDiff = AiDifficult::Easy;
  std::function<void(int)> callback;
  int itemIndex = 0;
};
