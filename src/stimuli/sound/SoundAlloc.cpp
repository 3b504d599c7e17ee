// Stimuli, attribute sets and pairs of the sound device: allocation from
// an event's values and attributes, the file type check, and reference
// numbers to and from text. Every list refuses duplicates, so equal
// events share one pair and so one reference number.
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundations/lists/StringUtils.h"
#include "platform/files/FileSpec.h"
#include "platform/files/FinderInfo.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "stimuli/sound/SoundODEV.h"

// Turns sound events into small index-linked records. Texts, stimuli and attribute sets each go
// into their own list, and a pair joins one stimulus index to one set index; the pair's own index
// is the reference number handed out. Sound_Pair, Sound_StimOf and Sound_SetOf walk back from that
// number. Sound_MakeLists has to run before any allocation, and since labels and file texts are
// held as indexes into Sound_StringList, the records depend on that list staying alive.
ZYMList Sound_StimulusList = nullptr;
ZYMList Sound_AttributesList = nullptr;
ZYMList Sound_PairList = nullptr;
ZYMList Sound_StringList = nullptr;
ZYMList Sound_ResFileList = nullptr;

namespace {

// The key of a stimulus: its file text immediately followed by its label.
std::string Key(const Sound_t* s) { return std::string(Sound_String(s->filename)) + Sound_String(s->Label); }

// Labels are compared as string indexes, which works because the string list stores each text
// once. Sets that differ in one of these fields, say volume 70 against 80, get separate entries.
SInt16 attribscmp(const void* item, const void* stored) {
  const auto* a = static_cast<const SoundAttributes*>(item);
  const auto* b = static_cast<const SoundAttributes*>(stored);
  const bool same = a->attribs_label == b->attribs_label && a->volume == b->volume && a->rate == b->rate &&
                    a->channel_init == b->channel_init && a->keep_sound == b->keep_sound &&
                    a->play_from_disk == b->play_from_disk;
  return same ? 0 : 1;
}

SInt16 rescmp(const void* item, const void* stored) {
  return *static_cast<const SInt16*>(item) == *static_cast<const SInt16*>(stored) ? 0 : 1;
}

ZYMList MakeList(SInt16 size, ZYMCompareProc compare) {
  ZYMList list = InitZYMList(size, structure, 10);
  if (list) list->compare = compare;
  return list;
}

// Takes the address of the global so that it can be nulled; Sound_MakeLists creates a list only
// where it finds null.
void Kill(ZYMList* list) {
  if (*list) KillList(*list);
  *list = nullptr;
}

// The leading decimal number of `text`; false when there is none.
bool LeadingNumber(const char* text, SInt32* value) {
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  // No digits at the start means no number. Trailing text is ignored, so "50%" gives 50 while
  // "loud" gives false.
  if (end == text) return false;
  *value = static_cast<SInt32>(n);
  return true;
}

// Without stored Finder information the platform guesses an "aif" name as
// AIFF before it looks for text; a sound type is taken only when the
// bytes agree.
OSType ConfirmedGuess(const FSSpec& spec, OSType guess) {
  if (guess != 'AIFF' && guess != 'AIFC') return guess;
  std::string path;
  unsigned char stored[32];
  // Stored Finder information outranks the bytes, so the guess stands unchecked when there is
  // some, and also when no path can be made.
  if (FSpGetPOSIXPath(&spec, &path) != noErr || files_detail::ReadStoredFinderInfo(path, stored)) return guess;
  unsigned char head[512];
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return guess;
  const size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  // An IFF file starts with FORM, a four-byte size and then the form type, so 12 bytes must have
  // been read before bytes 8 to 11 are compared.
  if (n >= 12 && std::memcmp(head, "FORM", 4) == 0 &&
      (std::memcmp(head + 8, "AIFF", 4) == 0 || std::memcmp(head + 8, "AIFC", 4) == 0))
    return guess;
  // One control byte other than return, line feed or tab rules out text. An empty file skips the
  // loop and counts as TEXT.
  for (size_t i = 0; i < n; ++i)
    if (head[i] < 0x20 && head[i] != '\r' && head[i] != '\n' && head[i] != '\t') return kUnknownFileType;
  return 'TEXT';
}

void StimFileError(const char* file, const char* context) {
  char text[512];
  std::snprintf(text, sizeof text, "Unable to find sound file: %s {SND03}", file);
  SoundODEVError(text, 0, kSoundErrorFlags, context);
}

// The file of a stimulus made from text: the speech road names no file
// that must exist.
bool FindFile(Sound_t* stim, const char* fileText, const char* context) {
  const OSErr err = use_plaintalk ? Str2FileRec(&stim->file, fileText) : StrToFileRec(&stim->file, fileText);
  if (err != noErr) {
    StimFileError(fileText, context);
    return false;
  }
  // An unsupported type is reported there but does not fail the lookup; the stimulus then keeps
  // kUnknownFileType from its defaults.
  Sound_CheckFileType(stim);
  return true;
}

SInt32 AddPair(SInt16 stim, SInt16 attribs) {
  SoundandAttribsPair pair{};
  pair.stim = stim;
  pair.attribs = attribs;
  return AddToZYMList(Sound_PairList, &pair, 1);
}

}  // namespace

// Only the file text and the label decide equality. The file record, type and duration are
// ignored, so a match keeps the entry that was stored first.
SInt16 soundcmp(const void* item, const void* stored) {
  return Key(static_cast<const Sound_t*>(item)) == Key(static_cast<const Sound_t*>(stored)) ? 0 : 1;
}

SInt16 sndpaircmp(const void* item, const void* stored) {
  const auto* a = static_cast<const SoundandAttribsPair*>(item);
  const auto* b = static_cast<const SoundandAttribsPair*>(stored);
  return a->stim == b->stim && a->attribs == b->attribs ? 0 : 1;
}

// Each list is made only when missing, so a repeated call keeps the existing entries and the
// reference numbers already given out.
void Sound_MakeLists() {
  if (!Sound_StimulusList) Sound_StimulusList = MakeList(sizeof(Sound_t), soundcmp);
  if (!Sound_AttributesList) Sound_AttributesList = MakeList(sizeof(SoundAttributes), attribscmp);
  if (!Sound_PairList) Sound_PairList = MakeList(sizeof(SoundandAttribsPair), sndpaircmp);
  if (!Sound_StringList) Sound_StringList = InitZYMList(0, Cstring + LIST_CASE_SENSITIVE, 5);
  if (!Sound_ResFileList) Sound_ResFileList = MakeList(sizeof(SInt16), rescmp);
}

// Afterwards the lookups meet null lists and fall back: Sound_String gives empty text,
// Sound_StimOf and Sound_SetOf give null, and Sound_Pair reports an error.
void Sound_KillLists() {
  Kill(&Sound_PairList);
  Kill(&Sound_AttributesList);
  Kill(&Sound_StimulusList);
  Kill(&Sound_StringList);
}

// The text indexes start at -1 because 0 is a valid entry of the string list.
void Sound_SetUpDefaultStim(Sound_t* stim) {
  std::memset(stim, 0, sizeof *stim);
  stim->filename = -1;
  stim->file.vRefNum = -1;
  stim->fileType = kUnknownFileType;
  stim->Label = -1;
  stim->durMsec = -1;
}

// Rate stays 0 here, which means that none was given; Sound_AttribAlloc stores -1 for a rate that
// was given but is zero or unreadable.
void Sound_SetUpDefaultAttribs(SoundAttributes* attribs) {
  std::memset(attribs, 0, sizeof *attribs);
  attribs->attribs_label = -1;
  attribs->volume = -1;
}

SInt16 Sound_AddString(const char* text) {
  if (!text || !Sound_StringList) return -1;
  return AddToZYMList(Sound_StringList, text, 1);
}

// The result points into the list and is not the caller's to free. A missing text (-1) reads as
// empty, which lets Key and the message code skip a check.
const char* Sound_String(SInt16 index) {
  if (index < 0 || !Sound_StringList || index >= Sound_StringList->count) return "";
  return static_cast<const char*>(GetFromList(Sound_StringList, index));
}

SInt16 sound_get_named_attribs_index(const char* name) {
  if (!Sound_AttributesList || !name) return -1;
  // Searches from the newest entry back, so the latest set with a name wins. An empty list starts
  // at -1 and skips the loop.
  for (SInt16 i = static_cast<SInt16>(Sound_AttributesList->count - 1); i >= 0; --i) {
    const auto* set = static_cast<const SoundAttributes*>(GetFromList(Sound_AttributesList, i));
    if (set->attribs_label >= 0 && stricmp_2(Sound_String(set->attribs_label), name) == 0) return i;
  }
  return -1;
}

SoundandAttribsPair* Sound_Pair(SInt32 refNum) {
  if (!Sound_PairList || refNum < 0 || refNum >= Sound_PairList->count) {
    char text[80];
    std::snprintf(text, sizeof text, "Sound stimulus %ld not found {SND98}", static_cast<long>(refNum));
    SoundODEVError(text, 0, kSoundErrorFlags, nullptr);
    return nullptr;
  }
  return static_cast<SoundandAttribsPair*>(GetFromList(Sound_PairList, static_cast<SInt16>(refNum)));
}

// Accepts the null that Sound_Pair returns, so callers can chain the two and test once. It stays
// silent because Sound_Pair has already reported a bad number.
Sound_t* Sound_StimOf(const SoundandAttribsPair* pair) {
  if (!pair || !Sound_StimulusList || pair->stim < 0 || pair->stim >= Sound_StimulusList->count) return nullptr;
  return static_cast<Sound_t*>(GetFromList(Sound_StimulusList, pair->stim));
}

SoundAttributes* Sound_SetOf(const SoundandAttribsPair* pair) {
  if (!pair || !Sound_AttributesList || pair->attribs < 0 || pair->attribs >= Sound_AttributesList->count)
    return nullptr;
  return static_cast<SoundAttributes*>(GetFromList(Sound_AttributesList, pair->attribs));
}

// Builds both records on the stack and stores them only at the end. A missing SoundFile attribute
// or file returns early and leaves alloc.refNum as it was.
void Sound_StimAttribAlloc(ODEVparams* params) {
  OAllocParams& alloc = params->alloc;
  if (alloc.count > 1)
    SoundODEVError("SoundLabel event type takes only one stimulus. {SND14}", 0, kSoundErrorFlags,
                   GetErrorContext(1, alloc.attribs, 0));
  SoundAttributes set;
  Sound_t stim;
  Sound_SetUpDefaultAttribs(&set);
  Sound_SetUpDefaultStim(&stim);
  // The check above only reports, so an event with two values goes on, but without a label.
  if (alloc.count == 1) stim.Label = Sound_AddString(get_stim_value(alloc.values, 0));
  if (use_plaintalk) {
    // Speech stimuli all share this file text, so in soundcmp the label alone tells them apart.
    stim.filename = Sound_AddString("Synthetic");
    if (Str2FileRec(&stim.file, "Synthetic") != noErr) StimFileError("Synthetic", GetErrorContext(1, alloc.attribs, 0));
  } else {
    char lookFor[] = "SoundFile";
    char fileText[512];
    if (!get_attribs(alloc.attribs, 0, lookFor, fileText)) {
      SoundODEVError("Sound has no SoundFile attribute {SND01}", 0, kSoundErrorFlags,
                     GetErrorContext(1, alloc.attribs, 0));
      return;
    }
    stim.filename = Sound_AddString(fileText);
    if (StrToFileRec(&stim.file, fileText) != noErr) {
      StimFileError(fileText, GetErrorContext(1, alloc.attribs, 0));
      return;
    }
    Sound_CheckFileType(&stim);
  }
  // The returned index is not needed: a named set arrives as a copy, and adding it again finds the
  // equal entry already in the list.
  Sound_AttribAlloc(alloc.attribs, &set);
  alloc.refNum = AddStimAndAttribs(&stim, &set);
}

// Returns the index of an existing named set after copying it, or -1 when the set was filled from
// the attributes and has still to be added.
SInt16 Sound_AttribAlloc(Ptr attribList, SoundAttributes* attribs) {
  char text[512];
  char setLabel[] = "AttributeSetLabel", volume[] = "Volume", rate[] = "Rate", feature[] = "Feature",
       channel[] = "Channel";
  attribs->attribs_label = -1;
  if (get_attribs(attribList, 0, setLabel, text)) {
    const SInt16 named = sound_get_named_attribs_index(text);
    // A known name settles everything: volume, rate, feature and channel given with this event are
    // not read.
    if (named >= 0) {
      *attribs = *static_cast<const SoundAttributes*>(GetFromList(Sound_AttributesList, named));
      return named;
    }
    attribs->attribs_label = Sound_AddString(text);
  }
  SInt32 n = 0;
  if (get_attribs(attribList, 0, volume, text))
    attribs->volume = LeadingNumber(text, &n) ? static_cast<SInt16>(n) : -1;
  if (get_attribs(attribList, 0, rate, text)) {
    if (!LeadingNumber(text, &n)) n = 0;
    // The test follows the narrowing to 16 bits, so "65536" becomes 0 and is stored as -1, like
    // "0" or unreadable text.
    attribs->rate = static_cast<SInt16>(n) == 0 ? -1 : static_cast<SInt16>(n);
  }
  // These are substring tests, so one text may name several features, but NONE anywhere in it
  // cancels them all.
  if (get_attribs(attribList, 0, feature, text) && !stristr(text, "NONE")) {
    if (stristr(text, "KEEP_SOUND")) attribs->keep_sound = 1;
    if (stristr(text, "PLAY_FROM_DISK")) attribs->play_from_disk = 1;
    if (stristr(text, "PARALLEL")) attribs->channel_init = SOUND_CHANNEL_PARALLEL;
  }
  // Read after the features, so LEFT or RIGHT replaces PARALLEL. Other text leaves channel_init
  // alone, and LEFT wins if both occur.
  if (get_attribs(attribList, 0, channel, text)) {
    if (stristr(text, "LEFT"))
      attribs->channel_init = SOUND_CHANNEL_LEFT;
    else if (stristr(text, "RIGHT"))
      attribs->channel_init = SOUND_CHANNEL_RIGHT;
  }
  return -1;
}

// Sets fileType only on success; both error paths report and leave it unchanged.
void Sound_CheckFileType(Sound_t* sound) {
  if (use_plaintalk) return;
  const char* fileText = Sound_String(sound->filename);
  const char* dot = std::strrchr(sound->file.name, '.');
  char extension[5] = {0};
  // At most four characters are kept, so a longer extension is compared by its first four.
  if (dot) std::snprintf(extension, sizeof extension, "%s", dot + 1);
  FSSpec spec;
  FInfo info;
  OSErr err = FileRecToFSSpec(&sound->file, &spec);
  if (err == noErr) err = FSpGetFInfo(&spec, &info);
  if (err != noErr) {
    char text[512];
    std::snprintf(text, sizeof text, "Error %hd getting file info for \"%s\" {SND09}", err, fileText);
    SoundODEVError(text, 0, kSoundErrorFlags, nullptr);
    return;
  }
  const OSType t = ConfirmedGuess(spec, info.fdType);
  const bool aiffName = std::strcmp(extension, "aiff") == 0;
  if (t != 'FSSD' && t != 'Sd2f' && t != 'jB1 ' && t != 'AIFF' && t != 'AIFC' && !aiffName) {
    // Unpacks the code from the high byte down, so the message shows 'TEXT' as TEXT.
    const char type[5] = {static_cast<char>(t >> 24), static_cast<char>(t >> 16), static_cast<char>(t >> 8),
                          static_cast<char>(t), 0};
    char text[64];
    std::snprintf(text, sizeof text, "Sound type %s not supported. {SND08}", type);
    SoundODEVError(text, 0, kSoundErrorFlags, nullptr);
    return;
  }
  // An "aiff" extension decides by itself, even where the type found was AIFC or not a sound type.
  sound->fileType = aiffName ? OSType('AIFF') : t;
}

// Either list may answer with an existing index. The same file and label at volumes 70 and 80 give
// one stimulus, two sets and two pairs, hence two reference numbers.
SInt32 AddStimAndAttribs(const Sound_t* stimulus, const SoundAttributes* attrib_set) {
  const SInt16 stim = AddToZYMList(Sound_StimulusList, stimulus, 1);
  const SInt16 set = AddToZYMList(Sound_AttributesList, attrib_set, 1);
  return AddPair(stim, set);
}

void Sound_SplitStimRefNum(ODEVparams* params) {
  OSplitStimRefNumParams& split = params->splitStimRefNum;
  SoundandAttribsPair* pair = Sound_Pair(split.refNum);
  const Sound_t* stim = Sound_StimOf(pair);
  // Also covers a bad reference number, since a null pair gives a null stimulus; pair can be used
  // below this point.
  if (!stim) return;
  if (stim->Label >= 0)
    std::snprintf(split.string, kStimStringSize, "%s|%s", Sound_String(stim->Label), Sound_String(stim->filename));
  else
    std::snprintf(split.string, kStimStringSize, "%s", Sound_String(stim->filename));
  // From here refNum is an index into the attribute list and no longer a pair number.
  split.refNum = pair->attribs;
}

void Sound_MakeStimRefNum(ODEVparams* params) {
  OMakeStimRefNumParams& make = params->makeStimRefNum;
  SoundandAttribsPair* old = Sound_Pair(make.refNum);
  if (!old) return;
  // Taken by value before anything is added, so nothing later relies on the pointer into the pair
  // list.
  const SInt16 attribs = old->attribs;
  const std::string text = make.string ? make.string : "";
  const size_t bar = text.find('|');
  Sound_t stim;
  Sound_SetUpDefaultStim(&stim);
  // Splits at the first bar: "Ding|bell.aiff" gives label Ding and file bell.aiff. Without a bar
  // the whole text is the file and the label stays -1.
  const std::string fileText = bar == std::string::npos ? text : text.substr(bar + 1);
  if (bar != std::string::npos) stim.Label = Sound_AddString(text.substr(0, bar).c_str());
  stim.filename = Sound_AddString(fileText.c_str());
  // On failure make.refNum still names the old pair; only the strings have been added.
  if (!FindFile(&stim, fileText.c_str(), nullptr)) return;
  make.refNum = AddPair(AddToZYMList(Sound_StimulusList, &stim, 1), attribs);
}

void Sound_NewStimOldAttribs(ODEVparams* params) {
  ONewStimOldAttribsParams& nsa = params->newStimOldAttribs;
  if (nsa.content && nsa.content->count > 1)
    SoundODEVError("SoundLabel event type takes only one stimulus. {SND14}", 0, kSoundErrorFlags, nullptr);
  SoundandAttribsPair* old = Sound_Pair(nsa.refNum);
  const Sound_t* oldStim = Sound_StimOf(old);
  if (!oldStim) return;
  const SInt16 attribs = old->attribs;
  Sound_t stim;
  Sound_SetUpDefaultStim(&stim);
  // Only the first value becomes the label; empty or null content leaves it at -1.
  if (nsa.content && nsa.content->count > 0)
    stim.Label = Sound_AddString(static_cast<const char*>(GetFromList(nsa.content, 0)));
  stim.filename = oldStim->filename;
  // The file is looked up again from its text, so the new stimulus gets a fresh file record and
  // type instead of a copy of the old ones.
  const std::string fileText = Sound_String(stim.filename);
  if (!FindFile(&stim, fileText.c_str(), nullptr)) return;
  nsa.refNum = AddPair(AddToZYMList(Sound_StimulusList, &stim, 1), attribs);
}
