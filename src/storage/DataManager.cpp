#include "storage/DataManager.h"

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Options.h"
#include "engine/Prefs.h"

namespace {
template <class T>
void Store(const std::string& key, const T& record) {
  Preferences::SetString(key, Json::ToText(record));
}

// Absent or empty text is simply no record; anything else that does not read
// is reported once per load and kept as it is for inspection.
template <class T>
std::optional<T> Load(const std::string& key) {
  const std::string text = Preferences::GetString(key);
  if (text.empty()) return std::nullopt;
  auto record = Json::FromText<T>(text);
  if (!record) Debug::LogWarning("DataManager: \"" + key + "\" holds no readable record, ignored");
  return record;
}
}  // namespace

void DataManager::Update() {
  if (!gDebugMode) return;
  if (Input::GetKeyDown(KeyCode::S)) {
    Preferences::SetString(PlayerPreGameDataBackupKey, Preferences::GetString(PlayerPreGameDataKey));
    Debug::Log("DataManager: saved round copied to backup");
  }
  if (Input::GetKeyDown(KeyCode::L)) {
    LoadGameDataBackup();
    Debug::Log("DataManager: saved round restored from backup");
  }
}

// Only a readable record that can be resumed in step with the stored history
// counts: the menu must not offer to continue a round it cannot rebuild.
// A readable record refused is reported once (the menu asks at every visit):
// starting the next match erases it.
bool DataManager::HadSaveGame() const {
  const std::string text = Preferences::GetString(PlayerPreGameDataKey);
  if (text.empty()) return false;
  std::optional<GameData> data = LoadGameData();
  if (!data) return false;
  const char* problem = GameDataProblem(*data, static_cast<int>(LoadAllRoundResult().size()));
  if (problem && text != refusedReported_) {
    refusedReported_ = text;
    Debug::LogWarning(std::string("DataManager: saved round not offered (") + problem + ")");
  }
  return problem == nullptr;
}

void DataManager::SaveGameData(const GameData& gameData) { Store(PlayerPreGameDataKey, gameData); }

std::optional<GameData> DataManager::LoadGameData() const { return Load<GameData>(PlayerPreGameDataKey); }

void DataManager::ClearGameData() { Preferences::SetString(PlayerPreGameDataKey, ""); }

void DataManager::SaveGameDataBackup(const std::string& data) {
  Preferences::SetString(PlayerPreGameDataBackupKey, data);
}

void DataManager::LoadGameDataBackup() {
  Preferences::SetString(PlayerPreGameDataKey, Preferences::GetString(PlayerPreGameDataBackupKey));
}

void DataManager::SaveAllRoundResult(const std::vector<RoundWin>& rounds) {
  Store(PlayerPreRoundsDataKey, AllRoundResult{rounds});
}

std::vector<RoundWin> DataManager::LoadAllRoundResult() const {
  auto all = Load<AllRoundResult>(PlayerPreRoundsDataKey);
  if (!all) return {};
  return std::move(all->Rounds);
}

void DataManager::SaveSettingData(const SettingData& settingData) { Store(PlayerPreSettingDataKey, settingData); }

std::optional<SettingData> DataManager::LoadSettingData() const { return Load<SettingData>(PlayerPreSettingDataKey); }

void DataManager::SaveMatchSettingData(const MatchSettingData& matchSettingData) {
  Store(PlayerPreMatchSettingDataKey, matchSettingData);
}

std::optional<MatchSettingData> DataManager::LoadMatchSettingData() const {
  return Load<MatchSettingData>(PlayerPreMatchSettingDataKey);
}

void DataManager::SaveStatisticsData(const StatisticsData& statisticsData) {
  Store(PlayerPreStatisticsDataKey, statisticsData);
}

std::optional<StatisticsData> DataManager::LoadStatisticsData() const {
  return Load<StatisticsData>(PlayerPreStatisticsDataKey);
}

void DataManager::SaveRateMe() { Preferences::SetInt(PlayerPreRateMe, 1); }

bool DataManager::HadRateMe() const { return Preferences::GetInt(PlayerPreRateMe, 0) == 1; }
