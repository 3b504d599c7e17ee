// The universal dialog key filter and the key maps in front of it: every
// dialog and dialog-based window answers Return, Enter, Tab, the arrows,
// Forward Delete, Command-Z, list type-ahead and clicks in lists the same
// way; what is left goes to the platform's dialog selection.
#pragma once

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/lists/List.h"
#include "toolkit/dialogs/TextUndo.h"

// Key equivalents of the dialog now running, (key, item) byte pairs ended
// by a zero byte; null for none. A leading "#" limits the pairs to
// Command-keys and does nothing else; "*" does the same and then runs
// SuperKeyFilter; without a prefix the pairs answer keys with or without
// Command and Return or Enter press the default item. Callers set it
// before their dialog's loop and need not put the old value back.
extern const unsigned char* keyMapping;
// Points at `keyMapping`, for the attribute editors that set it from afar.
extern const unsigned char** keyMappingPtr;

// Type-ahead in lists, shared by every list of every dialog: the text
// typed so far (NUL-terminated, at most kListTypeRoom - 1 characters), its
// length and the time of its last character.
constexpr short kListTypeRoom = 20;
// A pause of more than this many ticks starts the typed text over.
constexpr UInt32 kListTypeTicks = 60;
extern char listType[kListTypeRoom];
extern short listTypeCount;
extern UInt32 lastTypeTime;

// The universal filter for every event of a dialog's window. True when the
// event hit an item or was the dialog's own; *hit then holds the item, 0
// when the dialog took the event without reporting one. False when the
// event was swallowed or is not the dialog's; *hit is then left alone.
// Null events answer false at once.
Boolean SuperKeyFilter(WindowPtr wind, EventRecord* event, int16_t* hit);
// `keyMapping` in front of SuperKeyFilter; true with *hit the item when a
// key equivalent or the default item fired. The filter most modal dialogs
// hand to the modal loop.
Boolean KeyFilter(DialogPtr dial, EventRecord* event, int16_t* hit);
// KeyFilter; when it declines, a null event answers true with *hit 0, so
// that a modal loop returns once per idle pass.
Boolean KeyFilterWithNulls(WindowPtr wind, EventRecord* event, int16_t* hit);

// Type-ahead of one character `ch` typed at `when` into a linked list: a
// cell matching the typed text in another row than the selection's is
// selected and scrolled to the middle. -2 when the selection moved, -1
// when it stayed (the key is swallowed either way).
short ListTypeAhead(ListHandle list, unsigned char ch, UInt32 when);
