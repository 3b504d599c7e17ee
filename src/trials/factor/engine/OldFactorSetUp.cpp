// The old engine's set-up: factor sets read from "Factors" (or a
// condition's "FactorTable"), their Latin partitions, sets shared between
// readings of one condition, the sets nested inside factor levels, and the
// crossing of table factors.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/ErrorRecovery.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "script/lists/ListAccess.h"
#include "script/model/ListInfo.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "trials/factor/module/FactorBuilder.h"
#include "trials/factor/design/FactorLevels.h"
#include "trials/factor/module/FactorScript.h"
#include "trials/factor/module/FactorStrings.h"
#include "trials/factor/engine/OldFactorEngine.h"

namespace factor {

// tempFactorList gathers the records of the set-up now running. It is one list shared by every
// nesting level, so OldSetUpFactors copies it into an array and empties it before nested sets are
// looked for.
ZYMList tempFactorList = nullptr;
// Holds made sets together with the scope they were made in, so that a later reading in the same
// scope can find them. Its compare function is set anew by LoadScopeFactorSet before each search.
ZYMList scopeds = nullptr;

namespace {

// Nested sets deeper than this are a script error: a level whose factors
// lead back to itself would otherwise be set up for ever.
constexpr int kMaxNestedDepth = 32;
// Counts the OldSetUpFactors calls that are now in their nested step. Zero means that the call is
// the outermost one.
int nestedDepth = 0;
// Set by the report, so that the branches of a runaway nesting stop at
// once instead of each reaching the limit again.
bool nestedTooDeep = false;

// Raises the depth for as long as the object lives. Copying is deleted because a copy would lower
// the counter a second time when destroyed.
struct DepthStep {
  DepthStep() { ++nestedDepth; }
  ~DepthStep() { --nestedDepth; }
  DepthStep(const DepthStep&) = delete;
  DepthStep& operator=(const DepthStep&) = delete;
};

// The values of `attr` as texts; none for no attribute.
std::vector<std::string> Texts(EntryRef* attr) {
  std::vector<std::string> out;
  if (!attr) return out;
  SInt16 n = 0;
  TokenValue* values = GetToksWithVersions(attr, &n, nullptr);
  if (!values) return out;
  for (SInt16 i = 0; i < n; ++i) {
    const TokenValue& v = values[i];
    if (v.flags == number_tok_info) {
      char text[32];
      // With %g a number 2 becomes "2" and 0.5 becomes "0.5", but six significant digits are the
      // limit: 1234567 becomes "1.23457e+06".
      std::snprintf(text, sizeof text, "%g", static_cast<double>(v.result.number));
      out.emplace_back(text);
    } else {
      out.emplace_back(v.flags == string_tok_info && v.result.string ? v.result.string : "");
    }
  }
  // The texts were copied into strings above, so the token array can go.
  FreeToks(values, n);
  return out;
}

// A position outside the list gives null, which the callers take as "not given" and answer with a
// default. The pointer belongs to the vector and lasts as long as that is unchanged.
const char* At(const std::vector<std::string>& texts, SInt32 i) {
  return i >= 0 && i < static_cast<SInt32>(texts.size()) ? texts[static_cast<size_t>(i)].c_str() : nullptr;
}

// Only the start of the word is compared. A missing or unknown type falls back to STD_ACCESS.
SInt16 SetType(const char* token) {
  if (!token) return STD_ACCESS;
  if (BeginsWith(token, "Bet")) return FIX_ACCESS;
  if (BeginsWith(token, "Lat")) return LAT_SQUARES;
  if (BeginsWith(token, "Stat")) return NO_ACCESS;
  if (BeginsWith(token, "List")) return LIST_ACCESS;
  // Must be tested before "Use", which would match "UseReset" as well.
  if (BeginsWith(token, "UseReset")) return USE_RESET_ACCESS;
  if (BeginsWith(token, "Use")) return USE_ACCESS;
  return STD_ACCESS;
}

// The fixed cell or Latin start of a set, from 1.
SInt16 SetIndex(const char* token) {
  // Takes a number as text, or "DEFAULT" for the first value of the SubjectNumber entry. A missing
  // entry and an unreadable number both give 1.
  std::string text = token ? token : "";
  if (SameText(token, "DEFAULT")) {
    char name[] = "SubjectNumber";
    const char* subject = nullptr;
    {
      QuietReads quiet;
      EntryRef* entry = LocateEntry(name);
      subject = entry ? Token(entry, 0) : nullptr;
    }
    // The callers subtract 1 from the result, so the fallback "1" selects the first cell.
    text = subject ? subject : "1";
  }
  SInt16 index = 1;
  if (!ReadShort(text.c_str(), &index)) index = 1;
  return index;
}

// A factor's name: its levels attribute's, or the owning entry's when the
// attribute is the factor entry's "Levels".
const char* FactorNameOf(EntryRef* levels) {
  // Returns "" rather than null for an incomplete reference, so the result can go straight to the
  // comparison in SetUpLatinSets. For attribute "Levels" of an entry "Color" the name is "Color";
  // for a table attribute "Color" it is that attribute's own name.
  if (!levels || !levels->entry || !levels->entry->name) return "";
  EntryType* attr = levels->entry;
  if (SameText(attr->name, "Levels") && attr->owner && attr->owner->name) return attr->owner->name;
  return attr->name;
}

// Reads "IsList" from the entry that owns the levels attribute, not from the attribute itself. A
// reference without an owner is not a list factor.
bool IsListFactor(EntryRef* levels) {
  EntryRef* owner = GetOwnerForReference(levels);
  if (!owner) return false;
  QuietReads quiet;
  return !IsFalseToken(Token(Attrib(owner, "IsList"), 0));
}

template <typename T>
T* ZoneArray(SInt16 count) {
  // Room for at least one element is asked for, so a count of 0 still gives a usable pointer and
  // null means that the allocation failed. The block is cleared because the caller may leave
  // elements unset.
  auto* block = reinterpret_cast<T*>(IMSMalloc(static_cast<SInt32>(sizeof(T)) * (count > 0 ? count : 1)));
  if (block) std::memset(static_cast<void*>(block), 0, sizeof(T) * static_cast<size_t>(count > 0 ? count : 1));
  return block;
}

// The factor arrays of a record whose crossing was just made.
void MakeFactorArrays(Factorization* rec) {
  // Needs factCount and factEntries to be filled in already. The arrays run parallel to
  // factEntries: index f means the same factor in each of them.
  const SInt16 n = rec->factCount;
  rec->factorNames = InitZYMList(0, Cstring, n > 0 ? n : 1);
  rec->currentLevels = ZoneArray<SInt16>(n);
  rec->factorsUsed = ZoneArray<char>(n);
  rec->factorLists = ZoneArray<char>(n);
  for (SInt16 f = 0; f < n; ++f) {
    if (rec->factorNames) AddToZYMList(rec->factorNames, FactorNameOf(rec->factEntries[f]), 0);
    // Levels count from 1 here, and readers subtract 1 to get a position. The cleared value 0
    // would lead to position -1.
    if (rec->currentLevels) rec->currentLevels[f] = 1;
    if (rec->factorLists) rec->factorLists[f] = IsListFactor(rec->factEntries[f]) ? 1 : 0;
  }
}

// The records one set-up collected (and the one it is making), given back
// when a cancel cuts the set-up short.
struct Collecting {
  // The record being made, which is not in tempFactorList yet. It is reset to empty once the list
  // has taken it over, so no record is reachable from both places.
  Factorization pending;
};

// Also called directly when a set-up fails, not just on a cancel. It frees the pending record
// first, then the records in the list.
void FreeCollected(LogicalAddress info) {
  auto* collecting = static_cast<Collecting*>(info);
  // free_stuff is set just before the crossing is made, so an empty pending record is passed over
  // here.
  if (collecting->pending.free_stuff) OldFreeRecordContents(&collecting->pending);
  if (!tempFactorList) return;
  for (SInt16 i = 0; i < tempFactorList->count; ++i)
    OldFreeRecordContents(static_cast<Factorization*>(GetFromList(tempFactorList, i)));
  // Emptying the list keeps a later call from freeing the same records again.
  ZeroList(tempFactorList);
}

// Takes over from FreeCollected once the records have moved from the list into their array. The
// pair lives in OldSetUpFactors, so the procedure must be popped before that returns.
void FreeArrayOnCancel(LogicalAddress info) {
  auto* run = static_cast<std::pair<Factorization*, SInt16>*>(info);
  OldFreeFactorInfo(run->first, run->second);
}

void ReportSetsBelowOne(const char* token, EntryRef* attr) {
  char text[600];
  std::snprintf(text, sizeof text, FactorText(fs_SETS_BELOW_ONE, "The \"Sets\" value \"%s\" is below 1 (in %s)."),
                token, ExtendedNameOf(attr));
  FactorError(text);
}

void ReportNestedTooDeep(EntryRef* entry) {
  char text[600];
  std::snprintf(text, sizeof text,
                FactorText(fs_NESTED_TOO_DEEP, "Factor sets are nested more than %d levels deep (in %s)."),
                kMaxNestedDepth, ExtendedNameOf(entry));
  FactorError(text);
}

}  // namespace

// Makes just the lists that do not exist yet, so a repeated call keeps their contents.
// OldSetUpFactors returns null until tempFactorList exists.
void InitializeOldFactorStuff() {
  if (!scopeds) scopeds = InitZYMList(sizeof(ScopedSet), structure, 4);
  if (!tempFactorList) tempFactorList = InitZYMList(sizeof(Factorization), structure, 4);
}

// Leaves scopeds alone; DestroyStorage in the builder module kills that list itself.
void DeinitializeOldFactorStuff() {
  if (tempFactorList) KillList(tempFactorList);
  tempFactorList = nullptr;
}

// Cuts the names in the attribute into sets, makes one record per set and returns them as an array
// with its length in count. Null with count 0 means no sets: no attribute, no names, everything
// omitted, or an error. The `nested` callback then looks at the levels of the finished records and
// may call back into this function.
Factorization* OldSetUpFactors(EntryRef* entry, SInt16* count, const char* name, CrossingMaker maker,
                               NestedCheck nested, Scope* scope) {
  *count = 0;
  if (!name) name = "Factors";
  if (!maker) maker = IndexedCreateCrossing;
  if (!nested) nested = CheckEmbeddedFactors;
  EntryRef* attr = Attrib(entry, name);
  if (!attr || !tempFactorList) return nullptr;
  // A new outermost call starts with the flag clear. Inside a nesting the flag stays, so remaining
  // branches return at the next line without another report.
  if (nestedDepth == 0) nestedTooDeep = false;
  if (nestedTooDeep) return nullptr;
  // The attribute was looked up first, so a level at this depth without factors of its own is no
  // error. Depths 0 to 31 are set up, and a set found at depth 32 is reported.
  if (nestedDepth >= kMaxNestedDepth) {
    nestedTooDeep = true;
    ReportNestedTooDeep(entry);
    return nullptr;
  }

  // Drops records left from an earlier call. Callers further up a nesting have already copied
  // theirs out, so nothing of theirs is lost.
  ZeroList(tempFactorList);
  std::vector<std::string> sets, types, accessTypes, indices, setNames, setScopes, baseWeights;
  {
    QuietReads quiet;
    sets = Texts(Attrib(attr, "Sets"));
    types = Texts(Attrib(attr, "Types"));
    accessTypes = Texts(Attrib(attr, "AccessTypes"));
    indices = Texts(Attrib(attr, "Indices"));
    setNames = Texts(Attrib(attr, "SetNames"));
    setScopes = Texts(Attrib(attr, "SetScopes"));
    baseWeights = Texts(Attrib(attr, "BaseCellWeights"));
  }
  // Counts the names in the attribute, while `sets` holds the sizes that divide them up.
  const SInt32 total = TokenCount(attr);

  Collecting collecting{};
  PushCancelProc(FreeCollected, &collecting);
  bool failed = false;
  // Here i numbers the sets and start is the first name of the current set. With five names and
  // "Sets" holding just 2, set 0 takes names 0 and 1; set 1 has no size given and takes the
  // remaining three.
  for (SInt32 i = 0, start = 0; start < total; ++i) {
    // Without a readable size the set takes all names that are left, which also makes it the last
    // one.
    SInt32 size = total - start;
    SInt16 given = 0;
    if (ReadShort(At(sets, i), &given)) {
      // A size below 1 would never reach the end, or walk back.
      if (given < 1) {
        ReportSetsBelowOne(At(sets, i), attr);
        failed = true;
        break;
      }
      size = given;
    }
    // An omitted set uses up its names and its number but leaves no record. Types, Indices and
    // SetNames therefore stay in step, while count may be lower than the number of sets written in
    // the script.
    if (BeginsWith(At(types, i), "Omit")) {
      start += size;
      continue;
    }

    Factorization& rec = collecting.pending;
    rec = Factorization{};
    if (const char* setName = At(setNames, i)) {
      char cut[kSetNameChars + 1];
      nstrcpy(cut, setName, sizeof cut);
      // The underscore joins the set name to a suffix: set "Color" is stored as "Color_", and
      // SetUpLatinSets then looks for "Color_LatinSets".
      std::snprintf(rec.setName, sizeof rec.setName, "%s_", cut);
    } else {
      // Unnamed sets are numbered from 1 by their place in the script, omitted ones counted. If
      // the second is omitted, the third is still "3_".
      std::snprintf(rec.setName, sizeof rec.setName, "%hd_", static_cast<SInt16>(i + 1));
    }

    bool publish = false;
    const char* scopeText = At(setScopes, i);
    // A scope beginning with "T" is left out of sharing, as is a call without a scope, which is
    // how nested sets are read.
    if (scope && scopeText && !BeginsWith(scopeText, "T")) {
      ScopedSet shared{};
      shared.scope = *scope;
      std::memcpy(shared.factorize.setName, rec.setName, sizeof rec.setName);
      if (LoadScopeFactorSet(&shared, scopeText)) {
        rec = shared.factorize;
        // The copy points to the same crossing and arrays as the stored record. Clearing
        // free_stuff marks it as borrowed, so that ownership stays with the record that was made
        // first.
        rec.free_stuff = 0;
        AddToZYMList(tempFactorList, &rec, 0);
        rec = Factorization{};
        start += size;
        continue;
      }
      // No set is stored for this scope yet, so the one made below is added to scopeds.
      publish = true;
    }

    rec.access = SetType(At(types, i));
    EntryRef** refs = nullptr;
    SInt16 made = 0;
    // Set before the maker runs, so that a cancel inside it still has FreeCollected look at this
    // record.
    rec.free_stuff = 1;
    // The maker gets the place of the set in the attribute as a start and a length. The length is
    // capped at 32767, the largest SInt16, because a plain cast of a bigger value would change it.
    void* crossing = maker(attr, &refs, &made, "Levels", static_cast<SInt16>(start),
                           static_cast<SInt16>(size > 32767 ? 32767 : size));
    // If no crossing was made, the record is still added, with no factors and a factCount of 0, so
    // it keeps its place among the sets.
    if (crossing) {
      rec.factors = static_cast<CrossType*>(crossing);
      rec.factEntries = refs;
      rec.factCount = made;
      const SInt16 index = SetIndex(At(indices, i));
      switch (rec.access) {
        case NO_ACCESS:
          // Stays on the first crossing whatever "Indices" says.
          SetCrossing(crossing, 0);
          break;
        case FIX_ACCESS:
          // "Indices" counts from 1 and crossings from 0, so an index of 3 selects crossing 2.
          SetCrossing(crossing, static_cast<SInt16>(index - 1));
          break;
        case LAT_SQUARES:
          ModifyCrossing(crossing, crossing_SET_DIAGONAL, index - 1);
          // The returned map stays null when the set names no Latin partitions.
          rec.map = SetUpLatinSets(rec.factors, refs, made, attr, rec.setName);
          break;
        case LIST_ACCESS:
          SelectNewCrossing(crossing);
          break;
        default:
          break;
      }
      const char* access = At(accessTypes, i);
      ModifyCrossing(crossing, crossing_SET_CROSS_ACCESS, reinterpret_cast<intptr_t>(access ? access : "Factor"));
      SInt16 weight = 0;
      // The base weight is changed only when a readable number is given for this set.
      if (ReadShort(At(baseWeights, i), &weight)) ModifyCrossing(crossing, crossing_SET_BASE_WEIGHT, weight);
      // Comes last because it reads factCount and factEntries from the record.
      MakeFactorArrays(&rec);
    }
    AddToZYMList(tempFactorList, &rec, 0);
    if (publish && scopeds) {
      // Stored after the record is complete, since a later reading copies the record as it stands
      // here.
      ScopedSet shared{*scope, rec};
      AddToZYMList(scopeds, &shared, 0);
    }
    // The list now holds the record. Without this reset a cancel during the next round would free
    // its contents twice.
    rec = Factorization{};
    start += size;
  }
  PopCancelProc();

  const SInt16 n = tempFactorList->count;
  // The cancel procedure is already popped, so the collected records are given back by hand. One
  // bad "Sets" value discards the good sets before it too.
  if (failed || n == 0) {
    FreeCollected(&collecting);
    return nullptr;
  }
  auto* array = reinterpret_cast<Factorization*>(IMSMalloc(static_cast<SInt32>(sizeof(Factorization)) * n));
  if (!array) {
    FreeCollected(&collecting);
    return nullptr;
  }
  // Copies the structures, not what they point to, so the array now owns the contents. The list is
  // then emptied without freeing them.
  for (SInt16 i = 0; i < n; ++i) array[i] = *static_cast<Factorization*>(GetFromList(tempFactorList, i));
  ZeroList(tempFactorList);
  *count = n;

  std::pair<Factorization*, SInt16> run{array, n};
  // Nested set-ups can be cancelled as well, and by now the records are reachable only through
  // this array.
  PushCancelProc(FreeArrayOnCancel, &run);
  {
    // The depth is raised just around the nested step, so sets read one after another at the same
    // level do not add up.
    DepthStep step;
    nested(array, n);
  }
  PopCancelProc();
  return array;
}

// A CrossingMaker for factor tables: the attribute's values are factor names, and each name leads
// to an attribute that lists the levels. The unnamed text parameter is ignored. On success refs
// and count come from the crossing itself, so refs is not a separate array to free.
void* IndexedCreateTableCrossing(EntryRef* attribute, EntryRef*** refs, SInt16* count, const char*, SInt16 start,
                                 SInt16 size) {
  *count = 0;
  const std::vector<std::string> names = Texts(attribute);
  if (names.empty() || start < 0) return nullptr;
  std::vector<std::string> kinds;
  {
    QuietReads quiet;
    kinds = Texts(Attrib(attribute, "FactTypes"));
  }
  const SInt32 available = static_cast<SInt32>(names.size()) - start;
  // Cuts the set off at the end of the names: with 4 names, start 2 and size 5, last is 4. A start
  // past the end gives a last below start, so the loop does not run and the result is null.
  const SInt32 last = start + (size < available ? size : available);
  std::vector<TokenValue> levels;
  {
    QuietReads quiet;
    for (SInt32 p = start; p < last; ++p) {
      EntryRef* found = nullptr;
      // "FactTypes" is indexed by the name's place in the whole attribute, not within the set. An
      // "Ext" factor takes its levels from the "Levels" of an entry of that name; others are
      // attributes of the table itself.
      if (BeginsWith(At(kinds, p), "Ext")) {
        std::string name = names[static_cast<size_t>(p)];
        found = Attrib(LocateEntry(name.data()), "Levels");
      } else {
        found = Attrib(attribute, names[static_cast<size_t>(p)].c_str());
      }
      // A name without levels is passed over, so the crossing may have fewer factors than the set
      // has names.
      if (!found) continue;
      TokenValue v{};
      v.flags = reference_tok_info;
      v.result.ref = found;
      levels.push_back(v);
    }
  }
  if (levels.empty()) return nullptr;
  // Each collected attribute is itself the list of its levels.
  g_bSetLeastSize = true;
  // The global switch is on for this one call and is cleared before the result is tested, so a
  // failed crossing does not leave it set.
  CrossType* crossing = MakeListCrossing(nullptr, levels.data(), static_cast<SInt16>(levels.size()), "::", attribute);
  g_bSetLeastSize = false;
  if (!crossing) return nullptr;
  *refs = crossing->refs;
  *count = crossing->count;
  return crossing;
}

// Moves the factors named in "<set>LatinSets" to the front in the order given, with ";" closing a
// partition. The result is an array the caller keeps, where map[m] is the present position of the
// factor that began at m. Null means no partitions, no memory or an unknown name.
SInt16* SetUpLatinSets(CrossType* crossing, EntryRef** refs, SInt16 count, EntryRef* attribute, const char* setName) {
  char name[kSetNameSize + 16];
  std::snprintf(name, sizeof name, "%sLatinSets", setName);
  std::vector<std::string> tokens;
  {
    QuietReads quiet;
    tokens = Texts(Attrib(attribute, name));
  }
  if (tokens.empty() || count <= 0) return nullptr;
  SInt16* map = ZoneArray<SInt16>(count);
  if (!map) return nullptr;
  // Starts with each factor at its own place. For factors A, B, C and the single token "C",
  // positions 0 and 2 are swapped and the map becomes 2, 1, 0.
  for (SInt16 m = 0; m < count; ++m) map[m] = m;

  std::vector<SInt16> partitions;
  // k is the next position to fill and also the number of factors placed; open counts those in the
  // partition not yet closed.
  SInt16 k = 0;
  SInt16 open = 0;
  for (const std::string& token : tokens) {
    if (token == ";") {
      // An empty partition, as from two ";" in a row, is not stored, because a 0 marks the end of
      // the list.
      if (open) partitions.push_back(open);
      open = 0;
      continue;
    }
    SInt16 l = -1;
    for (SInt16 f = 0; f < count && l < 0; ++f)
      if (SameText(FactorNameOf(refs[f]), token.c_str())) l = f;
    if (l < 0) {
      char text[400];
      std::snprintf(text, sizeof text, FactorText(fs_UNKNOWN_LATIN, "Unknown latin square factor: \"%s\"{FACT14}"),
                    token.c_str());
      // Freed before the report, since FactorError offers a cancel and may not come back here.
      IMSFree(map);
      FactorError(text);
      return nullptr;
    }
    // Every factor is placed at most once; a name given again moves nothing.
    if (l < k || k >= count) continue;
    if (l != k) {
      // Both positions travel in one number, k in the upper 16 bits and l in the lower: k 1 and l
      // 2 give 65538.
      ModifyCrossing(crossing, crossing_SWAP_POSITIONS, (SInt32{k} << 16) + l);
      for (SInt16 m = 0; m < count; ++m) {
        if (map[m] == k)
          map[m] = l;
        else if (map[m] == l)
          map[m] = k;
      }
    }
    ++k;
    ++open;
  }
  if (open) partitions.push_back(open);
  // Factors not named form one last partition. With three factors and the single token "C" the
  // segments are 1, 2 and the closing 0.
  if (count - k > 0) partitions.push_back(static_cast<SInt16>(count - k));
  partitions.push_back(0);
  ModifyCrossing(crossing, crossing_DIAGONAL_SEGMENTS, reinterpret_cast<intptr_t>(partitions.data()));
  return map;
}

// Returns 0 for a match, as strcmp does. The three comparers differ in how much of the scope must
// agree: a set of the same name in two blocks of one group differs here but matches in
// SameGroupScope.
SInt16 SameBlockScope(const void* a, const void* b) {
  const auto* one = static_cast<const ScopedSet*>(a);
  const auto* two = static_cast<const ScopedSet*>(b);
  const bool same = SameText(one->factorize.setName, two->factorize.setName) &&
                    ReferenceSameEntry(one->scope.templ, two->scope.templ) &&
                    ReferenceSameEntry(one->scope.group, two->scope.group) &&
                    ReferenceSameEntry(one->scope.block, two->scope.block);
  return same ? 0 : 1;
}

SInt16 SameGroupScope(const void* a, const void* b) {
  const auto* one = static_cast<const ScopedSet*>(a);
  const auto* two = static_cast<const ScopedSet*>(b);
  const bool same = SameText(one->factorize.setName, two->factorize.setName) &&
                    ReferenceSameEntry(one->scope.templ, two->scope.templ) &&
                    ReferenceSameEntry(one->scope.group, two->scope.group);
  return same ? 0 : 1;
}

// The widest scope: group and block are ignored, so the set name and the template decide.
SInt16 SameExpScope(const void* a, const void* b) {
  const auto* one = static_cast<const ScopedSet*>(a);
  const auto* two = static_cast<const ScopedSet*>(b);
  const bool same = SameText(one->factorize.setName, two->factorize.setName) &&
                    ReferenceSameEntry(one->scope.templ, two->scope.templ);
  return same ? 0 : 1;
}

// On entry the scope and the set name in `set` are the search key. On a match, 1 is returned and
// factorize is replaced by a plain copy of the stored record, which still points to the same
// contents; otherwise `set` is unchanged.
SInt16 LoadScopeFactorSet(ScopedSet* set, const char* scopeText) {
  if (!scopeds) return 0;
  switch (scopeText ? scopeText[0] : 0) {
    case 'B':
    case 'b':
      scopeds->compare = SameBlockScope;
      break;
    case 'G':
    case 'g':
      scopeds->compare = SameGroupScope;
      break;
    // A missing text or another first letter means the whole experiment.
    default:
      scopeds->compare = SameExpScope;
      break;
  }
  const SInt16 at = IsInList(scopeds, set);
  if (at < 0) return 0;
  set->factorize = static_cast<ScopedSet*>(GetFromList(scopeds, at))->factorize;
  return 1;
}

// The default NestedCheck, which follows each level reference and reads the "Factors" of that
// entry. Since OldSetUpFactors calls this again for what it finds, the nesting is walked depth
// first.
void CheckEmbeddedFactors(Factorization* recs, SInt16 count) {
  for (SInt16 r = 0; r < count; ++r) {
    Factorization* rec = &recs[r];
    for (SInt16 f = 0; f < rec->factCount; ++f) {
      // The levels of a list factor are not followed as entries, so they bring in no nested sets.
      if (rec->factorLists && rec->factorLists[f]) continue;
      EntryRef* levels = rec->factEntries[f];
      SInt16 n = 0;
      TokenValue* values = nullptr;
      {
        QuietReads quiet;
        values = GetRefsWithVersions(levels, &n, nullptr);
      }
      if (!values) continue;
      for (SInt16 j = 0; j < n; ++j) {
        EntryRef* level = RefValue(values[j]);
        // A value that is no reference is passed over, but j still counts it, so nested sets stay
        // tied to the true level position.
        if (!level) continue;
        SInt16 subCount = 0;
        // The null arguments choose "Factors", the indexed maker and this same check. With a null
        // scope nested sets are not shared.
        Factorization* sub = OldSetUpFactors(level, &subCount, nullptr, nullptr, nullptr, nullptr);
        if (sub) AddNestedFactors(levels, j, sub, subCount);
      }
      FreeToks(values, n);
    }
  }
}

// The table form of CheckEmbeddedFactors. Levels are plain texts here, and a nested set is an
// attribute of the levels attribute that bears the level's name: for level "Red", its "Red"
// attribute. Levels without such an attribute get null and are passed over.
void CheckTableEmbedded(Factorization* recs, SInt16 count) {
  for (SInt16 r = 0; r < count; ++r) {
    Factorization* rec = &recs[r];
    for (SInt16 f = 0; f < rec->factCount; ++f) {
      if (rec->factorLists && rec->factorLists[f]) continue;
      EntryRef* levels = rec->factEntries[f];
      const std::vector<std::string> texts = Texts(levels);
      for (size_t j = 0; j < texts.size(); ++j) {
        SInt16 subCount = 0;
        Factorization* sub = OldSetUpFactors(levels, &subCount, texts[j].c_str(), IndexedCreateTableCrossing,
                                             CheckTableEmbedded, nullptr);
        if (sub) AddNestedFactors(levels, static_cast<SInt16>(j), sub, subCount);
      }
    }
  }
}

}  // namespace factor
