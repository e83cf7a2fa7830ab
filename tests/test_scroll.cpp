/*
 * Drives a scrolling list of round results frame by frame and checks which entries have row
 * objects, where the content stands and which input it accepts. History() builds the data, Show()
 * hands it to the popup, and stepping frames then lets the list append rows until
 * autoScrollToBottom falls. The checks rest on a window of entries, from TopIndex() up to but not
 * including BottomIndex(), that slides over the history while row objects move between the list
 * and a shared pool. RowsConsecutive() ties that window to what the rows display, and RowBound()
 * limits how many row objects a long history may need.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "screens/GameplayHUD.h"
#include "screens/HUDManager.h"
#include "screens/PopupCardDetailHUD.h"
#include "screens/PopupRoundScoreHUD.h"
#include "screens/RoundItemHUD.h"
#include "screens/SimpleScrollView.h"
#include "table/SimplePoolManager.h"

namespace {
// Goes from card text through numeric ids to suit and rank pairs, keeping the order in which the
// cards are written.
std::vector<CardRounsScore> Hand(const std::string& cards) {
  std::vector<CardRounsScore> out;
  for (int id : CardIds(cards)) out.push_back({SuitOfId(id), RankOfId(id)});
  return out;
}

// A match of n knocks, won in turn by the user and the computer.
std::vector<RoundWin> History(int n) {
  std::vector<RoundWin> out;
  for (int i = 0; i < n; ++i) {
    RoundWin r;
    r.RoundID = i;
    r.Type = WinType::Knock;
    r.PlayerWin = i % 2 == 0 ? PlayTurn::Player1 : PlayTurn::Player2;
    // Runs from 1 to 7 and then repeats: round 6 gets 7, round 7 gets 1 again. A value of 9
    // therefore never occurs here, which the last test of the list relies on.
    r.WinDeadwood = 1 + i % 7;
    r.ListCardPlayer_1 = Hand("AH 2H 3H 5C 6C 7C JS JD JH 9S");
    r.ListCardPlayer_2 = Hand("4D 5D 6D 8S 8C 8H QC KC 2S 3S");
    out.push_back(r);
  }
  return out;
}

class ScrollTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    gm()->UpdateMatchSetting(100000, AiDifficult::Easy);  // no match ends here
  }
  PopupRoundScoreHUD* board() const { return hud()->PopupRoundScore; }
  SimpleScrollView* list() const { return board()->Scroll; }
  RectTransform* content() const { return list()->content; }
  float Y() const { return content()->anchoredPosition.y; }
  float H() const { return content()->sizeDelta.y; }
  // The height comes from the world rectangle, yet it is compared directly with Y() and H(), so
  // these checks take one world unit as one unit of content.
  float V() const { return list()->Viewport()->WorldRect().h; }
  float P() const { return list()->GetSizeItem(); }
  size_t RowObjects() const { return scene->FindObjectsOfType<RoundItemHUD>().size(); }

  // Only starts the update. The rows follow in later frames, so a test has to step before it looks
  // for new ones.
  void Show(int rounds) {
    gm()->RoundWins = History(rounds);
    board()->SetDataToRoundScore(gm()->RoundWins);
  }
  // Shows the history and steps until every entry has had its row appended.
  void ShowAll(int rounds) {
    Show(rounds);
    ASSERT_TRUE(StepUntil([&] { return !list()->autoScrollToBottom; }, 5));
  }

  // The rows present show consecutive entries from topIndex, in child order.
  ::testing::AssertionResult RowsConsecutive() const {
    auto rows = list()->Rows();
    // The bottom index is exclusive: a top of 30 and a bottom of 40 mean ten rows, for entries 30
    // to 39.
    if (static_cast<int>(rows.size()) != list()->BottomIndex() - list()->TopIndex())
      return ::testing::AssertionFailure()
             << rows.size() << " rows for entries " << list()->TopIndex() << ".." << list()->BottomIndex();
    for (size_t k = 0; k < rows.size(); ++k) {
      const int entry = list()->TopIndex() + static_cast<int>(k);
      // Checks the data and the visible label separately, since a reused row could hold the right
      // round and still show an old number. RoundID counts from 0 and the label from 1, so entry 0
      // must read "1".
      if (!rows[k]->CurrentRoundWin() || rows[k]->CurrentRoundWin()->RoundID != entry ||
          rows[k]->RoundNumberTxt->text != std::to_string(entry + 1))
        return ::testing::AssertionFailure() << "row " << k << " does not show entry " << entry;
    }
    return ::testing::AssertionSuccess();
  }
  // Content shorter than the viewport has nowhere to scroll, so its end is position 0 and not a
  // negative one.
  bool AtEnd() const { return std::abs(Y() - std::max(0.0f, H() - V())) < 1e-3f; }
  // Rows kept: a viewport above the top edge, the viewport, a row and a half below, and the edges.
  size_t RowBound() const { return static_cast<size_t>((2 * V() + 2.5f * P()) / P()) + 2; }
};
}  // namespace

TEST_F(ScrollTest, OneEntryClearsEveryRowThenShowsOne) {
  ShowAll(8);
  const size_t objects = RowObjects();
  ASSERT_EQ(list()->Rows().size(), 8u);

  Show(1);
  // Checked before any frame runs: the rows must already be gone when the call that sets the data
  // returns.
  EXPECT_TRUE(list()->Rows().empty());
  EXPECT_EQ(SimplePoolManager::Instance()->roundItemPool.size(), objects);
  EXPECT_EQ(list()->TopIndex(), 0);
  EXPECT_EQ(list()->BottomIndex(), 0);
  StepFrames(1);
  EXPECT_EQ(list()->Rows().size(), 1u);
  // Ten further frames would show up a list that goes on appending after its single entry.
  StepFrames(10);
  ASSERT_EQ(list()->Rows().size(), 1u);
  EXPECT_TRUE(RowsConsecutive());
  EXPECT_EQ(RowObjects(), objects) << "rows come back from the pool";
}

TEST_F(ScrollTest, NextRoundAppendsOneRowAndScrollsToTheEnd) {
  ShowAll(6);
  // A copy of the row pointers, so that the comparison below can tell rows that stayed from rows
  // that were rebuilt with the same text.
  const auto before = list()->Rows();
  ASSERT_EQ(before.size(), 6u);
  content()->anchoredPosition.y = 0;  // the user looked at the first rounds meanwhile

  Show(7);
  StepFrames(1);
  auto after = list()->Rows();
  ASSERT_EQ(after.size(), 7u);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin())) << "the rows present stay";
  EXPECT_TRUE(RowsConsecutive());
  // The first frame appended the row; the second one ends the automatic scroll.
  StepFrames(1);
  EXPECT_FALSE(list()->autoScrollToBottom);
  EXPECT_TRUE(AtEnd());
  // AtEnd() also holds at 0 when the content is short, so this makes sure that the list really
  // moved.
  EXPECT_GT(Y(), 0);
}

TEST_F(ScrollTest, LongHistoryFillsOneRowPerFrameAndRecyclesRowsFarAboveTheTop) {
  // Uses Show() and not ShowAll(), because each frame of the filling is inspected below.
  Show(40);
  int last = list()->BottomIndex();
  ASSERT_EQ(last, 0);
  size_t most = 0;
  while (list()->BottomIndex() < 40) {
    StepFrames(1);
    // Also guarantees that the loop ends: a frame that appends nothing fails here instead of
    // spinning for ever.
    ASSERT_EQ(list()->BottomIndex(), last + 1) << "one row a frame";
    last = list()->BottomIndex();
    ASSERT_TRUE(RowsConsecutive());
    // Held at the end: at most the row just appended lies below the viewport.
    EXPECT_LE(H() - Y(), V() + P() + 1e-3f);
    // The peak matters, not the final count, as rows could pile up during the filling and be
    // recycled before its end.
    most = std::max(most, list()->Rows().size());
  }
  StepFrames(1);
  EXPECT_FALSE(list()->autoScrollToBottom);
  EXPECT_TRUE(AtEnd());
  EXPECT_GT(list()->TopIndex(), 20) << "rows that passed far above the top went back to the pool";
  EXPECT_LE(most, RowBound());
  EXPECT_LE(RowObjects(), RowBound()) << "a long history never makes one row per round";

  // Held at its end, the list keeps its rows and makes none.
  const size_t objects = RowObjects();
  const int top = list()->TopIndex();
  StepFrames(30);
  EXPECT_EQ(list()->TopIndex(), top);
  EXPECT_EQ(list()->BottomIndex(), 40);
  EXPECT_EQ(RowObjects(), objects);
  // Every row present lies within a viewport above the top edge.
  for (RoundItemHUD* row : list()->Rows())
    EXPECT_LE(row->gameObject->GetComponent<RectTransform>()->anchoredPosition.y + Y(), V());
}

TEST_F(ScrollTest, ScrollingBackAddsRowsAtTheTopAndNeverGoesBelowTheFirstEntry) {
  ShowAll(40);
  int top = list()->TopIndex();
  ASSERT_GT(top, 0);
  for (int frame = 0; frame < 120; ++frame) {
    // Adding a row on top shifts the content to keep the others in place, so the position is put
    // back before each frame.
    content()->anchoredPosition.y = 0;  // held at the top, as a drag there would
    StepFrames(1);
    ASSERT_GE(list()->TopIndex(), 0);
    ASSERT_GE(list()->TopIndex(), top - 1) << "one row a frame";
    top = list()->TopIndex();
    ASSERT_TRUE(RowsConsecutive());
    ASSERT_LE(list()->Rows().size(), RowBound());
  }
  EXPECT_EQ(list()->TopIndex(), 0);
  EXPECT_EQ(list()->Rows().front()->RoundNumberTxt->text, "1");
  EXPECT_LT(list()->BottomIndex(), 40) << "rows far below went back to the pool";
  EXPECT_LE(RowObjects(), RowBound());
  // With entry 0 already shown there is nothing earlier to add, and the call reports that by
  // returning false.
  EXPECT_FALSE(list()->AddNewItemAtTop());
}

TEST_F(ScrollTest, RowsStayPutOnScreenWhenTheListShifts) {
  ShowAll(40);
  // A row near the bottom, well away from the top edge where a row is added and then taken back.
  RoundItemHUD* row = list()->Rows()[list()->Rows().size() - 2];
  auto* rt = row->gameObject->GetComponent<RectTransform>();
  const float y = rt->WorldRect().y;
  const int top = list()->TopIndex();
  const float offset = list()->DragOffset();

  ASSERT_TRUE(list()->AddNewItemAtTop());
  EXPECT_EQ(list()->TopIndex(), top - 1);
  EXPECT_NEAR(rt->WorldRect().y, y, 1e-3);
  // The shift is recorded as one row height, which a drag in progress needs in order to allow for
  // it.
  EXPECT_FLOAT_EQ(list()->DragOffset(), offset + P());

  // The new first row now lies more than a viewport above the top: it goes
  // back in the next frame, and still nothing on screen moves.
  StepFrames(1);
  EXPECT_EQ(list()->TopIndex(), top);
  EXPECT_NEAR(rt->WorldRect().y, y, 1e-3);
  EXPECT_TRUE(RowsConsecutive());
}

TEST_F(ScrollTest, DragContinuesWithoutAJumpAfterTheListShifted) {
  ShowAll(40);
  Vector2 p = list()->Viewport()->WorldRect().center();
  list()->BeginDrag(p);
  p.y -= 30;
  const float y0 = Y();
  list()->Drag(p);
  EXPECT_NEAR(Y(), y0 - 30, 1e-3);

  ASSERT_TRUE(list()->AddNewItemAtTop());
  // The shift is still pending here; the next Drag() takes it up and clears it.
  EXPECT_FLOAT_EQ(list()->DragOffset(), P());
  const float shifted = Y();
  p.y -= 20;
  list()->Drag(p);
  EXPECT_TRUE(list()->dragging());
  EXPECT_FLOAT_EQ(list()->DragOffset(), 0) << "the drag was begun afresh";
  EXPECT_NEAR(Y(), shifted - 20, 1e-3) << "the content follows the pointer from where it is";
  p.y -= 10;
  list()->Drag(p);
  // Measured from the fresh start of the drag: 20 and then 10 make 30 below the shifted position.
  EXPECT_NEAR(Y(), shifted - 30, 1e-3);
  list()->EndDrag(p);
}

TEST_F(ScrollTest, PointerDragOverTheRowsScrollsTheListAndOpensNothing) {
  ShowAll(40);
  // TopIndex() alone would not do, as it changes when rows are recycled. With a top index of 30, a
  // position of 250 and rows of 100, the entry at the edge is 30 + 2 = 32.
  auto entryAtTop = [&] { return list()->TopIndex() + static_cast<int>(Y() / P()); };
  const int before = entryAtTop();
  const Vector2 start = scene->CanvasToScreen(list()->Viewport()->WorldRect().center());
  scene->pendingInput.pointerPosition = start;
  scene->pendingInput.pointerDown = scene->pendingInput.pointerHeld = true;
  StepFrames(1);
  // The press lasts one frame, while the held state stays on until the release.
  scene->pendingInput.pointerDown = false;
  for (int i = 1; i <= 10; ++i) {
    scene->pendingInput.pointerPosition = {start.x, start.y + 30.0f * i};  // screen y grows downwards
    StepFrames(1);
  }
  scene->pendingInput.pointerUp = true;
  scene->pendingInput.pointerHeld = false;
  StepFrames(1);
  scene->pendingInput.pointerUp = false;
  StepFrames(1);
  EXPECT_LT(entryAtTop(), before) << "dragging down shows earlier rounds";
  EXPECT_FALSE(HUDManager::Instance()->PopupCardDetailHud->IsActive) << "a drag is not a tap";
  EXPECT_TRUE(RowsConsecutive());
}

TEST_F(ScrollTest, OnlyARowInsideTheListTakesATap) {
  ShowAll(40);
  const Rect view = list()->Viewport()->WorldRect();
  RoundItemHUD* hidden = nullptr;
  for (RoundItemHUD* row : list()->Rows()) {
    Vector2 c = row->gameObject->GetComponent<RectTransform>()->WorldRect().center();
    // The margin of 10 puts the row's centre clearly above the list's upper edge. The last match
    // is kept.
    if (c.y > view.y + view.h + 10 && c.y < 530) hidden = row;
  }
  ASSERT_NE(hidden, nullptr) << "a row clipped above the list, still on screen";
  Tap(hidden->gameObject);
  EXPECT_FALSE(HUDManager::Instance()->PopupCardDetailHud->IsActive);

  RoundItemHUD* visible = list()->Rows().back();
  ASSERT_TRUE(view.Contains(visible->gameObject->GetComponent<RectTransform>()->WorldRect().center()));
  Tap(visible->gameObject);
  EXPECT_TRUE(HUDManager::Instance()->PopupCardDetailHud->IsActive);
}

TEST_F(ScrollTest, RowsNeededWhenThePoolIsEmptyAreMadeFromTheTemplate) {
  ShowAll(40);
  SimplePoolManager* pool = SimplePoolManager::Instance();
  // The rows are taken and not given back, so the pool is empty and the next row has to be
  // created.
  std::vector<RoundItemHUD*> taken;
  while (RoundItemHUD* row = pool->GetRoundItem()) taken.push_back(row);
  const size_t objects = RowObjects();
  ASSERT_TRUE(list()->AddNewItemAtTop());
  EXPECT_EQ(RowObjects(), objects + 1);
  EXPECT_TRUE(RowsConsecutive());

  gm()->RoundWins = History(41);
  board()->SetDataToRoundScore(gm()->RoundWins);
  // Emptied once more, because setting the data may have returned rows to the pool.
  while (pool->GetRoundItem()) {
  }
  const size_t now = RowObjects();
  ASSERT_TRUE(StepUntil([&] { return list()->BottomIndex() == 41; }, 1));
  EXPECT_EQ(RowObjects(), now + 1);
  EXPECT_EQ(list()->Rows().back()->RoundNumberTxt->text, "41");
}

TEST_F(ScrollTest, AShorterHistoryThanTheRowsShownStartsOver) {
  ShowAll(10);
  ASSERT_EQ(list()->BottomIndex(), 10);
  std::vector<RoundWin> other = History(4);
  // History() yields 1 to 7 only, so a "+9" on screen can come from nothing but the new data.
  for (RoundWin& r : other) r.WinDeadwood = 9;
  gm()->RoundWins = other;
  board()->SetDataToRoundScore(gm()->RoundWins);
  ASSERT_TRUE(StepUntil([&] { return !list()->autoScrollToBottom; }, 2));
  ASSERT_EQ(list()->Rows().size(), 4u);
  EXPECT_TRUE(RowsConsecutive());
  EXPECT_EQ(list()->Rows()[0]->PlayerScoreTxt->text, "+9");
}
