// The sound record's life: making it, reading its file, loading, starting,
// stopping and closing, and its property table.
#include "stimuli/sound/SoundData.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "stimuli/sound/SoundDataInternal.h"

namespace {

// Takes a sound record through its states: a file name, then Init, Load, any number of plays and
// stops, and Close. Initialized, Loaded and Failure gate each step, and a failed load or play sets
// Failure, which blocks both until Close clears it. PlayCounter separates the first start from a
// restart, which must first stop and reset. Property writes go into TheSoundOptions, are applied
// to the part concerned where it needs them at once, and are rolled back if it refuses.
bool Closed(const sSoundData* pSD) {
  return !pSD->TheAudioUnit.AUDAccessMng && !pSD->TheAudioConverter.ACDAccessMng;
}

// Silences at once and leaves the unit's stop to a detached thread.
SInt16 StopPlayback(pSoundData pSD) {
  const Float32 silent = 0.0f;
  AudioUnitData_SetInfo(&pSD->TheAudioUnit, &silent, sizeof silent, _AUD_INFO_VOLUME);
  AudioConverterData_Stop(&pSD->TheAudioConverter);
  // A null procedure detaches the feed before the unit is stopped.
  if (AudioUnitData_SetCallbacks(&pSD->TheAudioUnit, pSD, nullptr) != noErr) return -1;
  return AudioUnitData_Stop(&pSD->TheAudioUnit);
}

SInt16 StartPlayback(pSoundData pSD) {
  tAudioConverterData* conv = &pSD->TheAudioConverter;
  // A sound that was started before is stopped first, even if it has already run out.
  if (pSD->PlayCounter != 0 && StopPlayback(pSD) != 0) return -1;
  if (AudioConverterData_SetOptions(conv, &pSD->TheAudioFile, &pSD->TheSoundOptions, _SOD_OPT_CHANNELMAP) != 0)
    return -1;
  // Needed on a restart because StopPlayback has set the unit's volume to zero.
  if (AudioUnitData_SetOptions(&pSD->TheAudioUnit, &pSD->TheSoundOptions, _SOD_OPT_VOLUME) != 0) return -1;
  // Cleared before the unit starts, so that the first pull finds zero and stamps the onset.
  pSD->PlayStartTime.store(0);
  // The first start uses the converter as Load left it; later ones must take it back to the start
  // of the selection.
  if (pSD->PlayCounter == 0) conv->Done.store(false);
  else if (AudioConverterData_Reset(conv) != 0) return -1;
  AURenderCallback proc = _myRenderProc_FromMemory;
  if (pSD->TheSoundOptions.PlayFromDisk) {
    // Load has already queued the first block for the first play, so only a replay queues it here.
    if (pSD->PlayCounter != 0 && AudioConverterData_AddFirstRequest(conv, &pSD->TheAudioFile) != noErr) return -1;
    proc = _myRenderProc_FromDisk;
  }
  // Installed last, because the render thread may call it as soon as the unit runs.
  if (AudioUnitData_SetCallbacks(&pSD->TheAudioUnit, pSD, proc) != noErr) return -1;
  if (AudioUnitData_UnitStart(&pSD->TheAudioUnit) != noErr) return -1;
  return 0;
}

// The selection is read by the render thread of a disk sound that plays,
// so it changes under the converter lock.
SInt16 SetSelection(pSoundData pSD, eSoundOption opt) {
  pAccessManager lock = pSD->TheAudioConverter.ACDAccessMng;
  if (lock) AccessManager_LockGet(lock, nullptr);
  const SInt16 result = AudioFileData_SetOptions(&pSD->TheAudioFile, &pSD->TheSoundOptions, opt);
  if (lock) AccessManager_Unlock(lock);
  return result;
}

// Copies bytes instead of casting, so pValue need not be aligned; it must point to a full T of the
// type the property uses.
template <typename T>
T Read(const void* pValue) {
  T value;
  std::memcpy(&value, pValue, sizeof value);
  return value;
}

template <typename T>
void Write(void* pValue, T value) {
  std::memcpy(pValue, &value, sizeof value);
}

}  // namespace

pSoundData SoundData_New() {
  auto* pSD = new (std::nothrow) sSoundData{};
  if (!pSD) return nullptr;
  AudioFileData_Init(&pSD->TheAudioFile);
  SoundOptionsData_Init(&pSD->TheSoundOptions);
  // Both parts are tried before the check, so one cleanup serves either failure.
  const bool converter = AudioConverterData_Init(&pSD->TheAudioConverter) == 0;
  const bool unit = AudioUnitData_Init(&pSD->TheAudioUnit) == 0;
  if (!converter || !unit) {
    AccessManager_Delete(pSD->TheAudioConverter.ACDAccessMng);
    AccessManager_Delete(pSD->TheAudioUnit.AUDAccessMng);
    delete pSD;
    return nullptr;
  }
  return pSD;
}

SInt16 SoundData_Init(pSoundData pSD) {
  if (!pSD) return -1;
  // A second call succeeds without reading the file again.
  if (pSD->Initialized) return 0;
  if (!pSD->TheAudioFile.FileName) return -1;
  if (AudioFileData_Gather(&pSD->TheAudioFile) != noErr) return -1;
  pSD->Initialized = true;
  pSD->Loaded = false;
  pSD->Failure = false;
  pSD->PlayCounter = 0;
  pSD->PlayStartTime.store(0);
  return 0;
}

SInt16 SoundData_Load(pSoundData pSD) {
  if (!pSD) return -1;
  tAudioFileData* file = &pSD->TheAudioFile;
  tAudioUnitData* unit = &pSD->TheAudioUnit;
  tAudioConverterData* conv = &pSD->TheAudioConverter;
  // Without fixed packet and frame sizes a feed would copy from an empty block.
  bool ok = pSD->Initialized && !pSD->Loaded && !pSD->Failure && file->FileASBD.mBytesPerPacket != 0 &&
            file->FileASBD.mBytesPerFrame != 0 && file->FileASBD.mFramesPerPacket != 0 && file->MaxPacketSize != 0;
  // Each step runs only if those before it succeeded. The unit's format is settled first because
  // the converter is made from both the unit and the file.
  ok = ok && AudioUnitData_Setup(unit) == noErr;
  ok = ok && AudioUnitData_MatchFormats(unit) == noErr;
  ok = ok && AudioUnitData_UnitInitialize(unit) == noErr;
  ok = ok && AudioConverterData_Make(conv, unit, file) == noErr;
  if (ok) {
    if (pSD->TheSoundOptions.PlayFromDisk) ok = AudioConverterData_AddFirstRequest(conv, file) == noErr;
    else ok = AudioFileData_Load(file) == noErr;
  }
  if (!ok) {
    // A refused precondition counts as well: loading a record that is already loaded ends here,
    // and Play then refuses until Close.
    pSD->Failure = true;
    return -1;
  }
  pSD->Loaded = true;
  return 0;
}

SInt16 SoundData_Play(pSoundData pSD) {
  if (!pSD || !pSD->Loaded || pSD->Failure) return -1;
  if (StartPlayback(pSD) != 0) {
    pSD->Failure = true;
    return -1;
  }
  ++pSD->PlayCounter;
  return 0;
}

// A null, failed or unloaded record has nothing to stop, which counts as success.
SInt16 SoundData_Stop(pSoundData pSD) {
  if (!pSD || pSD->Failure || !pSD->Loaded) return 0;
  return StopPlayback(pSD);
}

SInt16 SoundData_Close(pSoundData pSD) {
  if (!pSD) return -1;
  // The unit goes first, because its render callback uses the converter and the file buffer
  // released after it.
  AudioUnitData_Close(&pSD->TheAudioUnit);
  AudioConverterData_Close(&pSD->TheAudioConverter);
  AudioFileData_Close(&pSD->TheAudioFile);
  SoundOptionsData_Close(&pSD->TheSoundOptions);
  pSD->Initialized = false;
  pSD->Loaded = false;
  pSD->Failure = false;
  pSD->PlayCounter = 0;
  pSD->PlayStartTime.store(0);
  return 0;
}

void SoundData_Delete(pSoundData pSD) {
  if (!pSD) return;
  if (!Closed(pSD)) SoundData_Close(pSD);
  delete pSD;
}

SInt16 SoundData_SetProperty(pSoundData pSD, eSoundDataProperty property, void* pValue) {
  if (!pSD || !pValue) return -1;
  tSoundOptionsData& options = pSD->TheSoundOptions;
  // Kept so that a refused change can be undone and the options go on matching what the parts use.
  const tSoundOptionsData before = options;
  switch (property) {
    case SD_FileName: {
      if (pSD->Initialized) return -1;
      // Copied before the old name is freed, so a failed copy keeps the old name and passing the
      // current name works.
      char* copy = strdup(static_cast<const char*>(pValue));
      if (!copy) return -1;
      std::free(pSD->TheAudioFile.FileName);
      pSD->TheAudioFile.FileName = copy;
      return 0;
    }
    case SD_Volume: {
      if (!pSD->Loaded) return -1;
      options.Volume = Read<SInt16>(pValue);
      if (AudioUnitData_SetOptions(&pSD->TheAudioUnit, &options, _SOD_OPT_VOLUME) != 0) {
        options = before;
        return -1;
      }
      return 0;
    }
    case SD_ChannelsMap: {
      if (!pSD->Initialized) return -1;
      options.ChannelInfo = static_cast<eChannelMap>(Read<SInt32>(pValue));
      if (AudioConverterData_SetOptions(&pSD->TheAudioConverter, &pSD->TheAudioFile, &options,
                                        _SOD_OPT_CHANNELMAP) != 0) {
        options = before;
        return 1;
      }
      return 0;
    }
    case SD_SelectionStartFrame:
    case SD_SelectionEndFrame: {
      // A memory sound copied its selection at Load and can no longer change it; a disk sound
      // still can.
      if (!pSD->Initialized || (pSD->Loaded && !options.PlayFromDisk)) return -1;
      const bool start = property == SD_SelectionStartFrame;
      (start ? options.SelectionStartFrame : options.SelectionEndFrame) = Read<SInt64>(pValue);
      if (SetSelection(pSD, start ? _SOD_OPT_STARTFRAME : _SOD_OPT_ENDFRAME) != 0) {
        options = before;
        return -1;
      }
      return 0;
    }
    case SD_PlayFromDisk:
      // Load chooses its feed by this option, so it is fixed from then on.
      if (!pSD->Initialized || pSD->Loaded) return -1;
      options.PlayFromDisk = Read<Boolean>(pValue) ? 1 : 0;
      return 0;
    default:
      return -1;
  }
}

SInt16 SoundData_GetProperty(pSoundData pSD, eSoundDataProperty property, void* pValue) {
  if (!pSD || !pValue) return -1;
  const tAudioFileData& file = pSD->TheAudioFile;
  const tSoundOptionsData& options = pSD->TheSoundOptions;
  switch (property) {
    case SD_FileName:
      // The caller receives its own copy and must free it; without a name it receives null.
      Write<char*>(pValue, file.FileName ? strdup(file.FileName) : nullptr);
      return 0;
    case SD_PlayStartTime:
      Write<UInt32>(pValue, pSD->PlayStartTime.load());
      return 0;
    case SD_Volume:
      Write<SInt16>(pValue, options.Volume);
      return 0;
    case SD_ChannelsMap:
      Write<SInt32>(pValue, options.ChannelInfo);
      return 0;
    case SD_PlayFromDisk:
      Write<Boolean>(pValue, options.PlayFromDisk);
      return 0;
    case SD_Running: {
      UInt32 running = 0;
      // Without an output unit the sound counts as not running.
      if (pSD->TheAudioUnit.OutputUnit &&
          AudioUnitData_GetInfo(&pSD->TheAudioUnit, &running, sizeof running, _AUD_INFO_RUNNING) != noErr)
        return -1;
      Write<Boolean>(pValue, running ? 1 : 0);
      return 0;
    }
    default:
      break;
  }
  // The properties below come from the file's format and selection, which Init gathers.
  if (!pSD->Initialized) return -1;
  switch (property) {
    case SD_FileType:
      Write<UInt32>(pValue, file.FileASBD.mFormatID);
      return 0;
    case SD_SoundDuration: {
      const double ms = static_cast<double>((file.EndFrame - file.StartFrame) * 1000) / file.FileASBD.mSampleRate;
      // Adding 0.5 rounds to the nearest millisecond: a span of 1000 frames at 44100 per second is
      // 22.68 and gives 23.
      Write<UInt32>(pValue, static_cast<UInt32>(ms + 0.5));
      return 0;
    }
    case SD_TotalFrames: {
      const SInt64 frames = AudioFileData_FrameCount(&file);
      // Without fixed bytes per frame: the frames the packets hold.
      Write<UInt64>(pValue, frames >= 0 ? static_cast<UInt64>(frames)
                                        : file.TotalPacketCount * file.FileASBD.mFramesPerPacket);
      return 0;
    }
    case SD_SelectionStartFrame:
      // Comes from the file part, so it is the selection in effect, where the option may still be
      // -1 for not set.
      Write<SInt64>(pValue, file.StartFrame);
      return 0;
    case SD_SelectionEndFrame:
      Write<SInt64>(pValue, file.EndFrame);
      return 0;
    default:
      return -1;
  }
}
