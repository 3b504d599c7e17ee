// The USB Button Box as input device and as the experiment's timer, and
// the start and stop that its three roles share ('Iini', 'Tstt' and 'Oini'
// start it; 'Icls', 'Tstp' and 'Ocls' stop it).
//
// A condition becomes a 32-bit mask word (bits 0-7 a press of button 1-8,
// bits 8-15 its release, bits 16-23 the PORTB bits, bits 24-31 the PORTA
// bits) with the list of actions waiting on it. Every poll takes one event
// from the ring and hands the actions of each mask it shares a bit with to
// the run-time, with the event's time.
#pragma once

#include <atomic>

#include "foundations/lists/ListUtils.h"
#include "hardware/usbbbox/BBoxUSBLibrary.h"
#include "platform/base/Types.h"

struct USB_BBoxStatusType {
  std::atomic<bool> inited{false};
  std::atomic<bool> timrConnected{false};
};
extern USB_BBoxStatusType USBBBoxStatusRec;

struct USBBBoxMask {
  UInt32 state;
  ZYMList actions;  // of Ptr
};
extern ZYMList USBBBoxMaskList;
SInt16 compareUSBBBoxMasks(const void* item, const void* stored);

// The event last taken by a poll: the device's data record.
extern usb_bbox_states last_usb_bbox_response;

// Input device.
SInt16 USBBBoxIDEVConnect(Ptr attribRef, Handle* dataTemplate, Ptr* dataBuffer, SInt16* numFieldsToPrint);
SInt32 MakeBBoxUSBMask(const char* string, Ptr attribRef);
// The mask word of a condition text, without making a mask.
UInt32 USBBBoxMaskWord(const char* string);
void AddUSBBBoxMaskAction(SInt32 maskRef, Ptr actionRef, SInt16 event);
void DelUSBBBoxMaskAction(SInt32 maskRef, Ptr actionRef);
SInt16 USBBBoxPoll();
void USBBBoxFlush();
SInt16 USBBBoxIDEVDisconnect();
char* GetUSBBBoxDataString(Ptr data, const char* delimiter);
SInt16 USBBBoxIDEVNullProc();

// Timer.
void ConnectUSBBBoxTimer(Ptr attribRef, SInt32* resolution, UInt32** msecs);
void DisconnectUSBBBoxTimer();
void USBBBoxTimerStart();
void USBBBoxTimerStop();

// The shared start and stop: 1.
SInt16 BBoxInitAndStartUSBTimer();
SInt16 BBoxCloseAndStopUSBTimer();

// The value of up to eight '0'/'1' characters, the first weighing 128.
SInt16 GetDecValue(const char* in_Data);
