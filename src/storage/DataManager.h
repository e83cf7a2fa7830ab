#pragma once
#include <optional>
#include <string>
#include <vector>

#include "common/Singleton.h"
#include "storage/Records.h"

// The only reader and writer of the preference store. Every operation acts on
// the store at once. Loads give no record when nothing is stored; text that
// is not a readable record also gives no record (with one log line) and is
// left in the store untouched.
class DataManager : public Singleton<DataManager> {
 public:
  static inline const std::string PlayerPreGameDataKey = "GameData";
  static inline const std::string PlayerPreDealDataKey = "DealData";
  static inline const std::string PlayerPreRoundsDataKey = "RoundsData";
  static inline const std::string PlayerPreSettingDataKey = "SettingData";
  static inline const std::string PlayerPreMatchSettingDataKey = "MatchSettingData";
  static inline const std::string PlayerPreStatisticsDataKey = "StatisticsData";
  static inline const std::string PlayerPreRateMe = "RateMe";
  static inline const std::string PlayerPreGameDataBackupKey = "GameDataBackup";
  // Every key above: the preference store keeps texts of other keys only while they are small.
  static std::vector<std::string> StoredKeys();

  // The debugging copy of the saved round: S copies it aside, L copies it
  // back. Only with --debug.
  void Update() override;

  bool HadSaveGame() const;
  void SaveGameData(const GameData& gameData);
  std::optional<GameData> LoadGameData() const;
  // The saved round's deal, stored once a round beside it.
  void SaveDealData(const DealData& dealData);
  std::optional<DealData> LoadDealData() const;
  // Clears the saved round and its deal, leaving the keys in place with the empty text.
  void ClearGameData();
  void SaveGameDataBackup(const std::string& data);
  void LoadGameDataBackup();

  // A history that extends the one this manager stored last is stored by its
  // new rounds alone: a round's end costs the same however long the match.
  void SaveAllRoundResult(const std::vector<RoundWin>& rounds);
  // Empty when nothing or nothing readable is stored.
  std::vector<RoundWin> LoadAllRoundResult() const;

  void SaveSettingData(const SettingData& settingData);
  std::optional<SettingData> LoadSettingData() const;
  void SaveMatchSettingData(const MatchSettingData& matchSettingData);
  std::optional<MatchSettingData> LoadMatchSettingData() const;
  void SaveStatisticsData(const StatisticsData& statisticsData);
  std::optional<StatisticsData> LoadStatisticsData() const;

  void SaveRateMe();
  bool HadRateMe() const;

 private:
  // The number of rounds stored, read again only when the stored history changed.
  int StoredRoundCount() const;

  mutable std::string refusedReported_;  // the saved round last reported as refused
  // What this manager last stored under "RoundsData" (valid while the key's
  // version is `version`): the count and the last of the rounds.
  struct SavedRounds {
    uint64_t version = 0;
    size_t count = 0;
    RoundWin last;
  } savedRounds_;
  // The count of readable rounds under "RoundsData" at its version `version`.
  mutable struct {
    uint64_t version = 0;
    int count = 0;
  } roundCount_;
};
