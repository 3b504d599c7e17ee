// The trial-type window ('!trl', dialog 721): its record, the record of one
// event on the time-lines, the dialog's items, and the window procedures.
// The timing model is TrialTiming.h, the event writes TrialEvents.h, the
// drawing TimelineDrawing.h.
#pragma once

#include <string>
#include <vector>

#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/hierarchy/Hierarchy.h"
#include "builder_layout/events/EventNameWriter.h"
#include "builder_layout/palette/ToolPalette.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/controls/Control.h"
#include "platform/dialogs/Dialog.h"
#include "platform/lists/List.h"
#include "platform/menus/Menu.h"
#include "script/model/VersionMarkers.h"

constexpr SInt32 kTrialWindowCode = '!trl';
constexpr short kTrialDialogID = 721;
constexpr short kRefMenuID = 400;
constexpr short kEventNameMenuID = 240;
constexpr short kEventNameCopyMenuID = 241;
constexpr short kMoveLineColorCursorID = 500;
constexpr short kNoOutputIcon = 186;
// Icon-list width when the display data holds none.
constexpr short kDefaultIconListWidth = 90;

// Items of dialog 721.
enum : short {
  trl_Name = 1,
  trl_FakeList = 2,
  trl_Attributes = 3,
  trl_Timelines = 4,
  trl_IconList = 5,
  trl_VScroll = 6,
  trl_WholeTrial = 7,
  trl_StartLabel = 8,
  trl_EndLabel = 9,
  trl_InfoFrame = 10,
  trl_StartField = 11,
  trl_InfoText = 12,
  trl_DurationField = 13,
  trl_HScroll = 14,
  trl_ZoomIn = 15,
  trl_ZoomOut = 16,
  trl_Magnet = 17,
  trl_StartText = 18,
  trl_DurationText = 19,
  trl_DurationUnit = 20,
  trl_DrawnStrings = 21,
  trl_LinkKind = 23,
  trl_LinkEvent = 24,
  trl_NotScheduled = 25,
  trl_Factors = 26,
  trl_DurationKind = 27,
  trl_Tools = 28,
  trl_SpanLabel = 30,
  trl_Preview = 31,
};

// How an onset counts.
enum : short { sr_Start = 1, sr_StartOf = 2, sr_EndOf = 3, sr_None = 4 };

// One event of the window.
struct EventItem {
  short output;
  SBEventData e;
  short place;         // token position in the trial's event list
  Point position;      // h from the list's left, v from the top of its content
  short posInited;     // 1 when the position came from the script
  short linkStartRef;  // 1-based index of the event counted from; 0 the trial start
  short curLinkStart;  // sr_...
  unsigned nostart : 2;
  unsigned unscheduled : 2;
  unsigned selected : 4;
  unsigned loopCheck : 4;
  unsigned loopCheck2 : 4;
  short nameWidth;
};

struct TrialWindow {
  WindowProcRec rec;  // first: the registry finds it through the reference constant
  WindowPtr wind;
  EntryRef* ref;
  VersionMarker* vm;
  std::string name;  // the entry's name as last seen
  short icon;
  MenuHandle evtMenu;
  ControlHandle vscroll, hscroll;
  short infoBoxesShown;
  short hOpen;
  short count, real_count;
  char active;
  char processing;
  short v_off;
  short minv, maxv;
  SInt32 start_time, end_time, trial_end, view_time, time_width;
  UInt32 hasNameChanged;
  std::vector<EventItem> event;
  std::string durationString;  // the info box's duration text, whole
  ListHandle fakeList;
  HierRec* hrec;
  PaletteInfo* p;
  // Events already told that they follow an event lasting to the trial end.
  std::vector<std::string> trialEndWarned;
};

// The window's record, or null when `wind` is no trial-type window.
TrialWindow* GetTrialWindow(WindowPtr wind);

short TrialClose(DialogPtr dial);
void UpdateTrial(DialogPtr dial);
short TrialEvent(WindowPtr wind, EventRecord* event);
short TrialCommand(short commandChar, WindowPtr wind, SInt32 command, EventRecord* event);
void TrialEdit(WindowPtr wind, short code, intptr_t in_data);
void ActivateTrial(WindowPtr wind, short on);
void ZoomTrialWindow(WindowPtr wind, short which, Point where);
short TrialCommandTitleBar(WindowPtr wind, short modifiers);
void TrialBackground(DialogPtr dial);
void ResizeTrial(WindowPtr wind, short ow, short oh, short nw, short nh, short evtWidth, short draw, short changeTime);
void ResizeTrialAction(WindowPtr wind, Point start);
void ChangePaletteMode(DialogPtr wind, PaletteInfo* p);
// The title; named apart from the attributes window's procedure of the same role.
void UpdateTrialWindowName(WindowPtr wind, short first, short textToo);
void PerfromTrialNameChanged(DialogPtr dial);
void ResetTrialHierInfo(WindowPtr wind, HierRec* hrec);
void RedirectTrial(WindowPtr wind, HierRec* hrec);
void DoScrollStuff(WindowPtr wind, Point where, short item);
void ResetScrollPositions(TrialWindow* temp);
void FixUpHit(WindowPtr wind, Point click, short* hit);
void CheckTrialMenuEnabled(WindowPtr wind);
short HandleTrialMenuItems(short which);
void TrialScrollBar(ControlHandle cntrl, int16_t part);
