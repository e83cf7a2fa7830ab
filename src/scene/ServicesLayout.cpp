// The online managers with their clients, the house advert and the debug
// frame-time label, on a canvas of their own drawn above every screen. In
// reference canvas units (1920 wide; 1080 high on 16:9, 1440 on 4:3; origin
// at the centre, y up): the advert's card stays within 540 units of the
// centre so it fits both shapes, and its veil stretches over the whole window.

#include <memory>
#include <string>
#include <vector>

#include "engine/Options.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "menus/CardPicture.h"
#include "scene/GameScene.h"
#include "services/AdNetworksManager.h"
#include "services/FpsDisplay.h"
#include "services/HouseAdvert.h"
#include "services/LocalClients.h"
#include "services/NotificationManager.h"
#include "services/OnlineServicesManager.h"
#include "services/ServicesSetup.h"

namespace {

constexpr int kServicesCanvasOrder = 1000;  // above every screen and popup
constexpr Vector2 kCardSize{1180, 760};
constexpr Color kVeil{0.02f, 0.06f, 0.04f, 0.88f};
constexpr Color kGold{1.0f, 0.86f, 0.35f, 1};
constexpr Color kSoft{1, 1, 1, 0.7f};

const std::vector<std::string> kTips = {
    "Knock as soon as your deadwood is 10 or less, but beware: if the computer's deadwood is as low as yours, "
    "it undercuts you for a 25-point bonus.",
    "Gin, with no deadwood at all, earns a 25-point bonus and cannot be undercut.",
    "Big gin: all eleven cards in melds after your draw scores a 31-point bonus.",
    "Watch the discard pile: a card the computer picks up tells you what it is collecting.",
    "Throw high cards early: a king left in your hand counts 10 points of deadwood.",
    "After a knock, your loose cards can be laid off on the knocker's runs and sets.",
};

RectTransform* Rect(Scene& scene, Transform* parent, const std::string& name, Vector2 pos, Vector2 size) {
  GameObject* o = scene.CreateObject(name, parent);
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return rt;
}

Image* Picture(Scene& scene, Transform* parent, const std::string& name, const std::string& sprite, Vector2 pos,
               Vector2 size, bool takesTouches) {
  auto* img = Rect(scene, parent, name, pos, size)->gameObject->AddComponent<Image>();
  img->sprite = sprite;
  img->raycastTarget = takesTouches;
  return img;
}

Text* Label(Scene& scene, Transform* parent, const std::string& name, const std::string& text, Vector2 pos,
            Vector2 size, int fontSize, Color color, bool bold) {
  auto* t = Rect(scene, parent, name, pos, size)->gameObject->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->bold = bold;
  return t;
}

void BuildHouseAdvertPanel(Scene& scene, Transform* canvas, HouseAdvertPanel* panel) {
  // The veil covers the window and takes every touch; the card sits on it.
  Image* veil = Picture(scene, canvas, "HouseAdvert", "", {0, 0}, {0, 0}, true);
  veil->rectTransform()->Stretch();
  veil->color = kVeil;
  Transform* root = &veil->gameObject->transform;

  Image* card = Picture(scene, root, "AdvertCard", "ui/panel", {0, 0}, kCardSize, true);
  Transform* c = &card->gameObject->transform;
  Label(scene, c, "TxtAdvertMark", "Advertisement", {0, 330}, {600, 40}, 26, kSoft, false);
  Label(scene, c, "TxtAdvertTitle", "GIN RUMMY TIP", {0, 260}, {1000, 90}, 64, kGold, true);

  // Three cards of a run, the heart of the game.
  const char* ranks[] = {"7", "8", "9"};
  const CardRank values[] = {CardRank::Seven, CardRank::Eight, CardRank::Nine};
  for (int i = 0; i < 3; ++i) {
    Image* face = Picture(scene, c, std::string("AdvertCard") + ranks[i], std::string("face/0/Heart/") + ranks[i],
                          {-110.0f + 110.0f * static_cast<float>(i), 70}, {150, 210}, false);
    face->preserveAspect = true;
    auto* picture = face->gameObject->AddComponent<CardPicture>();
    picture->Picture = face;
    picture->Suit = CardSuit::Heart;
    picture->Rank = values[i];
  }

  panel->TxtTip = Label(scene, c, "TxtAdvertTip", "", {0, -130}, {1000, 170}, 36, Color::White(), false);

  Image* close = Picture(scene, c, "BtnAdvertClose", "ui/button-green", {0, -290}, {300, 96}, true);
  panel->BtnClose = close->gameObject->AddComponent<Button>();
  Label(scene, &close->gameObject->transform, "Label", "CLOSE", {0, 0}, {300, 96}, 40, Color::White(), true);
  panel->BtnClose->AddListener([panel] { panel->Close(); });

  panel->Root = veil->gameObject;
  panel->Tips = kTips;
  panel->Root->SetActive(false);
}

}  // namespace

void BuildServices(Scene& scene, GameSceneRefs& refs) {
  (void)refs;
  ServicesSetup& setup = ServicesSetup::Current();

  // The advert comes first: it must see the keys and touches of a frame
  // before the table and the screens do.
  auto* panel = scene.CreateObject("HouseAdvertPanel")->AddComponent<HouseAdvertPanel>();
  GameObject* canvasObject = scene.CreateObject("ServicesCanvas");
  canvasObject->AddComponent<Canvas>()->sortingOrder = kServicesCanvasOrder;
  canvasObject->AddComponent<RectTransform>()->Stretch();
  Transform* canvas = &canvasObject->transform;
  BuildHouseAdvertPanel(scene, canvas, panel);

  ServiceClients clients = setup.makeClients ? setup.makeClients(panel) : ServiceClients{};

  auto* services = scene.CreateObject("OnlineServicesManager")->AddComponent<OnlineServicesManager>();
  services->RemoteNotification = setup.RemoteNotification;
  services->Analytics = clients.analytics;
  services->RemoteConfig = clients.remoteConfig;
  services->Messaging = clients.push;
  if (auto local = std::dynamic_pointer_cast<LocalPushClient>(clients.push))
    scene.CreateObject("PushInboxPoller")->AddComponent<PushInboxPoller>()->Client = local;

  auto* ads =
      scene.CreateObject("AdNetworksManager")
          ->AddComponent<AdNetworksManager>(clients.adverts, setup.appId, setup.adUnitIDInterstitial, setup.testDevice);
  if (AdNetworksManager::instance == ads) ads->countDownTimeOut = setup.firstAdvertAfter;
  scene.CreateObject("NotificationManager")->AddComponent<NotificationManager>(clients.reminders, clients.clock);

  // The frame-time label, top left, with the debugging aids only.
  Text* fps = Label(scene, canvas, "TxtFps", "", {20, -20}, {700, 44}, 28, Color::White(), false);
  RectTransform* rt = fps->rectTransform();
  rt->SetAnchors({0, 1}, {0, 1});
  rt->pivot = {0, 1};
  fps->alignment = TextAnchor::UpperLeft;
  fps->gameObject->AddComponent<FpsDisplay>()->TxtFps = fps;
  fps->gameObject->SetActive(gDebugMode);
}
