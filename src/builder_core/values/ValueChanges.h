// Changing one value of an attribute: in place, through a temporary entry
// for one position of a literal, or on a shadow that follows a hierarchy;
// by the attribute's editor or by the link dialogs of the value forms, the
// result written back as an expression.
#pragma once

#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/values/AttributeLinking.h"

// The topmost owner of `ref_in`, passing from a redirection entry to the
// object it stands for.
EntryRef* GetHierarchyBase(EntryRef* ref_in);
// Changes user attribute `def` of `ref` (`attrib` when the caller has it),
// made as a literal of its default when missing: 0 when it cannot be had.
short ChangeAttributeValue(EntryRef* ref, EntryRef* attrib, AttribItemDef* def, HierRec* hrec, short hitMenu,
                           AttribUpdateProc Update, LogicalAddress drawData);
// Changes the value at `pos` (negative: the whole value) of status
// `status`: 1 or more written, 0 nothing changed, -1 or -2 an editor stays
// open and writes later.
short HandleChangeAttributeValue(EntryRef* ref, EntryRef* attrib, TypeAttribDesc* desc, short pos, const char* prompt,
                                 short status, unsigned char* currentValue, HierRec* hrec, short viaMenu,
                                 AttribUpdateProc Update, LogicalAddress drawData);
// Asks for the argument of a value form into `valueBuf` (length-prefixed):
// the entry-link dialog for the external statuses, else the link dialog.
short HandleChangeAttributeString(EntryRef* ref, unsigned char* valueBuf, short status, TypeAttribDesc* desc,
                                  HierRec* hrec, short viaMenu, AttribUpdateProc Update, LogicalAddress drawData);
// Verifies the links of object `ref`.
short CheckTheAttribLinks(EntryRef* ref);
