// The action queue: the actions listening to input conditions, in order
// of addition, each with its own copies of its masks registered with
// their input devices; input matches, and the protocol by which a queued
// action fires.
#include <cstring>

#include "foundations/messages/Messages.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/trials/EventLookup.h"
#include "runtime/trials/Scheduler.h"
#include "runtime/trials/TrialAccess.h"

using namespace trial_access;

ActionQueueElem* AQueueHead = nullptr;
ActionQueueElem* AQueueTail = nullptr;

namespace {

// Counts purges: an action whose call purged the queue no longer exists
// when the call returns, and must not be touched.
UInt32 purges = 0;

bool Linked(const ActionQueueElem* elem) { return elem == AQueueHead || elem->prev; }

constexpr SInt16 kUnlimited = -32767;

}  // namespace

ActionQueueElem* AddAction(const Action* action, SInt16 put_up_by_event) {
  if (!action) return nullptr;
  const Action compiled = *action;
  auto* elem = reinterpret_cast<ActionQueueElem*>(TrialMalloc(sizeof(ActionQueueElem)));
  if (!elem) return nullptr;
  *elem = ActionQueueElem{};
  elem->act = compiled;
  elem->act.qf.PutUpByEvent = put_up_by_event;
  elem->flag = 0;
  // Without an "ActiveUntil" event, an event's action lasts as long as its
  // event, a trial's to the end of the trial.
  if (compiled.qf.EventRef == kEventRefNone)
    elem->act.qf.EventRef = put_up_by_event ? put_up_by_event : static_cast<SInt16>(kEventRefTrialEnd);

  elem->prev = AQueueTail;
  elem->next = nullptr;
  if (AQueueTail)
    AQueueTail->next = elem;
  else
    AQueueHead = elem;
  AQueueTail = elem;

  SInt16 length = 0;
  const SInt16* indices = IndexArray(Experiment.InputMaskIndexArrays, compiled.maskIndicesIndex, &length);
  elem->act.numMasks = 0;
  elem->act.masks = nullptr;
  if (!indices || length <= 0) return elem;
  auto* masks = reinterpret_cast<InputMask*>(TrialMalloc(static_cast<SInt32>(length * sizeof(InputMask))));
  if (!masks) return elem;
  for (SInt16 i = 0; i < length; ++i) {
    const auto* stored = static_cast<const InputMask*>(Item(Experiment.InputMasks, indices[i]));
    masks[i] = stored ? *stored : InputMask{};
    masks[i].time = 0;
    masks[i].matched = 0;
  }
  elem->act.masks = masks;
  elem->act.numMasks = length;
  for (SInt16 i = 0; i < length; ++i)
    AddIDEVMaskAction(masks[i].mask, reinterpret_cast<Ptr>(&masks[i]), put_up_by_event, masks[i].type);
  return elem;
}

void RemoveAction(ActionQueueElem* action) {
  if (!AQueueHead || !action || !Linked(action)) return;
  if (action->flag & kActionRunning) {
    action->flag |= kActionRemoveAsked;
    return;
  }
  for (SInt16 i = 0; i < action->act.numMasks; ++i) {
    InputMask& copy = action->act.masks[i];
    DelIDEVMaskAction(copy.mask, reinterpret_cast<Ptr>(&copy), copy.type);
  }
  if (action->prev)
    action->prev->next = action->next;
  else
    AQueueHead = action->next;
  if (action->next)
    action->next->prev = action->prev;
  else
    AQueueTail = action->prev;
  action->next = action->prev = nullptr;
  TrialFree(action->act.masks);
  TrialFree(action);
}

void DoInputAction(Ptr actionRef, SInt32 time) {
  auto* copy = reinterpret_cast<InputMask*>(actionRef);
  if (!copy || copy->matched) return;
  copy->matched = 1;
  copy->time = time;
}

InputMask* first_matched_response_mask(Action* act) {
  if (!act || act->numMasks <= 0 || !act->masks) return nullptr;
  InputMask* choice = &act->masks[0];
  for (SInt16 i = 1; i < act->numMasks; ++i) {
    InputMask* m = &act->masks[i];
    if (m->matched && (!choice->matched || m->time < choice->time)) choice = m;
  }
  return choice->matched ? choice : nullptr;
}

SInt16 CountFiring(SInt16 instances) {
  if (instances == 0 || instances == kUnlimited) return instances;
  if (instances > 0) instances = static_cast<SInt16>(-instances);
  return instances == kUnlimited ? instances : static_cast<SInt16>(instances + 1);
}

SInt16 fire_action(ActionQueueElem* action, const char* assertText) {
  if (!action) return 0;
  if (!action->act.qf.ptr) {
    AssertFailure(assertText ? assertText : "(&(action->act.qf))->ptr", __LINE__, "EM3");
    action->flag = 0;
    RemoveAction(action);
    return 0;
  }
  const UInt32 purgesBefore = purges;
  action->flag |= kActionRunning;
  const QueueFunc& f = action->act.qf;
  f.ptr(f.paramc, f.params, f.EventRef, f.PutUpByEvent);
  if (purges != purgesBefore) return 0;
  action->flag &= ~kActionRunning;
  if (action->flag & kActionRemoveAsked) {
    RemoveAction(action);
    return 0;
  }
  // A count of 0 (fired by a START or END condition only) stays, and the
  // action with it; only a count that runs out takes the action away.
  const SInt16 before = action->act.instances;
  action->act.instances = CountFiring(before);
  if (before != 0 && action->act.instances == 0) {
    RemoveAction(action);
    return 0;
  }
  return 1;
}

UInt32 NewActionWalk() {
  static UInt32 walks = 0;
  return ++walks;
}

SInt16 fire_matched_actions() {
  // A call may remove any action, the next one too, so after each call
  // the walk starts again from the head and skips what it has seen.
  const UInt32 walk = NewActionWalk();
  SInt16 fired = 0;
  for (;;) {
    ActionQueueElem* a = AQueueHead;
    while (a && a->visited == walk) a = a->next;
    if (!a) break;
    a->visited = walk;
    for (;;) {
      InputMask* mask = first_matched_response_mask(&a->act);
      if (!mask || a->act.instances == 0) break;
      responseTime = mask->time;
      ++fired;
      if (!fire_action(a, "(&(action->act.qf))->ptr")) break;
      mask->matched = 0;
      mask->time = 0;
    }
  }
  responseTime = 0;
  return fired;
}

void purge_actions() {
  ++purges;
  while (AQueueHead) {
    AQueueHead->flag = 0;
    RemoveAction(AQueueHead);
  }
}
