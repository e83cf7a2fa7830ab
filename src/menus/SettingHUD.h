#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/UI.h"
#include "menus/MatchSettingItems.h"
#include "storage/Records.h"
#include "table/CardSkin.h"

class PopupConfirmHUD;
class PopupHelpHUD;

enum class SettingType : int32_t { Setting = 0, SettingInGame = 1 };
const char* ToString(SettingType type);

// One skin tile of the settings screen; shows its Border while chosen.
class SettingItem : public Behaviour {
 public:
  Image* Border = nullptr;
  Image* Icon = nullptr;

  void InitData(int index, const std::string& icon, std::function<void(int)> onPressCallback);
  SettingItemStatus Status() const { return status; }
  void SetStatus(SettingItemStatus value);
  void Choose();
  void UnChoose();
  // The tile's button.
  void OnPressChooseItem();
  int ItemIndex() const { return itemIndex; }

 private:
  int itemIndex = 0;
  std::function<void(int)> callback;
  SettingItemStatus status = SettingItemStatus::UnChoose;
};

// Card faces, card backs, table backgrounds and sound, plus help, rating and
// the privacy policy; opened from the table it also offers Home and Restart.
// The choice is applied at once and stored when the screen closes.
class SettingHUD : public Behaviour {
 public:
  using ObjectTemplate = std::function<GameObject*()>;

  bool IsActive = false;
  std::vector<CardSkin> CardFaceSkins;
  std::vector<std::string> CardBackSkins;
  std::vector<std::string> BackgroundIcon;
  std::vector<std::string> BackgroundSkins;
  Image* Background = nullptr;
  Image* SoundIconOn = nullptr;
  Image* SoundIconOff = nullptr;
  Button* BtnHome = nullptr;
  Button* BtnRate = nullptr;
  Button* BtnHelp = nullptr;
  Button* BtnSound = nullptr;
  Button* BtnRestart = nullptr;
  Button* BtnPolicy = nullptr;
  ObjectTemplate ItemTemplate;  // builds a tile carrying a SettingItem
  Transform* ItemCardFaceParent = nullptr;
  Transform* ItemCardBackParent = nullptr;
  Transform* ItemBackgroundParent = nullptr;
  PopupHelpHUD* PopupHelpHud = nullptr;
  PopupConfirmHUD* ConfirmHud = nullptr;  // asks before Restart throws the round away
  // Shows or hides the computer's deadwood count at the table; the label names the state.
  Button* BtnComputerDeadwood = nullptr;
  Text* TxtComputerDeadwood = nullptr;
  const std::string restartQuestion = "Abandon this round and deal again?";

  void Update() override;

  void Init();
  void Active(SettingType type);
  void DeActive();
  void OnPressButtonClose();
  void OnCardFaceItemChoose(int itemIndex);
  void OnCardBackItemChoose(int itemIndex);
  void OnBackgroundItemChoose(int itemIndex);
  void LoadSetting();
  SettingData CreateSettingData() const;
  void SaveSetting();
  void UpdateSoundIcon(bool value);
  void UpdateBackground(const std::string& sprite);

  void OnButtonHomePress();
  void OnButtonRatePress();
  void OnButtonHelpPress();
  // Asks first; on YES the round is dealt again as Restart always did.
  void OnButtonRestartPress();
  void RestartRound();
  void OnButtonComputerDeadwoodPress();
  bool HideComputerDeadwood() const { return hideComputerDeadwood; }
  void OnButtonSoundPress();
  void OnButtonPolicyPress();

  const std::vector<SettingItem*>& CardFaceItems() const { return cardFaceItems; }
  const std::vector<SettingItem*>& CardBackItems() const { return cardBackItems; }
  const std::vector<SettingItem*>& BackgroundItems() const { return backgroundItems; }
  int CurrentCardFaceIndex() const { return currentCardFaceIndex; }
  int CurrentCardBackIndex() const { return currentCardBackIndex; }
  int CurrentBackgroundIndex() const { return currentBackgroundIndex; }
  SettingType CurrentType() const { return currentType; }

 private:
  SettingItem* MakeTile(Transform* parent, int index, const std::string& icon, void (SettingHUD::*choose)(int));
  static void ChooseTile(const std::vector<SettingItem*>& row, int itemIndex);

  std::vector<SettingItem*> cardFaceItems;
  std::vector<SettingItem*> cardBackItems;
  std::vector<SettingItem*> backgroundItems;
  int currentCardFaceIndex = 0;
  int currentCardBackIndex = 0;
  int currentBackgroundIndex = 0;
  SettingType currentType = SettingType::Setting;
  bool hideComputerDeadwood = false;
  void ApplyComputerDeadwood();
};
