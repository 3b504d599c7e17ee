// Attribute value forms: how an attribute's value is given (its status)
// and its display.
#pragma once

#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"

struct HierRec;

// Value status.
enum : short {
  literalStatus = 1,
  defaultStatus = 2,
  factorStatus = 4,
  groupStatus = 6,
  blockStatus = 7,
  trialCondStatus = 8,
  runModeStatus = 9,
  linkedStatus = 12,
  accessStatus = 13,
  getCurrentStatus = 14,
  getTagStatus = 17,
  setTagStatus = 18,
  variousStatus = 20,
};

// The status of an object's attribute, its display into `value` (256
// bytes, or null).
short GetAttributeValue(char* aname, char* value, EntryRef* object, EntryRef* ref, short pos, HierRec* hrec,
                        VersionMarker** vm);
