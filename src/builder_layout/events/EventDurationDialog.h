// The event duration and condition window: one modeless window per
// duration attribute, setting how an event's time ends (a time in
// milliseconds, input conditions, or another kind of the duration codec)
// or, for a condition list, which input devices end it and with which
// masks. Every change goes straight into the script through the codec.
#pragma once

#include "builder_core/codecs/TimingCodecs.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/lists/List.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"
#include "toolkit/dialogs/DialogLists.h"

constexpr short kDurationDialogID = 722;
constexpr SInt32 kDurationWindowCode = '_dur';
// Where the window's position is kept, read and written alike.
constexpr const char* kDurationDisplayData = "DurationDisplayData";

// Dialog 722's items.
enum : short {
  kDurKindLabel = 1,
  kDurMsecs = 2,
  kDurKind = 3,
  kDurList = 4,
  kDurForceLabel = 5,
  kDurTimeout = 6,
  kDurTimeoutValue = 7,
};

struct DurationWindow {
  WindowProcRec procs;
  EntryRef* ref;  // the duration attribute; one share while open
  DialogPtr dial;
  VersionMarker* vm;
  short actions;      // 1: devices flagged "Act", else "Dur"
  short durationPos;  // -1: the whole attribute
  SInt32 duration;
  SInt32 maxDur;      // -1: no time-out
  short durDef;
  short curDurMenu;
  short enableMenu;   // 0 for condition lists
  short durationType;
  short durListCount;
  char durationString[51];  // the codec writes up to 50 characters and a NUL
  InDevMaskListRec* durInputList;
  ListHandle list;
  ListDialogItemStruct listRec;
};

// -1 when the window was opened, 1 when one was already open, 0 refused.
// `msg` holding "ForceMask" edits a condition list, "Act" an action's.
short DoDurationDialog(EntryRef* evtRef, char* msg);

void UpdateDuration(DialogPtr dial);
short DurationEvent(WindowPtr wind, EventRecord* event);
short DurationClose(WindowPtr wind);
void CheckDurationVersion(WindowPtr wind);
void ActivateDuration(DialogPtr dial, short on);
void DurationEdit(DialogPtr dial, short msg, intptr_t data);

// 1 when `ref` holds only conditions ("Never" or references), after the
// user let other values be replaced by "Never"; 0 refused.
short VerifyAsStateList(EntryRef* ref);
// The window's record, or null for another window.
DurationWindow* GetDurationWindow(WindowPtr wind);
