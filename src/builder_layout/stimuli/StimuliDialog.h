// Which stimulus types an event accepts, and opening an event's stimuli
// window from its stimuli attribute (the attributes window's way in).
//
// A designer event type lists the types its events take as stimuli in its
// flags, each as "+Type+"; an event's type is token 0 of its type
// attribute, or the default type when it has none.
#pragma once

#include <string>

#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/hierarchy/Hierarchy.h"
#include "platform/menus/Menu.h"
#include "script/read/EntryRefs.h"

// Token 0 of the object's type attribute of builder string `slot`
// (`_str_EVENT_TYPE` or `_str_STIM_TYPE`), else the default type's name.
std::string StimulusTypeName(EntryRef* ref, short slot);
// The designer type of the event, or null when it names none.
TypeDesc* GetEventTypeDescriptor(EntryRef* event);
// 1 when events of type `desc` take stimuli of the type named `stimType`.
short TypeAcceptsStimulus(const TypeDesc* desc, const char* stimType);
// Disables in the event-type menu `menu` the types that may not be
// sub-stimuli of `event` (no item is enabled): the first item left
// enabled, 0 when none.
short GrayOutNotSubstim(EntryRef* event, MenuHandle menu);
// 1 when the event accepts the stimulus's type; else the message that it
// does not, and 0.
short CheckCorrectSubstim(EntryRef* event, EntryRef* stim);
// 1 when the event does not list the stimulus yet; else it is switched on
// again in the cells `hrec` writes to (nothing without one), and 0.
short CheckStimAlreadyHere(EntryRef* event, EntryRef* stimulus, HierRec* hrec);
// Opens the stimuli window of the event owning `attrib`, writing through
// `hrec` (or none); the hierarchy is the window's to toss.
void DoStimuliDialogWithHier(EntryRef* attrib, HierRec* hrec);
