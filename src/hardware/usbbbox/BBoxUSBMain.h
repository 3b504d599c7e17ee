// The USB Button Box extension module "USBBBox": its main entry, the
// message table that makes it at once input device, timer, output device
// and the provider of the script action "USBBBoxComm", the module's
// string list, the experiment attributes that concern the box, and the
// action, which sends any box command with its data written as text.
// Messages it does not know go on to the setup dialog (BBoxDCODMainUSB.h).
#pragma once

#include "platform/base/Types.h"
#include "runtime/extensions/QORX.h"

struct SDeviceData;

// Items of "USB BBoxIDEV Strings", by the module header's names.
enum : short {
  UBE = 0,  // header of the start and stop messages
  UBOE,
  UBNI,  // ring not set up; %s the routine
  UBIE,  // starting the box failed
  UBDE,  // stopping the box failed
  UBCS,  // the box is not running; %s
  UEIM,
  UERC,  // already running
  UEUM,
  UEBD,
  UETI,
  UEEKBI,
  UEECID,
  UEECOD,
  UAIK,  // 14: the condition keywords, upper case
  UFLBK,
  UFLAK,
  UBB1K,  // 17-24 button n
  UBB8K = UBB1K + 7,
  UBVK,  // 25
  UBB1UK,  // 26-33 button n up
  UBB8UK = UBB1UK + 7,
  UBB1DK,  // 34-41 button n down
  UBB8DK = UBB1DK + 7,
  UBB1BK,  // 42-49 button n both
  UBB8BK = UBB1BK + 7,
  UBVEK,  // 50
  UBVBK,
  UBAUK,  // 52 any up
  UBADK,
  UBABK,  // 54 any both
  kUSBBBoxStringCount,
};

// The module's string list, loaded at 'INIT'; null before and after.
extern char** USBbboxStringList;
// Item `which`, or `fallback` while the list is not loaded.
const char* USBBBoxString(short which, const char* fallback);

// The experiment's settings for the box.
extern SInt32 USBBBoxInitValue;  // "USBBBoxInitialOutput", 7 unless given
extern char usbbboxPort;         // "USBBBoxPort": 'A' or 'B'

extern CodeFuncPair* usbMsgTable;

// Bound by the registration name "USBBBox" (runtime/extensions/RegistrationTables.cpp).
SInt16 BBoxUSBMain(SInt32 msg, SInt16 vers, void* params, SInt32 ID);

void GetUSBBBoxExpAttribs(Ptr attribRef);
// Runs the action "USBBBoxComm": the named command with the data text
// (decoded, then one command, or for "SEROUT" as many as the text needs).
// 1 when sent; 0 for an unknown name, a refused text or a failed send.
SInt16 USBBBoxAction(const char* commandName, const char* text, const QORXActionParams* actn);
// The stimulus word of a light and line text (names and numbers, blanks or
// '+' between them).
SInt32 parseUSBBBoxStim(const char* string);

// The data bytes of one command from `in_Data` into `io->f_Data` (which has
// room for 7 bytes), `io->f_Length` already the command's byte count: the
// text left for the next command ("" when all of it was used), or null when
// the text is refused.
const char* SetData(UInt32 in_Command, const char* in_Data, SDeviceData* in_BBoxData);
// Reverses the first `in_MaxLength` characters of `in_Data` in place.
void ReverseCString(char* in_Data, SInt32 in_MaxLength);
// Decodes an action's data text: characters outside backslash sections are
// copied, pairs of hexadecimal digits inside a section give bytes, "\\"
// outside a section is one backslash. The byte count, or -1 for a bad text.
SInt32 DecodeUSBBBoxData(const char* text, char* out, SInt32 size);
