#include "screens/SimpleScrollView.h"

#include <algorithm>

#include "round/GameManger.h"
#include "screens/RoundItemHUD.h"
#include "table/SimplePoolManager.h"

// Content hangs from the viewport's top edge: its anchored y is how far the
// list is scrolled down (0 shows the first row), its height is the rows'.

void SimpleScrollView::Awake() {
  onBeginDrag = [this](Vector2 p) { OnBeginDrag(p); };
  onDrag = [this](Vector2 p) { OnDrag(p); };
}

void SimpleScrollView::Start() {
  grid = content ? content->gameObject->GetComponent<GridLayoutGroup>() : nullptr;
  topIndex = 0;
  bottomIndex = 0;
}

GridLayoutGroup* SimpleScrollView::Grid() {
  if (!grid && content) grid = content->gameObject->GetComponent<GridLayoutGroup>();
  return grid;
}

float SimpleScrollView::GetSizeItem() const {
  GridLayoutGroup* g = grid ? grid : (content ? content->gameObject->GetComponent<GridLayoutGroup>() : nullptr);
  return g ? g->cellSize.y + g->spacing.y : 0;
}

float SimpleScrollView::ViewportHeight() const {
  float scale = content ? std::max(1e-6f, content->AccumulatedScale()) : 1;
  return Viewport()->WorldRect().h / scale;
}

std::vector<RoundItemHUD*> SimpleScrollView::Rows() const {
  std::vector<RoundItemHUD*> rows;
  if (!content) return rows;
  for (Transform* c : content->gameObject->transform.children())
    if (auto* row = c->gameObject->GetComponent<RoundItemHUD>()) rows.push_back(row);
  return rows;
}

// The grid would only place the rows in its own update; the recycling reads
// row positions right after a change, so the layout and the content's height
// follow every change at once.
void SimpleScrollView::Relayout() {
  if (!content) return;
  GridLayoutGroup* g = Grid();
  const int n = static_cast<int>(Rows().size());
  const float spacing = g ? g->spacing.y : 0;
  content->sizeDelta.y = n > 0 ? n * GetSizeItem() - spacing : 0;
  if (g) g->Layout();
  if (gameObject->scene()) gameObject->scene()->dirty = true;
}

void SimpleScrollView::SetListData(const std::vector<RoundWin>& data) {
  roundWins = data;
  // The rows present show earlier entries of the same, growing history. A
  // history shorter than what is shown is another one: start over rather
  // than keep rows for entries it does not have.
  if (roundWins.size() <= 1 || bottomIndex > static_cast<int>(roundWins.size())) {
    topIndex = 0;
    bottomIndex = 0;
    ResetScrollView();
  }
}

void SimpleScrollView::ResetScrollView() {
  topIndex = 0;
  bottomIndex = 0;
  if (!content) return;
  SimplePoolManager* pool = SimplePoolManager::Instance();
  std::vector<RoundItemHUD*> rows = Rows();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) pool->AddToPool(*it);
  Relayout();
}

RoundItemHUD* SimpleScrollView::TakeRow() {
  if (RoundItemHUD* row = SimplePoolManager::Instance()->GetRoundItem()) return row;
  GameManger* gm = GameManger::Instance();
  GameObject* o = gm->RoundItem ? gm->RoundItem() : nullptr;
  return o ? o->GetComponent<RoundItemHUD>() : nullptr;
}

bool SimpleScrollView::AddNewItemAtTheEnd() {
  if (!content || bottomIndex >= static_cast<int>(roundWins.size())) return false;
  RoundItemHUD* row = TakeRow();
  if (!row) return false;
  Transform& t = row->transform();
  t.SetParent(&content->gameObject->transform);
  t.SetAsLastSibling();
  t.localScale = {1, 1, 1};
  row->gameObject->SetActive(true);
  row->SetDataSource(roundWins[static_cast<size_t>(bottomIndex)]);
  ++bottomIndex;
  Relayout();
  return true;
}

bool SimpleScrollView::AddNewItemAtTop() {
  if (!content || topIndex <= 0) return false;
  RoundItemHUD* row = TakeRow();
  if (!row) return false;
  Transform& t = row->transform();
  t.SetParent(&content->gameObject->transform);
  t.SetAsFirstSibling();
  t.localScale = {1, 1, 1};
  row->gameObject->SetActive(true);
  // The rows below move down by one pitch; the content moves up by as much,
  // so what is on screen stays put.
  const float p = GetSizeItem();
  content->anchoredPosition.y += p;
  dragOffset += p;
  topIndex = std::max(0, topIndex - 1);
  if (topIndex < static_cast<int>(roundWins.size())) row->SetDataSource(roundWins[static_cast<size_t>(topIndex)]);
  Relayout();
  return true;
}

void SimpleScrollView::RecycleOutOfView(bool top, bool bottom) {
  const float p = GetSizeItem();
  const float v = ViewportHeight();
  SimplePoolManager* pool = SimplePoolManager::Instance();
  std::vector<RoundItemHUD*> rows = Rows();
  if (top && !rows.empty()) {
    RoundItemHUD* first = rows.front();
    auto* rt = first->gameObject->GetComponent<RectTransform>();
    if (rt && rt->anchoredPosition.y + content->anchoredPosition.y > v) {
      pool->AddToPool(first);
      // The grid closes the gap by moving every row up a pitch; the content
      // moves down as much, so the rows stay where they are on screen.
      content->anchoredPosition.y -= p;
      dragOffset -= p;
      ++topIndex;
      Relayout();
      rows.erase(rows.begin());
    }
  }
  if (bottom && !rows.empty()) {
    RoundItemHUD* last = rows.back();
    auto* rt = last->gameObject->GetComponent<RectTransform>();
    if (rt && rt->anchoredPosition.y + content->anchoredPosition.y < -(v + 1.5f * p)) {
      pool->AddToPool(last);
      --bottomIndex;
      Relayout();
    }
  }
}

void SimpleScrollView::Update() {
  if (!content) return;
  Grid();
  if (autoScrollToBottom) {
    SetVerticalNormalizedPosition(0);
    if (bottomIndex >= static_cast<int>(roundWins.size())) autoScrollToBottom = false;
  }
  const float p = GetSizeItem();
  const float h = content->sizeDelta.y;
  const float y = content->anchoredPosition.y;
  const float v = ViewportHeight();

  bool addedAtEnd = false, addedAtTop = false;
  if (h - y < v + p)
    addedAtEnd = AddNewItemAtTheEnd();
  else if (y < 0.5f * v)
    addedAtTop = AddNewItemAtTop();
  // The recycling runs every frame, not only when nothing needs adding:
  // while the list is held at its end a row is due at the end in every frame,
  // and rows passing above the top would otherwise never go back to the pool.
  // The end that just grew is left alone, so a row is never added and
  // recycled in the same frame.
  RecycleOutOfView(!addedAtTop, !addedAtEnd);
}

void SimpleScrollView::OnBeginDrag(Vector2 /*eventData*/) { dragOffset = 0; }

// Our drag follows the pointer step by step, but the drag is still begun
// afresh after the content was shifted, so it continues from where the
// content is now.
void SimpleScrollView::OnDrag(Vector2 eventData) {
  if (dragOffset != 0) {
    EndDrag(eventData);
    BeginDrag(eventData);
  }
}
