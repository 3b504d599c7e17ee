// The builder's object hierarchies: where an object's attribute value lies
// on a path of owners, factor-table cells and inherited values, and the
// redirection entries that stand for an object's attribute in an editor.
//
// Minimal form until the hierarchy work: there are no hierarchy records
// and no redirection entries yet, so a lookup reads the object's own
// attribute and no entry is a redirection.
#pragma once

#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"

struct HierRec;

// Lookup flags and out flags.
enum : short {
  HIER_WRITE = 1,
  HIER_NO_INHERIT = 2,
  HIER_NON_DEFAULT = 4,
  HIER_REDIRECTED = 8,
  HIER_VARIOUS = 16,
};

// The attribute that holds `ref`'s value of `attrName` (or, with
// HIER_WRITE, the place to write it); null when there is none.
EntryRef* LocateHierAttrib(EntryRef* ref, const char* attrName, HierRec* hrec, short flags, short* out_flags,
                           VersionMarker** vm);
// When `ref` is a redirection entry: its object, and where given its
// attribute name and path; else null.
EntryRef* IsRedirectionEntry(EntryRef* ref, char* attrName, HierRec** hrec);
