// The serial Button Box as input device and as the experiment's timer,
// and the start and stop that its three roles share ('Iini', 'Tstt' and
// 'Oini' start it; 'Icls', 'Tstp' and 'Ocls' stop it).
//
// Conditions name buttons, the voice key and lines pressed or released;
// each becomes a 16-bit mask word (bits 0-7: the line is on in the new
// state; bits 8-15: the line was released at this change) with the list of
// actions waiting on it. Every poll of the trial loop takes one event from
// the ring and hands the actions of each mask it shares a bit with to the
// run-time, with the event's time.
#pragma once

#include <atomic>

#include "foundations/lists/ListUtils.h"
#include "hardware/bbox/BBoxRing.h"
#include "platform/base/Types.h"

// Whether the box has been started for this run, and whether it is the
// experiment's timer (read by the polling thread). Both cleared at 'INIT'.
struct BBoxStatusType {
  std::atomic<bool> inited{false};
  std::atomic<bool> timrConnected{false};
};
extern BBoxStatusType BBoxStatusRec;

// One mask and the action references waiting on it.
struct BBoxMask {
  SInt16 state;
  ZYMList actions;  // of Ptr
};
// The masks of the run; a mask's index is its reference. Equal words are
// one mask.
extern ZYMList BBoxMaskList;
SInt16 compareBBoxMasks(const void* item, const void* stored);

// The event last taken by a poll: the device's data record.
extern bbox_states last_bbox_response;
// The driver's millisecond counter handed out at 'Tcon'; it stays 0, the
// run-time reads the clock through 'Tget'.
extern UInt32 Millisecs;

// Input device.
SInt16 BBoxIDEVConnect(Ptr attribRef, Handle* dataTemplate, Ptr* dataBuffer, SInt16* numFieldsToPrint);
SInt32 MakeBBoxMask(const char* string, Ptr attribRef);
// The mask word of a condition text, without making a mask.
SInt16 BBoxMaskWord(const char* string);
void AddBBoxMaskAction(SInt32 maskRef, Ptr actionRef, SInt16 event);
void DelBBoxMaskAction(SInt32 maskRef, Ptr actionRef);
SInt16 BBoxPoll();
void BBoxFlush();
SInt16 BBoxIDEVDisconnect();
char* GetBBoxDataString(Ptr data, const char* delimiter);
SInt16 BBoxIDEVNullProc();

// Timer.
void ConnectBBoxTimer(Ptr attribRef, SInt32* resolution, UInt32** msecs);
void DisconnectBBoxTimer();
void BBoxTimerStart();
void BBoxTimerStop();

// The shared start and stop: 1.
SInt16 BBoxInitAndStartTimer();
SInt16 BBoxCloseAndStopTimer();
