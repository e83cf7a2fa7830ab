// The main menu, its popups, the match settings popup, the settings screen,
// the help page and the statistics popup as authored, in reference canvas
// units (1920 wide; 1080 high on a 16:9 window, 1440 on 4:3; origin at the
// centre, y up). Everything that must be seen lies within 540 units of the
// centre, so it fits both shapes; full-screen pieces stretch.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cards/Enums.h"
#include "common/StartupChecks.h"
#include "engine/Render.h"
#include "engine/RenderList.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "menus/CardPicture.h"
#include "menus/MainMenuHUD.h"
#include "menus/PopupAskContinueHUD.h"
#include "menus/PopupConfirmHUD.h"
#include "menus/PopupHelpHUD.h"
#include "menus/PopupMatchSettingHUD.h"
#include "menus/PopupQuitGameHUD.h"
#include "menus/PopupRating.h"
#include "menus/PopupStatisticHUD.h"
#include "menus/SettingHUD.h"
#include "scene/GameScene.h"
#include "scene/UiBuilder.h"
#include "screens/GameplayHUD.h"
#include "screens/HUDManager.h"
#include "screens/PopupRoundScoreHUD.h"
#include "services/OnlineServicesManager.h"
#include "table/CardSkin.h"

namespace {
// Skins offered, in tile order (tile i stands for skin i; the stored index
// names the tile, so entries may be added at the end only).
constexpr int kFaceSkins = 3;
constexpr int kCardBacks = 4;
// One count drives both the "bg/" pictures and their "icon/bg/" tiles, so a new background needs
// both pictures.
constexpr int kBackgrounds = 4;

// Match targets and levels offered, in row order; the stored record names
// rows by index, so entries may be added at the end only.
const std::vector<int> kMatchPoints = {100, 150, 200, 250};
// The popup makes one row item per entry. Four items of 320 at a step of 350 span 1370 units of
// the 1468 wide felt; a fifth would need 1720, so a longer list also needs a smaller step or a
// wider panel.
const std::vector<AiDifficult> kDifficulties = {AiDifficult::Easy, AiDifficult::Normal, AiDifficult::Hard,
                                                AiDifficult::Expert};

// Links opened by the settings screen and the rating prompt. Both are web
// links, so the desktop opens them in the browser.
constexpr const char* kStoreLink = "https://example.org/gin-rummy";
constexpr const char* kPrivacyLink = "https://example.org/gin-rummy/privacy";

constexpr Color kGold{1.0f, 0.86f, 0.35f, 1};
constexpr Color kDim{0, 0, 0, 0.6f};
// A picture in this colour is invisible but still there: the sound button and the help page's
// viewport use it.
constexpr Color kClear{1, 1, 1, 0};
constexpr Color kChosen{1.0f, 0.82f, 0.25f, 1};
constexpr Color kVeil{0, 0, 0, 0.25f};
constexpr Color kNotice{1.0f, 0.55f, 0.45f, 1};
constexpr float kFeltInset = 16;  // the felt of a popup sits inside the panel's rim
// Popups put its centre 70 units in from the panel's corner. Half of 96 is 48, so the button ends
// 22 units from the panel's edge, 6 inside the felt.
constexpr Vector2 kCloseSize{96, 96};

class MenuUi : public UiBuilder {
 public:
  using UiBuilder::UiBuilder;

  // The position is measured from the parent's centre unless the caller moves the anchors
  // afterwards, as the help page does.
  Button* CloseButton(Transform* parent, Vector2 pos, std::function<void()> onClick) {
    return MakeButton(parent, "BtnClose", "ui/button-red", "X", pos, kCloseSize, 50, std::move(onClick));
  }

  // A question's red YES on the left and NO on the right, at height y.
  std::pair<Button*, Button*> YesNo(Transform* panel, float y, std::function<void()> onYes,
                                    std::function<void()> onNo) {
    // Each button reaches 170 units to either side of its centre, so centres at -200 and 200 leave
    // a gap of 60. YES comes first in the returned pair, and the callers rely on that when they
    // choose the button for Enter.
    Button* yes = MakeButton(panel, "BtnYes", "ui/button-red", "YES", {-200, y}, {340, 125}, 52, std::move(onYes));
    Button* no = MakeButton(panel, "BtnNo", "ui/button", "NO", {200, y}, {340, 125}, 52, std::move(onNo));
    return {yes, no};
  }

  // Marks a screen as covering what lies below it, with the buttons Enter and Escape press.
  static void Keys(GameObject* root, std::vector<Button*> confirm, std::vector<Button*> cancel = {}) {
    // The component is added even when both lists are empty: the screen still counts as covering
    // what lies below, but names no button for either key.
    auto* keys = root->AddComponent<DialogButtons>();
    keys->confirm = std::move(confirm);
    keys->cancel = std::move(cancel);
  }
};

// A popup over the screen below: a dimmed layer that takes every touch, and a
// framed panel whose felt is the popup's Background.
struct PopupFrame {
  // The popup's own component goes on this object, and hiding it hides the dim layer and the panel
  // together.
  GameObject* root = nullptr;
  Transform* panel = nullptr;  // content goes here, coordinates from the panel's centre
  Image* background = nullptr;
};

// Creation order is drawing order: dim layer, panel, felt, then the caller's content on top. A
// panel of 1100 x 620 gets a felt of 1068 x 588. The root is still active on return, so each
// builder hides it once its content is in place.
PopupFrame MakePopup(MenuUi& ui, Transform* canvas, const std::string& name, Vector2 panelSize,
                     const std::string& background) {
  PopupFrame f;
  RectTransform* root = ui.Stretched(canvas, name);
  f.root = root->gameObject;
  // A Picture and not a Decoration, because it has to stop touches from reaching the screen below.
  // The zero size is a placeholder: Stretch makes it cover the root.
  Image* dim = ui.Picture(&root->gameObject->transform, "Dim", "", {0, 0}, {0, 0}, kDim);
  dim->rectTransform()->Stretch();
  Image* frame = ui.Picture(&root->gameObject->transform, "Panel", "ui/panel", {0, 0}, panelSize);
  f.panel = &frame->gameObject->transform;
  f.background = ui.Decoration(f.panel, "Background", background, {0, 0},
                               {panelSize.x - 2 * kFeltInset, panelSize.y - 2 * kFeltInset});
  return f;
}

// Places the shown children of a row side by side, centred, so a row whose
// buttons depend on how the screen was opened never shows a gap.
class CenteredRow : public Behaviour {
 public:
  // Space between neighbours, in canvas units; none is added before the first or after the last
  // child.
  float spacing = 30;
  // Runs on every update, so a button that is shown or hidden shifts the others without anyone
  // calling Layout.
  void Update() override { Layout(); }
  // Collects the active children that have a RectTransform, adds up their widths and the gaps,
  // then places them from the left end of that total. Two buttons of 300 with a spacing of 30 make
  // 630: x starts at -315 and the centres land at -165 and 165. Left to right is child order.
  void Layout() {
    std::vector<RectTransform*> shown;
    for (Transform* c : gameObject->transform.children())
      if (c->gameObject->activeSelf())
        if (auto* rt = c->gameObject->GetComponent<RectTransform>()) shown.push_back(rt);
    float width = 0;
    for (RectTransform* rt : shown) width += rt->sizeDelta.x;
    // The empty case is taken out first, because size() is unsigned and 0 - 1 would wrap to a huge
    // count.
    width += spacing * static_cast<float>(shown.empty() ? 0 : shown.size() - 1);
    float x = -width / 2;
    for (RectTransform* rt : shown) {
      // Half the width is added because the position is that of the child's centre. The height is
      // set to 0, so a y given at creation is lost.
      rt->anchoredPosition = {x + rt->sizeDelta.x / 2, 0};
      x += rt->sizeDelta.x + spacing;
    }
  }
};

// Stacks the help texts from the top of the scrolled content, each as tall
// as its wrapped lines at its current size, and keeps the scroll bar beside
// them. The front end wraps at spaces; the estimate allows for wider than
// average letters and for the end of a line a long word leaves empty, so a
// block is never shorter than its text.
class HelpPageLayout : public Behaviour {
 public:
  // Nothing is laid out until this is set. The scroll bar fields may stay null: the texts are then
  // stacked without a bar.
  RectTransform* content = nullptr;
  ScrollRect* scroll = nullptr;
  RectTransform* track = nullptr;  // the bar's groove, as tall as the viewport
  RectTransform* thumb = nullptr;  // child of the track
  // Stacked in this order from top to bottom. The texts belong to the scene; the list only points
  // at them.
  std::vector<Text*> blocks;
  float gap = 50;

  void Update() override { Layout(); }
  // Works in two halves: first it stacks the blocks and sets the content's height, then it sizes
  // the bar from that height. The order matters, since the bar would otherwise be measured against
  // the previous height.
  void Layout() {
    if (!content) return;
    // WorldRect includes the scale of the canvas, so it is divided out to get the units in which
    // font sizes and sizeDelta are given. The tiny lower bound keeps a scale of zero from causing
    // a division by zero.
    const float width = content->WorldRect().w / std::max(1e-6f, content->AccumulatedScale());
    float y = 0;
    for (Text* t : blocks) {
      RectTransform* rt = t->rectTransform();
      const float height = EstimatedHeight(*t, width);
      // Anchored along the whole top edge with a top pivot: a sizeDelta.x of 0 then means the full
      // content width, and -y is the distance of the block's top from the content's top.
      rt->SetAnchors({0, 1}, {1, 1});
      rt->pivot = {0.5f, 1};
      rt->sizeDelta = {0, height};
      rt->anchoredPosition = {0, -y};
      y += height + gap;
    }
    // Takes off the gap added after the last block: heights of 300 and 200 leave y at 600 and the
    // content at 550. With no blocks the result would be -50, hence the lower limit of zero.
    content->sizeDelta.y = std::max(0.0f, y - gap);
    if (!scroll || !track || !thumb) return;
    const float viewH = scroll->Viewport()->WorldRect().h / std::max(1e-6f, content->AccumulatedScale());
    // One unit of tolerance, so rounding alone does not bring up the bar when the text just fits.
    const bool scrolls = content->sizeDelta.y > viewH + 1;
    // The thumb is a child of the track, so both vanish together, and the rest of the method is
    // skipped.
    track->gameObject->SetActive(scrolls);
    if (!scrolls) return;
    const float trackH = track->WorldRect().h / std::max(1e-6f, track->AccumulatedScale());
    // The thumb takes the same share of the track as the viewport takes of the content: with track
    // and view at 800 and content at 2000 it is 320 tall. Very long content would make it tiny, so
    // it never goes below 60.
    const float thumbH = std::max(60.0f, trackH * viewH / content->sizeDelta.y);
    thumb->sizeDelta = {thumb->sizeDelta.x, thumbH};
    // The scroll position is 1 at the top and 0 at the bottom, so it is inverted to become a way
    // down. With a track of 800 and a thumb of 320, the offset runs from 0 to -480, and halfway it
    // is -240.
    thumb->anchoredPosition = {0, -(trackH - thumbH) * (1 - scroll->verticalNormalizedPosition())};
  }

  // Splits the text at its line breaks, estimates how many wrapped lines each paragraph needs and
  // multiplies by the line height. At size 50 and width 1000 a letter counts 28 and 888 units are
  // usable, so 100 letters need 2800 / 888, rounded up to 4 lines, or 240 units.
  static float EstimatedHeight(const Text& t, float width) {
    const float size = static_cast<float>(t.fontSize);
    const float charWidth = 0.56f * size;  // above the font's mean advance for this text
    const float lineHeight = 1.2f * size;  // above the font's line skip
    // Holds back four letters per line for the ragged end that wrapping leaves. The lower bound of
    // one letter keeps a very narrow page from giving a zero or negative divisor below.
    const float usable = std::max(charWidth, width - 4 * charWidth);
    int lines = 0;
    size_t start = 0;
    // The colour tags are removed first; counted as letters, they would make the headings look
    // longer than they are drawn.
    const std::string plain = PlainText(t.text);
    // The comparison includes the end position, so an empty text still counts as one line and a
    // closing line break adds an empty one. For "ab" plus a break, the second pass starts at 3,
    // the size, and finds zero letters.
    while (start <= plain.size()) {
      size_t end = plain.find('\n', start);
      if (end == std::string::npos) end = plain.size();
      const float chars = static_cast<float>(Utf8Length(plain.substr(start, end - start)));
      // A blank line has no letters but still takes up a line, hence the minimum of 1.
      lines += std::max(1, static_cast<int>(std::ceil(chars * charWidth / usable)));
      // For the last paragraph, end equals the size, so start moves one past it and the loop
      // stops.
      start = end + 1;
    }
    return static_cast<float>(lines) * lineHeight;
  }

 private:
  // Drops everything from a '<' to the next '>', whatever is in between, so a coloured KEYS
  // heading comes out as plain KEYS. A '<' with no '>' after it is kept as an ordinary character.
  static std::string PlainText(const std::string& rich) {
    std::string out;
    for (size_t i = 0; i < rich.size(); ++i) {
      if (rich[i] == '<') {
        size_t close = rich.find('>', i);
        if (close != std::string::npos) {
          // Stops on the '>' itself; the loop's own increment then steps past it.
          i = close;
          continue;
        }
      }
      out += rich[i];
    }
    return out;
  }
  // Counts the bytes that begin a character and skips continuation bytes, whose top two bits are
  // 10. A letter such as é takes two bytes but counts once. The input is expected to be valid
  // UTF-8.
  static size_t Utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
      if ((c & 0xC0) != 0x80) ++n;
    return n;
  }
};

// ---------- help texts ----------
const char* kHelpText1 =
    "<color=#ffd54aff>MELDS AND DEADWOOD</color>\n"
    "Each player gets ten cards. Build runs (three or more cards of one suit in sequence; the ace is low, "
    "so A-2-3 is a run and Q-K-A is not) and sets (three or four cards of one rank). Cards in no meld are "
    "deadwood: an ace counts 1, a number card its number, a jack, queen or king 10. Your hand is arranged "
    "into melds for you and its deadwood is counted under your name.";
const char* kHelpText2 =
    "<color=#ffd54aff>A TURN</color>\n"
    "Take the top card of the stock or of the discard pile, then tap a card of your hand to discard it. "
    "The first upcard of a round may be passed: each player may pass it once, and while it can still be "
    "passed the player either takes it or passes; the stock stays closed. When a turn begins with only two cards left "
    "in the stock, "
    "the round is a draw and nobody scores.";
// The limits and bonuses are written out as plain text, not read from the scoring rules, so a
// change to the rules has to be repeated here by hand.
const char* kHelpText3 =
    "<color=#ffd54aff>KNOCK, GIN AND BIG GIN</color>\n"
    "When your deadwood is 10 or less after the discard, you may KNOCK: your highest deadwood card is "
    "discarded and both hands are shown. The other player lays off loose cards on your melds, and you "
    "score the difference in deadwood. If the other player has as little deadwood as you or less, that is "
    "an undercut: they score the difference plus 25. GIN, with no deadwood left after the discard (or ten "
    "cards all in melds before drawing), scores the other player's deadwood plus 25, with no laying off. "
    "BIG GIN, all eleven cards in melds after drawing, scores it plus 31.";
const char* kHelpText4 =
    "<color=#ffd54aff>THE MATCH</color>\n"
    "Rounds are played until a player's total reaches the target chosen in the match settings. The winner "
    "of a round plays first in the next. When the match ends, the score board gives the winner a line "
    "bonus of 25 for every round won and a game bonus of 100.";

// Describes the key bindings in words only. The buttons that Enter and Escape press are set
// through MenuUi::Keys, so a change there can make this text wrong.
const char* kHelpTextKeys =
    "<color=#ffd54aff>KEYS</color>\n"
    "Left and Right (or Tab) move the mark over your hand; Enter or Space discards the marked card. S or Down takes "
    "the top card of the stock, U or Up the upcard. P passes, K knocks, G declares gin, H shows a hint. "
    "Escape closes a popup or leaves the table; Enter presses a popup's main button and the score board's "
    "Continue. On this page the arrows, Page Up and Page Down scroll. F11 or Alt+Enter switches full screen.";

// ---------- screens ----------
MainMenuHUD* BuildMainMenu(MenuUi& ui, Transform* canvas, const std::string& background) {
  // Unlike the popups, this screen is left active once built; BuildGameScene hides it when the
  // scene is not to start on the menu.
  RectTransform* root = ui.Stretched(canvas, "MainMenuHUD");
  auto* menu = root->gameObject->AddComponent<MainMenuHUD>();
  Transform* r = &root->gameObject->transform;
  // The background covers the table and takes every touch meant for it.
  menu->Background = ui.Picture(r, "Background", background, {0, 0}, {0, 0});
  menu->Background->rectTransform()->Stretch();

  ui.Label(r, "TxtTitle", "GIN RUMMY", {0, 385}, {1400, 170}, 130, kGold, true);
  // A meld of the table as the menu's picture: a run and a set.
  const char* cards[] = {"face/0/Heart/7", "face/0/Heart/8", "face/0/Heart/9",
                         "face/0/Spade/K", "face/0/Club/K",  "face/0/Diamond/K"};
  // Suits, ranks, picture names and positions are parallel arrays: index i in each describes the
  // same card, so a new card needs an entry in all four and a higher loop limit.
  const CardSuit suits[] = {CardSuit::Heart, CardSuit::Heart, CardSuit::Heart,
                            CardSuit::Spade, CardSuit::Club,  CardSuit::Diamond};
  const CardRank ranks[] = {CardRank::Seven, CardRank::Eight, CardRank::Nine, CardRank::K, CardRank::K, CardRank::K};
  // Cards are 150 wide and 100 apart within a group, so each covers 50 units of its left
  // neighbour. Between the groups the edges lie at -55 and 55, a gap of 110 that separates the run
  // from the set.
  const float xs[] = {-330, -230, -130, 130, 230, 330};
  for (int i = 0; i < 6; ++i) {
    // Made just before its card, so it is drawn under that card but over the one to its left. It
    // sits 6 units to the right and 8 down.
    ui.Decoration(r, "MenuCardShadow" + std::to_string(i), "", {xs[i] + 6, 142}, {150, 210}, {0, 0, 0, 0.3f});
    Image* card = ui.Decoration(r, "MenuCard" + std::to_string(i), cards[i], {xs[i], 150}, {150, 210});
    auto* picture = card->gameObject->AddComponent<CardPicture>();
    picture->Picture = card;
    picture->Suit = suits[i];
    picture->Rank = ranks[i];
  }

  Button* play = ui.MakeButton(r, "BtnPlay", "ui/button-green", "PLAY", {0, -110}, {520, 130}, 64,
                               [menu] { menu->OnPlayButtonPress(); });
  MenuUi::Keys(root->gameObject, {play});
  ui.MakeButton(r, "BtnSetting", "ui/button", "SETTINGS", {0, -265}, {520, 115}, 50,
                [menu] { menu->OnSettingButtonPress(); });
  // The button ends at -405 - 57.5 = -462.5, and the notice below begins at -500 + 32 = -468. Only
  // 5.5 units lie between them, so neither can move or grow alone.
  ui.MakeButton(r, "BtnStatistics", "ui/button", "STATISTICS", {0, -405}, {520, 115}, 50,
                [menu] { menu->OnStatisticsButtonPress(); });
  // What the start-up checks found (progress that cannot be saved), under the buttons.
  if (!Startup::MenuNotice().empty())
    ui.Label(r, "TxtNotice", Startup::MenuNotice(), {0, -500}, {1840, 64}, 36, kNotice, true);
  return menu;
}

// Follows the pattern shared by the popup builders: make the frame, put the component on its root,
// place the content in panel coordinates, register the keys, hide the root. The button callbacks
// capture the popup as a raw pointer; both live under the same root.
PopupAskContinueHUD* BuildAskContinue(MenuUi& ui, Transform* canvas, const std::string& background) {
  const Vector2 size{1100, 620};
  PopupFrame f = MakePopup(ui, canvas, "PopupAskContinueHUD", size, background);
  auto* popup = f.root->AddComponent<PopupAskContinueHUD>();
  popup->Background = f.background;
  ui.Label(f.panel, "TxtTitle", "CONTINUE?", {0, 210}, {800, 100}, 72, kGold, true);
  ui.Label(f.panel, "TxtMessage", "A game is in progress. Continue it, or start a new game?", {0, 50}, {900, 170}, 46);
  Button* resume = ui.MakeButton(f.panel, "BtnContinue", "ui/button-green", "CONTINUE", {-220, -170}, {400, 125}, 48,
                                 [popup] { popup->OnPressContinue(); });
  // Enter resumes the running game, so a new game is started only by pressing its own button.
  MenuUi::Keys(f.root, {resume});
  ui.MakeButton(f.panel, "BtnNewGame", "ui/button", "NEW GAME", {220, -170}, {400, 125}, 48,
                [popup] { popup->OnPressNewGame(); });
  ui.CloseButton(f.panel, {size.x / 2 - 70, size.y / 2 - 70}, [popup] { popup->OnPressCloseButton(); });
  f.root->SetActive(false);
  return popup;
}

PopupQuitGameHUD* BuildQuitGame(MenuUi& ui, Transform* canvas, const std::string& background) {
  const Vector2 size{1000, 580};
  PopupFrame f = MakePopup(ui, canvas, "PopupQuitGameHUD", size, background);
  auto* popup = f.root->AddComponent<PopupQuitGameHUD>();
  popup->Background = f.background;
  ui.Label(f.panel, "TxtTitle", "QUIT GAME?", {0, 190}, {800, 100}, 72, kGold, true);
  ui.Label(f.panel, "TxtMessage", "Do you want to leave the game?", {0, 50}, {860, 120}, 48);
  Button* yes = ui.YesNo(
                      f.panel, -160, [popup] { popup->OnPressYes(); }, [popup] { popup->OnPressNo(); })
                    .first;
  // Enter answers Yes; the back key leaves this popup alone, so a second
  // Escape on the menu cannot quit or cancel by accident.
  MenuUi::Keys(f.root, {yes});
  f.root->SetActive(false);
  return popup;
}

// Over every screen that asks it something, so built after them.
PopupConfirmHUD* BuildConfirm(MenuUi& ui, Transform* canvas, const std::string& background) {
  const Vector2 size{1100, 520};
  PopupFrame f = MakePopup(ui, canvas, "PopupConfirmHUD", size, background);
  auto* popup = f.root->AddComponent<PopupConfirmHUD>();
  popup->Background = f.background;
  // Left empty, because one popup serves several askers: BuildMenus gives it to both the settings
  // and the statistics. Whoever opens it has to supply the question.
  popup->TxtQuestion = ui.Label(f.panel, "TxtQuestion", "", {0, 85}, {960, 180}, 60, kGold, true);
  auto [yes, no] = ui.YesNo(
      f.panel, -135, [popup] { popup->OnPressYes(); }, [popup] { popup->OnPressNo(); });
  // Enter is tied to YES and Escape to NO, so both answers can be given from the keyboard.
  MenuUi::Keys(f.root, {yes}, {no});
  f.root->SetActive(false);
  return popup;
}

PopupRating* BuildRating(MenuUi& ui, Transform* canvas, const std::string& background) {
  const Vector2 size{1150, 640};
  PopupFrame f = MakePopup(ui, canvas, "PopupRating", size, background);
  auto* popup = f.root->AddComponent<PopupRating>();
  popup->Background = f.background;
  ui.Label(f.panel, "TxtTitle", "ENJOYING GIN RUMMY?", {0, 215}, {880, 100}, 62, kGold, true);
  ui.Label(f.panel, "TxtMessage", "If you like the game, please take a moment to rate it. Thank you!", {0, 55},
           {920, 170}, 46);
  ui.MakeButton(f.panel, "BtnRateMe", "ui/button-green", "RATE ME", {-220, -175}, {400, 125}, 50,
                [popup] { popup->OnPressRateMe(); });
  ui.MakeButton(f.panel, "BtnNotNow", "ui/button", "NOT NOW", {220, -175}, {400, 125}, 50,
                [popup] { popup->OnPressNotNow(); });
  ui.CloseButton(f.panel, {size.x / 2 - 70, size.y / 2 - 70}, [popup] { popup->OnPressClose(); });
  MenuUi::Keys(f.root, {});  // Enter would open a store page: only Escape (Not now) answers here
  f.root->SetActive(false);
  return popup;
}

PopupStatisticHUD* BuildStatistics(MenuUi& ui, Transform* canvas, const std::string& background) {
  const Vector2 size{940, 900};
  PopupFrame f = MakePopup(ui, canvas, "PopupStatisticHUD", size, background);
  auto* popup = f.root->AddComponent<PopupStatisticHUD>();
  popup->Background = f.background;
  ui.Label(f.panel, "TxtTitle", "STATISTICS", {0, 365}, {700, 100}, 72, kGold, true);
  ui.Decoration(f.panel, "Lines", "", {0, 30}, {760, 560}, kVeil);
  // Holds the addresses of the popup's own pointers, so the loop below can fill each member
  // through its entry. Fields and names are matched by index and must stay in the same order.
  Text** fields[] = {&popup->TxtRound,  &popup->TxtKnock, &popup->TxtGin,      &popup->TxtUndercut,
                     &popup->TxtPlayed, &popup->TxtWon,   &popup->TxtHintsUsed};
  const char* names[] = {"TxtRound", "TxtKnock", "TxtGin", "TxtUndercut", "TxtPlayed", "TxtWon", "TxtHintsUsed"};
  // Rows are 70 apart from y 240 down to -180 and cover 275 to -215. The veil covers 310 to -250,
  // which leaves 35 units at both ends. An eighth row needs a new loop limit and a taller veil.
  for (int i = 0; i < 7; ++i)
    *fields[i] =
        ui.Label(f.panel, names[i], "", {0, 240 - 70.0f * static_cast<float>(i)}, {700, 70}, 52, Color::White(), true);
  ui.MakeButton(f.panel, "BtnReset", "ui/button-red", "RESET", {-200, -345}, {340, 115}, 50,
                [popup] { popup->OnPressButtonReset(); });
  ui.MakeButton(f.panel, "BtnClose", "ui/button", "CLOSE", {200, -345}, {340, 115}, 50,
                [popup] { popup->OnPressCloseButton(); });
  // No button is named, so Enter cannot set off RESET.
  MenuUi::Keys(f.root, {});
  f.root->SetActive(false);
  return popup;
}

// A choice row of the match settings popup: the highlight border behind the button.
template <class Item>
Item* MakeChoiceRow(MenuUi& ui, Transform* parent, const std::string& name, Vector2 pos, Vector2 size) {
  // Works for any Item with the members Border and TxtValue and a method OnPress(); here these are
  // MatchPointItem and DifficultyItem.
  RectTransform* rt = ui.Rect(parent, name, pos, size);
  auto* item = rt->gameObject->AddComponent<Item>();
  Transform* t = &rt->gameObject->transform;
  // Adds 28 to both sides, which leaves a rim of 14 around the button. It has to be made before
  // the button, or it would be drawn over it.
  item->Border = ui.Decoration(t, "Border", "ui/white", {0, 0}, {size.x + 28, size.y + 28}, kChosen);
  item->Border->enabled = false;
  Image* face = ui.Picture(t, "Button", "ui/button", {0, 0}, size);
  face->gameObject->AddComponent<Button>()->AddListener([item] { item->OnPress(); });
  item->TxtValue = ui.Label(&face->gameObject->transform, "TxtValue", "", {0, 0}, size, 56, Color::White(), true);
  return item;
}

// Builds both choice rows from the lists at the top of the namespace, so a row always has as many
// items as there are values to choose from.
PopupMatchSettingHUD* BuildMatchSetting(MenuUi& ui, Transform* canvas, const std::string& background) {
  const Vector2 size{1500, 920};
  PopupFrame f = MakePopup(ui, canvas, "PopupMatchSettingHUD", size, background);
  auto* popup = f.root->AddComponent<PopupMatchSettingHUD>();
  popup->Background = f.background;
  // Entry i of the values belongs to item i of the matching item list. Both come from the same
  // constant, which keeps their lengths and order equal.
  popup->MatchPoints = kMatchPoints;
  popup->Difficulties = kDifficulties;
  ui.Label(f.panel, "TxtTitle", "MATCH SETTINGS", {0, 375}, {1000, 100}, 72, kGold, true);
  ui.CloseButton(f.panel, {size.x / 2 - 70, size.y / 2 - 70}, [popup] { popup->OnPressCloseButton(); });

  ui.Label(f.panel, "TxtPlayTo", "PLAY TO (POINTS)", {0, 255}, {900, 64}, 48, Color::White(), true);
  const float pointStep = 300;
  for (size_t i = 0; i < kMatchPoints.size(); ++i) {
    // Centres the row around 0 for any number of entries: with four and a step of 300 the centres
    // are -450, -150, 150 and 450. The casts come before the subtraction, because unsigned values
    // would wrap for the items left of the middle.
    const float x = (static_cast<float>(i) - static_cast<float>(kMatchPoints.size() - 1) / 2) * pointStep;
    popup->MatchPointList.push_back(
        MakeChoiceRow<MatchPointItem>(ui, f.panel, "MatchPointItem" + std::to_string(i), {x, 140}, {250, 115}));
  }
  ui.Label(f.panel, "TxtLevel", "COMPUTER LEVEL", {0, -5}, {900, 64}, 48, Color::White(), true);
  // A highlight border here is 320 + 28 = 348 wide, so at this step two neighbouring borders are
  // just 2 units apart. A smaller step would make them overlap.
  const float levelStep = 350;
  for (size_t i = 0; i < kDifficulties.size(); ++i) {
    const float x = (static_cast<float>(i) - static_cast<float>(kDifficulties.size() - 1) / 2) * levelStep;
    popup->DifficultyList.push_back(
        MakeChoiceRow<DifficultyItem>(ui, f.panel, "DifficultyItem" + std::to_string(i), {x, -120}, {320, 115}));
  }
  Button* start = ui.MakeButton(f.panel, "BtnStart", "ui/button-green", "START", {0, -320}, {480, 130}, 64,
                                [popup] { popup->OnPressStartMatchButton(); });
  MenuUi::Keys(f.root, {start});
  f.root->SetActive(false);
  return popup;
}

// A skin tile: the highlight border, then the icon. Its row's grid gives it its size.
GameObject* MakeSettingTile(MenuUi& ui) {
  // Made without a parent: the caller has to place the returned object in one of the tile rows.
  // The size of 100 is only a starting value.
  RectTransform* rt = ui.Rect(nullptr, "SettingItem", {0, 0}, {100, 100});
  auto* item = rt->gameObject->AddComponent<SettingItem>();
  Transform* t = &rt->gameObject->transform;
  item->Border = ui.Decoration(t, "Border", "ui/white", {0, 0}, {0, 0}, kChosen);
  item->Border->rectTransform()->Stretch();
  // With stretched anchors sizeDelta is added to the parent's size, so 24 gives a rim of 12 on
  // every side, whatever the cell size is.
  item->Border->rectTransform()->sizeDelta = {24, 24};
  item->Border->enabled = false;
  item->Icon = ui.Picture(t, "Icon", "", {0, 0}, {0, 0});
  item->Icon->rectTransform()->Stretch();
  // The same tile serves card cells of 130 x 182 and background cells of 230 x 160, so the icon
  // must keep its shape in both.
  item->Icon->preserveAspect = true;
  rt->gameObject->AddComponent<Button>()->AddListener([item] { item->OnPressChooseItem(); });
  return rt->gameObject;
}

// The pivot sits on the left edge, so the first tile starts at x -420 however many follow, and all
// rows line up. The row is as tall as one cell and ends at 880, inside the settings panel's half
// width of 910.
Transform* MakeTileRow(MenuUi& ui, Transform* parent, const std::string& name, float y, Vector2 cell) {
  RectTransform* row = ui.Rect(parent, name, {-420, y}, {1300, cell.y});
  row->pivot = {0, 0.5f};
  auto* grid = row->gameObject->AddComponent<GridLayoutGroup>();
  grid->cellSize = cell;
  // The highlight reaches 12 units beyond a tile, so even two highlights side by side would leave
  // 36 of these 60 units free.
  grid->spacing = {60, 0};
  grid->constraintCount = 0;
  return &row->gameObject->transform;
}

// Hands SettingHUD the skin lists, three empty row parents and a tile factory; no tile is made
// here. The screen is built hidden.
SettingHUD* BuildSettings(MenuUi& ui, Transform* canvas, const std::string& background) {
  RectTransform* root = ui.Stretched(canvas, "SettingHUD");
  auto* settings = root->gameObject->AddComponent<SettingHUD>();
  MenuUi::Keys(root->gameObject, {});
  Transform* r = &root->gameObject->transform;
  settings->Background = ui.Picture(r, "Background", background, {0, 0}, {0, 0});
  settings->Background->rectTransform()->Stretch();

  for (int i = 0; i < kFaceSkins; ++i) settings->CardFaceSkins.push_back(CardSkin::Numbered(i));
  for (int i = 0; i < kCardBacks; ++i) settings->CardBackSkins.push_back("back/" + std::to_string(i));
  // Icon and background are added in the same pass, so index i means the same table in both lists.
  for (int i = 0; i < kBackgrounds; ++i) {
    settings->BackgroundIcon.push_back("icon/bg/" + std::to_string(i));
    settings->BackgroundSkins.push_back("bg/" + std::to_string(i));
  }

  ui.Label(r, "TxtTitle", "SETTINGS", {0, 455}, {900, 100}, 76, kGold, true);
  ui.CloseButton(r, {870, 455}, [settings] { settings->OnPressButtonClose(); });
  // Left of the title: whether the table shows the computer's deadwood count.
  const Vector2 toggleSize{560, 90};
  settings->BtnComputerDeadwood = ui.MakeButton(r, "BtnComputerDeadwood", "ui/button", "", {-650, 455}, toggleSize, 30,
                                                [settings] { settings->OnButtonComputerDeadwoodPress(); });
  // The caption is a separate label over a button with no text of its own, which gives SettingHUD
  // a Text it can rewrite. The words given here are only the starting caption.
  settings->TxtComputerDeadwood = ui.Label(&settings->BtnComputerDeadwood->gameObject->transform, "TxtComputerDeadwood",
                                           "COMPUTER DEADWOOD: SHOWN", {0, 0}, toggleSize, 30, Color::White(), true);

  Transform* panel = &ui.Picture(r, "Panel", "ui/panel", {0, 10}, {1820, 760})->gameObject->transform;
  const Vector2 cardCell{130, 182};
  const Vector2 backgroundCell{230, 160};
  // Heights from the panel's centre, which itself lies at 10, so the first row is at 255 on the
  // screen. The card rows are 235 apart with cells of 182: 53 units stay free, or 29 once the
  // highlights are counted.
  const float rows[] = {245, 10, -220};
  ui.Label(panel, "TxtCardFace", "CARD FACE", {-680, rows[0]}, {340, 70}, 48, Color::White(), true,
           TextAnchor::MiddleLeft);
  ui.Label(panel, "TxtCardBack", "CARD BACK", {-680, rows[1]}, {340, 70}, 48, Color::White(), true,
           TextAnchor::MiddleLeft);
  ui.Label(panel, "TxtBackground", "TABLE", {-680, rows[2]}, {340, 70}, 48, Color::White(), true,
           TextAnchor::MiddleLeft);
  settings->ItemCardFaceParent = MakeTileRow(ui, panel, "ItemCardFaceParent", rows[0], cardCell);
  settings->ItemCardBackParent = MakeTileRow(ui, panel, "ItemCardBackParent", rows[1], cardCell);
  settings->ItemBackgroundParent = MakeTileRow(ui, panel, "ItemBackgroundParent", rows[2], backgroundCell);
  // Captures the scene and not ui: ui is a local of BuildMenus and is gone by the time tiles may
  // be made later. Each call therefore makes its own short-lived builder.
  settings->ItemTemplate = [&scene = ui.scene()] {
    MenuUi tileUi(scene);
    return MakeSettingTile(tileUi);
  };

  // The buttons along the bottom; Home and Restart show only at the table, Policy only from the menu.
  RectTransform* row = ui.Rect(r, "Buttons", {0, -455}, {1800, 110});
  // All the buttons below are created at {0, 0}; this component gives them their real places.
  row->gameObject->AddComponent<CenteredRow>();
  Transform* b = &row->gameObject->transform;
  // At the table five buttons show and need 5 x 300 + 4 x 30 = 1620 units; from the menu four show
  // and need 1290. All six together would take 1950, more than the row's 1800.
  const Vector2 buttonSize{300, 110};
  settings->BtnHome = ui.MakeButton(b, "BtnHome", "ui/button", "HOME", {0, 0}, buttonSize, 46,
                                    [settings] { settings->OnButtonHomePress(); });
  settings->BtnRestart = ui.MakeButton(b, "BtnRestart", "ui/button", "RESTART", {0, 0}, buttonSize, 46,
                                       [settings] { settings->OnButtonRestartPress(); });
  // The sound button shows one of its two faces; its own picture is clear.
  settings->BtnSound =
      ui.MakeButton(b, "BtnSound", "", "", {0, 0}, buttonSize, 46, [settings] { settings->OnButtonSoundPress(); });
  settings->BtnSound->gameObject->GetComponent<Image>()->color = kClear;
  Transform* sound = &settings->BtnSound->gameObject->transform;
  // Both faces fill the button at the same spot, with OFF made later and so drawn over ON. Only
  // one of them should be shown at a time, and that choice is left to SettingHUD.
  settings->SoundIconOn = ui.Picture(sound, "SoundIconOn", "ui/button-green", {0, 0}, buttonSize);
  ui.Label(&settings->SoundIconOn->gameObject->transform, "Label", "SOUND ON", {0, 0}, buttonSize, 42, Color::White(),
           true);
  settings->SoundIconOff = ui.Picture(sound, "SoundIconOff", "ui/button-red", {0, 0}, buttonSize);
  ui.Label(&settings->SoundIconOff->gameObject->transform, "Label", "SOUND OFF", {0, 0}, buttonSize, 42, Color::White(),
           true);
  settings->BtnRate = ui.MakeButton(b, "BtnRate", "ui/button", "RATE", {0, 0}, buttonSize, 46,
                                    [settings] { settings->OnButtonRatePress(); });
  settings->BtnHelp = ui.MakeButton(b, "BtnHelp", "ui/button", "HELP", {0, 0}, buttonSize, 46,
                                    [settings] { settings->OnButtonHelpPress(); });
  settings->BtnPolicy = ui.MakeButton(b, "BtnPolicy", "ui/button", "PRIVACY", {0, 0}, buttonSize, 46,
                                      [settings] { settings->OnButtonPolicyPress(); });
  root->gameObject->SetActive(false);
  return settings;
}

// Takes no background name, unlike the other builders, since the page does not follow the table's
// picture.
PopupHelpHUD* BuildHelp(MenuUi& ui, Transform* canvas) {
  RectTransform* root = ui.Stretched(canvas, "PopupHelpHUD");
  auto* help = root->gameObject->AddComponent<PopupHelpHUD>();
  MenuUi::Keys(root->gameObject, {});
  Transform* r = &root->gameObject->transform;
  Image* dim = ui.Picture(r, "Dim", "", {0, 0}, {0, 0}, {0, 0, 0, 0.85f});
  dim->rectTransform()->Stretch();
  // The page keeps its own look whatever table background is chosen.
  Image* panel = ui.Picture(r, "Panel", "ui/panel", {0, 0}, {0, 0});
  panel->rectTransform()->Stretch();
  // Negative values shrink a stretched rectangle: 30 units stay free at the left and right, 20 at
  // the top and bottom.
  panel->rectTransform()->sizeDelta = {-60, -40};
  Transform* p = &panel->gameObject->transform;

  RectTransform* title = ui.Rect(p, "TxtTitleRect", {0, -70}, {1000, 100});
  // Moves the reference point to the top edge, so the -70 above is a distance from the panel's top
  // and the title stays there on taller windows.
  title->SetAnchors({0.5f, 1}, {0.5f, 1});
  auto* titleText = title->gameObject->AddComponent<Text>();
  titleText->text = "HOW TO PLAY";
  titleText->fontSize = 70;
  titleText->bold = true;
  titleText->color = kGold;
  Button* close = ui.CloseButton(p, {-75, -75}, [help] { help->OnPressButtonClose(); });
  // Without these anchors the {-75, -75} would be measured from the panel's centre; with them it
  // is measured from the top right corner.
  close->gameObject->GetComponent<RectTransform>()->SetAnchors({1, 1}, {1, 1});

  // The texts scroll in a clipped viewport under the title.
  Image* viewport = ui.Picture(p, "Scroll", "", {0, -60}, {0, 0}, kClear);
  viewport->rectTransform()->Stretch();
  viewport->rectTransform()->anchoredPosition = {0, -70};
  // Together with the shift of -70 this leaves 110 + 70 = 180 units free at the top, where the
  // title ends at 120, and 110 - 70 = 40 at the bottom. The sides keep 80 each.
  viewport->rectTransform()->sizeDelta = {-160, -220};
  viewport->gameObject->AddComponent<RectClip>();
  auto* scroll = viewport->gameObject->AddComponent<ScrollRect>();
  // The texts leave room at the right for the scroll bar.
  RectTransform* content = ui.Rect(&viewport->gameObject->transform, "Content", {-30, 0}, {-60, 0});
  // Spans the viewport's width less 60 units, and the shift of -30 puts all of that free space on
  // the right. The height starts at 0 and is set by HelpPageLayout.
  content->SetAnchors({0, 1}, {1, 1});
  content->pivot = {0.5f, 1};
  scroll->content = content;
  scroll->vertical = true;
  scroll->horizontal = false;
  Image* track = ui.Decoration(&viewport->gameObject->transform, "ScrollTrack", "", {-7, 0}, {14, 0}, {1, 1, 1, 0.12f});
  // Ties the bar to the viewport's right edge over its full height. At 14 wide and shifted by -7
  // it lies just inside that edge, 46 units clear of the texts.
  track->rectTransform()->SetAnchors({1, 0}, {1, 1});
  Image* thumb = ui.Decoration(&track->gameObject->transform, "ScrollThumb", "", {0, 0}, {14, 100}, kGold);
  thumb->rectTransform()->SetAnchors({0.5f, 1}, {0.5f, 1});
  // The pivot is at the top, so the negative offset that HelpPageLayout sets moves the thumb down
  // by exactly that much.
  thumb->rectTransform()->pivot = {0.5f, 1};

  Transform* c = &content->gameObject->transform;
  // Text i goes to field i, and this is also the order on the page. The loop limit of 5 and the
  // name chosen for the last entry depend on it.
  const char* texts[] = {kHelpText1, kHelpText2, kHelpText3, kHelpText4, kHelpTextKeys};
  Text** fields[] = {&help->Text_1, &help->Text_2, &help->Text_3, &help->Text_4, &help->TextKeys};
  help->Scroll = scroll;
  auto* layout = root->gameObject->AddComponent<HelpPageLayout>();
  layout->content = content;
  layout->scroll = scroll;
  layout->track = track->rectTransform();
  layout->thumb = thumb->rectTransform();
  for (int i = 0; i < 5; ++i) {
    *fields[i] = ui.Label(c, i < 4 ? "Text_" + std::to_string(i + 1) : "TextKeys", texts[i], {0, 0}, {0, 0},
                          static_cast<int>(help->FontSize_2), Color::White(), false, TextAnchor::UpperLeft);
    // The label was made with no size or place; adding it here is what gets it laid out. A text
    // left out of the list would stay at zero size.
    layout->blocks.push_back(*fields[i]);
  }
  root->gameObject->SetActive(false);
  return help;
}
}  // namespace

// Needs refs.canvas to be set. All the screens are built first and linked afterwards, because the
// main menu is made before the popups it points to.
void BuildMenus(Scene& scene, GameSceneRefs& refs) {
  MenuUi ui(scene);
  Transform* canvas = &refs.canvas->transform;
  // Prefers the manager built with the HUD and falls back to the global one. One of the two has to
  // exist, since it is written to below without a check.
  HUDManager* manager = refs.hud ? refs.hud : HUDManager::Instance();
  // Every screen with a background starts with the same picture as the table; "bg/0" stands in
  // when there is no table background.
  const std::string background = refs.background ? refs.background->sprite : "bg/0";

  if (!OnlineServicesManager::instance)
    scene.CreateObject("OnlineServicesManager")->AddComponent<OnlineServicesManager>();

  // Canvas order is drawing order: the menu, the popups that open over it,
  // the settings screen and its help page, and the rating prompt on top.
  MainMenuHUD* menu = BuildMainMenu(ui, canvas, background);
  PopupAskContinueHUD* askContinue = BuildAskContinue(ui, canvas, background);
  PopupStatisticHUD* statistics = BuildStatistics(ui, canvas, background);
  PopupMatchSettingHUD* matchSetting = BuildMatchSetting(ui, canvas, background);
  PopupQuitGameHUD* quit = BuildQuitGame(ui, canvas, background);
  SettingHUD* settings = BuildSettings(ui, canvas, background);
  PopupHelpHUD* help = BuildHelp(ui, canvas);
  PopupRating* rating = BuildRating(ui, canvas, background);
  // Made after the settings and the statistics, so its question is drawn over the screens that ask
  // it.
  PopupConfirmHUD* confirm = BuildConfirm(ui, canvas, background);

  // The links between the screens are plain pointers. All of them sit on the same canvas, and none
  // owns another.
  menu->AskContinueHud = askContinue;
  menu->StatisticHUD = statistics;
  menu->QuitGameHud = quit;
  settings->PopupHelpHud = help;
  settings->ConfirmHud = confirm;
  statistics->ConfirmHud = confirm;

  manager->MainMenuHud = menu;
  manager->SettingHud = settings;
  manager->MatchSettingHud = matchSetting;
  manager->RatingHud = rating;
  manager->AndroidLinkAppOrID = kStoreLink;
  manager->PrivacePolicyLink = kPrivacyLink;

  // The manager reaches these screens through stored functions. They hold raw pointers to the
  // screens, so they must not be called once the canvas objects are gone.
  auto& s = manager->Screens;
  s.settingInit = [settings] { settings->Init(); };
  s.matchSettingInit = [matchSetting] { matchSetting->Init(); };
  s.settingActiveInGame = [settings] { settings->Active(SettingType::SettingInGame); };
  s.mainMenuActive = [menu](std::function<void()> callback) { menu->Active(std::move(callback)); };
  s.mainMenuIsActive = [menu] { return menu->IsActive; };
  // Changes the flag alone; showing or hiding the menu's object is a separate step, as in
  // BuildGameScene.
  s.setMainMenuIsActive = [menu](bool value) { menu->IsActive = value; };
  s.ratingActive = [rating] { rating->Active(); };

  // The score board popup has to be built before the menus. If it is missing, the hook is simply
  // not set, and a board added later would not get it.
  if (refs.gameplayHud && refs.gameplayHud->PopupRoundScore)
    refs.gameplayHud->PopupRoundScore->matchSettingActive = [matchSetting] { matchSetting->Active(); };
}
