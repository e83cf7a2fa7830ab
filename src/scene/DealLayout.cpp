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
  Text* text = ui.Label(&refs.gameplayHud->gameObject->transform, "TxtDealFingerprint", "", kCornerGap, kLabelSize,
                        kFontSize, kLabelColor, false, TextAnchor::MiddleLeft);
  RectTransform* rt = text->rectTransform();
  rt->SetAnchors({0, 0}, {0, 0});
  rt->pivot = {0, 0};
  text->gameObject->AddComponent<DealFingerprintLabel>()->Label = text;
}
