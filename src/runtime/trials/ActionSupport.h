// What the action functions share: the common parameter check, reading
// their parameters, the running trial and its events, and the names their
// messages quote. Internal to the trials folder.
#pragma once

#include <cstdint>

#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/trials/EventLookup.h"
#include "runtime/trials/FunctionTable.h"
#include "runtime/trials/TrialAccess.h"
#include "runtime/trials/TrialMessages.h"

namespace action_support {

// The row's script name, for messages.
inline const char* RowName(SInt16 row) { return FunctionTable[row].name ? FunctionTable[row].name : ""; }

// More parameters than the row takes stop the run.
inline void CheckParamCount(SInt16 row, SInt16 paramc) {
  if (paramc > FunctionTable[row].paramc) TrialErrorf(EM_FUNCTION_MESSAGES, EMFMWNP, RowName(row));
}

// The event number an 'e' slot points at, or -1 when the slot is missing.
inline SInt16 EventSlot(Ptr* params, SInt16 slot) {
  if (!params || !params[slot]) return -1;
  return *reinterpret_cast<const SInt16*>(params[slot]);
}
// The string index an 's' slot holds, -1 when it is missing.
inline SInt16 StringSlot(Ptr* params, SInt16 slot) {
  if (!params) return -1;
  return static_cast<SInt16>(reinterpret_cast<intptr_t>(params[slot]));
}
// The parsed expression an 'E' slot holds, or null.
inline const ExprElem* ExprSlot(Ptr* params, SInt16 slot) {
  return params ? reinterpret_cast<const ExprElem*>(params[slot]) : nullptr;
}

inline SInt16 TrialNumber() {
  const TrialType* t = trial_access::CurrentTrial();
  return t ? t->TrialNumber : 0;
}
inline Qor_EventType* Event(SInt16 k) { return trial_access::EventOf(trial_access::CurrentTrial(), k); }

// The name of event k of the running trial for a message: "" for a
// number the trial does not hold, so a report never reports again.
inline const char* EventNameOf(SInt16 k) {
  TrialType* t = trial_access::CurrentTrial();
  if (!t || k < 0 || k >= trial_access::NumEvents(t)) return "";
  const char* name = EventName(t, k);
  return name ? name : "";
}

}  // namespace action_support
