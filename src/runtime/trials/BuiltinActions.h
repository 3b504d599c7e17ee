// The response, feedback, variable and extension actions: rows 8, 9 and 12
// to 16 of the action table. `RTFunc` turns a response into a
// `DataRecord` for the data filters; the variable actions change the
// run-time variables only through `change_variable`; `CallQORXFunc` hands
// an action to the module that offers it.
#pragma once

#include "platform/base/Types.h"
#include "runtime/experiment/CompiledExperiment.h"

void RTFunc(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);
void Feedback(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);
void SetVar(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);
void NewVarListItem(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);
void RemoveFromVarList(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);
void AppendToVarList(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);
// Row 16: every action procedure of a device or extension module; its
// `QORXprocSpec` follows the last parameter.
void CallQORXFunc(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);

// Fills a response record: the trial, the events involved, the time from
// the relative event's onset to the matched input (0 outside an input
// match) and a copy of the input devices' data in the compiled
// experiment's zone.
void GetRTData(DataRecord* rec, TrialType* t, SInt16 put_up_by_event, SInt16 event_ref, SInt16 rel_to_event,
               SInt16 resp_label_index);
