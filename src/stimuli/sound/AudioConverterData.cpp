// The converter part of a sound: the audio converter from the file's
// format to the unit's, its channel map, and its lock.
#include <cstring>

#include "stimuli/sound/DiskFeed.h"
#include "stimuli/sound/EngineReport.h"
#include "stimuli/sound/SoundDataInternal.h"

namespace {

// Output channel (left, right) to the input channel feeding it, or -1. A
// right or left choice plays the file's first channel on that side only.
void _channelMapping(const tAudioFileData* file, eChannelMap choice, SInt32 map[2]) {
  map[0] = 0;
  map[1] = 1;
  if (file->FileASBD.mChannelsPerFrame == 1) map[1] = 0;
  if (choice == SD_CHANNEL_RIGHT) {
    map[0] = -1;
    map[1] = 0;
  } else if (choice == SD_CHANNEL_LEFT) {
    map[0] = 0;
    map[1] = -1;
  }
}

}  // namespace

SInt16 AudioConverterData_Init(tAudioConverterData* conv) {
  conv->ACDAccessMng = AccessManager_New();
  conv->FileAudioID = nullptr;
  conv->Converter = nullptr;
  conv->PacketOffset = 0;
  conv->ByteOffset = 0;
  conv->SourceBuffer = nullptr;
  conv->Done.store(true);
  for (pRequest& slot : conv->pReq) slot = nullptr;
  return conv->ACDAccessMng ? 0 : -1;
}

OSStatus AudioConverterData_Make(tAudioConverterData* conv, tAudioUnitData* unit, tAudioFileData* file) {
  OSStatus err = AudioConverterNew(&file->FileASBD, &unit->OutputASBD, &conv->Converter);
  if (err != noErr) return SD_REPORT(err);
  if (file->magicCookie) {
    err = AudioConverterSetProperty(conv->Converter, kAudioConverterDecompressionMagicCookie, file->magicCookieSize,
                                    file->magicCookie);
    if (err != noErr) return SD_REPORT(err);
  }
  return noErr;
}

OSStatus AudioCoverterData_SetInfo(tAudioConverterData* conv, AudioConverterPropertyID property, UInt32 size,
                                   const void* value) {
  const OSStatus err = AudioConverterSetProperty(conv->Converter, property, size, value);
  if (err != noErr) return SD_REPORT(err);
  return noErr;
}

SInt16 AudioConverterData_SetOptions(tAudioConverterData* conv, const tAudioFileData* file,
                                     const tSoundOptionsData* options, eSoundOption opt) {
  if (opt != _SOD_OPT_CHANNELMAP) return -1;
  const eChannelMap choice = options->ChannelInfo;
  if (choice != SD_CHANNEL_RIGHT && choice != SD_CHANNEL_LEFT && choice != SD_CHANNEL_BOTH) return -1;
  // Before loading there is no converter yet: the choice is applied at play.
  if (!conv->Converter) return 0;
  SInt32 map[2];
  _channelMapping(file, choice, map);
  return AudioCoverterData_SetInfo(conv, kAudioConverterChannelMap, sizeof map, map) == noErr ? 0 : -1;
}

void AudioConverterData_Close(tAudioConverterData* conv) {
  _releaseAudioConverterData(conv);
  AccessManager_Delete(conv->ACDAccessMng);
  conv->ACDAccessMng = nullptr;
  if (conv->Converter) AudioConverterDispose(conv->Converter);
  conv->Converter = nullptr;
}
