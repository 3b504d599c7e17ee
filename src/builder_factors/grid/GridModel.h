// The grid model: one set of a table template's factor table read into a
// chain of factor items and level columns, the geometry the drawing fills
// in, the selection of cells, level titles and factor names, and the
// crossing specs that carry the selection across a re-reading. The model is
// never written back; every edit goes into the script and is read again.
//
// Sizes, offsets and counts are 32-bit: a table of two factors of 181
// levels is 46,517 pixels wide at the largest scale. Rectangles of the
// model are 32-bit too (`GridBox`); pixels clamp to the window system's
// range only where they enter a `Rect` for drawing.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "builder_core/hierarchy/Hierarchy.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/base/Types.h"
#include "platform/controls/Control.h"
#include "platform/menus/Menu.h"
#include "platform/windows/Window.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"

// Kinds of pseudo-level (`ColumnRec::not_here`).
enum : char {
  grid_real_level = 0,
  grid_no_levels = 1,       // "<No Levels>"
  grid_always_wild = 2,     // "<All Levels>" of an external factor
  grid_fake_no_levels = 3,  // "Trials:"
};

// The set menu's ID (built by every reading, not a resource).
constexpr short kGridSetMenuID = 412;
// The largest set laid out: the cell bytes are counted in 16 bits.
constexpr SInt32 kMaxGridCells = 32767;

// The names that crossing specs index, looked up ignoring ASCII case.
struct GridNames {
  std::vector<std::string> names;
  std::unordered_map<std::string, SInt32> index;  // folded name -> position
};

// A rectangle of the model, 32-bit.
struct GridBox {
  SInt32 top = 0, left = 0, bottom = 0, right = 0;
};

// A weight fraction, kept reduced with a positive denominator.
struct GridWeight {
  SInt32 num = 1, den = 1;
};

struct GridItem;

struct ColumnRec {
  unsigned char name[256] = {0};  // length-prefixed
  SInt32 count = 0;               // factors nested under the level
  SInt32 depth = 0, width = 1, diff = 1;
  SInt32 weight = 1;
  char embedded = 0;
  char not_here = grid_real_level;
  short flag = 0;
  GridItem* owner = nullptr;
  SInt32 position = 0;
  GridItem* subs = nullptr;
};

struct GridItem {
  unsigned char name[256] = {0};  // length-prefixed; empty for a pseudo-factor
  EntryRef* ref = nullptr;        // held
  EntryRef* owner = nullptr;      // held
  SInt32 pos = 0;
  std::vector<ColumnRec> columns;
  SInt32 count = 0, depth = 0, width = 0, diff = 0;
  SInt32 boxid = -1;
  short accessType = 0;
  std::string extName;  // the reference's extended name, once asked for
  signed char on = 0;  // positive: the name is selected; -2 (254) a drag target
  char external = 0;
  char flag = 0, flag2 = 0;
  GridItem* next = nullptr;
  GridItem* tnext = nullptr;
};

// One drawn level title.
struct TitleRec {
  GridItem* grid = nullptr;
  SInt32 col = 0;
  short selected = 0;  // a counter: selected when positive and not a multiple of 3; -2 a drag target
};

// A selected title saved across a reading: its name and the triples of the
// titles that enclosed it.
struct SavedColumn {
  std::string name;
  std::vector<SInt32> triples;
};

struct GridData {
  short locked = 1;
  SInt32 updateVersion = 0;
  EntryRef* ref = nullptr;
  VersionMarker* vm = nullptr;
  HierRec* hrec = nullptr;
  short dont_update = 0;
  UInt32 newSelection = 0;
  short crossing_set = 0;
  MenuHandle sets = nullptr;
  SInt32 start_position = 0;
  SInt32 real_count = 0;
  char setName[256] = {0};
  GridItem* top = nullptr;
  GridItem* left = nullptr;
  SInt32 top_depth = 0, top_width = 1, left_depth = 0, left_width = 1;
  SInt32 count = 0, tcount = 0, lcount = 0;
  char tc_zero = 0, lc_zero = 0;
  std::vector<GridWeight> hweights, vweights;
  std::vector<unsigned char> selected;  // empty: no cell bytes
  char factor_selected = 0, real_factor_selected = 0;
  SInt32 column_selected = 0, non_selected = 0, noningrid_selected = 0, colingrid_selected = 0;
  SInt32 grid_size = 0;
  short accessType = 8, crossType = 1, cellWeight = 1;
  char info[80] = {0};
  std::optional<std::vector<TitleRec>> boxes;
  // The saved selection (empty when none).
  std::optional<GridNames> select_strings;
  std::optional<std::vector<std::vector<SInt32>>> select_arrays;
  std::optional<std::vector<SavedColumn>> column_arrays;
  EntryRef* selected_factor = nullptr;  // held
};

struct GridGraph {
  short active = 1;
  short scale = 32;
  short show_weights = 1;
  short real_scale = 0;
  SInt32 cell_height = 12, cell_width = 55, cell_down = 10, cell_margin = 5;
  SInt32 table_width = 0, table_height = 0;
  short scrolls_need_reset = 0;
  short use_old_offsets = 0;
  SInt32 v_offset = 0, h_offset = 0;
  SInt32 v_start = 0, h_start = 0;
  SInt32 factor_width = 0;
  SInt32 hscroll_move = 0, vscroll_move = 0;
  std::vector<SInt32> widths, heights;
  Rect view{};
  std::optional<std::vector<GridBox>> boxesPos;
  std::optional<std::vector<GridBox>> gridBoxes;
};

struct GridRec {
  WindowProcRec rec{};
  WindowPtr wind = nullptr;
  short ditem = 1;
  SInt32 updateVersion = 0;
  ControlHandle vscroll = nullptr, hscroll = nullptr;
  GridData* grid = nullptr;
  GridGraph* graph = nullptr;
  SInt32 pauseTime = 0;
  SInt32 serverTag = 0;  // key in the hierarchy's server list while the grid serves its cells
};

// The cell measures of a scale.
void SetGridMeasures(GridGraph* graph, short scale);

void ReadInGrid(EntryRef* ref, GridRec* wrec);
void ReadInFactors(GridRec* rec, EntryRef* ref, EntryRef* fstruct, SInt32 length, VersionMarker** vm);
GridItem* ReadFactorStructure(EntryRef* ref, EntryRef* fstruct, SInt32* depth_in, SInt32* width_in, SInt32* diff_in,
                              VersionMarker** vm, SInt32 start_pos, SInt32 length, char embedded);
void FillInDefaultColumn(GridItem* grid, char embedded, const char* name, char not_here);
GridItem* MakeEmptyGridItem();
short MiniReadFactorStruct(GridRec* rec, EntryRef* ref, char* setName, short* length_out);
void FreeMiniReadFactorStruct(GridRec* rec);
void TrashGrid(GridItem* grid);
void ZeroGridFlags(GridItem* grid);
short SameGridStructure(GridItem* a, GridItem* b);
short SameColumnStructure(const ColumnRec* a, const ColumnRec* b);

// Crossing specs: triples (factor name index, level name index or -1,
// nesting depth) into `strings`.
void CollectCrossingSpec(GridRec* rec, GridData* drec, SInt32 pos, GridNames* strings,
                         std::vector<SInt32>* inf);
short CollectCrossingSpecForBox(GridRec* rec, GridData* drec, GridNames* strings,
                                std::vector<SInt32>* inf, const GridBox& box, short read_only);
short CollectCrossingByBox(const GridBox& look, GridRec* rec, GridData* drec, GridNames* strings,
                           std::vector<SInt32>* inf, short read_only, size_t titles = SIZE_MAX);
short SameCrossingSpec(const SInt32* a, size_t alen, const SInt32* b, size_t blen);
void BuildSelectionList(GridRec* wrec, GridNames* strings, std::vector<std::vector<SInt32>>* arrays);
void BuildColumnList(GridRec* rec, GridData* drec, GridNames* strings,
                     std::vector<SavedColumn>* arrays);
short WasInOldSelection(GridRec* wrec, const GridBox& box);
// `titles`: how many titles of the list are laid out so far.
short ColumnWasInOldSelection(GridRec* wrec, const unsigned char* name, const GridBox& in_box, short vert,
                              size_t titles);
// Selects every cell whose crossing spec was selected before the reading
// (the saved selection of `wrec`'s data), all cells at once.
void RestoreCellSelection(GridRec* wrec);
short GetCurrentSelectRange(GridRec* wrec, GridBox* range);
void DeselectEverything(GridRec* wrec);

// The box of cell `pos` (row-by-row index).
GridBox GridCellBox(GridRec* rec, SInt32 pos);
// Frees everything a reading made (chain, menu, lists, markers, saved
// selection); the record itself stays.
void ClearGridData(GridData* data);
