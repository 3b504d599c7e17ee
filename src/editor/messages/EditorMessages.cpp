// Message windows and the change report (see the header).
#include "editor/messages/EditorMessages.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "editor/keys/EditorKeys.h"
#include "editor/text/TabEncoding.h"
#include "editor/view/EditorView.h"
#include "editor/windows/EditorWindows.h"
#include "foundations/messages/StringConstants.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/values/ValuesToText.h"

// Shows text produced by the program in editor windows, among them a numbered report of changed
// script entries. EditorMsg opens a window and AddEditorMsg adds to it, both through Insert, and
// both set the dirty mark afterwards so that this text does not count as unsaved work.
// ShowScriptChanges walks the entry table and DoChangedAttributes descends through the attributes
// of each entry reported, writing line by line to the same window.
int16_t changes = 0;

namespace {
constexpr short kChangeReportPos = 23;
constexpr char kEllipsis = static_cast<char>(0xC9);

// Inserts bytes through the editor's insertion routine, tabs encoded.
void Insert(WindowPtr wind, const std::string& text) {
  if (text.empty()) return;
  std::string encoded = text;
  // Encodes in place and returns the resulting length, so it works on a copy, and n rather than
  // the string's size is passed on.
  const int32_t n = SpecTab(encoded.data(), static_cast<int32_t>(encoded.size()));
  const short saved = redoUndo;
  redoUndo = 0;  // program output is no user edit to undo
  MyTEKey(encoded.data(), n, wind, 1);
  redoUndo = saved;
}

std::string ValueText(EntryRef* ref, int32_t size) {
  std::string buffer(static_cast<size_t>(size), '\0');
  EntriesToBufferWithVersions(ref, buffer.data(), 1, size, nullptr);
  // Drops the zero-filled rest. c_str() ends in a NUL even when the text fills all of `size`.
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}
}  // namespace

WindowPtr EditorMsg(const char* title, const char* text, EditorCloseProc CloseProc, short posRecID) {
  PortSwitch port;
  FileRec file{};
  std::snprintf(file.name, sizeof file.name, "%s", title ? title : "");
  WindowPtr wind = OpenEditor(&file, E_MESSAGE, 1, posRecID);
  if (!wind) return nullptr;
  EditorRec* rec = EditorOf(wind);
  MTEHandle te = EditorText(wind);
  Insert(wind, text ? text : "");
  MTESetSelect(MTELength(te), MTELength(te), te);
  SetEditorView(wind, 1, 1);
  if (WindowProcRec* procs = WindowProcs(wind)) procs->CloseProc = CloseProc ? CloseProc : MessageClose;
  // Cleared after the insertion, which goes in like typing.
  rec->fileDirty = 0;
  EditorFollowDirty(wind);
  MTESetSelect(0, 0, te);
  return wind;
}

void AddEditorMsg(WindowPtr wind, const char* text) {
  EditorRec* rec = EditorOf(wind);
  MTEHandle te = EditorText(wind);
  if (!rec || !te || !text) return;
  PortSwitch port;
  // Restored below rather than cleared, so edits the user made earlier still count as unsaved.
  const uint8_t dirty = rec->fileDirty;
  Insert(wind, text);
  MTESetSelect(MTELength(te), MTELength(te), te);
  SetEditorView(wind, 0, 1);
  rec->fileDirty = dirty;
  EditorFollowDirty(wind);
}

short MessageClose(WindowPtr wind) {
  GrafPtr saved;
  GetPort(&saved);
  // Must come before CloseEditor, which then finds no unsaved changes in the window.
  if (EditorRec* rec = EditorOf(wind)) rec->fileDirty = 0;
  const short closed = CloseEditor(wind);
  // If the window was itself the current port and is now closed, it must not be made the port
  // again.
  if (saved != wind || !closed) SetPort(saved);
  return closed;
}

// Searches depth first through lists that end in a null pointer; one difference at any level is
// enough.
short AttributesChanged(EntryType* entry) {
  if (!entry || !entry->attribs) return 0;
  for (EntryType** a = entry->attribs; *a; ++a)
    if ((*a)->version[1] != (*a)->version[2] || AttributesChanged(*a)) return 1;
  return 0;
}

void DoChangedAttributes(EntryRef* ref, short tabcount, WindowPtr window) {
  EntryType* entry = ref ? ref->entry : nullptr;
  if (!entry || !entry->attribs) return;
  const std::string prefix(static_cast<size_t>(tabcount), '\t');
  // Depth shows twice: tabcount 1 gives one tab and "name: ", tabcount 2 gives two tabs and
  // "name:> ".
  const std::string suffix = ":" + std::string(static_cast<size_t>(tabcount > 0 ? tabcount - 1 : 0), '>');
  for (EntryType** a = entry->attribs; *a; ++a) {
    EntryType* attr = *a;
    const bool below = AttributesChanged(attr) != 0;
    const bool own = attr->version[1] != attr->version[2];
    if (!own && !below) continue;
    EntryRef* attrRef = MakeEntryRef(attr, ref->This, ref, REG_REFERENCE);
    const std::string name = attr->name ? attr->name : "";
    std::string line = prefix + name + suffix + " ";
    // The ellipsis marks an attribute that is listed just because something below it changed.
    line += own ? ValueText(attrRef, 200) : std::string(1, kEllipsis);
    AddEditorMsg(window, (line + "\r").c_str());
    if (below) DoChangedAttributes(attrRef, static_cast<short>(tabcount + 1), window);
  }
}

void ShowScriptChanges() {
  ++changes;
  char title[256];
  std::snprintf(title, sizeof title, ConstantString(ZYM_SHELL_MESSAGES, __sgm_sct2, "Script Changes %d"), changes);
  WindowPtr window = EditorMsg(title, GlobalString(sc_EMPTY_STRING), nullptr, kChangeReportPos);
  if (!window) return;
  char head[512];
  std::snprintf(head, sizeof head, ConstantString(ZYM_SHELL_MESSAGES, __sgm_chghead, "Changes to \"%s\":"),
                ConfigFile.name);
  AddEditorMsg(window, head);
  if (!EntryTable) return;
  // Goes bucket by bucket, so entries appear in table order, not in script order.
  for (SInt16 h = 0; h < tableHashSize; ++h) {
    for (EntryTableRec* r = EntryTable[h]; r; r = r->next) {
      EntryType* entry = r->entry;
      // Two comparisons are at work: version[2] against version[3] decides whether an entry is
      // reported, and version[1] against version[2] whether its value or just the ellipsis is
      // shown.
      if (!entry || entry->line <= 0 || entry->version[2] == entry->version[3]) continue;
      EntryRef* ref = MakeEntryRef(entry, kSelfRef, nullptr, REG_REFERENCE);
      const std::string name = entry->name ? entry->name : "";
      const std::string value =
          entry->version[1] != entry->version[2] ? ValueText(ref, 500) : std::string(1, kEllipsis);
      AddEditorMsg(window, ("\r" + name + ":: " + value + "\r").c_str());
      DoChangedAttributes(ref, 1, window);
    }
  }
}
