/*
 * Fixes the integer values of the game's enumerations and gives each one a ToString overload. Suit
 * and rank values also serve as table indexes and enter the card ID arithmetic, so their order
 * matters beyond storage. The overloads share one shape: a switch without a default, then a
 * fallback return, so a new enumerator needs its own case or it prints as "?".
 */
#pragma once

#include <cstdint>

// Enumerations shared across the game. The integer values are stored in saved
// records and compared as integers, so they must never be renumbered.

enum class CardSuit : int32_t { Heart = 0, Diamond = 1, Club = 2, Spade = 3 };

// The ace is low.
enum class CardRank : int32_t {
  // The value is the printed number less one: Seven is 6, so the seven of clubs has ID 6 * 4 + 2 +
  // 1 = 27.
  A = 0,
  Two = 1,
  Three = 2,
  Four = 3,
  Five = 4,
  Six = 5,
  Seven = 6,
  Eight = 7,
  Nine = 8,
  // From this value up ValueOfRank gives 10 points, so J, Q and K count the same as the ten.
  Ten = 9,
  J = 10,
  Q = 11,
  K = 12
};

// The numbering is the reverse of StockType, where FaceDown is 0, so a cast between the two would
// swap the meaning.
enum class CardStatus : int32_t { FaceUp = 0, FaceDown = 1 };

// DeadWood is the default kind of a Group and goes with GroupID -1; runs and sets carry numbers
// from 0 up.
enum class CardGroup : int32_t { DeadWood = 0, Run = 1, Set = 2 };

// Zero is Prepare, so a value-initialised GameState starts there.
enum class GameState : int32_t {
  Prepare = 0,
  SplitCard = 1,
  Playing = 2,
  Knocking = 3,
  LayOff = 4,
  EndRound = 5,
  OutOfCard = 6,
  Quit = 7
};

// Whose turn it is, and also a player's identity; Prepare means nobody.
enum class PlayTurn : int32_t { Prepare = 0, Player1 = 1, Player2 = 2 };

enum class PlayerState : int32_t { Idle = 0, Drawing = 1, Discarding = 2 };

enum class StockType : int32_t { FaceDown = 0, FaceUp = 1 };

// Not interchangeable by value with PlayerHUDStatus, which has an extra first member.
enum class WinType : int32_t { Knock = 0, UnderCut = 1, GoGin = 2, BigGin = 3, Draw = 4 };

// Pass takes 0 and shifts the rest by one against WinType: Knock is 0 there and 1 here, BigGin 3
// there and 4 here. Convert by name, not by cast.
enum class PlayerHUDStatus : int32_t { Pass = 0, Knock = 1, UnderCut = 2, GoGin = 3, BigGin = 4, Tie = 5 };

// Values rise from Easy to Expert, so two levels can be compared with < and >.
enum class AiDifficult : int32_t { Easy = 0, Normal = 1, Hard = 2, Expert = 3 };

// Member names, for logs and test messages. Values outside an enumeration give "?".

constexpr const char* ToString(CardSuit v) {
  // Leaving out a default lets a compiler that checks switch coverage report an enumerator without
  // a case.
  switch (v) {
    case CardSuit::Heart:
      return "Heart";
    case CardSuit::Diamond:
      return "Diamond";
    case CardSuit::Club:
      return "Club";
    case CardSuit::Spade:
      return "Spade";
  }
  // Reachable because the underlying type is fixed: casting any int32_t, such as 7, to CardSuit is
  // well defined even when no member has that value.
  return "?";
}

// Number ranks come out as words, so a ten is "Ten" here but "10" in FormatCard. This text cannot
// be fed back to ParseCardId in general.
constexpr const char* ToString(CardRank v) {
  switch (v) {
    case CardRank::A:
      return "A";
    case CardRank::Two:
      return "Two";
    case CardRank::Three:
      return "Three";
    case CardRank::Four:
      return "Four";
    case CardRank::Five:
      return "Five";
    case CardRank::Six:
      return "Six";
    case CardRank::Seven:
      return "Seven";
    case CardRank::Eight:
      return "Eight";
    case CardRank::Nine:
      return "Nine";
    case CardRank::Ten:
      return "Ten";
    case CardRank::J:
      return "J";
    case CardRank::Q:
      return "Q";
    case CardRank::K:
      return "K";
  }
  return "?";
}

constexpr const char* ToString(CardStatus v) {
  switch (v) {
    case CardStatus::FaceUp:
      return "FaceUp";
    case CardStatus::FaceDown:
      return "FaceDown";
  }
  return "?";
}

// Spelled as the members are; the arranging command prints its own lower-case names instead.
constexpr const char* ToString(CardGroup v) {
  switch (v) {
    case CardGroup::DeadWood:
      return "DeadWood";
    case CardGroup::Run:
      return "Run";
    case CardGroup::Set:
      return "Set";
  }
  return "?";
}

constexpr const char* ToString(GameState v) {
  switch (v) {
    case GameState::Prepare:
      return "Prepare";
    case GameState::SplitCard:
      return "SplitCard";
    case GameState::Playing:
      return "Playing";
    case GameState::Knocking:
      return "Knocking";
    case GameState::LayOff:
      return "LayOff";
    case GameState::EndRound:
      return "EndRound";
    case GameState::OutOfCard:
      return "OutOfCard";
    case GameState::Quit:
      return "Quit";
  }
  return "?";
}

// The nobody value prints as "Prepare", the same text as GameState::Prepare, so a log line needs
// to say which of the two it shows.
constexpr const char* ToString(PlayTurn v) {
  switch (v) {
    case PlayTurn::Prepare:
      return "Prepare";
    case PlayTurn::Player1:
      return "Player1";
    case PlayTurn::Player2:
      return "Player2";
  }
  return "?";
}

constexpr const char* ToString(PlayerState v) {
  switch (v) {
    case PlayerState::Idle:
      return "Idle";
    case PlayerState::Drawing:
      return "Drawing";
    case PlayerState::Discarding:
      return "Discarding";
  }
  return "?";
}

constexpr const char* ToString(StockType v) {
  switch (v) {
    case StockType::FaceDown:
      return "FaceDown";
    case StockType::FaceUp:
      return "FaceUp";
  }
  return "?";
}

constexpr const char* ToString(WinType v) {
  switch (v) {
    case WinType::Knock:
      return "Knock";
    case WinType::UnderCut:
      return "UnderCut";
    case WinType::GoGin:
      return "GoGin";
    case WinType::BigGin:
      return "BigGin";
    case WinType::Draw:
      return "Draw";
  }
  return "?";
}

constexpr const char* ToString(PlayerHUDStatus v) {
  switch (v) {
    case PlayerHUDStatus::Pass:
      return "Pass";
    case PlayerHUDStatus::Knock:
      return "Knock";
    case PlayerHUDStatus::UnderCut:
      return "UnderCut";
    case PlayerHUDStatus::GoGin:
      return "GoGin";
    case PlayerHUDStatus::BigGin:
      return "BigGin";
    case PlayerHUDStatus::Tie:
      return "Tie";
  }
  return "?";
}

constexpr const char* ToString(AiDifficult v) {
  switch (v) {
    case AiDifficult::Easy:
      return "Easy";
    case AiDifficult::Normal:
      return "Normal";
    case AiDifficult::Hard:
      return "Hard";
    case AiDifficult::Expert:
      return "Expert";
  }
  return "?";
}
