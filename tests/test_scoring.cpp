/*
 * Checks how a declared hand becomes a score, a stored round, a statistics count and an animation
 * that leads to the score board. QuietRound deals and stills both seats, SetHand lays out known
 * cards, and Declare moves through Knocking to LayOff, where scoring is done before the call
 * returns. The timed tests then step the scene to see when labels change and that a replaced round
 * stops. The last test feeds plain numbers to the scoring functions, with no scene.
 */
#include <gtest/gtest.h>

#include <optional>

#include "GameFixture.h"
#include "cards/RoundScore.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "screens/GameplayHUD.h"
#include "screens/PopupRoundScoreHUD.h"
#include "storage/DataManager.h"
#include "table/StockController.h"

namespace {
// Adds ways to declare without playing a turn and to measure scene time. The time is simulated by
// stepping, so the waits checked here do not depend on the speed of the machine.
class ScoringTest : public GameFixture {
 protected:
  // A dealt round at rest: nobody drawing, the computer held still.
  void QuietRound() {
    p2()->AI = false;
    DealRound(PlayTurn::Player1);
    // The deal leaves the user drawing. Idle keeps that turn from mixing with the hands and states
    // the tests set directly.
    p1()->SetState(PlayerState::Idle);
  }
  // The declaration as the seats make it: Knocking first, then LayOff.
  void Declare(Player* knocker) {
    // The seat is set before the states change, because scoring on LayOff needs to know who
    // declared.
    gm()->PlayerCallKnock = knocker;
    gm()->SetCurrentState(GameState::Knocking);
    gm()->SetCurrentState(GameState::LayOff);
  }
  // Chosen by the winner, who after an undercut is the defender and not the seat that knocked.
  Text* Label(PlayTurn p) const {
    return p == PlayTurn::Player1 ? hud()->TxtAnimScorePlayer1 : hud()->TxtAnimScorePlayer2;
  }
  // Steps until the text reads `want`; the time it took, or -1.
  double TimeUntil(const std::function<bool()>& cond, double max = 15) {
    double start = scene->time;
    // The -1 on a timeout fails the callers' checks for a minimum or an expected time, so they
    // need no separate test for it.
    return StepUntil(cond, max) ? scene->time - start : -1;
  }
};

// The groups give the order in which the hand is shown, melds and leftovers, but hold only IDs;
// suit and rank are looked up. A stored round must list the cards in this same order.
std::vector<CardRounsScore> DisplayOrder(GameManger* gm, const Player* p) {
  std::vector<CardRounsScore> out;
  for (const Group& g : p->currentGroups) {
    const Card* c = gm->GetCardDataById(g.ID);
    out.push_back({c->Suit, c->Rank()});
  }
  return out;
}

// Other counts keep their defaults, and the comparison covers the whole record, so a round that
// also raised Played would fail.
StatisticsData Stats(int knock, int gin, int undercut) {
  StatisticsData s;
  s.Knock = knock;
  s.Gin = gin;
  s.Undercut = undercut;
  return s;
}
}  // namespace

// Runs each kind of declaration from both seats' cards to the stored record. In the first row 2D
// and QH count 12 against 5D, which gives 7 points. In the undercut lost by the user, 4H goes onto
// A-3 of hearts and leaves 4D: 9 - 4 = 5, and 25 more make 30.
TEST_F(ScoringTest, DeclarationsAreScoredRecordedAndCounted) {
  using Badge = Image* GameplayHUD::*;
  // Statistics follow the user alone: a round won by the computer writes no record. A big gin
  // writes one in which none of the three counts is raised, which is why its row has zeros and not
  // an empty value.
  struct Case {
    const char* name;
    bool userDeclares;
    const char* declarer;
    const char* defender;
    WinType type;
    PlayTurn winner;
    int winDeadwood, bonus, points;
    // A pointer to a member, so the table can name the badge without holding a scene object; it is
    // applied to the HUD further down.
    Badge badge;
    std::optional<StatisticsData> stats;  // nothing: no statistics record is written
    const char* logLine;
  } cases[] = {
      {"knock 5 against 12", true, "AH 2H 3H 4S 5S 6S 9D 9C 9H 5D", "4C 5C 6C 7C 8C KD KC KS 2D QH", WinType::Knock,
       PlayTurn::Player1, 7, 0, 7, &GameplayHUD::Player1Knock, Stats(1, 0, 0), nullptr},
      // 7S is laid off onto 4S-6S, leaving 8H: a tie is an undercut.
      {"undercut 8 against 8 after laying off", false, "AH 2H 3H 4S 5S 6S 9D 9C 9H 8D", "4C 5C 6C 7C 8C KD KC KS 7S 8H",
       WinType::UnderCut, PlayTurn::Player1, 0, 25, 25, &GameplayHUD::Player1Undercut, Stats(0, 0, 1), nullptr},
      {"undercut 9 against 4 after laying off", true, "AH 2H 3H 4S 5S 6S 10D 10C 10H 9D",
       "5C 6C 7C 8C 9C KD KC KS 4H 4D", WinType::UnderCut, PlayTurn::Player2, 5, 25, 30, &GameplayHUD::Player2Undercut,
       std::nullopt, nullptr},
      // 4H would fit the knocker's run: against gin nothing is laid off.
      {"gin against 23", true, "AH 2H 3H 4S 5S 6S 10D 10C 10H 10S", "4C 5C 6C 7C KD KC KS 4H 9S QD", WinType::GoGin,
       PlayTurn::Player1, 23, 25, 48, &GameplayHUD::Player1Gin, Stats(0, 1, 0), "Going Gin"},
      {"big gin against 23", true, "AH 2H 3H 4H 4S 5S 6S 10D 10C 10H 10S", "4C 5C 6C 7C KD KC KS 5H 8S QD",
       WinType::BigGin, PlayTurn::Player1, 23, 31, 54, &GameplayHUD::Player1BigGin, Stats(0, 0, 0), "Going BigGin"},
      {"the computer's gin", false, "AH 2H 3H 4S 5S 6S 10D 10C 10H 10S", "4C 5C 6C 7C KD KC KS 4H 9S QD",
       WinType::GoGin, PlayTurn::Player2, 23, 25, 48, &GameplayHUD::Player2Gin, std::nullopt, "Going Gin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Preferences::SetStore(PrefStore::InMemory());
    // Emptied before the deal, since a new round takes its ID from the number of rounds in the
    // history; each case then has RoundID 0.
    gm()->RoundWins.clear();
    QuietRound();
    Player* declarer = c.userDeclares ? p1() : p2();
    Player* defender = gm()->GetOpponentPlayer(declarer);
    SetHand(declarer, c.declarer);
    SetHand(defender, c.defender);
    // Taken before the declaration, to show later that against gin or big gin the defender laid
    // nothing off.
    const size_t defenderCards = defender->Cards.size();
    Debug::ClearRecent();
    size_t sounds = Platform::Current().played.size();

    Declare(declarer);

    ASSERT_EQ(gm()->RoundWins.size(), 1u);
    const RoundWin& r = gm()->RoundWins.back();
    EXPECT_EQ(r.RoundID, 0);
    EXPECT_EQ(r.Type, c.type);
    EXPECT_EQ(r.PlayerWin, c.winner);
    EXPECT_EQ(r.WinDeadwood, c.winDeadwood);
    EXPECT_EQ(r.Bonus, c.bonus);
    EXPECT_EQ(r.WinDeadwood + r.Bonus, c.points);
    // Both hands as they stand after laying off, in display order.
    EXPECT_EQ(r.ListCardPlayer_1, DisplayOrder(gm(), p1()));
    EXPECT_EQ(r.ListCardPlayer_2, DisplayOrder(gm(), p2()));
    EXPECT_EQ(DataManager::Instance()->LoadAllRoundResult(), gm()->RoundWins);
    // Both sides are optional, so an empty expectation demands that no statistics record exists,
    // not merely one full of zeros.
    EXPECT_EQ(DataManager::Instance()->LoadStatisticsData(), c.stats);
    if (c.type != WinType::Knock && c.type != WinType::UnderCut) {
      EXPECT_EQ(defender->Cards.size(), defenderCards);
    }
    if (c.logLine) {
      EXPECT_TRUE(Debug::HasLine(c.logLine));
    }
    EXPECT_GT(Platform::Current().played.size(), sounds);  // the flip
    EXPECT_FALSE(hud()->BtnSetting->interactable);
    EXPECT_FALSE(hud()->BtnBack_16_9->interactable);
    Step(0.6);
    // By now the badge has faded in past half.
    EXPECT_GT((hud()->*c.badge)->color.a, 0.5f);
    EXPECT_TRUE(AllCardsOnce());
  }
}

// Each stage must wait for the one before it: points after the label's flight, the total after the
// bonus, EndRound after a last pause. The times are lower limits except for that pause, which is
// checked closely.
TEST_F(ScoringTest, ScoreAnimationWaitsForEachStepThenEndsTheRound) {
  struct Case {
    const char* name;
    bool userDeclares;
    const char* declarer;
    const char* defender;
    PlayTurn winner;
    int winDeadwood, bonus;
  } cases[] = {
      {"knock", true, "AH 2H 3H 4S 5S 6S 9D 9C 9H 5D", "4C 5C 6C 7C 8C KD KC KS 2D QH", PlayTurn::Player1, 7, 0},
      {"undercut", true, "AH 2H 3H 4S 5S 6S 10D 10C 10H 9D", "5C 6C 7C 8C 9C KD KC KS 4H 4D", PlayTurn::Player2, 5, 25},
      {"gin", true, "AH 2H 3H 4S 5S 6S 10D 10C 10H 10S", "4C 5C 6C 7C KD KC KS 4H 9S QD", PlayTurn::Player1, 23, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gm()->RoundWins.clear();
    QuietRound();
    Player* declarer = c.userDeclares ? p1() : p2();
    SetHand(declarer, c.declarer);
    SetHand(gm()->GetOpponentPlayer(declarer), c.defender);
    Declare(declarer);
    Text* label = Label(c.winner);
    const std::string points = std::to_string(c.winDeadwood);
    const std::string total = std::to_string(c.winDeadwood + c.bonus);

    // Nothing for two seconds; then a label's flight, and only then the points.
    double t = TimeUntil([&] { return label->text == points; });
    // The wait alone takes two seconds, so a label that changed without its flight would be too
    // early for this limit.
    EXPECT_GT(t, 2.05);
    // A plain knock has no bonus stage: its points are already the total, and the last pause
    // follows directly.
    if (c.bonus) {
      Text* bonus = c.winner == PlayTurn::Player1 ? hud()->TxtBonusPlayer_1 : hud()->TxtBonusPlayer_2;
      Step(0.5);
      EXPECT_EQ(bonus->text, "+" + std::to_string(c.bonus));
      EXPECT_EQ(label->text, points);  // the total waits for the bonus to fade out
      double shown = TimeUntil([&] { return label->text == total; });
      EXPECT_GT(shown, 1.5);
    }
    EXPECT_EQ(gm()->CurrentState(), GameState::LayOff);
    // Measured from the label's last change, so the flight and the bonus do not count towards the
    // three seconds.
    double end = TimeUntil([&] { return gm()->CurrentState() == GameState::EndRound; });
    EXPECT_NEAR(end, 3.0, 0.05);
    // The round score board has the history; the cards-left number is hidden.
    EXPECT_EQ(hud()->PopupRoundScore->RoundWins(), gm()->RoundWins);
    EXPECT_FALSE(hud()->TxtNumberCardLeft->gameObject->activeSelf());
  }
}

TEST_F(ScoringTest, ScoreAnimationOfALeftOrReplacedRoundTakesNoFurtherStep) {
  // A gin by the user: 2 s wait, 1 s flight, 2.4 s bonus, 3 s to EndRound.
  struct Case {
    const char* name;
    double at;  // seconds after LayOff
    bool quit;  // Quit, else a new round
  } cases[] = {
      {"waiting, quit", 1.0, true},
      {"waiting, new round", 1.0, false},
      {"label in flight, quit", 2.5, true},
      {"label in flight, new round", 2.5, false},
      {"bonus up, new round", 4.0, false},
      {"before EndRound, quit", 7.0, true},
      {"before EndRound, new round", 7.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gm()->RoundWins.clear();
    QuietRound();
    SetHand(p1(), "AH 2H 3H 4S 5S 6S 10D 10C 10H 10S");
    SetHand(p2(), "4C 5C 6C 7C KD KC KS 4H 9S QD");
    Declare(p1());
    // Added up, the flight starts at 2 s and lands at 3 s, the bonus is gone at 5.4 s and EndRound
    // would come at 8.4 s. So 1.0, 2.5, 4.0 and 7.0 each fall inside a different stage.
    Step(c.at);
    ASSERT_EQ(gm()->CurrentState(), GameState::LayOff);
    if (c.quit) {
      gm()->SetCurrentState(GameState::Quit);
    } else {
      gm()->ResetAndStartGame(PlayTurn::Player1);
      // Waits for the new deal to finish, so that the state is steady from here on and a change
      // can only come from the old round.
      ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::Playing; }, 5));
    }
    // Read after the switch, so it holds whatever the new situation shows; a late step of the old
    // round would change it.
    const std::string label = hud()->TxtAnimScorePlayer1->text;
    const GameState expected = c.quit ? GameState::Quit : GameState::Playing;
    // Twelve seconds are more than the whole 8.4 s sequence. The loop stops at the first change of
    // state, which keeps the wrong state for the check below.
    for (int frame = 0; frame < 12 * 60 && gm()->CurrentState() == expected; ++frame) StepFrames(1);
    EXPECT_EQ(gm()->CurrentState(), expected);
    EXPECT_EQ(hud()->TxtAnimScorePlayer1->text, label);        // no late points or total
    EXPECT_TRUE(hud()->PopupRoundScore->RoundWins().empty());  // no score board
    EXPECT_EQ(gm()->RoundWins.size(), 1u);
  }
}

TEST_F(ScoringTest, DrawnRoundScoresNothingAndEndsAfterFourSeconds) {
  QuietRound();
  // Plays the stock down with real moves, so the draw is found by the game and not set by the
  // test.
  DrawAndDiscardIntoADrawnRound();
  const double start = scene->time;

  ASSERT_EQ(gm()->RoundWins.size(), 1u);
  const RoundWin& r = gm()->RoundWins.back();
  EXPECT_EQ(r.Type, WinType::Draw);
  EXPECT_EQ(r.PlayerWin, PlayTurn::Prepare);
  EXPECT_EQ(r.WinDeadwood, 0);
  EXPECT_EQ(r.Bonus, 0);
  EXPECT_EQ(r.ListCardPlayer_1.size(), 10u);
  EXPECT_EQ(r.ListCardPlayer_2.size(), 10u);
  auto json = Json::Parse(Preferences::GetString(DataManager::PlayerPreRoundsDataKey));
  ASSERT_TRUE(json);
  // Reads the stored text itself: the winner is kept as a number, and 0 stands for nobody, the
  // Prepare value.
  EXPECT_EQ((*json)["Rounds"][0]["PlayerWin"], 0);
  // A drawn round counts for no statistic, so not even an empty record is written.
  EXPECT_FALSE(DataManager::Instance()->LoadStatisticsData());
  EXPECT_FALSE(refs.stock->CardBackSpriteRenderer->enabled);
  EXPECT_FALSE(hud()->BtnSetting->interactable);
  // The record left behind is the drawn round, which a resume would replay.
  EXPECT_EQ(DataManager::Instance()->LoadGameData()->CurrentGameState, GameState::OutOfCard);
  Step(0.6);
  EXPECT_GT(hud()->Player1Tie->color.a, 0.5f);
  EXPECT_GT(hud()->Player2Tie->color.a, 0.5f);

  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::EndRound; }, 5));
  EXPECT_NEAR(scene->time - start, 4.0, 0.05);
  EXPECT_EQ(hud()->PopupRoundScore->RoundWins(), gm()->RoundWins);

  // Nobody scored; after a drawn round the user plays first.
  EXPECT_EQ(hud()->PopupRoundScore->FirstTurnNextRound(), PlayTurn::Prepare);
  gm()->ResetAndStartGame(hud()->PopupRoundScore->FirstTurnNextRound());
  EXPECT_EQ(p1()->Score(), 0);
  EXPECT_EQ(p2()->Score(), 0);
  // One round is in the history, so the next has ID 1 although nobody scored.
  EXPECT_EQ(gm()->RoundId(), 1);
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::Playing; }, 5));
  EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player1);
}

// The round's ID decides whether it is already recorded. A second result for the same ID is turned
// away even though its type differs, which is what lets a resumed knock be scored again without
// counting twice.
TEST_F(ScoringTest, ARoundIsRecordedOnce) {
  QuietRound();
  SetHand(p1(), "AH 2H 3H 4S 5S 6S 9D 9C 9H 5D");
  SetHand(p2(), "4C 5C 6C 7C 8C KD KC KS 2D QH");
  Declare(p1());
  ASSERT_EQ(gm()->RoundWins.size(), 1u);
  const StatisticsData stats = *DataManager::Instance()->LoadStatisticsData();

  RoundWin again;
  // The ID of the round just scored, while the type is changed to gin; if it were accepted, the
  // Gin count would give it away.
  again.RoundID = gm()->RoundId();
  again.Type = WinType::GoGin;
  again.PlayerWin = PlayTurn::Player1;
  gm()->SaveRoundScore(again);
  EXPECT_EQ(gm()->RoundWins.size(), 1u);
  EXPECT_EQ(DataManager::Instance()->LoadAllRoundResult().size(), 1u);
  EXPECT_EQ(DataManager::Instance()->LoadStatisticsData(), stats);
  // The hands are still filled in on a record that is not stored.
  EXPECT_EQ(again.ListCardPlayer_1.size(), 10u);
}

TEST_F(ScoringTest, MatchScoresComeFromTheHistoryWhenARoundStarts) {
  gm()->UpdateMatchSetting(100, AiDifficult::Easy);
  auto round = [](int id, WinType type, PlayTurn winner, int deadwood, int bonus) {
    RoundWin r;
    r.RoundID = id;
    r.Type = type;
    r.PlayerWin = winner;
    r.WinDeadwood = deadwood;
    r.Bonus = bonus;
    return r;
  };
  gm()->RoundWins = {
      round(0, WinType::Knock, PlayTurn::Player1, 7, 0), round(1, WinType::UnderCut, PlayTurn::Player2, 5, 25),
      round(2, WinType::Draw, PlayTurn::Prepare, 0, 0), round(3, WinType::GoGin, PlayTurn::Player1, 23, 25)};
  gm()->ResetAndStartGame(PlayTurn::Player1);
  // The user won rounds 0 and 3: 7 + 0 + 23 + 25 = 55. The computer won round 1: 5 + 25 = 30. The
  // drawn round adds to neither.
  EXPECT_EQ(p1()->Score(), 55);
  EXPECT_EQ(p2()->Score(), 30);
  EXPECT_EQ(hud()->TxtScorePlayer_1->text, "55/100");
  EXPECT_EQ(hud()->TxtScorePlayer_2->text, "30/100");
  // The four rounds have IDs 0 to 3, so the new one is 4.
  EXPECT_EQ(gm()->RoundId(), 4);
}

TEST_F(ScoringTest, ARealKnockIsPlayedToTheScoreBoard) {
  QuietRound();
  // QuietRound left the user idle; the draw below needs the seat to be drawing.
  p1()->SetState(PlayerState::Drawing);
  gm()->DrawCardToPlayer(StockType::FaceUp);
  ASSERT_TRUE(WaitForState(p1(), PlayerState::Discarding));
  // Deadwood 5D and KC: knocking discards KC and leaves 5.
  SetHand(p1(), "AH 2H 3H 4S 5S 6S 9D 9C 9H 5D KC");
  SetHand(p2(), "4C 5C 6C 7C 8C KD QC KS 2D QH");
  // The button follows the hand: with 5 left after the best discard the user may knock, so it must
  // be on show before it is tapped.
  ASSERT_TRUE(hud()->BtnPlayer1Knock->gameObject->activeSelf());
  TapButton(hud()->BtnPlayer1Knock);
  EXPECT_EQ(gm()->CurrentState(), GameState::Knocking);
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::LayOff; }, 1));
  // The game picks the discard itself: of the two unmatched cards it gives up KC, the dearer one,
  // so that 5D remains.
  EXPECT_EQ(gm()->faceUpCards.back()->ID, CardIds("KC")[0]);
  ASSERT_EQ(gm()->RoundWins.size(), 1u);
  EXPECT_EQ(gm()->RoundWins[0].Type, WinType::Knock);
  // The computer holds KD KS QC 2D QH: 42, nothing to lay off.
  EXPECT_EQ(gm()->RoundWins[0].WinDeadwood, 42 - 5);
  EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player1);  // the turn did not pass
  EXPECT_TRUE(AllCardsOnce());
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::EndRound; }, 15));
  EXPECT_EQ(hud()->PopupRoundScore->RoundWins().size(), 1u);
}

// The scoring rule alone. Bonuses of their own values catch one taken for another.
TEST(ScoreDeclaration, KnockUndercutGinAndBigGin) {
  const ScoreBonuses bonuses{.Gin = 20, .Undercut = 21, .BigGin = 22};
  // The card count tells two hands without deadwood apart: ten cards are a gin, eleven a big gin.
  // A knock that fails keeps Knock as the declared type and gets UnderCut in the score.
  struct Case {
    const char* name;
    int knocker;  // deadwood as declared, and after laying off
    size_t knockerCards;
    int defender;
    WinType declared;
    RoundScore score;
    PlayerHUDStatus status;
  } cases[] = {
      {"knock 5 against 12", 5, 10, 12, WinType::Knock, {WinType::Knock, false, 7, 0}, PlayerHUDStatus::Knock},
      {"a tie is an undercut", 8, 10, 8, WinType::Knock, {WinType::UnderCut, true, 0, 21}, PlayerHUDStatus::UnderCut},
      {"undercut 9 against 4", 9, 10, 4, WinType::Knock, {WinType::UnderCut, true, 5, 21}, PlayerHUDStatus::UnderCut},
      {"gin against 23", 0, 10, 23, WinType::GoGin, {WinType::GoGin, false, 23, 20}, PlayerHUDStatus::GoGin},
      {"big gin against 23", 0, 11, 23, WinType::BigGin, {WinType::BigGin, false, 23, 22}, PlayerHUDStatus::BigGin},
      {"gin against nothing", 0, 10, 0, WinType::GoGin, {WinType::GoGin, false, 0, 20}, PlayerHUDStatus::GoGin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DeclarationOf(c.knocker, c.knockerCards), c.declared);
    // For 9 against 4 the defender wins by 9 - 4 = 5 with the bonus of 21. Gin against 0 is equal
    // too, yet it is no undercut: the declarer still wins and takes 20.
    const RoundScore score = ScoreDeclaration(c.declared, c.knocker, c.defender, bonuses);
    EXPECT_EQ(score.Type, c.score.Type);
    EXPECT_EQ(score.DefenderWins, c.score.DefenderWins);
    EXPECT_EQ(score.WinDeadwood, c.score.WinDeadwood);
    EXPECT_EQ(score.Bonus, c.score.Bonus);
    // Taken from the scored type and not the declared one, since a knock may have turned into an
    // undercut.
    EXPECT_EQ(StatusOf(score.Type), c.status);
  }
}
