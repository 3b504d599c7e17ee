// Find and replace (see the header).
#include "editor/find/FindWindow.h"

#include <cstdio>
#include <cstring>

#include "editor/commands/EditorCommands.h"
#include "editor/keys/EditorKeys.h"
#include "editor/view/EditorView.h"
#include "editor/windows/EditorWindows.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/menus/MenuBar.h"
#include "platform/system/Beep.h"
#include "platform/time/Clock.h"
#include "shell/menus/Menus.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/text/MentovaTextEdit.h"

// Runs the modeless find dialog and does the searching and replacing in the front-most editor
// window. Typing in the dialog is copied into the two string globals by FindEditAction, so the
// strings are current even when the window is closed. FindWindowEvent turns button hits into
// EditorFind and EditorReplace calls, and both fetch their strings, escapes translated, through
// GetFindAndReplaceStrings. The check boxes write straight into the shared `options`, which
// EditorFind reads at its start. Menu commands chosen while the dialog is in front are passed on
// to the editor behind it by FindCommand.
Str255 RSearchString = {0};
Str255 ReplaceString = {0};
DialogPtr findWindow = nullptr;
short findSelectAll = 0;

namespace {
// Registered by address, so it has to outlive the window; DoFindReplaceDialog fills it anew at
// each opening.
WindowProcRec findWindowProcs{};
// The editor in front when the find window was last activated.
WindowPtr deselectWindow = nullptr;

constexpr UInt8 kCommandKeyCode = 55, kPeriodKeyCode = 47;
// A quarter of a second at 60 ticks a second, so a long search does not read the keyboard at each
// character.
constexpr UInt32 kPollTicks = 15;
// These items are enabled while the find window is active, and they are also the ones FindCommand
// hands to the editor.
constexpr short kFindEditItems[] = {EditFindItem, FindAgainItem, ReplaceItem, ReplaceFindItem, ReplaceAllItem};

// The editor's text holds a tab as one of the bytes 1 to 4, so a typed tab has to be compared by
// class, not by value.
bool IsTabByte(unsigned char c) { return c >= 1 && c <= 4; }

// The front-most editor window, the find window skipped.
WindowPtr FrontEditor() {
  for (WindowPtr w = FrontWindow(); w; w = GetNextWindow(w))
    if (EditorOf(w)) return w;
  return nullptr;
}

// With the window closed `into` keeps its old value, which is how the strings survive a closing.
void FieldInto(short item, Str255 into) {
  if (findWindow) GetDItemText(findWindow, item, into);
}

void SetCheck(short item, short on) {
  if (findWindow) SetDItemValue(findWindow, item, on ? 1 : 0);
}

void EnableFindItems(bool on) {
  MenuHandle edit = GetMenuHandle(kEditMenu);
  if (!edit) return;
  for (short item : kFindEditItems) {
    if (on)
      EnableMenuItem(edit, item);
    else
      DisableMenuItem(edit, item);
  }
}

// Command and period held together.
bool CommandPeriodHeld() {
  // GetKeys reads the state of the keyboard itself, so the search loop can notice a break without
  // taking events from the queue.
  KeyMap keys;
  GetKeys(keys);
  return IsKeyDownInMap(keys, kCommandKeyCode) && IsKeyDownInMap(keys, kPeriodKeyCode);
}

bool ReportReplacements(int32_t count) {
  char text[256];
  std::snprintf(text, sizeof text, ConstantString(ZYM_SHELL_MESSAGES, __sgm_intsre, "%d replaced."),
                static_cast<int>(count));
  MsgPrint(ConstantString(ZYM_SHELL_MESSAGES, __sgm_ed, "Editor"), -1, text, ALLOW_OK + OK_DEFAULT, nullptr);
  return true;
}

// The window's text; the handle may move on every change, so it is read anew.
const char* TextOf(MTEHandle te) { return *reinterpret_cast<Handle>(MTEGetText(te)); }
}  // namespace

bool FindWordChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Without case, a to z on both sides are lowered by 32, so 'q' (113) and 'Q' (81) both compare as
// 81; other bytes must be equal. No bound is checked here: EditorFind tests pos + patLen against
// the length first.
bool FindMatchesAt(const char* text, int32_t pos, const unsigned char* pattern, int32_t patLen, bool caseSensitive) {
  for (int32_t i = 0; i < patLen; ++i) {
    unsigned char t = static_cast<unsigned char>(text[pos + i]), p = pattern[i];
    if (IsTabByte(t)) {
      if (p != '\t') return false;
      continue;
    }
    if (!caseSensitive) {
      if (t >= 'a' && t <= 'z') t = static_cast<unsigned char>(t - 32);
      if (p >= 'a' && p <= 'z') p = static_cast<unsigned char>(p - 32);
    }
    if (t != p) return false;
  }
  return true;
}

void TranslateSpecial(ConstStr255Param in, Str255 out) {
  // Built in a buffer of its own, so `in` and `out` may be the same string. The result is no
  // longer than the input and therefore fits: a, backslash, t, b (4 bytes) become a, tab, b (3
  // bytes).
  unsigned char buf[256];
  int n = 0;
  for (int i = 1; i <= in[0]; ++i) {
    unsigned char c = in[i];
    if (c == '\\') {
      if (i == in[0]) break;  // a final backslash stands for nothing
      // The escaped character is consumed together with its backslash, so the second of two
      // backslashes stands for itself and does not begin another escape.
      c = in[++i];
      if (c == 'n' || c == 'r')
        c = '\r';
      else if (c == 't')
        c = '\t';
    }
    buf[++n] = c;
  }
  buf[0] = static_cast<unsigned char>(n);
  std::memcpy(out, buf, static_cast<size_t>(n) + 1);
}

void GetFindAndReplaceStrings(Str255 findBuf, Str255 replaceBuf) {
  // The find field is read afresh when the window is open; the replacement is taken as
  // FindEditAction or the button cases last stored it.
  if (findWindow) FieldInto(kFindField, RSearchString);
  if (findBuf) TranslateSpecial(RSearchString, findBuf);
  if (replaceBuf) TranslateSpecial(ReplaceString, replaceBuf);
}

short DoFindReplaceDialog() {
  if (findWindow) {
    // Set before SelectWindow, so that the activation it brings selects the whole find field
    // instead of the field last in use.
    findSelectAll = 1;
    SelectWindow(findWindow);
    SelectDialogItemText(findWindow, kFindField, 0, 32767);
    return 1;
  }
  findWindow = OpenADialog(kFindDialog, 0);
  if (!findWindow) return 1;
  // The box says "ignore" while the option says "case-sensitive", so its mark is the option's
  // opposite, here and in FindWindowEvent.
  SetCheck(kIgnoreCaseBox, !options.caseSensitiveSearch);
  SetCheck(kWrapBox, options.wrapAround);
  SetCheck(kWholeWordBox, options.matchWordSearch);
  SetDItemText(findWindow, kFindField, RSearchString);
  SetDItemText(findWindow, kReplaceField, ReplaceString);
  SelectDialogItemText(findWindow, kFindField, 0, 32767);
  findWindowProcs = WindowProcRec{};
  findWindowProcs.verify = kFindDialog;
  findWindowProcs.autoEdit = 1;
  findWindowProcs.UpdateProc = UpdateFindWindow;
  findWindowProcs.EventProc = FindWindowEvent;
  findWindowProcs.text = reinterpret_cast<Handle>(GetDialogTextEditHandle(findWindow));
  findWindowProcs.CloseProc = CloseFindWindow;
  findWindowProcs.CommandHook = FindCommand;
  findWindowProcs.EditProc = FindEditAction;
  // The record is complete and registered before the window is shown and selected, so that its
  // first events find their procedures.
  RegisterWindow(findWindow, &findWindowProcs);
  ShowWindow(findWindow);
  SelectWindow(findWindow);
  OutlineDefault(findWindow);
  return 1;
}

short CloseFindWindow(WindowPtr) {
  if (!findWindow) return 1;
  DialogPtr dial = findWindow;
  // Cleared before the teardown, so that FieldInto and SetCheck do nothing for a window on its way
  // out, and a second call returns at once.
  findWindow = nullptr;
  deselectWindow = nullptr;
  DeregisterWindow(dial);
  CloseADialog(dial, kFindDialog);
  return 1;
}

void UpdateFindWindow(WindowPtr wind) {
  DrawDialog(wind);
  OutlineDefault(wind);
}

// Find selects the next match after the selection and returns 1, or beeps and returns 0. Replace
// All types over each match in a single pass, reports the number and returns 1 even when that is
// zero. The empty-text test at the top also protects the division by `length` below.
short EditorFind(WindowPtr wind, short replaceAll) {
  EditorRec* rec = EditorOf(wind);
  MTEHandle te = EditorText(wind);
  if (!rec || !te) return 0;
  int32_t length = MTELength(te);
  Str255 pattern, replacement;
  GetFindAndReplaceStrings(pattern, replacement);
  // Nothing to look for matches nowhere; a window that cannot change takes no Replace All.
  if (length == 0 || pattern[0] == 0 || (replaceAll && EditorReadOnlyType(rec->type))) {
    SysBeep(1);
    return 0;
  }
  const int32_t patLen = pattern[0], repLen = replacement[0];
  const bool wrap = options.wrapAround != 0, whole = options.matchWordSearch != 0;
  const bool caseSensitive = options.caseSensitiveSearch != 0;
  const int32_t selStart = MTESelStart(te), selEnd = MTESelEnd(te);

  // With wrapping, a caret at the very end starts at 0. In a text of 100 with 10 to 15 selected,
  // start is 15 and stop 11: the scan takes 15 to 99, then 0 to 10, so the selection itself is
  // tried last.
  int32_t start = selEnd, stop = length;
  if (wrap) {
    start = selEnd % length;
    stop = selEnd - selStart >= 2 ? selStart + 1 : start;
  }

  SetUpWatchCursor();
  UInt32 lastPoll = 0;
  bool polled = false, moved = false, wrapped = false;
  int32_t count = 0, pos = start;
  while (true) {
    if (!wrap && pos >= length) break;
    // With wrapping, start and stop may be equal; `moved` lets the scan leave that point once
    // before reaching it again counts as a full turn.
    if (moved && pos == stop) break;
    if (!polled || TickCount() - lastPoll > kPollTicks) {
      polled = true;
      lastPoll = TickCount();
      if (CommandPeriodHeld()) break;
    }
    const char* text = TextOf(te);
    // The length test must come first, as FindMatchesAt reads patLen bytes unchecked; so no match
    // runs from the end of the text into its start.
    bool match = pos + patLen <= length && FindMatchesAt(text, pos, pattern + 1, patLen, caseSensitive);
    if (match && whole) {
      // The start of the text is a word's start, wrapped or not.
      const bool before = pos == start || pos == 0 || !FindWordChar(static_cast<unsigned char>(text[pos - 1])) ||
                          !FindWordChar(static_cast<unsigned char>(text[pos]));
      // A match that ends the text ends a word; "cat" in "cat_1" fails, since '_' is a word
      // character.
      const bool after = pos + patLen >= length || !FindWordChar(static_cast<unsigned char>(text[pos + patLen]));
      match = before && after;
    }
    if (match && !replaceAll) {
      EndWatchCursor();
      MTESetSelect(pos, pos + patLen, te);
      SetEditorView(wind, 1, 1);
      CheckSomethingSelected(wind);
      return 1;
    }
    if (match) {
      MTESetSelect(pos, pos + patLen, te);
      // The match is selected so that typing replaces it. If the editor refuses the key the loop
      // ends, and the replacements made so far stay and are counted.
      if (!MyTEKey(reinterpret_cast<const char*>(replacement + 1), repLen, wind, 1)) break;
      ++count;
      // Positions behind the match shift with it. With length and stop at 20, a match of 3 at 10
      // and a replacement of 5, delta is 2: both become 22 and the scan goes on at 15, so replaced
      // text is not searched again.
      const int32_t delta = repLen - patLen;
      length += delta;
      if (stop > pos) stop += delta;
      // The stopping point now lies inside the new text, and pos would jump over it, so the turn
      // is complete.
      if (stop > pos && stop < pos + repLen - 1) break;
      pos += repLen;  // on just after the replacement
      // An empty replacement leaves pos where it was; counting that as a move could end the scan
      // at its starting point before the rest was searched.
      if (repLen > 0) moved = true;
    } else {
      ++pos;
      moved = true;
    }
    if (pos >= length && wrap) {
      if (wrapped) break;  // a second turn finds nothing new
      pos = 0;
      wrapped = true;
    }
  }
  EndWatchCursor();
  if (!replaceAll) {
    SysBeep(1);
    return 0;
  }
  SetEditorView(wind, 1, 1);
  ReportReplacements(count);
  // The record is looked up again after the report, and nothing is marked when no match was
  // replaced.
  if (count > 0 && (rec = EditorOf(wind))) {
    rec->fileDirty = 1;
    EditorFollowDirty(wind);
  }
  CheckSomethingSelected(wind);
  return 1;
}

short EditorReplace(WindowPtr wind) {
  EditorRec* rec = EditorOf(wind);
  if (!rec) return 0;
  Str255 replacement;
  GetFindAndReplaceStrings(nullptr, replacement);
  MTEHandle te = EditorText(wind);
  // Nothing to type and nothing to delete counts as success, so Replace and Find still goes on to
  // its search.
  if (replacement[0] == 0 && MTESelStart(te) == MTESelEnd(te)) return 1;
  if (!MyTEKey(reinterpret_cast<const char*>(replacement + 1), replacement[0], wind, 0)) return 0;
  rec->fileDirty = 1;
  EditorFollowDirty(wind);
  CheckSomethingSelected(wind);
  return 1;
}

// Makes the selection, cut to 255 characters, the search string. Tab bytes become a typed
// backslash and t, which TranslateSpecial turns back into a tab.
void EnterSelection(WindowPtr wind) {
  MTEHandle te = EditorText(wind);
  if (!te) return;
  const int32_t s = MTESelStart(te), e = MTESelEnd(te);
  if (s == e) return;
  const char* text = TextOf(te);
  const int32_t n = e - s > 255 ? 255 : e - s;
  unsigned char out[256];
  int len = 0;
  for (int32_t i = 0; i < n && len < 255; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[s + i]);
    if (c == '\t' || IsTabByte(c)) {
      out[++len] = '\\';
      // When the backslash takes byte 255 the t is left out; TranslateSpecial drops a backslash in
      // last place.
      if (len < 255) out[++len] = 't';
    } else {
      out[++len] = c;
    }
  }
  out[0] = static_cast<unsigned char>(len);
  std::memcpy(RSearchString, out, static_cast<size_t>(len) + 1);
  if (findWindow) {
    SetDItemText(findWindow, kFindField, RSearchString);
    findSelectAll = 1;
  }
}

short FindWindowEvent(WindowPtr wind, EventRecord* event) {
  if (event->what == activateEvt) {
    if (event->modifiers & activeFlag) {
      deselectWindow = FrontEditor();
      if (deselectWindow) MTEActivate(EditorText(deselectWindow));
      const short item = findSelectAll ? static_cast<short>(kFindField) : GetDialogKeyboardFocusItem(wind);
      findSelectAll = 0;
      if (item > 0) SelectDialogItemText(wind, item, 0, 32767);
      EnableFindItems(true);
    } else {
      // EditorOf is asked first, as the window remembered at activation may have lost its editor
      // record since.
      if (deselectWindow && EditorOf(deselectWindow)) MTEDeactivate(EditorText(deselectWindow));
      deselectWindow = nullptr;
      EnableFindItems(false);
    }
  }
  int16_t hit = 0;
  if (!SuperKeyFilter(wind, event, &hit) || hit <= 0) return 1;
  WindowPtr editor = FrontEditor();
  short done = 0;
  switch (hit) {
    case kFindButton: done = editor ? EditorFind(editor, 0) : 0; break;
    case kReplaceButton: done = editor ? EditorReplace(editor) : 0; break;
    case kFindField: FieldInto(kFindField, RSearchString); break;
    case kReplaceField: FieldInto(kReplaceField, ReplaceString); break;
    case kIgnoreCaseBox:
      options.caseSensitiveSearch = !options.caseSensitiveSearch;
      SetCheck(kIgnoreCaseBox, !options.caseSensitiveSearch);
      break;
    case kReplaceAllButton: {
      FieldInto(kFindField, RSearchString);
      FieldInto(kReplaceField, ReplaceString);
      EditorRec* rec = editor ? EditorOf(editor) : nullptr;
      // These kinds of window are refused before the search starts; `done` stays 0, so the find
      // window keeps its place.
      if (!rec || rec->type == E_SEGMENT || rec->type == E_HELP || rec->type == E_READ_ONLY || rec->type == E_DISPLAY)
        SysBeep(1);
      else
        done = EditorFind(editor, 1);
      break;
    }
    case kWrapBox:
      options.wrapAround = !options.wrapAround;
      SetCheck(kWrapBox, options.wrapAround);
      break;
    case kWholeWordBox:
      options.matchWordSearch = !options.matchWordSearch;
      SetCheck(kWholeWordBox, options.matchWordSearch);
      break;
    case kReplaceFindButton:
      // The search runs only after a successful replacement, and `done` then tells whether another
      // match was found.
      if (editor && EditorReplace(editor)) done = EditorFind(editor, 0);
      break;
    default: break;
  }
  // Only a successful find or replace brings the editor forward, and Shift held during the event
  // prevents it. The check boxes leave `done` at 0.
  if (done && editor && EditorOf(editor) && options.switchToEditor && !(event->modifiers & shiftKey))
    SelectWindow(editor);
  return 1;
}

short FindCommand(short commandChar, WindowPtr, SInt32 command, EventRecord* event) {
  WindowPtr editor = FrontEditor();
  if (commandChar == '.') {
    if (editor) SelectWindow(editor);
    return 1;
  }
  if (commandChar) return 0;
  // The menu is in the high word and the item in the low one: 0x00040009 is item 9 of menu 4.
  const SInt16 menu = static_cast<SInt16>(command >> 16), item = static_cast<SInt16>(command & 0xFFFF);
  if (menu != kEditMenu) return 0;
  for (short mine : kFindEditItems) {
    if (item == mine) {
      if (editor) EditorCommand(0, editor, command, event);
      // Counts as handled even when no editor is open.
      return 1;
    }
  }
  return 0;
}

void FindEditAction(WindowPtr wind, short code, intptr_t) {
  if (code != edit_Changed) return;
  const short item = GetDialogKeyboardFocusItem(wind);
  if (item == kFindField) FieldInto(kFindField, RSearchString);
  if (item == kReplaceField) FieldInto(kReplaceField, ReplaceString);
}
