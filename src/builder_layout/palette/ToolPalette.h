// The builder's tool palette: tools, the object kinds that can be created
// and the designer's event types, as an icon bar inside a window or as one
// floating palette (dialog 738) that every builder window shares while
// `usePalette` is on; the magnets that dock it; and the register of
// floating ("ghost") windows told when the builder suspends them.
#pragma once

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/windows/Window.h"

struct PaletteInfo {
  char tools_on, objects_on, factors_on, events_on;  // the sections' icons enabled
  short palette_active;      // the selected position
  short use_special_cursor;
  short special_cursor_on;
  Handle special_cursor;
  short scroll;              // vertical offset of the icons, 0 or negative
  short uses_scrolls;        // 0 none, 1 bands shown, -1 a band pressed
};

struct StandardIconRec {
  short icon;     // icon ID; -1, -2, -3 a header; 0 an empty cell or the end
  short enabled;  // the section flag of PaletteInfo (0 tools ... 3 events)
  short (*SelectProc)(short icon);  // run on a Command-click; a new icon or 0
  Handle cursor;
};

constexpr short kStandardIconCount = 16;
constexpr short kFirstEventPosition = 15;
constexpr short kPaletteDialogID = 738;
constexpr short kMagnetOffIcon = 800;
constexpr short kMagnetOnIcon = 801;

extern StandardIconRec standardIcons[kStandardIconCount];
extern const unsigned char* const standardSectionHeaders[3];

using ChangePalettePosProc = void (*)(DialogPtr dial, PaletteInfo* p);
using GetObjectDropArea = short (*)(Rect* area, DialogPtr dial, short icon, short drop);
using SnRProc = void (*)(WindowPtr wind, short resume);

struct MagLinkRec {
  DialogPtr dial;
  short which;
  ChangePalettePosProc Proc;
  GetObjectDropArea DProc;
  PaletteInfo* p;
};

struct SuspendRestoreRec {
  WindowPtr wind;
  SnRProc snRProc;
};

extern PaletteInfo pinfo;
extern DialogPtr paletteWindow;
extern short palette_is_on;
extern WindowPtr windowNextTo;
extern short wntLeft, wntTop;
extern short ghost_windows_suspended;

void UpdateIconBar(DialogPtr dial, short item, short start, short end, short start2, short end2, PaletteInfo* p,
                   short setCursor);
void DoIconBarClick(DialogPtr dial, short item, short start, short end, short start2, short end2, PaletteInfo* p,
                    Point where);
void CyclePaletteActive(DialogPtr dial, short item, short start, short end, PaletteInfo* p, short modifiers);
short DoPaletteDrag(DialogPtr dial, PaletteInfo* p);
// Whether position `pos` cannot be selected under `p`.
short CheckPaletteActive(short pos, PaletteInfo* p);
// The cell of position `pos` in an icon bar of `item` showing [start, end)
// then [start2, end2), shifted by `scroll`; false when it is not shown.
bool PaletteCellRect(const Rect& item, short start, short end, short start2, short end2, short scroll, short pos,
                     Rect* cell);
// The number of positions: the standard ones and one per event type.
short PalettePositionCount();

void InitPInfo();
void OpenToolPalette();
short CloseToolPalette(WindowPtr wind);
void TogglePaletteState();
void UpdatePalettePosition(WindowPtr wind);

PaletteInfo* LinkMagnetIcon(DialogPtr dial, short which, ChangePalettePosProc Proc, GetObjectDropArea DProc);
void RemoveMagnetLink(DialogPtr dial);
void UpdateMagnet(DialogPtr dial);
void DoMagnetIconClick(DialogPtr dial);
Handle GetClosedScissors();

void PrepareToOpenGhost();
short DoneOpeningGhost(WindowPtr wind, SnRProc proc);
void CloseGhostWindow(WindowPtr wind);
void SuspendGhostWindows();
void ResumeGhostWindows();
WindowPtr PtInGhost(Point pt);
void RestorePaletteTraps();
