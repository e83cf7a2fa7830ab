/*
 * Runs the settings screen: it builds a row of tiles for each skin list, applies choices to the
 * game and the other screens, and stores them. Init builds the tiles and loads the stored record;
 * Active loads it again on opening, and DeActive saves the current state on closing. Presses and
 * loading share the same choose handlers, so a restored skin takes the same path as a tapped one.
 * IsActive tells whether this screen answers the back key, and currentType whether it was opened
 * from the menu or the table.
 */
#include "menus/SettingHUD.h"

#include <utility>

#include "cards/Player.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "menus/CardPicture.h"
#include "menus/MainMenuHUD.h"
#include "menus/MenuCommon.h"
#include "menus/PopupAskContinueHUD.h"
#include "menus/PopupConfirmHUD.h"
#include "menus/PopupHelpHUD.h"
#include "menus/PopupMatchSettingHUD.h"
#include "menus/PopupQuitGameHUD.h"
#include "menus/PopupRating.h"
#include "menus/PopupStatisticHUD.h"
#include "round/GameManger.h"
#include "screens/GameplayHUD.h"
#include "screens/HUDManager.h"
#include "screens/PopupCardDetailHUD.h"
#include "screens/PopupRoundScoreHUD.h"
#include "services/AdNetworksManager.h"
#include "services/OnlineServicesManager.h"
#include "services/SoundManager.h"
#include "storage/DataManager.h"

// The name goes into the event logged by Active, for example "showSettingInGame"; a value outside
// the enum gives "?".
const char* ToString(SettingType type) {
  switch (type) {
    case SettingType::Setting:
      return "Setting";
    case SettingType::SettingInGame:
      return "SettingInGame";
  }
  return "?";
}

// ---------- SettingItem ----------
void SettingItem::InitData(int index, const std::string& icon, std::function<void(int)> onPressCallback) {
  itemIndex = index;
  if (Icon) Icon->sprite = icon;
  callback = std::move(onPressCallback);
}

void SettingItem::SetStatus(SettingItemStatus value) {
  status = value;
  if (value == SettingItemStatus::UnChoose) UnChoose();
  if (value == SettingItemStatus::Choose) Choose();
}

void SettingItem::Choose() {
  if (Border) Border->enabled = true;
}

void SettingItem::UnChoose() {
  if (Border) Border->enabled = false;
}

// Hands back the index given to InitData; without a callback the press does nothing.
void SettingItem::OnPressChooseItem() {
  if (callback) callback(itemIndex);
}

// ---------- SettingHUD ----------
namespace {
void ShowButton(Button* button, bool value) {
  if (button) button->gameObject->SetActive(value);
}

// A stored index that names no tile (the skin lists changed, or the store
// was edited) falls back to the first tile rather than reading past the list.
int StoredTile(int index, size_t count, const char* what) {
  // For an empty list the fallback is still 0, which the choose handlers then reject by their own
  // range check.
  if (index >= 0 && static_cast<size_t>(index) < count) return index;
  Debug::LogWarning(std::string("Settings: stored ") + what + " index " + std::to_string(index) +
                    " is outside the list, using tile 0");
  return 0;
}

bool InRange(int index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }
}  // namespace

void SettingHUD::Update() {
  if (IsActive && menus::TakeBackKey()) OnPressButtonClose();
}

// Builds one tile under parent and binds its press to the given handler of this screen. Returns
// null when there is no template, the template gives nothing, or the clone carries no SettingItem;
// Init leaves such a tile out of the row.
SettingItem* SettingHUD::MakeTile(Transform* parent, int index, const std::string& icon,
                                  void (SettingHUD::*choose)(int)) {
  GameObject* clone = ItemTemplate ? ItemTemplate() : nullptr;
  if (!clone) return nullptr;
  clone->transform.SetParent(parent);
  clone->transform.localScale = {1, 1, 1};
  auto* item = clone->GetComponent<SettingItem>();
  if (!item) return nullptr;
  item->InitData(index, icon, [this, choose](int i) { (this->*choose)(i); });
  return item;
}

// Needs the skin lists, the parents and ItemTemplate to be set beforehand. Call it once: the rows
// are appended to, so a second call would add a second set of tiles. Each face skin needs at least
// one HeartSprite, which serves as its tile icon.
void SettingHUD::Init() {
  for (size_t i = 0; i < CardFaceSkins.size(); ++i)
    if (SettingItem* tile = MakeTile(ItemCardFaceParent, static_cast<int>(i), CardFaceSkins[i].HeartSprite[0],
                                     &SettingHUD::OnCardFaceItemChoose))
      cardFaceItems.push_back(tile);
  for (size_t i = 0; i < CardBackSkins.size(); ++i)
    if (SettingItem* tile =
            MakeTile(ItemCardBackParent, static_cast<int>(i), CardBackSkins[i], &SettingHUD::OnCardBackItemChoose))
      cardBackItems.push_back(tile);
  // The tiles come from BackgroundIcon but a press picks from BackgroundSkins by the same index,
  // so both lists must keep the same order and length.
  for (size_t i = 0; i < BackgroundIcon.size(); ++i)
    if (SettingItem* tile =
            MakeTile(ItemBackgroundParent, static_cast<int>(i), BackgroundIcon[i], &SettingHUD::OnBackgroundItemChoose))
      backgroundItems.push_back(tile);
  LoadSetting();
}

// Clears the whole row before marking one tile, so at most one Border stays on. An index outside
// the row leaves none marked.
void SettingHUD::ChooseTile(const std::vector<SettingItem*>& row, int itemIndex) {
  for (SettingItem* tile : row) tile->SetStatus(SettingItemStatus::UnChoose);
  if (InRange(itemIndex, row.size())) row[static_cast<size_t>(itemIndex)]->SetStatus(SettingItemStatus::Choose);
}

void SettingHUD::OnCardFaceItemChoose(int itemIndex) {
  // With no tiles built, or an index outside the skins, the current choice stays as it was.
  if (cardFaceItems.empty() || !InRange(itemIndex, CardFaceSkins.size())) return;
  ChooseTile(cardFaceItems, itemIndex);
  currentCardFaceIndex = itemIndex;
  menus::PlayClick();
  GameManger::Instance()->RefeshCardFaceSkin(CardFaceSkins[static_cast<size_t>(itemIndex)]);
  if (Scene* scene = gameObject->scene()) CardPicture::RefreshAll(*scene);
  menus::LogEvent(T::SETTING_SCENE, "active_using_card_face", std::to_string(itemIndex));
}

void SettingHUD::OnCardBackItemChoose(int itemIndex) {
  if (cardBackItems.empty() || !InRange(itemIndex, CardBackSkins.size())) return;
  ChooseTile(cardBackItems, itemIndex);
  currentCardBackIndex = itemIndex;
  menus::PlayClick();
  GameManger::Instance()->RefeshCardBackSkin(CardBackSkins[static_cast<size_t>(itemIndex)]);
  menus::LogEvent(T::SETTING_SCENE, "active_using_card_back", std::to_string(itemIndex));
}

// Each popup holds its own background image, so the choice is passed on to them one by one; a new
// popup that should follow the background needs its own call here. Screens that are not set are
// skipped.
void SettingHUD::OnBackgroundItemChoose(int itemIndex) {
  if (backgroundItems.empty() || !InRange(itemIndex, BackgroundSkins.size())) return;
  ChooseTile(backgroundItems, itemIndex);
  currentBackgroundIndex = itemIndex;
  const std::string background = BackgroundSkins[static_cast<size_t>(itemIndex)];
  UpdateBackground(background);
  menus::PlayClick();
  GameManger::Instance()->RefeshBackgroundSkin(background);

  HUDManager* manager = HUDManager::Instance();
  MainMenuHUD* menu = manager->MainMenuHud;
  if (menu) {
    menu->UpdateBackground(background);
    if (menu->StatisticHUD) menu->StatisticHUD->UpdateBackground(background);
    if (menu->AskContinueHud) menu->AskContinueHud->UpdateBackground(background);
  }
  if (manager->MatchSettingHud) manager->MatchSettingHud->UpdateBackground(background);
  if (manager->GameplayHud && manager->GameplayHud->PopupRoundScore)
    manager->GameplayHud->PopupRoundScore->UpdateBackground(background);
  if (manager->PopupCardDetailHud) manager->PopupCardDetailHud->UpdateBackground(background);
  if (manager->RatingHud) manager->RatingHud->UpdateBackground(background);
  menus::LogEvent(T::SETTING_SCENE, "active_using_bg", std::to_string(itemIndex));
  if (menu && menu->QuitGameHud) menu->QuitGameHud->UpdateBackground(background);
  if (ConfirmHud) ConfirmHud->UpdateBackground(background);
}

// Starts from a default record and lets a stored one replace it whole. Restoring through the
// choose handlers also marks the tiles and sets the current indices.
void SettingHUD::LoadSetting() {
  SettingData data;
  data.SoundOn = true;  // a fresh installation plays sound
  if (std::optional<SettingData> stored = DataManager::Instance()->LoadSettingData()) data = *stored;
  OnCardFaceItemChoose(StoredTile(data.CardFaceIndex, CardFaceSkins.size(), "card face"));
  OnCardBackItemChoose(StoredTile(data.CardBackIndex, CardBackSkins.size(), "card back"));
  OnBackgroundItemChoose(StoredTile(data.BackgroundIndex, BackgroundSkins.size(), "background"));
  SoundManager::Instance()->SoundOn = data.SoundOn;
  UpdateSoundIcon(data.SoundOn);
  hideComputerDeadwood = data.HideComputerDeadwood;
  ApplyComputerDeadwood();

  // The choose handlers return early while their rows are empty, so the skins are sent again from
  // the current indices. With card face skins but no tiles, for instance, currentCardFaceIndex is
  // still 0 and skin 0 reaches the game all the same.
  GameManger* gm = GameManger::Instance();
  if (InRange(currentCardFaceIndex, CardFaceSkins.size()))
    gm->RefeshCardFaceSkin(CardFaceSkins[static_cast<size_t>(currentCardFaceIndex)]);
  if (InRange(currentCardBackIndex, CardBackSkins.size()))
    gm->RefeshCardBackSkin(CardBackSkins[static_cast<size_t>(currentCardBackIndex)]);
  if (InRange(currentBackgroundIndex, BackgroundSkins.size()))
    gm->RefeshBackgroundSkin(BackgroundSkins[static_cast<size_t>(currentBackgroundIndex)]);
}

SettingData SettingHUD::CreateSettingData() const {
  SettingData data;
  data.CardFaceIndex = currentCardFaceIndex;
  data.CardBackIndex = currentCardBackIndex;
  data.BackgroundIndex = currentBackgroundIndex;
  // SoundManager holds the live sound flag; this class keeps no copy of its own.
  data.SoundOn = SoundManager::Instance()->SoundOn;
  data.HideComputerDeadwood = hideComputerDeadwood;
  return data;
}

void SettingHUD::SaveSetting() { DataManager::Instance()->SaveSettingData(CreateSettingData()); }

void SettingHUD::UpdateSoundIcon(bool value) {
  if (SoundIconOn) SoundIconOn->gameObject->SetActive(value);
  if (SoundIconOff) SoundIconOff->gameObject->SetActive(!value);
}

void SettingHUD::UpdateBackground(const std::string& sprite) {
  if (Background) Background->sprite = sprite;
}

void SettingHUD::Active(SettingType type) {
  IsActive = true;
  // Remembered for DeActive, which uses it to decide whether the menu gets the back key again.
  currentType = type;
  gameObject->SetActive(true);
  if (type == SettingType::SettingInGame) GameManger::Instance()->SetIsPauseGame(true);
  ShowButton(BtnRate, true);
  ShowButton(BtnHelp, true);
  ShowButton(BtnSound, true);
  ShowButton(BtnHome, type == SettingType::SettingInGame);
  ShowButton(BtnRestart, type == SettingType::SettingInGame);
  ShowButton(BtnPolicy, type == SettingType::Setting);
  // Overwrites the current choices with the stored ones, which is why DeActive has to save before
  // the screen is opened again.
  LoadSetting();
  menus::LogEvent(T::SETTING_SCENE, "active", std::string("show") + ToString(type));
}

void SettingHUD::DeActive() {
  IsActive = false;
  SaveSetting();
  gameObject->SetActive(false);
  // Clears the pause for both types, though only SettingInGame set it in Active.
  GameManger::Instance()->SetIsPauseGame(false);
  // Opened from the table, the screen closes back onto the table, so the menu stays inactive.
  if (currentType == SettingType::Setting) {
    if (MainMenuHUD* menu = HUDManager::Instance()->MainMenuHud) menu->IsActive = true;
  }
  menus::LogEvent(T::SETTING_SCENE, "active", "hide");
}

void SettingHUD::OnPressButtonClose() {
  menus::PlayClick();
  DeActive();
}

void SettingHUD::OnButtonHomePress() {
  menus::PlayClick();
  AdNetworksManager::Instance()->showInterstitialA([this] {
    // Closing is left to the callback given to the menu, so this screen is not hidden here
    // directly. DeActive then saves the settings and lifts the pause.
    HUDManager::Instance()->MainMenuHud->Active([this] { DeActive(); });
    GameManger::Instance()->SetCurrentState(GameState::Quit);
    menus::LogEvent(T::SETTING_SCENE, "click_button", "Home");
  });
}

void SettingHUD::OnButtonRatePress() {
  menus::PlayClick();
  menus::OpenStorePage();
  menus::LogEvent(T::SETTING_SCENE, "click_button", "rate");
}

void SettingHUD::OnButtonHelpPress() {
  // Cleared before the advert, so the back key does not close the settings underneath while the
  // advert or the help is up. The object itself stays visible.
  IsActive = false;
  menus::PlayClick();
  AdNetworksManager::Instance()->showInterstitialA([this] {
    if (PopupHelpHud) PopupHelpHud->Active();
    menus::LogEvent(T::SETTING_SCENE, "click_button", "help");
  });
}

void SettingHUD::OnButtonRestartPress() {
  menus::PlayClick();
  // Without a confirm popup the round restarts at once.
  if (!ConfirmHud) return RestartRound();
  // The back key belongs to the question while it is up; the game stays paused.
  IsActive = false;
  ConfirmHud->Ask(
      restartQuestion,
      [this] {
        // Set again because the screen stays open until the callback in RestartRound closes it.
        IsActive = true;
        RestartRound();
      },
      [this] { IsActive = true; });
}

void SettingHUD::RestartRound() {
  AdNetworksManager::Instance()->showInterstitialA([this] {
    // Closes first, which saves the settings and lifts the pause, so the new deal starts unpaused.
    DeActive();
    GameManger::Instance()->ResetAndStartGame(PlayTurn::Prepare);
    menus::LogEvent(T::SETTING_SCENE, "click_button", "restart");
  });
}

void SettingHUD::OnButtonSoundPress() {
  SoundManager* sound = SoundManager::Instance();
  const bool now = !sound->SoundOn;
  UpdateSoundIcon(now);
  // The new flag is set before PlayClick, so the click is requested under the new setting. Storing
  // it waits for DeActive.
  sound->SoundOn = now;
  menus::PlayClick();
  menus::LogEvent(T::SETTING_SCENE, "click_button", std::string("sound_") + (now ? "True" : "False"));
}

void SettingHUD::OnButtonComputerDeadwoodPress() {
  menus::PlayClick();
  hideComputerDeadwood = !hideComputerDeadwood;
  ApplyComputerDeadwood();
  menus::LogEvent(T::SETTING_SCENE, "click_button",
                  std::string("computer_deadwood_") + (hideComputerDeadwood ? "hidden" : "shown"));
}

// Brings the label and the table in line with hideComputerDeadwood, after a press or a load. The
// table part is skipped while there is no manager or table screen.
void SettingHUD::ApplyComputerDeadwood() {
  if (TxtComputerDeadwood)
    TxtComputerDeadwood->text = hideComputerDeadwood ? "COMPUTER DEADWOOD: HIDDEN" : "COMPUTER DEADWOOD: SHOWN";
  HUDManager* manager = HUDManager::Instance();
  if (GameplayHUD* hud = manager ? manager->GameplayHud : nullptr) {
    hud->HideComputerDeadwood = hideComputerDeadwood;
    GameManger* gm = GameManger::Instance();
    // The points have not changed; sending them again after the flag is set makes the table update
    // its count now instead of at the next change.
    if (gm && gm->Player_2) hud->HudUpdateDeadwoodPointPlayer2(gm->Player_2->DeadwoodPoint());
  }
}

// Leaves the screen open and IsActive untouched, as the rate button does.
void SettingHUD::OnButtonPolicyPress() {
  Platform::Current().OpenLink(HUDManager::Instance()->PrivacePolicyLink);
  menus::LogEvent(T::SETTING_SCENE, "click_button", "policy");
}
