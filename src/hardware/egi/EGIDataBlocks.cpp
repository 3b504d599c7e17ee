// Making and sending the Net Station data records.
#include "hardware/egi/EGIDataBlocks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundations/memory/InfiniteString.h"
#include "hardware/egi/NetstationLink.h"
#include "runtime/data/DataQueries.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/extensions/QORX.h"
#include "shell/startup/ShellGlobals.h"

// Builds response and event records in a fixed buffer and sends them to the host. EGIBlock_Begin
// writes the header with empty places for the length and the key count, the add functions append
// keys, and EGIBlock_End fills those places in, so it has to come last. Every key passes through
// addChunk, which checks the room and the count. The separators and modes below decide whether
// labels and conditions go out as one key or are cut into numbered ones.
char RLFieldValuePairsSep = '#', RLFieldValueSep = '>', RLFieldValueSepToNS = '>';
int RLUseFragmentation = 0;
char CNDFieldValuePairsSep = '#', CNDFieldValueSep = '>', CNDFieldValueSepToNS = '>';
int CNDUseFragmentation = 0;
char* gVarNamesList = nullptr;
SInt32* idevDataMap = nullptr;
SInt16 idevDataMapSize = 0;

namespace {

constexpr SInt32 kTextType = 'TEXT';
constexpr SInt32 kShortType = 'shor';
constexpr SInt32 kLongType = 'long';
constexpr SInt32 kKeyHeaderSize = 10;  // code, type, length
constexpr size_t kMaxPString = 255;

// Shifts give big-endian bytes on any machine: 0x1234 becomes 0x12, 0x34.
void Put16(UInt8* at, UInt32 v) {
  at[0] = static_cast<UInt8>(v >> 8);
  at[1] = static_cast<UInt8>(v);
}

void Put32(UInt8* at, UInt32 v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<UInt8>(v >> (24 - 8 * i));
}

std::string CodeText(SInt32 code) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>(static_cast<UInt32>(code) >> (24 - 8 * i));
  return s;
}

void LogLeftOut(SInt32 code, SInt32 size, const char* why) {
  if (!LogFP) return;
  std::fprintf(LogFP, "EGIS data record: key '%s' (%d bytes) left out: %s\r", CodeText(code).c_str(),
               static_cast<int>(size), why);
}

// Writes one length byte and the characters, without a closing null; "RT" becomes 2, 'R', 'T'. The
// cut at 255 keeps the length within its byte. Null text gives length 0, and addBlock then never
// touches the pointer.
void AddPString(tEGIBlock* b, const char* text) {
  const size_t n = std::min(std::strlen(text ? text : ""), kMaxPString);
  const UInt8 length = static_cast<UInt8>(n);
  addBlock(b, 1, &length);
  addBlock(b, static_cast<SInt32>(n), text);
}

// Pieces of `text` between `sep`s, empty ones skipped.
std::vector<std::string> Pieces(const char* text, char sep) {
  std::vector<std::string> out;
  std::string piece;
  for (const char* p = text ? text : "";; ++p) {
    // The end of the text closes a piece just as a separator does, so the last one needs none
    // after it: "a::b" gives "a" and "b".
    if (*p == sep || !*p) {
      if (!piece.empty()) out.push_back(piece);
      piece.clear();
      if (!*p) break;
    } else {
      piece += *p;
    }
  }
  return out;
}

// Fields of `text` between `sep`s, empty ones kept: the n-th field is the
// n-th device field whatever the ones before it hold.
std::vector<std::string> Fields(const char* text, char sep) {
  // Starting with one field makes empty text one empty field, and "1::3" gives "1", "" and "3".
  std::vector<std::string> out(1);
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == sep)
      out.emplace_back();
    else
      out.back() += *p;
  }
  return out;
}

void Send(const tEGIBlock& b) { sendData(b.bytes, b.pos, ACK); }

}  // namespace

void EGIBlock_Begin(tEGIBlock* b, SInt32 start, SInt32 duration, SInt32 eventCode, const char* label,
                    const char* description) {
  b->pos = 0;
  b->keys = 0;
  b->keyCountAt = -1;
  // The two zeros hold the place of the length. The header takes at most 3 + 12 + 256 + 256 + 1 =
  // 528 bytes, so it always fits and the appends here need no check.
  const UInt8 head[3] = {'D', 0, 0};
  addBlock(b, 3, head);
  UInt8 numbers[12];
  Put32(numbers, static_cast<UInt32>(start));
  Put32(numbers + 4, static_cast<UInt32>(duration));
  Put32(numbers + 8, static_cast<UInt32>(eventCode));
  addBlock(b, sizeof numbers, numbers);
  AddPString(b, label);
  AddPString(b, description);
  const UInt8 count = 0;
  b->keyCountAt = b->pos;
  addBlock(b, 1, &count);
}

void EGIBlock_End(tEGIBlock* b) {
  // The length leaves out the 'D' and its own two bytes: a record of 528 bytes stores 525.
  Put16(b->bytes + 1, static_cast<UInt32>(b->pos - 3));
  if (b->keyCountAt >= 0) b->bytes[b->keyCountAt] = static_cast<UInt8>(b->keys);
}

bool addBlock(tEGIBlock* b, SInt32 size, const void* data) {
  // Comparing with the room left, not adding to the position, keeps a huge size from overflowing.
  if (size < 0 || size > kEGIBlockSize - b->pos) return false;
  if (size > 0) std::memcpy(b->bytes + b->pos, data, static_cast<size_t>(size));
  b->pos += size;
  return true;
}

bool addChunk(tEGIBlock* b, SInt32 code, SInt32 type, SInt32 size, const void* data) {
  if (b->keys >= kEGIMaxKeys) {
    LogLeftOut(code, size, "the record holds 255 keys");
    return false;
  }
  // Header and data are checked together, so a key is never half written and the two appends below
  // cannot fail. With 18 bytes left, 8 bytes of data fit and 9 do not. A key left out does not end
  // the record; a shorter one may still follow.
  if (size < 0 || size > 0xFFFF || kKeyHeaderSize + size > kEGIBlockSize - b->pos) {
    LogLeftOut(code, size, "no room left in the record");
    return false;
  }
  UInt8 head[kKeyHeaderSize];
  Put32(head, static_cast<UInt32>(code));
  Put32(head + 4, static_cast<UInt32>(type));
  Put16(head + 8, static_cast<UInt32>(size));
  addBlock(b, kKeyHeaderSize, head);
  addBlock(b, size, data);
  ++b->keys;
  return true;
}

bool addTextChunk(tEGIBlock* b, SInt32 code, const char* text) {
  const char* t = text ? text : "";
  return addChunk(b, code, kTextType, static_cast<SInt32>(std::strlen(t)), t);
}

bool addShortChunk(tEGIBlock* b, SInt32 code, SInt16 value) {
  UInt8 data[2];
  // The cast keeps the bits of a negative value: -1 goes out as 0xFF, 0xFF.
  Put16(data, static_cast<UInt16>(value));
  return addChunk(b, code, kShortType, 2, data);
}

bool addLongChunk(tEGIBlock* b, SInt32 code, SInt32 value) {
  UInt8 data[4];
  Put32(data, static_cast<UInt32>(value));
  return addChunk(b, code, kLongType, 4, data);
}

SInt32 NumberedKeyCode(SInt32 keyCode, int n, int digits) {
  static const int kLimits[] = {0, 10, 100, 1000};
  // The range of `digits` is tested first because it indexes the table.
  if (digits < 1 || digits > 3 || n < 0 || n >= kLimits[digits]) return keyCode;
  UInt32 code = static_cast<UInt32>(keyCode);
  // Fills digits from the last character leftwards, with leading zeros: 'gC00' with n = 7 and two
  // digits becomes 'gC07'; n = 100 does not fit and leaves 'gC00'.
  for (int i = 0; i < digits; ++i, n /= 10) {
    const int shift = 8 * i;
    code = (code & ~(0xFFu << shift)) | (static_cast<UInt32>('0' + n % 10) << shift);
  }
  return static_cast<SInt32>(code);
}

int addSplittedStrToBlock(const char* Str, const tSplit* s, tEGIBlock* pb) {
  int added = 0;
  int i = 0;
  // The number moves on even when a key is left out, so it tells the piece's place in the text.
  for (const std::string& piece : Pieces(Str, s->FVSep))
    if (addTextChunk(pb, NumberedKeyCode(s->code, i++, s->dgts), piece.c_str())) ++added;
  return added;
}

int addFVPSplittedStrToBlock(const char* Str, const tSplit* s, tEGIBlock* pb) {
  int added = 0;
  int i = 0;
  // Taken by value because each piece is edited. With '#' between pairs, '>' inside them and a
  // blank for the line, "A>1#B" becomes "A 1" and "B ".
  for (std::string piece : Pieces(Str, s->FVPSep)) {
    const size_t at = piece.find(s->FVSep);
    if (at == std::string::npos)
      piece += s->FVSepToNS;
    else
      piece[at] = s->FVSepToNS;
    if (addTextChunk(pb, NumberedKeyCode(s->code, i++, s->dgts), piece.c_str())) ++added;
  }
  return added;
}

int addVarValuesToBlock(tEGIBlock* p) {
  int added = 0;
  int i = 0;
  for (const std::string& name : Pieces(gVarNamesList, ':')) {
    // Counted before the lookup, so an unknown name leaves a gap: if the second of three is
    // unknown, the keys are 'gV00' and 'gV02'.
    const int place = i++;
    const SInt32 var = GetVariableByName(name.c_str());
    if (var == 0) continue;
    const std::string text = name + " " + GetVariableValueAsString(var);
    if (addTextChunk(p, NumberedKeyCode('gV00', place, 2), text.c_str())) ++added;
  }
  return added;
}

int addConditionToBlock(SInt16 trial, tEGIBlock* p) {
  const char* condition = DataGetConditionString(trial);
  // A missing condition is one empty key in mode 0 and no key at all in the cutting modes.
  if (!condition) condition = "";
  switch (CNDUseFragmentation) {
    case 0:
      return addTextChunk(p, 'gCDN', condition) ? 1 : 0;
    case 1: {
      // The blank stands as FVSep because that is the separator addSplittedStrToBlock cuts at; it
      // does not look at the others.
      const tSplit blanks{'gC00', 2, CNDFieldValuePairsSep, ' ', CNDFieldValueSepToNS};
      return addSplittedStrToBlock(condition, &blanks, p);
    }
    default: {
      const tSplit pairs{'gC00', 2, CNDFieldValuePairsSep, CNDFieldValueSep, CNDFieldValueSepToNS};
      return addFVPSplittedStrToBlock(condition, &pairs, p);
    }
  }
}

void MakeRTDataBlock(const DataRecord* data, tEGIBlock* b) {
  const char* label = DataGetResponseLabel(data->Label);
  if (!label) label = "";
  // The response time counts from the onset of the event that put it up: onset 5000 and time 430
  // give a start of 5430.
  const SInt32 start = DataGetRawActualOnset(data->Trial, data->PutUpByEvent) + data->time;
  // When the label is cut, its text travels in the 'dR' keys and the header says just "RT".
  EGIBlock_Begin(b, start, 1, 'RESP', RLUseFragmentation ? "RT" : label, "");
  if (RLUseFragmentation) {
    const tSplit pairs{'dR00', 2, RLFieldValuePairsSep, RLFieldValueSep, RLFieldValueSepToNS};
    addFVPSplittedStrToBlock(label, &pairs, b);
  }
  addVarValuesToBlock(b);
  addConditionToBlock(data->Trial, b);
  addLongChunk(b, 'rtim', data->time);
  if (data->IDEVdata && idevDataMap) {
    infstr text = newinfstr(64);
    if (text) {
      // The fields are copies, so the string can be released before they are used. Without a
      // string the device keys are missing and the rest of the record still goes out.
      const std::vector<std::string> fields = Fields(GetIDEVsDataString(data->IDEVdata, ":", text), ':');
      tossinfstr(text);
      for (size_t i = 0; i < fields.size() && i < static_cast<size_t>(idevDataMapSize); ++i) {
        const SInt32 code = idevDataMap[i];
        // A skipped field still uses up its index, which keeps fields and codes in step.
        if (code == -1) continue;
        // These two codes carry text; the other fields go out as 16-bit numbers, and one without
        // leading digits becomes 0.
        if (code == 'rKey' || code == 'rKSq')
          addTextChunk(b, code, fields[i].c_str());
        else
          addShortChunk(b, code, static_cast<SInt16>(std::atoi(fields[i].c_str())));
      }
    }
  }
  EGIBlock_End(b);
}

void MakeEventDataBlock(SInt16 t, SInt16 e, tEGIBlock* b) {
  const char* name = DataGetEventName(t, e);
  if (!name) name = "";
  UInt8 code[4] = {};
  // The event code is the name's first four characters, with zero bytes after a shorter name: "Go"
  // gives 'G', 'o', 0, 0. Unsigned bytes keep the shifts below free of sign bits.
  for (size_t i = 0; i < 4 && name[i]; ++i) code[i] = static_cast<UInt8>(name[i]);
  char device[kQORXNameSize] = "";
  ODEVRefToName(GetIMSEventType(t, e), device);
  EGIBlock_Begin(b, DataGetRawActualOnset(t, e), DataGetActualDuration(t, e),
                 static_cast<SInt32>((UInt32{code[0]} << 24) | (UInt32{code[1]} << 16) | (UInt32{code[2]} << 8) |
                                     code[3]),
                 name, device);
  addShortChunk(b, 'trl#', t);
  addShortChunk(b, 'evt#', e);
  char stim[kStimStringSize];
  addTextChunk(b, 'eStr', DataGetEventStimString(t, e, stim));
  addConditionToBlock(t, b);
  EGIBlock_End(b);
}

void sendRTDataBlock(const DataRecord* data) {
  // Without an open output nothing is made either, so no left-out keys are logged.
  if (OutRefNum == 0) return;
  tEGIBlock b;
  MakeRTDataBlock(data, &b);
  Send(b);
}

void sendEventDataBlock(SInt16 t, SInt16 e) {
  if (OutRefNum == 0) return;
  // Each call makes its record on its own stack, so responses and events share no buffer.
  tEGIBlock b;
  MakeEventDataBlock(t, e, &b);
  Send(b);
}
