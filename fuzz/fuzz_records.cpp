// The text of one stored record, read as each kind of record the preference
// file holds. Whatever reads must write back to a text that reads as the same
// record (else a save and a restart would change the player's data), and the
// resume and history checks must take any record that reads.
#include <string>
#include <unordered_set>

#include "FuzzCommon.h"
#include "storage/Records.h"

namespace {

template <class T>
const T* ReadsBack(std::string_view text, std::optional<T>& record, const char* kind) {
  record = Json::FromText<T>(text);
  if (!record) return nullptr;
  const std::string written = Json::ToText(*record);
  std::optional<T> again = Json::FromText<T>(written);
  if (!again) fuzz::Fail(std::string(kind) + " read but its own text does not: " + written);
  if (!(*again == *record)) fuzz::Fail(std::string(kind) + " changed on writing and reading again: " + written);
  return &*record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::AsText(data, size);

  std::optional<GameData> game;
  if (const GameData* g = ReadsBack(text, game, "GameData")) {
    // Every history length the resume check meets: none, in step, behind.
    for (int rounds : {0, g->RoundID, g->RoundID + 1, Stored::kMaxRounds}) (void)GameDataProblem(*g, rounds);
  }
  std::optional<DealData> deal;
  if (const DealData* d = ReadsBack(text, deal, "DealData"))
    (void)DealProblem(d->DealtStock, d->Salt, d->DealFingerprint);
  std::optional<RoundWin> round;
  if (const RoundWin* r = ReadsBack(text, round, "RoundWin")) (void)RoundWinProblem(*r, {});
  std::optional<AllRoundResult> history;
  if (const AllRoundResult* h = ReadsBack(text, history, "AllRoundResult")) {
    // The rounds kept are plausible one after the other: checked again they all stay.
    std::unordered_set<int32_t> earlier;
    for (const RoundWin& r : h->Rounds) {
      if (const char* problem = RoundWinProblem(r, earlier))
        fuzz::Fail(std::string("history kept a round it refuses: ") + problem);
      earlier.insert(r.RoundID);
    }
  }
  std::optional<SettingData> settings;
  ReadsBack(text, settings, "SettingData");
  std::optional<MatchSettingData> matchSettings;
  ReadsBack(text, matchSettings, "MatchSettingData");
  std::optional<StatisticsData> statistics;
  ReadsBack(text, statistics, "StatisticsData");
  fuzz::EndRun();
  return 0;
}
