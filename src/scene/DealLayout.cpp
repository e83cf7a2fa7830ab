// The deal's fingerprint in the table's bottom-left corner: small and dim, for
// a player who wants to check the deal after the round.

#include "engine/UI.h"
#include "scene/GameScene.h"
#include "scene/UiBuilder.h"
#include "screens/DealFingerprintLabel.h"
#include "screens/GameplayHUD.h"

namespace {
constexpr Vector2 kLabelSize{480, 36};
constexpr Vector2 kCornerGap{18, 8};
constexpr int kFontSize = 24;
constexpr Color kLabelColor{1, 1, 1, 0.55f};
}  // namespace

void BuildDealFingerprint(Scene& scene, GameSceneRefs& refs) {
  if (!refs.gameplayHud) return;
  UiBuilder ui(scene);
  // In the table's corner (the window cut to the table background), so an
  // odd-shaped window does not leave it out in the bars.
  RectTransform* table = ui.Stretched(&refs.gameplayHud->gameObject->transform, "DealArea");
  table->maxSize = {kTableCanvasWidth, kTableCanvasHeight};
  Text* text = ui.Label(&table->gameObject->transform, "TxtDealFingerprint", "", kCornerGap, kLabelSize, kFontSize,
                        kLabelColor, false, TextAnchor::MiddleLeft);
  RectTransform* rt = text->rectTransform();
  rt->SetAnchors({0, 0}, {0, 0});
  rt->pivot = {0, 0};
  text->gameObject->AddComponent<DealFingerprintLabel>()->Label = text;
}
