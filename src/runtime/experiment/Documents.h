// The documents of a run (instructions, rests, debriefing), shown in the
// full-screen document dialog, and the keyboard and mouse polling that
// ends them.
#pragma once

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/textedit/TextEdit.h"

// The document dialog's template; also the modal progress dialog.
constexpr short kDocumentDialogID = 138;
// Pixels between the screen's edges and the document.
constexpr short kDocumentInset = 28;

// The document up now, for the deferred building that writes into it.
extern DialogPtr documentDialog;
extern TEHandle documentText;
// Called at each turn of a document's wait for a key or click, with the
// document up; null in the program (tests read the document there).
extern void (*documentWaitHook)();

// Shows `message`, or the file named by item `fileNameIndex` of
// `FileNames`; in compiling mode builds the deferred trials while it is
// up, else keeps it up `wait` / 16 ticks without reacting, then adds the
// invitation. Ends at the next new key or mouse press or release. A file
// that will not open, or no text record, cancels the run.
void show_document(const char* message, SInt16 fileNameIndex, SInt16 compiling, SInt32 wait);
// Removes the document (also the cancel entry of a document that is up).
void document_cancel(LogicalAddress);

// A new key down since the last snapshot, or one tapped since it (a held
// key counts once); every call takes a new snapshot.
SInt16 KBHit();
// Takes and reports pending mouse-down and mouse-up events.
SInt16 MouseHit();
// Waits for a new key.
void WaitForKey();
// The event monitor's pause: does nothing.
void CheckForPause();
