// Sound files for the tests: AIFF and AIFC bytes built field by field, a
// temporary folder, and the independent tools (sox, ffmpeg) that make files
// of their own at test time.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace sound_fixtures {

class Bytes {
 public:
  Bytes& U8(uint8_t v) {
    b_.push_back(v);
    return *this;
  }
  Bytes& U16(uint16_t v) { return U8(static_cast<uint8_t>(v >> 8)).U8(static_cast<uint8_t>(v)); }
  Bytes& U32(uint32_t v) { return U16(static_cast<uint16_t>(v >> 16)).U16(static_cast<uint16_t>(v)); }
  Bytes& Raw(const std::vector<uint8_t>& v) {
    b_.insert(b_.end(), v.begin(), v.end());
    return *this;
  }
  // The 80-bit extended float of AIFF, for positive whole rates.
  Bytes& Extended(double value) {
    int exponent = 0;
    const double mantissa = std::frexp(value, &exponent);  // value = m * 2^e, 0.5 <= m < 1
    const auto bits = static_cast<uint64_t>(std::ldexp(mantissa, 64));
    U16(static_cast<uint16_t>(16383 + exponent - 1));
    return U32(static_cast<uint32_t>(bits >> 32)).U32(static_cast<uint32_t>(bits));
  }
  Bytes& Chunk(uint32_t id, const Bytes& body) {
    U32(id).U32(static_cast<uint32_t>(body.size())).Raw(body.b_);
    if (body.size() & 1) U8(0);
    return *this;
  }
  size_t size() const { return b_.size(); }
  const std::vector<uint8_t>& vec() const { return b_; }

 private:
  std::vector<uint8_t> b_;
};

struct AiffSpec {
  bool aifc = false;
  uint32_t compression = 'NONE';
  uint16_t channels = 1;
  uint16_t sampleSize = 16;
  double rate = 44100;
  uint32_t frames = 0;  // the common chunk's count (packets for 'ima4')
  std::vector<uint8_t> data;
  bool commentFirst = false;  // a COMT chunk before COMM, as sox writes
};

inline std::vector<uint8_t> MakeAiff(const AiffSpec& s) {
  Bytes form;
  form.U32(s.aifc ? 'AIFC' : 'AIFF');
  if (s.aifc) form.Chunk('FVER', Bytes().U32(0xA2805140));
  if (s.commentFirst) form.Chunk('COMT', Bytes().U16(1).U32(0).U16(0).U16(4).Raw({'t', 'e', 's', 't'}));
  Bytes comm;
  comm.U16(s.channels).U32(s.frames).U16(s.sampleSize).Extended(s.rate);
  if (s.aifc) comm.U32(s.compression).U8(0).U8(0);
  form.Chunk('COMM', comm);
  form.Chunk('SSND', Bytes().U32(0).U32(0).Raw(s.data));
  Bytes file;
  file.U32('FORM').U32(static_cast<uint32_t>(form.size())).Raw(form.vec());
  return file.vec();
}

// 16-bit big-endian samples.
inline std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  for (int16_t s : samples) {
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    out.push_back(static_cast<uint8_t>(s));
  }
  return out;
}

// A 16-bit AIFF whose sample i of channel c is `value(i, c)`.
template <typename F>
std::vector<uint8_t> Aiff16(uint16_t channels, uint32_t frames, double rate, F value) {
  std::vector<int16_t> samples;
  for (uint32_t i = 0; i < frames; ++i)
    for (uint16_t c = 0; c < channels; ++c) samples.push_back(value(i, c));
  AiffSpec s;
  s.channels = channels;
  s.frames = frames;
  s.rate = rate;
  s.data = Pcm16(samples);
  return MakeAiff(s);
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-sound-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string path = File(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  bool ok() const { return !path_.empty(); }

 private:
  std::string path_;
};

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a command line made of the test's own fixed words and paths; its
// standard output.
inline std::vector<uint8_t> RunOutput(const std::string& command) {
  std::vector<uint8_t> out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  uint8_t buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.insert(out.end(), buffer, buffer + n);
  pclose(pipe);
  return out;
}

}  // namespace sound_fixtures
