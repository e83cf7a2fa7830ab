/*
 * Saves gin rummy rounds at chosen moments, rebuilds or quits the scene, resumes from the stored
 * record and compares the table with what it was or would have become. The usual path is to deal,
 * copy the record text with Saved, Relaunch, Store the copy and call LoadAndInitGameSave, after
 * which PlayOn shows that the round is not stuck. The preference store is the one thing that
 * outlives a relaunch, so tests that loop over cases replace or reset it where leftovers would
 * count. Later tests cover crashes between disk writes, refused records, repeated resumes and
 * leftover timed steps of a replaced round.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <set>

#include "GameFixture.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "screens/GameplayHUD.h"
#include "screens/PopupRoundScoreHUD.h"
#include "storage/DataManager.h"
#include "table/CardController.h"

namespace fs = std::filesystem;

namespace {
// Tests read and write the record under the game's own key, so a stored text is exactly what
// LoadGameData finds.
const std::string& kGameData = DataManager::PlayerPreGameDataKey;

// The helpers use ASSERT macros, which return from the helper alone: a failure inside PlayOn or
// UserKnocks marks the test as failed, but the calling test body runs on.
class SaveResumeTest : public GameFixture {
 protected:
  // The raw text rather than a parsed record, so that a test can put back exactly what was stored
  // at that moment.
  std::string Saved() const { return Preferences::GetString(kGameData); }
  // The expectation is not fatal, so a default record stands in when nothing loads and the caller
  // never dereferences an empty optional.
  GameData SavedRecord() const {
    auto r = DataManager::Instance()->LoadGameData();
    EXPECT_TRUE(r);
    return r.value_or(GameData{});
  }
  // Closing the application and starting it again: a new scene over the same store.
  void Relaunch() {
    // The references are cleared before the scene they point into is destroyed, and BuildScene
    // fills them again. Settings made on the old players, such as AI, belong to the old objects; a
    // test that needs them sets them again after this call.
    refs = {};
    scene.reset();
    BuildScene();
  }
  // Replaces the record whatever the running scene has saved since. The text is not checked here,
  // which lets tests store broken JSON as well.
  void Store(const std::string& text) { Preferences::SetString(kGameData, text); }
  void Store(const GameData& data) { Store(Json::ToText(data)); }

  // The round plays on from wherever it stands: the computer plays its own
  // turns and the user takes the upcard and discards, for a few turns or until
  // the round ends. The 52 cards stay in place all along.
  void PlayOn(int userTurns = 2) {
    for (int n = 0; n < userTurns; ++n) {
      // Waits until the user has something to do or the round is over. An idle user does not count
      // even on the user's own turn, because a seat is idle while its card is in flight.
      ASSERT_TRUE(StepUntil(
          [&] {
            return gm()->CurrentState() != GameState::Playing ||
                   (gm()->CurrentTurn() == PlayTurn::Player1 && p1()->State() != PlayerState::Idle);
          },
          10));
      if (gm()->CurrentState() != GameState::Playing) return;
      ASSERT_TRUE(AllCardsOnce());
      // A resumed round can begin with the user already holding eleven cards. The draw is then
      // skipped and the turn starts at the discard.
      if (p1()->State() == PlayerState::Drawing) {
        const int before = gm()->TurnNumber();
        gm()->DrawCardToPlayer(StockType::FaceUp);
        // The hand counts the drawn card at once, 10 + 1 = 11, while the state turns to Discarding
        // only when the card has arrived.
        ASSERT_EQ(p1()->Cards.size(), 11u);
        ASSERT_TRUE(WaitForState(p1(), PlayerState::Discarding));
        // Drawing is half a turn: the number moves on with the discard, not here.
        EXPECT_EQ(gm()->TurnNumber(), before);
      }
      ASSERT_EQ(p1()->Cards.size(), 11u);
      const int before = gm()->TurnNumber();
      p1()->Discard(p1()->Cards.front(), nullptr);
      // Gives the discard time to land, since the turn passes at the end of the flight and not
      // inside the Discard call.
      Step(0.4);
      // The discard itself may have ended the round, and then there is no next turn to check.
      if (gm()->CurrentState() != GameState::Playing) return;
      EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player2);
      EXPECT_EQ(gm()->TurnNumber(), before + 1);
      ASSERT_TRUE(AllCardsOnce());
    }
  }

  // The table right after a deal: 10 + 10 in the hands, 31 face down and 1 face up make the 52
  // cards. A card dealt twice or left behind by an interrupted deal breaks one of these counts.
  void ExpectDealtTable() {
    EXPECT_EQ(p1()->Cards.size(), 10u);
    EXPECT_EQ(p2()->Cards.size(), 10u);
    EXPECT_EQ(gm()->faceDownCards.size(), 31u);
    EXPECT_EQ(gm()->faceUpCards.size(), 1u);
    EXPECT_TRUE(AllCardsOnce());
  }

  // A round whose stock runs down: the user draws and discards with three
  // cards in the stock, then the computer's turn begins with two.
  void PlayToDrawnRound() {
    // The computer is held still so that the only moves are the ones made here and by the fixture
    // helper.
    p2()->AI = false;
    DealRound(PlayTurn::Player1);
    DrawAndDiscardIntoADrawnRound();
  }

  // The user knocks with 5D left (KC discarded) against 42 that nothing lays off.
  void UserKnocks() {
    p2()->AI = false;
    DealRound(PlayTurn::Player1);
    gm()->DrawCardToPlayer(StockType::FaceUp);
    ASSERT_TRUE(WaitForState(p1(), PlayerState::Discarding));
    // The hands are replaced only after the draw has landed, when the user may hold eleven cards.
    // Hearts A-3, spades 4-6 and the three nines are melds, which leaves 5D and KC.
    SetHand(p1(), "AH 2H 3H 4S 5S 6S 9D 9C 9H 5D KC");
    // Clubs 4-8 are a run. KD, QC, KS, 2D and QH are left over and count 10 + 10 + 10 + 2 + 10 =
    // 42, so the knock is worth 42 - 5 = 37 points.
    SetHand(p2(), "4C 5C 6C 7C 8C KD QC KS 2D QH");
    p1()->CallKnock();
    ASSERT_EQ(gm()->CurrentState(), GameState::Knocking);
  }
};

// A filler for the history with one card in each hand. The tests that use it care about how many
// rounds are stored and their IDs, not about the score.
RoundWin StoredRound(int id) {
  RoundWin r;
  r.RoundID = id;
  r.Type = WinType::Knock;
  r.PlayerWin = PlayTurn::Player1;
  r.WinDeadwood = 3;
  r.ListCardPlayer_1 = {{CardSuit::Heart, CardRank::A}};
  r.ListCardPlayer_2 = {{CardSuit::Spade, CardRank::K}};
  return r;
}
}  // namespace

// A round closed with the hands partly dealt is resumed with the deal already finished, and with
// the very cards the uninterrupted deal would have given. The first scene is therefore played on
// to supply the expected hands.
TEST_F(SaveResumeTest, ClosedDuringTheDeal) {
  p2()->AI = false;
  gm()->ResetAndStartGame(PlayTurn::Player2);
  Step(1.45);
  ASSERT_EQ(gm()->CurrentState(), GameState::SplitCard);
  ASSERT_GT(p1()->Cards.size(), 0u);
  ASSERT_LT(p1()->Cards.size(), 10u);
  // Copied before the scene steps on, because later saves of the same round go under the same key.
  const std::string saved = Saved();
  // What the deal gives when it runs to its end.
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::Playing; }, 5));
  const auto user = HandIds(p1()), computer = HandIds(p2());
  const auto up = Ids(gm()->faceUpCards), stock = Ids(gm()->faceDownCards);

  Relaunch();
  // Puts the record from the middle of the deal back over anything the first scene stored after
  // it.
  Store(saved);
  gm()->LoadAndInitGameSave();
  EXPECT_EQ(gm()->CurrentState(), GameState::Playing);
  EXPECT_EQ(HandIds(p1()), user);
  EXPECT_EQ(HandIds(p2()), computer);
  EXPECT_EQ(Ids(gm()->faceUpCards), up);
  EXPECT_EQ(Ids(gm()->faceDownCards), stock);
  ExpectDealtTable();
  // The computer was given the first turn and is drawing.
  EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player2);
  // The new scene's computer has its own AI setting, so the false set above does not hold it back
  // when PlayOn waits for it to move.
  EXPECT_EQ(p2()->State(), PlayerState::Drawing);
  PlayOn();
}

// Before the first card is dealt the record holds the shuffled stock, so the resumed deal gives
// the same hands. The first turn is not kept: the round was started for Player2 and resumes with
// Player1 to play.
TEST_F(SaveResumeTest, ClosedInTheSecondBeforeTheDeal) {
  p2()->AI = false;
  gm()->ResetAndStartGame(PlayTurn::Player2);
  Step(0.5);
  // Half a second in, the round is still waiting to deal. Without this check a faster start would
  // turn the test into a copy of the one above.
  ASSERT_EQ(SavedRecord().CurrentGameState, GameState::Prepare);
  const std::string saved = Saved();
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::Playing; }, 5));
  const auto user = HandIds(p1()), computer = HandIds(p2());

  Relaunch();
  Store(saved);
  gm()->LoadAndInitGameSave();
  // The deal starts at once from the stored stock.
  EXPECT_EQ(gm()->CurrentState(), GameState::SplitCard);
  // The first card goes to the user within the resume call itself, without the wait that a new
  // round has.
  EXPECT_EQ(p1()->Cards.size(), 1u);
  EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Prepare);
  // The record the resumed deal saves gives the first turn to the user as well.
  EXPECT_EQ(SavedRecord().CurrentPlayerCanPlay.PlayerName, PlayTurn::Player1);
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::Playing; }, 2.5));
  EXPECT_EQ(HandIds(p1()), user);
  EXPECT_EQ(HandIds(p2()), computer);
  ExpectDealtTable();
  EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player1);
  EXPECT_EQ(p1()->State(), PlayerState::Drawing);
  PlayOn();
}

// The copy is taken straight after the draw, with the card still flying. Eleven cards in the hand
// are enough for the resume to go to Discarding, so the user neither draws again nor loses the
// card.
TEST_F(SaveResumeTest, ClosedAfterTheUserDrew) {
  p2()->AI = false;
  DealRound(PlayTurn::Player1);
  gm()->DrawCardToPlayer(StockType::FaceUp);
  const std::string saved = Saved();
  const auto hand = HandIds(p1());
  ASSERT_EQ(hand.size(), 11u);

  Relaunch();
  Store(saved);
  gm()->LoadAndInitGameSave();
  EXPECT_EQ(HandIds(p1()), hand);
  EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player1);
  EXPECT_EQ(p1()->State(), PlayerState::Discarding);
  EXPECT_TRUE(p1()->Cards.front()->CanSelect);
  // With the eleventh card in hand the turn can only go on to a discard, so passing must not be
  // offered.
  EXPECT_FALSE(gm()->CanPass());
  EXPECT_TRUE(AllCardsOnce());
  PlayOn();
}

// Here the scene stays and nothing is stored by hand: the record is the one the game itself left
// when the table was quit. It shows that quitting in the middle of a flight loses neither the
// discard nor the turn change due after it.
TEST_F(SaveResumeTest, LeftTheTableAfterTheUserDiscarded) {
  p2()->AI = false;
  DealRound(PlayTurn::Player1);
  gm()->DrawCardToPlayer(StockType::FaceUp);
  ASSERT_TRUE(WaitForState(p1(), PlayerState::Discarding));
  // The ID is noted first, because after Discard the front of the hand is another card.
  const int discarded = p1()->Cards.front()->Card()->ID;
  p1()->Discard(p1()->Cards.front(), nullptr);
  // Read while the card flies, so the turn change has not been counted yet; the resume must add
  // exactly one.
  const int turns = gm()->TurnNumber();
  // Leaving while the card is still on its way to the pile.
  gm()->SetCurrentState(GameState::Quit);
  EXPECT_TRUE(DataManager::Instance()->HadSaveGame());
  // Longer than the flight, so that a step still pending from the left table would have run before
  // the resume.
  Step(1);

  // The same players are used again, so the computer must be switched back on by hand or PlayOn
  // would wait for its turn in vain.
  p2()->AI = true;
  gm()->LoadAndInitGameSave();
  EXPECT_EQ(p1()->Cards.size(), 10u);
  EXPECT_EQ(gm()->faceUpCards.back()->ID, discarded);
  // The interrupted turn is completed: the computer's turn begins.
  EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player2);
  EXPECT_EQ(p2()->State(), PlayerState::Drawing);
  EXPECT_EQ(gm()->TurnNumber(), turns + 1);
  EXPECT_TRUE(AllCardsOnce());
  PlayOn();
}

// Saved while the seat's card is in flight (the seat is idle then): after a
// draw it discards, after a discard the turn passes. The table stood still.
TEST_F(SaveResumeTest, SavedWhileACardIsInFlight) {
  for (bool drawn : {true, false}) {
    SCOPED_TRACE(drawn ? "the drawn card in flight" : "the discarded card in flight");
    Relaunch();
    p2()->AI = false;
    DealRound(PlayTurn::Player1);
    gm()->DrawCardToPlayer(StockType::FaceUp);
    if (!drawn) {
      ASSERT_TRUE(WaitForState(p1(), PlayerState::Discarding));
      p1()->Discard(p1()->Cards.front(), nullptr);
    }
    // The record is built from the table at this instant instead of being read from the store. The
    // idle state checked next proves that the card has not landed yet.
    const GameData inFlight = gm()->CreateGameDataToSave();
    ASSERT_EQ(inFlight.CurrentPlayerCanPlay.State, PlayerState::Idle);
    const int turns = gm()->TurnNumber();

    Relaunch();
    p2()->AI = false;
    // The record says Idle in both passes, so the resume has to tell them apart by the cards:
    // eleven in the user's hand mean a discard is due, ten mean the turn is over.
    Store(inFlight);
    ASSERT_TRUE(DataManager::Instance()->HadSaveGame());
    gm()->LoadAndInitGameSave();
    EXPECT_TRUE(AllCardsOnce());
    if (drawn) {
      EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player1);
      EXPECT_EQ(p1()->State(), PlayerState::Discarding);
      EXPECT_EQ(gm()->TurnNumber(), turns);
    } else {
      EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player2);
      EXPECT_EQ(p2()->State(), PlayerState::Drawing);
      EXPECT_EQ(gm()->TurnNumber(), turns + 1);
    }
  }
}

TEST_F(SaveResumeTest, ClosedAfterAKnockResolvesItAgainAndRecordsItOnce) {
  for (bool recordedBeforeClosing : {false, true}) {
    SCOPED_TRACE(recordedBeforeClosing ? "closed during the score animation" : "closed before the lay-off");
    // A new store for each pass, or the round and the knock recorded by the first pass would be
    // counted in the second.
    Preferences::SetStore(PrefStore::InMemory());
    Relaunch();
    UserKnocks();
    const std::string saved = Saved();
    ASSERT_EQ(SavedRecord().CurrentGameState, GameState::Knocking);
    if (recordedBeforeClosing) {
      ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::LayOff; }, 1));
      // Scoring happens on entering LayOff. Two and a half seconds later the score animation has
      // begun and the round is already in the history.
      Step(2.5);
      ASSERT_EQ(DataManager::Instance()->LoadAllRoundResult().size(), 1u);
    }

    Relaunch();
    // The Knocking record goes back in both passes. In the second the history already holds this
    // round, so its RoundID 0 is one below the count of 1, and the replay must show the result
    // without adding it again.
    Store(saved);
    gm()->LoadAndInitGameSave();
    EXPECT_EQ(gm()->CurrentState(), GameState::LayOff);
    EXPECT_EQ(gm()->PlayerCallKnock, p1());
    ASSERT_EQ(gm()->RoundWins.size(), 1u);
    EXPECT_EQ(gm()->RoundWins[0].Type, WinType::Knock);
    EXPECT_EQ(gm()->RoundWins[0].PlayerWin, PlayTurn::Player1);
    EXPECT_EQ(gm()->RoundWins[0].WinDeadwood, 42 - 5);
    EXPECT_EQ(DataManager::Instance()->LoadAllRoundResult().size(), 1u);
    EXPECT_EQ(DataManager::Instance()->LoadStatisticsData()->Knock, 1);
    // The replayed lay-off turns the computer's hand over again, since the new scene dealt it face
    // down.
    EXPECT_EQ(p2()->Cards.front()->CardStatus(), CardStatus::FaceUp);
    EXPECT_TRUE(AllCardsOnce());
    ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::EndRound; }, 15));
    EXPECT_EQ(hud()->PopupRoundScore->RoundWins().size(), 1u);
  }
}

// A crash after any number of the writes that follow a knock which ends the
// match: the store on disk never holds a count without the round or the match
// it counts, and continuing from it counts the knock and the match once.
TEST_F(SaveResumeTest, ACrashAtAnyWriteOfARoundOrMatchEndLeavesCountsInStepWithTheHistory) {
  std::string tmpl = (fs::temp_directory_path() / "save-resume-XXXXXX").string();
  // mkdtemp replaces the six X characters in the buffer itself, so it needs writable text, and the
  // path is copied only afterwards.
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const std::string dir = tmpl;
  // Each comparison adds 0 or 1, which gives the number of knocks the user won and can be held
  // against the statistics count.
  auto knocksIn = [](const std::vector<RoundWin>& rounds) {
    int n = 0;
    for (const RoundWin& r : rounds) n += r.PlayerWin == PlayTurn::Player1 && r.Type == WinType::Knock;
    return n;
  };
  auto reachScoreBoard = [&] {
    return StepUntil([&] { return hud()->PopupRoundScore->gameObject->activeSelf(); }, 20);
  };
  // With 0 nothing after the knock's own record reaches the disk; each further pass lets one more
  // commit through.
  for (int writesBeforeCrash = 0; writesBeforeCrash <= 4; ++writesBeforeCrash) {
    SCOPED_TRACE(writesBeforeCrash);
    // The file store of the last pass is taken out of use before its files are removed, so each
    // pass starts from an empty directory.
    Preferences::SetStore(nullptr);
    fs::remove(fs::path(dir) / PrefStore::kFileName);
    fs::remove(fs::path(dir) / PrefStore::kJournalName);
    Preferences::SetStore(PrefStore::OpenFile(dir));
    Relaunch();
    gm()->UpdateMatchSetting(10, AiDifficult::Easy);  // the knock's 37 points end the match
    UserKnocks();
    ASSERT_TRUE(Preferences::Save());  // the knock's saved round is on the disk
    // Counting starts after the save above, so only the writes that follow the knock are numbered.
    int writes = 0;
    // With writesBeforeCrash at 2 the hook answers true, true and then false for the third and
    // later commits, which leaves the disk as it stood after the second.
    PrefStore::beforeCommit = [&](const std::string&) { return ++writes <= writesBeforeCrash; };
    ASSERT_TRUE(reachScoreBoard());

    // Restarted from what reached the disk (the old store writes nothing more: it crashed).
    Preferences::SetStore(PrefStore::OpenFile(dir));
    // Cleared only once the old store has been replaced, so it still refuses a write made on the
    // way out. It has to go before the next commits, and before `writes`, which it captures by
    // reference, goes out of scope.
    PrefStore::beforeCommit = nullptr;
    DataManager* data = DataManager::Instance();
    const StatisticsData stats = data->LoadStatisticsData().value_or(StatisticsData{});
    EXPECT_EQ(stats.Knock, knocksIn(data->LoadAllRoundResult()));
    // The match is counted and its saved round removed together: while there is something to
    // continue Played is 0, and once it is 1 nothing is left.
    EXPECT_EQ(stats.Played, data->HadSaveGame() ? 0 : 1);

    Relaunch();
    data = DataManager::Instance();  // the relaunched scene's own
    gm()->UpdateMatchSetting(10, AiDifficult::Easy);
    // No saved round means that the match end had reached the disk, so there is nothing to replay
    // and the totals below must already be right.
    if (data->HadSaveGame()) {
      gm()->LoadAndInitGameSave();
      ASSERT_TRUE(reachScoreBoard());
    }
    const StatisticsData after = data->LoadStatisticsData().value_or(StatisticsData{});
    EXPECT_EQ(after.Knock, 1);
    EXPECT_EQ(after.Played, 1);
    EXPECT_EQ(after.Won, 1);
    EXPECT_EQ(data->LoadAllRoundResult().size(), 1u);
    EXPECT_FALSE(data->HadSaveGame());
  }
  // The store lets go of the directory before it is deleted.
  Preferences::SetStore(nullptr);
  fs::remove_all(dir);
}

TEST_F(SaveResumeTest, ClosedAfterADrawnRoundReplaysItOnce) {
  PlayToDrawnRound();
  const std::string saved = Saved();
  ASSERT_EQ(SavedRecord().CurrentGameState, GameState::OutOfCard);

  Relaunch();
  Store(saved);
  gm()->LoadAndInitGameSave();
  EXPECT_EQ(gm()->CurrentState(), GameState::OutOfCard);
  ASSERT_EQ(gm()->RoundWins.size(), 1u);
  EXPECT_EQ(gm()->RoundWins[0].Type, WinType::Draw);
  EXPECT_EQ(DataManager::Instance()->LoadAllRoundResult().size(), 1u);
  EXPECT_TRUE(AllCardsOnce());
  const double start = scene->time;
  // The wait after a drawn round begins anew: the resumed scene takes the full four seconds,
  // however much had passed before closing.
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::EndRound; }, 5));
  EXPECT_NEAR(scene->time - start, 4.0, 0.05);
}

TEST_F(SaveResumeTest, ResumedStockCountIsShown) {
  p2()->AI = false;
  DealRound(PlayTurn::Player1);
  GameData data = SavedRecord();
  auto& stock = data.FaceDownStock;
  // All but the last five stock cards go under the upcard, which stays at the back of the list as
  // the top of the pile. That is 31 - 5 = 26 cards moved, and still 52 in all. They are copied
  // before the erase below removes them.
  data.FaceUpStock.insert(data.FaceUpStock.begin(), stock.begin(), stock.end() - 5);
  stock.erase(stock.begin(), stock.end() - 5);
  Store(data);
  gm()->SetCurrentState(GameState::Quit);
  gm()->LoadAndInitGameSave();
  EXPECT_EQ(gm()->faceDownCards.size(), 5u);
  EXPECT_TRUE(hud()->TxtNumberCardLeft->gameObject->activeSelf());
  EXPECT_EQ(hud()->TxtNumberCardLeft->text, "5");
  EXPECT_TRUE(AllCardsOnce());
}

// Each bad record must be refused in the same way: no saved game is offered, one log line is
// written and the table stays empty. The two sound records at the end show that the refusals come
// from the damage alone.
TEST_F(SaveResumeTest, RecordsThatCannotBeResumedAreRefused) {
  p2()->AI = false;
  DealRound(PlayTurn::Player1);
  const GameData genuine = SavedRecord();
  // Two stored rounds make 2 the ID of the round in play and 1 that of a finished round being
  // replayed; other IDs are out of step.
  DataManager::Instance()->SaveAllRoundResult({StoredRound(0), StoredRound(1)});
  // A case either edits a copy of the genuine record or gives the stored text outright, for damage
  // that a GameData cannot express.
  struct Case {
    const char* name;
    std::function<void(GameData&)> tamper;  // unused when `text` is set
    const char* text;
  } cases[] = {
      {"card ID 0", [](GameData& d) { d.CardsPlayer1[0] = 0; }, nullptr},
      {"card ID 53", [](GameData& d) { d.FaceDownStock[0] = 53; }, nullptr},
      {"card listed twice", [](GameData& d) { d.FaceDownStock[0] = d.CardsPlayer2[3]; }, nullptr},
      {"a card missing", [](GameData& d) { d.FaceDownStock.pop_back(); }, nullptr},
      {"a card more", [](GameData& d) { d.FaceUpStock.push_back(d.CardsPlayer1[0]); }, nullptr},
      {"state 8", [](GameData& d) { d.CurrentGameState = static_cast<GameState>(8); }, nullptr},
      {"state -1", [](GameData& d) { d.CurrentGameState = static_cast<GameState>(-1); }, nullptr},
      {"seat 3", [](GameData& d) { d.CurrentPlayerCanPlay.PlayerName = static_cast<PlayTurn>(3); }, nullptr},
      {"player state 3", [](GameData& d) { d.CurrentPlayerCanPlay.State = static_cast<PlayerState>(3); }, nullptr},
      // States the game never saves: the table froze while CONTINUE kept bringing them back.
      {"state LayOff", [](GameData& d) { d.CurrentGameState = GameState::LayOff; }, nullptr},
      {"state Quit", [](GameData& d) { d.CurrentGameState = GameState::Quit; }, nullptr},
      // Hand sizes after the deal: ten each, eleven for one seat between draw and discard.
      {"one seat holding every card",
       [](GameData& d) {
         // All 52 cards are still there exactly once, so only the rule on hand sizes can refuse
         // this record. The next three cases move cards for the same reason.
         for (auto* list : {&d.CardsPlayer2, &d.FaceDownStock, &d.FaceUpStock}) {
           d.CardsPlayer1.insert(d.CardsPlayer1.end(), list->begin(), list->end());
           list->clear();
         }
       },
       nullptr},
      {"a hand of nine",
       [](GameData& d) {
         d.FaceUpStock.push_back(d.CardsPlayer1.back());
         d.CardsPlayer1.pop_back();
       },
       nullptr},
      {"a hand of twelve",
       [](GameData& d) {
         for (int n = 0; n < 2; ++n) {
           d.CardsPlayer2.push_back(d.FaceDownStock.back());
           d.FaceDownStock.pop_back();
         }
       },
       nullptr},
      {"both hands of eleven",
       [](GameData& d) {
         for (auto* hand : {&d.CardsPlayer1, &d.CardsPlayer2}) {
           hand->push_back(d.FaceDownStock.back());
           d.FaceDownStock.pop_back();
         }
       },
       nullptr},
      // A round in play stood still with nobody's turn, or with the other
      // seat holding the eleventh card.
      {"a round in play with nobody's turn", [](GameData& d) { d.CurrentPlayerCanPlay.PlayerName = PlayTurn::Prepare; },
       nullptr},
      {"eleven cards in the hand whose turn it is not",
       [](GameData& d) {
         // The genuine round is Player1's turn, so the extra card goes to Player2, who then holds
         // eleven out of turn.
         auto& other = d.CurrentPlayerCanPlay.PlayerName == PlayTurn::Player1 ? d.CardsPlayer2 : d.CardsPlayer1;
         other.push_back(d.FaceDownStock.back());
         d.FaceDownStock.pop_back();
       },
       nullptr},
      {"TurnNumber out of range", nullptr, "{\"RoundID\":2,\"TurnNumber\":2147483647}"},
      // A round before the deal is dealt from its stock alone.
      {"before the deal with cards in the hands", [](GameData& d) { d.CurrentGameState = GameState::Prepare; },
       nullptr},
      {"RoundID above the stored rounds", [](GameData& d) { d.RoundID = 3; }, nullptr},
      {"RoundID two below the stored rounds", [](GameData& d) { d.RoundID = 0; }, nullptr},
      {"negative RoundID", [](GameData& d) { d.RoundID = -1; }, nullptr},
      {"not JSON", nullptr, "{\"RoundID\":2,"},
      {"not an object", nullptr, "[2]"},
      {"a list of the wrong type", nullptr, "{\"RoundID\":2,\"CardsPlayer1\":\"7H\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the table left by the deal or by an earlier case, so that cards found below could
    // only come from this record.
    gm()->SetCurrentState(GameState::Quit);
    if (c.text) {
      Store(c.text);
    } else {
      GameData d = genuine;
      // Set before the edit, so the record fits the history unless the case itself changes
      // RoundID.
      d.RoundID = 2;
      c.tamper(d);
      EXPECT_FALSE(IsResumableGameData(d, 2));
      Store(d);
    }
    EXPECT_FALSE(DataManager::Instance()->HadSaveGame());
    Debug::ClearRecent();
    gm()->LoadAndInitGameSave();
    int lines = 0;
    // A find from the end limited to position 0 matches only at the start of the line, so this
    // counts the lines that begin with "Resume:".
    for (const std::string& line : Debug::RecentLines()) lines += line.rfind("Resume:", 0) == 0;
    EXPECT_EQ(lines, 1);
    // Leaves time for a delayed step to show itself, had the refused record started anything.
    Step(3);
    EXPECT_EQ(gm()->CurrentState(), GameState::Quit);
    EXPECT_TRUE(p1()->Cards.empty());
    EXPECT_TRUE(p2()->Cards.empty());
  }

  // The same record in step with the history is resumed; one below it is a
  // round whose ending is replayed.
  for (int id : {2, 1}) {
    SCOPED_TRACE(id);
    GameData d = genuine;
    d.RoundID = id;
    EXPECT_TRUE(IsResumableGameData(d, 2));
    Store(d);
    EXPECT_TRUE(DataManager::Instance()->HadSaveGame());
    gm()->LoadAndInitGameSave();
    EXPECT_EQ(gm()->RoundId(), id);
    EXPECT_EQ(gm()->CurrentState(), GameState::Playing);
    EXPECT_TRUE(AllCardsOnce());
  }
}

// The second resume arrives while the first is still dealing. The first deal must stop, or both
// would hand out cards to the same table.
TEST_F(SaveResumeTest, TwoResumesInARowGiveOneTable) {
  gm()->ResetAndStartGame(PlayTurn::Prepare);
  Step(0.5);
  const std::string beforeDeal = Saved();
  for (bool sameRecordTwice : {false, true}) {
    SCOPED_TRACE(sameRecordTwice ? "the record before the deal twice" : "the record the first deal saved");
    gm()->SetCurrentState(GameState::Quit);
    Store(beforeDeal);
    gm()->LoadAndInitGameSave();
    Step(0.2);
    ASSERT_EQ(gm()->CurrentState(), GameState::SplitCard);
    // Otherwise the second resume reads what the first deal has saved by then, a record from the
    // middle of the deal.
    if (sameRecordTwice) Store(beforeDeal);
    gm()->LoadAndInitGameSave();
    ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::Playing; }, 5));
    // The extra seconds let steps left from the replaced deal run, if there are any, before the
    // cards are counted.
    Step(3);
    ExpectDealtTable();
    EXPECT_EQ(p1()->State(), PlayerState::Drawing);
  }
}

// The end of a round runs through timed waits. A new round started during one of them must cancel
// what is left, or the old round would open its score board over the new table.
TEST_F(SaveResumeTest, RoundEndStepsOfAReplacedRoundDoNothing) {
  struct Case {
    const char* name;
    std::function<void()> reachEnd;  // leaves the round in the wait named
    double restartAfter;
  } cases[] = {
      {"a drawn round's four seconds", [&] { PlayToDrawnRound(); }, 1.0},
      {"the two seconds before the score animation",
       [&] {
         UserKnocks();
         ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::LayOff; }, 1));
       },
       1.0},
      {"the three seconds after the score animation",
       [&] {
         UserKnocks();
         ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::LayOff; }, 1));
         // The label reads 37, from 42 - 5, once the flight is over, which marks the start of the
         // last wait.
         ASSERT_TRUE(StepUntil([&] { return hud()->TxtAnimScorePlayer1->text == "37"; }, 5));
       },
       1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Preferences::SetStore(PrefStore::InMemory());
    Relaunch();
    c.reachEnd();
    Step(c.restartAfter);
    // Makes sure the wait named is still running, so there is a pending step to cancel.
    ASSERT_NE(gm()->CurrentState(), GameState::EndRound);
    const size_t rounds = gm()->RoundWins.size();
    gm()->ResetAndStartGame(PlayTurn::Prepare);
    // Longer than the rest of each wait, at most three seconds, and long enough for the new deal
    // to finish.
    Step(6);
    EXPECT_EQ(gm()->CurrentState(), GameState::Playing);
    EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player1);
    EXPECT_EQ(p1()->State(), PlayerState::Drawing);
    EXPECT_EQ(gm()->RoundWins.size(), rounds);
    EXPECT_TRUE(hud()->PopupRoundScore->RoundWins().empty());
    // The round's end had switched this button off, and the new round has to switch it on again.
    EXPECT_TRUE(hud()->BtnSetting->interactable);
    ExpectDealtTable();
  }
}

namespace {
// Both seats played by the computer.
class SavedRoundTest : public GameFixture {
 protected:
  // Keeps the fixture's other options and changes only the user's seat, so rounds play to their
  // end without input.
  SceneOptions Options() const override {
    SceneOptions o = GameFixture::Options();
    o.player1AI = true;
    return o;
  }
};
}  // namespace

// Saved at any moment of the deal and the play, the round is one that can be
// continued: every card once, in step with the stored history.
TEST_F(SavedRoundTest, TheRoundSavedAtAnyMomentCanBeContinued) {
  std::set<GameState> states;
  for (int round = 0; round < 3; ++round) {
    gm()->ResetAndStartGame(PlayTurn::Prepare);
    // The limit is 36,000 frames, ten minutes at 60 frames a second. A round that hangs leaves the
    // loop there and fails the EndRound check below it.
    for (int frame = 0; frame < 60 * 600 && gm()->CurrentState() != GameState::EndRound; ++frame) {
      // The lay-off is never saved: it is replayed from the Knocking record.
      if (gm()->CurrentState() == GameState::LayOff) {
        StepFrames(1);
        continue;
      }
      gm()->SaveData();
      states.insert(gm()->CurrentState());
      DataManager* store = DataManager::Instance();
      const std::optional<GameData> saved = store->LoadGameData();
      ASSERT_TRUE(saved.has_value()) << "round " << round << ", frame " << frame;
      // A null answer means the record can be resumed; otherwise the text names the rule it breaks
      // and goes into the failure message.
      const char* problem = GameDataProblem(*saved, static_cast<int>(store->LoadAllRoundResult().size()));
      ASSERT_EQ(problem, nullptr) << problem << ", round " << round << ", frame " << frame;
      StepFrames(1);
    }
    ASSERT_EQ(gm()->CurrentState(), GameState::EndRound);
  }
  // Shows that the loop did save during the deal and the play, so the checks above were not passed
  // by skipping those states.
  EXPECT_TRUE(states.count(GameState::SplitCard));
  EXPECT_TRUE(states.count(GameState::Playing));
}
