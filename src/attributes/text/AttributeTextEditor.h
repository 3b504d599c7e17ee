// The attribute text editor ("Editor(EDIT)"): an attribute's first token
// as free text in a message window of the script editor. What the user
// types goes back into token 0 at the next idle turn and when the window
// closes; a change of the token made elsewhere replaces the window's text.
// One window per edited reference, registered under 'EDIT'.
#pragma once

#include "platform/base/Types.h"
#include "platform/windows/Window.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"

constexpr SInt32 kTextEditorCode = 'EDIT';
constexpr short kTextEditorPosition = 453;

// The editor's record, kept in the window's `EditorRec.ref`.
struct ParagraphRec {
  EntryRef* entry;                    // the edited reference, with a share taken
  VersionMarker* versions;            // what token 0 was read with
  void (*oldIdle)(WindowPtr window);  // the window's idle procedure before ours
};

// The window's whole text, with real tabs, as token 0 of the entry.
void OutputTextToEntry(WindowPtr wind);
void EditorDCODBackground(WindowPtr wind);
short CloseParagraphWindow(WindowPtr wind);

// The record of a text editor window, or null for any other window.
ParagraphRec* ParagraphRecOf(WindowPtr wind);
