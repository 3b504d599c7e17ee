// The trial scheduler: the per-trial structures beside the compiled
// experiment while one trial runs. The onset dependencies (which event
// starts when another starts or ends), the schedule queue (calls due at a
// millisecond, in time order), the action queue (actions listening to
// input conditions, each with its own copies of its masks), the run list
// (events run and not yet over) and the disable lists (actions of events
// not yet run that must not be put up).
//
// Everything lives in the trial zone and runs on the main thread. The
// trial loop builds the structures at the start of a trial and drains
// them; the event actions move entries between them.
//
// Files: OnsetRefs.cpp (dependencies and the onset reader), ScheduleQueue.cpp,
// ActionQueue.cpp (the queue, input matches, the firing protocol),
// TrialQueues.cpp (run list, disable lists, event pointers, purges).
#pragma once

#include "platform/base/Types.h"
#include "runtime/experiment/CompiledExperiment.h"

// Every function the queues call.
using GFP = EMActionProc;

// ---- Onset dependencies ------------------------------------------------------------

enum : SInt16 {
  kAfterStart = 1,  // the dependent starts `delay` ms after the reference starts
  kAfterEnd = 2,    // ... after the reference ends
};

struct event_dependency_list {
  SInt16 dependent;        // the event whose onset this is
  SInt16 reference;        // the event it refers to
  SInt16 dependency_type;  // kAfterStart or kAfterEnd
  SInt32 delay;            // milliseconds, may be negative
  event_dependency_list* next;
  event_dependency_list* previous;
  UInt8 delete_me : 1;     // used once: removed when it schedules its dependent
};

// The trial's dependencies, newest first.
extern event_dependency_list* onset_refs_head;

// Builds the dependencies of trial `trial_num` of the run from its events'
// onset texts, after freeing the old ones; stops the run when something
// should start the trial and nothing does.
void build_event_dependency_lists(SInt16 trial_num);
// Reads the onset text of event `event_num` of the running trial into
// `*ep_loc` (dependent, reference, type, delay): 1 for a dependency, 0 for
// "none" (or after a reported error that did not stop the run). Texts
// longer than 255 characters are refused as unreadable.
SInt16 parse_onset_ref(SInt16 event_num, const char* ref_string, event_dependency_list* ep_loc);
// Puts a copy of `*dep` at the head of `*head`.
void add_dependency(const event_dependency_list* dep, event_dependency_list** head);
// Unlinks the node and frees it.
void remove_dependency(event_dependency_list* ep, event_dependency_list** head);
// Schedules `RunEvent` of every dependent of event `reference` of type
// `type` at `base_time` + its delay, newest dependency first, marks the
// dependent ON_QUEUE and removes one-shot dependencies: what an event's
// start (type 1, its onset) and end (type 2, the end time) do.
void schedule_dependents(SInt16 reference, SInt16 type, SInt32 base_time);

// ---- Schedule queue -------------------------------------------------------------------

struct SchedQueueElem {
  QueueFunc sqf;  // ptr, params, paramc, PutUpByEvent and EventRef are used
  SInt32 time;    // when it is due, milliseconds of the experiment clock
  SchedQueueElem* next;
  SchedQueueElem* prev;
};

// In ascending time; equal times in the order they were added.
extern SchedQueueElem* SchedHead;

// Schedules `fct(count, list, event_ref, event_ref)` at `req_time`.
void AddSchedFunc(SInt32 req_time, GFP fct, SInt16 count, Ptr* list, SInt16 event_ref);
// Unlinks and frees the element; nothing when the queue is empty.
void RemoveSchedFunc(SchedQueueElem* sched_elem);
// Runs the element's call and removes it, unless the call did. A missing
// function is a consistency failure: the element is removed uncalled.
void DoSchedFunc(SchedQueueElem* sched_elem);

// ---- Action queue ---------------------------------------------------------------------

// Bits of `ActionQueueElem::flag`.
enum : SInt16 {
  kActionRunning = 1,        // its function is running now
  kActionRemoveAsked = 2,    // removal was asked for while it ran
};

struct ActionQueueElem {
  Action act;   // a copy; `act.masks` points at this element's own mask copies
  SInt16 flag;
  ActionQueueElem* next;
  ActionQueueElem* prev;
  UInt32 visited;  // the last walk over the matches that looked at it
};
using RespQueueElem = ActionQueueElem;

// In order of addition.
extern ActionQueueElem* AQueueHead;
extern ActionQueueElem* AQueueTail;

// Puts a copy of the compiled action at the tail of the queue and
// registers its mask copies with their input devices.
ActionQueueElem* AddAction(const Action* action, SInt16 put_up_by_event);
// Takes the action out of the queue and unregisters its masks, or only
// marks it while its function runs.
void RemoveAction(ActionQueueElem* action);
// The trial loop's mask-action handler: stamps the matched mask copy with
// the sample time, unless it already holds an unconsumed match.
void DoInputAction(Ptr actionRef, SInt32 time);
// The matched mask copy with the earliest time (the lower index on a tie),
// or null.
InputMask* first_matched_response_mask(Action* act);
// Fires a queued action: calls its function, then removes it when its
// removal was asked for meanwhile or its instance count ran out. A missing
// function is a consistency failure (`assertText` names the call site) and
// removes the action uncalled. 1 while the action is still queued.
SInt16 fire_action(ActionQueueElem* action, const char* assertText);
// Fires the queued actions whose masks matched, walking the queue from its
// head: each as often as it has matched masks, earliest first, within its
// instance count (an action whose count is 0 is not fired by input),
// consuming each mask's match. `responseTime` holds the match's time
// during each call. Actions removed by a call are not looked at again;
// actions added by one are. The number of firings.
SInt16 fire_matched_actions();
// A fresh mark for a walk over the action queue that restarts from its
// head after every call (`ActionQueueElem::visited`).
UInt32 NewActionWalk();
// The instance count after one firing: a positive n becomes -(n - 1), a
// negative one moves toward 0, 0 and -32767 stay.
SInt16 CountFiring(SInt16 instances);

// ---- Run list, disable lists, event pointers -------------------------------------------

struct RunListElem {
  SInt16 event_num;
  RunListElem* next;  // toward newer events
  RunListElem* prev;  // toward the event run before
};

// The most recently run event that has not ended or been aborted.
extern RunListElem* RunList;
// Per event of the trial: one 16-bit flag per action of its action array
// (null for an event without actions); a set flag keeps that action from
// being put up when the event runs.
extern SInt16** disable_action;
// Per event of the trial: a pointer at its `EventNumber`, so
// `&event_num_ptrs[e]` is the parameter array of a scheduled event call.
// They point into `Experiment.Events`, which nothing grows while a trial
// runs.
extern Ptr* event_num_ptrs;
// The sample time of the input match whose action is running, else 0.
extern SInt32 responseTime;

// Puts event `event_num` at the head of the run list.
void AddToRunList(SInt16 event_num);
// Takes the newest element of `event_num` out of the run list, if any.
void RemoveFromRunList(SInt16 event_num);
void init_disable_lists(TrialType* t);
// Points `event_num_ptrs` at the events of `t`; 0 when it cannot.
SInt16 init_event_num_ptrs(TrialType* t);

// Each empties one structure; `purge_all_queues` frees `event_num_ptrs`
// and the event stamps (PendingOnsets.h),
// then empties the schedule, the actions, the run list and the
// dependencies, in this order.
void purge_schedule();
void purge_actions();
void purge_run_list();
void purge_dependency_lists();
void purge_all_queues();
// Clears every head without freeing: the trial zone was emptied under them.
void forget_trial_structures();
