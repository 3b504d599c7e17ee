// Looking up the events of compiled trials (see the header).
#include "runtime/trials/EventLookup.h"

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/StringConstants.h"
#include "runtime/trials/TrialAccess.h"
#include "runtime/trials/TrialMessages.h"

using namespace trial_access;

namespace {

// A slot without a text reads as "", which `IsKeyword` then refuses to match.
const char* Keyword(SInt16 slot) { return ConstantString(EM_KEYWORDS, slot, ""); }

// The test of `*word` keeps an empty name from equalling a keyword whose text is empty.
// `stricmp_2` returns 0 on a match, hence the negation.
bool IsKeyword(const char* name, SInt16 slot) {
  const char* word = Keyword(slot);
  return *word && !stricmp_2(name, word);
}

// One buffer shared by all nameless events, so that "" (the event exists) stays distinct from null
// (no such event). It must never be written to.
char noName[] = "";

// The name of event k of t without any report; null when there is no
// such event.
char* QuietEventName(const TrialType* t, SInt16 k) {
  const Qor_EventType* event = EventOf(t, k);
  if (!event) return nullptr;
  const EventRec* rec = EventRecOf(event);
  char* name = rec ? StringAt(Experiment.EventNames, rec->Name) : nullptr;
  return name ? name : noName;
}

// The number of the first event of t named `name`, or -1.
SInt16 FindEventName(const TrialType* t, const char* name) {
  const SInt16 n = NumEvents(t);
  for (SInt16 k = 0; k < n; ++k) {
    const char* candidate = QuietEventName(t, k);
    // Nameless events are passed over. With duplicate names the lowest number wins.
    if (candidate && *candidate && !stricmp_2(candidate, name)) return k;
  }
  return -1;
}

// The search shared by the three lookups: `t` is null when the caller's
// trial does not exist. Keywords are tried first; `keywords` says which.
enum class Keywords { kAll, kLastOnly, kNone };
SInt16 LookUp(const char* caller, SInt16 trialArg, const TrialType* t, const char* name, Keywords keywords,
              SInt16 failed) {
  // `trialArg` is reported as the caller gave it, before any offset, because there is no trial to
  // take a number from.
  if (!t) {
    TrialErrorf(EM_EVENT_MESSAGES, EMEMITN, caller, static_cast<int>(trialArg));
    return failed;
  }
  const bool empty = !name || !*name;
  if (keywords == Keywords::kAll) {
    // Must precede the empty check below: an event reference may be left empty and means "none",
    // while for the other two lookups an empty name is an error.
    if (empty) return kEventRefNone;
    // The special references are all negative, so 0 can only mean "not a keyword" here, not event
    // 0.
    if (const SInt16 special = SpecialEventRef(name)) return special;
  }
  if (empty) {
    TrialErrorf(EM_EVENT_MESSAGES, EMEMENIM, static_cast<int>(t->TrialNumber));
    return failed;
  }
  // Comes before the name search, so the keyword hides an event of the same name. With 5 events it
  // gives 4; with none it gives -1 and no report, so callers still have to check the range.
  if (keywords != Keywords::kNone && IsKeyword(name, EMLK)) return static_cast<SInt16>(NumEvents(t) - 1);
  const SInt16 k = FindEventName(t, name);
  if (k >= 0) return k;
  TrialErrorf(EM_EVENT_MESSAGES, EMEMIENA, name, static_cast<int>(t->TrialNumber));
  return failed;
}

}  // namespace

SInt16 SpecialEventRef(const char* name) {
  if (!name) return 0;
  if (IsKeyword(name, EMNK)) return kEventRefNone;
  if (IsKeyword(name, EMTEK)) return kEventRefTrialEnd;
  if (IsKeyword(name, EMFOOK)) return kEventRefForceOne;
  if (IsKeyword(name, EMFOAK)) return kEventRefForceAll;
  return 0;
}

SInt16 GetEventRef(const char* name, SInt16 trial_num, SInt16 events_only) {
  // With `events_only` even the last-event keyword is off, and its text is searched for as an
  // ordinary event name.
  return LookUp("GetEventRef", trial_num, TrialAt(trial_num), name, events_only ? Keywords::kNone : Keywords::kAll,
                kEventRefUnknown);
}

SInt16 GetEventNum(const char* name, SInt16 trial) {
  // If the run starts at item 10, its trial 2 is item 12 of `TrialList`.
  return LookUp("GetEventNum", trial, TrialAt(static_cast<SInt16>(trial + RunStartTrialNum)), name,
                Keywords::kLastOnly, kEventRefUnknown);
}

SInt16 GetExpEventNum(const char* name, SInt16 trial_num) {
  return LookUp("GetExpEventNum", trial_num, TrialAt(static_cast<SInt16>(trial_num - 1)), name, Keywords::kLastOnly,
                -1);
}

char* EventName(TrialType* t, SInt16 event_num) {
  // `kEventRefNone` has no case, so it falls through to the report at the end.
  switch (event_num) {
    case kEventRefTrialEnd:
      return const_cast<char*>(Keyword(EMTEK));
    case kEventRefForceOne:
      return const_cast<char*>(Keyword(EMFOOK));
    case kEventRefForceAll:
      return const_cast<char*>(Keyword(EMFOAK));
    case kEventRefUnknown:
      return const_cast<char*>(Keyword(EMUEK));
    default:
      break;
  }
  // A nameless event yields "", which is not null, so it returns here without a report.
  if (char* name = QuietEventName(t, event_num)) return name;
  TrialErrorf(EM_EVENT_MESSAGES, EMEMIENU, static_cast<int>(event_num), t ? static_cast<int>(t->TrialNumber) : 0);
  return nullptr;
}

char* GetParamString(SInt16 index) {
  // An index past the end gives null quietly, just as a negative one does.
  if (index < 0 || !Experiment.ParamStrings || index >= Experiment.ParamStrings->count) return nullptr;
  return static_cast<char*>(GetFromList(Experiment.ParamStrings, index));
}

SInt32 GetIMSEventType(SInt16 trial, SInt16 event) {
  // A missing trial or event travels through the chain as null and ends as -1, without a report.
  const EventRec* rec = EventRecOf(EventOf(TrialAt(static_cast<SInt16>(trial - 1)), event));
  return rec ? rec->Type : -1;
}

SInt32 GetIMSEventStim(SInt16 trial, SInt16 event) {
  const Qor_EventType* e = EventOf(TrialAt(static_cast<SInt16>(trial - 1)), event);
  return e ? e->Stimulus : 0;
}

SInt16 GetCurTrialNum() {
  const TrialType* t = CurrentTrial();
  return t ? t->TrialNumber : 0;
}
