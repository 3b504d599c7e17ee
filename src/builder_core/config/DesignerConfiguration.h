// The builder's designer configuration: the catalogue of event types,
// action types, input devices, timers, data filters, cell order and
// deletion procedures, experiment flags and the attribute sets of the
// builder's objects, read once at start-up from the application's
// resources ('evnt', 'othr', 'expa', 'attr', 'actn', 'inpt', 'timr',
// 'dfil', 'ordr', 'dele', 'eflg') and never freed. A new device or action
// reaches every builder window by adding resources alone.
//
// Resource texts are length-prefixed; in memory every text is NUL-ended
// except the `prompt` fields (and `none`), which go into menus as they are.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/pixels/Color.h"

struct TypeDesc;

// One attribute that objects of a type can have.
struct TypeAttribDesc {
  char defName[32];   // names the 'attr' and 'tmnu' resources
  char attrib[32];    // the script attribute written into objects
  char prompt[32];    // length-prefixed
  char cprompt[32];
  char dcod[32];      // the editor of the value
  char message[256];  // the text handed to the editor
  char defval[64];
  char multiple;
  char smartDialog;
  char flags[32];
  TypeDesc* inType;
};

// An event type, an action type or a named attribute set.
struct TypeDesc {
  char name[32];
  char prompt[32];  // length-prefixed
  char direct[32];
  char duration[64];
  char flags[128];
  SInt32 iconID;
  RGBColor color;
  short attribCount;
  TypeAttribDesc* attribs;
};

// An input device type.
struct InDevRec {
  char name[32];
  char prompt[32];  // length-prefixed
  char cprompt[32];
  char dcod[32];  // the editor of the device's input condition
  char msg[256];
  char defval[256];  // the default condition
  char none[32];     // length-prefixed: the entry for no condition
  char flags[128];
  SInt32 icon;
};

struct TimerDesc {
  char name[32];
  char prompt[32];  // length-prefixed
  char cprompt[32];
  SInt32 iconID;
  char flags[256];
};

struct DfilDesc {
  char name[32];
  char prompt[32];  // length-prefixed
  char cprompt[32];
  SInt32 iconID;
};

// A cell order or cell deletion procedure of factor tables.
struct OrderDesc {
  char name[32];
  SInt32 qorx;      // the module of that name, 0 when none is registered
  char prompt[32];  // length-prefixed
  char cprompt[32];
  SInt32 iconID;
  char dcod[32];
  char message[256];
  char flags[256];
};
using DeletionDesc = OrderDesc;

struct FlagDesc {
  char name[32];
  char prompt[64];  // length-prefixed
  char cprompt[64];
  SInt32 iconID;
  char flags[32];  // always empty
};

// One resource of a table while the table is sorted.
struct RecourceRecord {
  char name[256];  // cut before "("
  Handle rsrc;
  short priority;  // from "Name(priority)", 50 when none
};

extern TypeDesc* sbOdevs;
extern short sbOdevCount;
extern TypeDesc eventAttribTypes, trialAttribTypes, expAttribTypes, actAttribTypes, miscAttribTypes, dataTypes;
extern TypeDesc* sbActions;
extern short sbActionCount;
extern InDevRec* sbIdevs;
extern short sbIdevCount;
extern TimerDesc* sbTimers;
extern short sbTimerCount;
extern DfilDesc* sbDfils;
extern short sbDfilCount;
extern OrderDesc* sbOrders;
extern short sbOrderCount;
extern DeletionDesc* sbDeletions;
extern short sbDeletionCount;
extern FlagDesc* sbFlags;
extern short sbFlagCount;

// Builds the catalogue once; later calls change nothing.
void ReadDesignerConfiguration();
// Reads the 'othr' set named `name` (length-prefixed) into `type`; the set
// "Experiment" also takes every 'expa' item, in file order.
void ReadOtherTypeDesc(TypeDesc* type, const unsigned char* name);
// The table readers; each does nothing when its table is set, except
// ReadIDEVTypes, which its callers call only while `sbIdevs` is null.
void ReadActionTypes();
void ReadIDEVTypes();
void ReadTimerTypes();
void ReadDfilTypes();
void ReadOrderTypes();
void ReadDeletionTypes();
void ReadFlagTypes();

// Priority and name of a catalogue resource name: the name is cut at the
// first "(", the text up to the matching ")" is the priority (50 when
// missing or not a number).
short CatalogueNamePriority(const char* resourceName, char* name, size_t nameSize);

// For tests: drops the catalogue, so that the next read builds it anew
// from the resource files open then.
void ForgetDesignerConfiguration();
