// Minimal forms of the event and stimulus editors' object procedures (see the header).
#include "builder_layout/stimuli/StimulusObjects.h"

#include "builder_core/entry/ObjectProcCalls.h"

using builder_test::NoteObjectProc;

void OpenStimulusAttribs(EntryRef* ref, HierRec*, SInt32) { NoteObjectProc("OpenStimulusAttribs", ref); }
short ConnectToEvent(EntryRef* owner, EntryRef*, char*) { NoteObjectProc("ConnectToEvent", owner); return 1; }
short ConnectToStimulus(EntryRef* owner, EntryRef*, char*) { NoteObjectProc("ConnectToStimulus", owner); return 1; }
