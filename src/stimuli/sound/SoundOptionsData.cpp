// The options of one sound: selection, feed, channels and volume.
#include "stimuli/sound/SoundDataInternal.h"

void SoundOptionsData_Init(tSoundOptionsData* options) {
  options->SelectionStartFrame = -1;
  options->SelectionEndFrame = -1;
  options->PlayFromDisk = false;
  options->ChannelInfo = SD_CHANNEL_BOTH;
  options->Volume = 255;
}

void SoundOptionsData_Copy(tSoundOptionsData* to, const tSoundOptionsData* from) { *to = *from; }

void SoundOptionsData_Close(tSoundOptionsData*) {}
