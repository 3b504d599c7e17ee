// One FFmpeg reader of a movie source: a format context on custom I/O at
// a position of its own, restricted to the QuickTime demuxer, with every
// attempt to open another file or protocol refused. Internal to the movie
// service.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/base/Types.h"
#include "platform/movies/MovieSource.h"

// The demuxers a movie may be read with: the QuickTime family only.
constexpr const char* kMovieDemuxers = "mov,mp4,m4a,3gp,3g2,mj2";

class MovieDemux {
 public:
  // Opens and probes the source; noMovieFound when it is no movie.
  static OSErr Open(std::shared_ptr<const MovieSource> source, std::unique_ptr<MovieDemux>* demux);
  ~MovieDemux();
  MovieDemux(const MovieDemux&) = delete;
  MovieDemux& operator=(const MovieDemux&) = delete;

  AVFormatContext* Context() const { return ctx_; }

 private:
  MovieDemux() = default;
  static int Read(void* opaque, uint8_t* buf, int size);
  static int64_t Seek(void* opaque, int64_t offset, int whence);

  std::shared_ptr<const MovieSource> source_;
  int64_t pos_ = 0;
  AVIOContext* io_ = nullptr;
  AVFormatContext* ctx_ = nullptr;
};

// A decoder for a stream: single-threaded, so results are the same on
// every machine; null when there is none or it will not open.
struct CodecContextFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
CodecContextPtr OpenStreamDecoder(const AVStream* stream);

// The largest frame a movie may have, so a damaged size cannot make the
// decoder take all memory.
constexpr int kMaxMovieFrameSide = 8192;

struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

// Microseconds to a stream's time base and back.
int64_t MicrosToStream(int64_t us, const AVStream* stream);
int64_t StreamToMicros(int64_t ts, const AVStream* stream);
