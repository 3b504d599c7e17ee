// The cell names of a grid selection and the output server (see the header).
//
// The search goes from the most general patterns to the most specific: for
// a cell not yet covered it fixes u of the cell's own levels, u = 1, 2, ...,
// each set of levels once, and accepts a pattern when the cells of the
// table it matches are exactly selected ones. Every accepted pattern that
// covers a cell not covered yet heads a group of its own, followed by its
// generalisations (every nonempty proper subset of its fixed levels), so
// every selected cell gets a name written into.
#include "builder_factors/grid/GridCellNames.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>

#include "builder_core/hierarchy/TableRedirection.h"
#include "builder_layout/trial/TrialObjects.h"
#include "foundations/messages/Messages.h"
#include "platform/time/Clock.h"
#include "script/values/AttribLocation.h"

namespace {

constexpr SInt32 kWild = -1;
constexpr long long kCellLimit = 0x3FFFFFFF;
constexpr size_t kMaxGeneralised = 15;

bool Selected(int counter) { return counter > 0 && counter % 3 != 0; }

GridRec* RecOf(WindowPtr wind) { return wind ? reinterpret_cast<GridRec*>(GetWRefCon(wind)) : nullptr; }

bool Matches(const std::vector<SInt32>& pat, const std::vector<SInt32>& spec) {
  size_t i = 0, j = 0;
  const size_t P = pat.size() / 3 * 3, S = spec.size() / 3 * 3;
  while (i < P && j < S) {
    if (pat[i + 1] == kWild) {
      // A wildcard passes over the factor and everything nested under it.
      const SInt32 d = pat[i + 2];
      for (j += 3; j < S && spec[j + 2] > d; j += 3) {}
      for (i += 3; i < P && pat[i + 2] > d; i += 3) {}
    } else {
      if (spec[j] != pat[i] || spec[j + 1] != pat[i + 1]) return false;
      i += 3;
      j += 3;
    }
  }
  return i >= P && j >= S;
}

// A fixed level under a wildcard says nothing: such a pattern is one of
// fewer fixed levels, tried already.
bool Canonical(const std::vector<SInt32>& pat) {
  SInt32 wildDepth = -1;
  for (size_t i = 0; i + 2 < pat.size(); i += 3) {
    const SInt32 d = pat[i + 2];
    if (wildDepth >= 0 && d <= wildDepth) wildDepth = -1;
    if (wildDepth >= 0) {
      if (pat[i + 1] != kWild) return false;
      continue;
    }
    if (pat[i + 1] == kWild) wildDepth = d;
  }
  return true;
}

// The count byte and the cell name of a pattern.
std::string CreateCrossingName(const std::string& prefix, const std::vector<SInt32>& mask, const GridNames& strings) {
  std::string name(1, '\0');
  name += prefix + "_";
  unsigned char fixed = 0;
  for (size_t i = 0; i + 2 < mask.size();) {
    const SInt32 d = mask[i + 2];
    if (mask[i + 1] == kWild) {
      name += "_";
      for (i += 3; i + 2 < mask.size() && mask[i + 2] > d; i += 3) {}
    } else {
      const auto l = static_cast<size_t>(mask[i + 1]);
      if (l < strings.names.size()) name += strings.names[l];
      fixed++;
      i += 3;
    }
    name += "_";
  }
  name[0] = static_cast<char>(fixed);
  return name;
}

// The positions (triple offsets) a pattern fixes.
std::vector<size_t> FixedTriples(const std::vector<SInt32>& mask) {
  std::vector<size_t> out;
  for (size_t i = 0; i + 2 < mask.size(); i += 3)
    if (mask[i + 1] != kWild) out.push_back(i);
  return out;
}

// Appends one group: the accepted pattern's name first, then those of its
// generalisations, most fixed levels first.
void AddGroup(ZYMList crossings, ZYMList names, const std::string& prefix, const std::vector<SInt32>& accepted,
              const GridNames& strings) {
  std::vector<std::string> group;
  std::unordered_set<std::string> seen;
  auto add = [&](std::string n) {
    if (seen.insert(n).second) group.push_back(std::move(n));
  };
  const std::string head = CreateCrossingName(prefix, accepted, strings);
  add(head);
  const std::vector<size_t> fixed = FixedTriples(accepted);
  const size_t k = fixed.size();
  // Every nonempty proper subset, more fixed levels first and of equal
  // counts the earlier factors kept first; patterns that say the same are
  // named once. Past 15 fixed levels the subsets would overflow the lists.
  if (k > 1 && k <= kMaxGeneralised) {
    std::vector<std::pair<std::vector<size_t>, unsigned>> keeps;
    for (unsigned keep = (1u << k) - 2; keep > 0; keep--) {
      std::vector<size_t> kept;
      for (size_t b = 0; b < k; b++)
        if (keep & (1u << b)) kept.push_back(b);
      keeps.emplace_back(std::move(kept), keep);
    }
    std::sort(keeps.begin(), keeps.end(), [](const auto& a, const auto& b) {
      return a.first.size() != b.first.size() ? a.first.size() > b.first.size() : a.first < b.first;
    });
    std::vector<SInt32> pat;
    for (const auto& [kept, keep] : keeps) {
      pat = accepted;
      for (size_t b = 0; b < k; b++)
        if (!(keep & (1u << b))) pat[fixed[b] + 1] = kWild;
      if (Canonical(pat)) add(CreateCrossingName(prefix, pat, strings));
    }
  }
  std::stable_sort(group.begin(), group.end(),
                   [](const std::string& a, const std::string& b) { return SortByGenerality(a.c_str(), b.c_str()); });
  // The lists count in 16 bits: past that a group keeps only its head, the
  // name written into.
  if (names->count + static_cast<SInt32>(group.size()) > 32767) group.assign(1, head);
  if (names->count >= 32767 || crossings->count >= 32767) return;
  CrossingDestRec rec{};
  rec.start = static_cast<short>(names->count);
  rec.count = static_cast<short>(group.size());
  // The head with its count byte, cut to the record's 255 characters.
  const size_t shown = std::min(head.size(), sizeof rec.display - 1);
  std::memcpy(rec.display, head.data(), shown);
  rec.display[shown] = 0;
  for (const std::string& n : group) AddToZYMList(names, n.c_str(), 0);
  AddToZYMList(crossings, &rec, 0);
}

// The patterns of u fixed levels of `spec` that cover only selected cells:
// as many table cells as selected ones match, and no unselected cell (the
// first one met that matches rejects, which is what makes the search fast).
std::vector<std::vector<SInt32>> AcceptedPatterns(GridData* g, const GridNames& strings,
                                                  const std::vector<std::vector<SInt32>>& arrays,
                                                  const std::vector<std::vector<SInt32>>& others,
                                                  const std::vector<SInt32>& spec, const std::vector<size_t>& fixable,
                                                  size_t u) {
  std::vector<std::vector<SInt32>> accepted;
  std::vector<size_t> pick(u);
  for (size_t i = 0; i < u; i++) pick[i] = i;
  const size_t n = fixable.size();
  while (true) {
    std::vector<SInt32> pat = spec;
    for (size_t i = 0; i + 2 < pat.size(); i += 3) pat[i + 1] = kWild;
    for (size_t i : pick) pat[fixable[i] + 1] = spec[fixable[i] + 1];
    if (Canonical(pat)) {
      size_t k = 0;
      const SInt32 possible = CalcWildPossibles(g->top, strings, pat, &k);
      const bool covered =
          possible <= static_cast<SInt32>(arrays.size()) &&
          std::none_of(others.begin(), others.end(), [&](const std::vector<SInt32>& o) { return Matches(pat, o); });
      if (covered) accepted.push_back(std::move(pat));
    }
    // The next set of u positions in order.
    size_t i = u;
    while (i > 0 && pick[i - 1] == n - u + i - 1) i--;
    if (i == 0) break;
    pick[i - 1]++;
    for (size_t j = i; j < u; j++) pick[j] = pick[j - 1] + 1;
  }
  return accepted;
}

}  // namespace

bool SortByGenerality(const char* a, const char* b) {
  return static_cast<unsigned char>(a[0]) > static_cast<unsigned char>(b[0]);
}

SInt32 CheckAllMatches(const std::vector<SInt32>& mask, const std::vector<std::vector<SInt32>>& arrays,
                       std::vector<short>* flags, short add) {
  SInt32 m = 0;
  for (size_t i = 0; i < arrays.size(); i++) {
    if (!Matches(mask, arrays[i])) continue;
    m++;
    if (flags && i < flags->size()) (*flags)[i] = static_cast<short>((*flags)[i] + add);
  }
  return m;
}

SInt32 CalcWildPossibles(GridItem* grid, const GridNames& strings, const std::vector<SInt32>& mask, size_t* k) {
  if (!grid) return 1;
  if (!grid->ref) return CalcWildPossibles(grid->next, strings, mask, k);
  const size_t n = mask.size() / 3 * 3;
  long long count = 1;
  if (*k >= n || mask[*k + 1] == kWild) {
    const SInt32 d = *k < n ? mask[*k + 2] : 0;
    if (*k < n)
      for (*k += 3; *k < n && mask[*k + 2] > d; *k += 3) {}
    count = grid->diff;
  } else {
    const SInt32 d = mask[*k + 2];
    const auto l = static_cast<size_t>(mask[*k + 1]);
    *k += 3;
    if (*k < n && mask[*k + 2] > d) {
      const std::string& level = l < strings.names.size() ? strings.names[l] : std::string();
      const ColumnRec* found = nullptr;
      for (const ColumnRec& c : grid->columns)
        if (c.name[0] == level.size() &&
            std::equal(level.begin(), level.end(), c.name + 1, [](char x, unsigned char y) {
              auto fold = [](unsigned char ch) { return ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch; };
              return fold(static_cast<unsigned char>(x)) == fold(y);
            })) {
          found = &c;
          break;
        }
      if (found) {
        count = CalcWildPossibles(found->subs, strings, mask, k);
      } else {
        AssertFailure("Name not found.{D98}", __LINE__, __FILE__);
        count = 1;
      }
    }
  }
  const long long rest = CalcWildPossibles(grid->next, strings, mask, k);
  return static_cast<SInt32>(std::min(count * rest, kCellLimit));
}

void FindMinimalNameSet(GridRec* rec, ZYMList crossings, ZYMList names, GridNames* strings,
                        const std::vector<std::vector<SInt32>>& arrays, std::vector<short>* flags) {
  GridData* g = rec->grid;
  // The specs of the cells not selected, with the same names: the selection
  // turned over for the reading and back.
  std::vector<std::vector<SInt32>> others;
  for (unsigned char& b : g->selected) b = Selected(b) ? 0 : 1;
  BuildSelectionList(rec, strings, &others);
  for (unsigned char& b : g->selected) b = b ? 0 : 1;
  const std::string prefix = g->setName;
  for (size_t cell = 0; cell < arrays.size(); cell++) {
    if ((*flags)[cell] != 0) continue;
    const std::vector<SInt32>& spec = arrays[cell];
    const std::vector<size_t> fixable = FixedTriples(spec);
    std::vector<std::vector<SInt32>> accepted;
    for (size_t u = 1; u <= fixable.size() && accepted.empty(); u++)
      accepted = AcceptedPatterns(g, *strings, arrays, others, spec, fixable, u);
    if (accepted.empty()) {
      // Only pseudo-levels: nothing names this cell apart from the table.
      (*flags)[cell] = 1;
      continue;
    }
    for (const std::vector<SInt32>& pat : accepted) {
      bool fresh = false;
      for (size_t i = 0; i < arrays.size() && !fresh; i++) fresh = (*flags)[i] == 0 && Matches(pat, arrays[i]);
      if (!fresh) continue;
      CheckAllMatches(pat, arrays, flags, 1);
      AddGroup(crossings, names, prefix, pat, *strings);
    }
  }
}

void GetGridCellSelection(GridRec* wrec, EntryRef** attrib, ZYMList* names, ZYMList* crossings) {
  GridData* g = wrec->grid;
  if (attrib) *attrib = g->ref ? LocateOrCreateAttrib(g->ref, "CrossingValues") : nullptr;
  *names = *crossings = nullptr;
  const SInt32 cells = std::min<SInt32>(g->grid_size, static_cast<SInt32>(g->selected.size()));
  SInt32 selected = 0;
  for (SInt32 i = 0; i < cells; i++) selected += Selected(g->selected[static_cast<size_t>(i)]) ? 1 : 0;
  if (selected == 0 || selected == cells) return;
  GridNames strings;
  std::vector<std::vector<SInt32>> arrays;
  BuildSelectionList(wrec, &strings, &arrays);
  std::vector<short> flags(arrays.size(), 0);
  // Grown in large steps: a selection may take thousands of names.
  *names = InitZYMList(0, Cstring, 256);
  *crossings = InitZYMList(sizeof(CrossingDestRec), structure, 64);
  FindMinimalNameSet(wrec, *crossings, *names, &strings, arrays, &flags);
}

short CurrentGridQuery(EntryRef*, LogicalAddress rec, ZYMList* names, ZYMList* crossings) {
  ZYMList n = nullptr, c = nullptr;
  if (auto* wrec = static_cast<GridRec*>(rec); wrec && wrec->grid) GetGridCellSelection(wrec, nullptr, &n, &c);
  if (names) *names = n;
  else if (n) KillList(n);
  if (crossings) *crossings = c;
  else if (c) KillList(c);
  return 1;
}

namespace {
SInt32 lastTag = 0;
}  // namespace

void InstallOutputServer(EntryRef* ref, GridRec* rec) {
  EntryRef* values = ref ? LocateOrCreateAttrib(ref, "CrossingValues") : nullptr;
  if (!values || !rec) return;
  rec->serverTag = ++lastTag;
  HierInstallOutputDestServer(values, CurrentGridQuery, rec, rec->serverTag);
}

void RemoveOutputServer(GridRec* rec) {
  if (!rec || !rec->serverTag) return;
  RemoveOutputDestServer(rec->serverTag);
  rec->serverTag = 0;
}

void ReadSelectedGridCells(WindowPtr wind, short force) {
  GridRec* rec = RecOf(wind);
  if (!rec || !rec->grid || !rec->graph) return;
  GridData* g = rec->grid;
  if (g->newSelection == 0) return;
  if (!force && TickCount() - g->newSelection < static_cast<UInt32>(std::max<SInt32>(rec->pauseTime, 0)) * 60) return;
  if (!g->boxes || !rec->graph->boxesPos) return;
  EntryRef* attrib = nullptr;
  ZYMList names = nullptr, crossings = nullptr;
  GetGridCellSelection(rec, &attrib, &names, &crossings);
  if (attrib) RedirectTableSetting(attrib, crossings, names);
  if (names) KillList(names);
  if (crossings) KillList(crossings);
  g->newSelection = 0;
}

void OpenSelectedGridCells(WindowPtr wind) {
  GridRec* rec = RecOf(wind);
  if (!rec || !rec->grid || !rec->grid->ref) return;
  GridData* g = rec->grid;
  EntryRef* attrib = nullptr;
  ZYMList names = nullptr, crossings = nullptr;
  GetGridCellSelection(rec, &attrib, &names, &crossings);
  HierRec* hrec = GetHierarchyWithDest(g->ref, g->hrec, 0, nullptr, crossings, names, attrib);
  DoTrialDialog(g->ref, hrec);
}
