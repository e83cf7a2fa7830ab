/*
 * Checks the words and marks that tell the user what is happening at the table. The first tests
 * call the text functions with hand-built views and round results, so every wording can be
 * compared without a running game. The rest play on a live table, where moves and states change
 * first and the HUD is read after a frame or more. They follow one round from the deal through the
 * moves to the declaration, the caption and the score board, and check that tints and captions go
 * away again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "cards/CardNotation.h"
#include "cards/Player.h"
#include "engine/Prefs.h"
#include "round/GameManger.h"
#include "screens/GameplayHUD.h"
#include "screens/PopupRoundScoreHUD.h"
#include "screens/RoundItemHUD.h"
#include "screens/SimpleScrollView.h"
#include "screens/TableStatus.h"
#include "table/CardController.h"
#include "table/StockController.h"

namespace {
// Takes the first ID of the parsed notation, so the text must name at least one card.
int Id(const char* card) { return CardIds(card)[0]; }

// Without a card the ID is 0, the value these views also use for no card, as in a pass or a draw
// from the stock whose card is not public.
PublicMove Move(PlayTurn seat, PublicMove::Kind kind, const char* card = nullptr) {
  return {seat, kind, card ? Id(card) : 0, 0};
}
constexpr PlayTurn kUser = PlayTurn::Player1;
constexpr PlayTurn kComputer = PlayTurn::Player2;
using K = PublicMove::Kind;
}  // namespace

// ---------- the sentence, from the view alone ----------

TEST(StatusSentence, SaysWhoseStepItIsAndWhatTheComputerDid) {
  // The moves stand apart from the view, so that rows can share one view and differ only in what
  // happened before it.
  struct Case {
    const char* name;
    TableView view;
    std::vector<PublicMove> moves;
    const char* want;
  };
  // Base view for a round in play with the user to move. A null upcard becomes 0, which stands for
  // an empty pile.
  auto user = [](PlayerState step, size_t cards, const char* upcard) {
    TableView v;
    v.state = GameState::Playing;
    v.turn = kUser;
    v.userStep = step;
    v.userCards = cards;
    v.upcard = upcard ? Id(upcard) : 0;
    return v;
  };
  // Starts from an idle user with ten cards and changes only whose turn it is.
  auto computer = [&](const char* upcard) {
    TableView v = user(PlayerState::Idle, 10, upcard);
    v.turn = kComputer;
    return v;
  };
  TableView passing = user(PlayerState::Drawing, 10, "7S");
  // Passing is a flag of its own: without it the same view offers a draw from the stock instead of
  // a pass.
  passing.canPass = true;
  TableView knock = user(PlayerState::Discarding, 11, "4C");
  // The offer holds its kind, the card to be thrown and the deadwood left after that throw, which
  // the sentence prints as "7 left".
  knock.offer = {DeclarationOffer::Kind::Knock, Id("9D"), 7};
  TableView gin = user(PlayerState::Discarding, 11, "4C");
  gin.offer = {DeclarationOffer::Kind::Gin, Id("KH"), 0};
  TableView bigGin = user(PlayerState::Discarding, 11, "4C");
  // All eleven cards meld, so there is no card to throw and the ID stays 0.
  bigGin.offer = {DeclarationOffer::Kind::BigGin, 0, 0};
  TableView ginAtDraw = user(PlayerState::Drawing, 10, "4C");
  // Gin before drawing also has no card to throw: the ten cards in hand already meld, so the
  // sentence names none.
  ginAtDraw.offer = {DeclarationOffer::Kind::Gin, 0, 0};
  TableView dealing;
  dealing.state = GameState::SplitCard;
  TableView userKnocks = user(PlayerState::Idle, 11, "9D");
  userKnocks.state = GameState::Knocking;
  // Outside Playing, the sentence depends on the declarer and not on whose turn it is.
  userKnocks.declarer = kUser;
  TableView computerGin = userKnocks;
  computerGin.declarer = kComputer;
  // The turn in this copied view is still the user's, so the text can name the computer only by
  // reading the declarer.
  computerGin.declarerGin = true;
  TableView scoring = userKnocks;
  // The declarer is still set, but in LayOff the line must be empty, because the result caption
  // takes over.
  scoring.state = GameState::LayOff;
  TableView demo = user(PlayerState::Drawing, 10, "7S");
  // The same view would otherwise ask the user to draw, so the empty text comes from this flag
  // alone.
  demo.userSeatIsHuman = false;

  // Moves are listed oldest first. "Took your" needs a user's discard before the computer takes
  // the upcard; with no such discard the same move reads "took the". Once the turn is back with
  // the user, the computer's last moves come before the prompt in the same line.
  const Case cases[] = {
      {"dealing", dealing, {}, "Dealing\u2026"},
      {"first upcard", passing, {}, "Your turn: take the 7\u2660 or pass"},
      {"after the computer passed",
       passing,
       {Move(kComputer, K::Pass)},
       "Computer passed. Your turn: take the 7\u2660 or pass"},
      {"the user's draw",
       user(PlayerState::Drawing, 10, "7S"),
       {},
       "Your turn: draw from the stock or take the 7\u2660"},
      {"an empty pile", user(PlayerState::Drawing, 10, nullptr), {}, "Your turn: draw from the stock"},
      {"the computer took the user's discard",
       user(PlayerState::Drawing, 10, "4C"),
       {Move(kUser, K::Discard, "8H"), Move(kComputer, K::Upcard, "8H"), Move(kComputer, K::Discard, "4C")},
       "Computer took your 8\u2665 and discarded 4\u2663. Your turn: draw from the stock or take the 4\u2663"},
      {"the computer took the first upcard",
       user(PlayerState::Drawing, 10, "10D"),
       {Move(kComputer, K::Upcard, "8H"), Move(kComputer, K::Discard, "10D")},
       "Computer took the 8\u2665 and discarded 10\u2666. Your turn: draw from the stock or take the 10\u2666"},
      {"the computer drew from the stock",
       user(PlayerState::Drawing, 10, "QS"),
       {Move(kUser, K::Discard, "8H"), Move(kComputer, K::Stock), Move(kComputer, K::Discard, "QS")},
       "Computer drew from the stock and discarded Q\u2660. Your turn: draw from the stock or take the Q\u2660"},
      {"gin at the draw step", ginAtDraw, {}, "Your turn: declare GIN, or draw from the stock or take the 4\u2663"},
      {"the card in flight from the pile",
       user(PlayerState::Idle, 11, "4C"),
       {Move(kUser, K::Upcard, "7S")},
       "You took the 7\u2660"},
      {"the card in flight from the stock",
       user(PlayerState::Idle, 11, "4C"),
       {Move(kUser, K::Stock)},
       "You drew from the stock"},
      {"the thrown card in flight",
       user(PlayerState::Idle, 10, "4C"),
       {Move(kUser, K::Discard, "4C")},
       "You discarded 4\u2663"},
      {"discard", user(PlayerState::Discarding, 11, "4C"), {Move(kUser, K::Stock)}, "Discard a card"},
      {"knock offered", knock, {}, "Discard a card, or KNOCK with the 9\u2666 (7 left)"},
      {"gin offered", gin, {}, "Discard a card, or declare GIN with the K\u2665"},
      {"big gin offered", bigGin, {}, "All eleven cards meld: declare BIG GIN, or discard a card"},
      {"the computer's turn begins", computer("8H"), {Move(kUser, K::Discard, "8H")}, "Computer is thinking\u2026"},
      {"the computer has drawn",
       computer(nullptr),
       {Move(kUser, K::Discard, "8H"), Move(kComputer, K::Upcard, "8H")},
       "Computer took your 8\u2665"},
      {"the user knocks", userKnocks, {}, "You knock"},
      {"the computer goes gin", computerGin, {}, "Computer goes gin"},
      {"the caption speaks once the round is scored", scoring, {}, ""},
      {"the computer plays both seats", demo, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows are const and share views, so the moves are put into a copy.
    TableView view = c.view;
    view.moves = c.moves;
    EXPECT_EQ(StatusSentence(view), c.want);
  }
}

// The headline works out the knocker's deadwood from the other numbers. After a knock it is the
// defender's minus the difference: 18 - 11 = 7. After an undercut it is the defender's plus the
// difference: 4 + 5 = 9. The score is the difference plus the bonus, so that undercut gives 5 + 25
// = 30.
TEST(RoundResultCaption, EveryKindOfEndingInWords) {
  struct Case {
    const char* name;
    WinType type;
    PlayTurn winner;
    // winDeadwood is the difference that was scored, not a hand's count. The defender's count is
    // no part of the round result and is handed over separately.
    int winDeadwood, bonus, defenderDeadwood;
    // Cards appear in the detail line in the order given here. An empty list reads "laid off
    // nothing" after a knock or an undercut and gives no detail for the other endings.
    std::vector<int32_t> laidOff;
    const char* headline;
    const char* detail;
  };
  const Case cases[] = {
      {"the computer knocks",
       WinType::Knock,
       kComputer,
       11,
       0,
       18,
       {},
       "Computer knocks: 7 against your 18 \u2014 Computer scores 11",
       "You laid off nothing"},
      {"the user knocks",
       WinType::Knock,
       kUser,
       7,
       0,
       12,
       {Id("7H"), Id("6D")},
       "You knock: 5 against Computer's 12 \u2014 you score 7",
       "Computer laid off 7\u2665 6\u2666"},
      {"the user undercuts",
       WinType::UnderCut,
       kUser,
       5,
       25,
       4,
       {Id("JC")},
       "Undercut! Computer knocked with 9 against your 4 \u2014 you score 30",
       "You laid off J\u2663"},
      {"the computer undercuts on a tie",
       WinType::UnderCut,
       kComputer,
       0,
       25,
       8,
       {},
       "Undercut! You knocked with 8 against Computer's 8 \u2014 Computer scores 25",
       "Computer laid off nothing"},
      {"the user goes gin", WinType::GoGin, kUser, 23, 25, 23, {}, "You go gin: +25 bonus \u2014 you score 48", ""},
      {"the computer goes big gin",
       WinType::BigGin,
       kComputer,
       23,
       31,
       23,
       {},
       "Computer goes big gin: +31 bonus \u2014 Computer scores 54",
       ""},
      {"a drawn round", WinType::Draw, PlayTurn::Prepare, 0, 0, 40, {}, "Draw: the stock ran out", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoundWin r;
    r.Type = c.type;
    // The winner is not always the knocker: in an undercut the defender wins, so the caption has
    // to name the other seat as the one that knocked.
    r.PlayerWin = c.winner;
    r.WinDeadwood = c.winDeadwood;
    r.Bonus = c.bonus;
    const RoundCaption caption = RoundResultCaption(r, c.defenderDeadwood, c.laidOff);
    EXPECT_EQ(caption.headline, c.headline);
    EXPECT_EQ(caption.detail, c.detail);
  }
  // The names are C strings, so the characters are compared and not the pointers.
  EXPECT_STREQ(EndingName(WinType::Knock), "KNOCK");
  EXPECT_STREQ(EndingName(WinType::UnderCut), "UNDERCUT");
  EXPECT_STREQ(EndingName(WinType::GoGin), "GIN");
  EXPECT_STREQ(EndingName(WinType::BigGin), "BIG GIN");
  EXPECT_STREQ(EndingName(WinType::Draw), "DRAW");
}

// ---------- the live table ----------

class TableStatusTest : public GameFixture {
 protected:
  const std::string& Status() const { return hud()->TxtStatusLine->text; }
  bool DiscardMarked() const { return hud()->TxtDiscardMark->gameObject->activeSelf(); }
  // An exact colour match, so a half-faded or mixed tint counts as not tinted.
  bool Tinted(const CardController* c, Color color) const { return c->FaceUpRenderer->color == color; }
  // The declaration as the seats make it: Knocking first, then LayOff.
  void Declare(Player* knocker) {
    // The knocker is set before the state changes, so that it is already known when Knocking and
    // LayOff are entered.
    gm()->PlayerCallKnock = knocker;
    gm()->SetCurrentState(GameState::Knocking);
    gm()->SetCurrentState(GameState::LayOff);
    // One frame lets the HUD take in the new state before a test reads its texts.
    StepFrames(1);
  }
  // Leaves a dealt table on which neither seat acts: the computer is switched off and the user is
  // Idle. Tests can then replace the hands without a move coming in between.
  void QuietRound() {
    p2()->AI = false;
    DealRound(PlayTurn::Player1);
    p1()->SetState(PlayerState::Idle);
  }
};

// Here the computer plays for itself on a dealt table, so cards and choices are not fixed. The
// expected sentences are built from what the game reports at each step.
TEST_F(TableStatusTest, AScriptedRoundOfMovesIsToldAsItHappens) {
  DealRound(PlayTurn::Player1);
  // Read before the draw, because taking the card removes it from the pile and the later sentence
  // still has to name it.
  const std::string first = FormatCardSymbol(gm()->faceUpCards.back()->ID);
  EXPECT_EQ(Status(), "Your turn: take the " + first + " or pass");
  EXPECT_FALSE(DiscardMarked());

  gm()->DrawCardToPlayer(StockType::FaceUp);
  StepFrames(1);
  EXPECT_EQ(Status(), "You took the " + first);
  ASSERT_TRUE(WaitForState(p1(), PlayerState::Discarding));
  Step(0.5);
  // Only the beginning is compared: rfind with position 0 matches nothing but a prefix. The dealt
  // hand may also allow a declaration, which would add words after it.
  EXPECT_EQ(Status().rfind("Discard a card", 0), 0u) << Status();

  // The user throws its first card; the computer's turn follows.
  CardController* thrown = p1()->Cards.front();
  // The text is kept before the discard, since the card object may no longer show this card after
  // its flight.
  const std::string thrownText = FormatCardSymbol(thrown->Card()->ID);
  p1()->Discard(thrown, nullptr);
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentTurn() == PlayTurn::Player2; }, 3));
  StepFrames(1);
  EXPECT_EQ(Status(), "Computer is thinking\u2026");

  // The computer's moves as they come, and what the user is told once they are done.
  ASSERT_TRUE(StepUntil([&] { return gm()->publicMoves.back().seat == PlayTurn::Player2; }, 10));
  StepFrames(1);
  // Copied, because the computer's discard will be added to the list and the draw is needed again
  // for the combined sentence.
  const PublicMove draw = gm()->publicMoves.back();
  // The computer may take either pile. An upcard here can only be the user's discard, hence "your"
  // and the thrown card's name.
  const std::string took = draw.kind == PublicMove::Kind::Upcard ? "Computer took your " + thrownText
                                                                 : std::string("Computer drew from the stock");
  EXPECT_EQ(Status(), took);
  ASSERT_TRUE(
      StepUntil([&] { return gm()->CurrentTurn() == PlayTurn::Player1 && p1()->State() == PlayerState::Drawing; }, 10));
  StepFrames(1);
  const std::string upcard = FormatCardSymbol(gm()->faceUpCards.back()->ID);
  EXPECT_EQ(gm()->publicMoves.back().kind, PublicMove::Kind::Discard);
  // The upcard appears twice: as the computer's discard and as the card the user may now take.
  EXPECT_EQ(Status(), took + " and discarded " + upcard + ". Your turn: draw from the stock or take the " + upcard);
  EXPECT_TRUE(DiscardMarked());

  // The mark stays until the next move, whichever pile it takes.
  Step(2);
  EXPECT_TRUE(DiscardMarked());
  gm()->DrawCardToPlayer(StockType::FaceDown);
  StepFrames(1);
  // Drawing from the stock leaves the pile's top card where it was, yet the mark goes, because the
  // computer's discard is no longer the latest move.
  EXPECT_FALSE(DiscardMarked());
  EXPECT_EQ(Status(), "You drew from the stock");
}

TEST_F(TableStatusTest, KnockShowsTheDeadwoodItLeavesAndMarksItsCard) {
  QuietRound();
  // QuietRound left the user Idle, so the seat is put back to the draw step before a card is
  // taken.
  p1()->SetState(PlayerState::Drawing);
  gm()->DrawCardToPlayer(StockType::FaceUp);
  ASSERT_TRUE(WaitForState(p1(), PlayerState::Discarding));
  // Deadwood 5D and KC: 15 in the hand, knocking throws KC and leaves 5.
  SetHand(p1(), "AH 2H 3H 4S 5S 6S 9D 9C 9H 5D KC");
  // The hand is replaced without a change of state, so the button, label, sentence and tint below
  // must follow the cards by the next frame.
  StepFrames(1);
  ASSERT_TRUE(hud()->BtnPlayer1Knock->gameObject->activeSelf());
  EXPECT_EQ(hud()->TxtDeadwoodPlayer_1->text, "DEADWOOD: 5 AFTER KNOCK");
  EXPECT_EQ(Status(), "Discard a card, or KNOCK with the K\u2663 (5 left)");
  CardController* king = p1()->GetCardControllerByID(Id("KC"));
  CardController* five = p1()->GetCardControllerByID(Id("5D"));
  EXPECT_TRUE(Tinted(king, GameplayHUD::ThrowMarkColor));
  // The 5 is deadwood too but stays in the hand after a knock, so only the king may carry the
  // throw mark.
  EXPECT_TRUE(Tinted(five, Color::White()));

  // A hint shown over the marks leaves no tint behind once both have gone.
  hud()->OnPressHint();
  StepFrames(1);

  // Discarding another card ends the offer: the label counts the hand again, the mark goes.
  p1()->Discard(five, nullptr);
  StepFrames(1);
  EXPECT_FALSE(hud()->BtnPlayer1Knock->gameObject->activeSelf());
  // The nine other cards still meld, so the king alone counts and the label returns to the plain
  // form without "AFTER KNOCK".
  EXPECT_EQ(hud()->TxtDeadwoodPlayer_1->text, "DEADWOOD: " + std::to_string(p1()->DeadwoodPoint()));
  EXPECT_TRUE(Tinted(king, Color::White()));
  Step(2);
  // Checked again two seconds on, so that a hint ending later cannot bring an old tint back to the
  // card.
  EXPECT_TRUE(Tinted(king, Color::White()));
}

TEST_F(TableStatusTest, TheResultCaptionAndTheLaidOffCardsOnTableAndBoard) {
  QuietRound();
  // 7H and 6D fit the user's runs: the computer lays them off against a knock of 5.
  SetHand(p1(), "4H 5H 6H 3D 4D 5D 10C JC QC 5S");
  // Of these cards 7H extends 4-5-6 of hearts and 6D extends 3-4-5 of diamonds. The other eight
  // count 10 + 10 + 10 + 2 + 3 + 1 + 9 + 8 = 53, far above the knocker's 5, so this is a plain
  // knock and no undercut.
  SetHand(p2(), "7H 6D KD KS QH 2C 3S AC 9S 8C");
  EXPECT_FALSE(hud()->ResultCaption->activeSelf());
  Declare(p1());
  ASSERT_EQ(gm()->RoundWins.size(), 1u);
  // A copy, since it is compared with the board later and changed into a second round further
  // down.
  const RoundWin round = gm()->RoundWins.back();
  ASSERT_EQ(round.Type, WinType::Knock);
  ASSERT_TRUE(hud()->ResultCaption->activeSelf());
  // The computer's count is read after the declaration, when the two laid-off cards have left its
  // hand.
  EXPECT_EQ(hud()->TxtResultHeadline->text, "You knock: 5 against Computer's " + std::to_string(p2()->DeadwoodPoint()) +
                                                " \u2014 you score " + std::to_string(round.WinDeadwood));
  EXPECT_EQ(hud()->TxtResultDetail->text, "Computer laid off 7\u2665 6\u2666");
  EXPECT_EQ(Status(), "");
  // On the table: the laid-off cards, now in the user's hand, carry the mark; the others do not.
  for (CardController* c : p1()->Cards) {
    const bool laid = c->Card()->ID == Id("7H") || c->Card()->ID == Id("6D");
    // Compared in both directions: the two laid-off cards must be tinted and every other card in
    // the hand must not be.
    EXPECT_EQ(Tinted(c, GameplayHUD::LaidOffMarkColor), laid) << FormatCardSymbol(c->Card()->ID);
  }

  // The board's row names the ending and marks the same two cards in the user's hand.
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::EndRound; }, 15));
  StepFrames(2);
  std::vector<RoundItemHUD*> rows = hud()->PopupRoundScore->Scroll->Rows();
  ASSERT_FALSE(rows.empty());
  // The round list held a single round, so the first row is the one for this knock.
  RoundItemHUD* row = rows.front();
  ASSERT_TRUE(row->CurrentRoundWin().has_value());
  EXPECT_EQ(row->EndingTxt->text, "KNOCK");
  int marked = 0;
  for (size_t i = 0; i < row->ListRoundCard.size(); ++i) {
    const bool laidOff = row->ListRoundCard[i]->color == row->LaidOffColor;
    if (laidOff) {
      ++marked;
      // The row shows the user's cards first, so an index below the size of the user's list
      // belongs to the user's hand. A mark beyond it would sit among the computer's cards.
      EXPECT_LT(i, round.ListCardPlayer_1.size());  // in the knocker's (the user's) cards
    }
  }
  EXPECT_EQ(marked, 2);
  // A pooled row refilled with a round without laying off shows no mark.
  RoundWin gin = round;
  // The copy keeps the same cards and changes only the type and the ID, so marks that remained
  // would come from the row's earlier use or from ignoring the type.
  gin.Type = WinType::GoGin;
  gin.RoundID = 7;
  row->SetDataSource(gin);
  EXPECT_EQ(row->EndingTxt->text, "GIN");
  // Every image is checked, not just the two marked before, since the refilled row may place its
  // cards elsewhere.
  for (Image* img : row->ListRoundCard) EXPECT_EQ(img->color, Color::White());

  // The next deal takes the caption and every mark away.
  gm()->ResetAndStartGame(PlayTurn::Player1);
  // Waits for play to begin, so that the cards looked at below are those of the new deal, whose
  // objects may be the ones tinted before.
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::Playing; }, 10));
  EXPECT_FALSE(hud()->ResultCaption->activeSelf());
  for (Player* p : {p1(), p2()})
    for (CardController* c : p->Cards) EXPECT_TRUE(Tinted(c, Color::White()));
}

// A drawn round has no declarer and no winner, so the caption must come from the OutOfCard state
// and leave its detail line empty.
TEST_F(TableStatusTest, ADrawnRoundIsCaptioned) {
  DealRound(PlayTurn::Player1);
  DrawAndDiscardIntoADrawnRound();
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::OutOfCard; }, 10));
  StepFrames(1);
  ASSERT_TRUE(hud()->ResultCaption->activeSelf());
  EXPECT_EQ(hud()->TxtResultHeadline->text, "Draw: the stock ran out");
  EXPECT_EQ(hud()->TxtResultDetail->text, "");
}

// Hiding affects the label only: the count itself goes on changing underneath and is shown again
// by the end of the round, with the setting still on.
TEST_F(TableStatusTest, TheComputersDeadwoodCanBeHiddenWhileTheRoundIsPlayed) {
  QuietRound();
  SetHand(p1(), "4H 5H 6H 3D 4D 5D 10C JC QC 5S");
  SetHand(p2(), "7H 6D KD KS QH 2C 3S AC 9S 8C");
  // Built from the seat's own count before hiding, which proves that the label showed the number
  // at first.
  const std::string shown = "DEADWOOD: " + std::to_string(p2()->DeadwoodPoint());
  EXPECT_EQ(hud()->TxtDeadwoodPlayer_2->text, shown);
  hud()->HideComputerDeadwood = true;
  StepFrames(1);
  EXPECT_EQ(hud()->TxtDeadwoodPlayer_2->text, "DEADWOOD: ?");
  // Changes of the count while hidden stay hidden.
  p2()->SetDeadwoodPoint(3);
  // No frame is stepped in between, so setting the count must not itself write the number into the
  // label.
  EXPECT_EQ(hud()->TxtDeadwoodPlayer_2->text, "DEADWOOD: ?");
  p2()->ArrangeCard();
  // The round's end shows it.
  Declare(p1());
  EXPECT_EQ(hud()->TxtDeadwoodPlayer_2->text, "DEADWOOD: " + std::to_string(p2()->DeadwoodPoint()));
  hud()->HideComputerDeadwood = false;
}
