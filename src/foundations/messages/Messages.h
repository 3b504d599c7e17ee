// The message dialog: every error, warning, notice and question of the
// program goes through `MsgPrint`, which logs it to the LOG file, decides by
// the user's safety level whether it is shown, and otherwise runs the alert
// of dialog 128. Also the wrappers built on it (`Caution`, `AssertFailure`),
// the LOG writer, `Beep`, and the bracket around dialogs the system runs.
//
// Files: Messages.cpp (MsgPrint and its steps), MessageDialog.cpp (the
// alert itself), MessageLog.cpp (LOG blocks), Cautions.cpp (the wrappers and
// the system-modal bracket), Beep.cpp (named sounds).
#pragma once

#include <cstdio>

#include "platform/base/Types.h"
#include "platform/windows/Window.h"

// Control flags of MsgPrint.
enum : unsigned short {
  NORMAL_OPTIONS = 0,  // taken as ALLOW_OK + ALLOW_CANCEL + OK_DEFAULT
  ALLOW_EXIT = 1,
  ALLOW_OK = 2,
  ALLOW_CANCEL = 4,    // only shown when cancelling is possible
  EXIT_DEFAULT = 8,
  OK_DEFAULT = 16,
  CANCEL_DEFAULT = 32,
  RENAME_OK = 64,      // an extra argument gives the title
  RENAME_CANCEL = 128,
  RENAME_EXIT = 256,
  ALLOW_EXTRA = 512,   // the fourth button
  EXTRA_DEFAULT = 1024,
  RENAME_EXTRA = 2048,
  SET_SKIPPED = 4096,  // an extra argument gives the result when not shown
  USE_EVENT_PROC = 8192,
  NULLIFY_CANCEL = 16384,  // Cancel possible without a cancel stack, and inert
  MORE_MESSAGES = 32768,   // the first extra argument is a second flag set
};

// Second flag set, passed as the first extra argument with MORE_MESSAGES.
enum : int {
  MORE_NO_BEEP = 2,
  MORE_NO_EXIT = 4,
};

// Result codes.
enum : short {
  MSG_OK = 1,
  MSG_CANCEL = 0,
  MSG_EXTRA = -1,
  MSG_EXIT = -3,
};

// Items of dialog 128.
enum : short {
  kMsgItemOK = 1,
  kMsgItemExit = 2,
  kMsgItemText = 3,
  kMsgItemIcon = 4,
  kMsgItemHeader = 5,
  kMsgItemCancel = 6,
  kMsgItemExtra = 7,
  kMsgItemTag = 8,
  kMsgItemTagLabel = 9,
  kMsgItemDebugger = 10,
  kMsgItemStarredTag = 11,
};
constexpr short kMessageDialogID = 128;

// Called as hook(result, header, icon, text); a start hook that answers
// nonzero takes the message over and leaves its result in *result.
// StartSystemModal and EndSystemModal call them with null pointers and icon
// 0 (a system dialog comes or goes), so a hook checks its pointers.
using MsgPrintHook = short (*)(short* result, char* header, short icon, char* text);
// Sees every item hit of the alert and answers the item to act on.
using MsgPrintDebugHook = short (*)(DialogPtr dialog, short itemHit);
// Replaces the modal loop's event handling: stores an item hit.
using MsgPrintEventProc = void (*)(short* itemHit);

// Callers format their messages here; 256 bytes, so format with a bound.
extern char err_msg[256];
extern MsgPrintHook MsgPrintStartHook;
extern MsgPrintHook MsgPrintEndHook;
extern MsgPrintDebugHook MsgPrintDebuggingHook;
extern void (*DoExitProc)();

// Extra arguments, one machine word each, only for the flags set and in
// this order: MORE_MESSAGES flags (int), SET_SKIPPED result (int), Exit
// title, fourth button's title, Cancel title, OK title (C strings), the
// USE_EVENT_PROC procedure.
short MsgPrint(const char* header, short icon_id, const char* string, unsigned short control_flags,
               FILE* log_file, ...);

// Yes/no question under the warning header with icon 2: 1 yes, 2 no (also
// when the safety level suppresses it).
short Caution(const char* str);
// The same with Cancel, which answers 4 and unwinds nothing.
short CautionWithCancel(const char* str);
short CautionWithIcon(const char* str, short icon);

// A failed consistency check: OK goes on, Cancel unwinds, Exit ends.
void AssertFailure(const char* code, SInt32 line, const char* file);
#define MENTOVA_ASSERT(cond) \
  ((cond) ? (void)0 : AssertFailure(#cond, __LINE__, __FILE__))

// Writes one message text as a LOG block; nothing when `log_file` is null.
void log_entry(FILE* log_file, const char* entry);

// Plays a named sound without waiting. The name names a sound only.
void Beep(ConstStr255Param soundname);

// Bracket a dialog the system runs (file choosers, print dialogs). One
// saved state: the pair does not nest.
void StartSystemModal();
void EndSystemModal();

// Runs DoExitProc when one is installed.
void DoExit();
void LoadMessagesSegment();
