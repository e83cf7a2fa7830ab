#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cards/Enums.h"
#include "round/PublicMove.h"
#include "storage/Records.h"

class GameManger;

// What the user may declare at this moment, and what a declaration that
// throws a card would throw and leave.
struct DeclarationOffer {
  enum class Kind { None, Knock, Gin, BigGin };
  Kind kind = Kind::None;
  int32_t throwCard = 0;  // the card a knock or a gin at the discard step throws; 0 for none
  int deadwoodAfter = 0;  // the deadwood left once that card is thrown
};

// The table as the status line reads it: the round's state, whose step it is,
// the upcard and the public moves so far.
struct TableView {
  GameState state = GameState::Prepare;
  PlayTurn turn = PlayTurn::Prepare;
  bool userSeatIsHuman = true;  // false while the computer plays both seats
  PlayerState userStep = PlayerState::Idle;
  size_t userCards = 0;
  int32_t upcard = 0;  // top of the discard pile; 0 when empty
  bool canPass = false;
  DeclarationOffer offer;
  PlayTurn declarer = PlayTurn::Prepare;  // who knocked or went gin, once somebody did
  bool declarerGin = false;               // the declaration leaves no deadwood
  std::span<const PublicMove> moves;
};

// The one sentence the table shows about what happens now, from the view
// alone: "Your turn: draw from the stock or take the 7♠", "Discard a card",
// "Computer is thinking…". Empty once the round is being scored: the result
// caption speaks then.
std::string StatusSentence(const TableView& view);

// The view of the live table.
TableView ReadTableView(const GameManger& gm);

// The user's declaration at its current step, worked out as the seat's checks
// do (the KNOCK, GIN and BIG GIN buttons): a declaration at the discard step
// throws the arrangement's last card.
DeclarationOffer ReadDeclarationOffer(const GameManger& gm);

// A round's result in words, two lines: "Computer knocks: 7 against your 18 —
// Computer scores 11" and, after a knock, which cards the defender laid off.
struct RoundCaption {
  std::string headline;
  std::string detail;
};
// `defenderDeadwood` is the defender's count after laying off (the record keeps
// only the difference); `laidOff` the IDs of the cards the defender laid off.
RoundCaption RoundResultCaption(const RoundWin& round, int defenderDeadwood, std::span<const int32_t> laidOff);

// The board's short name of a round's ending: "KNOCK", "UNDERCUT", "GIN", "BIG GIN", "DRAW".
const char* EndingName(WinType type);
