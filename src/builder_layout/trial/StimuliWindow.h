// The stimuli window of an event: an object list on the event's stimuli
// attribute that adds (new, pasted, imported), deletes and opens the
// stimuli it names. In a factor-table context it shows only the stimuli
// used in the edited cells and switches stimuli on and off there.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "builder_core/window/BuilderClipboard.h"
#include "builder_core/choosers/ObjectChooser.h"
#include "platform/events/Events.h"
#include "platform/windows/Window.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"

// The stimulus attribute that switches a stimulus on or off per cell.
inline constexpr const char* kUseStimulus = "UseStimulus";

// The object list's items as this window uses them.
enum : short {
  kStimuliOpen = kObjectListOK,
  kStimuliDelete = kObjectListCancel,
  kStimuliNew = kObjectListSpare,
};

// One per stimuli window, owned by the window (the record's `data`).
struct StimulusWindowData {
  EntryRef* ref;     // the event; one share
  EntryRef* attrib;  // its stimuli attribute; one share
  short active;
  HierRec* hrec;  // the hierarchy written through, or null; the window's
};

// The window's record, or null for another window.
StimulusWindowData* GetStimulusWindowData(WindowPtr wind);

// Opens the stimuli window on the event's stimuli attribute, without a
// hierarchy.
void DoStimuliDialog(EntryRef* attrib);

// The window procedures.
short StimuliDialogEvent(WindowPtr wind, EventRecord* event);
short CloseStimuliDialog(WindowPtr wind);
void StimulusWindowEdit(WindowPtr wind, short code, intptr_t data);
void ActivateStimuliDialog(WindowPtr wind, short on);
void StimuliListBackground(WindowPtr wind);
// The hierarchy's cells changed: the list is read again.
void NewStimulusRedirect(LogicalAddress data, HierRec* hrec);
// Rows: with a hierarchy (`data`) a stimulus switched off there is left
// out; every other stimulus is shown.
short StimulusObjectFilter(EntryRef* stim, LogicalAddress data, WindowPtr wind, short index, VersionMarker** vm,
                           SInt32* icon, LineDrawProc* proc);
