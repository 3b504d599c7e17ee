// FFmpeg readers of movie sources, shut in to the QuickTime demuxer and to
// the one source they were given.
#include "platform/movies/MovieDemux.h"

#include <algorithm>
#include <climits>

#include "platform/movies/Movies.h"

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace {

constexpr int kIoBufferSize = 32 * 1024;

// FFmpeg's allocations are capped so that a damaged file cannot ask for
// all memory; a frame of the largest size still fits.
constexpr size_t kMaxFFmpegAllocation = size_t{512} << 20;

void ConfigureFFmpegOnce() {
  static const bool done = [] {
    av_log_set_level(AV_LOG_QUIET);  // failures come back as errors
    av_max_alloc(kMaxFFmpegAllocation);
    return true;
  }();
  (void)done;
}

// While a movie is opened its sample tables are read and indexed, and a
// table's count is taken before its entries are read: what an open may
// allocate at once is bounded by the file's size, so that a few damaged
// bytes cannot claim hundreds of megabytes before the reader finds the
// table short. Tables and index take a few dozen bytes per sample, and a
// sample takes at least a byte of the file. Frames decoded later keep the
// whole cap. The movie service runs on one thread, so the limit of an open
// is the only one in force meanwhile.
constexpr size_t kMinOpenAllocation = size_t{64} << 20;
constexpr size_t kOpenAllocationPerFileByte = 32;

class OpenAllocationLimit {
 public:
  explicit OpenAllocationLimit(int64_t fileSize) {
    const auto bytes = static_cast<size_t>(std::max<int64_t>(fileSize, 0));
    const size_t limit = bytes > kMaxFFmpegAllocation / kOpenAllocationPerFileByte
                             ? kMaxFFmpegAllocation
                             : std::max(kMinOpenAllocation, bytes * kOpenAllocationPerFileByte);
    av_max_alloc(std::min(limit, kMaxFFmpegAllocation));
  }
  ~OpenAllocationLimit() { av_max_alloc(kMaxFFmpegAllocation); }
  OpenAllocationLimit(const OpenAllocationLimit&) = delete;
  OpenAllocationLimit& operator=(const OpenAllocationLimit&) = delete;
};

// A movie may name other files (data references) or a demuxer may try to
// open more: none of that is followed.
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
  return AVERROR(EPERM);
}

}  // namespace

int MovieDemux::Read(void* opaque, uint8_t* buf, int size) {
  auto* self = static_cast<MovieDemux*>(opaque);
  const int64_t n = self->source_->ReadAt(self->pos_, buf, size);
  if (n < 0) return AVERROR(EIO);
  if (n == 0) return AVERROR_EOF;
  self->pos_ += n;
  return static_cast<int>(n);
}

int64_t MovieDemux::Seek(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<MovieDemux*>(opaque);
  const int64_t size = self->source_->Size();
  int64_t to;
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: to = offset; break;
    case SEEK_CUR: to = self->pos_ + offset; break;
    case SEEK_END: to = size + offset; break;
    default: return AVERROR(EINVAL);
  }
  if (to < 0) return AVERROR(EINVAL);
  self->pos_ = to;
  return to;
}

OSErr MovieDemux::Open(std::shared_ptr<const MovieSource> source, std::unique_ptr<MovieDemux>* demux) {
  demux->reset();
  if (!source) return dataNotOpenForRead;
  ConfigureFFmpegOnce();
  std::unique_ptr<MovieDemux> d(new MovieDemux);
  d->source_ = std::move(source);
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
  if (!buffer) return memFullErr;
  d->io_ = avio_alloc_context(buffer, kIoBufferSize, 0, d.get(), &MovieDemux::Read, nullptr, &MovieDemux::Seek);
  if (!d->io_) {
    av_free(buffer);
    return memFullErr;
  }
  d->ctx_ = avformat_alloc_context();
  if (!d->ctx_) return memFullErr;
  d->ctx_->pb = d->io_;
  d->ctx_->flags |= AVFMT_FLAG_CUSTOM_IO;
  d->ctx_->io_open = RefuseOpen;
  d->ctx_->format_whitelist = av_strdup(kMovieDemuxers);
  d->ctx_->protocol_whitelist = av_strdup("file");
  if (!d->ctx_->format_whitelist || !d->ctx_->protocol_whitelist) return memFullErr;

  AVDictionary* options = nullptr;
  av_dict_set(&options, "enable_drefs", "0", 0);
  av_dict_set(&options, "use_absolute_path", "0", 0);
  const AVInputFormat* mov = av_find_input_format("mov");
  {
    OpenAllocationLimit limit(d->source_->Size());
    // On failure FFmpeg frees the context it was given.
    int rc = avformat_open_input(&d->ctx_, "", mov, &options);
    av_dict_free(&options);
    if (rc < 0) {
      d->ctx_ = nullptr;
      return noMovieFound;
    }
    if (avformat_find_stream_info(d->ctx_, nullptr) < 0) return noMovieFound;
  }
  *demux = std::move(d);
  return noErr;
}

MovieDemux::~MovieDemux() {
  if (ctx_) avformat_close_input(&ctx_);
  if (io_) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
}

CodecContextPtr OpenStreamDecoder(const AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  CodecContextPtr ctx(avcodec_alloc_context3(codec));
  if (!ctx) return nullptr;
  if (avcodec_parameters_to_context(ctx.get(), stream->codecpar) < 0) return nullptr;
  ctx->thread_count = 1;
  ctx->pkt_timebase = stream->time_base;
  ctx->max_pixels = int64_t{kMaxMovieFrameSide} * kMaxMovieFrameSide;
  if (avcodec_open2(ctx.get(), codec, nullptr) < 0) return nullptr;
  return ctx;
}

int64_t MicrosToStream(int64_t us, const AVStream* stream) {
  return av_rescale_q_rnd(us, AVRational{1, 1000000}, stream->time_base,
                          static_cast<AVRounding>(AV_ROUND_DOWN | AV_ROUND_PASS_MINMAX));
}

int64_t StreamToMicros(int64_t ts, const AVStream* stream) {
  return av_rescale_q_rnd(ts, stream->time_base, AVRational{1, 1000000},
                          static_cast<AVRounding>(AV_ROUND_DOWN | AV_ROUND_PASS_MINMAX));
}
