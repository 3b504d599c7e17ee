// Preparing compiled trials (see the header).
#include "runtime/trials/TrialPreparation.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundations/environment/RunEnvironment.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/StringConstants.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/expressions/ExprParse.h"
#include "runtime/extensions/QORX.h"
#include "runtime/trials/EventLookup.h"
#include "runtime/trials/FunctionTable.h"
#include "runtime/trials/TrialAccess.h"
#include "runtime/trials/TrialMessages.h"
#include "runtime/variables/EMVariables.h"

using namespace trial_access;

namespace {

// Turns a trial's stored texts into values that can be used directly at run time. init_IMS is the
// entry: it sets up event 0, reads the duration and clear type of the later events, then binds the
// actions through dereference_action, which fills the parameter slots of table functions with
// get_function_params. Parsing and binding may move the experiment's lists, so trials, events and
// records are looked up again by index after such calls instead of being held as pointers. Shared
// records and actions are guarded by Inited or a non-null function pointer, so later trials skip
// them.
const char* Keyword(SInt16 slot) { return ConstantString(EM_KEYWORDS, slot, ""); }

// The value of a text `isint` accepts: blanks and signs, digits, blanks;
// clamped to 32 bits.
SInt32 IntegerValue(const char* text) {
  // Each minus sign flips the sign, so "-5" gives -5 and "--5" gives 5.
  bool negative = false;
  SInt64 value = 0;
  for (const char* s = text; *s; ++s) {
    if (*s == '-') negative = !negative;
    // Digits stop counting once the value has passed INT32_MAX, so the 64-bit total cannot
    // overflow however long the text is. "99999999999" stops at 9999999999 and is then clamped to
    // 2147483647.
    if (*s >= '0' && *s <= '9' && value <= INT32_MAX) value = value * 10 + (*s - '0');
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<SInt32>(value);
}

const char* NameOf(const Qor_EventType* e) {
  const EventRec* rec = EventRecOf(e);
  const char* name = rec ? StringAt(Experiment.EventNames, rec->Name) : nullptr;
  return name ? name : "";
}

// The name of event k of trial t for messages, never null.
std::string EventNameFor(const TrialType* t, SInt16 k) {
  const Qor_EventType* e = EventOf(t, k);
  return e ? NameOf(e) : "";
}

// Copies of the values of index array `index` of `ParamIndexLists`: the
// list's block may move while the action is bound.
std::vector<SInt16> IndexCopy(SInt16 index) {
  SInt16 length = 0;
  // A missing index array gives an empty vector, which dereference_action then counts as zero
  // parameters.
  const SInt16* values = IndexArray(Experiment.ParamIndexLists, index, &length);
  return values ? std::vector<SInt16>(values, values + length) : std::vector<SInt16>{};
}

// Makes an extension's parameter array one slot longer and puts the
// procedure's owner and code after the last parameter. The module's array
// may live anywhere, so a new one is made in the compiled experiment's
// zone; the old one stays the module's.
Ptr* WithProcSpec(Ptr* params, SInt16 count, QORXprocSpec* spec) {
  auto* longer = reinterpret_cast<Ptr*>(IMSMalloc(static_cast<SInt32>((count + 1) * sizeof(Ptr))));
  if (!longer) return nullptr;
  // With count 2, slots 0 and 1 are copied and slot 2 takes the spec. A null `params` leaves the
  // leading slots null, so the spec still sits at index `count`.
  for (SInt16 i = 0; i < count; ++i) longer[i] = params ? params[i] : nullptr;
  longer[count] = reinterpret_cast<Ptr>(spec);
  return longer;
}

// The event that last parsed a time-out, by the index of its duration text:
// events with the same text, in every trial, share that parse instead of
// parsing it again at each preparation. An entry is checked against the
// compiled experiment alone (the event still has that text and a parsed
// expression), so one left from an earlier experiment is never taken.
std::unordered_map<SInt16, SInt16> timeoutParsedBy;

ExprElem* SharedTimeout(SInt16 durationIndex, SInt16 eventIndex) {
  const auto found = timeoutParsedBy.find(durationIndex);
  // An event's own entry does not count as shared, so preparing the same event again parses its
  // text afresh.
  if (found == timeoutParsedBy.end() || found->second == eventIndex) return nullptr;
  const auto* other = static_cast<const Qor_EventType*>(Item(Experiment.Events, found->second));
  if (!other || !other->Flags.expr_duration || !other->DurationExpr) return nullptr;
  const EventRec* rec = EventRecOf(other);
  // The text index is compared last because the remembered event may by now have another record or
  // another duration text.
  return rec && rec->DurationIndex == durationIndex ? other->DurationExpr : nullptr;
}

// `read_duration` of event `eventIndex` of `Experiment.Events`, with its
// duration text `durationIndex`.
void ReadEventDuration(SInt16 eventIndex, SInt16 durationIndex) {
  auto* e = static_cast<Qor_EventType*>(Item(Experiment.Events, eventIndex));
  if (ExprElem* shared = SharedTimeout(durationIndex, eventIndex)) {
    // Both events now point at one expression tree, so freeing or changing it through one event
    // would affect the other.
    e->Duration = 0;
    e->DurationExpr = shared;
    e->Flags.expr_duration = 1;
    return;
  }
  read_duration(e, StringAt(Experiment.EventRefStrings, durationIndex));
  // Looked up again because parsing may have moved the event list. Only a successful parse is
  // remembered, so plain numbers, keywords and failed expressions go through read_duration each
  // time.
  e = static_cast<Qor_EventType*>(Item(Experiment.Events, eventIndex));
  if (e && e->Flags.expr_duration && e->DurationExpr) timeoutParsedBy[durationIndex] = eventIndex;
}

}  // namespace

SInt16 init_IMS(SInt16 trial_num) {
  TrialType* t = TrialAt(trial_num);
  if (!t) return 1;
  const SInt16 flags = Experiment.Flags;
  const SInt16 numEvents = NumEvents(t);

  // A trial already prepared or run keeps its durations and bindings; only its events' status is
  // reset.
  if (t->Status >= TRIAL_INITIALIZED && t->Status <= TRIAL_RAN) {
    for (SInt16 k = 0; k < numEvents; ++k)
      if (Qor_EventType* e = EventOf(t, k)) e->Status = ON_DECK;
    return 1;
  }
  if (t->Status > TRIAL_RAN) {
    TrialWarningf(EM_EVENT_MESSAGES, EMEMTNV, static_cast<int>(t->TrialNumber), static_cast<int>(t->Status));
    return 1;
  }

  // Copied out now because `t` may go stale once the first duration is parsed.
  const SInt16 trialNumber = t->TrialNumber;
  if (Qor_EventType* start = EventOf(t, 0)) init_start_event(start);
  // Event 0 is the start event, set up just above, so the loop begins at 1.
  for (SInt16 k = 1; k < numEvents; ++k) {
    Qor_EventType* e = EventOf(TrialAt(trial_num), k);
    EventRec* rec = EventRecOf(e);
    if (!e || !rec) continue;
    // Events of all trials lie in one list, so event k sits at FirstEvent + k: with FirstEvent 40,
    // event 3 is item 43.
    ReadEventDuration(static_cast<SInt16>(TrialAt(trial_num)->FirstEvent + k), rec->DurationIndex);

    e = EventOf(TrialAt(trial_num), k);
    rec = EventRecOf(e);
    // The clear type belongs to the record, which trials share, so it is decoded and the notice
    // given only the first time. The duration above belongs to the event and is read for every
    // trial.
    if (!rec->Flags.Inited) {
      SInt16 clearType = 0;
      if (const char* text = StringAt(Experiment.FlagStrings, rec->ClearTypeIndex))
        set_flags(text, &clearType, CLEAR_TYPE_FLAGS);
      rec->ClearType = clearType;
      // A stimulus with no duration that is cleared at once never shows.
      const bool clears = (flags & kExpFlagClearByDefault) ? !(clearType & kClearNever) : (clearType & kClearForce);
      // With clearing by default on, 0x200 (never) prevents the notice; with it off, only 0x100
      // (force) brings it. An expression duration is exempt because its Duration of 0 is a
      // placeholder, not a length.
      if (rec->Type != -1 && e->Duration == 0 && !e->Flags.expr_duration && clears) {
        const std::string name = NameOf(e);
        TrialNoticef(EM_IO_MESSAGES, EMIOMSWNBS, static_cast<int>(trialNumber), name.c_str());
      }
      if ((rec = EventRecOf(EventOf(TrialAt(trial_num), k)))) rec->Flags.Inited = 1;
    }
    e = EventOf(TrialAt(trial_num), k);
    e->Status = ON_DECK;
    e->ActualOnset = 0;
    e->ActualDuration = 0;
  }

  // Binding comes after the durations and may move the lists, so `t` is fetched again before its
  // status is written.
  dereference_trial_actions(TrialAt(trial_num), trial_num);
  t = TrialAt(trial_num);
  if (TrialRec* rec = RecOf(t)) rec->Flags.Inited = 1;
  // Marked, so a second preparation only puts the events back on deck.
  t->Status = TRIAL_INITIALIZED;
  return 1;
}

// The event's own fields are reset on every call, but the record's texts are added to the lists
// only once, guarded by Inited.
void init_start_event(Qor_EventType* ev) {
  ev->EventNumber = 0;
  ev->Status = ON_DECK;
  ev->ActualDuration = 0;
  ev->Duration = 0;
  ev->Flags.expr_duration = 0;
  ev->DurationExpr = nullptr;
  EventRec* rec = EventRecOf(ev);
  if (!rec || rec->Flags.Inited) return;
  const SInt16 name = AddToZYMList(Experiment.EventNames, Keyword(EMSK), 1);
  const SInt16 onset = AddToZYMList(Experiment.EventRefStrings, Keyword(EMNK), 1);
  // Both additions are finished before the record is fetched again and filled, so no pointer is
  // held across them.
  rec = EventRecOf(ev);
  rec->Name = name;
  rec->Type = -1;
  // No action array, which is why dereference_trial_actions can start its event loop at 1.
  rec->ActionArrayIndex = -1;
  rec->OnsetRef = onset;
  rec->EndRef = -1;
  rec->ClearType = 0;
  rec->LoadTime = 0;
  rec->Flags.Inited = 1;
}

// Tries the forms in a fixed order: null, plain integer, time-out expression, keyword, and finally
// a warning with duration 0. The expression fields are cleared first, so a text that is no
// time-out cannot keep an earlier expression.
void read_duration(Qor_EventType* e, const char* string) {
  e->Flags.expr_duration = 0;
  e->DurationExpr = nullptr;
  if (!string) {
    e->Duration = 0;
    return;
  }
  if (isint(string)) {
    e->Duration = IntegerValue(string);
    return;
  }
  const char* timeout = Keyword(EMTDK);
  // An empty keyword would be found in any text, so it is skipped. Time-outs are tested before the
  // other keywords, so a text holding both is read as a time-out.
  if (const char* at = *timeout ? stristr(string, timeout) : nullptr) {
    // The colon is searched for after the keyword, so one standing earlier in the text is not
    // mistaken for the start of the expression.
    const char* colon = std::strchr(at + std::strlen(timeout), ':');
    e->Duration = 0;
    if (!colon) {
      const std::string name = NameOf(e);
      TrialErrorf(EM_EVENT_MESSAGES, EMEMNTDE, name.c_str());
      return;
    }
    ExprElem* expr = expr_parse(colon + 1, EM_Variables);
    // A failed parse leaves Duration 0 with expr_duration clear, the same state as no duration.
    if (!expr) return;
    e->DurationExpr = expr;
    e->Flags.expr_duration = 1;
    return;
  }
  const SInt16 codes[][2] = {{EMTEK, kDurationTrialEnd},       {EMSTK, kDurationSelfTerminate},
                             {EMTAK, kDurationTrialAbort},     {EMSEK, kDurationScheduleEnd},
                             {EMNEVK, kDurationTrialEnd}};
  // The first row whose keyword occurs in the text wins, so the order of the table decides when
  // several match.
  for (const auto& code : codes) {
    const char* word = Keyword(code[0]);
    if (*word && stristr(string, word)) {
      e->Duration = code[1];
      return;
    }
  }
  e->Duration = 0;
  const std::string name = NameOf(e);
  TrialWarningf(EM_EVENT_MESSAGES, EMEMDNR, string, name.c_str());
}

// Works on an upper-cased copy and searches for each keyword as it is stored, so a keyword matches
// only if it holds no lower-case letters. A null text counts as empty, and an unlisted `flag_type`
// leaves `*flag` alone.
void set_flags(const char* string, SInt16* flag, SInt16 flag_type) {
  std::string upper = string ? string : "";
  strupr(upper.data());
  auto has = [&](SInt16 slot) {
    const char* word = Keyword(slot);
    // Searching for an empty word would succeed at position 0, so a keyword without text must
    // count as not found.
    return *word && upper.find(word) != std::string::npos;
  };
  switch (flag_type) {
    case VELMAR_FLAGS:
      *flag = has(EMCMK) ? CHECK_MODE : has(EMPMK) ? PRACTICE_MODE : RUN_MODE;
      break;
    case EXPERIMENT_FLAGS: {
      const SInt16 bits[][2] = {{EMSAEK, 0x2},      {EMABK, 0x4},      {EMAEK, 0x8},     {EMSIK, 0x10},
                                {EMNSSK, 0x20},     {EMNDSPK, 0x40},   {EMORSBDK, 0x80}, {EMPASK, 0x100},
                                {EMSERPTK, 0x200},  {EMDHCK, 0x400},   {EMBARBK, 0x800}, {EMDATAFILE, 0x1000}};
      for (const auto& bit : bits)
        if (has(bit[0])) *flag = static_cast<SInt16>(*flag | bit[1]);
      // Runs after the or-ing and can only remove a bit: a flag of 0x81 becomes 0x80.
      if (has(EMNCBDK)) *flag = static_cast<SInt16>(*flag & ~kExpFlagClearByDefault);
      break;
    }
    case CLEAR_TYPE_FLAGS: {
      const SInt16 bits[][2] = {{EMMK, kClearMask}, {EMFCK, kClearForce}, {EMNCK, kClearNever}};
      // Bits are added to what the caller passes in, which is why init_IMS starts from a zeroed
      // variable.
      for (const auto& bit : bits)
        if (has(bit[0])) *flag = static_cast<SInt16>(*flag | bit[1]);
      break;
    }
    default:
      break;
  }
}

void dereference_trial_actions(TrialType* t, SInt16 trial_num) {
  const TrialRec* rec = RecOf(t);
  if (!rec) return;
  const SInt16 numEvents = rec->NumEvents;
  // The trial's own actions have no event of their own, so they are tied to the trial's end and
  // put up by event 0.
  dereference_action_list(rec->ActionArrayIndex, trial_num, kEventRefTrialEnd, 0);
  for (SInt16 k = 1; k < numEvents; ++k) {
    const EventRec* eventRec = EventRecOf(EventOf(TrialAt(trial_num), k));
    if (eventRec) dereference_action_list(eventRec->ActionArrayIndex, trial_num, k, k);
  }
}

void dereference_action_list(SInt16 arrayIndex, SInt16 trial_num, SInt16 event_ref, SInt16 put_up_by_event) {
  SInt16 length = 0;
  const SInt16* indices = IndexArray(Experiment.ActionIndexArrays, arrayIndex, &length);
  if (!indices) return;
  // The indices are copied because binding may move the block that holds them.
  const std::vector<SInt16> actions(indices, indices + length);
  for (SInt16 index : actions) {
    Action* stored = ActionAt(index);
    if (!stored) continue;
    // Bound on a copy: binding may call into devices, and the list's
    // block must not be held across that.
    Action copy = *stored;
    dereference_action(&copy, trial_num, event_ref, put_up_by_event);
    // The slot is looked up anew and the whole action written back, so results land in the list's
    // current block.
    if ((stored = ActionAt(index))) *stored = copy;
  }
}

void dereference_action(Action* act, SInt16 trial_num, SInt16 event_ref, SInt16 put_up_by_event) {
  // A set function pointer marks the action as bound. If binding stops before the pointer is set,
  // it stays null and the next trial that uses the action tries again.
  if (act->qf.ptr) return;
  const TrialType* t = TrialAt(trial_num);
  const SInt16 trialNumber = t ? t->TrialNumber : 0;

  // Allocated rather than kept on the stack, because for extension procedures its address ends up
  // in the last parameter slot and must outlive this call.
  auto* spec = reinterpret_cast<QORXprocSpec*>(IMSMalloc(sizeof(QORXprocSpec)));
  if (!spec) return;
  *spec = QORXprocSpec{0, 0};
  const std::string name = StringAt(Experiment.ParamStrings, act->qf.name) ? StringAt(Experiment.ParamStrings, act->qf.name) : "";
  const SInt16 row = GetFunctionRef(name.c_str(), spec);
  if (row < 0) return;
  act->qf.ptr = FunctionTable[row].ptr;

  const std::vector<SInt16> indices = IndexCopy(act->qf.paramIndIndex);
  const std::vector<SInt16> infos = IndexCopy(act->qf.paramInfoIndex);
  act->qf.paramc = static_cast<SInt16>(indices.size());

  // Extra parameters only draw a warning. For a table function, get_function_params fills just the
  // slots the row declares, so with 4 texts for a 3-parameter row the warning reports 1 and the
  // fourth is ignored.
  if (act->qf.paramc > FunctionTable[row].paramc) {
    const std::string eventName = EventNameFor(TrialAt(trial_num), put_up_by_event);
    TrialWarningf(EM_FUNCTION_MESSAGES, EMFMTMFP, static_cast<int>(act->qf.paramc - FunctionTable[row].paramc),
                  ConstantString(IMS_KEYWORDS, IMSAK, ""), FunctionTable[row].name, static_cast<int>(trialNumber),
                  eventName.c_str());
  }
  // A text is resolved only while the reference is still negative; one that is already zero or
  // more is kept.
  if (act->qf.EventRef < 0 && act->qf.EventRefIndex >= 0) {
    const std::string until = StringAt(Experiment.EventRefStrings, act->qf.EventRefIndex)
                                  ? StringAt(Experiment.EventRefStrings, act->qf.EventRefIndex)
                                  : "";
    act->qf.EventRef = GetEventRef(until.c_str(), trial_num, 0);
  }
  act->qf.PutUpByEvent = put_up_by_event;
  // A negative count stands for no limit and becomes 32767, the largest 16-bit value. Combined
  // with a force-all end reference it also draws a warning.
  if (act->instances < 0) {
    if (act->qf.EventRef == kEventRefForceAll) {
      const std::string eventName = EventNameFor(TrialAt(trial_num), put_up_by_event);
      TrialWarningf(EM_FUNCTION_MESSAGES, EMFMIILW, ConstantString(IMS_KEYWORDS, IMSAK, ""), FunctionTable[row].name,
                    static_cast<int>(trialNumber), eventName.c_str());
    }
    act->instances = 0x7FFF;
  }

  // Table functions get typed slots made here; QORX_FUNC actions have their parameters read by the
  // device layer further down.
  if (row != QORX_FUNC) {
    act->qf.params = get_function_params(act->qf.paramc, indices.data(), infos.data(), row, trial_num);
    return;
  }
  SInt16 count = act->qf.paramc;
  // A second copy, because the call below takes a pointer it may write through.
  std::vector<SInt16> strings = indices;
  Ptr* params = GetODEVprocParams(spec->type, spec->messageCode, &count, strings.data(), trialNumber, event_ref);
  // A negative count means the parameters could not be read and is handled like a failed
  // allocation.
  Ptr* withSpec = count >= 0 ? WithProcSpec(params, count, spec) : nullptr;
  if (!withSpec) {
    std::fprintf(stderr, "The parameters of the action \"%s\" could not be read; it runs without them.\n",
                 name.c_str());
    act->qf.params = nullptr;
    // The count goes to zero with the array, so the two agree. The function pointer stays set, so
    // the action counts as bound and is not tried again.
    act->qf.paramc = 0;
    return;
  }
  act->qf.params = withSpec;
  act->qf.paramc = count;
}

Ptr* get_function_params(SInt16 num_strings, const SInt16* param_string_indices, const SInt16* param_info,
                         SInt16 fct_ref, SInt16 trial_num) {
  if (fct_ref < 0 || fct_ref >= NUM_FUNCS) return nullptr;
  const FuncTable& row = FunctionTable[fct_ref];
  // A row without parameters needs no array, so null here is also a normal result and not only a
  // failure.
  if (row.paramc <= 0) return nullptr;
  auto* slots = reinterpret_cast<Ptr*>(IMSMalloc(static_cast<SInt32>(row.paramc * sizeof(Ptr))));
  if (!slots) return nullptr;
  const SInt16 letters = static_cast<SInt16>(std::strlen(row.params));
  for (SInt16 i = 0; i < row.paramc; ++i) {
    // A row with fewer letters than parameters has the rest treated as 's': with 3 parameters and
    // "eE", the third is 's'.
    const char letter = i < letters ? row.params[i] : 's';
    // Parameters the script left out get index -1 and so go through the empty-text branch.
    const SInt16 index = param_string_indices && i < num_strings ? param_string_indices[i] : -1;
    // Copied: parsing may add to the lists this text lives in.
    const char* found = StringAt(Experiment.ParamStrings, index);
    const std::string text = found ? found : "";
    if (text.empty()) {
      slots[i] = letter == 's' ? reinterpret_cast<Ptr>(intptr_t{-1}) : nullptr;
      continue;
    }
    switch (letter) {
      case 'E':
        slots[i] = reinterpret_cast<Ptr>(expr_parse(text.c_str(), EM_Variables));
        break;
      // A literal number wins, then a non-negative number already supplied in param_info, and only
      // then is the text looked up as an event reference. The result gets its own 2-byte block
      // because the slot must hold an address.
      case 'e': {
        SInt16 number = 0;
        if (isint(text.c_str()))
          number = static_cast<SInt16>(IntegerValue(text.c_str()));
        else if (param_info && i < num_strings && param_info[i] >= 0)
          number = param_info[i];
        else
          number = GetEventRef(text.c_str(), trial_num, 1);
        auto* block = reinterpret_cast<SInt16*>(IMSMalloc(sizeof(SInt16)));
        if (block) *block = number;
        slots[i] = reinterpret_cast<Ptr>(block);
        break;
      }
      default:
        // The slot carries the index itself, not an address: index 12 is stored as the pointer
        // value 12 and must be cast back, not dereferenced.
        slots[i] = reinterpret_cast<Ptr>(static_cast<intptr_t>(index));
        break;
    }
  }
  return slots;
}
