// The stored forms of sound stimuli (527 bytes) and attribute sets (11
// bytes) inside the compiled-file section: each field written and read
// on its own, big-endian. Run-time references and the reserved fields
// are stored as zero and never read.
#include <cstring>

#include "stimuli/sound/SoundODEV.h"

namespace {

// Converts stimuli and sets to and from fixed byte layouts, so the stored form does not depend on
// the host's padding, byte order or bit-field layout. Each Put function clears its whole record
// and then fills fields at these offsets, and the matching Get function reads the same offsets
// back. The name takes bytes 2 to 257, which puts the folder at 258; the duration ends at byte
// 273, and the remaining 253 of the 527 bytes stay zero.
enum : size_t {
  kStimFilename = 0,
  kStimFileName = 2,
  kStimFolder = 258,
  kStimVolume = 262,
  kStimFileType = 264,
  kStimLabel = 268,
  kStimDuration = 270,
  kFileNameBytes = 256,
};

// The flags byte at offset 10 is the last of the 11, so a new field would change the record size.
enum : size_t {
  kSetLabel = 0,
  kSetVolume = 2,
  kSetRate = 4,
  kSetChannel = 6,
  kSetFlags = 10,
};

constexpr unsigned char kKeepSoundBit = 0x80;
constexpr unsigned char kPlayFromDiskBit = 0x40;

// Goes through unsigned, so -1 is stored as FF FF and Get16 turns it back into -1.
void Put16(unsigned char* at, SInt16 v) {
  const auto u = static_cast<UInt16>(v);
  at[0] = static_cast<unsigned char>(u >> 8);
  at[1] = static_cast<unsigned char>(u);
}

void Put32(unsigned char* at, UInt32 v) {
  at[0] = static_cast<unsigned char>(v >> 24);
  at[1] = static_cast<unsigned char>(v >> 16);
  at[2] = static_cast<unsigned char>(v >> 8);
  at[3] = static_cast<unsigned char>(v);
}

SInt16 Get16(const unsigned char* at) { return static_cast<SInt16>((at[0] << 8) | at[1]); }

// Widening before the shift keeps a first byte of 0x80 or more out of an int's sign bit.
UInt32 Get32(const unsigned char* at) {
  return (static_cast<UInt32>(at[0]) << 24) | (static_cast<UInt32>(at[1]) << 16) |
         (static_cast<UInt32>(at[2]) << 8) | at[3];
}

}  // namespace

void PutSoundStimRecord(const Sound_t* stim, unsigned char* out) {
  std::memset(out, 0, kSoundStimRecordSize);
  Put16(out + kStimFilename, stim->filename);
  // The name up to its end, so nothing of the host's memory follows it.
  const size_t length = strnlen(stim->file.name, kFileNameBytes - 1);
  // At most 255 bytes are copied, so the cleared last byte of the name field remains as
  // terminator.
  std::memcpy(out + kStimFileName, stim->file.name, length);
  Put32(out + kStimFolder, static_cast<UInt32>(stim->file.parID));
  Put16(out + kStimVolume, stim->file.vRefNum);
  Put32(out + kStimFileType, stim->fileType);
  Put16(out + kStimLabel, stim->Label);
  Put32(out + kStimDuration, static_cast<UInt32>(stim->durMsec));
}

void GetSoundStimRecord(const unsigned char* in, Sound_t* stim) {
  std::memset(stim, 0, sizeof *stim);
  stim->filename = Get16(in + kStimFilename);
  std::memcpy(stim->file.name, in + kStimFileName, kFileNameBytes);
  // A stored name may fill all 256 bytes, so the terminator is forced here.
  stim->file.name[kFileNameBytes - 1] = 0;
  stim->file.parID = static_cast<SInt32>(Get32(in + kStimFolder));
  stim->file.vRefNum = Get16(in + kStimVolume);
  stim->fileType = Get32(in + kStimFileType);
  stim->Label = Get16(in + kStimLabel);
  stim->durMsec = static_cast<SInt32>(Get32(in + kStimDuration));
  stim->sound = nullptr;
  stim->cues = nullptr;
  stim->pSoundData = nullptr;
}

void PutSoundAttribRecord(const SoundAttributes* set, unsigned char* out) {
  std::memset(out, 0, kSoundAttribRecordSize);
  Put16(out + kSetLabel, set->attribs_label);
  Put16(out + kSetVolume, set->volume);
  Put16(out + kSetRate, set->rate);
  Put32(out + kSetChannel, static_cast<UInt32>(set->channel_init));
  // Both options set give 0xC0; play_from_disk alone gives 0x40.
  out[kSetFlags] = static_cast<unsigned char>((set->keep_sound ? kKeepSoundBit : 0) |
                                              (set->play_from_disk ? kPlayFromDiskBit : 0));
}

void GetSoundAttribRecord(const unsigned char* in, SoundAttributes* set) {
  std::memset(set, 0, sizeof *set);
  set->attribs_label = Get16(in + kSetLabel);
  set->volume = Get16(in + kSetVolume);
  set->rate = Get16(in + kSetRate);
  set->channel_init = static_cast<SInt32>(Get32(in + kSetChannel));
  // Only the two known bits are tested; the other six are ignored.
  set->keep_sound = (in[kSetFlags] & kKeepSoundBit) ? 1 : 0;
  set->play_from_disk = (in[kSetFlags] & kPlayFromDiskBit) ? 1 : 0;
}
