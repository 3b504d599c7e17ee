// The table summary window: an editor window of the display kind whose
// close and idle procedures are ours; the text lists "CrossingValues".
#include "builder_factors/grid/TableSummary.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/tree/TreeSupport.h"
#include "editor/text/TabEncoding.h"
#include "editor/view/EditorView.h"
#include "editor/windows/EditorWindows.h"
#include "foundations/files/FileRec.h"
#include "foundations/lists/ListUtils.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/graphics/port/Port.h"
#include "platform/memory/Memory.h"
#include "platform/text/PascalStrings.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "shell/menus/WindowsMenu.h"
#include "toolkit/text/MentovaTextEdit.h"
#include "toolkit/windows/RefWindows.h"

namespace {

// Shows one object's stored cell values as indented text in an editor window of the display kind.
// OpenTableSummary hangs a SummaryRec on the editor record and swaps in its own close and idle
// procedures; from then on every routine reaches its state through the window. ReadSummary walks
// the tree below "CrossingValues" and records a version marker for each entry it visits. The idle
// procedure compares those markers and rebuilds the whole text when one differs, so an entry that
// is read but not recorded would go stale on screen.
const char* NameOfAttrib(EntryRef* ref) { return ref && ref->entry && ref->entry->name ? ref->entry->name : ""; }

// The value expressions of a cell, each behind a blank.
std::string CellValues(EntryRef* cell) {
  std::string out;
  ZYMList list = InitZYMList(0, Cstring, 4);
  if (!list) return out;
  GetAllExpressions(cell, list);
  for (SInt16 i = 0; i < list->count; i++) {
    out += ' ';
    out += static_cast<const char*>(GetFromList(list, i));
  }
  KillList(list);
  return out;
}

// The summary text of `ref`; everything read goes into `vm`.
std::string SummaryText(EntryRef* ref, VersionMarker** vm) {
  const std::string none = "No settings";
  EntryRef* values = LocateAttrib(ref, const_cast<char*>("CrossingValues"));
  if (!values) {
    // Without the attribute there is no tree to watch, so the marker goes on the object itself;
    // otherwise the idle pass would have nothing to compare.
    DoAppendOneVersion(vm, ref);
    return none;
  }
  DoAppendOneVersion(vm, values);
  std::string text;
  text.reserve(1000);
  bool any = false;
  for (SInt16 o = 0; EntryRef* object = LocateIndexedAttrib(values, o); o++) {
    // Set for an object even if it has no attributes, so "No settings" appears only when
    // "CrossingValues" is absent or has no entries.
    any = true;
    DoAppendOneVersion(vm, object);
    text += NameOfAttrib(object);
    text += '\r';
    for (SInt16 a = 0; EntryRef* attrib = LocateIndexedAttrib(object, a); a++) {
      DoAppendOneVersion(vm, attrib);
      text += '\t';
      text += NameOfAttrib(attrib);
      text += '\r';
      for (SInt16 c = 0; EntryRef* cell = LocateIndexedAttrib(attrib, c); c++) {
        DoAppendOneVersion(vm, cell);
        // A cell named "c_a1_b2" holding 3 and 4 gives two tabs, then "a1 x b2: 3 4"; the blank
        // after the colon comes from CellValues.
        text += "\t\t" + SummaryCellLevels(NameOfAttrib(cell)) + ":" + CellValues(cell) + '\r';
      }
    }
  }
  return any ? text : none;
}

SummaryRec* SummaryOf(EditorRec* editor) { return editor ? reinterpret_cast<SummaryRec*>(editor->ref) : nullptr; }

}  // namespace

// Drops everything up to the first underscore and joins the remaining parts: "c_a1_b2" gives "a1 x
// b2". Empty parts are skipped, so "c__b2" gives "b2"; a null name, or one with no underscore or
// nothing after it, gives "ALL".
std::string SummaryCellLevels(const char* cellName) {
  const char* rest = cellName ? std::strchr(cellName, '_') : nullptr;
  std::string out;
  if (rest) {
    std::string part;
    for (const char* p = rest + 1;; p++) {
      if (*p == '_' || !*p) {
        if (!part.empty()) out += (out.empty() ? "" : " x ") + part;
        part.clear();
        // The end of the string is tested after the flush above, so the last part is added before
        // the loop ends.
        if (!*p) break;
      } else {
        part += *p;
      }
    }
  }
  return out.empty() ? "ALL" : out;
}

// A summary window is recognized by its close procedure, so this returns null until
// OpenTableSummary has installed it. SetTSWindowTitle and ReadSummary use SummaryOf instead; the
// first title is set before that point.
SummaryRec* GetSummaryRec(WindowPtr wind) {
  WindowProcRec* procs = wind ? WindowProcs(wind) : nullptr;
  if (!procs || procs->CloseProc != CloseTableSummary) return nullptr;
  return SummaryOf(EditorOf(wind));
}

void OpenTableSummary(EntryRef* ref) {
  if (!ref || GetRefWindow(ref, kTableSummaryCode, 1)) return;
  // Cleared memory matters: vm starts null, and the first ReadSummary releases the markers before
  // it has gathered any.
  auto* summary = reinterpret_cast<SummaryRec*>(NewPtrClear(sizeof(SummaryRec)));
  if (!summary) return;
  nstrcpy(summary->oldName, tree::NameOf(ref).c_str(), sizeof summary->oldName);
  summary->ref = ref;
  // This hold is paired with one TrashRef, either on the failure path below or in
  // CloseTableSummary.
  UntrashRef(ref);
  FileRec file{};
  nstrcpy(file.name, "Summary", sizeof file.name);
  file.vRefNum = 0;
  file.parID = 1;  // a text without a file: nothing is read
  WindowPtr wind = OpenEditor(&file, E_DISPLAY, 1, kTableSummaryPosition);
  EditorRec* editor = EditorOf(wind);
  // The editor brings forward a text of the same title instead: that
  // window is someone else's and stays as it is.
  if (!editor || editor->type != E_DISPLAY || editor->ref) {
    TrashRef(ref);
    DisposePtr(reinterpret_cast<Ptr>(summary));
    return;
  }
  // The window owns the record from here on. This must come before the title and text calls, which
  // find the record through this field and do nothing without it.
  editor->ref = reinterpret_cast<intptr_t>(summary);
  SetTSWindowTitle(wind);
  WindowProcRec* procs = WindowProcs(wind);
  procs->CloseProc = CloseTableSummary;
  procs->NeedTimeProc = TableSummaryBackground;
  RegisterRefWindow(ref, wind, kTableSummaryCode);
  ReadSummary(wind);
  // Equal ends ask for an insertion point, not a range, at a position beyond any text length.
  MTESetSelect(0x7FFFFFFF, 0x7FFFFFFF, EditorText(wind));
}

short CloseTableSummary(WindowPtr wind) {
  // Fetched before closing, because the editor record can't be relied on once CloseEditor has
  // succeeded.
  SummaryRec* summary = SummaryOf(EditorOf(wind));
  // A refusal leaves before anything is released, so the window stays open with its record and
  // registration intact.
  if (!CloseEditor(wind)) return 0;
  RefWindowClosed(wind);
  if (summary) {
    TrashRef(summary->ref);
    ReleaseVersionMarkers(&summary->vm);
    DisposePtr(reinterpret_cast<Ptr>(summary));
  }
  return 1;
}

void SetTSWindowTitle(WindowPtr wind) {
  EditorRec* editor = EditorOf(wind);
  SummaryRec* summary = SummaryOf(editor);
  if (!summary) return;
  char title[300];
  std::snprintf(title, sizeof title, "Summary for %s", summary->oldName);
  Str255 p;
  CopyCStringToPascal(title, p);
  SetWTitle(wind, p);
  // The editor finds its windows by title: each summary keeps its own.
  nstrcpy(editor->file.name, title, sizeof editor->file.name);
  ChangeWindowMenuName(wind);
}

void ReadSummary(WindowPtr wind) {
  SummaryRec* summary = SummaryOf(EditorOf(wind));
  MTEHandle te = EditorText(wind);
  if (!summary || !te) return;
  // The old markers go first, so the list describes only the build that follows and doesn't keep
  // differing because of earlier versions.
  ReleaseVersionMarkers(&summary->vm);
  std::string text = SummaryText(summary->ref, &summary->vm);
  // Works on the string's own buffer; the length handed to the editor is the one returned here,
  // not text.size().
  const int32_t size = SpecTab(text.data(), static_cast<int32_t>(text.size()));
  PortSwitch port(wind);
  MTESetText(text.data(), size, te);
  Rect view{};
  MTEGetView(&view, te);
  MTEUpdate(&view, te);
  ResetScrolls(wind, 1, 0);
}

void TableSummaryBackground(WindowPtr wind) {
  SummaryRec* summary = GetSummaryRec(wind);
  if (!summary) return;
  if (!ObjectStillHere(summary->ref)) {
    // Closing may free the record, so nothing below may touch it. If the editor refuses, the next
    // idle pass tries again.
    CloseTableSummary(wind);
    return;
  }
  const std::string name = tree::NameOf(summary->ref);
  if (name != summary->oldName) {
    nstrcpy(summary->oldName, name.c_str(), sizeof summary->oldName);
    SetTSWindowTitle(wind);
  }
  if (!SameVersions(summary->vm)) ReadSummary(wind);
  EditorCursorPatrol(wind);
}
