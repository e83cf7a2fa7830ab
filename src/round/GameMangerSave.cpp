#include "round/GameManger.h"

#include <string>

#include "cards/Player.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "screens/GameplayHUD.h"
#include "screens/HUDManager.h"
#include "storage/DataManager.h"
#include "table/CardController.h"
#include "table/StockController.h"

namespace {

// The lists are sized first and written through a pointer: the round is
// saved several times a turn.
void IdsOf(const std::vector<const Card*>& cards, std::vector<int32_t>& ids) {
  ids.resize(cards.size());
  int32_t* out = ids.data();
  for (const Card* c : cards) *out++ = c->ID;
}

// The IDs of the cards a hand holds; a controller without a card is skipped.
void HandIds(const std::vector<CardController*>& hand, std::vector<int32_t>& ids) {
  ids.resize(hand.size());
  int32_t* out = ids.data();
  for (const CardController* c : hand)
    if (const Card* card = c->Card()) *out++ = card->ID;
  ids.resize(static_cast<size_t>(out - ids.data()));
}
}  // namespace

GameData GameManger::CreateGameDataToSave() const {
  GameData data;
  FillGameDataToSave(data);
  return data;
}

// Fills the record in place, reusing its lists: the round is saved several
// times a turn.
void GameManger::FillGameDataToSave(GameData& data) const {
  data.CurrentPlayerCanPlay = PlayerStatus{};
  data.TurnNumber = turnNumber;
  data.RoundID = roundId;
  data.CurrentGameState = currentState;
  data.TotalPassCount = TotalPassCount;
  if (currentState == GameState::SplitCard) {
    // The position after the deal, dealt on a copy: the user gets the odd
    // cards from the top, the computer the even ones, then the upcard. Cards
    // already dealt count as dealt, so the record holds every card once at
    // any moment of the deal.
    std::vector<const Card*> copy = faceDownCards;
    HandIds(Player_1->Cards, data.CardsPlayer1);
    HandIds(Player_2->Cards, data.CardsPlayer2);
    size_t dealt = data.CardsPlayer1.size() + data.CardsPlayer2.size();
    for (; dealt < 20 && !copy.empty(); ++dealt) {
      (dealt % 2 == 0 ? data.CardsPlayer1 : data.CardsPlayer2).push_back(copy.back()->ID);
      copy.pop_back();
    }
    IdsOf(faceUpCards, data.FaceUpStock);
    if (data.FaceUpStock.empty() && !copy.empty()) {
      data.FaceUpStock.push_back(copy.back()->ID);
      copy.pop_back();
    }
    IdsOf(copy, data.FaceDownStock);
    data.CurrentGameState = GameState::Playing;
    data.CurrentPlayerCanPlay.PlayerName = currentTurn == PlayTurn::Prepare ? PlayTurn::Player1 : currentTurn;
    data.CurrentPlayerCanPlay.State = PlayerState::Drawing;
    return;
  }
  IdsOf(faceDownCards, data.FaceDownStock);
  IdsOf(faceUpCards, data.FaceUpStock);
  HandIds(Player_1->Cards, data.CardsPlayer1);
  HandIds(Player_2->Cards, data.CardsPlayer2);
  if (const Player* current = CurrentPlayerCanPlay()) {
    data.CurrentPlayerCanPlay.PlayerName = current->PlayerName;
    data.CurrentPlayerCanPlay.State = current->State();
  }
}

// The deal's commitment is the same all round: it is stored with the round's
// first save after the deal, in the same commit (both are changes made
// together, outside or inside one batch), and not again.
void GameManger::SaveData() {
  DataManager* store = DataManager::Instance();
  if (dealUnsaved_) {
    store->SaveDealData({roundId, dealtStock, dealSalt, dealFingerprint});
    dealUnsaved_ = false;
  }
  FillGameDataToSave(saveScratch_);
  store->SaveGameData(saveScratch_);
}

// The saved round's deal: its own record when that belongs to this round,
// else what a save of an earlier version carried in the round itself.
DealData GameManger::SavedDeal(const GameData& data) {
  if (!data.DealtStock.empty() || !data.Salt.empty() || !data.DealFingerprint.empty())
    return {data.RoundID, data.DealtStock, data.Salt, data.DealFingerprint};
  std::optional<DealData> deal = DataManager::Instance()->LoadDealData();
  if (!deal) return {};
  if (deal->RoundID != data.RoundID) {
    Debug::LogWarning("Resume: the stored deal belongs to another round, left out");
    return {};
  }
  return *deal;
}

void GameManger::LoadAndInitGameSave() {
  DataManager* store = DataManager::Instance();
  std::optional<GameData> record = store->LoadGameData();
  std::vector<RoundWin> history = store->LoadAllRoundResult();
  if (!record) {
    Debug::LogWarning("Resume: no readable saved round");
    return;
  }
  if (const char* problem = GameDataProblem(*record, static_cast<int>(history.size()))) {
    Debug::LogWarning(std::string("Resume: saved round refused (") + problem + ")");
    return;
  }
  const GameData& data = *record;

  FreeUnusedResources();
  if (GameplayHUD* hud = TableHud()) hud->EnableButtonSettingAndBack(true);
  // The deal, a deal start and every pending step belong to the table being replaced.
  CancelRoundSteps();
  DiscardRoot->ResetStock();
  Stock->ResetStock();
  faceUpCards.clear();
  faceDownCards.clear();
  publicMoves.clear();
  Player_1->ResetPlayer();
  Player_2->ResetPlayer();
  PlayerCallKnock = nullptr;

  SetCurrentTurn(data.CurrentPlayerCanPlay.PlayerName);
  turnNumber = data.TurnNumber;
  TotalPassCount = data.TotalPassCount;
  roundId = data.RoundID;
  LaidOffByRound.erase(LaidOffByRound.lower_bound(roundId), LaidOffByRound.end());
  RoundWins = std::move(history);
  // The deal's commitment comes along when the save has a sound one; the
  // moves before the save are not known.
  roundMoves.clear();
  roundMovesKept = false;
  DealData deal = SavedDeal(data);
  if (const char* problem = DealProblem(deal.DealtStock, deal.Salt, deal.DealFingerprint)) {
    Debug::LogWarning(std::string("Resume: the saved deal left out (") + problem + ")");
    deal = {};
  }
  dealtStock = std::move(deal.DealtStock);
  dealSalt = std::move(deal.Salt);
  dealFingerprint = std::move(deal.DealFingerprint);
  // Stored again with the next save: a save of an earlier version carried it
  // in the round, which no longer does.
  dealUnsaved_ = !dealtStock.empty();
  CaculatePlayerPoint();

  for (int32_t id : data.FaceDownStock) faceDownCards.push_back(GetCardDataById(id));
  for (int32_t id : data.FaceUpStock) faceUpCards.push_back(GetCardDataById(id));
  if (GameplayHUD* hud = TableHud()) hud->UpdateNumberCardLeft(static_cast<int>(faceDownCards.size()));
  if (Scene* s = Scene::Current()) s->dirty = true;

  if (data.CurrentGameState == GameState::Prepare || data.CurrentGameState == GameState::SplitCard) {
    // The user has the first turn. Set before the deal starts: its first step
    // saves the round, and that record must name the same first turn.
    SetCurrentTurn(PlayTurn::Prepare);
    currentState = GameState::SplitCard;
    splitCardRoutine = StartRoutine(SplitCard());
    return;
  }

  if (!faceUpCards.empty()) {
    const Card* top = faceUpCards.back();
    DiscardRoot->UpdateCardSprite(GetSpriteByCardType(top->Suit, top->Rank()));
  }
  auto makeHand = [this](const std::vector<int32_t>& ids, CardStatus status) {
    std::vector<CardController*> hand;
    hand.reserve(ids.size());
    for (int32_t id : ids) {
      CardController* cc = CreateCard(GetCardDataById(id));
      if (!cc) continue;
      cc->SetCardStatus(status);
      hand.push_back(cc);
    }
    return hand;
  };
  Player_1->LoadCardSaveData(makeHand(data.CardsPlayer1, CardStatus::FaceUp));
  Player_2->LoadCardSaveData(makeHand(data.CardsPlayer2, CardStatus::FaceDown));

  if (data.CurrentGameState == GameState::Knocking) {
    // The turn does not pass after a declaration: the current seat declared.
    PlayerCallKnock = CurrentPlayerCanPlay();
    Player_1->ShowDeadWoodPointAnim();
    Player_2->ShowDeadWoodPointAnim();
    Player_2->ShowAllCard();
    currentState = GameState::LayOff;
    LayOff();
    return;
  }

  SetCurrentState(data.CurrentGameState);

  Player* current = CurrentPlayerCanPlay();
  const size_t n = current->Cards.size();
  switch (data.CurrentPlayerCanPlay.State) {
    case PlayerState::Drawing:
      current->SetState(n <= 10 ? PlayerState::Drawing : PlayerState::Discarding);
      break;
    // Idle: saved while the seat's drawn or discarded card was in flight; the
    // hand tells which. Left idle, nobody would ever move again.
    case PlayerState::Discarding:
    case PlayerState::Idle:
      if (n >= 11)
        current->SetState(PlayerState::Discarding);
      else
        current->CompleteTurn();
      break;
  }
}
