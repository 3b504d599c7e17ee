// The editor's text tools (see the header).
#include "editor/markers/TextTools.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "editor/find/FindWindow.h"
#include "editor/keys/EditorKeys.h"
#include "editor/text/EditorLines.h"
#include "editor/view/EditorView.h"
#include "editor/windows/EditorWindows.h"
#include "foundations/files/FileRec.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/files/FinderInfo.h"
#include "platform/system/Beep.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/text/MentovaTextEdit.h"

// Works on the selection of an editor window: reports on it, opens the file it names, rewrites it
// or widens it to a bracket pair. Edits set the selection, hand the bytes to MyTEKey and then
// select the result. Reports are built as strings and go to the one window held in `stats`, which
// ShowInStatistics opens on demand and CloseAndStatsZero clears. Code that types and then reads
// the text again fetches its pointer from the handle anew, since typing can move the text.
WindowPtr stats = nullptr;

namespace {
constexpr int32_t kMaxFileName = 999;
constexpr short kStatsPosition = 25;

const char* Bytes(MTEHandle te) { return *reinterpret_cast<Handle>(MTEGetText(te)); }
const char* Shell(short slot, const char* fallback) { return ConstantString(ZYM_SHELL_MESSAGES, slot, fallback); }

void EditorMessage(const char* text, short icon) {
  MsgPrint(Shell(__sgm_ed, "Editor"), icon, text, ALLOW_OK + OK_DEFAULT, nullptr);
}

bool WordSeparator(unsigned char c) { return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r' || c <= 4; }

// The statistics window takes every report: added at its selection while
// it is open, else opened with it. (The message windows' own calls take
// this over when they exist.)
void ShowInStatistics(const std::string& report) {
  SetUpWatchCursor();
  // A window that has no editor record counts as not open and is replaced by a new one.
  if (!(stats && EditorOf(stats))) {
    FileRec rec{};
    std::snprintf(rec.name, sizeof rec.name, "%s", Shell(__sgm_texts, "Text Statistics"));
    rec.parID = 1;
    stats = OpenEditor(&rec, E_MESSAGE, 0, kStatsPosition);
    if (!stats) {
      EndWatchCursor();
      return;
    }
    // With the ordinary close procedure `stats` would go on naming a window that is closed.
    if (WindowProcRec* procs = WindowProcs(stats)) procs->CloseProc = CloseAndStatsZero;
  }
  MyTEKey(report.data(), static_cast<int32_t>(report.size()), stats, 0);
  if (EditorRec* rec = EditorOf(stats)) {
    // A report is no edit to be saved, so the dirty mark is cleared after the typing, not before
    // it.
    rec->fileDirty = 0;
    EditorFollowDirty(stats);
  }
  SelectWindow(stats);
  EndWatchCursor();
}

bool Opening(char c) { return c == '(' || c == '[' || c == '{'; }
bool Closing(char c) { return c == ')' || c == ']' || c == '}'; }
int Kind(char c) { return c == '(' || c == ')' ? 0 : c == '[' || c == ']' ? 1 : 2; }
}  // namespace

// Counts where words begin. The scan starts outside a word, so a word cut by `start` still counts:
// in "hello world" the range 3 to 8 covers "lo wo" and gives 2.
int32_t CountWords(int32_t start, int32_t end, const char* text) {
  int32_t words = 0;
  bool inWord = false;
  for (int32_t i = start; i < end; ++i) {
    const bool sep = WordSeparator(static_cast<unsigned char>(text[i]));
    if (!sep && !inWord) ++words;
    inWord = !sep;
  }
  return words;
}

std::string StatisticsReport(WindowPtr wind) {
  MTEHandle te = EditorText(wind);
  EditorRec* rec = EditorOf(wind);
  if (!te || !rec) return "";
  const char* t = Bytes(te);
  const int32_t length = MTELength(te), s = MTESelStart(te), e = MTESelEnd(te);
  char whole[256], sel[256] = "", out[1024];
  // The format can come from the string resources, so any replacement must take the same three
  // ints in this order.
  std::snprintf(whole, sizeof whole, Shell(__sgm_fcnt, "Text: %d characters, %d words, %d lines"),
                static_cast<int>(length), static_cast<int>(CountWords(0, length, t)), static_cast<int>(MTENLines(te)));
  // The end is exclusive, so the last selected character is at e - 1: selecting "abc\r" from 0 to
  // 4 is one line, although offset 4 is already on the next. Without a selection `sel` stays empty
  // and leaves a blank line in the report.
  if (e > s) {
    // Only the selection's own words count.
    const int32_t lines = MTEFindLine(te, e - 1) - MTEFindLine(te, s) + 1;
    std::snprintf(sel, sizeof sel, Shell(__sgm_selcnt, "Selection: %d characters, %d words, %d lines"),
                  static_cast<int>(e - s), static_cast<int>(CountWords(s, e, t)), static_cast<int>(lines));
  }
  std::snprintf(out, sizeof out, Shell(__sgm_statshead, "Statistics of \"%.200s\"\r%s\r%s\r"), rec->file.name, whole,
                sel);
  return out;
}

void EditorStatistics(WindowPtr wind) {
  const std::string report = StatisticsReport(wind);
  if (!report.empty()) ShowInStatistics(report);
}

std::string OccurrenceReport(WindowPtr wind) {
  MTEHandle te = EditorText(wind);
  if (!te) return "";
  Str255 pattern;
  GetFindAndReplaceStrings(pattern, nullptr);
  const int32_t length = MTELength(te), s = MTESelStart(te), e = MTESelEnd(te);
  const bool inSelection = e > s;
  const int32_t from = inSelection ? s : 0, to = inSelection ? e : length, n = pattern[0];
  const char* t = Bytes(te);
  int32_t count = 0;
  // Advances by one character, so matches may overlap: "aa" is counted three times in "aaaa". A
  // match must end within the range, and an empty pattern counts nothing.
  for (int32_t p = from; n > 0 && p + n <= to; ++p) {
    if (!FindMatchesAt(t, p, pattern + 1, n, options.caseSensitiveSearch != 0)) continue;
    if (options.matchWordSearch) {
      if (p > from && FindWordChar(static_cast<unsigned char>(t[p - 1]))) continue;
      if (p + n < length && FindWordChar(static_cast<unsigned char>(t[p + n]))) continue;
    }
    ++count;
  }
  char shown[256];
  // A Pascal string has no closing NUL, so its length byte bounds the copy.
  std::snprintf(shown, sizeof shown, "%.*s", RSearchString[0], reinterpret_cast<const char*>(RSearchString + 1));
  char out[512];
  std::snprintf(out, sizeof out, Shell(__sgm_occs, "%d occurrences of \"%.100s\" %s"), static_cast<int>(count), shown,
                inSelection ? Shell(__sgm_cntsel, "in the selection") : Shell(__sgm_cntfil, "in the whole file"));
  return std::string(out) + "\r";
}

void CountAllOccurrences(WindowPtr wind) {
  const std::string report = OccurrenceReport(wind);
  if (!report.empty()) ShowInStatistics(report);
}

short CloseAndStatsZero(WindowPtr wind) {
  // A refused close leaves the window open, and `stats` must then keep pointing to it.
  if (!CloseEditor(wind)) return 0;
  if (wind == stats) stats = nullptr;
  return 1;
}

void OpenSelection(WindowPtr wind) {
  MTEHandle te = EditorText(wind);
  if (!te) return;
  const int32_t s = MTESelStart(te), e = MTESelEnd(te);
  if (e <= s) return;
  const int32_t n = e - s > kMaxFileName ? kMaxFileName : e - s;
  std::string name(Bytes(te) + s, static_cast<size_t>(n));
  FileRec rec{};
  FSSpec spec;
  FInfo info;
  // Each step needs the result of the one before, and the first failure ends the chain. Asking for
  // the Finder info is what shows that the file is there.
  if (Str2FileRec(&rec, name.c_str()) != noErr || FileRecToFSSpec(&rec, &spec) != noErr ||
      FSpGetFInfo(&spec, &info) != noErr) {
    EditorMessage(Shell(__sgm_thfnf, "The file can't be found."), 0);
    return;
  }
  if (info.fdType != 'TEXT') {
    EditorMessage(Shell(__sgm_fntex, "The file is not a text file."), 0);
    return;
  }
  OpenEditor(&rec, E_STANDARD, 1, 0);
}

void ChangeCharactersInSelection(WindowPtr wind, short startRange, short endRange, short addTo) {
  MTEHandle te = EditorText(wind);
  if (!te) return;
  const int32_t s = MTESelStart(te), e = MTESelEnd(te);
  if (e <= s) return;
  std::string text(Bytes(te) + s, static_cast<size_t>(e - s));
  bool changed = false;
  for (char& c : text) {
    const int code = static_cast<unsigned char>(c);
    if (code >= startRange && code <= endRange) {
      // The mask keeps the result to one byte. With the range 97 to 122 and addTo -32, "a" (97)
      // becomes 65, which is "A".
      c = static_cast<char>((code + addTo) & 0xFF);
      changed = true;
    }
  }
  // An unchanged one-byte selection must not be typed: tab bytes are keys.
  if (!changed) return;
  // The byte count is unchanged, so s to e still covers the same characters.
  if (MyTEKey(text.data(), static_cast<int32_t>(text.size()), wind, 0)) MTESetSelect(s, e, te);
}

void DoBeginLineThing(WindowPtr wind, short insertSomething, const char* matchDelete, char insert, short dontDouble) {
  MTEHandle te = EditorText(wind);
  if (!te) return;
  const int32_t s = MTESelStart(te), e = MTESelEnd(te);
  // A selection that ends just after a return does not touch the next line: in "a\rb\r" the
  // selection 0 to 2 gives last 1 and the single start 0, while 0 to 3 gives the starts 0 and 2.
  const int32_t last = e > s ? e - 1 : s;
  const auto matches = [&](int32_t at) {
    // strchr also finds the terminator of matchDelete, so a NUL in the text must be ruled out
    // separately.
    return at < MTELength(te) && std::strchr(matchDelete, Bytes(te)[at]) != nullptr && Bytes(te)[at] != 0;
  };
  std::vector<int32_t> starts;
  int32_t first = s;
  while (first > 0 && Bytes(te)[first - 1] != '\r') --first;
  starts.push_back(first);
  for (int32_t i = first; i < last; ++i)
    if (Bytes(te)[i] == '\r') starts.push_back(i + 1);

  const int32_t lengthBefore = MTELength(te);
  int32_t lastLineEnd = starts.back();
  while (lastLineEnd < lengthBefore && Bytes(te)[lastLineEnd] != '\r') ++lastLineEnd;
  const bool wasActive = MTEGetActive(te);
  MTEDeactivate(te);
  // From the last line back, so the earlier starts stay where they are.
  for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
    const int32_t at = *it;
    if (insertSomething) {
      if (dontDouble && matches(at)) continue;
      MTESetSelect(at, at, te);
      MyTEKey(&insert, 1, wind, 1);
    } else if (matches(at)) {
      MTESetSelect(at, at + 1, te);
      MyTEKey(nullptr, 0, wind, 1);
    }
  }
  // Whole lines selected: to the start of the line after the last one;
  // every change lay before the last line's end, so it moved by the change in length.
  const int32_t length = MTELength(te);
  // Commenting both lines of "a\rb\r" takes the length from 4 to 6 and the last line's end from 3
  // to 5. The step past the return then gives the selection 0 to 6.
  int32_t end = lastLineEnd + (length - lengthBefore);
  if (end < length) ++end;
  MTESetSelect(first, end, te);
  if (wasActive) MTEActivate(te);
  SetEditorView(wind, 0, 1);
}

void ShiftEditor(WindowPtr wind, short shiftRight) {
  // Unshifting removes one leading byte from 1 to 4, the forms a tab has in the text, while
  // shifting types a plain tab. As dontDouble is 0, repeated shifts add up.
  static const char tabBytes[] = {1, 2, 3, 4, 0};
  DoBeginLineThing(wind, shiftRight, tabBytes, '\t', 0);
}

void CommentEditor(WindowPtr wind, short comment) { DoBeginLineThing(wind, comment, "#", '#', 1); }

void BalanceEditor(WindowPtr wind) {
  MTEHandle te = EditorText(wind);
  if (!te) return;
  const int32_t s = MTESelStart(te), e = MTESelEnd(te), length = MTELength(te);
  if (s == 0) {
    SysBeep(1);
    return;
  }
  const char* t = Bytes(te);
  int32_t back, fwd;
  // Chooses where the two scans begin. A selection looks outward from both ends, so balancing
  // again goes on to the enclosing pair. After a closing bracket the forward scan starts on that
  // bracket. Otherwise the backward scan includes the character at the caret.
  if (e > s) {
    back = s - 1;
    fwd = e;
  } else if (Closing(t[s - 1])) {
    back = s - 2;
    fwd = s - 1;
  } else {
    back = s < length ? s : length - 1;
    fwd = s + 1;
  }
  int counters[3] = {0, 0, 0};
  int32_t open = -1;
  for (int32_t i = back; i >= 0 && i < length; --i) {
    const char c = t[i];
    if (static_cast<unsigned char>(c) > 127) break;
    // Brackets in a quoted string don't count, so the scan jumps to the quote before. If there is
    // none, no opening bracket is found.
    if (c == '"') {
      int32_t q = i - 1;
      while (q >= 0 && t[q] != '"') --q;
      if (q < 0) break;
      i = q;
    } else if (Closing(c)) {
      ++counters[Kind(c)];
    } else if (Opening(c)) {
      // While any kind still has a closing bracket waiting for its partner, this opening bracket
      // belongs to an inner pair and is not the one sought.
      if (counters[0] || counters[1] || counters[2]) {
        --counters[Kind(c)];
      } else {
        open = i;
        break;
      }
    }
  }
  if (open < 0) {
    SysBeep(1);
    return;
  }
  // From here just the kind found counts. In "f(a[1])" with the caret at 2, `open` is 1, the
  // square brackets are passed over, and the ")" at 6 gives the selection 1 to 7, both brackets
  // included.
  const int kind = Kind(t[open]);
  int depth = 0;
  for (int32_t j = fwd; j < length; ++j) {
    const char c = t[j];
    if (c == '"') {
      int32_t q = j + 1;
      while (q < length && t[q] != '"') ++q;
      j = q;
    } else if (Opening(c) && Kind(c) == kind) {
      ++depth;
    } else if (Closing(c) && Kind(c) == kind) {
      if (depth == 0) {
        MTESetSelect(open, j + 1, te);
        SetEditorView(wind, 0, 1);
        return;
      }
      --depth;
    }
  }
  SysBeep(1);
}
