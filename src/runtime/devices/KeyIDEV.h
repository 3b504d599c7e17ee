// The keyboard input device "Key" ('KEY '): samples the whole keyboard,
// derives presses and releases with their characters and modifiers,
// matches them against key masks made from condition texts (*SHIFT-a*,
// *ASCII-27*, *CODE-36*), reports matches with the time of each key's own
// event, keeps the keys of the last poll as its data record, and while a
// key-sequence stimulus is up collects the typed text and echoes it.
//
// Files: KeyIDEV.cpp (the main, the life cycle, sampling, change analysis
// and decoding, the poll), KeyMasks.cpp (masks, their actions, the data
// string).
#pragma once

#include <vector>

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "platform/events/Events.h"

// One decoded key: its raw code and three character values, each the
// layout's character (signed 8-bit) plus modifier bits; a release has 128
// added to the three. `time` is its event's time on the experiment clock.
struct KeyStruct {
  SInt16 code;
  SInt16 ascii;
  SInt16 ascii_with_shift;
  SInt16 ascii_with_capslock;
  UInt32 time;
};

// Modifier bits of key values and mask codes.
enum : SInt16 {
  KEY_CMD = 0x100,
  KEY_SHIFT = 0x200,
  KEY_CAPS = 0x400,
  KEY_OPTION = 0x800,
  KEY_CONTROL = 0x1000,
  KEY_RELEASED = 0x80,
};
// Mask codes: any key pressed, and a raw key code in the low 15 bits.
constexpr UInt16 kAnyKeyCode = 0x2000;
constexpr UInt16 kRawKeyCode = 0x8000;

// One keyboard sample and the clock when it was taken.
struct keybd_states {
  KeyMap keys;
  UInt32 time;
};

constexpr SInt16 kKeyHistorySize = 15;
// Keys that one poll hands on; the rest wait in the rings.
constexpr SInt16 kKeysPerPoll = 20;
// Characters a saved sequence holds, NUL aside.
constexpr SInt16 kKeySeqMax = 511;

// The device's data record. The run-time copies it by the offsets of its
// template ("Key Data Template": 21 Integers, 512 Characters, one
// Long_Integer, one after another), so it is packed to them.
struct __attribute__((packed)) KeyDataRec {
  SInt16 keys[kKeysPerPoll + 1];  // the key values of the last poll, ended by 0
  char seqBuf[kKeySeqMax + 1];    // the saved sequence, NUL-terminated
  SInt32 time;                    // the time of the keys' event
};
static_assert(sizeof(KeyDataRec) == 558);

// One mask: its code list's index in `MaskArrayList` and its actions.
struct KeyMask {
  SInt16 maskArray;
  ZYMList actionRefs;  // of Ptr
};

// The block of 'sqch', sent to the key-sequence stimulus 'KEYS' for every
// change of the saved sequence: one character, or 8 for a removal.
struct KeySeqChange {
  SInt16 count;
  char* chars;
};
enum : SInt32 {
  kKeyStartSequence = 'sseq',
  kKeyEndSequence = 'eseq',
  kKeySequenceChange = 'sqch',
  kKeySequenceStimulus = 'KEYS',
};

// ---- State ------------------------------------------------------------------------------

// Slot 0 the newest sample, slot 1 the last that differed; null while the
// device is not initialised.
extern keybd_states* keybd_state_table;
extern SInt16 keybd_ringsize;
// Keys not yet handed on; a ring is empty when its indices are equal.
extern KeyStruct pressed_keys_HIST[kKeyHistorySize];
extern KeyStruct released_keys_HIST[kKeyHistorySize];
extern SInt16 crnt_idx_pressed, last_idx_pressed;
extern SInt16 crnt_idx_released, last_idx_released;
// The keyboard state last analysed, and the bits of the modifier keys.
extern KeyMap all_last_keys_MAP;
extern KeyMap special_keys_MAP;
// The masks (compared by `maskArray`) and their code lists, equal lists
// stored once; both exist while the device is connected.
extern ZYMList MaskStructList;
extern ZYMList MaskArrayList;
extern KeyDataRec keyData;
// Nesting count of sequence saving; saving is on above 0.
extern SInt16 saveKeySeq;
extern SInt16 bufferPos;
extern SInt16 printSequence;
extern Handle theKeyBd;
extern Handle keyDataTemplate;
extern char** keyStringList;

// ---- The message table ----------------------------------------------------------------------

SInt16 KeyConnect(Ptr defaults, Handle* dataTemplate, Ptr* dataBuffer, SInt16* numFieldsToPrint);
SInt16 KeyInit();
SInt16 KeySuspend();
SInt16 KeyResume();
// A condition's mask number; -1 when the condition is refused.
SInt32 MakeKeyMask(const char* condition, Ptr attribRef);
void AddKeyMaskAction(SInt32 mask, Ptr actionRef, SInt16 event);
void DelKeyMaskAction(SInt32 mask, Ptr actionRef);
SInt16 KeyPoll();
void KeyFlush();
SInt16 KeyClose();
SInt16 KeyDisconnect();
char* GetKeyDataString(Ptr data, const char* delimiter);

// ---- Steps of the poll -------------------------------------------------------------------------

// Takes a sample into slot 0; the sample when it differs from slot 1's
// (which becomes a copy of it), else null.
keybd_states* GetKeyEvent();
// Appends the presses and releases of `map` against the state last
// analysed to the rings; 1 when anything changed. `pollTime` times a key
// whose event has no stamp.
SInt16 check_key(const KeyMap map, UInt32 pollTime);
// Lists the keys of `map` (at most ten) with their character values into
// `keys`; the count, or -1 after the too-many-keys message. `presses`
// times each key by its last press, else by its last change.
SInt16 map_keys(const KeyMap map, KeyStruct* keys, UInt32 pollTime, bool presses);
void update_keys_history(KeyStruct* ring, SInt16* write, SInt16 read, const KeyStruct* keys, SInt16 count);
// The oldest press, else the oldest release (128 added); false when both
// rings are empty.
bool get_next_history_key(KeyStruct* key);
// The code list of a condition, one code a token; false after the
// invalid-value message.
bool ParseKeyCondition(const char* condition, std::vector<SInt16>* codes);

// Item `slot` of "KeyIDEV Strings", or `fallback` while it is not loaded.
const char* KeyString(short slot, const char* fallback);
// A message under the device's header with Cancel alone: dismissing it
// cancels the run.
void KeyCancelMessage(const char* text);
