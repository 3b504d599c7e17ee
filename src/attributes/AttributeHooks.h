// The calls that the attribute dialogs make into the builder above them:
// an object name's check, the builder data of an object and the attribute
// related to another. The builder core (`InstallBuilderCoreHooks`) sets
// them at start-up.
#pragma once

#include "foundations/hooks/Hook.h"
#include "platform/base/Types.h"

struct EntryRef;

struct AttributeHooks {
  Hook<short(char*)> OKNewName{"OKNewName"};
  Hook<EntryRef*(EntryRef*, const char*)> LocateDataAttrib{"LocateDataAttrib"};
  Hook<EntryRef*(EntryRef*, const char*)> LocateOrCreateDataAttrib{"LocateOrCreateDataAttrib"};
  Hook<EntryRef*(EntryRef*, const char*)> LocateRelatedAttrib{"LocateRelatedAttrib"};
};

extern AttributeHooks attributeHooks;
