// The factor-table form: the set shown, "TopCount", weights, cell names and
// the writers' invariants.
#include "builder_factors/forms/TableAttributes.h"

#include <cstdio>

#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_factors/forms/CrossingInfo.h"
#include "builder_factors/forms/FormTokens.h"
#include "foundations/lists/StringUtils.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

using namespace forms;

namespace {

constexpr size_t kSetNameChars = 48;  // what the trials builder keeps of a set name

// A decimal token of at least 1, else 1.
short PositiveOrOne(const std::string& text) {
  short v = 0;
  return ReadShortNumber(text, &v) && v > 0 ? v : 1;
}

// Without a "FactTypes" list TokenText gets null and returns an empty string, so the factor counts
// as internal. Only the first three characters are compared, so a longer token that starts with
// "Ext" also counts.
bool IsExternal(EntryRef* structure, short i) {
  return strincmp_2(TokenText(Sub(structure, "FactTypes"), i).c_str(), "Ext", 3) == 0;
}

}  // namespace

EntryRef* GetFactorTable(EntryRef* templ) { return Sub(templ, "FactorTable"); }

bool ReadTableSet(EntryRef* templ, short shown, TableSetInfo* info, VersionMarker** vm) {
  EntryRef* table = GetFactorTable(templ);
  if (!table || !info) return false;
  *info = TableSetInfo{};
  const short factors = CountTokensWithVersions(table, vm);
  EntryRef* sets = Sub(table, "Sets");
  if (!sets) {
    info->length = factors;
  } else {
    const std::vector<std::string> counts = TokenTexts(sets);
    // The count is dropped; this call is made for `vm` alone, because TokenTexts takes no version
    // markers.
    if (vm) CountTokensWithVersions(sets, vm);
    info->setCount = static_cast<short>(counts.size());
    // A set that does not exist falls back to the first one, so callers must read `info->set`
    // rather than rely on the number they asked for.
    info->set = shown >= 0 && shown < info->setCount ? shown : 0;
    // The start is the sum of the earlier sets' counts: with "Sets" of 2 3 1 and set 2 shown, it
    // is 2 + 3 = 5 and the length read below is 1. A count that is no number adds nothing.
    for (short i = 0; i < info->set; i++) {
      short k = 0;
      info->start = static_cast<short>(info->start + (ReadShortNumber(counts[static_cast<size_t>(i)], &k) ? k : 0));
    }
    short k = 0;
    // An empty "Sets" leaves `set` at 0 with no token behind it, so the emptiness test has to come
    // before the indexing.
    if (!counts.empty() && ReadShortNumber(counts[static_cast<size_t>(info->set)], &k)) info->length = k;
  }
  const short s = info->set;
  // A per-set list may be missing or shorter than "Sets"; the field then keeps the default given
  // by the reset above. The access type and the base weight follow the same rule.
  if (EntryRef* types = Sub(table, "Types"); types && s < TokenCount(types))
    info->type = CrossingTypeFromString(TokenText(types, s).c_str());
  if (EntryRef* access = Sub(table, "AccessTypes"); access && s < TokenCount(access))
    info->access = StringToTableAcessType(TokenText(access, s).c_str());
  if (EntryRef* weights = Sub(table, "BaseCellWeights"); weights && s < TokenCount(weights))
    info->baseWeight = PositiveOrOne(TokenText(weights, s));
  EntryRef* names = Sub(table, "SetNames");
  info->name = names && s < TokenCount(names) ? TokenText(names, s) : NumberText(s + 1);
  return true;
}

// CheckTableInvariants matches cell names against this same prefix, so a change to the cut or to
// the numbering makes existing cell names stop fitting their set. An unnamed set 0 gives "1_".
std::string TableSetPrefix(EntryRef* table, short set) {
  EntryRef* names = Sub(table, "SetNames");
  if (names && set < TokenCount(names)) return TokenText(names, set).substr(0, kSetNameChars) + "_";
  return NumberText(set + 1) + "_";
}

short GetTopCount(EntryRef* templ, short set, VersionMarker** vm) {
  EntryRef* top = LocateDataAttrib(templ, "TopCount");
  if (!top) return 1;
  if (set >= CountTokensWithVersions(top, vm)) return 1;
  short v = 1;
  // Zero is accepted here, unlike for weights, because it has a meaning of its own:
  // SidesForTopCount then puts no factor across the top.
  return ReadShortNumber(TokenText(top, set), &v) && v >= 0 ? v : 1;
}

void SetTopCount(EntryRef* templ, short set, short count) {
  EntryRef* top = LocateOrCreateDataAttrib(templ, "TopCount");
  if (!top || set < 0) return;
  // Padding to exactly `set` tokens makes the write below land at its own position: count 3 for
  // set 2 of an empty list gives 1 1 3. A longer list is left as it is and the token is replaced.
  FillTokens(top, set, "1");
  SetToken(top, set, NumberText(count));
}

// For a set of 3 factors, a count of 0 gives no top factors and "Trials:" on top, 2 gives two top
// factors and no pseudo-factor, and 3 or more is cut to 3 with "Trials:" on the left.
TableSides SidesForTopCount(short topCount, short length) {
  if (topCount <= 0) return {0, true, false};
  if (topCount >= length) return {length, false, true};
  return {topCount, false, false};
}

short GetLevelWeight(EntryRef* factor, short level) {
  EntryRef* weights = Sub(factor, BuilderString(_str_WEIGHTS));
  if (!weights || level >= TokenCount(weights)) return 1;
  return PositiveOrOne(TokenText(weights, level));
}

void SetLevelWeight(EntryRef* factor, short level, short weight) {
  EntryRef* weights = SubOrCreate(factor, BuilderString(_str_WEIGHTS));
  if (!weights || level < 0) return;
  FillTokens(weights, level, "1");
  SetToken(weights, level, NumberText(weight));
}

void AddLevelWeight(EntryRef* factor, short level, short weight, short previousLevels) {
  EntryRef* weights = SubOrCreate(factor, BuilderString(_str_WEIGHTS));
  if (!weights || level < 0) return;
  // `previousLevels` is the number of levels before the new one was added. With three levels,
  // weights of just 2, and weight 5 added at level 1, the list is padded to 2 1 1 and then becomes
  // 2 5 1 1, so later levels keep their weights.
  FillTokens(weights, previousLevels, "1");
  if (level < TokenCount(weights)) {
    InsertToken(weights, level, NumberText(weight));
  } else {
    FillTokens(weights, level, "1");
    AppendToken(weights, NumberText(weight));
  }
}

namespace {

// Works depth first: a level's nested picks follow it directly, before the next outer factor.
// Picks nested under a wildcard are ignored, since nested factors hang on a particular level. With
// prefix "1_", level A holding nested level x, then a wildcard, the name is "1_A_x___".
void AppendPicks(std::string& name, const std::vector<CellPick>& picks) {
  for (const CellPick& p : picks) {
    if (p.level.empty()) {
      name += "__";
      continue;
    }
    name += p.level + "_";
    AppendPicks(name, p.nested);
  }
}

}  // namespace

std::string ComposeCellName(const std::string& prefix, const std::vector<CellPick>& picks) {
  // Looking at the outer picks is enough, because AppendPicks writes nothing that is nested under
  // a wildcard.
  bool any = false;
  for (const CellPick& p : picks) any = any || !p.level.empty();
  // A name without a fixed level would match no cell: the trials builder
  // takes only names that fix at least one level.
  if (!any) return "_";
  std::string name = prefix;
  AppendPicks(name, picks);
  return name;
}

namespace {

// The factors of a structure: the tokens that are factors (internal ones
// with their sub-attribute, external ones marked "Ext"), in order.
struct Factor {
  EntryRef* attr;  // null for an external factor
  // Empty for an external factor, so Ends can match it only as a wildcard and never reaches its
  // null `attr`.
  std::vector<std::string> levels;
};

// A negative `length` takes everything from `start` on. A token that is neither external nor has a
// sub-attribute is skipped, so cell names are expected to hold no component for it.
std::vector<Factor> FactorsOf(EntryRef* structure, short start, short length) {
  std::vector<Factor> out;
  const std::vector<std::string> names = TokenTexts(structure);
  const short end = length < 0 ? static_cast<short>(names.size()) : static_cast<short>(start + length);
  for (short i = start; i < end && i < static_cast<short>(names.size()); i++) {
    if (IsExternal(structure, i)) {
      out.push_back({nullptr, {}});
    } else if (EntryRef* attr = Sub(structure, names[static_cast<size_t>(i)].c_str())) {
      out.push_back({attr, TokenTexts(attr)});
    }
  }
  return out;
}

// Every position where a cell name can end after the components of
// `factors` from `fi`, starting at `pos`.
std::vector<size_t> Ends(const std::string& s, size_t pos, const std::vector<Factor>& factors, size_t fi) {
  // Several ends are possible because level names may contain underscores. If the first factor has
  // levels a and a_b and the second has b and c, "a_b_c_" can end at 4 (a, b) or at 6 (a_b, c).
  // Stopping at the first match could reject a valid name. An empty result means no fit.
  if (fi == factors.size()) return {pos};
  std::vector<size_t> out;
  auto add = [&](size_t from) {
    for (size_t e : Ends(s, from, factors, fi + 1)) out.push_back(e);
  };
  if (s.compare(pos, 2, "__") == 0) add(pos + 2);
  const Factor& f = factors[fi];
  for (const std::string& level : f.levels) {
    const std::string component = level + "_";
    // An empty level would give the component "_", which would match half of a wildcard.
    if (level.empty() || s.compare(pos, component.size(), component) != 0) continue;
    EntryRef* nestedAttr = Sub(f.attr, level.c_str());
    const std::vector<Factor> nested = nestedAttr ? FactorsOf(nestedAttr, 0, -1) : std::vector<Factor>{};
    // Each end of the nested factors is a separate place from which the remaining outer factors
    // are tried, in the order AppendPicks writes them.
    for (size_t ne : Ends(s, pos + component.size(), nested, 0)) add(ne);
  }
  return out;
}

// `path` only serves the message and grows by one level name per nesting step. A structure without
// "FactTypes" passes, and external factors have no levels to descend into.
bool CheckStructure(EntryRef* structure, const std::string& path, std::string* problem) {
  const short n = TokenCount(structure);
  if (EntryRef* types = Sub(structure, "FactTypes"); types && TokenCount(types) != n) {
    if (problem) *problem = path + ": \"FactTypes\" has " + std::to_string(TokenCount(types)) + " tokens for " +
                            std::to_string(n) + " factors";
    return false;
  }
  for (const Factor& f : FactorsOf(structure, 0, -1)) {
    if (!f.attr) continue;
    for (const std::string& level : f.levels)
      if (EntryRef* nested = Sub(f.attr, level.c_str()))
        if (!CheckStructure(nested, path + ">>" + level, problem)) return false;
  }
  return true;
}

}  // namespace

bool CheckTableInvariants(EntryRef* templ, std::string* problem) {
  EntryRef* table = GetFactorTable(templ);
  if (!table) return true;
  EntryRef* sets = Sub(table, "Sets");
  const short setCount = sets ? TokenCount(sets) : 1;
  if (sets) {
    for (const char* list : {"Types", "SetNames", "Indices", "AccessTypes", "BaseCellWeights"}) {
      EntryRef* sub = Sub(table, list);
      if (sub && TokenCount(sub) != setCount) {
        if (problem) *problem = std::string("\"") + list + "\" has " + std::to_string(TokenCount(sub)) +
                                " tokens for " + std::to_string(setCount) + " sets";
        return false;
      }
    }
  }
  if (!CheckStructure(table, "FactorTable", problem)) return false;

  // The sets' prefixes and factors.
  std::vector<std::pair<std::string, std::vector<Factor>>> setForms;
  short start = 0;
  for (short i = 0; i < setCount; i++) {
    // Without "Sets" the -1 stays and FactorsOf takes the whole table as one set; a "Sets" token
    // that is no number counts as no factors, as in ReadTableSet.
    short length = -1;
    if (sets && !ReadShortNumber(TokenText(sets, i), &length)) length = 0;
    setForms.emplace_back(TableSetPrefix(table, i), FactorsOf(table, start, length));
    start = static_cast<short>(start + (length < 0 ? 0 : length));
  }
  EntryRef* values = Sub(templ, "CrossingValues");
  // Cells lie three levels down: object, attribute, cell. Each loop ends at the first index that
  // gives null, and a template without "CrossingValues" has no cells to check.
  for (short o = 0; EntryRef* object = values ? LocateIndexedAttrib(values, o) : nullptr; o++) {
    for (short a = 0; EntryRef* attrib = LocateIndexedAttrib(object, a); a++) {
      for (short c = 0; EntryRef* cell = LocateIndexedAttrib(attrib, c); c++) {
        char buffer[kEntryNameBufferSize];
        const std::string name = GetEntryName(buffer, cell) ? buffer : "";
        // This name stands for every cell and carries no set prefix, so it would fail the matching
        // below.
        if (name == "_") continue;
        bool fits = false;
        for (const auto& [prefix, factors] : setForms) {
          // One prefix can begin another: with sets named A and A_B, the name "A_B_x_" starts with
          // both "A_" and "A_B_". The search therefore goes on until some set fits.
          if (fits || name.compare(0, prefix.size(), prefix) != 0) continue;
          // The components must use up the whole name; an end short of it means leftover text that
          // belongs to no factor.
          for (size_t e : Ends(name, prefix.size(), factors, 0)) fits = fits || e == name.size();
        }
        if (!fits) {
          if (problem) *problem = "the cell name \"" + name + "\" fits no set of the table";
          return false;
        }
      }
    }
  }
  return true;
}
