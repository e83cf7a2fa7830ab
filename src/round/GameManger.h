#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cards/Card.h"
#include "cards/Enums.h"
#include "common/Singleton.h"
#include "engine/Render.h"
#include "engine/Routine.h"
#include "round/PublicMove.h"
#include "storage/Records.h"
#include "table/CardSkin.h"

class Player;
class StockController;
class CardController;

using ObjectTemplate = std::function<GameObject*()>;

// The one controller of the table: the deck, the piles' contents, the seats,
// the round's state machine, the match history and the match setting.
class GameManger : public Singleton<GameManger> {
 public:
  std::vector<const Card*> faceDownCards;  // top card last
  std::vector<const Card*> faceUpCards;    // top card last
  std::vector<Card> allCardData;
  int GinBonus = 25;
  int UndercutBonus = 25;
  int BigGinBonus = 31;
  int ThresholdCardToDraw = 2;
  // Passes of RandomCard in CreateStock: four passes leave long runs of the
  // deck's order, sixteen mix it as well as a fair shuffle.
  int ShufflePassCount = 16;
  ::CardSkin CardSkin = ::CardSkin::Numbered(0);
  std::string CardBackSprite = "back/0";
  ObjectTemplate CardTemplate;
  ObjectTemplate CardRoundScore;
  ObjectTemplate RoundItem;
  GameObject* GameRoot = nullptr;
  Player* Player_1 = nullptr;
  Player* Player_2 = nullptr;
  StockController* Stock = nullptr;
  StockController* DiscardRoot = nullptr;
  Player* PlayerCallKnock = nullptr;
  std::vector<RoundWin> RoundWins;
  SpriteRenderer* Background = nullptr;
  int TotalPassCount = 2;
  // This round's draws, passes and discards in order, as both seats saw them; a
  // resumed round starts it afresh.
  std::vector<PublicMove> publicMoves;
  // The cards the defender laid off, by RoundID, for this match's rounds played
  // in this run: only shown (the table's caption, the board's rows), never stored.
  std::map<int32_t, std::vector<int32_t>> LaidOffByRound;
  // The commitment to this round's stock (round/DealCommitment.h): the stock
  // in dealt order, its salt and the fingerprint the table shows before the deal.
  std::vector<int32_t> dealtStock;
  std::string dealSalt;
  std::string dealFingerprint;
  // Every move of this round for its stored record, kept only for a round
  // dealt here: a resumed round's earlier moves are not known.
  std::vector<RoundMove> roundMoves;
  bool roundMovesKept = false;

  GameManger();
  ~GameManger() override;
  void Awake() override;
  void Update() override;

  GameState CurrentState() const { return currentState; }
  void SetCurrentState(GameState value);
  PlayTurn CurrentTurn() const { return currentTurn; }
  void SetCurrentTurn(PlayTurn value);
  Player* CurrentPlayerCanPlay() const;
  bool IsPauseGame() const { return isPauseGame; }
  void SetIsPauseGame(bool value);
  bool CanPass() const { return TotalPassCount > 0; }
  int RoundId() const { return roundId; }
  int TurnNumber() const { return turnNumber; }
  AiDifficult AiDiff() const { return aiDiff; }

  // Cards and card objects.
  void InitAllCard();
  const Card* GetCardDataById(int id) const;
  // The current skin's picture (empty for no card); valid until the skin changes.
  const std::string& GetSpriteByCardType(CardSuit suit, CardRank rank) const;
  CardController* CreateCard(const Card* cardData);

  // Match and round control.
  void UpdateMatchSetting(int matchPoint, AiDifficult diff);
  int GetPlayToWinPoint() const { return matchPlayToWinPoint; }
  void ResetAndStartGame(PlayTurn firstTurn);
  void Quit();
  void ClearRoundWins();
  void ClearGameData();
  RoutineHandle RunAfter(std::function<void()> action, double timeDelay);
  void RefeshCardFaceSkin(const ::CardSkin& cardSkin);
  void RefeshCardBackSkin(const std::string& cardBack);
  void RefeshBackgroundSkin(const std::string& background);

  // Dealing.
  void CreateStock();
  void RandomCard();
  Routine SplitCard();
  void TransferCardToFaceUpStock();
  // A fresh salt and the fingerprint of the stock as it lies now.
  void CommitToDeal();
  // One move for the round's record (kinds as RoundMove's).
  void NoteMove(const Player* player, const char* kind, const Card* card);

  // Turns.
  void ChangeTurnTo(PlayTurn turn);
  bool CheckRunOutOfCard();
  void DrawCardToPlayer(StockType type);
  const Card* GetLastCardFromStock(StockType type) const;
  void Pass();
  void RecieveCardToFaceupStock(CardController* cardController, std::function<void()> onComplete);

  // Round end and scoring.
  void LayOff();
  void Draw();
  void SaveRoundScore(RoundWin& roundWin);
  void CaculatePlayerPoint();
  // After the recorded result of a declaration: the score labels' animation, then EndRound.
  Routine ScoreAnimation(PlayTurn mover, PlayTurn winner, int points, int bonus);
  // The round's end once the score animation has paused on its result.
  void StartEndRound();
  void ReportScore();
  Player* GetOpponentPlayer(const Player* player) const;

  // Saving and resuming.
  GameData CreateGameDataToSave() const;
  void FillGameDataToSave(GameData& data) const;
  void SaveData();
  void LoadAndInitGameSave();

  // A delayed step that belongs to the current round: it is cancelled (never
  // runs) when the round is left, replaced or resumed from the store.
  RoutineHandle RunRoundStep(std::function<void()> action, double timeDelay);
  void CancelRoundSteps();
  uint64_t RoundSerial() const { return roundSerial_; }

  // Observers for tools (the simulator's move trace); none by default.
  std::function<void(const Player*, StockType, const Card*)> onDraw;
  std::function<void(const Player*)> onPass;
  std::function<void(const Player*, const Card*)> onDiscard;
  std::function<void(const Player*, const std::string&, const Card*)> onDeclare;

 private:
  void FreeUnusedResources();
  static DealData SavedDeal(const GameData& data);
  bool isPauseGame = false;
  int roundId = 0;
  int turnNumber = 0;
  RoutineHandle splitCardRoutine = 0;
  RoutineHandle scoreAnimRoutine = 0;
  int matchPlayToWinPoint = 0;
  AiDifficult aiDiff = AiDifficult::Easy;
  GameState currentState = GameState::Prepare;
  PlayTurn currentTurn = PlayTurn::Prepare;
  uint64_t roundSerial_ = 0;
  std::vector<RoutineHandle> roundSteps_;
  GameData saveScratch_;      // the record SaveData fills, its lists kept between saves
  bool dealUnsaved_ = false;  // the deal's commitment changed since SaveData last stored it
  friend class GameMangerTestAccess;
};
