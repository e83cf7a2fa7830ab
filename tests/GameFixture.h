#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cards/Player.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "round/GameManger.h"
#include "scene/GameScene.h"

class GameplayHUD;
class HUDManager;
class Button;

// A whole game scene built headless per test: in-memory preference store,
// scripted random source, simulated clock at 60 frames per second.
class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Override to change how the scene is built (call before BuildScene).
  virtual SceneOptions Options() const;
  void BuildScene();

  void Step(double seconds);
  void StepFrames(int frames);
  // Steps frames until the condition holds; false after `maxSeconds`.
  bool StepUntil(const std::function<bool()>& condition, double maxSeconds = 30);
  // Steps as the window does with nobody touching it: the next frame a 60th
  // of a second later while a tween runs, work is queued or the last frame
  // changed the picture, and after a frame that ended a still wait; otherwise
  // one frame straight at the scene's next event (Scene::NextEventTime).
  // False when nothing is due before the condition holds (the window would
  // sleep until input), or after `maxSeconds`.
  bool StepLikeAStillWindowUntil(const std::function<bool()>& condition, double maxSeconds = 60);
  // A touch (pointer down, then up next frame) on a world object or UI element.
  void Tap(GameObject* object);
  void TapScreen(Vector2 pixels);
  void TapButton(Button* button);
  void PressKey(KeyCode key);
  void SetRandom(std::function<int(int, int)> source);

  // Starts a round with ResetAndStartGame(first) and steps until it is Playing.
  void DealRound(PlayTurn first = PlayTurn::Prepare);
  // Replaces a seat's hand by the given cards ("7H 8H 9H KC"): the cards are
  // taken out of wherever they are (stock, pile, other hand) and the hand is
  // arranged and settled. Keeps 52 cards in play.
  void SetHand(Player* player, const std::string& cards);
  // Puts the given cards on top of the discard pile (last = top), taken from elsewhere.
  void SetDiscardTop(const std::string& cards);
  // Puts the given cards on top of the stock (last = top).
  void SetStockTop(const std::string& cards);
  // Leaves only the top `count` cards in the stock; the others go under the
  // discard pile, so the 52 stay in play.
  void LeaveInStock(int count);
  // From the user's turn with passing closed and three cards in the stock: the
  // user draws and discards, and the computer's turn begins with two, which
  // ends the round as a draw.
  void DrawAndDiscardIntoADrawnRound();
  // Lets the seat whose turn it is reach `state` (stepping frames).
  bool WaitForState(Player* player, PlayerState state, double maxSeconds = 5);
  // Every card in exactly one place: stock, discard pile, a hand, or in flight to the pile.
  ::testing::AssertionResult AllCardsOnce() const;
  std::vector<int> Ids(const std::vector<const Card*>& cards) const;
  std::vector<int> HandIds(const Player* player) const;

  GameManger* gm() const { return refs.gameManger; }
  Player* p1() const { return refs.player1; }
  Player* p2() const { return refs.player2; }
  GameplayHUD* hud() const { return refs.gameplayHud; }

  std::unique_ptr<Scene> scene;
  GameSceneRefs refs;
  bool autoBuild = true;  // set false in a subclass SetUp before calling GameFixture::SetUp
};

// Parses "7H 10S K♣" into card IDs (test input is trusted: a bad card fails the test).
std::vector<int> CardIds(const std::string& cards);
