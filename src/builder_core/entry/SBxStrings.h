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
  _str_LIST = 10,
  _str_LEVEL = 22,
  _str_LEVELS = 23,
  _str_TRIAL_TYPE = 24,
  _str_TRIAL_TYPES = 25,
  _str_EVENT = 28,
  _str_EVENTS = 29,
  _str_STIMULUS = 30,
  _str_STIMULI = 31,
  _str_TRASH = 34,
  _str_ACTION = 37,
  _str_OBJECT_TYPE = 42,
  _str_LINKS = 43,
  _str_IN_TRASH = 44,
  _str_FACTOR_LINKS = 46,
  _str_FACTOR_ATTRIBS = 47,
  _str_GROUP_ATTRIBS = 48,
  _str_BLOCK_ATTRIBS = 49,
  _str_EXP_ATTRIBS = 50,
  _str_TRIAL_ATTRIBS = 51,
  _str_LINKED_ITEMS = 52,
  _str_DURATION = 53,
  _str_START_REF = 54,
  _str_INPUT_TYPE = 56,
  _str_VIEW_DURATION = 57,
  _str_PASTE_ALIAS = 58,
  _str_DISPLAY_DATA = 61,
  _str_BLOCK_DISPLAY_DATA = 62,
  _str_FACTOR_DISPLAY_DATA = 63,
  _str_TRIAL_DIAPLY_DATA = 64,
  _str_ATTRIBS_DIAPLY_DATA = 65,
  _str_EVENT_DISPLAY_DATA = 66,
  _str_ACCESS_TYPE = 74,
  _str_WEIGHTS = 75,
  _str_val_SEQ = 76,
  _str_val_RAND = 77,
  _str_val_RRAND = 78,
  _pstr_UNKNOWN = 86,
  _str_UNKNOWN = 87,
  _str_BUILDER_DATA = 91,
  _tem_IN_SCRIPT = 93,
  _tem_DEFINITIONS = 94,
  _tem_COPY_NUM = 96,
  _tem_COPY = 97,
  _str_DEFAULT_TYPE = 99,
  _str_DEFAULT_ATTRIB = 100,
  _str_GET_TOKS = 102,
  _str_ACCESS = 103,
  _str_GET_CURRENT = 104,
  _str_FACTOR_ATTRIB = 105,
  _str_LIST_ATTRIB = 106,
  _str_BLOCK_ATTRIB = 107,
  _str_GROUP_ATTRIB = 108,
  _str_TRIAL_ATTRIB = 109,
  _msg_NO_OBJ_RELINK = 113,
  _msg_SOME_OBJ_RELINK = 114,
  _msg_SIMPLE_BAD_NAME = 115,
  _msg_BT_STRING_TOO_LONG = 121,
  _msg_ATTR_DESC_NF = 122,
  _msg_COULDNT_FIND_OTHER = 123,
  _msg_ORDER_QORX_NF = 124,
  _msg_DELETE_QORX_NF = 125,
  _msg_TOO_MANY_UTIL_SUBS = 126,
  _msg_BAD_BD = 127,
  _msg_ALREADY_CONNECTED = 128,
  _msg_LINK_LOOP = 129,
  _msg_CANT_EDIT_TRASH = 130,
  _msg_UNKNWON_FACTOR = 136,
  _msg_ATTRIB_DEF_LIST_ERR = 142,
  _msg_PASTE_NO_NAME = 178,
  _msg_PASTE_DAMAGED = 179,
};

constexpr short kBuilderStringsID = 70;

// The list as loaded (null until the first use, or when it is missing).
extern char** scriptBuilderStrings;
extern short scriptBuilderStringCount;

// Slot `n` of the list; "" when the list or the slot is missing.
const char* BuilderString(short n);
