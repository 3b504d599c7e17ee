// Conditions, loops, "Evaluate", ranges, repetition, "Inherited", the
// greatest common divisor and least common multiple, and the date and time
// texts.
#include "script/functions/BuiltinFunctions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundations/lists/StringUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/time/DateTime.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/Evaluator.h"
#include "script/values/OperandGetters.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"

// Cache of texts already parsed for DoEval, one SpecStruct per text. Null until CacheNewText makes
// it, and null again after FreeEvaluateCache.
ZYMList SpecList = nullptr;
// Null means that kDefaultMonths serves. A list kept here has at least 12 names, because
// LoadConfigSegments drops a shorter one, so DoDateTime may index it by month - 1.
char** months = nullptr;

namespace {

constexpr SInt32 kMaxRepeat = 30000;

// The month names used while the "Months" list is missing.
const char* const kDefaultMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};

// The bounds are exclusive: gSimpleStart and gSimpleEnd are markers around the simple codes, not
// simple types themselves. The mask first strips whatever else the type carries.
bool IsSimpleType(SInt16 type) {
  SInt16 code = static_cast<SInt16>(type & kTokenCodeMask);
  return code > gSimpleStart && code < gSimpleEnd;
}

// The negation cannot overflow for the callers here, since TruncateValue keeps its results within
// 2^62 on either side of zero.
UInt64 Magnitude(SInt64 v) { return v < 0 ? static_cast<UInt64>(-v) : static_cast<UInt64>(v); }

// Greatest common divisor by remainders: 12 and 18 go through (18, 12), (12, 6) and (6, 0) to give
// 6. A zero on one side gives the other side back, which lets GetGCD start from 0.
UInt64 Euclid(UInt64 a, UInt64 b) {
  while (b != 0) {
    UInt64 t = a % b;
    a = b;
    b = t;
  }
  return a;
}

SInt32 Saturate(UInt64 v) { return v > 2147483647u ? 2147483647 : static_cast<SInt32>(v); }

// The values a test gave all count as true, and there was at least one.
bool AllTrue(TokenValue* values, SInt16 count) {
  if (count <= 0 || !values) return false;
  for (SInt16 k = 0; k < count; k++) {
    // A value that is not a string passes without being looked at, so a number 0 here does not
    // fail the test.
    if (values[k].flags != string_tok_info) continue;
    if (IsFalseValue(values[k].result.string)) return false;
  }
  return true;
}

// Reads every value of `ref` for its effects.
void ReadForEffects(EntryRef* ref) {
  SInt16 n = 0;
  TokenValue* values = GetToksWithVersions(ref, &n, nullptr);
  FreeToks(values, n);
}

bool TestPasses(EntryRef* ref) {
  SInt16 n = 0;
  TokenValue* values = GetToksWithVersions(ref, &n, nullptr);
  // The strings belong to the values, so the verdict has to be reached before they are freed.
  bool pass = AllTrue(values, n);
  FreeToks(values, n);
  return pass;
}

// The pointer leads into the list's own storage, so it must not be kept across anything that can
// add to the list.
SpecStruct* SpecAt(SInt16 k) { return static_cast<SpecStruct*>(GetFromList(SpecList, k)); }

// The hidden entry that ties the cache to the script it was made in. The
// cache's entries live in that script's zone: once the current entry table
// no longer holds the marker, they are gone and must never be read.
EntryType* cacheMarker = nullptr;

const char* MarkerName() { return ScriptKeyword(__EVAL_ENTRY_NAME); }

bool CacheBelongsToScript() {
  // Searches the hash chain of the marker's name in the current table for a hidden record that
  // holds the very marker entry. No marker or no table means the cache is not this script's.
  if (!cacheMarker || !EntryTable || tableHashSize <= 0) return false;
  const char* name = MarkerName();
  for (EntryTableRec* rec = EntryTable[Hash(name)]; rec; rec = rec->next) {
    // Only a live record is read; a stale marker address is only compared.
    if (rec->findable || rec->entry != cacheMarker) continue;
    // An equal address alone proves little, as the memory may have been given to another hidden
    // entry since; the name has to match too.
    return rec->entry->name && std::strcmp(rec->entry->name, name) == 0;
  }
  return false;
}

// Marks the current script as the cache's owner; false when it cannot.
bool AdoptScript() {
  EntryRef* marker = MakeHiddenEntry(MarkerName());
  if (!marker) return false;
  // Held for the script's life, so that no purge takes the marker away.
  UntrashRef(marker);
  cacheMarker = marker->entry;
  return true;
}

// The cached entry of `string` not in use, marked in use; -1 when none.
SInt16 FindCachedText(const char* string) {
  // A cache left from another script is dropped before one of its entries can be read; SpecList is
  // then null and the search reports a miss.
  if (SpecList && !CacheBelongsToScript()) FreeEvaluateCache();
  if (!SpecList) return -1;
  for (SInt16 k = static_cast<SInt16>(SpecList->count - 1); k >= 0; k--) {
    SpecStruct* spec = SpecAt(k);
    // An entry in use is passed over, so a text that evaluates itself again gets a second parse
    // instead of sharing the one being read. An entry made in another zone than the current one is
    // not reused either.
    if (spec->inUse || spec->zone != curExpZone) continue;
    if (stricmp_2(spec->string, string) != 0) continue;
    spec->inUse = 1;
    return k;
  }
  return -1;
}

// Parses `string` into a new cached entry, marked in use; -1 on failure.
SInt16 CacheNewText(const char* string) {
  if (!SpecList) {
    // The marker has to exist before the list does: FindCachedText throws away a list whose marker
    // it cannot find.
    if (!AdoptScript()) return -1;
    SpecList = InitZYMList(static_cast<SInt16>(sizeof(SpecStruct)), static_cast<SInt16>(structure + LIST_FLOATING),
                           20);
    if (!SpecList) return -1;
  }
  size_t len = std::strlen(string);
  // The text kept as the key lives outside the script's zone, so that
  // forgetting the cache never touches a closed zone.
  auto* key = reinterpret_cast<char*>(Malloc(static_cast<SInt32>(len + 1)));
  // The parser gets its own copy in the current zone, apart from the key that later lookups
  // compare with.
  auto* parsed = reinterpret_cast<char*>(ExpMalloc(static_cast<SInt32>(len + 1)));
  if (!key || !parsed) {
    if (key) Free(key);
    if (parsed) ExpFree(parsed);
    return -1;
  }
  std::memcpy(key, string, len + 1);
  std::memcpy(parsed, string, len + 1);
  EntryType* entry = EntryAlloc(ScriptKeyword(__EVAL_ENTRY_NAME));
  if (!entry || MakeEntry(entry, parsed, -1, 0) == nullptr) {
    if (entry) FreeEntry(entry, 1);
    ExpFree(parsed);
    Free(key);
    return -1;
  }
  SpecStruct spec{entry, key, 1, curExpZone};
  SInt16 at = AddToZYMList(SpecList, &spec, 0);
  if (at < 0) {
    Free(key);
    return -1;
  }
  return at;
}

}  // namespace

// Cuts the fraction off towards zero, so -2.7 gives -2. NaN gives 0, and values beyond 2^62,
// infinities included, are clamped first, because converting an out-of-range floating value to an
// integer is undefined.
SInt64 TruncateValue(float value) {
  constexpr double kLimit = 4611686018427387904.0;
  double v = value;
  if (std::isnan(v)) return 0;
  if (v > kLimit) v = kLimit;
  if (v < -kLimit) v = -kLimit;
  return static_cast<SInt64>(v);
}

// Reads one operand value, counted from 0, into theRec. With `num` 1 and two simple operands, the
// first is skipped and lowers `num` to 0, then the second is read. Returns 0 when there is no such
// value.
SInt16 GetSingleParam(UnaryOpType* unaries, SInt16 num, GrabRec* theRec) {
  if (!unaries) return 0;
  struct AllFlag {
    // The destructor restores the caller's flag on every way out, a thrown cancel included. It is
    // cleared meanwhile because one value is wanted, not a pushed list.
    UInt8 saved = ssf->getAllFlag;
    ~AllFlag() { ssf->getAllFlag = saved; }
  } all;
  ssf->getAllFlag = 0;
  SInt16 result = 0;
  for (SInt16 k = 0; unaries[k].onlyType != 0; k++) {
    // A simple operand counts as exactly one value and can be skipped unread. Other operands may
    // give several or none, so FromTokenTypes gets `num` by address and counts them itself.
    if (num != 0 && IsSimpleType(unaries[k].onlyType)) {
      num--;
      continue;
    }
    result = FromTokenTypes(unaries[k].only, unaries[k].onlyType, &num, theRec, -1);
    if (result || ConfigErr != 0) break;
  }
  return result;
}

// Operand 0 is the condition, 1 the value when true, 2 the value when false. The branch not chosen
// is not asked for. A missing true value is reported, while a missing false value just gives no
// result.
SInt16 DoIf(UnaryOpType* unaries, GrabRec* theRec) {
  bool truth;
  {
    // The condition goes into a record of its own, leaving theRec's result fields for the chosen
    // branch. The text buffer is shared, so `truth` must be settled before the branch is read and
    // can overwrite it.
    GrabRec scratch{};
    scratch.infbuf = theRec->infbuf;
    scratch.from = theRec->from;
    struct ScratchAddress {
      GrabRec* rec;
      ~ScratchAddress() {
        if (rec->address) TokAddrFree(rec->address);
      }
    } address{&scratch};
    SavedFlags flags;
    *ssf = SaveStateFlags{};
    gf.directReferenceFound = 0;
    if (!GetSingleParam(unaries, 0, &scratch)) {
      ReportEntryError(__cfs_EIC, theRec->from, 7);
      return 0;
    }
    truth = !IsFalseValue(scratch.result);
  }
  SInt16 result = GetSingleParam(unaries, truth ? 1 : 2, theRec);
  if (!result && truth) ReportEntryError(__cfs_ERIT, theRec->from, 7);
  return result;
}

// Works like a for loop over three references: start is read once, then loop is read as long as
// test passes. The test comes first, so loop may not run at all. There is no limit on the rounds;
// the script's own test has to end them.
void DoIteration(TokenValue* refs, SInt16 refCount, GrabRec* theRec) {
  bool allRefs = refs && refCount == 3;
  for (SInt16 k = 0; allRefs && k < 3; k++) allRefs = refs[k].flags == reference_tok_info;
  if (!allRefs) {
    ReportEntryError(__cfs_IPM, theRec->from, 7);
    return;
  }
  EntryRef* start = refs[0].result.ref;
  EntryRef* test = refs[1].result.ref;
  EntryRef* loop = refs[2].result.ref;
  SavedFlags flags;
  *ssf = SaveStateFlags{};
  ReadForEffects(start);
  while (TestPasses(test)) ReadForEffects(loop);
}

SInt16 DoEval(char* string, SInt16* which, GrabRec* theRec) {
  if (!string) return 0;
  SInt16 at = FindCachedText(string);
  if (at < 0) at = CacheNewText(string);
  if (at < 0) return 0;
  // The entry pointer is taken out now because evaluating may call DoEval again and grow the list,
  // which would leave a SpecStruct pointer stale.
  EntryType* entry = SpecAt(at)->entry;
  // Given back on every way out; the list may move meanwhile.
  struct InUse {
    SInt16 at;
    ~InUse() {
      // The evaluation may have freed the cache, so the index is checked before the slot is
      // touched.
      if (SpecList && at < SpecList->count) SpecAt(at)->inUse = 0;
    }
  } inUse{at};
  EntryRef* ref = MakeEntryRef(entry, kSelfRef, nullptr, REG_REFERENCE);
  return ref ? GrabTok(ref, which, theRec) : 0;
}

// Frees the keys and the list but not the parsed entries: they belong to the script's zone, which
// may already be closed.
void FreeEvaluateCache() {
  cacheMarker = nullptr;
  if (!SpecList) return;
  for (SInt16 k = 0; k < SpecList->count; k++) Free(SpecAt(k)->string);
  KillList(SpecList);
  SpecList = nullptr;
}

// Both ends are included and the range may run down: 3 to 1 gives 3, 2, 1. With `*which` 1, the
// range 5 to 8 skips 5 and returns 6. A range too short lowers `*which` by its length and returns
// 0, so the caller can go on counting in what follows.
SInt16 DoDotDot(SInt32 start, SInt32 end, SInt16* which, GrabRec* theRec) {
  SInt32 step = start < end ? 1 : -1;
  for (SInt32 v = start;; v += step) {
    if (*which == 0) {
      if (ssf->getNumber) {
        theRec->number = static_cast<float>(v);
      } else {
        char text[16];
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(v));
        infstrcpy(theRec->infbuf, text);
        theRec->result = inftext(theRec->infbuf);
        theRec->isLit = 0;
      }
      // A return of 1 means theRec holds the one value asked for. When all are wanted, the values
      // are pushed as they come and the final return is 0.
      if (!ssf->getAllFlag) return 1;
      PushOneResult(theRec, nullptr, theRec->info ? theRec->info->refs : nullptr);
    } else {
      (*which)--;
    }
    // Leaving before the step keeps `v` from overflowing when `end` is the largest or smallest
    // 32-bit number.
    if (v == end) break;
  }
  return 0;
}

SInt16 DupTok(SInt32 count, TokenValue* info, GrabRec* theRec, SInt16* which) {
  if (count < 0) {
    ReportEntryError(__cfs_NDC, theRec->from, 7);
    return 0;
  }
  // The cap also keeps `count` within 16 bits, the width of `*which`.
  if (count > kMaxRepeat) {
    ReportEntryError(__cfs_DCTB, theRec->from, 7);
    return 0;
  }
  if (count == 0 || !info) return 0;
  bool refsWanted = (ssf->specFlag & kSpecReference) != 0;
  bool refsAccepted = (ssf->specFlag & (kSpecReference | kSpecReferenceOrText)) != 0;
  if (refsWanted && info->flags == number_tok_info) return 0;
  if (!refsAccepted && info->flags == reference_tok_info) return 0;
  // With 3 copies and `*which` 5, this value is passed over and 2 is left to count. With `*which`
  // 1, two copies remain to be delivered.
  if (*which >= count) {
    *which = static_cast<SInt16>(*which - count);
    return 0;
  }
  SInt32 copies = count - *which;
  *which = 0;
  InheritRec* before = theRec->info ? theRec->info->refs : nullptr;
  if (!TokenValueToGrabRec(info, nullptr, theRec, 1, nullptr)) return 0;
  // The record now holds its own share of the merged chain.
  if (!ssf->getAllFlag) return 1;
  InheritRec* after = theRec->info ? theRec->info->refs : nullptr;
  UInt8 found = gf.directReferenceFound;
  for (SInt32 k = 0; k < copies; k++) {
    // The flag goes back to what the conversion left, so that each copy is pushed under the same
    // condition as the first.
    gf.directReferenceFound = found;
    // For three copies the pushes get `after`, `after`, `before`: the merged chain while another
    // copy follows, and the chain from before the repeat with the last one.
    if (!PushOneResult(theRec, nullptr, k + 1 < copies ? after : before)) return 0;
  }
  return 0;
}

// Looks up the attribute named by the second value through the inheritance chain of the first. The
// answer is handed over as a direct reference, not as text. The caller must supply two values.
SInt16 DoInherited(TokenValue* vals) {
  if (!vals || vals[1].flags == reference_tok_info) return 0;
  char number[64];
  const char* name;
  if (vals[1].flags == number_tok_info) {
    // A numeric name is spelled with six decimals, so 2 looks for "2.000000".
    std::snprintf(number, sizeof number, "%f", static_cast<double>(vals[1].result.number));
    name = number;
  } else {
    name = vals[1].result.string;
  }
  if (!name) return 0;
  EntryRef* attrib = LocateAttribFromInherit(vals[0].info.refs, name);
  if (!attrib) return 0;
  gf.directReference = attrib;
  gf.directReferenceFound = 1;
  return 1;
}

SInt32 GetGCD(TokenValue* numberValues, SInt16 count) {
  if (!numberValues || count <= 0) return 1;
  // Starting from 0 makes the first value the running divisor. Fractions are cut first, so 12.9
  // and 18 give 6. All zeros give 0, while an empty list gives 1.
  UInt64 g = 0;
  for (SInt16 k = 0; k < count; k++) g = Euclid(g, Magnitude(TruncateValue(GetFloatFromValues(numberValues, k))));
  return Saturate(g);
}

SInt32 GetLCM(TokenValue* numberValues, SInt16 count) {
  if (!numberValues || count <= 0) return 1;
  UInt64 l = 1;
  for (SInt16 k = 0; k < count; k++) {
    UInt64 v = Magnitude(TruncateValue(GetFloatFromValues(numberValues, k)));
    if (v == 0) return 0;
    UInt64 g = Euclid(l, v);
    // Dividing before multiplying keeps the product small: for 4 and 6 the divisor is 2, the
    // factor 3 and the result 12. `g` cannot be 0, since `l` and `v` are both at least 1 here.
    UInt64 factor = v / g;
    // Beyond the 32-bit result the value only saturates.
    if (l > 2147483647u / factor) return 2147483647;
    l *= factor;
  }
  return Saturate(l);
}

void DoDateTime(SInt16 op, SInt16 format, infstr inf) {
  char text[256];
  if (format == -1) {
    UInt32 secs = 0;
    GetDateTime(&secs);
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(static_cast<SInt32>(secs)));
    infstrcpy(inf, text);
    return;
  }
  DateTimeRec d;
  GetTime(&d);
  if (op == tTime) {
    if (format == 1) {
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", d.hour, d.minute, d.second);
    } else if (format == 2) {
      std::snprintf(text, sizeof text, "%02d:%02d", d.hour, d.minute);
    } else {
      // Hours 0 and 12 both show as 12, and 13:05 becomes " 1:05 PM", padded to two places.
      int h = d.hour % 12;
      if (h == 0) h = 12;
      std::snprintf(text, sizeof text, "%2d:%02d %cM", h, d.minute, d.hour > 11 ? 'P' : 'A');
    }
  } else {
    const char* month = "";
    // A month outside 1 to 12 leaves the name empty instead of indexing past the table.
    if (d.month >= 1 && d.month <= 12) month = months && months[d.month - 1] ? months[d.month - 1] : kDefaultMonths[d.month - 1];
    if (format == 1) {
      std::snprintf(text, sizeof text, "%s %d, %d", month, d.day, d.year);
    } else if (format == 2) {
      char abbrev[4];
      // Works on a copy because strupr changes its text in place and `month` may point at the
      // built-in constants. Three letters and the final null fill `abbrev`; the 5th of March 2024
      // becomes "05MAR24".
      std::snprintf(abbrev, sizeof abbrev, "%.3s", month);
      strupr(abbrev);
      std::snprintf(text, sizeof text, "%02d%s%02d", d.day, abbrev, d.year % 100);
    } else {
      std::snprintf(text, sizeof text, "%02d/%02d/%02d", d.month, d.day, d.year % 100);
    }
  }
  infstrcpy(inf, text);
}

// Does nothing once a list is loaded. After a missing or short list `months` stays null, so a
// later call tries again.
void LoadConfigSegments() {
  if (months) return;
  short count = 0;
  months = CountLoadStringConstantList("Months", 0, &count);
  // A short list would be read past its end: the built-in names serve.
  if (months && count < 12) {
    FreeStringConstantList(months);
    months = nullptr;
  }
}
