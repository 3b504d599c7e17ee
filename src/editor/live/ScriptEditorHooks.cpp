// The live script window (see the header).
#include "editor/live/ScriptEditorHooks.h"

#include <cstring>
#include <string>

#include "editor/keys/EditorKeys.h"
#include "editor/text/EditorLines.h"
#include "editor/text/TabEncoding.h"
#include "editor/view/EditorView.h"
#include "editor/windows/EditorWindows.h"
#include "foundations/files/TextPseudoFile.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/StringConstants.h"
#include "platform/controls/Control.h"
#include "platform/events/Events.h"
#include "platform/menus/MenuBar.h"
#include "platform/windows/Window.h"
#include "platform/memory/Memory.h"
#include "script/edit/ChangeRecords.h"
#include "script/edit/ScriptWrite.h"
#include "script/read/EntryIndex.h"
#include "script/read/EntryStrings.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "shell/startup/ShellGlobals.h"

// Keeps the text of one editor window and the engine's string table equal in both directions.
// SetUpSE builds a map from slots to window lines; SETextChanged uses it to find the strings under
// an edit and either replaces one in place or removes and re-reads the range. The other way,
// SEBackground compares the engine's two version counters with the pair last agreed on, and
// corrects single entries or reloads the whole text. An update made here therefore ends by
// agreeing on the counters, and the map must be rebuilt when slots are added or removed.
WindowPtr scriptWind = nullptr;
Handle entryLinesHand = nullptr;
int16_t se_configStringsVersion = 0;
int16_t se_scriptGeneralVersion = 0;
int16_t sometingCorrected = 0;
void (*SetUpSEProbe)() = nullptr;

namespace {
// Slots the map holds (the script's own strings when it was built).
int32_t mapCount = 0;

// The map lies in a relocatable block, so the pointer is fetched again for each use, or the handle
// is locked as in SetUpSE.
int32_t* Map() { return entryLinesHand ? reinterpret_cast<int32_t*>(*entryLinesHand) : nullptr; }

void AgreeWithEngine() {
  se_configStringsVersion = configStringsVersion;
  se_scriptGeneralVersion = scriptGeneralVersion;
}

int32_t CountReturns(const char* s) {
  int32_t n = 0;
  for (; *s; ++s) n += *s == '\r';
  return n;
}

bool IsIncludeSlot(int32_t slot) {
  return slot >= 0 && slot < NumConfigStrings && IsConfigString(ConfigStrings[slot]) &&
         IsIncludeString(ConfigStrings[slot]);
}

// Strings of the table live in the script's zone.
struct ScriptZone {
  ExpZoneRec* saved = nullptr;
  bool switched = currentScript && currentScript->zone;
  ScriptZone() {
    // Without a script zone the current zone stays in use, and the destructor then leaves it
    // alone.
    if (switched) saved = SetCurExpZone(currentScript->zone);
  }
  ~ScriptZone() {
    if (switched) SetCurExpZone(saved);
  }
};

char* ZoneCopy(const std::string& text) {
  ScriptZone zone;
  auto* copy = static_cast<char*>(ExpMalloc(static_cast<SInt32>(text.size()) + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

void ZoneFree(char* text) {
  ScriptZone zone;
  ExpFree(text);
}

// The slot after the include block that starts at `slot`.
int32_t AfterBlock(int32_t slot) {
  return IncludeBlockEnd(ConfigStrings, static_cast<SInt16>(slot), NumConfigStrings) + 1;
}

// Bytes [from, to) of the window's text with real tabs.
std::string RangeText(MTEHandle te, int32_t from, int32_t to) {
  // Works on a copy, so the window keeps its own tab bytes.
  std::string s(EditorBytes(te) + from, static_cast<size_t>(to - from));
  if (!s.empty()) Untab(s.data(), static_cast<int32_t>(s.size()));
  return s;
}

// Where the string of slot `k` begins in the text, or the text's end.
int32_t SlotStart(MTEHandle te, int32_t k) {
  // The slot may be one past the last, which lets callers ask for the start of the next slot as an
  // end.
  return k < mapCount ? EditorLineStart(te, Map()[k]) : MTELength(te);
}

// Splits `text` into script strings without reading includes.
std::vector<char*> ReadStrings(const std::string& text) {
  // The strings are made in the script's zone and belong to the caller, who puts them in the table
  // or frees them with ZoneFree.
  std::vector<char*> strings;
  infstr result = newinfstr(64);
  auto* data = static_cast<char*>(Malloc(static_cast<SInt32>(text.size()) + 2));
  if (!result || !data) {
    if (result) tossinfstr(result);
    if (data) Free(data);
    return strings;
  }
  std::memcpy(data, text.c_str(), text.size() + 1);
  data[text.size() + 1] = 0;
  FILE* tf = TEXTfopen(data);
  if (tf) {
    // The flag is global, so its old value is put back right after the read.
    const SInt16 savedFlag = DoNotLoadIncludes;
    DoNotLoadIncludes = 1;
    {
      ScriptZone zone;
      CLoadFromDisk(tf, result, TEXTgets, TEXTmove);
    }
    DoNotLoadIncludes = savedFlag;
    TEXTfclose(tf);
    for (SInt32 k = 0, n = ArrayCount(result); k < n; ++k) {
      char* s = ArrayAt(result, k);
      if (!s) break;
      // The reader keeps an include line's own line end (a line feed from
      // the in-memory text); the window's strings end lines with returns.
      if (const size_t len = std::strlen(s); len > 0 && s[len - 1] == '\n') s[len - 1] = '\r';
      strings.push_back(s);
    }
  }
  Free(data);
  tossinfstr(result);
  // The reader ends the last string with one return too many.
  if (!strings.empty()) {
    char* last = strings.back();
    const size_t n = std::strlen(last);
    // A last string of one character was nothing but that return and is dropped; otherwise only
    // its final character is cut, so "a::1\r\r" becomes "a::1\r".
    if (n <= 1) {
      ZoneFree(last);
      strings.pop_back();
    } else {
      last[n - 1] = 0;
    }
  }
  return strings;
}

bool IsIncludeText(const char* s) { return IsIncludeLine(s) != 0; }

// Inserts the strings of a re-read at slot `at`.
void InsertStrings(int32_t at, const std::vector<char*>& strings) {
  // The position moves on by the slots each string took, three for an include and one otherwise,
  // which keeps the strings in order. A string that gets no slot is freed and the position stays.
  int32_t pos = at;
  for (char* s : strings) {
    if (IsIncludeText(s)) {
      const SInt16 first = NewBlockBefore(static_cast<SInt16>(pos), 3);
      if (first < 0) {
        ZoneFree(s);
        continue;
      }
      // The call returned an index, which ConfigLocations turns into a slot. The new block
      // consists of the include line, a mark and the null that ends it.
      const SInt16 slot = ConfigLocations[first];
      ConfigStrings[slot] = s;
      ConfigStrings[slot + 1] = kPendingIncludeMark;
      ConfigStrings[slot + 2] = nullptr;
      for (SInt16 k = 0; k < 3; ++k) EntryIndexReplaced(static_cast<SInt16>(first + k));
      pos += 3;
    } else {
      const SInt16 first = NewEntryBefore(static_cast<SInt16>(pos));
      if (first < 0) {
        ZoneFree(s);
        continue;
      }
      ConfigStrings[ConfigLocations[first]] = s;
      EntryIndexReplaced(first);
      pos += 1;
    }
  }
}
}  // namespace

short LoadInCurScript(WindowPtr wind) {
  MTEHandle te = EditorText(wind);
  if (!te) return 1;
  CorrectAllEntries(nullptr);
  std::string text;
  for (int32_t slot = 0; ConfigStrings && slot < scriptStringCount && slot < NumConfigStrings;) {
    char* s = ConfigStrings[slot];
    if (!IsConfigString(s)) {
      ++slot;
      continue;
    }
    text += s;
    slot = IsIncludeString(s) ? AfterBlock(slot) : slot + 1;
  }
  const int32_t n = text.empty() ? 0 : SpecTab(text.data(), static_cast<int32_t>(text.size()));
  MTESetText(text.data(), n, te);
  AgreeWithEngine();
  return 1;
}

// Each slot gets the number of returns in the window text before it. A block counts as one line,
// and all its slots get the include's line: an entry with one return, then include, mark, one
// string and null, then another entry give 0, 1, 1, 1, 1, 2. If the map cannot be allocated,
// SETextChanged does nothing.
void SetUpSE() {
  if (SetUpSEProbe) SetUpSEProbe();
  if (!scriptWind) return;
  if (entryLinesHand) DisposeHandle(entryLinesHand);
  mapCount = ConfigStrings ? scriptStringCount : 0;
  entryLinesHand = NewHandleClear(static_cast<Size>(sizeof(int32_t)) * (mapCount + 1));
  if (!entryLinesHand) {
    mapCount = 0;
    return;
  }
  HLock(entryLinesHand);
  int32_t* map = Map();
  int32_t counter = 0;
  for (int32_t slot = 0; slot < mapCount;) {
    char* s = ConfigStrings[slot];
    map[slot] = counter;
    if (IsConfigString(s) && IsIncludeString(s)) {
      if (slot + 1 < mapCount) map[slot + 1] = counter;
      int32_t j = slot + 2, depth = 0;
      while (j < mapCount) {
        char* t = ConfigStrings[j];
        map[j] = counter;
        if (IsConfigString(t) && IsIncludeString(t)) {
          ++depth;
          if (j + 1 < mapCount) map[j + 1] = counter;
          j += 2;
        } else if (!t) {
          ++j;
          // A null closes the innermost open block; at depth 0 that is the outer block, and the
          // walk ends.
          if (depth-- == 0) break;
        } else {
          ++j;
        }
      }
      slot = j;
      ++counter;
    } else {
      counter += IsConfigString(s) ? CountReturns(s) : 0;
      ++slot;
    }
  }
  HUnlock(entryLinesHand);
  if (WindowProcRec* procs = WindowProcs(scriptWind)) {
    procs->NeedTimeProc = SEBackground;
    procs->CloseProc = SEClose;
    procs->ModTitleProc = SEOptionTitleBar;
  }
}

int32_t LineToConfigString(int32_t line) {
  const int32_t* map = Map();
  if (!map || mapCount == 0) return 0;
  for (int32_t k = 0; k < mapCount; ++k) {
    if (map[k] == line) return k;
    if (map[k] > line) return k > 0 ? k - 1 : 0;
  }
  return mapCount - 1;
}

// Looks for the first "::" outside comments, then for a second one behind it. "a::1\r" gives 1,
// "a::1\rb::2\r" gives 0, and "a::1 # b::2\r" gives 1 because the comment is skipped.
short IsValidEntry(const char* text) {
  if (!text) return 2;
  auto blockStart = [](const char* p) { return IsIncludeLine(p) || (p[0] == '#' && p[1] == '>'); };
  if (blockStart(text)) return 0;
  const char* p = text;
  const char* found = nullptr;
  while (*p && !found) {
    if (blockStart(p)) return 0;
    const char* q = p;
    while (*q && *q != '\r' && *q != '\n' && *q != '#') {
      if (q[0] == ':' && q[1] == ':') {
        found = q;
        break;
      }
      ++q;
    }
    if (found) break;
    while (*q && *q != '\r' && *q != '\n') ++q;
    p = *q ? q + 1 : q;
  }
  if (!found) return 2;
  for (const char* q = found + 2; *q; ++q) {
    if (*q == '#') {
      // Behind the name, only a # at the start of a line can begin an include or "#>" line; any
      // other # just hides the rest of its line.
      const bool lineStart = q == text || q[-1] == '\r' || q[-1] == '\n';
      if (lineStart && (q[1] == '>' || IsIncludeLine(q))) return 0;
      while (*q && *q != '\r' && *q != '\n') ++q;
      if (!*q) break;
      continue;
    }
    if (q[0] == ':' && q[1] == ':') return 0;
  }
  return 1;
}

// Compares up to the first colon, so "Foo::1" and "foo::2" match, while "foo::" and "foobar::"
// differ at the fourth character. If b ends first, its zero byte differs from what a still holds,
// so the loop cannot run past it.
short NamedTheSame(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (!*a) return 1;
    if (*a == ':' && *b == ':') return 1;
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (fold(*a) != fold(*b)) return 0;
  }
}

int32_t DisposeStringItem(int32_t slot, infstr scratch) {
  char* s = ConfigStrings[slot];
  if (IsConfigString(s) && IsValidEntry(s) == 1) {
    // The entry is unallocated by name first, while its string can still supply that name.
    if (GetEntryNameFromString(scratch, s)) {
      SInt16 line = -1;
      UnallocEntry(inftext(scratch), &line, 1);
    }
    // The engine refuses to remove a string that begins with a comment
    // (its undo record cannot hold one); such a string still goes, or the
    // re-read would leave a second copy of it behind.
    if (s[0] == '#') {
      const SInt16 n = RemoveConfigBlock(static_cast<SInt16>(slot));
      return n > 0 ? n : 0;
    }
    RemoveEntry(static_cast<SInt16>(slot));
    return 1;
  }
  if (IsConfigString(s) && IsIncludeString(s)) {
    int32_t removed = 0;
    // Later strings move down as each one is removed, so slot + 2 holds the next one until the
    // block's closing null arrives there. Nested blocks go through the same call. A result of 0
    // must stop the loop, which would otherwise never end.
    while (slot + 2 < NumConfigStrings && ConfigStrings[slot + 2] != nullptr) {
      const int32_t n = DisposeStringItem(slot + 2, scratch);
      if (n <= 0) break;
      removed += n;
    }
    const SInt16 n = RemoveConfigBlock(static_cast<SInt16>(slot));
    return removed + (n > 0 ? n : 0);
  }
  const SInt16 n = RemoveConfigBlock(static_cast<SInt16>(slot));
  return n > 0 ? n : 0;
}

// Here i is the slot of the character before the change and idx the slot of its old end; together
// they bound the text that is checked. The value of f picks the way on: 1 replaces a single entry
// in place, 2 does so for a string without an entry, and 0 removes and re-reads the whole range.
void SETextChanged(WindowPtr wind, int32_t line, int32_t endline, int32_t finalend) {
  MTEHandle te = EditorText(wind);
  if (!te || !Map() || mapCount == 0 || !ConfigStrings) return;
  if (line < 0) line = 0;
  int32_t i = LineToConfigString(line);
  // The slots of a block share the include's line, and the shift below would pull them away from
  // it. When lines are added on an include line, the range is therefore extended by one line,
  // which puts idx past the block if a string follows it.
  const int32_t endLine = line == endline && finalend > endline && IsIncludeSlot(i) ? endline + 1 : endline;
  const int32_t idx = LineToConfigString(endLine);
  if (finalend != endline)
    for (int32_t k = i + 1; k < mapCount; ++k) Map()[k] += finalend - endline;

  short f = -1;
  std::string copy;
  for (;;) {
    // Skips the slots that share a line with idx, such as the rest of a block.
    int32_t next = idx + 1;
    while (next < mapCount && Map()[next] <= Map()[idx]) ++next;
    const int32_t from = SlotStart(te, i);
    int32_t to = SlotStart(te, next);
    const int32_t length = MTELength(te);
    if (to >= length && (length == 0 || EditorBytes(te)[length - 1] != '\r')) {
      // The text has to end with a return, so one is appended when the range reaches an unfinished
      // last line. Interactive editing and redoUndo are off during that insertion, and the user's
      // selection is put back after it.
      const int32_t s = MTESelStart(te), e = MTESelEnd(te);
      MTESetSelect(length, length, te);
      options.interactiveEdit = 0;
      const short saved = redoUndo;
      redoUndo = 0;
      MyTEKey("\r", 1, wind, 1);
      redoUndo = saved;
      options.interactiveEdit = 1;
      MTESetSelect(s, e, te);
    }
    // An appended return has made the text longer, so the end is taken again.
    to = next < mapCount ? SlotStart(te, next) : MTELength(te);
    copy = RangeText(te, from, to);
    // This is the second pass, after the range was widened: the wider copy is made and the re-read
    // already decided.
    if (f == 0) break;
    f = i == idx ? IsValidEntry(copy.c_str()) : 0;
    char* old = ConfigStrings[i];
    if (f == 2) {
      if (IsConfigString(old) && IsValidEntry(old) == 1) {
        // The orphaned lines join the string before.
        if (i > 0 && ConfigStrings[i - 1] != nullptr) {
          // A null in the slot before would be the end of a block, with no string to take the
          // lines. After stepping back, the loop runs once more to copy the wider range.
          --i;
          f = 0;
          continue;
        }
        f = 0;
      } else if (IsIncludeSlot(i)) {
        f = 0;
      }
    } else if (f == 1 && (!IsConfigString(old) || !NamedTheSame(copy.c_str(), old))) {
      // A new name needs the old entry unallocated, which only the removing path does.
      f = 0;
    }
    break;
  }

  if (f == 1 || f == 2) {
    // The copy is made before the old string is freed, so a failed allocation leaves the table's
    // string in place.
    char* fresh = ZoneCopy(copy);
    if (!fresh) return;
    if (IsConfigString(ConfigStrings[i])) ZoneFree(ConfigStrings[i]);
    ConfigStrings[i] = fresh;
    const SInt16 index = LocationToIndex(static_cast<SInt16>(i));
    if (index > 0) {
      if (f == 1) ConfigUpdates[index] = 1;
      EntryIndexReplaced(index);
    }
    configDirty = 1;
    ++configStringsVersion;
    ++scriptGeneralVersion;
    // The window already shows this text; without agreeing here, the next idle pass would reload
    // all of it.
    AgreeWithEngine();
    return;
  }

  std::vector<char*> strings = ReadStrings(copy);
  infstr scratch = newinfstr(64);
  int32_t removed = 0;
  // The slots close up after each removal, so i stays put. The count is in slots, not strings:
  // with i at 4 and idx at 6 it asks for 3, and a block counts with all its slots.
  while (scratch && removed < idx - i + 1 && i < scriptStringCount) {
    const int32_t n = DisposeStringItem(i, scratch);
    if (n <= 0) break;
    removed += n;
  }
  if (scratch) tossinfstr(scratch);
  InsertStrings(i, strings);
  SetUpSE();
  AgreeWithEngine();
}

void SECorrectEntry(EntryType* entry) {
  if (!scriptWind || !entry || entry->line < 1 || !ConfigLocations || entry->line > NumConfigLocations) return;
  const int32_t slot = ConfigLocations[entry->line];
  if (slot < 0 || slot >= scriptStringCount || slot >= mapCount || !IsConfigString(ConfigStrings[slot])) return;
  // An entry inside an include block is not shown in the window, so there is nothing to rewrite.
  // Each include opens a level and each null closes one; the extra step passes over the mark
  // behind the include line.
  int32_t depth = 0;
  for (int32_t k = 0; k < slot; ++k) {
    char* s = ConfigStrings[k];
    if (IsConfigString(s) && IsIncludeString(s)) {
      ++depth;
      ++k;
    } else if (!s && depth > 0) {
      --depth;
    }
  }
  if (depth > 0) return;

  EditorRec* rec = EditorOf(scriptWind);
  MTEHandle te = EditorText(scriptWind);
  if (!rec || !te) return;
  std::string text = ConfigStrings[slot];
  const int32_t newLines = CountReturns(text.c_str());
  const int32_t n = text.empty() ? 0 : SpecTab(text.data(), static_cast<int32_t>(text.size()));
  text.resize(static_cast<size_t>(n));
  const int32_t from = SlotStart(te, slot), to = SlotStart(te, slot + 1);
  int32_t oldLines = 0;
  for (int32_t p = from; p < to; ++p) oldLines += EditorBytes(te)[p] == '\r';

  const bool active = MTEGetActive(te) != 0;
  if (active) MTEDeactivate(te);
  int32_t selStart = MTESelStart(te), selEnd = MTESelEnd(te);
  MTESetSelect(from, to, te);
  const short savedUndo = redoUndo;
  redoUndo = 0;
  // A negative value is the state in which DoUndo neither marks the window dirty nor reports a
  // change to the table. It holds while the table's own text goes into the window.
  rec->isCurScript = -2;
  if (n > 0) MyTEKey(text.data(), n, scriptWind, 1);
  else if (to > from) MyTEKey("", 0, scriptWind, 1);
  rec->isCurScript = 2;
  redoUndo = savedUndo;
  if (options.interactiveScroll) {
    MTESetSelect(from, from + n, te);
    SetEditorView(scriptWind, 1, 1);
  } else {
    // A selection behind the entry moves with the text: if bytes 10 to 20 are replaced by 14
    // bytes, a selection at 30 goes to 34.
    const int32_t diff = n - (to - from);
    if (selStart > to) {
      selStart += diff;
      selEnd += diff;
    }
    MTESetSelect(selStart, selEnd, te);
  }
  if (active) MTEActivate(te);
  // Later strings shift by the change in returns; no slot was added or removed, so the map needs
  // no rebuild.
  if (newLines != oldLines)
    for (int32_t k = slot + 1; k < mapCount; ++k) Map()[k] += newLines - oldLines;
  sometingCorrected = 1;
  AgreeWithEngine();
}

void SetSEDirtiness() {
  EditorRec* rec = scriptWind ? EditorOf(scriptWind) : nullptr;
  if (!rec) return;
  rec->fileDirty = configDirty ? 1 : 0;
  if (rec->saveButton) HiliteControl(rec->saveButton, configDirty ? 0 : 255);
}

// A changed configStringsVersion means the slots may no longer fit the map, so text and map are
// both rebuilt. If only scriptGeneralVersion moved, SECorrectEntry rewrites entries one by one and
// the rest of the text stays.
void SEBackground(WindowPtr wind) {
  if (!loadedState || wind != scriptWind) return;
  MTEHandle te = EditorText(wind);
  if (!te) return;
  if (configStringsVersion == se_configStringsVersion) {
    if (scriptGeneralVersion != se_scriptGeneralVersion) {
      sometingCorrected = 0;
      CorrectAllEntries(SECorrectEntry);
      if (sometingCorrected && !options.interactiveScroll) RedrawTextEdit(wind, 0, nullptr);
    }
    if (FrontWindow() == wind) EditorCursorPatrol(wind);
    SetSEDirtiness();
    return;
  }
  CorrectAllEntries(nullptr);
  const int32_t s = MTESelStart(te), e = MTESelEnd(te);
  LoadInCurScript(wind);
  SetUpSE();
  // The reload replaced the whole text, so the selection is restored by its old offsets.
  MTESetSelect(s, e, te);
  RedrawTextEdit(wind, 0, nullptr);
  ResetScrolls(wind, 1, 0);
}

short ResetSE() {
  if (!scriptWind) return 0;
  LoadInCurScript(scriptWind);
  RedrawTextEdit(scriptWind, 1, nullptr);
  Pages(scriptWind, kKeyHome, 1, 0);
  SetUpSE();
  return 1;
}

short SEClose(WindowPtr wind) {
  if (!wind) return 1;
  // Edits went into the table as they were made, so the dirty mark is dropped before closing.
  // Clearing scriptWind first makes the other hooks leave the window alone.
  if (EditorRec* rec = EditorOf(wind)) rec->fileDirty = 0;
  if (scriptWind == wind) scriptWind = nullptr;
  return CloseEditor(wind);
}

// Skips leading blanks and commas, then takes the text up to the closing quote, or without quotes
// all of it less the trailing blanks. Both "my file.c", with its quotes and comma, and a bare my
// file.c followed by a return give my file.c.
void AddIncludeToMenu(const char* temp, MenuHandle menu) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r'; };
  while (*temp && blank(*temp)) ++temp;
  std::string name;
  if (*temp == '"') {
    ++temp;
    while (*temp && *temp != '"') name += *temp++;
  } else {
    name = temp;
    while (!name.empty() && blank(name.back())) name.pop_back();
  }
  // A Pascal string keeps its length in one byte, so 255 characters is the limit.
  if (name.size() > 255) name.resize(255);
  Str255 item;
  item[0] = static_cast<unsigned char>(name.size());
  std::memcpy(item + 1, name.data(), name.size());
  // Taken literally: metacharacters in a file name stay text.
  AppendMenuItemText(menu, item);
}

short SEOptionTitleBar(WindowPtr wind, short modifiers) {
  if (!(modifiers & optionKey)) return 0;
  Str255 empty{0};
  MenuHandle menu = NewMenu(480, empty);
  if (!menu) return 1;
  // The loop visits the strings inside blocks too, so nested includes are listed as well.
  for (int32_t slot = 0; ConfigStrings && slot < NumConfigStrings; ++slot)
    if (IsIncludeSlot(slot) && std::strlen(ConfigStrings[slot]) > 9) AddIncludeToMenu(ConfigStrings[slot] + 9, menu);
  // PopUpMenuSelect needs the menu in the menu list; -1 puts it there without showing it in the
  // menu bar.
  InsertMenu(menu, -1);
  Point mouse;
  GetMouse(&mouse);
  LocalToGlobal(&mouse);
  Rect frame = wind ? wind->portRect : Rect{};
  Point top{frame.top, 0};
  if (wind) LocalToGlobal(&top);
  const SInt32 chosen = PopUpMenuSelect(menu, top.v, static_cast<SInt16>(mouse.h + 2), 0);
  // The low word of the result is the item number; 0 means nothing was chosen.
  const SInt16 item = static_cast<SInt16>(chosen & 0xFFFF);
  if (chosen && item > 0) {
    Str255 text;
    GetMenuItemText(menu, item, text);
    const std::string name(reinterpret_cast<char*>(text + 1), text[0]);
    FileRec file{};
    if (Str2FileRecWithParse(&file, name.c_str(), 1) == noErr) OpenEditor(&file, E_STANDARD, 1, 0);
  }
  // The menu must leave the menu list before its memory is released.
  DeleteMenu(480);
  DisposeMenu(menu);
  return 1;
}
