/*
 * Takes a round from the shuffle to its first turn and does the work that each later state needs
 * on entry. ResetAndStartGame clears the table, CreateStock shuffles and commits to the order, and
 * after a pause the SplitCard coroutine deals from the back of faceDownCards until
 * TransferCardToFaceUpStock turns the upcard, whose landing starts play. The piles hold pointers
 * into allCardData, so that list must be filled first and stay in place while they are in use. A
 * round's delayed steps compare roundSerial_, which CancelRoundSteps raises, so a step left over
 * from a replaced round does nothing.
 */
#include "round/GameManger.h"

#include <algorithm>

#include "cards/Deck.h"
#include "cards/Player.h"
#include "common/Durations.h"
#include "common/RunAfter.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Options.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "round/DealCommitment.h"
#include "screens/GameplayHUD.h"
#include "screens/HUDManager.h"
#include "services/SoundManager.h"
#include "storage/DataManager.h"
#include "table/CardController.h"
#include "table/SimplePoolManager.h"
#include "table/StockController.h"

GameManger::GameManger() = default;
GameManger::~GameManger() = default;

void GameManger::Awake() {
  Application::targetFrameRate = 60;
  InitAllCard();
}

void GameManger::Update() {
  if (gDebugMode && Input::GetKeyDown(KeyCode::R)) ResetAndStartGame(PlayTurn::Prepare);
}

// ---------- properties ----------
void GameManger::SetCurrentState(GameState value) {
  // Stored before the switch because the work below reads it: SaveData writes the current state,
  // and SplitCard's first save depends on it. Code that must not trigger this entry work assigns
  // currentState directly.
  currentState = value;
  switch (value) {
    case GameState::Prepare:
      CreateStock();
      SaveData();
      break;
    case GameState::SplitCard:
      StopRoutine(splitCardRoutine);
      splitCardRoutine = StartRoutine(SplitCard());
      break;
    case GameState::Playing:
      break;
    case GameState::Knocking:
      Player_1->ShowDeadWoodPointAnim();
      Player_2->ShowDeadWoodPointAnim();
      Player_2->ShowAllCard();
      SaveData();
      break;
    case GameState::LayOff:
      LayOff();
      break;
    case GameState::EndRound:
      ReportScore();
      break;
    case GameState::OutOfCard: {
      Player_1->ShowDeadWoodPointAnim();
      Player_2->ShowDeadWoodPointAnim();
      Player_2->ShowAllCard();
      // The drawn round's record and the saved round that says it ended: one write.
      Preferences::Batch oneWrite;
      Draw();
      SaveData();
      break;
    }
    case GameState::Quit:
      Quit();
      break;
  }
  if (Scene* s = Scene::Current()) s->dirty = true;
}

void GameManger::SetCurrentTurn(PlayTurn value) {
  currentTurn = value;
  if (GameplayHUD* hud = TableHud()) hud->HudUpdateBoderPlayerTurn(value);
}

// Every value but Player1 gives Player_2, Prepare included, so code that needs the opening seat
// maps Prepare to Player1 itself, as the upcard's landing does.
Player* GameManger::CurrentPlayerCanPlay() const { return currentTurn == PlayTurn::Player1 ? Player_1 : Player_2; }

void GameManger::SetIsPauseGame(bool value) {
  isPauseGame = value;
  if (!value) {
    Player* current = CurrentPlayerCanPlay();
    // Re-applying the computer's state starts a fresh step for a refused move.
    if (current && current->AI) current->SetState(current->State());
  }
}

// ---------- cards ----------
void GameManger::InitAllCard() { BuildDeck(allCardData); }

const Card* GameManger::GetCardDataById(int id) const { return FindCardById(allCardData, id); }

const std::string& GameManger::GetSpriteByCardType(CardSuit suit, CardRank rank) const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string kNoSprite;
  int r = static_cast<int>(rank);
  if (r < 0 || r > 12) return kNoSprite;
  auto idx = static_cast<size_t>(r);
  switch (suit) {
    case CardSuit::Heart:
      return CardSkin.HeartSprite[idx];
    case CardSuit::Diamond:
      return CardSkin.DiamondSprite[idx];
    case CardSuit::Club:
      return CardSkin.ClubSprite[idx];
    case CardSuit::Spade:
      return CardSkin.SpadeSprite[idx];
  }
  return kNoSprite;
}

CardController* GameManger::CreateCard(const Card* cardData) {
  CardController* cc = SimplePoolManager::Instance()->GetCardFromPool();
  if (cc) {
    cc->transform().SetPosition({0, 0, 0});
  } else {
    GameObject* o = CardTemplate ? CardTemplate() : nullptr;
    cc = o ? o->GetComponent<CardController>() : nullptr;
    if (!cc) return nullptr;
    o->transform.SetPosition({0, 0, 0});
    // Only a new object needs the back set here; RefeshCardBackSkin passes a changed back on to
    // the pool.
    if (cc->FaceDownRenderer) cc->FaceDownRenderer->sprite = CardBackSprite;
  }
  cc->SetCard(cardData);
  return cc;
}

// ---------- match and round control ----------
void GameManger::UpdateMatchSetting(int matchPoint, AiDifficult diff) {
  matchPlayToWinPoint = matchPoint;
  aiDiff = diff;
  if (Player_2) Player_2->Diff = diff;
}

void GameManger::FreeUnusedResources() { Platform::Current().UnloadUnusedAssets(); }

RoutineHandle GameManger::RunRoundStep(std::function<void()> action, double timeDelay) {
  if (!action) return 0;
  // Captured by value: a step made in round serial 4 finds 5 after CancelRoundSteps and skips its
  // action.
  const uint64_t round = roundSerial_;
  RoutineHandle h = ::RunAfter(
      [this, round, action = std::move(action)] {
        if (roundSerial_ == round) action();
      },
      timeDelay);
  // Finished handles are dropped at each new step, so the list does not grow through a long round.
  std::erase_if(roundSteps_, [](RoutineHandle old) { return !Scene::Current()->routines.IsRunning(old); });
  roundSteps_.push_back(h);
  return h;
}

void GameManger::CancelRoundSteps() {
  // A new serial makes every step of the old round inert even if it was missed here.
  ++roundSerial_;
  for (RoutineHandle h : roundSteps_) StopRoutine(h);
  roundSteps_.clear();
  StopRoutine(splitCardRoutine);
  splitCardRoutine = 0;
  StopRoutine(scoreAnimRoutine);
  scoreAnimRoutine = 0;
}

void GameManger::ResetAndStartGame(PlayTurn firstTurn) {
  FreeUnusedResources();
  if (GameplayHUD* hud = TableHud()) hud->EnableButtonSettingAndBack(true);
  CancelRoundSteps();
  TotalPassCount = 2;
  DiscardRoot->ResetStock();
  Stock->ResetStock();
  Player_1->ResetPlayer();
  Player_2->ResetPlayer();
  // Assigned directly, since SetCurrentState(Prepare) would also save, and at this point roundId
  // and turnNumber are still those of the previous round.
  currentState = GameState::Prepare;
  CreateStock();
  SetCurrentTurn(firstTurn);
  turnNumber = 0;
  PlayerCallKnock = nullptr;
  // Rounds count from 0: with three results recorded the new round is 3, and laid-off entries 0 to
  // 2 stay. It must be set before SaveData, which stores the deal's commitment under this number.
  roundId = static_cast<int>(RoundWins.size());
  // Entries from here on belong to rounds that were abandoned or replaced.
  LaidOffByRound.erase(LaidOffByRound.lower_bound(roundId), LaidOffByRound.end());
  // The record holds the whole stock in the Prepare state, so a resume during the pause before the
  // deal deals this same order.
  SaveData();
  RunRoundStep(
      [this] {
        currentState = GameState::SplitCard;
        StopRoutine(splitCardRoutine);
        splitCardRoutine = StartRoutine(SplitCard());
      },
      kDealStartSeconds);
  CaculatePlayerPoint();
  if (GameplayHUD* hud = TableHud()) hud->UpdateNumberCardLeft(static_cast<int>(faceDownCards.size()));
}

void GameManger::Quit() {
  CancelRoundSteps();
  DiscardRoot->ResetStock();
  Stock->ResetStock();
  Player_1->ResetPlayer();
  Player_2->ResetPlayer();
  SetCurrentTurn(PlayTurn::Prepare);
  turnNumber = 0;
  PlayerCallKnock = nullptr;
  FreeUnusedResources();
}

void GameManger::ClearRoundWins() {
  // With the history empty, the next ResetAndStartGame numbers its round 0; the empty list is
  // written out so that the stored history agrees.
  RoundWins.clear();
  LaidOffByRound.clear();
  DataManager::Instance()->SaveAllRoundResult(RoundWins);
}

void GameManger::ClearGameData() { DataManager::Instance()->ClearGameData(); }

RoutineHandle GameManger::RunAfter(std::function<void()> action, double timeDelay) {
  // Not entered in roundSteps_ and not tied to the serial, so the action still runs after a round
  // change; steps that touch the round belong in RunRoundStep. Without the leading colons this
  // would call itself.
  return ::RunAfter(std::move(action), timeDelay);
}

void GameManger::RefeshCardFaceSkin(const ::CardSkin& cardSkin) {
  // Set first, because GetSpriteByCardType below reads the new skin.
  CardSkin = cardSkin;
  if (!faceUpCards.empty()) {
    const Card* top = faceUpCards.back();
    DiscardRoot->UpdateCardSprite(GetSpriteByCardType(top->Suit, top->Rank()));
  }
  Player_1->UpdateAllCardFaceSprite();
  Player_2->UpdateAllCardFaceSprite();
}

void GameManger::RefeshCardBackSkin(const std::string& cardBack) {
  CardBackSprite = cardBack;
  Stock->UpdateCardBackSprite(cardBack);
  Player_1->UpdateAllCardBackSprite(cardBack);
  Player_2->UpdateAllCardBackSprite(cardBack);
  SimplePoolManager::Instance()->UpdateCardBackSkin(cardBack);
}

void GameManger::RefeshBackgroundSkin(const std::string& background) {
  if (Background) Background->sprite = background;
  if (Scene* s = Scene::Current()) s->dirty = true;
}

// ---------- dealing ----------
void GameManger::CreateStock() {
  faceDownCards.clear();
  faceUpCards.clear();
  publicMoves.clear();
  roundMoves.clear();
  roundMovesKept = true;
  for (const Card& c : allCardData) faceDownCards.push_back(&c);
  for (int pass = 0; pass < ShufflePassCount; ++pass) RandomCard();
  // Must follow the last pass: the fingerprint covers the order as it lies, and a later reordering
  // would deal cards that no longer match it.
  CommitToDeal();
}

void GameManger::CommitToDeal() {
  dealtStock = Deal::DealtOrder(faceDownCards);
  // From the system, never from Random: the seeded source decides the deals.
  dealSalt = Deal::NewSalt();
  dealFingerprint = Deal::Fingerprint(dealtStock, dealSalt);
  // Makes the next SaveData store the commitment once; later saves of the round skip it.
  dealUnsaved_ = true;
  if (Scene* s = Scene::Current()) s->dirty = true;
}

void GameManger::NoteMove(const Player* player, const char* kind, const Card* card) {
  if (!roundMovesKept || !player) return;
  // A move without a card is recorded as 0, which is no card's ID, as those run from 1 to 52.
  roundMoves.push_back({player->PlayerName, kind, card ? card->ID : 0});
}

void GameManger::RandomCard() {
  // Each heap keeps its cards' order; the second heap ends up nearer the top.
  std::vector<const Card*> first, second;
  first.reserve(faceDownCards.size());
  second.reserve(faceDownCards.size());
  // An inverse riffle: cards 1 2 3 4 with draws 10, 70, 30, 90 split into 1 3 and 2 4, and the
  // pile becomes 1 3 2 4.
  for (const Card* c : faceDownCards) (Random::Range(0, 100) < 50 ? first : second).push_back(c);
  faceDownCards = std::move(first);
  faceDownCards.insert(faceDownCards.end(), second.begin(), second.end());
}

Routine GameManger::SplitCard() {
  int splitCount = 1;
  bool splitForPlayer_1 = true;
  // In the SplitCard state this saves the position as it will be after the deal, so currentState
  // must be set before the routine starts.
  SaveData();
  int i = static_cast<int>(faceDownCards.size()) - 1;
  SoundManager* sound = SoundManager::Instance();
  while (i >= 0) {
    sound->PlaySoundEffect(SoundItem::Deal);
    // Cards 1 to 20 go to the seats in turn, Player_1 taking the odd ones, ten each. Card 21 is
    // the upcard, which leaves 31 of 52 face down.
    if (splitCount >= 21) {
      sound->StopSoundEffect(SoundItem::Deal);
      TransferCardToFaceUpStock();
      co_return;
    }
    CardController* cardController = CreateCard(faceDownCards[static_cast<size_t>(i)]);
    if (cardController) {
      cardController->transform().SetPosition(Stock->transform().position());
      cardController->SetGroup(CardGroup::DeadWood);
      if (splitForPlayer_1) {
        cardController->SetCardStatus(CardStatus::FaceUp);
        Player_1->RecieveCard(cardController, nullptr, false);  // a dealt card needs nothing on landing
      } else {
        cardController->SetCardStatus(CardStatus::FaceDown);
        Player_2->RecieveCard(cardController, nullptr, false);  // a dealt card needs nothing on landing
      }
    }
    // Taken off the pile before the wait, so that a save during the pause does not count the card
    // both in a hand and in the stock. As i is the last index, erasing shifts nothing.
    faceDownCards.erase(faceDownCards.begin() + i);
    ++splitCount;
    splitForPlayer_1 = !splitForPlayer_1;
    co_await WaitSeconds(kDealCardSeconds);
    --i;
  }
}

void GameManger::TransferCardToFaceUpStock() {
  if (faceDownCards.empty()) return;
  const Card* top = faceDownCards.back();
  faceDownCards.pop_back();
  faceUpCards.push_back(top);
  CardController* cc = CreateCard(top);
  if (!cc) return;
  cc->transform().SetPosition(Stock->transform().position());
  cc->SetCardStatus(CardStatus::FaceUp);
  // The landing callback is not among roundSteps_, so this comparison is what keeps a late landing
  // from starting play in another round.
  const uint64_t round = roundSerial_;
  DiscardRoot->RecieveCard(cc, [this, round] {
    if (round != roundSerial_) return;
    Player_1->ArrangeCard();
    Player_2->ArrangeCard();
    // Set before the turn changes, so that a save from here on records the real piles instead of
    // working out the rest of a deal.
    currentState = GameState::Playing;
    ChangeTurnTo(currentTurn == PlayTurn::Prepare ? PlayTurn::Player1 : currentTurn);
  });
}
