// The round score board, its round rows and the card detail popup as
// authored, in reference canvas units (1920 x 1080, origin at the centre,
// y up). The board is one large panel over the table; each row of its list
// holds the round number, both hands as small cards and each side's points.

#include <string>

#include "engine/Render.h"
#include "engine/RenderList.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "scene/GameScene.h"
#include "scene/UiBuilder.h"
#include "screens/CardItem.h"
#include "screens/GameplayHUD.h"
#include "screens/HUDManager.h"
#include "screens/PopupCardDetailHUD.h"
#include "screens/PopupRoundScoreHUD.h"
#include "screens/RoundItemHUD.h"
#include "screens/SimpleScrollView.h"

namespace {
// The list and its rows. Row coordinates run from the row's left edge.
constexpr float kListWidth = 1680;
constexpr float kListTop = 385;
constexpr float kListHeight = 590;  // a little over four rows
constexpr float kRowHeight = 132;
constexpr float kRowSpacing = 8;
constexpr int kRowCards = 21;
// Small cards overlap by more than half, leaving the corner index of each
// one clear: 11 cards span 492 units.
constexpr Vector2 kSmallCard{92, 129};
constexpr float kSmallCardSpacing = 40;
constexpr float kRoundColumnWidth = 100;
constexpr float kPlayerCardsX = 120;
constexpr float kPlayerScoreX = 625;
constexpr float kComputerCardsX = 870;
constexpr float kComputerScoreX = 1375;
constexpr float kScoreColumnWidth = 220;
constexpr float kHandWidth = 10 * kSmallCardSpacing + kSmallCard.x;

// Canvas x of a row column's centre.
constexpr float ColumnX(float rowX, float width) { return -kListWidth / 2 + rowX + width / 2; }

constexpr Vector2 kBoardPanel{1840, 1050};
constexpr float kTotalsLineBonusY = -240;
constexpr float kTotalsGameBonusY = -288;
constexpr float kTotalsY = -345;
constexpr Vector2 kWinPanel{300, 130};
constexpr float kButtonsY = -448;
constexpr Vector2 kButtonSize{340, 100};

// The detail popup: large cards, each hand spread over its own panel.
constexpr Vector2 kDetailPanel{1800, 1000};
constexpr Vector2 kHandPanel{1640, 280};
constexpr float kComputerHandY = 260;
constexpr float kPlayerHandY = -140;
constexpr Vector2 kBigCard{180, 252};
constexpr Vector2 kShadowOffset{7, -9};
// The deal's lines under the user's hand, the buttons and the check along the bottom.
constexpr float kDealY = kPlayerHandY - kHandPanel.y / 2 - 4;
constexpr int kDealFont = 24;
constexpr int kExportFont = 24;
constexpr float kCloseX = -640;
constexpr float kExportX = -270;
constexpr float kDealInfoX = -60;
constexpr float kDealInfoWidth = 900;

constexpr Color kHeaderColor{0.95f, 0.85f, 0.55f, 1};
constexpr Color kTotalColor{1.0f, 0.86f, 0.35f, 1};
constexpr Color kRowColor{1, 1, 1, 0.07f};
constexpr Color kListColor{0, 0, 0, 0.18f};
constexpr Color kHandPanelColor{1, 1, 1, 0.08f};
constexpr Color kShadowColor{0, 0, 0, 0.35f};
constexpr Color kInvisible{1, 1, 1, 0};

using Ui = UiBuilder;

// Left-middle anchoring inside a row: anchored x is the distance from the row's left edge.
void FromRowLeft(RectTransform* rt) {
  rt->SetAnchors({0, 0.5f}, {0, 0.5f});
  rt->pivot = {0, 0.5f};
}

// Anchored at the parent's centre, placed by the left-middle point.
void LeftPivot(RectTransform* rt) { rt->pivot = {0, 0.5f}; }

CardItem* MakeCardItem(Ui& ui, Transform* parent, int index) {
  RectTransform* rt = ui.Rect(parent, "CardItem" + std::to_string(index), {0, 0}, kBigCard);
  LeftPivot(rt);
  auto* item = rt->gameObject->AddComponent<CardItem>();
  item->rectTransform = rt;
  item->ShadowImg = ui.Picture(&rt->gameObject->transform, "ShadowImg", "", kShadowOffset, {0, 0}, kShadowColor);
  item->ShadowImg->rectTransform()->SetAnchors({0, 0}, {1, 1});
  item->ShadowImg->raycastTarget = false;
  item->CardImg = ui.Picture(&rt->gameObject->transform, "CardImg", "", {0, 0}, {0, 0});
  item->CardImg->rectTransform()->Stretch();
  item->CardImg->raycastTarget = false;
  return item;
}

PopupCardDetailHUD* BuildCardDetail(Ui& ui, Transform* canvas, const std::string& background) {
  RectTransform* root = ui.Stretched(canvas, "PopupCardDetail");
  Transform* r = &root->gameObject->transform;
  auto* popup = root->gameObject->AddComponent<PopupCardDetailHUD>();

  popup->Background = ui.Picture(r, "Background", background, {0, 0}, {0, 0});
  popup->Background->rectTransform()->Stretch();
  ui.Picture(r, "Panel", "ui/panel", {0, 0}, kDetailPanel);

  const float handLeft = -kHandPanel.x / 2;
  const float labelY = kHandPanel.y / 2 + 30;
  ui.Label(r, "ComputerLabel", "COMPUTER", {0, kComputerHandY + labelY}, {kHandPanel.x, 50}, 38, kHeaderColor, true,
           TextAnchor::MiddleLeft);
  popup->COMCardPanel =
      ui.Picture(r, "COMCardPanel", "", {0, kComputerHandY}, kHandPanel, kHandPanelColor)->rectTransform();
  ui.Label(r, "PlayerLabel", "YOU", {0, kPlayerHandY + labelY}, {kHandPanel.x, 50}, 38, kHeaderColor, true,
           TextAnchor::MiddleLeft);
  popup->PlayerCardPanel =
      ui.Picture(r, "PlayerCardPanel", "", {0, kPlayerHandY}, kHandPanel, kHandPanelColor)->rectTransform();

  // The anchors and the cards share one parent and one anchoring, so a card
  // placed at an anchor's position sits on it.
  popup->AnchorPlayer2 = ui.Rect(r, "AnchorPlayer2", {handLeft + 10, kComputerHandY}, {1, 1});
  popup->AnchorPlayer1 = ui.Rect(r, "AnchorPlayer1", {handLeft + 10, kPlayerHandY}, {1, 1});
  LeftPivot(popup->AnchorPlayer1);
  LeftPivot(popup->AnchorPlayer2);
  for (int i = 0; i < kRowCards; ++i) popup->Cards.push_back(MakeCardItem(ui, r, i));

  // The deal under the hands; the buttons, both fingerprints and the export's
  // message along the bottom.
  popup->TxtDeal = ui.Label(r, "TxtDeal", "", {0, kDealY}, {kHandPanel.x, 96}, kDealFont, Color::White(), false,
                            TextAnchor::UpperLeft);
  popup->TxtDeal->rectTransform()->pivot = {0.5f, 1};
  const float bottomY = -kDetailPanel.y / 2 + 62;
  Button* close = ui.MakeButton(r, "BtnClose", "ui/button-red", "CLOSE", {kCloseX, bottomY}, kButtonSize, 40);
  close->AddListener([popup] { popup->OnButtonClosePress(); });
  popup->BtnExport = ui.MakeButton(r, "BtnExport", "ui/button", "EXPORT", {kExportX, bottomY}, kButtonSize, 40);
  popup->BtnExport->AddListener([popup] { popup->OnButtonExportPress(); });
  popup->TxtDealCheck = ui.Label(r, "TxtDealCheck", "", {kDealInfoX, bottomY + 22}, {kDealInfoWidth, 56}, kDealFont,
                                 kHeaderColor, false, TextAnchor::MiddleLeft);
  LeftPivot(popup->TxtDealCheck->rectTransform());
  popup->TxtExport = ui.Label(r, "TxtExport", "", {kDealInfoX, bottomY - 30}, {kDealInfoWidth, 50}, kExportFont,
                              Color::White(), false, TextAnchor::MiddleLeft);
  LeftPivot(popup->TxtExport->rectTransform());
  root->gameObject->AddComponent<DialogButtons>();  // covers the board; Escape is its own

  root->gameObject->SetActive(false);
  return popup;
}

PopupRoundScoreHUD* BuildBoard(Ui& ui, Transform* canvas, const std::string& background) {
  RectTransform* top = ui.Stretched(canvas, "PopupRoundScore");
  auto* board = top->gameObject->AddComponent<PopupRoundScoreHUD>();
  Transform* t = &top->gameObject->transform;

  // The table background covers the table and takes every touch meant for it.
  board->Background = ui.Picture(t, "Background", background, {0, 0}, {0, 0});
  board->Background->rectTransform()->Stretch();

  RectTransform* rootRect = ui.Stretched(t, "Root");
  board->Root = rootRect->gameObject;
  Transform* r = &rootRect->gameObject->transform;
  ui.Picture(r, "Panel", "ui/panel", {0, 0}, kBoardPanel);

  board->PlayToWinTitleTxt = ui.Label(r, "PlayToWinTitleTxt", "", {0, 470}, {1200, 70}, 54, Color::White(), true);

  const float headerY = kListTop + 27;
  ui.Label(r, "HeaderRound", "ROUND", {ColumnX(0, kRoundColumnWidth), headerY}, {150, 40}, 26, kHeaderColor, true);
  ui.Label(r, "HeaderPlayer", "YOU", {ColumnX(kPlayerCardsX, kHandWidth), headerY}, {kHandWidth, 40}, 28, kHeaderColor,
           true);
  ui.Label(r, "HeaderPlayerPoints", "POINTS", {ColumnX(kPlayerScoreX, kScoreColumnWidth), headerY},
           {kScoreColumnWidth, 40}, 26, kHeaderColor, true);
  ui.Label(r, "HeaderComputer", "COMPUTER", {ColumnX(kComputerCardsX, kHandWidth), headerY}, {kHandWidth, 40}, 28,
           kHeaderColor, true);
  ui.Label(r, "HeaderComputerPoints", "POINTS", {ColumnX(kComputerScoreX, kScoreColumnWidth), headerY},
           {kScoreColumnWidth, 40}, 26, kHeaderColor, true);

  // The list: a clipped viewport whose content carries a one-column grid.
  Image* viewport = ui.Picture(r, "Scroll", "", {0, kListTop - kListHeight / 2}, {kListWidth, kListHeight}, kListColor);
  viewport->gameObject->AddComponent<RectClip>();
  auto* scroll = viewport->gameObject->AddComponent<SimpleScrollView>();
  RectTransform* content = ui.Rect(&viewport->gameObject->transform, "Content", {0, 0}, {0, 0});
  content->SetAnchors({0, 1}, {1, 1});
  content->pivot = {0.5f, 1};
  auto* grid = content->gameObject->AddComponent<GridLayoutGroup>();
  grid->cellSize = {kListWidth, kRowHeight};
  grid->spacing = {0, kRowSpacing};
  grid->constraintCount = 1;
  scroll->content = content;
  scroll->vertical = true;
  scroll->horizontal = false;
  board->Scroll = scroll;

  // Rows scrolled out of the viewport are clipped from view but would still
  // take touches; these transparent guards above and below the list take
  // them instead.
  const float guardHeight = 1500;
  ui.Picture(r, "TouchGuardTop", "", {0, kListTop + guardHeight / 2}, {kListWidth + 20, guardHeight}, kInvisible);
  ui.Picture(r, "TouchGuardBottom", "", {0, kListTop - kListHeight - guardHeight / 2}, {kListWidth + 20, guardHeight},
             kInvisible);

  // Totals: labels at the left, each side's amounts under its points column.
  const float labelX = -kListWidth / 2 + 150;
  const float playerX = ColumnX(kPlayerScoreX, kScoreColumnWidth);
  const float comX = ColumnX(kComputerScoreX, kScoreColumnWidth);
  const Vector2 valueSize{kScoreColumnWidth, 46};
  ui.Label(r, "LineBonusLabel", "LINE BONUS", {labelX, kTotalsLineBonusY}, {300, 46}, 30, kHeaderColor, true,
           TextAnchor::MiddleLeft);
  ui.Label(r, "GameBonusLabel", "GAME BONUS", {labelX, kTotalsGameBonusY}, {300, 46}, 30, kHeaderColor, true,
           TextAnchor::MiddleLeft);
  ui.Label(r, "TotalLabel", "TOTAL", {labelX, kTotalsY}, {300, 56}, 40, kTotalColor, true, TextAnchor::MiddleLeft);
  board->LineBonusPlayerTxt = ui.Label(r, "LineBonusPlayerTxt", "0", {playerX, kTotalsLineBonusY}, valueSize, 34);
  board->LineBonusCOMTxt = ui.Label(r, "LineBonusCOMTxt", "0", {comX, kTotalsLineBonusY}, valueSize, 34);
  board->GameBonusPlayerTxt = ui.Label(r, "GameBonusPlayerTxt", "0", {playerX, kTotalsGameBonusY}, valueSize, 34);
  board->GameBonusCOMTxt = ui.Label(r, "GameBonusCOMTxt", "0", {comX, kTotalsGameBonusY}, valueSize, 34);
  board->PlayToWinPlayerTxt =
      ui.Label(r, "PlayToWinPlayerTxt", "0", {playerX, kTotalsY}, {kScoreColumnWidth, 56}, 44, kTotalColor, true);
  board->PlayToWinCOMTxt =
      ui.Label(r, "PlayToWinCOMTxt", "0", {comX, kTotalsY}, {kScoreColumnWidth, 56}, 44, kTotalColor, true);

  // Winner panels in each side's hand column beside the totals.
  auto winPanel = [&](const std::string& name, float x) {
    Image* img = ui.Picture(r, name, "ui/button-green", {x, kTotalsGameBonusY}, kWinPanel);
    img->raycastTarget = false;
    ui.Label(&img->gameObject->transform, "Label", "WINNER", {0, 0}, kWinPanel, 46, Color::White(), true);
    img->gameObject->transform.localScale = {0, 0, 0};
    return img->rectTransform();
  };
  board->PlayerWinPanel = winPanel("PlayerWinPanel", -kListWidth / 2 + 450);
  board->COMWinPanel = winPanel("COMWinPanel", ColumnX(kComputerCardsX, kHandWidth));

  // Leaving at the left, going on at the right, both well above the bottom edge.
  board->BtnMainMenu =
      ui.MakeButton(r, "BtnMainMenu", "ui/button-red", "MAIN MENU", {-400, kButtonsY}, kButtonSize, 38);
  board->BtnContinue =
      ui.MakeButton(r, "BtnContinue", "ui/button-green", "CONTINUE", {400, kButtonsY}, kButtonSize, 38);
  board->BtnNewGame = ui.MakeButton(r, "BtnNewGame", "ui/button", "NEW GAME", {400, kButtonsY}, kButtonSize, 38);
  // What the tinted small cards of a knock's row are.
  ui.Label(r, "LaidOffLegend", "Tinted cards were laid off", {0, kButtonsY}, {420, 40}, 24,
           GameplayHUD::LaidOffMarkColor);
  board->BtnMainMenu->AddListener([board] { board->OnPressBackToMenu(); });
  board->BtnContinue->AddListener([board] { board->OnPressContinue(); });
  board->BtnNewGame->AddListener([board] { board->OnPressNewGame(); });
  board->BtnNewGame->gameObject->SetActive(false);
  // Enter goes on to the next round; the last round's board leaves the choice to the pointer.
  top->gameObject->AddComponent<DialogButtons>()->confirm = {board->BtnContinue};

  top->gameObject->SetActive(false);
  return board;
}
}  // namespace

GameObject* MakeRoundItem(Scene& scene) {
  Ui ui(scene);
  RectTransform* rt = ui.Rect(nullptr, "RoundItem", {0, 0}, {kListWidth, kRowHeight});
  GameObject* o = rt->gameObject;
  Transform* t = &o->transform;
  // The row's own picture is what a tap or a drag lands on.
  auto* bg = o->AddComponent<Image>();
  bg->color = kRowColor;
  auto* row = o->AddComponent<RoundItemHUD>();
  o->AddComponent<Button>()->AddListener([row] { row->OnShowCardDetailPress(); });
  row->CardSpacing = kSmallCardSpacing;

  row->RoundNumberTxt = ui.Label(t, "RoundNumberTxt", "", {0, 12}, {kRoundColumnWidth, 60}, 44, Color::White(), true);
  FromRowLeft(row->RoundNumberTxt->rectTransform());
  row->EndingTxt = ui.Label(t, "EndingTxt", "", {0, -36}, {kRoundColumnWidth + 10, 30}, 24, kHeaderColor, true);
  FromRowLeft(row->EndingTxt->rectTransform());
  row->LaidOffColor = GameplayHUD::LaidOffMarkColor;
  row->Player1CardAnchor = ui.Rect(t, "Player1CardAnchor", {kPlayerCardsX, 0}, {1, 1});
  row->Player2CardAnchor = ui.Rect(t, "Player2CardAnchor", {kComputerCardsX, 0}, {1, 1});
  FromRowLeft(row->Player1CardAnchor);
  FromRowLeft(row->Player2CardAnchor);
  for (int i = 0; i < kRowCards; ++i) {
    Image* img = ui.Picture(t, "Card" + std::to_string(i), "", {kPlayerCardsX, 0}, kSmallCard);
    img->raycastTarget = false;
    FromRowLeft(img->rectTransform());
    row->ListRoundCard.push_back(img);
  }
  row->PlayerScoreTxt =
      ui.Label(t, "PlayerScoreTxt", "", {kPlayerScoreX, 0}, {kScoreColumnWidth, kRowHeight}, 40, Color::White(), true);
  row->ComputerScoreTxt = ui.Label(t, "ComputerScoreTxt", "", {kComputerScoreX, 0}, {kScoreColumnWidth, kRowHeight}, 40,
                                   Color::White(), true);
  FromRowLeft(row->PlayerScoreTxt->rectTransform());
  FromRowLeft(row->ComputerScoreTxt->rectTransform());
  return o;
}

void BuildRoundScoreBoard(Scene& scene, GameSceneRefs& refs) {
  Ui ui(scene);
  Transform* canvas = &refs.canvas->transform;
  const std::string background = refs.background ? refs.background->sprite : "bg/0";
  PopupRoundScoreHUD* board = BuildBoard(ui, canvas, background);
  PopupCardDetailHUD* detail = BuildCardDetail(ui, canvas, background);
  if (refs.gameplayHud) refs.gameplayHud->PopupRoundScore = board;
  HUDManager* manager = refs.hud ? refs.hud : HUDManager::Instance();
  manager->PopupCardDetailHud = detail;
}
