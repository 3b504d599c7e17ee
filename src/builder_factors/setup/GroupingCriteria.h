// The criteria window of a group (dialog 745, window code '!grq'): the
// value the group asks of each grouping criterion in "GroupSpecs", each
// one asked through its dialog on a double-click or a click on its value.
#pragma once

#include <string>

#include "foundations/messages/WindowRegistry.h"
#include "platform/events/Events.h"
#include "platform/lists/List.h"
#include "platform/windows/Window.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"
#include "toolkit/dialogs/DialogLists.h"

struct CriteriaData {
  WindowProcRec procs;
  EntryRef* group;
  ListHandle list;
  ListDialogItemStruct listRec;
  VersionMarker* vm;
};

constexpr SInt32 kCriteriaWindowCode = '!grq';
constexpr short kCriteriaDialogID = 745;

// Opens (or brings to the front) the criteria window of `group`; the
// window that was open already, else null.
WindowPtr DoCriteriaDialog(EntryRef* group);
// Re-reads the rows; with `draw` the dialog is redrawn.
void ReadCriteria(WindowPtr wind, CriteriaData* data, short draw);
// Asks the selected row's criterion through its dialog.
void DoSelectedCriterion(WindowPtr wind);
void TrackClickInCriteriaList(WindowPtr wind);
void CriteriaListProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell lCell, int32_t lDataOffset,
                      int16_t lDataLen, ListHandle lHandle);
// The criterion attribute `name` of a group's "Criteria", made complete
// for its dialog: "@" names the item, and a value without tokens gets the
// unknown word.
EntryRef* CompleteCriterion(EntryRef* criteria, const std::string& name);
// Moves `box` vertically so that its middle is `inside`'s (halves toward zero).
void VertCenterBox(Rect* box, Rect* inside);

short CriteriaEvent(WindowPtr wind, EventRecord* event);
void ActivateCriteria(WindowPtr wind, short on);
void CriteriaBackground(WindowPtr wind);
void ZoomCriteria(WindowPtr wind, short part, Point where);
short CloseCriteriaDialog(WindowPtr wind);
// The record of a criteria window, null for any other window.
CriteriaData* GetCriteriaData(WindowPtr wind);
