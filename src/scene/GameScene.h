#pragma once
#include <functional>

#include "cards/Enums.h"

class Scene;
class GameObject;
class GameManger;
class Player;
class StockController;
class SimplePoolManager;
class HUDManager;
class GameplayHUD;
class Canvas;
class RectTransform;
class SpriteRenderer;
class KeyboardController;

// The table background in canvas units: it covers every aspect from 4:3 to
// 16:9; a window of another shape shows black bars around it.
constexpr float kTableCanvasWidth = 2560;
constexpr float kTableCanvasHeight = 1440;

struct SceneOptions {
  // The scene opens on the main menu; without it the menu starts hidden and
  // the table is the screen (table tests and tools that deal themselves).
  bool startOnMainMenu = true;
  // Go to a match at once, the way a player does: Play, then Start.
  bool startRoundDirectly = false;
  // Both seats played by the computer (the simulator and the demo).
  bool player1AI = false;
  AiDifficult player1Difficulty = AiDifficult::Normal;
  bool showPlayer1FaceUp = true;
};

// The objects of the built scene that code outside it reaches directly.
struct GameSceneRefs {
  GameManger* gameManger = nullptr;
  Player* player1 = nullptr;
  Player* player2 = nullptr;
  StockController* stock = nullptr;
  StockController* discard = nullptr;
  SimplePoolManager* pool = nullptr;
  HUDManager* hud = nullptr;
  GameplayHUD* gameplayHud = nullptr;
  GameObject* canvas = nullptr;  // the screens' canvas root
  RectTransform* canvasRect = nullptr;
  SpriteRenderer* background = nullptr;
  KeyboardController* keyboard = nullptr;
};

// Builds every object of the one game scene, wires the references, lays out
// the table and the screens and sets the tunables. The scene must be current.
GameSceneRefs BuildGameScene(Scene& scene, const SceneOptions& options = {});

// Builders of the screens' parts, each in its own file; the table builder calls them.
void BuildGameplayHud(Scene& scene, GameSceneRefs& refs);
// The deal's fingerprint on the table.
void BuildDealFingerprint(Scene& scene, GameSceneRefs& refs);
// The round score board, the card detail popup and their round rows.
void BuildRoundScoreBoard(Scene& scene, GameSceneRefs& refs);
GameObject* MakeRoundItem(Scene& scene);
// The main menu and its popups, match settings, the settings screen with its
// help page, and statistics; wired into the screen manager.
void BuildMenus(Scene& scene, GameSceneRefs& refs);
// The online managers with their clients (see ServicesSetup), the house
// advert and the frame-time label.
void BuildServices(Scene& scene, GameSceneRefs& refs);
