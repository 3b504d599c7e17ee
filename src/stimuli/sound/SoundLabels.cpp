// Sound files as the loaders open them (the data fork as SoundFP, the
// resource fork from the file's sidecar) and the labels and regions in
// their resources.
//
// Resource bytes come from files of other machines: every record read
// must lie inside its resource and every name inside its slot.
#include <cstring>
#include <string>

#include "platform/files/FileSpec.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResFileScope.h"
#include "platform/resources/Resources.h"
#include "platform/sound/files/SoundFileFork.h"
#include "stimuli/sound/SoundODEV.h"

// Opens one sound file at a time and turns a label into a start and end frame within it.
// GetSoundFile or GetSoundFileSD comes first: they set SoundFP and a resource fork number, and the
// label and number readers work on these until the next open. Resource forks are also noted in
// Sound_ResFileList, so that close_ResFiles can close them together at the end.
FILE* SoundFP = nullptr;

namespace {

SInt16 classicResFile = -1;  // the fork opened with SoundFP
// At most one of the two fork numbers is 0 or more, since OpenSound closes both before it sets
// one.
SInt16 sdResFile = -1;

// Reads four bytes, high byte first: 00 00 01 02 gives 258. The caller must have checked that all
// four exist.
UInt32 Get32(const UInt8* p) { return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3]; }

// The bytes of a resource of the open sound file; empty when missing.
std::string ForkResource(ResType type, SInt16 id) {
  const SInt16 fork = sdResFile >= 0 ? sdResFile : classicResFile;
  if (fork < 0) return {};
  Handle h = nullptr;
  {
    // Get1Resource looks in the current resource file only, so the fork has to be chosen first.
    ResFileScope files(fork);
    h = Get1Resource(type, id);
  }
  if (!h || !*h) return {};
  // The bytes are copied, so callers hold no pointer into the resource's handle.
  return std::string(*h, static_cast<size_t>(GetHandleSize(h)));
}

// A length-prefixed name in a slot of `slot` bytes, as a C text.
std::string SlotName(const UInt8* p, size_t slot) {
  // The first byte is the length, cut to what the slot can hold: 40 in a slot of 32 gives 31
  // characters.
  size_t length = p[0];
  if (length > slot - 1) length = slot - 1;
  return std::string(reinterpret_cast<const char*>(p + 1), length);
}

// Takes the fork off the list as well, so that close_ResFiles does not close it a second time.
// Calling it with nothing open does no harm.
void CloseOpened(SInt16* resFile) {
  if (SoundFP) std::fclose(SoundFP);
  SoundFP = nullptr;
  if (*resFile >= 0) {
    CloseResFile(*resFile);
    if (Sound_ResFileList) {
      const SInt16 at = IsInList(Sound_ResFileList, resFile);
      if (at >= 0) RemoveListItem(Sound_ResFileList, at);
    }
  }
  *resFile = -1;
}

// A file without a resource fork still opens; the label readers then find no resource and return
// kLabelResourceMissing.
bool OpenSound(Sound_t* Sound, SInt16* resFile) {
  CloseOpened(&classicResFile);
  CloseOpened(&sdResFile);
  SoundFP = Fopen(&Sound->file, "rb");
  if (!SoundFP) {
    char text[512];
    std::snprintf(text, sizeof text, "Unable to open sound file: %s {SND02}", Sound_String(Sound->filename));
    SoundODEVError(text, 0, kSoundErrorFlags, nullptr);
    return false;
  }
  FSSpec spec;
  if (FileRecToFSSpec(&Sound->file, &spec) == noErr) *resFile = FSpOpenResFork(&spec);
  if (*resFile >= 0 && Sound_ResFileList) AddToZYMList(Sound_ResFileList, resFile, 1);
  return true;
}

}  // namespace

bool GetSoundFile(Sound_t* Sound) { return OpenSound(Sound, &classicResFile); }
bool GetSoundFileSD(Sound_t* Sound) { return OpenSound(Sound, &sdResFile); }

// Leaves the file position at the end of the data, so whoever reads samples next must seek first.
SInt64 SoundDataForkLength() {
  if (!SoundFP || std::fseek(SoundFP, 0, SEEK_END) != 0) return 0;
  const long length = std::ftell(SoundFP);
  return length < 0 ? 0 : length;
}

// On true the caller owns *path and must free it with delete[]; on false *path is not touched.
bool SoundFullPath(const Sound_t* Sound, char** path) {
  FSSpec spec;
  std::string posix;
  if (FileRecToFSSpec(&Sound->file, &spec) != noErr || FSpGetPOSIXPath(&spec, &posix) != noErr) return false;
  *path = new char[posix.size() + 1];
  std::memcpy(*path, posix.c_str(), posix.size() + 1);
  return true;
}

// Without a label the bounds are the whole data fork: 176400 bytes at sample size 2 and 2 channels
// give frames 0 to 44100.
SInt16 LabelBoundsSD(const char* label, SInt64* Start, SInt64* End, SInt32 sampleSize, SInt32 channels) {
  if (!label || !label[0]) {
    *Start = 0;
    *End = sampleSize > 0 && channels > 0 ? SoundDataForkLength() / sampleSize / channels : 0;
    return 0;
  }
  const std::string regions = ForkResource('ddRL', 1000);
  if (regions.empty()) return kLabelResourceMissing;
  constexpr size_t kHeader = 18, kRecord = 56, kName = 24;
  // This test also keeps the unsigned subtraction below from wrapping. The division then drops a
  // cut last record: 140 bytes give 122 / 56 = 2 records.
  if (regions.size() < kHeader + kRecord) return kLabelNotFound;
  const size_t count = (regions.size() - kHeader) / kRecord;
  const auto* bytes = reinterpret_cast<const UInt8*>(regions.data());
  for (size_t i = 0; i < count; ++i) {
    const UInt8* r = bytes + kHeader + i * kRecord;
    // The name slot runs from 24 to 56, the exact end of the record.
    if (SlotName(r + kName, 32) != label) continue;
    *Start = Get32(r + 4);
    *End = Get32(r + 8);
    // The first record with the name decides, even when its bounds are reversed.
    return *End < *Start ? kLabelNotFound : 0;
  }
  return kLabelNotFound;
}

SInt16 LabelBounds(const char* label, SInt64* Start, SInt64* End, SInt32 sampleSize, SInt32 channels,
                   OSType fileType) {
  if (!label || !label[0]) {
    *Start = 0;
    *End = sampleSize > 0 && channels > 0 ? SoundDataForkLength() / channels / sampleSize : 0;
    return 0;
  }
  // Other file types carry no label records.
  if (fileType != 'FSSD' && fileType != 'jB1 ') return kLabelNotFound;
  const bool pro = fileType == 'jB1 ';
  // Both layouts leave 32 bytes for the name: 46 - 14 and 42 - 10.
  const size_t recordSize = pro ? 46 : 42, nameAt = pro ? 14 : 10;
  const std::string labels = ForkResource('LABS', pro ? 1001 : 1000);
  if (labels.empty()) return kLabelResourceMissing;
  const size_t count = static_cast<UInt16>(labels.size()) / recordSize;
  if (count == 0) return kLabelNotFound;
  const auto* bytes = reinterpret_cast<const UInt8*>(labels.data());
  for (size_t i = 0; i < count; ++i) {
    const UInt8* r = bytes + i * recordSize;
    if (SlotName(r + nameAt, recordSize - nameAt) != label) continue;
    SInt64 offset = 0;
    if (pro) {
      const SInt32 track = static_cast<SInt32>(Get32(r + 10));
      // The range bounds the loop and keeps the resource ids at 2000 or below; the size test
      // prevents a division by zero.
      if (track < 1 || track > 1000 || sampleSize <= 0) return kLabelNotFound;
      // Adds up the tracks before the label's own, then subtracts a value of its own track. With
      // sample size 1, track 3, lengths 1000 and 500 before it and 200 to subtract, the offset is
      // 1300, so a start of 250 becomes 1550.
      for (SInt32 t = 1; t <= track; ++t) {
        const std::string info = ForkResource('INFO', static_cast<SInt16>(1000 + t));
        if (info.size() < 12) return kLabelResourceMissing;
        const auto* p = reinterpret_cast<const UInt8*>(info.data());
        if (t < track)
          offset += Get32(p + 4) / static_cast<UInt32>(sampleSize);
        else
          offset -= Get32(p + 8);
      }
    }
    *Start = Get32(r) + offset;
    *End = Get32(r + 4) + offset;
    // The subtraction above can push the start below zero.
    return *Start < 0 || *End < *Start ? kLabelNotFound : 0;
  }
  return kLabelNotFound;
}

// Forgets both fork numbers too, so a later ForkResource returns empty instead of using a closed
// fork.
void close_ResFiles() {
  if (SoundFP) std::fclose(SoundFP);
  SoundFP = nullptr;
  classicResFile = sdResFile = -1;
  if (!Sound_ResFileList) return;
  for (SInt16 i = static_cast<SInt16>(Sound_ResFileList->count - 1); i >= 0; --i)
    CloseResFile(*static_cast<SInt16*>(GetFromList(Sound_ResFileList, i)));
  KillList(Sound_ResFileList);
  Sound_ResFileList = nullptr;
}

// Reads an 'STR ' resource of the open Sound Designer II file as a
// positive number; 0 when missing or not one.
SInt32 SoundDesignerValue(SInt16 id) {
  const std::string text = ForkResource('STR ', id);
  if (text.empty()) return 0;
  // The length byte is cut to the bytes that follow it.
  const size_t length = std::min<size_t>(static_cast<UInt8>(text[0]), text.size() - 1);
  const std::string digits = text.substr(1, length);
  // Nine digits stay below 2147483647, so std::stoi cannot go out of range.
  if (digits.empty() || digits.size() > 9) return 0;
  for (char c : digits)
    if (c < '0' || c > '9') return 0;
  return std::stoi(digits);
}

// The rate code of the open SoundEdit file's 'INFO' 1000; 0 when missing.
SInt16 SoundEditRateCode() {
  const std::string info = ForkResource('INFO', 1000);
  return info.size() < 32 ? 0 : static_cast<UInt8>(info[31]);
}
