// The mouse input device "Mouse" ('MOUS'): masks fire when the button goes
// down, goes up or the mouse moves, optionally only while the pointer is
// inside one stimulus port; each change is timed by its own event. Its
// data record is the latest sample.
#pragma once

#include <cstddef>

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"

// One mouse sample. The run-time copies it by the offsets of its template
// ("Mouse Data Template": three Integers and a Long_Integer, one after
// another), so it is packed to them.
#pragma pack(push, 2)
struct mouse_states {
  SInt16 thebutton;  // 1 down, 0 up
  Point where;       // in the current port's coordinates
  SInt32 time;       // the clock at the sample, or at its change's event
};
#pragma pack(pop)
static_assert(sizeof(mouse_states) == 10 && offsetof(mouse_states, time) == 6);

// Change bits of a mask and of a sample.
enum : SInt16 {
  MOUSE_DOWN = 1,
  MOUSE_UP = 2,
  MOUSE_MOVE = 4,
};

struct MouseMask {
  SInt16 state_change;  // the change bits it waits for
  SInt16 port;          // the stimulus port it is limited to, or -1
  ZYMList actions;      // of Ptr
};

// Slot 0 the newest sample, slot 1 the last that differed; null while the
// device is not initialised.
extern mouse_states* mouse_state_table;
extern SInt16 mouse_ringsize;
// The masks, compared by bits and port together; a mask's number is its
// index. Exists while the device is connected.
extern ZYMList MouseMaskList;
extern mouse_states last_mouse_response;
extern SInt16 printPosition;

SInt16 MouseConnect(Ptr defaults, Handle* dataTemplate, Ptr* dataBuffer, SInt16* numFieldsToPrint);
SInt16 MouseInit();
SInt16 MouseSuspend();
SInt16 MouseResume();
SInt32 MakeMouseMask(const char* condition, Ptr attribRef);
void AddMouseMaskAction(SInt32 mask, Ptr actionRef, SInt16 event);
void DelMouseMaskAction(SInt32 mask, Ptr actionRef);
SInt16 MousePoll();
void MouseFlush();
SInt16 MouseClose();
SInt16 MouseDisconnect();
char* GetMouseDataString(Ptr data, const char* delimiter);
