// The Sound Manager calls that play 'snd ' resources: sound channels and
// SndPlay, on the default output device.
//
// A channel plays one sound at a time; a new SndPlay on a channel stops the
// sound it was playing. SndPlay with no channel, or not asynchronous, waits
// until the sound has been played (in real time, for at most its length
// and one second more, so a clock that does not move never holds it).
#pragma once

#include <vector>

#include "platform/sound/output/AudioTypes.h"
#include "platform/sound/files/SndResource.h"

struct SndChannel;
using SndChannelPtr = SndChannel*;
using SndListHandle = Handle;

enum : SInt16 {
  sampledSynth = 5,
};

// A channel command; only the quiet command (stop the sound now) and the
// flush command are taken.
struct SndCommand {
  UInt16 cmd;
  SInt16 param1;
  SInt32 param2;
};
enum : UInt16 {
  quietCmd = 3,
  flushCmd = 4,
};

OSErr SndNewChannel(SndChannelPtr* chan, SInt16 synth, SInt32 init, void* userRoutine);
// With `quietNow` false, waits (as SndPlay does) for the sound to end.
OSErr SndDisposeChannel(SndChannelPtr chan, Boolean quietNow);
// badFormat for a resource that is not a sampled sound this reader knows.
OSErr SndPlay(SndChannelPtr chan, SndListHandle sndHandle, Boolean async);
namespace snd_test {
// The last 256 sounds handed to SndPlay and quiet or flush commands, oldest
// first, so tests tell which sound was asked for and when.
struct ChannelRecord {
  SndChannelPtr channel;  // null for SndPlay without a channel
  UInt16 cmd;             // 0 for a SndPlay, else the command
  size_t frames;          // the sound's length
  Float64 rate;
  UInt64 micros;          // the clock at the call
};
std::vector<ChannelRecord> ChannelRecords();
void ClearChannelRecords();
}  // namespace snd_test

// Carries out `cmd` at once: quietCmd and flushCmd stop what the channel
// plays; badChannel for another command.
OSErr SndDoImmediate(SndChannelPtr chan, const SndCommand* cmd);
