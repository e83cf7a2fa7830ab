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
  static inline const std::string PlayerPreRoundsDataKey = "RoundsData";
  static inline const std::string PlayerPreSettingDataKey = "SettingData";
  static inline const std::string PlayerPreMatchSettingDataKey = "MatchSettingData";
  static inline const std::string PlayerPreStatisticsDataKey = "StatisticsData";
  static inline const std::string PlayerPreRateMe = "RateMe";
  static inline const std::string PlayerPreGameDataBackupKey = "GameDataBackup";

  // The debugging copy of the saved round: S copies it aside, L copies it
  // back. Only with --debug.
  void Update() override;

  bool HadSaveGame() const;
  void SaveGameData(const GameData& gameData);
  std::optional<GameData> LoadGameData() const;
  // Leaves the key in place with the empty text.
  void ClearGameData();
  void SaveGameDataBackup(const std::string& data);
  void LoadGameDataBackup();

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
  mutable std::string refusedReported_;  // the saved round last reported as refused
};
