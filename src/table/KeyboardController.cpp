#include "table/KeyboardController.h"

#include <algorithm>
#include <vector>

#include "cards/Player.h"
#include "engine/Input.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "menus/MenuCommon.h"
#include "round/GameManger.h"
#include "screens/GameplayHUD.h"
#include "table/CardController.h"
#include "table/StockController.h"

GameObject* UIRaycast(Scene& scene, Vector2 canvasPoint);

namespace {
// The ring stands a little proud of the card, just in front of it.
constexpr float kRingMargin = 0.12f;
constexpr float kRingDepth = 0.05f;

bool AnyKey(const InputState& in, std::initializer_list<KeyCode> keys) {
  for (KeyCode k : keys)
    if (in.keysDown.count(k)) return true;
  return false;
}

bool Press(Button* button) {
  if (!button || !button->IsInteractable()) return false;
  button->Invoke();
  return true;
}

// The hand in the order it lies on the table, left to right.
std::vector<CardController*> HandInPlaceOrder(const Player& player) {
  std::vector<CardController*> cards;
  for (CardController* c : player.Cards)
    if (c && c->gameObject->activeInHierarchy()) cards.push_back(c);
  std::stable_sort(cards.begin(), cards.end(), [](const CardController* a, const CardController* b) {
    return a->transform().position().x < b->transform().position().x;
  });
  return cards;
}
}  // namespace

bool KeyboardController::TableTakesKeys() const {
  Scene* scene = gameObject->scene();
  GameManger* gm = GameManger::Instance();
  if (!scene || !gm || !gm->Player_1 || gm->Player_1->AI) return false;
  if (gm->CurrentState() != GameState::Playing || gm->IsPauseGame()) return false;
  if (!Hud || !Hud->gameObject->activeInHierarchy()) return false;
  if (TopmostDialog(*scene)) return false;
  // A screen over the table takes the touches at its middle; it takes the keys too.
  return UIRaycast(*scene, {0, 0}) == nullptr;
}

void KeyboardController::Update() {
  Scene* scene = gameObject->scene();
  if (!scene) return;
  const InputState& in = scene->input;
  // A press of the pointer puts the keyboard's focus away until a key is used again.
  if (in.pointerDown && focusShown_) focusShown_ = false;
  if (!in.keysDown.empty()) {
    bool tookEnter = false;
    HandleDialogKeys(*scene, tookEnter);
    HandleTableKeys(*scene, tookEnter);
  }
  KeepFocusInHand();
  PlaceRing();
}

void KeyboardController::HandleDialogKeys(Scene& scene, bool& tookEnter) {
  DialogButtons* dialog = TopmostDialog(scene);
  if (dialog) {
    if (Input::GetKeyDown(KeyCode::Return)) tookEnter = Press(DialogButtons::FirstUsable(dialog->confirm));
    // Only when no screen took this press already (one press closes one screen).
    if (Button* cancel = DialogButtons::FirstUsable(dialog->cancel); cancel && menus::TakeBackKey()) cancel->Invoke();
    return;
  }
  // The table is a screen too: Escape leaves it as BACK does.
  if (Hud && Hud->gameObject->activeInHierarchy() && UIRaycast(scene, {0, 0}) == nullptr &&
      Input::GetKeyDown(KeyCode::Escape)) {
    for (Button* back : {Hud->BtnBack_16_9, Hud->BtnBack_4_3})
      if (back && back->IsInteractable() && menus::TakeBackKey()) {
        back->Invoke();
        break;
      }
  }
}

void KeyboardController::HandleTableKeys(Scene& scene, bool enterTaken) {
  const InputState& in = scene.input;
  if (!TableTakesKeys()) return;
  GameManger* gm = GameManger::Instance();
  Player* user = gm->Player_1;
  const bool userTurn = gm->CurrentPlayerCanPlay() == user;

  if (AnyKey(in, {KeyCode::Left, KeyCode::Right, KeyCode::Tab})) {
    // The first press shows the focus on the leftmost card; later ones move it.
    if (focusShown_) {
      MoveFocus(in.keysDown.count(KeyCode::Left) ? -1 : 1);
    } else {
      focused_ = nullptr;
      MoveFocus(0);
      focusShown_ = true;
    }
  }
  if (!enterTaken && AnyKey(in, {KeyCode::Return, KeyCode::Space})) {
    // A card the user cannot see marked is never thrown: the first press only shows the focus.
    const bool seen = focusShown_;
    if (!seen) {
      focused_ = nullptr;
      MoveFocus(0);
      focusShown_ = true;
    }
    KeepFocusInHand();
    if (seen && userTurn && focused_ && focused_->CanSelect && user->State() == PlayerState::Discarding) {
      CardController* card = focused_;
      MoveFocus(1);  // the next card takes the focus; the last gives it to the one before
      if (focused_ == card) MoveFocus(-1);
      user->Discard(card, nullptr);
    }
  }
  if (userTurn && AnyKey(in, {KeyCode::S, KeyCode::Down}) && gm->Stock && !gm->CanPass())
    gm->Stock->OnDrawing(StockType::FaceDown);
  if (userTurn && AnyKey(in, {KeyCode::U, KeyCode::Up}) && gm->DiscardRoot)
    gm->DiscardRoot->OnDrawing(StockType::FaceUp);
  if (!Hud) return;
  if (in.keysDown.count(KeyCode::P)) Press(Hud->BtnPlayer1Pass);
  if (in.keysDown.count(KeyCode::K)) Press(Hud->BtnPlayer1Knock);
  if (in.keysDown.count(KeyCode::G) && !Press(Hud->BtnPlayer1BigGin)) Press(Hud->BtnPlayer1Gin);
}

void KeyboardController::MoveFocus(int step) {
  GameManger* gm = GameManger::Instance();
  if (!gm || !gm->Player_1) return;
  std::vector<CardController*> hand = HandInPlaceOrder(*gm->Player_1);
  if (hand.empty()) {
    focused_ = nullptr;
    return;
  }
  auto it = std::find(hand.begin(), hand.end(), focused_);
  if (it == hand.end()) {
    focused_ = hand.front();
    return;
  }
  const int n = static_cast<int>(hand.size());
  const int index = static_cast<int>(it - hand.begin());
  focused_ = hand[static_cast<size_t>(std::clamp(index + step, 0, n - 1))];
}

// A card that left the hand (discarded, a new deal) gives the focus to the first card.
void KeyboardController::KeepFocusInHand() {
  GameManger* gm = GameManger::Instance();
  if (!gm || !gm->Player_1) return;
  const auto& cards = gm->Player_1->Cards;
  if (focused_ && std::find(cards.begin(), cards.end(), focused_) != cards.end()) return;
  focused_ = nullptr;
  MoveFocus(0);
}

void KeyboardController::PlaceRing() {
  if (!FocusRing) return;
  const bool show = focusShown_ && focused_ && TableTakesKeys();
  if (FocusRing->enabled != show) {
    FocusRing->enabled = show;
    gameObject->scene()->dirty = true;
  }
  if (!show) return;
  const Transform& card = focused_->transform();
  const Vector3 p = card.position();
  const Vector3 s = card.worldScale();
  const Vector2 face = focused_->FaceUpRenderer ? focused_->FaceUpRenderer->size : Vector2{1.5f, 2.1f};
  FocusRing->size = {(face.x + kRingMargin) * s.x, (face.y + kRingMargin) * s.y};
  const Vector3 target{p.x, p.y, p.z - kRingDepth};
  Transform& ring = FocusRing->gameObject->transform;
  if (!(ring.position() == target)) ring.SetPosition(target);
}
