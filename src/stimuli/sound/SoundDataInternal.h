// The engine's internal operations, one group per part of the sound record
// (file, unit, converter, options), and the two feeds' procedures.
#pragma once

#include "stimuli/sound/SoundData.h"

// Divides the work on a sound record by part, so that SoundData.cpp sets the order of steps and
// each group handles its own part. A selector of this type tells a SetOptions call which one field
// of tSoundOptionsData to apply: the frames to the file, the volume to the unit, the channel map
// to the converter. The feed procedures receive the whole record as an untyped pointer, since they
// need several parts at once.
enum eSoundOption : SInt32 {
  _SOD_OPT_STARTFRAME = 0,
  _SOD_OPT_ENDFRAME = 1,
  _SOD_OPT_VOLUME = 2,
  _SOD_OPT_CHANNELMAP = 3,
};

// The selector fixes the type behind the value pointer: a Float32 for the volume, a UInt32 for the
// running state.
enum eAudioUnitInfo : SInt32 {
  _AUD_INFO_VOLUME = 0,
  _AUD_INFO_RUNNING = 1,
};

// File part (AudioFileData.cpp).
void AudioFileData_Init(tAudioFileData* file);
// Needs FileName to be set; SoundData_Init checks that before calling.
OSStatus AudioFileData_Gather(tAudioFileData* file);
// The file's frames, or -1 when it has no fixed bytes per frame.
SInt64 AudioFileData_FrameCount(const tAudioFileData* file);
// SoundData.cpp calls this under the converter lock, because a playing disk sound reads the
// selection.
SInt16 AudioFileData_SetOptions(tAudioFileData* file, const tSoundOptionsData* options, eSoundOption opt);
// For memory playback only: fills the EntireFileBuffer that the memory feed copies from.
OSStatus AudioFileData_Load(tAudioFileData* file);
void AudioFileData_Close(tAudioFileData* file);

// Unit part (AudioUnitData.cpp).
SInt16 AudioUnitData_Init(tAudioUnitData* unit);
// A load calls this, then AudioUnitData_MatchFormats, then AudioUnitData_UnitInitialize, and stops
// at the first failure.
OSStatus AudioUnitData_Setup(tAudioUnitData* unit);
OSStatus AudioUnitData_MatchFormats(tAudioUnitData* unit);
OSStatus AudioUnitData_UnitInitialize(tAudioUnitData* unit);
// The record becomes the callback's inRefCon, so it must outlive the unit's use of it; a null proc
// detaches the feed.
OSStatus AudioUnitData_SetCallbacks(tAudioUnitData* unit, pSoundData pSD, AURenderCallback proc);
OSStatus AudioUnitData_UnitStart(tAudioUnitData* unit);
// May return while the unit is still running, since the stop itself is left to a detached thread.
SInt16 AudioUnitData_Stop(tAudioUnitData* unit);
OSStatus AudioUnitData_SetInfo(tAudioUnitData* unit, const void* value, UInt32 size, eAudioUnitInfo what);
OSStatus AudioUnitData_GetInfo(tAudioUnitData* unit, void* value, UInt32 size, eAudioUnitInfo what);
SInt16 AudioUnitData_SetOptions(tAudioUnitData* unit, const tSoundOptionsData* options, eSoundOption opt);
void AudioUnitData_Close(tAudioUnitData* unit);

// Converter part (AudioConverterData.cpp, DiskFeed.cpp).
SInt16 AudioConverterData_Init(tAudioConverterData* conv);
// Takes both ends of the conversion, so the unit's formats must be matched and the file gathered
// beforehand.
OSStatus AudioConverterData_Make(tAudioConverterData* conv, tAudioUnitData* unit, tAudioFileData* file);
SInt16 AudioConverterData_SetOptions(tAudioConverterData* conv, const tAudioFileData* file,
                                     const tSoundOptionsData* options, eSoundOption opt);
OSStatus AudioCoverterData_SetInfo(tAudioConverterData* conv, AudioConverterPropertyID property, UInt32 size,
                                   const void* value);
void AudioConverterData_Close(tAudioConverterData* conv);
// For disk playback only: called once by the load and again before each replay.
OSStatus AudioConverterData_AddFirstRequest(tAudioConverterData* conv, tAudioFileData* file);
// Called before each replay, but not before the first play after a load.
SInt16 AudioConverterData_Reset(tAudioConverterData* conv);
void AudioConverterData_Stop(tAudioConverterData* conv);

// Options (SoundOptionsData.cpp).
void SoundOptionsData_Init(tSoundOptionsData* options);
void SoundOptionsData_Copy(tSoundOptionsData* to, const tSoundOptionsData* from);
void SoundOptionsData_Close(tSoundOptionsData* options);

// Memory feed (MemoryFeed.cpp).
OSStatus _myRenderProc_FromMemory(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                  const AudioTimeStamp* inTimeStamp, UInt32 inBusNumber, UInt32 inNumberFrames,
                                  AudioBufferList* ioData);
// The block it hands out stays owned by the converter record and lasts until the next pull.
OSStatus _myACComplexInputProc_FromMemory(AudioConverterRef inAudioConverter, UInt32* ioNumberDataPackets,
                                          AudioBufferList* ioData,
                                          AudioStreamPacketDescription** outDataPacketDescription,
                                          void* inUserData);

// Disk feed (DiskFeed.cpp).
OSStatus _myRenderProc_FromDisk(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                const AudioTimeStamp* inTimeStamp, UInt32 inBusNumber, UInt32 inNumberFrames,
                                AudioBufferList* ioData);
OSStatus _myACComplexInputProc_AsyncFromDisk(AudioConverterRef inAudioConverter, UInt32* ioNumberDataPackets,
                                             AudioBufferList* ioData,
                                             AudioStreamPacketDescription** outDataPacketDescription,
                                             void* inUserData);
