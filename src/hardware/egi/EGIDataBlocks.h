// The Net Station data records ('D'): one for each recorded response and
// one for each event marked for the host, each a header and a list of
// typed keys, big-endian, in a buffer of 2308 bytes.
//
// Every append checks the room left: a key that does not fit, or one past
// the 255 that the count byte can say, is left out with one LOG line, and
// the record goes out with the keys that fit.
#pragma once

#include "platform/base/Types.h"
#include "runtime/experiment/CompiledExperiment.h"

constexpr SInt32 kEGIBlockSize = 2308;
constexpr int kEGIMaxKeys = 255;

// A record being made: the bytes so far and its keys.
struct tEGIBlock {
  UInt8 bytes[kEGIBlockSize];
  SInt32 pos;          // bytes used
  SInt32 keyCountAt;   // where the key count goes, -1 before the header's end
  int keys;
};

// How a text is cut into numbered keys.
struct tSplit {
  SInt32 code;     // the key code whose last digits are numbered
  int dgts;        // how many trailing characters the number replaces
  char FVPSep;     // separates field/value pairs
  char FVSep;      // separates a field from its value
  char FVSepToNS;  // what a field/value separator becomes on the line
};

// The separators, read from the experiment at each connect and kept until
// an attribute sets them again; the modes are 0 (one key), 1 (cut) and 2
// (cut with the separators given).
extern char RLFieldValuePairsSep, RLFieldValueSep, RLFieldValueSepToNS;
extern int RLUseFragmentation;
extern char CNDFieldValuePairsSep, CNDFieldValueSep, CNDFieldValueSepToNS;
extern int CNDUseFragmentation;
// The variables whose values go with each response, each name followed by
// ':' ("Score:Missing:"), or null.
extern char* gVarNamesList;
// The key code of each input-device data field, -1 for a field not sent.
extern SInt32* idevDataMap;
extern SInt16 idevDataMapSize;

// Starts a record: 'D', room for the length, start, duration, event code,
// label and description (each cut at 255 characters), room for the count.
void EGIBlock_Begin(tEGIBlock* b, SInt32 start, SInt32 duration, SInt32 eventCode, const char* label,
                    const char* description);
// Stores the length and the key count; the bytes to send are bytes[0..pos).
void EGIBlock_End(tEGIBlock* b);

// Copies `size` bytes; false, copying nothing, when they do not fit.
bool addBlock(tEGIBlock* b, SInt32 size, const void* data);
// Appends one key (code, type, 16-bit length, data); false when it was
// left out.
bool addChunk(tEGIBlock* b, SInt32 code, SInt32 type, SInt32 size, const void* data);
bool addTextChunk(tEGIBlock* b, SInt32 code, const char* text);
bool addShortChunk(tEGIBlock* b, SInt32 code, SInt16 value);
bool addLongChunk(tEGIBlock* b, SInt32 code, SInt32 value);

// The code with its last `digits` characters replaced by the decimal
// digits of n when n fits them; otherwise the code unchanged.
SInt32 NumberedKeyCode(SInt32 keyCode, int n, int digits);
// The pieces of the text between `FVSep`s (empty ones skipped), each a
// numbered 'TEXT' key; answers the keys appended.
int addSplittedStrToBlock(const char* Str, const tSplit* s, tEGIBlock* pb);
// The pieces between `FVPSep`s, in each the first `FVSep` replaced by
// `FVSepToNS` (or it appended); answers the keys appended.
int addFVPSplittedStrToBlock(const char* Str, const tSplit* s, tEGIBlock* pb);
// 'gV00'... : "name value" for each listed variable the run-time knows,
// numbered by its place in the list; answers the keys appended.
int addVarValuesToBlock(tEGIBlock* p);
// The trial's condition as the condition mode says.
int addConditionToBlock(SInt16 trial, tEGIBlock* p);

// The record of one response, and of event `e` of trial `t`; each is
// sent and waits for the host's acknowledgement.
void sendRTDataBlock(const DataRecord* data);
void sendEventDataBlock(SInt16 t, SInt16 e);
// The same records, made and not sent.
void MakeRTDataBlock(const DataRecord* data, tEGIBlock* b);
void MakeEventDataBlock(SInt16 t, SInt16 e, tEGIBlock* b);
