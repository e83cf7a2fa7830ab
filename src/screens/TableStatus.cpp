/*
 * Puts the state of a gin rummy table into short English sentences, from the dealing to the scored
 * result. ReadTableView gathers what the wording needs from the live game into a TableView,
 * including the offer worked out by ReadDeclarationOffer, and StatusSentence picks a builder by
 * state and turn. The view's moves are a span over the game's own list, so a view has to be used
 * before that list changes. RoundResultCaption works separately, from a stored round record.
 */
#include "screens/TableStatus.h"

#include "cards/CardNotation.h"
#include "cards/Player.h"
#include "round/GameManger.h"

namespace {
std::string CardText(int32_t id) { return FormatCardSymbol(id); }

// The computer's moves since the user's last one, in words ("Computer took your
// 8♥ and discarded 4♣"); empty when the user moved last.
std::string ComputerMoves(std::span<const PublicMove> moves) {
  // Steps back over the computer's run at the end of the list: with a user discard, a computer
  // take and a computer discard, first goes from 3 to 1. An empty list leaves it at 0, which is
  // also moves.size().
  size_t first = moves.size();
  while (first > 0 && moves[first - 1].seat == PlayTurn::Player2) --first;
  if (first == moves.size()) return "";
  std::string taken;
  std::string thrown;
  // A later draw or pass overwrites taken, so a pass followed by a stock draw in the same run
  // reads as the draw alone.
  for (size_t i = first; i < moves.size(); ++i) {
    const PublicMove& m = moves[i];
    switch (m.kind) {
      // A take after the user's pass, or one that opens the list, reads "took the". The i > 0 test
      // has to come first, because an opening move has no entry before it.
      case PublicMove::Kind::Upcard: {
        // "your" card only when the user's discard is what it took.
        const bool yours = i > 0 && moves[i - 1].seat == PlayTurn::Player1 &&
                           moves[i - 1].kind == PublicMove::Kind::Discard && moves[i - 1].cardId == m.cardId;
        taken = (yours ? "took your " : "took the ") + CardText(m.cardId);
        break;
      }
      case PublicMove::Kind::Stock:
        taken = "drew from the stock";
        break;
      case PublicMove::Kind::Pass:
        taken = "passed";
        break;
      case PublicMove::Kind::Discard:
        thrown = "discarded " + CardText(m.cardId);
        break;
    }
  }
  std::string text = "Computer ";
  if (!taken.empty()) text += taken;
  if (!taken.empty() && !thrown.empty()) text += " and ";
  text += thrown;
  return text;
}

// The user's last move when it was the last move of all.
const PublicMove* UserLastMove(std::span<const PublicMove> moves) {
  if (moves.empty() || moves.back().seat != PlayTurn::Player1) return nullptr;
  return &moves.back();
}

std::string DrawPrompt(const TableView& view) {
  std::string text = "Your turn: ";
  if (view.offer.kind == DeclarationOffer::Kind::Gin) text += "declare GIN, or ";
  // Needs both: with no upcard, canPass alone falls through to the stock prompt. After the gin
  // prefix this reads "declare GIN, or take the 7♠ or pass".
  if (view.canPass && view.upcard) return text + "take the " + CardText(view.upcard) + " or pass";
  if (!view.upcard) return text + "draw from the stock";
  return text + "draw from the stock or take the " + CardText(view.upcard);
}

std::string DiscardPrompt(const DeclarationOffer& offer) {
  switch (offer.kind) {
    case DeclarationOffer::Kind::Knock:
      return "Discard a card, or KNOCK with the " + CardText(offer.throwCard) + " (" +
             std::to_string(offer.deadwoodAfter) + " left)";
    case DeclarationOffer::Kind::Gin:
      return "Discard a card, or declare GIN with the " + CardText(offer.throwCard);
    case DeclarationOffer::Kind::BigGin:
      return "All eleven cards meld: declare BIG GIN, or discard a card";
    case DeclarationOffer::Kind::None:
      break;
  }
  return "Discard a card";
}

std::string UserTurn(const TableView& view) {
  switch (view.userStep) {
    case PlayerState::Drawing: {
      // The step alone is not enough: without exactly ten cards in hand the line stays blank
      // instead of asking for a draw. The discard step asks for eleven in the same way.
      if (view.userCards != 10) return "";
      const std::string before = ComputerMoves(view.moves);
      return before.empty() ? DrawPrompt(view) : before + ". " + DrawPrompt(view);
    }
    case PlayerState::Discarding:
      return view.userCards == 11 ? DiscardPrompt(view.offer) : "";
    case PlayerState::Idle:
      break;
  }
  // Between the steps: the drawn card is on its way into the hand, or the thrown one to the pile.
  if (const PublicMove* m = UserLastMove(view.moves)) {
    if (m->kind == PublicMove::Kind::Upcard) return "You took the " + CardText(m->cardId);
    if (m->kind == PublicMove::Kind::Stock) return "You drew from the stock";
    if (m->kind == PublicMove::Kind::Discard) return "You discarded " + CardText(m->cardId);
  }
  return "";
}

std::string ComputerTurn(const TableView& view) {
  // A non-empty text means the list ends in a computer move, so back() below has an entry to read.
  // A take gives "Computer took your 8♥"; once a discard follows, the line returns to thinking.
  const std::string moves = ComputerMoves(view.moves);
  // Only a draw so far: the discard is still being thought about.
  if (moves.empty() || view.moves.back().kind == PublicMove::Kind::Discard) return "Computer is thinking\u2026";
  return moves;
}
}  // namespace

std::string StatusSentence(const TableView& view) {
  switch (view.state) {
    case GameState::Prepare:
    case GameState::SplitCard:
      return "Dealing\u2026";
    case GameState::Playing:
      // With the computer in the user's seat the "you" wording would be wrong, so the line stays
      // blank.
      if (!view.userSeatIsHuman) return "";
      if (view.turn == PlayTurn::Player1) return UserTurn(view);
      if (view.turn == PlayTurn::Player2) return ComputerTurn(view);
      return "";
    case GameState::Knocking:
      if (view.declarer == PlayTurn::Player1) return view.declarerGin ? "You go gin" : "You knock";
      if (view.declarer == PlayTurn::Player2) return view.declarerGin ? "Computer goes gin" : "Computer knocks";
      return "";
    case GameState::LayOff:
    case GameState::EndRound:
    case GameState::OutOfCard:
    case GameState::Quit:
      break;
  }
  return "";
}

DeclarationOffer ReadDeclarationOffer(const GameManger& gm) {
  DeclarationOffer offer;
  const Player* p = gm.Player_1;
  if (!p || p->AI || gm.CurrentState() != GameState::Playing || gm.CurrentTurn() != PlayTurn::Player1) return offer;
  const size_t n = p->Cards.size();
  const int d = p->DeadwoodPoint();
  // Ten melded cards before the draw are a gin that throws nothing, so throwCard stays 0.
  if (p->State() == PlayerState::Drawing && n == 10 && d == 0) {
    offer.kind = DeclarationOffer::Kind::Gin;
    return offer;
  }
  if (p->State() != PlayerState::Discarding || n != 11) return offer;
  if (d == 0) {
    offer.kind = DeclarationOffer::Kind::BigGin;
    return offer;
  }
  const ::Card* last = p->LastCard();
  // d is taken over the eleven-card hand, so the subtraction gives what remains after the throw;
  // it relies on the last card being counted in d. With a last card of 10, d 17 leaves 7, a knock;
  // d 21 leaves 11 and no offer; d 10 leaves 0, a gin.
  if (!last || d - last->CardValue() > 10) return offer;
  offer.kind = d == last->CardValue() ? DeclarationOffer::Kind::Gin : DeclarationOffer::Kind::Knock;
  offer.throwCard = last->ID;
  offer.deadwoodAfter = d - last->CardValue();
  return offer;
}

TableView ReadTableView(const GameManger& gm) {
  TableView view;
  view.state = gm.CurrentState();
  view.turn = gm.CurrentTurn();
  if (const Player* p = gm.Player_1) {
    view.userSeatIsHuman = !p->AI;
    view.userStep = p->State();
    view.userCards = p->Cards.size();
  }
  view.upcard = gm.faceUpCards.empty() ? 0 : gm.faceUpCards.back()->ID;
  view.canPass = gm.CanPass();
  view.offer = ReadDeclarationOffer(gm);
  if (const Player* k = gm.PlayerCallKnock) {
    view.declarer = k->PlayerName;
    // At Knocking the thrown card may still be in the hand: the declaration is a
    // gin when the deadwood without it is nothing.
    int left = k->DeadwoodPoint();
    // Deadwood 15 with a last card of 10 leaves 5, no gin. A big gin starts at 0, so the
    // subtraction can go below zero, which is why the test below is <= 0.
    if (k->Cards.size() == 11)
      if (const ::Card* last = k->LastCard()) left -= last->CardValue();
    view.declarerGin = left <= 0;
  }
  view.moves = gm.publicMoves;
  return view;
}

const char* EndingName(WinType type) {
  switch (type) {
    case WinType::Knock:
      return "KNOCK";
    case WinType::UnderCut:
      return "UNDERCUT";
    case WinType::GoGin:
      return "GIN";
    case WinType::BigGin:
      return "BIG GIN";
    case WinType::Draw:
      return "DRAW";
  }
  return "";
}

RoundCaption RoundResultCaption(const RoundWin& round, int defenderDeadwood, std::span<const int32_t> laidOff) {
  RoundCaption caption;
  const bool userWon = round.PlayerWin == PlayTurn::Player1;
  const std::string scores = userWon ? "you score " : "Computer scores ";
  const int points = round.WinDeadwood + round.Bonus;
  const int d = defenderDeadwood;
  switch (round.Type) {
    case WinType::Knock: {
      // For a knock WinDeadwood is the difference between the two counts, so the knocker's own is
      // worked back from the defender's: 18 - 11 = 7.
      const int k = d - round.WinDeadwood;
      caption.headline = userWon ? "You knock: " + std::to_string(k) + " against Computer's " + std::to_string(d)
                                 : "Computer knocks: " + std::to_string(k) + " against your " + std::to_string(d);
      caption.headline += " \u2014 " + scores + std::to_string(points);
      break;
    }
    case WinType::UnderCut: {
      // The winner is the defender; the knocker held k = d + WinDeadwood.
      const int k = d + round.WinDeadwood;
      // With d 5 and WinDeadwood 3 the knocker held 8. As the winner defended, userWon here means
      // the computer knocked.
      caption.headline =
          userWon ? "Undercut! Computer knocked with " + std::to_string(k) + " against your " + std::to_string(d)
                  : "Undercut! You knocked with " + std::to_string(k) + " against Computer's " + std::to_string(d);
      caption.headline += " \u2014 " + scores + std::to_string(points);
      break;
    }
    case WinType::GoGin:
      // The bonus is shown by itself and again inside the total: Bonus 20 with WinDeadwood 15
      // reads "+20 bonus" and a score of 35.
      caption.headline = (userWon ? "You go gin: +" : "Computer goes gin: +") + std::to_string(round.Bonus) +
                         " bonus \u2014 " + scores + std::to_string(points);
      break;
    case WinType::BigGin:
      caption.headline = (userWon ? "You go big gin: +" : "Computer goes big gin: +") + std::to_string(round.Bonus) +
                         " bonus \u2014 " + scores + std::to_string(points);
      break;
    case WinType::Draw:
      caption.headline = "Draw: the stock ran out";
      return caption;
  }
  // Gins leave detail empty. A knock won by the computer gives true != false, and an undercut won
  // by the user false != true, so the user defended in both.
  if (round.Type == WinType::Knock || round.Type == WinType::UnderCut) {
    // The defender is the seat that did not knock.
    const bool userDefended = (round.Type == WinType::Knock) != userWon;
    if (laidOff.empty()) {
      caption.detail = userDefended ? "You laid off nothing" : "Computer laid off nothing";
    } else {
      caption.detail = userDefended ? "You laid off" : "Computer laid off";
      for (int32_t id : laidOff) caption.detail += " " + CardText(id);
    }
  }
  return caption;
}
