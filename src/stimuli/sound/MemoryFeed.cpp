// Memory playback on the render thread: the render callback and the
// converter's input procedure, which hands out the page-locked selection
// one pull at a time and stamps the onset at the first pull after a start.
#include <cstdlib>
#include <cstring>

#include "runtime/timer/Timer.h"
#include "stimuli/sound/EngineReport.h"
#include "stimuli/sound/SoundDataInternal.h"

// Answers the output unit's request by having the converter fill its buffers; the converter calls
// the input procedure below for the source packets it needs. That procedure copies from
// EntireFileBuffer and advances both offsets under the converter lock, so each pull continues
// where the last one ended. Once Done is set, pulls yield zero packets.
OSStatus _myRenderProc_FromMemory(void* inRefCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32,
                                  UInt32 inNumberFrames, AudioBufferList* ioData) {
  auto* pSD = static_cast<pSoundData>(inRefCon);
  if (!pSD->TheAudioUnit.OutputUnit || !pSD->TheAudioConverter.Converter) return noErr;
  UInt32 packets = inNumberFrames;
  const OSStatus err = AudioConverterFillComplexBuffer(pSD->TheAudioConverter.Converter,
                                                       _myACComplexInputProc_FromMemory, pSD, &packets, ioData,
                                                       nullptr);
  if (err != noErr) SD_REPORT(err);
  return err;
}

OSStatus _myACComplexInputProc_FromMemory(AudioConverterRef, UInt32* ioNumberDataPackets, AudioBufferList* ioData,
                                          AudioStreamPacketDescription**, void* inUserData) {
  auto* pSD = static_cast<pSoundData>(inUserData);
  tAudioConverterData* conv = &pSD->TheAudioConverter;
  const tAudioFileData* file = &pSD->TheAudioFile;
  AudioBuffer& out = ioData->mBuffers[0];
  out.mData = nullptr;
  out.mDataByteSize = 0;
  if (AccessManager_LockGet(conv->ACDAccessMng, nullptr) == 0) {
    // The block from the previous pull is freed only now, because the converter may still read it
    // after this procedure has returned.
    std::free(conv->SourceBuffer);
    conv->SourceBuffer = nullptr;
    const UInt32 n = *ioNumberDataPackets;
    if (n > 0 && !conv->Done.load()) {
      const size_t bytes = size_t{n} * file->MaxPacketSize;
      conv->SourceBuffer = std::calloc(1, bytes ? bytes : 1);
      if (conv->SourceBuffer) {
        out.mData = conv->SourceBuffer;
        out.mDataByteSize = static_cast<UInt32>(bytes);
        // EndFrame is inclusive, hence the 1. Frames 0 to 999 at one frame per packet make 1000
        // packets: pulls of 512 feed 512, then 488 padded with silence, and the third sets Done.
        const SInt64 total = (file->EndFrame - file->StartFrame + 1) / file->FileASBD.mFramesPerPacket;
        const auto fed = static_cast<SInt64>(conv->PacketOffset);
        SInt64 k = n;
        if (fed + k > total) k = total > fed ? total - fed : 0;
        if (k == 0) {
          conv->Done.store(true);  // the zeroed block still goes out, as silence
        } else {
          size_t count = static_cast<size_t>(k) * file->MaxPacketSize;
          // Never past the block, whatever the counts say.
          const size_t left = conv->ByteOffset < file->EntireFileBufferSize
                                  ? file->EntireFileBufferSize - conv->ByteOffset
                                  : 0;
          if (count > left) count = left;
          if (count) std::memcpy(conv->SourceBuffer, static_cast<const uint8_t*>(file->EntireFileBuffer) + conv->ByteOffset, count);
          conv->ByteOffset += count;
          conv->PacketOffset += static_cast<UInt64>(k);
        }
      }
    }
    // Zero means not yet stamped, so later pulls leave the onset alone; StartPlayback puts the
    // zero back.
    if (n > 0 && pSD->PlayStartTime.load() == 0) pSD->PlayStartTime.store(GetMillisecs());
    AccessManager_Unlock(conv->ACDAccessMng);
  }
  // Covers a failed lock, a failed allocation and a finished feed alike: zero packets with noErr
  // tells the converter that its input has ended.
  if (out.mDataByteSize == 0) *ioNumberDataPackets = 0;
  return noErr;
}
