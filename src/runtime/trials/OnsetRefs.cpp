// The onset dependencies of the running trial and the reader of onset
// texts. An onset text is "none", or an optional delay, an optional
// "after", then "start", "start of NAME", "end of NAME" or NAME; NAME is an
// event name, an event number, or the last-event keyword.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/StringConstants.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/trials/EventActions.h"
#include "runtime/trials/EventLookup.h"
#include "runtime/trials/Scheduler.h"
#include "runtime/trials/TrialAccess.h"
#include "runtime/trials/TrialMessages.h"
#include "runtime/trials/TrialPreparation.h"

using namespace trial_access;

event_dependency_list* onset_refs_head = nullptr;

namespace {

// What the original kept in a Pascal-sized buffer; longer texts are
// refused rather than cut.
constexpr size_t kMaxOnsetText = 255;

struct Token {
  size_t start;
  std::string text;
};

bool Is(const Token& token, const char* word) { return !stricmp_2(token.text.c_str(), word); }

// A token that begins with a decimal number (optional sign, digits):
// the number in `*value`; what follows the digits is ignored.
bool ReadsAsDelay(const std::string& token, SInt32* value) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
  if (i >= token.size() || !std::isdigit(static_cast<unsigned char>(token[i]))) return false;
  SInt64 number = 0;
  for (; i < token.size() && std::isdigit(static_cast<unsigned char>(token[i])); ++i)
    if (number <= INT32_MAX) number = number * 10 + (token[i] - '0');
  if (negative) number = -number;
  *value = static_cast<SInt32>(number > INT32_MAX ? INT32_MAX : number < INT32_MIN ? INT32_MIN : number);
  return true;
}

SInt16 Unreadable(const char* whole) {
  TrialErrorf(EM_EVENT_MESSAGES, EMEMUTPS, whole);
  return 0;
}

// The number of the event NAME names in the running trial, or -1 after a
// reported error.
SInt16 ReferredEvent(const std::string& name, const char* whole) {
  const TrialType* t = CurrentTrial();
  const SInt16 numEvents = NumEvents(t);
  if (isint(name.c_str())) {
    // Signs and blanks as `isint` allows them.
    bool negative = false;
    SInt64 n = 0;
    for (char c : name) {
      if (c == '-') negative = !negative;
      if (std::isdigit(static_cast<unsigned char>(c)) && n <= INT32_MAX) n = n * 10 + (c - '0');
    }
    if (negative) n = -n;
    if (n < 0 || n >= numEvents) {
      TrialErrorf(EM_EVENT_MESSAGES, EMEMNSEFS, static_cast<int>(n), t ? static_cast<int>(t->TrialNumber) : 0, whole);
      return -1;
    }
    return static_cast<SInt16>(n);
  }
  const SInt16 k = GetEventNum(name.c_str(), tr);
  if (k == kEventRefUnknown) return -1;
  if (k < 0 || k >= numEvents) {
    TrialErrorf(EM_EVENT_MESSAGES, EMEMINFS, name.c_str(), whole);
    return -1;
  }
  return k;
}

// Whether some dependency of the list makes `event` its dependent.
bool IsDependent(SInt16 event) {
  for (const event_dependency_list* d = onset_refs_head; d; d = d->next)
    if (d->dependent == event) return true;
  return false;
}

// The event number the first parameter of a bound action points at, or -1.
SInt16 EventParameter(const Action* act) {
  if (!act->qf.params || !act->qf.params[0]) return -1;
  return *reinterpret_cast<const SInt16*>(act->qf.params[0]);
}

// Whether a START action of the trial's own runs an event (or ends one
// that some onset starts), so that the trial has a beginning.
bool TrialActionStarts(const TrialRec* rec) {
  SInt16 length = 0;
  const SInt16* indices = IndexArray(Experiment.ActionIndexArrays, rec->ActionArrayIndex, &length);
  for (SInt16 i = 0; indices && i < length; ++i) {
    const Action* act = ActionAt(indices[i]);
    if (!act || act->start < 0) continue;
    const SInt16 event = EventParameter(act);
    if (act->qf.ptr == RunEvent && event > 0) return true;
    if (act->qf.ptr == EndEvent && event > 0 && IsDependent(event)) return true;
  }
  return false;
}

}  // namespace

SInt16 parse_onset_ref(SInt16 event_num, const char* ref_string, event_dependency_list* ep) {
  ep->dependent = event_num;
  ep->delay = 0;
  if (!ref_string || !*ref_string) {
    ep->reference = (Experiment.Flags & kExpFlagOnsetsFromStart) ? 0 : static_cast<SInt16>(event_num - 1);
    ep->dependency_type = kAfterEnd;
    return 1;
  }
  if (std::strlen(ref_string) > kMaxOnsetText) return Unreadable(ref_string);

  std::string text = ref_string;
  for (char& c : text)
    if (c == '"') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();

  std::vector<Token> tokens;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ' || text[i] == ',' || text[i] == '\t') {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != ',' && text[i] != '\t') ++i;
    tokens.push_back({start, text.substr(start, i - start)});
  }
  if (tokens.empty()) return Unreadable(ref_string);

  if (Is(tokens[0], "none")) {
    if (tokens.size() == 1) return 0;
    return Unreadable(ref_string);
  }
  size_t i = 0;
  if (ReadsAsDelay(tokens[0].text, &ep->delay)) {
    if (++i >= tokens.size()) return Unreadable(ref_string);
  }
  if (Is(tokens[i], "after")) {
    if (++i >= tokens.size()) return Unreadable(ref_string);
  }
  if (Is(tokens[i], "start")) {
    if (i + 1 == tokens.size()) {
      ep->reference = 0;
      ep->dependency_type = kAfterEnd;
      return 1;
    }
    if (!Is(tokens[i + 1], "of") || i + 2 >= tokens.size()) return Unreadable(ref_string);
    ep->dependency_type = kAfterStart;
    i += 2;
  } else if (Is(tokens[i], "end")) {
    if (i + 1 >= tokens.size() || !Is(tokens[i + 1], "of") || i + 2 >= tokens.size()) return Unreadable(ref_string);
    ep->dependency_type = kAfterEnd;
    i += 2;
  } else {
    // A bare name is probably a slip; the user may let it mean its end.
    TrialNoticef(EM_EVENT_MESSAGES, EMEMNSOES, ref_string);
    ep->dependency_type = kAfterEnd;
  }

  const std::string name = text.substr(tokens[i].start);
  const SInt16 reference = ReferredEvent(name, ref_string);
  if (reference < 0) return 0;
  ep->reference = reference;
  // The start event is running before the loop starts anything, so no
  // start of it ever comes: its start is the trial's, as "start" reads.
  if (reference == 0 && ep->dependency_type == kAfterStart) ep->dependency_type = kAfterEnd;
  return 1;
}

void add_dependency(const event_dependency_list* dep, event_dependency_list** head) {
  auto* node = reinterpret_cast<event_dependency_list*>(TrialMalloc(sizeof(event_dependency_list)));
  if (!node) return;
  *node = *dep;
  node->previous = nullptr;
  node->next = *head;
  if (*head) (*head)->previous = node;
  *head = node;
}

void remove_dependency(event_dependency_list* ep, event_dependency_list** head) {
  if (!ep) return;
  if (ep->previous)
    ep->previous->next = ep->next;
  else if (*head == ep)
    *head = ep->next;
  if (ep->next) ep->next->previous = ep->previous;
  TrialFree(ep);
}

void purge_dependency_lists() {
  while (onset_refs_head) remove_dependency(onset_refs_head, &onset_refs_head);
}

void build_event_dependency_lists(SInt16 trial_num) {
  purge_dependency_lists();
  const SInt16 position = static_cast<SInt16>(RunStartTrialNum + trial_num);
  const SInt16 numEvents = NumEvents(TrialAt(position));
  SInt16 startsTrial = 0;
  for (SInt16 e = 1; e < numEvents; ++e) {
    const Qor_EventType* event = EventOf(TrialAt(position), e);
    const EventRec* rec = EventRecOf(event);
    if (!event || !rec) continue;
    // Copied: the reader may report, and reports may move list blocks.
    const char* found = rec->OnsetRef >= 0 ? StringAt(Experiment.EventRefStrings, rec->OnsetRef) : nullptr;
    const std::string onset = found ? found : "";
    event_dependency_list dep{};
    if (!parse_onset_ref(event->EventNumber, found ? onset.c_str() : nullptr, &dep)) continue;
    if (dep.reference == 0) ++startsTrial;
    dep.delete_me = 0;
    add_dependency(&dep, &onset_refs_head);
  }
  if (startsTrial) return;
  const TrialRec* rec = RecOf(TrialAt(position));
  if (rec && TrialActionStarts(rec)) return;
  if (numEvents > 1) TrialErrorf(EM_EVENT_MESSAGES, EMEMBEDL, static_cast<int>(trial_num));
}

void schedule_dependents(SInt16 reference, SInt16 type, SInt32 base_time) {
  for (event_dependency_list* d = onset_refs_head; d;) {
    event_dependency_list* next = d->next;
    if (d->reference == reference && d->dependency_type == type) {
      const SInt16 dependent = d->dependent;
      Ptr* params = event_num_ptrs ? &event_num_ptrs[dependent] : nullptr;
      AddSchedFunc(base_time + d->delay, RunEvent, 1, params, dependent);
      if (Qor_EventType* e = EventOf(CurrentTrial(), dependent)) e->Status = ON_QUEUE;
      if (d->delete_me) remove_dependency(d, &onset_refs_head);
    }
    d = next;
  }
}
