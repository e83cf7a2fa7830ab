/*
 * Drives the round-score board, its rows and the card-detail popup with match histories built by
 * hand, then reads back the texts, sprites, button states and stored records. A test usually
 * composes rounds with Round and passes them to Open, which makes them the match's history, hands
 * them to the board and runs one frame. Taps, keys and stepped time then act on the board, while
 * statistics and saved rounds are checked through DataManager. The target is set to 100 points
 * before each test, and the expected totals depend on it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Render.h"
#include "engine/RenderList.h"
#include "screens/CardItem.h"
#include "screens/GameplayHUD.h"
#include "screens/HUDManager.h"
#include "screens/PopupCardDetailHUD.h"
#include "screens/PopupRoundScoreHUD.h"
#include "screens/RoundItemHUD.h"
#include "screens/SimpleScrollView.h"
#include "storage/DataManager.h"
#include "table/SimplePoolManager.h"
#include "table/StockController.h"

namespace {
// Cards are written rank first and suit second. Both kHand1 and kHand2 hold 10 cards; the big gin
// hand below holds 11, which with its 10-card opponent makes 21, the number of pictures in a row.
constexpr const char* kHand1 = "AH 2H 3H 5C 6C 7C JS JD JH 9S";
constexpr const char* kHand2 = "4D 5D 6D 8S 8C 8H QC KC 2S 3S";
constexpr const char* kBigGinHand = "AS 2S 3S 4S 5S 6S 7S 8S 9S 10S JS";
constexpr const char* kDefenderHand = "AH 2D 4C 5H 7D 8C 9H 10D QH KD";

// Keeps the written order, so a test can compare the card at index i with the picture at index i.
std::vector<CardRounsScore> Hand(const std::string& cards) {
  std::vector<CardRounsScore> out;
  for (int id : CardIds(cards)) out.push_back({SuitOfId(id), RankOfId(id)});
  return out;
}

// Deadwood and bonus are stored as given and not worked out from the hands, so a test can choose
// points freely while the default cards stay the same. The id counts from 0, and a row shows it
// plus one.
RoundWin Round(int id, WinType type, PlayTurn winner, int deadwood, int bonus, const char* hand1 = kHand1,
               const char* hand2 = kHand2) {
  RoundWin r;
  r.RoundID = id;
  r.Type = type;
  r.PlayerWin = winner;
  r.WinDeadwood = deadwood;
  r.Bonus = bonus;
  r.ListCardPlayer_1 = Hand(hand1);
  r.ListCardPlayer_2 = Hand(hand2);
  return r;
}

// Reads the button's own flag and ignores its parents, so a button can count as shown while the
// board around it is hidden.
bool Shown(const Button* b) { return b->gameObject->activeSelf(); }

class BoardTest : public GameFixture {
 protected:
  void SetUp() override {
    // The base set-up goes first because the next line already uses the game manager.
    GameFixture::SetUp();
    gm()->UpdateMatchSetting(100, AiDifficult::Easy);
  }
  PopupRoundScoreHUD* board() const { return hud()->PopupRoundScore; }
  PopupCardDetailHUD* detail() const { return HUDManager::Instance()->PopupCardDetailHud; }

  // Opens the board as the round end does, with this history as the match's.
  void Open(const std::vector<RoundWin>& history) {
    gm()->RoundWins = history;
    // Passes the manager's copy rather than the argument, so the board works on the same list the
    // rest of the game sees.
    board()->SetDataToRoundScore(gm()->RoundWins);
    StepFrames(1);
  }
  // With nothing stored this gives a default record, so comparisons work on a fresh profile too.
  StatisticsData Stored() const { return DataManager::Instance()->LoadStatisticsData().value_or(StatisticsData{}); }
  // Returns null for a board without rows; tests assert on it before reading a row's fields.
  RoundItemHUD* FirstRow() const {
    auto rows = board()->Scroll->Rows();
    return rows.empty() ? nullptr : rows.front();
  }
  // Asks the game manager, so the expected picture follows the face skin in use at that moment.
  std::string Sprite(const CardRounsScore& c) const { return gm()->GetSpriteByCardType(c.Suit, c.Rank); }
};
}  // namespace

// ---------- rows ----------

TEST_F(BoardTest, TieRowShowsBothHandsAndNoPoints) {
  RoundWin tie = Round(0, WinType::Draw, PlayTurn::Prepare, 0, 0);
  Open({tie});
  RoundItemHUD* row = FirstRow();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->RoundNumberTxt->text, "1");
  EXPECT_EQ(row->PlayerScoreTxt->text, "0");
  EXPECT_EQ(row->ComputerScoreTxt->text, "0");

  // 21 is the largest deal a row can show, 11 cards of a big gin hand plus 10 of the other. The
  // second hand starts right after the first, at index 10 here.
  ASSERT_EQ(row->ListRoundCard.size(), 21u);
  const float x1 = row->Player1CardAnchor->anchoredPosition.x;
  const float x2 = row->Player2CardAnchor->anchoredPosition.x;
  for (size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    Image* mine = row->ListRoundCard[i];
    Image* theirs = row->ListRoundCard[10 + i];
    EXPECT_EQ(mine->sprite, Sprite(tie.ListCardPlayer_1[i]));
    EXPECT_EQ(theirs->sprite, Sprite(tie.ListCardPlayer_2[i]));
    // Cards are spaced evenly from the hand's own anchor, so the fourth card (i = 3) sits three
    // spacings to its right.
    EXPECT_FLOAT_EQ(mine->rectTransform()->anchoredPosition.x, x1 + i * row->CardSpacing);
    EXPECT_FLOAT_EQ(theirs->rectTransform()->anchoredPosition.x, x2 + i * row->CardSpacing);
    EXPECT_FLOAT_EQ(mine->rectTransform()->anchoredPosition.y, 0);
  }
  EXPECT_FALSE(row->ListRoundCard.back()->enabled) << "20 cards leave the 21st picture off";

  // Nothing towards the totals, and the next round is dealt with nobody named.
  EXPECT_EQ(board()->PlayToWinPlayerTxt->text, "0");
  EXPECT_EQ(board()->PlayToWinCOMTxt->text, "0");
  EXPECT_EQ(board()->LineBonusPlayerTxt->text, "0");
  EXPECT_EQ(board()->LineBonusCOMTxt->text, "0");
  // A drawn round has no winner to start the next one, which PlayTurn::Prepare expresses.
  EXPECT_EQ(board()->FirstTurnNextRound(), PlayTurn::Prepare);
  EXPECT_FALSE(board()->IsFinalRound());
  EXPECT_TRUE(Shown(board()->BtnContinue));
  EXPECT_FALSE(Shown(board()->BtnNewGame));
}

TEST_F(BoardTest, RowPointsShowTheBonusInGreenAfterThePoints) {
  // Points and bonus are shown separately: 23 with a bonus of 25 stays +23 followed by +25, not
  // 48. Zero points keep a plain 0 without a plus sign, even when a bonus follows, and the other
  // side shows 0.
  struct Case {
    PlayTurn winner;
    int deadwood, bonus;
    const char* player;
    const char* computer;
  } cases[] = {
      {PlayTurn::Player1, 7, 0, "+7", "0"},
      {PlayTurn::Player1, 0, 25, "0 <color=#00ff00ff>+25", "0"},  // undercut on equal deadwood
      {PlayTurn::Player1, 23, 25, "+23 <color=#00ff00ff>+25", "0"},
      {PlayTurn::Player2, 23, 31, "0", "+23 <color=#00ff00ff>+31"},
      {PlayTurn::Player2, 5, 0, "0", "+5"},
  };
  RoundItemHUD* row = SimplePoolManager::Instance()->GetRoundItem();
  ASSERT_NE(row, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.player) + " / " + c.computer);
    // The same row is filled again for each case, so text left over from the case before would be
    // caught. Round id 4 is shown as 5.
    row->SetDataSource(Round(4, WinType::Knock, c.winner, c.deadwood, c.bonus));
    EXPECT_EQ(row->RoundNumberTxt->text, "5");
    EXPECT_EQ(row->PlayerScoreTxt->text, c.player);
    EXPECT_EQ(row->ComputerScoreTxt->text, c.computer);
  }
}

TEST_F(BoardTest, RowShowsTheTwentyFirstCardOnlyAfterABigGinAndNeverRunsPastItsPictures) {
  RoundItemHUD* row = SimplePoolManager::Instance()->GetRoundItem();
  ASSERT_NE(row, nullptr);
  row->SetCardRoundScore(Hand(kBigGinHand), Hand(kDefenderHand));
  EXPECT_TRUE(row->ListRoundCard.back()->enabled);
  // After 11 cards for player 1, index 10 is that hand's last card, and index 20 is the tenth card
  // of the other hand (11 + 9).
  EXPECT_EQ(row->ListRoundCard[10]->sprite, Sprite(Hand(kBigGinHand)[10]));
  EXPECT_EQ(row->ListRoundCard[20]->sprite, Sprite(Hand(kDefenderHand)[9]));

  // Refilling the row with 10 + 10 cards must switch the last picture off again, as rows come from
  // a pool and get reused.
  row->SetCardRoundScore(Hand(kHand1), Hand(kHand2));
  EXPECT_FALSE(row->ListRoundCard.back()->enabled);

  // More cards than pictures (a history from outside): the first 21 are shown.
  const std::string many = std::string(kHand1) + " " + kHand2 + " KH QS";
  ASSERT_EQ(Hand(many).size(), 22u);
  // The first hand alone uses up the 21 pictures, so its 22nd card and the whole second hand are
  // left out.
  row->SetCardRoundScore(Hand(many), Hand(kDefenderHand));
  EXPECT_TRUE(row->ListRoundCard.back()->enabled);
  EXPECT_EQ(row->ListRoundCard[20]->sprite, Sprite(Hand(many)[20]));
  // With 11 cards in front, 10 pictures remain for the long second hand, so the last one shows its
  // card at index 9.
  row->SetCardRoundScore(Hand(kBigGinHand), Hand(many));
  EXPECT_EQ(row->ListRoundCard[20]->sprite, Sprite(Hand(many)[9]));
}

// ---------- opening the board ----------

TEST_F(BoardTest, OpeningResetsBothSeatsAndShowsTheTarget) {
  // Gives the seats real cards first; otherwise finding them empty after the board opens would
  // prove nothing.
  DealRound(PlayTurn::Player1);
  ASSERT_FALSE(p1()->Cards.empty());
  Open({Round(0, WinType::Knock, PlayTurn::Player1, 12, 0)});
  EXPECT_TRUE(board()->gameObject->activeSelf());
  EXPECT_EQ(board()->PlayToWinTitleTxt->text, "PLAY TO <color=#ff0000ff>100");
  EXPECT_TRUE(p1()->Cards.empty());
  EXPECT_TRUE(p2()->Cards.empty());
  EXPECT_EQ(p1()->DeadwoodPoint(), 0);
}

TEST_F(BoardTest, TotalsAndMatchEndAroundTheTarget) {
  // The cases sit on both sides of the limit: 74 + 25 = 99 goes on and shows plain points, while
  // one point more ends the match and adds the bonuses. The drawn round carries 40 and 25 on
  // purpose, to show that a draw's figures are ignored.
  struct Case {
    const char* name;
    std::vector<RoundWin> history;
    bool over;
    std::string player, computer;
  } cases[] = {
      {"one short of the target",
       {Round(0, WinType::Knock, PlayTurn::Player1, 10, 0), Round(1, WinType::GoGin, PlayTurn::Player2, 74, 25)},
       false,
       "10",
       "99"},
      // 75 + 25 = 100: exactly the target ends the match; the winner gets its
      // line bonus (25) and the game bonus (100), the loser keeps its points.
      {"exactly the target",
       {Round(0, WinType::Knock, PlayTurn::Player1, 10, 0), Round(1, WinType::GoGin, PlayTurn::Player2, 75, 25)},
       true,
       "10",
       "225"},
      {"drawn rounds count for nobody",
       {Round(0, WinType::Draw, PlayTurn::Prepare, 40, 25), Round(1, WinType::Knock, PlayTurn::Player2, 30, 0)},
       false,
       "0",
       "30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.history);
    EXPECT_EQ(board()->IsFinalRound(), c.over);
    EXPECT_EQ(board()->PlayToWinPlayerTxt->text, c.player);
    EXPECT_EQ(board()->PlayToWinCOMTxt->text, c.computer);
    EXPECT_EQ(Shown(board()->BtnContinue), !c.over);
    EXPECT_EQ(Shown(board()->BtnNewGame), c.over);
    // The winner of the last round starts the next, or nobody if that round was drawn.
    EXPECT_EQ(board()->FirstTurnNextRound(), c.history.back().PlayerWin);
    // Closes the board so that the next case opens it afresh.
    board()->DeActive();
  }
}

TEST_F(BoardTest, UserWinsTheMatch) {
  DataManager::Instance()->SaveStatisticsData({4, 2, 1, 0, 1, 0});
  // A saved game is put in place so that finding it empty later shows the end of the match removed
  // it.
  DataManager::Instance()->SaveGameData(GameData{});
  ASSERT_FALSE(Preferences::GetString(DataManager::PlayerPreGameDataKey).empty());
  // Empties the recent log, so the winner line found below must come from this match.
  Debug::ClearRecent();
  // The user: 30 + 75 = 105 over two rounds; the computer 20 over one.
  Open({Round(0, WinType::Knock, PlayTurn::Player1, 30, 0), Round(1, WinType::Knock, PlayTurn::Player2, 20, 0),
        Round(2, WinType::GoGin, PlayTurn::Player1, 50, 25)});

  EXPECT_TRUE(Debug::HasLine("Player 1 Won"));
  EXPECT_EQ(board()->PlayToWinPlayerTxt->text, "255");  // 105 + 2 x 25 + 100
  EXPECT_EQ(board()->PlayToWinCOMTxt->text, "20");
  EXPECT_EQ(board()->LineBonusPlayerTxt->text, "+50");
  EXPECT_EQ(board()->LineBonusCOMTxt->text, "+25");  // the loser's line bonus is still shown
  EXPECT_EQ(board()->GameBonusPlayerTxt->text, "+100");
  EXPECT_EQ(board()->GameBonusCOMTxt->text, "0");  // as authored: never written for the loser
  EXPECT_FALSE(Shown(board()->BtnContinue));
  EXPECT_TRUE(Shown(board()->BtnNewGame));

  // Stored at once: the round and the match counted, the won match too; the
  // round counters of the round end are kept.
  EXPECT_EQ(Stored(), (StatisticsData{5, 2, 1, 0, 2, 1}));
  EXPECT_TRUE(Preferences::GetString(DataManager::PlayerPreGameDataKey).empty());

  // Locked for 2 s plus the 0.5 s growth of the user's panel.
  EXPECT_FALSE(board()->BtnMainMenu->IsInteractable());
  EXPECT_FALSE(board()->BtnNewGame->IsInteractable());
  // The two steps bracket the 2.5 s lock: the buttons are still dead at 2.4 s and usable by 2.6 s.
  Step(2.4);
  EXPECT_FALSE(board()->BtnMainMenu->IsInteractable());
  EXPECT_FALSE(board()->BtnNewGame->IsInteractable());
  Step(0.2);
  EXPECT_TRUE(board()->BtnMainMenu->IsInteractable());
  EXPECT_TRUE(board()->BtnNewGame->IsInteractable());
  EXPECT_FLOAT_EQ(board()->PlayerWinPanel->transform().localScale.x, 1);
  EXPECT_FLOAT_EQ(board()->COMWinPanel->transform().localScale.x, 0);
}

TEST_F(BoardTest, ComputerWinsTheMatch) {
  Debug::ClearRecent();
  Open({Round(0, WinType::BigGin, PlayTurn::Player2, 80, 31)});
  EXPECT_TRUE(Debug::HasLine("Player 2 Won"));
  EXPECT_EQ(board()->PlayToWinCOMTxt->text, "236");  // 111 + 25 + 100
  // A side that won no round still gets a signed text, +0, while an unwritten game bonus stays a
  // plain 0.
  EXPECT_EQ(board()->LineBonusPlayerTxt->text, "+0");
  EXPECT_EQ(board()->GameBonusCOMTxt->text, "+100");
  // No record stored before: a fresh one, counted.
  EXPECT_EQ(Stored(), (StatisticsData{1, 0, 0, 0, 1, 0}));
  Step(2.6);
  EXPECT_FLOAT_EQ(board()->COMWinPanel->transform().localScale.x, 1);
  EXPECT_FLOAT_EQ(board()->PlayerWinPanel->transform().localScale.x, 0);
  EXPECT_TRUE(board()->BtnNewGame->IsInteractable());
}

TEST_F(BoardTest, WinnerPanelIsDrawnOnlyAsItGrows) {
  // Collects the font sizes of WINNER labels from the list that is really drawn, so a label hidden
  // by zero scale does not appear and a scaled one shows its current size.
  auto winnerLabels = [&] {
    std::vector<int> sizes;
    for (const DrawItem& d : BuildRenderList(*scene))
      if (d.kind == DrawItem::Kind::Text && d.text == "WINNER") sizes.push_back(d.fontSize);
    return sizes;
  };
  Open({Round(0, WinType::GoGin, PlayTurn::Player1, 90, 25)});
  EXPECT_TRUE(winnerLabels().empty()) << "both panels at scale 0 show nothing, their labels included";
  // 2.25 s falls halfway through the growth, which runs from 2 s to 2.5 s, so the label is drawn
  // but smaller than at the end.
  Step(2.25);
  auto growing = winnerLabels();
  ASSERT_EQ(growing.size(), 1u);
  Step(0.5);
  auto grown = winnerLabels();
  ASSERT_EQ(grown.size(), 1u);
  EXPECT_LT(growing[0], grown[0]);
}

TEST_F(BoardTest, EqualTotalsAtOrOverTheTargetEndTheMatchWithNoWinner) {
  struct Case {
    const char* name;
    int each;  // both sides' points: one round won each
  } cases[] = {{"at the target", 100}, {"over the target", 130}};
  DataManager::Instance()->SaveStatisticsData({2, 1, 0, 0, 3, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read again for each case, because the case before has already added a round and a match to
    // the record.
    const StatisticsData before = Stored();
    Debug::ClearRecent();
    // Each side wins one round worth exactly c.each: for 130 that is 105 points plus a bonus of
    // 25.
    Open({Round(0, WinType::UnderCut, PlayTurn::Player1, c.each - 25, 25),
          Round(1, WinType::GoGin, PlayTurn::Player2, c.each - 25, 25)});
    EXPECT_TRUE(board()->IsFinalRound());
    EXPECT_TRUE(Debug::HasLine("Player 1 Draw"));
    // The totals stay at the bare points. The line bonuses are displayed but not added, and
    // without a winner no game bonus is given.
    EXPECT_EQ(board()->PlayToWinPlayerTxt->text, std::to_string(c.each));
    EXPECT_EQ(board()->PlayToWinCOMTxt->text, std::to_string(c.each));
    EXPECT_EQ(board()->GameBonusPlayerTxt->text, "0");
    EXPECT_EQ(board()->GameBonusCOMTxt->text, "0");
    EXPECT_EQ(board()->LineBonusPlayerTxt->text, "+25");
    EXPECT_EQ(board()->LineBonusCOMTxt->text, "+25");
    EXPECT_TRUE(board()->BtnMainMenu->IsInteractable()) << "usable at once";
    EXPECT_TRUE(board()->BtnNewGame->IsInteractable());
    StatisticsData expected = before;
    expected.Round += 1;
    expected.Played += 1;
    EXPECT_EQ(Stored(), expected);
    // Runs well past the time a winner panel would need to grow, so scale 0 means none was
    // started.
    Step(3);
    EXPECT_FLOAT_EQ(board()->PlayerWinPanel->transform().localScale.x, 0);
    EXPECT_FLOAT_EQ(board()->COMWinPanel->transform().localScale.x, 0);
    board()->DeActive();
  }
}

// ---------- the three buttons ----------

TEST_F(BoardTest, BackToMenuDuringAMatchStoresNoStatisticsAndKeepsTheHistory) {
  DataManager::Instance()->SaveStatisticsData({3, 1, 0, 0, 0, 0});
  const std::vector<RoundWin> history = {Round(0, WinType::Knock, PlayTurn::Player1, 12, 0),
                                         Round(1, WinType::Knock, PlayTurn::Player2, 9, 0)};
  // Stores the history as well as showing it, so the test can tell that leaving the board touches
  // neither copy.
  DataManager::Instance()->SaveAllRoundResult(history);
  Open(history);
  TapButton(board()->BtnMainMenu);
  Step(1.5);
  EXPECT_FALSE(board()->gameObject->activeInHierarchy());
  // The round is not counted on the way to the menu; during a match that happens when Continue is
  // pressed.
  EXPECT_EQ(Stored(), (StatisticsData{3, 1, 0, 0, 0, 0}));
  EXPECT_EQ(gm()->RoundWins, history);
  EXPECT_EQ(DataManager::Instance()->LoadAllRoundResult(), history);
}

TEST_F(BoardTest, BackToMenuAfterTheMatchClearsTheHistory) {
  Open({Round(0, WinType::GoGin, PlayTurn::Player1, 90, 25)});
  // The buttons are locked while the winner panel grows, so the tap has to wait until they work.
  Step(2.6);
  TapButton(board()->BtnMainMenu);
  Step(1.5);
  EXPECT_FALSE(board()->gameObject->activeInHierarchy());
  // The list in memory and the stored one must both be cleared, or a finished match could be taken
  // up again.
  EXPECT_TRUE(gm()->RoundWins.empty());
  EXPECT_TRUE(DataManager::Instance()->LoadAllRoundResult().empty());
}

TEST_F(BoardTest, ContinueStoresTheRoundAndDealsWithTheLastWinnerFirst) {
  DataManager::Instance()->SaveStatisticsData({3, 1, 0, 0, 0, 0});
  Open({Round(0, WinType::Knock, PlayTurn::Player1, 12, 0), Round(1, WinType::Knock, PlayTurn::Player2, 9, 0)});
  TapButton(board()->BtnContinue);
  EXPECT_FALSE(board()->gameObject->activeInHierarchy());
  // Just the first figure rises, from 3 to 4: a round was added, and the match is still going on.
  EXPECT_EQ(Stored(), (StatisticsData{4, 1, 0, 0, 0, 0}));
  // Dealing takes time, so the test steps until play begins, for at most 10 seconds.
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::Playing; }, 10));
  // Player 2 won the second round and so starts, although player 1 won the first.
  EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player2);
  EXPECT_EQ(gm()->RoundWins.size(), 2u);
}

TEST_F(BoardTest, NewGameHidesTheBoardAndOpensTheMatchSettings) {
  int opened = 0;
  // Replaces the board's callback with a counter, which shows how many taps got through.
  board()->matchSettingActive = [&] { ++opened; };
  Open({Round(0, WinType::GoGin, PlayTurn::Player2, 90, 25)});
  TapButton(board()->BtnNewGame);
  EXPECT_EQ(opened, 0) << "locked while the winner panel grows";
  Step(2.6);
  TapButton(board()->BtnNewGame);
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(board()->gameObject->activeInHierarchy());
}

// ---------- card detail popup ----------

TEST_F(BoardTest, RowOpensTheCardDetailOfItsRound) {
  Open({Round(0, WinType::BigGin, PlayTurn::Player1, 62, 31, kBigGinHand, kDefenderHand)});
  RoundItemHUD* row = FirstRow();
  ASSERT_NE(row, nullptr);
  Tap(row->gameObject);
  ASSERT_TRUE(detail()->IsActive);
  EXPECT_TRUE(detail()->gameObject->activeInHierarchy());
  // Root holds the board's content and is hidden under the popup, while the board's own object
  // stays active. The back and close paths only have to show Root again.
  EXPECT_FALSE(board()->Root->activeSelf());
  EXPECT_TRUE(board()->gameObject->activeSelf()) << "the board stays open behind the popup";

  ASSERT_EQ(detail()->Cards.size(), 21u);
  EXPECT_TRUE(detail()->Cards.back()->gameObject->activeSelf()) << "11 + 10 cards show the last item";
  EXPECT_EQ(detail()->Cards[0]->CardImg->sprite, Sprite(Hand(kBigGinHand)[0]));
  // The shadow uses the same picture as the card, so the two must be changed together.
  EXPECT_EQ(detail()->Cards[0]->ShadowImg->sprite, Sprite(Hand(kBigGinHand)[0]));
  EXPECT_EQ(detail()->Cards[20]->CardImg->sprite, Sprite(Hand(kDefenderHand)[9]));

  // A 10 + 10 round hides it again.
  detail()->UpdateCard(Hand(kHand1), Hand(kHand2));
  EXPECT_FALSE(detail()->Cards.back()->gameObject->activeSelf());
}

TEST_F(BoardTest, CardDetailSpreadsEachHandWithinItsPanel) {
  auto width = [](const RectTransform* rt) { return rt->WorldRect().w; };
  const float w = width(detail()->Cards[0]->rectTransform);
  const float panel1 = width(detail()->PlayerCardPanel);
  const float panel2 = width(detail()->COMCardPanel);
  detail()->UpdateCard(Hand(kBigGinHand), Hand(kDefenderHand));
  const Vector2 a1 = detail()->AnchorPlayer1->anchoredPosition;
  const Vector2 a2 = detail()->AnchorPlayer2->anchoredPosition;
  // Half a card's width is held back before the panel is divided by the number of cards, so the
  // last card stays inside. With a panel of 1000 and cards of 100, eleven cards step by 950 / 11,
  // about 86, and ten step by 95.
  const float step11 = (panel1 - 0.5f * w) / 11;
  const float step10 = (panel2 - 0.5f * w) / 10;
  for (int i = 0; i < 11; ++i) {
    Vector2 p = detail()->Cards[i]->rectTransform->anchoredPosition;
    EXPECT_NEAR(p.x, a1.x + i * step11, 1e-3) << i;
    EXPECT_FLOAT_EQ(p.y, a1.y) << i;
  }
  for (int i = 0; i < 10; ++i) {
    Vector2 p = detail()->Cards[11 + i]->rectTransform->anchoredPosition;
    EXPECT_NEAR(p.x, a2.x + i * step10, 1e-3) << i;
    EXPECT_FLOAT_EQ(p.y, a2.y) << i;
  }
  EXPECT_LT(step11, step10);
  // Every card of both hands lies inside its panel on screen.
  for (int i = 0; i < 21; ++i) {
    // The check uses on-screen rectangles, so it also covers the anchors and scaling that the
    // positions above do not show.
    Rect card = detail()->Cards[i]->rectTransform->WorldRect();
    Rect panel = (i < 11 ? detail()->PlayerCardPanel : detail()->COMCardPanel)->WorldRect();
    EXPECT_GE(card.x, panel.x) << i;
    EXPECT_LE(card.x + card.w, panel.x + panel.w) << i;
    EXPECT_GE(card.y, panel.y) << i;
    EXPECT_LE(card.y + card.h, panel.y + panel.h) << i;
  }
  // A hand from outside with more cards than items: the first ones are laid out.
  const std::string many = std::string(kHand1) + " " + kHand2 + " KH QS";
  ASSERT_EQ(Hand(many).size(), 22u);
  detail()->UpdateCard(Hand(many), Hand(kDefenderHand));
  EXPECT_EQ(detail()->Cards[20]->CardImg->sprite, Sprite(Hand(many)[20]));
}

TEST_F(BoardTest, BackKeyClosesTheCardDetailOnlyWhileOpenAndAlwaysBringsTheBoardBack) {
  Open({Round(0, WinType::Knock, PlayTurn::Player1, 12, 0)});
  // Pressed with no popup open, the key must change nothing: neither the popup nor the board
  // reacts.
  PressKey(KeyCode::Escape);
  EXPECT_FALSE(detail()->IsActive);
  EXPECT_FALSE(detail()->gameObject->activeSelf());
  EXPECT_TRUE(board()->Root->activeSelf());
  EXPECT_TRUE(board()->gameObject->activeSelf()) << "the board itself does not take the back key";

  FirstRow()->OnShowCardDetailPress();
  ASSERT_TRUE(detail()->IsActive);
  PressKey(KeyCode::Escape);
  EXPECT_FALSE(detail()->IsActive);
  EXPECT_FALSE(detail()->gameObject->activeSelf());
  EXPECT_TRUE(board()->Root->activeSelf());

  // The close button, and a close with the board's content somehow shown already.
  FirstRow()->OnShowCardDetailPress();
  // Shows the content before the popup closes. A close that toggled Root would hide it here, so
  // closing has to switch it on outright.
  board()->EnableRoot(true);
  detail()->OnButtonClosePress();
  EXPECT_TRUE(board()->Root->activeSelf());
  FirstRow()->OnShowCardDetailPress();
  ASSERT_FALSE(board()->Root->activeSelf());
  detail()->OnButtonClosePress();
  EXPECT_TRUE(board()->Root->activeSelf());
  EXPECT_FALSE(detail()->IsActive);
}

TEST_F(BoardTest, ARowNeverFilledOpensNothing) {
  Open({Round(0, WinType::Knock, PlayTurn::Player1, 12, 0)});
  // A row straight from the pool has no round until SetDataSource is called, and pressing it must
  // leave the popup closed and the board's content visible.
  RoundItemHUD* fresh = SimplePoolManager::Instance()->GetRoundItem();
  ASSERT_NE(fresh, nullptr);
  ASSERT_FALSE(fresh->CurrentRoundWin().has_value());
  fresh->OnShowCardDetailPress();
  EXPECT_FALSE(detail()->IsActive);
  EXPECT_TRUE(board()->Root->activeSelf());
}

TEST_F(BoardTest, CardDetailDrawsAPastRoundInTheFaceSkinChosenNow) {
  Open({Round(0, WinType::Knock, PlayTurn::Player1, 12, 0)});
  // The skin changes after the row was filled, so the popup has to look up its pictures when it
  // opens rather than take over the row's. Its first card is the ace of hearts, index 0 of the
  // heart sprites.
  gm()->CardSkin = CardSkin::Numbered(2);
  FirstRow()->OnShowCardDetailPress();
  EXPECT_EQ(detail()->Cards[0]->CardImg->sprite, CardSkin::Numbered(2).HeartSprite[0]);
}

TEST_F(BoardTest, BoardAndPopupTakeTheTouchesMeantForTheTable) {
  // Walks from the object that was hit up through its parents, so a hit on a child of the screen
  // counts. A null hit gives false.
  auto within = [](GameObject* hit, GameObject* screen) {
    for (Transform* t = hit ? &hit->transform : nullptr; t; t = t->parent())
      if (t->gameObject == screen) return true;
    return false;
  };
  // Uses the stock pile's place on screen, a spot that would react to a touch if the board let it
  // through.
  const Vector2 stock = Camera::WorldToScreen(gm()->Stock->transform().position());
  Open({Round(0, WinType::Knock, PlayTurn::Player1, 12, 0)});
  TapScreen(stock);
  EXPECT_TRUE(within(scene->uiUnderPointer, board()->gameObject));
  FirstRow()->OnShowCardDetailPress();
  TapScreen(stock);
  // At the same spot the popup now takes the touch, so it lies above the board, and the tap does
  // not close it.
  EXPECT_TRUE(within(scene->uiUnderPointer, detail()->gameObject));
  EXPECT_TRUE(detail()->IsActive);
}
