// The editor windows: the record of each window (`EditorRec`, reached
// through its `WindowProcRec.data`), the editor types, opening with its
// layout, the header line with its Tools box, markers box and buttons,
// activation with its menu changes, the cursor, drawing and closing.
// Owns `editWindowsList`, the cascade counters and `myProcs`.
#pragma once

#include <cstdint>
#include <string>

#include "foundations/files/FileRec.h"
#include "foundations/lists/ListUtils.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/base/Types.h"
#include "platform/controls/Control.h"
#include "platform/events/Events.h"
#include "platform/windows/Window.h"
#include "toolkit/text/MentovaTextEdit.h"

// Editor types. `E_RELOAD_STD` is only a request of `OpenEditor`.
enum : int8_t {
  E_STANDARD = 0,
  E_RELOAD_STD = 1,
  E_NOTEBOOK = 2,
  E_MESSAGE = 3,
  E_HELP = 4,
  E_READ_ONLY = 5,
  E_SEGMENT = 6,
  E_TOOLBOX = 7,
  E_DISPLAY = 8,
};

struct EditorRec {
  FileRec file;          // for a text without a file: its title, vRefNum 0
  int16_t posRecID;      // remembered position id; negative while none is stored
  uint8_t fileDirty;     // changed since loaded or saved
  int8_t type;           // E_...
  int8_t isCurScript;    // 1 the script's window, 2 live, negative while the live window rewrites itself
  uint8_t noSaveMenuPatch;  // message windows: Save keeps serving the script
  uint8_t segment;
  uint8_t segCount;
  ControlHandle scrollh;
  ControlHandle scrollv;
  ControlHandle saveButton;
  ControlHandle evalButton;
  ControlHandle useButton;
  intptr_t ref;  // the owner's; never read here
};

// Geometry: header height, line height, the scroll bars' width.
constexpr int16_t kHeaderHeight = 26;
constexpr int16_t kEditorLine = 12;
constexpr int16_t kHorizontalQuarters = 12;
// The transfer mode of editor text.
constexpr int16_t kEditorTextMode = 8;

extern ZYMList editWindowsList;
extern int16_t windCounter;
extern int16_t windCounterB;
extern CQDProcs myProcs;
extern int16_t ibeamOn;
extern int16_t mainRevertFlag;

// Loads the editor's undo names; once, at start-up.
void InitZYMEditor();
// Opens an editor window for `newFile` (none: the user chooses), or
// brings forward the window already showing it; null when nothing opened.
WindowPtr OpenEditor(const FileRec* newFile, short type, short addToMenus, short posRecID);
short CloseEditor(WindowPtr wind);
void UpdateEditor(WindowPtr wind);
void DrawEditorHeader(WindowPtr wind, short needRedraw, short juststring);
void DoHeaderClick(EventRecord* event, WindowPtr wind);
void EditorActivate(WindowPtr wind, short activate);
void EditorCursorPatrol(WindowPtr wind);

// The record and text of an editor window; null for any other window.
EditorRec* EditorOf(WindowPtr wind);
MTEHandle EditorText(WindowPtr wind);
// The text of a slot of the shell messages.
const char* EditorShellText(short slot, const char* fallback);
// True for the types that never change their text.
bool EditorReadOnlyType(int type);
// Whether the window's lines wrap at the view width.
bool EditorWraps(const EditorRec* rec);
// The header height of the window's type (0 for message and display).
int16_t EditorHeaderHeight(const EditorRec* rec);
// Whether `file` designates the same file as `other`: volume, folder and
// name without regard to ASCII case; texts without a file (volume 0) by
// their title.
bool SameEditorFile(const FileRec& file, const FileRec& other);
// The editor window showing `file`, or null.
WindowPtr FindEditorWindow(const FileRec& file);
// The Save item and save button follow the window's changed flag.
void EditorFollowDirty(WindowPtr wind);

namespace editor_test {
// Closes every editor window without asking and resets the counters.
void CloseAllEditors();
// The texts of the last "not a text file" alert.
const std::string& LastAlertError();
const std::string& LastAlertExplanation();
}  // namespace editor_test
