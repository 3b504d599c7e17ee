// The console: the main window of a loaded script or project (template
// 508). It shows the current experiment in a pop-up from which another can
// be chosen, the script file's name (a click opens it for editing), the
// script's console items with their live values (a click runs an item's
// dialog), buttons for quitting, running, practising, the run window and
// the builder's view, and the program's small icon. It exists while
// something is loaded; closing it closes the script or project.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/windows/Window.h"
#include "script/model/ZYMxConfigStructure.h"

struct VersionMarker;

// Items of template 508.
enum : short {
  coPopUpLabel = 1,
  coPopUp = 2,
  coBanner = 3,
  coQuit = 4,
  coRun = 5,
  coItems = 6,
  coScriptName = 7,
  coPractice = 8,
  coRunWindow = 9,
  coIcon = 10,
  coView = 11,
  coBlank = 12,
};
constexpr short kConsoleDialog = 508;
// Console lines are cut to this width, in pixels.
constexpr short kConsoleLineWidth = 270;
// A value keeps up to 499 characters.
constexpr SInt32 kConsoleValueSize = 500;

// One console item.
struct ConsoleRec {
  EntryRef* ref;                      // the entry shown; the list holds a share
  char itemName[256];                 // the label
  char lastVal[kConsoleValueSize];    // the value text last drawn
  VersionMarker* versions;            // what the value came from; null: compute it
};

extern WindowPtr BannerWindowPtr;      // the console, or null
extern ZYMList ConsoleItems;           // of ConsoleRec, in the console entry's order
extern VersionMarker* console_vm;
extern short console_entry_not_found;
extern Str255 ConsoleName;             // the window title (length-prefixed, at most 49)
extern short OldCurrentInChange;
extern short OldConfigID;
extern short qor_direction;            // quarter turns of the icon, 0 to 3
extern short currentlyBuilding;        // a run is in progress
extern WindowProcRec banner_procs;
// The console under the name the rest of the shell knows it by.
inline WindowPtr& ConsoleWindow = BannerWindowPtr;

void Open_BannerWindow();
short NewCloseBanner();
void UpDate_BannerWindow(WindowPtr window);
short DoBannerEvent(WindowPtr window, EventRecord* event);
short PatchUserClose(WindowPtr window);
short ConsoleCommand(short commandChar, WindowPtr window, SInt32 command, EventRecord* event);
void NeedTimeProc(WindowPtr window);
void ClearConsoleData(WindowPtr window);
void BannerRestore(WindowPtr window);
short ConsoleOptionTitleBar(WindowPtr window, short modifiers);
short ShowOrHideViewButton();
// 0 when a run starts, 1 when it ends.
void SetConsoleBuildingMode(short on);
void ResetConsoleData();
void DrawConsoleData(short drawAll);
// What of `data` follows the label `title` on a line, in the port's font:
// -1 when the label with ": " is 270 pixels or wider (no value), else the
// characters of `shown` (leading blanks skipped), the last one an ellipsis
// when the value was cut to fit.
short ConsoleValueShown(const char* title, const char* data, char* shown);
// Draws one line at (*x, *y) and moves *y down a line.
void ConsoleData(const char* title, const char* data, short* x, short* y, short putDot);
void DoTextAreaClick(Point mouse);
void DoScriptAreaClick(Point mouse);
void RealBannerUpdate(DialogPtr dial, short which);
// The script-name line redrawn, after the script's file changed.
void RealBannerUpdate();
void DrawTheQorIcon(DialogPtr dial, short which);
void EraseTheRect(WindowPtr window, short which);
short TestZoomToBannerWindow(WindowPtr window, Rect* box, EntryRef* ref, SInt32 tag);

// What the rest of the shell calls: opens the console (or redraws it) for
// the script file `name`, and closes it.
void OpenConsole(const char* name);
void CloseConsole();
// The script name the console shows ("" while none is open).
const char* ConsoleScriptName();
