// The sound device's section of a compiled experiment file ('Owtb',
// 'Ordb') and the readable dump of its attribute sets ('Owtt').
//
// The section: the versions 3 and 0 (16 bits each), then the stimulus,
// attribute and text lists, each as a 32-bit length and a list archive.
// Stimuli and sets are archived in their stored record forms, never as
// the host's records. The reader believes no length or index it reads:
// anything that does not fit is SND15 and the device's lists stay as
// they were.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundations/environment/LogFile.h"
#include "foundations/messages/Messages.h"
#include "platform/memory/Memory.h"
#include "stimuli/sound/SoundODEV.h"

namespace {

constexpr SInt16 kMajorVersion = 3;
constexpr SInt16 kMinorVersion = 0;
// Growth steps of lists written without a list to copy them from.
constexpr SInt16 kStructGrowth = 10;
constexpr SInt16 kTextGrowth = 5;
// A length is read in steps, so a lying one costs no more memory than the
// bytes the file really has.
constexpr size_t kReadStep = 1 << 16;
// The fixed part of an archive: its header length, the header, the
// length of the item slots.
constexpr SInt32 kArchiveFixedBytes = 4 + kListArchiveHeaderLength + 4;

void Incompatible() { SoundODEVError("Incompatible Run File Version {SND15}", 0, kSoundErrorFlags, nullptr); }

void PutBE16(unsigned char* at, SInt16 v) {
  at[0] = static_cast<unsigned char>(static_cast<UInt16>(v) >> 8);
  at[1] = static_cast<unsigned char>(v);
}

void PutBE32(unsigned char* at, SInt32 v) {
  const auto u = static_cast<UInt32>(v);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(u >> (24 - 8 * i));
}

SInt32 GetBE32(const unsigned char* at) {
  return static_cast<SInt32>((static_cast<UInt32>(at[0]) << 24) | (static_cast<UInt32>(at[1]) << 16) |
                             (static_cast<UInt32>(at[2]) << 8) | at[3]);
}

SInt16 GetBE16(const unsigned char* at) { return static_cast<SInt16>((at[0] << 8) | at[1]); }

struct ListHolder {
  ZYMList list = nullptr;
  ~ListHolder() {
    if (list) KillList(list);
  }
};

// A structure list of stored records, one per item of `from` (empty when
// there is none), growing as `from` does.
template <typename Item, typename Put>
ZYMList StoredList(ZYMList from, SInt16 recordSize, Put put) {
  ZYMList out = InitZYMList(recordSize, structure, from ? from->allocAmt : kStructGrowth);
  if (!out || !from) return out;
  std::vector<unsigned char> record(static_cast<size_t>(recordSize));
  for (SInt16 i = 0; i < from->count; ++i) {
    put(static_cast<const Item*>(GetFromList(from, i)), record.data());
    if (AddToZYMList(out, record.data(), 0) < 0) {
      KillList(out);
      return nullptr;
    }
  }
  return out;
}

bool WriteVersion(FILE* f, SInt16 v) {
  unsigned char b[2];
  PutBE16(b, v);
  return std::fwrite(b, 1, sizeof b, f) == sizeof b;
}

bool ReadVersion(FILE* f, SInt16* v) {
  unsigned char b[2];
  if (std::fread(b, 1, sizeof b, f) != sizeof b) return false;
  *v = GetBE16(b);
  return true;
}

// Whether an archive of `length` bytes fills them exactly, so no length
// inside it reaches past its bytes. What this leaves (the text entries)
// the list library checks.
bool ArchiveFits(const unsigned char* a, SInt32 length) {
  if (length < kArchiveFixedBytes || GetBE32(a) != kListArchiveHeaderLength) return false;
  const SInt32 count = GetBE16(a + 4);
  const UInt16 flags = static_cast<UInt16>(static_cast<UInt16>(GetBE16(a + 6)) >> 10);
  const SInt32 size = GetBE16(a + 12);
  const SInt32 open = GetBE16(a + 28);
  const SInt32 itemBytes = GetBE32(a + 30);
  if (count < 0 || open < 0 || count + open > kListMaxCount || size < 0) return false;
  if (itemBytes != (count + open) * size) return false;
  SInt64 total = static_cast<SInt64>(kArchiveFixedBytes) + itemBytes;
  if (flags & LIST_FLAG_TEXT_STORE) {
    if (total + 4 > length) return false;
    const SInt32 textBytes = GetBE32(a + total);
    if (textBytes < 0) return false;
    total += 4 + static_cast<SInt64>(textBytes);
  }
  return total == length;
}

// Whether a restored list is what its place in the section says: records
// of `recordSize` bytes, or texts when `recordSize` is 0.
bool KindFits(ZYMList list, SInt16 recordSize) {
  const bool text = (list->flags & LIST_FLAG_TEXT_STORE) != 0;
  if (recordSize == 0) return text && (list->flags & LIST_FLAG_CSTRINGS);
  return !text && list->size == recordSize;
}

// Reads one length-prefixed archive's bytes; false when the stream ends
// first.
bool ReadArchiveBytes(FILE* f, std::vector<unsigned char>* bytes) {
  unsigned char b[4];
  if (std::fread(b, 1, sizeof b, f) != sizeof b) return false;
  const SInt32 length = GetBE32(b);
  if (length < 0) return false;
  bytes->clear();
  while (bytes->size() < static_cast<size_t>(length)) {
    const size_t at = bytes->size();
    const size_t step = std::min(kReadStep, static_cast<size_t>(length) - at);
    bytes->resize(at + step);
    if (std::fread(bytes->data() + at, 1, step, f) != step) return false;
  }
  return true;
}

// Reads the archive of one list of the section; false when it is not of
// the kind `recordSize` gives (0: texts).
bool ReadArchive(FILE* f, SInt16 recordSize, ZYMList* out) {
  if (!Sound_ReadListFromDisk(f, out)) return false;
  if (KindFits(*out, recordSize)) return true;
  KillList(*out);
  *out = nullptr;
  return false;
}

bool TextIndexFits(SInt16 index, SInt16 texts) { return index == -1 || (index >= 0 && index < texts); }

// Every text index of the stored stimuli and sets names a text.
bool IndicesFit(ZYMList stims, ZYMList sets, SInt16 texts) {
  for (SInt16 i = 0; i < stims->count; ++i) {
    Sound_t s;
    GetSoundStimRecord(static_cast<const unsigned char*>(GetFromList(stims, i)), &s);
    if (!TextIndexFits(s.filename, texts) || !TextIndexFits(s.Label, texts)) return false;
  }
  for (SInt16 i = 0; i < sets->count; ++i) {
    SoundAttributes a;
    GetSoundAttribRecord(static_cast<const unsigned char*>(GetFromList(sets, i)), &a);
    if (!TextIndexFits(a.attribs_label, texts)) return false;
  }
  return true;
}

// The device's lists made afresh from the stored ones, at the same
// indices; false when memory failed (nothing kept).
bool Replace(ZYMList stims, ZYMList sets, ZYMList texts) {
  ZYMList oldStims = Sound_StimulusList, oldSets = Sound_AttributesList, oldTexts = Sound_StringList;
  Sound_StimulusList = Sound_AttributesList = Sound_StringList = nullptr;
  Sound_MakeLists();
  bool ok = Sound_StimulusList && Sound_AttributesList && Sound_StringList;
  for (SInt16 i = 0; ok && i < stims->count; ++i) {
    Sound_t s;
    GetSoundStimRecord(static_cast<const unsigned char*>(GetFromList(stims, i)), &s);
    ok = AddToZYMList(Sound_StimulusList, &s, 0) >= 0;
  }
  for (SInt16 i = 0; ok && i < sets->count; ++i) {
    SoundAttributes a;
    GetSoundAttribRecord(static_cast<const unsigned char*>(GetFromList(sets, i)), &a);
    ok = AddToZYMList(Sound_AttributesList, &a, 0) >= 0;
  }
  for (SInt16 i = 0; ok && i < texts->count; ++i)
    ok = AddToZYMList(Sound_StringList, GetFromList(texts, i), 0) >= 0;
  ZYMList* made[] = {&Sound_StimulusList, &Sound_AttributesList, &Sound_StringList};
  ZYMList old[] = {oldStims, oldSets, oldTexts};
  for (int k = 0; k < 3; ++k) {
    ZYMList drop = ok ? old[k] : *made[k];
    if (drop) KillList(drop);
    if (!ok) *made[k] = old[k];
  }
  return ok;
}

}  // namespace

bool Sound_WriteListToDisk(FILE* f, ZYMList List) {
  MinimizeList(List);
  Handle archive = ArchiveList(List);
  if (!archive) return false;
  const SInt32 size = GetHandleSize(archive);
  unsigned char b[4];
  PutBE32(b, size);
  bool ok = std::fwrite(b, 1, sizeof b, f) == sizeof b;
  ok = ok && std::fwrite(*archive, 1, static_cast<size_t>(size), f) == static_cast<size_t>(size);
  DisposeHandle(archive);
  return ok;
}

bool Sound_ReadListFromDisk(FILE* f, ZYMList* List) {
  std::vector<unsigned char> bytes;
  if (!ReadArchiveBytes(f, &bytes)) return false;
  const auto length = static_cast<SInt32>(bytes.size());
  if (!ArchiveFits(bytes.data(), length)) return false;
  *List = RestoreListWithLength(bytes.data(), length);
  return *List != nullptr;
}

void Sound_QuickWrite(FILE* f) {
  if (!WriteVersion(f, kMajorVersion))
    AssertFailure("sizeof(short)==fwrite(&major_version,1,sizeof(short),f)", __LINE__, __FILE__);
  if (!WriteVersion(f, kMinorVersion))
    AssertFailure("sizeof(short)==fwrite(&minor_version,1,sizeof(short),f)", __LINE__, __FILE__);
  ListHolder stims, sets, texts;
  stims.list = StoredList<Sound_t>(Sound_StimulusList, kSoundStimRecordSize, PutSoundStimRecord);
  sets.list = StoredList<SoundAttributes>(Sound_AttributesList, kSoundAttribRecordSize, PutSoundAttribRecord);
  ZYMList strings = Sound_StringList;
  if (!strings) strings = texts.list = InitZYMList(0, Cstring + LIST_CASE_SENSITIVE, kTextGrowth);
  if (!Sound_WriteListToDisk(f, stims.list) || !Sound_WriteListToDisk(f, sets.list) ||
      !Sound_WriteListToDisk(f, strings))
    AssertFailure("Sound_WriteListToDisk(f, List)", __LINE__, __FILE__);
}

void Sound_QuickRead(FILE* f) {
  SInt16 major = 0, minor = 0;
  if (!ReadVersion(f, &major)) {
    AssertFailure("sizeof(short)==fread(&major_version,1,sizeof(short),f)", __LINE__, __FILE__);
    Incompatible();
    return;
  }
  if (!ReadVersion(f, &minor)) {
    AssertFailure("sizeof(short)==fread(&minor_version,1,sizeof(short),f)", __LINE__, __FILE__);
    Incompatible();
    return;
  }
  if (major != kMajorVersion || minor != kMinorVersion) {
    Incompatible();
    return;
  }
  ListHolder stims, sets, texts;
  const bool fits = ReadArchive(f, kSoundStimRecordSize, &stims.list) &&
                    ReadArchive(f, kSoundAttribRecordSize, &sets.list) && ReadArchive(f, 0, &texts.list) &&
                    IndicesFit(stims.list, sets.list, texts.list->count);
  if (!fits) {
    Incompatible();  // the holders free what was read as the cancel unwinds
    return;
  }
  // Engine objects of stimuli read before belong to the lists replaced.
  if (Sound_PairList)
    for (SInt16 i = 0; i < Sound_PairList->count; ++i)
      SoundCleanUp(static_cast<SoundandAttribsPair*>(GetFromList(Sound_PairList, i)));
  if (!Replace(stims.list, sets.list, texts.list)) {
    SoundODEVError("Not enough memory for the sound lists {SND98}", 0, kSoundErrorFlags, nullptr);
    return;
  }
  for (SInt16 i = 0; i < Sound_StimulusList->count; ++i) {
    auto* stim = static_cast<Sound_t*>(GetFromList(Sound_StimulusList, i));
    const char* name = Sound_String(stim->filename);
    if (Str2FileRec(&stim->file, name) == noErr) continue;
    std::vector<char> text(std::strlen(name) + 64);
    std::snprintf(text.data(), text.size(), "Unable to find sound file: %s {SND03}", name);
    MsgPrint("Sound Manager Error", 0, text.data(), kSoundErrorFlags, LogFP);
  }
}

void write_attributes(SInt16 index, FILE* outfile) {
  const auto* set = static_cast<const SoundAttributes*>(GetFromList(Sound_AttributesList, index));
  if (!set) return;
  std::fprintf(outfile, "\tAttribute#: %d\n", index);
  std::fprintf(outfile, "\t\tVolume: %d\n", set->volume);
  std::fprintf(outfile, "\t\tRate: %d\n", set->rate);
}

void WriteAttributeSets(FILE* outfile) {
  const SInt16 count = Sound_AttributesList ? Sound_AttributesList->count : 0;
  std::fprintf(outfile, "NumSoundAttributeSets: %d\n", count);
  for (SInt16 i = 0; i < count; ++i) write_attributes(i, outfile);
}
