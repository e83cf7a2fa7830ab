/*
 * Checks how a defender's loose cards pass onto the knocker's melds. The scene tests start from a
 * dealt round; those about whole hands force them with SetHand, call LayOff on the defender with
 * the knocker as its argument, and compare hands, arrangements and deadwood at once, then card
 * objects after Step has let the cards settle. The last test hands arrangements straight to
 * LayOffCards, with no scene. Expected arrangements are written as text and parsed by Groups, so
 * they compare entry by entry, order included.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "GameFixture.h"
#include "cards/CardNotation.h"
#include "cards/Deck.h"
#include "cards/LayOff.h"
#include "screens/GameplayHUD.h"
#include "table/CardController.h"

namespace {
class LayOffTest : public GameFixture {
 protected:
  // Both seats are held still, the computer by switching AI off and the user by Idle, so no turn
  // moves a card between the setup and the checks.
  void SetUp() override {
    GameFixture::SetUp();
    p2()->AI = false;
    DealRound(PlayTurn::Player1);
    p1()->SetState(PlayerState::Idle);
  }
};

// "run 0: 4H 5H 6H; set 1: 7H 7D 7C; dead: KD" as an arrangement.
std::vector<Group> Groups(const std::string& text) {
  // Sections are split at semicolons and each needs a colon. Entries keep the order of the text,
  // which matters because the tests compare whole vectors.
  std::vector<Group> out;
  std::stringstream parts(text);
  std::string part;
  while (std::getline(parts, part, ';')) {
    auto colon = part.find(':');
    std::stringstream head(part.substr(0, colon));
    std::string kind;
    int id = -1;
    // A "dead" section has no number, so the second read fails and id keeps its -1. The blank left
    // after a semicolon is skipped here too.
    head >> kind >> id;
    CardGroup group = kind == "run" ? CardGroup::Run : kind == "set" ? CardGroup::Set : CardGroup::DeadWood;
    // Deadwood belongs to no meld, so a number written beside it is dropped. A kind that is
    // neither run nor set also ends up as deadwood.
    if (group == CardGroup::DeadWood) id = -1;
    for (int card : CardIds(part.substr(colon + 1))) out.push_back(Group{id, group, card});
  }
  return out;
}

std::string Describe(const std::vector<Group>& groups) {
  std::string s;
  for (const Group& g : groups)
    s += FormatCardId(g.ID) + "(" + ToString(g.CardGroup) + " " + std::to_string(g.GroupID) + ") ";
  return s;
}

// Works on a copy, so the caller's list keeps its own order. Used where only the set of cards
// matters.
std::vector<int> Sorted(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}
}  // namespace

// In the first case the run 5H 6H 7H takes 4H and 8H. 3H and 9H stay behind although they adjoin
// the grown run, leaving 3 + 9 + 2 + 6 + 10 = 30.
TEST_F(LayOffTest, DefenderDeadwoodJoinsTheKnockersMelds) {
  struct Case {
    const char* name;
    bool userKnocks;
    const char* knocker;
    const char* defender;
    const char* knockerAfter;   // arrangement after laying off
    const char* defenderAfter;  // cards left with the defender
    int defenderDeadwood;
  } cases[] = {
      {"one below and one above a run, not two away", true, "5H 6H 7H QC QD QS KD", "3H 4H 8H 9H 2C 6C JS",
       "run 0: 4H 5H 6H 7H 8H; set 1: QD QC QS; dead: KD", "3H 9H 2C 6C JS", 30},
      {"the fourth card onto a set", true, "7H 7D 7C 2D 3D 4D KC", "7S 9C JH 2H QS",
       "run 0: 2D 3D 4D; set 1: 7H 7D 7C 7S; dead: KC", "9C JH 2H QS", 31},
      {"a card that fits a run and a set joins the run", true, "5S 6S 7S 8H 8D 8C KD", "8S 2C 4D JH",
       "run 0: 5S 6S 7S 8S; set 1: 8H 8D 8C; dead: KD", "2C 4D JH", 16},
      {"no wrap above a king-high run; ten below it goes first", false, "JD QD KD 2S 3S 4S 8C", "10D AD 9H",
       "run 0: 10D JD QD KD; run 1: 2S 3S 4S; dead: 8C", "AD 9H", 10},
      {"no wrap below an ace-low run", true, "AC 2C 3C 9D 9H 9S QH", "KC 4C 5D JS",
       "run 0: AC 2C 3C 4C; set 1: 9H 9D 9S; dead: QH", "KC 5D JS", 25},
      {"ace below a two-low run", true, "2C 3C 4C 9D 9H 9S QH", "AC KD",
       "run 0: AC 2C 3C 4C; set 1: 9H 9D 9S; dead: QH", "KD", 10},
      {"the defender's own melds are never broken", true, "5H 6H 7H 9C 9D 9S KD", "8H 9H 10H 4C JS",
       "run 0: 5H 6H 7H; set 1: 9D 9C 9S; dead: KD", "8H 9H 10H 4C JS", 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // LayOff moves cards from one hand to the other, so each case needs a fresh deal, with the
    // user put back to Idle after it.
    DealRound(PlayTurn::Player1);
    p1()->SetState(PlayerState::Idle);
    // The king-high case swaps the seats, which covers the user as defender and the user's own
    // score label.
    Player* knocker = c.userKnocks ? p1() : p2();
    Player* defender = c.userKnocks ? p2() : p1();
    SetHand(knocker, c.knocker);
    SetHand(defender, c.defender);
    // Taken before the lay-off, because cards joining melds must leave the knocker's own count as
    // it was.
    const int knockerDeadwood = knocker->DeadwoodPoint();

    defender->LayOff(knocker);

    // Read at once: the round end scores from it before any card lands.
    EXPECT_EQ(defender->DeadwoodPoint(), c.defenderDeadwood);
    EXPECT_EQ(knocker->DeadwoodPoint(), knockerDeadwood);
    std::vector<Group> expected = Groups(c.knockerAfter);
    EXPECT_EQ(knocker->currentGroups, expected) << Describe(knocker->currentGroups);
    EXPECT_EQ(Sorted(HandIds(defender)), Sorted(CardIds(c.defenderAfter)));
    // The defender's hand and its arrangement are separate lists, and a laid-off card has to leave
    // both.
    std::vector<int> arranged;
    for (const Group& g : defender->currentGroups) arranged.push_back(g.ID);
    EXPECT_EQ(Sorted(arranged), Sorted(CardIds(c.defenderAfter)));
    // The arrangement has one entry per card, deadwood included: 7 + 2 = 9 in the first case.
    EXPECT_EQ(knocker->Cards.size(), expected.size());
    EXPECT_TRUE(AllCardsOnce());

    Step(0.5);
    // Every card object of the knocker, the new ones included, carries its meld mark.
    for (const Group& g : expected) {
      CardController* cc = knocker->GetCardControllerByID(g.ID);
      ASSERT_NE(cc, nullptr) << FormatCardId(g.ID);
      EXPECT_EQ(cc->GroupID(), g.GroupID) << FormatCardId(g.ID);
      EXPECT_EQ(cc->Group(), g.CardGroup) << FormatCardId(g.ID);
    }
    // Once the defender's cards have landed its floating label shows the new count.
    Text* label = defender == p1() ? hud()->TxtAnimScorePlayer1 : hud()->TxtAnimScorePlayer2;
    EXPECT_EQ(label->text, std::to_string(c.defenderDeadwood));
  }
}

// The heart run takes 4H and 8H and nothing else fits, so ten cards become twelve.
TEST_F(LayOffTest, TwelveCardsNarrowTheKnockersSlots) {
  SetHand(p1(), "5H 6H 7H QC QD QS 2S 3S 4S KD");
  SetHand(p2(), "4H 8H 9C JC 2D 6D AC 5C 10S KC");
  const float zone = hud()->GetCardZoneWidth();
  p2()->LayOff(p1());
  ASSERT_EQ(p1()->Cards.size(), 12u);
  // The spacing changes within the LayOff call; only the cards' positions need the wait below.
  EXPECT_FLOAT_EQ(p1()->SpacingCard, zone / 12);
  Step(0.5);
  // Display order runs left to right; neighbours lie one narrowed spacing apart.
  const auto& groups = p1()->currentGroups;
  for (size_t i = 1; i < groups.size(); ++i) {
    float left = p1()->GetCardControllerByID(groups[i - 1].ID)->transform().position().x;
    float right = p1()->GetCardControllerByID(groups[i].ID)->transform().position().x;
    EXPECT_NEAR(right - left, zone / 12, 1e-4) << i;
  }
}

// Tests the two hand-over calls alone: they change who holds the card, not where it lies.
TEST_F(LayOffTest, CardsInAndOutWithoutMoving) {
  CardController* card = p2()->Cards.front();
  Vector3 at = card->transform().position();
  p2()->DiscardInLayoff(card);
  EXPECT_EQ(p2()->Cards.size(), 9u);
  p1()->RecieveCardInLayoff(card);
  // A null card is ignored, so the count stays at 11 and the real card stays last.
  p1()->RecieveCardInLayoff(nullptr);
  EXPECT_EQ(p1()->Cards.size(), 11u);
  EXPECT_EQ(p1()->Cards.back(), card);
  // Gives any movement started by the calls time to show before the exact comparison.
  Step(0.5);
  EXPECT_EQ(card->transform().position().x, at.x);
  EXPECT_EQ(card->transform().position().y, at.y);
}

// The rule alone, on arrangements: which entries move, in what order, and where.
TEST(LayOffCards, TakesDeadwoodIntoTheKnockersMeldsInDisplayOrder) {
  std::vector<Card> deck;
  BuildDeck(deck);
  struct Case {
    const char* name;
    const char* knocker;
    const char* defender;
    const char* knockerAfter;
    const char* defenderAfter;
    const char* laidOff;  // in the order taken
  } cases[] = {
      {"walks the defender from its last entry; below goes to the front", "run 0: 5H 6H 7H; dead: KD",
       "dead: 3H 4H 8H 9H", "run 0: 4H 5H 6H 7H 8H; dead: KD", "dead: 3H 9H", "8H 4H"},
      {"a set takes its rank at its end", "set 0: 7H 7D 7C; dead: KC", "dead: 2H 7S", "set 0: 7H 7D 7C 7S; dead: KC",
       "dead: 2H", "7S"},
      {"runs come before sets in display order", "run 0: 5S 6S 7S; set 1: 8H 8D 8C", "dead: 8S",
       "run 0: 5S 6S 7S 8S; set 1: 8H 8D 8C", "", "8S"},
      {"each run takes a card at either end", "run 0: 2D 3D 4D; run 1: 6C 7C 8C", "dead: 5D 5C 9C AD",
       "run 0: AD 2D 3D 4D 5D; run 1: 5C 6C 7C 8C 9C", "", "AD 5D 9C 5C"},
      {"no wrap at either end", "run 0: AC 2C 3C; run 1: JD QD KD", "dead: KC AD", "run 0: AC 2C 3C; run 1: JD QD KD",
       "dead: KC AD", ""},
      {"the defender's melds stay whole", "run 0: 5H 6H 7H", "run 0: 8H 9H 10H; dead: 4C", "run 0: 5H 6H 7H",
       "run 0: 8H 9H 10H; dead: 4C", ""},
      {"nothing to lay off onto", "dead: 2C 3C", "dead: 4C", "dead: 2C 3C", "dead: 4C", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cards are taken meld by meld, walking the defender from the back each time. With runs 2D 3D
    // 4D and 6C 7C 8C against 5D 5C 9C AD, the first run takes AD then 5D, the second 9C then 5C.
    const LayOffResult result = LayOffCards(Groups(c.knocker), Groups(c.defender), deck);
    EXPECT_EQ(result.knocker, Groups(c.knockerAfter)) << Describe(result.knocker);
    EXPECT_EQ(result.defender, Groups(c.defenderAfter)) << Describe(result.defender);
    // A case with no card to lay off expects an empty list, made here without calling CardIds.
    EXPECT_EQ(result.laidOff, *c.laidOff ? CardIds(c.laidOff) : std::vector<int>{});
  }
}
