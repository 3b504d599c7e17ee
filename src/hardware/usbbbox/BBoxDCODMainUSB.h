// The USB Button Box's setup dialog and what it shares with the run-time:
// the message entry that every message other than 'FUNC', 'INIT' and 'DINI'
// reaches, the editing of an input condition (buttons, transitions and the
// two ports' bit patterns) written into the attribute as keywords, the
// remembered settings kept in "LatestList" in the user's preferences
// folder, the serial data the user sends (listed in a list of the dialog),
// the noise slider, the dialog's icons and frames, the port text of the
// data file and the clock reply's value. While open, the dialog follows
// changes that others make to the attribute.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/controls/Control.h"
#include "platform/dialogs/Dialog.h"
#include "script/read/EntryRefs.h"

struct SDeviceData;

// Bound to every message the module's main does not answer itself.
SInt16 BBoxDCODMainUSB(SInt32 mssg, SInt16 vers, void* params);
// The event loop's turn: with no dialog open the graph starts afresh at
// the next opening; with the dialog open one step of the graph is drawn.
void ProcesstheUSBDialog();
// True when the graph starts afresh at the next step.
bool USBDialogGraphFresh();

// The port lines into `in_Data` (at least 17 bytes): 16 characters '1'/'0',
// most significant first, from the complements of bytes 2 and 3 of the
// box's 'P' report: 1, or 0 when the box did not answer with one.
int GetPortValue(char* in_Data);
// The first four data bytes of a packet (bytes 1-4), most significant first.
SInt32 GetTimerValue(const SDeviceData* in_BBoxData);

// The arrows' action: the up part (20) shows the next remembered setting,
// the down part (21) the one before, each only when there is one.
void spincontrolFunction(ControlHandle in_Control, short in_partCode);

// ---- The condition ----

// Reads the attribute: the mask (bits 0-7 buttons, 16-23 port B, 24-31
// port A) and mode (1 pressed, 2 released, 3 both). 1, or 0 when the
// attribute cannot be read.
SInt16 GetOurArgs(EntryRef* args, char* port, SInt16* mode, UInt32* mask);
// Writes the keywords of the mask and mode; every later token goes.
void SetOurArgs(EntryRef* args, char port, SInt16 mode, UInt32 mask);
// Appends "[", the eight bits of the low byte from bit 7 down, and "]".
void GetOurPorts(UInt32 in_mask, char* in_StringBuf);

// ---- Remembered settings ----

struct USBSetting {
  std::string text;
  UInt32 mask;
  SInt16 mode;
};
constexpr int kUSBSettingsKept = 10;
// The settings, oldest first, and the one shown (-1 before the file was read).
const std::vector<USBSetting>& USBSettings();
SInt32 USBSettingShown();
// Adds a setting after the last; with ten the oldest goes. It is shown.
void RememberUSBSetting(const char* text, UInt32 mask, SInt16 mode);
// Writes the settings file: true when written (the old file kept otherwise).
bool SaveToPrefFile();
// Reads the settings file (a missing one gives no settings).
void GetLatestListValues();
// The settings file's path.
std::string USBSettingsPath();

// ---- Serial data ----

// The user's serial text: up to six numbers 1-255 split at colons and
// blanks. False (nothing in `bytes`) for any other text.
bool ParseUSBSerialText(const char* text, std::vector<UInt8>* bytes);
// Sends the text as "SEROUT" {count, bytes}, opening the box when needed:
// the list line ("SerOut[ 65:66 ]"), or an empty text after the alert.
std::string SendUSBSerialText(const char* text);
// The lines sent so far.
const std::vector<std::string>& USBSerialLines();

namespace usbbbox_dcod_test {
// Called with the dialog and each item it has handled (0 once it is set
// up, before the first wait), so a test can see and drive it.
using ItemHook = void (*)(DialogPtr dial, short item);
void SetItemHook(ItemHook hook);
// The noise floor the slider and its number set, percent.
SInt16 NoiseLevel();
// The colour icon item `item` shows now, 0 for an item without one.
short IconOf(short item);
// The text item 44 shows.
std::string ShownWords();
}  // namespace usbbbox_dcod_test

namespace usbbbox_test {
// Forgets the remembered settings and the serial lines.
void ResetDialogState();
}  // namespace usbbbox_test
