// prefs.json as the game opens it at start: the file, then every record the
// game reads from it. Values that load survive a write and a new start
// unchanged, and a saved round the menu would offer resumes into a table that
// holds the 52 cards once each and plays on.
#include <filesystem>
#include <map>
#include <string>

#include "FuzzCommon.h"
#include "cards/Player.h"
#include "engine/Dispatcher.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "round/GameManger.h"
#include "scene/GameScene.h"
#include "storage/DataManager.h"
#include "table/CardController.h"

namespace {

// Resumed with the computer in both seats, the round goes on: something in
// the saved state changes within half a minute of play.
void ResumeOnTable() {
  Scene scene;
  scene.pendingInput.screenWidth = 1920;
  scene.pendingInput.screenHeight = 1080;
  SceneOptions options;
  options.startOnMainMenu = false;
  options.player1AI = true;
  GameSceneRefs refs = BuildGameScene(scene, options);
  scene.Tick(1.0 / 60);
  refs.gameManger->LoadAndInitGameSave();
  scene.StepSeconds(2);
  std::map<int, int> seen;
  for (const Card* c : refs.gameManger->faceDownCards) ++seen[c->ID];
  for (const Card* c : refs.gameManger->faceUpCards) ++seen[c->ID];
  for (Player* p : {refs.player1, refs.player2})
    for (CardController* c : p->Cards)
      if (c->Card()) ++seen[c->Card()->ID];
  if (seen.size() != 52) fuzz::Fail("a resumed table holds " + std::to_string(seen.size()) + " distinct cards");
  for (const auto& [id, count] : seen)
    if (count != 1) fuzz::Fail("card " + std::to_string(id) + " is in " + std::to_string(count) + " places");
  const GameData resumed = refs.gameManger->CreateGameDataToSave();
  for (double played = 0; played < 30; played += 0.5) {
    scene.StepSeconds(0.5);
    if (!(refs.gameManger->CreateGameDataToSave() == resumed)) return;
  }
  fuzz::Fail("a resumed round stood still for 30 s of play");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::ScratchDir();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(entry, ec);
  fuzz::WriteFile((std::filesystem::path(dir) / PrefStore::kFileName).string(), fuzz::AsText(data, size));
  MainThreadDispatcher::Instance().Clear();
  Random::Seed(1);

  Preferences::SetStore(PrefStore::OpenFile(dir));
  std::map<std::string, std::string> loaded;
  for (const std::string& key : DataManager::StoredKeys()) loaded[key] = Preferences::GetString(key);
  bool resumable = false;
  {
    Scene scene;
    DataManager* data = DataManager::Instance();
    (void)data->LoadAllRoundResult();
    (void)data->LoadSettingData();
    (void)data->LoadMatchSettingData();
    (void)data->LoadStatisticsData();
    (void)data->HadRateMe();
    resumable = data->HadSaveGame();
  }

  // A change makes the store write its file; a new start reads what it had.
  Preferences::SetString("FuzzProbe", "written");
  Preferences::SetStore(PrefStore::OpenFile(dir));
  if (Preferences::GetString("FuzzProbe") != "written") fuzz::Fail("a write did not reach the next start");
  for (const auto& [key, value] : loaded)
    if (Preferences::GetString(key) != value) fuzz::Fail("\"" + key + "\" changed on writing and reading again");

  if (resumable) ResumeOnTable();
  Preferences::SetStore(nullptr);
  fuzz::EndRun();
  return 0;
}
