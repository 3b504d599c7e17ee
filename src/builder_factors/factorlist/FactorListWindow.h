// The factor-list window (dialog 734): the factors of a group, block or
// trial type grouped into their crossing sets, each set followed by its
// crossing and access pop-ups and a separator. It keeps no model: each
// action writes the script as one undoable step, and the idle procedure
// re-reads when what it shows has changed. Owns its record, the row
// arithmetic, the rows' drawing and the six window procedures.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "foundations/memory/InfiniteString.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/lists/List.h"
#include "platform/menus/Menu.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"
#include "toolkit/dialogs/DialogLists.h"

constexpr short kFactorListDialogID = 734;
constexpr short kFactorKindMenuID = 406;
// '!fa«': the last byte is the Mac Roman guillemet.
constexpr SInt32 kFactorListWindowCode = 0x216661C7;
constexpr short kFactorListRowHeight = 22;
// Longer names are drawn cut; the cells hold them whole.
constexpr short kFactorListShownName = 47;

// Dialog 734's items.
enum : short {
  fl_Open = 1,
  fl_List = 2,
  fl_Default = 4,
  fl_New = 5,
  fl_PopUp = 6,  // moved onto the crossing or access row being drawn or clicked
  fl_Bottom = 7,
};

// The kind byte of a row's cell.
enum : short {
  LIST_NAME = 0,          // value: the factor's kind icon as a byte, then its name
  CROSS_TYPE_POPUP = 1,   // value: the set's crossing type
  ACCESS_TYPE_POPUP = 2,  // value: the set's access type
  OTHER_INFO = 3,         // value 1: the separator
};

// List types of a new factor (items of menu 406).
enum : short {
  ft_Compact = 1,
  ft_File = 2,
  ft_Single = 3,
  ft_Free = 4,
};

struct ListWindowData {
  WindowProcRec rec{};
  EntryRef* ref = nullptr;  // the object whose factors are listed; one share while open
  ListHandle list = nullptr;
  ListDialogItemStruct listRec{};
  HierRec* hrec = nullptr;  // the window's own copy, handed to the factor windows
  VersionMarker* vm = nullptr;
  WindowPtr wind = nullptr;
  infstr sets = nullptr;      // shorts: factor count of each set
  infstr types = nullptr;     // shorts: crossing-type code of each set
  infstr accesses = nullptr;  // shorts: access-type code of each set
  short active = 0;
};

extern MenuHandle factorTypes;
extern short setMenuWidth;
extern short accessMenuWidth;

// Opens (or brings to the front) the factor-list window of `ref`; `hrec`
// stays the caller's (the window keeps a copy).
void OpenFactorList(EntryRef* ref, HierRec* hrec);
// The record of an open factor-list window, or null for another window.
ListWindowData* GetListWindowData(WindowPtr wind);

short TranslateIconType(short icon);
short FigureIconType(short type);

// The factor position of `row`: for a set's own rows the position of its
// last factor; past all sets the factor count with set -1.
short CellToPosition(infstr sets, short row, short* set);
// The row of factor position `pos`, or -1 past the sets.
short PositionToCell(ListWindowData* data, short pos);

void RereadListData(WindowPtr wind, short draw);
void ResizeFListWindow(WindowPtr wind);
// 1 when a mouse-down hit a crossing or access pop-up row.
short OnPopupMenu(WindowPtr wind, EventRecord* event);
void UpdateBetweenIndex(WindowPtr wind, short set, short type);
void RearrangeFactors(DialogPtr dial, short lwhich, short lwhere);
void DeleteSelectedListItem(WindowPtr wind);
// `kind` > 0 a new factor of that list type, -1 from the clipboard, 0 an
// existing factor.
void CreateNewListItem(WindowPtr wind, short kind);

void ListListProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell lCell, int32_t lDataOffset, int16_t lDataLen,
                  ListHandle lHandle);
void DrawTheNewPopup(DialogPtr dial, int16_t which);

short ListEvent(WindowPtr wind, EventRecord* event);
void ListBackground(WindowPtr wind);
short CloseListWindow(WindowPtr wind);
void ListActivate(WindowPtr wind, short active);
void ListEdit(WindowPtr wind, short code, intptr_t data);
void FListZoom(WindowPtr wind, short part, Point where);
