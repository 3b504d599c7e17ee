// Decoding and converting a movie's sound. The resampler is made from the
// first frame it gets, since a decoder may answer another format than its
// stream said.
#include "platform/movies/SoundTrack.h"

#include <climits>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "platform/movies/Movies.h"

namespace {

// Turns one sound stream into interleaved float samples at the rate and channel count asked for.
// Open picks the stream and its decoder, and Start seeks and empties every buffer. Read then calls
// Refill until the queue holds enough; Refill moves packets through the decoder and passes each
// frame to Convert, which trims, resamples and queues it. At the end of the stream Drain adds what
// the resampler held back, and Read hands out the rest of the queue.
constexpr OSErr kEndOfStream = 1;
// Bounds the array of plane pointers in Convert, so both Start and Convert check channel counts
// against it.
constexpr int kMaxChannels = 64;

// The time is in the stream's own units; a frame with no timestamp at all counts as starting at 0.
int64_t FrameTime(const AVFrame* f) {
  if (f->best_effort_timestamp != AV_NOPTS_VALUE) return f->best_effort_timestamp;
  return f->pts != AV_NOPTS_VALUE ? f->pts : 0;
}

}  // namespace

OSErr SoundTrack::Open(std::shared_ptr<const MovieSource> source, std::unique_ptr<SoundTrack>* track) {
  track->reset();
  std::unique_ptr<SoundTrack> t(new SoundTrack);
  if (OSErr err = MovieDemux::Open(std::move(source), &t->demux_); err != noErr) return err;
  AVFormatContext* ctx = t->demux_->Context();
  t->index_ = av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  // A missing stream, an unusable time base or a missing decoder all return noErr with the track
  // null, so a movie still plays without sound. Errors are left for a source that will not open
  // and for short memory.
  if (t->index_ < 0) return noErr;
  t->stream_ = ctx->streams[t->index_];
  if (t->stream_->time_base.num <= 0 || t->stream_->time_base.den <= 0) return noErr;
  // The demuxer skips the other streams' packets. This track has a demuxer of its own, so the
  // video track's reading is not affected.
  for (unsigned k = 0; k < ctx->nb_streams; ++k)
    if (static_cast<int>(k) != t->index_) ctx->streams[k]->discard = AVDISCARD_ALL;
  t->codec_ = OpenStreamDecoder(t->stream_);
  if (!t->codec_) return noErr;
  t->packet_.reset(av_packet_alloc());
  t->frame_.reset(av_frame_alloc());
  if (!t->packet_ || !t->frame_) return memFullErr;
  *track = std::move(t);
  return noErr;
}

SoundTrack::~SoundTrack() { swr_free(&swr_); }

OSErr SoundTrack::Start(int64_t us, int outRate, int channels) {
  if (outRate <= 0 || channels <= 0 || channels > kMaxChannels) return paramErr;
  AVFormatContext* ctx = demux_->Context();
  // If the wanted time cannot be reached, falls back to the earliest point in the stream; Convert
  // then discards the sound up to `us`.
  if (av_seek_frame(ctx, index_, MicrosToStream(us, stream_), AVSEEK_FLAG_BACKWARD) < 0 &&
      av_seek_frame(ctx, index_, INT64_MIN + 1, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
    return codecErr;
  // Removes frames decoded before the jump and lets a decoder that was already drained take
  // packets again.
  avcodec_flush_buffers(codec_.get());
  swr_free(&swr_);  // drops what it held back from before the jump
  outRate_ = outRate;
  channels_ = channels;
  queue_.clear();
  queuePos_ = 0;
  skipUntilUs_ = us;
  drained_ = ended_ = false;
  return noErr;
}

OSErr SoundTrack::Read(size_t frames, std::vector<float>* out, size_t* got) {
  *got = 0;
  const auto ch = static_cast<size_t>(channels_);
  // A Refill may succeed and queue nothing, when a whole frame lies before the start time, so the
  // loop tests the queue and not the number of calls.
  while ((queue_.size() - queuePos_) / ch < frames && !ended_) {
    const OSErr err = Refill();
    if (err == kEndOfStream) break;
    // Nothing is appended and `got` stays 0, but what was already converted remains in the queue.
    if (err != noErr) return err;
  }
  const size_t n = std::min(frames, (queue_.size() - queuePos_) / ch);
  out->insert(out->end(), queue_.begin() + static_cast<long>(queuePos_),
              queue_.begin() + static_cast<long>(queuePos_ + n * ch));
  queuePos_ += n * ch;
  // Moves the remainder to the front only when over half has been used, which keeps copying rare.
  // With 10,000 samples queued and reads of 4,000, the first read moves nothing and the second
  // moves the last 2,000.
  if (queuePos_ > queue_.size() / 2) {
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(queuePos_));
    queuePos_ = 0;
  }
  *got = n;
  return noErr;
}

OSErr SoundTrack::Refill() {
  for (;;) {
    int rc = avcodec_receive_frame(codec_.get(), frame_.get());
    if (rc == 0) {
      const OSErr err = Convert(frame_.get());
      av_frame_unref(frame_.get());
      return err;
    }
    // EAGAIN normally asks for another packet, but once the closing null packet is sent there are
    // none to give, so it too means the end.
    if (rc == AVERROR_EOF || (rc == AVERROR(EAGAIN) && drained_)) return Drain();
    if (rc != AVERROR(EAGAIN)) return codecErr;
    rc = av_read_frame(demux_->Context(), packet_.get());
    if (rc == AVERROR_EOF) {
      drained_ = true;
      avcodec_send_packet(codec_.get(), nullptr);
      continue;
    }
    if (rc < 0) return endOfDataReached;
    const bool ours = packet_->stream_index == index_;
    const bool cut = (packet_->flags & AV_PKT_FLAG_CORRUPT) != 0;
    rc = ours && !cut ? avcodec_send_packet(codec_.get(), packet_.get()) : 0;
    av_packet_unref(packet_.get());
    if (ours && cut) {
      // The file ends inside this sample: the sound ends before it.
      drained_ = true;
      avcodec_send_packet(codec_.get(), nullptr);
      continue;
    }
    if (rc < 0) return codecErr;
  }
}

OSErr SoundTrack::Convert(const AVFrame* f) {
  const int channels = f->ch_layout.nb_channels;
  if (channels <= 0 || channels > kMaxChannels || f->sample_rate <= 0 || f->nb_samples <= 0) return codecErr;
  // Rebuilt whenever the frame's rate, sample format or channel count differs from what the
  // resampler was made for.
  if (!swr_ || f->sample_rate != swrInRate_ || f->format != swrInFormat_ || channels != swrInChannels_) {
    swr_free(&swr_);
    AVChannelLayout in{}, out{};
    if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_default(&in, channels);
    else if (av_channel_layout_copy(&in, &f->ch_layout) < 0) return memFullErr;
    av_channel_layout_default(&out, channels_);
    int rc = swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_FLT, outRate_, &in,
                                 static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (rc < 0 || swr_init(swr_) < 0) {
      swr_free(&swr_);
      return codecErr;
    }
    swrInRate_ = f->sample_rate;
    swrInFormat_ = f->format;
    swrInChannels_ = channels;
  }

  // The first frame after a jump starts before the time asked for.
  int skip = 0;
  const int64_t startUs = StreamToMicros(FrameTime(f), stream_);
  if (skipUntilUs_ > startUs) {
    // For a start at 1,000,000 microseconds and a frame at 990,000 and 44,100 Hz, 441 samples are
    // skipped; a frame of 1024 keeps 583. A frame wholly before the start is dropped and the next
    // one is tested again.
    const int64_t samples = av_rescale(skipUntilUs_ - startUs, f->sample_rate, 1000000);
    if (samples >= f->nb_samples) return noErr;
    skip = static_cast<int>(samples);
  }
  // Ends the trimming, so later frames are used whole.
  skipUntilUs_ = INT64_MIN;

  const auto format = static_cast<AVSampleFormat>(f->format);
  const int bytes = av_get_bytes_per_sample(format);
  if (bytes <= 0) return codecErr;
  const uint8_t* in[kMaxChannels] = {};
  // Planar sound has one pointer per channel, each moved by the skipped samples; interleaved sound
  // has a single pointer, moved by the samples of all channels together.
  if (av_sample_fmt_is_planar(format)) {
    for (int c = 0; c < channels; ++c) in[c] = f->extended_data[c] + static_cast<size_t>(skip) * bytes;
  } else {
    in[0] = f->extended_data[0] + static_cast<size_t>(skip) * bytes * channels;
  }
  const int count = f->nb_samples - skip;
  const int room = swr_get_out_samples(swr_, count);
  if (room < 0) return codecErr;
  const size_t at = queue_.size();
  // Room is an upper bound, so the queue is grown to it and then cut to what was made. The output
  // pointer is taken after the resize, which may move the storage.
  queue_.resize(at + static_cast<size_t>(room) * channels_);
  auto* outPtr = reinterpret_cast<uint8_t*>(queue_.data() + at);
  const int made = swr_convert(swr_, &outPtr, room, in, count);
  if (made < 0) {
    queue_.resize(at);
    return codecErr;
  }
  queue_.resize(at + static_cast<size_t>(made) * channels_);
  return noErr;
}

// What the resampler still holds at the end of the track.
OSErr SoundTrack::Drain() {
  // Set before anything else so that Read stops refilling; the samples added below are still
  // handed out by that Read or later ones.
  ended_ = true;
  if (!swr_) return kEndOfStream;
  const int room = swr_get_out_samples(swr_, 0);
  if (room > 0) {
    const size_t at = queue_.size();
    queue_.resize(at + static_cast<size_t>(room) * channels_);
    auto* outPtr = reinterpret_cast<uint8_t*>(queue_.data() + at);
    const int made = swr_convert(swr_, &outPtr, room, nullptr, 0);
    queue_.resize(at + static_cast<size_t>(made > 0 ? made : 0) * channels_);
  }
  return kEndOfStream;
}
