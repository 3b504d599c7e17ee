// How an editor window takes keys and clicks: typing, the Escape prefix,
// Control (Emacs-style) bindings, arrows and paging keys, auto-indent,
// the clipboard, and `MyTEKey`, through which every change of an editor
// text goes. Owns the key state and the typing time stamp.
#pragma once

#include <cstdint>

#include "platform/events/Events.h"
#include "platform/menus/Menu.h"
#include "platform/windows/Window.h"
#include "toolkit/text/MentovaTextEdit.h"

// Key codes of the keyboard's positions.
enum : int16_t {
  kKeyA = 0, kKeyD = 2, kKeyF = 3, kKeyH = 4, kKeyV = 9, kKeyB = 11, kKeyY = 16, kKeyP = 35, kKeyK = 40,
  kKeyN = 45, kKeyEscape = 53, kKeyHome = 115, kKeyPageUp = 116, kKeyForwardDelete = 117, kKeyEnd = 119,
  kKeyPageDown = 121, kKeyLeft = 123, kKeyRight = 124, kKeyDown = 125, kKeyUp = 126,
  kKeyE = 14,  // the line-end binding
};
// Bindings without a key of their own.
enum : int16_t { kWordForward = -1, kWordBackward = -2 };

extern int16_t lastWasEsc;
extern uint8_t lastWasK;
extern uint8_t newKValue;
extern int16_t emacsCutOn;
extern int16_t outThere;
extern int16_t saveOutThere;
extern int16_t redoUndo;
extern MTEHandle currentMTE;
// `editorTypeTimeout`, the typing time stamp, is the event loop's.

short EditorEvent(WindowPtr wind, EventRecord* event);
short DoEmacsBinding(int16_t key, WindowPtr wind, short shift, short option, short control, short command);
void DoReturnTabs(WindowPtr wind);
short MyTEKey(const char* in, int32_t count, WindowPtr wind, short noAutoUpdate);
void MyTEDelete(WindowPtr wind);
void MyTECut(WindowPtr wind);
void MyTEPaste(WindowPtr wind);
short MyTECopy(WindowPtr wind);
int16_t CalcHPos(int32_t start, int32_t lineStart, const char* text);
int16_t FindHPos(int16_t wantPos, int32_t lineStart, int32_t lineEnd, int32_t* actual, const char* text);
short EditorWordBreak(const char* text, int32_t pos);
int32_t TextLine(int32_t pos, MTEHandle text);
void CheckSomethingSelected(WindowPtr wind);
void EditorEdit(WindowPtr wind, short msg, intptr_t menu);
// Stamps the typing time when `wind` is the current script's window.
void StampTypingTime(WindowPtr wind);
