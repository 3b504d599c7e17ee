// Keys, clicks, bindings, the clipboard and the one insertion path of
// editor texts (see the header).
#include "editor/keys/EditorKeys.h"

#include <cstring>
#include <string>
#include <vector>

#include "editor/help/HelpCalls.h"
#include "editor/keys/EditorUndo.h"
#include "editor/live/ScriptEditorHooks.h"
#include "editor/text/EditorLines.h"
#include "editor/text/TabEncoding.h"
#include "editor/view/EditorView.h"
#include "editor/windows/EditorWindows.h"
#include "platform/clipboard/Scrap.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/memory/Memory.h"
#include "platform/menus/MenuBar.h"
#include "platform/system/Beep.h"
#include "platform/text/PascalStrings.h"
#include "platform/textedit/TextEdit.h"
#include "platform/time/DateTime.h"
#include "shell/events/EventLoop.h"
#include "shell/menus/Menus.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/drawing/WindowRedraw.h"

// Set by one Escape press and cleared by the next. While it is set, EditorEvent sends the
// following key to DoEmacsBinding as if Control were down, then clears it.
int16_t lastWasEsc = 0;
// Whether the last key handled to the end was a K cut. Escape returns before it is updated, so
// Escape K, Escape K still counts as one run of cuts.
uint8_t lastWasK = 0;
// Zeroed at the start of each key event, set by the K case and copied into `lastWasK` at the end.
uint8_t newKValue = 0;
// Nonzero only while the K case runs MyTECut; it makes MyTECopy add to the clipboard instead of
// replacing it.
int16_t emacsCutOn = 0;
// The column that a move up or down aimed for. EditorEvent hands it to `saveOutThere` and zeroes
// it, so a key or click that is not a vertical move drops the goal.
int16_t outThere = 0;
int16_t saveOutThere = 0;
// While nonzero, MyTEKey calls SetUpUndo before it changes the text. Clicks and most bindings set
// it again, so typing at a new place calls SetUpUndo afresh.
int16_t redoUndo = 1;
MTEHandle currentMTE = nullptr;

namespace {
constexpr char kBackspace = 8;
constexpr UInt8 kShiftKeyCode = 56;

// A null menu is ignored, so callers can pass the result of GetMenuHandle unchecked.
void SetItem(MenuHandle menu, SInt16 item, bool on) {
  if (!menu) return;
  if (on) EnableMenuItem(menu, item);
  else DisableMenuItem(menu, item);
}

// Redraws the changed band of lines, off screen, clipped to the view.
void RedrawLines(WindowPtr wind, MTEHandle te, int32_t first, int32_t last) {
  Rect view;
  MTEGetView(&view, te);
  MTERect dest;
  MTEGetDest(&dest, te);
  // `dest.top` moves with scrolling and the products can pass 16 bits in a long text, so the band
  // is worked out in 32 bits and cut to the view before it is narrowed into a Rect. `last` is
  // inclusive, and may lie past the end of the text.
  int32_t top = dest.top + first * kEditorLine;
  int32_t bottom = dest.top + (last + 1) * kEditorLine;
  if (bottom <= view.top || top >= view.bottom) return;
  if (top < view.top) top = view.top;
  if (bottom > view.bottom) bottom = view.bottom;
  Rect band{static_cast<int16_t>(top), view.left, static_cast<int16_t>(bottom), view.right};
  PortSwitch port(wind);
  BeginWindowRedraw(&band, 0);
  MTEUpdate(&band, te);
  EndWindowRedraw(1);
}
}  // namespace

// Does nothing unless `isCurScript` is nonzero; a negative value counts too.
void StampTypingTime(WindowPtr wind) {
  EditorRec* rec = EditorOf(wind);
  if (!rec || !rec->isCurScript) return;
  UInt32 now;
  GetDateTime(&now);
  editorTypeTimeout = now;
}

int32_t TextLine(int32_t pos, MTEHandle text) { return MTEFindLine(text, pos); }

// Returns 0 inside a word and 1 at a break. The apostrophe is a word character, so "don't" is one
// word. `pos` is not checked, so callers must keep it inside the text.
short EditorWordBreak(const char* text, int32_t pos) {
  // Without the cast, bytes from 128 up would be negative where char is signed, and the 128 to 159
  // test would fail.
  const unsigned char c = static_cast<unsigned char>(text[pos]);
  const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '\'' || (c >= 128 && c <= 159);
  return word ? 0 : 1;
}

// Counts columns from the line's start. A byte of 4 or less is a tab byte and leads to the next
// multiple of kTabStop: were that 4, a tab byte at column 5 would give (5 / 4 + 1) * 4 = 8.
int16_t CalcHPos(int32_t start, int32_t lineStart, const char* text) {
  int32_t column = 0;
  for (int32_t p = lineStart; p < start; ++p)
    column = static_cast<unsigned char>(text[p]) <= 4 ? (column / kTabStop + 1) * kTabStop : column + 1;
  return static_cast<int16_t>(column > 32767 ? 32767 : column);
}

// The reverse of CalcHPos: walks until the column reaches `wantPos` or the line ends, and puts the
// position in `actual`. A tab byte can overshoot: with stops every 4 columns and `wantPos` 6, two
// tab bytes give 4, then 8, and 8 is returned.
int16_t FindHPos(int16_t wantPos, int32_t lineStart, int32_t lineEnd, int32_t* actual, const char* text) {
  int32_t column = 0;
  int32_t p = lineStart;
  for (; p < lineEnd && column < wantPos; ++p)
    column = static_cast<unsigned char>(text[p]) <= 4 ? (column / kTabStop + 1) * kTabStop : column + 1;
  if (actual) *actual = p;
  return static_cast<int16_t>(column > 32767 ? 32767 : column);
}

// Returns 1 when the text changed and 0 when it did not. The line numbers and the expected length
// are taken before the change, because the redraw and SETextChanged compare old with new; tabs are
// settled before the band is measured.
short MyTEKey(const char* in, int32_t count, WindowPtr wind, short) {
  EditorRec* rec = EditorOf(wind);
  MTEHandle te = EditorText(wind);
  if (!rec || !te) return 0;
  if (EditorReadOnlyType(rec->type)) {
    SysBeep(1);
    return 0;
  }
  const int32_t oldStart = MTESelStart(te), oldEnd = MTESelEnd(te);
  // An empty insertion means "delete the selection" and is turned into a backspace; with no
  // selection there is nothing to do.
  if (count == 0) {
    if (oldStart == oldEnd) return 0;
    in = &kBackspace;
    count = 1;
  }
  if (redoUndo) SetUpUndo(undo_type, wind);
  const int32_t oldLines = EditorLineCount(te);
  const bool backspace = count == 1 && in[0] == kBackspace;
  // The live window wants the line of the character before the change.
  const int32_t changeStart = backspace && oldStart == oldEnd ? oldStart - 1 : oldStart;
  const int32_t beforeLine = changeStart > 0 ? EditorLineOf(te, changeStart - 1) : 0;
  const int32_t oldEndLine = EditorLineOf(te, oldEnd);

  const int32_t oldLength = MTELength(te);
  const int32_t removed = oldStart != oldEnd ? oldEnd - oldStart : (backspace && oldStart > 0 ? 1 : 0);
  // With length 100, selection 10 to 15 and 3 bytes coming in, `removed` is 5 and 98 is expected.
  // A mismatch after the change is taken as a refused insertion.
  const int32_t expected = oldLength - removed + (backspace ? 0 : count);
  if (backspace && removed == 0) return 0;

  PortSwitch port(wind);
  // Drawing is held back during the change; the band is redrawn after.
  RgnHandle clip = NewRgn();
  // If no region can be had, the change goes ahead and simply draws directly. The old clip must be
  // back before RedrawLines, or the band would be clipped away.
  if (clip) {
    GetClip(clip);
    Rect none{0, 0, 0, 0};
    ClipRect(&none);
  }
  if (count == 1) {
    MTEKey(static_cast<unsigned char>(in[0]), te);
  } else {
    // Where HandleIsMTE gives 0, the selection is deleted first. In the other case MTEInsert has
    // to replace it, since `expected` counts the selected bytes as gone.
    if (HandleIsMTE(reinterpret_cast<Handle>(te)) == 0 && oldStart != oldEnd) MTEDelete(te);
    MTEInsert(in, count, te);
  }
  if (clip) {
    SetClip(clip);
    DisposeRgn(clip);
  }
  // A text that could not grow was left as it was (the engine told why).
  if (MTELength(te) != expected) return 0;

  const int32_t inserted = backspace ? 0 : count;
  // The caret now stands after the new bytes, so stepping back over them finds where they begin:
  // caret 20 after 5 inserted bytes gives 15. After a backspace it is the caret itself.
  int32_t from = MTESelStart(te) - inserted;
  if (from < 0) from = 0;
  const int32_t length = MTELength(te);
  // Fetched only now, since the change may have moved the text's block; a pointer from before it
  // could be stale.
  Handle text = reinterpret_cast<Handle>(MTEGetText(te));
  if (CheckTabs(*text + from, *text, *text + length, inserted + 1, 0) && EditorWraps(rec)) MTECalText(te);

  // The band to redraw: from the first changed line, to the view's bottom
  // when lines came or went, else to the line of the new end.
  int32_t first = EditorLineOf(te, from);
  // In a wrapping editor a shorter word may fit on the line above again, so that line is redrawn
  // too.
  if (EditorWraps(rec) && first > 0) --first;
  int32_t last = EditorLineOf(te, MTESelEnd(te));
  if (EditorLineCount(te) != oldLines || EditorLineOf(te, MTESelEnd(te)) != oldEndLine)
    last = EditorLineCount(te) + ViewLines(wind);
  // An edit can shift the wrapping of the rest of its paragraph without changing the line count,
  // so the band reaches at least to the line of the next CR.
  if (EditorWraps(rec)) {
    int32_t p = MTESelEnd(te);
    const char* bytes = *text;
    while (p < length && bytes[p] != '\r') ++p;
    const int32_t paraEnd = EditorLineOf(te, p);
    if (paraEnd > last) last = paraEnd;
  }
  RedrawLines(wind, te, first, last);

  // A negative `isCurScript` leaves the window unmarked as dirty; only a positive one reports to
  // the live side.
  if (rec->isCurScript >= 0) {
    rec->fileDirty = 1;
    EditorFollowDirty(wind);
  }
  if (rec->isCurScript > 0 && options.interactiveEdit)
    SETextChanged(wind, beforeLine, oldEndLine, EditorLineOf(te, MTESelEnd(te)));
  ResetScrolls(wind, 1, 0);
  return 1;
}

short MyTECopy(WindowPtr wind) {
  MTEHandle te = EditorText(wind);
  if (!te) return 0;
  const int32_t start = MTESelStart(te), end = MTESelEnd(te);
  if (start == end) return 0;
  std::string clip;
  KeyMap keys;
  GetKeys(keys);
  // In a run of K cuts, or with Shift held, the present clipboard text is read first and the
  // selection is put after it. If it cannot be read, the copy just replaces it.
  if (emacsCutOn || IsKeyDownInMap(keys, kShiftKeyCode)) {
    Handle present = NewHandle(0);
    int32_t offset = 0;
    const int32_t n = present ? GetScrap(present, 'TEXT', &offset) : 0;
    if (n > 0) clip.assign(*present, static_cast<size_t>(n));
    if (present) DisposeHandle(present);
  }
  // Only the added part goes through Untab; the text before `at` came from the clipboard as it is.
  // With 12 bytes there and 5 selected, Untab gets bytes 12 to 16.
  const size_t at = clip.size();
  clip.append(EditorBytes(te) + start, static_cast<size_t>(end - start));
  Untab(clip.data() + at, static_cast<int32_t>(clip.size() - at));
  // Must follow the GetScrap above, as it empties the clipboard. TEFromScrap then brings
  // TextEdit's private scrap up to date, so dialog fields paste the same text.
  ZeroScrap();
  PutScrap(static_cast<int32_t>(clip.size()), 'TEXT', clip.data());
  TEFromScrap();
  StampTypingTime(wind);
  return 1;
}

// With no selection this removes the character before the caret, so callers wanting only a
// selection gone must check for one first.
void MyTEDelete(WindowPtr wind) {
  MyTEKey(&kBackspace, 1, wind, 0);
  StampTypingTime(wind);
}

void MyTECut(WindowPtr wind) {
  EditorRec* rec = EditorOf(wind);
  if (!rec) return;
  // Tested before the copy, so a refused cut leaves the clipboard alone.
  if (EditorReadOnlyType(rec->type)) {
    SysBeep(1);
    return;
  }
  if (MyTECopy(wind)) MyTEDelete(wind);
}

void MyTEPaste(WindowPtr wind) {
  EditorRec* rec = EditorOf(wind);
  if (!rec) return;
  if (EditorReadOnlyType(rec->type)) {
    SysBeep(1);
    return;
  }
  Handle clip = NewHandle(0);
  if (!clip) return;
  int32_t offset = 0;
  const int32_t n = GetScrap(clip, 'TEXT', &offset);
  if (n > 0) {
    // A private copy, because SpecTab rewrites the bytes in place; `count` is the length that
    // remains.
    std::vector<char> bytes(*clip, *clip + n);
    // Line ends become CR; the tabs are placed by the insertion itself.
    const int32_t count = SpecTab(bytes.data(), n);
    MyTEKey(bytes.data(), count, wind, 0);
    SetEditorView(wind, 0, 1);
  }
  DisposeHandle(clip);
  StampTypingTime(wind);
}

void DoReturnTabs(WindowPtr wind) {
  MTEHandle te = EditorText(wind);
  if (!te) return;
  const int32_t caret = MTESelStart(te);
  const int32_t length = MTELength(te);
  const char* bytes = EditorBytes(te);
  // The indentation may be of any length.
  std::string insert = "\r";
  // After a final CR the caret is on an empty last line, so only the CR goes in. Elsewhere the
  // blanks from the line's start are repeated, but only up to the caret: a caret after one of four
  // leading spaces carries over one.
  if (!(caret == length && length > 0 && bytes[length - 1] == '\r')) {
    for (int32_t p = EditorLineStart(te, EditorLineOf(te, caret)); p < caret; ++p) {
      const unsigned char c = static_cast<unsigned char>(bytes[p]);
      if (c != ' ' && !IsTabByte(c)) break;
      insert.push_back(static_cast<char>(c));
    }
  }
  MyTEKey(insert.data(), static_cast<int32_t>(insert.size()), wind, 0);
}

// Turns a key code and its modifiers into a move or an edit. Returns 1 for K, D and H, and 0 for
// the rest, even when the caret moved.
short DoEmacsBinding(int16_t key, WindowPtr wind, short shift, short option, short, short command) {
  EditorRec* rec = EditorOf(wind);
  MTEHandle te = EditorText(wind);
  if (!rec || !te) return 0;
  // `standardEditorKeys` swaps the roles of Option and Command: one makes F and B move by words,
  // the other makes them go to the line's ends and P and N to Home and End.
  short wordMod = options.standardEditorKeys ? option : command;
  short farMod = options.standardEditorKeys ? command : option;
  if (key == kKeyV) {
    key = lastWasEsc ? kKeyPageUp : kKeyPageDown;
    farMod = 1;
  }
  if (wordMod && key == kKeyF) {
    key = kWordForward;
    farMod = 0;
  } else if (wordMod && key == kKeyB) {
    key = kWordBackward;
    farMod = 0;
  }
  if (farMod) {
    if (key == kKeyP) key = kKeyHome;
    else if (key == kKeyN) key = kKeyEnd;
    else if (key == kKeyF) key = kKeyE;
    else if (key == kKeyB) key = kKeyA;
  }
  if (key == kKeyHome || key == kKeyEnd || key == kKeyPageUp || key == kKeyPageDown) {
    Pages(wind, key, 1, shift);
    redoUndo = 1;
    return 0;
  }

  // The move cases only adjust these copies, and MTESetSelect applies them after the switch. No
  // anchor is kept: with Shift, backward moves work on `S` and forward moves on `E`.
  int32_t S = MTESelStart(te), E = MTESelEnd(te);
  const int32_t length = MTELength(te);
  const char* bytes = EditorBytes(te);
  const int32_t lineS = EditorLineOf(te, S), lineE = EditorLineOf(te, E);
  const int32_t lines = EditorLineCount(te);
  short result = 0;
  bool moved = true;
  switch (key) {
    case kKeyA: {
      const int32_t to = EditorLineStart(te, lineS);
      if (!shift) S = E = to;
      else if (to <= S) S = to;
      else E = to;
      break;
    }
    case kKeyE: {
      const int32_t to = EditorLineEnd(te, lineE);
      if (!shift) S = E = to;
      else if (to >= E) E = to;
      else S = to;
      break;
    }
    case kKeyF:
      if (shift) {
        if (E < length) ++E;
      } else {
        // Without Shift a selection first collapses to its right end: 5 to 9 becomes a caret at 9,
        // and only the next press gives 10. B does the same at the left end.
        S = E = (S == E && E < length) ? E + 1 : E;
      }
      break;
    case kKeyB:
      if (shift) {
        if (S > 0) --S;
      } else {
        S = E = (S == E && S > 0) ? S - 1 : S;
      }
      break;
    // Skips breaks, then the word. In "foo bar" a caret at 0 goes to 3, then to 7.
    case kWordForward: {
      int32_t p = E;
      while (p < length && EditorWordBreak(bytes, p)) ++p;
      while (p < length && !EditorWordBreak(bytes, p)) ++p;
      E = p;
      if (!shift) S = E;
      break;
    }
    case kWordBackward: {
      int32_t p = S;
      // Steps back one byte first, so that a caret at the start of a word reaches the word before:
      // in "foo bar", 7 goes to 4, then to 0.
      if (p > 0) {
        --p;
        while (p > 0 && EditorWordBreak(bytes, p)) --p;
        while (p > 0 && !EditorWordBreak(bytes, p - 1)) --p;
      }
      S = p;
      if (!shift) E = S;
      break;
    }
    case kKeyP: {
      int16_t goal = CalcHPos(S, EditorLineStart(te, lineS), bytes);
      // Keeps the column across short lines. From column 40 through a line of 10 characters the
      // caret lands at 10, but the goal stays 40 and a longer line after it is entered at 40.
      if (saveOutThere > goal) goal = saveOutThere;
      if (lineS > 0) {
        FindHPos(goal, EditorLineStart(te, lineS - 1), EditorLineEnd(te, lineS - 1), &S, bytes);
        if (!shift) E = S;
      }
      outThere = goal;
      break;
    }
    case kKeyN: {
      int16_t goal = CalcHPos(E, EditorLineStart(te, lineE), bytes);
      if (saveOutThere > goal) goal = saveOutThere;
      // There is no line below the last one, so the move goes to the end of the text.
      if (lineE >= lines - 1) E = length;
      else FindHPos(goal, EditorLineStart(te, lineE + 1), EditorLineEnd(te, lineE + 1), &E, bytes);
      if (!shift) S = E;
      outThere = goal;
      break;
    }
    case kKeyK: {
      int32_t end = EditorLineEnd(te, lineS);
      // On "abc" with the caret after "a", the first K cuts "bc"; the caret is then at the line's
      // end, so the second takes the line end and joins the lines.
      if (E == end && end < length) ++end;  // the line end itself
      emacsCutOn = lastWasK;
      MTESetSelect(S, end, te);
      MyTECut(wind);
      emacsCutOn = 0;
      newKValue = 1;
      moved = false;
      result = 1;
      break;
    }
    case kKeyY:
      MyTEPaste(wind);
      moved = false;
      break;
    case kKeyD:
      // Forward delete selects the next character and deletes that selection. At the end of the
      // text nothing gets selected, and the test below keeps MyTEDelete from removing the
      // character before the caret.
      if (S == E && S < length) MTESetSelect(S, S + 1, te);
      if (MTESelStart(te) != MTESelEnd(te)) MyTEDelete(wind);
      moved = false;
      result = 1;
      break;
    case kKeyH:
      MyTEKey(&kBackspace, 1, wind, 0);
      moved = false;
      result = 1;
      break;
    default: moved = false; break;
  }
  // Editing cases clear `moved`, because `S` and `E` are positions in the text as it was before
  // the edit.
  if (moved) MTESetSelect(S, E, te);
  SetEditorView(wind, 0, 1);
  if (key != kKeyD) redoUndo = 1;
  return result;
}

// Returns 1 on every path. The order of the key tests matters: a help window shares the bindings,
// arrows and paging keys with the other editors, and only what is left goes to DoHelpKey.
short EditorEvent(WindowPtr wind, EventRecord* event) {
  EditorRec* rec = EditorOf(wind);
  MTEHandle te = EditorText(wind);
  if (!rec || !te) return 1;
  currentMTE = te;
  PortSwitch port(wind);
  const short shift = (event->modifiers & shiftKey) != 0, option = (event->modifiers & optionKey) != 0,
              control = (event->modifiers & controlKey) != 0, command = (event->modifiers & cmdKey) != 0;
  if (event->what == keyDown || event->what == autoKey) {
    StampTypingTime(wind);
    newKValue = 0;
    saveOutThere = outThere;
    outThere = 0;
    const int16_t code = static_cast<int16_t>((event->message & keyCodeMask) >> 8);
    const char ch = static_cast<char>(event->message & charCodeMask);
    const bool wasDirty = rec->fileDirty != 0;
    if (code == kKeyEscape) {
      // Only a real press toggles; auto-repeat of a held Escape would flip the flag back and
      // forth.
      if (event->what == keyDown) lastWasEsc = static_cast<int16_t>(!lastWasEsc);
      return 1;
    }
    if (control || lastWasEsc) {
      DoEmacsBinding(code, wind, shift, option, control, command);
      // Cleared after the call, since DoEmacsBinding reads it to choose between page up and page
      // down for V.
      lastWasEsc = 0;
      ResetScrolls(wind, 1, 0);
    } else if (code == kKeyLeft || code == kKeyRight || code == kKeyUp || code == kKeyDown) {
      // Arrows borrow the letter bindings, so Shift, Option and Command act on them in the same
      // way.
      const int16_t as = code == kKeyLeft ? kKeyB : code == kKeyRight ? kKeyF : code == kKeyUp ? kKeyP : kKeyN;
      DoEmacsBinding(as, wind, shift, option, 1, command);
    } else if (code == kKeyForwardDelete) {
      DoEmacsBinding(kKeyD, wind, shift, option, 1, command);
    } else if (code == kKeyHome || code == kKeyEnd || code == kKeyPageUp || code == kKeyPageDown) {
      Pages(wind, code, 1, shift);
    } else if (rec->type == E_HELP) {
      DoHelpKey(wind, event);
      return 1;
    } else {
      if (ch == '\r' && options.autoTab) DoReturnTabs(wind);
      else MyTEKey(&ch, 1, wind, 0);
      SetEditorView(wind, 0, 1);
    }
    if (!wasDirty && rec->fileDirty) EditorFollowDirty(wind);
    lastWasK = newKValue;
  } else if (event->what == mouseDown) {
    lastWasK = 0;
    saveOutThere = outThere;
    outThere = 0;
    Point pt = event->where;
    GlobalToLocal(&pt);
    const int16_t W = static_cast<int16_t>(wind->portRect.right - wind->portRect.left);
    const int16_t H = static_cast<int16_t>(wind->portRect.bottom - wind->portRect.top);
    // The header is tested first, so its right end does not count as scroll bar. Below it, the
    // last 16 pixels belong to the scroll bars: in a window 400 wide, from 384 on.
    if (pt.v <= EditorHeaderHeight(rec)) {
      DoHeaderClick(event, wind);
    } else if (pt.h >= W - 16 || pt.v >= H - 16) {
      DoAScroll(wind, pt);
    } else if (event->message != 1) {
      redoUndo = 1;
      MTEClick(pt, shift, te);
    }
  }
  CheckSomethingSelected(wind);
  return 1;
}

void CheckSomethingSelected(WindowPtr wind) {
  EditorRec* rec = EditorOf(wind);
  MTEHandle te = EditorText(wind);
  if (!rec || !te) return;
  const bool some = MTESelStart(te) != MTESelEnd(te);
  MenuHandle file = GetMenuHandle(kFileMenu), edit = GetMenuHandle(kEditMenu), utils = GetMenuHandle(kUtilitiesMenu);
  SetItem(file, OpenSelectionItem, some);
  SetItem(edit, EnterSelItem, some);
  // A notebook can evaluate without a selection, so the item stays enabled there; its button below
  // is likewise never dimmed here.
  SetItem(utils, EvaluateThisItem, some || rec->type == E_NOTEBOOK);
  const uint8_t hilite = some ? kControlNoHilite : kControlInactive;
  if (rec->evalButton && (rec->type == E_STANDARD || rec->type == E_READ_ONLY || (some && rec->type == E_NOTEBOOK)))
    HiliteControl(rec->evalButton, hilite);
  if (rec->useButton && rec->type == E_HELP) HiliteControl(rec->useButton, hilite);
}

void EditorEdit(WindowPtr wind, short, intptr_t menuArg) {
  EditorRec* rec = EditorOf(wind);
  MTEHandle te = EditorText(wind);
  MenuHandle menu = reinterpret_cast<MenuHandle>(menuArg);
  // A zero `menuArg` stands for the Edit menu.
  if (!menu) menu = GetMenuHandle(kEditMenu);
  if (!rec || !te || !menu) return;
  // Undo is offered only in the window that the recorded change belongs to.
  const bool mine = editorUndo && editorUndo->on && editorUndo->wind == wind;
  SetItem(menu, EditUndoItem, mine);
  if (mine) {
    Str255 name;
    CopyCStringToPascal(UndoName(), name);
    if (name[0]) SetMenuItemText(menu, EditUndoItem, name);
  }
  const bool some = MTESelStart(te) != MTESelEnd(te);
  SetItem(menu, EditCopyItem, some);
  SetItem(menu, EditCutItem, some);
  SetItem(menu, EditClearItem, some);
  Handle probe = NewHandle(0);
  int32_t offset = 0;
  // GetScrap returns the length, or a negative error, so only a value above zero means there is
  // text to paste.
  const bool clipText = probe && GetScrap(probe, 'TEXT', &offset) > 0;
  if (probe) DisposeHandle(probe);
  SetItem(menu, EditPasteItem, !EditorReadOnlyType(rec->type) && clipText);
  SetItem(menu, EditDuplicateItem, false);
  SetItem(menu, EditNewItem, false);
  SetItem(menu, EditImportItem, false);
  SetItem(menu, EditSelectAll, true);
}
