// Attribute value forms: the status codes that say how a builder value is
// given (a literal, the default, from a factor, group, block, condition or
// run mode, from another entry, an access procedure, the current object or
// a tag), the expression written for each, and the classifier that reads
// an expression back into its status and the argument a window shows.
#pragma once

#include "script/model/VersionMarkers.h"
#include "script/read/ChangeRecording.h"
#include "script/read/EntryRefs.h"

struct HierRec;

enum : short {
  assignedStatus = 1,
  defaultStatus = 2,
  status_start_varyby = 3,
  factorStatus = 4,
  listStatus = 5,
  groupStatus = 6,
  blockStatus = 7,
  conditionStatus = 8,
  runmodeStatus = 9,
  status_end_varyby = 10,
  status_start_external = 11,
  linkedStatus = 12,
  accessStatus = 13,
  getCurrentStatus = 14,
  status_end_external = 15,
  status_start_tags = 16,
  getTagStatus = 17,
  setTagStatus = 18,
  status_end_tags = 19,
  variousStatus = 20,
};

// `name` and "(", in one static buffer the next call overwrites.
char* MakeAttribFuncStart(const char* name);
// 1 for the statuses with an argument menu (4 to 9, 12 to 14).
short StatusHasSubMenu(short status);
// 1 when the text is only letters and double-quoted strings.
short IsAllText(const char* text);
// The text inside a leading double quote (a closing one is cut off), or
// `str` itself when it does not begin with one.
char* StripQuotes(char* str);
// The display of an arrow form ("->" at `offset`): the first name, ">>"
// and the second, unquoted and trimmed, length-prefixed into `value`.
void AttribRefToName(const char* string, short offset, unsigned char* value);
// The status of one expression; its displayed argument, length-prefixed,
// into `value` when given.
short GetAttributeStringValue(const char* buffer, unsigned char* value);
// The function name of a status, or null for one without a function form.
const char* GetStatusString(short status);
// The status of an object's attribute (`aname`, or `ref` itself) at
// token `pos` (negative: the whole value), its display into `value` (256
// bytes, length-prefixed) and what was read appended to `vm`.
short GetAttributeValue(const char* aname, unsigned char* value, EntryRef* object, EntryRef* ref, short pos,
                        HierRec* hrec, VersionMarker** vm);
// Writes the expression of `status` at `position` (-1: the whole value);
// `defval` is the literal default. With `changes`, the edits are recorded
// into a new record there.
void InitializeStatus(EntryRef* attrib, short status, short position, const char* defval, ChangesRecord* changes);
