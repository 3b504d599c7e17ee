// Linking an attribute value to a factor, group, block, template or run
// mode: the "Vary by" dialog and the factors and fields it creates.
#pragma once

#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/hierarchy/Hierarchy.h"
#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/menus/Menu.h"
#include "script/read/EntryRefs.h"

// Redraws the caller's window after its value text changed.
using AttribUpdateProc = void (*)(LogicalAddress drawData);

// The link dialog's record.
struct LA_Data {
  MenuHandle facts;      // the factor pop-up (factor status only)
  short curFacts;
  short fmcount;         // the factor pop-up's "New…" item
  MenuHandle attribs;    // the attribute pop-up
  short curAttribs;
  short acount;          // the items ahead of its status items
  short in_status;
  short icon;
  unsigned char* value;  // the caller's value (length-prefixed)
  short direct;          // 1 a field, 2 a factor was created
  char attrValBuff[256];  // the attribute part's own argument, or the new field's name
  char factorValBuff[200];
  EntryRef* directFactor;
  LogicalAddress drawData;
  AttribUpdateProc Update;
  // Ours: the factors offered, the dialog, the edited object and path.
  EntryRef** factors;
  short factorCount;
  DialogPtr dial;
  EntryRef* ref;
  TypeAttribDesc* desc;
  HierRec* hrec;
};

// Runs the link dialog on `value` (length-prefixed: for a factor its name
// and then the attribute argument): 1 linked, -1 linked with another or a
// new factor, 0 cancelled (the value is then as it was).
short LinkAttribute(EntryRef* ref, unsigned char* value, short in_status, TypeAttribDesc* desc, HierRec* hrec,
                    short viaMenu, AttribUpdateProc Update, LogicalAddress drawData);

// Creates a factor with a field for the link under the object that holds
// `ref`'s factors: 1 with the factor in `fact_out`, else 0.
short CreateNewFactorWithAttrib(EntryRef* ref, TypeAttribDesc* desc, char* attrib, EntryRef** fact_out,
                                short fileForm);
// Asks for a new field name (not one of `used`'s items) and appends the
// field to the factor's list: the naming dialog's answer.
short CreateNewFactorAttrib(char* result, EntryRef* factor, TypeAttribDesc* desc, MenuHandle used);
// The one object of kind `type` connected to `ref`, else null.
EntryRef* TrySingleForType(EntryRef* ref, const char* type);
// One script token of `text` without its quotes into `dest`; where the
// next one starts.
char* ReadStringIn(char* text, char* dest);
void DrawLAIcon(DialogPtr dial, short item);
void DrawLAMenus(DialogPtr dial, short item);
void UpdateLAString(LogicalAddress dial);
void UpdateLAStringFromData(LA_Data* data);
MenuHandle MakeFactorAttribsMenu(LA_Data* data, EntryRef* factor, const char* select);
MenuHandle MakeOtherAttribsMenu(LA_Data* data, const char* select);
