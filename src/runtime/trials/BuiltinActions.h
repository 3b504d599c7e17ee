// The response, feedback, variable and extension actions: rows 8, 9 and 12
// to 16 of the action table.
//
// Minimal form until the trial-running work: each function exists, so the
// table and the preparation can name and compare them, and does nothing
// yet.
#pragma once

#include "platform/base/Types.h"

void RTFunc(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);
void Feedback(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);
void SetVar(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);
void NewVarListItem(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);
void RemoveFromVarList(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);
void AppendToVarList(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);
// Row 16: every action procedure of a device or extension module; its
// `QORXprocSpec` follows the last parameter.
void CallQORXFunc(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);
