// Decoding the frame due. Frames are chosen by their presentation time;
// the file's index only says where the key frames are, so that a jump
// ahead or back starts at the right one.
#include "platform/movies/VideoTrack.h"

#include <cmath>

extern "C" {
#include <libswscale/swscale.h>
}

#include "platform/movies/Movies.h"

namespace {

// Finds, decodes and scales the picture for a given movie time. Two frames are kept: the shown
// one, and a pending one decoded ahead to tell when the shown one ends. ShowFrameAt decides
// between keeping the frame, decoding onwards and seeking first; DecodeUpTo then promotes pending
// frames until the next lies past the time, fetching them through DecodeNext. Render reads the
// shown frame, so a ShowFrameAt must have produced one before it.
constexpr OSErr kEndOfStream = 1;

int64_t FrameTime(const AVFrame* f) {
  if (f->best_effort_timestamp != AV_NOPTS_VALUE) return f->best_effort_timestamp;
  return f->pts != AV_NOPTS_VALUE ? f->pts : 0;
}

}  // namespace

OSErr VideoTrack::Open(std::shared_ptr<const MovieSource> source, std::unique_ptr<VideoTrack>* track) {
  track->reset();
  std::unique_ptr<VideoTrack> t(new VideoTrack);
  if (OSErr err = MovieDemux::Open(std::move(source), &t->demux_); err != noErr) return err;
  AVFormatContext* ctx = t->demux_->Context();
  t->index_ = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (t->index_ < 0) return noMovieFound;
  t->stream_ = ctx->streams[t->index_];
  // An attached picture is cover art stored as a video stream, not a film.
  if (t->stream_->disposition & AV_DISPOSITION_ATTACHED_PIC) return noMovieFound;
  if (t->stream_->time_base.num <= 0 || t->stream_->time_base.den <= 0) return noMovieFound;
  for (unsigned k = 0; k < ctx->nb_streams; ++k)
    if (static_cast<int>(k) != t->index_) ctx->streams[k]->discard = AVDISCARD_ALL;

  const AVCodecParameters* par = t->stream_->codecpar;
  if (par->width <= 0 || par->height <= 0 || par->width > kMaxMovieFrameSide ||
      par->height > kMaxMovieFrameSide)
    return badImageDescription;
  t->codec_ = OpenStreamDecoder(t->stream_);
  if (!t->codec_) return badImageDescription;
  t->packet_.reset(av_packet_alloc());
  t->shown_.reset(av_frame_alloc());
  t->pending_.reset(av_frame_alloc());
  if (!t->packet_ || !t->shown_ || !t->pending_) return memFullErr;

  // The box follows the pixel shape, as the track's own size does.
  double width = par->width;
  const AVRational sar = par->sample_aspect_ratio;
  // Stored pixels need not be square: 720 across with an aspect of 8:9 gives a width of 640. The
  // height is left alone.
  if (sar.num > 0 && sar.den > 0 && sar.num != sar.den) width = width * sar.num / sar.den;
  t->width_ = static_cast<int>(std::lround(width));
  t->height_ = par->height;
  if (t->width_ < 1 || t->width_ > kMaxMovieFrameSide) return badImageDescription;

  // The container's duration is already in microseconds; the stream's is in its own time base and
  // has to be converted.
  if (ctx->duration > 0) t->durationUs_ = ctx->duration;
  else if (t->stream_->duration > 0) t->durationUs_ = StreamToMicros(t->stream_->duration, t->stream_);
  const int entries = avformat_index_get_entries_count(t->stream_);
  // Remembered so that DecodeUpTo can tell a normal end from a file that stops before its last
  // indexed sample.
  if (entries > 0) t->lastSampleTs_ = avformat_index_get_entry(t->stream_, entries - 1)->timestamp;
  *track = std::move(t);
  return noErr;
}

VideoTrack::~VideoTrack() { sws_freeContext(sws_); }

OSErr VideoTrack::ShowFrameAt(int64_t us) {
  const int64_t ts = MicrosToStream(us, stream_);
  // Decoding runs forwards, so the shown frame is a usable starting point only if it is not later
  // than the time asked for.
  const bool ahead = hasShown_ && shownPts_ <= ts;
  // The time falls between the shown and the pending frame, so the picture is already right.
  if (ahead && hasPending_ && pendingPts_ > ts) return noErr;
  if (ahead && atEnd_) return failedErr_;
  const int due = av_index_search_timestamp(stream_, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
  // A sample that failed is not tried again on every task; the stored error is returned until the
  // time reaches another index entry.
  if (failedErr_ != noErr && due == failedDue_) return failedErr_;

  bool seek = !ahead;
  if (ahead) {
    // A key frame past what the decoder holds: start there rather than
    // decode every frame in between.
    const int key = av_index_search_timestamp(stream_, ts, AVSEEK_FLAG_BACKWARD);
    if (key >= 0) {
      const int64_t keyTs = avformat_index_get_entry(stream_, key)->timestamp;
      // With a pending frame at 100 and a target of 500, a key frame at 480 is worth a jump, while
      // one at 60 would only repeat frames already decoded.
      seek = keyTs > (hasPending_ ? pendingPts_ : shownPts_);
    }
  }
  OSErr err = seek ? SeekBefore(ts) : OSErr{noErr};
  if (err == noErr) err = DecodeUpTo(ts);
  failedDue_ = err == noErr ? -1 : due;
  failedErr_ = err;
  return err;
}

OSErr VideoTrack::SeekBefore(int64_t ts) {
  AVFormatContext* ctx = demux_->Context();
  if (av_seek_frame(ctx, index_, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
      av_seek_frame(ctx, index_, INT64_MIN + 1, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
    return codecErr;
  avcodec_flush_buffers(codec_.get());
  // The pending frame belongs to the old position and is dropped. The shown frame stays, so there
  // is still a picture to draw if decoding fails after the jump.
  hasPending_ = false;
  drained_ = false;
  atEnd_ = false;
  seeked_ = true;
  return noErr;
}

OSErr VideoTrack::DecodeUpTo(int64_t ts) {
  for (;;) {
    if (hasPending_) {
      // After a seek the first frame is taken even when it is later than the time asked for, since
      // the shown frame is from the old position. For a target of 90 and a first frame at 100, the
      // one at 100 is shown.
      if (pendingPts_ > ts && !seeked_) return noErr;
      // Swapping hands the old picture's AVFrame to pending_, where DecodeNext releases its data
      // and reuses it.
      std::swap(shown_, pending_);
      shownPts_ = pendingPts_;
      hasShown_ = true;
      hasPending_ = false;
      seeked_ = false;
      // Counts every frame passed through, including those skipped on the way; the caller compares
      // it for change.
      ++serial_;
      continue;
    }
    const OSErr err = DecodeNext();
    if (err == kEndOfStream) {
      atEnd_ = true;
      // Frames the index promised but the file does not hold.
      return hasShown_ && shownPts_ >= lastSampleTs_ ? OSErr{noErr} : OSErr{endOfDataReached};
    }
    if (err != noErr) return err;
  }
}

OSErr VideoTrack::DecodeNext() {
  AVFormatContext* ctx = demux_->Context();
  av_frame_unref(pending_.get());
  for (;;) {
    // The decoder is emptied before it is fed, because one packet may yield several frames or none
    // yet.
    int rc = avcodec_receive_frame(codec_.get(), pending_.get());
    if (rc == 0) {
      pendingPts_ = FrameTime(pending_.get());
      hasPending_ = true;
      return noErr;
    }
    if (rc == AVERROR_EOF) return kEndOfStream;
    if (rc != AVERROR(EAGAIN)) return codecErr;
    if (drained_) return kEndOfStream;
    rc = av_read_frame(ctx, packet_.get());
    if (rc == AVERROR_EOF) {
      // The null packet makes the decoder give up the frames it still holds for reordering; the
      // loop goes on to collect them.
      drained_ = true;
      avcodec_send_packet(codec_.get(), nullptr);
      continue;
    }
    if (rc < 0) return endOfDataReached;
    const bool ours = packet_->stream_index == index_;
    // A sample cut short by the end of the file is not decoded into a
    // half-drawn frame.
    const bool cut = (packet_->flags & AV_PKT_FLAG_CORRUPT) != 0;
    rc = ours && !cut ? avcodec_send_packet(codec_.get(), packet_.get()) : 0;
    // Released before the checks, so no way out of the loop leaves the packet's data held.
    av_packet_unref(packet_.get());
    if (ours && cut) return endOfDataReached;
    if (rc < 0) return codecErr;
  }
}

OSErr VideoTrack::Render(uint8_t* dst, int32_t rowBytes, int width, int height) {
  if (!hasShown_ || !dst || width <= 0 || height <= 0) return paramErr;
  const AVFrame* f = shown_.get();
  const auto format = static_cast<AVPixelFormat>(f->format);
  if (f->width <= 0 || f->height <= 0 || !sws_isSupportedInput(format)) return codecErr;
  // The scaler is reused while sizes and format stay the same. Output takes four bytes a pixel
  // with the first unused, so a row 640 wide needs rowBytes of at least 2560.
  sws_ = sws_getCachedContext(sws_, f->width, f->height, format, width, height, AV_PIX_FMT_0RGB,
                              SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!sws_) return codecErr;
  uint8_t* planes[4] = {dst, nullptr, nullptr, nullptr};
  const int strides[4] = {rowBytes, 0, 0, 0};
  // Fewer rows than asked for would leave part of `dst` unwritten, so that counts as a failure.
  if (sws_scale(sws_, f->data, f->linesize, 0, f->height, planes, strides) != height) return codecErr;
  return noErr;
}
