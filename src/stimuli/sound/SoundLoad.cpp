// Loading, playing, stopping and releasing sound stimuli on the road fixed
// at connection: the audio engine, the classic road or the speech road.
// The classic and speech roads issue no sound; they stamp times only.
#include <cstring>

#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "platform/system/Gestalt.h"
#include "platform/time/Clock.h"
#include "platform/time/Wait.h"
#include "runtime/timer/Timer.h"
#include "stimuli/screen/window/ScreenWorld.h"
#include "stimuli/sound/SoundODEV.h"

// SoundEdit rate codes 1 to 4, 16.16 fixed.
const UInt32 Rates[4] = {1458473891u, 729236945u, 486157963u, 364618472u};
// Filled by init_PlainTalk, which picks the voice index from it.
SInt16 PlainTalk_voicesCnt = 0;
// Voices are counted from 1, so 1 is the first voice.
SInt16 PlainTalk_voicesIndex = 1;
// A name below 0 means that no word is awaited; the input device's speech poll does nothing until
// PlayPlainTalk sets one.
PlainTalkInfo plainTalkInfo{-1};

namespace {

// As a duration, this value asks the loader to put the sound's own length in its place.
constexpr SInt32 kSelfTerminate = -7;
// Only the address counts: it makes stim->sound non-null. It is no allocated handle and must never
// reach FreeHandle.
char loadedMark;  // the speech road's "loaded" handle
// The samples start right behind these header bytes.
constexpr size_t kSoundHeaderSize = 22;

// A format with a single %s simply ignores the second text. Longer messages are cut to fit the
// buffer.
void Report(const char* format, const char* a = "", const char* b = "", SInt16 icon = 0) {
  char text[768];
  std::snprintf(text, sizeof text, format, a, b);
  SoundODEVError(text, icon, kSoundErrorFlags, nullptr);
}

void SelfTerminateRefused() {
  SoundODEVError("Can't use \"SELF_TERMINATE\" with \"USE_PLAINTALK.\"", 0, kSoundErrorFlags, nullptr);
}

const char* LabelText(const Sound_t* s) { return Sound_String(s->Label); }
const char* FileText(const Sound_t* s) { return Sound_String(s->filename); }

// This road has no length to give, so a kSelfTerminate duration is refused with a message and left
// unchanged. A failure to get a voice or channel leaves stim->sound null, and PlayPlainTalk then
// reports the sound as not loaded.
void LoadPlainTalk(SoundandAttribsPair* pair, Sound_t* stim, const SoundAttributes* set, SInt32* duration) {
  if (stim->sound) {
    if (duration && *duration == kSelfTerminate) SelfTerminateRefused();
    return;
  }
  // A channel is allocated only when the attributes ask for one.
  if (set && set->channel_init != 0) {
    VoiceSpec voice;
    if (GetIndVoice(PlainTalk_voicesIndex, &voice) != noErr) {
      SoundODEVError("Unable to initialize sound channel.", 0, kSoundErrorFlags, nullptr);
      return;
    }
    SpeechChannel channel = nullptr;
    if (NewSpeechChannel(&voice, &channel) != noErr) {
      SoundODEVError("Unable to allocate sound channel.", 0, kSoundErrorFlags, nullptr);
      return;
    }
    // The pair owns the channel until SoundCleanUp disposes of it.
    pair->channel = channel;
  }
  if (duration && *duration == kSelfTerminate) SelfTerminateRefused();
  stim->sound = reinterpret_cast<Handle>(&loadedMark);
}

// A label's frames must lie in the data fork.
bool InsideDataFork(const Sound_t* stim, SInt64 end, SInt32 frameBytes) {
  // The end alone is tested, because the label readers reject bounds whose end lies before the
  // start. 44100 frames of 4 bytes need a fork of at least 176400 bytes.
  if (end * frameBytes <= SoundDataForkLength()) return true;
  Report("Load Error: Unable to read sound %s from file %s {SND05}", LabelText(stim), FileText(stim));
  return false;
}

// The open file supplies only the format numbers and the label bounds; LoadSoundData then loads
// the samples through the path. A stimulus that already has its engine sound skips all of this and
// just hands out its length.
void LoadSoundSD(Sound_t* stim, const SoundAttributes* set, SInt32* duration, SInt32* SoundLength) {
  if (!stim->pSoundData) {
    if (!GetSoundFileSD(stim)) return;
    SInt32 values[3];
    const SInt16 ids[3] = {1000, 1002, 1001};  // sample size, channels, rate
    // The rate must be present but is not used further; sample size times channels is the byte
    // size of a frame.
    for (int i = 0; i < 3; ++i)
      if ((values[i] = SoundDesignerValue(ids[i])) <= 0) {
        Report("Load Error: Unable to get %s resource from %s {SND06}", "STR ", FileText(stim));
        return;
      }
    SInt64 start = 0, end = 0;
    if (LabelBoundsSD(LabelText(stim), &start, &end, values[0], values[1]) < 0) {
      Report("Error getting sound label %s from file %s {SND04}", LabelText(stim), FileText(stim), 2);
      return;
    }
    if (!InsideDataFork(stim, end, values[0] * values[1])) return;
    if (LoadSoundData(stim, start, end, set, &stim->durMsec) != 0) {
      Report("Unable to load file %s.", FileText(stim));
      return;
    }
  }
  if (duration && *duration == kSelfTerminate) *duration = stim->durMsec;
  if (SoundLength) *SoundLength = stim->durMsec;
}

// Takes the address of the handle variable, not the handle itself, so it can clear the variable
// after freeing. It serves both as the cancel procedure and on the failed read in LoadSound6.
void ReleaseBuffer(LogicalAddress info) {
  Handle* h = static_cast<Handle*>(info);
  if (*h) FreeHandle(*h);
  *h = nullptr;
}

// Stores the high byte first whatever the machine's own order: 258 becomes 00 00 01 02.
void Put32(UInt8* p, UInt32 v) {
  p[0] = static_cast<UInt8>(v >> 24);
  p[1] = static_cast<UInt8>(v >> 16);
  p[2] = static_cast<UInt8>(v >> 8);
  p[3] = static_cast<UInt8>(v);
}

// Builds one block, a sound header followed by one-byte samples, and keeps it as stim->sound. The
// rate code, the bounds and the fork length are all checked before memory is taken, so those
// failures have nothing to free.
void LoadSound6(Sound_t* stim, SInt32* duration, SInt32* SoundLength) {
  if (!stim->sound) {
    if (!GetSoundFile(stim)) return;
    const SInt16 code = SoundEditRateCode();
    if (code < 1 || code > 4) {
      Report("Load Error: Unable to get %s resource from %s {SND06}", "INFO", FileText(stim));
      return;
    }
    // Codes 1 to 4 map to entries 0 to 3.
    const UInt32 rate = Rates[code - 1];
    SInt64 start = 0, end = 0;
    if (LabelBounds(LabelText(stim), &start, &end, 1, 1, stim->fileType) < 0) {
      Report("Error getting sound label %s from file %s {SND04}", LabelText(stim), FileText(stim), 2);
      return;
    }
    if (!InsideDataFork(stim, end, 1)) return;
    const SInt64 frames = end - start;
    // The rate is 16.16 fixed, hence the division by 65536; adding 0.5 rounds to the nearest
    // millisecond. At code 1, about 22254.5 frames a second, 101 frames last 4.54 ms and are
    // stored as 5.
    stim->durMsec = static_cast<SInt32>(static_cast<double>(frames) * 1000.0 / (rate / 65536.0) + 0.5);
    if (duration && *duration == kSelfTerminate) *duration = stim->durMsec;
    // A size beyond SInt32 is never passed on, as the cast would garble it; it takes the same
    // error path as a failed allocation.
    Handle buffer = frames + 24 <= 0x7FFFFFFF ? MallocHandle(static_cast<SInt32>(frames + 24), 0) : nullptr;
    if (!buffer) {
      char text[768];
      std::snprintf(text, sizeof text,
                    "Load Error: Unable to allocate memory for sound %s from %s, %ld bytes requested {SND07}",
                    LabelText(stim), FileText(stim), static_cast<long>(frames + 24));
      SoundODEVError(text, 0, kSoundErrorFlags, nullptr);
      return;
    }
    // The entry holds the address of a local variable, so every way out from here has to pop it
    // before returning.
    PushCancelProc(ReleaseBuffer, &buffer);
    auto* p = reinterpret_cast<UInt8*>(*buffer);
    // The zeros matter: a null sample pointer at 0 says that the samples follow the header, and
    // the loop start at 12 stays 0.
    std::memset(p, 0, kSoundHeaderSize);
    // The header is in big-endian order: length at 4, rate at 8 and loop end at 16.
    Put32(p + 4, static_cast<UInt32>(frames));
    Put32(p + 8, rate);
    Put32(p + 16, static_cast<UInt32>(frames));
    p[21] = 60;  // base note; encoding 0 at 20 is the standard header
    // The seek is needed because the fork length check left the position at the end of the file.
    // An empty region reads nothing and counts as success.
    const bool read = std::fseek(SoundFP, static_cast<long>(start), SEEK_SET) == 0 &&
                      (frames == 0 || std::fread(p + kSoundHeaderSize, 1, static_cast<size_t>(frames), SoundFP) > 0);
    if (!read) {
      Report("Load Error: Unable to read sound %s from file %s {SND05}", LabelText(stim), FileText(stim));
      PopCancelProc();
      ReleaseBuffer(&buffer);
      return;
    }
    PopCancelProc();
    // Cue points kept from before do not carry over to a fresh load.
    if (stim->cues) ZeroList(stim->cues);
    // From here the stimulus owns the buffer, and SoundCleanUp frees it.
    stim->sound = buffer;
    if (SoundLength) *SoundLength = stim->durMsec;
    return;
  }
  if (duration && *duration == kSelfTerminate) *duration = stim->durMsec;
  if (SoundLength) *SoundLength = stim->durMsec;
}

// Times are counted from the start of the sound; the poll adds the start time, so a cue at 500 in
// a sound started at 12000 falls due at 12500. The end goes by the label, or by the file name
// without one, the same choice the input device makes when it binds an end condition. The speech
// road queues no end, since its poll watches the speech service instead.
void QueueAfterPlay(const Sound_t* stim, SInt16 index) {
  if (stim->cues)
    for (SInt16 i = 0; i < stim->cues->count; ++i) {
      const auto* cue = static_cast<const CuePoint*>(GetFromList(stim->cues, i));
      addQueueItem(cue->time, cue->name, CUE, index);
    }
  if (!use_plaintalk) addQueueItem(stim->durMsec, stim->Label >= 0 ? stim->Label : stim->filename, END, index);
}

}  // namespace

// Returns 1 for the classic road and 0 for the engine, which needs both bit 10 of the sound
// attributes and a system version above 0x0606: 0x0607 passes, 0x0606 does not. theWorld must have
// been filled before the call.
SInt16 useSystem6() {
  SInt32 sndResult = 0;
  if (Gestalt(gestaltSoundAttr, &sndResult) != noErr)
    AssertFailure("!Gestalt(gestaltSoundAttr,&sndResult)", __LINE__, "Sources/Sound ODEV/SoundDevice2");
  const bool doubleBuffered = (sndResult >> 10) & 1;
  return theWorld.systemVersion > 0x0606 && doubleBuffered ? 0 : 1;
}

void init_PlainTalk() {
  plainTalkInfo.name = -1;
  StartSpeechService();
  SInt32 attrs = 0;
  if (Gestalt(gestaltSpeechAttr, &attrs) != noErr || !((attrs >> gestaltSpeechMgrPresent) & 1)) {
    SoundODEVError("PlainTalk is not installed.", 0, kSoundErrorFlags, nullptr);
    return;
  }
  if (CountVoices(&PlainTalk_voicesCnt) != noErr) {
    SoundODEVError("Unable to initialize sound channel.", 0, kSoundErrorFlags, nullptr);
    return;
  }
  // With ten voices or more the tenth is used, otherwise the first. The early returns above leave
  // the index as it was.
  PlainTalk_voicesIndex = PlainTalk_voicesCnt > 9 ? 10 : 1;
}

// The speech road is tested first, then the classic one, and the engine takes the rest;
// playSoundStim uses the same order, so a sound is played on the road that loaded it. Failures
// reach the caller only as messages, and an absent stimulus is passed over silently. A null
// duration is allowed.
void LoadSound(SInt32 refNum, SInt32* duration) {
  SoundandAttribsPair* pair = Sound_Pair(refNum);
  Sound_t* stim = Sound_StimOf(pair);
  if (!stim) return;
  const SoundAttributes* set = Sound_SetOf(pair);
  if (use_plaintalk) {
    LoadPlainTalk(pair, stim, set, duration);
    return;
  }
  if (useSys6) {
    if (stim->fileType == 'Sd2f') {
      SoundODEVError("Insufficient hardware or system software to play Sound Designer or SoundEdit Pro Files {SND11}",
                     0, kSoundErrorFlags, nullptr);
      return;
    }
    LoadSound6(stim, duration, nullptr);
    return;
  }
  if (stim->fileType == 'Sd2f') {
    LoadSoundSD(stim, set, duration, nullptr);
    return;
  }
  if (stim->fileType != 'AIFF') return;  // accepted, but nothing plays it
  // Bounds of 0 and 0 set no selection, so the whole file is loaded.
  if (!stim->pSoundData && LoadSoundData(stim, 0, 0, set, &stim->durMsec) != 0) {
    Report("Unable to load file %s.", FileText(stim));
    return;
  }
  if (duration && *duration == kSelfTerminate) *duration = stim->durMsec;
}

// Returns 0 on success and 1 on failure. The engine object gets its file name before
// SoundData_Init, and its selection after that but before SoundData_Load. A failure in any of
// these steps closes and deletes the object.
SInt16 LoadSoundData(Sound_t* Sound, SInt64 Start, SInt64 End, const SoundAttributes* attribs, SInt32* duration) {
  pSoundData pSD = SoundData_New();
  if (!pSD) return 1;
  char* path = nullptr;
  if (!SoundFullPath(Sound, &path)) {
    SoundData_Delete(pSD);
    Report("Unable to open sound file: %s {SND02}", FileText(Sound));
    return 1;
  }
  Boolean fromDisk = attribs && attribs->play_from_disk;
  bool ok = SoundData_SetProperty(pSD, SD_FileName, path) == 0 && SoundData_Init(pSD) == 0 &&
            SoundData_SetProperty(pSD, SD_PlayFromDisk, &fromDisk) == 0;
  delete[] path;
  // Only bounds above 0 are set: a start of 0 or an end of 0 leaves that side of the selection at
  // the engine's own setting.
  if (ok && Start > 0) ok = SoundData_SetProperty(pSD, SD_SelectionStartFrame, &Start) == 0;
  if (ok && End > 0) ok = SoundData_SetProperty(pSD, SD_SelectionEndFrame, &End) == 0;
  if (ok) ok = SoundData_Load(pSD) == 0;
  if (!ok) {
    SoundData_Close(pSD);
    SoundData_Delete(pSD);
    Sound->pSoundData = nullptr;
    return 1;
  }
  // The stimulus now owns the engine object; SoundCleanUp closes and deletes it.
  Sound->pSoundData = pSD;
  UInt32 ms = 0;
  if (SoundData_GetProperty(pSD, SD_SoundDuration, &ms) != 0) return 1;
  if (duration) *duration = static_cast<SInt32>(ms);
  return 0;
}

// Any value other than left or right means both sides, including the 0 that PlaySoundData passes
// when there are no attributes.
eChannelMap _ChannelValue(SInt32 channelmap) {
  if (channelmap == SOUND_CHANNEL_LEFT) return SD_CHANNEL_LEFT;
  if (channelmap == SOUND_CHANNEL_RIGHT) return SD_CHANNEL_RIGHT;
  return SD_CHANNEL_BOTH;
}

// Volume and channels come from the pair's attributes while the engine object belongs to the
// stimulus, so both are set again before each play. Without attributes, or with a negative volume,
// the volume is 255.
SInt16 PlaySoundData(Sound_t* Sound, const SoundAttributes* attribs) {
  if (!Sound->pSoundData) return -1;
  SInt16 volume = attribs && attribs->volume >= 0 ? attribs->volume : 255;
  SInt32 channels = _ChannelValue(attribs ? attribs->channel_init : 0);
  if (SoundData_SetProperty(Sound->pSoundData, SD_Volume, &volume) != 0) return -1;
  if (SoundData_SetProperty(Sound->pSoundData, SD_ChannelsMap, &channels) != 0) return -1;
  return SoundData_Play(Sound->pSoundData) == 0 ? 0 : -1;
}

// The time is stamped straight after the play call, before any error message could delay it, and
// is written on failure too. The stimulus must not be null; playSoundStim has tested it.
SInt16 PlaySound(SoundandAttribsPair* pair, SInt32* actualTime) {
  Sound_t* stim = Sound_StimOf(pair);
  const SInt16 result = PlaySoundData(stim, Sound_SetOf(pair));
  *actualTime = static_cast<SInt32>(GetMillisecs());
  if (result != 0) {
    char text[768];
    std::snprintf(text, sizeof text, "Error %hd playing %s from file %s {SND98}", result, LabelText(stim),
                  FileText(stim));
    SoundODEVError(text, 0, kSoundErrorFlags, nullptr);
    return result;
  }
  pair->playing = 1;
  return 0;
}

SInt16 PlaySound6(SoundandAttribsPair* pair, SInt32* actualTime) {
  Sound_t* stim = Sound_StimOf(pair);
  if (!stim->sound) {
    Report("Unable to play %s.  Sound not loaded {SND98}", LabelText(stim));
    return -1;
  }
  // Start on the next tick, as a channel's start would be.
  const UInt32 tick = TickCount();
  // A tick is 1/60 second: from tick 599 the deadline is 600 * 1000000 / 60 = 10000000
  // microseconds. The 64-bit cast keeps the product from overflowing.
  UInt64 deadline = (static_cast<UInt64>(tick) + 1) * 1000000 / 60;
  WaitUntilMicroseconds(deadline);
  // The division rounds down, for example 16666.67 to 16666, so the tick may not have changed yet.
  // The wait then goes on a microsecond at a time, at most 100 times, so it cannot hang.
  for (int i = 0; i < 100 && TickCount() == tick; ++i) WaitUntilMicroseconds(++deadline);
  *actualTime = static_cast<SInt32>(GetMillisecs());
  pair->playing = 1;
  return 0;
}

SInt16 PlayPlainTalk(SoundandAttribsPair* pair, SInt32* actualTime) {
  Sound_t* stim = Sound_StimOf(pair);
  if (!stim->sound) {
    Report("Unable to play %s.  Sound not loaded {SND98}", LabelText(stim));
    return -1;
  }
  *actualTime = static_cast<SInt32>(GetMillisecs());
  // Setting the name arms the speech poll, which reports the end once the service is no longer
  // busy. A new play replaces the word awaited before.
  plainTalkInfo.name = stim->Label;
  pair->playing = 1;
  return 0;
}

// Items are queued only after a successful play, so a failed one leaves no end or cue to report.
// The reference number goes along as the pair index, which the poll uses to look up the start
// time.
void playSoundStim(OPlayParams* params) {
  SoundandAttribsPair* pair = Sound_Pair(params->refNum);
  Sound_t* stim = Sound_StimOf(pair);
  if (!stim) return;
  SInt16 result;
  if (use_plaintalk)
    result = PlayPlainTalk(pair, params->onset);
  else if (useSys6)
    result = PlaySound6(pair, params->onset);
  else
    result = PlaySound(pair, params->onset);
  if (result == 0) QueueAfterPlay(stim, static_cast<SInt16>(params->refNum));
}

// Only engine sounds need stopping; the other roads just lose their playing mark. The sound stays
// loaded and can be played again.
void clear_sound(SoundandAttribsPair* pair) {
  Sound_t* stim = Sound_StimOf(pair);
  if (stim && stim->pSoundData) SoundData_Stop(stim->pSoundData);
  pair->playing = 0;
}

// The time is left unwritten when the reference number has no pair.
void clearSoundStim(OClearParams* params) {
  SoundandAttribsPair* pair = Sound_Pair(params->refNum);
  if (!pair) return;
  clear_sound(pair);
  *params->time = static_cast<SInt32>(GetMillisecs());
}

// On an error *time keeps the caller's value. The poll sets it to 0 beforehand and takes either an
// error or a 0 as not started.
SInt16 GetPlayStartTime(Sound_t* Sound, SInt32* time) {
  if (!Sound || !Sound->pSoundData) return -1;
  UInt32 start = 0;
  const SInt16 err = SoundData_GetProperty(Sound->pSoundData, SD_PlayStartTime, &start);
  if (err == 0) *time = static_cast<SInt32>(start);
  return err;
}

SInt16 GetSoundStartTime(SoundandAttribsPair* pair, SInt32* time) { return GetPlayStartTime(Sound_StimOf(pair), time); }

// Frees what loading made and clears each pointer, so a second call, or another pair with the same
// stimulus, finds nothing left to free.
void SoundCleanUp(SoundandAttribsPair* pair) {
  Sound_t* stim = Sound_StimOf(pair);
  if (use_plaintalk) {
    if (pair->channel) {
      StopSpeech(pair->channel);
      DisposeSpeechChannel(pair->channel);
      pair->channel = nullptr;
    }
    // Cleared without freeing, because on this road it points at loadedMark.
    if (stim) stim->sound = nullptr;
    return;
  }
  if (!stim) return;
  if (stim->cues) KillList(stim->cues);
  stim->cues = nullptr;
  if (stim->sound) FreeHandle(stim->sound);
  stim->sound = nullptr;
  if (stim->pSoundData) {
    SoundData_Close(stim->pSoundData);
    SoundData_Delete(stim->pSoundData);
    stim->pSoundData = nullptr;
  }
}

// Stops the sounds but keeps them loaded. The classic road is skipped, as it issues no sound.
void CloseSound(SInt16 closeFiles) {
  if (!useSys6 && Sound_PairList)
    for (SInt16 i = 0; i < Sound_PairList->count; ++i)
      clear_sound(static_cast<SoundandAttribsPair*>(GetFromList(Sound_PairList, i)));
  if (closeFiles) close_ResFiles();
}

namespace sound_test {

// The order matters: SoundCleanUp needs the lists and must still see use_plaintalk as it was
// during loading, or it would pass loadedMark to FreeHandle. The lists therefore go after the
// clean-up, and the flags are reset later still.
void ResetSoundODEV() {
  if (Sound_PairList)
    for (SInt16 i = static_cast<SInt16>(Sound_PairList->count - 1); i >= 0; --i)
      SoundCleanUp(static_cast<SoundandAttribsPair*>(GetFromList(Sound_PairList, i)));
  Sound_KillLists();
  close_ResFiles();
  Sound_EmptyQueue();
  ForgetSoundMasks();
  use_plaintalk = useSys6 = sound_debug = false;
  SndMgrVersion = 0;
  PlainTalk_voicesCnt = 0;
  PlainTalk_voicesIndex = 1;
  plainTalkInfo.name = -1;
}

}  // namespace sound_test
