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
  // Stores the saved round's text as `write(std::string&)` puts it into a
  // buffer kept from save to save: the round writes it straight from its
  // piles and hands (with a GameDataTextWriter).
  template <class Write>
  void SaveGameDataText(Write&& write) {
    write(gameDataText_);
    StoreGameDataText();
  }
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
  void StoreGameDataText();
  // The texts are written into these and swapped into the store, which hands
  // back the text replaced: its room serves the next save.
  std::string gameDataText_;
  std::string roundsText_;
  // The statistics as last read or written, with their stored text: a load
  // that finds that very text in the store needs no parse. Anyone may write
  // the key, so the text is compared on every load.
  mutable std::string statisticsText_;
  mutable std::optional<StatisticsData> statistics_;
};
