// The message dialog: every error, warning and question of the program.
//
// This is the early form: messages are logged and written to standard
// error, and the default button's code is returned. The dialog itself,
// the safety levels and the LOG block format come with the full module.
#pragma once

#include <cstdio>

#include "platform/base/Types.h"

enum : unsigned short {
  NORMAL_OPTIONS = 0,
  ALLOW_EXIT = 1,
  ALLOW_OK = 2,
  ALLOW_CANCEL = 4,
  EXIT_DEFAULT = 8,
  OK_DEFAULT = 16,
  CANCEL_DEFAULT = 32,
  RENAME_OK = 64,
  RENAME_CANCEL = 128,
  RENAME_EXIT = 256,
  ALLOW_EXTRA = 512,
  EXTRA_DEFAULT = 1024,
  RENAME_EXTRA = 2048,
  SET_SKIPPED = 4096,
  USE_EVENT_PROC = 8192,
  NULLIFY_CANCEL = 16384,
  MORE_MESSAGES = 32768,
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

using MsgPrintHook = short (*)(short* result, char* header, short icon, char* text);

extern char err_msg[256];
extern MsgPrintHook MsgPrintStartHook;
extern MsgPrintHook MsgPrintEndHook;
extern void (*DoExitProc)();

short MsgPrint(const char* header, short icon_id, const char* string, unsigned short control_flags,
               FILE* log_file, ...);
void DoExit();
