// The audio playback engine's sound record and its calls: one sSoundData
// per sound stimulus, read from an AIFF or AIFC file, converted to the
// default output unit's format and fed from memory or from disk.
//
// Every call returns 0 for success and nonzero (mostly -1) for failure; a
// null record or value pointer gives -1. The main thread makes every call;
// the render thread runs the feeds (MemoryFeed.cpp, DiskFeed.cpp), the
// request manager's thread reads disk blocks, and each deferred stop runs
// on a detached thread of its own (AudioUnitData.cpp).
#pragma once

#include <atomic>

#include "foundations/system/AccessManager.h"
#include "foundations/system/RequestManager.h"
#include "platform/sound/output/AudioConverter.h"
#include "platform/sound/output/AudioDevice.h"
#include "platform/sound/files/AudioFile.h"
#include "platform/sound/output/AudioUnit.h"

enum _AUD_STATUS : SInt32 {
  _AUD_STOPPED = 0,
  _AUD_PLAYING = 1,
  _AUD_STOPPING = 2,
};

enum eChannelMap : SInt32 {
  SD_CHANNEL_RIGHT = 1,
  SD_CHANNEL_LEFT = 2,
  SD_CHANNEL_BOTH = 3,
};

enum eSoundDataProperty : SInt32 {
  SD_FileName = 0,
  SD_FileType = 1,
  SD_SoundDuration = 2,
  SD_PlayStartTime = 3,
  SD_Volume = 4,
  SD_Running = 5,
  SD_ChannelsMap = 6,
  SD_TotalFrames = 7,
  SD_SelectionStartFrame = 8,
  SD_SelectionEndFrame = 9,
  SD_PlayFromDisk = 10,
};

enum eAUDBufFrameSize : UInt32 {
  AUD_FRAME_16 = 16,
  AUD_FRAME_32 = 32,
  AUD_FRAME_64 = 64,
  AUD_FRAME_128 = 128,
  AUD_FRAME_256 = 256,
  AUD_FRAME_512 = 512,
};

struct tAudioFileData {
  char* FileName;  // the engine's own copy of the POSIX path
  FSRef FileRef;
  AudioStreamBasicDescription FileASBD;
  UInt64 TotalPacketCount;
  UInt64 FileByteCount;  // bytes of audio data
  UInt32 MaxPacketSize;
  UInt32 magicCookieSize;
  SInt64 StartFrame;  // the selection
  SInt64 EndFrame;
  void* magicCookie;
  void* EntireFileBuffer;  // memory playback: the selection, page-locked
  size_t EntireFileBufferSize;
  bool EntireFileBufferLocked;
};

// The converter lock guards FileAudioID, the offsets, SourceBuffer and the
// request slots; Done is also read by the main thread.
struct tAudioConverterData {
  pAccessManager ACDAccessMng;
  AudioFileID FileAudioID;  // the file opened by the disk feed
  AudioConverterRef Converter;
  UInt64 PacketOffset;  // packets of the selection fed so far
  UInt64 ByteOffset;    // memory playback: bytes of EntireFileBuffer fed so far
  void* SourceBuffer;   // the block given at the latest pull
  std::atomic<Boolean> Done;
  pRequest pReq[3];  // current, next, kept first
};

// The unit lock guards Status, StopGeneration and StopThreads.
struct tAudioUnitData {
  pAccessManager AUDAccessMng;
  AudioUnit OutputUnit;
  AudioStreamBasicDescription OutputASBD;
  AURenderCallbackStruct RenderCallback;
  pthread_t StopThreadId;
  _AUD_STATUS Status;
  UInt32 StopGeneration;  // a stop thread acts only while this is the number it was given
  UInt32 StopThreads;     // stop threads that may still touch the record
};

struct tSoundOptionsData {
  SInt64 SelectionStartFrame;  // -1: not set
  SInt64 SelectionEndFrame;
  Boolean PlayFromDisk;
  eChannelMap ChannelInfo;
  SInt16 Volume;  // 0 to 255
};

struct sSoundData {
  tAudioFileData TheAudioFile;
  tAudioConverterData TheAudioConverter;
  tAudioUnitData TheAudioUnit;
  tSoundOptionsData TheSoundOptions;
  Boolean Initialized;
  Boolean Loaded;
  Boolean Failure;
  UInt32 PlayCounter;
  std::atomic<UInt32> PlayStartTime;  // run-time clock at the first pull after the latest start; 0 before
};
using pSoundData = sSoundData*;

// Engine-wide, from the sound device.
SInt16 SoundPreset_AUDBufFrameSz(UInt32 size);
SInt16 SoundStuff_Open();
SInt16 SoundStuff_Close();

// Per sound.
pSoundData SoundData_New();
SInt16 SoundData_Init(pSoundData pSD);
SInt16 SoundData_Load(pSoundData pSD);
SInt16 SoundData_Play(pSoundData pSD);
SInt16 SoundData_Stop(pSoundData pSD);
SInt16 SoundData_Close(pSoundData pSD);
// Closes the record first when it is still open.
void SoundData_Delete(pSoundData pSD);
SInt16 SoundData_SetProperty(pSoundData pSD, eSoundDataProperty property, void* pValue);
SInt16 SoundData_GetProperty(pSoundData pSD, eSoundDataProperty property, void* pValue);
