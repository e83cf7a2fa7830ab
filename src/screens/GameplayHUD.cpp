/*
 * Keeps the texts, buttons, badges and card tints over the table in step with the round. Update
 * polls GameManger and runs a row of small updaters that compare with what is already shown before
 * they write. Other code pushes scores, badges and button states in through the public methods,
 * and button presses go back out to the current player or the game manager. The hint and the
 * declaration offer may tint the same card, so they share their saved colours, and
 * UpdateDeclarationOffer has to run after UpdateHint to put back a tint that the hint took away.
 */
#include "screens/GameplayHUD.h"

#include <charconv>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cards/Player.h"
#include "common/Durations.h"
#include "common/RunAfter.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "opponent/Hint.h"
#include "round/GameManger.h"
#include "screens/HUDManager.h"
#include "screens/TableStatus.h"
#include "services/AdNetworksManager.h"
#include "services/SoundManager.h"
#include "storage/DataManager.h"
#include "table/CardController.h"
#include "table/StockController.h"

namespace {
// Distance along x between an avatar and its player's card root, in world units: added for
// Player_2, subtracted for Player_1.
constexpr float kCardRootOffsetX = 1.8f;
// Canvas shapes at or above this width/height ratio use the wide back button
// (halfway between 4:3 and 16:9).
constexpr float kWideAspect = (16.0f / 9.0f + 4.0f / 3.0f) / 2;

// Writes `format` into `out` with "{0}", "{1}", ... replaced by the numbers in
// order. The HUD rewrites these texts on every arrangement: the result is built
// on the stack, and an unchanged text is left alone.
void FormatIndexed(std::string& out, std::string_view format, std::initializer_list<int> args) {
  // A placeholder takes at least three characters and its number at most
  // kNumberChars, so the result is never longer than four times the format.
  constexpr size_t kNumberChars = 11;
  char stack[96];
  std::string heap;
  char* text = stack;
  // Formats longer than 24 bytes go to the heap. "DEADWOOD: {0} AFTER KNOCK" has 25, so 25 * 4 =
  // 100 exceeds the 96 of the stack buffer; the GIN form has 23, needs 92 and stays on the stack.
  if (format.size() * 4 > sizeof stack) {
    heap.resize(format.size() * 4);
    text = heap.data();
  }
  size_t length = 0;
  for (size_t i = 0; i < format.size();) {
    // A brace pair is replaced only if it holds nothing but a decimal index below the argument
    // count. Otherwise the brace is copied as plain text and the scan moves on by one character,
    // so "{x}", or "{5}" with a single number, comes out unchanged.
    const size_t close = format[i] == '{' ? format.find('}', i) : std::string_view::npos;
    size_t index = 0;
    if (close != std::string_view::npos && close > i + 1) {
      const auto [end, err] = std::from_chars(format.data() + i + 1, format.data() + close, index);
      if (err == std::errc() && end == format.data() + close && index < args.size()) {
        const auto r = std::to_chars(text + length, text + length + kNumberChars, *(args.begin() + index));
        length = static_cast<size_t>(r.ptr - text);
        i = close + 1;
        continue;
      }
    }
    text[length++] = format[i++];
  }
  const std::string_view result(text, length);
  if (out != result) out.assign(result);
}

bool IsSeat(PlayTurn player) { return player == PlayTurn::Player1 || player == PlayTurn::Player2; }

void ShowObject(Button* button, bool value) {
  if (button) button->gameObject->SetActive(value);
}

void PlayClick() { SoundManager::Instance()->PlaySoundEffect(SoundItem::Click); }
}  // namespace

void GameplayHUD::Start() {
  ShowObject(BtnPlayer1Knock, false);
  ShowObject(BtnPlayer1Pass, false);
  ShowObject(BtnPlayer1Gin, false);
  ShowObject(BtnPlayer1BigGin, false);
  // Badges stay active and are hidden by alpha alone: fadeColor is white with alpha 0, and
  // PlayAnimPlayerStatus later fades the alpha up and down again.
  for (Image* badge : {Player1Gin, Player1BigGin, Player1Knock, Player1Pass, Player1Undercut, Player1Tie, Player2Gin,
                       Player2BigGin, Player2Knock, Player2Pass, Player2Undercut, Player2Tie})
    if (badge) badge->color = fadeColor;
  InitPosition();
  ShowBackButtonForAspect();
}

void GameplayHUD::Update() {
  ShowBackButtonForAspect();
  // Runs before UpdateDeclarationOffer on purpose: clearing a hint restores the card's older
  // colour, and the offer can then tint it again in the same update.
  UpdateHint();
  UpdateStatusLine();
  UpdateDeclarationOffer();
  UpdateComputerDeadwood();
  UpdateRoundResult();
}

void GameplayHUD::MarkDirty() {
  if (Scene* scene = gameObject->scene()) scene->dirty = true;
}

void GameplayHUD::UpdateStatusLine() {
  const GameManger* gm = GameManger::Instance();
  if (!gm) return;
  const TableView view = ReadTableView(*gm);
  // Holds what the sentence and the discard mark depend on. If StatusSentence starts to read
  // another part of the view, that part belongs in the key too, or the line would go stale. The
  // number of moves is included so that a new move counts as a change even when the other values
  // happen to match.
  const StatusKey key{view.state,
                      view.turn,
                      view.userStep,
                      view.userCards,
                      view.upcard,
                      view.canPass,
                      static_cast<int>(view.offer.kind),
                      view.offer.throwCard,
                      view.declarer,
                      view.declarerGin,
                      view.moves.size(),
                      view.userSeatIsHuman};
  // statusKey_ starts out empty, which never equals a key, so the first call with a game manager
  // always writes the line.
  if (statusKey_ == key) return;
  statusKey_ = key;
  if (TxtStatusLine) TxtStatusLine->text = StatusSentence(view);
  // The computer's discard stays marked until somebody moves again.
  const bool marked = view.state == GameState::Playing && !view.moves.empty() &&
                      view.moves.back().seat == PlayTurn::Player2 &&
                      view.moves.back().kind == PublicMove::Kind::Discard && view.upcard == view.moves.back().cardId;
  if (TxtDiscardMark && TxtDiscardMark->gameObject->activeSelf() != marked)
    TxtDiscardMark->gameObject->SetActive(marked);
  MarkDirty();
}

// Shows the outcome of a knock or gin before the user commits to it: tints the card that would be
// thrown and replaces the deadwood text. Both are undone when the offer or its button goes. The
// text part does not need a marked card, so it still appears when no controller is found for the
// card.
void GameplayHUD::UpdateDeclarationOffer() {
  const GameManger* gm = GameManger::Instance();
  if (!gm || !gm->Player_1) return;
  const DeclarationOffer offer = ReadDeclarationOffer(*gm);
  // Only while its button is up: the buttons are the offer the user sees.
  const bool knock =
      offer.kind == DeclarationOffer::Kind::Knock && BtnPlayer1Knock && BtnPlayer1Knock->gameObject->activeSelf();
  // A gin counts here only with a card to throw; one with throwCard 0 leaves the plain deadwood
  // text and marks nothing.
  const bool gin = offer.kind == DeclarationOffer::Kind::Gin && offer.throwCard && BtnPlayer1Gin &&
                   BtnPlayer1Gin->gameObject->activeSelf();
  SpriteRenderer* target = nullptr;
  if (knock || gin)
    if (CardController* c = gm->Player_1->GetCardControllerByID(offer.throwCard)) target = c->FaceUpRenderer;
  if (target != throwMark_) {
    // A hint on the same card keeps its own tint and learns the colour beneath.
    if (throwMark_) {
      // The hint's tint is still on this card, so painting it now would wipe the hint. The colour
      // from before both tints is handed to hintMarkColor_ instead, and ClearHint will restore
      // that one.
      if (throwMark_ == hintMark_)
        hintMarkColor_ = throwMarkColor_;
      else
        throwMark_->color = throwMarkColor_;
    }
    throwMark_ = target;
    if (target) {
      // On a hinted card the current colour is the hint's tint, not the card's own, so the
      // original is taken from hintMarkColor_. The tint itself waits until the hint has gone; the
      // branch below then applies it.
      throwMarkColor_ = target == hintMark_ ? hintMarkColor_ : target->color;
      if (target != hintMark_) target->color = ThrowMarkColor;
    }
    MarkDirty();
  } else if (throwMark_ && throwMark_ != hintMark_ && !(throwMark_->color == ThrowMarkColor)) {
    throwMark_->color = ThrowMarkColor;  // a hint on it has gone, with its tint
    MarkDirty();
  }
  if (knock || gin) {
    // Written again only when the offer changed, or the count was written over it.
    const int shown = knock ? offer.deadwoodAfter : -1 - offer.deadwoodAfter;
    // The shown value folds kind and count into one int: a knock leaving 3 is 3, a gin leaving 0
    // is -1 - 0 = -1. A knock leaving 0 stays 0, so the two kinds never compare equal.
    if (!deadwoodAfterShown_ || shown != deadwoodAfterValue_) {
      if (TxtDeadwoodPlayer_1) {
        std::string format = deadwoodAfterFormat;
        // Only the word is filled in here; "{0}" is left for FormatIndexed, which takes nothing
        // but numbers. The format must contain "{1}", since replace throws when find returns npos.
        format.replace(format.find("{1}"), 3, knock ? "KNOCK" : "GIN");
        FormatIndexed(TxtDeadwoodPlayer_1->text, format, {offer.deadwoodAfter});
      }
      deadwoodAfterValue_ = shown;
      MarkDirty();
    }
    deadwoodAfterShown_ = true;
  } else if (deadwoodAfterShown_) {
    // The offer has ended, so the player's present deadwood count takes the place of the forecast.
    deadwoodAfterShown_ = false;
    HudUpdateDeadwoodPointPlayer1(gm->Player_1->DeadwoodPoint());
    MarkDirty();
  }
}

// True from the preparation of a round through the knock, if the setting is on. In the states
// after that the count is shown, because the hands are being settled.
bool GameplayHUD::ComputerDeadwoodHidden() const {
  if (!HideComputerDeadwood) return false;
  const GameManger* gm = GameManger::Instance();
  if (!gm) return false;
  const GameState s = gm->CurrentState();
  return s == GameState::Prepare || s == GameState::SplitCard || s == GameState::Playing || s == GameState::Knocking;
}

void GameplayHUD::UpdateComputerDeadwood() {
  const bool hidden = ComputerDeadwoodHidden();
  if (hidden == computerDeadwoodHidden_) return;
  // Stored before the text is rewritten so that the work is done once per change.
  // HudUpdateDeadwoodPointPlayer2 asks ComputerDeadwoodHidden again and picks the mark or the
  // number itself.
  computerDeadwoodHidden_ = hidden;
  const GameManger* gm = GameManger::Instance();
  if (gm && gm->Player_2) HudUpdateDeadwoodPointPlayer2(gm->Player_2->DeadwoodPoint());
  MarkDirty();
}

void GameplayHUD::UpdateRoundResult() {
  const GameManger* gm = GameManger::Instance();
  if (!gm) return;
  const GameState s = gm->CurrentState();
  const bool ended = s == GameState::LayOff || s == GameState::OutOfCard || s == GameState::EndRound;
  // An ended state is not enough: the last entry of RoundWins may still belong to an earlier
  // round, so its ID has to match the current one before the caption is made.
  const bool recorded = ended && !gm->RoundWins.empty() && gm->RoundWins.back().RoundID == gm->RoundId();
  if (!recorded) {
    // captionRound_ doubles as the flag that a caption is up, so hiding it and removing the tints
    // happens once, not on every update between rounds.
    if (captionRound_ != 0) {
      captionRound_ = 0;
      if (ResultCaption) ResultCaption->SetActive(false);
      ClearLaidOffMarks();
      MarkDirty();
    }
    return;
  }
  // A pooled card that was handed back no longer shows the round's card.
  for (LaidOffMark& m : laidOffMarks_)
    if (m.card->Card() != m.data && m.card->FaceUpRenderer) {
      m.card->FaceUpRenderer->color = m.color;
      // With its data cleared, this entry is skipped by ClearLaidOffMarks, which would otherwise
      // paint an old colour on a controller that has moved on to another card.
      m.data = nullptr;
    }
  if (captionRound_ == gm->RoundSerial() + 1) return;
  // The serial is stored plus one so that 0 can mean no caption: round serial 0 is kept as 1,
  // serial 4 as 5.
  captionRound_ = gm->RoundSerial() + 1;
  const RoundWin& round = gm->RoundWins.back();
  const Player* knocker = gm->PlayerCallKnock;
  const Player* defender = knocker ? gm->GetOpponentPlayer(knocker) : nullptr;
  // Static, so that the reference laidOff below can bind to it without copying a list and stay
  // valid for the whole method.
  static const std::vector<int32_t> kNone;
  const auto laid = gm->LaidOffByRound.find(round.RoundID);
  const std::vector<int32_t>& laidOff = round.Type == WinType::Knock || round.Type == WinType::UnderCut
                                            ? (laid != gm->LaidOffByRound.end() ? laid->second : kNone)
                                            : kNone;
  const RoundCaption caption = RoundResultCaption(round, defender ? defender->DeadwoodPoint() : 0, laidOff);
  if (TxtResultHeadline) TxtResultHeadline->text = caption.headline;
  if (TxtResultDetail) TxtResultDetail->text = caption.detail;
  if (ResultCaption) ResultCaption->SetActive(true);
  // Old tints must come off before new ones go on. A card still tinted from before would have
  // LaidOffMarkColor saved as its own colour and would never get the real one back.
  ClearLaidOffMarks();
  // Laid-off cards are looked up with the knocker, whose melds they were added to. An ID without a
  // controller or a face renderer is passed over.
  if (knocker)
    for (int32_t id : laidOff)
      if (CardController* c = knocker->GetCardControllerByID(id); c && c->FaceUpRenderer) {
        laidOffMarks_.push_back({c, c->Card(), c->FaceUpRenderer->color});
        c->FaceUpRenderer->color = LaidOffMarkColor;
      }
  MarkDirty();
}

void GameplayHUD::ClearLaidOffMarks() {
  for (const LaidOffMark& m : laidOffMarks_)
    if (m.data && m.card->FaceUpRenderer) m.card->FaceUpRenderer->color = m.color;
  laidOffMarks_.clear();
}

bool GameplayHUD::UserCanTakeHint() const {
  const GameManger* gm = GameManger::Instance();
  if (!gm || gm->CurrentState() != GameState::Playing || !gm->Player_1 || gm->Player_1->AI) return false;
  if (gm->CurrentPlayerCanPlay() != gm->Player_1) return false;
  // The step counts once its cards are in hand: ten to draw, eleven to discard.
  const size_t cards = gm->Player_1->HandCards().size();
  const PlayerState step = gm->Player_1->State();
  return (step == PlayerState::Drawing && cards == 10) || (step == PlayerState::Discarding && cards == 11);
}

void GameplayHUD::UpdateHint() {
  const bool can = UserCanTakeHint();
  const GameManger* gm = GameManger::Instance();
  // The order of the tests matters: can is true only if UserCanTakeHint found both the game
  // manager and Player_1, so the state is read through them only then.
  if (TxtHint && !TxtHint->text.empty() && (!can || gm->Player_1->State() != hintStep_)) ClearHint();
  if (BtnHint && BtnHint->gameObject->activeSelf() != can) BtnHint->gameObject->SetActive(can);
  if (can && Input::GetKeyDown(KeyCode::H)) OnPressHint();  // ignored while the game is paused
}

void GameplayHUD::ClearHint() {
  if (TxtHint) TxtHint->text.clear();
  if (hintMark_) hintMark_->color = hintMarkColor_;
  hintMark_ = nullptr;
}

void GameplayHUD::OnPressHint() {
  const GameManger* gm = GameManger::Instance();
  if (!UserCanTakeHint() || gm->IsPauseGame()) return;
  PlayClick();
  // The previous hint goes first, so that hintMarkColor_ below is not read from a card still
  // wearing the hint's tint. It also leaves nothing on show when the new hint has no sentence.
  ClearHint();
  const Hint hint = HintForSeat(*gm, *gm->Player_1);
  if (hint.sentence.empty()) return;
  hintStep_ = gm->Player_1->State();
  if (TxtHint) TxtHint->text = hint.sentence;
  // The card is the upcard at the draw step, one of the hand's at the discard step.
  if (hintStep_ == PlayerState::Drawing && hint.cardId && gm->DiscardRoot)
    hintMark_ = gm->DiscardRoot->CardSpriteRenderer;
  for (CardController* c : gm->Player_1->Cards)
    if (hintStep_ == PlayerState::Discarding && c->Card() && c->Card()->ID == hint.cardId)
      hintMark_ = c->FaceUpRenderer;
  if (hintMark_) {
    // This may be ThrowMarkColor if an offer already marks the card; clearing the hint then brings
    // the offer's tint back.
    hintMarkColor_ = hintMark_->color;
    hintMark_->color = HintMarkColor;
  }
  DataManager* data = DataManager::Instance();
  // Without saved statistics the count starts from a default record. Presses that were refused or
  // gave no sentence have returned above and are not counted.
  StatisticsData stats = data->LoadStatisticsData().value_or(StatisticsData{});
  CountOneMore(stats.HintsUsed);
  data->SaveStatisticsData(stats);
}

void GameplayHUD::ShowBackButtonForAspect() {
  Scene* scene = gameObject->scene();
  if (!scene) return;
  // The canvas shape follows the window size alone: worked out again only when that changes.
  if (scene->input.screenWidth != aspectWidth_ || scene->input.screenHeight != aspectHeight_) {
    aspectWidth_ = scene->input.screenWidth;
    aspectHeight_ = scene->input.screenHeight;
    const Vector2 size = scene->CanvasSize();
    // The limit is (1.778 + 1.333) / 2, about 1.556. A 1920 by 1080 canvas gives 1.778 and gets
    // the wide button, 1024 by 768 gives 1.333 and gets the other. A canvas without height counts
    // as wide, which also avoids dividing by zero.
    wideAspect_ = size.y <= 0 || size.x / size.y >= kWideAspect;
  }
  const bool wide = wideAspect_;
  if (BtnBack_16_9 && BtnBack_16_9->gameObject->activeSelf() != wide) BtnBack_16_9->gameObject->SetActive(wide);
  if (BtnBack_4_3 && BtnBack_4_3->gameObject->activeSelf() == wide) BtnBack_4_3->gameObject->SetActive(!wide);
}

// World distance between the two anchors, or 0 while either is missing, so callers must be ready
// for a zero width.
float GameplayHUD::GetCardZoneWidth() const {
  if (!AnchorLeft || !AnchorRight) return 0;
  return Vector3::Distance(AnchorLeft->WorldPosition(), AnchorRight->WorldPosition());
}

void GameplayHUD::HudUpdateDeadwoodPointPlayer1(int value) {
  if (TxtDeadwoodPlayer_1) FormatIndexed(TxtDeadwoodPlayer_1->text, deadwoodFormat, {value});
  deadwoodAfterShown_ = false;  // a knock still offered is written again next frame
}

void GameplayHUD::HudUpdateDeadwoodPointPlayer2(int value) {
  if (!TxtDeadwoodPlayer_2) return;
  if (ComputerDeadwoodHidden())
    TxtDeadwoodPlayer_2->text = hiddenDeadwoodText;
  else
    FormatIndexed(TxtDeadwoodPlayer_2->text, deadwoodFormat, {value});
}

void GameplayHUD::UpdateScoreUI(PlayTurn player, int score, int maxScore) {
  Text* txt = player == PlayTurn::Player1 ? TxtScorePlayer_1 : player == PlayTurn::Player2 ? TxtScorePlayer_2 : nullptr;
  if (txt) FormatIndexed(txt->text, scoreFormat, {score, maxScore});
}

// The count is shown only when the stock runs low: with the default threshold of 10, a value of 11
// hides the text and 10 shows it.
void GameplayHUD::UpdateNumberCardLeft(int value) {
  if (value > ThresholdShowCardLeft) {
    EnableTxtNumberLeft(false);
    return;
  }
  EnableTxtNumberLeft(true);
  if (TxtNumberCardLeft) TxtNumberCardLeft->text = std::to_string(value);
}

void GameplayHUD::EnableTxtNumberLeft(bool value) {
  if (TxtNumberCardLeft && TxtNumberCardLeft->gameObject->activeSelf() != value)
    TxtNumberCardLeft->gameObject->SetActive(value);
}

void GameplayHUD::HudUpdateBoderPlayerTurn(PlayTurn turn) {
  if (Boder_1) Boder_1->enabled = turn == PlayTurn::Player1;
  if (Boder_2) Boder_2->enabled = turn == PlayTurn::Player2;
}

Image* GameplayHUD::StatusBadge(PlayTurn player, PlayerHUDStatus status) const {
  const bool one = player == PlayTurn::Player1;
  switch (status) {
    case PlayerHUDStatus::Pass:
      return one ? Player1Pass : Player2Pass;
    case PlayerHUDStatus::Knock:
      return one ? Player1Knock : Player2Knock;
    case PlayerHUDStatus::UnderCut:
      return one ? Player1Undercut : Player2Undercut;
    case PlayerHUDStatus::GoGin:
      return one ? Player1Gin : Player2Gin;
    case PlayerHUDStatus::BigGin:
      return one ? Player1BigGin : Player2BigGin;
    case PlayerHUDStatus::Tie:
      return one ? Player1Tie : Player2Tie;
  }
  return nullptr;
}

// Hides the seat's six badges and then plays the one for the new status. A pass is held for a
// different time than the declarations, and a status without a badge just leaves the seat blank.
void GameplayHUD::UpdateStatusPlayer(PlayTurn player, PlayerHUDStatus status) {
  if (!IsSeat(player)) return;
  // The previous status vanishes at once; fades already running are left to finish.
  for (PlayerHUDStatus s : {PlayerHUDStatus::Pass, PlayerHUDStatus::Knock, PlayerHUDStatus::UnderCut,
                            PlayerHUDStatus::GoGin, PlayerHUDStatus::BigGin, PlayerHUDStatus::Tie})
    if (Image* badge = StatusBadge(player, s)) badge->color = fadeColor;
  float hold = 0;
  switch (status) {
    case PlayerHUDStatus::Pass:
      hold = kPassHoldSeconds;
      break;
    case PlayerHUDStatus::Knock:
    case PlayerHUDStatus::UnderCut:
    case PlayerHUDStatus::GoGin:
    case PlayerHUDStatus::BigGin:
    case PlayerHUDStatus::Tie:
      hold = kDeclarationHoldSeconds;
      break;
    default:
      return;
  }
  if (Image* badge = StatusBadge(player, status)) PlayAnimPlayerStatus(badge, hold);
}

void GameplayHUD::PlayAnimPlayerStatus(Image* img, float timeExist) {
  if (!img) return;
  // The steps are chained through callbacks: fade in, wait timeExist seconds, fade out. The wait
  // starts after the fade in, so the badge is visible for longer than timeExist.
  Tween::Fade(img, 1, kBadgeFadeSeconds)->OnComplete([this, img, timeExist] {
    RunAfter([img] { Tween::Fade(img, 0, kBadgeFadeSeconds); }, timeExist);
  });
}

void GameplayHUD::UpdatePassStatus(PlayTurn player) {
  Text* txt = player == PlayTurn::Player1   ? TxtStatusPlayer_1
              : player == PlayTurn::Player2 ? TxtStatusPlayer_2
                                            : nullptr;
  if (txt) txt->text = "Pass";
}

void GameplayHUD::EnablePlayer1KnockButton(bool value) { ShowObject(BtnPlayer1Knock, value); }
void GameplayHUD::EnablePlayer1GinButton(bool value) { ShowObject(BtnPlayer1Gin, value); }
void GameplayHUD::EnablePlayer1BigGinButton(bool value) { ShowObject(BtnPlayer1BigGin, value); }
void GameplayHUD::EnablePlayer1PassButton(bool value) { ShowObject(BtnPlayer1Pass, value); }
void GameplayHUD::EnablePlayer2KnockButton(bool value) { ShowObject(BtnPlayer2Knock, value); }
void GameplayHUD::EnablePlayer2PassButton(bool value) { ShowObject(BtnPlayer2Pass, value); }

void GameplayHUD::EnableButtonSettingAndBack(bool value) {
  for (Button* b : {BtnBack_16_9, BtnBack_4_3, BtnSetting})
    if (b) b->interactable = value;
}

// Places both card roots beside their avatars and lines the score labels and their anchors up with
// them. The labels keep their height but get z 0. ResetPositionScoreAnim and MoveAnimScorePlayer
// read the anchors later, so this has to come first.
void GameplayHUD::InitPosition() {
  Debug::Log("Init position");
  GameManger* gm = GameManger::Instance();
  if (gm && gm->Player_2 && gm->Player_2->CardRoot && AvatarPlayer2)
    gm->Player_2->CardRoot->SetPosition(AvatarPlayer2->WorldPosition() + Vector3{kCardRootOffsetX, 0, 0});
  if (gm && gm->Player_1 && gm->Player_1->CardRoot && AvatarPlayer1)
    gm->Player_1->CardRoot->SetPosition(AvatarPlayer1->WorldPosition() - Vector3{kCardRootOffsetX, 0, 0});
  auto alignX = [](RectTransform* rt, RectTransform* avatar) {
    if (!rt || !avatar) return;
    Vector3 p = rt->WorldPosition();
    rt->SetWorldPosition({avatar->WorldPosition().x, p.y, 0});
  };
  alignX(ScoreAnimAnchorPlayer1, AvatarPlayer1);
  alignX(ScoreAnimPlayer1, AvatarPlayer1);
  alignX(ScoreAnimAnchorPlayer2, AvatarPlayer2);
  alignX(ScoreAnimPlayer2, AvatarPlayer2);
}

RectTransform* GameplayHUD::ScoreAnim(PlayTurn player) const {
  return player == PlayTurn::Player1 ? ScoreAnimPlayer1 : player == PlayTurn::Player2 ? ScoreAnimPlayer2 : nullptr;
}

RectTransform* GameplayHUD::ScoreAnimAnchor(PlayTurn player) const {
  return player == PlayTurn::Player1   ? ScoreAnimAnchorPlayer1
         : player == PlayTurn::Player2 ? ScoreAnimAnchorPlayer2
                                       : nullptr;
}

// Puts the label back on its own anchor at scale zero, which hides it without deactivating it.
// ShowScoreAnimPlayer is what makes it visible again.
void GameplayHUD::ResetPositionScoreAnim(PlayTurn player) {
  RectTransform* label = ScoreAnim(player);
  RectTransform* anchor = ScoreAnimAnchor(player);
  if (!label) return;
  if (anchor) label->SetWorldPosition(anchor->WorldPosition());
  label->transform().localScale = {0, 0, 0};
}

void GameplayHUD::UpdateScoreAnimPlayer(PlayTurn player, int score) {
  Text* txt = player == PlayTurn::Player1   ? TxtAnimScorePlayer1
              : player == PlayTurn::Player2 ? TxtAnimScorePlayer2
                                            : nullptr;
  if (txt) txt->text = std::to_string(score);
}

void GameplayHUD::ShowScoreAnimPlayer(PlayTurn player) {
  RectTransform* label = ScoreAnim(player);
  if (!label) return;
  label->transform().localScale = {0, 0, 0};
  Tween::Scale(&label->transform(), {1, 1, 1}, kScorePopSeconds);
}

void GameplayHUD::MoveAnimScorePlayer(PlayTurn player, std::function<void()> onComplete) {
  RectTransform* label = ScoreAnim(player);
  // The score flies to the opposite seat: Player1's label heads for Player2's anchor and the other
  // way round. If the label or the anchor is missing, nothing moves and onComplete is not called.
  RectTransform* target = ScoreAnimAnchor(player == PlayTurn::Player1 ? PlayTurn::Player2 : PlayTurn::Player1);
  if (!label || !target) return;
  const Vector3 to = target->WorldPosition();
  // Shared because one callback stores the starting position and the other reads it at each step,
  // after this method has returned.
  auto from = std::make_shared<Vector3>();
  Scene::Current()
      ->tweens
      .To([label, from] { *from = label->WorldPosition(); },
          [label, from, to](float k) { label->SetWorldPosition(Vector3::Lerp(*from, to, k)); }, kScoreFlightSeconds)
      ->OnComplete([this, player, onComplete = std::move(onComplete)] {
        // The label is sent home before onComplete runs, so a follow-up that shows or moves it
        // again is not undone by this reset.
        ResetPositionScoreAnim(player);
        if (onComplete) onComplete();
      });
}

// Fades the bonus in, holds it for kBonusHoldSeconds and fades it out, with onComplete passed down
// the chain to run after the last fade. It may be empty.
void GameplayHUD::ShowBonusScoreAnim(PlayTurn player, int bonus, std::function<void()> onComplete) {
  Text* txt = player == PlayTurn::Player1 ? TxtBonusPlayer_1 : player == PlayTurn::Player2 ? TxtBonusPlayer_2 : nullptr;
  if (!txt) return;
  txt->text = "+" + std::to_string(bonus);
  Tween::Fade(txt, 1, kBonusFadeSeconds)->OnComplete([this, txt, onComplete = std::move(onComplete)] {
    RunAfter(
        [txt, onComplete] {
          Tween::Fade(txt, 0, kBonusFadeSeconds)->OnComplete([onComplete] {
            if (onComplete) onComplete();
          });
        },
        kBonusHoldSeconds);
  });
}

RoutineHandle GameplayHUD::RunAfter(std::function<void()> action, double timeDelay) {
  // The leading :: picks the free function; without it the method would call itself.
  return ::RunAfter(std::move(action), timeDelay);
}

void GameplayHUD::OnPressKnock() {
  PlayClick();
  if (Player* p = GameManger::Instance()->CurrentPlayerCanPlay()) p->CallKnock();
}

void GameplayHUD::OnPressGin() {
  PlayClick();
  if (Player* p = GameManger::Instance()->CurrentPlayerCanPlay()) p->CallGin();
}

void GameplayHUD::OnPressBigGin() {
  PlayClick();
  if (Player* p = GameManger::Instance()->CurrentPlayerCanPlay()) p->CallBigGin();
}

void GameplayHUD::OnPressPass() {
  PlayClick();
  GameManger* gm = GameManger::Instance();
  // The seat is read before gm->Pass(), so the badge goes to the player who was on turn when the
  // button was pressed, whatever Pass does to the turn.
  if (Player* p = gm->CurrentPlayerCanPlay()) UpdateStatusPlayer(p->PlayerName, PlayerHUDStatus::Pass);
  gm->Pass();
}

void GameplayHUD::OnPressButtonSetting() {
  PlayClick();
  AdNetworksManager::Instance()->showInterstitialA([] {
    HUDManager* m = HUDManager::Instance();
    if (m && m->Screens.settingActiveInGame) m->Screens.settingActiveInGame();
  });
}

void GameplayHUD::OnPressButtonBack() {
  PlayClick();
  // Leaving waits for the ad service to run the callback. It captures nothing and looks the
  // managers up again at that moment, so it does not rely on this HUD object. The menu is opened
  // before the state becomes Quit.
  AdNetworksManager::Instance()->showInterstitialA([] {
    HUDManager* m = HUDManager::Instance();
    if (m && m->Screens.mainMenuActive) m->Screens.mainMenuActive(nullptr);
    GameManger::Instance()->SetCurrentState(GameState::Quit);
  });
}
