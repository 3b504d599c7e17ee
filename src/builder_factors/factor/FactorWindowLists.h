// The factor window's three lists as one table: the levels list gives the
// rows, the attributes list the columns and the matrix the values. Their
// drawing, the scroll and selection coupling, the matrix click, the
// column-width drag, the in-place weight edit and the layout after a
// size change.
#pragma once

#include <string>

#include "builder_factors/factor/FactorWindow.h"

// While set the list drawing leaves the matrix selection alone (the lists
// are being rebuilt).
extern short dontUpdateValuesList;
// Tick count of the last matrix click, for the double-click test.
extern SInt32 lastValueClick;

void LevelsListProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell lCell, int32_t lDataOffset, int16_t lDataLen,
                    ListHandle lHandle);
// The attributes window has a list procedure of this name too.
namespace factor_window {
void AttribsListProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell lCell, int32_t lDataOffset,
                     int16_t lDataLen, ListHandle lHandle);
}  // namespace factor_window
void ValueListProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell lCell, int32_t lDataOffset, int16_t lDataLen,
                   ListHandle lHandle);

// Sets the matrix cell's selection (when `select` >= 0) and scrolls the
// matrix into line with the other two lists.
void SetValuesListSelect(FactorWindowData* data, short select, Cell cell);
void ScrollValuesList(FactorWindowData* data);
// A click in the matrix selects the row and column under it: 1 when it
// opened a value editor (a double click).
short DoMatrixClick(FactorWindowData* data, Point where, EventModifiers modifiers);
// The column-width drag on the marks above the matrix.
void ClickInColumnMarks(WindowPtr wind, Point where);

// The in-place weight field over the selected row.
void CheckForFactorPortEdit(WindowPtr wind, FactorWindowData* data, EventRecord* event, short checkClick, short levels);
void EndFactorPortEdit(WindowPtr wind, short acceptInput);
// Writes every row's weight into the script, cutting surplus tokens.
void WriteLevelWeights(WindowPtr wind);

void ResizeFactorWindow(WindowPtr wind, short force);

// Dialog user items.
void DrawFactorStuff(DialogPtr dial, int16_t item);
void DrawLevelAttribMatrix(DialogPtr dial, int16_t item);
void DrawColumnMarks(DialogPtr dial, int16_t item);
void DrawFactorStatus(DialogPtr dial, int16_t item);
// The single list factor's field type; `hilite` > 0 draws it selected,
// < 0 only sets `box`'s right edge to the end of the active area.
void DrawSingleFieldType(Rect* box, WindowPtr wind, short hilite);

// Small readers the window's files share.
namespace factor_window {
// The rows (levels) and columns of the lists.
short RowCount(ListHandle list);
short ColumnCount(ListHandle list);
// The first selected row of the levels list, the selected column of the
// attributes list; -1 for none.
short FirstSelectedRow(FactorWindowData* data);
short SelectedColumn(FactorWindowData* data);
short SelectedRowCount(FactorWindowData* data);
// The cell's bytes.
std::string CellBytes(ListHandle list, Cell cell);
// The weight part (after the last backslash) and the name part of a level
// cell.
std::string WeightPart(const std::string& cell);
std::string NamePart(const std::string& cell);
}  // namespace factor_window
