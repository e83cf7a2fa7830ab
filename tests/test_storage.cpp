/*
 * Checks how the game's records become JSON text, how that text is read back or refused, and how
 * DataManager keeps it in the preference store. The StoredForm tests need no store: they compare a
 * record with its exact text and try values at the edges of their ranges. The StorageTest tests go
 * through DataManager and Preferences, which are shared by the whole process, so the fixture
 * resets the store and the log around them. Many of them also count the log's lines, since an
 * unreadable record has to be reported and an absent one must stay silent.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Options.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "storage/DataManager.h"

namespace fs = std::filesystem;

namespace {
CardRounsScore C(CardSuit s, CardRank r) { return {s, r}; }

// Ten cards a side unless told otherwise; the round id and kind as given.
RoundWin MakeRound(int id, WinType type, PlayTurn winner, size_t cards1 = 10, size_t cards2 = 10) {
  RoundWin r;
  r.RoundID = id;
  r.Type = type;
  r.PlayerWin = winner;
  // Differs from round to round, 7 for id 0 and 11 for id 4, so rounds mixed up in storage compare
  // unequal.
  r.WinDeadwood = 7 + id;
  r.Bonus = type == WinType::BigGin ? 31 : 0;
  // Suit and rank step together, so up to 13 cards are all different: card 0 is suit 0 rank 0,
  // card 10 is suit 2 rank 10.
  for (size_t i = 0; i < cards1; ++i)
    r.ListCardPlayer_1.push_back(C(static_cast<CardSuit>(i % 4), static_cast<CardRank>(i % 13)));
  // Counts down from the other end, from suit 3 rank 12, so that the two hands differ and swapped
  // lists would be noticed.
  for (size_t i = 0; i < cards2; ++i)
    r.ListCardPlayer_2.push_back(C(static_cast<CardSuit>(3 - i % 4), static_cast<CardRank>(12 - i % 13)));
  return r;
}

// Checks both directions, record to text and text to record. A failed ASSERT leaves this helper
// alone, so the calling test goes on with its other records.
template <class T>
void ExpectExactForm(const T& record, const std::string& text) {
  EXPECT_EQ(Json::ToText(record), text);
  auto back = Json::FromText<T>(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, record);
}

class StorageTest : public ::testing::Test {
 protected:
  // Exists before SetUp asks for the DataManager, whose object has to live in this scene for Press
  // to reach it.
  Scene scene;
  DataManager* data = nullptr;
  void SetUp() override {
    // Drops whatever an earlier test stored; the store used from here on starts empty and can be
    // written to.
    Preferences::SetStore(nullptr);
    Debug::ClearRecent();
    data = DataManager::Instance();
  }
  void TearDown() override {
    // The debug flag is global, so a test that sets it must not leave it on for the next one.
    gDebugMode = false;
    Preferences::SetStore(nullptr);
  }
  // Gives the scene one key press and runs a single frame of a sixtieth of a second, in which the
  // key is handled.
  void Press(KeyCode key) {
    scene.pendingInput.keysDown.insert(key);
    scene.Tick(1.0 / 60);
  }
};
}  // namespace

TEST(StoredForm, EveryRecordHasItsExactText) {
  // Enums are stored as their numbers, and ranks count from 0: an ace is 0 and a king is 12.
  // Reordering an enum would change the meaning of games already stored.
  ExpectExactForm(C(CardSuit::Spade, CardRank::K), R"({"Suit":3,"Rank":12})");
  ExpectExactForm(PlayerStatus{PlayTurn::Player2, PlayerState::Discarding}, R"({"PlayerName":2,"State":2})");

  // No member is left at zero or empty, so one that is forgotten or written under another's name
  // shows up. The hands are out of order on purpose, because the order of the cards must survive
  // too.
  GameData g;
  g.RoundID = 4;
  g.CardsPlayer1 = {52, 1, 17};
  g.CardsPlayer2 = {2, 3};
  g.FaceDownStock = {10, 11, 12};
  g.FaceUpStock = {40};
  g.TurnNumber = 9;
  g.TotalPassCount = 1;
  g.CurrentGameState = GameState::Knocking;
  g.CurrentPlayerCanPlay = {PlayTurn::Player1, PlayerState::Drawing};
  ExpectExactForm(g, R"({"RoundID":4,"CardsPlayer1":[52,1,17],"CardsPlayer2":[2,3],"FaceDownStock":[10,11,12],)"
                     R"("FaceUpStock":[40],"TurnNumber":9,"TotalPassCount":1,"CurrentGameState":3,)"
                     R"("CurrentPlayerCanPlay":{"PlayerName":1,"State":1}})");
  // Default values are written out as well: a list without cards becomes [] and is not left out.
  ExpectExactForm(GameData{}, R"({"RoundID":0,"CardsPlayer1":[],"CardsPlayer2":[],"FaceDownStock":[],"FaceUpStock":[],)"
                              R"("TurnNumber":0,"TotalPassCount":0,"CurrentGameState":0,)"
                              R"("CurrentPlayerCanPlay":{"PlayerName":0,"State":0}})");

  // A big gin by the computer.
  RoundWin big{2,
               WinType::BigGin,
               PlayTurn::Player2,
               18,
               31,
               {C(CardSuit::Heart, CardRank::Two), C(CardSuit::Club, CardRank::Q)},
               {C(CardSuit::Diamond, CardRank::A)}};
  // Kept in a variable because the same text must appear unchanged inside the history further
  // down.
  const std::string bigText =
      R"({"RoundID":2,"Type":3,"PlayerWin":2,"WinDeadwood":18,"Bonus":31,)"
      R"("ListCardPlayer_1":[{"Suit":0,"Rank":1},{"Suit":2,"Rank":11}],"ListCardPlayer_2":[{"Suit":1,"Rank":0}]})";
  ExpectExactForm(big, bigText);
  ExpectExactForm(RoundWin{}, R"({"RoundID":0,"Type":0,"PlayerWin":0,"WinDeadwood":0,"Bonus":0,)"
                              R"("ListCardPlayer_1":[],"ListCardPlayer_2":[]})");

  // A drawn round has no winner, which is stored as Prepare, number 0.
  RoundWin draw{3,
                WinType::Draw,
                PlayTurn::Prepare,
                0,
                0,
                {C(CardSuit::Spade, CardRank::Ten)},
                {C(CardSuit::Heart, CardRank::J)}};
  ExpectExactForm(AllRoundResult{{big, draw}},
                  R"({"Rounds":[)" + bigText +
                      R"(,{"RoundID":3,"Type":4,"PlayerWin":0,"WinDeadwood":0,"Bonus":0,)"
                      R"("ListCardPlayer_1":[{"Suit":3,"Rank":9}],"ListCardPlayer_2":[{"Suit":0,"Rank":10}]}]})");
  ExpectExactForm(AllRoundResult{}, R"({"Rounds":[]})");

  ExpectExactForm(SettingData{1, 2, 3, true, true}, R"({"CardFaceIndex":1,"CardBackIndex":2,"BackgroundIndex":3,)"
                                                    R"("SoundOn":true,"HideComputerDeadwood":true})");
  // The fifth value is not given and stays false, yet it is still written.
  ExpectExactForm(SettingData{0, 0, 0, false}, R"({"CardFaceIndex":0,"CardBackIndex":0,"BackgroundIndex":0,)"
                                               R"("SoundOn":false,"HideComputerDeadwood":false})");
  ExpectExactForm(MatchSettingData{2, 1}, R"({"MatchPointIndex":2,"AiDiffIndex":1})");
  ExpectExactForm(StatisticsData{10, 3, 2, 1, 4, 5, 6},
                  R"({"Round":10,"Knock":3,"Gin":2,"Undercut":1,"Played":4,"Won":5,"HintsUsed":6})");
  // INT32_MAX is the highest count that can be stored, and it has to read back unchanged.
  ExpectExactForm(StatisticsData{0, INT32_MAX, 1, 0, 99, 100},
                  R"({"Round":0,"Knock":2147483647,"Gin":1,"Undercut":0,"Played":99,"Won":100,"HintsUsed":0})");
  // Numbers over their whole range, in their shortest form; a negative count does not read back.
  const std::string wholeRange =
      R"({"Round":-2147483648,"Knock":2147483647,"Gin":-1,"Undercut":0,"Played":99,"Won":100,"HintsUsed":0})";
  // Writing does not check the range, while reading does: the text comes out in full, and the
  // negative Round and Gin then make it unreadable.
  EXPECT_EQ(Json::ToText(StatisticsData{INT32_MIN, INT32_MAX, -1, 0, 99, 100}), wholeRange);
  EXPECT_FALSE(Json::FromText<StatisticsData>(wholeRange));
}

// A record's texts are written as the JSON library writes them, and read back
// the same: escapes, every control character, and UTF-8 beyond ASCII.
TEST(StoredForm, TextsAreEscapedAsTheLibraryEscapesThem) {
  std::string controls;
  // Covers characters 1 to 31. Zero is left out here and comes in the list below, in a string
  // built with its length, since a plain literal would end at it.
  for (char c = 1; c < 0x20; ++c) controls += c;
  for (const std::string& text : {std::string(), std::string("a1b2c3"), std::string("say \"hi\" \\ / done"),
                                  controls + "\x7f", std::string("\0in", 3), std::string("7\u2660 \u00e9t\u00e9 \U0001F0A1")}) {
    std::string written;
    Json::PutText(written, text);
    // The library's own output is the yardstick, so an escape written in a different but equally
    // valid form fails as well.
    EXPECT_EQ(written, Json::Dump(Json::Value(text)));
    std::string read;
    ASSERT_TRUE(Json::Get(*Json::Parse(written), read));
    EXPECT_EQ(read, text);
  }
}

// Stored numbers out of their range make the record unreadable: sums and
// counts over them could overflow, and no game stores them.
TEST(StoredForm, NumbersOutOfTheirRangeAreNoRecord) {
  // Pairs of values on both sides of a limit: round id 99999 reads and 100000 does not, and a pass
  // count of 2 reads where 3 does not. The pass count may be negative, down to at least -1000000,
  // unlike the round id and the turn number.
  const struct {
    const char* text;
    bool readable;
  } gameData[] = {
      {R"({"RoundID":99999,"TurnNumber":1000000,"TotalPassCount":2})", true},
      {R"({"TotalPassCount":-1000000})", true},
      {R"({"RoundID":2147483647})", false},
      {R"({"RoundID":100000})", false},
      {R"({"RoundID":-1})", false},
      {R"({"TurnNumber":2147483647})", false},
      {R"({"TurnNumber":-1})", false},
      {R"({"TotalPassCount":3})", false},
      {R"({"TotalPassCount":-2147483648})", false},
  };
  for (const auto& c : gameData) EXPECT_EQ(Json::FromText<GameData>(c.text).has_value(), c.readable) << c.text;

  // Deadwood and bonus both read at 1000. A negative value of either is refused, and so is one
  // close to the int32 limit, which could overflow when added up.
  const struct {
    const char* text;
    bool readable;
  } rounds[] = {
      {R"({"RoundID":5,"WinDeadwood":1000,"Bonus":1000})", true},
      {R"({"WinDeadwood":2147483600})", false},
      {R"({"Bonus":2147483647})", false},
      {R"({"WinDeadwood":-1})", false},
      {R"({"Bonus":-25})", false},
      {R"({"RoundID":2147483647})", false},
  };
  for (const auto& c : rounds) EXPECT_EQ(Json::FromText<RoundWin>(c.text).has_value(), c.readable) << c.text;

  // Builds one-member records such as {"Knock":-1}. Counts may reach the int32 maximum, because
  // CountOneMore stops there, but none may be negative.
  for (const char* member : {"Round", "Knock", "Gin", "Undercut", "Played", "Won", "HintsUsed"}) {
    EXPECT_TRUE(Json::FromText<StatisticsData>("{\"" + std::string(member) + "\":2147483647}")) << member;
    EXPECT_FALSE(Json::FromText<StatisticsData>("{\"" + std::string(member) + "\":-1}")) << member;
  }
}

// A count stored at its highest value stays there: one more knock, round or
// match never wraps it round to a negative count.
TEST(StoredForm, CountsStopAtTheirHighestValue) {
  // Starting one below the maximum, the first call reaches it and the second must leave it there.
  int32_t count = INT32_MAX - 1;
  CountOneMore(count);
  EXPECT_EQ(count, INT32_MAX);
  CountOneMore(count);
  EXPECT_EQ(count, INT32_MAX);
  count = 0;
  CountOneMore(count);
  EXPECT_EQ(count, 1);
}

TEST(StoredForm, AbsentMembersKeepDefaultsAndUnknownOnesAreIgnored) {
  // The members come in another order than they are written in, and the unknown one holds a nested
  // list, which has to be skipped whole.
  auto s = Json::FromText<SettingData>(R"({"Extra":[1,{"a":2}],"CardBackIndex":2,"CardFaceIndex":1})");
  ASSERT_TRUE(s.has_value());
  // The outer parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(*s, (SettingData{1, 2, 0, false}));  // no SoundOn: sound off

  auto empty = Json::FromText<SettingData>("{}");
  ASSERT_TRUE(empty.has_value());
  EXPECT_FALSE(empty->SoundOn);
  // Settings stored before the computer's deadwood could be hidden show it.
  auto older =
      Json::FromText<SettingData>(R"({"CardFaceIndex":2,"CardBackIndex":1,"BackgroundIndex":3,"SoundOn":true})");
  ASSERT_TRUE(older.has_value());
  EXPECT_EQ(*older, (SettingData{2, 1, 3, true, false}));

  // The default rule holds inside a nested record too: State is read while PlayerName keeps its
  // default.
  auto g = Json::FromText<GameData>(R"({"TurnNumber":5,"CurrentPlayerCanPlay":{"State":1},"Other":"x"})");
  ASSERT_TRUE(g.has_value());
  GameData expected;
  expected.TurnNumber = 5;
  expected.CurrentPlayerCanPlay.State = PlayerState::Drawing;
  EXPECT_EQ(*g, expected);

  // The values land by name and not by position: 7 in Played and the maximum in Won, with zeros
  // for the rest.
  auto stats = Json::FromText<StatisticsData>(R"({"Won":2147483647,"Played":7})");
  ASSERT_TRUE(stats.has_value());
  EXPECT_EQ(*stats, (StatisticsData{0, 0, 0, 0, 7, INT32_MAX}));
  // Statistics written before hints were counted read as before, with none used.
  stats = Json::FromText<StatisticsData>(R"({"Round":10,"Knock":3,"Gin":2,"Undercut":1,"Played":4,"Won":5})");
  ASSERT_TRUE(stats.has_value());
  EXPECT_EQ(*stats, (StatisticsData{10, 3, 2, 1, 4, 5, 0}));

  auto rounds = Json::FromText<AllRoundResult>("{}");
  ASSERT_TRUE(rounds.has_value());
  EXPECT_TRUE(rounds->Rounds.empty());
}

TEST(StoredForm, TextThatIsNotARecordGivesNoRecord) {
  // Three kinds of text: no JSON at all, JSON that is not an object, and objects with a member of
  // the wrong type. A whole number written as 2.0 is refused like 1.5, a sound flag of 1 is not
  // taken for true, and 2147483648, one above the int32 maximum, is refused and not wrapped round.
  const std::vector<std::string> notRecords{"",
                                            " ",
                                            "{",
                                            "not json",
                                            "null",
                                            "[]",
                                            "[{}]",
                                            "\"{}\"",
                                            "42",
                                            "true",
                                            R"({"CardFaceIndex":1} x)",
                                            R"({"SoundOn":1})",
                                            R"({"SoundOn":"true"})",
                                            R"({"CardFaceIndex":"1"})",
                                            R"({"CardFaceIndex":1.5})",
                                            R"({"CardFaceIndex":2.0})",
                                            R"({"CardFaceIndex":2147483648})",
                                            R"({"CardFaceIndex":-2147483649})",
                                            R"({"CardFaceIndex":null})",
                                            R"({"CardBackIndex":[1]})"};
  for (const auto& text : notRecords) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Json::FromText<SettingData>(text).has_value());
  }
  // One wrong element or nested member spoils the whole record: a hand of [1,"2"] gives no game at
  // all, not a game with one card.
  const std::vector<std::string> notGameData{R"({"CardsPlayer1":[1,"2"]})",
                                             R"({"CardsPlayer1":{}})",
                                             R"({"FaceUpStock":[1.5]})",
                                             R"({"CurrentPlayerCanPlay":3})",
                                             R"({"CurrentPlayerCanPlay":{"State":"Idle"}})",
                                             R"({"CurrentGameState":"2"})"};
  for (const auto& text : notGameData) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Json::FromText<GameData>(text).has_value());
  }
  EXPECT_FALSE(Json::FromText<AllRoundResult>(R"({"Rounds":{}})").has_value());
  EXPECT_FALSE(Json::FromText<RoundWin>(R"({"ListCardPlayer_1":[{"Suit":"0"}]})").has_value());
}

TEST_F(StorageTest, FreshInstallationHasNothingStored) {
  EXPECT_FALSE(data->HadSaveGame());
  EXPECT_FALSE(data->LoadGameData().has_value());
  // The history is a plain list without an optional, so nothing stored and a stored history
  // without rounds look alike to the caller.
  EXPECT_TRUE(data->LoadAllRoundResult().empty());
  EXPECT_FALSE(data->LoadSettingData().has_value());
  EXPECT_FALSE(data->LoadMatchSettingData().has_value());
  EXPECT_FALSE(data->LoadStatisticsData().has_value());
  EXPECT_FALSE(data->HadRateMe());
  // Reading creates nothing and reports nothing.
  for (const char* key :
       {"GameData", "RoundsData", "SettingData", "MatchSettingData", "StatisticsData", "RateMe", "GameDataBackup"})
    EXPECT_FALSE(Preferences::HasKey(key)) << key;
  EXPECT_TRUE(Debug::RecentLines().empty());
}

TEST_F(StorageTest, EveryRecordIsStoredUnderItsKeyAndReadBack) {
  GameData g;
  g.RoundID = 1;
  // Not sorted, so a save that put the cards in order would fail the comparison.
  g.CardsPlayer1 = {5, 3, 9, 1};
  g.FaceDownStock = {20, 19, 18};
  g.CurrentGameState = GameState::OutOfCard;
  g.CurrentPlayerCanPlay = {PlayTurn::Player2, PlayerState::Idle};
  data->SaveGameData(g);
  // Read straight from the store, so the key itself is checked and not just that save and load
  // agree with each other.
  EXPECT_EQ(Preferences::GetString("GameData"), Json::ToText(g));
  EXPECT_EQ(data->LoadGameData(), g);
  // Readable, but it does not hold the 52 cards: not a round to continue, and reported.
  EXPECT_FALSE(data->HadSaveGame());
  EXPECT_TRUE(Debug::HasLineContaining("saved round not offered"));
  // Cleared so that the final check sees just what the later saves and loads report, which has to
  // be nothing.
  Debug::ClearRecent();

  // The big gin has 10 and 11 cards, the 21 a history still accepts from both hands together.
  const std::vector<RoundWin> rounds{MakeRound(0, WinType::Knock, PlayTurn::Player1),
                                     MakeRound(1, WinType::BigGin, PlayTurn::Player2, 10, 11),
                                     MakeRound(2, WinType::Draw, PlayTurn::Prepare)};
  data->SaveAllRoundResult(rounds);
  EXPECT_EQ(Preferences::GetString("RoundsData"), Json::ToText(AllRoundResult{rounds}));
  // Pins the numbers in the stored text: big gin is 3 and the computer as winner is 2.
  EXPECT_NE(Preferences::GetString("RoundsData").find(R"("RoundID":1,"Type":3,"PlayerWin":2,)"), std::string::npos);
  EXPECT_EQ(data->LoadAllRoundResult(), rounds);

  data->SaveSettingData({2, 1, 3, true});
  EXPECT_EQ(Preferences::GetString("SettingData"), Json::ToText(SettingData{2, 1, 3, true}));
  EXPECT_EQ(data->LoadSettingData(), (SettingData{2, 1, 3, true}));

  data->SaveMatchSettingData({3, 2});
  EXPECT_EQ(Preferences::GetString("MatchSettingData"), R"({"MatchPointIndex":3,"AiDiffIndex":2})");
  EXPECT_EQ(data->LoadMatchSettingData(), (MatchSettingData{3, 2}));

  data->SaveStatisticsData({5, 1, 1, 1, 2, 1});
  EXPECT_EQ(Preferences::GetString("StatisticsData"), Json::ToText(StatisticsData{5, 1, 1, 1, 2, 1}));
  EXPECT_EQ(data->LoadStatisticsData(), (StatisticsData{5, 1, 1, 1, 2, 1}));

  // Saving no rounds writes a readable record with an empty list, unlike a cleared game, whose
  // text is empty.
  data->SaveAllRoundResult({});
  EXPECT_EQ(Preferences::GetString("RoundsData"), R"({"Rounds":[]})");
  EXPECT_TRUE(data->LoadAllRoundResult().empty());
  EXPECT_TRUE(Debug::RecentLines().empty());
}

TEST_F(StorageTest, RecordsSurviveARestartOnAFileStore) {
  // mkdtemp fills in the X characters in place, so the string has to be writable.
  std::string tmpl = (fs::temp_directory_path() / "storage-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  GameData g;
  g.CardsPlayer2 = {7, 8, 9};
  g.CurrentGameState = GameState::Playing;
  const std::vector<RoundWin> rounds{MakeRound(0, WinType::GoGin, PlayTurn::Player1)};

  Preferences::SetStore(PrefStore::OpenFile(tmpl));
  data->SaveGameData(g);
  data->SaveAllRoundResult(rounds);
  data->SaveSettingData({1, 1, 1, false});
  data->SaveRateMe();

  // Opening the same directory a second time stands for the restart: the loads below can find only
  // what the first store had put on disk.
  Preferences::SetStore(PrefStore::OpenFile(tmpl));
  EXPECT_EQ(data->LoadGameData(), g);
  EXPECT_EQ(data->LoadAllRoundResult(), rounds);
  EXPECT_EQ(data->LoadSettingData(), (SettingData{1, 1, 1, false}));
  EXPECT_TRUE(data->HadRateMe());
  // The file store is let go before its directory is removed.
  Preferences::SetStore(nullptr);
  fs::remove_all(tmpl);
}

namespace {
// Reads in binary mode, so line ends arrive unchanged for the byte comparison. A file that cannot
// be opened gives an empty text, which the test asserts against.
std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
}  // namespace

// A prefs.json the game itself wrote: four finished rounds (a knock, an
// undercut, a gin, a drawn round), the next round saved as the user took the
// upcard, the statistics, both settings and the rating flag. Read back and
// stored again in the same order, every record gives the very same file.
TEST_F(StorageTest, AFileWrittenByTheGameReadsBackAndIsWrittenAgainByteForByte) {
  const fs::path written = fs::path(GINRUMMY_TEST_DATA) / "stored-match" / PrefStore::kFileName;
  const std::string original = FileText(written);
  ASSERT_FALSE(original.empty()) << written;
  std::string dir = (fs::temp_directory_path() / "storage-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  // The store works on a copy in its own directory, so a save can never touch the test data.
  fs::create_directory(fs::path(dir) / "in");
  fs::copy_file(written, fs::path(dir) / "in" / PrefStore::kFileName);
  Preferences::SetStore(PrefStore::OpenFile((fs::path(dir) / "in").string()));

  const std::optional<GameData> game = data->LoadGameData();
  ASSERT_TRUE(game.has_value());
  EXPECT_EQ(game->RoundID, 4);
  // Eleven cards, because the upcard has just been taken. That is also why the pile is empty while
  // the state still says Drawing.
  EXPECT_EQ(game->CardsPlayer1, (std::vector<int32_t>{26, 3, 13, 24, 34, 27, 52, 50, 6, 32, 17}));
  EXPECT_EQ(game->CardsPlayer2, (std::vector<int32_t>{5, 29, 1, 36, 22, 51, 40, 46, 10, 14}));
  // 11 and 10 cards in the hands and 31 in the stock make the full 52, which HadSaveGame needs
  // before it offers the round.
  EXPECT_EQ(game->FaceDownStock.size(), 31u);
  EXPECT_EQ(game->FaceDownStock.front(), 41);
  EXPECT_EQ(game->FaceDownStock.back(), 44);
  EXPECT_TRUE(game->FaceUpStock.empty());
  EXPECT_EQ(game->TurnNumber, 1);
  EXPECT_EQ(game->TotalPassCount, 0);
  EXPECT_EQ(game->CurrentGameState, GameState::Playing);
  EXPECT_EQ(game->CurrentPlayerCanPlay, (PlayerStatus{PlayTurn::Player1, PlayerState::Drawing}));
  EXPECT_TRUE(data->HadSaveGame());

  const std::vector<RoundWin> rounds = data->LoadAllRoundResult();
  struct Expected {
    WinType type;
    PlayTurn winner;
    int winDeadwood, bonus;
    size_t cards1, cards2;
  } expected[] = {{WinType::Knock, PlayTurn::Player1, 37, 0, 10, 10},
                  {WinType::UnderCut, PlayTurn::Player2, 0, 25, 11, 9},  // 7S laid off onto the knocker's run
                  {WinType::GoGin, PlayTurn::Player1, 53, 25, 10, 10},
                  {WinType::Draw, PlayTurn::Prepare, 0, 0, 10, 10}};
  ASSERT_EQ(rounds.size(), std::size(expected));
  for (size_t i = 0; i < rounds.size(); ++i) {
    SCOPED_TRACE("round " + std::to_string(i));
    // The finished rounds have ids 0 to 3, so the saved round with id 4 is the next one.
    EXPECT_EQ(rounds[i].RoundID, static_cast<int>(i));
    EXPECT_EQ(rounds[i].Type, expected[i].type);
    EXPECT_EQ(rounds[i].PlayerWin, expected[i].winner);
    EXPECT_EQ(rounds[i].WinDeadwood, expected[i].winDeadwood);
    EXPECT_EQ(rounds[i].Bonus, expected[i].bonus);
    EXPECT_EQ(rounds[i].ListCardPlayer_1.size(), expected[i].cards1);
    EXPECT_EQ(rounds[i].ListCardPlayer_2.size(), expected[i].cards2);
  }
  // A few cards at the start, in the middle and at the end, to show that the hands kept their
  // order and their sides.
  EXPECT_EQ(rounds[0].ListCardPlayer_1.front(), C(CardSuit::Heart, CardRank::A));
  EXPECT_EQ(rounds[1].ListCardPlayer_1[6], C(CardSuit::Spade, CardRank::Seven));
  EXPECT_EQ(rounds[3].ListCardPlayer_2.back(), C(CardSuit::Heart, CardRank::K));

  const std::optional<StatisticsData> stats = data->LoadStatisticsData();
  EXPECT_EQ(stats, (StatisticsData{2, 1, 1, 0, 2, 2}));
  const std::optional<SettingData> settings = data->LoadSettingData();
  EXPECT_EQ(settings, (SettingData{2, 1, 3, true}));
  const std::optional<MatchSettingData> match = data->LoadMatchSettingData();
  EXPECT_EQ(match, (MatchSettingData{1, 2}));
  EXPECT_TRUE(data->HadRateMe());
  // The three optionals are dereferenced below, so the test has to stop here if one of them is
  // empty.
  ASSERT_TRUE(stats && settings && match);
  EXPECT_TRUE(Debug::RecentLines().empty());

  // This directory is not made here; the store has to create it when it writes.
  const fs::path out = fs::path(dir) / "out";
  Preferences::SetStore(PrefStore::OpenFile(out.string()));
  data->SaveGameData(*game);
  data->SaveStatisticsData(*stats);
  data->SaveAllRoundResult(rounds);
  data->SaveSettingData(*settings);
  data->SaveMatchSettingData(*match);
  data->SaveRateMe();
  Preferences::SetStore(nullptr);
  // The statistics, stored before hints were counted, come back with the count added.
  std::string rewritten = original;
  // Each record is a JSON string inside the JSON file, so its quotes appear with backslashes. The
  // closing brace ties the match to the end of the record, where the new member goes in.
  const std::string oldStats = R"(\"Won\":2})";
  ASSERT_NE(rewritten.find(oldStats), std::string::npos);
  rewritten.replace(rewritten.find(oldStats), oldStats.size(), R"(\"Won\":2,\"HintsUsed\":0})");
  // So do the settings, stored before the computer's deadwood could be hidden.
  const std::string oldSettings = R"(\"SoundOn\":true})";
  // Asserted before the replacement, because find would otherwise return npos and replace would
  // throw.
  ASSERT_NE(rewritten.find(oldSettings), std::string::npos);
  rewritten.replace(rewritten.find(oldSettings), oldSettings.size(),
                    R"(\"SoundOn\":true,\"HideComputerDeadwood\":false})");
  // Apart from the two added members the whole file must match, including spacing and the order of
  // the keys.
  EXPECT_EQ(FileText(out / PrefStore::kFileName), rewritten);
  fs::remove_all(dir);
}

TEST_F(StorageTest, ClearedGameDataKeepsTheKeyWithEmptyText) {
  data->SaveGameData(GameData{});
  data->ClearGameData();
  EXPECT_FALSE(data->HadSaveGame());
  EXPECT_TRUE(Preferences::HasKey("GameData"));
  // The default "absent" tells an empty text from a missing key, which would give the default
  // back.
  EXPECT_EQ(Preferences::GetString("GameData", "absent"), "");
  EXPECT_FALSE(data->LoadGameData().has_value());
  EXPECT_TRUE(Debug::RecentLines().empty());  // empty text is no record, not a broken one
}

// The menu asks at every visit; a record that reads but cannot be resumed is
// reported once, and again only when another one takes its place.
TEST_F(StorageTest, ASavedRoundThatCannotBeResumedIsReportedOnce) {
  // Counts the matching log lines; each comparison adds 1 when the text is found and 0 when not.
  auto reports = [] {
    int n = 0;
    for (const std::string& line : Debug::RecentLines()) n += line.find("saved round not offered") != std::string::npos;
    return n;
  };
  GameData refused;
  refused.CurrentGameState = GameState::Playing;  // and no cards at all
  data->SaveGameData(refused);
  // Three visits ask about the same stored text, and just the first may add a line.
  for (int visit = 0; visit < 3; ++visit) EXPECT_FALSE(data->HadSaveGame());
  EXPECT_EQ(reports(), 1);
  EXPECT_TRUE(Debug::HasLineContaining("lists do not hold the 52 cards"));

  // A new round id makes the stored text a different one, so it earns its own report. Asking twice
  // still brings the total to 2 and not 3.
  refused.RoundID = 5;
  data->SaveGameData(refused);
  EXPECT_FALSE(data->HadSaveGame());
  EXPECT_FALSE(data->HadSaveGame());
  EXPECT_EQ(reports(), 2);
}

TEST_F(StorageTest, BackupCopiesTextBothWays) {
  // The backup takes any text and does not look at it, so it need not be a record.
  data->SaveGameDataBackup("backup text");
  EXPECT_EQ(Preferences::GetString("GameDataBackup"), "backup text");
  data->LoadGameDataBackup();
  EXPECT_EQ(Preferences::GetString("GameData"), "backup text");

  // Without a backup, loading it leaves the GameData key in place but nothing that can be
  // continued.
  Preferences::DeleteKey("GameDataBackup");
  data->LoadGameDataBackup();
  EXPECT_TRUE(Preferences::HasKey("GameData"));
  EXPECT_FALSE(data->HadSaveGame());
}

TEST_F(StorageTest, RateMeIsOneOnceSaved) {
  // Only the integer 1 counts as rated: neither another number nor the text "1" does.
  Preferences::SetInt("RateMe", 2);
  EXPECT_FALSE(data->HadRateMe());
  Preferences::SetString("RateMe", "1");
  EXPECT_FALSE(data->HadRateMe());
  data->SaveRateMe();
  EXPECT_EQ(Preferences::GetInt("RateMe"), 1);
  EXPECT_TRUE(data->HadRateMe());
}

// Loads of the statistics read whatever the store holds, whoever wrote it.
TEST_F(StorageTest, StatisticsLoadsFollowTheStoreWhoeverWroteIt) {
  data->SaveStatisticsData({5, 1, 1, 1, 2, 1});
  EXPECT_EQ(data->LoadStatisticsData(), (StatisticsData{5, 1, 1, 1, 2, 1}));
  // Written past the DataManager. A load that answered from its last save would still give 5
  // rounds here and not 6.
  Preferences::SetString("StatisticsData", Json::ToText(StatisticsData{6, 2, 1, 1, 2, 1}));
  EXPECT_EQ(data->LoadStatisticsData(), (StatisticsData{6, 2, 1, 1, 2, 1}));
  // Loading the same text again has to give the same record.
  EXPECT_EQ(data->LoadStatisticsData(), (StatisticsData{6, 2, 1, 1, 2, 1}));
  Preferences::SetString("StatisticsData", R"({"Round":"x"})");
  EXPECT_FALSE(data->LoadStatisticsData().has_value());
  Preferences::DeleteKey("StatisticsData");
  // A missing key is no record either, but unlike the unreadable text before it, it is not logged.
  EXPECT_FALSE(data->LoadStatisticsData().has_value());
  data->SaveStatisticsData({1, 0, 0, 0, 0, 0});
  // The whole store is replaced, so statistics remembered from the old one must not come back.
  Preferences::SetStore(nullptr);
  EXPECT_FALSE(data->LoadStatisticsData().has_value());
  Preferences::SetString("StatisticsData", Json::ToText(StatisticsData{1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(data->LoadStatisticsData(), (StatisticsData{1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Debug::RecentLines().size(), 1u);  // the one unreadable text
}

TEST_F(StorageTest, UnreadableTextIsNoRecordLoggedOnceAndLeftAsItIs) {
  // The closing brace is missing, so this is not JSON at all.
  const char* garbage = R"({"CardFaceIndex":"broken")";
  for (const char* key : {"GameData", "RoundsData", "SettingData", "MatchSettingData", "StatisticsData"}) {
    // The last text is a proper object with a wrongly typed member for each of the five records,
    // such as Rounds for the history and SoundOn for the settings, so whichever key holds it, its
    // load fails.
    for (const char* text :
         {garbage, "[1,2]", R"({"Rounds":5,"CardsPlayer1":"x","Won":"x","AiDiffIndex":[],"SoundOn":0})"}) {
      SCOPED_TRACE(std::string(key) + " = " + text);
      // Leaves the key under test as the only one stored. The other four loads then find nothing
      // and stay silent, which makes the single log line below belong to this key.
      Preferences::DeleteAll();
      Preferences::SetString(key, text);
      Debug::ClearRecent();
      EXPECT_FALSE(data->LoadGameData().has_value());
      EXPECT_TRUE(data->LoadAllRoundResult().empty());
      EXPECT_FALSE(data->LoadSettingData().has_value());
      EXPECT_FALSE(data->LoadMatchSettingData().has_value());
      EXPECT_FALSE(data->LoadStatisticsData().has_value());
      EXPECT_EQ(Debug::RecentLines().size(), 1u);
      EXPECT_TRUE(Debug::HasLineContaining(key));
      // The text stays in the store after the failed load and is not cleared or overwritten with
      // defaults.
      EXPECT_EQ(Preferences::GetString(key), text);
    }
  }
  // Unreadable text is no saved round: the menu does not offer to continue it.
  Preferences::SetString("GameData", garbage);
  EXPECT_FALSE(data->HadSaveGame());
  EXPECT_EQ(Preferences::GetString("GameData"), garbage);
}

TEST_F(StorageTest, ImplausibleRoundsAreDroppedFromTheHistoryOneByOne) {
  // Takes the round by value, so each case changes its own copy and base stays as it is.
  auto replace = [](RoundWin r, auto change) {
    change(r);
    return ToJson(r);
  };
  const RoundWin base = MakeRound(1, WinType::Knock, PlayTurn::Player1);
  struct Case {
    const char* name;
    // Kept as JSON and not as a RoundWin, because some cases, such as a plain 5 or a bonus given
    // as text, cannot be held in one.
    Json::Value round;
    bool kept;
  };
  // The cases sit at the edges of what is accepted: types end at 4, winners at 2, suits at 3 and
  // ranks at 12, and -1 is refused for each. Both hands need at least one card, and together they
  // may have 21 but not 22. The repeated id is 0, which the round before it already has.
  const std::vector<Case> cases{
      {"knock by the user", ToJson(base), true},
      {"draw by nobody", replace(base, [](RoundWin& r) { r.Type = WinType::Draw, r.PlayerWin = PlayTurn::Prepare; }),
       true},
      {"big gin, 21 cards", ToJson(MakeRound(1, WinType::BigGin, PlayTurn::Player2, 11, 10)), true},
      {"one card a side", ToJson(MakeRound(1, WinType::Knock, PlayTurn::Player2, 1, 1)), true},
      {"Type 5", replace(base, [](RoundWin& r) { r.Type = static_cast<WinType>(5); }), false},
      {"Type -1", replace(base, [](RoundWin& r) { r.Type = static_cast<WinType>(-1); }), false},
      {"PlayerWin 3", replace(base, [](RoundWin& r) { r.PlayerWin = static_cast<PlayTurn>(3); }), false},
      {"PlayerWin -1", replace(base, [](RoundWin& r) { r.PlayerWin = static_cast<PlayTurn>(-1); }), false},
      {"suit 4", replace(base, [](RoundWin& r) { r.ListCardPlayer_2[3].Suit = static_cast<CardSuit>(4); }), false},
      {"suit -1", replace(base, [](RoundWin& r) { r.ListCardPlayer_1[0].Suit = static_cast<CardSuit>(-1); }), false},
      {"rank 13", replace(base, [](RoundWin& r) { r.ListCardPlayer_1[9].Rank = static_cast<CardRank>(13); }), false},
      {"rank -1", replace(base, [](RoundWin& r) { r.ListCardPlayer_2[0].Rank = static_cast<CardRank>(-1); }), false},
      {"user's hand empty", ToJson(MakeRound(1, WinType::Knock, PlayTurn::Player1, 0, 10)), false},
      {"computer's hand empty", ToJson(MakeRound(1, WinType::Knock, PlayTurn::Player1, 10, 0)), false},
      {"no hands at all", Json::Value::object({{"RoundID", 1}, {"Type", 0}, {"PlayerWin", 1}}), false},
      {"22 cards", ToJson(MakeRound(1, WinType::BigGin, PlayTurn::Player2, 11, 11)), false},
      {"RoundID repeats the first", replace(base, [](RoundWin& r) { r.RoundID = 0; }), false},
      {"not an object", Json::Value(5), false},
      {"member of the wrong type",
       [&] {
         // Built in a lambda called on the spot, because the wrong type has to be put into the
         // JSON after the round was converted.
         auto j = ToJson(base);
         j["Bonus"] = "25";
         return j;
       }(),
       false},
      {"card of the wrong type", Json::Value::object({{"RoundID", 1}, {"ListCardPlayer_1", {1, 2}}}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Plausible rounds with ids 0 and 2 surround the one under test, so dropping it must neither
    // take a neighbour along nor end the reading early.
    const RoundWin first = MakeRound(0, WinType::GoGin, PlayTurn::Player1);
    const RoundWin last = MakeRound(2, WinType::UnderCut, PlayTurn::Player2);
    Json::Value history = Json::Value::object();
    history["Rounds"] = Json::Value::array({ToJson(first), c.round, ToJson(last)});
    const std::string text = Json::Dump(history);
    Preferences::SetString("RoundsData", text);
    Debug::ClearRecent();

    const auto rounds = data->LoadAllRoundResult();
    if (c.kept) {
      ASSERT_EQ(rounds.size(), 3u);
      // Compared as JSON, since that is the form in which the case was given.
      EXPECT_EQ(ToJson(rounds[1]), c.round);
      EXPECT_TRUE(Debug::RecentLines().empty());
    } else {
      EXPECT_EQ(rounds, (std::vector<RoundWin>{first, last}));
      EXPECT_EQ(Debug::RecentLines().size(), 1u);
      // The report names the position in the list, counted from 0, where the tested round stands
      // between its neighbours.
      EXPECT_TRUE(Debug::HasLineContaining("index 1"));
    }
    EXPECT_EQ(Preferences::GetString("RoundsData"), text);  // reading never rewrites
  }
}

TEST_F(StorageTest, ARoundIdIsARepeatOnlyOfARoundThatWasKept) {
  RoundWin broken = MakeRound(0, WinType::Knock, PlayTurn::Player1);
  broken.Type = static_cast<WinType>(9);
  const RoundWin good = MakeRound(0, WinType::Knock, PlayTurn::Player2);
  // All three have id 0. The first falls out for its type and so does not use up the id, the
  // second is kept, and the third repeats it.
  data->SaveAllRoundResult({broken, good, good});
  EXPECT_EQ(data->LoadAllRoundResult(), std::vector<RoundWin>{good});
  // One line for the impossible type and one for the repeated id.
  EXPECT_EQ(Debug::RecentLines().size(), 2u);
}

TEST_F(StorageTest, DebugKeysCopyTheSavedRoundOnlyInDebugMode) {
  // Press reaches the DataManager only through this scene's ticks; in another scene the checks for
  // no effect would pass without proving anything.
  ASSERT_EQ(data->gameObject->scene(), &scene);
  // The debug copy moves text without reading it, so short labels show which text ended up where.
  Preferences::SetString("GameData", "round A");

  gDebugMode = false;
  Press(KeyCode::S);
  EXPECT_FALSE(Preferences::HasKey("GameDataBackup"));
  // Gives L something to copy, so that an unchanged GameData means the key was ignored and not
  // that there was no backup.
  Preferences::SetString("GameDataBackup", "round B");
  Press(KeyCode::L);
  EXPECT_EQ(Preferences::GetString("GameData"), "round A");

  gDebugMode = true;
  Press(KeyCode::R);  // not a storage key
  EXPECT_EQ(Preferences::GetString("GameDataBackup"), "round B");
  Press(KeyCode::S);
  // S copies the saved round over the backup, replacing "round B".
  EXPECT_EQ(Preferences::GetString("GameDataBackup"), "round A");
  Preferences::SetString("GameData", "round C");
  scene.Tick(1.0 / 60);  // no key: nothing happens
  EXPECT_EQ(Preferences::GetString("GameData"), "round C");
  // L copies the other way: the backup taken before "round C" was stored comes back.
  Press(KeyCode::L);
  EXPECT_EQ(Preferences::GetString("GameData"), "round A");
}

// A history saved round after round is stored by its new rounds alone, and
// the text is always the record's own JSON, as written whole. Whenever the
// stored text is not the one last written, or the list is not the one last
// stored with more rounds, it is written whole again.
TEST_F(StorageTest, AGrowingHistoryIsStoredByItsNewRoundsAsTheWholeRecordWouldBe) {
  std::vector<RoundWin> rounds;
  // Compares with the text of the whole list converted at once, so a misplaced comma or bracket
  // left by appending would show. It takes rounds by reference and so sees the list as it is at
  // each step.
  auto expectStored = [&](const char* step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(Preferences::GetString(DataManager::PlayerPreRoundsDataKey), Json::ToText(AllRoundResult{rounds}));
    EXPECT_EQ(data->LoadAllRoundResult(), rounds);
  };
  data->SaveAllRoundResult(rounds);
  expectStored("empty");
  for (int i = 0; i < 3; ++i) {
    // The middle round is of another kind, so the rounds differ in more than their ids.
    rounds.push_back(MakeRound(i, i == 1 ? WinType::GoGin : WinType::Knock, PlayTurn::Player1));
    data->SaveAllRoundResult(rounds);
    expectStored("one more");
  }
  rounds.push_back(MakeRound(3, WinType::Knock, PlayTurn::Player2));
  rounds.push_back(MakeRound(4, WinType::Draw, PlayTurn::Prepare));
  // Two rounds are new since the last save, so adding just the last one would lose round 3.
  data->SaveAllRoundResult(rounds);
  expectStored("two more at once");

  // Changed behind its back (the debugging copy, another writer): written whole.
  Preferences::SetString(DataManager::PlayerPreRoundsDataKey, Json::ToText(AllRoundResult{{rounds[0]}}));
  // The store now holds round 0 alone. Adding to that text, or taking the list as already saved,
  // would leave rounds 1 to 4 out.
  data->SaveAllRoundResult(rounds);
  expectStored("after a change of the stored text");

  // A list that is not the stored one grown (a round replaced): written whole.
  rounds.back() = MakeRound(4, WinType::UnderCut, PlayTurn::Player2);
  // The list grew from five rounds to six, so its length alone looks like plain growth. Round 4 is
  // no longer the stored one, though, and appending round 5 would keep the old draw.
  rounds.push_back(MakeRound(5, WinType::Knock, PlayTurn::Player1));
  data->SaveAllRoundResult(rounds);
  expectStored("after a different last round");

  rounds.clear();
  // The list is shorter than the stored one, so the old rounds have to go from the text.
  data->SaveAllRoundResult(rounds);
  expectStored("a new match");
  // Growth from an empty list again: the first round follows the opening bracket directly, with no
  // comma before it.
  rounds.push_back(MakeRound(0, WinType::Knock, PlayTurn::Player1));
  data->SaveAllRoundResult(rounds);
  expectStored("the new match's first round");
}
