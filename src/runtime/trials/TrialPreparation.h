// Preparing compiled trials: before a trial first runs, each event's
// duration text becomes a number or a parsed expression, its clear-type
// text flag bits, the trial's start event is set up, and every action of
// the trial and of its events is bound to a function of the action table
// or of an extension, with its parameters parsed. Also `set_flags`, the
// flag-keyword decoder used for the experiment and the run mode as well.
//
// Event records and actions are shared between trials: what is marked
// `Inited` or bound is done once, by the first trial that prepares it.
#pragma once

#include "platform/base/Types.h"
#include "runtime/experiment/CompiledExperiment.h"

// Flag types of `set_flags`.
enum : SInt16 {
  VELMAR_FLAGS = 0,      // the run mode: assigned
  EXPERIMENT_FLAGS = 1,  // the experiment's flags: or-ed in
  CLEAR_TYPE_FLAGS = 3,  // an event's clear type: or-ed in
};

// Experiment flag bits.
enum : SInt16 {
  kExpFlagClearByDefault = 0x1,
  kExpFlagOnsetsFromStart = 0x80,  // an empty onset means the trial start
};

// Clear-type bits of an event.
enum : SInt16 {
  kClearMask = 0x80,
  kClearForce = 0x100,
  kClearNever = 0x200,
};

// Duration codes of the duration keywords. The builder's "Never" (no
// time limit and no input condition yet) lasts to the trial's end, as an
// input-ended event with no condition left would.
enum : SInt32 {
  kDurationTrialEnd = -3,       // EMTEK, EMNEVK
  kDurationTrialAbort = -6,     // EMTAK
  kDurationSelfTerminate = -7,  // EMSTK
  kDurationScheduleEnd = -8,    // EMSEK: ends when the trial has nothing else to wait for
};

// Prepares item `trial_num` of `TrialList`; a trial prepared before only
// has its events put back ON_DECK. Always 1.
SInt16 init_IMS(SInt16 trial_num);
// Sets up a trial's start event: no device, no actions, named by EMSK.
void init_start_event(Qor_EventType* ev);
// `Duration` (and `DurationExpr` with `Flags.expr_duration`) from a
// duration text; null is none.
void read_duration(Qor_EventType* e, const char* string);
// Decodes the flag keywords of `flag_type` found in `string` into `*flag`.
void set_flags(const char* string, SInt16* flag, SInt16 flag_type);

// Binding the actions: the trial's own with event reference -3 and put-up
// event 0, then each event's with its own number.
void dereference_trial_actions(TrialType* t, SInt16 trial_num);
void dereference_action_list(SInt16 arrayIndex, SInt16 trial_num, SInt16 event_ref, SInt16 put_up_by_event);
void dereference_action(Action* act, SInt16 trial_num, SInt16 event_ref, SInt16 put_up_by_event);
// The parameter array of row `fct_ref` of the action table: one
// pointer-sized slot per parameter the row takes. 'E' slots hold a parsed
// expression, 'e' slots point at a 16-bit event number, other slots hold a
// `ParamStrings` index; a missing 's' is -1, a missing 'e' or 'E' null.
Ptr* get_function_params(SInt16 num_strings, const SInt16* param_string_indices, const SInt16* param_info,
                         SInt16 fct_ref, SInt16 trial_num);
