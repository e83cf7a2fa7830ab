#pragma once

// Every wait and animation time of the game, in seconds of game time unless
// named otherwise. Each keeps the type its users had always passed (a double
// wait or a float tween length), so naming it changes no computed value.

// ---------- the round ----------
// From a new round's fresh stock to the first dealt card.
constexpr double kDealStartSeconds = 1.0;
// Between two dealt cards, and from the twentieth to the turned-up card.
constexpr double kDealCardSeconds = 0.1;
// From a gin or big gin that has no discard to land to the round's LayOff.
constexpr double kGinLayOffSeconds = 1.0;
// From LayOff (the result recorded) to the flight of the loser's score label.
constexpr double kScoreAnimDelaySeconds = 2.0;
// From the end of the score animation to EndRound and the score board.
constexpr double kScoreToEndRoundSeconds = 3.0;
// From a drawn round (the stock run out) to EndRound and the score board.
constexpr double kDrawToEndRoundSeconds = 4.0;

// ---------- the computer ----------
// The computer's pause before each draw or discard it makes.
constexpr double kComputerStepSeconds = 0.25;
// A replayed move waits as long after its seat is ready as the computer's step.
constexpr double kReplayStepSeconds = kComputerStepSeconds;

// ---------- the table ----------
// A card's flight to its slot, pile or hand.
constexpr float kCardFlightSeconds = 0.35f;

// ---------- the table's HUD ----------
// A status badge's fade in, and again its fade out.
constexpr float kBadgeFadeSeconds = 0.5f;
// How long a pass badge stays up between its fades.
constexpr float kPassHoldSeconds = 0.1f;
// How long a knock, undercut, gin, big gin or tie badge stays up between its fades.
constexpr float kDeclarationHoldSeconds = 5.0f;
// A score label's growth from nothing to full size.
constexpr float kScorePopSeconds = 0.5f;
// A score label's flight to the winner's side.
constexpr float kScoreFlightSeconds = 1.0f;
// The bonus label's fade in, and again its fade out.
constexpr float kBonusFadeSeconds = 0.2f;
// How long the bonus label stays up between its fades.
constexpr float kBonusHoldSeconds = 2.0f;
// The pause before the match winner's panel grows on the last round's score board.
constexpr double kWinPanelDelaySeconds = 2.0;
// The match winner's panel growing to full size.
constexpr float kWinPanelGrowSeconds = 0.5f;
// The black screen between table and menu fading in, and again fading out.
constexpr float kBlackFadeSeconds = 0.5f;
// Use of the game before the rating popup opens on the main menu (unless configured).
constexpr float kRatingPopupSeconds = 600;

// ---------- adverts and services ----------
// From start-up to the first moment an interstitial advert may show (unless configured).
constexpr float kFirstAdvertSeconds = 20;
// The least time between two interstitial adverts until the remote value arrives.
constexpr float kAdvertIntervalSeconds = 120;
// Between two reads of the local push inbox.
constexpr float kPushInboxPollSeconds = 1;

// ---------- the screen opener (screenshots and demonstrations) ----------
// The clock's speed-up while the computer plays the user's seat to a chosen screen.
constexpr float kOpenerTimeScale = 20;
// From the round end's LayOff to the held picture of the score animation (label in flight).
constexpr double kOpenerScoreShotSeconds = 2.35;
// The clock's near standstill that holds that picture whatever frame it is taken at.
constexpr float kOpenerHeldTimeScale = 1e-6f;
