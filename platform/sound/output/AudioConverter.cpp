// The converter: decoding, the channel map, rate conversion with
// libsamplerate, and the held frames between fills.
#include "platform/sound/output/AudioConverter.h"

#include <samplerate.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "platform/sound/output/SampleDecode.h"

// Packets from an input procedure become interleaved floats at the output's rate.
// AudioConverterNew checks both formats and fixes the ratio; a fill then runs FillResampled if
// there is a resampler and FillDirect if not. Both draw on Pull, which decodes, maps the channels
// and appends to the held frames. Those frames are the state carried from fill to fill: heldStart
// and heldFrames mark the unread part, counted in frames rather than floats, and a later fill uses
// it up before it pulls again.
struct OpaqueAudioConverter {
  AudioStreamBasicDescription in{};
  AudioStreamBasicDescription out{};
  // One entry per output channel: an input channel, or -1 for silence. Entries are checked when
  // the map is set, so Pull indexes with them untested.
  std::vector<SInt32> channelMap;
  std::vector<uint8_t> cookie;
  SRC_STATE* resampler = nullptr;  // null when the rates are equal
  // Output rate over input rate: 22050 to 44100 gives 2.
  double ratio = 1;
  std::vector<float> decoded;  // one pull in the input's channels
  // The vector's size is only the room reached so far; heldFrames tells how much of it is valid.
  std::vector<float> held;     // frames in the output's channels, not yet given
  size_t heldStart = 0;        // first frame of `held` still to give
  size_t heldFrames = 0;
  std::atomic<bool> resetPending{false};
};

namespace {

// The widest ratio libsamplerate accepts, upward or downward.
constexpr double kMaxRatio = 256;
// More channels than any sound a run plays: a damaged header's count would
// otherwise size the converter's buffers (thousands of channels, hundreds
// of megabytes).
constexpr UInt32 kMaxChannels = 64;

// Fills write plain packed floats straight into the caller's buffer, so every layout field has to
// agree: stereo must state 8 bytes per frame and per packet.
bool IsOutputFormat(const AudioStreamBasicDescription& f) {
  return f.mFormatID == kAudioFormatLinearPCM && (f.mFormatFlags & kAudioFormatFlagIsFloat) &&
         !(f.mFormatFlags & kAudioFormatFlagIsNonInterleaved) &&
         (f.mFormatFlags & kAudioFormatFlagIsBigEndian) == kAudioFormatFlagsNativeEndian &&
         f.mBitsPerChannel == 32 && f.mFramesPerPacket == 1 && f.mChannelsPerFrame >= 1 &&
         f.mChannelsPerFrame <= 16 && f.mBytesPerFrame == 4 * f.mChannelsPerFrame &&
         f.mBytesPerPacket == f.mBytesPerFrame;
}

// Input channel i feeds output i; a mono input feeds every output.
std::vector<SInt32> DefaultMap(UInt32 inChannels, UInt32 outChannels) {
  // Stereo into four outputs gives 0, 1, -1, -1; stereo into mono gives just 0, so the right
  // channel is dropped, not mixed in.
  std::vector<SInt32> map(outChannels);
  for (UInt32 i = 0; i < outChannels; ++i)
    map[i] = inChannels == 1 ? 0 : (i < inChannels ? static_cast<SInt32>(i) : -1);
  return map;
}

// Drops the held frames and the resampler's history, so nothing of the old stream sounds in the
// next. The map and the ratio stay.
void Forget(AudioConverterRef c) {
  c->heldStart = c->heldFrames = 0;
  if (c->resampler) src_reset(c->resampler);
}

// Makes room for `frames` more held frames after the ones still held.
float* HeldRoom(AudioConverterRef c, size_t frames) {
  const size_t ch = c->out.mChannelsPerFrame;
  // Frames still held slide to the front so the vector does not creep upward; the two ranges may
  // overlap, hence memmove.
  if (c->heldStart > 0) {
    std::memmove(c->held.data(), c->held.data() + c->heldStart * ch, c->heldFrames * ch * sizeof(float));
    c->heldStart = 0;
  }
  // Growing may move the storage, so the pointer to return is formed only after this.
  if (c->held.size() < (c->heldFrames + frames) * ch) c->held.resize((c->heldFrames + frames) * ch);
  return c->held.data() + c->heldFrames * ch;
}

// Asks the input procedure for `wanted` packets and holds what it gives,
// mapped to the output's channels. 0 at the end of the stream.
OSStatus Pull(AudioConverterRef c, AudioConverterComplexInputDataProc proc, void* user, UInt32 wanted,
              size_t* got) {
  *got = 0;
  AudioBufferList list{};
  list.mNumberBuffers = 1;
  list.mBuffers[0].mNumberChannels = c->in.mChannelsPerFrame;
  // Carries the wish in and the procedure's answer out.
  UInt32 packets = wanted;
  AudioStreamPacketDescription* descriptions = nullptr;
  const OSStatus err = proc(c, &packets, &list, &descriptions, user);
  if (err != noErr) return err;
  // No data counts as the end of the stream, just as zero frames do: the status is noErr and *got
  // stays 0.
  if (!list.mBuffers[0].mData) return noErr;
  // The byte size and the packet count both limit the frames. With 4-byte packets, 1000 bytes are
  // 250 frames even if the procedure claims 300.
  size_t frames = list.mBuffers[0].mDataByteSize / c->in.mBytesPerPacket;
  if (frames > packets) frames = packets;
  if (frames == 0) return noErr;
  const size_t inCh = c->in.mChannelsPerFrame, outCh = c->out.mChannelsPerFrame;
  if (c->decoded.size() < frames * inCh) c->decoded.resize(frames * inCh);
  DecodeSamples(c->in, list.mBuffers[0].mData, frames, c->decoded.data());
  // The room is asked for only once the frame count is known, and heldFrames grows only after the
  // frames are written.
  float* to = HeldRoom(c, frames);
  for (size_t f = 0; f < frames; ++f) {
    const float* from = c->decoded.data() + f * inCh;
    for (size_t o = 0; o < outCh; ++o) {
      const SInt32 source = c->channelMap[o];
      to[f * outCh + o] = source < 0 ? 0.0f : from[source];
    }
  }
  c->heldFrames += frames;
  *got = frames;
  return noErr;
}

// Serves held frames first and pulls only when none are left. If 512 are wanted and the procedure
// gives 300, those are copied and the next pull asks for 212.
OSStatus FillDirect(AudioConverterRef c, AudioConverterComplexInputDataProc proc, void* user, float* out,
                    UInt32 wanted, UInt32* given) {
  const size_t ch = c->out.mChannelsPerFrame;
  UInt32 done = 0;
  OSStatus err = noErr;
  while (done < wanted) {
    if (c->heldFrames == 0) {
      size_t got = 0;
      err = Pull(c, proc, user, wanted - done, &got);
      // Frames copied before the failure still count in *given.
      if (err != noErr) break;
      if (got == 0) {
        Forget(c);
        break;
      }
    }
    // A procedure may hand over more than was asked; the surplus stays held for the next fill.
    const size_t n = c->heldFrames < wanted - done ? c->heldFrames : wanted - done;
    std::memcpy(out + done * ch, c->held.data() + c->heldStart * ch, n * ch * sizeof(float));
    c->heldStart += n;
    c->heldFrames -= n;
    done += static_cast<UInt32>(n);
  }
  *given = done;
  return err;
}

OSStatus FillResampled(AudioConverterRef c, AudioConverterComplexInputDataProc proc, void* user, float* out,
                       UInt32 wanted, UInt32* given) {
  const size_t ch = c->out.mChannelsPerFrame;
  UInt32 done = 0;
  bool ended = false;
  OSStatus err = noErr;
  while (done < wanted) {
    if (c->heldFrames == 0 && !ended) {
      // Input needed for the output still missing, rounded up, with one frame to spare: 512 frames
      // at ratio 2 ask for 257.
      const auto ask = static_cast<UInt32>(std::ceil((wanted - done) / c->ratio)) + 1;
      size_t got = 0;
      err = Pull(c, proc, user, ask, &got);
      if (err != noErr) break;
      // Kept for the rest of this fill, so the procedure is not asked again while the resampler
      // gives up its tail.
      ended = got == 0;
    }
    SRC_DATA d{};
    d.data_in = c->held.data() + c->heldStart * ch;
    d.input_frames = static_cast<long>(c->heldFrames);
    d.data_out = out + done * ch;
    d.output_frames = static_cast<long>(wanted - done);
    // Tells the resampler that no more input follows, so that it releases the frames its filter
    // still holds back.
    d.end_of_input = ended ? 1 : 0;
    d.src_ratio = c->ratio;
    if (src_process(c->resampler, &d) != 0) {
      err = kAudioConverterErr_UnspecifiedError;
      break;
    }
    // The resampler may use only part of its input; the rest stays held and is offered again.
    c->heldStart += static_cast<size_t>(d.input_frames_used);
    c->heldFrames -= static_cast<size_t>(d.input_frames_used);
    done += static_cast<UInt32>(d.output_frames_gen);
    // Before the end, no output just means the filter wants more input and the loop pulls again.
    // After it, no output means the tail is used up.
    if (ended && d.output_frames_gen == 0) {
      Forget(c);
      break;
    }
  }
  *given = done;
  return err;
}

}  // namespace

OSStatus AudioConverterNew(const AudioStreamBasicDescription* source, const AudioStreamBasicDescription* destination,
                           AudioConverterRef* converter) {
  if (!source || !destination || !converter) return paramErr;
  *converter = nullptr;
  if (!CanDecodeSamples(*source) || !IsOutputFormat(*destination)) return kAudioConverterErr_FormatNotSupported;
  if (source->mChannelsPerFrame > kMaxChannels || destination->mChannelsPerFrame > kMaxChannels)
    return kAudioConverterErr_FormatNotSupported;
  // Written as a negation so that a NaN rate is refused along with zero and negative ones.
  if (!(source->mSampleRate > 0)) return kAudioConverterErr_InputSampleRateOutOfRange;
  if (!(destination->mSampleRate > 0)) return kAudioConverterErr_OutputSampleRateOutOfRange;
  const double ratio = destination->mSampleRate / source->mSampleRate;
  if (ratio > kMaxRatio || ratio < 1 / kMaxRatio) return kAudioConverterErr_InputSampleRateOutOfRange;
  auto* c = new (std::nothrow) OpaqueAudioConverter;
  if (!c) return memFullErr;
  c->in = *source;
  c->out = *destination;
  c->ratio = ratio;
  c->channelMap = DefaultMap(source->mChannelsPerFrame, destination->mChannelsPerFrame);
  // Equal rates leave the resampler null, which is what sends fills to FillDirect.
  if (source->mSampleRate != destination->mSampleRate) {
    int error = 0;
    // Counted in output channels, because Pull has already mapped the frames when they reach the
    // resampler.
    c->resampler = src_new(SRC_SINC_FASTEST, static_cast<int>(destination->mChannelsPerFrame), &error);
    if (!c->resampler) {
      delete c;
      return memFullErr;
    }
  }
  // Room for a few device periods, so fills do not allocate.
  c->decoded.reserve(4096 * c->in.mChannelsPerFrame);
  c->held.reserve(4096 * c->out.mChannelsPerFrame);
  *converter = c;
  return noErr;
}

OSStatus AudioConverterDispose(AudioConverterRef converter) {
  if (!converter) return paramErr;
  if (converter->resampler) src_delete(converter->resampler);
  delete converter;
  return noErr;
}

OSStatus AudioConverterReset(AudioConverterRef converter) {
  if (!converter) return paramErr;
  // Only a flag is set, since the held frames and the resampler belong to the thread that fills.
  // Several resets before one fill act as one.
  converter->resetPending.store(true);
  return noErr;
}

OSStatus AudioConverterSetProperty(AudioConverterRef c, AudioConverterPropertyID property, UInt32 size,
                                   const void* data) {
  if (!c || (!data && size)) return paramErr;
  switch (property) {
    case kAudioConverterChannelMap: {
      if (size != c->out.mChannelsPerFrame * sizeof(SInt32)) return kAudioConverterErr_BadPropertySizeError;
      // The new map is checked in a copy and moved in only when every entry passes, so a refused
      // map leaves the old one working.
      std::vector<SInt32> map(c->out.mChannelsPerFrame);
      std::memcpy(map.data(), data, size);
      for (SInt32 source : map)
        if (source < -1 || source >= static_cast<SInt32>(c->in.mChannelsPerFrame)) return paramErr;
      c->channelMap = std::move(map);
      return noErr;
    }
    case kAudioConverterDecompressionMagicCookie: {
      const auto* p = static_cast<const uint8_t*>(data);
      c->cookie.assign(p, p + size);
      return noErr;
    }
    default:
      return kAudioConverterErr_PropertyNotSupported;
  }
}

OSStatus AudioConverterGetProperty(AudioConverterRef c, AudioConverterPropertyID property, UInt32* ioSize,
                                   void* data) {
  if (!c || !ioSize || !data) return paramErr;
  const void* from = nullptr;
  UInt32 size = 0;
  switch (property) {
    case kAudioConverterChannelMap:
      from = c->channelMap.data();
      size = static_cast<UInt32>(c->channelMap.size() * sizeof(SInt32));
      break;
    case kAudioConverterCurrentInputStreamDescription:
      from = &c->in;
      size = sizeof(c->in);
      break;
    case kAudioConverterCurrentOutputStreamDescription:
      from = &c->out;
      size = sizeof(c->out);
      break;
    default:
      return kAudioConverterErr_PropertyNotSupported;
  }
  // A buffer too small is refused before anything is written; a larger one is accepted, and
  // *ioSize then tells the bytes used, 8 for a stereo map.
  if (*ioSize < size) return kAudioConverterErr_BadPropertySizeError;
  std::memcpy(data, from, size);
  *ioSize = size;
  return noErr;
}

OSStatus AudioConverterFillComplexBuffer(AudioConverterRef c, AudioConverterComplexInputDataProc inputProc,
                                         void* inputProcUserData, UInt32* ioOutputDataPacketSize,
                                         AudioBufferList* output, AudioStreamPacketDescription*) {
  if (!c || !inputProc || !ioOutputDataPacketSize || !output || output->mNumberBuffers < 1) return paramErr;
  // Reading and clearing in one step means a reset that arrives during this fill is kept for the
  // next.
  if (c->resetPending.exchange(false)) Forget(c);
  AudioBuffer& buffer = output->mBuffers[0];
  // Saved before the count is cleared, so a return for a missing buffer reports zero frames.
  UInt32 wanted = *ioOutputDataPacketSize;
  *ioOutputDataPacketSize = 0;
  if (!buffer.mData) return paramErr;
  // The buffer's size caps the request: 4096 bytes of stereo floats hold 512 frames.
  if (wanted > buffer.mDataByteSize / c->out.mBytesPerFrame) wanted = buffer.mDataByteSize / c->out.mBytesPerFrame;
  auto* out = static_cast<float*>(buffer.mData);
  UInt32 given = 0;
  const OSStatus err = c->resampler ? FillResampled(c, inputProc, inputProcUserData, out, wanted, &given)
                                    : FillDirect(c, inputProc, inputProcUserData, out, wanted, &given);
  *ioOutputDataPacketSize = given;
  return err;
}
