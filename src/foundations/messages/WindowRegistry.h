// The window-procedure registry: a window that wants behaviour beyond what
// the platform gives registers one WindowProcRec, and the event loop, the
// menu commands and the Edit and Windows menus call its slots. The record
// belongs to the window's owner and must stay valid until the window is
// deregistered (in its CloseProc, before it is disposed of).
#pragma once

#include <cstdint>

#include "platform/base/Types.h"
#include "platform/events/Events.h"
#include "platform/windows/Window.h"

// Class tags of `verify`.
enum : short {
  kVerifyIconified = 42,
  kVerifyScriptEditor = 100,
  kVerifyProgress = 138,
  kVerifyConsole = 508,
  kVerifyRunWindow = 534,
};

// Edit codes of EditProc.
enum : short {
  edit_Null = 0,
  edit_Cut = 1,
  edit_Copy = 2,
  edit_Paste = 3,
  edit_Clear = 4,
  edit_Duplicate = 5,
  edit_SelectAll = 6,
  edit_Undo = 7,
  edit_Changed = 8,
  edit_EnableItems = 9,  // the argument is the Edit menu
  edit_Import = 10,
  edit_New = 11,
};

// Fields in this order; a field that is 0 or null is absent.
struct WindowProcRec {
  short verify;
  unsigned short autoEdit : 1;
  unsigned short readOnly : 1;
  unsigned short hasLists : 1;
  unsigned short noAutoList : 1;
  unsigned short noPurgeSeg : 1;
  unsigned short notifyOnly : 1;
  unsigned short needTimeIconified : 1;
  unsigned short flag2e : 3;
  unsigned short flag3 : 4;
  unsigned short closeWithConfig : 2;
  SInt32 a4;
  void (*UpdateProc)(WindowPtr window);
  short (*EventProc)(WindowPtr window, EventRecord* event);
  Handle text;
  short (*CloseProc)(WindowPtr window);
  // key: the character (0 for a menu command); command: menu * 65536 + item.
  short (*CommandHook)(short key, WindowPtr window, SInt32 command, EventRecord* event);
  void (*NeedTimeProc)(WindowPtr window);
  void (*PrepareForChange)(WindowPtr window);
  void (*RestoreAfterChange)(WindowPtr window);
  void (*ZoomProc)(WindowPtr window, short part, Point where);
  short (*ModTitleProc)(WindowPtr window, short modifiers);
  void (*ActivateProc)(WindowPtr window, short active);
  // The argument carries a pointer (the Edit menu), so it is pointer-sized.
  void (*EditProc)(WindowPtr window, short code, intptr_t argument);
  SInt32 pasteType;
  SInt32 icon;  // resource file * 65536 + icon ID; 0 the default
  // Pointer-sized: owners keep a pointer to their own state here.
  intptr_t data;
};

// Appends (wind, rec); a second registration of a window adds a second
// pair, and lookups find the first.
void RegisterWindow(WindowPtr wind, WindowProcRec* rec);
// The first record for `wind`, or null.
WindowProcRec* WindowProcs(WindowPtr wind);
// Removes the first pair for `wind`, if any.
void DeregisterWindow(WindowPtr wind);
