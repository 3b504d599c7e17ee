// The factor-list window: opening and closing, reading the object's factors
// and crossing sets into rows, the rows' drawing, the crossing and access
// pop-ups, moving, deleting and adding factors, the Edit menu, growing and
// the idle re-read.
#include "builder_factors/factorlist/FactorListWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/tree/TreeSupport.h"
#include "builder_core/window/BuilderClipboard.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "builder_factors/factor/TypedFactorWindows.h"
#include "builder_factors/factorlist/FactorList.h"
#include "builder_factors/forms/CrossingInfo.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "platform/windows/Window.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/menus/Menus.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ListClicks.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/TextUndo.h"
#include "toolkit/drawing/DrawingHelpers.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/PopUpMenus.h"
#include "toolkit/windows/RefWindows.h"

// Shows an object's factors as a one-column list in which each crossing set is its factor rows
// followed by three rows: crossing pop-up, access pop-up and separator. RereadListData turns the
// script into set counts, crossing types and access types kept in the window's record, and builds
// the rows from them; CellToPosition and PositionToCell convert between rows and token positions.
// Edits change the script and the record, then read everything again. Version markers gathered
// while reading let the idle procedure notice changes made elsewhere. The record is reached
// through a register of open windows, so it is looked up again after calls that may close the
// window.
MenuHandle factorTypes = nullptr;
// The dialog's height as opened, before saved display data is applied; it is the lower limit when
// the window is grown.
static short standard_height = 0;
// Both pop-up widths stay 0 until a pop-up has been drawn or run once; the measured width is then
// shared by all factor-list windows.
short setMenuWidth = 0;
short accessMenuWidth = 0;

namespace {

constexpr short kEditNewItem = 17;
constexpr short kEditGetItem = 18;
constexpr short kPopUpLeft = 90;
constexpr short kLabelLeft = 18;
constexpr short kNameLeft = 25;
constexpr short kUpArrowChar = 30;
// Names the attribute that is read at opening and written at closing, so both must use this same
// constant.
constexpr const char* kDisplayAttrib = "FactorListDisplay";
constexpr const char* kInFactorTable = "  In Factor Table";

// Windows whose record is alive. OpenFactorList adds to it before the first read, and
// CloseListWindow removes from it before the record is freed.
std::vector<WindowPtr> openFactorLists;

// Reads the buffer as packed shorts, the form SetShorts writes. A null buffer gives an empty
// vector, and a leftover odd byte is ignored: 5 bytes give 2 values. memcpy avoids relying on the
// text's alignment.
std::vector<short> Shorts(infstr inf) {
  std::vector<short> out;
  if (!inf) return out;
  const SInt32 n = inflength(inf) / static_cast<SInt32>(sizeof(short));
  for (SInt32 i = 0; i < n; i++) {
    short v = 0;
    std::memcpy(&v, inftext(inf) + i * sizeof(short), sizeof v);
    out.push_back(v);
  }
  return out;
}

// Replaces the whole contents; without zeroinf the new values would be added after the old ones.
void SetShorts(infstr inf, const std::vector<short>& values) {
  if (!inf) return;
  zeroinf(inf);
  for (short v : values) infaddint(inf, v);
}

EntryRef* FactorsOf(EntryRef* ref) { return ref && ValidRef(ref) ? LocateAttrib(ref, BuilderString(_str_FACTORS)) : nullptr; }

short RowCount(ListHandle list) { return list ? (**list).dataBounds.bottom : 0; }

// Copies the cell out so that the bytes outlive later changes to the list. A null list, a row out
// of range and an empty cell all give an empty string, which callers take as "not a factor row".
std::string CellBytes(ListHandle list, short row) {
  if (!list || row < 0 || row >= RowCount(list)) return {};
  int32_t offset = 0;
  int16_t len = 0;
  LGetCellDataLocation(&offset, &len, Cell{row, 0}, list);
  if (len <= 0) return {};
  return std::string(*(**list).cells + offset, static_cast<size_t>(len));
}

// The search starts at row 0 and finds the first selected row; the list allows one selection, so
// that is the only one.
short SelectedRow(ListHandle list) {
  Cell c{0, 0};
  return list && LGetSelect(true, &c, list) ? c.v : -1;
}

// The set of a factor row and its factor's position; -1 for any other row.
short SelectedFactorPosition(ListWindowData* d, short* set) {
  // With nothing selected the row is -1, CellBytes is empty and the result is -1. In that case,
  // and on a set row, `set` is left as the caller had it.
  const short row = SelectedRow(d->list);
  const std::string bytes = CellBytes(d->list, row);
  if (bytes.empty() || bytes[0] != LIST_NAME) return -1;
  return CellToPosition(d->sets, row, set);
}

// The factor entry at token position `pos` (no share taken).
EntryRef* FactorAt(ListWindowData* d, short pos) {
  EntryRef* factors = FactorsOf(d->ref);
  if (!factors || pos < 0) return nullptr;
  // Missing factors are dropped before positions are counted, as RereadListData does, so that
  // `pos` means the same token here as in the rows.
  DropMissingFactors(factors);
  short n = 0;
  TokenValue* refs = GetBuilderRefsWithVersions(factors, &n, nullptr);
  EntryRef* out = refs && pos < n ? refs[pos].result.ref : nullptr;
  if (refs) FreeToks(refs, n);
  return out;
}

void Refuse() {
  MsgPrint(BuilderString(_SB_ERROR), 0, BuilderString(_msg_NO_MOD_HERE), ALLOW_OK | OK_DEFAULT, nullptr);  // 0x12
}

// ListActivate names the items after factors while this window is active and after objects when it
// is not. A menu with fewer than 18 items is left alone.
void SetEditItems(short slot) {
  MenuHandle edit = GetMenuHandle(kEditMenu);
  if (!edit || CountMenuItems(edit) < kEditGetItem) return;
  SetMenuItemText(edit, kEditNewItem, BuildNewOrGetMenuItem(1, BuilderString(slot)));
  SetMenuItemText(edit, kEditGetItem, BuildNewOrGetMenuItem(0, BuilderString(slot)));
}

void CheckOpenEnable(WindowPtr wind) {
  ListWindowData* d = GetListWindowData(wind);
  if (!d) return;
  short set = 0;
  EnableDItem(GetDialogFromWindow(wind), fl_Open, SelectedFactorPosition(d, &set) >= 0 ? 1 : 0);
}

void OpenSelectedFactor(WindowPtr wind) {
  ListWindowData* d = GetListWindowData(wind);
  if (!d) return;
  short set = 0;
  // No selection gives position -1, for which FactorAt returns null, so nothing opens.
  EntryRef* factor = FactorAt(d, SelectedFactorPosition(d, &set));
  if (factor) OpenTypedFactor(factor, d->hrec);
}

void CloseThis(WindowPtr wind) {
  WindowProcRec* procs = WindowProcs(wind);
  if (procs && procs->CloseProc) procs->CloseProc(wind);
  else CloseListWindow(wind);
}

// Places item 6 over `row` for a pop-up `width` pixels wide.
void PlacePopUp(DialogPtr dial, const Rect& row, short width) {
  // One dialog item serves every pop-up in the list, so it has to be moved over the row before
  // each drawing or click. A row from 40 to 60 with width 100 gives top 42, left 90, bottom 59,
  // right 190.
  const Rect box{static_cast<short>(row.top + 2), kPopUpLeft, static_cast<short>(row.bottom - 1),
                 static_cast<short>(kPopUpLeft + width)};
  SetDItemRect(dial, fl_PopUp, &box);
}

short ItemWidth(DialogPtr dial, short item) {
  Rect r{};
  GetDItemRect(dial, item, &r);
  return static_cast<short>(r.right - r.left);
}

// Runs one of the set pop-ups of set `set`; the item chosen (also the
// current one), or 0.
short RunSetPopUp(ListWindowData* d, const Rect& row, MenuHandle menu, short current, short* width) {
  DialogPtr dial = GetDialogFromWindow(d->wind);
  if (!menu) return 0;
  PlacePopUp(dial, row, *width);
  SetUpPopUpMenu(dial, menu, fl_PopUp, current);
  *width = ItemWidth(dial, fl_PopUp);
  // The menu is in the menu bar's list only while it is being tracked. The item number is the low
  // 16 bits of the result.
  InsertMenu(menu, -1);
  const SInt32 choice = ClickPopUpMenu(dial, menu, fl_PopUp, 0, current);
  DeleteMenu((**menu).menuID);
  return static_cast<short>(choice & 0xFFFF);
}

void Redraw(WindowPtr wind) {
  DialogPtr dial = GetDialogFromWindow(wind);
  PortSwitch port(dial);
  Rect box{};
  GetDItemRect(dial, fl_List, &box);
  EraseRect(&box);
  DrawDialog(dial);
}

}  // namespace

// Searches the register before touching the window's reference value, so a null, foreign or
// already closed window gives null instead of a stale record.
ListWindowData* GetListWindowData(WindowPtr wind) {
  if (!wind || std::find(openFactorLists.begin(), openFactorLists.end(), wind) == openFactorLists.end())
    return nullptr;
  return reinterpret_cast<ListWindowData*>(GetWRefCon(wind));
}

// An icon without a case, kListFactorIcon among them, counts as ft_Compact. FigureIconType goes
// the other way but answers 0 for an unknown type.
short TranslateIconType(short icon) {
  switch (icon) {
    case kFactorIcon: return ft_Free;
    case kFileListFactorIcon: return ft_File;
    case kListFactorWithListIcon: return ft_Single;
    default: return ft_Compact;
  }
}

short FigureIconType(short type) {
  switch (type) {
    case ft_Compact: return kListFactorIcon;
    case ft_File: return kFileListFactorIcon;
    case ft_Single: return kListFactorWithListIcon;
    case ft_Free: return kFactorIcon;
    default: return 0;
  }
}

// Walks the sets, each taking count + 3 rows. With counts 2 and 1, row 5 lies past the first set's
// five rows, so it is set 1, position 2 + 5 - 5 = 2. One of a set's three trailing rows gives the
// position of its last factor: row 3 gives set 0, position 1. A row after all sets gives set -1
// and the total count, here 3, which RearrangeFactors takes as a wish for a new set.
short CellToPosition(infstr sets, short row, short* set) {
  const std::vector<short> counts = Shorts(sets);
  short first = 0, pos = 0;
  for (size_t i = 0; i < counts.size(); i++) {
    const short count = counts[i];
    if (row < first + count + 3) {
      if (set) *set = static_cast<short>(i);
      if (row < first + count) return static_cast<short>(pos + row - first);
      return static_cast<short>(pos + std::max<short>(count - 1, 0));
    }
    first = static_cast<short>(first + count + 3);
    pos = static_cast<short>(pos + count);
  }
  if (set) *set = -1;
  return pos;
}

// The reverse walk, for factor rows only. With counts 2 and 1, position 2 uses up the first set
// and gives row 5. The position just past the last factor gives the row after the last set, here
// 9, and anything beyond gives -1. Position 0 is row 0 even without sets.
short PositionToCell(ListWindowData* data, short pos) {
  if (pos == 0) return 0;
  short row = 0, left = pos;
  for (short count : Shorts(data ? data->sets : nullptr)) {
    if (left < count) return static_cast<short>(row + left);
    row = static_cast<short>(row + count + 3);
    left = static_cast<short>(left - count);
  }
  return left == 0 ? row : -1;
}

// Rebuilds the record's lists, the version markers and the rows from the script. `draw` is 0 only
// while the window is being opened. Callers must not keep sets or row numbers across this call.
void RereadListData(WindowPtr wind, short draw) {
  ListWindowData* d = GetListWindowData(wind);
  if (!d) return;
  DialogPtr dial = GetDialogFromWindow(wind);
  PortSwitch port(dial);
  // Markers from the previous reading would go on reporting a difference, so they are dropped and
  // gathered anew along the way.
  FreeVersionMarkers(d->vm);
  d->vm = nullptr;
  std::vector<short> counts, kinds, access;

  struct Row {
    std::string name;
    short icon;
  };
  std::vector<Row> factors;
  EntryRef* list = FactorsOf(d->ref);
  if (list) {
    // A factor whose entry went away leaves its set, not the others.
    DropMissingFactors(list);
    short n = 0;
    TokenValue* refs = GetBuilderRefsWithVersions(list, &n, &d->vm);
    for (short i = 0; refs && i < n; i++) {
      EntryRef* f = refs[i].result.ref;
      factors.push_back({tree::NameOf(f), GetListFactorType(f)});
      // The factor's own version is watched as well as the list's, because its name and kind are
      // shown in the row.
      DoAppendOneVersion(&d->vm, f);
    }
    if (refs) FreeToks(refs, n);
    if (n == 0) DoAppendOneVersion(&d->vm, list);
  }
  const short n = static_cast<short>(factors.size());
  if (n > 0) {
    EntryRef* sets = LocateAttrib(list, "Sets");
    short total = 0;
    // Without a "Sets" attribute all factors form one set.
    if (!sets) {
      counts.push_back(n);
      total = n;
    } else {
      const short c = CountTokensWithVersions(sets, &d->vm);
      if (c == 0) DoAppendOneVersion(&d->vm, sets);
      for (short i = 0; i < c; i++) {
        const char* tok = GetATokWithInfoAndVersions(sets, i, nullptr, &d->vm);
        short k = tok ? static_cast<short>(std::strtol(tok, nullptr, 10)) : 0;
        // Counts are cut so that the sets together never exceed the factors present: with 5
        // factors, "3 4" becomes 3 and 2. Text that is not a number counts as 0, and so does a
        // negative one.
        k = std::clamp<short>(k, 0, static_cast<short>(n - total));
        counts.push_back(k);
        total = static_cast<short>(total + k);
      }
    }
    // Factors that no set claims get a set of their own at the end, so each factor has a row: 5
    // factors and "2" give sets of 2 and 3.
    if (total < n) counts.push_back(static_cast<short>(n - total));
    EntryRef* types = LocateAttrib(list, "Types");
    EntryRef* accesses = LocateAttrib(list, "AccessTypes");
    for (auto* a : {types, accesses})
      if (a && CountTokensWithVersions(a, &d->vm) == 0) DoAppendOneVersion(&d->vm, a);
    for (size_t i = 0; i < counts.size(); i++) {
      // These lists may be shorter than the sets; a set without a token is shown as cross_Norm
      // and, below, access_Factor.
      const char* t = types ? GetATokWithInfoAndVersions(types, static_cast<SInt16>(i), nullptr, &d->vm) : nullptr;
      kinds.push_back(t ? CrossingTypeFromString(t) : static_cast<short>(cross_Norm));
      const char* a = accesses ? GetATokWithInfoAndVersions(accesses, static_cast<SInt16>(i), nullptr, &d->vm)
                               : nullptr;
      access.push_back(a ? StringToTableAcessType(a) : static_cast<short>(access_Factor));
    }
  } else {
    // With no factors to watch, the object itself is marked, so that a first factor added
    // elsewhere can still be noticed.
    DoAppendOneVersion(&d->vm, d->ref);
  }
  // Stored before any row is made, because the row conversions and the pop-up clicks work from
  // these three lists and must agree with the cells.
  SetShorts(d->sets, counts);
  SetShorts(d->types, kinds);
  SetShorts(d->accesses, access);

  const short rows = static_cast<short>(n + 3 * static_cast<short>(counts.size()));
  // The list is created on the first reading and only resized later, which keeps its link to the
  // dialog item.
  if (!d->list) {
    Rect box{};
    GetDItemRect(dial, fl_List, &box);
    box.right = static_cast<short>(box.right - kListScrollStrip);
    d->list = CreateList(dial, &box, rows, 1, static_cast<short>(box.right - box.left), kFactorListRowHeight,
                         ListListProc, 0);
    InitListRecord(&d->listRec, d->list, nullptr);
    d->listRec.moveable = 1;
    d->listRec.search = 0;
    SetListSelectionFlags(d->list, static_cast<uint8_t>(GetListSelectionFlags(d->list) | lOnlyOne));
    LinkListInDialog(dial, fl_List, d->list);
  } else {
    SetListSize(d->list, rows, 1);
  }
  LDoDraw(false, d->list);
  // Which rows belong to factors shifts with the sets, so rows are enabled again before the set
  // rows are disabled one by one below.
  EnableListItem(1, -1, d->list);
  short row = 0, pos = 0;
  for (size_t s = 0; s < counts.size(); s++) {
    for (short k = 0; k < counts[s]; k++, pos++, row++) {
      std::string bytes;
      // A cell is a kind byte, a value byte and, for a factor, the name. ListListProc and
      // CellBytes' callers depend on this layout.
      bytes.push_back(static_cast<char>(LIST_NAME));
      bytes.push_back(static_cast<char>(static_cast<UInt8>(factors[pos].icon)));
      bytes += factors[pos].name;
      // The length is passed as a 16-bit value, so very long names are cut at 32000 bytes.
      LSetCell(bytes.data(), static_cast<int16_t>(std::min<size_t>(bytes.size(), 32000)), Cell{row, 0}, d->list);
    }
    // The separator carries a filler byte because ListListProc ignores cells shorter than two
    // bytes.
    const char setRows[3][2] = {{static_cast<char>(CROSS_TYPE_POPUP), static_cast<char>(kinds[s])},
                                {static_cast<char>(ACCESS_TYPE_POPUP), static_cast<char>(access[s])},
                                {static_cast<char>(OTHER_INFO), 1}};
    for (const auto& bytes : setRows) {
      LSetCell(bytes, 2, Cell{row, 0}, d->list);
      EnableListItem(0, row, d->list);
      row++;
    }
  }
  LDoDraw(true, d->list);
  if (rows > 0) DoListArrow(wind, fl_List, -kUpArrowChar, 0);
  if (draw) {
    Redraw(wind);
    CheckOpenEnable(wind);
  }
}

// The bottom mark's old top records the height the items were last laid out for. A mark at 300 in
// a window now 340 high gives 40: the lower items move down by 40 and the list's item is extended.
// As the mark moves too, a second call finds 0 and does nothing.
void ResizeFListWindow(WindowPtr wind) {
  ListWindowData* d = GetListWindowData(wind);
  DialogPtr dial = GetDialogFromWindow(wind);
  Rect bottom{};
  GetDItemRect(dial, fl_Bottom, &bottom);
  const short diff = static_cast<short>(WindHeight(wind) - bottom.top);
  if (diff == 0) return;
  for (short item : {fl_Bottom, fl_Open, fl_Default}) OffsetDItem(wind, item, 0, diff, 0);
  OffsetDItem(wind, fl_List, 0, diff, 1);
  // At opening the list does not exist yet; RereadListData then creates it at the item's new size.
  if (d && d->list) {
    Rect box{};
    GetDItemRect(dial, fl_List, &box);
    LSize(static_cast<int16_t>(box.right - box.left - kListScrollStrip), static_cast<int16_t>(box.bottom - box.top),
          d->list);
  }
}

// Returns 1 when the click belonged to a set's pop-up, even if nothing was chosen, and 0 to let
// the normal list handling have it.
short OnPopupMenu(WindowPtr wind, EventRecord* event) {
  ListWindowData* d = GetListWindowData(wind);
  if (!d || !d->list || event->what != mouseDown) return 0;
  DialogPtr dial = GetDialogFromWindow(wind);
  PortSwitch port(dial);
  Point where = event->where;
  GlobalToLocal(&where);
  Rect item{};
  GetDItemRect(dial, fl_List, &item);
  if (!PtInRect(where, &item)) return 0;
  const Rect view = (**d->list).rView;
  std::vector<short> counts = Shorts(d->sets), kinds = Shorts(d->types), access = Shorts(d->accesses);
  short first = 0;
  for (size_t s = 0; s < counts.size(); s++) {
    // With counts 2 and 1, the second set starts at row 5, so its crossing row is 6 and its access
    // row 7.
    const short crossRow = static_cast<short>(first + counts[s]);
    first = static_cast<short>(crossRow + 3);
    Rect cross{}, acc{};
    LRect(&cross, Cell{crossRow, 0}, d->list);
    LRect(&acc, Cell{static_cast<short>(crossRow + 1), 0}, d->list);
    // Rows partly or wholly scrolled away are cut to the visible area, or a click outside the view
    // could hit them.
    SectRect(&cross, &view, &cross);
    SectRect(&acc, &view, &acc);
    // A set with cross_Omit shows plain text in its crossing row, so that row has no pop-up to
    // run; its access row still does.
    const bool inCross = PtInRect(where, &cross) && kinds[s] != cross_Omit;
    if (!inCross && !PtInRect(where, &acc)) continue;
    const short current = inCross ? kinds[s] : access[s];
    const short choice = inCross ? RunSetPopUp(d, cross, setTypes, current, &setMenuWidth)
                                 : RunSetPopUp(d, acc, GetTableAccessTypeMenu(), current, &accessMenuWidth);
    if (choice <= 0) return 1;
    StartScriptUndoable(dial, inCross ? "Crossing" : "AccessType");
    if (choice != current) {
      (inCross ? kinds : access)[s] = choice;
      SetShorts(d->types, kinds);
      SetShorts(d->accesses, access);
      UpdateSetTypes(d);
    }
    // This runs even when the current type is picked again, so the index can be set anew without
    // changing the type first.
    if (inCross && (choice == cross_Between || choice == cross_Latin || choice == cross_LatinBlock))
      UpdateBetweenIndex(wind, static_cast<short>(s), choice);
    EndScriptUndoable();
    // The window may have gone during the step, so the old record pointer is not used again.
    if (GetListWindowData(wind)) RereadListData(wind, 1);
    return 1;
  }
  return 0;
}

void UpdateBetweenIndex(WindowPtr wind, short set, short type) {
  ListWindowData* d = GetListWindowData(wind);
  if (!d) return;
  EntryRef* list = FactorsOf(d->ref);
  if (list) SetCrossingTypeIndex(list, set, type);
}

// Moves a factor row to where `lwhere` points, in its own set, another set or, past the last row,
// a new one. The set lists are changed first, then the token order, and the rows are read again
// last. Callers supply the undoable step.
void RearrangeFactors(DialogPtr dial, short lwhich, short lwhere) {
  ListWindowData* d = GetListWindowData(dial);
  if (!d) return;
  EntryRef* list = FactorsOf(d->ref);
  const std::string moved = CellBytes(d->list, lwhich);
  if (!list || moved.empty() || moved[0] != LIST_NAME) return;
  short fromSet = -1, toSet = -1;
  const short from = CellToPosition(d->sets, lwhich, &fromSet);
  const short to = CellToPosition(d->sets, lwhere, &toSet);
  std::vector<short> counts = Shorts(d->sets), kinds = Shorts(d->types), access = Shorts(d->accesses);
  // Padding with the defaults lets the set numbers below index all three lists.
  kinds.resize(counts.size(), cross_Norm);
  access.resize(counts.size(), access_Factor);
  if (fromSet != toSet) {
    // Factors may change order within an omitted set but not enter or leave it. The refusal comes
    // before anything is written.
    const bool intoOmit = toSet >= 0 && kinds[toSet] == cross_Omit;
    if (intoOmit || kinds[fromSet] == cross_Omit) {
      Refuse();
      return;
    }
    // Only a drop after all sets has set -1; it opens a set holding just this factor, with default
    // crossing and access.
    if (toSet < 0) {
      counts.push_back(1);
      kinds.push_back(cross_Norm);
      access.push_back(access_Factor);
    } else {
      counts[toSet]++;
    }
    if (--counts[fromSet] == 0) {
      // An emptied set goes from every per-set list, so the later sets keep
      // their own names, indices and weights.
      RemoveSetFromLists(list, fromSet);
      counts.erase(counts.begin() + fromSet);
      kinds.erase(kinds.begin() + fromSet);
      access.erase(access.begin() + fromSet);
    }
    SetShorts(d->sets, counts);
    SetShorts(d->types, kinds);
    SetShorts(d->accesses, access);
    UpdateSetNumbers(d);
    UpdateSetTypes(d);
  }
  if (from != to) {
    const char* tok = GetATokWithInfoAndVersions(list, from, nullptr, nullptr);
    if (tok) {
      // The text is copied before KillATok removes the token it came from.
      std::string text = tok;
      KillATok(list, from, 1);
      const short left = CountTokens(list);
      // The target is applied to the shortened list. Moving the first of four tokens to position 3
      // leaves 3 tokens, so -1 is passed instead of an index.
      AddATok(list, to >= left ? -1 : to, 1, text.data());
    }
  }
  UpdateCrossingInfo(list, 0);
  RereadListData(dial, 1);
  // Rereading may have changed rows and sets, so the moved factor's row is worked out afresh and
  // just that row is selected, with the last row as fallback.
  if (!(d = GetListWindowData(dial))) return;
  LSetSelect(false, Cell{lwhich, 0}, d->list);
  const short rows = RowCount(d->list);
  short target = PositionToCell(d, std::min<short>(to, static_cast<short>(CountTokens(list) - 1)));
  if (target < 0 || target >= rows) target = static_cast<short>(rows - 1);
  for (short r = 0; r < rows; r++) LSetSelect(r == target, Cell{r, 0}, d->list);
  CheckOpenEnable(dial);
}

// Removes one occurrence of the selected factor and takes it off its set's count. A set row or an
// empty selection changes nothing. The undoable step is the caller's.
void DeleteSelectedListItem(WindowPtr wind) {
  ListWindowData* d = GetListWindowData(wind);
  if (!d) return;
  EntryRef* list = FactorsOf(d->ref);
  short set = -1;
  const short pos = SelectedFactorPosition(d, &set);
  EntryRef* factor = FactorAt(d, pos);
  if (!list || !factor || set < 0) return;
  std::vector<short> counts = Shorts(d->sets), kinds = Shorts(d->types), access = Shorts(d->accesses);
  // Held until after the dismissal, since removing the token may drop the list's own hold on the
  // factor.
  UntrashRef(factor);
  std::string owner = tree::NameOf(d->ref);
  KillATok(list, pos, 1);
  // The same factor can stand in the list more than once; its link to the object is cut only when
  // no other reference remains.
  if (!tree::ListHolds(list, factor)) DismissObject(factor, owner.data());
  TrashRef(factor);
  if (--counts[set] == 0) {
    RemoveSetFromLists(list, set);
    counts.erase(counts.begin() + set);
    if (set < static_cast<short>(kinds.size())) kinds.erase(kinds.begin() + set);
    if (set < static_cast<short>(access.size())) access.erase(access.begin() + set);
  }
  SetShorts(d->sets, counts);
  SetShorts(d->types, kinds);
  SetShorts(d->accesses, access);
  UpdateSetNumbers(d);
  UpdateSetTypes(d);
  UpdateCrossingInfo(list, 0);
  RereadListData(wind, 1);
}

// A positive `kind` is a list type from the New menu, -1 pastes from the factor scrap and other
// values import. If no factor results, the script step still ends and the rows are read again.
void CreateNewListItem(WindowPtr wind, short kind) {
  ListWindowData* d = GetListWindowData(wind);
  if (!d || !ValidRef(d->ref)) return;
  StartScriptUndoable(GetDialogFromWindow(wind), "Create");
  EntryRef* factor = nullptr;
  // Negated because CreateFactorObject takes a positive number as an icon.
  if (kind > 0) factor = CreateFactorObject(static_cast<short>(-kind));
  else if (kind == -1) factor = PasteBuilderEntry(kFactorScrap, BuilderString(_str_FACTOR));
  else factor = ImportObject(BuilderString(_str_FACTOR));
  if (factor) {
    std::string factors = BuilderString(_str_FACTORS);
    StandardConnectObject(d->ref, factor, factors.data());
    if (EntryRef* list = FactorsOf(d->ref)) UpdateCrossingInfo(list, 0);
  }
  EndScriptUndoable();
  if (GetListWindowData(wind)) RereadListData(wind, 1);
}

// The list's drawing procedure. Its behaviour depends on the cell's first byte, and cells of fewer
// than two bytes, such as those not filled yet, are skipped.
void ListListProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell, int32_t lDataOffset, int16_t lDataLen,
                  ListHandle lHandle) {
  if (lDataLen < 2) return;
  const char* bytes = *(**lHandle).cells + lDataOffset;
  const short kind = static_cast<UInt8>(bytes[0]);
  const short value = static_cast<UInt8>(bytes[1]);
  if (lMessage == lHiliteMsg) {
    // Set rows never show a highlight, as they cannot be chosen like factors.
    if (kind == LIST_NAME) InvertRect(lRect);
    return;
  }
  if (lMessage != lDrawMsg) return;
  GrafPtr port = nullptr;
  GetPort(&port);
  // The procedure gets no window, so it takes the current port as the dialog; callers must have
  // set the port before the list draws.
  DialogPtr dial = reinterpret_cast<DialogPtr>(port);
  EraseRect(lRect);
  const short baseline = static_cast<short>(lRect->bottom - 7);
  TextFont(3);
  TextSize(9);
  switch (kind) {
    case LIST_NAME: {
      Rect box{};
      box.top = static_cast<short>(lRect->top + (kFactorListRowHeight - 16) / 2);
      box.bottom = static_cast<short>(box.top + 16);
      box.left = static_cast<short>(lRect->left + 3);
      box.right = static_cast<short>(box.left + 16);
      PlotSmallIcon((static_cast<SInt32>(ApplicationResource) << 16) | value, &box);
      MoveTo(static_cast<short>(lRect->left + kNameLeft), baseline);
      // The name starts after the two leading bytes and is cut to the shown length; the cell
      // itself keeps the whole name.
      DrawText(bytes + 2, 0, static_cast<short>(std::min<int>(lDataLen - 2, kFactorListShownName)));
      if (lSelect) InvertRect(lRect);
      break;
    }
    case CROSS_TYPE_POPUP:
    case ACCESS_TYPE_POPUP: {
      const bool cross = kind == CROSS_TYPE_POPUP;
      MoveTo(static_cast<short>(lRect->left + (cross && value == cross_Omit ? 0 : kLabelLeft)), baseline);
      if (cross && value == cross_Omit) {
        DrawText(kInFactorTable, 0, static_cast<short>(std::strlen(kInFactorTable)));
        break;
      }
      const char* label = cross ? "Cross:" : "Access:";
      DrawText(label, 0, static_cast<short>(std::strlen(label)));
      MenuHandle menu = cross ? setTypes : GetTableAccessTypeMenu();
      short& width = cross ? setMenuWidth : accessMenuWidth;
      // If the port is not a registered factor list, only the label is drawn.
      if (!menu || !GetListWindowData(dial)) break;
      PlacePopUp(dial, *lRect, width);
      TextFont(0);
      TextSize(12);
      DrawPopUpMenu(dial, menu, fl_PopUp, value);
      // The first drawing measures the item; later ones place it with the remembered width.
      if (width == 0) width = ItemWidth(dial, fl_PopUp);
      break;
    }
    default: {
      PenPat(&qd.gray);
      const short mid = static_cast<short>((lRect->top + lRect->bottom) / 2);
      MoveTo(lRect->left, mid);
      LineTo(static_cast<short>(lRect->right - 1), mid);
      PenPat(&qd.black);
      break;
    }
  }
  TextFont(0);
  TextSize(12);
}

// Also draws the grow icon, so each drawing of the New item brings it back.
void DrawTheNewPopup(DialogPtr dial, int16_t which) {
  DrawPullDownItem(dial, which, "New");
  ListWindowData* d = GetListWindowData(dial);
  StandardGrowIcon(dial, d ? d->active : 0);
}

short ListEvent(WindowPtr wind, EventRecord* event) {
  ListWindowData* d = GetListWindowData(wind);
  if (!d) return 1;
  // Pop-up rows get the click first; otherwise the general filter would treat it as an ordinary
  // list click.
  if (event->what == mouseDown && OnPopupMenu(wind, event)) return 1;
  short item = 0;
  if (!SuperKeyFilter(wind, event, &item) || item == 0) return 1;
  if (!(d = GetListWindowData(wind))) return 1;
  DialogPtr dial = GetDialogFromWindow(wind);
  switch (item) {
    case fl_List:
      if (d->listRec.hitFlag & kListHitOpened) {
        // The flag is cleared before acting, so the same hit is not handled twice and the record
        // is not touched after the factor's window has opened.
        d->listRec.hitFlag = 0;
        OpenSelectedFactor(wind);
      } else if (d->listRec.hitFlag & kListHitMoved) {
        d->listRec.hitFlag = 0;
        StartScriptUndoable(dial, "Move");
        RearrangeFactors(dial, d->listRec.itemMoved, d->listRec.toBefore);
        EndScriptUndoable();
      }
      if (GetListWindowData(wind)) CheckOpenEnable(wind);
      break;
    case fl_New: {
      if (factorTypes) InsertMenu(factorTypes, -1);
      const short kind = DoPullDownMenu(dial, factorTypes, fl_New);
      if (factorTypes) DeleteMenu(kFactorKindMenuID);
      if (kind > 0) CreateNewListItem(wind, kind);
      break;
    }
    case fl_Open: OpenSelectedFactor(wind); break;
    default: break;
  }
  return 1;
}

// Idle work: nothing happens while script reading is suspended, the window closes if its object
// has gone, and a changed version causes a new reading.
void ListBackground(WindowPtr wind) {
  ListWindowData* d = GetListWindowData(wind);
  if (!d || ScriptReadSuspended) return;
  if (!ObjectStillHere(d->ref)) {
    CloseThis(wind);
    return;
  }
  if (!SameVersions(d->vm)) RereadListData(wind, 1);
}

// The order matters: deactivation and saving need the record registered, the list goes while its
// dialog exists, and the window leaves the register before CommonCloseWindow frees the record and
// gives back the object.
short CloseListWindow(WindowPtr wind) {
  ListWindowData* d = GetListWindowData(wind);
  if (!d) return 1;
  if (d->active) ListActivate(wind, 0);
  // The object may be what disappeared, as when ListBackground closes the window, and then there
  // is nowhere to save the display data.
  if (ValidRef(d->ref) && ObjectStillHere(d->ref)) WriteOutDisplayData(wind, d->ref, kDisplayAttrib, 0, 1);
  if (d->list) {
    RemoveListLink(d->list);
    LDispose(d->list);
    d->list = nullptr;
  }
  FreeVersionMarkers(d->vm);
  d->vm = nullptr;
  for (infstr* inf : {&d->sets, &d->types, &d->accesses}) {
    if (*inf) tossinfstr(*inf);
    *inf = nullptr;
  }
  TossHierarchy(d->hrec);
  d->hrec = nullptr;
  std::erase(openFactorLists, wind);
  CommonCloseWindow(wind, d->ref, cc_TrashRef | cc_FreeData);
  return 1;
}

void ListActivate(WindowPtr wind, short active) {
  ListWindowData* d = GetListWindowData(wind);
  if (!d) return;
  d->active = active ? 1 : 0;
  SetEditItems(active ? _str_FACTOR : _str_OBJECT);
  DialogPtr dial = GetDialogFromWindow(wind);
  if (d->list) LActivate(active ? true : false, d->list);
  {
    PortSwitch port(dial);
    StandardGrowIcon(wind, d->active);
  }
  if (active) {
    CheckOpenEnable(wind);
  } else {
    EnableDItem(dial, fl_Open, 0);
    // Drops old undo information when the window stops being active.
    ForgetOldUndo();
  }
}

void ListEdit(WindowPtr wind, short code, intptr_t) {
  ListWindowData* d = GetListWindowData(wind);
  if (!d) return;
  DialogPtr dial = GetDialogFromWindow(wind);
  short set = 0;
  auto copySelected = [&] {
    BuilderZeroScrap();
    if (EntryRef* factor = FactorAt(d, SelectedFactorPosition(d, &set))) CopyBuilderEntry(factor, kFactorScrap);
  };
  auto clear = [&] {
    // Tested before the step starts, so that clearing with no factor selected leaves no empty undo
    // step.
    if (SelectedFactorPosition(d, &set) < 0) return;
    StartScriptUndoable(dial, "Clear");
    DeleteSelectedListItem(wind);
    EndScriptUndoable();
  };
  switch (code) {
    case edit_Cut:
      copySelected();
      clear();
      break;
    case edit_Copy: copySelected(); break;
    case edit_Paste: CreateNewListItem(wind, -1); break;
    case edit_Clear: clear(); break;
    // Duplicating goes through the scrap and so replaces what was there.
    case edit_Duplicate:
      copySelected();
      CreateNewListItem(wind, -1);
      break;
    case edit_Undo: DoScriptUndo(dial); break;
    case edit_Import: CreateNewListItem(wind, 0); break;
    case edit_New: CreateNewListItem(wind, ft_Compact); break;
    default: break;
  }
}

void FListZoom(WindowPtr wind, short part, Point where) {
  ListWindowData* d = GetListWindowData(wind);
  if (!d) return;
  PortSwitch port(wind);
  const short width = static_cast<short>(WindWidth(wind));
  if (part == inZoomIn || part == inZoomOut) {
    EraseRect(&wind->portRect);
    ZoomWindow(wind, part, false);
  } else if (part == 0) {
    // The width limits span a single pixel, so only the height can be dragged.
    const Rect limits{standard_height, width, 32767, static_cast<short>(width + 1)};
    const SInt32 size = GrowWindow(wind, where, &limits);
    // The new height is the high word of the result, and 0 means no change. The current width is
    // used in place of the low word.
    if (size) SizeWindow(wind, width, std::max<short>(static_cast<short>(size >> 16), standard_height), true);
  }
  ResizeFListWindow(wind);
  InvalWindowRect(wind, &wind->portRect);
  Redraw(wind);
}

void OpenFactorList(EntryRef* ref, HierRec* hrec) {
  if (!ref || !ValidRef(ref)) return;
  // A window found for this object and code ends the call, so no second one is made.
  if (GetRefWindow(ref, kFactorListWindowCode, 1)) return;
  if (!setTypes) setTypes = GetMenu(kCrossingTypesMenuID);
  if (!factorTypes) factorTypes = GetMenu(kFactorKindMenuID);
  DialogPtr dial = OpenADialog(kFactorListDialogID, 0);
  if (!dial) return;
  PortSwitch port(dial);
  // Measured before ReadInDisplayData, so a saved size cannot alter the minimum height.
  standard_height = static_cast<short>(WindHeight(dial));
  {
    Rect standard{};
    GetWindowBounds(dial, kWindowContentRgn, &standard);
    // Zooming uses nearly the full screen height: a screen from 0 to 768 gives 40 to 764. The
    // width stays as it is.
    standard.top = static_cast<short>(VelmarEnv.screen.top + 40);
    standard.bottom = static_cast<short>(VelmarEnv.screen.bottom - 4);
    SetWindowStandardState(dial, &standard);
  }
  // The frame frees the record with DisposePtr at closing; its fields need
  // no destruction.
  void* block = NewPtrClear(sizeof(ListWindowData));
  if (!block) {
    CloseADialog(dial, -1);
    return;
  }
  auto* d = new (block) ListWindowData{};
  SetWRefCon(dial, reinterpret_cast<intptr_t>(d));
  // Must come before the resize and the first reading, which both find the record through the
  // register.
  openFactorLists.push_back(dial);
  d->ref = ref;
  d->wind = dial;
  // The window keeps its own hierarchy record, which CloseListWindow disposes of.
  d->hrec = hrec ? ExtendHier(nullptr, hrec) : nullptr;
  d->sets = newinfstr(16);
  d->types = newinfstr(16);
  d->accesses = newinfstr(16);
  d->rec.verify = 42;
  d->rec.autoEdit = 1;
  d->rec.hasLists = 1;
  d->rec.closeWithConfig = 1;
  d->rec.EventProc = ListEvent;
  d->rec.NeedTimeProc = ListBackground;
  d->rec.CloseProc = CloseListWindow;
  d->rec.ActivateProc = ListActivate;
  d->rec.EditProc = ListEdit;
  d->rec.ZoomProc = FListZoom;
  d->rec.pasteType = kFactorScrap;
  ReadInDisplayData(dial, ref, kDisplayAttrib, 0, 1);
  {
    const std::string title = std::string(BuilderString(_str_LISTS)) + " for " + tree::NameOf(ref);
    Str255 p;
    StringToPString(title, p);
    SetWTitle(dial, p);
  }
  // Follows the display data, so a height restored there is taken into the layout before the list
  // is created.
  ResizeFListWindow(dial);
  RereadListData(dial, 0);
  SetDialogDefaultItem(dial, fl_Default);
  EnableDItem(dial, fl_Open, 0);
  SetDItemProc(dial, fl_New, DrawTheNewPopup);
  // Takes the hold on the object that CloseListWindow gives back with cc_TrashRef.
  CommonOpenWindow(dial, ref, kFactorListWindowCode, co_UntrashRef);
}
