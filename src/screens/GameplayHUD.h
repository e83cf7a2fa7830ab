#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cards/Enums.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Render.h"
#include "engine/Routine.h"
#include "engine/UI.h"

class CardController;
class Card;
class PopupRoundScoreHUD;

// The layer drawn over the card table: deadwood and match scores, cards left,
// the turn borders, status badges, the declaration buttons and the score
// animation. Reached through HUDManager::Instance()->GameplayHud.
class GameplayHUD : public Behaviour {
 public:
  int ThresholdShowCardLeft = 10;
  RectTransform* AvatarPlayer1 = nullptr;
  RectTransform* AvatarPlayer2 = nullptr;
  RectTransform* AnchorLeft = nullptr;
  RectTransform* AnchorRight = nullptr;
  Text* TxtDeadwoodPlayer_1 = nullptr;
  Text* TxtDeadwoodPlayer_2 = nullptr;
  Text* TxtStatusPlayer_1 = nullptr;
  Text* TxtStatusPlayer_2 = nullptr;
  Text* TxtScorePlayer_1 = nullptr;
  Text* TxtScorePlayer_2 = nullptr;
  Text* TxtBonusPlayer_1 = nullptr;
  Text* TxtBonusPlayer_2 = nullptr;
  Text* TxtNumberCardLeft = nullptr;
  Button* BtnPlayer1Knock = nullptr;
  Button* BtnPlayer1Gin = nullptr;
  Button* BtnPlayer1BigGin = nullptr;
  Button* BtnPlayer2Knock = nullptr;
  Button* BtnPlayer1Pass = nullptr;
  Button* BtnPlayer2Pass = nullptr;
  Button* BtnSetting = nullptr;
  Button* BtnBack_16_9 = nullptr;
  Button* BtnBack_4_3 = nullptr;
  Button* BtnHint = nullptr;  // shown at the user's draw and discard steps
  Text* TxtHint = nullptr;    // the hint's sentence, empty when none is shown
  // One sentence about what happens now (see StatusSentence).
  Text* TxtStatusLine = nullptr;
  // Under the discard pile while its top is the card the computer just threw.
  Text* TxtDiscardMark = nullptr;
  // The round's result in words over the middle of the table, from the record
  // of the round until the next deal.
  GameObject* ResultCaption = nullptr;
  Text* TxtResultHeadline = nullptr;
  Text* TxtResultDetail = nullptr;
  // The computer's deadwood count reads "?" while a round is played (a setting).
  bool HideComputerDeadwood = false;
  Image* Player1Gin = nullptr;
  Image* Player1BigGin = nullptr;
  Image* Player1Knock = nullptr;
  Image* Player1Pass = nullptr;
  Image* Player1Undercut = nullptr;
  Image* Player1Tie = nullptr;
  Image* Player2Gin = nullptr;
  Image* Player2BigGin = nullptr;
  Image* Player2Knock = nullptr;
  Image* Player2Pass = nullptr;
  Image* Player2Undercut = nullptr;
  Image* Player2Tie = nullptr;
  Image* Boder_1 = nullptr;
  Image* Boder_2 = nullptr;
  RectTransform* ScoreAnimAnchorPlayer1 = nullptr;
  RectTransform* ScoreAnimAnchorPlayer2 = nullptr;
  RectTransform* ScoreAnimPlayer1 = nullptr;
  RectTransform* ScoreAnimPlayer2 = nullptr;
  Text* TxtAnimScorePlayer1 = nullptr;
  Text* TxtAnimScorePlayer2 = nullptr;
  PopupRoundScoreHUD* PopupRoundScore = nullptr;
  const std::string deadwoodFormat = "DEADWOOD: {0}";
  const std::string scoreFormat = "{0}/{1}";
  const Color fadeColor{1, 1, 1, 0};
  // The tint of the card a hint is about.
  static constexpr Color HintMarkColor{1, 0.85f, 0.3f, 1};
  // The tint of the card a knock (or a gin at the discard step) would throw.
  static constexpr Color ThrowMarkColor{1, 0.6f, 0.45f, 1};
  // The tint of the cards laid off onto the knocker's melds, on the table and the board.
  static constexpr Color LaidOffMarkColor{0.6f, 0.8f, 1, 1};
  const std::string deadwoodAfterFormat = "DEADWOOD: {0} AFTER {1}";
  const std::string hiddenDeadwoodText = "DEADWOOD: ?";

  void Start() override;
  // Shows the one back button that fits the window's shape.
  void Update() override;

  float GetCardZoneWidth() const;
  void HudUpdateDeadwoodPointPlayer1(int value);
  void HudUpdateDeadwoodPointPlayer2(int value);
  void UpdateScoreUI(PlayTurn player, int score, int maxScore);
  void UpdateNumberCardLeft(int value);
  void EnableTxtNumberLeft(bool value);
  void HudUpdateBoderPlayerTurn(PlayTurn turn);
  void UpdateStatusPlayer(PlayTurn player, PlayerHUDStatus status);
  void PlayAnimPlayerStatus(Image* img, float timeExist);
  void UpdatePassStatus(PlayTurn player);
  void EnablePlayer1KnockButton(bool value);
  void EnablePlayer1GinButton(bool value);
  void EnablePlayer1BigGinButton(bool value);
  void EnablePlayer1PassButton(bool value);
  void EnablePlayer2KnockButton(bool value);
  void EnablePlayer2PassButton(bool value);
  void EnableButtonSettingAndBack(bool value);
  void InitPosition();

  void ResetPositionScoreAnim(PlayTurn player);
  void UpdateScoreAnimPlayer(PlayTurn player, int score);
  void ShowScoreAnimPlayer(PlayTurn player);
  void MoveAnimScorePlayer(PlayTurn player, std::function<void()> onComplete);
  void ShowBonusScoreAnim(PlayTurn player, int bonus, std::function<void()> onComplete);
  RoutineHandle RunAfter(std::function<void()> action, double timeDelay);

  void OnPressKnock();
  void OnPressGin();
  void OnPressBigGin();
  void OnPressPass();
  void OnPressButtonSetting();
  void OnPressButtonBack();
  // Says what the Expert level would do in the user's seat and marks the card; never moves.
  void OnPressHint();

 private:
  Image* StatusBadge(PlayTurn player, PlayerHUDStatus status) const;
  RectTransform* ScoreAnim(PlayTurn player) const;
  RectTransform* ScoreAnimAnchor(PlayTurn player) const;
  void ShowBackButtonForAspect();
  // Shows the hint button at the user's steps; the H key asks too. A shown hint
  // goes once the user's step changes.
  void UpdateHint();
  bool UserCanTakeHint() const;
  void ClearHint();
  // The status line and the mark under the discard pile.
  void UpdateStatusLine();
  // While a knock or a gin that throws a card is offered: the user's deadwood
  // after it, and the card marked.
  void UpdateDeclarationOffer();
  bool ComputerDeadwoodHidden() const;
  void UpdateComputerDeadwood();
  // The result caption and the laid-off marks of a recorded round.
  void UpdateRoundResult();
  void ClearLaidOffMarks();
  void MarkDirty();
  struct StatusKey {
    GameState state;
    PlayTurn turn;
    PlayerState userStep;
    size_t userCards;
    int32_t upcard;
    bool canPass;
    int offerKind;
    int32_t throwCard;
    PlayTurn declarer;
    bool declarerGin;
    size_t moves;
    bool human;
    friend bool operator==(const StatusKey&, const StatusKey&) = default;
  };
  std::optional<StatusKey> statusKey_;   // what the shown sentence was made from
  SpriteRenderer* throwMark_ = nullptr;  // the marked card's picture
  Color throwMarkColor_;                 // its colour before the mark
  bool deadwoodAfterShown_ = false;
  int deadwoodAfterValue_ = 0;  // what the shown text says: the count, negative for a gin
  bool computerDeadwoodHidden_ = false;
  uint64_t captionRound_ = 0;  // the round serial the caption was made for, 0 for none
  struct LaidOffMark {
    CardController* card;
    const Card* data;
    Color color;
  };
  std::vector<LaidOffMark> laidOffMarks_;
  PlayerState hintStep_ = PlayerState::Idle;  // the step a shown hint was for
  SpriteRenderer* hintMark_ = nullptr;        // the marked card's picture
  Color hintMarkColor_;                       // its colour before the mark
  // The window size the back-button choice was made for, and that choice.
  int aspectWidth_ = -1;
  int aspectHeight_ = -1;
  bool wideAspect_ = true;
};
