// The grid's edits (see the header): moving a factor is real; the other
// edits keep their minimal forms.
#include "builder_factors/grid/GridEdits.h"

#include <algorithm>
#include <string>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_factors/forms/FormTokens.h"
#include "builder_factors/forms/TableAttributes.h"
#include "builder_factors/grid/GridCellUpkeep.h"
#include "builder_factors/grid/GridWindow.h"
#include "script/values/AttribLocation.h"

namespace {

GridItem* ChainItem(GridData* g, short index) {
  GridItem* i = g->top;
  for (; i && index > 0; index--) i = i->next;
  return i;
}

// Moves token `from` of `list` to `to`: after the target when moving
// right, before it when moving left.
void MoveToken(EntryRef* list, short from, short to) {
  if (!list || from >= forms::TokenCount(list)) return;
  const std::string token = forms::TokenText(list, from);
  forms::KillToken(list, from);
  if (to >= forms::TokenCount(list))
    forms::AppendToken(list, token);
  else
    forms::InsertToken(list, to, token);
}

void MoveComponent(EntryRef* ref, char* name, short start, short end, LogicalAddress data) {
  RearrangeValueName(ref, name, start, end, static_cast<RearrangeRec*>(data));
}

}  // namespace

void AddGridFactor(WindowPtr, short) {}
void AddFactorLevel(WindowPtr) {}
void DeleteGridFactor(WindowPtr) {}
void DeleteSelectedLevels(WindowPtr) {}
void DeleteCurrentSet(WindowPtr) {}
short GetNewSetName(EntryRef*, char*) { return 0; }
void RenameSelectedFactor(WindowPtr, GridItem*, GridData*) {}
void RenameSelectedLevel(GridRec*, short) {}

void RearrangeFactorOrder(WindowPtr wind, GridRec* wrec, short hit, short drag_to) {
  if (!wrec || !wrec->grid || !wrec->grid->ref || hit < 0 || drag_to < 0) return;
  GridData* g = wrec->grid;
  // Crossing the line between top and left changes how many stand on top.
  // The pseudo-factor "Trials:" across the top counts in `tcount` but is
  // stored as a top count of 0.
  const SInt32 T = g->tcount;
  const SInt32 stored = g->tc_zero ? 0 : T;
  SInt32 topCount = stored;
  if (hit < T && T <= drag_to)
    topCount = T - 1;
  else if (drag_to < T && T <= hit)
    topCount = g->tc_zero ? 1 : T + 1;
  const SInt32 from = hit - (g->tc_zero ? 1 : 0);
  const SInt32 to = std::min<SInt32>(drag_to - (g->tc_zero && drag_to != 0 ? 1 : 0), g->real_count - 1);
  if (from < 0 || to < 0) return;
  GridItem* moved = ChainItem(g, hit);
  GridItem* target = ChainItem(g, drag_to);
  StartScriptUndoable(wind, "Move Factor");
  if (from != to) {
    EntryRef* table = LocateOrCreateAttrib(g->ref, "FactorTable");
    const auto start = static_cast<short>(g->start_position);
    EntryRef* types = forms::Sub(table, "FactTypes");
    MoveToken(table, static_cast<short>(start + from), static_cast<short>(start + to));
    if (types) MoveToken(types, static_cast<short>(start + from), static_cast<short>(start + to));
    if (moved && target) {
      RearrangeRec rrec{wrec, target};
      ForAllMatchingAttribsDo(g, nullptr, moved, MoveComponent, &rrec);
    }
  }
  if (topCount != stored) SetTopCount(g->ref, g->crossing_set, static_cast<short>(topCount));
  EndScriptUndoable();
  if (GetGridWindowRec(wind)) GridBackground(wind);
}
