// The execution-times window (dialog 751, at most one): for each of the ten
// times the shell runs set-up entries at, the items asked, the items
// logged and the other entries whose dialogs run then, and a last section
// "Never:" with what runs at no time. Dragging a row moves the entry's name
// from one time list (or log entry) to another; Option-dragging copies it.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/events/Events.h"
#include "platform/lists/List.h"
#include "platform/windows/Window.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"
#include "toolkit/dialogs/DialogLists.h"

constexpr short kExecTimesDialogID = 751;

// Row kinds.
enum : short {
  exec_Separator = 0,  // a section heading
  exec_Prompt = 1,     // an item asked
  exec_Log = 2,        // an item logged
  exec_Execute = 3,    // another entry whose dialog runs
};

// One list row.
struct ExecLineRec {
  short type;
  unsigned char text[256];  // length-prefixed
  char name[256];           // the entry named
};

// One section: a time, or "Never:" (no `ref`, the last one).
struct ExecSecRec {
  EntryRef* ref;     // the time entry, held; null when it does not exist
  EntryRef* logRef;  // the time's log entry when listed and not empty, held
  short start;       // row of the heading
  short end;         // row after the section's last row
  short logStart;    // first row of the log block
  short logEnd;      // row after it
};

// An entry a time may ask or log, while reading.
struct ChecklistItem {
  EntryRef* ref;
  short calculated;  // the subject-number and data-file entries
  short promptFound;
  short logFound;
  char string[64];  // the row text of a calculated entry
};

extern WindowPtr execTimes;
extern WindowProcRec execProcs;
extern ListHandle execList;
extern ListDialogItemStruct execListRec;
extern VersionMarker* execVm;
extern ZYMList execLines;     // of ExecLineRec
extern ZYMList execSections;  // of ExecSecRec

// Opens the window, or brings it to the front.
WindowPtr OpenExecTimes();
// Rebuilds the rows and sections from the script.
void ReadExecTimes();
// Gives back every section's references and empties the sections.
void FreeSectionRefs();
// The section of row `item`, whether it lies in the log block, and its
// token position; -1 for all three for a row outside every section.
void FindSourceSegmentation(short item, short* seg, short* log, short* pos);
// The same for a drop before row `item` of a row that is (`isLog`) or is
// not a log row.
void FindDestSegmentation(short item, short* seg, short* log, short* pos, short isLog);
// Carries out the drag the list record reports; `option` copies. Each
// drag that changes the script is one undoable step.
void DoExecListDrag(short option);

void ExecListProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell lCell, int32_t lDataOffset,
                  int16_t lDataLen, ListHandle lHandle);
short ExecEvent(WindowPtr wind, EventRecord* event);
void ExecBackground(WindowPtr wind);
void ExecResize(WindowPtr wind);
void ZoomExec(WindowPtr wind, short part, Point where);
void ExecActivate(WindowPtr wind, short on);
void UpdateExec(WindowPtr wind);
short CloseExec(WindowPtr wind);
// Whether two references name the same entry.
short SameRefs(EntryRef* a, EntryRef* b);
