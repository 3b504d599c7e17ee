// Sound channels: each owns an output unit, a converter and a copy of the
// sound's samples, so the caller may release the resource at once.
#include "platform/sound/channels/SoundManager.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/memory/Memory.h"
#include "platform/sound/output/AudioConverter.h"
#include "platform/sound/output/AudioUnit.h"
#include "platform/time/Clock.h"

// Plays sampled sounds, each channel through an output unit of its own. SndPlay parses the
// resource, copies its samples into the channel, makes a converter to the device's format and
// starts the unit; Render then has the converter pull the samples through Input, and sets done
// when they run out, which WaitForEnd polls for. The render side reads samples, offset and
// converter without a lock, so Stop has to come before the main side changes them.
struct SndChannel {
  AudioUnit unit = nullptr;
  AudioConverterRef converter = nullptr;
  AudioStreamBasicDescription format{};
  std::vector<uint8_t> samples;
  size_t offset = 0;           // render thread while playing
  std::atomic<bool> done{true};
  UInt64 playMicros = 0;       // length of the sound
  bool playing = false;
};

namespace {

// Hands the converter a pointer into samples, not a copy, and moves offset past it. With 4-byte
// packets, 10,000 bytes and offset 8,000, a request for 512 packets gets the 500 left; the next
// gets 0 with noErr, which tells the converter that the input has ended.
OSStatus Input(AudioConverterRef, UInt32* ioPackets, AudioBufferList* ioData, AudioStreamPacketDescription**,
               void* user) {
  auto* chan = static_cast<SndChannel*>(user);
  const size_t packetSize = chan->format.mBytesPerPacket;
  const size_t left = (chan->samples.size() - chan->offset) / packetSize;
  const size_t packets = left < *ioPackets ? left : *ioPackets;
  ioData->mBuffers[0].mData = chan->samples.data() + chan->offset;
  ioData->mBuffers[0].mDataByteSize = static_cast<UInt32>(packets * packetSize);
  chan->offset += packets * packetSize;
  *ioPackets = static_cast<UInt32>(packets);
  return noErr;
}

OSStatus Render(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                AudioBufferList* ioData) {
  auto* chan = static_cast<SndChannel*>(refCon);
  if (chan->done.load()) return noErr;
  // Goes in as the frames wanted and comes back as the frames made: 200 out of 512 means the sound
  // has run out. One that ends exactly on a period is marked done by the following call, which
  // gets 0.
  UInt32 given = frames;
  AudioConverterFillComplexBuffer(chan->converter, Input, chan, &given, ioData, nullptr);
  if (given < frames) chan->done.store(true);
  return noErr;
}

// Stops the unit and takes the callback away before disposing of the converter Render uses. The
// unit stays open for the next SndPlay.
void Stop(SndChannel* chan) {
  if (!chan->playing) return;
  AudioOutputUnitStop(chan->unit);
  AURenderCallbackStruct none{};
  AudioUnitSetProperty(chan->unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &none,
                       sizeof none);
  if (chan->converter) AudioConverterDispose(chan->converter);
  chan->converter = nullptr;
  chan->done.store(true);
  chan->playing = false;
}

void WaitForEnd(SndChannel* chan) {
  // The sound's length plus one second, so a unit that no longer calls Render cannot hang the
  // caller: a 2-second sound is waited for at most 3 seconds.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::microseconds(chan->playMicros) +
                     std::chrono::seconds(1);
  while (!chan->done.load() && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// System sounds play from threads of their own, so the record is locked.
std::mutex& RecordMutex() {
  static std::mutex m;
  return m;
}
// Callers hold RecordMutex for as long as they use the reference.
std::vector<snd_test::ChannelRecord>& Records() {
  static std::vector<snd_test::ChannelRecord> records;
  return records;
}
void Record(const snd_test::ChannelRecord& record) {
  std::lock_guard<std::mutex> lock(RecordMutex());
  std::vector<snd_test::ChannelRecord>& all = Records();
  if (all.size() >= 256) all.erase(all.begin());
  all.push_back(record);
}

}  // namespace

OSErr SndNewChannel(SndChannelPtr* chan, SInt16 synth, SInt32, void*) {
  if (!chan) return paramErr;
  *chan = nullptr;
  if (synth != 0 && synth != sampledSynth) return paramErr;
  auto* c = new (std::nothrow) SndChannel;
  if (!c) return memFullErr;
  ComponentDescription d{kAudioUnitType_Output, kAudioUnitSubType_DefaultOutput, kAudioUnitManufacturer_Apple, 0, 0};
  Component component = FindNextComponent(nullptr, &d);
  if (!component || OpenAComponent(component, &c->unit) != noErr || AudioUnitInitialize(c->unit) != noErr) {
    if (c->unit) CloseComponent(c->unit);
    delete c;
    return paramErr;
  }
  *chan = c;
  return noErr;
}

OSErr SndDisposeChannel(SndChannelPtr chan, Boolean quietNow) {
  if (!chan) return paramErr;
  if (!quietNow) WaitForEnd(chan);
  Stop(chan);
  CloseComponent(chan->unit);
  delete chan;
  return noErr;
}

OSErr SndPlay(SndChannelPtr chan, SndListHandle sndHandle, Boolean async) {
  if (!sndHandle || !*sndHandle) return paramErr;
  SndSampled sound;
  const Size size = GetHandleSize(sndHandle);
  OSErr err = SndParse(*sndHandle, static_cast<size_t>(size), &sound);
  if (err != noErr) return err;
  // Recorded before a channel is made, so a play without one shows a null channel, and a play that
  // fails later is still listed.
  Record({chan, 0, static_cast<size_t>(sound.frames), sound.format.mSampleRate, MicrosecondsNow()});
  SndChannelPtr own = nullptr;
  if (!chan) {
    err = SndNewChannel(&own, sampledSynth, 0, nullptr);
    if (err != noErr) return err;
    chan = own;
  }
  // Cuts off a sound still playing on this channel; its samples are replaced next.
  Stop(chan);
  const auto* bytes = reinterpret_cast<const uint8_t*>(*sndHandle) + sound.dataOffset;
  chan->samples.assign(bytes, bytes + sound.dataBytes);
  chan->offset = 0;
  chan->format = sound.format;
  // For example, 11,025 frames at 22,050 Hz give 500,000 microseconds.
  chan->playMicros = static_cast<UInt64>(sound.frames * 1e6 / sound.format.mSampleRate);
  AudioStreamBasicDescription device{};
  UInt32 formatSize = sizeof device;
  OSStatus status = AudioUnitGetProperty(chan->unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0,
                                         &device, &formatSize);
  if (status == noErr) status = AudioConverterNew(&sound.format, &device, &chan->converter);
  if (status == noErr) {
    AURenderCallbackStruct callback{Render, chan};
    // Cleared before the unit starts, because Render gives nothing while done is set.
    chan->done.store(false);
    AudioUnitSetProperty(chan->unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                         sizeof callback);
    // Set before the start is tried, so that Stop undoes the callback and converter if it fails.
    chan->playing = true;
    status = AudioOutputUnitStart(chan->unit);
  }
  if (status != noErr) {
    Stop(chan);
    if (own) SndDisposeChannel(own, true);
    return badFormat;
  }
  // A channel made here is disposed of before returning, so without a caller's channel the sound
  // is waited for even when async is set.
  if (own || !async) WaitForEnd(chan);
  if (own) SndDisposeChannel(own, true);
  return noErr;
}

// Both accepted commands cut the sound off at once; others are refused and leave no record.
OSErr SndDoImmediate(SndChannelPtr chan, const SndCommand* cmd) {
  if (!chan || !cmd) return paramErr;
  if (cmd->cmd != quietCmd && cmd->cmd != flushCmd) return badChannel;
  Record({chan, cmd->cmd, 0, 0, MicrosecondsNow()});
  Stop(chan);
  return noErr;
}

namespace snd_test {
std::vector<ChannelRecord> ChannelRecords() {
  std::lock_guard<std::mutex> lock(RecordMutex());
  return Records();
}
void ClearChannelRecords() {
  std::lock_guard<std::mutex> lock(RecordMutex());
  Records().clear();
}
}  // namespace snd_test
