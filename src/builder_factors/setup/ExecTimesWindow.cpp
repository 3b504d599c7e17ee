// The execution-times window: its rows read from the time entries, their
// log entries and the subject-information items; the mapping of rows to
// token positions; the drags that reschedule a name; drawing, sizing, idle
// and closing.
#include "builder_factors/setup/ExecTimesWindow.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "builder_factors/forms/FormTokens.h"
#include "builder_factors/setup/DataFileDialog.h"
#include "builder_factors/setup/SubjectInfoEntries.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "platform/controls/Control.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/port/TextTypes.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/text/PascalStrings.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/values/TokenRead.h"
#include "shell/menus/WindowsMenu.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/drawing/DrawingHelpers.h"
#include "toolkit/drawing/WindowRedraw.h"

using namespace forms;

WindowPtr execTimes = nullptr;
WindowProcRec execProcs;
ListHandle execList = nullptr;
ListDialogItemStruct execListRec;
// Versions of the entries read last. ExecBackground compares them with the script to learn when
// the rows are out of date.
VersionMarker* execVm = nullptr;
// One record for each list row, in the same order, so a row number serves as an index here.
ZYMList execLines = nullptr;
ZYMList execSections = nullptr;

namespace {

constexpr short kRowHeight = 12;
constexpr short kListItem = 1;
// How many elements of `sections` are read. The "Never:" section is added after them, so a
// complete read holds eleven sections, with "Never:" at index 10.
constexpr short kSectionCount = 10;
constexpr const char* kDisplayData = "ExecTimesDisplayData";

// Null for a row outside the list, including when nothing has been read yet, so callers can pass
// any row number.
ExecLineRec* Line(short row) {
  return execLines && row >= 0 && row < execLines->count ? static_cast<ExecLineRec*>(GetFromList(execLines, row))
                                                         : nullptr;
}
ExecSecRec* Section(short seg) {
  return execSections && seg >= 0 && seg < execSections->count
             ? static_cast<ExecSecRec*>(GetFromList(execSections, seg))
             : nullptr;
}
short RowCount() { return execLines ? execLines->count : 0; }
// The last section is "Never:".
short NeverSection() { return execSections ? static_cast<short>(execSections->count - 1) : -1; }

std::string NameOf(EntryRef* ref) {
  char name[256] = "";
  if (ref && ValidRef(ref)) GetEntryName(name, ref);
  return name;
}

void AddLine(short type, const std::string& text, const std::string& name) {
  // Rows take their number from the order of these calls. `text` is a Pascal string for drawing,
  // and `name` is the plain token text that a drag writes to a list.
  ExecLineRec line{};
  line.type = type;
  StringToPString(text.substr(0, 255).c_str(), line.text);
  std::snprintf(line.name, sizeof line.name, "%s", name.c_str());
  AddToZYMList(execLines, &line, 0);
}

std::string Formatted(const char* format, const std::string& name) {
  char text[320];
  std::snprintf(text, sizeof text, format, name.c_str());
  return text;
}

// Returns a pointer into the vector, so the vector must not grow while the pointer is in use;
// ReadExecTimes fills it completely before any section is read.
ChecklistItem* FindCheck(std::vector<ChecklistItem>& checks, EntryRef* ref) {
  if (!ref) return nullptr;
  for (ChecklistItem& c : checks)
    if (SameRefs(c.ref, ref)) return &c;
  return nullptr;
}

// Balanced by TrashRef in FreeSectionRefs, which releases the references stored in the sections.
void Hold(EntryRef* ref) {
  if (ref) UntrashRef(ref);
}

// The rows of a time list's tokens, its log block taken from the first
// token naming the time's log entry that exists and lists something. A log
// entry listing nothing is taken out of the time list.
void ReadSection(short seg, ExecSecRec* sec, std::vector<ChecklistItem>& checks) {
  EntryRef* time = Entry(sections[seg].entry);
  // Without a time entry the section is just its heading and sec->ref stays null, a case
  // ExecBackground looks for separately.
  if (!time) return;
  sec->ref = time;
  Hold(time);
  CountTokensWithVersions(time, &execVm);
  const std::string logName = std::string("Log") + sections[seg].entry;
  bool logTaken = false;
  // The position is not advanced by the loop header, because removing a token brings the next one
  // to the same position.
  for (short pos = 0; pos < TokenCount(time);) {
    const std::string token = TokenText(time, pos);
    EntryRef* named = Entry(token.c_str());
    EntryRef* log = !logTaken && stricmp_2(token.c_str(), logName.c_str()) == 0 ? named : nullptr;
    if (log) {
      CountTokensWithVersions(log, &execVm);
      const std::vector<std::string> logged = TokenTexts(log);
      if (logged.empty()) {
        const short before = TokenCount(time);
        KillATok(time, pos, 0);
        // The count shows whether the token really went; if so, the same position is read again.
        if (TokenCount(time) < before) continue;
        // A token that cannot be removed keeps its row.
        AddLine(exec_Execute, Formatted("Execute %s", token), token);
        ++pos;
        continue;
      }
      // The log block has one row for each logged item but stands for a single token of the time
      // list. With the heading at row 10 and the tokens A, the log entry and B, two logged items
      // give A at 11, the log at 12 and 13, and B at 14; logStart is 12 and logEnd 14.
      sec->logStart = RowCount();
      for (const std::string& item : logged) {
        // An item found here is marked, so it gets no "Log" row under "Never:".
        if (ChecklistItem* c = FindCheck(checks, Entry(item.c_str()))) c->logFound = 1;
        AddLine(exec_Log, Formatted("Log %s", item), item);
      }
      sec->logEnd = RowCount();
      sec->logRef = log;
      Hold(log);
      logTaken = true;
    } else if (ChecklistItem* c = FindCheck(checks, named)) {
      c->promptFound = 1;
      AddLine(exec_Prompt, c->calculated ? std::string(c->string) : Formatted("Prompt %s", token), token);
    } else {
      // Also a name that no entry has: each token keeps its row, so rows and
      // positions stay parallel.
      AddLine(exec_Execute, Formatted("Execute %s", token), token);
    }
    ++pos;
  }
}

void RedrawAll(WindowPtr wind) {
  PortSwitch port(wind);
  BeginWindowRedraw(&wind->portRect, 0);
  DrawDialog(GetDialogFromWindow(wind));
  EndWindowRedraw(1);
}

// Token position of row `item` within its section's time or log list.
short PositionIn(const ExecSecRec* sec, short item, bool inLog) {
  // With the heading at 10, a log block in rows 12 and 13 and B in row 14: row 13 is position 1 in
  // the log, row 11 is position 0 in the time list, and row 14 gives 14 - 10 + 12 - 14 = 2, the
  // two log rows counting as one token.
  if (inLog) return static_cast<short>(item - sec->logStart);
  if (!sec->logRef || item <= sec->logStart) return static_cast<short>(item - sec->start - 1);
  return static_cast<short>(item - sec->start + sec->logStart - sec->logEnd);
}

void Refuse() {
  MsgPrint(BuilderString(_SB_ERROR), 0, BuilderString(_msg_ALL_LOG_TOGETHER), ALLOW_OK | OK_DEFAULT, LogFP);
}

// Inserts `name` at `pos` where the list's values really come from.
void DeepInsert(EntryRef* list, short pos, const std::string& name) {
  // AddATok takes writable text, hence the copy. A position at or past the end becomes -1, which
  // appends.
  std::string copy = name;
  AddATok(list, pos >= TokenCount(list) ? static_cast<SInt16>(-1) : pos, 1, copy.data());
}

}  // namespace

short SameRefs(EntryRef* a, EntryRef* b) {
  if (!a || !b) return 0;
  if (a == b) return 1;
  // Different pointers can stand for the same entry, so names are compared without regard to case.
  // Two entries without a readable name are not taken as equal.
  const std::string one = NameOf(a), two = NameOf(b);
  return !one.empty() && stricmp_2(one.c_str(), two.c_str()) == 0 ? 1 : 0;
}

void FreeSectionRefs() {
  if (!execSections) return;
  for (short i = 0; i < execSections->count; ++i) {
    ExecSecRec* sec = Section(i);
    if (sec->ref) TrashRef(sec->ref);
    if (sec->logRef) TrashRef(sec->logRef);
  }
  // Emptying the list along with the references keeps a second call from releasing them twice. The
  // list itself stays allocated for the next read.
  ZeroList(execSections);
}

void ReadExecTimes() {
  EntryRef* subject = LocateGetSubjNum(0, 0);
  // This can create the entry, so it runs before any versions are recorded.
  EntryRef* dataFile = GetAutoDataFileEntry();
  if (execLines) ZeroList(execLines);
  else execLines = InitZYMList(sizeof(ExecLineRec), structure, 64);
  if (execSections) FreeSectionRefs();
  else execSections = InitZYMList(sizeof(ExecSecRec), structure, 16);
  // The markers are rebuilt from nothing on each read, since the set of entries being watched can
  // change.
  FreeVersionMarkers(execVm);
  execVm = nullptr;
  if (!execLines || !execSections) return;

  std::vector<ChecklistItem> checks;
  short count = 0;
  EntryRef* definitions = LocateDataEntry("SubjectInfo");
  AttribItemDef* defs = definitions ? ReadDefinedAttribsList(definitions, nullptr, &count, &execVm) : nullptr;
  // With no definitions read, the entry itself is still marked, so that a later change to it
  // causes a new read.
  if (definitions && !defs) DoAppendOneVersion(&execVm, definitions);
  for (short i = 0; i < count; ++i)
    if (EntryRef* item = Entry(defs[i].name)) checks.push_back(ChecklistItem{item, 0, 0, 0, ""});
  if (defs) Free(reinterpret_cast<Ptr>(defs));
  for (auto [ref, text] : {std::pair{subject, "Assign Group and Calculate Numbers"},
                           std::pair{dataFile, "Calculate Data File Name"}}) {
    if (!ref) continue;
    ChecklistItem c{ref, 1, 0, 1, ""};
    std::snprintf(c.string, sizeof c.string, "%s", text);
    checks.push_back(c);
  }

  for (short seg = 0; seg < kSectionCount; ++seg) {
    ExecSecRec sec{};
    sec.start = RowCount();
    // Placeholder bounds for a section without a log block. Whether there is one is told by logRef
    // and not by these values.
    sec.logStart = sec.start;
    sec.logEnd = static_cast<short>(sec.start + 1);
    AddLine(exec_Separator, sections[seg].prompt, "");
    ReadSection(seg, &sec, checks);
    // One past the last row, which is also the row of the next section's heading.
    sec.end = RowCount();
    AddToZYMList(execSections, &sec, 0);
  }
  ExecSecRec never{};
  never.start = RowCount();
  never.logStart = never.start;
  never.logEnd = static_cast<short>(never.start + 1);
  AddLine(exec_Separator, "Never:", "");
  // Whatever no section claimed is listed here. Prompt and log are tested separately, so one item
  // can give two rows.
  for (const ChecklistItem& c : checks) {
    const std::string name = NameOf(c.ref);
    if (!c.promptFound) AddLine(exec_Prompt, c.calculated ? std::string(c.string) : Formatted("Prompt %s", name), name);
    if (!c.logFound) AddLine(exec_Log, Formatted("Log %s", name), name);
  }
  never.end = RowCount();
  AddToZYMList(execSections, &never, 0);

  // The rows and sections are complete by now; only the visible list is skipped when there is
  // none.
  if (!execList) return;
  const short rows = RowCount();
  // Drawing is switched off while the rows are replaced and switched on again at the end.
  LDoDraw(false, execList);
  SetListSize(execList, rows, 1);
  for (short r = 0; r < rows; ++r) {
    const ExecLineRec* line = Line(r);
    LSetCell(line->text + 1, line->text[0], Cell{r, 0}, execList);
    LSetSelect(false, Cell{r, 0}, execList);
  }
  // All rows are enabled first because headings may have moved since the last read; then the
  // headings alone are disabled.
  EnableListItem(1, -1, execList);
  for (short s = 0; s < execSections->count; ++s) EnableListItem(0, Section(s)->start, execList);
  LDoDraw(true, execList);
}

void FindSourceSegmentation(short item, short* seg, short* log, short* pos) {
  *seg = *log = *pos = -1;
  const short never = NeverSection();
  for (short s = 0; execSections && s < execSections->count; ++s) {
    const ExecSecRec* sec = Section(s);
    // The strict comparison leaves out the heading row, so for a heading all three outputs stay
    // -1.
    if (!(sec->start < item && item < sec->end)) continue;
    *seg = s;
    if (s == never) {
      // "Never:" has no token list behind it, so the kind of row comes from its type and the
      // position is a plain 0.
      const ExecLineRec* line = Line(item);
      *log = line && line->type == exec_Log ? 1 : 0;
      *pos = 0;
      return;
    }
    *log = sec->logRef && sec->logStart <= item && item < sec->logEnd ? 1 : 0;
    *pos = PositionIn(sec, item, *log != 0);
    return;
  }
}

void FindDestSegmentation(short item, short* seg, short* log, short* pos, short isLog) {
  *seg = *log = *pos = -1;
  for (short s = 0; execSections && s < execSections->count; ++s) {
    const ExecSecRec* sec = Section(s);
    // `item` is a gap before a row, not a row. A gap equal to the end belongs to this section: if
    // one section runs from 10 to 15 and the next starts at 15, gap 15 is the end of the first.
    if (!(sec->start < item && item <= sec->end)) continue;
    *seg = s;
    bool inLog = false;
    // A log row may join the block at either edge, while for other rows the edges count as
    // outside. With a block from 12 to 14, gap 14 is position 2 of the log for a log row, and
    // position 2 of the time list, after the log token, for any other.
    if (sec->logRef)
      inLog = isLog ? sec->logStart <= item && item <= sec->logEnd : sec->logStart < item && item < sec->logEnd;
    *log = inLog ? 1 : 0;
    if (inLog) *pos = static_cast<short>(item - sec->logStart);
    else if (!sec->logRef || item <= sec->logStart) *pos = static_cast<short>(item - sec->start - 1);
    else *pos = static_cast<short>(item - sec->start + sec->logStart - sec->logEnd);
    return;
  }
}

void DoExecListDrag(short option) {
  const short rows = RowCount();
  const short itemMoved = execListRec.itemMoved;
  short toBefore = execListRec.toBefore;
  if (itemMoved < toBefore) {
    // A downward drag lands after the row named: 3 dragged to 5 becomes gap 6. The total number of
    // rows is the upper limit.
    if (toBefore < rows) ++toBefore;
  } else {
    for (short s = 0; execSections && s < execSections->count; ++s)
      if (Section(s)->start == toBefore) {
        // Dropped on a heading, the row goes just below it; the gap above the heading would count
        // as the end of the previous section.
        ++toBefore;
        break;
      }
  }
  short sseg, slog, spos, dseg, dlog, dpos;
  FindSourceSegmentation(itemMoved, &sseg, &slog, &spos);
  // Headings have no source position and cannot be moved.
  if (sseg < 0) return;
  FindDestSegmentation(toBefore, &dseg, &dlog, &dpos, slog);
  if (dseg < 0) return;
  const short never = NeverSection();
  // "Never:" is worked out from the other sections and stored nowhere, so reordering it, or
  // copying into it, would change nothing.
  if (sseg == never && dseg == never) return;
  if (option && dseg == never) return;
  ExecSecRec* src = Section(sseg);
  ExecSecRec* dst = Section(dseg);
  // When the block has a single row, dragging it within its own section can move the whole block.
  const bool onlyLogHere = slog && sseg == dseg && src->logEnd - src->logStart == 1;
  // Keeps a section's log rows in one block: a log row may not land outside an existing block, nor
  // another row inside one.
  if ((slog && dst->logRef && !dlog && !onlyLogHere) || (!slog && dlog)) {
    Refuse();
    return;
  }
  const ExecLineRec* line = Line(itemMoved);
  if (!line) return;
  const std::string rowName = line->name;

  DialogPtr dial = execTimes ? GetDialogFromWindow(execTimes) : nullptr;
  StartScriptUndoable(dial, option ? "Copy" : "Move");
  // The first row dropped into a section without a time entry creates that entry.
  if (dseg != never && !dst->ref) {
    dst->ref = NewEntryInBlock(sections[dseg].entry, "OtherConfiguration");
    Hold(dst->ref);
    DoAppendOneVersion(&execVm, dst->ref);
  }
  bool srcIsLog = slog != 0;
  EntryRef* srcList = nullptr;
  if (onlyLogHere && !dlog) {
    // The log entry's own token moves within the time list.
    srcList = src->ref;
    // The position of the log token: a heading at 10 and a block starting at 12 give 12 - 10 - 1 =
    // 1.
    spos = static_cast<short>(src->logStart - src->start - 1);
    srcIsLog = false;
  } else if (sseg != never) {
    srcList = srcIsLog ? src->logRef : src->ref;
  }
  EntryRef* destList = nullptr;
  if (dseg != never) {
    destList = dlog ? dst->logRef : dst->ref;
    if (srcIsLog && !dst->logRef) {
      const std::string logName = std::string("Log") + sections[dseg].entry;
      // Checked before GetLogEntry, since that call can add the token to the time list.
      const bool listed = FindToken(dst->ref, logName.c_str()) >= 0;
      EntryRef* log = GetLogEntry(static_cast<short>(dseg + 1));
      if (log) {
        // Listed where it was dropped, not where completing the entry put it.
        if (!listed) {
          char name[256];
          std::snprintf(name, sizeof name, "%s", logName.c_str());
          KillTokenInList(dst->ref, name, 1);
          InsertToken(dst->ref, dpos, logName);
        }
        dst->logRef = log;
        Hold(log);
        DoAppendOneVersion(&execVm, log);
        destList = log;
        // Up to here dpos was a position in the time list; from now on it refers to the log entry,
        // where the name goes first.
        dpos = 0;
      }
    }
  }
  // Taking the token out first moves the later ones down by one: from 0 to before 3 becomes an
  // insertion at 2. A copy removes nothing and needs no correction.
  if (!option && srcList && srcList == destList && spos < dpos) --dpos;
  std::string name = rowName;
  // Rows from "Never:" have no source list, so the name kept in the row is used. A move to
  // "Never:" has no destination and just removes the token.
  if (srcList) {
    name = TokenText(srcList, spos);
    if (!option) KillATok(srcList, spos, 0);
  }
  if (destList && !name.empty()) DeepInsert(destList, dpos, name);
  // Reads again inside the undo step, so a log entry emptied by the move loses its token in the
  // time list as part of the same step.
  ReadExecTimes();
  EndScriptUndoable();
  if (execTimes) RedrawAll(execTimes);
}

void ExecListProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell lCell, int32_t, int16_t, ListHandle) {
  if (lMessage != lDrawMsg && lMessage != lHiliteMsg) return;
  const ExecLineRec* line = Line(lCell.v);
  // A cell without a record behind it is wiped, so no old text remains.
  if (!line) {
    EraseRect(lRect);
    return;
  }
  if (lMessage == lDrawMsg) {
    EraseRect(lRect);
    TextFont(3);
    TextSize(9);
    const short baseline = static_cast<short>(lRect->bottom - 3);
    if (line->type == exec_Separator) {
      const short middle = static_cast<short>((lRect->top + lRect->bottom) / 2);
      const RGBColor gray{0x8000, 0x8000, 0x8000};
      RGBForeColor(&gray);
      // The rule is drawn across the whole row, and a gap is then erased for the heading text.
      MoveTo(lRect->left, middle);
      LineTo(lRect->right, middle);
      ForeColor(blackColor);
      TextFace(bold);
      Rect box = *lRect;
      box.left = static_cast<short>(lRect->left + 5);
      // Measured after bold is set, as bold text is wider. The gap starts 5 pixels before the text
      // and ends 5 after it.
      box.right = static_cast<short>(box.left + StringWidth(line->text) + 10);
      EraseRect(&box);
      MoveTo(static_cast<short>(lRect->left + 10), baseline);
      DrawString(line->text);
      TextFace(normal);
    } else {
      MoveTo(static_cast<short>(lRect->left + 15), baseline);
      DrawString(line->text);
    }
    TextFont(0);
    TextSize(12);
  }
  if (lSelect) SelectBox(lRect);
}

short ExecEvent(WindowPtr wind, EventRecord* event) {
  if (wind != execTimes) return 0;
  if (event->what == activateEvt) {
    ExecActivate(wind, (event->modifiers & activeFlag) ? 1 : 0);
    return 1;
  }
  // Read from the event that ends the drag; with Option held the row is copied instead of moved.
  const short option = (event->modifiers & optionKey) ? 1 : 0;
  int16_t item = 0;
  SuperKeyFilter(wind, event, &item);
  if (item == kListItem && (execListRec.hitFlag & kListHitMoved)) {
    execListRec.hitFlag = 0;
    DoExecListDrag(option);
  }
  // Other kinds of hit have no effect in this window, and clearing the flag keeps them from being
  // seen again at the next event.
  execListRec.hitFlag = 0;
  return 1;
}

void ExecBackground(WindowPtr wind) {
  // While script reading is suspended nothing is refreshed; a later idle call will catch up.
  if (wind != execTimes || ScriptReadSuspended) return;
  bool again = !SameVersions(execVm);
  // A time entry that did not exist at the last read has no version marker, so it is looked up by
  // name. "Never:" is left out because it has no entry.
  for (short s = static_cast<short>(NeverSection() - 1); !again && s >= 0; --s)
    if (!Section(s)->ref && Entry(sections[s].entry)) again = true;
  if (!again) return;
  ReadExecTimes();
  RedrawAll(wind);
}

void ExecResize(WindowPtr wind) {
  DialogPtr dial = GetDialogFromWindow(wind);
  Rect box = wind->portRect;
  // One pixel larger on each side, so the item's edges fall outside the visible window.
  InsetRect(&box, -1, -1);
  SetDItemRect(dial, kListItem, &box);
  if (!execList) return;
  const short width = static_cast<short>(wind->portRect.right - wind->portRect.left);
  const short height = static_cast<short>(wind->portRect.bottom - wind->portRect.top);
  LSize(static_cast<short>(width - 14), static_cast<short>(height + 2), execList);
  // Changing the size of a list does not change its cells, so their width is set as well.
  LCellSize(Point{kRowHeight, static_cast<short>(width - 14)}, execList);
  // The bar ends above the bottom right corner to leave room for the grow icon: a window 200 high
  // gets a bar of 188.
  if ((**execList).vScroll) SizeControl((**execList).vScroll, 16, static_cast<short>(height - 12));
}

void ZoomExec(WindowPtr wind, short part, Point where) {
  if (wind != execTimes) return;
  PortSwitch port(wind);
  if (part == inZoomIn || part == inZoomOut) {
    EraseRect(&wind->portRect);
    ZoomWindow(wind, part, false);
  } else {
    Rect corner = wind->portRect;
    corner.left = static_cast<short>(corner.right - 16);
    corner.top = static_cast<short>(corner.bottom - 16);
    // The old grow icon would otherwise be left in the middle of the content after the window is
    // enlarged.
    InvalRect(&corner);
    EraseRect(&corner);
    // For GrowWindow the top and left of this rectangle are the least height and width: 16 high
    // and 10 wide.
    const Rect limits{16, 10, 32767, 32767};
    const SInt32 size = GrowWindow(wind, where, &limits);
    // The low word is the width and the high word the height: 0x00C80190 is 400 wide and 200 high.
    // Zero means that the size did not change.
    if (size) SizeWindow(wind, static_cast<short>(size & 0xFFFF), static_cast<short>(size >> 16), true);
  }
  ExecResize(wind);
  RedrawAll(wind);
}

void ExecActivate(WindowPtr wind, short on) {
  ActivateDialog(wind, on);
  PortSwitch port(wind);
  DrawGrowIcon(wind);
}

void UpdateExec(WindowPtr wind) {
  PortSwitch port(wind);
  DrawGrowIcon(wind);
  DrawDialog(GetDialogFromWindow(wind));
}

WindowPtr OpenExecTimes() {
  // There is a single window with its state in globals, so a second call brings the open one to
  // the front.
  if (execTimes) {
    SelectWindow(execTimes);
    return execTimes;
  }
  DialogPtr dial = OpenADialog(kExecTimesDialogID, 0);
  if (!dial) return nullptr;
  execTimes = dial;
  Rect box{};
  GetDItemRect(dial, kListItem, &box);
  box.bottom = static_cast<short>(box.bottom - 16);
  box.right = static_cast<short>(box.right - 31 + kListScrollStrip);
  // Made with no rows; ReadExecTimes sets the number of rows and fills them.
  execList = CreateList(dial, &box, 0, 1, static_cast<short>(box.right - box.left - kListScrollStrip), kRowHeight,
                        ExecListProc, 0);
  if (execList) {
    InitListRecord(&execListRec, execList, nullptr);
    execListRec.moveable = 1;
    execListRec.search = 0;
    execListRec.data = nullptr;
    SetListSelectionFlags(execList, static_cast<uint8_t>(GetListSelectionFlags(execList) | lOnlyOne));
    LinkListInDialog(dial, kListItem, execList);
  }
  execProcs = WindowProcRec{};
  execProcs.verify = 42;
  execProcs.closeWithConfig = 1;
  execProcs.UpdateProc = UpdateExec;
  execProcs.EventProc = ExecEvent;
  execProcs.NeedTimeProc = ExecBackground;
  execProcs.ZoomProc = ZoomExec;
  execProcs.ActivateProc = ExecActivate;
  execProcs.CloseProc = CloseExec;
  // The window keeps a pointer to the procedures, so they are stored in a global that outlives
  // this call.
  SetWRefCon(dial, reinterpret_cast<intptr_t>(&execProcs));
  // Needs execList to exist already, since without it the rows would be read but not shown.
  ReadExecTimes();
  LocateDataEntry(kDisplayData);
  ReadInDisplayData(dial, Entry(BuilderString(_str_BUILDER_DATA)), kDisplayData, 0, 0);
  // Comes after the display data is read, so that the list fits whatever size the window has by
  // then.
  ExecResize(dial);
  SetActiveInDialog(dial, kListItem);
  CommonOpenWindow(dial, nullptr, 0, co_NoRegister | co_NoShowWindow);
  // The common opening was told not to show the window, so it appears here with its contents in
  // place.
  ShowWindow(dial);
  SelectWindow(dial);
  return dial;
}

short CloseExec(WindowPtr wind) {
  if (!wind || wind != execTimes) return 1;
  // Written while the window is still open, since its display data is taken from it.
  if (EntryRef* data = Entry(BuilderString(_str_BUILDER_DATA))) WriteOutDisplayData(wind, data, kDisplayData, 0, 0);
  if (execList) {
    // Unlinked and disposed of before the window closes, because the list's scroll bar belongs to
    // that window.
    RemoveListLink(execList);
    LDispose(execList);
    execList = nullptr;
  }
  FreeVersionMarkers(execVm);
  execVm = nullptr;
  FreeSectionRefs();
  // Cleared before the closing call, so event and idle calls that still arrive for this window are
  // ignored.
  execTimes = nullptr;
  CommonCloseWindow(wind, nullptr, cc_NoRegister);
  return 1;
}
