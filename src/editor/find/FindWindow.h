// Find and replace: the one modeless find window (dialog 130) that serves
// every editor window, the search and replacement strings that outlive it,
// the escapes typed into them, the search routine behind Find, Find Again,
// Replace, Replace and Find and Replace All, and the character matching that
// the occurrence count shares. Owns `RSearchString`, `ReplaceString`,
// `findWindow` and its procedure record.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/windows/Window.h"

// Items of dialog 130.
enum : short {
  kFindButton = 1, kReplaceButton = 2, kFindField = 4, kReplaceField = 6, kIgnoreCaseBox = 7,
  kReplaceAllButton = 8, kWrapBox = 9, kWholeWordBox = 10, kReplaceFindButton = 11,
};
constexpr short kFindDialog = 130;

// The strings as typed (escapes untranslated), Pascal strings.
extern Str255 RSearchString;
extern Str255 ReplaceString;
extern DialogPtr findWindow;
extern short findSelectAll;

short DoFindReplaceDialog();
// Translates the escapes of `in` (backslash n or r: CR, t: tab, any other
// character: itself; a final backslash is dropped) into `out`.
void TranslateSpecial(ConstStr255Param in, Str255 out);
short EditorFind(WindowPtr wind, short replaceAll);
short EditorReplace(WindowPtr wind);
// Either buffer may be null.
void GetFindAndReplaceStrings(Str255 findBuf, Str255 replaceBuf);
void EnterSelection(WindowPtr wind);
short CloseFindWindow(WindowPtr wind = nullptr);
void UpdateFindWindow(WindowPtr wind);
short FindWindowEvent(WindowPtr wind, EventRecord* event);
short FindCommand(short commandChar, WindowPtr wind, SInt32 command, EventRecord* event);
void FindEditAction(WindowPtr wind, short code, intptr_t data);

// Whether `pattern` matches `text` at `pos` (tab bytes 1 to 4 match a tab;
// letters without regard to case unless `caseSensitive`). The caller sees
// that the pattern fits.
bool FindMatchesAt(const char* text, int32_t pos, const unsigned char* pattern, int32_t patLen, bool caseSensitive);
// Letters, digits and '_'; everything else (bytes above 127 too) separates.
bool FindWordChar(unsigned char c);
