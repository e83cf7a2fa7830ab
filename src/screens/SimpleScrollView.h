#pragma once
#include <vector>

#include "engine/UI.h"
#include "storage/Records.h"

class RoundItemHUD;

// The score board's vertical list of rounds. Only the rows near the visible
// area exist: they are taken from the row pool as they come into range,
// filled from the history, and handed back when they have scrolled far out
// of view. The content's grid lays the rows out top to bottom.
class SimpleScrollView : public ScrollRect {
 public:
  // Keep the list at its end until every entry has a row.
  bool autoScrollToBottom = false;

  void Awake() override;
  void Start() override;
  void Update() override;

  // Row pitch: the grid's cell height plus its vertical spacing.
  float GetSizeItem() const;
  void SetListData(const std::vector<RoundWin>& data);
  void ScrollToBottom() { autoScrollToBottom = true; }
  void ResetScrollView();
  // Each adds at most one row; true when it added one.
  bool AddNewItemAtTheEnd();
  bool AddNewItemAtTop();

  void OnBeginDrag(Vector2 eventData);
  void OnDrag(Vector2 eventData);

  int TopIndex() const { return topIndex; }
  int BottomIndex() const { return bottomIndex; }
  float DragOffset() const { return dragOffset; }
  const std::vector<RoundWin>& RoundWins() const { return roundWins; }
  // The rows present, top to bottom.
  std::vector<RoundItemHUD*> Rows() const;

 private:
  GridLayoutGroup* Grid();
  float ViewportHeight() const;
  RoundItemHUD* TakeRow();
  void Relayout();
  void RecycleOutOfView(bool top, bool bottom);

  GridLayoutGroup* grid = nullptr;
  float dragOffset = 0;
  int topIndex = 0;
  int bottomIndex = 0;
  std::vector<RoundWin> roundWins;
};
