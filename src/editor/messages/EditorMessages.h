// Message windows: editor windows of type `E_MESSAGE` showing texts the
// program produced (trial lists, statistics, debug output, change
// reports); they close without offering to save. Also the script change
// report, which lists every entry changed since its text was written.
// Owns the report counter `changes`.
#pragma once

#include <cstdint>

#include "platform/windows/Window.h"

struct EntryRef;
struct EntryType;

using EditorCloseProc = short (*)(WindowPtr wind);

extern int16_t changes;

// Opens a message window titled `title` showing `text`; `CloseProc` null
// means `MessageClose`; `posRecID` its remembered position.
WindowPtr EditorMsg(const char* title, const char* text, EditorCloseProc CloseProc, short posRecID);
// Inserts `text` at the window's selection, the changed flag kept.
void AddEditorMsg(WindowPtr wind, const char* text);
short MessageClose(WindowPtr wind);
// Opens a new change report.
void ShowScriptChanges();
// The report lines of the attributes of `ref` at `tabcount` tabs.
void DoChangedAttributes(EntryRef* ref, short tabcount, WindowPtr window);
// 1 when any attribute below `entry`, at any depth, changed.
short AttributesChanged(EntryType* entry);
