// The grid model: reading one set of a factor table into the item chain,
// comparing chains, and carrying the selection across a reading by
// crossing specs (see the header).
#include "builder_factors/grid/GridModel.h"

#include <algorithm>
#include <cstring>

#include "builder_core/codecs/TimingCodecs.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_factors/forms/CrossingInfo.h"
#include "builder_factors/forms/FormTokens.h"
#include "builder_factors/forms/TableAttributes.h"
#include "builder_core/entry/SBxStrings.h"
#include "foundations/lists/StringUtils.h"
#include "platform/text/PascalStrings.h"
#include "script/model/ScriptErrors.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/menus/Menus.h"

using namespace forms;

namespace {

// Products of widths saturate far below overflow; such a table is refused
// by the cell count anyway.
constexpr SInt32 kSaturated = 0x3FFFFFFF;

// The product is formed in 64 bits, so two saturated widths can be multiplied again. The cap also
// leaves room for one addition: twice 0x3FFFFFFF still fits an SInt32, which the `diff` sum in
// ReadFactorStructure relies on.
SInt32 Mul(SInt32 a, SInt32 b) {
  const long long p = static_cast<long long>(a) * b;
  return p > kSaturated ? kSaturated : static_cast<SInt32>(p);
}

// The lengths are compared first, so the text comparison can run over a[0] characters of both
// Pascal strings.
bool SameText(const unsigned char* a, const unsigned char* b) {
  return a[0] == b[0] && strincmp_2(reinterpret_cast<const char*>(a + 1), reinterpret_cast<const char*>(b + 1), a[0]) == 0;
}

// The first three characters of the factor's "FactTypes" token decide, so "Ext" and "External"
// both count.
bool IsExternal(EntryRef* structure, SInt32 i) {
  return strincmp_2(TokenText(Sub(structure, "FactTypes"), static_cast<short>(i)).c_str(), "Ext", 3) == 0;
}

// Balanced by Release, which also clears the pointer. An item holds its `ref` and its `owner`, and
// TrashGrid gives both back.
void Hold(EntryRef* ref) {
  if (ref) UntrashRef(ref);
}

void Release(EntryRef** ref) {
  if (*ref) TrashRef(*ref);
  *ref = nullptr;
}

// The counter cycles in threes: 1 and 2 are selected, 3 is not, 4 and 5 are again. Zero and
// negative counters are unselected.
bool Selected(int counter) { return counter > 0 && counter % 3 != 0; }

// Folds A to Z alone; other bytes stay as they are, so accented capitals keep keys of their own.
std::string Folded(const std::string& text) {
  std::string key = text;
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

// The index of `text` in `strings`, ignoring case; appended unless
// `read_only` (then -1 when missing).
SInt32 NameIndex(GridNames* strings, const std::string& text, bool read_only) {
  std::string key = Folded(text);
  if (auto it = strings->index.find(key); it != strings->index.end()) return it->second;
  if (read_only) return -1;
  // The index is taken before the push, so it is the new name's place in `names`. That list keeps
  // the spelling met first; the folded key goes to the map.
  const auto at = static_cast<SInt32>(strings->names.size());
  strings->names.push_back(text);
  strings->index.emplace(std::move(key), at);
  return at;
}

// Built once and cached in the item, because the title lookups ask for it repeatedly. An empty
// result is not remembered and is built again at the next call.
const std::string& ExtendedName(GridItem* item) {
  if (item->extName.empty()) {
    const char* ext = BuildExtendedName(item->ref);
    item->extName = ext ? ext : "";
  }
  return item->extName;
}

// A spec's triples as an order-free key: the (factor, level) pairs sorted.
std::string SpecKey(const std::vector<SInt32>& spec) {
  // The third value of each triple is left out, as in SameCrossingSpec. {5,1,0, 2,3,0} and {2,3,0,
  // 5,1,0} both become the pairs (2,3), (5,1) and so the same bytes.
  std::vector<std::pair<SInt32, SInt32>> pairs;
  for (size_t i = 0; i + 2 < spec.size(); i += 3) pairs.emplace_back(spec[i], spec[i + 1]);
  std::sort(pairs.begin(), pairs.end());
  std::string key(reinterpret_cast<const char*>(pairs.data()), pairs.size() * sizeof(pairs[0]));
  return key;
}

// The specs of cells: a cell's are its column's top titles and then its
// row's left titles, so each column and row is looked up once.
class CellSpecs {
 public:
  CellSpecs(GridRec* rec, GridNames* strings, bool read_only)
      : rec_(rec), strings_(strings), readOnly_(read_only),
        cols_(rec->graph->widths.size()), rows_(rec->graph->heights.size()) {
    // The middles are in the coordinates of the title boxes: with `h_start` 100 and widths 40 and
    // 50 the column middles are 120 and 165. They are computed once, so the object must not
    // outlive a change of the widths, heights or boxes.
    GridGraph* gr = rec->graph;
    SInt32 x = gr->h_start;
    for (SInt32 w : gr->widths) {
      colMid_.push_back(x + w / 2);
      x += w;
    }
    SInt32 y = gr->v_start;
    for (SInt32 h : gr->heights) {
      rowMid_.push_back(y + h / 2);
      y += h;
    }
  }
  // False when a name is missing (read-only lookups).
  bool Spec(SInt32 row, SInt32 col, std::vector<SInt32>* out) {
    const Part& top = Column(col);
    const Part& left = Row(row);
    if (!top.ok || !left.ok) return false;
    // `assign` drops what the vector held, so a caller can reuse one vector for many cells. After
    // a failure it still holds the previous cell's triples.
    out->assign(top.triples.begin(), top.triples.end());
    out->insert(out->end(), left.triples.begin(), left.triples.end());
    return true;
  }

 private:
  // `known` is set after a failed lookup too, so a column or row with a missing name is searched
  // once and then refuses each of its cells at once.
  struct Part {
    bool known = false, ok = true;
    std::vector<SInt32> triples;
  };
  const Part& Column(SInt32 c) {
    Part& part = cols_[static_cast<size_t>(c)];
    if (!part.known) {
      // A line of no width through the column's middle, from the top of the title area down to the
      // first row, meets the titles that span this column at each nesting depth.
      const SInt32 mid = colMid_[static_cast<size_t>(c)];
      part.ok = CollectCrossingByBox({rec_->graph->v_offset, mid, rec_->graph->v_start, mid}, rec_, rec_->grid,
                                     strings_, &part.triples, readOnly_) != 0;
      part.known = true;
    }
    return part;
  }
  const Part& Row(SInt32 r) {
    Part& part = rows_[static_cast<size_t>(r)];
    if (!part.known) {
      const SInt32 mid = rowMid_[static_cast<size_t>(r)];
      part.ok = CollectCrossingByBox({mid, rec_->graph->h_offset, mid, rec_->graph->h_start}, rec_, rec_->grid,
                                     strings_, &part.triples, readOnly_) != 0;
      part.known = true;
    }
    return part;
  }
  GridRec* rec_;
  GridNames* strings_;
  bool readOnly_;
  std::vector<Part> cols_, rows_;
  std::vector<SInt32> colMid_, rowMid_;
};

// Boxes that merely touch count as meeting. Lines of zero width depend on this, and it is why
// EnclosingLine stops short of the title's own edge.
bool Meets(const GridBox& a, const GridBox& b) {
  return !(a.right < b.left || a.left > b.right || a.bottom < b.top || a.top > b.bottom);
}

// The triples of the titles that enclose a title: those met by a line from
// the table's top (or left) to 2 pixels before it, through its middle.
GridBox EnclosingLine(GridGraph* graph, const GridBox& box, bool vert) {
  // For a top title with top 60, left 100 and right 140 the line runs at x = 120 from `v_offset`
  // down to 58, so it meets the titles above but not the title itself.
  if (!vert) {
    const SInt32 mid = box.left + (box.right - box.left) / 2;
    return {graph->v_offset, mid, box.top - 2, mid};
  }
  const SInt32 mid = box.top + (box.bottom - box.top) / 2;
  return {mid, graph->h_offset, mid, box.left - 2};
}

}  // namespace

// Sizes are in 32nds of the scale, multiplied before dividing so that small scales lose little.
// Scale 32 gives 12, 55, 10 and 5; scale 16 gives 6, 27, 5 and 2, as fractions are cut off.
void SetGridMeasures(GridGraph* graph, short scale) {
  graph->scale = scale;
  graph->cell_height = scale * 12 / 32;
  graph->cell_width = scale * 55 / 32;
  graph->cell_down = scale * 10 / 32;
  graph->cell_margin = scale * 5 / 32;
}

// Adds a placeholder column so that an item without levels still has a title. A nonzero `not_here`
// makes crossing specs record level -1 instead of the placeholder's text.
void FillInDefaultColumn(GridItem* grid, char embedded, const char* name, char not_here) {
  ColumnRec col;
  StringToPString(name, col.name);
  col.embedded = embedded;
  col.not_here = not_here;
  col.owner = grid;
  grid->columns.push_back(col);
}

// The pseudo-factor that stands in when the top or the left has no real one. It is given no `ref`,
// and items without one are passed over when crossing specs are collected.
GridItem* MakeEmptyGridItem() {
  auto* item = new GridItem;
  FillInDefaultColumn(item, 0, "Trials:", grid_fake_no_levels);
  item->count = item->depth = item->width = item->diff = 1;
  return item;
}

// Reads one chain of factors and calls itself for the factors nested in each level. Across a chain
// depths add up and widths multiply; within a factor the deepest and widest level counts. A factor
// with two levels, one of them nesting a flat three-level factor, gets depth 2 and width 2 * 3 =
// 6. The caller owns the returned chain and frees it with TrashGrid.
GridItem* ReadFactorStructure(EntryRef* ref, EntryRef* fstruct, SInt32* depth_in, SInt32* width_in, SInt32* diff_in,
                              VersionMarker** vm, SInt32 start_pos, SInt32 length, char embedded) {
  *depth_in = 0;
  *width_in = 1;
  *diff_in = 1;
  // Nothing to read leaves the neutral values (depth 0, width 1, diff 1), which do not disturb the
  // caller's sums and products. The parent's version is recorded instead, since there is no
  // structure to record.
  if (!fstruct || length == 0) {
    if (ref && vm) DoAppendOneVersion(vm, ref);
    return nullptr;
  }
  if (vm) {
    DoAppendOneVersion(vm, fstruct);
    CountTokensWithVersions(fstruct, vm);
    if (EntryRef* types = Sub(fstruct, "FactTypes")) DoAppendOneVersion(vm, types);
  }
  const std::vector<std::string> names = TokenTexts(fstruct);
  const SInt32 n = static_cast<SInt32>(names.size());
  // A negative length means up to the last token, which is how nested structures are read; a set's
  // range is cut to the tokens that exist.
  const SInt32 start = std::max<SInt32>(start_pos, 0);
  const SInt32 end = length < 0 ? n : std::min<SInt32>(n, start + length);
  GridItem* head = nullptr;
  GridItem* last = nullptr;
  for (SInt32 i = start; i < end; i++) {
    const std::string& name = names[static_cast<size_t>(i)];
    const bool external = IsExternal(fstruct, i);
    // An external factor is an entry of its own found by name, while an ordinary one is an
    // attribute inside the structure. Names that resolve to nothing are skipped, so `pos`, the
    // token index, can run ahead of the item's place in the chain.
    EntryRef* fref = external ? Entry(name.c_str()) : Sub(fstruct, name.c_str());
    if (!fref) continue;
    auto* item = new GridItem;
    item->ref = fref;
    Hold(fref);
    item->owner = fstruct;
    Hold(fstruct);
    item->pos = i;
    StringToPString(name, item->name);
    item->external = external ? 1 : 0;
    item->accessType = ReadAccessType(fref, 0, vm);
    SInt32 maxDepth = 0, maxWidth = 1;
    if (!external) {
      if (vm) {
        DoAppendOneVersion(vm, fref);
        CountTokensWithVersions(fref, vm);
        if (EntryRef* w = Sub(fref, BuilderString(_str_WEIGHTS))) DoAppendOneVersion(vm, w);
      }
      const std::vector<std::string> levels = TokenTexts(fref);
      for (size_t j = 0; j < levels.size(); j++) {
        ColumnRec col;
        StringToPString(levels[j], col.name);
        col.embedded = embedded;
        col.position = static_cast<SInt32>(j);
        col.weight = GetLevelWeight(fref, static_cast<short>(j));
        col.owner = item;
        SInt32 d = 0, w = 1, df = 1;
        // A level without nested factors still goes through the recursive call, which returns null
        // and the neutral measures. An empty level name is not looked up.
        EntryRef* nested = levels[j].empty() ? nullptr : Sub(fref, levels[j].c_str());
        col.subs = ReadFactorStructure(fref, nested, &d, &w, &df, vm, 0, -1, static_cast<char>(embedded + 1));
        for (GridItem* s = col.subs; s; s = s->next) col.count++;
        col.depth = d;
        col.width = w;
        col.diff = df;
        // The levels' `diff` values are summed, unlike the width, which gives each level the room
        // of the widest. Both operands are at most the cap, so the sum cannot overflow before it
        // is cut.
        item->diff = std::min<SInt32>(item->diff + df, kSaturated);
        maxDepth = std::max(maxDepth, d);
        maxWidth = std::max(maxWidth, w);
        item->columns.push_back(col);
      }
    }
    // Each item leaves here with at least one column. Without this `count` would be 0 and the
    // product of widths would collapse to 0 for the whole table.
    if (item->columns.empty()) {
      FillInDefaultColumn(item, embedded, external ? "<All Levels>" : "<No Levels>",
                          external ? grid_always_wild : grid_no_levels);
      item->diff = 1;
    }
    item->count = static_cast<SInt32>(item->columns.size());
    item->depth = 1 + maxDepth;
    item->width = Mul(item->count, maxWidth);
    *depth_in += item->depth;
    *width_in = Mul(*width_in, item->width);
    *diff_in = Mul(*diff_in, item->diff);
    // `next` and `tnext` start out equal. ReadInFactors later cuts `tnext` between top and left,
    // while `next` keeps running through the whole chain.
    if (last) {
      last->next = last->tnext = item;
    } else {
      head = item;
    }
    last = item;
  }
  return head;
}

// Reads a set's chain and splits it into top and left, adding a pseudo-factor to a side that would
// be empty. `g->top` is overwritten without being freed, so the caller must have taken or freed
// the old chain. `crossing_set` and `start_position` must be set beforehand.
void ReadInFactors(GridRec* rec, EntryRef* ref, EntryRef* fstruct, SInt32 length, VersionMarker** vm) {
  GridData* g = rec->grid;
  SInt32 d = 0, w = 1, df = 1;
  GridItem* chain = ReadFactorStructure(ref, fstruct, &d, &w, &df, vm, g->start_position, length, 0);
  g->top = chain;
  g->left = nullptr;
  g->tc_zero = g->lc_zero = 0;
  g->top_depth = 0;
  g->top_width = 1;
  g->left_depth = 0;
  g->left_width = 1;
  SInt32 real = 0;
  for (GridItem* i = chain; i; i = i->next) real++;
  SInt32 tcount = GetTopCount(ref, g->crossing_set, vm);
  // With no factor on top a pseudo-factor goes in front and `tcount` becomes 1, so the split below
  // falls right after it and the real factors land on the left.
  if (chain && tcount == 0) {
    GridItem* pseudo = MakeEmptyGridItem();
    pseudo->next = pseudo->tnext = chain;
    g->top = pseudo;
    tcount = 1;
    g->tc_zero = 1;
  }
  SInt32 count = 0, depth = 0, width = 1;
  bool reached = false;
  GridItem* last = nullptr;
  // For factors A, B, C and a top count of 2, the split comes at B: the sums so far become the
  // top's, `left` becomes C, B's `tnext` is cut, and the sums start afresh for the left.
  for (GridItem* item = g->top; item; item = item->next) {
    count++;
    depth += item->depth;
    width = Mul(width, item->width);
    last = item;
    if (!reached && count == tcount) {
      g->top_depth = depth;
      g->top_width = width;
      g->left = item->tnext;
      item->tnext = nullptr;
      depth = 0;
      width = 1;
      reached = true;
    }
  }
  // No factor remained for the left, either because the top count equals the chain's length or
  // because it was never met. The count is then set to the real factors. The pseudo-factor is
  // linked by `next` alone, so the walk over the top by `tnext` still ends at the last real
  // factor.
  if (chain && !g->left) {
    GridItem* pseudo = MakeEmptyGridItem();
    last->next = pseudo;
    g->left = pseudo;
    tcount = real;
    g->lc_zero = 1;
    if (!reached) {
      g->top_depth = depth;
      g->top_width = width;
    }
    depth = 1;
    width = 1;
    count++;
  }
  if (!chain) tcount = 0;
  // `count`, `tcount` and `lcount` include pseudo-factors; `real_count` does not. An empty chain
  // leaves all four at 0.
  g->count = count;
  g->tcount = tcount;
  g->lcount = count - tcount;
  g->real_count = real;
  g->left_depth = g->left ? depth : 0;
  g->left_width = g->left ? width : 1;
}

// Follows `next`, so freeing from `top` frees the left factors too; `left` points into the same
// chain and must not be freed separately. Nested chains go first, then the item's two holds.
void TrashGrid(GridItem* grid) {
  while (grid) {
    GridItem* next = grid->next;
    for (ColumnRec& c : grid->columns) TrashGrid(c.subs);
    Release(&grid->ref);
    Release(&grid->owner);
    delete grid;
    grid = next;
  }
}

void ZeroGridFlags(GridItem* grid) {
  for (; grid; grid = grid->next) {
    grid->flag = grid->flag2 = 0;
    for (ColumnRec& c : grid->columns) {
      c.flag = 0;
      ZeroGridFlags(c.subs);
    }
  }
}

// Calls SameGridStructure for the nested chains, which calls back here for each of their columns.
short SameColumnStructure(const ColumnRec* a, const ColumnRec* b) {
  return SameText(a->name, b->name) && a->count == b->count && SameGridStructure(a->subs, b->subs) ? 1 : 0;
}

// A factor without a valid `ref` makes the answer 0, so chains with a pseudo-factor do not compare
// as equal. The counts are compared before the columns are indexed. The loop ends with at least
// one pointer null, so the final test holds only when both chains ran out together; two null
// chains are the same.
short SameGridStructure(GridItem* a, GridItem* b) {
  for (; a && b; a = a->next, b = b->next) {
    if (!a->ref || !b->ref || !ValidRef(a->ref) || !ValidRef(b->ref)) return 0;
    if (!ReferenceSameEntry(a->ref, b->ref) || !SameText(a->name, b->name) || a->count != b->count) return 0;
    for (SInt32 i = 0; i < a->count; i++)
      if (!SameColumnStructure(&a->columns[static_cast<size_t>(i)], &b->columns[static_cast<size_t>(i)])) return 0;
  }
  return a == b ? 1 : 0;
}

void ClearGridData(GridData* g) {
  TrashGrid(g->top);
  g->top = g->left = nullptr;
  if (g->sets) DisposeMenu(g->sets);
  g->sets = nullptr;
  g->selected.clear();
  g->boxes.reset();
  g->hweights.clear();
  g->vweights.clear();
  g->select_strings.reset();
  g->select_arrays.reset();
  g->column_arrays.reset();
  Release(&g->selected_factor);
  ReleaseVersionMarkers(&g->vm);
}

// Reads the grid anew in a fixed order: the selection is saved as names while the old chain and
// its boxes still exist, the new chain is read and compared with the old one, and only then is the
// old one freed.
void ReadInGrid(EntryRef* ref, GridRec* wrec) {
  GridData* g = wrec->grid;
  GridGraph* graph = wrec->graph;
  ReleaseVersionMarkers(&g->vm);
  if (g->grid_size != 0) {
    // Remembers the first real factor that is switched on, with a hold of its own because the
    // chain's hold ends with the old chain. A factor remembered earlier is kept.
    if (!g->selected_factor)
      for (GridItem* i = g->top; i; i = i->next)
        if (i->on > 0 && i->ref && ValidRef(i->ref)) {
          g->selected_factor = i->ref;
          Hold(i->ref);
          break;
        }
    // Cells and titles share one name table, so their saved indexes can both be checked against it
    // after the reading. Without boxes no specs can be built, and the table stays empty.
    g->select_strings.emplace();
    if (graph && graph->boxesPos && g->boxes) {
      g->select_arrays.emplace();
      BuildSelectionList(wrec, &*g->select_strings, &*g->select_arrays);
      g->column_arrays.emplace();
      BuildColumnList(wrec, g, &*g->select_strings, &*g->column_arrays);
    }
  }
  // The old chain is only detached here; it has to live until the structures have been compared.
  GridItem* old = g->top;
  g->top = g->left = nullptr;
  if (g->sets) DisposeMenu(g->sets);
  g->sets = nullptr;

  // Locating the set shown; the table's defaults where it says nothing.
  TableSetInfo info;
  EntryRef* table = GetFactorTable(ref);
  const bool hasTable = ReadTableSet(ref, g->crossing_set, &info, &g->vm);
  if (!hasTable) info = TableSetInfo{};
  if (ref) DoAppendOneVersion(&g->vm, ref);
  if (table) {
    DoAppendOneVersion(&g->vm, table);
    for (const char* list : {"SetNames", "Types", "AccessTypes", "BaseCellWeights"})
      if (EntryRef* sub = Sub(table, list)) DoAppendOneVersion(&g->vm, sub);
  }
  if (EntryRef* top = ref ? LocateDataAttrib(ref, "TopCount") : nullptr) DoAppendOneVersion(&g->vm, top);
  // These must be stored before ReadInFactors runs, which takes the start position and the set
  // number for the top count from `g`.
  g->crossing_set = info.set;
  g->start_position = info.start;
  g->crossType = info.type;
  g->accessType = info.access;
  g->cellWeight = info.baseWeight;
  // A set's name is its token's value: a quoted name shows without quotes.
  EntryRef* names = Sub(table, "SetNames");
  // A set without a name token is shown by its number counted from 1, so set 0 reads "1".
  auto setName = [&](short i) { return names && i < TokenCount(names) ? ValueText(names, i) : NumberText(i + 1); };
  std::snprintf(g->setName, sizeof g->setName, "%s", setName(info.set).c_str());
  g->info[0] = 0;

  // The set menu: set names taken literally, then the new-set item.
  Str255 empty = {0};
  g->sets = NewMenu(kGridSetMenuID, empty);
  for (short i = 0; i < info.setCount; i++) {
    const std::string name = setName(i);
    MyAppendMenu(g->sets, name.c_str(), 0);
  }
  Str255 sep, item;
  // AppendMenu interprets special characters: "(" disables the item and "-" draws a separator. Set
  // names go through MyAppendMenu instead so that such characters in them stay text.
  CopyCStringToPascal("(-", sep);
  AppendMenu(g->sets, sep);
  CopyCStringToPascal("New\xC9", item);
  AppendMenu(g->sets, item);

  ReadInFactors(wrec, ref, hasTable ? table : nullptr, hasTable ? info.length : 0, &g->vm);
  // Raised only from 0, so a value set before the reading survives.
  if (g->newSelection == 0 && !SameGridStructure(g->top, old)) g->newSelection = 1;

  TrashGrid(old);
  // The title list points at items of the chain just freed, so it must go together with the screen
  // boxes before anything looks up a title.
  g->selected.clear();
  if (graph) graph->boxesPos.reset();
  g->boxes.reset();
  g->factor_selected = g->real_factor_selected = 0;
  g->column_selected = g->non_selected = g->noningrid_selected = 0;
  g->updateVersion++;
  if (graph) {
    graph->scrolls_need_reset = 1;
    graph->use_old_offsets = 0;
    graph->real_scale = 0;
  }
}

// Reads just the factor chain of a named set, without menu, selection or version markers. It
// returns 1 for an empty set as well, with `top` null. Pair it with FreeMiniReadFactorStruct.
short MiniReadFactorStruct(GridRec* rec, EntryRef* ref, char* setName, short* length_out) {
  if (!rec || !rec->grid) return 0;
  EntryRef* table = GetFactorTable(ref);
  if (!table) return 0;
  short start = 0, length = 0;
  if (GetSetPosition(table, setName, &start, &length, nullptr) < 0) return 0;
  if (length_out) *length_out = length;
  rec->grid->start_position = start;
  ReadInFactors(rec, ref, table, length, nullptr);
  return 1;
}

void FreeMiniReadFactorStruct(GridRec* rec) {
  if (!rec || !rec->grid) return;
  TrashGrid(rec->grid->top);
  rec->grid->top = rec->grid->left = nullptr;
}

// Crossing specs.

short CollectCrossingByBox(const GridBox& look, GridRec* rec, GridData* drec, GridNames* strings,
                           std::vector<SInt32>* inf, short read_only, size_t titles) {
  // 1 means that no name was missing, not that a title was met: without boxes nothing is added and
  // the answer is still 1.
  if (!drec->boxes || !rec->graph || !rec->graph->boxesPos) return 1;
  const std::vector<TitleRec>& list = *drec->boxes;
  const std::vector<GridBox>& rects = *rec->graph->boxesPos;
  // Titles and rectangles are parallel lists; the shortest bound wins, and `titles` lets a caller
  // restrict the search to the first ones.
  const size_t n = std::min({list.size(), rects.size(), titles});
  for (size_t i = 0; i < n; i++) {
    if (!Meets(rects[i], look)) continue;
    GridItem* item = list[i].grid;
    if (!item || !item->ref || !ValidRef(item->ref)) continue;
    const ColumnRec& col = item->columns[static_cast<size_t>(list[i].col)];
    // Factor and level names share one table. A top-level factor stored at 0 with its level at 1
    // gives {0, 1, 0}; a placeholder column gives level -1. On a missing name the triples already
    // added stay in `inf`.
    const SInt32 f = NameIndex(strings, ExtendedName(item), read_only);
    const SInt32 l = col.not_here ? -1 : NameIndex(strings, PStringToString(col.name), read_only);
    if (f < 0 || (!col.not_here && l < 0)) return 0;
    inf->insert(inf->end(), {f, l, col.embedded});
  }
  return 1;
}

short CollectCrossingSpecForBox(GridRec* rec, GridData* drec, GridNames* strings,
                                std::vector<SInt32>* inf, const GridBox& box, short read_only) {
  GridGraph* graph = rec->graph;
  // One line goes down through the box's middle to its bottom and one across to its right edge,
  // collecting the top titles first and then the left ones, the order CellSpecs uses.
  const SInt32 hmid = box.left + (box.right - box.left) / 2;
  const SInt32 vmid = box.top + (box.bottom - box.top) / 2;
  if (!CollectCrossingByBox({graph->v_offset, hmid, box.bottom, hmid}, rec, drec, strings, inf, read_only)) return 0;
  return CollectCrossingByBox({vmid, graph->h_offset, vmid, box.right}, rec, drec, strings, inf, read_only);
}

void CollectCrossingSpec(GridRec* rec, GridData* drec, SInt32 pos, GridNames* strings,
                         std::vector<SInt32>* inf) {
  CollectCrossingSpecForBox(rec, drec, strings, inf, GridCellBox(rec, pos), 0);
}

// Order does not matter and the third value of a triple is ignored. Equal lengths make the one-way
// search sufficient as long as a spec does not repeat a pair. Two empty specs are the same.
short SameCrossingSpec(const SInt32* a, size_t alen, const SInt32* b, size_t blen) {
  if (alen != blen) return 0;
  for (size_t i = 0; i + 2 < alen; i += 3) {
    bool found = false;
    for (size_t j = 0; j + 2 < blen && !found; j += 3) found = a[i] == b[j] && a[i + 1] == b[j + 1];
    if (!found) return 0;
  }
  return 1;
}

void BuildSelectionList(GridRec* wrec, GridNames* strings, std::vector<std::vector<SInt32>>* arrays) {
  GridData* g = wrec->grid;
  const auto cols = static_cast<SInt32>(wrec->graph->widths.size());
  // The recorded cell count and the selection array can differ in size, so the smaller one bounds
  // the loop. Positions run row by row: with 4 columns, position 9 is row 2, column 1.
  const SInt32 cells = std::min<SInt32>(g->grid_size, static_cast<SInt32>(g->selected.size()));
  if (cols <= 0) return;
  CellSpecs specs(wrec, strings, false);
  for (SInt32 pos = 0; pos < cells; pos++) {
    if (!Selected(g->selected[static_cast<size_t>(pos)])) continue;
    std::vector<SInt32> spec;
    specs.Spec(pos / cols, pos % cols, &spec);
    arrays->push_back(std::move(spec));
  }
}

// Marks the cells whose crossing was selected before, wherever they now stand; other cells are
// left as they are. Hashed keys spare comparing each cell with each saved spec.
void RestoreCellSelection(GridRec* wrec) {
  GridData* g = wrec->grid;
  if (!g->select_strings || !g->select_arrays || g->select_arrays->empty()) return;
  std::unordered_map<std::string, bool> saved;
  for (const std::vector<SInt32>& spec : *g->select_arrays) saved.emplace(SpecKey(spec), true);
  const auto cols = static_cast<SInt32>(wrec->graph->widths.size());
  const auto rows = static_cast<SInt32>(wrec->graph->heights.size());
  // Lookups are read-only: a crossing with a name that was not saved cannot have been selected, so
  // Spec fails and the cell is skipped.
  CellSpecs specs(wrec, &*g->select_strings, true);
  std::vector<SInt32> spec;
  for (SInt32 r = 0; r < rows; r++)
    for (SInt32 c = 0; c < cols; c++) {
      const auto pos = static_cast<size_t>(r * cols + c);
      if (pos >= g->selected.size() || !specs.Spec(r, c, &spec)) continue;
      if (saved.count(SpecKey(spec))) g->selected[pos] = 1;
    }
}

void BuildColumnList(GridRec* rec, GridData* drec, GridNames* strings,
                     std::vector<SavedColumn>* arrays) {
  if (!drec->boxes || !rec->graph->boxesPos) return;
  const std::vector<TitleRec>& list = *drec->boxes;
  const std::vector<GridBox>& rects = *rec->graph->boxesPos;
  for (size_t i = 0; i < list.size() && i < rects.size(); i++) {
    if (!Selected(list[i].selected) || !list[i].grid) continue;
    // A title is saved as its own name plus the titles enclosing it, which tells apart equal level
    // names under different factors or levels.
    SavedColumn saved;
    saved.name = PStringToString(list[i].grid->columns[static_cast<size_t>(list[i].col)].name);
    // A title that begins left of the first cell column belongs to the left side, where the
    // enclosing titles lie to its left rather than above.
    const bool vert = rects[i].left < rec->graph->h_start;
    CollectCrossingByBox(EnclosingLine(rec->graph, rects[i], vert), rec, drec, strings, &saved.triples, 0);
    arrays->push_back(std::move(saved));
  }
}

short WasInOldSelection(GridRec* wrec, const GridBox& box) {
  GridData* g = wrec->grid;
  if (!g->select_strings || !g->select_arrays) return 0;
  std::vector<SInt32> spec;
  // A name missing from the saved table means the box's crossing is new, so it cannot match.
  if (!CollectCrossingSpecForBox(wrec, g, &*g->select_strings, &spec, box, 1)) return 0;
  for (const std::vector<SInt32>& old : *g->select_arrays)
    if (SameCrossingSpec(spec.data(), spec.size(), old.data(), old.size())) return 1;
  return 0;
}

short ColumnWasInOldSelection(GridRec* wrec, const unsigned char* name, const GridBox& in_box, short vert,
                              size_t titles) {
  GridData* g = wrec->grid;
  if (!g->column_arrays || !g->select_strings) return 0;
  const std::string text = PStringToString(name);
  for (const SavedColumn& saved : *g->column_arrays) {
    // The cheap name test comes first. A title must then also have the same enclosing titles,
    // looked up among the first `titles` boxes; a mismatch moves on, since several saved titles
    // can share a name.
    if (stricmp_2(saved.name.c_str(), text.c_str()) != 0) continue;
    std::vector<SInt32> now;
    if (!CollectCrossingByBox(EnclosingLine(wrec->graph, in_box, vert != 0), wrec, g, &*g->select_strings, &now, 1,
                              titles))
      continue;
    if (SameCrossingSpec(now.data(), now.size(), saved.triples.data(), saved.triples.size())) return 1;
  }
  return 0;
}

// Gives the row and column of the first and of the last selected cell in reading order. With 4
// columns and cells 2 and 5 selected the range is {0, 2, 1, 1}. Without a selection `range` is
// untouched and the answer is 0.
short GetCurrentSelectRange(GridRec* wrec, GridBox* range) {
  GridData* g = wrec->grid;
  const SInt32 cols = static_cast<SInt32>(wrec->graph->widths.size());
  if (cols <= 0) return 0;
  SInt32 first = -1, last = -1;
  for (SInt32 pos = 0; pos < static_cast<SInt32>(g->selected.size()); pos++)
    if (Selected(g->selected[static_cast<size_t>(pos)])) {
      if (first < 0) first = pos;
      last = pos;
    }
  if (first < 0) return 0;
  *range = {first / cols, first % cols, last / cols, last % cols};
  return 1;
}

void DeselectEverything(GridRec* wrec) {
  GridData* g = wrec->grid;
  std::fill(g->selected.begin(), g->selected.end(), 0);
  if (g->boxes)
    for (TitleRec& t : *g->boxes) t.selected = 0;
}

// With `h_start` 100, `v_start` 60, widths 40 and 50 and heights 20 and 20, position 3 is row 1,
// column 1: left 140, right 190, top 80, bottom 100. A negative position or a grid without columns
// gives an empty box at the first cell's corner.
GridBox GridCellBox(GridRec* rec, SInt32 pos) {
  GridGraph* graph = rec->graph;
  const SInt32 cols = static_cast<SInt32>(graph->widths.size());
  GridBox box{graph->v_start, graph->h_start, graph->v_start, graph->h_start};
  if (cols <= 0 || pos < 0) return box;
  const SInt32 col = pos % cols, row = pos / cols;
  for (SInt32 i = 0; i < col; i++) box.left += graph->widths[static_cast<size_t>(i)];
  box.right = box.left + graph->widths[static_cast<size_t>(col)];
  for (SInt32 i = 0; i < row && i < static_cast<SInt32>(graph->heights.size()); i++)
    box.top += graph->heights[static_cast<size_t>(i)];
  // A row past the last one gets a box of no height below the grid instead of reading beyond
  // `heights`.
  box.bottom = box.top + (row < static_cast<SInt32>(graph->heights.size()) ? graph->heights[static_cast<size_t>(row)] : 0);
  return box;
}

