// The video of a movie: the frame due at a movie time, found by decoding
// forward from where the decoder stands or from the key frame before it,
// and that frame converted to 32-bit xRGB at any size. Internal to the
// movie service.
#pragma once

#include <memory>

#include "platform/movies/MovieDemux.h"

struct SwsContext;

class VideoTrack {
 public:
  // noMovieFound without a video stream, badImageDescription when it
  // cannot be decoded or its frames are out of bounds.
  static OSErr Open(std::shared_ptr<const MovieSource> source, std::unique_ptr<VideoTrack>* track);
  ~VideoTrack();
  VideoTrack(const VideoTrack&) = delete;
  VideoTrack& operator=(const VideoTrack&) = delete;

  // The natural size of a frame on screen.
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The movie's duration (all tracks).
  int64_t DurationMicros() const { return durationUs_; }

  // Makes the frame due at movie time `us` current: the last one that
  // starts at or before it (the first frame before the first one starts).
  // On damage the last good frame stays and the error is answered; the
  // same frame is not tried again.
  OSErr ShowFrameAt(int64_t us);
  bool HasFrame() const { return hasShown_; }
  // Changes whenever another frame becomes current.
  uint64_t FrameSerial() const { return serial_; }
  // Writes the current frame into `dst` (`rowBytes` apart) as big-endian
  // xRGB, scaled to width x height.
  OSErr Render(uint8_t* dst, int32_t rowBytes, int width, int height);

 private:
  VideoTrack() = default;
  OSErr SeekBefore(int64_t ts);
  OSErr DecodeUpTo(int64_t ts);
  // The next frame in `pending_`; 1 at the end of the stream.
  OSErr DecodeNext();

  std::unique_ptr<MovieDemux> demux_;
  AVStream* stream_ = nullptr;
  int index_ = -1;
  CodecContextPtr codec_;
  PacketPtr packet_;
  FramePtr shown_, pending_;
  int64_t shownPts_ = 0, pendingPts_ = 0;
  bool hasShown_ = false, hasPending_ = false;
  bool seeked_ = false;   // the next frame decoded is shown, whatever its time
  bool drained_ = false;  // the demuxer ran out and the decoder was told
  bool atEnd_ = false;
  int64_t lastSampleTs_ = 0;  // the last frame's time by the file's index
  int64_t failedDue_ = -1;    // index entry of the frame that failed, and why
  OSErr failedErr_ = noErr;
  uint64_t serial_ = 0;
  int width_ = 0, height_ = 0;
  int64_t durationUs_ = 0;
  SwsContext* sws_ = nullptr;
};
