// Onset, duration and access-type texts, and the input conditions of a
// duration.
#include "builder_core/codecs/TimingCodecs.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "builder_core/config/AttributeValues.h"
#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/hierarchy/Hierarchy.h"
#include "builder_core/hierarchy/TableRedirection.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/StringConstants.h"
#include "script/edit/EditInterface.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/values/AttribLocation.h"
#include "script/values/Evaluator.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuesToText.h"
#include "toolkit/drawing/IconFamilies.h"

// Translates between attribute values in the script and the forms the builder's windows use: onset
// phrases, durations with their menu item and input conditions, and access types. The readers and
// writers come in pairs that must stay in step: ReadOnsetString parses the phrase WriteOnsetString
// composes, and ReadEvtDuration recognizes the keywords WriteEvtDuration stores. A duration's
// input conditions are reference tokens of the duration attribute itself, which the mask functions
// add, find and remove by name, the token Never standing for a list without conditions. The menus
// and the device table are shared and loaded on first use.
MenuHandle durationMenu = nullptr;

namespace {

// The builder's own words; the run-time's words come from its keyword list.
const char kOmit[] = "OMIT";
// Marks a duration that waits for input but has no conditions yet. AddNewMaskType overwrites it
// with the first condition and RemoveMaskReference puts it back after the last.
const char kNever[] = "Never";
const char kSchedEnd[] = "Sched_End";
// The run-time reads these in any case; the builder writes them so.
const char kTrialEnd[] = "Trial_End";
const char kSelfTerminate[] = "Self_Terminate";
// Stored for the default menu item when writing through a hierarchy record; without one the
// attribute is deleted instead.
const char kFactorDefault[] = "FACTOR_FORMAT_DEFAULT";
// WriteAccessType compares against this array by address, not by text, so its plain case must keep
// using this very constant. ReadAccessType tells the modifiers apart by first letter alone, so a
// new one needs an initial of its own.
const char kAlways[] = "Always";
const char kIndep[] = "Indep";
const char kForce[] = "Force";
const char kLeast[] = "Least";

const char* RunKeyword(short slot, const char* fallback) { return ConstantString(EM_KEYWORDS, slot, fallback); }
// The list reader's name of the crossing sub-attribute.
const char* Crossing() { return ConstantString(ZYM_SCRIPT_KEYWORDS, __CROSSING, "Crossing"); }

// The terminating zero is not a separator, which is why the scanning loops test for it themselves.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r'; }

// The value as one number, written with the long-number format.
std::string NumberText(SInt32 n) {
  char text[32];
  // The same format string drives printf here and sscanf in ReadNumber, so it has to suit a plain
  // int in both directions.
  std::snprintf(text, sizeof text, GlobalString(sc_LONG_NUMBER_READ)[0] ? GlobalString(sc_LONG_NUMBER_READ) : "%d",
                static_cast<int>(n));
  return text;
}

SInt32 ReadNumber(const char* text) {
  int n = 0;
  const char* format = GlobalString(sc_LONG_NUMBER_READ);
  // Text that does not begin with a number reads as 0, and callers cannot tell that from a real 0.
  if (std::sscanf(text, *format ? format : "%d", &n) != 1) return 0;
  return n;
}

// Makes the attribute's value the single token `text`.
void SetSingleToken(EntryRef* attr, const std::string& text) {
  std::string copy = text;
  SetOrAddATok(attr, 0, copy.data());
  // The write above touches position 0 only. A value that held several tokens, such as a list of
  // input conditions, would otherwise keep its tail and read back as more than the new text.
  if (CountTokens(attr) > 1) KillAllToksAfter(attr, 1, 1);
}

// The next word of `p` (after separators) equals `word`, any case.
bool NextWordIs(const char* p, const char* word, const char** after) {
  while (*p && IsSeparator(*p)) p++;
  const size_t n = std::strlen(word);
  // The character behind the match must be a separator or the end, so "end" matches in "end of
  // Cue" but not in "Ending". On failure `after` keeps its old value.
  if (strincmp_2(p, word, static_cast<SInt32>(n)) != 0 || (p[n] && !IsSeparator(p[n]))) return false;
  *after = p + n;
  return true;
}

// A reference holds at most 255 characters, whatever the onset's length.
constexpr size_t kMaxReference = 255;

void CopyReference(char* ref, const char* from, size_t n) {
  // With the terminator this can fill 256 bytes, so the buffer behind `ref` must be at least that
  // large.
  n = std::min(n, kMaxReference);
  std::memcpy(ref, from, n);
  ref[n] = 0;
}

// The event after "start of" or "end of": the quoted text, else the rest.
void TakeEvent(const char* p, char* ref) {
  while (*p && IsSeparator(*p)) p++;
  if (*p == '"') {
    // The quotes are dropped: "Go Cue" in quotes yields Go Cue, and anything behind the closing
    // quote is ignored. If the closing quote is missing, the rest of the text is taken.
    const char* close = std::strchr(p + 1, '"');
    CopyReference(ref, p + 1, close ? static_cast<size_t>(close - p - 1) : std::strlen(p + 1));
  } else {
    // An unquoted name runs to the end of the text, so names with spaces work without quotes.
    // ReadOnsetString has already trimmed trailing separators.
    CopyReference(ref, p, std::strlen(p));
  }
}

void LoadDurationMenu() {
  if (!durationMenu) durationMenu = GetMenu(kDurationMenuID);
}

// The name of the condition type `which`.
std::string MaskTypeName(short which) {
  // Negative numbers have this bit set, so the -2 that ReadEvtDuration gives a time limit comes
  // out as the TIME keyword.
  if (which & 0x8000) return RunKeyword(EMTDK, "TIME");
  if (!sbIdevs) ReadIDEVTypes();
  // A number beyond the device table gives an empty name, which AddNewMaskType and FindMaskByName
  // take as nothing to do.
  if (which < 0 || which >= sbIdevCount) return "";
  return sbIdevs[which].name;
}

// The first leading reference token whose entry is named `name`, or -1.
SInt16 FindMaskByName(EntryRef* ref, const std::string& name) {
  if (!ref || name.empty()) return -1;
  const SInt16 n = CountTokens(ref);
  for (SInt16 i = 0; i < n; i++) {
    EntryRef* cond = nullptr;
    {
      // Meeting a token that is no reference is the normal end of this search, not an error to
      // report. The inner block limits the quiet to this one read.
      QuietReads quiet(kQuietCantReadValue);
      cond = GetAReferenceWithInfoAndVersions(ref, i, nullptr, nullptr);
    }
    if (!cond) break;
    char entry[kEntryNameBufferSize];
    if (GetEntryName(entry, cond) && stricmp_2(entry, name.c_str()) == 0) return i;
  }
  return -1;
}

}  // namespace

// Returns 1 when `ref` received an anchor, else 0, and trims `string` in place. "500 after start
// of Cue" sets the offset to 500, skips "after", sets `fromStart` and leaves Cue in `ref`.
short ReadOnsetString(char* string, SInt32* start, char* ref, short* fromStart) {
  *start = 0;
  ref[0] = 0;
  *fromStart = 0;
  size_t len = std::strlen(string);
  while (len > 0 && IsSeparator(string[len - 1])) string[--len] = 0;
  // An omitted event is reported as offset -1 with an empty reference.
  if (stricmp_2(string, kOmit) == 0) {
    *start = -1;
    return 0;
  }
  // Keywords count only as whole words, so an event called Ending or
  // Starter reads as itself.
  const char* p = string;
  const char* after = nullptr;
  while (*p) {
    while (*p && IsSeparator(*p)) p++;
    if (!*p) break;
    const char* end = p;
    while (*end && !IsSeparator(*end)) end++;
    if (*p == '"') {
      TakeEvent(p, ref);
      return 1;
    }
    // A minus counts only with a digit behind it, so -200 is an offset while a lone dash falls
    // through to the reference branch.
    if (std::isdigit(static_cast<unsigned char>(*p)) ||
        (*p == '-' && std::isdigit(static_cast<unsigned char>(p[1])))) {
      *start = ReadNumber(p);
    } else if (NextWordIs(p, RunKeyword(EMNK, "NONE"), &after)) {
      std::strcpy(ref, RunKeyword(EMNK, "NONE"));
      return 1;
    } else if (NextWordIs(p, "after", &after)) {
      // the word the writer puts between offset and anchor
    } else if (NextWordIs(p, "start", &after)) {
      if (NextWordIs(after, "of", &after)) {
        *fromStart = 1;
        TakeEvent(after, ref);
        return ref[0] != 0;
      }
      // Without "of" the word is itself the anchor. Scanning goes on, so an offset may also
      // follow: "start 200" gives START and 200, with `fromStart` still 0.
      std::strcpy(ref, RunKeyword(EMSK, "START"));
    } else if (NextWordIs(p, "end", &after)) {
      if (NextWordIs(after, "of", &after)) {
        TakeEvent(after, ref);
        return ref[0] != 0;
      }
      std::strcpy(ref, "END");
    } else {
      // The first word that is neither number nor keyword begins an event name that takes the
      // whole remainder: "200 My Cue" gives 200 and My Cue.
      CopyReference(ref, p, std::strlen(p));
      return 1;
    }
    p = end;
  }
  return ref[0] != 0;
}

// With `readAttr` set, `ref` is the event and its onset attribute is located through the
// hierarchy; with 0, `ref` is the onset attribute itself.
void WriteOnsetString(short readAttr, EntryRef* ref, SInt32 startRef, const char* relTo, short fromStart,
                      HierRec* hrec) {
  if (!ref) return;
  const char* none = RunKeyword(EMNK, "NONE");
  std::string text;
  if (relTo && stricmp_2(relTo, none) == 0) {
    text = none;
  } else {
    const bool named = relTo && relTo[0];
    // Offset 200 from the start of Cue becomes "200 after start of Cue". Without a named event the
    // anchor is the START keyword and `fromStart` is ignored, since the wording is then "end of".
    text = NumberText(startRef) + " after " + (named && fromStart ? "start of " : "end of ") +
           (named ? relTo : RunKeyword(EMSK, "START"));
  }
  const char* name = BuilderString(_str_START_REF);
  short flags = 0;
  EntryRef* attr = (!readAttr) ? ref : LocateHierAttrib(ref, name, hrec, HIER_WRITE, &flags, nullptr);
  if (!attr) return;
  SetSingleToken(attr, text);
  if (readAttr && (flags & HIER_MULT_REDIRECT)) EndWriteHierAttrib(attr, ref, name, hrec, nullptr);
}

// Returns the milliseconds to show. `type` tells what kind of duration is stored, while `menuID`
// tells which menu item to show, so a linked or inherited duration can differ in the two. The
// output pointers may be null; `string` needs room for 51 bytes.
SInt32 ReadEvtDuration(short get_attr, EntryRef* event, char* string, short* menuID, short* type,
                       InDevMaskListRec** inputs, short* inCount, HierRec* hrec, SInt32* maxDur, short* inherited,
                       VersionMarker** vm, short) {
  if (!sbIdevs) ReadIDEVTypes();
  LoadDurationMenu();
  if (maxDur) *maxDur = -1;
  if (inCount) *inCount = 0;
  if (inputs) *inputs = nullptr;
  if (string) string[0] = 0;
  if (inherited) *inherited = 0;
  // This stands whenever no number can be read, whether the attribute is absent, the value
  // factored, or its text neither digits nor a known keyword.
  SInt32 result = 500;
  short code = d_msecs;
  short menu = d_default;

  const char* name = BuilderString(_str_DURATION);
  short flags = 0;
  EntryRef* attr = (!get_attr && event) ? event : LocateHierAttrib(event, name, hrec, 0, &flags, vm);
  if (attr) {
    unsigned char value[256] = {0};  // length-prefixed
    const short status = GetAttributeValue(name, value, event, attr, -1, hrec, vm);
    if (string) {
      // The attributes window shows at most 50 characters.
      const size_t n = std::min<size_t>(value[0], 50);
      std::memcpy(string, value + 1, n);
      string[n] = 0;
    }
    // d_default is provisional here: it means a plain value, and is replaced by the stored kind
    // near the end unless the value is inherited.
    menu = status == linkedStatus                                    ? d_linked
           : (status == accessStatus || status == getCurrentStatus) ? d_other
           : status == factorStatus                                  ? d_factored
                                                                     : d_default;
    // A factored value is not parsed, so it keeps type d_msecs and the initial 500.
    if (menu != d_factored) {
      SInt16 n = 0;
      TokenValue* toks = GetToksAndRefsWithVersions(attr, &n, vm);
      if (!toks || n == 0) DoAppendOneVersion(vm, attr);
      if (toks && n > 0 && toks[0].flags != reference_tok_info) {
        const char* first = toks[0].result.string ? toks[0].result.string : "";
        if (std::isdigit(static_cast<unsigned char>(first[0])))
          result = ReadNumber(first);
        else if (stricmp_2(first, kNever) == 0)
          code = d_input_mask;
        else if (stricmp_2(first, kTrialEnd) == 0)
          code = d_trial_end;
        else if (stricmp_2(first, kSchedEnd) == 0)
          code = d_sched_end;
        else if (stricmp_2(first, kSelfTerminate) == 0)
          code = d_self_terminate;
      } else if (toks && n > 0) {
        code = d_input_mask;
        InDevMaskListRec* list = nullptr;
        short count = 0;
        // Sized for one record per token, though tokens that are not references are skipped, so
        // `count` may come out lower. The list passes to the caller, who releases it with
        // FreeDurationInputs. Without `inputs` the loop still runs, to find the time limit.
        if (inputs)
          list = reinterpret_cast<InDevMaskListRec*>(Malloc(static_cast<SInt32>(sizeof(InDevMaskListRec) * n)));
        for (SInt16 i = 0; i < n; i++) {
          if (toks[i].flags != reference_tok_info || !toks[i].result.ref) continue;
          EntryRef* cond = toks[i].result.ref;
          char condName[kEntryNameBufferSize] = {0};
          const char* typed = nullptr;
          {
            // Without an input type the entry's own name names the device.
            QuietReads quiet(kQuietAttribNotFound);
            typed = GetAttribTokWithVersions(cond, BuilderString(_str_INPUT_TYPE), 0, vm);
          }
          if (typed && typed[0])
            std::snprintf(condName, sizeof condName, "%s", typed);
          else
            GetEntryName(condName, cond);
          short dev = -1;
          if (stricmp_2(condName, RunKeyword(EMTDK, "TIME")) == 0) {
            // The time limit is no device and has no table index. It also sets `maxDur`, to 0 if
            // it has no value, so -1 remains the sign that there is no limit.
            dev = -2;
            if (maxDur) {
              const char* limit = GetATokWithInfoAndVersions(cond, 0, nullptr, vm);
              *maxDur = limit ? ReadNumber(limit) : 0;
            }
          } else {
            for (short d = 0; d < sbIdevCount && dev < 0; d++)
              if (stricmp_2(condName, sbIdevs[d].name) == 0) dev = d;
          }
          if (!list) continue;
          InDevMaskListRec& rec = list[count++];
          rec.dev = dev;
          char text[256] = {0};
          if (!EntriesToBufferWithVersions(cond, text, 2, sizeof text, vm)) text[0] = 0;
          // The mask is length-prefixed; the count has to fit one byte, hence the cap at 255. A
          // condition that cannot be turned into text gets length 0.
          rec.mask[0] = static_cast<unsigned char>(std::strlen(text) > 255 ? 255 : std::strlen(text));
          std::memcpy(rec.mask + 1, text, rec.mask[0]);
        }
        if (inputs) *inputs = list;
        if (inCount) *inCount = count;
      }
      // `first` points into the token array, so the keyword must already have been turned into
      // `code` by now.
      FreeToks(toks, n);
      if (code != d_msecs) {
        // These kinds hold no milliseconds in the value itself, so the length to show comes from
        // the sub-attribute that WriteEvtDuration fills.
        EntryRef* view = LocateDataAttrib(attr, BuilderString(_str_VIEW_DURATION));
        const char* shown = view ? GetATokWithInfoAndVersions(view, 0, nullptr, vm) : nullptr;
        if (shown) result = ReadNumber(shown);
        else DoAppendOneVersion(vm, view ? view : attr);
      }
    }
  } else if (flags & HIER_VARIOUS) {
    menu = code = d_various;
  }
  // Inheritance overrides the menu item chosen above, but `type` and the result still describe the
  // inherited value.
  if (flags & HIER_INHERITED) {
    menu = d_default;
    if (inherited) *inherited = 1;
  } else if (menu == d_default) {
    menu = code;
  }
  if (menuID) *menuID = menu;
  if (type) *type = code;
  return result;
}

void WriteEvtDuration(short get_attr, EntryRef* event, SInt32 dur, short menuID, InDevMaskListRec*, short inputCount,
                      SInt32, HierRec* hrec, short) {
  if (!event) return;
  const char* name = BuilderString(_str_DURATION);
  EntryRef* attr = nullptr;
  // A hierarchy record sends the write along the path; otherwise the attribute is made on the
  // event. The default item creates nothing, as it is about to delete the attribute, and passes
  // `event` merely to get beyond the null test. With `get_attr` 0, `event` already is the
  // attribute.
  if (get_attr && hrec)
    attr = LocateHierAttrib(event, name, hrec, HIER_WRITE, nullptr, nullptr);
  else if (!get_attr || menuID == d_default)
    attr = event;
  else
    attr = LocateOrCreateAttrib(event, name);
  if (!attr) return;

  if (menuID == d_default) {
    // A bare attribute has no owner here to delete it from, so choosing the default leaves it as
    // it was.
    if (!get_attr) return;
    if (!hrec) {
      KillAttribType(event, name);
      return;
    }
    SetSingleToken(attr, kFactorDefault);
  } else if (menuID == d_msecs) {
    SetSingleToken(attr, NumberText(dur));
  } else {
    // Kept beside the keyword so that ReadEvtDuration can return the same number: Trial_End with
    // 750 reads back as d_trial_end and 750.
    if (EntryRef* view = LocateOrCreateDataAttrib(attr, BuilderString(_str_VIEW_DURATION)))
      SetSingleToken(view, NumberText(dur));
    switch (menuID) {
      case d_input_mask:
        // With conditions present, their reference tokens already are the value, and writing a
        // keyword would wipe them out.
        if (inputCount == 0) SetSingleToken(attr, kNever);
        break;
      case d_trial_end:
        SetSingleToken(attr, kTrialEnd);
        break;
      case d_sched_end:
        SetSingleToken(attr, kSchedEnd);
        break;
      case d_self_terminate:
        SetSingleToken(attr, kSelfTerminate);
        break;
      default:
        SetSingleToken(attr, NumberText(dur));
    }
  }
  // Only a write through the path has cells to complete; `event` is the
  // attribute itself otherwise.
  if (get_attr && hrec) EndWriteHierAttrib(attr, event, name, hrec, nullptr);
}

// `buffer` receives a length-prefixed string and must hold up to 256 bytes.
void WriteDurationToString(char* buffer, const char* in_str, SInt32, SInt32 maxDur, short menuID, InDevMaskListRec*,
                           short) {
  char text[256] = {0};
  if (menuID == d_input_mask) {
    // Negative means there is no time limit, as ReadEvtDuration reports it; a limit of 0 is still
    // shown as a timeout.
    if (maxDur < 0)
      std::snprintf(text, sizeof text, "Input-terminated");
    else
      std::snprintf(text, sizeof text, "Input or timeout at %d msec", static_cast<int>(maxDur));
  } else if (menuID == d_factored) {
    std::snprintf(text, sizeof text, "Factored(%s)", in_str ? in_str : "");
  } else {
    LoadDurationMenu();
    Str255 item = {0};
    if (durationMenu) GetMenuItemText(durationMenu, menuID, item);
    // Menu text is length-prefixed without a terminator, so the precision bounds the copy.
    std::snprintf(text, sizeof text, "%.*s", item[0], reinterpret_cast<const char*>(item + 1));
  }
  const size_t n = std::strlen(text);
  buffer[0] = static_cast<char>(n);
  std::memcpy(buffer + 1, text, n);
}

void AddNewMaskType(EntryRef* ref, short which, const char* name) {
  if (!ref) return;
  std::string type = name ? name : MaskTypeName(which);
  if (type.empty()) return;
  const char* first = nullptr;
  {
    // The first token is normally a reference once conditions exist, and reading it as text then
    // fails by design.
    QuietReads quiet(kQuietCantReadValue);
    first = CountTokens(ref) > 0 ? GetATokWithInfoAndVersions(ref, 0, nullptr, nullptr) : nullptr;
  }
  SInt16 pos = 0;
  // A leading Never is replaced in place at position 0. Otherwise a placeholder is appended for
  // the inline entry to take over: with three conditions present, the new one lands at position 3.
  if (!first || stricmp_2(first, kNever) != 0) {
    char placeholder[] = "x";
    AddATok(ref, -1, 1, placeholder);
    pos = static_cast<SInt16>(CountTokens(ref) - 1);
  }
  SetInlineEntry(ref, pos, type.data());
}

EntryRef* GetMaskReference(EntryRef* ref, short which) {
  const SInt16 at = FindMaskByName(ref, MaskTypeName(which));
  if (at < 0) return nullptr;
  const SInt16 saved = callByValueInline;
  // This global is raised for a single read and then put back. A return added in between would
  // leave it raised for later readers.
  callByValueInline = 1;
  EntryRef* cond = GetAReferenceWithInfoAndVersions(ref, at, nullptr, nullptr);
  callByValueInline = saved;
  return cond;
}

void RemoveMaskReference(EntryRef* ref, short which) {
  const SInt16 at = FindMaskByName(ref, MaskTypeName(which));
  if (at < 0) return;
  KillATok(ref, at, 1);
  // An empty attribute would read back as 500 milliseconds; Never keeps it an input-terminated
  // duration.
  if (CountTokens(ref) == 0) SetSingleToken(ref, kNever);
}

void PlotDurInputs(InDevMaskListRec* inputs, short count, Rect* box, short space, short showAll) {
  if (!sbIdevs) ReadIDEVTypes();
  // Walking the device table rather than the conditions fixes the icon order and draws a device
  // once even if it is listed twice. Time limits carry -2 and match no device, so they get no
  // icon.
  for (short d = 0; d < sbIdevCount; d++) {
    bool used = false;
    for (short i = 0; i < count && !used; i++) used = inputs[i].dev == d;
    if (!used && !showAll) continue;
    PlotIconInFamily(115, sbIdevs[d].icon, box, used ? 0 : -1);
    // The caller's box itself moves, by 16 plus `space` per icon drawn: with a space of 4, two
    // icons shift it by 40. Skipped devices leave no gap.
    box->left = static_cast<short>(box->left + space + 16);
    box->right = static_cast<short>(box->right + space + 16);
  }
}

void FreeDurationInputs(InDevMaskListRec* inputs, short) {
  if (inputs) Free(inputs);
}

MenuHandle GetAccessTypeMenu() {
  static MenuHandle menu = nullptr;
  // A failed load leaves null, so the next call tries again.
  if (!menu) menu = GetMenu(kAccessTypeMenuID);
  return menu;
}

MenuHandle GetShortAccessTypeMenu() {
  static MenuHandle menu = nullptr;
  if (!menu) menu = GetMenu(kShortAccessTypeMenuID);
  return menu;
}

void WriteAccessType(EntryRef* ref, short access) {
  EntryRef* attr = ref ? LocateOrCreateAttrib(ref, BuilderString(_str_ACCESS_TYPE)) : nullptr;
  if (!attr) return;
  // Sequential with Always is the starting point, and codes without a case below are stored that
  // way too.
  short value = _str_val_SEQ;
  const char* modifier = kAlways;
  switch (access) {
    case access_Rand: value = _str_val_RAND; break;
    case access_RRand: value = _str_val_RRAND; break;
    // Written as its reader reads it back: sequential with Force.
    case access_StatSeq: modifier = kForce; break;
    case access_StatRand: value = _str_val_RAND; modifier = kForce; break;
    case access_IndepRand: value = _str_val_RAND; modifier = kIndep; break;
    case access_LeastRand: value = _str_val_RAND; modifier = kLeast; break;
    default: break;
  }
  SetSingleToken(attr, BuilderString(value));
  const bool plain = modifier == kAlways;
  // A plain type creates no crossing sub-attribute but resets an existing one; a leftover Force
  // would make a sequential type read back as access_StatSeq.
  EntryRef* crossing = plain ? LocateAttrib(attr, Crossing()) : LocateOrCreateAttrib(attr, Crossing());
  if (crossing) SetSingleToken(crossing, modifier);
}

short ReadAccessType(EntryRef* ref, short shortVers, VersionMarker** vm) {
  EntryRef* attr = ref ? LocateAttrib(ref, BuilderString(_str_ACCESS_TYPE)) : nullptr;
  if (!attr) {
    DoAppendOneVersion(vm, ref);
    return access_Seq;
  }
  DoAppendOneVersion(vm, attr);
  char value[256];
  const char* tok = GetATokWithInfoAndVersions(attr, 0, nullptr, vm);
  std::snprintf(value, sizeof value, "%s", tok ? tok : BuilderString(_str_val_SEQ));
  char modifier[256];
  std::snprintf(modifier, sizeof modifier, "%s", kAlways);
  // The short form ignores the modifier, so random with Force reads as access_Rand rather than
  // access_StatRand.
  if (!shortVers) {
    EntryRef* crossing = LocateAttrib(attr, Crossing());
    const char* mod = crossing ? GetATokWithInfoAndVersions(crossing, 0, nullptr, vm) : nullptr;
    if (mod) std::snprintf(modifier, sizeof modifier, "%s", mod);
  }
  const char m = static_cast<char>(std::toupper(static_cast<unsigned char>(modifier[0])));
  if (value[0] == 'R' || value[0] == 'r') {
    // Two leading Rs decide the type whatever the modifier says; after a single R the modifier's
    // first letter chooses among the random types.
    if (value[1] == 'R' || value[1] == 'r') return access_RRand;
    return m == 'F' ? access_StatRand : m == 'I' ? access_IndepRand : m == 'L' ? access_LeastRand : access_Rand;
  }
  // Force is the one modifier that matters for sequential access; Indep or Least here still reads
  // as access_Seq.
  return m == 'F' ? access_StatSeq : access_Seq;
}
