// The builder's string list ('STR#' 70, "Builder strings"): the names it
// writes into scripts, its messages and its formats, by slot. Loaded once,
// on the first use, and kept for the life of the program.
//
// Only the slots the builder's code reads so far are named; the list's
// later slots are added with the code that reads them.
#pragma once

#include "platform/base/Types.h"

enum : short {
  _SB_ERROR = 0,  // header of every builder message
  _str_OBJECT = 1,
  _str_EXPERIMENT = 2,
  _str_GROUP = 3,
  _str_GROUPS = 4,
  _str_BLOCK = 5,
  _str_BLOCKS = 7,
  _str_FACTOR = 8,
  _str_FACTORS = 9,
  _str_LEVEL = 22,
  _str_LEVELS = 23,
  _str_TRIAL_TYPE = 24,
  _str_TRIAL_TYPES = 25,
  _str_EVENT = 28,
  _str_EVENTS = 29,
  _str_STIMULUS = 30,
  _str_STIMULI = 31,
  _str_TRASH = 34,
  _str_OBJECT_TYPE = 42,
  _str_LINKS = 43,
  _str_IN_TRASH = 44,
  _str_WEIGHTS = 75,
  _str_UNKNOWN = 87,
  _str_BUILDER_DATA = 91,
  _tem_IN_SCRIPT = 93,
  _tem_DEFINITIONS = 94,
  _msg_SIMPLE_BAD_NAME = 115,
  _msg_BAD_BD = 127,
  _msg_NO_CURRENT_EXP = 200,
  _msg_EXPERIMENT_HAS_NO_GRPS = 201,
  _msg_SUB_INFO_ENTRY_NE = 202,
  _msg_SET_UP_SNG_QUES = 203,
  _msg_SET_UP_SNG_QUES_SHORT = 204,
  _msg_SET_UP_SNAME_QUES = 205,
  _msg_LOG_SN_QUES = 206,
  _msg_NAME_CANT_BE_QUOTED = 207,
};

constexpr short kBuilderStringsID = 70;

// The list as loaded (null until the first use, or when it is missing).
extern char** scriptBuilderStrings;
extern short scriptBuilderStringCount;

// Slot `n` of the list; "" when the list or the slot is missing.
const char* BuilderString(short n);
