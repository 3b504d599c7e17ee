// Event names of compiled trials (minimal form, see the header).
#include "runtime/trials/EventLookup.h"

#include <cstdio>

#include "foundations/messages/StringConstants.h"
#include "runtime/variables/VarMessages.h"

namespace {

char* Keyword(SInt16 slot) { return const_cast<char*>(ConstantString(EM_KEYWORDS, slot, "")); }

char noName[] = "";

}  // namespace

char* EventName(TrialType* t, SInt16 event_num) {
  switch (event_num) {
    case kEventRefTrialEnd:
      return Keyword(EMTEK);
    case kEventRefForceOne:
      return Keyword(EMFOOK);
    case kEventRefForceAll:
      return Keyword(EMFOAK);
    case kEventRefUnknown:
      return Keyword(EMUEK);
    default:
      break;
  }
  const auto* rec = t ? static_cast<TrialRec*>(GetFromList(Experiment.TrialRecs, t->Rec)) : nullptr;
  if (!rec || event_num < 0 || event_num >= rec->NumEvents) {
    char text[256];
    std::snprintf(text, sizeof text, ConstantString(EM_EVENT_MESSAGES, EMEMIENU, "%d is no event reference (trial %d)."),
                  static_cast<int>(event_num), t ? static_cast<int>(t->TrialNumber) : 0);
    VarDataError(text);
    return nullptr;
  }
  const auto* event = static_cast<Qor_EventType*>(GetFromList(Experiment.Events, t->FirstEvent + event_num));
  const auto* eventRec = event ? static_cast<EventRec*>(GetFromList(Experiment.EventRecs, event->Rec)) : nullptr;
  if (!eventRec || eventRec->Name < 0) return noName;
  auto* name = static_cast<char*>(GetFromList(Experiment.EventNames, eventRec->Name));
  return name ? name : noName;
}
