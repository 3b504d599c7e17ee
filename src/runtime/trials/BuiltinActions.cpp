// The response, feedback, variable and extension actions.
#include "runtime/trials/BuiltinActions.h"

#include <string>

#include "foundations/environment/LogFile.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "platform/text/PascalStrings.h"
#include "runtime/data/StoreData.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/expressions/ExprEval.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/trials/ActionSupport.h"
#include "runtime/trials/PendingOnsets.h"
#include "runtime/trials/Scheduler.h"
#include "runtime/variables/EMVariables.h"
#include "runtime/variables/VarTypes.h"
#include "runtime/variables/VarValues.h"

using namespace action_support;
using namespace trial_access;

namespace {

// Played by `Feedback` when its first slot is missing or its text cannot be found.
constexpr const char* kFeedbackSound = "Correct Beep";
constexpr const char* kProgramErrorHeader = "Program Error";

// Relies on the order of the status values: everything up to `ON_QUEUE` comes before a run.
// `RTFunc` uses it to refuse a relative event that has no onset to count from yet.
bool NotRunYet(const Qor_EventType* e) { return e->Status <= ON_QUEUE; }

// Evaluates an action's expression: the variable itself, or a copy in
// `space` of a scratch result, since the next evaluation reuses the
// scratch records. Null when there was none.
Variable* Evaluate(const ExprElem* expr, const char* what, Variable* space) {
  if (!expr || !EM_Variables) return nullptr;
  Variable* result = nullptr;
  SInt16 isTemp = 0;
  expr_eval(expr, EM_Variables, &result, &isTemp, what);
  // A lasting variable goes back as the pointer itself, so that `SetVar` writes to the real one
  // and not to a copy. A null result leaves here too, with `space` untouched.
  if (!result || !isTemp) return result;
  *space = *result;
  return space;
}

// For the actions that alter a list's items in place and so bypass `change_variable`: both the
// table's own flag and the global one have to be raised by hand.
void MarkVariablesChanged() {
  if (EM_Variables) VarTableInfo(EM_Variables)->changed = 1;
  g_VariableChangeExists = true;
}

// The two-expression list actions' own checks: the count and a list.
bool TwoExpressions(SInt16 row, SInt16 paramc, Ptr* params, SInt16 put_up_by_event, Variable* list,
                    Variable* other) {
  // One scratch record for each expression. The callers get copies of the `Variable` records, but
  // a copied `value` still points at the same list, so a change made through it reaches the
  // script's list.
  Variable space[2];
  CheckParamCount(row, paramc);
  // `CheckParamCount` reports only too many parameters; too few are caught here, before a missing
  // slot is evaluated.
  if (paramc < 2) {
    TrialErrorf(EM_FUNCTION_MESSAGES, EMFMTFPNGR, RowName(row), static_cast<int>(paramc), 2,
                static_cast<int>(TrialNumber()), EventNameOf(put_up_by_event));
    return false;
  }
  const Variable* a = Evaluate(ExprSlot(params, 0), RowName(row), &space[0]);
  if (!a) return false;
  *list = *a;
  const Variable* b = Evaluate(ExprSlot(params, 1), RowName(row), &space[1]);
  if (!b) return false;
  *other = *b;
  return true;
}

void NotAList(SInt16 row, SInt16 put_up_by_event) {
  TrialErrorf(EM_FUNCTION_MESSAGES, EMFMAINAL, RowName(row), static_cast<int>(TrialNumber()),
              EventNameOf(put_up_by_event));
}

}  // namespace

void GetRTData(DataRecord* rec, TrialType* t, SInt16 put_up_by_event, SInt16 event_ref, SInt16 rel_to_event,
               SInt16 resp_label_index) {
  rec->Trial = t ? t->TrialNumber : 0;
  rec->PutUpByEvent = put_up_by_event;
  rec->RemovedByEvent = event_ref;
  rec->RelativeEvent = rel_to_event;
  rec->Label = resp_label_index;
  // Stays -1 when no event on the run list is in progress, or when both event numbers are 0 and
  // the search is skipped.
  rec->DuringEvent = -1;
  if (put_up_by_event || event_ref) {
    // The walk follows `prev` from `RunList` and stops at the first event between `RUNNING` and
    // `CLEARED`, so with several in progress the one nearest to `RunList` is named.
    for (const RunListElem* r = RunList; r; r = r->prev) {
      const Qor_EventType* e = EventOf(t, r->event_num);
      if (e && e->Status >= RUNNING && e->Status <= CLEARED) {
        rec->DuringEvent = r->event_num;
        break;
      }
    }
  }
  Qor_EventType* rel = EventOf(t, rel_to_event);
  // A response taken before the frame showing its event is known waits
  // for it: the time counts from the frame.
  if (responseTime && OnsetPending(rel)) ResolvePendingOnsets(true);
  // Has to follow the resolving above, since a pending onset holds a marker and not a time. A
  // response at 5400 to an event shown at 5000 gives 400; without a response time or a relative
  // event the result is 0.
  rec->time = responseTime && rel ? responseTime - rel->ActualOnset : 0;
  rec->IDEVdata = nullptr;
  const SInt32 size = GetIDEVsTotalDataSize();
  // `IDEVdata` stays null when the devices have no data or the allocation fails, so readers of the
  // record must check it.
  if (size > 0 && (rec->IDEVdata = IMSMalloc(size))) GetIDEVsData(rec->IDEVdata);
}

void RTFunc(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event) {
  CheckParamCount(RT, paramc);
  const SInt16 label = StringSlot(params, 0);
  // The slot is tested first because `EventSlot` would turn a missing one into -1, while here it
  // means the event that put the action up.
  const SInt16 rel = params && params[1] ? EventSlot(params, 1) : put_up_by_event;
  const ExprElem* var = ExprSlot(params, 2);
  const SInt16 option = StringSlot(params, 3);
  const char* optionText = option >= 0 ? GetParamString(option) : nullptr;
  const bool varOnly = optionText && !stricmp_2(optionText, ConstantString(EM_KEYWORDS, RTVOK, ""));

  // Only a warning: the call goes on, but with no variable to fill it leaves at the `varOnly`
  // return and stores nothing.
  if (varOnly && !var)
    TrialWarningf(EM_FUNCTION_MESSAGES, EMFMRTVOBNVS, RowName(RT), EventNameOf(put_up_by_event),
                  static_cast<int>(TrialNumber()));
  TrialType* t = CurrentTrial();
  const Qor_EventType* relEvent = EventOf(t, rel);
  if (!relEvent || NotRunYet(relEvent)) {
    TrialErrorf(EM_FUNCTION_MESSAGES, EMFMRRTENYO, RowName(RT), EventNameOf(rel));
    return;
  }

  DataRecord rec{};
  GetRTData(&rec, t, put_up_by_event, event_ref, rel, label);
  if (var && EM_Variables) {
    Variable* target = nullptr;
    SInt16 isTemp = 0;
    expr_eval(var, EM_Variables, &target, &isTemp, RowName(RT));
    if (target) {
      Variable value{};
      // Taken before the record is added below: with 12 records held, a scalar variable receives
      // 12.
      SInt16 index = Experiment.Data ? Experiment.Data->count : SInt16{0};
      // A variable of a non-scalar type takes the whole record, a scalar one just the index. With
      // `varOnly` the record is passed in either case, as it never joins the data list and an
      // index would lead nowhere.
      if (target->type > kLastScalarType || varOnly) {
        value.value = &rec;
        value.type = get_type_num("Response");
      } else {
        value.value = &index;
        value.type = INT;
      }
      change_variable(EM_Variables, target, &value);
    }
  }
  if (varOnly) return;
  // The record must be in the list before `StoreData` runs.
  AddToZYMList(Experiment.Data, &rec, 0);
  StoreData();
}

void Feedback(SInt16 paramc, Ptr* params, SInt16, SInt16) {
  CheckParamCount(FEEDBACK, paramc);
  const SInt16 index = StringSlot(params, 0);
  const char* given = index >= 0 ? GetParamString(index) : nullptr;
  Str255 name;
  StringToPString(given ? given : kFeedbackSound, name);
  Beep(name);
}

void SetVar(SInt16 paramc, Ptr* params, SInt16, SInt16 put_up_by_event) {
  CheckParamCount(SET_VAR, paramc);
  // Exactly two are needed, so this also catches a count too small for `CheckParamCount` to
  // notice.
  if (paramc != 2) {
    TrialErrorf(EM_FUNCTION_MESSAGES, EMFMTFPNGR, RowName(SET_VAR), static_cast<int>(paramc), 2,
                static_cast<int>(TrialNumber()), EventNameOf(put_up_by_event));
    return;
  }
  Variable space[2];
  Variable* target = Evaluate(ExprSlot(params, 0), RowName(SET_VAR), &space[0]);
  if (!target) return;
  Variable* value = Evaluate(ExprSlot(params, 1), RowName(SET_VAR), &space[1]);
  if (!value) return;
  change_variable(EM_Variables, target, value);
}

void NewVarListItem(SInt16 paramc, Ptr* params, SInt16, SInt16 put_up_by_event) {
  CheckParamCount(NEW_LIST_ITEM, paramc);
  if (paramc == 0) {
    TrialErrorf(EM_FUNCTION_MESSAGES, EMFMNLS, RowName(NEW_LIST_ITEM), static_cast<int>(TrialNumber()),
                static_cast<int>(put_up_by_event));
    return;
  }
  Variable space{};
  const Variable* list = Evaluate(ExprSlot(params, 0), RowName(NEW_LIST_ITEM), &space);
  if (!list) return;
  if (!is_list(list->type)) {
    NotAList(NEW_LIST_ITEM, put_up_by_event);
    return;
  }
  NewItem(static_cast<ZYMList>(list->value));
}

void RemoveFromVarList(SInt16 paramc, Ptr* params, SInt16, SInt16 put_up_by_event) {
  Variable list{};
  Variable index{};
  if (!TwoExpressions(REMOVE_FROM_LIST, paramc, params, put_up_by_event, &list, &index)) return;
  // A text is no index, though its type number lies among the numbers'.
  if (index.type > kLastScalarType || index.type == STRING || index.type == SERIALIN) {
    TrialErrorf(EM_FUNCTION_MESSAGES, EMFMIANAN, RowName(REMOVE_FROM_LIST), static_cast<int>(TrialNumber()),
                EventNameOf(put_up_by_event));
    return;
  }
  if (!is_list(list.type)) {
    NotAList(REMOVE_FROM_LIST, put_up_by_event);
    return;
  }
  SInt16 at = 0;
  // A numeric index of another type is converted to `INT` first; if that fails the list is left as
  // it was.
  if (!convert_value_type(index.value, index.type, INT, &at, nullptr)) return;
  auto* items = static_cast<ZYMList>(list.value);
  // An index the list does not hold would remove what is not there.
  if (!items || at < 0 || at >= items->count) {
    TrialError(ConstantString(EM_VARIABLE_MESSAGES, EMVMLROOB, ""));
    return;
  }
  RemoveListItem(items, at);
  MarkVariablesChanged();
}

void AppendToVarList(SInt16 paramc, Ptr* params, SInt16, SInt16 put_up_by_event) {
  Variable list{};
  Variable item{};
  if (!TwoExpressions(APPEND_TO_LIST, paramc, params, put_up_by_event, &list, &item)) return;
  if (!is_list(list.type)) {
    NotAList(APPEND_TO_LIST, put_up_by_event);
    return;
  }
  // The types must be equal, with no conversion: `AddToZYMList` is handed only the bare value
  // pointer, so an item of another type would be stored as if it were an element of the list's
  // type.
  if (get_list_elem_type(list.type) != item.type) {
    TrialErrorf(EM_FUNCTION_MESSAGES, EMFMTDMIA, RowName(APPEND_TO_LIST), static_cast<int>(TrialNumber()),
                EventNameOf(put_up_by_event));
    return;
  }
  AddToZYMList(static_cast<ZYMList>(list.value), item.value, 0);
  MarkVariablesChanged();
}

void CallQORXFunc(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event) {
  // Preparation leaves no parameters when the module could not read them,
  // and has said so.
  if (!params || paramc < 0 || !params[paramc]) return;
  // The spec sits one past the real parameters: with `paramc` 2 they are `params[0]` and
  // `params[1]`, and the spec is behind `params[2]`.
  const QORXprocSpec spec = *reinterpret_cast<const QORXprocSpec*>(params[paramc]);
  QORXActionParams block{paramc, paramc ? params : nullptr, event_ref, put_up_by_event, TrialNumber()};
  // A nonzero answer ends the action here; zero leads to the error message below.
  if (SendQORXInGroup(spec.type, 0, 1, spec.messageCode, paramc, &block)) return;
  char text[256];
  // Takes one byte out of a four-character code, highest first: 0x41424344 with shifts 24, 16, 8
  // and 0 prints as A, B, C, D.
  const auto c = [](SInt32 code, int shift) { return static_cast<char>((code >> shift) & 0xFF); };
  std::snprintf(text, sizeof text, TrialText(EM_FUNCTION_MESSAGES, EMFMECPA), c(spec.type, 24), c(spec.type, 16),
                c(spec.type, 8), c(spec.type, 0), c(spec.messageCode, 24), c(spec.messageCode, 16),
                c(spec.messageCode, 8), c(spec.messageCode, 0));
  MsgPrint(kProgramErrorHeader, 11, text, ALLOW_EXIT | ALLOW_OK | ALLOW_CANCEL | OK_DEFAULT, LogFP);
}
