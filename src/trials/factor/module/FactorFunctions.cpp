// The Factor builder's script functions and actions.
#include "trials/factor/module/FactorFunctions.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundations/lists/ListUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/system/ExpRandom.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/extensions/QORX.h"
#include "runtime/trials/EventLookup.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"
#include "trials/factor/module/FactorBuilder.h"
#include "trials/factor/engine/FactorEngine.h"
#include "trials/factor/design/FactorLevels.h"
#include "trials/factor/module/FactorScript.h"
#include "trials/factor/module/FactorState.h"
#include "trials/factor/engine/OldFactorEngine.h"
#include "trials/tables/TableEngine.h"

namespace factor {

namespace {

// Supplies values to script expressions and carries out actions that alter the course of a run. A
// value function finds its arguments in the caller's token array and on success puts its result
// there through `toks`, `count` and `free`; 0 means no value. Factor values come from the engine
// that `newFactorStyle` picks, attributes from the current block, group, condition or experiment,
// or from the preview callbacks when no run is under way. Tags pass from SetTag to GetTag through
// `memoryList` until `FreeMatches` empties it. The actions change trial counters, rerun queues or
// a factor's crossings instead.
struct NameCode {
  const char* name;
  SInt32 code;
};
constexpr NameCode kNames[] = {
    {"Factor", 'Xfac'}, {"List", 'Xlst'},  {"SetTag", 'Xstg'},       {"GetTag", 'Xgtg'},
    {"Block", 'Xblk'},  {"Group", 'Xgrp'}, {"Trial", 'Xcnd'},        {"RunMode", 'Xrmd'},
    {"NextCrossing", 'FAnc'}, {"RerunTrial", 'FArt'}, {"QuitBlock", 'FAqb'},
};

// The block structure doubles as the run flag: while it is null, the functions below either give
// no value or, with `externedMode` set, take the preview path.
bool InRun() { return factorBlockStruct != nullptr; }

// `format` must hold one %s when `b` is null and two otherwise, since the arguments are not
// checked against it. The call may return, so callers still have to leave with 0 themselves.
void Report(const char* format, const char* a, const char* b = nullptr) {
  char text[768];
  if (b)
    std::snprintf(text, sizeof text, format, a, b);
  else
    std::snprintf(text, sizeof text, format, a);
  FactorError(text);
}

bool IsString(const TokenValue& value) { return value.flags == string_tok_info && value.result.string; }

// The text of an argument: a string's own text, or the name of the entry
// a reference names.
const char* ArgText(const TokenValue& value, char* buffer) {
  // Cleared first, so a value of another kind, or a string token without text, comes back as "". A
  // number is written with %g, so 3.0 names "3" and 2.5 names "2.5".
  buffer[0] = 0;
  if (IsString(value)) return value.result.string;
  if (EntryRef* ref = RefValue(value)) return NameOf(ref, buffer);
  if (value.flags == number_tok_info) std::snprintf(buffer, 256, "%g", static_cast<double>(value.result.number));
  return buffer;
}

// Replaces the caller's array by `values`, which the caller now owns.
SInt16 GiveValues(TokenValue** toks, SInt16* count, SInt16* free, TokenValue* values, SInt16 n) {
  // The old array is released only when the caller owned it. Strings taken from the arguments may
  // point into it, so nothing read from them may be used after this call.
  if (*free && *toks) FreeToks(*toks, *count);
  *toks = values;
  *count = n;
  *free = 1;
  return 1;
}

SInt16 GiveAttribute(TokenValue** toks, SInt16* count, SInt16* free, EntryRef* attr) {
  SInt16 n = 0;
  // An attribute without values still counts as success: the caller gets a null array with count
  // 0, and its argument array is released all the same.
  TokenValue* values = GetToksAndRefsWithVersions(attr, &n, nullptr);
  return GiveValues(toks, count, free, values, values ? n : 0);
}

// Shared by Factor and List, which differ only in the attribute they read. The arguments stay in
// place until the value is found, so on each failing path the caller still holds its own array.
SInt16 FullFactGetFactorValue(TokenValue** toks, SInt16* count, SInt16* free, EntryRef* source, SInt16 listFlag) {
  if (!InRun() && !externedMode) return 0;
  if (!toks || !count || !free) return 0;
  if (*count < 1 || !*toks) {
    Report("Error trying to get factor name for factor assignment (in %s).{FACT7}", ExtendedNameOf(source));
    return 0;
  }
  TokenValue* args = *toks;
  if (*count > 1 && !IsString(args[1])) {
    Report("Error trying to get factor attribute for factor assignment (in %s).{FACT8}", ExtendedNameOf(source));
    return 0;
  }
  char sourceName[256];
  char attribute[256];
  // List reads "List" whatever the second argument says. Otherwise the second argument names the
  // attribute, and without one the attribute being computed lends its name: Factor["size"] inside
  // `Stimulus` reads `Stimulus` of the factor "size".
  std::snprintf(attribute, sizeof attribute, "%s",
                listFlag ? "List" : *count > 1 ? args[1].result.string : NameOf(source, sourceName));
  EntryRef* entry = RefValue(args[0]);
  char nameBuffer[256];
  const char* name = ArgText(args[0], nameBuffer);
  if (externedMode && !InRun() && (!std::strcmp(attribute, "???") || (!entry && !std::strcmp(name, "???"))))
    return 0;

  void* record = nullptr;
  SInt16 position = 0;
  // During a run the factor must be known to the design, which yields the engine's record and the
  // position in it. Outside a run there is no record, so a name is looked up as a plain entry and
  // the engine is called with a null record.
  if (InRun()) {
    record = GetFactorReference(entry, name, attribute, &position, source);
    if (!record) {
      Report("The factor \"%s\" was not found.{FACT9}", name);
      return 0;
    }
  } else if (!entry) {
    // `LocateEntry` is handed writable text, so it gets a copy and not the argument's own string.
    std::string copy = name;
    entry = LocateEntry(copy.data());
    if (!entry) {
      Report("The factor \"%s\" was not found.{FACT9}", name);
      return 0;
    }
  }
  TokenValue* values = nullptr;
  SInt16 n = 0;
  // `record` is untyped, and the cast holds only because the same `newFactorStyle` decides here
  // which engine reads it.
  const SInt16 ok = newFactorStyle
                        ? ReadCurrentFactor2Value(record, position, attribute, &values, &n, source, entry)
                        : OldReadCurrentFactorValue(static_cast<Factorization*>(record), position, attribute, &values,
                                                    &n, source, entry);
  if (!ok) return 0;
  return GiveValues(toks, count, free, values, n);
}

// Compares without regard to case. `FactorSetTag` keeps one record per name by searching here
// before it adds.
EventAttribMemory* FindTag(const char* name) {
  if (!memoryList) return nullptr;
  for (SInt16 i = 0; i < memoryList->count; ++i) {
    auto* tag = static_cast<EventAttribMemory*>(GetFromList(memoryList, i));
    if (SameText(tag->tag, name)) return tag;
  }
  return nullptr;
}

// Leaves the record itself in the list with its old pointer, so the caller must overwrite or drop
// it at once, or the value would be released twice. For tokens, `resultIsToks` is also the count
// that `FreeToks` needs.
void ReleaseTagValue(EventAttribMemory* tag) {
  if (!tag->free_ || !tag->result) return;
  if (tag->resultIsToks)
    FreeToks(static_cast<TokenValue*>(tag->result), tag->resultIsToks);
  else
    ExpFree(tag->result);
}

// The attribute name an attribute function reads: its argument, or the
// name of the attribute being computed; false after the report.
bool AttributeName(TokenValue** toks, SInt16* count, EntryRef* source, const char* what, char* out) {
  if (*count > 0 && *toks && !IsString((*toks)[0])) {
    char format[160];
    // Formatted in two passes: `what` goes in now, while %%s becomes the %s that `Report` fills
    // with the extended name.
    std::snprintf(format, sizeof format, "Error trying to read attribute name to read %s (in %%s).{FACT11}", what);
    Report(format, ExtendedNameOf(source));
    return false;
  }
  char buffer[256];
  // Copied out of the token array, so the name outlives the release of the arguments in
  // `GiveValues`.
  std::snprintf(out, 256, "%s", *count > 0 && *toks ? (*toks)[0].result.string : NameOf(source, buffer));
  return true;
}

// A missing attribute is an ordinary outcome while blocks are searched in turn, so the lookup runs
// under `QuietReads` and the caller reports once at the end. A null entry gives null.
EntryRef* Located(EntryRef* entry, const char* name) {
  QuietReads quiet;
  return Attrib(entry, name);
}

// The parameter text `i` of an action, or none.
const char* Param(const QORXActionParams* p, SInt16 i) {
  // A missing block, an index beyond `paramc` and a null slot all read as "not given".
  return p && i < p->paramc && p->params && p->params[i] ? reinterpret_cast<const char*>(p->params[i]) : nullptr;
}

// The text "NULL", in any letter case, stands for a parameter left out, which lets a script skip
// one and still give a later one.
bool Given(const char* text) { return text && !SameText(text, "NULL"); }

}  // namespace

SInt16 FactReadExtResultNames(SInt16, void* data, SInt32) {
  auto* request = static_cast<GetMsgCodeStruct*>(data);
  if (!request || !request->string) return 0;
  for (const NameCode& row : kNames)
    if (SameText(request->string, row.name)) {
      request->msgCode = row.code;
      return 1;
    }
  // An unknown name clears the code as well as returning 0, so no earlier value is left in the
  // request.
  request->msgCode = 0;
  return 0;
}

SInt16 FactGetProcParams(SInt16, void* data, SInt32) {
  auto* p = static_cast<GetQORXActionParamParams*>(data);
  if (!p || !p->paramc) return 1;
  const SInt16 n = *p->paramc;
  if (n <= 0) {
    p->return_params = nullptr;
    return 1;
  }
  // Builds an array of `n` pointers, each to its own copy of a parameter's text. A parameter
  // without text becomes "", while a copy that could not be allocated stays null and is later read
  // by `Param` as not given.
  auto* array = reinterpret_cast<Ptr*>(IMSMalloc(static_cast<SInt32>(sizeof(Ptr)) * n));
  if (!array) return 1;
  for (SInt16 i = 0; i < n; ++i) {
    const char* text = p->params ? GetParamString(p->params[i]) : nullptr;
    if (!text) text = "";
    const SInt32 size = static_cast<SInt32>(std::strlen(text)) + 1;
    array[i] = IMSMalloc(size);
    if (array[i]) std::memcpy(array[i], text, static_cast<size_t>(size));
  }
  p->return_params = array;
  return 1;
}

SInt16 FactNextCrossing(SInt16, void* data, SInt32) {
  auto* p = static_cast<QORXActionParams*>(data);
  const char* name = Param(p, 0);
  if (!name) {
    FactorError("Too few parameters for NextCrossing[].");
    return 1;
  }
  SInt16 position = 0;
  if (void* record = GetFactorReference(nullptr, name, nullptr, &position, nullptr))
    NewFactorCrossings(record, 1, 1);
  return 1;
}

SInt16 FactRerurnTrial(SInt16, void* data, SInt32) {
  auto* p = static_cast<QORXActionParams*>(data);
  if (!p) return 0;
  SInt16 number = p->trial;
  // `ReadShort` leaves `number` alone when the text is no number, so the trial the action belongs
  // to is the one rerun.
  if (const char* given = Param(p, 0); Given(given)) ReadShort(given, &number);
  const char* which = Param(p, 1);
  ZYMList queue = which && SameText(which, "End") ? endReinsertTrials : randomReinsertTrials;
  if (!queue) return 0;
  // A random place is drawn first and then replaced when the third parameter says "Start" or
  // "End". The draw therefore advances `scriptRandom` even when its result goes unused, as long as
  // the queue has items.
  SInt16 place = static_cast<SInt16>(queue->count > 0 ? ExpRandomInt(scriptRandom, queue->count) : 0);
  if (const char* where = Param(p, 2)) {
    if (SameText(where, "Start")) place = 0;
    if (SameText(where, "End")) place = queue->count;
  }
  // The extra trial is counted only once a slot was obtained, which keeps `rerun_extras` in step
  // with the queue.
  if (auto* slot = static_cast<SInt16*>(InsertItem(queue, place))) {
    *slot = number;
    ++rerun_extras;
  }
  return 0;
}

SInt16 FactQuitBlock(SInt16, void* data, SInt32) {
  auto* p = static_cast<QORXActionParams*>(data);
  if (!blockModeOn) {
    FactorError("QuitBlock[] called outside of a block.");
    return 0;
  }
  // Without a usable first parameter the innermost current block is the one to quit.
  BlockDef* def = currentDef;
  if (const char* named = Param(p, 0); Given(named)) {
    BlockDef* found = nullptr;
    // Searches outward from the current block, so the innermost block wins when two share a name.
    for (BlockDef* d = currentDef; d && !found; d = d->owner)
      if (SameText(d->name, named)) found = d;
    SInt16 levels = 0;
    // Names go before numbers, so a block called "2" is found by name. Otherwise the number counts
    // levels outward: 1 is the current block, 2 its owner, 3 the owner of that. A number past the
    // outermost block leaves `found` null and is reported.
    if (!found && ReadShort(named, &levels) && levels >= 1) {
      found = currentDef;
      for (SInt16 i = 1; i < levels && found; ++i) found = found->owner;
    }
    if (!found) {
      char text[400];
      std::snprintf(text, sizeof text, "Unable to find block \xD2%.300s\xD3 for QuitBlock[].", named);
      FactorError(text);
      return 0;
    }
    def = found;
  }
  bool advance = false;
  if (const char* flag = Param(p, 1); Given(flag)) advance = !IsFalseToken(flag);
  if (!def) return 0;
  // A timed block is not measured in trials, so its start time is reset and the trial counters
  // stay untouched.
  if (def->duration != -1) {
    def->startBlockTime = 0;
    return 0;
  }
  // A top-level block has no enclosing `cont`; its remaining trials are in `continueSameBlock`.
  // With 4 left, `skipped_block_count` grows by 4 and the remainder drops to 0.
  if (!def->owner) {
    skipped_block_count = static_cast<SInt16>(skipped_block_count + continueSameBlock);
    continueSameBlock = 0;
    return 0;
  }
  BlockDef* enclosing = def->owner;
  // `cont` of the enclosing block holds the trials still due from the block being quit. They must
  // be saved before it is cleared, as the outer levels are lowered by the same number.
  const SInt16 left = enclosing->cont;
  enclosing->cont = 0;
  BlockDef* at = enclosing;
  // Trials due in a nested block are also part of what its outer blocks have left. With 3 left
  // here and 10 in the next block out, that one drops to 7. The walk ends at a timed block, whose
  // own `cont` is not changed.
  while (at->owner) {
    BlockDef* next = at->owner;
    at = next;
    if (at->duration != -1) break;
    at->cont = static_cast<SInt16>(at->cont - left);
  }
  // The run-wide counters change only if the walk ended at a counted top-level block: with 3 left,
  // `continueSameBlock` goes from 20 to 17 and `skipped_block_count` rises by 3.
  if (!at->owner && at->duration == -1) {
    continueSameBlock = static_cast<SInt16>(continueSameBlock - left);
    skipped_block_count = static_cast<SInt16>(skipped_block_count + left);
  }
  if (advance) extraAccessOnOldBlock = static_cast<SInt16>(extraAccessOnOldBlock + left);
  return 0;
}

SInt16 FactDoExtResult(TokenValue** toks, SInt16* count, SInt16* free, EntryRef*, SInt32) {
  if (!toks || !count || !free) return 0;
  char name[] = "FactorTest";
  QuietReads quiet;
  EntryRef* entry = LocateEntry(name);
  if (!entry) return 0;
  SInt16 n = 0;
  TokenValue* values = GetToksAndRefsWithVersions(entry, &n, nullptr);
  // An empty result may still come with an allocated array, which has to be released here because
  // the caller is not given it.
  if (!values || n <= 0) {
    if (values) FreeToks(values, n);
    return 0;
  }
  return GiveValues(toks, count, free, values, n);
}

SInt16 FactGetFactorValue(TokenValue** toks, SInt16* count, SInt16* free, EntryRef* source, SInt32) {
  return FullFactGetFactorValue(toks, count, free, source, 0);
}

SInt16 FactGetListValue(TokenValue** toks, SInt16* count, SInt16* free, EntryRef* source, SInt32) {
  return FullFactGetFactorValue(toks, count, free, source, 1);
}

SInt16 FactorSetTag(TokenValue** toks, SInt16* count, SInt16* free, EntryRef* source, SInt32) {
  if (!InRun() || !toks || !count || !free) return 0;
  // Set before the arguments are checked, so a call that fails is marked too; `FactorGetTag` does
  // the same.
  factorTagAction = 1;
  if (*count < 1 || !*toks || !IsString((*toks)[0])) {
    Report("Error trying to read tag name for assignment (in %s).{FACT10}", ExtendedNameOf(source));
    return 0;
  }
  // The record takes the whole array, name token included, because `FreeToks` needs the original
  // start. SetTag["a", 5, 6] stores 3 tokens and hands the caller the last 2 with `free` cleared,
  // as the tag now owns them.
  EventAttribMemory tag{};
  std::snprintf(tag.tag, sizeof tag.tag, "%s", (*toks)[0].result.string);
  tag.result = *toks;
  tag.resultIsToks = *count;
  tag.free_ = *free;
  // A repeated name releases the earlier value before its record is overwritten. If no record can
  // be added, the function leaves before touching the caller's pointers, so ownership stays with
  // the caller.
  if (EventAttribMemory* old = FindTag(tag.tag)) {
    ReleaseTagValue(old);
    *old = tag;
  } else if (!memoryList || AddToZYMList(memoryList, &tag, 0) < 0) {
    return 0;
  }
  *free = 0;
  *toks += 1;
  *count -= 1;
  return 1;
}

SInt16 FactorGetTag(TokenValue** toks, SInt16* count, SInt16* free, EntryRef* source, SInt32) {
  if (!InRun() || !toks || !count || !free) return 0;
  factorTagAction = 1;
  if (*count < 1 || !*toks || !IsString((*toks)[0])) {
    Report("Error trying to read tag name to use (in %s).{FACT10}", ExtendedNameOf(source));
    return 0;
  }
  // The same 40 bytes as in the stored record, so a name longer than 39 characters is cut alike on
  // both sides and still matches. The copy is also needed because the argument tokens are released
  // next.
  char name[40];
  std::snprintf(name, sizeof name, "%s", (*toks)[0].result.string);
  if (*free) FreeToks(*toks, *count);
  *toks = nullptr;
  *count = 0;
  *free = 0;
  SInt16 stored = 0;
  void* result = nullptr;
  // The stored array begins with the tag's name, so the caller gets it from the second token on: 3
  // stored tokens give 2 values. `free` stays 0, since the tag keeps ownership.
  if (!MatchOldAttrib(nullptr, name, &stored, &result, source)) return 0;
  *toks = static_cast<TokenValue*>(result) + 1;
  *count = static_cast<SInt16>(stored - 1);
  return 1;
}

SInt16 MatchOldAttrib(EntryRef*, const char* name, SInt16* count, void* result, EntryRef* source) {
  EventAttribMemory* tag = FindTag(name);
  if (!tag) {
    Report("No \"%s\" tag has been recorded (in %s).{FACT1}", name, ExtendedNameOf(source));
    return 0;
  }
  // A null `count` asks for text, a non-null one for tokens. The stored form has to agree, because
  // `result` is written as a pointer in one case and as a character buffer in the other.
  if ((count != nullptr) != (tag->resultIsToks != 0)) {
    Report("The \"%s\" tag was in the wrong format.{FACT2}", name);
    return 0;
  }
  if (count) {
    *static_cast<void**>(result) = tag->result;
    *count = tag->resultIsToks;
  } else {
    std::snprintf(static_cast<char*>(result), 256, "%s", static_cast<const char*>(tag->result));
  }
  return 1;
}

SInt16 FactorBlockAttrib(TokenValue** toks, SInt16* count, SInt16* free, EntryRef* source, SInt32) {
  if ((!InRun() && !externedMode) || !toks || !count || !free) return 0;
  char name[256];
  if (!AttributeName(toks, count, source, "from block", name)) return 0;
  if (!InRun() && !std::strcmp(name, "???")) return 0;
  if (InRun()) {
    // The current block is asked first and then each enclosing one outward, so an inner block's
    // attribute hides an outer one of the same name.
    EntryRef* attr = Located(blockRef, name);
    for (BlockDef* d = currentDef ? currentDef->owner : nullptr; !attr && d; d = d->owner) attr = Located(d->entry, name);
    if (attr) return GiveAttribute(toks, count, free, attr);
  } else if (factorStateFuncs && factorStateFuncs->BlockFunc) {
    EntryRef* block = factorStateFuncs->BlockFunc(nullptr, -1);
    if (!block) return 0;
    // The callback steps from one block to the next; 64 steps at most, so a chain that never ends
    // cannot hang the preview.
    for (SInt16 guard = 0; block && guard < 64; ++guard, block = factorStateFuncs->BlockFunc(block, -1))
      if (EntryRef* attr = Located(block, name)) return GiveAttribute(toks, count, free, attr);
  }
  Report("Couldn't find \"%s\" attribute to read in block (in %s).{FACT12}", name, ExtendedNameOf(source));
  return 0;
}

SInt16 FactorGroupAttrib(TokenValue** toks, SInt16* count, SInt16* free, EntryRef* source, SInt32) {
  if ((!InRun() && !externedMode) || !toks || !count || !free) return 0;
  char name[256];
  if (!AttributeName(toks, count, source, "from group", name)) return 0;
  if (!InRun() && !std::strcmp(name, "???")) return 0;
  EntryRef* group = factorCountEntry;
  if (!InRun()) {
    SInt16 which = 0;
    VersionMarker* vm = nullptr;
    group = factorStateFuncs && factorStateFuncs->GroupFunc ? factorStateFuncs->GroupFunc(nullptr, &which, &vm) : nullptr;
    // The callback may fill in version markers that this read has no use for, so they are released
    // here.
    ReleaseVersionMarkers(&vm);
  }
  if (EntryRef* attr = Located(group, name)) return GiveAttribute(toks, count, free, attr);
  Report("Couldn't find \"%s\" attribute to read in group (in %s).{FACT12}", name, ExtendedNameOf(source));
  return 0;
}

SInt16 FactorConditionAttrib(TokenValue** toks, SInt16* count, SInt16* free, EntryRef* source, SInt32) {
  if ((!InRun() && !externedMode) || !toks || !count || !free) return 0;
  char name[256];
  if (!AttributeName(toks, count, source, "from condition", name)) return 0;
  if (!InRun() && !std::strcmp(name, "???")) return 0;
  EntryRef* condition = conditionRef;
  if (!InRun()) {
    condition = nullptr;
    // The callback's return value is ignored; `condition` stays null unless it sets it, and a null
    // condition ends in the report below.
    if (factorStateFuncs && factorStateFuncs->TrialFunc) factorStateFuncs->TrialFunc(nullptr, &condition);
  }
  if (EntryRef* attr = Located(condition, name)) return GiveAttribute(toks, count, free, attr);
  Report("Couldn't find \"%s\" attribute to read in condition (in %s).{FACT12}", name, ExtendedNameOf(source));
  return 0;
}

SInt16 FactorRunModeAttrib(TokenValue** toks, SInt16* count, SInt16* free, EntryRef* source, SInt32) {
  if ((!InRun() && !externedMode) || !toks || !count || !free) return 0;
  char name[256];
  if (!AttributeName(toks, count, source, "for run mode", name)) return 0;
  if (!InRun() && !std::strcmp(name, "???")) return 0;
  char composed[300];
  // Reading `Trials` looks up `PracticeTrials` in a practice run and `RunTrials` otherwise; a
  // preview outside a run takes the "Run" form.
  std::snprintf(composed, sizeof composed, "%s%s", InRun() && factExpMode ? "Practice" : "Run", name);
  if (EntryRef* attr = Located(ExperimentEntry(), composed)) return GiveAttribute(toks, count, free, attr);
  Report("Couldn't find \"%s\" attribute to read for run mode (in %s).{FACT13}", composed, ExtendedNameOf(source));
  return 0;
}

void FreeMatches() {
  if (!memoryList) return;
  // The values go first, because the records hold the only pointers to them that this module
  // keeps.
  for (SInt16 i = 0; i < memoryList->count; ++i) ReleaseTagValue(static_cast<EventAttribMemory*>(GetFromList(memoryList, i)));
  ZeroList(memoryList);
}

// Tells equal from unequal only: it returns 1 in both directions, so it serves a search but not a
// sort.
SInt16 CompareTagNames(const void* a, const void* b) {
  return SameText(static_cast<const EventAttribMemory*>(a)->tag, static_cast<const EventAttribMemory*>(b)->tag) ? 0
                                                                                                                : 1;
}

}  // namespace factor
