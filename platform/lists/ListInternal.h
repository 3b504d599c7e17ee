// What the list files share: where each cell's bytes lie and which cells
// are selected, cell geometry, drawing through the definition and the
// scroll bars' agreement with the view. Internal to platform/lists/.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/lists/List.h"

struct ListCells {
  // offsets[i] is where cell i's bytes start in the cells handle;
  // offsets[count] is the end of the last. Cells go row after row.
  std::vector<int32_t> offsets{0};
  std::vector<uint8_t> selected;
};

namespace list_detail {

int16_t Rows(const ListRec& l);
int16_t Columns(const ListRec& l);
bool InData(const ListRec& l, Cell c);
int CellIndex(const ListRec& l, Cell c);
Cell CellOfIndex(const ListRec& l, int index);
bool IsSelected(const ListRec& l, Cell c);
int16_t CellLength(const ListRec& l, int index);

// The cell's rectangle relative to the view, whether it shows or not.
Rect CellRect(const ListRec& l, Cell c);
bool IsVisibleCell(const ListRec& l, Cell c);
// Rows and columns that fit whole in the view.
int16_t FullRows(const ListRec& l);
int16_t FullColumns(const ListRec& l);

// Makes the list's port current and clipped to the view within its clip,
// restoring both on leaving.
class PortScope {
 public:
  explicit PortScope(const ListRec& l);
  ~PortScope();
  PortScope(const PortScope&) = delete;
  PortScope& operator=(const PortScope&) = delete;

 private:
  GrafPtr saved_;
  RgnHandle savedClip_ = nullptr;
};

// Drawing through the definition (the caller holds a PortScope).
void DrawCell(ListHandle lh, Cell c);
void DrawAll(ListHandle lh);
// Changes one cell's selection, hiliting it when drawing is on; false when
// it did not change.
bool SetSelected(ListHandle lh, Cell c, bool on);

// After the data, view or cell size changed: pins the view to the data,
// recomputes the visible cells and sets the scroll bars.
void Refit(ListHandle lh);
// Moves the view so its top-left cell is (top, left), pinned; false when
// nothing moved. Draws when drawing is on.
bool ScrollTo(ListHandle lh, int32_t top, int32_t left);

}  // namespace list_detail
