// The grid's edits of factors, levels and sets (see the header).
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
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "shell/startup/ShellGlobals.h"
#include "script/values/TokenRead.h"
#include <cstdio>
#include <cstring>
#include "script/values/AttribLocation.h"
#include "builder_core/codecs/TimingCodecs.h"
#include "builder_factors/factorlist/FactorNaming.h"
#include "foundations/messages/Cursors.h"
#include "platform/events/Events.h"
#include "script/read/ChangeRecording.h"
#include "script/edit/ChangeRecords.h"

namespace {

// Index 0 is the top item, as is a negative one; an index past the end of the chain gives null, so
// callers must test the result.
GridItem* ChainItem(GridData* g, short index) {
  GridItem* i = g->top;
  for (; i && index > 0; index--) i = i->next;
  return i;
}

// Moves token `from` of `list` to `to`: after the target when moving
// right, before it when moving left.
void MoveToken(EntryRef* list, short from, short to) {
  // A source index past the end leaves the list as it was, so a shorter parallel list comes to no
  // harm.
  if (!list || from >= forms::TokenCount(list)) return;
  const std::string token = forms::TokenText(list, from);
  forms::KillToken(list, from);
  // The removal has already shifted the later tokens down by one, which is what puts a token moved
  // right after its target. With A B C D, moving 1 to 2 leaves A C D and inserts at 2, giving A C
  // B D; moving 1 to 3 finds three tokens left and appends.
  if (to >= forms::TokenCount(list))
    forms::AppendToken(list, token);
  else
    forms::InsertToken(list, to, token);
}

// Callback for ForAllMatchingAttribsDo; `data` must be the RearrangeRec that RearrangeFactorOrder
// builds, holding the window's record and the target factor.
void MoveComponent(EntryRef* ref, char* name, short start, short end, LogicalAddress data) {
  RearrangeValueName(ref, name, start, end, static_cast<RearrangeRec*>(data));
}

void DeleteCell(EntryRef* ref, char* name, short, short, LogicalAddress) { DeleteValueAttributeInSet(ref, name); }
void RemoveComponent(EntryRef* ref, char* name, short start, short end, LogicalAddress) {
  RemoveValuesForFactor(ref, name, start, end);
}

// The counter is read modulo 3: 1, 2, 4 and 5 mean selected, while 0, 3 and 6 do not. Code that
// tests a title's `selected` must use this rule and not a plain nonzero test.
bool Selected(int counter) { return counter > 0 && counter % 3 != 0; }

// The string in `slot` serves as the format, so it may hold at most one %s. A null argument prints
// as empty text, and a longer message is cut at 599 characters.
void GridMessage(short slot, const char* arg) {
  char text[600];
  std::snprintf(text, sizeof text, BuilderString(slot), arg ? arg : "");
  MsgPrint(BuilderString(_SB_ERROR), 0, text, ALLOW_OK | OK_DEFAULT, nullptr);
}

// A set name is also checked for its length: the trials take only 48
// characters of it for the prefix of its cells.
short SetNameCheck(char* text, LogicalAddress data, SInt32* check) {
  // AlreadyToken has shown its own message when it refuses, so a name gets at most one complaint.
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
  // Titles are looked at only when the selection flags say that one may be selected; if no title
  // qualifies, the search falls through to the factor names.
  if ((g->column_selected || g->non_selected) && g->boxes)
    for (const TitleRec& t : *g->boxes) {
      // The column index is checked against the present columns because the title rectangles are
      // made by drawing and the columns by reading.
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
  // Walks the factors of one nesting depth and goes down through `subs`. A marked level is not
  // searched further, since the match on the level takes in the cells of what is nested under it.
  for (GridItem* x = grid; x; x = x->next)
    for (ColumnRec& c : x->columns) {
      if (c.not_here) continue;
      if (c.flag)
        ForAllMatchingAttribsDo(g, &c, nullptr, DeleteCell, nullptr);
      else
        RemoveCellsOfMarkedLevels(g, c.subs);
    }
}

void AddWildCard(EntryRef* ref, char* name, short start, short end, LogicalAddress) {
  AddWildCardForFactor(ref, name, start, end);
}
// `data` is the TokCountPair of RenameSelectedLevel, which carries both the old and the new level
// name.
void RenameLevelInCell(EntryRef* ref, char* name, short start, short end, LogicalAddress data) {
  ChangeLevelNameInAttribs(ref, name, start, end, static_cast<TokCountPair*>(data));
}

// AlreadyToken as the grid prompt's check.
short LevelNameCheck(char* name, LogicalAddress data, short*, short*) { return AlreadyToken(name, data, nullptr); }

bool OptionHeld() { return (GetCurrentKeyModifiers() & optionKey) != 0; }

// Takes the record straight from the window's reference value; gives null for a null window or one
// without a record.
GridData* DataOf(WindowPtr wind) {
  GridRec* rec = wind ? reinterpret_cast<GridRec*>(GetWRefCon(wind)) : nullptr;
  return rec ? rec->grid : nullptr;
}

// The first selected title whose column is a real level (with
// `no_levels`, "<No Levels>" too).
const TitleRec* FirstSelectedTitle(GridData* g, bool no_levels) {
  // The result points into `boxes`, so it holds good only until the titles are made again. Callers
  // that prompt while using it must hold the reading.
  if (!g->boxes) return nullptr;
  for (const TitleRec& t : *g->boxes) {
    if (!t.grid || !t.grid->ref || !Selected(t.selected) || static_cast<size_t>(t.col) >= t.grid->columns.size())
      continue;
    const char kind = t.grid->columns[static_cast<size_t>(t.col)].not_here;
    if (kind == grid_real_level || (no_levels && kind == grid_no_levels)) return &t;
  }
  return nullptr;
}

// The factor New Level adds to: that of the first selected title of a
// level or "<No Levels>", else the first selected name. An external
// factor's levels are its own entry's business.
GridItem* FactorForNewLevel(GridData* g) {
  // The first selected title or name decides: if its factor is external the answer is null, and no
  // later selection is tried.
  if (g->column_selected || g->non_selected)
    if (const TitleRec* t = FirstSelectedTitle(g, true)) return t->grid->external ? nullptr : t->grid;
  for (GridItem* i = g->top; i; i = i->next)
    if (i->ref && i->on > 0) return i->external ? nullptr : i;
  return nullptr;
}

void MessageWithName(short slot, const char* name) {
  char text[600];
  std::snprintf(text, sizeof text, BuilderString(slot), name ? name : "");
  MsgPrint(BuilderString(_SB_ERROR), 0, text, ALLOW_OK | OK_DEFAULT, nullptr);
}

// Keeps the grid's reading while a question or prompt runs: the edit
// holds titles and columns of it.
class HoldReading {
 public:
  // The earlier value is kept and put back instead of clearing the flag, so a hold inside another
  // hold does not end the outer one. The grid data must outlive this object.
  explicit HoldReading(GridData* g) : g_(g), was_(g->dont_update) { g_->dont_update = 1; }
  ~HoldReading() { g_->dont_update = was_; }
  HoldReading(const HoldReading&) = delete;
  HoldReading& operator=(const HoldReading&) = delete;

 private:
  GridData* g_;
  short was_;
};

// The set `name` of the table: its index, start and length; -1 when none.
short SetIndex(EntryRef* table, char* name, short* start, short* length) {
  return GetSetPosition(table, name, start, length, nullptr);
}

}  // namespace

// Removes the levels flagged by DeleteSelectedLevels from their factors' token lists, along with
// their weights and nested attributes. An external factor is passed over together with what is
// nested in it, because its levels belong to its own entry.
void TrashSelectedColumns(GridItem* grid) {
  for (GridItem* x = grid; x; x = x->next) {
    EntryRef* factor = x->ref;
    if (!factor || x->external || !ValidRef(factor)) continue;
    EntryRef* weights = forms::Sub(factor, BuilderString(_str_WEIGHTS));
    // `position` is the index from the last reading, so it must be lowered by the number already
    // removed from this factor. With levels 1 and 3 marked, token 1 goes first, and the second is
    // then found at 3 - 1 = 2. This relies on the columns standing in rising order of position.
    short removed = 0;
    for (ColumnRec& c : x->columns) {
      if (c.not_here) continue;
      // An unmarked level stays, but levels nested under it may be marked.
      if (!c.flag) {
        TrashSelectedColumns(c.subs);
        continue;
      }
      const auto at = static_cast<short>(c.position - removed);
      // The name is stored with its length in the first byte, so it is copied by count and not
      // read up to a terminator.
      const std::string level(reinterpret_cast<const char*>(c.name + 1), c.name[0]);
      if (at < forms::TokenCount(factor)) forms::KillToken(factor, at);
      // The weights list may be shorter than the level list; a level without a weight of its own
      // has nothing to remove here.
      if (weights && at < forms::TokenCount(weights)) forms::KillToken(weights, at);
      // The level's nested structure goes with it.
      if (!level.empty() && forms::Sub(factor, level.c_str())) KillAttribType(factor, level.c_str());
      removed++;
    }
  }
}

// Works in two passes over flags set on the columns: first the cells that name the marked levels,
// then the levels themselves. The window is read again only after both.
void DeleteSelectedLevels(WindowPtr wind) {
  GridRec* rec = wind ? reinterpret_cast<GridRec*>(GetWRefCon(wind)) : nullptr;
  if (!rec || !rec->grid || !rec->grid->boxes) return;
  GridData* g = rec->grid;
  // Flags left from earlier work would delete levels that are not selected, so they are cleared
  // before marking.
  ZeroGridFlags(g->top);
  g_sLeastSize = 3000;
  bool any = false;
  for (const TitleRec& t : *g->boxes)
    if (t.grid && t.selected > 0 && t.selected % 3 != 0 && static_cast<size_t>(t.col) < t.grid->columns.size()) {
      t.grid->columns[static_cast<size_t>(t.col)].flag = 1;
      any = true;
    }
  // Nothing has been changed yet apart from the cleared flags, so no new reading is needed.
  if (!any) return;
  RemoveCellsOfMarkedLevels(g, g->top);
  TrashSelectedColumns(g->top);
  ZeroGridFlags(g->top);
  if (GetGridWindowRec(wind)) GridBackground(wind);
}

// Adds `name` to the factor list `ref` and keeps the lists beside it in step. A `position` of -1
// stands for a factor nested in a level, with `col` as that level; otherwise it is an index in the
// whole table. `import` makes the factor external, and `create` with it makes the new entry first.
// Returns 0 when refused and 1 when added.
short AddTheFactor(GridData* rec, EntryRef* ref, short position, ColumnRec* col, char* name, short import,
                   short create, short accessType) {
  if (!rec || !ref || !name || !*name) return 0;
  EntryRef* entry = nullptr;
  if (import && create) {
    char buffer[kEntryNameBufferSize];
    std::snprintf(buffer, sizeof buffer, "%s", name);
    entry = CreateNewNamedObject(buffer, BuilderString(_str_FACTOR), nullptr, 0);
    if (!entry) return 0;
    InitListFactor(entry);
  }
  if (import) {
    if (!entry) entry = forms::Entry(name);
    if (!entry || !rec->ref) return 0;
    EntryRef* factors = forms::SubOrCreate(rec->ref, BuilderString(_str_FACTORS));
    if (!factors) return 0;
    // This check comes before the crossing lists are written, so a factor already listed in the
    // template's factors is refused without a second token or connection.
    if (forms::FindToken(factors, name) >= 0) {
      MessageWithName(_msg_CONNECT_AS_REG, name);
      return 0;
    }
    UpdateCrossingInfo(factors, ci_Types);
    // The new token forms a set of its own: a length of "1" in Sets and "Omit" in Types.
    // DeleteGridFactor takes the same set out again.
    forms::AppendToken(forms::SubOrCreate(factors, "Sets"), "1");
    if (EntryRef* types = forms::SubOrCreate(factors, "Types")) forms::AppendToken(types, "Omit");
    std::string link = BuilderString(_str_FACTORS);
    StandardConnectObject(rec->ref, entry, link.data());
  }
  UpdateCrossingInfo(ref, import ? ci_FactTypes : 0);
  if (position < 0 || position >= forms::TokenCount(ref))
    forms::AppendToken(ref, name);
  else
    forms::InsertToken(ref, position, name);
  // An internal factor keeps its levels in an attribute under the list, named after the factor; an
  // external one has them in its own entry.
  if (!import) {
    EntryRef* levels = forms::SubOrCreate(ref, name);
    // A factor of the table itself becomes the selected one. The record holds a reference to it,
    // so the former one is released before the new one is stored and held.
    if (levels && !col) {
      if (rec->selected_factor) TrashRef(rec->selected_factor);
      rec->selected_factor = levels;
      UntrashRef(levels);
    }
    if (levels) WriteAccessType(levels, accessType);
  }
  // Every cell of the set gets the new factor's wildcard: after the level's
  // components when nested, at the end otherwise.
  ForAllMatchingAttribsDo(rec, col, nullptr, AddWildCard, nullptr);
  // Only a factor of the table itself lengthens the set; a nested one comes with -1 and leaves the
  // count alone. The count in memory and the token in Sets must change together, since the next
  // factor's position is worked out from the count.
  if (position >= 0) {
    rec->real_count++;
    if (EntryRef* sets = forms::Sub(ref, "Sets"))
      forms::SetToken(sets, rec->crossing_set, forms::NumberText(rec->real_count));
  }
  // FactTypes runs parallel to the factor list, so the word goes in at the same index as the name.
  // An imported factor creates the list if need be, while a normal one writes to it only if it
  // exists.
  EntryRef* types = import ? forms::SubOrCreate(ref, "FactTypes") : forms::Sub(ref, "FactTypes");
  if (types) {
    const char* word = import ? "External" : "Normal";
    if (position < 0 || position >= forms::TokenCount(types))
      forms::AppendToken(types, word);
    else
      forms::InsertToken(types, position, word);
  }
  return 1;
}

// The prompt's button for adding one factor and going on to the next. It returns 0 when the name
// is refused or no grid is at hand, and -1 after adding, with the next proposed name left in
// `name`.
short AnotherFactorButton(char* name, LogicalAddress data, short* access, short* isList) {
  auto* aa = static_cast<AARec*>(data);
  if (!aa || !AttribOrEntryAlready(name, data, access, isList)) return 0;
  GridRec* wrec = GetGridWindowRec(aa->dial);
  if (!wrec) return 0;
  GridData* g = wrec->grid;
  const short list = isList ? *isList : 0;
  SetUpWatchCursor();
  // The list choice is passed both as `import` and as `create`: a list factor gets a new entry of
  // its own, which the table then names as external.
  AddTheFactor(g, aa->ref, aa->position, aa->col, name, list, list, access ? *access : 2);
  EndWatchCursor();
  // AddTheFactor has raised `real_count`, so the next factor goes after the one just added. With
  // the set starting at 4 and two factors, the first goes in at 6 and the next at 7. A nested
  // factor keeps -1.
  if (aa->position != -1) aa->position = static_cast<short>(g->start_position + g->real_count);
  GenerateValidFactorName(aa->ref, name);
  return -1;
}

namespace {

// AddGridFactor with the reading held; true when the idle pass is due.
bool AddGridFactorHeld(WindowPtr wind, GridData* g, short import) {
  // `level` and `aa.col` point into the reading, so it must not be renewed while the questions
  // below are open.
  HoldReading hold(g);
  short access = 2, isList = 0;
  AARec aa;
  aa.dial = wind;
  const TitleRec* level = g->column_selected ? FirstSelectedTitle(g, false) : nullptr;
  if (level) {
    std::string word = BuilderString(_str_FACTOR);
    const short answer = MsgPrint(word.c_str(), 1, BuilderString(_msg_QUES_CREATE_NESTED),
                                  ALLOW_OK | OK_DEFAULT | RENAME_OK | ALLOW_EXTRA | RENAME_EXTRA, nullptr, "No", "Yes");
    // Any answer but MSG_OK drops the level, and the factor is added to the table instead.
    if (answer != MSG_OK) level = nullptr;
  }
  if (level) {
    ColumnRec& c = level->grid->columns[static_cast<size_t>(level->col)];
    const std::string levelName(reinterpret_cast<const char*>(c.name + 1), c.name[0]);
    aa.ref = forms::SubOrCreate(level->grid->ref, levelName.c_str());
    // Tells AddTheFactor to append to the level's own list and to leave the set's length as it is.
    aa.position = -1;
    aa.col = &c;
  } else {
    aa.ref = LocateOrCreateAttrib(g->ref, "FactorTable");
    // The table lists its sets one after another, so the end of this set is its start plus its
    // length, which need not be the end of the table.
    aa.position = static_cast<short>(g->start_position + g->real_count);
  }
  if (!aa.ref) return false;
  char name[kEntryNameBufferSize] = {0};
  if (import) {
    EntryRef* picked = ImportObject(BuilderString(_str_FACTOR));
    if (!picked || !GetEntryName(name, picked)) return false;
    if (forms::Sub(aa.ref, name)) {
      MessageWithName(_msg_GRID_FNAME_USED, name);
      return false;
    }
  } else {
    GenerateValidFactorName(aa.ref, name);
    const bool option = OptionHeld();
    if (options.askObjName || option) {
      // What Another writes is recorded apart, so that Cancel takes it back.
      UntrashRef(aa.ref);
      ChangesRecord changes = NewChangesRecord();
      StartRememberingChanges(changes);
      // The option key brings up the prompt even when names are not asked for, and it alone offers
      // the list choice.
      const short flags = option ? nif_NO_WEIGHT : nif_NO_WEIGHT | nif_NO_LIST;
      short result = 0;
      try {
        result = GetAGridString(name, "New Factor Name:", AttribOrEntryAlready, AnotherFactorButton, flags,
                                GetAccessTypeMenu(), &access, &isList, &aa);
      } catch (...) {
        StopRememberingChanges(changes);
        ForgetChanges(changes);
        TrashRef(aa.ref);
        throw;
      }
      StopRememberingChanges(changes);
      TrashRef(aa.ref);
      // Cancel undoes the factors added with Another as well. The result is still true, because
      // those calls changed the count in memory and the grid must be read again.
      if (result == 0) {
        UndoChanges(changes);
        return true;
      }
      ForgetChanges(changes);
      // What Another added stays, but the name now in the box is not added.
      if (result == -1) {
        UpdateCrossingInfo(aa.ref, 0);
        return true;
      }
    }
  }
  SetUpWatchCursor();
  // A picked factor already has its entry, so `isList` is still 0 and nothing is created. A new
  // list factor passes 1 for both.
  AddTheFactor(g, aa.ref, aa.position, aa.col, name, static_cast<short>(import || isList), isList, access);
  EndWatchCursor();
  UpdateCrossingInfo(aa.ref, 0);
  return true;
}

}  // namespace

void AddGridFactor(WindowPtr wind, short import) {
  GridRec* wrec = GetGridWindowRec(wind);
  GridData* g = wrec ? wrec->grid : DataOf(wind);
  if (!g || !g->ref) return;
  // The work is in a function of its own so that its hold on the reading has ended by now; with
  // `dont_update` still set, this idle pass would not read the grid.
  if (AddGridFactorHeld(wind, g, import) && GetGridWindowRec(wind)) GridBackground(wind);
}

// Adds an existing factor to a set without a grid window. A temporary record is read from the
// table and given just the set's name, index, start and length, so that AddTheFactor can work as
// it does for a window. Without a set name a new set is made first. Returns 1 when the factor was
// added, else 0.
short OutsiderAddFactorToTable(EntryRef* ref, EntryRef* factor, char* setName) {
  if (!ref || !factor) return 0;
  char name[256] = {0};
  if (setName && *setName)
    std::snprintf(name, sizeof name, "%s", setName);
  else if (!GetNewSetName(ref, name))
    return 0;
  char factorName[kEntryNameBufferSize];
  if (!GetEntryName(factorName, factor)) return 0;
  GridRec wrec;
  wrec.grid = new GridData;
  wrec.grid->ref = ref;
  short length = 0;
  short result = 0;
  if (MiniReadFactorStruct(&wrec, ref, name, &length)) {
    GridData* g = wrec.grid;
    EntryRef* table = LocateOrCreateAttrib(ref, "FactorTable");
    short start = 0, setLength = 0;
    const short index = table ? SetIndex(table, name, &start, &setLength) : -1;
    if (index >= 0) {
      std::snprintf(g->setName, sizeof g->setName, "%s", name);
      g->crossing_set = index;
      g->real_count = setLength;
      g->start_position = start;
      // Start plus length is the place just after the set's last factor: a set starting at 3 with
      // two factors takes the new one at 5.
      result = AddTheFactor(g, table, static_cast<short>(start + setLength), nullptr, factorName, 1, 0, 2) ? 1 : 0;
    }
  }
  // Reached whether or not the read or the adding succeeded. The parts from the reading are
  // released while the grid data still exists, and the data itself is deleted last.
  FreeMiniReadFactorStruct(&wrec);
  ClearGridData(wrec.grid);
  delete wrec.grid;
  return result;
}

void AddALevel(EntryRef* factor, char* name, short weight) {
  if (!factor || !name) return;
  g_sLeastSize = 3000;
  // Taken before the name is appended, so `n` is the index of the new level.
  const short n = forms::TokenCount(factor);
  EntryRef* weights = forms::SubOrCreate(factor, BuilderString(_str_WEIGHTS));
  // Earlier levels may have no weight written; they are filled with "1" so that the new weight
  // lands beside its own level. With three levels and no weights, the list becomes 1 1 1 and the
  // new weight goes to index 3.
  forms::FillTokens(weights, n, "1");
  forms::AppendToken(factor, name);
  if (weights) forms::SetToken(weights, n, forms::NumberText(weight));
}

// The level prompt's button for adding one and going on. Like the factor button it returns 0 when
// refused and -1 after adding.
short AnotherLevelButton(char* name, LogicalAddress data, short* weight, short*) {
  auto* pair = static_cast<TokCountPair*>(data);
  if (!pair || !pair->factor || !AlreadyToken(name, data, nullptr)) return 0;
  AddALevel(pair->factor, name, weight ? *weight : 1);
  if (pair->toks) FreeToks(pair->toks, pair->count);
  // The names are read again so that the level just added counts as taken, both for the next
  // proposal and for the next check. The old array is freed first; the new one belongs to the pair
  // and is freed by AddLevelToThisList.
  pair->toks = GetToksWithVersions(pair->factor, &pair->count, nullptr);
  GenerateLevelName(pair->toks, pair->count, name);
  return -1;
}

void AddLevelToThisList(EntryRef* factor, char*) {
  if (!factor) return;
  TokCountPair pair;
  pair.toks = GetToksWithVersions(factor, &pair.count, nullptr);
  pair.no_underscore = 1;
  pair.factor = factor;
  char name[256] = {0};
  GenerateLevelName(pair.toks, pair.count, name);
  short weight = 1;
  // Without a prompt the result stays 1, so the generated name is added with weight 1.
  short result = 1;
  if (options.askObjName || OptionHeld()) {
    UntrashRef(factor);
    ChangesRecord changes = NewChangesRecord();
    StartRememberingChanges(changes);
    try {
      result = GetAGridString(name, "New Level Name:", LevelNameCheck, AnotherLevelButton, nif_NO_MENU | nif_NO_LIST,
                              nullptr, &weight, nullptr, &pair);
    } catch (...) {
      StopRememberingChanges(changes);
      ForgetChanges(changes);
      if (pair.toks) FreeToks(pair.toks, pair.count);
      TrashRef(factor);
      throw;
    }
    StopRememberingChanges(changes);
    TrashRef(factor);
    if (result == 0)
      UndoChanges(changes);
    else
      ForgetChanges(changes);
  }
  if (pair.toks) FreeToks(pair.toks, pair.count);
  // Only 1 adds the name in the box. After 0 the changes have been undone, and after -1 the levels
  // from Another stand without a further one.
  if (result == 1) AddALevel(factor, name, weight);
}

void AddFactorLevel(WindowPtr wind) {
  GridData* g = DataOf(wind);
  if (!g) return;
  GridItem* item = FactorForNewLevel(g);
  if (!item || !item->ref || !ValidRef(item->ref)) return;
  {
    // The prompt's idle passes must not read the grid again under the item.
    HoldReading hold(g);
    AddLevelToThisList(item->ref, nullptr);
  }
  if (GetGridWindowRec(wind)) GridBackground(wind);
}

void DeleteGridFactor(WindowPtr wind) {
  GridRec* rec = wind ? reinterpret_cast<GridRec*>(GetWRefCon(wind)) : nullptr;
  if (!rec || !rec->grid || !rec->grid->ref) return;
  GridData* g = rec->grid;
  GridItem* item = FactorToDelete(g);
  if (!item || !item->owner || !ValidRef(item->owner)) return;
  // Name, index and owner are copied before the edits, which work from these values and not from
  // the structure they change.
  EntryRef* owner = item->owner;
  const std::string name(reinterpret_cast<const char*>(item->name + 1), item->name[0]);
  const auto pos = static_cast<short>(item->pos);
  const bool byTitle = g->column_selected != 0;
  // The cells first, while the grid still holds the names' structure.
  ForAllMatchingAttribsDo(g, nullptr, item, RemoveComponent, nullptr);
  // The token is removed only if the list still has this name at the index from the reading, so
  // that a list changed since then does not lose another factor.
  if (pos < forms::TokenCount(owner) && forms::TokenText(owner, pos) == name) forms::KillToken(owner, pos);
  bool external = item->external != 0;
  if (EntryRef* types = forms::Sub(owner, "FactTypes"); types && pos < forms::TokenCount(types)) {
    // The word in the list overrides the flag from the reading. The first three letters decide,
    // ignoring case, so "External" and "ext" both match.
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
      // Must come before the token is removed, since the set is found by the token's index in the
      // list.
      DecrementSetFor(factors, at);
      forms::KillToken(factors, at);
    }
  } else if (forms::Sub(owner, name.c_str())) {
    KillAttribType(owner, name.c_str());
  }
  EntryRef* table = GetFactorTable(g->ref);
  // A factor nested in a level has that level's list as its owner and does not count in the set's
  // length.
  if (table && ReferenceSameEntry(owner, table)) {
    if (EntryRef* sets = forms::Sub(table, "Sets"); sets && g->crossing_set < forms::TokenCount(sets)) {
      g->real_count = std::max<SInt32>(g->real_count - 1, 0);
      forms::SetToken(sets, g->crossing_set, forms::NumberText(g->real_count));
    }
  }
  if (!byTitle) UpdateCrossingInfo(owner, 0);
  if (GetGridWindowRec(wind)) GridBackground(wind);
}
// Removes the attributes of the set's internal factors, then the set from the table, then its
// cells. The cells can come last here because they are matched through the structure held in
// memory, which is not renewed before the final idle pass.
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
// Returns 1 when the name may be used and 0, after a message, when it may not, which is the
// reverse of what its name suggests. Without a name or a pair there is nothing to check against,
// and the name passes.
short AlreadyToken(char* name, LogicalAddress data, SInt32*) {
  auto* pair = static_cast<TokCountPair*>(data);
  if (!name || !pair) return 1;
  // Comes first so that a rename may keep its name or change its case: "fast" for an old "Fast"
  // would otherwise clash with itself.
  if (pair->oldname && stricmp_2(name, pair->oldname) == 0) return 1;
  if (pair->no_underscore && std::strchr(name, '_')) {
    GridMessage(_msg_GRID_BAD_SYM, nullptr);
    return 0;
  }
  // Cell components match ignoring case, so names differing only in case
  // would name the same cells.
  for (short i = 0; i < pair->count; i++) {
    const char* tok = pair->toks ? pair->toks[i].result.string : nullptr;
    if (tok && stricmp_2(tok, name) == 0) {
      GridMessage(_msg_GRID_NAME_USED, name);
      return 0;
    }
  }
  return 1;
}

// Appends a new, empty set to the table and copies its name to `name`, which may be null but
// otherwise needs room for 256 bytes. Returns 0 when there is no table or the prompt is cancelled.
short GetNewSetName(EntryRef* templ, char* name) {
  EntryRef* table = templ ? LocateOrCreateAttrib(templ, "FactorTable") : nullptr;
  if (!table) return 0;
  UpdateCrossingInfo(table, ci_Types | ci_SetNames);
  EntryRef* names = forms::SubOrCreate(table, "SetNames");
  if (!names) return 0;
  const std::vector<std::string> taken = forms::TokenTexts(names);
  char proposal[256];
  // Proposes the lowest number not yet taken: with sets "1" and "3" it is "2". The list is finite,
  // so the loop ends.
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
  // Name, length and type are appended together because a set is found by one index in the three
  // lists. The length starts at "0" and is raised by AddTheFactor.
  forms::AppendToken(names, proposal);
  forms::AppendToken(forms::SubOrCreate(table, "Sets"), "0");
  if (EntryRef* types = forms::Sub(table, "Types")) forms::AppendToken(types, "Norm");
  if (name) std::strcpy(name, proposal);
  return 1;
}
void RenameSelectedFactor(WindowPtr wind, GridItem* grid, GridData* rec) {
  if (!grid || !rec || grid->external || !grid->ref || !grid->owner || !ValidRef(grid->owner)) return;
  EntryRef* owner = grid->owner;
  // The owner is held during the prompt and released on both ways out, after an exception as well
  // as at the end.
  UntrashRef(owner);
  char old[256], name[256];
  std::snprintf(old, sizeof old, "%.*s", grid->name[0], reinterpret_cast<const char*>(grid->name + 1));
  const auto pos = static_cast<short>(grid->pos);
  short access = ValidRef(grid->ref) ? ReadAccessType(grid->ref, 0, nullptr) : grid->accessType;
  const short oldAccess = access;
  AARec aa;
  aa.ref = owner;
  aa.curName = old;
  aa.dial = wind;
  StartScriptUndoable(wind, "Rename");
  short changed = 0;
  try {
    changed = RenameSomething(name, old, owner, pos, "Factor", AttribAlready, nif_NO_LIST | nif_NO_WEIGHT, &aa,
                              GetAccessTypeMenu(), &access, nullptr);
    if (changed) {
      // Only a result of 1 means a new name. After another nonzero result the factor still has its
      // old one, and its attribute must be looked up by that.
      const char* now = changed == 1 ? name : old;
      if (access != oldAccess)
        if (EntryRef* levels = forms::Sub(owner, now)) WriteAccessType(levels, access);
      if (changed == 1 && rec->crossType == 3) {
        char latinName[300];
        std::snprintf(latinName, sizeof latinName, "%s_LatinSets", rec->setName);
        EntryRef* latin = forms::Sub(owner, latinName);
        // The position found counts from 1, with 0 for not found, hence the subtraction for the
        // token index: a match at 3 replaces token 2.
        if (const SInt16 at = latin ? IsInListOfToksWithVersions(latin, old, nullptr) : 0; at > 0)
          forms::SetToken(latin, static_cast<short>(at - 1), name);
      }
    }
  } catch (...) {
    CancelScriptUndoable();
    TrashRef(owner);
    throw;
  }
  EndScriptUndoable();
  TrashRef(owner);
  if (changed && GetGridWindowRec(wind)) GridBackground(wind);
}

// `pos` is an index into the title boxes, not a level number. Pseudo-levels and levels of external
// factors are left alone.
void RenameSelectedLevel(GridRec* wrec, short pos) {
  if (!wrec || !wrec->grid || !wrec->grid->boxes || pos < 0 ||
      static_cast<size_t>(pos) >= wrec->grid->boxes->size())
    return;
  GridData* g = wrec->grid;
  // The title is copied, so it does not depend on `boxes` while the prompt is open.
  const TitleRec title = (*g->boxes)[static_cast<size_t>(pos)];
  if (!title.grid || title.grid->external || !title.grid->ref || !ValidRef(title.grid->ref) ||
      static_cast<size_t>(title.col) >= title.grid->columns.size())
    return;
  ColumnRec* col = &title.grid->columns[static_cast<size_t>(title.col)];
  if (col->not_here) return;
  EntryRef* factor = title.grid->ref;
  UntrashRef(factor);
  const auto index = static_cast<short>(col->position);
  char old[256], name[256];
  std::snprintf(old, sizeof old, "%.*s", col->name[0], reinterpret_cast<const char*>(col->name + 1));
  short weight = 1;
  // A missing or unreadable weight counts as 1, the same value that fills the gaps when weights
  // are written.
  if (EntryRef* weights = forms::Sub(factor, BuilderString(_str_WEIGHTS)))
    if (short read = 0; index < forms::TokenCount(weights) && forms::ReadShortNumber(forms::TokenText(weights, index), &read))
      weight = read;
  const short oldWeight = weight;
  TokCountPair pair;
  pair.toks = GetToksWithVersions(factor, &pair.count, nullptr);
  pair.oldname = old;
  pair.no_underscore = 1;
  // Points at the buffer that RenameSomething fills, so RenameLevelInCell finds the new name there
  // when the cells are renamed.
  pair.name = name;
  pair.factor = factor;
  // `col` points into the columns of the present reading and is still needed after the prompt to
  // match the cells.
  g->dont_update = 1;
  StartScriptUndoable(wrec->wind, "Rename");
  short changed = 0;
  try {
    changed = RenameSomething(name, old, factor, index, "Level", LevelNameCheck, nif_NO_LIST, &pair, nullptr, &weight,
                              nullptr);
    // Runs inside the undo step, so level and cells are undone together. A change of weight alone
    // leaves the cell names as they are.
    if (changed == 1) ForAllMatchingAttribsDo(g, col, nullptr, RenameLevelInCell, &pair);
    if (changed && weight != oldWeight) {
      EntryRef* weights = forms::SubOrCreate(factor, BuilderString(_str_WEIGHTS));
      forms::FillTokens(weights, forms::TokenCount(factor), "1");
      if (weights) forms::SetToken(weights, index, forms::NumberText(weight));
    }
  } catch (...) {
    CancelScriptUndoable();
    g->dont_update = 0;
    if (pair.toks) FreeToks(pair.toks, pair.count);
    TrashRef(factor);
    throw;
  }
  EndScriptUndoable();
  g->dont_update = 0;
  if (pair.toks) FreeToks(pair.toks, pair.count);
  TrashRef(factor);
  // The idle pass comes after `dont_update` is cleared, or it would not read.
  if (changed && wrec->wind && GetGridWindowRec(wrec->wind)) GridBackground(wrec->wind);
}

// `hit` and `drag_to` are places in the chain of drawn factors, where "Trials:" takes place 0 if
// it is shown. They are turned into places within the set for the table, but used as they are for
// the chain.
void RearrangeFactorOrder(WindowPtr wind, GridRec* wrec, short hit, short drag_to) {
  if (!wrec || !wrec->grid || !wrec->grid->ref || hit < 0 || drag_to < 0) return;
  GridData* g = wrec->grid;
  // Crossing the line between top and left changes how many stand on top.
  // The pseudo-factor "Trials:" across the top counts in `tcount` but is
  // stored as a top count of 0.
  const SInt32 T = g->tcount;
  const SInt32 stored = g->tc_zero ? 0 : T;
  SInt32 topCount = stored;
  // With two on top, dragging place 1 to place 3 leaves one on top, and dragging place 3 to place
  // 0 makes three. A move that stays on one side keeps the count.
  if (hit < T && T <= drag_to)
    topCount = T - 1;
  else if (drag_to < T && T <= hit)
    topCount = g->tc_zero ? 1 : T + 1;
  const SInt32 from = hit - (g->tc_zero ? 1 : 0);
  // Dropping on "Trials:" itself gives place 0, and the result is held to the set's last factor so
  // that the move cannot run into the next set of the table. "Trials:" as the factor dragged gives
  // -1 above and is refused below.
  const SInt32 to = std::min<SInt32>(drag_to - (g->tc_zero && drag_to != 0 ? 1 : 0), g->real_count - 1);
  if (from < 0 || to < 0) return;
  GridItem* moved = ChainItem(g, hit);
  GridItem* target = ChainItem(g, drag_to);
  StartScriptUndoable(wind, "Move Factor");
  // The order can stay while the top count changes: with "Trials:" alone on top, dragging place 1
  // to place 0 gives 0 for both places, yet the top count goes from 0 to 1.
  if (from != to) {
    EntryRef* table = LocateOrCreateAttrib(g->ref, "FactorTable");
    const auto start = static_cast<short>(g->start_position);
    EntryRef* types = forms::Sub(table, "FactTypes");
    MoveToken(table, static_cast<short>(start + from), static_cast<short>(start + to));
    // The types must make the same move as the names, or a factor would take on its neighbour's
    // type.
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
