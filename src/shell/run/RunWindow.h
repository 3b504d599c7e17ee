// The run window: a modeless dialog (template 534) from which the current
// experiment runs interactively, in run or practice mode, with its counts
// and run flags, the trials builder's view of the experiment and how far
// the current run sequence has come. Between runs started here the
// experiment stays open, so the next run continues the trial sequence
// until a reset. The run and practice counts and the mode are mirrored
// into the script.
#pragma once

#include "foundations/messages/WindowRegistry.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "script/model/ZYMxConfigStructure.h"
#include "shell/run/RunWindowState.h"

struct VersionMarker;

// Item numbers of template 534.
enum : short {
  rwRun = 1,
  rwRunMode = 2,
  rwPracticeMode = 3,
  rwCheck = 4,
  rwState = 5,
  rwRunCount = 6,
  rwPrecompile = 7,
  rwReset = 8,
  rwAutoReset = 9,
  rwMonitor = 11,
  rwStep = 12,
  rwShowEvents = 13,
  rwPracticeCount = 14,
  rwRange = 15,
  rwDimRunCount = 16,
  rwDimPracticeCount = 17,
  rwDescription = 18,
  rwLoadCheck = 19,
  rwShowStats = 20,
  rwForceCount = 21,
};
constexpr short kRunWindowDialog = 534;

// The texts of the description areas.
struct RWStringsRec {
  char format[26];
  char countDesc[40];
  char countSubDesc[40];
  char midMsg[40];
  short actualCount;
  short reread;
};

extern DialogPtr TheRunWindow;      // the open run window, or null
extern EntryRef* openedFor;         // the experiment the window (or a run) is for
extern short ExperimentOpened;      // the experiment is open in the run-time between runs
extern short saveCurTrial;          // the next trial to run, from 0
extern VersionMarker* infovm;       // what the display was read from
extern WindowProcRec rwProcs;
extern RWStringsRec RWStrings;

void OpenRunWindow();
// The close procedure; also closes when the experiment entry goes. 1.
short CloseRunWindow(WindowPtr window);
short RunWindowEvent(WindowPtr window, EventRecord* event);
// What an item hit does once the event procedure's filter has found it; 1.
short RunWindowHit(short hit);
short RunWindowCommand(short commandChar, WindowPtr window, SInt32 command, EventRecord* event);
void RunWindowEdit(WindowPtr window, short code, intptr_t data);
void RunWindowBackground(WindowPtr window);
void SelectRWMode(short newMode, short draw);
void DrawRunWindowStrings(DialogPtr dial, short which);
void RereadRunWindowStuff();
// For mode 3 the practice count and item 14, for 2 and 4 the run count and
// item 6; nothing for other modes; null outputs are not written.
void FigureReferences(short mode, short** count, short* editBox);

void RWGetTrialCount(short* returnCount);
void _rwSetTrialCount(short mode);
void RWSetTrialCount();
void RWToEntry();
void _entryToRW(short mode, short mustReadScript, VersionMarker** vm);
short EntryToRW(short mustReadScript, VersionMarker** vm);
short RWGetModeFlag(VersionMarker** vm);
void RWSetModeFlag(EntryRef* entry, short mode);

void OpenTMMonitor();
void CloseTMMonitor();
// The run-time closed a monitor window: monitor and step go off.
void MonitorWasClosed();
short ReadMonitorValueFromScript(EntryRef* entry);
void SetMonitorValueInScript(EntryRef* entry, short on);
// The run window's monitor option (as `MonitorWasClosed` leaves it).
extern SInt16& runWindowMonitorOption;
