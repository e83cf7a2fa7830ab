/*
 * Checks how a hand is split into runs, sets and deadwood, from the finders that work on a card
 * matrix up to the text command. Hands and expected results are written in card notation: the
 * helpers at the top parse text into IDs or pointers into the standard deck, and turn results back
 * into text, so most checks compare strings. The finders take what they meld out of the matrix
 * they are given, so the order of calls on one matrix decides the outcome. Points count the ace as
 * 1 and court cards as 10.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cards/CardNotation.h"
#include "cards/Deck.h"
#include "cards/Meld.h"

namespace {

// Bad notation fails the running test with the parser's own message; EXPECT is used because
// gtest's ASSERT macros need a function returning void. Empty text skips the parser and gives an
// empty list, which the empty-hand row needs.
std::vector<int32_t> Ids(const std::string& text) {
  std::vector<int32_t> ids;
  std::string error;
  if (!text.empty()) {
    EXPECT_TRUE(ParseHand(text, ids, error)) << error;
  }
  return ids;
}

// Gives non-owning pointers into the standard deck, in the order the text names the cards, so a
// test can hand over an unsorted hand.
std::vector<const Card*> Hand(const std::string& text) {
  std::vector<const Card*> hand;
  for (const int32_t id : Ids(text)) hand.push_back(FindCardById(StandardDeck(), id));
  return hand;
}

std::string Cards(std::span<const int32_t> ids) {
  std::string text;
  for (const int32_t id : ids) text += (text.empty() ? "" : " ") + FormatCardId(id);
  return text;
}

// The separator must match the one in the FinderCase strings; an empty list gives "".
std::string Melds(const MeldList& melds) {
  std::string text;
  for (const Meld& meld : melds) text += (text.empty() ? "" : " | ") + Cards(meld);
  return text;
}

const char* Kind(CardGroup group) {
  return group == CardGroup::Run ? "run" : group == CardGroup::Set ? "set" : "deadwood";
}

// "run 0: AH 2H 3H; deadwood: 9S", one segment per stretch. An entry whose kind or
// number differs from its stretch's first entry is flagged in place.
std::string Render(const std::vector<std::vector<Group>>& stretches) {
  std::string text;
  for (const auto& stretch : stretches) {
    if (!text.empty()) text += "; ";
    // Handled before front() is called, which is undefined on an empty vector.
    if (stretch.empty()) {
      text += "<empty stretch>";
      continue;
    }
    const Group& first = stretch.front();
    text += Kind(first.CardGroup);
    // Deadwood normally carries the number -1 and prints without it. Any other number is printed,
    // so a wrongly numbered deadwood entry breaks the string comparison.
    if (first.CardGroup != CardGroup::DeadWood || first.GroupID != -1) {
      text += " " + std::to_string(first.GroupID);
    }
    text += ":";
    for (const Group& g : stretch) {
      text += " " + FormatCardId(g.ID);
      if (g.GroupID != first.GroupID || g.CardGroup != first.CardGroup) {
        text += std::string("(") + Kind(g.CardGroup) + " " + std::to_string(g.GroupID) + ")";
      }
    }
  }
  return text;
}

// A null guess skips the second check. withGuess is the total once the guess card has joined the
// deadwood: 2C 5H 9S is 16, and KD makes it 26.
struct ArrangeCase {
  const char* name;
  const char* hand;
  const char* expected;  // display order, one segment per meld, deadwood last
  int deadwood;
  const char* guess = nullptr;  // a card outside the hand, added to the deadwood list
  int withGuess = 0;
};

TEST(ArrangeHand, EdgeCases) {
  // The arranger tries sets first and runs first and keeps the lower total. In "sets-first wins",
  // runs first would take 4H to 7H and strand 7D 7C, 45 points against 31. In "runs-first wins",
  // sets first would take four sevens and strand 5H 6H, 42 against 31. Neither order finds the
  // best split in the greedy row: 7H 8H 9H with 7D 7C 7S would leave 5S 6S QD KC, 31, but 34 is
  // the expected answer.
  const ArrangeCase cases[] = {
      {"ace low", "3H AH 2H", "run 0: AH 2H 3H", 0},
      {"no wrap", "QH KH AH", "deadwood: AH QH KH", 21},
      {"whole suit closes at the king", "KS QS JS 10S 9S 8S 7S 6S 5S 4S 3S 2S AS",
       "run 0: AS 2S 3S 4S 5S 6S 7S 8S 9S 10S JS QS KS", 0},
      {"run of six is one run", "3S 4S 5S 6S 7S 8S KD 2C", "run 0: 3S 4S 5S 6S 7S 8S; deadwood: 2C KD", 12},
      {"four of a kind is one set", "8S 8C 8D 8H 3D", "set 0: 8H 8D 8C 8S; deadwood: 3D", 3},
      {"sets-first wins", "4H 5H 6H 7H 7D 7C 2C 9S KS JD", "run 0: 4H 5H 6H; set 1: 7H 7D 7C; deadwood: 2C 9S JD KS",
       31},
      {"runs-first wins", "5H 6H 7H 7D 7C 7S 2C 9S KD JC", "run 0: 5H 6H 7H; set 1: 7D 7C 7S; deadwood: 2C 9S JC KD",
       31},
      {"greedy 34 though 31 exists", "7H 7D 7C 7S 8H 9H 5S 6S QD KC",
       "run 0: 7H 8H 9H; run 1: 5S 6S 7S; deadwood: 7D 7C QD KC", 34},
      {"tie goes to runs-first", "QD JH 2S KH QC QH", "run 0: JH QH KH; deadwood: 2S QD QC", 22},
      {"deadwood by rank then suit", "9S 9H 2C 3D 4D 5D", "run 0: 3D 4D 5D; deadwood: 2C 9H 9S", 20},
      {"runs numbered before sets", "KC 9D AH 2H 3H 5S 6S 7S KH KD 2C JS 7D",
       "run 0: AH 2H 3H; run 1: 5S 6S 7S; set 2: KH KD KC; deadwood: 2C 7D 9D JS", 28},
      {"gin", "AH 2H 3H 4H 5C 5D 5S 10D JD QD", "run 0: AH 2H 3H 4H; run 1: 10D JD QD; set 2: 5D 5C 5S", 0},
      {"guess card counted once", "2C 5H 9S", "deadwood: 2C 5H 9S", 16, "KD", 26},
      {"guess card among melds", "3D 4D 5D 9C", "run 0: 3D 4D 5D; deadwood: 9C", 9, "AS", 10},
      {"empty hand", "", "", 0, "KD", 0},
  };
  for (const ArrangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<const Card*> hand = Hand(c.hand);
    const Arrangement arrangement = ArrangeHand(hand, StandardDeck());
    EXPECT_EQ(arrangement.deadwood, c.deadwood);

    // The stretches must hold every entry once, in order.
    const auto stretches = SplitSetAndRunGroup(arrangement.groups);
    std::vector<Group> flat;
    for (const auto& stretch : stretches) flat.insert(flat.end(), stretch.begin(), stretch.end());
    EXPECT_EQ(flat, arrangement.groups);
    EXPECT_EQ(Render(stretches), c.expected);

    if (c.guess != nullptr) {
      std::vector<int32_t> deadWood;
      for (const Group& g : arrangement.groups) {
        if (g.CardGroup == CardGroup::DeadWood) deadWood.push_back(g.ID);
      }
      // at() throws if the guess did not parse, where [] would read past the end.
      const int32_t guess = Ids(c.guess).at(0);
      deadWood.push_back(guess);
      EXPECT_EQ(CaculateDeadwoodPoint(deadWood, guess, hand, StandardDeck()), c.withGuess);
    }
  }
}

TEST(SplitSetAndRunGroup, StretchesOfEqualNumberAndKind) {
  using G = Group;
  const auto run = CardGroup::Run;
  const auto set = CardGroup::Set;
  const auto dead = CardGroup::DeadWood;
  // Same number but another kind starts a stretch; so does a repeat that is not adjacent.
  const std::vector<Group> groups = {G{0, run, 1},  G{0, run, 5},   G{0, set, 9},  G{1, set, 10},
                                     G{0, run, 13}, G{-1, dead, 2}, G{-1, dead, 3}};
  // Seven entries give five stretches: the third changes only the kind, the fourth only the
  // number, and the fifth returns to run 0 without joining the first stretch.
  const auto stretches = SplitSetAndRunGroup(groups);
  const std::vector<std::vector<Group>> expected = {
      {G{0, run, 1}, G{0, run, 5}}, {G{0, set, 9}}, {G{1, set, 10}}, {G{0, run, 13}}, {G{-1, dead, 2}, G{-1, dead, 3}}};
  EXPECT_EQ(stretches, expected);
  // No entries means no stretches, not one empty stretch.
  EXPECT_TRUE(SplitSetAndRunGroup({}).empty());
}

// The threshold is the shortest meld a finder accepts, so 2 also finds pairs and two-card
// sequences. The order says which finder sees the full matrix first.
struct FinderCase {
  const char* name;
  const char* cards;
  MeldOrder order;
  int threshold;
  const char* runs;  // melds separated by " | "
  const char* sets;
  const char* deadwood;
};

TEST(MeldFinders, FindAndConsume) {
  const auto R = MeldOrder::RunsFirst;
  const auto S = MeldOrder::SetsFirst;
  // The same three cards show why order matters: from 5D 6D 6H, sets first takes both sixes and
  // leaves 5D, while runs first takes 5D 6D and leaves 6H.
  const FinderCase cases[] = {
      {"sequence and loose card", "2C 3D 4D", S, 2, "3D 4D", "", "2C"},
      {"pair and loose card", "9H 9S KC", S, 2, "", "9H 9S", "KC"},
      {"one sequence, three loose", "AS 2H 3H 5C 6D", S, 2, "2H 3H", "", "AS 5C 6D"},
      {"nothing near", "2C 5H 9S JD", S, 2, "", "", "2C 5H 9S JD"},
      {"sequence and pair", "5D 6D 9H 9S", S, 2, "5D 6D", "9H 9S", ""},
      {"pair taken before the sequence", "5D 6D 6H", S, 2, "", "6H 6D", "5D"},
      {"sequence taken before the pair", "5D 6D 6H", R, 2, "5D 6D", "", "6H"},
      {"sequences by suit, then rank", "QS KS 4H 5H 6H 8H 9H", S, 2, "4H 5H 6H | 8H 9H | QS KS", "", ""},
      {"two-card pieces are not melds at 3", "5D 6D 9H 9S", S, 3, "", "", "5D 6D 9H 9S"},
      {"sets by rank, suits in order", "KS KH 2S 2D 2C 7C", R, 3, "", "2D 2C 2S", "7C KH KS"},
      {"run across a gap is two", "AH 2H 3H 5H 6H 7H", R, 3, "AH 2H 3H | 5H 6H 7H", "", ""},
      {"a short piece at the king stays", "JH QH KH 3S", R, 4, "", "", "3S JH QH KH"},
  };
  for (const FinderCase& c : cases) {
    SCOPED_TRACE(c.name);
    CardMatrix matrix = BuildMatrix(Hand(c.cards));
    MeldList runs, sets;
    // The second finder sees only what the first left behind, so these calls cannot be swapped or
    // given separate matrices.
    if (c.order == MeldOrder::RunsFirst) {
      runs = GetRuns(matrix, c.threshold);
      sets = GetSet(matrix, c.threshold);
    } else {
      sets = GetSet(matrix, c.threshold);
      runs = GetRuns(matrix, c.threshold);
    }
    const DeadWood deadWood = GetDeadWood(matrix);
    EXPECT_EQ(Melds(runs), c.runs);
    EXPECT_EQ(Melds(sets), c.sets);
    EXPECT_EQ(Cards(deadWood), c.deadwood);
    // Melded cards are gone from the matrix; the rest stays where it was.
    CardMatrix rest{};
    // IDs start at 1, so the deck index is one less.
    for (const int32_t id : deadWood) AddCardToMatrix(rest, StandardDeck()[static_cast<size_t>(id) - 1]);
    EXPECT_EQ(matrix, rest);
  }
}

// The finders keep their results in fixed storage: the largest results a matrix can
// give must fit. A full deck is thirteen sets of four; every other rank of every
// suit at threshold 1 is seven runs a suit.
TEST(MeldFinders, HoldTheLargestResults) {
  std::vector<const Card*> deck;
  for (const Card& card : StandardDeck()) deck.push_back(&card);
  CardMatrix matrix = BuildMatrix(deck);
  const MeldList sets = GetSet(matrix, 3);
  ASSERT_EQ(sets.size(), 13u);
  EXPECT_EQ(Cards(*sets.begin()), "AH AD AC AS");
  EXPECT_EQ(Cards(sets.back()), "KH KD KC KS");
  // Threshold 1 would accept a single card, so an empty result proves the sets took the whole
  // deck.
  EXPECT_TRUE(GetRuns(matrix, 1).empty());
  EXPECT_TRUE(GetDeadWood(matrix).empty());

  // Rank values run from 0 for the ace to 12 for the king, so the even ones are A 3 5 7 9 J K. No
  // two are neighbours, which makes each card a run of its own: 7 ranks in 4 suits, 28 runs.
  std::vector<const Card*> everyOther;
  for (const Card& card : StandardDeck())
    if (static_cast<int>(card.Rank()) % 2 == 0) everyOther.push_back(&card);
  matrix = BuildMatrix(everyOther);
  const MeldList runs = GetRuns(matrix, 1);
  ASSERT_EQ(runs.size(), 28u);
  EXPECT_EQ(Cards(*runs.begin()), "AH");
  EXPECT_EQ(Cards(runs.back()), "KS");
  EXPECT_EQ(matrix, CardMatrix{});
}

TEST(MeldFinders, MatrixLeavesOutCardsOffTheBoard) {
  // The rank has to be forced afterwards: 13 is one past the king, so the card has no column and
  // must be dropped. Only the ace of hearts, ID 1, is left in the matrix.
  Card odd(25, CardSuit::Heart, CardRank::Seven);
  odd.SetRank(static_cast<CardRank>(13));
  const Card* hand[] = {&odd, &StandardDeck()[0]};
  CardMatrix expected{};
  expected[0][0] = 1;
  EXPECT_EQ(BuildMatrix(hand), expected);
}

// Hand-made cards (only tests make them) sit at their suit and rank: a renumbered
// card melds there and counts its own value; a negative ID fills its slot for a run
// but never forms a set or counts as deadwood.
TEST(MeldFinders, HandMadeCardsSitAtTheirSuitAndRank) {
  Card renumbered(60, CardSuit::Heart, CardRank::Four);  // a fourth heart, ID 60
  Card negative(-3, CardSuit::Diamond, CardRank::Five);  // occupies 5D
  Card offBoard(25, CardSuit::Heart, CardRank::Seven);
  offBoard.SetRank(static_cast<CardRank>(13));

  std::vector<const Card*> hand = Hand("AH 2H 3H 3D 4D 9S");
  hand.push_back(&renumbered);
  Arrangement arrangement = ArrangeHand(hand, StandardDeck());
  // An ID with no card in the standard deck prints as "?". Here it is the hand-made 4H closing the
  // run, which leaves 3 + 4 + 9 = 16.
  EXPECT_EQ(Render(SplitSetAndRunGroup(arrangement.groups)), "run 0: AH 2H 3H ?; deadwood: 3D 4D 9S");
  EXPECT_EQ(arrangement.deadwood, 16);

  hand = Hand("3D 4D 6D 9S");
  hand.push_back(&negative);
  hand.push_back(&offBoard);
  arrangement = ArrangeHand(hand, StandardDeck());
  // The negative card bridges 4D and 6D; without it there would be no run. The off-board card
  // appears nowhere and adds no points.
  EXPECT_EQ(Render(SplitSetAndRunGroup(arrangement.groups)), "run 0: 3D 4D ? 6D; deadwood: 9S");
  EXPECT_EQ(arrangement.deadwood, 9);
}

TEST(CaculateDeadwoodPoint, CountsHandCardsAndTheGuessOnly) {
  const auto id = [](const char* card) { return Ids(card).at(0); };
  // A hand card keeps its own value even when the deck's record says otherwise.
  Card changed(id("2H"), CardSuit::Heart, CardRank::Two);
  // The ID still names 2H, worth 2 in the deck, but the card now says king; the last row expects
  // 10, the value from the hand.
  changed.SetRank(CardRank::K);
  struct Case {
    const char* name;
    std::vector<const Card*> hand;
    std::vector<int32_t> deadWood;
    int guess;
    int points;
  };
  // An ID counts if the hand holds it or if it is the guess, and once if both are true. KD is
  // therefore ignored in the second row (2 + 9 = 11) and counted in the third (21). ID 53 lies
  // past the 52-card deck and adds nothing, and an empty hand gives 0 even with a guess.
  const Case cases[] = {
      {"hand cards", Hand("2C 9S KD"), Ids("2C 9S KD"), -1, 21},
      {"ID outside the hand and not the guess", Hand("2C 9S"), Ids("2C 9S KD"), -1, 11},
      {"guess outside the hand", Hand("2C 9S"), Ids("2C 9S KD"), id("KD"), 21},
      {"guess held by the hand", Hand("2C 9S"), Ids("2C 9S"), id("9S"), 11},
      {"guess that names no card", Hand("2C"), {id("2C"), 53}, 53, 2},
      {"empty hand", {}, Ids("2C KD"), id("KD"), 0},
      {"empty list", Hand("2C"), {}, -1, 0},
      {"hand's own value", {&changed}, {id("2H")}, -1, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CaculateDeadwoodPoint(c.deadWood, c.guess, c.hand, StandardDeck()), c.points) << c.name;
  }
}

TEST(ArrangeCommand, PrintsDisplayOrder) {
  struct Case {
    const char* input;
    const char* out;
  };
  // Spaces, commas, tabs and newlines all separate cards, and lower case or UTF-8 suit symbols are
  // accepted. A C++ hex escape swallows any hex digits that follow it, so in a new row do not put
  // one directly behind a symbol.
  const Case cases[] = {
      {"7H 7D 7C 7S 8H 9H 5S 6S QD KC",
       "7H run 0\n8H run 0\n9H run 0\n5S run 1\n6S run 1\n7S run 1\n"
       "7D deadwood -1\n7C deadwood -1\nQD deadwood -1\nKC deadwood -1\ndeadwood 34\n"},
      {"10s, 10h,10d", "10H set 0\n10D set 0\n10S set 0\ndeadwood 0\n"},
      {"  K\xE2\x99\xA3\tQ\xE2\x99\xA6\na\xE2\x99\xA0 ",
       "AS deadwood -1\nQD deadwood -1\nKC deadwood -1\ndeadwood 21\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(RunArrangeCommand(c.input, out, err), 0) << c.input;
    EXPECT_EQ(out.str(), c.out) << c.input;
    EXPECT_EQ(err.str(), "") << c.input;
  }
}

TEST(ArrangeCommand, RejectsBadHands) {
  struct Case {
    const char* input;
    std::vector<std::string> mentions;
  };
  // Duplicates are matched by card, not spelling: "7h" after "7H" is refused and the message
  // quotes both. Text made only of separators counts as no cards.
  const Case cases[] = {
      {"7H 7X 8H", {"unknown card", "\"7X\""}},
      {"7H 11H", {"unknown card", "\"11H\""}},
      {"7H 10", {"unknown card", "\"10\""}},
      {"7H 8H 7h", {"given twice", "\"7h\"", "\"7H\""}},
      {"7H 8H 8H", {"given twice", "\"8H\""}},
      {"", {"no cards"}},
      {" , \t", {"no cards"}},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    // A refused hand returns 2 and writes to the error stream alone, so no partial arrangement
    // reaches the output.
    EXPECT_EQ(RunArrangeCommand(c.input, out, err), 2) << c.input;
    EXPECT_EQ(out.str(), "") << c.input;
    for (const std::string& word : c.mentions) {
      EXPECT_NE(err.str().find(word), std::string::npos) << c.input << " -> " << err.str();
    }
  }
}

}  // namespace
