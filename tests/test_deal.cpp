// The commitment to each shuffled stock: its fingerprint, its check, its
// opening after the round, the round's line and its replay.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <sstream>

#include "GameFixture.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "round/DealCommitment.h"
#include "round/RoundLine.h"
#include "screens/DealFingerprintLabel.h"
#include "screens/HUDManager.h"
#include "screens/PopupCardDetailHUD.h"
#include "sim/RoundReplay.h"
#include "sim/Simulator.h"
#include "storage/DataManager.h"

namespace fs = std::filesystem;

namespace {
std::vector<int32_t> InIdOrder() {
  std::vector<int32_t> ids(52);
  std::iota(ids.begin(), ids.end(), 1);
  return ids;
}
const std::string kSalt = "000102030405060708090a0b0c0d0e0f";

std::string Join(const std::vector<int32_t>& ids) {
  std::string text;
  for (int32_t id : ids) text += (text.empty() ? "" : " ") + std::to_string(id);
  return text;
}

struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "deal-test-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};
}  // namespace

// The hashed bytes are fixed: the same digits come out of sha256sum over the
// same text (the README's recipe), here for the cards in ID order.
TEST(DealFingerprint, OfAKnownStockAndSaltIsFixed) {
  const std::vector<int32_t> stock = InIdOrder();
  EXPECT_EQ(Deal::HashedText(stock, kSalt), Join(stock) + " " + kSalt);
  EXPECT_EQ(Deal::FullDigest(stock, kSalt), "2817edbb8f7bfe4f29af39ed5eafa85c73a9818322118a3af1cd4ecf82aed1cb");
  EXPECT_EQ(Deal::Fingerprint(stock, kSalt), "2817edbb8f7b");
  // One card moved, or another salt, gives other digits.
  std::vector<int32_t> swapped = stock;
  std::swap(swapped[0], swapped[51]);
  EXPECT_NE(Deal::Fingerprint(swapped, kSalt), "2817edbb8f7b");
  EXPECT_NE(Deal::Fingerprint(stock, "100102030405060708090a0b0c0d0e0f"), "2817edbb8f7b");
}

TEST(DealFingerprint, SaltsAreFreshHexFromTheSystem) {
  const std::string a = Deal::NewSalt(), b = Deal::NewSalt();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](char c) { return std::isxdigit(c) && !std::isupper(c); })) << a;
  EXPECT_NE(a, b);
}

TEST(DealFingerprint, VerifyTellsMatchMismatchAndMalformedApart) {
  const std::string stock = Join(InIdOrder());
  std::vector<int32_t> tampered = InIdOrder();
  std::swap(tampered[3], tampered[4]);
  struct Case {
    const char* name;
    std::string fingerprint, stock, salt;
    int status;
  } cases[] = {
      {"good", "2817edbb8f7b", stock, kSalt, 0},
      {"good, upper case and the whole digest", "2817EDBB8F7BFE4F29AF39ED5EAFA85C73A9818322118A3AF1CD4ECF82AED1CB",
       stock, "000102030405060708090A0B0C0D0E0F", 0},
      {"two cards swapped", "2817edbb8f7b", Join(tampered), kSalt, 1},
      {"another salt", "2817edbb8f7b", stock, "ff0102030405060708090a0b0c0d0e0f", 1},
      {"another fingerprint", "2817edbb8f7c", stock, kSalt, 1},
      {"fingerprint too short", "2817edbb8f7", stock, kSalt, 2},
      {"fingerprint not hex", "2817edbb8f7g", stock, kSalt, 2},
      {"51 cards", "2817edbb8f7b", stock.substr(0, stock.rfind(' ')), kSalt, 2},
      {"a card twice", "2817edbb8f7b", "1 " + stock.substr(stock.find(' ') + 1) + " 1", kSalt, 2},
      {"card 53", "2817edbb8f7b", stock.substr(0, stock.rfind(' ')) + " 53", kSalt, 2},
      {"a word", "2817edbb8f7b", "AS " + stock.substr(stock.find(' ') + 1), kSalt, 2},
      {"salt too short", "2817edbb8f7b", stock, kSalt.substr(2), 2},
      {"salt not hex", "2817edbb8f7b", stock, "x" + kSalt.substr(1), 2},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(Deal::RunVerify(c.fingerprint, c.stock, c.salt, out, err), c.status) << c.name;
    const char* const said[] = {"match", "mismatch", ""};
    EXPECT_EQ(out.str().rfind(said[c.status], 0), 0u) << c.name << ": " << out.str();
    EXPECT_EQ(err.str().empty(), c.status != 2) << c.name;
  }
}

TEST(DealRecords, AStoredRoundKeepsItsDealAndMovesAndOlderFormsStayAsTheyWere) {
  RoundWin round;
  round.RoundID = 1;
  round.ListCardPlayer_1 = {{CardSuit::Heart, CardRank::A}};
  round.ListCardPlayer_2 = {{CardSuit::Spade, CardRank::K}};
  const std::string older = Json::ToText(round);
  EXPECT_EQ(older.find("Salt"), std::string::npos) << older;

  round.DealtStock = InIdOrder();
  round.Salt = kSalt;
  round.DealFingerprint = "2817edbb8f7b";
  round.Moves = {{PlayTurn::Player1, "P", 0},
                 {PlayTurn::Player2, "U", 7},
                 {PlayTurn::Player2, "K", 9},
                 {PlayTurn::Player1, "G", 0}};
  const std::string text = Json::ToText(round);
  EXPECT_NE(text.find(R"("Moves":[[1,"P"],[2,"U",7],[2,"K",9],[1,"G"]])"), std::string::npos) << text;
  EXPECT_EQ(Json::FromText<RoundWin>(text), round);
  EXPECT_EQ(round.Result(), *Json::FromText<RoundWin>(older));

  // A move of another kind or seat makes the record unreadable, as any bad member does.
  for (const char* moves : {R"([[1,"X",3]])", R"([[3,"D",3]])", R"([[1,"D"]])", R"([[1,"P",3]])", R"([[1,"D",60]])"}) {
    std::string bad = older;
    bad.insert(bad.size() - 1, std::string(R"(,"Moves":)") + moves);
    EXPECT_FALSE(Json::FromText<RoundWin>(bad).has_value()) << bad;
  }

  // In a history, a deal that cannot be opened is left out and the round kept.
  struct {
    const char* name;
    void (*spoil)(RoundWin&);
  } spoilt[] = {{"51 cards", [](RoundWin& r) { r.DealtStock.pop_back(); }},
                {"a card twice", [](RoundWin& r) { r.DealtStock[0] = r.DealtStock[1]; }},
                {"short salt", [](RoundWin& r) { r.Salt.pop_back(); }},
                {"upper-case fingerprint", [](RoundWin& r) { r.DealFingerprint = "2817EDBB8F7B"; }}};
  for (const auto& s : spoilt) {
    RoundWin r = round;
    s.spoil(r);
    std::vector<RoundWin> rounds;
    ASSERT_TRUE(GetPlausibleRounds(Json::Value::parse("[" + Json::ToText(r) + "]"), rounds)) << s.name;
    ASSERT_EQ(rounds.size(), 1u) << s.name;
    EXPECT_TRUE(rounds[0].DealtStock.empty() && rounds[0].Salt.empty() && rounds[0].DealFingerprint.empty()) << s.name;
    EXPECT_EQ(rounds[0].Moves, round.Moves) << s.name;
  }
}

class DealTest : public GameFixture {
 protected:
  PopupCardDetailHUD* detail() const { return HUDManager::Instance()->PopupCardDetailHud; }
  Text* label() const {
    GameObject* o = scene->Find("TxtDealFingerprint");
    return o ? o->GetComponent<Text>() : nullptr;
  }
  // Records `count` seeded rounds of Hard against Normal in `file` and reads
  // its first line.
  static std::optional<RoundLine> RecordRounds(const std::string& file, int count) {
    SimConfig config;
    config.count = count;
    config.p1 = AiDifficult::Hard;
    config.p2 = AiDifficult::Normal;
    config.seed = 4;
    config.recordFile = file;
    EXPECT_TRUE(RunSimulation(config).ok);
    std::string error;
    std::optional<RoundLine> line = ReadRoundLine(file, 1, error);
    EXPECT_TRUE(line.has_value()) << error;
    return line;
  }
};

// What the table shows before the deal is what the finished round opens, and
// the opened stock is the one the hands and the upcard were dealt from.
TEST_F(DealTest, TheRevealOfAFinishedRoundIsTheStockThatWasDealt) {
  p2()->AI = false;
  gm()->ResetAndStartGame(PlayTurn::Player1);
  StepFrames(1);
  ASSERT_NE(label(), nullptr);
  const std::vector<int32_t> dealt = Deal::DealtOrder(gm()->faceDownCards);
  const std::string shown = label()->text;
  EXPECT_EQ(shown, "deal " + gm()->dealFingerprint);
  EXPECT_EQ(gm()->CurrentState(), GameState::Prepare);  // shown before any card is dealt
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::Playing; }));
  std::vector<int> user, computer;
  for (size_t i = 0; i < 20; ++i) (i % 2 == 0 ? user : computer).push_back(dealt[i]);
  std::vector<int> hand1 = HandIds(p1()), hand2 = HandIds(p2());
  std::sort(user.begin(), user.end());
  std::sort(computer.begin(), computer.end());
  std::sort(hand1.begin(), hand1.end());
  std::sort(hand2.begin(), hand2.end());
  EXPECT_EQ(hand1, user);
  EXPECT_EQ(hand2, computer);
  EXPECT_EQ(gm()->faceUpCards.back()->ID, dealt[20]);

  DrawAndDiscardIntoADrawnRound();
  ASSERT_EQ(gm()->RoundWins.size(), 1u);
  const RoundWin& round = gm()->RoundWins.back();
  EXPECT_EQ(round.DealtStock, dealt);
  EXPECT_EQ("deal " + round.DealFingerprint, shown);
  EXPECT_EQ(Deal::Fingerprint(round.DealtStock, round.Salt), round.DealFingerprint);
  EXPECT_FALSE(round.Moves.empty());
  // The stored history holds the same.
  EXPECT_EQ(DataManager::Instance()->LoadAllRoundResult().back(), round);

  detail()->ShowRound(round);
  EXPECT_NE(detail()->TxtDeal->text.find("Stock in dealt order: " + Join(dealt)), std::string::npos);
  EXPECT_NE(detail()->TxtDeal->text.find("Salt: " + round.Salt), std::string::npos);
  EXPECT_NE(detail()->TxtDealCheck->text.find("Shown before the deal: " + round.DealFingerprint), std::string::npos);
  EXPECT_NE(detail()->TxtDealCheck->text.find("(match)"), std::string::npos);
}

TEST_F(DealTest, TheSaltComesFromOutsideTheSeededSource) {
  Random::Seed(99);
  gm()->CreateStock();
  const std::vector<int32_t> first = gm()->dealtStock;
  const std::string salt = gm()->dealSalt;
  Random::Seed(99);
  gm()->CreateStock();
  EXPECT_EQ(gm()->dealtStock, first);  // the same deal
  EXPECT_NE(gm()->dealSalt, salt);
  EXPECT_NE(gm()->dealFingerprint, "");
}

// The deal is stored once, as its own record beside the saved round: the
// round's saves during play carry none of it. A resumed round opens the deal
// that belongs to it, or none; the round itself resumes either way.
TEST_F(DealTest, AResumedRoundKeepsItsOwnDealButNotItsEarlierMoves) {
  DataManager* data = DataManager::Instance();
  struct Case {
    const char* name;
    std::function<void(GameData&, DealData&)> change;
    bool kept;
  } cases[] = {
      {"as stored", [](GameData&, DealData&) {}, true},
      {"a salt that is not hex", [](GameData&, DealData& d) { d.Salt = "not hex"; }, false},
      {"the deal of another round", [](GameData&, DealData& d) { d.RoundID += 1; }, false},
      {"no deal stored", [](GameData&, DealData& d) { d = {}; }, false},
      // Earlier versions kept the deal inside the saved round, and no record of its own.
      {"an earlier version's save",
       [](GameData& g, DealData& d) {
         g.DealtStock = d.DealtStock;
         g.Salt = d.Salt;
         g.DealFingerprint = d.DealFingerprint;
         d = {};
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DealRound(PlayTurn::Player1);
    const std::string fingerprint = gm()->dealFingerprint;
    const std::vector<int32_t> dealt = gm()->dealtStock;
    gm()->SaveData();
    std::optional<GameData> round = data->LoadGameData();
    std::optional<DealData> deal = data->LoadDealData();
    ASSERT_TRUE(round && deal);
    EXPECT_EQ(Preferences::GetString(DataManager::PlayerPreGameDataKey).find("Salt"), std::string::npos);
    EXPECT_EQ(*deal, (DealData{round->RoundID, dealt, gm()->dealSalt, fingerprint}));

    c.change(*round, *deal);
    data->SaveGameData(*round);
    if (deal->DealtStock.empty())
      Preferences::SetString(DataManager::PlayerPreDealDataKey, "");
    else
      data->SaveDealData(*deal);
    gm()->dealFingerprint.clear();
    gm()->LoadAndInitGameSave();
    EXPECT_EQ(gm()->CurrentState(), GameState::Playing);
    EXPECT_FALSE(gm()->roundMovesKept);
    EXPECT_EQ(gm()->dealFingerprint, c.kept ? fingerprint : "");
    EXPECT_EQ(gm()->dealtStock, c.kept ? dealt : std::vector<int32_t>{});
    // The next save stores a kept deal in its own record (an earlier version's too).
    gm()->SaveData();
    if (c.kept) {
      EXPECT_EQ(data->LoadDealData()->DealFingerprint, fingerprint);
    }
  }
}

// A new deal's saved round and its deal reach the disk in one write: a crash
// at any write around a new deal resumes a round whose stock is the one its
// deal commits to.
TEST_F(DealTest, ACrashAtANewDealsWriteResumesARoundWithItsOwnDeal) {
  TempDir dir;
  for (int writesBeforeCrash = 0; writesBeforeCrash <= 2; ++writesBeforeCrash) {
    SCOPED_TRACE(writesBeforeCrash);
    Preferences::SetStore(nullptr);
    fs::remove(dir.path / PrefStore::kFileName);
    fs::remove(dir.path / PrefStore::kJournalName);
    // Every commit written as it is made, to crash between any two.
    Preferences::SetStore(PrefStore::OpenFile(dir.path.string(), {.ownKeys = {}, .writerThread = false}));
    gm()->ResetAndStartGame(PlayTurn::Player1);
    ASSERT_TRUE(Preferences::Save());  // the first deal is on the disk
    int writes = 0;
    PrefStore::beforeCommit = [&](const std::string&) { return ++writes <= writesBeforeCrash; };
    for (int deal = 0; deal < 2; ++deal) {
      gm()->ResetAndStartGame(PlayTurn::Player1);  // the same round, dealt again
      Preferences::Flush();
    }
    Preferences::Save();

    Preferences::SetStore(PrefStore::OpenFile(dir.path.string()));
    PrefStore::beforeCommit = nullptr;
    const std::optional<GameData> round = DataManager::Instance()->LoadGameData();
    ASSERT_TRUE(round.has_value());
    ASSERT_EQ(round->CurrentGameState, GameState::Prepare);  // saved before its first card was dealt
    std::vector<const Card*> stock;
    for (int32_t id : round->FaceDownStock) stock.push_back(gm()->GetCardDataById(id));
    gm()->LoadAndInitGameSave();
    ASSERT_EQ(gm()->dealtStock.size(), 52u);
    EXPECT_EQ(Deal::DealtOrder(stock), gm()->dealtStock);
    EXPECT_EQ(Deal::Fingerprint(gm()->dealtStock, gm()->dealSalt), gm()->dealFingerprint);
  }
  Preferences::SetStore(PrefStore::InMemory());
}

// A history written before rounds kept their deals: every round loads, and
// the card detail says what it lacks instead of showing a check.
TEST_F(DealTest, AnOlderHistoryLoadsAndItsRoundsSayTheyHaveNoDeal) {
  TempDir dir;
  fs::create_directory(dir.path / "in");
  fs::copy_file(fs::path(GINRUMMY_TEST_DATA) / "stored-match" / PrefStore::kFileName,
                dir.path / "in" / PrefStore::kFileName);
  Preferences::SetStore(PrefStore::OpenFile((dir.path / "in").string()));
  const std::vector<RoundWin> rounds = DataManager::Instance()->LoadAllRoundResult();
  ASSERT_EQ(rounds.size(), 4u);
  detail()->ExportDir = dir.path.string();
  for (const RoundWin& r : rounds) {
    EXPECT_TRUE(r.DealtStock.empty() && r.Moves.empty());
    detail()->ShowRound(r);
    EXPECT_EQ(detail()->TxtDeal->text, "This round was stored without its deal.");
    EXPECT_EQ(detail()->TxtDealCheck->text, "");
    EXPECT_FALSE(detail()->BtnExport->interactable);
    detail()->OnButtonExportPress();
    EXPECT_EQ(detail()->TxtExport->text, "This round was stored without its deal: it cannot be exported.");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);  // nothing written
}

// A round of the history exported from the card detail is a line that
// replays at the table to the same result.
TEST_F(DealTest, AnExportedRoundReplaysToItsRecordedResult) {
  // A whole round as dealt, the computer playing the user's seat too.
  p1()->AI = true;
  p1()->Diff = AiDifficult::Hard;
  DealRound(PlayTurn::Player1);
  ASSERT_TRUE(StepUntil([&] { return !gm()->RoundWins.empty(); }, 600));
  const RoundWin round = gm()->RoundWins.back();
  TempDir dir;
  detail()->ExportDir = dir.path.string();
  detail()->ShowRound(round);
  EXPECT_TRUE(detail()->BtnExport->interactable);
  detail()->OnButtonExportPress();
  const fs::path file = dir.path / ("round-1-" + round.DealFingerprint + ".jsonl");
  EXPECT_EQ(detail()->TxtExport->text,
            "Exported to " + file.string() + "\nReplay it with: gin-rummy --replay " + file.string());
  std::string error;
  std::optional<RoundLine> line = ReadRoundLine(file.string(), 1, error);
  ASSERT_TRUE(line.has_value()) << error;
  EXPECT_EQ(line->Stock, std::vector<int32_t>(round.DealtStock.rbegin(), round.DealtStock.rend()));
  EXPECT_EQ(line->Moves, round.Moves);
  EXPECT_EQ(line->Result, round.Result());
  EXPECT_EQ(line->Salt, round.Salt);

  auto* replay = scene->CreateObject("RoundReplay")->AddComponent<RoundReplay>();
  replay->Line = *line;
  std::vector<std::string> reports;
  replay->Report = [&](const std::string& text) { reports.push_back(text); };
  ASSERT_TRUE(StepUntil([&] { return replay->Result() != RoundReplay::Outcome::Playing; }, 120));
  EXPECT_EQ(replay->Result(), RoundReplay::Outcome::Matched) << (reports.empty() ? "" : reports[0]);
  EXPECT_EQ(gm()->dealFingerprint, round.DealFingerprint);  // with its salt, the replay shows the same fingerprint
}

// A replay in a window nobody touches: each move is made at the time the
// replay asks for, so the round plays to its result with frames only when
// the window runs them; paused, it asks for nothing and the window sleeps.
TEST_F(DealTest, AReplayPlaysOnWithFramesOnlyWhenTheWindowRunsThem) {
  TempDir dir;
  const std::optional<RoundLine> line = RecordRounds((dir.path / "rounds.jsonl").string(), 1);
  ASSERT_TRUE(line.has_value());
  TearDown();
  SetUp();  // a fresh table: the simulation played on this process

  auto* replay = scene->CreateObject("RoundReplay")->AddComponent<RoundReplay>();
  replay->Line = *line;
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::Playing; }, 10));
  PressKey(KeyCode::Space);
  StepFrames(30);
  EXPECT_FALSE(replay->NextUpdateTime());  // paused: nothing to wake the window for
  PressKey(KeyCode::Space);
  ASSERT_TRUE(StepLikeAStillWindowUntil([&] { return replay->Result() != RoundReplay::Outcome::Playing; }, 600));
  EXPECT_EQ(replay->Result(), RoundReplay::Outcome::Matched);
}

// Recorded rounds of the simulator replay to their results, and a record
// changed on the way is caught.
TEST_F(DealTest, RecordedRoundsReplayAndAChangedRecordIsCaught) {
  TempDir dir;
  const std::string file = (dir.path / "rounds.jsonl").string();
  const std::optional<RoundLine> line = RecordRounds(file, 3);
  ASSERT_TRUE(line.has_value());
  ASSERT_TRUE(line->Result.has_value());
  struct Case {
    const char* name;
    void (*change)(RoundLine&);
    RoundReplay::Outcome outcome;
  } cases[] = {
      {"as recorded", [](RoundLine&) {}, RoundReplay::Outcome::Matched},
      {"another result", [](RoundLine& l) { l.Result->WinDeadwood += 1; }, RoundReplay::Outcome::Differed},
      {"a discard of a card not held",
       [](RoundLine& l) {
         // The stock's bottom card is never drawn before the stock runs out.
         for (RoundMove& m : l.Moves)
           if (m.Kind == "D") {
             m.CardId = l.Stock.front();
             break;
           }
       },
       RoundReplay::Outcome::Differed},
      {"moves cut short", [](RoundLine& l) { l.Moves.resize(l.Moves.size() / 2); }, RoundReplay::Outcome::Differed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh table: the simulation, or the case before, played on this process.
    TearDown();
    SetUp();
    RoundLine changed = *line;
    c.change(changed);
    auto* replay = scene->CreateObject("RoundReplay")->AddComponent<RoundReplay>();
    replay->Line = changed;
    ASSERT_TRUE(StepUntil([&] { return replay->Result() != RoundReplay::Outcome::Playing; }, 300));
    EXPECT_EQ(replay->Result(), c.outcome);
  }
  std::string error;
  EXPECT_FALSE(ReadRoundLine(file, 9, error).has_value());
  EXPECT_EQ(error, file + " has no line 9");
}
