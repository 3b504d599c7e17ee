// The alert sounds as 'snd ' resources made once, and the player that
// sounds them through SndPlay.
#include "platform/sound/channels/SystemSounds.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <system_error>
#include <thread>

#include "platform/memory/Memory.h"
#include "platform/sound/channels/SoundManager.h"

namespace {

constexpr UInt32 kRate = 44100;
constexpr double kPeak = 0.3;
constexpr double kAttackMs = 4;
// Beeps asked for while this many still sound are not heard: a burst of
// beeps cannot pile up threads and units.
constexpr int kMaxSounding = 4;

// A stretch of a sound: a tone gliding from one pitch to another, rising
// quickly and dying away.
struct Glide {
  double fromHz, toHz, ms;
};

struct SystemSound {
  const char* name;
  std::vector<Glide> parts;
};

// Never destroyed, as what is made from it: a sound's thread may still
// read them at exit.
const std::vector<SystemSound>& Table() {
  static const auto* table = new std::vector<SystemSound>{
      {"Simple Beep", {{880, 880, 160}}},
      {"Indigo", {{660, 660, 90}, {990, 990, 140}}},
      {"Quack", {{330, 220, 70}, {300, 200, 110}}},
      {"Sosumi", {{1320, 1320, 60}, {1320, 1320, 60}, {990, 990, 120}}},
      {"Wild Eep", {{500, 1800, 180}}},
      {"Droplet", {{1900, 800, 90}}},
  };
  return *table;
}

bool SameName(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    const auto lx = x >= 'A' && x <= 'Z' ? x + 32 : x, ly = y >= 'A' && y <= 'Z' ? y + 32 : y;
    if (lx != ly) return false;
  }
  return i == a.size() && !b[i];
}

void PutU16(std::vector<uint8_t>* b, UInt32 v) {
  b->push_back(static_cast<uint8_t>(v >> 8));
  b->push_back(static_cast<uint8_t>(v));
}

void PutU32(std::vector<uint8_t>* b, UInt32 v) {
  PutU16(b, v >> 16);
  PutU16(b, v & 0xFFFF);
}

// The 80-bit extended float of a whole positive number.
void PutExtended(std::vector<uint8_t>* b, UInt32 value) {
  int top = 31;
  while (!(value >> top)) --top;
  PutU16(b, static_cast<UInt32>(16383 + top));
  const UInt64 mantissa = UInt64{value} << (63 - top);
  PutU32(b, static_cast<UInt32>(mantissa >> 32));
  PutU32(b, static_cast<UInt32>(mantissa));
}

std::vector<SInt16> Samples(const std::vector<Glide>& parts) {
  std::vector<SInt16> out;
  double phase = 0;
  for (const Glide& g : parts) {
    const auto n = static_cast<size_t>(g.ms * kRate / 1000);
    const auto attack = static_cast<size_t>(kAttackMs * kRate / 1000);
    for (size_t i = 0; i < n; ++i) {
      const double at = static_cast<double>(i) / static_cast<double>(n);
      const double hz = g.fromHz + (g.toHz - g.fromHz) * at;
      phase += 2 * std::numbers::pi * hz / kRate;
      const double rise = i < attack ? static_cast<double>(i) / attack : 1.0;
      const double level = kPeak * rise * std::exp(-4.0 * at) * (1.0 - at);
      out.push_back(static_cast<SInt16>(std::lround(32767.0 * level * std::sin(phase))));
    }
  }
  return out;
}

// Format 1, one sampled-sound synthesizer, one buffer command pointing at
// an extended header of 16-bit mono samples.
std::vector<uint8_t> Resource(const std::vector<SInt16>& samples) {
  std::vector<uint8_t> b;
  PutU16(&b, 1);
  PutU16(&b, 1);
  PutU16(&b, sampledSynth);
  PutU32(&b, 0x80);  // mono
  PutU16(&b, 1);
  PutU16(&b, dataOffsetFlag | bufferCmd);
  PutU16(&b, 0);
  PutU32(&b, 20);  // the header follows the command
  PutU32(&b, 0);   // samples follow the header
  PutU32(&b, 1);   // channels
  PutU32(&b, kRate << 16);
  PutU32(&b, 0);  // no loop
  PutU32(&b, 0);
  b.push_back(extSH);
  b.push_back(60);  // base note
  PutU32(&b, static_cast<UInt32>(samples.size()));
  PutExtended(&b, kRate);
  for (int i = 0; i < 3; ++i) PutU32(&b, 0);  // markers, instruments, recording
  PutU16(&b, 16);
  PutU16(&b, 0);
  for (int i = 0; i < 3; ++i) PutU32(&b, 0);
  for (SInt16 s : samples) PutU16(&b, static_cast<UInt16>(s));
  return b;
}

// The resources, made once, in the order of the table.
const std::vector<std::vector<uint8_t>>& Resources() {
  static const auto* made = [] {
    auto* all = new std::vector<std::vector<uint8_t>>;
    for (const SystemSound& s : Table()) all->push_back(Resource(Samples(s.parts)));
    return all;
  }();
  return *made;
}

const std::vector<uint8_t>* Find(const std::string& name) {
  const std::vector<SystemSound>& table = Table();
  for (size_t i = 0; i < table.size(); ++i)
    if (SameName(name, table[i].name)) return &Resources()[i];
  return nullptr;
}

class Player final : public BeepPlayer {
 public:
  void Play(const BeepRecord& beep) override {
    const std::string name = beep.kind == BeepRecord::Kind::kSysBeep ? kSysBeepSoundName : beep.name;
    const std::vector<uint8_t>* bytes = Find(name);
    if (!bytes) return;  // no sound of that name: nothing is heard
    if (sounding_.fetch_add(1) >= kMaxSounding) {
      --sounding_;
      return;
    }
    try {
      std::thread([this, bytes, name] {
        SoundNow(*bytes, name);
        --sounding_;
      }).detach();
    } catch (const std::system_error& e) {
      --sounding_;
      std::fprintf(stderr, "system sound: \"%s\" not played, no thread (%s)\n", name.c_str(), e.what());
    }
  }

 private:
  static void SoundNow(const std::vector<uint8_t>& bytes, const std::string& name) {
    Handle h = nullptr;
    OSErr err = PtrToHand(bytes.data(), &h, static_cast<Size>(bytes.size()));
    if (err == noErr) err = SndPlay(nullptr, h, false);
    if (h) DisposeHandle(h);
    if (err != noErr) std::fprintf(stderr, "system sound: \"%s\" did not play (%d)\n", name.c_str(), err);
  }

  std::atomic<int> sounding_{0};
};

}  // namespace

std::vector<uint8_t> SystemSoundBytes(const std::string& name) {
  const std::vector<uint8_t>* bytes = Find(name);
  return bytes ? *bytes : std::vector<uint8_t>();
}

BeepPlayer* AudioBeepPlayer() {
  // Never destroyed: a sound's thread may outlive the statics.
  static Player* player = new Player;
  return player;
}
