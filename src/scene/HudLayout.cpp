// The table HUD as authored: avatars, texts, badges, buttons and the score
// labels on the screens' canvas, all in reference canvas units (1920 x 1080,
// origin at the centre, y up; 100 units are one table unit).

#include <string>

#include "engine/Scene.h"
#include "engine/UI.h"
#include "scene/GameScene.h"
#include "scene/UiBuilder.h"
#include "screens/GameplayHUD.h"
#include "screens/HUDManager.h"

namespace {
// The hand zone is 11 table units wide. Each hand's root sits 1.8 units from
// its avatar (the user's to the left of it, the computer's to the right), so
// with the avatars 1.8 units outside the zone both hands spread over the same
// centred zone, and twelve cards of 1.5 units fit with room to spare.
constexpr float kZoneHalfWidth = 550;
constexpr float kAvatarX = kZoneHalfWidth + 180;
constexpr float kUserRowY = -330;     // the user's hand and avatar
constexpr float kComputerRowY = 350;  // the computer's
constexpr Vector2 kAvatarSize{150, 150};
constexpr Vector2 kBorderSize{190, 190};
constexpr Vector2 kLineSize{320, 42};
constexpr int kLineFont = 30;
constexpr Vector2 kBadgeSize{240, 77};  // the badge art is 300 x 96
constexpr Vector2 kDeclareSize{240, 90};
constexpr float kDeclareX = 760;  // right side, above the user's hand
constexpr Vector2 kCornerSize{150, 60};
constexpr int kCornerFont = 24;  // the smallest text of the game: 12 pixels at the smallest window
constexpr Vector2 kMarkerSize{150, 54};
constexpr Vector2 kScoreLabelSize{130, 70};
constexpr float kStockX = -110;  // under the stock pile
constexpr Color kScoreColor{1.0f, 0.86f, 0.35f, 1};
constexpr Color kBonusColor{0.45f, 1.0f, 0.45f, 0};  // starts transparent
constexpr Color kCaptionColor{0, 0, 0, 0.72f};
constexpr Color kLaidOffColor = GameplayHUD::LaidOffMarkColor;

class HudBuilder : public UiBuilder {
 public:
  using UiBuilder::UiBuilder;

  // The HUD's pictures are decorations that keep their aspect: touches go on to the table.
  Image* Picture(Transform* parent, const std::string& name, const std::string& sprite, Vector2 pos, Vector2 size) {
    Image* img = Decoration(parent, name, sprite, pos, size);
    img->preserveAspect = true;
    return img;
  }

  // A floating score label: a panel with its text, shrunk to nothing until it shows.
  RectTransform* ScoreLabel(Transform* parent, const std::string& name, const std::string& textName, Vector2 pos,
                            Text*& text) {
    Image* panel = Picture(parent, name, "ui/panel", pos, kScoreLabelSize);
    panel->preserveAspect = false;
    text = Label(&panel->gameObject->transform, textName, "", {0, 0}, kScoreLabelSize, 40, Color::White(), true);
    panel->gameObject->transform.localScale = {0, 0, 0};
    return panel->rectTransform();
  }
};

void AddHandZoneAndAvatars(HudBuilder& b, GameplayHUD* hud, Transform* r) {
  // Hand zone ends.
  hud->AnchorLeft = b.Rect(r, "AnchorLeft", {-kZoneHalfWidth, kUserRowY}, {10, 10});
  hud->AnchorRight = b.Rect(r, "AnchorRight", {kZoneHalfWidth, kUserRowY}, {10, 10});

  // Avatars with their turn borders (the border is drawn first, behind).
  const Vector2 avatar1{kAvatarX, kUserRowY};
  const Vector2 avatar2{-kAvatarX, kComputerRowY};
  hud->Boder_1 = b.Picture(r, "Boder_1", "ui/border", avatar1, kBorderSize);
  hud->Boder_2 = b.Picture(r, "Boder_2", "ui/border", avatar2, kBorderSize);
  hud->Boder_1->enabled = false;
  hud->Boder_2->enabled = false;
  hud->AvatarPlayer1 = b.Picture(r, "AvatarPlayer1", "ui/avatar/1", avatar1, kAvatarSize)->rectTransform();
  hud->AvatarPlayer2 = b.Picture(r, "AvatarPlayer2", "ui/avatar/2", avatar2, kAvatarSize)->rectTransform();
}

void AddPlayerLines(HudBuilder& b, GameplayHUD* hud, Transform* r) {
  // Score and deadwood lines: under the user's avatar at the bottom edge, and
  // under the computer's avatar towards the middle.
  hud->TxtScorePlayer_1 = b.Label(r, "TxtScorePlayer_1", "", {kAvatarX, -455}, kLineSize, kLineFont, kScoreColor, true);
  hud->TxtDeadwoodPlayer_1 = b.Label(r, "TxtDeadwoodPlayer_1", "", {kAvatarX, -498}, kLineSize, kLineFont);
  hud->TxtScorePlayer_2 = b.Label(r, "TxtScorePlayer_2", "", {-kAvatarX, 215}, kLineSize, kLineFont, kScoreColor, true);
  hud->TxtDeadwoodPlayer_2 = b.Label(r, "TxtDeadwoodPlayer_2", "", {-kAvatarX, 172}, kLineSize, kLineFont);
  // Status words on the outer side of each avatar.
  hud->TxtStatusPlayer_1 = b.Label(r, "TxtStatusPlayer_1", "", {kAvatarX + 150, kUserRowY}, {90, 32}, 24);
  hud->TxtStatusPlayer_2 = b.Label(r, "TxtStatusPlayer_2", "", {-kAvatarX - 150, kComputerRowY}, {90, 32}, 24);

  hud->TxtNumberCardLeft = b.Label(r, "TxtNumberCardLeft", "", {kStockX, -100}, {150, 44}, 34, Color::White(), true);
  hud->TxtNumberCardLeft->gameObject->SetActive(false);
}

void AddBadges(HudBuilder& b, GameplayHUD* hud, Transform* r) {
  // Status badges: the user's above its hand near the avatar, the
  // computer's under its hand.
  struct BadgeSpec {
    Image* GameplayHUD::*field;
    const char* name;
    const char* sprite;
  };
  const BadgeSpec badges1[] = {
      {&GameplayHUD::Player1Pass, "Player1Pass", "badge/Pass"},
      {&GameplayHUD::Player1Knock, "Player1Knock", "badge/Knock"},
      {&GameplayHUD::Player1Undercut, "Player1Undercut", "badge/UnderCut"},
      {&GameplayHUD::Player1Gin, "Player1Gin", "badge/GoGin"},
      {&GameplayHUD::Player1BigGin, "Player1BigGin", "badge/BigGin"},
      {&GameplayHUD::Player1Tie, "Player1Tie", "badge/Tie"},
  };
  const BadgeSpec badges2[] = {
      {&GameplayHUD::Player2Pass, "Player2Pass", "badge/Pass"},
      {&GameplayHUD::Player2Knock, "Player2Knock", "badge/Knock"},
      {&GameplayHUD::Player2Undercut, "Player2Undercut", "badge/UnderCut"},
      {&GameplayHUD::Player2Gin, "Player2Gin", "badge/GoGin"},
      {&GameplayHUD::Player2BigGin, "Player2BigGin", "badge/BigGin"},
      {&GameplayHUD::Player2Tie, "Player2Tie", "badge/Tie"},
  };
  for (const BadgeSpec& s : badges1) hud->*s.field = b.Picture(r, s.name, s.sprite, {420, -180}, kBadgeSize);
  for (const BadgeSpec& s : badges2) hud->*s.field = b.Picture(r, s.name, s.sprite, {-440, 185}, kBadgeSize);
  for (const BadgeSpec* list : {badges1, badges2})
    for (int i = 0; i < 6; ++i) (hud->*list[i].field)->color = hud->fadeColor;
}

void AddComputerMarkers(HudBuilder& b, GameplayHUD* hud, Transform* r) {
  // The computer's markers: shown by the round, never tapped.
  hud->BtnPlayer2Knock = b.MakeButton(r, "BtnPlayer2Knock", "ui/button", "KNOCK", {-225, 190}, kMarkerSize, 24);
  hud->BtnPlayer2Pass = b.MakeButton(r, "BtnPlayer2Pass", "ui/button-red", "PASS", {-225, 190}, kMarkerSize, 24);
  for (Button* marker : {hud->BtnPlayer2Knock, hud->BtnPlayer2Pass}) {
    marker->interactable = false;
    marker->gameObject->GetComponent<Image>()->raycastTarget = false;
    marker->gameObject->SetActive(false);
  }
}

void AddDeclareButtons(HudBuilder& b, GameplayHUD* hud, Transform* r) {
  // The user's declarations in a column at the right, clear of the bottom
  // edge where the hand rests. Buttons that can show together get their own
  // places; knock (after the draw) and pass (before it) never do.
  hud->BtnPlayer1BigGin =
      b.MakeButton(r, "BtnPlayer1BigGin", "ui/button-green", "BIG GIN", {kDeclareX, 165}, kDeclareSize, 34);
  hud->BtnPlayer1Gin = b.MakeButton(r, "BtnPlayer1Gin", "ui/button-green", "GIN", {kDeclareX, 50}, kDeclareSize, 34);
  hud->BtnPlayer1Knock = b.MakeButton(r, "BtnPlayer1Knock", "ui/button", "KNOCK", {kDeclareX, -65}, kDeclareSize, 34);
  hud->BtnPlayer1Pass = b.MakeButton(r, "BtnPlayer1Pass", "ui/button-red", "PASS", {kDeclareX, -65}, kDeclareSize, 34);
  hud->BtnPlayer1BigGin->AddListener([hud] { hud->OnPressBigGin(); });
  hud->BtnPlayer1Gin->AddListener([hud] { hud->OnPressGin(); });
  hud->BtnPlayer1Knock->AddListener([hud] { hud->OnPressKnock(); });
  hud->BtnPlayer1Pass->AddListener([hud] { hud->OnPressPass(); });
  // The hint: a small button under the column, its sentence across the table above the hand.
  hud->BtnHint = b.MakeButton(r, "BtnHint", "ui/button", "HINT", {kDeclareX, -160}, kMarkerSize, 24);
  hud->BtnHint->AddListener([hud] { hud->OnPressHint(); });
  hud->BtnHint->gameObject->SetActive(false);
  hud->TxtHint = b.Label(r, "TxtHint", "", {0, -170}, {900, 42}, kLineFont, kScoreColor, true);
}

void AddCornerButtons(HudBuilder& b, GameplayHUD* hud, Transform* r) {
  // Settings and back in the top-right corner, right of the computer's hand.
  // Settings hangs from the corner of the table (the window's corner, cut to
  // the table background, so never out in the bars of an odd-shaped window);
  // back has one copy for the 16:9 top edge and one for the 4:3 top edge, and
  // the HUD shows the one that fits.
  RectTransform* table = b.Stretched(r, "TableArea");
  table->maxSize = {kTableCanvasWidth, kTableCanvasHeight};
  hud->BtnSetting = b.MakeButton(&table->gameObject->transform, "BtnSetting", "ui/button", "SETTINGS", {-90, -45},
                                 kCornerSize, kCornerFont);
  hud->BtnSetting->gameObject->GetComponent<RectTransform>()->SetAnchors({1, 1}, {1, 1});
  hud->BtnBack_16_9 = b.MakeButton(r, "BtnBack_16_9", "ui/button", "BACK", {710, 495}, kCornerSize, kCornerFont);
  hud->BtnBack_4_3 = b.MakeButton(r, "BtnBack_4_3", "ui/button", "BACK", {710, 675}, kCornerSize, kCornerFont);
  hud->BtnBack_4_3->gameObject->SetActive(false);
  hud->BtnSetting->AddListener([hud] { hud->OnPressButtonSetting(); });
  hud->BtnBack_16_9->AddListener([hud] { hud->OnPressButtonBack(); });
  hud->BtnBack_4_3->AddListener([hud] { hud->OnPressButtonBack(); });
}

void AddStatusAndResult(HudBuilder& b, GameplayHUD* hud, Transform* r) {
  // The status line in the band between the piles and the user's hand, the
  // mark under the discard pile, and the result caption over the piles (the
  // piles say nothing once a round is over; the flying score labels pass over it).
  hud->TxtStatusLine = b.Label(r, "TxtStatusLine", "", {0, -135}, {1400, 42}, kLineFont);
  hud->TxtDiscardMark =
      b.Label(r, "TxtDiscardMark", "COMPUTER'S DISCARD", {-kStockX, -100}, {320, 36}, 24, kScoreColor, true);
  hud->TxtDiscardMark->gameObject->SetActive(false);
  Image* caption = b.Decoration(r, "ResultCaption", "", {0, 35}, {1460, 150}, kCaptionColor);
  Transform* c = &caption->gameObject->transform;
  hud->ResultCaption = caption->gameObject;
  hud->TxtResultHeadline = b.Label(c, "TxtResultHeadline", "", {0, 28}, {1420, 60}, 40, Color::White(), true);
  hud->TxtResultDetail = b.Label(c, "TxtResultDetail", "", {0, -34}, {1420, 44}, kLineFont, kLaidOffColor);
  caption->gameObject->SetActive(false);
}

void AddScoreLabels(HudBuilder& b, GameplayHUD* hud, Transform* r) {
  // Floating score labels rest, invisible, at their anchors beside the avatars.
  hud->ScoreAnimAnchorPlayer1 = b.Rect(r, "ScoreAnimAnchorPlayer1", {kAvatarX, -175}, kScoreLabelSize);
  hud->ScoreAnimAnchorPlayer2 = b.Rect(r, "ScoreAnimAnchorPlayer2", {-kAvatarX, 105}, kScoreLabelSize);
  hud->ScoreAnimPlayer1 =
      b.ScoreLabel(r, "ScoreAnimPlayer1", "TxtAnimScorePlayer1", {kAvatarX, -175}, hud->TxtAnimScorePlayer1);
  hud->ScoreAnimPlayer2 =
      b.ScoreLabel(r, "ScoreAnimPlayer2", "TxtAnimScorePlayer2", {-kAvatarX, 105}, hud->TxtAnimScorePlayer2);
  hud->TxtBonusPlayer_1 = b.Label(r, "TxtBonusPlayer_1", "", {590, -175}, {140, 60}, 44, kBonusColor, true);
  hud->TxtBonusPlayer_2 = b.Label(r, "TxtBonusPlayer_2", "", {-590, 105}, {140, 60}, 44, kBonusColor, true);
}

HUDManager* AddHudManager(HudBuilder& b, GameplayHUD* hud, Transform* canvas) {
  // The screen manager and its black fade, last on the canvas so it covers everything.
  GameObject* managerObject = b.scene().CreateObject("HUDManager");
  auto* manager = managerObject->AddComponent<HUDManager>();
  manager->GameplayHud = hud;
  Image* black = b.Picture(canvas, "BlackBackground", "ui/black", {0, 0}, {0, 0});
  black->preserveAspect = false;
  black->rectTransform()->Stretch();
  black->color = {1, 1, 1, 0};
  manager->BlackBackground = black;
  return manager;
}

}  // namespace

void BuildGameplayHud(Scene& scene, GameSceneRefs& refs) {
  HudBuilder b(scene);
  Transform* canvas = &refs.canvas->transform;

  // A stretched container with no picture of its own: it never takes a touch.
  GameObject* root = scene.CreateObject("GameplayHUD", canvas);
  root->AddComponent<RectTransform>()->Stretch();
  auto* hud = root->AddComponent<GameplayHUD>();
  Transform* r = &root->transform;

  // In creation order, which is the order of drawing: later pieces cover earlier ones.
  AddHandZoneAndAvatars(b, hud, r);
  AddPlayerLines(b, hud, r);
  AddBadges(b, hud, r);
  AddComputerMarkers(b, hud, r);
  AddDeclareButtons(b, hud, r);
  AddCornerButtons(b, hud, r);
  AddStatusAndResult(b, hud, r);
  AddScoreLabels(b, hud, r);
  refs.hud = AddHudManager(b, hud, canvas);
  refs.gameplayHud = hud;
}
