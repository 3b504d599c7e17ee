// The compiled experiment's two queries: the readable line of a built trial
// (the shell's trial listing) and the context text of run-time errors.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runtime/devices/ODEVManager.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/trials/EventLookup.h"

namespace {

// Trials are turned into text here. A trial is found by its list position, its shared record gives
// the condition and the number of events, and the run-time events are then read from `Events`
// starting at `FirstEvent`. The error text uses the same trial lookup but writes into its own
// static buffer.
constexpr SInt16 kStimTextSize = 256;

TrialType* TrialAt(ZYMList list, SInt16 index) {
  if (!list || index < 0 || index >= list->count) return nullptr;
  return static_cast<TrialType*>(GetFromList(list, index));
}

// An index of -1, one past the end and an empty name all come out as "-", so callers can append
// the result without a null test.
const char* NameAt(ZYMList names, SInt16 index) {
  const char* name = index >= 0 && names && index < names->count ? static_cast<char*>(GetFromList(names, index)) : nullptr;
  return name && *name ? name : "-";
}

// The event's stimulus as its device prints it, up to the first '|'.
bool AppendStimulus(infstr buffer, const EventRec* rec, const Qor_EventType* event) {
  if (!rec || rec->Type < 0) return false;
  char text[kStimTextSize] = "";
  const char* given = StimRef2String(rec->Type, event->Stimulus, text);
  if (!given) return false;
  char shown[kStimTextSize];
  // The precision ends the copy at the first '|', so "cat|3" is shown as "cat". Without a '|'
  // `strcspn` gives the full length, and the buffer then limits the text to 255 characters.
  std::snprintf(shown, sizeof shown, "%.*s", static_cast<int>(std::strcspn(given, "|")), given);
  infstrcat(buffer, "(");
  infstrcat(buffer, shown);
  infstrcat(buffer, ")\t");
  return true;
}

}  // namespace

void GetEventsInTrial(SInt16 which, infstr buffer) {
  TrialType* t = TrialAt(IMS, which);
  if (!t || !buffer) return;
  if (t->TrialNumber == 0) {
    infstrcpy(buffer, "<StartTrial>");
    return;
  }
  if (t->TrialNumber < 0) return;
  const auto* trialRec = static_cast<TrialRec*>(GetFromList(Experiment.TrialRecs, t->Rec));
  if (!trialRec) return;
  infstrcat(buffer, NameAt(Experiment.ConditionNames, trialRec->Condition));
  infstrcat(buffer, ":\t");
  // Event 0 is counted in `NumEvents` but not listed. With `NumEvents` 4 and `FirstEvent` 10 the
  // loop reads items 11, 12 and 13.
  for (SInt16 k = 1; k < trialRec->NumEvents; ++k) {
    const auto* event = static_cast<Qor_EventType*>(GetFromList(Experiment.Events, t->FirstEvent + k));
    const EventRec* rec =
        event && event->Rec >= 0 ? static_cast<EventRec*>(GetFromList(Experiment.EventRecs, event->Rec)) : nullptr;
    infstrcat(buffer, rec ? NameAt(Experiment.EventNames, rec->Name) : "-");
    // The null test must come first, because `AppendStimulus` reads `event->Stimulus`. An event
    // without a device also ends up here as "(NULL)".
    if (!event || !AppendStimulus(buffer, rec, event)) infstrcat(buffer, "(NULL)\t");
  }
}

char* GetErrorContext(SInt16 selector, ...) {
  static char context[256];
  va_list ap;
  va_start(ap, selector);
  char* result = nullptr;
  if (selector == kErrorContextEvent) {
    // Shorts passed through the ellipsis arrive promoted to int, so they are read as int and then
    // narrowed.
    const auto trial = static_cast<SInt16>(va_arg(ap, int));
    const auto event = static_cast<SInt16>(va_arg(ap, int));
    // Errors arise while the trial loop's list runs; before a run it is the built list.
    TrialType* t = TrialAt(TrialList ? TrialList : IMS, static_cast<SInt16>(trial - 1));
    const char* name = t ? EventName(t, event) : nullptr;
    // The number is printed as passed, even when no such trial exists; only the event name is then
    // left empty.
    std::snprintf(context, sizeof context, "Trial %hd, Event %s", trial, name ? name : "");
    result = context;
  } else if (selector == kErrorContextSource) {
    Ptr source = va_arg(ap, Ptr);
    const auto which = static_cast<SInt16>(va_arg(ap, int));
    char name[256] = "";
    get_attribs_source_name(source, which, name);
    // A long name is cut to the buffer.
    if (std::snprintf(context, sizeof context, "Entry: %s", name) < 0) context[0] = 0;
    result = context;
  }
  va_end(ap);
  return result;
}
