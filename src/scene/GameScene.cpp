/*
 * Assembles the one game scene in a fixed order: data, sound and services, the game manager, the
 * canvas with its screens, the two seats, the piles, the card pool, and last the highlights and
 * the keyboard. The parts meet in GameManger's fields and in the returned refs, which each step
 * fills for the steps after it; the screen builders, for example, need refs.canvas, and the menus
 * need refs.hud. The helpers above the builder make one object each, and cards and round rows are
 * handed to the manager as factories instead of being built here.
 */
#include "scene/GameScene.h"

#include <string>

#include "cards/Player.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "menus/MainMenuHUD.h"
#include "menus/ScreenOpener.h"
#include "round/GameManger.h"
#include "screens/GameplayHUD.h"
#include "screens/HUDManager.h"
#include "screens/RoundItemHUD.h"
#include "services/SoundManager.h"
#include "storage/DataManager.h"
#include "table/CardController.h"
#include "table/KeyboardController.h"
#include "table/SimplePoolManager.h"
#include "table/StockController.h"
#include "table/TableHighlights.h"

namespace {
// Table layout in world units (the camera shows 10.8 units of height).
constexpr Vector3 kStockPosition{-1.1f, 0.35f, 0};
// At 100 canvas units per table unit, this 1.1 is the 110 that HudLayout.cpp uses to put the
// labels under the piles, so a pile and its label have to move together.
constexpr Vector3 kDiscardPosition{1.1f, 0.35f, 0};
constexpr Vector2 kCardSize{1.5f, 2.1f};
constexpr Color kMeldMarkColor{0.98f, 0.78f, 0.22f, 1};
constexpr Color kHiddenMarkColor{1, 1, 1, 0};
constexpr int kMeldMarkCount = 8;
constexpr Color kDrawRingColor{1.0f, 0.86f, 0.35f, 0.9f};   // the piles the user may draw from
constexpr Color kFocusRingColor{0.45f, 0.85f, 1.0f, 1.0f};  // the keyboard's card

// The parent is dereferenced at once and must not be null. The order sorts the pictures of one
// object: shadow -1, card 0, group mark 1.
SpriteRenderer* AddRenderer(Scene& scene, GameObject* parent, const std::string& name, const std::string& sprite,
                            Vector2 size, int order) {
  GameObject* o = scene.CreateObject(name, &parent->transform);
  auto* r = o->AddComponent<SpriteRenderer>();
  r->sprite = sprite;
  r->size = size;
  r->sortingOrder = order;
  return r;
}

// Reads the back picture from GameManger::Instance(), so the manager has to exist before the first
// card is made. Back and face share a size and a sorting order; which of them is seen depends on
// the controller, not on the order.
GameObject* MakeCardObject(Scene& scene) {
  GameObject* o = scene.CreateObject("Card");
  o->transform.SetPosition(SimplePoolManager::ParkingPosition);
  o->AddComponent<BoxCollider>()->size = kCardSize;
  SpriteRenderer* shadow = AddRenderer(scene, o, "Shadow", "", kCardSize, -1);
  shadow->color = {0, 0, 0, 0.28f};
  shadow->offset = {0.05f, -0.06f};
  SpriteRenderer* back = AddRenderer(scene, o, "FaceDown", GameManger::Instance()->CardBackSprite, kCardSize, 0);
  SpriteRenderer* face = AddRenderer(scene, o, "FaceUp", "", kCardSize, 0);
  SpriteRenderer* mark = AddRenderer(scene, o, "GroupMark", "meld/0", {0.34f, 0.34f}, 1);
  // On the part of the card that the next card in the hand leaves uncovered.
  mark->offset = {-0.42f, -0.5f};
  mark->color = kHiddenMarkColor;
  auto* cc = o->AddComponent<CardController>();
  for (int i = 0; i < kMeldMarkCount; ++i) cc->GroupMarks.push_back("meld/" + std::to_string(i));
  cc->FaceDownRenderer = back;
  cc->FaceUpRenderer = face;
  cc->ShadowRenderer = shadow;
  cc->GroupMark = mark;
  cc->SetAndRunColor = kMeldMarkColor;
  // With zero alpha, a mark tinted in the deadwood colour is invisible even while its renderer
  // stays enabled.
  cc->DeadWoodGroupColor = kHiddenMarkColor;
  cc->RunSprite = "meld/run";
  cc->SetSprite = "meld/set";
  cc->Awake();  // the creation rule runs once the renderers are wired
  return o;
}

// Only the renderer that fits the type is wired: CardBackSpriteRenderer for the stock,
// CardSpriteRenderer for the discard pile. Code using a pile must check Type before it touches
// either.
StockController* MakePile(Scene& scene, const std::string& name, StockType type, Vector3 pos) {
  GameObject* o = scene.CreateObject(name);
  o->transform.SetPosition(pos);
  o->AddComponent<BoxCollider>()->size = kCardSize;
  auto* pile = o->AddComponent<StockController>();
  pile->Type = type;
  // The shadow picture is larger than a card: it carries its own soft spread.
  SpriteRenderer* shadow = AddRenderer(scene, o, "Shadow", "card/shadow", {1.74f, 2.34f}, -1);
  shadow->offset = {0.04f, -0.05f};
  if (type == StockType::FaceDown) {
    pile->CardBackSpriteRenderer =
        AddRenderer(scene, o, "CardBack", GameManger::Instance()->CardBackSprite, kCardSize, 0);
  } else {
    pile->CardSpriteRenderer = AddRenderer(scene, o, "CardFace", "", kCardSize, 0);
    // No card lies here yet, so there is no picture to draw until a face is set and the renderer
    // is switched on.
    pile->CardSpriteRenderer->enabled = false;
  }
  return pile;
}

// A card-shaped ring over a card place, hidden until it has something to say.
SpriteRenderer* AddRing(Scene& scene, Transform* parent, const std::string& name, Color color) {
  GameObject* o = scene.CreateObject(name, parent);
  auto* r = o->AddComponent<SpriteRenderer>();
  r->sprite = "ui/focus";
  // Adds 0.14 to each side length, which leaves a rim of 0.07 around the card: 1.64 x 2.24 for a
  // card of 1.5 x 2.1.
  r->size = {kCardSize.x + 0.14f, kCardSize.y + 0.14f};
  r->sortingOrder = 2;
  r->color = color;
  r->enabled = false;
  return r;
}

// The card root is a child of the seat's object, and the Player keeps a plain pointer to its
// transform, so the root must live as long as the seat.
Player* MakeSeat(Scene& scene, const std::string& name, PlayTurn seat, bool ai, Vector3 defaultRoot) {
  GameObject* o = scene.CreateObject(name);
  GameObject* root = scene.CreateObject(name + "CardRoot", &o->transform);
  root->transform.SetPosition(defaultRoot);
  auto* p = o->AddComponent<Player>();
  p->PlayerName = seat;
  p->AI = ai;
  p->CardRoot = &root->transform;
  return p;
}

}  // namespace

GameSceneRefs BuildGameScene(Scene& scene, const SceneOptions& options) {
  scene.MakeCurrent();
  GameSceneRefs refs;

  GameObject* bg = scene.CreateObject("Background");
  bg->transform.SetPosition({0, 0, 50});
  refs.background = bg->AddComponent<SpriteRenderer>();
  refs.background->sprite = "bg/0";
  // 2560 x 1440 canvas units become 25.6 x 14.4 table units, more than the 10.8 units of height
  // the camera shows.
  refs.background->size = {kTableCanvasWidth / kCanvasUnitsPerWorldUnit, kTableCanvasHeight / kCanvasUnitsPerWorldUnit};

  scene.CreateObject("DataManager")->AddComponent<DataManager>();
  scene.CreateObject("SoundManager")->AddComponent<SoundManager>();
  // The online services first: the advert they may show sees input before the table does.
  BuildServices(scene, refs);

  // Made before the piles and the cards, because both take the back picture from its instance.
  GameObject* gmObject = scene.CreateObject("GameManger");
  refs.gameManger = gmObject->AddComponent<GameManger>();
  GameManger* gm = refs.gameManger;
  gm->GameRoot = gmObject;
  gm->Background = refs.background;
  // The factories below keep this pointer after the function has returned, so they may be called
  // only while the scene is alive.
  Scene* sp = &scene;
  gm->CardTemplate = [sp] { return MakeCardObject(*sp); };
  gm->RoundItem = [sp] { return MakeRoundItem(*sp); };
  gm->CardRoundScore = [sp] { return sp->CreateObject("CardRoundScore"); };

  GameObject* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  refs.canvasRect = canvas->AddComponent<RectTransform>();
  refs.canvasRect->Stretch();
  refs.canvas = canvas;

  // The screens start before the seats, so the hands' roots are placed first.
  BuildGameplayHud(scene, refs);
  // Returns without building anything if refs.gameplayHud is null, so it has to follow
  // BuildGameplayHud.
  BuildDealFingerprint(scene, refs);
  BuildRoundScoreBoard(scene, refs);
  BuildMenus(scene, refs);
  if (!options.startOnMainMenu) {
    MainMenuHUD* menu = refs.hud->MainMenuHud;
    menu->gameObject->SetActive(false);
    // Cleared along with the object, because the screen manager's mainMenuIsActive reads this flag
    // and not the object's state.
    menu->IsActive = false;
  }

  refs.player1 = MakeSeat(scene, "Player_1", PlayTurn::Player1, options.player1AI, {4.6f, -3.0f, 0});
  refs.player1->Diff = options.player1Difficulty;
  refs.player2 = MakeSeat(scene, "Player_2", PlayTurn::Player2, true, {-4.6f, 3.3f, 0});
  gm->Player_1 = refs.player1;
  gm->Player_2 = refs.player2;

  refs.stock = MakePile(scene, "Stock", StockType::FaceDown, kStockPosition);
  refs.discard = MakePile(scene, "DiscardRoot", StockType::FaceUp, kDiscardPosition);
  gm->Stock = refs.stock;
  gm->DiscardRoot = refs.discard;

  refs.pool = scene.CreateObject("SimplePoolManager")->AddComponent<SimplePoolManager>();
  refs.pool->Fill();

  // Made last: they look at the frame after every screen and card had its turn.
  auto* highlights = scene.CreateObject("TableHighlights")->AddComponent<TableHighlights>();
  highlights->StockRing = AddRing(scene, &refs.stock->gameObject->transform, "DrawRing", kDrawRingColor);
  highlights->UpcardRing = AddRing(scene, &refs.discard->gameObject->transform, "DrawRing", kDrawRingColor);
  GameObject* keyboardObject = scene.CreateObject("KeyboardController");
  refs.keyboard = keyboardObject->AddComponent<KeyboardController>();
  refs.keyboard->Hud = refs.gameplayHud;
  refs.keyboard->FocusRing = AddRing(scene, &keyboardObject->transform, "FocusRing", kFocusRingColor);

  // Comes after every screen and the table, so whatever it opens is already built.
  if (options.startRoundDirectly) scene.CreateObject("StartMatch")->AddComponent<ScreenOpener>()->Target = "table";
  return refs;
}
