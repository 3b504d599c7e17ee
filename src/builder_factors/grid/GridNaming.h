// The grid's name prompt (dialog 742) and the name checks and first free
// names its edits use: a factor's name against its structure, a level's or
// a set's against its list, and the rename of a token with its
// sub-attribute.
#pragma once

#include "builder_factors/grid/GridCellUpkeep.h"
#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/menus/Menu.h"
#include "script/model/TokenValue.h"
#include "script/read/EntryRefs.h"

constexpr short kGridNameDialogID = 742;

// Items of the prompt that a test or a caller names.
enum : short {
  gnd_OK = 1,
  gnd_Cancel = 2,
  gnd_Name = 3,
  gnd_Prompt = 4,
  gnd_Default = 5,
  gnd_MenuLabel = 6,
  gnd_Menu = 7,
  gnd_List = 8,
  gnd_Another = 9,
  gnd_Done = 10,
  gnd_WeightLabel = 11,
  gnd_Weight = 12,
};

// What the prompt leaves out.
enum : short {
  nif_NO_ANOTHER = 1,
  nif_NO_DONE = 2,
  nif_NO_MENU = 4,
  nif_NO_LIST = 8,
  nif_NO_WEIGHT = 16,
};

// A name check or the Another button: the name, the caller's data, the
// menu value (pop-up item or weight) and the check value. A check answers
// nonzero to accept; a button 0 to refuse, -1 when it has done its work
// and left the next proposal in `name`.
using GridStringProc = short (*)(char* name, LogicalAddress data, short* menu_value, short* check_value);

// The data of the factor-name checks and of the factor Another button.
struct AARec {
  EntryRef* ref = nullptr;    // the structure that will list the factor
  char* curName = nullptr;    // the current name, or null
  DialogPtr dial = nullptr;   // the grid window
  short position = -1;        // token position of the next factor, -1 appends
  ColumnRec* col = nullptr;   // the level the factor goes under, or null
};

// Runs the prompt on `result` (at least 256 bytes): 1 OK, 0 Cancel, -1
// Done. `menu_value` carries the pop-up's item or the weight, never both.
short GetAGridString(char* result, const char* tlabel, GridStringProc CheckProc, GridStringProc ButtonProc,
                     short flags, MenuHandle menu, short* menu_value, short* check_value, LogicalAddress data);

// Factor names (`data` an AARec): its current name in any case, else no
// sub-attribute of the structure by that name; a refusal is reported.
short AttribAlready(char* name, LogicalAddress data, short* menu_value, short* check_value);
// With the list box ticked the name must also make a new entry.
short AttribOrEntryAlready(char* name, LogicalAddress data, short* access, short* entry);
// 1 when `name` is one of `toks` ignoring case (cell components match so).
short IsAlreadyInTokenList(const char* name, TokenValue* toks, short count);
// The first "Factor<n>" that `ref` has no sub-attribute of, and the first
// "Level<n>" that no token names, into `name` (256 bytes).
void GenerateValidFactorName(EntryRef* ref, char* name);
void GenerateLevelName(TokenValue* toks, short count, char* name);

// The rename prompt ("<obj_type> Name:") on a copy of `oldname`: 0
// cancelled, -1 unchanged, 1 when token `pos` of `ref` and the
// sub-attribute of the old name took the new name (into `name`).
short RenameSomething(char* name, char* oldname, EntryRef* ref, short pos, const char* obj_type,
                      GridStringProc validProc, short flags, LogicalAddress vdata, MenuHandle menu, short* mdata,
                      short* ldata);
