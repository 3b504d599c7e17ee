// The grid's edits (see the header): moving a factor, deleting a factor,
// deleting levels, creating a set and deleting the set shown are real; the
// other edits keep their minimal forms.
#include "builder_factors/grid/GridEdits.h"

#include <algorithm>
#include <string>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_factors/forms/FormTokens.h"
#include "builder_factors/forms/TableAttributes.h"
#include "builder_factors/grid/GridCellUpkeep.h"
#include "builder_factors/grid/GridWindow.h"
#include "builder_core/entry/SBxStrings.h"
#include "script/model/ListInfo.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_factors/forms/CrossingInfo.h"
#include "builder_core/entry/ObjectCreation.h"
#include "foundations/messages/Messages.h"
#include "shell/startup/ShellGlobals.h"
#include "script/values/TokenRead.h"
#include <cstdio>
#include <cstring>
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

void DeleteCell(EntryRef* ref, char* name, short, short, LogicalAddress) { DeleteValueAttributeInSet(ref, name); }
void RemoveComponent(EntryRef* ref, char* name, short start, short end, LogicalAddress) {
  RemoveValuesForFactor(ref, name, start, end);
}

bool Selected(int counter) { return counter > 0 && counter % 3 != 0; }

void GridMessage(short slot, const char* arg) {
  char text[600];
  std::snprintf(text, sizeof text, BuilderString(slot), arg ? arg : "");
  MsgPrint(BuilderString(_SB_ERROR), 0, text, ALLOW_OK | OK_DEFAULT, nullptr);
}

bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; a++, b++) {
    const auto fa = static_cast<unsigned char>(*a >= 'A' && *a <= 'Z' ? *a - 'A' + 'a' : *a);
    const auto fb = static_cast<unsigned char>(*b >= 'A' && *b <= 'Z' ? *b - 'A' + 'a' : *b);
    if (fa != fb) return false;
  }
  return *a == *b;
}

// A set name is also checked for its length: the trials take only 48
// characters of it for the prefix of its cells.
short SetNameCheck(char* text, LogicalAddress data, SInt32* check) {
  if (!AlreadyToken(text, data, check)) return 0;
  if (std::strlen(text) > kMaxSetNameChars) {
    GridMessage(_msg_GRID_SET_NAME_LONG, nullptr);
    return 0;
  }
  return 1;
}

// The factor Delete Factor takes: that of the first selected title of a
// level or pseudo-level, else the first selected factor name.
GridItem* FactorToDelete(GridData* g) {
  if ((g->column_selected || g->non_selected) && g->boxes)
    for (const TitleRec& t : *g->boxes) {
      if (!t.grid || !t.grid->ref || !Selected(t.selected) || static_cast<size_t>(t.col) >= t.grid->columns.size())
        continue;
      if (t.grid->columns[static_cast<size_t>(t.col)].not_here == grid_fake_no_levels) continue;
      return t.grid;
    }
  for (GridItem* i = g->top; i; i = i->next)
    if (i->ref && i->on > 0) return i;
  return nullptr;
}

// The cells that name a marked level go first, while the grid still holds
// the structure their names were made from.
void RemoveCellsOfMarkedLevels(GridData* g, GridItem* grid) {
  for (GridItem* x = grid; x; x = x->next)
    for (ColumnRec& c : x->columns) {
      if (c.not_here) continue;
      if (c.flag)
        ForAllMatchingAttribsDo(g, &c, nullptr, DeleteCell, nullptr);
      else
        RemoveCellsOfMarkedLevels(g, c.subs);
    }
}

}  // namespace

void TrashSelectedColumns(GridItem* grid) {
  for (GridItem* x = grid; x; x = x->next) {
    EntryRef* factor = x->ref;
    if (!factor || x->external || !ValidRef(factor)) continue;
    EntryRef* weights = forms::Sub(factor, BuilderString(_str_WEIGHTS));
    short removed = 0;
    for (ColumnRec& c : x->columns) {
      if (c.not_here) continue;
      if (!c.flag) {
        TrashSelectedColumns(c.subs);
        continue;
      }
      const auto at = static_cast<short>(c.position - removed);
      const std::string level(reinterpret_cast<const char*>(c.name + 1), c.name[0]);
      if (at < forms::TokenCount(factor)) forms::KillToken(factor, at);
      if (weights && at < forms::TokenCount(weights)) forms::KillToken(weights, at);
      // The level's nested structure goes with it.
      if (!level.empty() && forms::Sub(factor, level.c_str())) KillAttribType(factor, level.c_str());
      removed++;
    }
  }
}

void DeleteSelectedLevels(WindowPtr wind) {
  GridRec* rec = wind ? reinterpret_cast<GridRec*>(GetWRefCon(wind)) : nullptr;
  if (!rec || !rec->grid || !rec->grid->boxes) return;
  GridData* g = rec->grid;
  ZeroGridFlags(g->top);
  g_sLeastSize = 3000;
  bool any = false;
  for (const TitleRec& t : *g->boxes)
    if (t.grid && t.selected > 0 && t.selected % 3 != 0 && static_cast<size_t>(t.col) < t.grid->columns.size()) {
      t.grid->columns[static_cast<size_t>(t.col)].flag = 1;
      any = true;
    }
  if (!any) return;
  RemoveCellsOfMarkedLevels(g, g->top);
  TrashSelectedColumns(g->top);
  ZeroGridFlags(g->top);
  if (GetGridWindowRec(wind)) GridBackground(wind);
}

void AddGridFactor(WindowPtr, short) {}
void AddFactorLevel(WindowPtr) {}

void DeleteGridFactor(WindowPtr wind) {
  GridRec* rec = wind ? reinterpret_cast<GridRec*>(GetWRefCon(wind)) : nullptr;
  if (!rec || !rec->grid || !rec->grid->ref) return;
  GridData* g = rec->grid;
  GridItem* item = FactorToDelete(g);
  if (!item || !item->owner || !ValidRef(item->owner)) return;
  EntryRef* owner = item->owner;
  const std::string name(reinterpret_cast<const char*>(item->name + 1), item->name[0]);
  const auto pos = static_cast<short>(item->pos);
  const bool byTitle = g->column_selected != 0;
  // The cells first, while the grid still holds the names' structure.
  ForAllMatchingAttribsDo(g, nullptr, item, RemoveComponent, nullptr);
  if (pos < forms::TokenCount(owner) && forms::TokenText(owner, pos) == name) forms::KillToken(owner, pos);
  bool external = item->external != 0;
  if (EntryRef* types = forms::Sub(owner, "FactTypes"); types && pos < forms::TokenCount(types)) {
    const std::string type = forms::TokenText(types, pos);
    external = type.size() >= 3 && (type[0] == 'E' || type[0] == 'e') && (type[1] == 'x' || type[1] == 'X') &&
               (type[2] == 't' || type[2] == 'T');
    forms::KillToken(types, pos);
  }
  if (external) {
    char templName[kEntryNameBufferSize];
    if (EntryRef* entry = forms::Entry(name.c_str()); entry && GetEntryName(templName, g->ref))
      DismissObject(entry, templName);
    // Its one-factor "Omit" set in the template's factor list goes with it.
    EntryRef* factors = forms::Sub(g->ref, BuilderString(_str_FACTORS));
    const short at = factors ? forms::FindToken(factors, name.c_str()) : -1;
    if (at >= 0) {
      DecrementSetFor(factors, at);
      forms::KillToken(factors, at);
    }
  } else if (forms::Sub(owner, name.c_str())) {
    KillAttribType(owner, name.c_str());
  }
  EntryRef* table = GetFactorTable(g->ref);
  if (table && ReferenceSameEntry(owner, table)) {
    if (EntryRef* sets = forms::Sub(table, "Sets"); sets && g->crossing_set < forms::TokenCount(sets)) {
      g->real_count = std::max<SInt32>(g->real_count - 1, 0);
      forms::SetToken(sets, g->crossing_set, forms::NumberText(g->real_count));
    }
  }
  if (!byTitle) UpdateCrossingInfo(owner, 0);
  if (GetGridWindowRec(wind)) GridBackground(wind);
}
void DeleteCurrentSet(WindowPtr wind) {
  GridRec* rec = wind ? reinterpret_cast<GridRec*>(GetWRefCon(wind)) : nullptr;
  if (!rec || !rec->grid || !rec->grid->ref) return;
  GridData* g = rec->grid;
  EntryRef* table = LocateOrCreateAttrib(g->ref, "FactorTable");
  if (!table) return;
  // The set's internal factors with their levels and nesting.
  for (GridItem* i = g->top; i; i = i->next) {
    if (!i->ref || i->external) continue;
    const std::string name(reinterpret_cast<const char*>(i->name + 1), i->name[0]);
    if (forms::Sub(table, name.c_str())) KillAttribType(table, name.c_str());
  }
  DeleteFactorSet(table, g->crossing_set, 1);
  ForAllMatchingAttribsDo(g, nullptr, nullptr, DeleteCell, nullptr);
  if (GetGridWindowRec(wind)) GridBackground(wind);
}
short AlreadyToken(char* name, LogicalAddress data, SInt32*) {
  auto* pair = static_cast<TokCountPair*>(data);
  if (!name || !pair) return 1;
  if (pair->oldname && SameIgnoringCase(name, pair->oldname)) return 1;
  if (pair->no_underscore && std::strchr(name, '_')) {
    GridMessage(_msg_GRID_BAD_SYM, nullptr);
    return 0;
  }
  // Cell components match ignoring case, so names differing only in case
  // would name the same cells.
  for (short i = 0; i < pair->count; i++) {
    const char* tok = pair->toks ? pair->toks[i].result.string : nullptr;
    if (tok && SameIgnoringCase(tok, name)) {
      GridMessage(_msg_GRID_NAME_USED, name);
      return 0;
    }
  }
  return 1;
}

short GetNewSetName(EntryRef* templ, char* name) {
  EntryRef* table = templ ? LocateOrCreateAttrib(templ, "FactorTable") : nullptr;
  if (!table) return 0;
  UpdateCrossingInfo(table, ci_Types | ci_SetNames);
  EntryRef* names = forms::SubOrCreate(table, "SetNames");
  if (!names) return 0;
  const std::vector<std::string> taken = forms::TokenTexts(names);
  char proposal[256];
  for (long n = 1;; n++) {
    std::snprintf(proposal, sizeof proposal, "%s", forms::NumberText(n).c_str());
    if (std::find(taken.begin(), taken.end(), proposal) == taken.end()) break;
  }
  if (options.askObjName) {
    TokCountPair pair;
    pair.toks = GetToksWithVersions(names, &pair.count, nullptr);
    pair.no_underscore = 1;
    const short ok = GetAString(proposal, "New Set Name:", SetNameCheck, nullptr, nullptr, nullptr, nullptr, nullptr,
                                &pair);
    if (pair.toks) FreeToks(pair.toks, pair.count);
    if (!ok) return 0;
  }
  forms::AppendToken(names, proposal);
  forms::AppendToken(forms::SubOrCreate(table, "Sets"), "0");
  if (EntryRef* types = forms::Sub(table, "Types")) forms::AppendToken(types, "Norm");
  if (name) std::strcpy(name, proposal);
  return 1;
}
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
