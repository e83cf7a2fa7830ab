/*
 * Drives the in-game HUD and its manager in a built scene and checks what the user would see and
 * when. The tests call a HUD method or tap a button, step the scene clock, and compare texts,
 * colours, positions or game state on either side of the moment a change is due. HudTest holds the
 * shared helpers. RatingTest replaces the menu hooks with its own flag and counter to follow the
 * rating prompt, and ScoreChainTest times the score animation from a declaration to the end of the
 * round. Animations advance only as the scene is stepped, so the order of steps and checks
 * matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "cards/Player.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Render.h"
#include "engine/UI.h"
#include "round/GameManger.h"
#include "screens/GameplayHUD.h"
#include "screens/HUDManager.h"
#include "storage/DataManager.h"
#include "table/CardController.h"
#include "table/StockController.h"

namespace {
// The tick length for the checks that must see the effect of exactly one frame.
constexpr double kFrame = 1.0 / 60;

// A rectangle in table units around a centre.
struct Box {
  float x0, y0, x1, y1;
  // Strict comparisons, so boxes that only share an edge do not overlap.
  bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  // Edges may coincide here: a card that ends exactly at the screen's border still counts as
  // inside.
  bool Inside(const Box& o) const { return x0 >= o.x0 && x1 <= o.x1 && y0 >= o.y0 && y1 <= o.y1; }
};
Box Around(Vector3 c, float w, float h) { return {c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2}; }
// A card is taken as 1.5 by 2.1 table units, so one centred on the origin covers (-0.75, -1.05) to
// (0.75, 1.05).
Box CardBox(Vector3 c) { return Around(c, 1.5f, 2.1f); }
// Brings a widget's canvas rectangle into table units, so that it can be compared with card boxes.
// The rectangle gives its lower left corner and its size, hence the sums for the other corner.
Box UiBox(const RectTransform* rt) {
  Rect r = rt->WorldRect();
  const float k = kCanvasUnitsPerWorldUnit;
  return {r.x / k, r.y / k, (r.x + r.w) / k, (r.y + r.h) / k};
}
std::string Describe(const Box& b) {
  return "(" + std::to_string(b.x0) + ", " + std::to_string(b.y0) + ")-(" + std::to_string(b.x1) + ", " +
         std::to_string(b.y1) + ")";
}
}  // namespace

class HudTest : public GameFixture {
 protected:
  HUDManager* manager() const { return refs.hud; }
  float Alpha(const Image* img) const { return img->color.a; }
  bool Shown(const Button* b) const { return b->gameObject->activeSelf(); }
  // Both lists keep the same order, because the status test picks a badge by its index and treats
  // the rest as the ones that must stay hidden.
  std::vector<Image*> Badges(PlayTurn p) const {
    GameplayHUD* h = hud();
    if (p == PlayTurn::Player1)
      return {h->Player1Pass, h->Player1Knock, h->Player1Undercut, h->Player1Gin, h->Player1BigGin, h->Player1Tie};
    return {h->Player2Pass, h->Player2Knock, h->Player2Undercut, h->Player2Gin, h->Player2BigGin, h->Player2Tie};
  }
  // Counts the click sounds in the platform's list of played sounds. Tests compare it with an
  // earlier reading, so clicks from before do not matter.
  int ClickCount() const {
    auto& played = Platform::Current().played;
    return static_cast<int>(std::count(played.begin(), played.end(), "Click"));
  }
  // The user's turn at its discard step, with 11 cards in hand.
  void UserToDiscarding() {
    // Player1 has to begin, since the draw below is made for the user. The function returns void
    // because the ASSERT macros leave it with a plain return.
    DealRound(PlayTurn::Player1);
    gm()->DrawCardToPlayer(StockType::FaceUp);
    ASSERT_TRUE(WaitForState(p1(), PlayerState::Discarding));
    Step(0.5);
    ASSERT_EQ(p1()->Cards.size(), 11u);
  }
  // The size is handed over as pending input, so it takes effect only as frames are stepped;
  // callers can read the new layout straight afterwards.
  void SetScreen(int w, int h) {
    scene->pendingInput.screenWidth = w;
    scene->pendingInput.screenHeight = h;
    StepFrames(2);
  }
};

// ---------- texts ----------

TEST_F(HudTest, StockCountShowsOnlyAtOrUnderTheThreshold) {
  // The cases below sit on both sides of this threshold, so they would test nothing useful with
  // another value.
  ASSERT_EQ(hud()->ThresholdShowCardLeft, 10);
  struct Case {
    int left;
    bool shown;
    const char* text;
  };
  // 10 first, so 11 has to hide a shown text and 0 show it again.
  for (Case c : {Case{10, true, "10"}, Case{11, false, ""}, Case{0, true, "0"}, Case{31, false, ""}}) {
    SCOPED_TRACE(c.left);
    hud()->UpdateNumberCardLeft(c.left);
    EXPECT_EQ(hud()->TxtNumberCardLeft->gameObject->activeSelf(), c.shown);
    // A hidden count's text is not compared: only its being hidden matters.
    if (c.shown) {
      EXPECT_EQ(hud()->TxtNumberCardLeft->text, c.text);
    }
  }
}

TEST_F(HudTest, StockCountFollowsTheRound) {
  DealRound(PlayTurn::Player1);
  EXPECT_FALSE(hud()->TxtNumberCardLeft->gameObject->activeSelf());  // 31 cards left
  // Eleven left: the user's draw from the stock leaves ten and shows the count.
  gm()->faceDownCards.erase(gm()->faceDownCards.begin(), gm()->faceDownCards.end() - 11);
  // The list was cut from 31 to its last eleven cards, so this draw brings the count from 11 to
  // 10, the first value that is shown.
  gm()->DrawCardToPlayer(StockType::FaceDown);
  EXPECT_TRUE(hud()->TxtNumberCardLeft->gameObject->activeSelf());
  EXPECT_EQ(hud()->TxtNumberCardLeft->text, "10");
}

TEST_F(HudTest, DeadwoodAndScoreTextsUseTheirFormats) {
  p1()->SetDeadwoodPoint(12);
  p2()->SetDeadwoodPoint(0);
  EXPECT_EQ(hud()->TxtDeadwoodPlayer_1->text, "DEADWOOD: 12");
  EXPECT_EQ(hud()->TxtDeadwoodPlayer_2->text, "DEADWOOD: 0");
  hud()->UpdateScoreUI(PlayTurn::Player1, 25, 100);
  hud()->UpdateScoreUI(PlayTurn::Player2, 130, 250);
  EXPECT_EQ(hud()->TxtScorePlayer_1->text, "25/100");
  EXPECT_EQ(hud()->TxtScorePlayer_2->text, "130/250");
  // Prepare belongs to neither seat, so the call must leave both texts as the two calls before set
  // them.
  hud()->UpdateScoreUI(PlayTurn::Prepare, 1, 2);
  EXPECT_EQ(hud()->TxtScorePlayer_1->text, "25/100");
  EXPECT_EQ(hud()->TxtScorePlayer_2->text, "130/250");
  hud()->UpdatePassStatus(PlayTurn::Player2);
  EXPECT_EQ(hud()->TxtStatusPlayer_2->text, "Pass");
  EXPECT_EQ(hud()->TxtStatusPlayer_1->text, "");
}

TEST_F(HudTest, TurnBorderMarksExactlyThePlayerWhoseTurnItIs) {
  struct Case {
    PlayTurn turn;
    bool one, two;
  };
  // The last row follows one that lit Player2's border, so Prepare has to switch a border off and
  // not just leave both alone.
  for (Case c : {Case{PlayTurn::Player1, true, false}, Case{PlayTurn::Player2, false, true},
                 Case{PlayTurn::Prepare, false, false}}) {
    SCOPED_TRACE(static_cast<int>(c.turn));
    hud()->HudUpdateBoderPlayerTurn(c.turn);
    EXPECT_EQ(hud()->Boder_1->enabled, c.one);
    EXPECT_EQ(hud()->Boder_2->enabled, c.two);
  }
  // Up to here the border was set directly; now the dealt round has to set it for the seat that
  // begins.
  DealRound(PlayTurn::Player2);
  EXPECT_TRUE(hud()->Boder_2->enabled);
  EXPECT_FALSE(hud()->Boder_1->enabled);
}

// ---------- status badges ----------

TEST_F(HudTest, EachStatusFadesItsOwnBadgeInHoldsAndFadesOut) {
  struct Case {
    PlayerHUDStatus status;
    int index;  // in Badges(): Pass, Knock, Undercut, Gin, BigGin, Tie
    double hold;
  };
  const Case cases[] = {{PlayerHUDStatus::Pass, 0, 0.1},   {PlayerHUDStatus::Knock, 1, 5},
                        {PlayerHUDStatus::UnderCut, 2, 5}, {PlayerHUDStatus::GoGin, 3, 5},
                        {PlayerHUDStatus::BigGin, 4, 5},   {PlayerHUDStatus::Tie, 5, 5}};
  for (PlayTurn player : {PlayTurn::Player1, PlayTurn::Player2}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(ToString(c.status)) + " player " + std::to_string(static_cast<int>(player)));
      // Each case gets a fresh scene, so no fade from the case before is still running. The badge
      // pointers are fetched after this, to belong to the current HUD.
      BuildScene();
      std::vector<Image*> badges = Badges(player);
      std::vector<Image*> others = Badges(player == PlayTurn::Player1 ? PlayTurn::Player2 : PlayTurn::Player1);
      Image* badge = badges[static_cast<size_t>(c.index)];
      for (Image* b : badges) ASSERT_EQ(b->color, hud()->fadeColor);
      hud()->UpdateStatusPlayer(player, c.status);
      const double start = scene->time;
      // Steps to a moment measured from the start and not from the last look, so that whole-frame
      // overshoots do not add up over the five looks.
      auto at = [&](double t) { Step(start + t - scene->time); };
      at(0.25);
      EXPECT_GT(Alpha(badge), 0.2f);
      EXPECT_LT(Alpha(badge), 1.0f);
      at(0.55);  // fully shown
      EXPECT_FLOAT_EQ(Alpha(badge), 1.0f);
      at(0.5 + c.hold - 0.05);  // just before the hold ends
      EXPECT_FLOAT_EQ(Alpha(badge), 1.0f);
      at(0.5 + c.hold + 0.25);  // fading out
      EXPECT_GT(Alpha(badge), 0.0f);
      EXPECT_LT(Alpha(badge), 1.0f);
      at(0.5 + c.hold + 0.55);
      EXPECT_FLOAT_EQ(Alpha(badge), 0.0f);
      // The other five badges of this seat and all six of the other seat must have stayed
      // invisible, which catches a status wired to the wrong image.
      for (Image* b : badges) {
        if (b != badge) {
          EXPECT_FLOAT_EQ(Alpha(b), 0.0f);
        }
      }
      for (Image* b : others) EXPECT_FLOAT_EQ(Alpha(b), 0.0f);
    }
  }
}

TEST_F(HudTest, NewStatusHidesTheShownBadgeAtOnce) {
  hud()->UpdateStatusPlayer(PlayTurn::Player2, PlayerHUDStatus::Knock);
  Step(1.0);
  ASSERT_FLOAT_EQ(Alpha(hud()->Player2Knock), 1.0f);
  // The knock is 1.0 s old, inside its hold from 0.5 to 5.5 s. No fade is writing its alpha at
  // this point, so the new status can clear it and it stays cleared.
  hud()->UpdateStatusPlayer(PlayTurn::Player2, PlayerHUDStatus::Tie);
  EXPECT_FLOAT_EQ(Alpha(hud()->Player2Knock), 0.0f);
  Step(0.6);
  EXPECT_FLOAT_EQ(Alpha(hud()->Player2Tie), 1.0f);
  EXPECT_FLOAT_EQ(Alpha(hud()->Player2Knock), 0.0f);
  // The knock's own fade-out later runs from nothing to nothing.
  Step(5.0);
  // By now 6.6 s have passed since the knock, beyond the end of its fade-out at 6.0 s. That fade
  // must not have made the badge flash up again.
  EXPECT_FLOAT_EQ(Alpha(hud()->Player2Knock), 0.0f);
}

// Clearing a badge sets its alpha but does not stop a fade-in that is under way, whose next frames
// write the alpha again. The first badge therefore comes back beside the second, and both run to
// their own ends.
TEST_F(HudTest, NewStatusLetsARunningFadeInFinishItsWholeCourse) {
  hud()->UpdateStatusPlayer(PlayTurn::Player1, PlayerHUDStatus::Pass);
  Step(0.2);
  ASSERT_GT(Alpha(hud()->Player1Pass), 0.0f);
  hud()->UpdateStatusPlayer(PlayTurn::Player1, PlayerHUDStatus::Knock);
  EXPECT_FLOAT_EQ(Alpha(hud()->Player1Pass), 0.0f);
  // The pass is full from 0.5 s to 0.6 s after its start, so this look falls right at the end of
  // its hold.
  Step(0.4);  // 0.6 s after the pass: its fade-in has finished after all
  EXPECT_FLOAT_EQ(Alpha(hud()->Player1Pass), 1.0f);
  // 1.3 s after the pass and 1.1 s after the knock: the first was over at 1.1 s, the second holds
  // until 5.5 s of its own time.
  Step(0.7);  // its 0.1 s hold and fade-out are over; the knock holds
  EXPECT_FLOAT_EQ(Alpha(hud()->Player1Pass), 0.0f);
  EXPECT_FLOAT_EQ(Alpha(hud()->Player1Knock), 1.0f);
}

TEST_F(HudTest, StatusForNobodyChangesNoBadge) {
  hud()->UpdateStatusPlayer(PlayTurn::Prepare, PlayerHUDStatus::Knock);
  Step(1.0);
  for (PlayTurn p : {PlayTurn::Player1, PlayTurn::Player2})
    for (Image* b : Badges(p)) EXPECT_FLOAT_EQ(Alpha(b), 0.0f);
}

// ---------- buttons ----------

TEST_F(HudTest, DeclarationButtonsStartHiddenAndShowOneByOne) {
  GameplayHUD* h = hud();
  for (Button* b : {h->BtnPlayer1Knock, h->BtnPlayer1Gin, h->BtnPlayer1BigGin, h->BtnPlayer1Pass})
    EXPECT_FALSE(Shown(b));
  h->EnablePlayer1KnockButton(true);
  EXPECT_TRUE(Shown(h->BtnPlayer1Knock));
  EXPECT_FALSE(Shown(h->BtnPlayer1Gin));
  h->EnablePlayer1KnockButton(false);
  EXPECT_FALSE(Shown(h->BtnPlayer1Knock));
  h->EnablePlayer2PassButton(true);
  EXPECT_TRUE(Shown(h->BtnPlayer2Pass));
  // Only interactable changes here, unlike the declaration buttons above, which are switched off
  // as whole objects.
  h->EnableButtonSettingAndBack(false);
  for (Button* b : {h->BtnSetting, h->BtnBack_16_9, h->BtnBack_4_3}) EXPECT_FALSE(b->interactable);
  EXPECT_TRUE(h->BtnSetting->gameObject->activeSelf());  // they stay visible
  h->EnableButtonSettingAndBack(true);
  for (Button* b : {h->BtnSetting, h->BtnBack_16_9, h->BtnBack_4_3}) EXPECT_TRUE(b->interactable);
}

TEST_F(HudTest, PassButtonShowsTheBadgeThenPasses) {
  DealRound(PlayTurn::Player1);
  ASSERT_TRUE(Shown(hud()->BtnPlayer1Pass));
  const int passesBefore = gm()->TotalPassCount;
  const int clicks = ClickCount();
  TapButton(hud()->BtnPlayer1Pass);
  EXPECT_EQ(ClickCount(), clicks + 1);
  // The count runs down, so one pass is seen as one less.
  EXPECT_EQ(gm()->TotalPassCount, passesBefore - 1);
  EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player2);
  EXPECT_FALSE(Shown(hud()->BtnPlayer1Pass));
  // The pass badge is full 0.5 s after it starts and holds for just 0.1 s, so a longer step would
  // find it fading.
  Step(0.6);
  EXPECT_FLOAT_EQ(Alpha(hud()->Player1Pass), 1.0f);
}

TEST_F(HudTest, SettingsOpensAtOnceWithNoAdvertDue) {
  int opened = 0;
  // The hook is replaced by a counter, so the request is seen without a settings screen having to
  // open.
  manager()->Screens.settingActiveInGame = [&] { ++opened; };
  const int clicks = ClickCount();
  TapButton(hud()->BtnSetting);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(ClickCount(), clicks + 1);
  // Disabled between rounds: the tap does nothing.
  hud()->EnableButtonSettingAndBack(false);
  TapButton(hud()->BtnSetting);
  EXPECT_EQ(opened, 1);
}

TEST_F(HudTest, BackOpensTheMenuAtOnceAndQuitsTheRound) {
  DealRound(PlayTurn::Player1);
  int menus = 0;
  // The hook runs inside the tap, so it sees the game as it is at that moment: not yet quit. The
  // check after the tap then shows that quitting followed. The callback it is given must be empty,
  // as nothing is to run once the menu is up.
  manager()->Screens.mainMenuActive = [&](std::function<void()> callback) {
    ++menus;
    EXPECT_FALSE(callback);
    EXPECT_NE(gm()->CurrentState(), GameState::Quit);  // the menu opens first
  };
  TapButton(hud()->BtnBack_16_9);
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(gm()->CurrentState(), GameState::Quit);
}

TEST_F(HudTest, BackWithoutAMenuStillQuitsTheRound) {
  DealRound(PlayTurn::Player1);
  TapButton(hud()->BtnBack_16_9);
  EXPECT_EQ(gm()->CurrentState(), GameState::Quit);
}

TEST_F(HudTest, TheBackButtonThatFitsTheScreenShapeIsShown) {
  struct Case {
    int w, h;
    bool wide;
  };
  // Narrow and wide shapes alternate, so each row has to swap the two buttons. 1440x1080 and
  // 1024x768 are both 4:3, which shows that the shape decides and not the size.
  for (Case c : {Case{1440, 1080, false}, Case{1920, 1080, true}, Case{1024, 768, false}, Case{2560, 1080, true}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    SetScreen(c.w, c.h);
    Button* shown = c.wide ? hud()->BtnBack_16_9 : hud()->BtnBack_4_3;
    Button* hidden = c.wide ? hud()->BtnBack_4_3 : hud()->BtnBack_16_9;
    EXPECT_TRUE(Shown(shown));
    EXPECT_FALSE(Shown(hidden));
    // The shown copy lies wholly on the canvas, near its top edge.
    Vector2 canvas = scene->CanvasSize();
    Rect r = shown->gameObject->GetComponent<RectTransform>()->WorldRect();
    EXPECT_GE(r.x, -canvas.x / 2);
    EXPECT_LE(r.x + r.w, canvas.x / 2);
    EXPECT_LE(r.y + r.h, canvas.y / 2);
    EXPECT_GE(r.y + r.h, canvas.y / 2 - 40);
  }
  // The 4:3 copy does the same as the other.
  SetScreen(1440, 1080);
  DealRound(PlayTurn::Player1);
  TapButton(hud()->BtnBack_4_3);
  EXPECT_EQ(gm()->CurrentState(), GameState::Quit);
}

// ---------- layout ----------

TEST_F(HudTest, InitPositionPlacesTheHandRootsAndScoreLabelsBesideTheAvatars) {
  // The log line shows that InitPosition has already run while the scene was built; the test
  // itself does not call it.
  EXPECT_TRUE(Debug::HasLine("Init position"));
  Vector3 a1 = hud()->AvatarPlayer1->WorldPosition();
  Vector3 a2 = hud()->AvatarPlayer2->WorldPosition();
  Vector3 r1 = p1()->CardRoot->position();
  Vector3 r2 = p2()->CardRoot->position();
  // The hands grow inwards: Player1's root is 1.8 table units left of its avatar and Player2's is
  // 1.8 right of its own.
  EXPECT_NEAR(r1.x, a1.x - 1.8f, 1e-4);
  EXPECT_NEAR(r1.y, a1.y, 1e-4);
  EXPECT_NEAR(r2.x, a2.x + 1.8f, 1e-4);
  EXPECT_NEAR(r2.y, a2.y, 1e-4);
  // The seats laid out their slots from the placed roots.
  ASSERT_FALSE(p1()->CardPos.empty());
  EXPECT_EQ(p1()->CardPos[0], r1);
  EXPECT_EQ(p2()->CardPos[0], r2);
  // Only x is compared, since label and anchor are lined up with the avatar sideways and may
  // differ from it in height.
  for (auto [label, anchor, avatar] : {std::tuple{hud()->ScoreAnimPlayer1, hud()->ScoreAnimAnchorPlayer1, a1},
                                       std::tuple{hud()->ScoreAnimPlayer2, hud()->ScoreAnimAnchorPlayer2, a2}}) {
    EXPECT_NEAR(label->WorldPosition().x, avatar.x, 1e-4);
    EXPECT_NEAR(anchor->WorldPosition().x, avatar.x, 1e-4);
  }
}

TEST_F(HudTest, InitPositionMovesRootsFromWhereverTheyAre) {
  // The roots are moved away first, depth included, so a placement that only adds an offset to the
  // present position would fail.
  p1()->CardRoot->SetPosition({0, 0, 3});
  p2()->CardRoot->SetPosition({0, 0, 3});
  hud()->AvatarPlayer1->anchoredPosition = {300, -200};
  hud()->InitPosition();
  const Vector3 r1 = p1()->CardRoot->position();
  // The avatar at (300, -200) canvas units is at (3.0, -2.0) on the table, and 3.0 - 1.8 = 1.2.
  // The depth of 3 set above has to be gone too.
  EXPECT_NEAR(r1.x, 1.2f, 1e-4);
  EXPECT_NEAR(r1.y, -2.0f, 1e-4);
  EXPECT_EQ(r1.z, 0.0f);
  const Vector3 r2 = hud()->AvatarPlayer2->WorldPosition() + Vector3{1.8f, 0, 0};
  EXPECT_EQ(p2()->CardRoot->position(), r2);
  EXPECT_NEAR(hud()->ScoreAnimPlayer1->WorldPosition().x, 3.0f, 1e-4);
}

TEST_F(HudTest, CardZoneWidthIsTheDistanceBetweenTheAnchors) {
  EXPECT_NEAR(hud()->GetCardZoneWidth(), 11.0f, 1e-4);
  // A slanted offset of 300 by 400 is 500 canvas units long, or 5 table units. Taking only the
  // horizontal part would give 3.
  hud()->AnchorRight->anchoredPosition = hud()->AnchorLeft->anchoredPosition + Vector2{300, 400};
  EXPECT_NEAR(hud()->GetCardZoneWidth(), 5.0f, 1e-4);
  // Ten cards share the zone of 5 units, which makes 5.0 / 10 = 0.5 between them.
  p1()->UpdateCardPosition(10);
  EXPECT_NEAR(p1()->SpacingCard, 0.5f, 1e-5);
}

// Every hand of 10 to 12 cards lies on screen, clear of the piles, the other
// hand, the avatars and the buttons, on 16:9 and on 4:3.
TEST_F(HudTest, HandsOfElevenAndTwelveCardsFitTheTable) {
  for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1440, 1080}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    SetScreen(w, h);
    Vector2 canvas = scene->CanvasSize();
    // Half the canvas size, divided by the 100 canvas units of a table unit, gives the screen's
    // border on each side of the centre.
    const Box screen{-canvas.x / 200, -canvas.y / 200, canvas.x / 200, canvas.y / 200};
    std::vector<std::pair<std::string, Box>> fixed = {
        {"stock", CardBox(refs.stock->transform().position())},
        {"discard", CardBox(refs.discard->transform().position())},
    };
    GameplayHUD* hd = hud();
    // Buttons are listed whether or not they are shown at the moment, including both back buttons,
    // so a hand must stay clear of each place where one can appear.
    for (auto [name, b] : {std::pair{"knock", hd->BtnPlayer1Knock}, std::pair{"gin", hd->BtnPlayer1Gin},
                           std::pair{"big gin", hd->BtnPlayer1BigGin}, std::pair{"pass", hd->BtnPlayer1Pass},
                           std::pair{"settings", hd->BtnSetting}, std::pair{"back", hd->BtnBack_16_9},
                           std::pair{"back 4:3", hd->BtnBack_4_3}})
      fixed.push_back({name, UiBox(b->gameObject->GetComponent<RectTransform>())});
    for (auto [name, rt] :
         {std::pair{"avatar 1", hd->Boder_1->rectTransform()}, std::pair{"avatar 2", hd->Boder_2->rectTransform()}})
      fixed.push_back({name, UiBox(rt)});

    for (int count : {10, 11, 12}) {
      std::vector<Box> hands[2];
      for (int s = 0; s < 2; ++s) {
        Player* seat = s == 0 ? p1() : p2();
        // Ten and eleven cards share the layout for ten, with the eleventh in the slot after it;
        // twelve cards are spaced anew. CardPos must therefore hold at least as many slots as the
        // count, as the loop below reads index 10 for eleven cards.
        seat->UpdateCardPosition(count > 11 ? count : 10);
        for (int i = 0; i < count; ++i) hands[s].push_back(CardBox(seat->CardPos[static_cast<size_t>(i)]));
      }
      // Both hands are collected before this loop, since each card is also compared with the whole
      // hand across the table.
      for (int s = 0; s < 2; ++s) {
        for (const Box& card : hands[s]) {
          SCOPED_TRACE("seat " + std::to_string(s + 1) + ", " + std::to_string(count) + " cards, card " +
                       Describe(card));
          EXPECT_TRUE(card.Inside(screen));
          for (auto& [name, box] : fixed) EXPECT_FALSE(card.Overlaps(box)) << name << " " << Describe(box);
          for (const Box& other : hands[1 - s]) EXPECT_FALSE(card.Overlaps(other));
        }
      }
    }
  }
}

// Checked in two directions: each blocking graphic must sit on a listed button, and the number
// found must match the list, so a listed button that stopped blocking is noticed as well. The
// buttons that start hidden count too.
TEST_F(HudTest, DecorationsAndContainersDoNotTakeTouches) {
  // Only the buttons the user presses block the table; everything else lets touches through.
  std::vector<Button*> pressable = {hud()->BtnPlayer1Knock, hud()->BtnPlayer1Gin, hud()->BtnPlayer1BigGin,
                                    hud()->BtnPlayer1Pass,  hud()->BtnSetting,    hud()->BtnBack_16_9,
                                    hud()->BtnBack_4_3,     hud()->BtnHint};
  int blocking = 0;
  for (Graphic* g : scene->FindObjectsOfType<Graphic>()) {
    if (!g->BlocksRaycasts()) continue;
    // The HUD's own pieces, whatever container holds them; a button's label is its button's.
    const Transform* up = g->gameObject->transform.parent();
    while (up && up != &hud()->gameObject->transform) up = up->parent();
    // The black cover is outside the HUD but is kept in the check, because at rest it must let
    // touches through to the table.
    if (!up && g->gameObject != manager()->BlackBackground->gameObject) continue;  // other screens' widgets
    ++blocking;
    auto* b = g->gameObject->GetComponent<Button>();
    EXPECT_TRUE(b && std::find(pressable.begin(), pressable.end(), b) != pressable.end()) << g->gameObject->name;
  }
  EXPECT_EQ(blocking, static_cast<int>(pressable.size()));
}

TEST_F(HudTest, TapOnAButtonReachesItAndNotTheCardBeneath) {
  int opened = 0;
  manager()->Screens.settingActiveInGame = [&] { ++opened; };
  UserToDiscarding();
  CardController* card = p1()->Cards.front();
  RectTransform* button = hud()->BtnSetting->gameObject->GetComponent<RectTransform>();
  Vector3 at = button->WorldPosition();
  // The card is put right behind the settings button, and the raycast below proves that a tap
  // there would hit it. Without that, an untouched card would say nothing about the button taking
  // the tap.
  card->transform().SetPosition({at.x, at.y, -5});
  ASSERT_EQ(Physics::Raycast(scene->CanvasToScreen(button->WorldRect().center())).gameObject(), card->gameObject);

  TapButton(hud()->BtnSetting);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(p1()->State(), PlayerState::Discarding);
  EXPECT_EQ(p1()->Cards.size(), 11u);

  // With the button gone the same tap reaches the card.
  hud()->BtnSetting->gameObject->SetActive(false);
  // The same screen point again, now with no button over it: the card is discarded and the hand
  // goes from eleven to ten.
  TapScreen(scene->CanvasToScreen(button->WorldRect().center()));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(p1()->Cards.size(), 10u);
}

// ---------- score animation ----------

TEST_F(HudTest, ScoreLabelRestsAtItsAnchorAndPopsUp) {
  for (PlayTurn p : {PlayTurn::Player1, PlayTurn::Player2}) {
    SCOPED_TRACE(static_cast<int>(p));
    RectTransform* label = p == PlayTurn::Player1 ? hud()->ScoreAnimPlayer1 : hud()->ScoreAnimPlayer2;
    RectTransform* anchor = p == PlayTurn::Player1 ? hud()->ScoreAnimAnchorPlayer1 : hud()->ScoreAnimAnchorPlayer2;
    Text* text = p == PlayTurn::Player1 ? hud()->TxtAnimScorePlayer1 : hud()->TxtAnimScorePlayer2;
    // The label is first moved away and given full size, so that the reset has both a position and
    // a scale to undo.
    label->SetWorldPosition({1, 1, 0});
    label->transform().localScale = {1, 1, 1};
    hud()->ResetPositionScoreAnim(p);
    EXPECT_EQ(label->WorldPosition(), anchor->WorldPosition());
    EXPECT_EQ(label->transform().localScale, (Vector3{0, 0, 0}));
    EXPECT_EQ(label->WorldRect().w, 0.0f);  // invisible and takes no touch

    hud()->UpdateScoreAnimPlayer(p, 17);
    EXPECT_EQ(text->text, "17");
    hud()->ShowScoreAnimPlayer(p);
    // Halfway through the pop-up, which is complete at the second look, 0.55 s after it began.
    Step(0.25);
    EXPECT_GT(label->transform().localScale.x, 0.2f);
    EXPECT_LT(label->transform().localScale.x, 1.0f);
    Step(0.3);
    EXPECT_FLOAT_EQ(label->transform().localScale.x, 1.0f);
  }
}

TEST_F(HudTest, ScoreLabelFliesToTheOtherAnchorInOneSecondThenResets) {
  for (PlayTurn p : {PlayTurn::Player1, PlayTurn::Player2}) {
    SCOPED_TRACE(static_cast<int>(p));
    const bool one = p == PlayTurn::Player1;
    RectTransform* label = one ? hud()->ScoreAnimPlayer1 : hud()->ScoreAnimPlayer2;
    Vector3 home = (one ? hud()->ScoreAnimAnchorPlayer1 : hud()->ScoreAnimAnchorPlayer2)->WorldPosition();
    Vector3 away = (one ? hud()->ScoreAnimAnchorPlayer2 : hud()->ScoreAnimAnchorPlayer1)->WorldPosition();
    hud()->ShowScoreAnimPlayer(p);
    // Lets the pop-up finish, so the label begins its flight at full size.
    Step(0.6);
    int done = 0;
    Vector3 atCompletion;
    // The position is recorded inside the completion because a look afterwards could not tell
    // whether the label was reset before or after the call.
    hud()->MoveAnimScorePlayer(p, [&] {
      ++done;
      atCompletion = label->WorldPosition();
    });
    // Halfway through the flight the label must be clear of both ends, which rules out a jump at
    // either moment.
    Step(0.5);
    Vector3 mid = label->WorldPosition();
    EXPECT_GT(Vector3::Distance(mid, home), 0.5f);
    EXPECT_GT(Vector3::Distance(mid, away), 0.5f);
    EXPECT_FLOAT_EQ(label->transform().localScale.x, 1.0f);  // visible in flight
    Step(0.4);                                               // 0.9 s
    EXPECT_EQ(done, 0);
    // 1.05 s in total, just past the one-second flight; 0.15 s earlier the completion had not run
    // yet.
    Step(0.15);
    EXPECT_EQ(done, 1);
    // Back home, invisible, before the completion ran.
    EXPECT_EQ(atCompletion, home);
    EXPECT_EQ(label->transform().localScale, (Vector3{0, 0, 0}));
    // A further second shows that the completion is not called again.
    Step(1.0);
    EXPECT_EQ(done, 1);
  }
}

TEST_F(HudTest, ScoreLabelFlightWithoutCompletionStillResets) {
  hud()->ShowScoreAnimPlayer(PlayTurn::Player2);
  Step(0.6);
  hud()->MoveAnimScorePlayer(PlayTurn::Player2, nullptr);
  // The step is longer than the one-second flight, so the reset is due even though there is nobody
  // to tell.
  Step(1.1);
  EXPECT_EQ(hud()->ScoreAnimPlayer2->WorldPosition(), hud()->ScoreAnimAnchorPlayer2->WorldPosition());
  EXPECT_EQ(hud()->ScoreAnimPlayer2->transform().localScale.x, 0.0f);
}

// The label takes 0.2 s to appear, stays for 2 s and takes 0.2 s to go, so the completion is due
// at 2.4 s. The looks at 2.3 and 2.45 s lie on either side of it.
TEST_F(HudTest, BonusLabelShowsForTwoSecondsAndAFifthEachWay) {
  for (PlayTurn p : {PlayTurn::Player1, PlayTurn::Player2}) {
    SCOPED_TRACE(static_cast<int>(p));
    Text* bonus = p == PlayTurn::Player1 ? hud()->TxtBonusPlayer_1 : hud()->TxtBonusPlayer_2;
    Text* other = p == PlayTurn::Player1 ? hud()->TxtBonusPlayer_2 : hud()->TxtBonusPlayer_1;
    ASSERT_FLOAT_EQ(bonus->color.a, 0.0f);  // transparent from the start
    int done = 0;
    hud()->ShowBonusScoreAnim(p, 25, [&] { ++done; });
    EXPECT_EQ(bonus->text, "+25");
    Step(0.1);
    EXPECT_GT(bonus->color.a, 0.0f);
    EXPECT_LT(bonus->color.a, 1.0f);
    Step(0.15);  // 0.25 s
    EXPECT_FLOAT_EQ(bonus->color.a, 1.0f);
    Step(1.9);  // 2.15 s
    EXPECT_FLOAT_EQ(bonus->color.a, 1.0f);
    Step(0.15);  // 2.3 s: fading out
    EXPECT_LT(bonus->color.a, 1.0f);
    EXPECT_EQ(done, 0);
    Step(0.15);  // 2.45 s
    EXPECT_FLOAT_EQ(bonus->color.a, 0.0f);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(other->color.a, 0.0f);
  }
  // No completion: the label only fades.
  hud()->ShowBonusScoreAnim(PlayTurn::Player1, 31, nullptr);
  EXPECT_EQ(hud()->TxtBonusPlayer_1->text, "+31");
  Step(2.5);
  EXPECT_FLOAT_EQ(hud()->TxtBonusPlayer_1->color.a, 0.0f);
}

// With no seat to act for, the completion is not called either, so code that waits for it would
// not go on. The 3 s step is longer than both the 1 s flight and the 2.4 s bonus.
TEST_F(HudTest, ScoreOperationsForNobodyDoNothing) {
  int done = 0;
  hud()->MoveAnimScorePlayer(PlayTurn::Prepare, [&] { ++done; });
  hud()->ShowBonusScoreAnim(PlayTurn::Prepare, 25, [&] { ++done; });
  hud()->ShowScoreAnimPlayer(PlayTurn::Prepare);
  Step(3);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(hud()->ScoreAnimPlayer1->transform().localScale.x, 0.0f);
  EXPECT_EQ(hud()->ScoreAnimPlayer2->transform().localScale.x, 0.0f);
  EXPECT_EQ(hud()->TxtBonusPlayer_1->text, "");
}

TEST_F(HudTest, RunAfterRunsOnceAfterItsDelay) {
  int ran = 0;
  hud()->RunAfter([&] { ++ran; }, 0.5);
  // The looks at 0.45 and 0.55 s lie on either side of the delay; the last one, a second later,
  // shows that the action does not repeat.
  Step(0.45);
  EXPECT_EQ(ran, 0);
  Step(0.1);
  EXPECT_EQ(ran, 1);
  Step(1);
  EXPECT_EQ(ran, 1);
}

// ---------- screen manager ----------

TEST_F(HudTest, BlackFadeTakesHalfASecondEachWayAndBlocksTouchesWhileShown) {
  Image* black = manager()->BlackBackground;
  ASSERT_FLOAT_EQ(black->color.a, 0.0f);
  EXPECT_FALSE(black->raycastTarget);
  // Being the last child of its parent is what puts it on top, so a screen added after it would no
  // longer be covered.
  EXPECT_EQ(black->gameObject->transform.parent()->GetChild(black->gameObject->transform.parent()->childCount() - 1),
            &black->gameObject->transform);  // drawn over every screen

  int inDone = 0;
  manager()->ActiveBlackBackground([&] { ++inDone; });
  Step(0.25);
  EXPECT_GT(black->color.a, 0.0f);
  EXPECT_LT(black->color.a, 1.0f);
  // Touches are blocked while the cover is still half transparent, not only once the table is out
  // of sight.
  EXPECT_TRUE(black->raycastTarget);
  EXPECT_EQ(inDone, 0);
  Step(0.3);
  EXPECT_FLOAT_EQ(black->color.a, 1.0f);
  EXPECT_EQ(inDone, 1);

  manager()->DeactiveBlackBackground(nullptr);  // no completion: only fades
  Step(0.55);
  EXPECT_FLOAT_EQ(black->color.a, 0.0f);
  EXPECT_FALSE(black->raycastTarget);
}

TEST_F(HudTest, BlackFadeOverTheTableTakesTheTap) {
  UserToDiscarding();
  manager()->ActiveBlackBackground(nullptr);
  Step(0.6);
  CardController* card = p1()->Cards.back();
  Tap(card->gameObject);
  EXPECT_EQ(p1()->Cards.size(), 11u);
  manager()->DeactiveBlackBackground(nullptr);
  Step(0.6);
  // The same tap on the same card now works, which shows that the cover alone stopped the first
  // one.
  Tap(card->gameObject);
  EXPECT_EQ(p1()->Cards.size(), 10u);
}

// The first fade runs from 0 to 0.5 s and the second from 0.25 to 0.75 s. At 0.55 s only the first
// has reported its end. The one that ends last decides the final alpha, and both completions run.
TEST_F(HudTest, SecondFadeRunsBesideTheFirstAndCancelsNothing) {
  Image* black = manager()->BlackBackground;
  int inDone = 0, outDone = 0;
  manager()->ActiveBlackBackground([&] { ++inDone; });
  Step(0.25);
  manager()->DeactiveBlackBackground([&] { ++outDone; });
  Step(0.3);  // the first fade has ended, the second runs on
  EXPECT_EQ(inDone, 1);
  EXPECT_EQ(outDone, 0);
  Step(0.25);
  EXPECT_EQ(outDone, 1);
  EXPECT_FLOAT_EQ(black->color.a, 0.0f);
}

class RatingTest : public HudTest {
 protected:
  bool menuActive = false;
  int ratingShown = 0;
  // Connects the manager's hooks to the members above. It belongs to the present manager, so it
  // has to be called again after BuildScene or after Screens is cleared.
  void Wire() {
    auto& s = manager()->Screens;
    s.mainMenuIsActive = [this] { return menuActive; };
    s.setMainMenuIsActive = [this](bool v) { menuActive = v; };
    s.ratingActive = [this] { ++ratingShown; };
  }
  // Steps in quarter seconds to keep the long waits short: 598 s take 2392 steps.
  void Wait(double seconds) { scene->StepSeconds(seconds, 0.25); }
};

TEST_F(RatingTest, PromptOpensOnTheMenuAfterTenMinutes) {
  EXPECT_FLOAT_EQ(manager()->SecondToShowRatingPopup, 600.0f);
  EXPECT_FALSE(manager()->HadRateMe);
  Wire();
  menuActive = true;
  // 598 s and then 3 s more put the looks on either side of the 600 s countdown, with a little
  // room for time that has already run.
  Wait(598);
  EXPECT_EQ(ratingShown, 0);
  Wait(3);
  EXPECT_EQ(ratingShown, 1);
  EXPECT_FALSE(menuActive);  // the menu stops taking input under the popup
  // The prompt switched the menu off, so it is switched on again by hand; otherwise the inactive
  // menu alone would keep a second prompt away.
  menuActive = true;
  Wait(700);
  EXPECT_EQ(ratingShown, 1);  // once per cycle

  // Not now: another full countdown.
  manager()->ResetCountDownRatingPopup();
  EXPECT_TRUE(menuActive);
  EXPECT_FLOAT_EQ(manager()->CurrentTimeToShowRatingPopup(), 600.0f);
  Wait(598);
  EXPECT_EQ(ratingShown, 1);
  Wait(3);
  EXPECT_EQ(ratingShown, 2);
}

TEST_F(RatingTest, PromptWaitsForTheMenuToBeTheActiveScreen) {
  Wire();
  Wait(900);  // at the table
  EXPECT_EQ(ratingShown, 0);
  // The countdown does not pause away from the menu: 900 s bring it from 600 to about -300, so one
  // tick is enough once the menu is active.
  EXPECT_LT(manager()->CurrentTimeToShowRatingPopup(), 0.0f);  // keeps going down
  menuActive = true;
  scene->Tick(kFrame);
  EXPECT_EQ(ratingShown, 1);
}

// A still window sleeps until the prompt is due: its time is asked for
// while it is to come, at once when it has run out and the menu is up, and
// not at all once it has opened or while the menu is away.
TEST_F(RatingTest, PromptAsksForItsFrameOnlyWhileItIsToCome) {
  Wire();
  menuActive = true;
  Wait(100);
  ASSERT_TRUE(manager()->NextUpdateTime());
  EXPECT_NEAR(*manager()->NextUpdateTime(), scene->time + manager()->CurrentTimeToShowRatingPopup(), 1e-6);
  // Of the 600 s, 100 have passed. The small tolerance covers the frames around the start of the
  // countdown.
  EXPECT_NEAR(*manager()->NextUpdateTime(), scene->time + 500, 0.02);  // ten minutes from the first frame
  // The one frame a still menu wakes for.
  scene->Tick(*manager()->NextUpdateTime() - scene->time);
  EXPECT_EQ(ratingShown, 1);
  EXPECT_FALSE(manager()->NextUpdateTime());

  manager()->ResetCountDownRatingPopup();
  menuActive = false;
  Wait(700);  // run out at the table
  EXPECT_EQ(ratingShown, 1);
  EXPECT_FALSE(manager()->NextUpdateTime());
  menuActive = true;  // the menu comes back after the manager's Update in some frame
  // An optional equals a plain number only if it holds that number, so this also checks that a
  // time is asked for at all.
  EXPECT_EQ(manager()->NextUpdateTime(), scene->time);
  scene->Tick(kFrame);
  EXPECT_EQ(ratingShown, 2);
  EXPECT_FALSE(manager()->NextUpdateTime());
}

TEST_F(RatingTest, PromptNeverOpensOnceRated) {
  // Stored before the scene is rebuilt, because the new manager has to find it when it starts.
  Preferences::SetInt(DataManager::PlayerPreRateMe, 1);
  BuildScene();
  EXPECT_TRUE(manager()->HadRateMe);
  Wire();
  menuActive = true;
  // Longer than two full countdowns, so neither a first nor a second one may open the prompt.
  Wait(1300);
  EXPECT_EQ(ratingShown, 0);
}

TEST_F(RatingTest, ConfiguredCountdownAndNoScreensWired) {
  manager()->Screens = {};  // the scene's menus unwired
  // Set before the reset, which is what puts the new length into the running countdown.
  manager()->SecondToShowRatingPopup = 30;
  // With the hooks empty the reset has to leave them uncalled, since calling an empty
  // std::function throws.
  manager()->ResetCountDownRatingPopup();  // nothing wired: only the timer restarts
  Wait(40);
  // Running out with no menu does not use the prompt up: it stays due, and the first tick after
  // wiring opens it.
  EXPECT_FALSE(manager()->HadShowRateMe());  // no menu to show it on
  Wire();
  menuActive = true;
  scene->Tick(kFrame);
  EXPECT_EQ(ratingShown, 1);
}

// ---------- the score animation of a round end, through the HUD ----------

class ScoreChainTest : public HudTest {
 protected:
  // Moments on the scene clock, in the order in which Follow meets them; the tests compare the
  // differences between neighbours.
  struct Times {
    double layOff = 0, flightStart = 0, landed = 0, total = 0, end = 0;
  };
  // From the user's declaration to EndRound, the moment each link of the chain shows on the table.
  Times Follow(PlayTurn mover, PlayTurn winner, int points, int bonus) {
    const bool one = mover == PlayTurn::Player1;
    RectTransform* label = one ? hud()->ScoreAnimPlayer1 : hud()->ScoreAnimPlayer2;
    Vector3 home = (one ? hud()->ScoreAnimAnchorPlayer1 : hud()->ScoreAnimAnchorPlayer2)->WorldPosition();
    Text* winnerText = winner == PlayTurn::Player1 ? hud()->TxtAnimScorePlayer1 : hud()->TxtAnimScorePlayer2;
    Times t;
    EXPECT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::LayOff; }, 3));
    t.layOff = scene->time;
    // The flight is taken to have begun once the label is more than 0.01 units from its anchor.
    EXPECT_TRUE(StepUntil([&] { return Vector3::Distance(label->WorldPosition(), home) > 0.01f; }, 5));
    t.flightStart = scene->time;
    EXPECT_TRUE(StepUntil([&] { return winnerText->text == std::to_string(points); }, 5));
    t.landed = scene->time;
    EXPECT_EQ(label->WorldPosition(), home);  // the mover's label is back, invisible
    EXPECT_EQ(label->transform().localScale.x, 0.0f);
    // The total replaces the points in the same text; with 65 points and a bonus of 25 it waits
    // for 90.
    EXPECT_TRUE(StepUntil([&] { return winnerText->text == std::to_string(points + bonus); }, 5));
    t.total = scene->time;
    EXPECT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::EndRound; }, 5));
    t.end = scene->time;
    return t;
  }
};

TEST_F(ScoreChainTest, GinFliesTheDefendersLabelThenShowsTheBonus) {
  DealRound(PlayTurn::Player1);
  SetHand(p2(), "2S 4D 6C 8S 10D QC JS 3D 5C 7S");  // 65 points, nothing to lay off
  // Nine hearts in sequence and a king: the 10♥ on the pile makes the run ten cards long, so
  // dropping K♠ is gin.
  SetHand(p1(), "AH 2H 3H 4H 5H 6H 7H 8H 9H KS");
  SetDiscardTop("10H");
  gm()->DrawCardToPlayer(StockType::FaceUp);
  ASSERT_TRUE(WaitForState(p1(), PlayerState::Discarding));
  Step(0.5);
  ASSERT_TRUE(Shown(hud()->BtnPlayer1Gin));
  ASSERT_FALSE(Shown(hud()->BtnPlayer1Knock));
  TapButton(hud()->BtnPlayer1Gin);
  EXPECT_FALSE(Shown(hud()->BtnPlayer1Gin));

  Times t = Follow(PlayTurn::Player2, PlayTurn::Player1, 65, 25);
  EXPECT_FALSE(hud()->BtnSetting->interactable);  // from the round's end
  // Lay-off 2 s, flight 1 s, then 2.4 s for the bonus label to come and go, and 3 s with the total
  // on show: 8.4 s from lay-off to the end of the round.
  EXPECT_NEAR(t.flightStart - t.layOff, 2.0, 0.1);
  EXPECT_NEAR(t.landed - t.flightStart, 1.0, 0.1);
  EXPECT_NEAR(t.total - t.landed, 2.4, 0.1);
  EXPECT_NEAR(t.end - t.total, 3.0, 0.1);
  EXPECT_EQ(hud()->TxtBonusPlayer_1->text, "+25");
  EXPECT_FLOAT_EQ(hud()->TxtBonusPlayer_1->color.a, 0.0f);
}

TEST_F(ScoreChainTest, UndercutFliesTheKnockersLabelToTheDefender) {
  DealRound(PlayTurn::Player1);
  SetHand(p2(), "6H 7H 8H 9H 10H JH QH KH AS AD");  // 2 points, nothing to lay off
  // With K♦ drawn and dropped, A♥2♥3♥ and the fives leave 2 + 3 + 1 + 4 = 10, just enough to
  // knock. The defender holds only 2, so the undercut is worth 10 - 2 = 8.
  SetHand(p1(), "AH 2H 3H 5S 5D 5C 2S 3C AC 4D");
  SetDiscardTop("KD");
  gm()->DrawCardToPlayer(StockType::FaceUp);
  ASSERT_TRUE(WaitForState(p1(), PlayerState::Discarding));
  Step(0.5);
  ASSERT_TRUE(Shown(hud()->BtnPlayer1Knock));
  TapButton(hud()->BtnPlayer1Knock);

  // Here the knocker's label flies, the opposite direction to a gin. The defender's text shows 8
  // and then 8 + 25 = 33, with the same gaps between the links.
  Times t = Follow(PlayTurn::Player1, PlayTurn::Player2, 8, 25);
  EXPECT_NEAR(t.flightStart - t.layOff, 2.0, 0.1);
  EXPECT_NEAR(t.landed - t.flightStart, 1.0, 0.1);
  EXPECT_NEAR(t.total - t.landed, 2.4, 0.1);
  EXPECT_NEAR(t.end - t.total, 3.0, 0.1);
  EXPECT_EQ(hud()->TxtBonusPlayer_2->text, "+25");
  EXPECT_EQ(hud()->TxtBonusPlayer_1->text, "");
}
