// Reading a trial's and its events' attributes while a trial is built.
#include "trials/factor/design/TrialAttributes.h"

#include <cstdio>
#include <cstring>

#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "runtime/trials/ActionLists.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuesToText.h"
#include "trials/factor/module/FactorBuilder.h"
#include "trials/factor/engine/FactorEngine.h"
#include "trials/factor/module/FactorScript.h"
#include "trials/factor/module/FactorState.h"

namespace factor {

namespace {

// Turns script attributes into texts, action arrays, durations and stimulus lists for the trial
// being built. A lookup tries the factor-table cell of the most specific entry first, then the
// entries themselves from last to first. Text is gathered in the shared `tokenInf` and action
// indices in the shared `funcIndices`, both emptied at the start of a read, so a result has to be
// stored or copied before the next one. Stored results are handed on as list indices.
EntryRef* InTables(EntryRef* entry, const char* name) {
  return entry && LocateAttribInFactorTable ? LocateAttribInFactorTable(entry, name) : nullptr;
}

// Releases the tokens also when a cancel unwinds the caller.
struct HeldTokens {
  TokenValue* toks = nullptr;
  SInt16 count = 0;
  ~HeldTokens() {
    if (toks) FreeToks(toks, count);
  }
};

}  // namespace

SInt16 GetIMSString(EntryRef* ref, infstr text, char* buffer, const char* name, VersionMarker** vm) {
  HeldTokens held;
  held.toks = GetToksWithVersions(ref, &held.count, vm);
  if (!held.toks) return 0;
  // A caller that only wants `buffer` filled still goes through `tokenInf`, so its earlier content
  // is lost.
  infstr into = text ? text : tokenInf;
  if (!into) return 0;
  zeroinf(into);
  // A failed conversion is reported as FACT3 and answers 0, whereas an attribute without tokens
  // has already answered 0 without a message.
  if (!TokenValuesToInfStr(held.toks, held.count, into, 1)) {
    char message[600];
    char entryName[256];
    std::snprintf(message, sizeof message, "An error occured reading the \"%s\" attribute of \"%s\".{FACT3}",
                  name ? name : "", NameOf(GetOwnerForReference(ref), entryName));
    FactorError(message);
    return 0;
  }
  if (!text && buffer) {
    std::strncpy(buffer, inftext(into), 255);
    // strncpy writes no terminator when the text has 255 characters or more, so it is set by hand;
    // a text of 300 characters keeps its first 255.
    buffer[255] = 0;
  }
  return 1;
}

namespace {

// The attribute found for `name` and its text in `tokenInf` (list form) or
// `buffer`; a value that cannot be read lets the search go on downward.
bool FindText(EntryRef** entries, SInt16 count, const char* name, bool toInf, char* buffer) {
  if (count <= 0) return false;
  // Only the most specific entry is looked up in the tables; the loop below then reads plain
  // attributes from that entry down to entries[0].
  EntryRef* attr = InTables(entries[count - 1], name);
  if (attr && GetIMSString(attr, toInf ? tokenInf : nullptr, buffer, name, eventVmPtr)) return true;
  for (SInt16 i = static_cast<SInt16>(count - 1); i >= 0; --i) {
    attr = Attrib(entries[i], name);
    if (attr && GetIMSString(attr, toInf ? tokenInf : nullptr, buffer, name, eventVmPtr)) return true;
  }
  return false;
}

}  // namespace

const char* GetFactAttrib(EntryRef** entries, SInt16 count, const char* name, const char* deflt) {
  static char buffer[256];
  QuietReads quiet;
  return FindText(entries, count, name, false, buffer) ? buffer : deflt;
}

SInt16 GetFactAttrib(EntryRef** entries, SInt16 count, const char* name, ZYMList list, SInt16 deflt,
                     SInt16* dupStatus) {
  QuietReads quiet;
  if (!list || !FindText(entries, count, name, true, nullptr)) return deflt;
  const char* text = inftext(tokenInf);
  if (!dupStatus) return AddToZYMList(list, text, 0);
  // An index at or past the old count means the text was new. With 4 texts in the list, a match at
  // index 2 leaves the status at 1, while a new text lands at 4 and turns it to 0.
  const SInt16 before = list->count;
  const SInt16 at = AddToZYMList(list, text, 1);
  if (*dupStatus == 1 && at >= before) *dupStatus = 0;
  return at;
}

EntryRef* FactFindAttribFromInfoList(EntryRef** entries, const char* name, SInt16 count) {
  if (count <= 0) return nullptr;
  QuietReads quiet;
  EntryRef* last = entries[count - 1];
  // Table experiments keep their factors under "Tables": those advance too.
  g_ListUsedYes = Attrib(last, "Factors") || Attrib(last, "FactorTable") || Attrib(last, "Tables") ? 1 : 0;
  for (SInt16 i = static_cast<SInt16>(count - 1); i >= 0; --i)
    if (EntryRef* attr = Attrib(entries[i], name)) return attr;
  return nullptr;
}

SInt16 FactDoAction(SInt16 mode, EntryRef** entries, SInt16 count, Action* durationAction, SInt16* dupStatus,
                    VersionMarker** vm) {
  char name[128];
  // The name is put together from keyword strings; with the fallback words it is \"TrialActions\"
  // for mode 1 and \"EventActions\" for mode 0.
  std::snprintf(name, sizeof name, "%s%ss",
                ConstantString(IMS_KEYWORDS, mode ? IMSTK : IMSEVK, mode ? "Trial" : "Event"),
                ConstantString(IMS_KEYWORDS, IMSAK, "Action"));
  // Stays -1 without a duration action, which FactReadFuncTypeAttrib takes as nothing to append.
  SInt16 extra = -1;
  if (durationAction) extra = AddToZYMList(Experiment.Actions, durationAction, 1);
  return FactReadFuncTypeAttrib(name, entries, count, Experiment.ActionIndexArrays, dupStatus, extra, -1, vm, mode);
}

SInt16 FactReadFuncTypeAttrib(const char* name, EntryRef** entries, SInt16 count, ZYMList indexList,
                              SInt16* dupStatus, SInt16 extra1, SInt16 extra2, VersionMarker** vm, SInt16 mode) {
  if (!funcIndices || !indexList) return -1;
  zeroinf(funcIndices);
  QuietReads quiet;
  bool succeeded = true;
  auto read = [&](EntryRef* attr) {
    HeldTokens held;
    held.toks = GetToksAndRefsWithVersions(attr, &held.count, vm);
    if (!held.toks || held.count <= 0) return false;
    // An attribute that has tokens ends the search even when its actions fail to read; the failure
    // is only remembered in `succeeded`. An attribute without tokens lets the search go on.
    succeeded = ReadStdActions(attr, held.toks, held.count, funcIndices, vm, mode) >= 0;
    return true;
  };
  if (count > 0) {
    EntryRef* own = entries[count - 1];
    EntryRef* attr = InTables(own, name);
    if (!attr || !read(attr))
      for (SInt16 i = static_cast<SInt16>(count - 1); i >= 0; --i) {
        attr = Attrib(entries[i], name);
        if (attr && read(attr)) break;
      }
  }
  // The extras are added whether or not an attribute was found, so a duration action alone still
  // yields an index array.
  if (extra1 >= 0) infaddint(funcIndices, extra1);
  if (extra2 >= 0) infaddint(funcIndices, extra2);
  // The length is in bytes, two for each index: two actions and a duration action make 6. Nothing
  // gathered means there is no array to store.
  const SInt32 bytes = inflength(funcIndices);
  if (bytes <= 0) return -1;
  // A status of 0 is never raised; a nonzero one stays 1 only when the actions were read without
  // failure.
  if (dupStatus && *dupStatus) *dupStatus = succeeded ? 1 : 0;
  return AddBlockToZYMList(indexList, inftext(funcIndices), static_cast<SInt16>(bytes), succeeded ? 1 : 0);
}

// Recurses through \"Stimuli\" until it meets entries with a \"Stimulus\" of their own. Each call
// puts `entry` in front of the chain it was given, so every text ends up with the path that led to
// it.
SInt16 GetListOfStimuli(EntryRef* entry, InheritRec* chain, SInt16 force) {
  QuietReads quiet;
  EntryRef* stimulus = InTables(entry, "Stimulus");
  if (!stimulus) stimulus = Attrib(entry, "Stimulus");
  if (stimulus) {
    // A stimulus that cannot be read is stored as an empty text, so the text and its chain are
    // still appended as a pair.
    if (!GetIMSString(stimulus, tokenInf, nullptr, "Stimulus", eventVmPtr)) zeroinf(tokenInf);
    AddToZYMList(tokensForODEV, inftext(tokenInf), 0);
    InheritRec* own = PreceedInheritsWithRef(chain, entry);
    AddToZYMList(evtInfos, &own, 0);
    return 1;
  }
  EntryRef* stimuli = InTables(entry, "Stimuli");
  if (!stimuli) stimuli = Attrib(entry, "Stimuli");
  if (stimuli) {
    HeldTokens held;
    held.toks = GetRefsWithVersions(stimuli, &held.count, eventVmPtr);
    InheritRec* own = PreceedInheritsWithRef(chain, entry);
    SInt16 uses = 0;
    SInt16 found = 0;
    for (SInt16 i = 0; held.toks && i < held.count; ++i) {
      EntryRef* sub = RefValue(held.toks[i]);
      if (!sub) continue;
      EntryRef* use = InTables(sub, "UseStimulus");
      if (!use) use = Attrib(sub, "UseStimulus");
      // A listed entry without \"UseStimulus\" is used; only a false value leaves it out, and then
      // it takes no share of the chain.
      if (use && IsFalseToken(Token(use, 0, eventVmPtr))) continue;
      // Each recursive call uses up one share of `own`. The first takes the one made above, and
      // each later one needs another: three used entries mean two extra shares.
      if (uses++ > 0) UntrashInherit(own);
      if (GetListOfStimuli(sub, own, 1)) found = 1;
    }
    // With no entry used, no call took over the first share, so it is given back here.
    if (uses == 0) FreeInherit(own);
    return found;
  }
  InheritRec* own = PreceedInheritsWithRef(chain, entry);
  AddToZYMList(evtInfos, &own, 0);
  // Entries reached through \"Stimuli\" are called with `force` set and get \"NULL\" as their
  // text, which keeps a text beside each chain. An unforced call appends the chain alone.
  if (force) AddToZYMList(tokensForODEV, "NULL", 0);
  return 0;
}

SInt16 ReadFactorDuration(EntryRef* attr, Action** action, VersionMarker** vm) {
  HeldTokens held;
  held.toks = GetToksAndRefsWithVersions(attr, &held.count, vm);
  if (!held.toks || held.count <= 0) {
    *action = nullptr;
    return -1;
  }
  // The flag of the first token decides: a reference means the duration ends on input conditions,
  // anything else is kept as text.
  if (held.toks[0].flags == reference_tok_info) {
    const SInt16 index = GetDurationString(held.toks, held.count);
    // The caller passes in the action to fill, or none. If there is none or it cannot be built,
    // `*action` becomes none, but the index is returned all the same.
    if (!*action || !BuildDurationAction(attr, held.toks, held.count, index, *action, vm)) *action = nullptr;
    return index;
  }
  *action = nullptr;
  char text[256];
  // Read without markers, since the tokens and their versions were already taken at the top.
  const char* first = Token(attr, 0);
  std::snprintf(text, sizeof text, "%s", first ? first : "");
  return AddToZYMList(Experiment.EventRefStrings, text, 1);
}

}  // namespace factor
