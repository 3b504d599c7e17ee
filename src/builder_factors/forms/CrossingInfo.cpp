// Crossing information of factor lists and factor tables: consistency,
// set arithmetic, codecs and the set-index writer.
#include "builder_factors/forms/CrossingInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLists.h"
#include "builder_factors/forms/FormTokens.h"
#include "builder_factors/factorlist/FactorListWindow.h"
#include "builder_factors/factorlist/LatinSquarePartitions.h"
#include "builder_factors/factorlist/SetIndexDialog.h"
#include "builder_factors/setup/SubjectInfoEntries.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"
#include "script/edit/EditInterface.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

using namespace forms;

// Keeps the lists that describe a factor list's sets in step with its factor tokens. The factors
// are cut, in order, into runs whose lengths stand in "Sets"; parallel lists hold a type, name or
// index at the same set number, while "FactTypes" goes by factor. UpdateCrossingInfo repairs all
// of this, and the routines that resize, find or delete a set call it first, because a position
// means nothing until the counts add up. The rest turns type and access words into codes and back,
// and reads or writes a set's index expression, creating what the expression refers to before
// writing it.
MenuHandle tableAccesMenu = nullptr;
MenuHandle setTypes = nullptr;
// Both hooks may be replaced or set to null; SetCrossingTypeIndex tests them before each call.
void (*gLatinPartitionsHook)(EntryRef* list, short set) = OpenLatinSquareConfigure;
void (*gSetIndexDialogHook)(EntryRef* indices, short which) = DoCrossingTypeIndexDialog;

namespace {

// A set's number is its token position in each of these, so RemoveSetFromLists kills the same
// position throughout. "FactTypes" is left out because it has one token a factor, not one a set.
constexpr const char* kPerSetLists[] = {"Sets", "Types", "SetNames", "Indices", "AccessTypes", "BaseCellWeights",
                                        "SetScopes"};

// Shows the watch cursor for one call.
struct WatchCursor {
  WatchCursor() { SetUpWatchCursor(); }
  ~WatchCursor() { EndWatchCursor(); }
  // A copy would end the watch cursor a second time.
  WatchCursor(const WatchCursor&) = delete;
  WatchCursor& operator=(const WatchCursor&) = delete;
};

// The count a "Sets" token stands for: 1 when it is no number.
short SetCount(const std::string& token) {
  // A negative number comes back as it stands; it is UpdateCrossingInfo that turns such a token
  // into 0.
  short k = 1;
  return ReadShortNumber(token, &k) ? k : 1;
}

bool IsLatinWord(const std::string& word) {
  return stricmp_2(word.c_str(), "Latin") == 0 || stricmp_2(word.c_str(), "LatinBlock") == 0;
}

// A set without a name goes by its number counted from 1, so set 2 is then called "3".
std::string SetNameOf(EntryRef* setNames, short set) {
  if (setNames && set < TokenCount(setNames)) return TokenText(setNames, set);
  return NumberText(set + 1);
}

// The attribute's name hangs on the set's name, so it must be worked out before the set's token
// leaves "SetNames".
std::string LatinName(EntryRef* ref, short set) { return SetNameOf(Sub(ref, "SetNames"), set) + "_LatinSets"; }

char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Names compared ignoring ASCII case, without copies.
struct CaseHash {
  // Folds case before hashing, since names that CaseEqual calls equal must also have equal hashes.
  size_t operator()(std::string_view s) const {
    size_t h = 1469598103934665603ull;
    for (char c : s) h = (h ^ static_cast<unsigned char>(LowerChar(c))) * 1099511628211ull;
    return h;
  }
};
struct CaseEqual {
  bool operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
      if (LowerChar(a[i]) != LowerChar(b[i])) return false;
    return true;
  }
};
using NameSet = std::unordered_set<std::string_view, CaseHash, CaseEqual>;

// What keeps one Latin list in line with the factors of its set: from its
// tokens, the list with the set's missing factors added (`list`) and which
// of them stay (`keep`); false when the list is in line already. A name
// that is no factor of the set goes too, not only one that left F: the
// trials builder stops the run at a partition member from another set.
bool PlanLatinList(const std::vector<std::string>& factors, short offset, short size, std::vector<std::string>* list,
                   std::vector<bool>* keep) {
  const auto from = static_cast<size_t>(offset);
  // A negative size counts as 0 and the end stops at the last factor: offset 4 and size 5 with 7
  // factors give positions 4 to 6. The caller must keep offset within the list, because `to -
  // from` is unsigned and would wrap.
  const size_t to = std::min(factors.size(), from + static_cast<size_t>(std::max<short>(size, 0)));
  // Most sets are a handful of factors, compared in turn; a hash set pays
  // only for a large one.
  constexpr size_t kHashedFrom = 16;
  // Holds views of the strings in `factors`, which must stay unchanged while the set is in use.
  NameSet hashed;
  if (to - from >= kHashedFrom)
    for (size_t f = from; f < to; f++) hashed.insert(factors[f]);
  auto inSet = [&](const std::string& name) {
    if (to - from >= kHashedFrom) return hashed.count(name) > 0;
    for (size_t f = from; f < to; f++)
      if (CaseEqual()(factors[f], name)) return true;
    return false;
  };
  const size_t before = list->size();
  for (size_t f = from; f < to; f++) {
    const std::string& name = factors[f];
    bool listed = false;
    // The search also covers names added by this loop, so a factor that stands twice in the set is
    // added once.
    for (size_t i = 0; i < list->size() && !listed; i++) listed = CaseEqual()((*list)[i], name);
    if (listed) continue;
    // Each missing factor gets a partition of its own. With factors A and B an empty list becomes
    // "; A ; B", and the pass below drops the leading ";" to leave "A ; B".
    list->push_back(";");
    list->push_back(name);
  }
  // One pass: names not in the set go, and a ";" that would close an
  // empty partition goes with them.
  keep->assign(list->size(), false);
  // True once the current partition has a name that stays. In "A ; X ; B" with X outside the set,
  // X goes and so does the ";" after it, leaving "A ; B".
  bool nameSince = false;
  bool allKept = true;
  for (size_t i = 0; i < list->size(); i++) {
    const std::string& t = (*list)[i];
    if (t == ";") {
      (*keep)[i] = nameSince;
      nameSince = false;
    } else {
      (*keep)[i] = inSet(t);
      if ((*keep)[i]) nameSince = true;
    }
    allKept = allKept && (*keep)[i];
  }
  // The length must be tested too: "A" growing to "A ; B" keeps all its tokens and still needs an
  // edit.
  return !allKept || list->size() != before;
}

void UpdateLatinList(EntryRef* latin, const std::vector<std::string>& factors, short offset, short size) {
  std::vector<std::string> list = TokenTexts(latin);
  // Positions below this are tokens already in the script, killed last to first so that the
  // earlier positions stay right. Those from here on exist only in the plan and are appended
  // afterwards. For "A ;" with B missing, the plan is "A ; ; B": the second ";" is never written.
  const size_t before = list.size();
  std::vector<bool> keep;
  if (!PlanLatinList(factors, offset, size, &list, &keep)) return;
  // Token edits, not a rewrite: a rewrite parses the whole entry again.
  for (size_t i = before; i-- > 0;)
    if (!keep[i]) KillToken(latin, static_cast<short>(i));
  for (size_t i = before; i < list.size(); i++)
    if (keep[i]) AppendToken(latin, list[i]);
}

// The own attributes of a list's entry by name (the first of each name),
// read from its parsed record, for the sets whose Latin list needs no
// edit: a search by name per set would go through every attribute before
// it. It answers only for an entry whose search looks at nothing else (no
// carried entry, no '@' attribute); every edit goes through the script's
// calls and drops the map, which is read again when next asked, for the
// first few edits only: after many, reading it again would cost more than
// the searches it saves.
class OwnAttributes {
 public:
  explicit OwnAttributes(EntryRef* ref) : ref_(ref) {}

  // Whether `Find` answers for the entry.
  bool Usable() {
    if (!built_) Build();
    return usable_;
  }
  // The attribute of that name, or null when the entry has none.
  const EntryType* Find(const std::string& name) {
    // Null can mean that the attribute is absent or that the map can't answer; a caller that needs
    // to tell them apart asks Usable.
    if (!Usable()) return nullptr;
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
  }
  // Must follow every edit to the entry, as the map holds bare pointers and name views into the
  // parsed record.
  void Changed() {
    built_ = false;
    edits_++;
  }

 private:
  void Build() {
    // Set before the tests, so that a refusal is remembered too and not worked out again until the
    // next edit.
    built_ = true;
    usable_ = false;
    byName_.clear();
    constexpr int kMostReads = 8;
    // From the eighth edit on the map is no longer built, and the callers go back to searching by
    // name.
    if (edits_ >= kMostReads || AttribHierFlag || !ValidRef(ref_) || !ref_->entry || ref_->b.type != REG_REFERENCE || ref_->b.carried) return;
    EntryType** attribs = ref_->entry->attribs;
    for (SInt16 i = 0; attribs && attribs[i]; i++) {
      const char* name = attribs[i]->name;
      if (!name) continue;
      // Leaves `usable_` false, so whatever was already put in the map is not consulted.
      if (name[0] == '@') return;
      // emplace doesn't replace an entry that is there, which is what lets the first attribute of
      // a name win.
      byName_.emplace(name, attribs[i]);
    }
    usable_ = true;
  }

  EntryRef* ref_;
  bool built_ = false;
  bool usable_ = false;
  int edits_ = 0;
  std::unordered_map<std::string_view, const EntryType*, CaseHash, CaseEqual> byName_;
};

}  // namespace

// Works in an order that matters: fit the counts to the factors, remove surplus sets, write
// "Sets", fill the other lists, and only then match the Latin lists, which need final sizes, types
// and names. Returns the number of sets, or 0 without a list or its "Sets".
short UpdateCrossingInfo(EntryRef* ref, short flags) {
  if (!ref) return 0;
  WatchCursor watch;
  const std::vector<std::string> factors = TokenTexts(ref);
  const short n = static_cast<short>(factors.size());
  EntryRef* sets = SubOrCreate(ref, "Sets");
  if (!sets) return 0;
  const std::vector<std::string> counts = TokenTexts(sets);
  std::vector<std::string> written;
  std::vector<short> sizes, surplus;
  // Factors not yet given to a set. With 7 factors, "3 2" becomes "3 2 2", "3 2 4" becomes "3 2
  // 2", and in "5 4 1" the second set shrinks to 2 and the third is surplus.
  short r = n;
  for (short index = 0; index < static_cast<short>(counts.size()); index++) {
    const std::string& token = counts[static_cast<size_t>(index)];
    short k = 1;
    const bool number = ReadShortNumber(token, &k);
    // A word counts as one factor and a negative count as none; both are
    // rewritten so that every reader sees the same number.
    const bool rewrite = !number || k < 0;
    if (!number) k = 1;
    if (k < 0) k = 0;
    // A count of 0 always fits, so an empty set survives even after the factors have run out.
    if (k <= r) {
      // A good token keeps its own spelling, so that the comparison with the script further down
      // finds no false difference.
      written.push_back(rewrite ? NumberText(k) : token);
      r = static_cast<short>(r - k);
      sizes.push_back(k);
    } else if (r > 0) {
      written.push_back(NumberText(r));
      sizes.push_back(r);
      r = 0;
    } else {
      // These are positions in the old "Sets", in rising order; removing them from the last
      // backwards keeps the others valid.
      surplus.push_back(index);
    }
  }
  // A surplus set leaves every per-set list, so that the later sets keep
  // their own types, names and indices.
  for (auto it = surplus.rbegin(); it != surplus.rend(); ++it) RemoveSetFromLists(ref, *it);
  // Removing surplus sets has already killed tokens in "Sets", so the comparison needs what is
  // there now.
  const std::vector<std::string> left = surplus.empty() ? counts : TokenTexts(sets);
  if (r > 0) {
    // Factors that no count covers form one new set at the end.
    written.push_back(NumberText(r));
    sizes.push_back(r);
  } else if (counts.empty() && (flags & ci_EmptySet)) {
    // Only reached with no factors and no counts at all, when the caller asks for an empty set to
    // start from.
    written.push_back("0");
    sizes.push_back(0);
  }
  if (written != left) {
    // Only the tokens that differ are edited, so that undo stays small.
    size_t same = 0;
    while (same < left.size() && same < written.size() && left[same] == written[same]) same++;
    if (same == left.size()) {
      // What the script has is the beginning of what is wanted, so adding the tail is enough.
      for (size_t i = same; i < written.size(); i++) AppendToken(sets, written[i]);
    } else {
      SetTokenTexts(sets, written);
    }
  }
  const short s = static_cast<short>(sizes.size());

  // Here and below, a flag creates a missing list; without its flag, an absent list stays absent.
  EntryRef* types = (flags & ci_Types) ? SubOrCreate(ref, "Types") : Sub(ref, "Types");
  FillTokens(types, s, "Norm");
  if (EntryRef* names = (flags & ci_SetNames) ? SubOrCreate(ref, "SetNames") : Sub(ref, "SetNames")) {
    // Numbers already used as names are skipped: "1 3" filled up to three sets gives "1 3 4". Two
    // sets with one name would share a single Latin list, since that list is found by set name.
    short next = static_cast<short>(TokenCount(names) + 1);
    while (TokenCount(names) < s) {
      while (FindToken(names, NumberText(next).c_str()) >= 0) next++;
      AppendToken(names, NumberText(next));
    }
  }
  FillTokens((flags & ci_Indices) ? SubOrCreate(ref, "Indices") : Sub(ref, "Indices"), s, "DEFAULT");
  FillTokens((flags & ci_AccessTypes) ? SubOrCreate(ref, "AccessTypes") : Sub(ref, "AccessTypes"), s, "Factor");
  FillTokens((flags & ci_BaseCellWeights) ? SubOrCreate(ref, "BaseCellWeights") : Sub(ref, "BaseCellWeights"), s,
             "1'");
  // Filled to the number of factors, not of sets.
  FillTokens((flags & ci_FactTypes) ? SubOrCreate(ref, "FactTypes") : Sub(ref, "FactTypes"), n, "Normal");

  const std::vector<std::string> typeWords = TokenTexts(types);
  EntryRef* setNames = Sub(ref, "SetNames");
  const std::vector<std::string> names = TokenTexts(setNames);
  short offset = 0;
  OwnAttributes own(ref);
  std::vector<std::string> list;
  std::vector<bool> keep;
  for (short set = 0; set < s; set++) {
    // Builds the same name as LatinName, but from the names already copied, which spares a search
    // for each set.
    const std::string latinName =
        (setNames && set < static_cast<short>(names.size()) ? names[static_cast<size_t>(set)] : NumberText(set + 1)) +
        "_LatinSets";
    const short size = sizes[static_cast<size_t>(set)];
    // A set with no type word, or a list with no "Types", counts as not Latin.
    const bool latinSet = types && set < static_cast<short>(typeWords.size()) &&
                          IsLatinWord(typeWords[static_cast<size_t>(set)]);
    const EntryType* kept = own.Find(latinName);
    if (!latinSet) {
      // When the map can answer and finds nothing, the search by name is skipped; otherwise Sub
      // has to decide.
      if ((!own.Usable() || kept) && Sub(ref, latinName.c_str())) {
        KillAttribType(ref, latinName.c_str());
        own.Changed();
      }
    } else {
      list.clear();
      // PlanLatinList changes `list`, which is only a working copy here; UpdateLatinList reads the
      // tokens afresh if an edit is needed.
      const bool inLine = kept && PlainTokensOf(kept, &list) && !PlanLatinList(factors, offset, size, &list, &keep);
      if (!inLine) {
        if (EntryRef* latin = SubOrCreate(ref, latinName.c_str())) UpdateLatinList(latin, factors, offset, size);
        // Called even if UpdateLatinList changed nothing, because SubOrCreate may have added the
        // attribute.
        own.Changed();
      }
    }
    // Moves on for sets of every type, so that `offset` is the position of the next set's first
    // factor.
    offset = static_cast<short>(offset + size);
  }
  return s;
}

// Returns 1 only when the count fell to nothing and the set was deleted along with its factors;
// the caller must then not delete the factor again.
short ChangeSetCountFor(EntryRef* ref, short itemPos, short direction) {
  // Call this while the list still has its old factors. Once a token has been added or removed,
  // the repair would fit the counts to the new number and the change would then be made on top.
  UpdateCrossingInfo(ref, 0);
  EntryRef* sets = Sub(ref, "Sets");
  if (!sets) return 0;
  const short count = TokenCount(sets);
  short index = 0;
  short rest = itemPos;
  while (rest > 0 && index < count) {
    // With "3 2", position 2 leaves -1 and stays in set 0, while position 3 leaves 0 and moves to
    // set 1. Position 5 runs past the last set, and nothing is changed.
    rest = static_cast<short>(rest - SetCount(TokenText(sets, index)));
    if (rest >= 0) index++;
  }
  if (index >= count) return 0;
  const short now = static_cast<short>(SetCount(TokenText(sets, index)) + direction);
  if (now <= 0) {
    DeleteFactorSet(ref, index, 1);
    return 1;
  }
  SetToken(sets, index, NumberText(now));
  return 0;
}

short DecrementSetFor(EntryRef* ref, short itemPos) { return ChangeSetCountFor(ref, itemPos, -1); }

void DropMissingFactors(EntryRef* ref) {
  if (!ref) return;
  const SInt16 n = CountTokens(ref);
  if (n <= 0) return;
  JoinCurrentStep repair;
  {
    QuietReads quiet(kQuietEntryNotFound);
    // Last first, so that the positions still to look at stay where they are.
    for (SInt16 i = static_cast<SInt16>(n - 1); i >= 0; i--) {
      GetAReferenceWithInfoAndVersions(ref, i, nullptr, nullptr);
      // Only a failed reference marks a factor as missing; after any other error the token stays.
      if (ConfigErr != RefFailed) continue;
      // Cleared so that the next factor is judged by its own reading.
      ConfigErr = 0;
      if (DecrementSetFor(ref, i)) continue;  // the set went, its one factor with it
      // The set lives on with a lower count, but its factor is still in the list, so the token and
      // its "FactTypes" partner go here.
      KillATok(ref, i, 1);
      if (EntryRef* factTypes = Sub(ref, "FactTypes"); factTypes && i < TokenCount(factTypes)) KillToken(factTypes, i);
    }
  }
  // The failures met while testing must not reach the caller as an error.
  ConfigErr = 0;
}
short IncrementSetFor(EntryRef* ref, short itemPos) { return ChangeSetCountFor(ref, itemPos, 1); }

short GetItemSet(EntryRef* ref, short itemPos, char* setName) {
  short index = -1;
  if (itemPos < 0) {
    // A negative position names a set directly: -1 is set 0 and -3 is set 2. It is not checked
    // against the number of sets.
    index = static_cast<short>(-1 - itemPos);
  } else {
    EntryRef* sets = Sub(ref, "Sets");
    const short count = TokenCount(sets);
    short total = 0;
    for (short i = 0; i < count && index < 0; i++) {
      total = static_cast<short>(total + SetCount(TokenText(sets, i)));
      // With "3 2" the running totals are 3 and 5, so position 3 falls in set 1. An empty set
      // doesn't raise the total and is never the answer.
      if (itemPos < total) index = i;
    }
    if (index < 0) return -1;
  }
  if (setName) {
    const std::string name = SetNameOf(Sub(ref, "SetNames"), index);
    // The caller's buffer must hold 64 bytes; it is left untouched when no set is found.
    nstrcpy(setName, name.c_str(), 64);
  }
  return index;
}

short GetSetPosition(EntryRef* ref, char* setName, short* setStart, short* setLength, VersionMarker** vm) {
  UpdateCrossingInfo(ref, ci_SetNames);
  EntryRef* names = Sub(ref, "SetNames");
  EntryRef* sets = Sub(ref, "Sets");
  // The counts are thrown away; the calls are made for `vm`, on the three lists that the answer
  // depends on.
  if (vm) {
    CountTokensWithVersions(names, vm);
    CountTokensWithVersions(sets, vm);
    CountTokensWithVersions(ref, vm);
  }
  const short factors = TokenCount(ref);
  const short setCount = TokenCount(sets);
  short total = 0, length = 0;
  const short n = TokenCount(names);
  for (short i = 0; i < n; i++) {
    // A name beyond the last count is given the factors left over, which is 0 once the counts
    // cover the whole list.
    length = i < setCount ? SetCount(TokenText(sets, i)) : static_cast<short>(factors - total);
    if (setName && stricmp_2(TokenText(names, i).c_str(), setName) == 0) {
      if (setStart) *setStart = total;
      if (setLength) *setLength = length;
      return i;
    }
    total = static_cast<short>(total + length);
  }
  // With no match, or a null name, the start is the end of the last named set and the length is
  // that set's, both 0 when there are no names.
  if (setStart) *setStart = total;
  if (setLength) *setLength = length;
  return -1;
}

void RemoveSetFromLists(EntryRef* ref, short which) {
  // Taken before the loop: once the token is gone from "SetNames", the same position would give
  // the next set's name and the wrong Latin list would be killed.
  const std::string latinName = LatinName(ref, which);
  for (const char* list : kPerSetLists) {
    if (EntryRef* sub = Sub(ref, list)) KillToken(sub, which);
  }
  KillAttribType(ref, latinName.c_str());
}

// Does nothing for a set number out of range, apart from the repair at the start.
void DeleteFactorSet(EntryRef* ref, short which, short setNamesUsed) {
  UpdateCrossingInfo(ref, setNamesUsed ? ci_SetNames : 0);
  EntryRef* sets = Sub(ref, "Sets");
  if (!sets || which < 0 || which >= TokenCount(sets)) return;
  // Start and count must be read before RemoveSetFromLists takes this set's token out of "Sets".
  short start = 0;
  for (short i = 0; i < which; i++) start = static_cast<short>(start + SetCount(TokenText(sets, i)));
  const short count = SetCount(TokenText(sets, which));
  RemoveSetFromLists(ref, which);
  EntryRef* factTypes = Sub(ref, "FactTypes");
  for (short k = 0; k < count; k++) {
    // The later tokens move up after each kill, so the position stays the same: deleting set 1 of
    // "3 2" kills position 3 twice.
    KillToken(ref, start);
    if (factTypes) KillToken(factTypes, start);
  }
}

void SetCrossingType(EntryRef* list, short set, short cross_type) {
  EntryRef* types = SubOrCreate(list, "Types");
  if (!types || set < 0) return;
  // Fills the positions before the set, so that its word lands at its own number: set 2 with one
  // type present first gets a "Norm" at position 1.
  FillTokens(types, set, "Norm");
  char word[32];
  StringFromCrossingType(word, cross_type);
  SetToken(types, set, word);
}

void SetCrossingTypeIndex(EntryRef* list, short which, short type) {
  if (!list || which < 0) return;
  // A Latin set is handled through its partitions, so "Indices" is neither created nor filled
  // here.
  if (type == cross_Latin || type == cross_LatinBlock) {
    if (gLatinPartitionsHook) gLatinPartitionsHook(list, which);
    return;
  }
  EntryRef* indices = SubOrCreate(list, "Indices");
  // Makes sure that token `which` exists before the dialog reads and rewrites it.
  FillTokens(indices, static_cast<short>(which + 1), "DEFAULT");
  if (gSetIndexDialogHook) gSetIndexDialogHook(indices, which);
}

namespace {

// Rewrites "Sets" (and with `withTypes` "Types" and "AccessTypes") from the
// window's per-set arrays.
void RewriteSets(ListWindowData* data, bool withTypes) {
  if (!data || !data->ref) return;
  EntryRef* factors = Sub(data->ref, BuilderString(_str_FACTORS));
  if (!factors) return;
  auto shorts = [](infstr inf) {
    std::vector<short> out;
    if (!inf) return out;
    const auto* p = reinterpret_cast<const short*>(inftext(inf));
    // The length is in bytes, so it is divided to give the number of shorts.
    for (SInt32 i = 0; i < inflength(inf) / static_cast<SInt32>(sizeof(short)); i++) out.push_back(p[i]);
    return out;
  };
  // Copied before the first edit, so that the values written can't shift while the script changes.
  const std::vector<short> counts = shorts(data->sets), kinds = shorts(data->types), access = shorts(data->accesses);
  EntryRef* sets = SubOrCreate(factors, "Sets");
  EntryRef* types = withTypes ? SubOrCreate(factors, "Types") : nullptr;
  EntryRef* accesses = withTypes ? SubOrCreate(factors, "AccessTypes") : nullptr;
  short at = 0;
  for (size_t i = 0; i < counts.size(); i++) {
    // Empty sets are left out and `at` falls behind `i`: counts 3, 0, 2 write tokens 0 and 1, and
    // the third set's type and access go to position 1 as well.
    if (counts[i] == 0) continue;
    SetToken(sets, at, NumberText(counts[i]));
    if (withTypes) {
      char word[64];
      StringFromCrossingType(word, i < kinds.size() ? kinds[i] : static_cast<short>(cross_Norm));
      SetToken(types, at, word);
      TableAcessTypeToString(word, i < access.size() ? access[i] : static_cast<short>(access_Factor));
      SetToken(accesses, at, word);
    }
    at++;
  }
  // Clears the old tokens left over when fewer sets are written than were there.
  KillAllToksAfter(sets, at, 0);
  if (types) KillAllToksAfter(types, at, 0);
  if (accesses) KillAllToksAfter(accesses, at, 0);
}

}  // namespace

void UpdateSetNumbers(ListWindowData* data) { RewriteSets(data, false); }
void UpdateSetTypes(ListWindowData* data) { RewriteSets(data, true); }

namespace {

struct CrossingWord {
  short code;
  const char* word;
};
// Prefixes in reading order: the longer words before the words they begin with.
constexpr CrossingWord kCrossingReadOrder[] = {
    {cross_BetweenBlock, "BetweenBlock"}, {cross_Between, "Between"}, {cross_LatinBlock, "LatinBlock"},
    {cross_Latin, "Latin"},               {cross_NormBlock, "NormBlock"}, {cross_Static, "Static"},
    {cross_Omit, "Omit"},                 {cross_List, "List"},       {cross_UseReset, "UseReset"},
    {cross_Use, "Use"},
};

}  // namespace

short CrossingTypeFromString(const char* string) {
  if (!string) return cross_Norm;
  for (const CrossingWord& w : kCrossingReadOrder)
    if (strincmp_2(string, w.word, static_cast<SInt32>(std::strlen(w.word))) == 0) return w.code;
  // "Norm" isn't in the table; like null and unknown words it ends up here.
  return cross_Norm;
}

// A code that isn't in the table gives "Norm". The buffer needs at least 13 bytes, for
// "BetweenBlock" and its end.
void StringFromCrossingType(char* buffer, short type) {
  const char* word = "Norm";
  for (const CrossingWord& w : kCrossingReadOrder)
    if (w.code == type) word = w.word;
  std::strcpy(buffer, word);
}

short StringToTableAcessType(const char* string) {
  if (!string) return access_Factor;
  switch (string[0]) {
    case 'R':
    case 'r':
      // Only R needs a second letter, to tell "RRandom" from "Random"; the other kinds differ in
      // their first.
      return (string[1] == 'R' || string[1] == 'r') ? access_RRandom : access_Random;
    case 'C':
    case 'c':
      return access_CycleRandom;
    case 'B':
    case 'b':
      return access_BlockRandom;
    case 'S':
    case 's':
      return access_Sequential;
    case 'L':
    case 'l':
      return access_LeastUsedRandom;
    default:
      return access_Factor;
  }
}

// The caller provides the room: "LeastUsedRandom" takes 16 bytes with its end, and the text for an
// unknown code comes from the string table.
void TableAcessTypeToString(char* result, short type) {
  const char* word = nullptr;
  switch (type) {
    case access_Random: word = "Random"; break;
    case access_CycleRandom: word = "CycleRandom"; break;
    case access_RRandom: word = "RRandom"; break;
    case access_BlockRandom: word = "BlockRandom"; break;
    case access_Sequential: word = "Sequential"; break;
    case access_LeastUsedRandom: word = "LeastUsedRandom"; break;
    case access_Factor: word = "Factor"; break;
    default: word = BuilderString(_str_UNKNOWN); break;
  }
  std::strcpy(result, word);
}

MenuHandle GetTableAccessTypeMenu() {
  // Loaded on first use and kept; after a failed load the next call tries again.
  if (!tableAccesMenu) tableAccesMenu = GetMenu(kTableAccessMenuID);
  return tableAccesMenu;
}

namespace {

// The current experiment entry's name, "" when there is none.
std::string ExperimentEntryName(EntryRef* exp) {
  char name[256] = {0};
  if (!exp || !GetEntryName(name, exp)) return "";
  return name;
}

}  // namespace

// Tries the known forms in turn. Whatever matches none of them, or can't be read, is Custom, which
// WriteSetIndexType leaves alone, so a hand-written expression survives accepting the dialog
// unchanged.
short ReadSetIndexType(EntryRef* ref, short pos) {
  char expr[256] = {0};
  if (!ref || !GetOrSetExpression(ref, pos, expr, sizeof expr, expr_READ_EXPR)) return indexby_Custom;
  if (stricmp_2(expr, "DEFAULT") == 0) return indexby_Default;
  char subject[] = "SubjectNumber", run[] = "RunNumber", sng[] = "SubjectNumAndGroup";
  if (ReferenceForm(expr, subject, 1)) return indexby_SubjectInGroup;
  if (ReferenceForm(expr, run, 1)) return indexby_RunOfSubject;
  char runCount[] = "RunCount", subjectCount[] = "SubjectCount", groupRunCount[] = "GroupRunCount";
  if (AttributeRefForm(expr, sng, runCount, 1)) return indexby_Run;
  if (AttributeRefForm(expr, sng, subjectCount, 1)) return indexby_Subject;
  if (AttributeRefForm(expr, sng, groupRunCount, 1)) return indexby_RunInGroup;
  std::string exp = ExperimentEntryName(GetCurExpEntry(-1));
  // Without the current experiment's name a group expression can't be recognised and reads as
  // Custom.
  if (!exp.empty()) {
    char groups[] = "Groups", current[] = "Current";
    if (AttribAttribRefForm(expr, exp.data(), groups, current)) return indexby_Group;
  }
  return indexby_Custom;
}

namespace {

void SetIndexMessage(short msg) {
  MsgPrint("Set Index", 0, BuilderString(msg), ALLOW_OK | OK_DEFAULT, LogFP);
}

}  // namespace

// Each case first secures what its expression refers to and returns 0 if that fails, so a refusal
// comes before the token is touched. 1 means accepted, and the dialog may close.
short WriteSetIndexType(EntryRef* ref, short pos, short index) {
  std::string text;
  switch (index) {
    case indexby_SubjectInGroup:
    case indexby_RunOfSubject: {
      char name[32];
      std::strcpy(name, index == indexby_SubjectInGroup ? "SubjectNumber" : "RunNumber");
      if (!InsureSubjectInfoEntry(name) || !InsureStdSubjectNumAndGroup(1)) return 0;
      text = std::string("@") + name;
      break;
    }
    case indexby_RunInGroup:
    case indexby_Subject:
    case indexby_Run:
      if (!InsureStdSubjectNumAndGroup(0)) return 0;
      text = index == indexby_Run       ? "SubjectNumAndGroup->RunCount"
             : index == indexby_Subject ? "SubjectNumAndGroup->SubjectCount"
                                        : "SubjectNumAndGroup->GroupRunCount";
      break;
    case indexby_Group: {
      EntryRef* exp = GetCurExpEntry(-1);
      if (!exp) {
        SetIndexMessage(_msg_NO_CURRENT_EXP);
        return 0;
      }
      EntryRef* groups = Sub(exp, BuilderString(_str_GROUPS));
      if (!groups) {
        SetIndexMessage(_msg_EXPERIMENT_HAS_NO_GRPS);
        return 0;
      }
      std::string quoted;
      if (!QuoteName(ExperimentEntryName(exp).c_str(), &quoted)) {
        SetIndexMessage(_msg_NAME_CANT_BE_QUOTED);
        return 0;
      }
      // Gives the expression something to refer to. It comes after the quoting test, so that an
      // unusable name doesn't leave a new attribute behind.
      if (!Sub(groups, "Current")) AppendToken(AddAttribType(groups, "Current", 1), "1");
      text = quoted + ">>" + BuilderString(_str_GROUPS) + "->Current";
      break;
    }
    case indexby_Default:
      text = "DEFAULT";
      break;
    default:
      // Custom has no text of its own: the existing expression stays and the choice counts as
      // accepted.
      return 1;
  }
  if (!ref) return 0;
  // Token `pos` must exist before it is set, so position 2 needs a list of three.
  FillTokens(ref, static_cast<short>(pos + 1), "DEFAULT");
  // The size passed includes the closing null.
  GetOrSetExpression(ref, pos, text.data(), static_cast<SInt16>(text.size() + 1), expr_WRITE_EXPR);
  return 1;
}

short InsureSubjectInfoEntry(char* name) {
  if (Entry(name)) return 1;
  char text[256];
  std::snprintf(text, sizeof text, BuilderString(_msg_SUB_INFO_ENTRY_NE), name);
  const short answer = MsgPrint("Set Index", 2, text, 0x4066, LogFP, "Create");
  // Any answer but OK, which is the "Create" button, creates nothing and makes the caller give up
  // its write.
  if (answer != MSG_OK) return 0;
  return NewEntryInBlock(name, "SubjectInfo") ? 1 : 0;
}

void ValidateLatin(EntryRef* latin, EntryRef* ref) {
  if (!latin) return;
  const short n = TokenCount(latin);
  // The count is tested first because an empty list has no last token to read. If the set is
  // Latin, the update below drops this ";" again where no kept name stands before it.
  if (n == 0 || TokenText(latin, static_cast<short>(n - 1)) != ";") AppendToken(latin, ";");
  UpdateCrossingInfo(ref, 0);
}

void LatinAttribName(EntryRef* ref, short set, char* name) {
  // The caller's buffer must hold 256 bytes.
  nstrcpy(name, LatinName(ref, set).c_str(), 256);
}
