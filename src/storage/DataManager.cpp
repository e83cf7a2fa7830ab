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
  const char* problem = GameDataProblem(*data, StoredRoundCount());
  if (problem && text != refusedReported_) {
    refusedReported_ = text;
    Debug::LogWarning(std::string("DataManager: saved round not offered (") + problem + ")");
  }
  return problem == nullptr;
}

void DataManager::SaveGameData(const GameData& gameData) { Store(PlayerPreGameDataKey, gameData); }

std::optional<GameData> DataManager::LoadGameData() const { return Load<GameData>(PlayerPreGameDataKey); }

void DataManager::SaveDealData(const DealData& dealData) { Store(PlayerPreDealDataKey, dealData); }

std::optional<DealData> DataManager::LoadDealData() const { return Load<DealData>(PlayerPreDealDataKey); }

void DataManager::ClearGameData() {
  Preferences::SetString(PlayerPreGameDataKey, "");
  Preferences::SetString(PlayerPreDealDataKey, "");
}

void DataManager::SaveGameDataBackup(const std::string& data) {
  Preferences::SetString(PlayerPreGameDataBackupKey, data);
}

void DataManager::LoadGameDataBackup() {
  Preferences::SetString(PlayerPreGameDataKey, Preferences::GetString(PlayerPreGameDataBackupKey));
}

std::vector<std::string> DataManager::StoredKeys() {
  return {PlayerPreGameDataKey,         PlayerPreDealDataKey,       PlayerPreRoundsDataKey, PlayerPreSettingDataKey,
          PlayerPreMatchSettingDataKey, PlayerPreStatisticsDataKey, PlayerPreRateMe,        PlayerPreGameDataBackupKey};
}

// The stored text is the record's own JSON, {"Rounds":[ROUND,ROUND]}: new
// rounds go in before its closing "]}". The text is known to be the one this
// manager wrote while the key keeps the version of that write, and the list
// to extend it while it holds more rounds and the last one stored in its place
// (the game only ever adds rounds to a match's history, or starts it again).
void DataManager::SaveAllRoundResult(const std::vector<RoundWin>& rounds) {
  PrefStore& store = Preferences::Store();
  SavedRounds& saved = savedRounds_;
  const bool extends = saved.version != 0 && saved.version == store.Version(PlayerPreRoundsDataKey) &&
                       saved.count > 0 && rounds.size() > saved.count && rounds[saved.count - 1] == saved.last;
  if (extends) {
    std::string tail;
    for (size_t i = saved.count; i < rounds.size(); ++i) tail += "," + Json::ToText(rounds[i]);
    tail += "]}";
    if (store.ReplaceEnd(PlayerPreRoundsDataKey, "]}", tail)) {
      saved = {store.Version(PlayerPreRoundsDataKey), rounds.size(), rounds.back()};
      return;
    }
  }
  Store(PlayerPreRoundsDataKey, AllRoundResult{rounds});
  saved = {store.Version(PlayerPreRoundsDataKey), rounds.size(), rounds.empty() ? RoundWin{} : rounds.back()};
}

int DataManager::StoredRoundCount() const {
  const uint64_t version = Preferences::Store().Version(PlayerPreRoundsDataKey);
  if (version != 0 && version == roundCount_.version) return roundCount_.count;
  const int count = static_cast<int>(LoadAllRoundResult().size());
  roundCount_ = {version, count};
  return count;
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
