/*
 * Lays both hands of a stored round out over one run of card items, prints its deal and writes the
 * round to a file on request. ShowRound fills the popup and keeps a copy of the round, and the
 * export handler later works from that copy. Showing is a separate step: Active only makes the
 * popup visible, so the caller fills it first. Closing goes through DeActive, which also brings
 * the round score board back.
 */
#include "screens/PopupCardDetailHUD.h"

#include <filesystem>

#include "cards/Player.h"
#include "engine/AtomicFile.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "round/DealCommitment.h"
#include "round/GameManger.h"
#include "round/RoundLine.h"
#include "screens/CardItem.h"
#include "screens/GameplayHUD.h"
#include "screens/HUDManager.h"
#include "screens/PopupRoundScoreHUD.h"
#include "services/SoundManager.h"

namespace {
// A rectangle's width in its own layout units.
float Width(const RectTransform* rt) {
  if (!rt) return 0;
  // The world width includes the accumulated scale, so dividing by it gives layout units: 300 at
  // scale 1.5 is 200. A scale of 0 gives width 0 instead of a division by zero.
  float scale = rt->AccumulatedScale();
  return scale != 0 ? rt->WorldRect().w / scale : 0;
}
}  // namespace

void PopupCardDetailHUD::Update() {
  if (IsActive && Input::GetKeyDown(KeyCode::Escape)) OnButtonClosePress();
}

void PopupCardDetailHUD::UpdateCard(const std::vector<CardRounsScore>& cardPlayer1,
                                    const std::vector<CardRounsScore>& cardPlayer2) {
  // front() and back() below need at least one item.
  if (Cards.empty()) return;
  const float w1 = Width(PlayerCardPanel);
  const float w2 = Width(COMCardPanel);
  const float w = Width(Cards.front()->rectTransform);
  // With 21 items, hands of 10 and 10 fill indices 0 to 19 and the last item is hidden; 10 and 11
  // fill it too.
  Cards.back()->gameObject->SetActive(cardPlayer1.size() + cardPlayer2.size() > 20);

  GameManger* gm = GameManger::Instance();
  // Shared by both calls of lay, so the second hand goes on where the first stopped: after 10
  // cards it starts at Cards[10].
  size_t index = 0;
  // Spread over the panel's width less half a card: the first card sits on
  // the anchor, the last one N - 1 steps to its right, whatever N is. A hand
  // that would run past the items shows its first cards only.
  auto lay = [&](const std::vector<CardRounsScore>& cards, const RectTransform* anchor, float panelWidth) {
    if (cards.empty()) return;
    // A panel 1050 wide, cards 100 wide and a hand of 10 give (1050 - 50) / 10 = 100, so the last
    // card sits 900 right of the anchor.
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

std::string PopupCardDetailHUD::DealText(const RoundWin& round) {
  if (round.DealtStock.empty()) return "This round was stored without its deal.";
  std::string stock;
  for (int32_t id : round.DealtStock) stock += (stock.empty() ? "" : " ") + std::to_string(id);
  return "Stock in dealt order: " + stock + "\nSalt: " + round.Salt;
}

std::string PopupCardDetailHUD::DealCheckText(const RoundWin& round) {
  // DealText already says that the deal is missing, so this text stays empty.
  if (round.DealtStock.empty()) return "";
  const std::string recomputed = Deal::Fingerprint(round.DealtStock, round.Salt);
  return "Shown before the deal: " + round.DealFingerprint + "\nRecomputed from the stock and salt: " + recomputed +
         (recomputed == round.DealFingerprint ? "  (match)" : "  (MISMATCH)");
}

const char* PopupCardDetailHUD::ExportProblem(const RoundWin& round) {
  if (round.DealtStock.empty()) return "This round was stored without its deal: it cannot be exported.";
  if (round.Moves.empty()) return "This round was stored without its moves: it cannot be exported.";
  return nullptr;
}

void PopupCardDetailHUD::ShowRound(const RoundWin& round) {
  // Export is pressed later, when the caller's round may be gone, hence the copy.
  round_ = round;
  UpdateCard(round.ListCardPlayer_1, round.ListCardPlayer_2);
  if (TxtDeal) TxtDeal->text = DealText(round);
  if (TxtDealCheck) TxtDealCheck->text = DealCheckText(round);
  if (TxtExport) TxtExport->text = "";
  // OnButtonExportPress tests the same two conditions again and turns them into messages; keep
  // both places in step.
  if (BtnExport) BtnExport->interactable = ExportProblem(round) == nullptr && !ExportDir.empty();
  if (gameObject->scene()) gameObject->scene()->dirty = true;
}

void PopupCardDetailHUD::OnButtonExportPress() {
  SoundManager::Instance()->PlaySoundEffect(SoundItem::Click);
  std::string message;
  if (const char* problem = ExportProblem(round_)) {
    message = problem;
  } else if (ExportDir.empty()) {
    message = "There is no data directory to export to.";
  } else {
    const GameManger* gm = GameManger::Instance();
    // RoundID counts from 0, so RoundID 2 gives a name that starts with round-3. The fingerprint
    // keeps rounds of the same number but different fingerprints in separate files.
    const std::string name = "round-" + std::to_string(round_.RoundID + 1) + "-" + round_.DealFingerprint + ".jsonl";
    const std::string path = (std::filesystem::path(ExportDir) / name).string();
    std::string error;
    if (WriteFileAtomically(path, RoundLineText(round_, gm->Player_1->Diff, gm->Player_2->Diff) + "\n", error)) {
      message = "Exported to " + path + "\nReplay it with: gin-rummy --replay " + path;
      Debug::Log("round " + std::to_string(round_.RoundID + 1) + " exported to " + path);
    } else {
      message = "Not exported: " + error;
      Debug::LogError("round export: " + error);
    }
  }
  if (TxtExport) TxtExport->text = message;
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
  // Undoes the EnableRoot(false) that RoundItemHUD calls when it opens the popup; without this the
  // score board would stay hidden.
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
