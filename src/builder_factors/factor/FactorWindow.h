// The factor window (dialog 727, window code '!fac'): one factor entry's
// levels with their weights, its level attributes as columns and the
// values as a matrix, its access order and the status of the selected
// value. It keeps no model: every change goes straight into the script
// and the window reads the script again when what it showed changes.
//
// One window serves the four factor kinds (icons 183 factor, 187 list
// factor, 195 single list factor, 194 file list factor). The lists and
// their drawing are in FactorWindowLists.h, the edits in FactorEditing.h.
#pragma once

#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/hierarchy/Hierarchy.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/lists/List.h"
#include "platform/menus/Menu.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"
#include "toolkit/dialogs/DialogLists.h"

constexpr short kFactorDialogID = 727;
constexpr SInt32 kFactorWindowCode = '!fac';

// The kind icons.
enum : short {
  kFactorKindIcon = 183,
  kLevelKindIcon = 184,
  kListFactorKindIcon = 187,
  kFileFactorKindIcon = 194,
  kSingleFactorKindIcon = 195,
};

// Dialog 727's items.
enum : short {
  fw_Edit = 1,
  fw_Stuff = 2,
  fw_AttribLabel = 3,
  fw_Name = 4,
  fw_Attribs = 5,
  fw_Levels = 6,
  fw_LevelLabel = 7,
  fw_EntryNote = 9,
  fw_WeightFrame = 11,
  fw_Weight = 12,
  fw_Access = 13,
  fw_EntryNote2 = 14,
  fw_Matrix = 15,
  fw_LevelBar = 16,
  fw_AttribBar = 17,
  fw_MatrixFocus = 18,
  fw_NewLevel = 19,
  fw_NewAttribHidden = 20,
  fw_RightMark = 21,
  fw_BottomMark = 22,
  fw_SingleNote = 23,
  fw_ListNote = 24,
  fw_WeightLabel = 25,
  fw_Status = 26,
  fw_StatusLabel = 27,
  fw_Status2 = 28,
  fw_ColumnMarks = 29,
  fw_LevelFactors = 30,
  fw_NewAttrib = 31,
  fw_SingleType = 32,
};

constexpr short kFactorRowHeight = 18;
constexpr short kAttribCellHeight = 36;
constexpr short kDefaultCellSize = 132;
// The matrix cells hold a status byte and the value, at most this much.
constexpr short kValueCellBytes = 50;
// The lists' rows are 16-bit: a longer factor shows this many levels.
constexpr SInt32 kMaxShownLevels = 32767;
// The levels the window shows at most, kMaxShownLevels; no script holds
// more levels than that, so a test lowers it to reach the cut.
extern SInt32 shownLevelsLimit;

struct FactorWindowData {
  WindowProcRec rec;
  EntryRef* ref;
  short noncompact;  // 1 for a factor whose levels are entries
  char single;
  char fileSing;
  short icon;
  WindowPtr wind;
  VersionMarker* vm;
  ListHandle levels;
  short levelAccessOrder;
  UInt32 nameHasChanged;  // clock seconds of the last keystroke; 0 committed
  ListHandle attribs;
  char active;
  char portEdit;  // 0, or 1 + the row whose weight is being edited
  Handle wholeList;
  ListHandle values;
  AttribItemDef* adef;
  short acount;
  ListDialogItemStruct levelsRec, attribsRec, valuesRec;
  char oldName[256];
  SInt32 levelCount;     // levels in the script, the shown ones at most shownLevelsLimit
  short toldTooMany;     // the too-many-levels message was given
  short weightRow;       // the row whose weight field is open (-1 none)
};

extern short standard_width;

// The open procedure of the factor kinds 183, 187 and 195; `hrec` is not
// used. A window already showing the entry comes to the front.
void OpenFactor(EntryRef* ref, HierRec* hrec, SInt32 data);
short CloseFactorWindow(WindowPtr wind);
// Reads the factor into the window: 1, or 0 when its entry is gone. With
// `draw` the whole dialog is redrawn off screen.
short RereadFactorData(WindowPtr wind, short draw);
short FactorEvent(WindowPtr wind, EventRecord* event);
void FactorActivate(WindowPtr wind, short active);
void FactorEdit(WindowPtr wind, short code, intptr_t menu);
void FactorBackground(WindowPtr wind);
void FactorZoom(WindowPtr wind, short part, Point where);
// The builder's menu hook while the window is active: ends a weight edit
// (accepting it), commits a pending rename and refreshes the menus.
short HandleFactorWindowMenus(short item);
void TurnOnFactorMenus(FactorWindowData* data);
void TurnOffFactorMenus();
void CheckFactorMenuEnables(FactorWindowData* data, MenuHandle menu);
// Commits the name field as the factor's new name.
void ChangeFactorName(WindowPtr wind);

// The record of an open factor window, or null.
FactorWindowData* GetFactorWindowData(WindowPtr wind);
