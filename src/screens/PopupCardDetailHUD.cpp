#include "screens/PopupCardDetailHUD.h"

#include "engine/Input.h"
#include "round/GameManger.h"
#include "screens/CardItem.h"
#include "screens/GameplayHUD.h"
#include "screens/HUDManager.h"
#include "screens/PopupRoundScoreHUD.h"
#include "services/SoundManager.h"

namespace {
// A rectangle's width in its own layout units.
float Width(const RectTransform* rt) {
  if (!rt) return 0;
  float scale = rt->AccumulatedScale();
  return scale != 0 ? rt->WorldRect().w / scale : 0;
}
}  // namespace

void PopupCardDetailHUD::Update() {
  if (IsActive && Input::GetKeyDown(KeyCode::Escape)) OnButtonClosePress();
}

void PopupCardDetailHUD::UpdateCard(const std::vector<CardRounsScore>& cardPlayer1,
                                    const std::vector<CardRounsScore>& cardPlayer2) {
  if (Cards.empty()) return;
  const float w1 = Width(PlayerCardPanel);
  const float w2 = Width(COMCardPanel);
  const float w = Width(Cards.front()->rectTransform);
  Cards.back()->gameObject->SetActive(cardPlayer1.size() + cardPlayer2.size() > 20);

  GameManger* gm = GameManger::Instance();
  size_t index = 0;
  // Spread over the panel's width less half a card: the first card sits on
  // the anchor, the last one N - 1 steps to its right, whatever N is. A hand
  // that would run past the items shows its first cards only.
  auto lay = [&](const std::vector<CardRounsScore>& cards, const RectTransform* anchor, float panelWidth) {
    if (cards.empty()) return;
    const float step = (panelWidth - 0.5f * w) / static_cast<float>(cards.size());
    Vector2 pos = anchor ? anchor->anchoredPosition : Vector2{};
    for (size_t i = 0; i < cards.size() && index < Cards.size(); ++i, ++index) {
      CardItem* item = Cards[index];
      if (i > 0) pos.x += step;
      const std::string sprite = gm->GetSpriteByCardType(cards[i].Suit, cards[i].Rank);
      if (item->CardImg) item->CardImg->sprite = sprite;
      if (item->ShadowImg) item->ShadowImg->sprite = sprite;
      if (item->rectTransform) item->rectTransform->anchoredPosition = pos;
    }
  };
  lay(cardPlayer1, AnchorPlayer1, w1);
  lay(cardPlayer2, AnchorPlayer2, w2);
  if (gameObject->scene()) gameObject->scene()->dirty = true;
}

void PopupCardDetailHUD::Active() {
  gameObject->SetActive(true);
  IsActive = true;
  if (gameObject->scene()) gameObject->scene()->dirty = true;
}

void PopupCardDetailHUD::DeActive() {
  IsActive = false;
  gameObject->SetActive(false);
  HUDManager* manager = HUDManager::Instance();
  if (manager->GameplayHud && manager->GameplayHud->PopupRoundScore)
    manager->GameplayHud->PopupRoundScore->EnableRoot(true);
  if (gameObject->scene()) gameObject->scene()->dirty = true;
}

void PopupCardDetailHUD::OnButtonClosePress() {
  SoundManager::Instance()->PlaySoundEffect(SoundItem::Click);
  DeActive();
}

void PopupCardDetailHUD::UpdateBackground(const std::string& sprite) {
  if (Background) Background->sprite = sprite;
}
