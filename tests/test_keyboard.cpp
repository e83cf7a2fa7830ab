// Keyboard play, pointer looks and the table's shape at every window size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "MenuFixture.h"
#include "engine/Render.h"
#include "engine/RenderList.h"
#include "engine/WindowShape.h"
#include "scene/GameScene.h"
#include "screens/GameplayHUD.h"
#include "screens/PopupRoundScoreHUD.h"
#include "table/CardController.h"
#include "table/KeyboardController.h"
#include "table/StockController.h"
#include "table/TableHighlights.h"

namespace {
bool Shown(const Button* b) { return b && b->gameObject->activeInHierarchy(); }

class KeyboardTest : public GameFixture {
 protected:
  // A dealt round at the user's draw step. With `computerPlays` false the
  // computer's seat is held still, so nothing moves but what a test does.
  void UserTurn(bool computerPlays = false) {
    p2()->AI = computerPlays;
    DealRound(PlayTurn::Player1);
    ASSERT_TRUE(WaitForState(p1(), PlayerState::Drawing));
  }
  KeyboardController* keys() const { return refs.keyboard; }
  SpriteRenderer* Ring() const { return keys()->FocusRing; }
  // The user's hand in the order it lies on the table.
  std::vector<CardController*> HandLeftToRight() const {
    std::vector<CardController*> hand = p1()->Cards;
    std::sort(hand.begin(), hand.end(), [](CardController* a, CardController* b) {
      return a->transform().position().x < b->transform().position().x;
    });
    return hand;
  }
};
}  // namespace

// ---------- a whole round from the keyboard ----------

TEST_F(KeyboardTest, RoundPlayedToItsEndWithKeysAlone) {
  UserTurn(/*computerPlays=*/true);
  // The first upcard completes a run and leaves the king alone: take it, go gin.
  SetHand(p1(), "AH 2H 3H 4S 5S 6S 7C 8C 9C KD");
  SetDiscardTop("10C");
  PressKey(KeyCode::U);
  ASSERT_TRUE(WaitForState(p1(), PlayerState::Discarding));
  EXPECT_EQ(p1()->Cards.size(), 11u);
  ASSERT_TRUE(Shown(hud()->BtnPlayer1Gin));
  PressKey(KeyCode::G);
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::EndRound; }, 30));
  ASSERT_EQ(gm()->RoundWins.size(), 1u);
  EXPECT_EQ(gm()->RoundWins[0].PlayerWin, PlayTurn::Player1);
  EXPECT_EQ(gm()->RoundWins[0].Type, WinType::GoGin);

  // The board's Continue answers Enter once the board unlocks; the next round is dealt.
  PopupRoundScoreHUD* board = hud()->PopupRoundScore;
  ASSERT_TRUE(StepUntil([&] { return board->BtnContinue->IsInteractable(); }, 30));
  PressKey(KeyCode::Return);
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::Playing; }, 30));
  EXPECT_FALSE(board->gameObject->activeInHierarchy());
  EXPECT_EQ(p1()->Cards.size(), 10u);
  EXPECT_TRUE(AllCardsOnce());
}

TEST_F(KeyboardTest, FocusMovesInPlaceOrderAndEnterDiscardsTheFocusedCard) {
  UserTurn();
  gm()->TotalPassCount = 0;  // the stock is open
  EXPECT_FALSE(Ring()->enabled);

  PressKey(KeyCode::Right);  // the first press shows where the focus stands
  std::vector<CardController*> hand = HandLeftToRight();
  EXPECT_TRUE(keys()->FocusShown());
  EXPECT_EQ(keys()->FocusedCard(), hand[0]);
  EXPECT_TRUE(Ring()->enabled);
  PressKey(KeyCode::Right);
  EXPECT_EQ(keys()->FocusedCard(), hand[1]);
  PressKey(KeyCode::Tab);
  EXPECT_EQ(keys()->FocusedCard(), hand[2]);
  PressKey(KeyCode::Left);
  EXPECT_EQ(keys()->FocusedCard(), hand[1]);
  for (int i = 0; i < 15; ++i) PressKey(KeyCode::Right);  // stops at the last card
  EXPECT_EQ(keys()->FocusedCard(), hand.back());
  const Vector3 ring = Ring()->gameObject->transform.position();
  const Vector3 card = hand.back()->transform().position();
  EXPECT_FLOAT_EQ(ring.x, card.x);
  EXPECT_FLOAT_EQ(ring.y, card.y);
  EXPECT_LT(ring.z, card.z);  // in front of the card

  // Enter at the draw step discards nothing; S (or Down) takes the stock.
  PressKey(KeyCode::Return);
  EXPECT_EQ(p1()->Cards.size(), 10u);
  const Card* top = gm()->faceDownCards.back();
  PressKey(KeyCode::Down);
  ASSERT_TRUE(WaitForState(p1(), PlayerState::Discarding));
  ASSERT_EQ(p1()->Cards.size(), 11u);
  EXPECT_TRUE(std::any_of(p1()->Cards.begin(), p1()->Cards.end(), [&](CardController* c) { return c->Card() == top; }));

  // Space discards the focused card; the focus goes to a card still in hand.
  const Card* focused = keys()->FocusedCard()->Card();
  PressKey(KeyCode::Space);
  EXPECT_EQ(p1()->Cards.size(), 10u);
  ASSERT_NE(keys()->FocusedCard(), nullptr);
  EXPECT_NE(keys()->FocusedCard()->Card(), focused);
  Step(0.5);
  EXPECT_EQ(gm()->faceUpCards.back(), focused);
  EXPECT_TRUE(AllCardsOnce());

  // A press of the pointer puts the ring away until a key is used again.
  TapScreen({5, 5});
  EXPECT_FALSE(Ring()->enabled);
}

TEST_F(KeyboardTest, TheFirstEnterOnlyShowsTheFocus) {
  UserTurn();
  gm()->DrawCardToPlayer(StockType::FaceUp);
  ASSERT_TRUE(WaitForState(p1(), PlayerState::Discarding));
  PressKey(KeyCode::Return);
  EXPECT_TRUE(keys()->FocusShown());
  EXPECT_EQ(keys()->FocusedCard(), HandLeftToRight().front());
  EXPECT_EQ(p1()->Cards.size(), 11u);  // nothing thrown unseen
  PressKey(KeyCode::Return);
  EXPECT_EQ(p1()->Cards.size(), 10u);
}

TEST_F(KeyboardTest, TableKeysTakeOnlyTheMovesTheRulesAllow) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    KeyCode key;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"stock while the upcard may be passed", [] {}, KeyCode::S,
       [&] {
         EXPECT_EQ(p1()->Cards.size(), 10u);
         EXPECT_EQ(p1()->State(), PlayerState::Drawing);
       }},
      {"pass while it may", [] {}, KeyCode::P, [&] { EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player2); }},
      {"upcard", [] {}, KeyCode::Up, [&] { EXPECT_EQ(p1()->Cards.size(), 11u); }},
      {"pass after the draw",
       [&] {
         gm()->DrawCardToPlayer(StockType::FaceUp);
         ASSERT_TRUE(WaitForState(p1(), PlayerState::Discarding));
       },
       KeyCode::P,
       [&] {
         EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player1);
         EXPECT_EQ(p1()->Cards.size(), 11u);
       }},
      {"knock not offered", [&] { gm()->TotalPassCount = 0; }, KeyCode::K,
       [&] { EXPECT_EQ(gm()->CurrentState(), GameState::Playing); }},
      {"upcard on the computer's turn",
       [&] {
         p1()->SetState(PlayerState::Idle);
         gm()->SetCurrentTurn(PlayTurn::Player2);
       },
       KeyCode::U, [&] { EXPECT_EQ(p1()->Cards.size(), 10u); }},
      {"upcard under the settings screen", [&] { hud()->OnPressButtonSetting(); }, KeyCode::U,
       [&] { EXPECT_EQ(p1()->Cards.size(), 10u); }},
      {"knock with ten or less after the discard",
       [&] {
         SetHand(p1(), "AH 2H 3H 5C 6C 7C JS JD JH 7D 9S");
         p1()->SetState(PlayerState::Discarding);
       },
       KeyCode::K, [&] { EXPECT_NE(gm()->CurrentState(), GameState::Playing); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildScene();
    UserTurn();
    c.setUp();
    StepFrames(2);
    PressKey(c.key);
    StepFrames(2);
    c.check();
  }
}

TEST_F(KeyboardTest, EscapeOnTheTableLeavesItAsBackDoes) {
  UserTurn();
  PressKey(KeyCode::Escape);
  Step(1.5);
  EXPECT_EQ(gm()->CurrentState(), GameState::Quit);
  EXPECT_TRUE(refs.hud->MainMenuHud->gameObject->activeInHierarchy());
}

// ---------- what the pointer may do, shown on the table ----------

TEST_F(KeyboardTest, PilesWearARingWhileTheUserMayDrawFromThem) {
  UserTurn();
  auto* highlights = scene->FindObjectOfType<TableHighlights>();
  ASSERT_NE(highlights, nullptr);
  StepFrames(1);
  EXPECT_TRUE(highlights->UpcardRing->enabled);
  EXPECT_FALSE(highlights->StockRing->enabled);  // the upcard may still be passed
  gm()->TotalPassCount = 0;
  StepFrames(1);
  EXPECT_TRUE(highlights->StockRing->enabled);
  gm()->DrawCardToPlayer(StockType::FaceDown);
  ASSERT_TRUE(WaitForState(p1(), PlayerState::Discarding));
  EXPECT_FALSE(highlights->StockRing->enabled);
  EXPECT_FALSE(highlights->UpcardRing->enabled);
}

TEST_F(KeyboardTest, AHandCardRisesUnderThePointerOnlyWhileItMayBeDiscarded) {
  UserTurn();
  auto* highlights = scene->FindObjectOfType<TableHighlights>();
  CardController* card = HandLeftToRight()[3];
  const float restY = card->FaceUpRenderer->offset.y;
  const float markY = card->GroupMark->offset.y;  // every card's mark rests at the same place
  // Over the card's uncovered left part, away from its right neighbour.
  const Vector3 p = card->transform().position();
  scene->pendingInput.pointerPosition = Camera::WorldToScreen({p.x - 0.5f, p.y, p.z});
  StepFrames(2);
  EXPECT_EQ(highlights->LiftedCard(), nullptr);  // the draw step: nothing to discard yet

  gm()->DrawCardToPlayer(StockType::FaceUp);
  ASSERT_TRUE(WaitForState(p1(), PlayerState::Discarding));
  Step(0.5);  // the hand settles
  CardController* under = HandLeftToRight()[3];
  const Vector3 q = under->transform().position();
  scene->pendingInput.pointerPosition = Camera::WorldToScreen({q.x - 0.5f, q.y, q.z});
  StepFrames(1);
  ASSERT_EQ(highlights->LiftedCard(), under);
  EXPECT_FLOAT_EQ(under->FaceUpRenderer->offset.y, restY + highlights->LiftHeight);
  EXPECT_FLOAT_EQ(under->GroupMark->offset.y, markY + highlights->LiftHeight);

  scene->pendingInput.pointerPosition = {1, 1};  // away from every card
  StepFrames(1);
  EXPECT_EQ(highlights->LiftedCard(), nullptr);
  EXPECT_FLOAT_EQ(under->FaceUpRenderer->offset.y, restY);
  EXPECT_FLOAT_EQ(under->GroupMark->offset.y, markY);
}

// ---------- button looks ----------

namespace {
// The draw item of the button's own picture.
const DrawItem* ItemOf(const std::vector<DrawItem>& items, const Button* button) {
  const Image* image = button->gameObject->GetComponent<Image>();
  for (const DrawItem& d : items)
    if (d.kind == DrawItem::Kind::Sprite && !d.world && d.sprite == image->sprite &&
        std::abs(d.rect.center().x - image->rectTransform()->WorldRect().center().x) < 1 &&
        std::abs(d.rect.center().y - image->rectTransform()->WorldRect().center().y) < 1)
      return &d;
  return nullptr;
}
}  // namespace

TEST_F(KeyboardTest, ButtonsLookDisabledHoveredAndPressed) {
  UserTurn();
  Button* settings = hud()->BtnSetting;
  const Rect rest = settings->gameObject->GetComponent<RectTransform>()->WorldRect();
  scene->pendingInput.pointerPosition = {1, 1};
  StepFrames(1);

  struct Case {
    const char* name;
    std::function<void()> set;
    bool dimmed;
    float widthFactor;  // against the button's rest width
  };
  const Vector2 centre = scene->CanvasToScreen(rest.center());
  const std::vector<Case> cases = {
      {"normal", [] {}, false, 1.0f},
      {"disabled", [&] { hud()->EnableButtonSettingAndBack(false); }, true, 1.0f},
      {"hovered", [&] { scene->pendingInput.pointerPosition = centre; }, false, 1.06f},
      {"pressed",
       [&] {
         scene->pendingInput.pointerPosition = centre;
         scene->pendingInput.pointerDown = scene->pendingInput.pointerHeld = true;
       },
       true, 0.96f},
      {"disabled under the pointer",
       [&] {
         hud()->EnableButtonSettingAndBack(false);
         scene->pendingInput.pointerPosition = centre;
       },
       true, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hud()->EnableButtonSettingAndBack(true);
    scene->pendingInput.pointerPosition = {1, 1};
    scene->pendingInput.pointerHeld = false;
    StepFrames(1);
    c.set();
    StepFrames(1);
    const std::vector<DrawItem> items = BuildRenderList(*scene);
    const DrawItem* d = ItemOf(items, settings);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->color.r < 0.9f, c.dimmed);
    EXPECT_NEAR(d->rect.w, rest.w * c.widthFactor, 0.5f);
  }
  scene->pendingInput.pointerHeld = false;
  scene->pendingInput.pointerUp = true;
  StepFrames(1);

  // The computer's markers only show a state: they keep their one look.
  hud()->EnablePlayer2KnockButton(true);
  StepFrames(1);
  const std::vector<DrawItem> items = BuildRenderList(*scene);
  const DrawItem* marker = ItemOf(items, hud()->BtnPlayer2Knock);
  ASSERT_NE(marker, nullptr);
  EXPECT_FLOAT_EQ(marker->color.r, 1.0f);
}

// ---------- every window shape ----------

TEST_F(KeyboardTest, EveryHudButtonLiesInsideTheTableAtEveryWindowShape) {
  UserTurn();
  struct Size {
    int w, h;
  };
  for (Size s : {Size{1280, 400}, Size{500, 700}, Size{800, 600}, Size{1920, 1080}, Size{3840, 2160}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    scene->pendingInput.screenWidth = s.w;
    scene->pendingInput.screenHeight = s.h;
    StepFrames(1);
    // The table background, cut to the window.
    const Vector2 canvas = scene->CanvasSize();
    const float tw = std::min(canvas.x, kTableCanvasWidth), th = std::min(canvas.y, kTableCanvasHeight);
    const Rect table{-tw / 2, -th / 2, tw, th};
    int checked = 0;
    for (Button* b : scene->FindObjectsOfType<Button>()) {
      const Transform* up = &b->gameObject->transform;
      while (up && up != &hud()->gameObject->transform) up = up->parent();
      if (!up) continue;  // another screen's
      // Of the two BACK copies only the one for this shape shows.
      if ((b == hud()->BtnBack_16_9 || b == hud()->BtnBack_4_3) && !b->gameObject->activeSelf()) continue;
      const Rect r = b->gameObject->GetComponent<RectTransform>()->WorldRect();
      EXPECT_TRUE(table.Contains({r.x, r.y}) && table.Contains({r.x + r.w, r.y + r.h}))
          << b->gameObject->name << " at " << r.x << "," << r.y << " " << r.w << "x" << r.h;
      ++checked;
    }
    EXPECT_GE(checked, 9);  // the four declarations, the hint, settings, one back and the two markers
    const Rect settings = hud()->BtnSetting->gameObject->GetComponent<RectTransform>()->WorldRect();
    EXPECT_NEAR(settings.x + settings.w, table.x + table.w - 15, 1) << "settings keeps to the table's corner";
    // The deal's fingerprint keeps to the table's lower-left corner too.
    GameObject* fingerprint = scene->Find("TxtDealFingerprint");
    ASSERT_NE(fingerprint, nullptr);
    const Rect f = fingerprint->GetComponent<RectTransform>()->WorldRect();
    EXPECT_TRUE(table.Contains({f.x, f.y}) && table.Contains({f.x + f.w, f.y + f.h}))
        << "fingerprint at " << f.x << "," << f.y << " " << f.w << "x" << f.h;
  }
}

TEST_F(KeyboardTest, NoLabelIsSmallerThanTwelvePixelsAtTheSmallestWindow) {
  scene->pendingInput.screenWidth = WindowShape::kMinimumWidth;
  scene->pendingInput.screenHeight = WindowShape::kMinimumHeight;
  StepFrames(1);
  const float pixelsPerUnit = scene->CanvasScale();
  int labels = 0;
  for (Text* t : scene->FindObjectsOfType<Text>()) {
    const float scale = t->rectTransform()->AccumulatedScale();
    if (scale <= 0) continue;  // grows from nothing when it shows (the score labels)
    ++labels;
    EXPECT_GE(static_cast<float>(t->fontSize) * scale * pixelsPerUnit + 1e-3f, WindowShape::kSmallestTextPixels)
        << t->gameObject->transform.parent()->gameObject->name << "/" << t->gameObject->name;
  }
  EXPECT_GT(labels, 50);
}

// ---------- dialogs and pages from the keyboard ----------

class KeyboardMenuTest : public MenuFixture {};

TEST_F(KeyboardMenuTest, EnterPlaysFromTheMenuAndStartsTheMatch) {
  PressKey(KeyCode::Return);
  StepPastFades();
  ASSERT_TRUE(Shown(matchSetting()));
  PressKey(KeyCode::Return);
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::Playing; }, 10));
  EXPECT_FALSE(Shown(matchSetting()));
}

TEST_F(KeyboardMenuTest, QuitPopupAnswersEnterWithYes) {
  PressKey(KeyCode::Escape);
  ASSERT_TRUE(Shown(quitPopup()));
  PressKey(KeyCode::Return);
  EXPECT_TRUE(Platform::Current().quitRequested);
}

TEST_F(KeyboardMenuTest, EnterOnAScreenWithoutADefaultPressesNothingBelowIt) {
  menu()->OnSettingButtonPress();
  StepPastFades();
  ASSERT_TRUE(Shown(settings()));
  PressKey(KeyCode::Return);
  StepPastFades();
  EXPECT_FALSE(Shown(matchSetting()));  // the menu's PLAY lies under the settings screen
  EXPECT_TRUE(Shown(settings()));
}

TEST_F(KeyboardMenuTest, HelpScrollsWithTheArrowsAndPageKeys) {
  scene->pendingInput.screenWidth = 1280;
  scene->pendingInput.screenHeight = 720;
  menu()->OnSettingButtonPress();
  settings()->OnButtonHelpPress();
  StepFrames(2);
  ASSERT_TRUE(Shown(help()));
  ASSERT_NE(help()->Scroll, nullptr);
  ASSERT_NE(help()->TextKeys, nullptr);
  EXPECT_NE(help()->TextKeys->text.find("Enter or Space discards"), std::string::npos);
  ScrollRect* scroll = help()->Scroll;
  ASSERT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);  // at the top

  PressKey(KeyCode::Down);
  const float line = scroll->verticalNormalizedPosition();
  EXPECT_LT(line, 1);
  PressKey(KeyCode::PageDown);
  const float page = scroll->verticalNormalizedPosition();
  EXPECT_LT(page, line);
  EXPECT_GT(line - page, 1 - line);  // a page is more than a line
  PressKey(KeyCode::End);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
  PressKey(KeyCode::PageDown);  // no further than the end
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
  PressKey(KeyCode::PageUp);
  EXPECT_GT(scroll->verticalNormalizedPosition(), 0);
  PressKey(KeyCode::Home);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
  PressKey(KeyCode::Up);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);

  PressKey(KeyCode::Escape);
  EXPECT_FALSE(Shown(help()));
  EXPECT_TRUE(Shown(settings()));
}
