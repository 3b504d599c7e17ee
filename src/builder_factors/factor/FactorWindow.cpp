// The factor window: opening by kind, reading the factor into the three
// lists (with the repairs a read makes), closing, activation, the idle
// re-read, events, the Edit menu and its enabling, the Build menu hook,
// growing and zooming, and the name commit.
#include "builder_factors/factor/FactorWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/codecs/TimingCodecs.h"
#include "builder_core/config/AttributeValues.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/LinkCheck.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/tree/TreeSupport.h"
#include "builder_core/window/BuilderClipboard.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "builder_factors/factor/FactorEditing.h"
#include "builder_factors/factor/FactorTokens.h"
#include "builder_factors/factor/FactorWindowFrame.h"
#include "builder_factors/factor/FactorWindowLists.h"
#include "builder_factors/factor/ReadRepairs.h"
#include "builder_factors/factorlist/FactorNaming.h"
#include "builder_factors/forms/FormTokens.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/clipboard/Scrap.h"
#include "platform/graphics/port/Port.h"
#include "platform/lists/ListBulk.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/memory/Memory.h"
#include "platform/system/Beep.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/menus/MenuBar.h"
#include "platform/menus/Menu.h"
#include "platform/time/DateTime.h"
#include "platform/windows/Window.h"
#include "script/edit/EditInterface.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ZYMxConfigProto.h"
#include "script/values/AttribLocation.h"
#include "script/values/Evaluator.h"
#include "script/values/TokenRead.h"
#include "shell/menus/MenuEnabling.h"
#include "shell/menus/Menus.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ListClicks.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/TextUndo.h"
#include "toolkit/drawing/WindowRedraw.h"
#include "toolkit/windows/RefWindows.h"

// Shows one factor as a list of levels with weights, a row of attribute headings and a matrix of
// values, and turns events and menu commands into edits of the factor. OpenFactor makes the dialog
// and its record, installs the callbacks and calls RereadFactorData, which fills the three lists
// in a fixed order. The reads collect version markers in the record's `vm`; FactorBackground
// compares them at idle time and reads again when they differ. Many actions can close the window,
// so the callbacks fetch the record again through GetFactorWindowData, which knows just the
// windows in openFactorWindows. CloseFactorWindow stores the layout and releases the lists.
static short standard_height = 0;
short standard_width = 0;
// Levels past this limit are counted in levelCount but get no row. ReadLevelsAndWeights narrows
// the limited count to a short, so the value must stay within 32,767.
SInt32 shownLevelsLimit = kMaxShownLevels;

namespace {

using namespace factor_window;

// The windows whose reference constant may be read as a FactorWindowData. A window enters before
// its first read and leaves when that read fails or the window closes.
std::vector<WindowPtr> openFactorWindows;

UInt32 ClockSeconds() {
  UInt32 secs = 0;
  GetDateTime(&secs);
  return secs;
}

DialogPtr Dial(WindowPtr wind) { return GetDialogFromWindow(wind); }

void Hide(DialogPtr dial, short item) { VisDItem(dial, item, 0); }

std::string JoinedExpressions(EntryRef* ref) {
  std::string text;
  for (const std::string& e : forms::TokenTexts(ref)) {
    // The space goes in only once there is text before it, so the expressions `a` and `b` give "a
    // b" with no leading blank.
    if (!text.empty()) text += ' ';
    text += e;
  }
  return text;
}

// The matrix's cells, row after row, filled in one pass.
struct ValueGrid {
  short columns;
  std::vector<std::string> cells;
};

// The matrix cell: the status byte and as much of the text as fits.
void SetValueCell(ValueGrid* grid, Cell cell, unsigned char status, const std::string& text) {
  std::string bytes(1, static_cast<char>(status));
  // One byte of the cell is taken by the status, which leaves kValueCellBytes - 1 for the text;
  // longer text is cut in the display only.
  bytes += text.substr(0, kValueCellBytes - 1);
  // Rows lie one after another: with 3 columns, row 2 column 1 is cell 2 * 3 + 1 = 7. The index is
  // not checked here, so callers must keep the row below RowCount and the column below acount, the
  // sizes the grid was made with.
  grid->cells[static_cast<size_t>(cell.v) * static_cast<size_t>(grid->columns) + static_cast<size_t>(cell.h)] = bytes;
}

bool FlagFalse(EntryRef* attr) {
  // A missing or empty attribute counts as false, which is what lets FillColumn use this one test
  // to decide whether "Multiple" has to be written.
  if (!attr || CountTokens(attr) == 0) return true;
  return !FlagTokenSet(tree::FirstToken(attr).c_str());
}

// The default shown and written for a missing single value.
std::string DefaultValue(const AttribItemDef& def) {
  const char* defval = def.desc ? def.desc->defval : nullptr;
  // A default of a single space is treated like no default at all, so such a value shows as the
  // unknown word instead of an apparently blank cell.
  if (!defval || !defval[0] || std::strcmp(defval, " ") == 0) return BuilderString(_str_UNKNOWN);
  return defval;
}

short CellSizeOf(EntryRef* ref) {
  EntryRef* size = tree::ExistingDataAttrib(ref, "CellSize");
  if (!size) return kDefaultCellSize;
  const std::string text = tree::FirstToken(size);
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  // strtol leaves `end` at the start when there are no digits, so "abc" gives the default width.
  // "80" gives 80, while 0, negative numbers and 40000 fall back to the default because the width
  // must be a positive short.
  if (end == text.c_str() || n <= 0 || n > 32767) return kDefaultCellSize;
  return static_cast<short>(n);
}

void TooManyLevels(FactorWindowData* d) {
  if (d->toldTooMany) return;
  // Set before the message goes up, so a further read of the same window does not repeat it.
  d->toldTooMany = 1;
  char message[256];
  // The arguments go in the order name, full level count, shown limit; the message text must take
  // them in that order, with the two numbers as longs.
  std::snprintf(message, sizeof message, BuilderString(_msg_TOO_MANY_LEVELS), tree::NameOf(d->ref).c_str(),
                static_cast<long>(d->levelCount), static_cast<long>(shownLevelsLimit));
  MsgPrint(BuilderString(_SB_ERROR), 0, message, ALLOW_OK | OK_DEFAULT, nullptr);
}

// The levels' cell texts (name and weight) and, for a factor, the level
// entries in row order.
struct LevelRows {
  std::vector<std::string> names;
  // Filled together with `names` for a noncompact factor, so the same index means the same level
  // in both. It stays empty for the other kinds, and users of it check its size first.
  std::vector<EntryRef*> entries;
};

// Takes one of three paths: numbered item names for single and file factors, the values themselves
// for other compact factors, and the names of the referenced levels for noncompact ones. When a
// path finds nothing it adds a marker for `levels` itself, so the idle check has something to
// compare when a first level is added.
LevelRows ReadLevelRows(FactorWindowData* d, EntryRef* levels) {
  LevelRows rows;
  if (!levels) return rows;
  if (d->single || d->fileSing) {
    // The engine counts in 16 bits: past 32,767 the count wraps negative.
    const SInt32 n = static_cast<UInt16>(CountTokensWithVersions(levels, &d->vm));
    // These kinds show positions in place of values, counted from 1: three items give "Item 1",
    // "Item 2" and "Item 3".
    for (SInt32 i = 0; i < n; i++) rows.names.push_back("Item " + std::to_string(i + 1));
    if (n == 0) DoAppendOneVersion(&d->vm, levels);
  } else if (!d->noncompact) {
    FactorTokens toks;
    toks.Read(levels, &d->vm);
    for (short i = 0; i < toks.Count(); i++) rows.names.push_back(toks.Text(i));
    if (toks.Count() == 0) DoAppendOneVersion(&d->vm, levels);
  } else {
    SInt16 n = 0;
    TokenValue* refs = GetBuilderRefsWithVersions(levels, &n, &d->vm);
    for (SInt16 i = 0; refs && i < n; i++) {
      EntryRef* level = refs[i].flags == reference_tok_info ? refs[i].result.ref : nullptr;
      if (!level) continue;
      rows.entries.push_back(level);
      rows.names.push_back(tree::NameOf(level));
    }
    // The names are already copied into strings and the entry pointers into `entries`, so the
    // token array is no longer needed.
    if (refs) FreeToks(refs, n);
    if (rows.entries.empty()) DoAppendOneVersion(&d->vm, levels);
  }
  return rows;
}

ListHandle NewTableList(DialogPtr dial, const Rect& box, short rows, short cols, short cellWidth, short cellHeight,
                        ListDefProcPtr proc, bool horiz, bool vert) {
  ListBounds bounds{0, 0, rows, cols};
  // A Point holds the vertical part first, so height comes before width here, the other way round
  // from this function's parameters.
  Point size{cellHeight, cellWidth};
  ListHandle list = LNew(&box, &bounds, size, 0, dial, true, false, horiz, vert);
  if (list) SetListDefinitionProc(list, proc);
  return list;
}

// Places the list's scroll bar over the item that marks its place.
void PlaceBar(DialogPtr dial, ControlHandle bar, short item) {
  // A list made without that scroll bar has no control to place.
  if (!bar) return;
  Rect box{};
  GetDItemRect(dial, item, &box);
  MoveControl(bar, box.left, box.top);
  SizeControl(bar, static_cast<int16_t>(box.right - box.left), static_cast<int16_t>(box.bottom - box.top));
}

// Fills `rows` and the levels list. The weights sit in an attribute of the levels attribute and
// are matched to the levels by position, so the two are read together. `rows` is cut to the shown
// levels before it goes on to ReadMatrix.
void ReadLevelsAndWeights(FactorWindowData* d, LevelRows* rows) {
  DialogPtr dial = Dial(d->wind);
  EntryRef* levels = LocateAttrib(d->ref, BuilderString(_str_LEVELS));
  *rows = ReadLevelRows(d, levels);
  SInt32 count = static_cast<SInt32>(rows->names.size());
  FactorTokens weights;
  if (levels) {
    d->levelAccessOrder = ReadAccessType(levels, 0, &d->vm);
    EntryRef* w = LocateAttrib(levels, BuilderString(_str_WEIGHTS));
    if (w) {
      weights.Read(w, &d->vm);
      if (weights.Count() == 0) DoAppendOneVersion(&d->vm, w);
      if (weights.Count() > count) {
        ReadRepairs repairs;
        // Surplus weights are removed from the entry itself, not just left out of the display:
        // with 3 levels and 5 weights, the last two go. The ReadRepairs object lives only for this
        // block, around the write.
        KillAllToksAfter(w, static_cast<SInt16>(count), 1);
      }
    } else {
      // With no weights attribute to mark, the marker goes on the levels attribute, the place
      // where one would be added.
      DoAppendOneVersion(&d->vm, levels);
    }
  }
  // Keeps the full count, before the limit cuts it. RereadFactorData compares this field with the
  // limit to decide on the warning, and the message reports it.
  d->levelCount = count;
  if (count > shownLevelsLimit) {
    count = shownLevelsLimit;
    rows->names.resize(static_cast<size_t>(count));
    // Both vectors are cut to the same length so that a row number keeps meaning the same level in
    // each.
    if (rows->entries.size() > static_cast<size_t>(count)) rows->entries.resize(static_cast<size_t>(count));
  }
  const short shown = static_cast<short>(count);
  // The list is made at the first read and kept for later ones, which only change its size. Its
  // dialog link and list record therefore need setting up just once.
  if (d->levels) {
    SetListSizeAndSelectNew(d->levels, shown, 1);
  } else {
    Rect box{};
    GetDItemRect(dial, fw_Levels, &box);
    d->levels = NewTableList(dial, box, shown, 1, static_cast<short>(box.right - box.left), kFactorRowHeight,
                             LevelsListProc, false, true);
    InitListRecord(&d->levelsRec, d->levels, nullptr);
    // Rows can be dragged to a new place except in a file factor, where FactorEvent and FactorEdit
    // also hold back most edits.
    d->levelsRec.moveable = d->fileSing ? 0 : 1;
    d->levelsRec.search = 0;
    LinkListInDialog(dial, fw_Levels, d->levels);
    PlaceBar(dial, GetListVerticalScrollBar(d->levels), fw_LevelBar);
  }
  // Drawing stays off while the cells are replaced and goes on again at the end, so the list is
  // not drawn half filled.
  LDoDraw(false, d->levels);
  // CheckObjectLinks is given writable character pointers, so the two words are copied into
  // strings once, before the loop.
  std::string levelType = BuilderString(_str_LEVEL), links = BuilderString(_str_LINKS);
  std::vector<std::string> cells(static_cast<size_t>(shown));
  for (short i = 0; i < shown; i++) {
    const std::string weight = weights.Has(i) ? weights.Text(i) : "1";
    // Name and weight share one cell with a backslash between them: level Easy with weight 3 is
    // stored as Easy\3. A level without a weight shows 1, and that 1 is not written to the factor.
    cells[static_cast<size_t>(i)] = rows->names[static_cast<size_t>(i)] + "\\" + weight;
    if (d->noncompact && static_cast<size_t>(i) < rows->entries.size()) {
      ReadRepairs repairs;
      CheckObjectLinks(rows->entries[static_cast<size_t>(i)], levelType.data(), links.data(), d->ref);
    }
  }
  LSetAllCells(d->levels, cells);
  LDoDraw(true, d->levels);
}

void ReadAttributes(FactorWindowData* d) {
  DialogPtr dial = Dial(d->wind);
  if (d->attribs) {
    SetListSize(d->attribs, 1, d->acount);
  } else {
    Rect box{};
    GetDItemRect(dial, fw_Attribs, &box);
    // A single factor's one column takes the full box. For the others the stored "CellSize"
    // applies only when the list is first made; later reads keep the width the list has by then.
    const short width = d->single ? static_cast<short>(box.right - box.left) : CellSizeOf(d->ref);
    d->attribs = NewTableList(dial, box, 1, d->acount, width, kAttribCellHeight, factor_window::AttribsListProc, true,
                              false);
    InitListRecord(&d->attribsRec, d->attribs, nullptr);
    d->attribsRec.moveable = 0;
    d->attribsRec.linear = 1;
    d->attribsRec.horiz = 1;
    d->attribsRec.search = 0;
    // At most one column can be selected, and the rest of the window counts on this when it asks
    // SelectedColumn for the one column a command acts on.
    SetListSelectionFlags(d->attribs, static_cast<uint8_t>(GetListSelectionFlags(d->attribs) | lOnlyOne));
    LinkListInDialog(dial, fw_Attribs, d->attribs);
    PlaceBar(dial, GetListHorizontalScrollBar(d->attribs), fw_AttribBar);
  }
  LDoDraw(false, d->attribs);
  for (short x = 0; x < d->acount; x++) {
    const AttribItemDef& def = d->adef[x];
    // Cell layout: byte 0 is the type, byte 1 is tattrib, bytes 2 to 5 come from the table pointer
    // and the name starts at byte 6. A field named "Cue" makes a cell of 9 bytes with no
    // terminator, so the length passed to LSetCell marks the end.
    std::string bytes(6, '\0');
    bytes[0] = static_cast<char>(def.type);
    bytes[1] = static_cast<char>(def.tattrib);
    const intptr_t types = reinterpret_cast<intptr_t>(def.types);
    // The cell keeps 4 bytes of the type table's place; the table itself
    // is reached through `adef`.
    std::memcpy(&bytes[2], &types, 4);
    bytes += def.name;
    LSetCell(bytes.data(), static_cast<int16_t>(bytes.size()), Cell{0, x}, d->attribs);
  }
  if (d->single && d->acount > 0) {
    EnableDItem(dial, fw_Attribs, 0);
    // The heading of a single factor is hidden and cannot be clicked, so its one column is
    // selected here. Code that needs a selected column then works with a row choice alone.
    LSetSelect(true, Cell{0, 0}, d->attribs);
  }
  LDoDraw(true, d->attribs);
}

// Fills column x for the shown levels. A noncompact factor keeps the value in an attribute of each
// level object. A compact one keeps the whole column in one attribute of the factor, with either
// one inline entry per level ("multiple") or one token per level. The compact forms write in what
// is missing; the noncompact form does not.
void FillColumn(FactorWindowData* d, short x, const LevelRows& rows, ValueGrid* grid) {
  const AttribItemDef& def = d->adef[x];
  const short count = RowCount(d->levels);
  if (d->noncompact) {
    for (short i = 0; i < count && static_cast<size_t>(i) < rows.entries.size(); i++) {
      EntryRef* level = rows.entries[static_cast<size_t>(i)];
      EntryRef* la = LocateAttrib(level, def.name);
      if (!la) {
        // The level gets the marker because there is no attribute to mark; this is where one would
        // be added. The cell shows empty with the default status and nothing is written to the
        // level.
        DoAppendOneVersion(&d->vm, level);
        SetValueCell(grid, Cell{i, x}, defaultStatus, "");
        continue;
      }
      DoAppendOneVersion(&d->vm, la);
      const std::string text = JoinedExpressions(la);
      SetValueCell(grid, Cell{i, x}, static_cast<unsigned char>(GetAttributeStringValue(text.c_str(), nullptr)),
                   text);
    }
    return;
  }
  const bool multiple = def.desc && def.desc->multiple;
  EntryRef* attr = LocateAttrib(d->ref, def.name);
  if (!attr) {
    ReadRepairs repairs;
    attr = LocateOrCreateAttrib(d->ref, def.name);
  }
  if (!attr) return;
  DoAppendOneVersion(&d->vm, attr);
  if (multiple) {
    EntryRef* mult = LocateAttrib(attr, "Multiple");
    // The column is read as one entry per level, so the attribute must also say so: a "Multiple"
    // that is missing, empty or false is set to true before the values are read.
    if (FlagFalse(mult)) {
      ReadRepairs repairs;
      if (!mult) mult = LocateOrCreateAttrib(attr, "Multiple");
      if (mult) {
        std::string yes = GlobalString(sc_TRUE_WORD);
        SetOrAddATok(mult, 0, yes.data());
      }
    }
    for (short i = 0; i < count; i++) {
      const SInt16 savedInline = callByValueInline;
      // A global switch of the script engine, raised just for the fetch and then put back, so that
      // other reads see the value they had before. The count is tested first so that a place past
      // the end is not fetched.
      callByValueInline = 1;
      EntryRef* entry = CountTokens(attr) > i ? GetAReferenceWithInfoAndVersions(attr, i, nullptr, &d->vm) : nullptr;
      callByValueInline = savedInline;
      if (!entry) {
        ReadRepairs repairs;
        SInt16 err = 0;
        {
          QuietReads quiet(kQuietCantSetToken);
          // Cleared first so that the code read below belongs to this one write. It is copied to
          // `err` inside the block, while the quiet setting still holds.
          ConfigErr = 0;
          char x1[] = "x";
          SetOrAddATok(attr, i, x1);
          err = ConfigErr;
        }
        // A token is written at place i first and then replaced by an empty inline entry, which is
        // fetched again. If the token could not be set, no inline entry is tried, `entry` stays
        // null and the cell shows the unknown word with the default status.
        if (err != CantSetTok) {
          char empty[] = "";
          SetInlineEntry(attr, i, empty);
          callByValueInline = 1;
          entry = GetAReferenceWithInfoAndVersions(attr, i, nullptr, &d->vm);
          callByValueInline = savedInline;
        }
      }
      std::string text = entry ? JoinedExpressions(entry) : "";
      if (entry) DoAppendOneVersion(&d->vm, entry);
      // An entry that exists but has no text also shows the unknown word. Its status is then
      // worked out from that word, not from the empty text.
      if (text.empty()) text = BuilderString(_str_UNKNOWN);
      const short status = entry ? GetAttributeStringValue(text.c_str(), nullptr) : static_cast<short>(defaultStatus);
      SetValueCell(grid, Cell{i, x}, static_cast<unsigned char>(status), text);
    }
    return;
  }
  std::vector<std::string> texts;
  FactorTokens toks;
  // Values given by expressions show as written, one per level whatever
  // each evaluates to, so that a value of none or several values neither
  // shifts the levels after it nor makes the read fill in defaults; plain
  // words read the same either way, and cheaper as tokens.
  const bool byExpression = !d->fileSing && attr->entry && !AllTokensAreLiteral(attr->entry);
  // This path passes no marker list. The marker already added for `attr` above is what lets the
  // idle check notice a change to the column.
  if (byExpression) texts = forms::TokenTexts(attr);
  else toks.Read(attr, &d->vm);
  const short have = byExpression ? static_cast<short>(texts.size()) : toks.Count();
  for (short i = 0; i < count; i++) {
    std::string text;
    // Fills a short column to the number of shown levels. With 4 levels and 2 values, places 2 and
    // 3 get the default both in the matrix and in the factor; going upward means each write lands
    // directly after the last value.
    if (i < have) {
      text = byExpression ? texts[static_cast<size_t>(i)] : toks.Text(i);
    } else {
      text = DefaultValue(def);
      ReadRepairs repairs;
      SetOrAddATok(attr, i, text.data());
    }
    SetValueCell(grid, Cell{i, x}, static_cast<unsigned char>(GetAttributeStringValue(text.c_str(), nullptr)),
                 text);
  }
}

// Unlike the other two lists, the matrix is disposed and made anew at each read. Its size comes
// from the levels list and acount, and its column width from the headings, so both must be up to
// date before this runs.
void ReadMatrix(FactorWindowData* d, const LevelRows& rows) {
  DialogPtr dial = Dial(d->wind);
  if (d->values) LDispose(d->values);
  Rect box{};
  GetDItemRect(dial, fw_Matrix, &box);
  Point cell{kFactorRowHeight, kDefaultCellSize};
  // The headings' current width is used so that the values line up under them; the default set
  // above applies only when there is no heading list.
  if (d->attribs) GetListCellSize(d->attribs, &cell);
  d->values = NewTableList(dial, box, RowCount(d->levels), d->acount, cell.h, kFactorRowHeight, ValueListProc, false,
                           false);
  if (!d->values) return;
  InitListRecord(&d->valuesRec, d->values, nullptr);
  d->valuesRec.moveable = 0;
  d->valuesRec.search = 0;
  LDoDraw(false, d->values);
  if (!d->active) LActivate(false, d->values);
  dontUpdateValuesList = 0;
  ValueGrid grid{d->acount, std::vector<std::string>(static_cast<size_t>(RowCount(d->levels)) * d->acount)};
  for (short x = 0; x < d->acount; x++) {
    // In a compact factor a definition without `desc` ends the pass; that column and the ones
    // after it keep empty cells.
    if (!d->noncompact && !d->adef[x].desc) break;
    FillColumn(d, x, rows, &grid);
  }
  LSetAllCells(d->values, grid.cells);
  // A new list has no selection, so it is rebuilt from the other two. With rows 1 and 3 selected
  // in the levels and column 2 in the headings, cells (1,2) and (3,2) become selected.
  if (d->active) {
    const short col = SelectedColumn(d);
    if (col >= 0)
      for (short r = 0; r < RowCount(d->levels); r++) {
        // Set anew on each turn, because LGetSelect takes the cell by pointer; with false it tests
        // exactly that cell and does not search onward.
        Cell c{r, 0};
        if (LGetSelect(false, &c, d->levels)) LSetSelect(true, Cell{r, col}, d->values);
      }
  }
  LDoDraw(true, d->values);
  ScrollValuesList(d);
}

void CloseThis(WindowPtr wind) {
  WindowProcRec* procs = WindowProcs(wind);
  // Goes through the window's own close callback when it has one, so closing from idle time takes
  // the same route as any other close.
  if (procs && procs->CloseProc) procs->CloseProc(wind);
  else CloseFactorWindow(wind);
}

void Zoom(WindowPtr wind, short part, Point where) { FactorZoom(wind, part, where); }

// Items that depend on the selection: the edit button, the status pair
// and the factor-list button.
void ShowSelectionItems(FactorWindowData* d) {
  DialogPtr dial = Dial(d->wind);
  // These items act on exactly one matrix cell, so they need an active window, one selected row
  // and a selected column. Two selected rows turn them off again.
  const bool one = d->active && SelectedRowCount(d) == 1 && SelectedColumn(d) >= 0 && !d->fileSing;
  EnableDItem(dial, fw_Edit, one ? 1 : 0);
  for (short item : {fw_Status2, fw_Status, fw_StatusLabel}) VisDItem(dial, item, one ? 1 : 0);
  // The factor-list button depends on the level alone and needs no column.
  if (d->noncompact) EnableDItem(dial, fw_LevelFactors, SelectedRowCount(d) == 1 ? 1 : 0);
}

void SetEditItemTexts(const char* newText, const char* getText) {
  MenuHandle edit = GetMenuHandle(kEditMenu);
  if (!edit) return;
  // Both texts are Pascal strings: the first byte holds the length, and callers must include it.
  SetMenuItemText(edit, EditNewItem, reinterpret_cast<ConstStr255Param>(newText));
  SetMenuItemText(edit, EditImportItem, reinterpret_cast<ConstStr255Param>(getText));
}

void EnableIf(MenuHandle menu, short item, bool on) {
  if (on) EnableMenuItem(menu, item);
  else DisableMenuItem(menu, item);
}

// With no handle given, GetScrap only looks the type up. -102 is its "no such type" result; other
// results count as present.
bool ScrapHas(SInt32 type) { return GetScrap(nullptr, type, nullptr) != -102; }

void EnableEditItems(FactorWindowData* d, MenuHandle menu) {
  if (!menu) return;
  DialogPtr dial = Dial(d->wind);
  const short active = GetActiveInDialog(dial);
  const bool matrix = active == fw_MatrixFocus;
  const bool levelsActive = active == fw_Levels;
  const bool attribsActive = active == fw_Attribs;
  bool sel = false;
  // What counts as a selection follows the focus: the matrix needs both a row and a column, the
  // levels just rows, the headings just a column.
  if (matrix) sel = SelectedRowCount(d) > 0 && SelectedColumn(d) >= 0;
  else if (levelsActive) sel = SelectedRowCount(d) > 0;
  else if (attribsActive) sel = SelectedColumn(d) >= 0;
  const bool editable = !d->fileSing;
  unsigned char undoText[64] = {0};
  if (CanScriptUndo(dial, undoText)) {
    SetMenuItemText(menu, EditUndoItem, undoText);
    EnableMenuItem(menu, EditUndoItem);
  } else {
    DisableMenuItem(menu, EditUndoItem);
  }
  bool pasteable = false;
  // Text is pasted into selected cells, so the matrix needs a selection. The other two lists add a
  // whole item and need only scrap of their own type.
  if (matrix) pasteable = sel && ScrapHas(kTextScrap);
  else if (attribsActive) pasteable = ScrapHas(kAttribScrap);
  else if (levelsActive) pasteable = ScrapHas(kLevelScrap);
  EnableIf(menu, EditCutItem, editable && sel && !matrix);
  EnableIf(menu, EditCopyItem, sel);
  EnableIf(menu, EditPasteItem, editable && pasteable);
  // Clear in the matrix removes whole levels, as FactorEdit does there, so it is offered only for
  // a single factor, where a row is just one value.
  EnableIf(menu, EditClearItem, editable && sel && (d->single || !matrix));
  EnableIf(menu, EditDuplicateItem, editable && sel && levelsActive);
  DisableMenuItem(menu, EditSelectAll);
  EnableIf(menu, EditNewItem, editable);
  EnableIf(menu, EditImportItem, d->noncompact && levelsActive);
}

// Commits what is typed but not yet written: the name, or the weight.
void CommitPending(WindowPtr wind, short hit) {
  FactorWindowData* d = GetFactorWindowData(wind);
  // Callers with no dialog item pass 0, which commits a waiting name whatever has the focus. While
  // typing goes on in the name field itself, `hit` is fw_Name and the commit waits for the idle
  // pause. Callers fetch the record again afterwards.
  if (d && d->nameHasChanged && hit != fw_Name) ChangeFactorName(wind);
}

// The title and, with `textToo`, the name field. (The attributes window
// has a routine of this name of its own, so this one stays in this file.)
void UpdateWindowName(WindowPtr wind, short first, short textToo) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d) return;
  StandardUpdateWindowName(wind, d->ref, BuilderString(_str_LIST), first, textToo ? fw_Name : 0,
                           GlobalString(sc_EMPTY_STRING));
}

}  // namespace

FactorWindowData* GetFactorWindowData(WindowPtr wind) {
  // The pointer is looked up before the window is touched, so a null window, or one that has
  // already closed, gives nullptr without being read.
  if (!wind || std::find(openFactorWindows.begin(), openFactorWindows.end(), wind) == openFactorWindows.end())
    return nullptr;
  return reinterpret_cast<FactorWindowData*>(GetWRefCon(wind));
}


// Does nothing for an invalid entry or one that already has a factor window. Otherwise it builds
// the dialog, hides or moves items to suit the kind of factor, fills the record, reads the factor
// once and shows the window last. A failure on the way undoes what was made so far.
void OpenFactor(EntryRef* ref, HierRec*, SInt32) {
  if (!ref || !ValidRef(ref)) return;
  if (GetRefWindow(ref, kFactorWindowCode, 1)) return;
  const short isList = IsListFactor(ref);
  const short icon = GetListFactorType(ref);
  DialogPtr dial = OpenADialog(kFactorDialogID, 0);
  if (!dial) return;
  PortSwitch port(dial);
  // Taken before the stored display data is read in, so these are the dialog's own dimensions.
  // FactorZoom passes them on for each factor window.
  standard_height = static_cast<short>(WindHeight(dial));
  standard_width = static_cast<short>(WindWidth(dial));
  ReadInDisplayData(dial, ref, BuilderString(_str_FACTOR_DISPLAY_DATA), 0, 1);
  // The frame frees the record with DisposePtr at closing.
  auto* d = reinterpret_cast<FactorWindowData*>(NewPtrClear(sizeof(FactorWindowData)));
  if (!d) {
    CloseADialog(dial, -1);
    return;
  }
  SetWRefCon(dial, reinterpret_cast<intptr_t>(d));
  // Must come before the first read, since RereadFactorData gets its record through this list and
  // returns 0 for a window that is not in it.
  openFactorWindows.push_back(dial);
  if (isList) {
    Hide(dial, fw_EntryNote2);
    Hide(dial, fw_EntryNote);
  }
  if (icon == kSingleFactorKindIcon) {
    Hide(dial, fw_AttribLabel);
    Hide(dial, fw_NewAttrib);
    Rect five{}, nineteen{};
    GetDItemRect(dial, fw_Attribs, &five);
    GetDItemRect(dial, fw_NewLevel, &nineteen);
    // The distance that brings the level items up into the place of the hidden headings. With the
    // headings at 60 and the button at 100 it is -40, and each item moves by that amount.
    const short delta = static_cast<short>(five.top - nineteen.top);
    for (short item : {fw_NewLevel, fw_LevelLabel, fw_WeightLabel}) OffsetDItem(dial, item, 0, delta, 0);
    for (short item : {fw_Matrix, fw_MatrixFocus, fw_Levels, fw_LevelBar}) OffsetDItem(dial, item, 0, delta, -1);
    Hide(dial, fw_Attribs);
    Hide(dial, fw_AttribBar);
  } else if (icon == kFileFactorKindIcon) {
    for (short item : {fw_SingleNote, fw_NewLevel, fw_Edit, fw_NewAttrib}) Hide(dial, item);
  } else if (icon == kListFactorKindIcon) {
    Hide(dial, fw_SingleNote);
  } else {
    for (short item : {fw_SingleNote, fw_ListNote, fw_WeightLabel}) Hide(dial, item);
  }
  if (icon != kSingleFactorKindIcon) Hide(dial, fw_SingleType);
  Hide(dial, fw_NewAttribHidden);

  d->rec.verify = 42;
  d->rec.text = reinterpret_cast<Handle>(GetDialogTextEditHandle(dial));
  d->rec.closeWithConfig = 1;
  d->rec.autoEdit = 1;
  d->rec.hasLists = 1;
  d->rec.noAutoList = 1;
  d->rec.EventProc = FactorEvent;
  d->rec.ActivateProc = FactorActivate;
  d->rec.EditProc = FactorEdit;
  d->rec.CloseProc = CloseFactorWindow;
  d->rec.NeedTimeProc = FactorBackground;
  d->rec.ZoomProc = Zoom;
  // The resource type fills the upper 16 bits and the icon number the lower 16. The cast to UInt16
  // keeps a negative number from spreading its sign into the upper half.
  d->rec.icon = (static_cast<SInt32>(ApplicationResource) << 16) | static_cast<UInt16>(icon);
  d->ref = ref;
  d->wind = dial;
  // Holds only until a levels attribute is found; ReadLevelsAndWeights then replaces it with the
  // order stored there.
  d->levelAccessOrder = 1;
  d->noncompact = isList ? 0 : 1;
  d->single = icon == kSingleFactorKindIcon ? 1 : 0;
  d->fileSing = icon == kFileFactorKindIcon ? 1 : 0;
  d->icon = icon;
  d->weightRow = -1;
  // Matches the name just before the first read, so that read does not take it for a rename made
  // elsewhere.
  nstrcpy(d->oldName, tree::NameOf(ref).c_str(), sizeof d->oldName);
  UpdateWindowName(dial, 1, 1);
  if (!RereadFactorData(dial, 0)) {
    // Takes the window out of the list first, then frees just what the failed read may have made;
    // wholeList does not exist yet. Each linked list leaves the dialog before it is disposed, and
    // the reference constant is cleared before the dialog closes, so nothing can reach the freed
    // record.
    std::erase(openFactorWindows, dial);
    if (d->levels) {
      RemoveListLink(d->levels);
      LDispose(d->levels);
    }
    if (d->attribs) {
      RemoveListLink(d->attribs);
      LDispose(d->attribs);
    }
    if (d->values) LDispose(d->values);
    FreeVersionMarkers(d->vm);
    if (d->adef) Free(d->adef);
    DisposePtr(reinterpret_cast<Ptr>(d));
    SetWRefCon(dial, 0);
    CloseADialog(dial, -1);
    return;
  }
  // An empty handle linked in the dialog like a list, so that the matrix can hold the focus. The
  // link cannot name d->values, because ReadMatrix disposes that list at each read.
  d->wholeList = NewHandle(0);
  LinkListInDialog(dial, fw_MatrixFocus, reinterpret_cast<ListHandle>(d->wholeList));
  SetDialogDefaultItem(dial, fw_Edit);
  SetActiveInDialog(dial, fw_Name);
  SetDItemProc(dial, fw_Stuff, DrawFactorStuff);
  SetDItemProc(dial, fw_Matrix, DrawLevelAttribMatrix);
  if (!d->single) SetDItemProc(dial, fw_ColumnMarks, DrawColumnMarks);
  SetDItemProc(dial, fw_Status, DrawFactorStatus);
  for (short item : {fw_Weight, fw_WeightFrame, fw_Status, fw_Status2, fw_StatusLabel}) Hide(dial, item);
  if (isList) Hide(dial, fw_LevelFactors);
  else EnableDItem(dial, fw_LevelFactors, 0);
  ResizeFactorWindow(dial, 1);
  d->active = 0;
  // Comes last, when the lists, drawing procedures and item positions are all in place.
  CommonOpenWindow(dial, ref, kFactorWindowCode, co_UntrashRef);
}

// Reads the whole factor again into the record and the lists. Returns 0 when the window has no
// record or the entry is no longer valid, which OpenFactor takes as a failed opening, and 1
// otherwise.
short RereadFactorData(WindowPtr wind, short draw) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d) return 0;
  // A weight being edited in place belongs to a row that is about to be replaced, so the edit ends
  // before the lists change.
  if (d->portEdit) EndFactorPortEdit(wind, 0);
  if (!ValidRef(d->ref)) return 0;
  DoWatchCursor();
  PortSwitch port(wind);
  const std::string name = tree::NameOf(d->ref);
  // Differs when the factor was renamed outside this window; the title and the name field then
  // follow.
  if (name != d->oldName) {
    UpdateWindowName(wind, 0, 1);
    nstrcpy(d->oldName, name.c_str(), sizeof d->oldName);
  }
  // The old markers go first, and the reads below gather a new set that describes what is now
  // shown.
  FreeVersionMarkers(d->vm);
  d->vm = nullptr;
  if (draw) BeginWindowRedraw(&wind->portRect, 1);
  // Raised while the lists may disagree in size. ReadMatrix lowers it once the new matrix exists
  // but returns earlier if none can be made, so it is cleared again below.
  dontUpdateValuesList = 1;
  if (d->adef) Free(d->adef);
  d->adef = nullptr;
  d->acount = 0;
  d->adef = ReadDefinedAttribsList(d->ref, BuilderString(_str_FACTOR_ATTRIBS), &d->acount, &d->vm);
  if (!d->adef) d->acount = 0;
  LevelRows rows;
  // The order matters: the levels fix the number of rows and the headings fix the column width,
  // and ReadMatrix uses both.
  ReadLevelsAndWeights(d, &rows);
  ReadAttributes(d);
  ReadMatrix(d, rows);
  dontUpdateValuesList = 0;
  if (d->levelCount > shownLevelsLimit) TooManyLevels(d);
  if (draw) {
    DrawDialog(Dial(wind));
    EndWindowRedraw(0);
  }
  if (d->active) {
    TurnOffFactorMenus();
    TurnOnFactorMenus(d);
  }
  // The factor's own marker is added last, after the attributes that the read may have created in
  // it.
  DoAppendOneVersion(&d->vm, d->ref);
  MentovaInitCursor();
  return 1;
}

short CloseFactorWindow(WindowPtr wind) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d) return 1;
  // Ends a weight edit, commits a waiting name and takes down the menus while the record and lists
  // still exist. The record is fetched again because those steps may close the window.
  FactorActivate(wind, 0);
  if (!(d = GetFactorWindowData(wind))) return 1;
  // The entry may already be gone when idle time closes the window. The layout and column width
  // are then not written, but the lists are still released.
  const bool valid = ValidRef(d->ref);
  if (valid) WriteOutDisplayData(wind, d->ref, BuilderString(_str_FACTOR_DISPLAY_DATA), 0, 1);
  if (d->levels) {
    RemoveListLink(d->levels);
    LDispose(d->levels);
    d->levels = nullptr;
  }
  if (d->attribs) {
    Point size{};
    GetListCellSize(d->attribs, &size);
    // Written only where the stored text differs, so closing an untouched
    // factor changes nothing.
    const std::string width = forms::NumberText(size.h);
    EntryRef* stored = valid && !d->single ? tree::ExistingDataAttrib(d->ref, "CellSize") : nullptr;
    if (valid && !d->single && (!stored || tree::FirstToken(stored) != width)) {
      if (EntryRef* cs = LocateOrCreateDataAttrib(d->ref, "CellSize")) {
        std::string n = width;
        SetOrAddATok(cs, 0, n.data());
      }
    }
    RemoveListLink(d->attribs);
    LDispose(d->attribs);
    d->attribs = nullptr;
  }
  if (d->wholeList) {
    RemoveListLink(reinterpret_cast<ListHandle>(d->wholeList));
    // This was made with NewHandle and only linked as a list, so it is released as a plain handle
    // and not with LDispose.
    DisposeHandle(d->wholeList);
    d->wholeList = nullptr;
  }
  FreeVersionMarkers(d->vm);
  d->vm = nullptr;
  if (d->values) LDispose(d->values);
  d->values = nullptr;
  if (d->adef) Free(d->adef);
  d->adef = nullptr;
  // Out of the list before the common close runs, so a callback arriving during it finds no record
  // and returns at once.
  std::erase(openFactorWindows, wind);
  CommonCloseWindow(wind, d->ref, cc_TrashRef | cc_FreeData);
  return 1;
}

void FactorActivate(WindowPtr wind, short active) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d) return;
  // The weight and the name are settled before the test for an unchanged state, so a repeated call
  // with the same state still commits them.
  if (d->portEdit) EndFactorPortEdit(wind, 1);
  CommitPending(wind, 0);
  if (!(d = GetFactorWindowData(wind))) return;
  if ((active ? 1 : 0) == d->active) return;
  d->active = active ? 1 : 0;
  PortSwitch port(wind);
  if (active) {
    TurnOnFactorMenus(d);
    const short row = FirstSelectedRow(d), col = SelectedColumn(d);
    // Only the cell in the first selected row is selected again here, even when several levels are
    // selected.
    if (row >= 0 && col >= 0 && d->values) LSetSelect(true, Cell{row, col}, d->values);
  } else {
    TurnOffFactorMenus();
  }
  if (d->values) LActivate(active ? true : false, d->values);
  ActivateDialog(wind, active);
  ShowSelectionItems(d);
  DrawGrowIcon(wind);
  if (!active && (CanScriptUndo(Dial(wind), nullptr) || CanTextUndo(Dial(wind), nullptr))) ForgetOldUndo();
}

// Runs at idle time: closes the window when its entry is gone or in the trash, commits a name
// after a pause in typing, and reads again when the markers no longer match. Nothing is done while
// script reading is suspended.
void FactorBackground(WindowPtr wind) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d || ScriptReadSuspended) return;
  if (!ObjectStillHere(d->ref)) {
    CloseThis(wind);
    return;
  }
  // nameHasChanged holds the second of the last keystroke, with 0 for nothing waiting. With a
  // nameChangePause of 2, a key typed at second 100 is committed from second 106 on.
  if (d->nameHasChanged && ClockSeconds() - d->nameHasChanged >= static_cast<UInt32>(options.nameChangePause + 4))
    ChangeFactorName(wind);
  if (!(d = GetFactorWindowData(wind))) return;
  if (!SameVersions(d->vm)) {
    // Going to the trash also changes a version, so it is looked for only after a mismatch, and
    // before the reread, which would otherwise refill a window that should close.
    EntryRef* trash = LocateAttrib(d->ref, BuilderString(_str_IN_TRASH));
    if (trash && FlagTokenSet(tree::FirstToken(trash).c_str())) {
      CloseThis(wind);
      return;
    }
    PortSwitch port(wind);
    RereadFactorData(wind, 1);
  }
}

// Handles keys and clicks in three stages: an open weight edit first, then the matrix's own arrow
// keys, then the item that SuperKeyFilter reports. Every path returns 1.
short FactorEvent(WindowPtr wind, EventRecord* event) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d) return 1;
  DialogPtr dial = Dial(wind);
  const char key = static_cast<char>(event->message & charCodeMask);
  const bool keyEvent = event->what == keyDown || event->what == autoKey;
  if (d->portEdit) {
    if (event->what == mouseDown) {
      Point where = event->where;
      PortSwitch port(wind);
      GlobalToLocal(&where);
      Rect box{};
      GetDItemRect(dial, fw_Weight, &box);
      if (!PtInRect(where, &box)) EndFactorPortEdit(wind, 1);
    } else if (keyEvent && (key == 13 || key == 3 || key == 9)) {
      EndFactorPortEdit(wind, 1);
      return 1;
    }
  }
  const short active = GetActiveInDialog(dial);
  const bool command = (event->modifiers & cmdKey) != 0;
  // Codes 28 to 31 are the left, right, up and down arrows. The matrix has no selection of its own
  // to move, so up and down go to the levels list and left and right to the headings.
  if (keyEvent && !command && key >= 28 && key <= 31 && active == fw_MatrixFocus) {
    if (key == 30 || key == 31) DoListArrow(wind, fw_Levels, key, event->modifiers);
    else DoListArrow(wind, fw_Attribs, key, 0);
    // An arrow moves only one of the two lists. If the other has nothing selected, a right or down
    // arrow is sent to it, so that row and column together name a cell.
    if (SelectedColumn(d) < 0) DoListArrow(wind, fw_Attribs, 29, 0);
    if (SelectedRowCount(d) == 0) DoListArrow(wind, fw_Levels, 31, 0);
    ShowSelectionItems(d);
    ScrollValuesList(d);
    return 1;
  }
  if (keyEvent && command && key == 29 && (active == fw_Levels || active == fw_MatrixFocus)) {
    CheckForFactorPortEdit(wind, d, event, 0, active == fw_Levels ? 1 : 0);
    return 1;
  }
  if (keyEvent && command && key == 31 && active == fw_MatrixFocus) {
    if (!d->fileSing) DoSelectedValue(wind);
    return 1;
  }
  short item = 0;
  // The filter has dealt with the event itself, or it hit no item. It may still have changed a
  // selection, so the matrix position and the dependent items are brought up to date.
  if (!SuperKeyFilter(wind, event, &item) || item == 0) {
    if ((d = GetFactorWindowData(wind))) {
      ScrollValuesList(d);
      ShowSelectionItems(d);
    }
    return 1;
  }
  CommitPending(wind, item);
  if (!(d = GetFactorWindowData(wind))) return 1;
  // Set by cases that need no scrolling and redrawing at the end, such as opening the selected
  // value.
  bool consumed = false;
  Point local = event->where;
  {
    PortSwitch port(wind);
    GlobalToLocal(&local);
  }
  switch (item) {
    case fw_Edit:
      if (!d->fileSing) DoSelectedValue(wind);
      consumed = true;
      break;
    // Each change sets the time again, so the pause counted by FactorBackground starts over while
    // typing goes on.
    case fw_Name: d->nameHasChanged = ClockSeconds(); break;
    case fw_Attribs:
      if (d->attribsRec.hitFlag & kListHitOpened) {
        d->attribsRec.hitFlag = 0;
        if (!d->single) {
          StartScriptUndoable(dial, "Type Change");
          ChangeSelectedAttribute(wind);
          EndScriptUndoable();
        }
      }
      d->attribsRec.hitFlag = 0;
      break;
    case fw_Levels: {
      const short flag = d->levelsRec.hitFlag;
      // The flag is copied and cleared before anything acts on it, so a drag or double-click is
      // handled once. A move is tested before an open.
      d->levelsRec.hitFlag = 0;
      if (flag & kListHitMoved) {
        StartScriptUndoable(dial, "Move");
        RearrangeLevels(wind, d->levelsRec.itemMoved, d->levelsRec.toBefore);
        EndScriptUndoable();
      } else if (flag & kListHitOpened) {
        // When DoSelectedLevel returns 0 the function leaves at once, without the redraw at the
        // end.
        if (!d->fileSing && !d->single && SelectedRowCount(d) == 1 && !DoSelectedLevel(wind)) return 1;
      } else if (event->what == mouseDown) {
        CheckForFactorPortEdit(wind, d, event, 1, 1);
      }
      break;
    }
    case fw_Access:
      StartScriptUndoable(dial, "AccessType");
      DoLevelPopUpMenu(wind);
      EndScriptUndoable();
      break;
    case fw_Matrix:
      if (DoMatrixClick(d, local, event->modifiers)) consumed = true;
      break;
    case fw_LevelBar:
      // The scroll bar belongs to the list, so a click on its item is passed to the list in window
      // coordinates.
      if (d->levels) LClick(local, event->modifiers, d->levels);
      break;
    case fw_AttribBar:
      if (d->attribs) LClick(local, event->modifiers, d->attribs);
      break;
    case fw_NewLevel: CreateNewFactorLevel(wind, 1); break;
    case fw_NewAttribHidden:
    case fw_NewAttrib: AddFactorAttribute(wind, 1); break;
    case fw_Status:
    case fw_Status2:
      if (DoStatusMenuChange(wind, local, item) && !d->fileSing) DoSelectedValue(wind);
      break;
    case fw_ColumnMarks:
      if (!d->single) ClickInColumnMarks(wind, local);
      break;
    case fw_LevelFactors: OpenFactorListForLevel(wind); break;
    case fw_SingleType: {
      Rect box{};
      GetDItemRect(dial, fw_SingleType, &box);
      // Starts as the item's full box and goes to DrawSingleFieldType by pointer; the hit test
      // uses the rectangle as that call leaves it. The name hides the outer `active`, which holds
      // the focus item.
      Rect active = box;
      DrawSingleFieldType(&active, wind, -1);
      if (PtInRect(local, &active)) {
        StartScriptUndoable(dial, "Type Change");
        ChangeSelectedAttribute(wind);
        EndScriptUndoable();
      }
      break;
    }
    default: break;
  }
  // The action above may have closed the window, so the record is fetched again before the final
  // update.
  if (consumed || !(d = GetFactorWindowData(wind))) return 1;
  PortSwitch port(wind);
  ScrollValuesList(d);
  DrawLevelAttribMatrix(dial, 0);
  ShowSelectionItems(d);
  return 1;
}

void FactorEdit(WindowPtr wind, short code, intptr_t menu) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d) return;
  DialogPtr dial = Dial(wind);
  const short active = GetActiveInDialog(dial);
  const bool attribs = active == fw_Attribs;
  const bool matrix = active == fw_MatrixFocus;
  // The matrix counts as levels too, so Clear there removes whole levels. Commands that treat
  // cells differently, such as Copy and Paste, must test `matrix` first.
  const bool levels = active == fw_Levels || matrix;
  auto clearLevels = [&] {
    StartScriptUndoable(dial, "Clear");
    DeleteSelectedLevel(wind);
    EndScriptUndoable();
  };
  auto clearAttrib = [&] {
    StartScriptUndoable(dial, "Clear");
    DeleteSelectedAttribute(wind);
    EndScriptUndoable();
  };
  switch (code) {
    case edit_Cut:
      if (d->fileSing) break;
      // The scrap is emptied before the copy adds to it, so nothing from an earlier copy is left
      // beside the new item.
      BuilderZeroScrap();
      if (attribs) {
        CopySelectedAttribute(wind);
        clearAttrib();
      } else if (levels) {
        CopySelectedLevel(wind);
        clearLevels();
      }
      break;
    case edit_Clear:
      if (d->fileSing) break;
      if (attribs) clearAttrib();
      else if (levels) clearLevels();
      break;
    case edit_Copy:
      if (matrix) {
        CopySelectedValues(wind);
      } else if (attribs) {
        BuilderZeroScrap();
        CopySelectedAttribute(wind);
      } else if (levels) {
        BuilderZeroScrap();
        if (d->noncompact) CopySelectedLevel(wind);
      }
      break;
    case edit_Paste:
      if (d->fileSing) break;
      if (matrix) {
        StartScriptUndoable(dial, "Paste");
        PasteValues(wind);
        EndScriptUndoable();
      } else if (attribs) {
        AddFactorAttribute(wind, -1);
      } else if (levels && d->noncompact) {
        CreateNewFactorLevel(wind, -1);
      }
      break;
    case edit_Duplicate:
      if (d->fileSing || matrix) break;
      if (attribs) {
        // Duplicating is a copy followed by a paste through the scrap, so it replaces what the
        // scrap held. The -1 passed to the add functions is the same value Paste uses; 1 is the
        // one for New.
        BuilderZeroScrap();
        CopySelectedAttribute(wind);
        AddFactorAttribute(wind, -1);
      } else if (levels && d->noncompact) {
        BuilderZeroScrap();
        CopySelectedLevel(wind);
        CreateNewFactorLevel(wind, -1);
      }
      break;
    case edit_New:
      if (d->fileSing) break;
      if (attribs) AddFactorAttribute(wind, 1);
      else CreateNewFactorLevel(wind, 1);
      break;
    case edit_Import:
      if (!d->fileSing) CreateNewFactorLevel(wind, 0);
      break;
    case edit_Undo: DoScriptUndo(dial); break;
    case edit_Changed:
      if (active == fw_Name) d->nameHasChanged = ClockSeconds();
      break;
    // `menu` holds a menu handle for this code only; the other cases leave it alone.
    case edit_EnableItems: EnableEditItems(d, reinterpret_cast<MenuHandle>(menu)); break;
    default: break;
  }
}

// The Build menu hook. It returns 0 when the front window is not a factor window and 1 otherwise,
// and it settles a weight edit and a waiting name before the items are set.
short HandleFactorWindowMenus(short) {
  WindowPtr wind = FrontWindow();
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d) return 0;
  if (d->portEdit) EndFactorPortEdit(wind, 1);
  CommitPending(wind, 0);
  if ((d = GetFactorWindowData(wind))) CheckFactorMenuEnables(d, GetMenuHandle(kEditMenu));
  return 1;
}

void TurnOnFactorMenus(FactorWindowData* data) {
  CheckFactorMenuEnables(data, GetMenuHandle(kEditMenu));
  BuilderMenuItemHandler = HandleFactorWindowMenus;
}

void TurnOffFactorMenus() {
  if (MenuHandle build = GetMenuHandle(kBuildMenuID))
    while (CountMenuItems(build) > 10) DeleteMenuItem(build, CountMenuItems(build));
  // The hook is cleared only if it is still this window's own; another window may have put in its
  // handler since.
  if (BuilderMenuItemHandler == HandleFactorWindowMenus) BuilderMenuItemHandler = nullptr;
  // The result is a Pascal string, copied together with its length byte: a length of 8 copies 9
  // bytes.
  std::string newText(reinterpret_cast<const char*>(BuildNewOrGetMenuItem(1, BuilderString(_str_OBJECT))),
                      1 + BuildNewOrGetMenuItem(1, BuilderString(_str_OBJECT))[0]);
  std::string getText(reinterpret_cast<const char*>(BuildNewOrGetMenuItem(0, BuilderString(_str_OBJECT))),
                      1 + BuildNewOrGetMenuItem(0, BuilderString(_str_OBJECT))[0]);
  SetEditItemTexts(newText.c_str(), getText.c_str());
}

void CheckFactorMenuEnables(FactorWindowData* data, MenuHandle) {
  // An inactive factor window must not change the menus, which then belong to whatever is in
  // front.
  if (!data || !data->active) return;
  DialogPtr dial = Dial(data->wind);
  const bool attribs = GetActiveInDialog(dial) == fw_Attribs;
  std::string newText, getText;
  if (attribs || data->noncompact == 0) {
    const char* word = attribs ? "Field" : BuilderString(_str_LEVEL);
    StringPtr n = BuildNewOrGetMenuItem(1, word);
    newText.assign(reinterpret_cast<const char*>(n), 1 + n[0]);
    StringPtr g = BuildNewOrGetMenuItem(0, word);
    getText.assign(reinterpret_cast<const char*>(g), 1 + g[0]);
  } else {
    // The \x08 is the Pascal length of the eight letters that follow, so a change of wording needs
    // a new count.
    newText = std::string("\x08") + "New Item";
    getText = std::string("\x08") + "Get Item";
  }
  SetEditItemTexts(newText.c_str(), getText.c_str());
  ShowSelectionItems(data);
  if (IsShownDItem(dial, fw_Status)) InvalDItem(dial, fw_Status);
}

void FactorZoom(WindowPtr wind, short part, Point where) {
  if (!GetFactorWindowData(wind)) return;
  // Growing and zooming share this route. The 0 given to ResizeFactorWindow marks a later change
  // of size, where OpenFactor passes 1 for the first layout.
  factor_window::GrowOrZoom(wind, part, where, standard_height, standard_width,
                            [](WindowPtr w) { ResizeFactorWindow(w, 0); });
}

void ChangeFactorName(WindowPtr wind) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d) return;
  // Cleared before the rename is tried, so idle time does not repeat the attempt, even when the
  // new name is refused.
  d->nameHasChanged = 0;
  char buffer[256];
  char oldName[256];
  nstrcpy(oldName, tree::NameOf(d->ref).c_str(), sizeof oldName);
  StartScriptUndoable(Dial(wind), "Rename");
  const short renamed = GeneralChangeFactorName(Dial(wind), buffer, oldName, fw_Name, d->ref);
  if (renamed) EndScriptUndoable();
  else CancelScriptUndoable();
  if (!renamed || !(d = GetFactorWindowData(wind))) return;
  // Only the title is renewed; the name field already holds what was typed.
  UpdateWindowName(wind, 0, 0);
  // Stored so that the next read does not mistake this rename for one made elsewhere.
  nstrcpy(d->oldName, tree::NameOf(d->ref).c_str(), sizeof d->oldName);
}
