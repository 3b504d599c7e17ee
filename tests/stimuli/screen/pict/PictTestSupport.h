// Shared set-up of the picture type's tests: an open experiment window, a
// temporary volume that is the default folder (so bare names are files
// there), the type's lists, events allocated from fake attribute sources,
// and pictures written at test time by ImageMagick's convert from sources
// the test draws, or by hand.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundations/memory/MemoryLayer.h"
#include "foundations/system/ExpRandom.h"
#include "platform/files/FileSpec.h"
#include "platform/graphics/pixels/PixMap.h"
#include "platform/time/Clock.h"
#include "runtime/timer/Timer.h"
#include "shell/startup/DefaultPaths.h"
#include "stimuli/screen/device/ScreenODEV.h"
#include "stimuli/screen/picture/PictStim.h"
#include "stimuli/screen/ScreenTestSupport.h"
#include "stimuli/screen/drawing/TimedCopy.h"

// Pixels of a source image, 0x00RRGGBB, row by row.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> px;
  uint32_t At(int h, int v) const { return px[static_cast<size_t>(v * width + h)]; }
};

class PictTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    clock_test::UseVirtualClock();
    screen_test::ResetScreenODEV();
    screen_test::ForgetTimedStamps();
    char pattern[] = "/tmp/mentova-pictstim-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(MountVolume("PictTest", dir_, &vol_), noErr);
    savedVol_ = defaultVRefNum;
    savedDir_ = defaultProjectDir;
    defaultVRefNum = vol_;
    defaultProjectDir = fsRtDirID;
    if (!globalRandom) {
      globalRandom = ExpNewRandom(45);
      ownRandom_ = true;
    }
    FakeSource none;
    Open(none);
    Send('Oini');
    pict_test::ResetPictureReads();
  }
  void TearDown() override {
    Send('Ofre');
    defaultVRefNum = savedVol_;
    defaultProjectDir = savedDir_;
    UnmountVolume(vol_);
    std::filesystem::remove_all(dir_);
    screen_test::ResetScreenODEV();
    clock_test::UseRealClock();
    if (ownRandom_) {
      Free(reinterpret_cast<Ptr>(globalRandom));
      globalRandom = nullptr;
    }
    ScreenTest::TearDown();
  }

  static SInt16 Send(SInt32 msg, ODEVparams* p = nullptr) {
    ODEVparams none{};
    return ScreenODEVmain(msg, 0, p ? p : &none, 'PICT');
  }

  // The attribute "Port" from "left width top height border", placed by
  // its top left corner.
  static void SetPort(FakeSource& s, const std::string& text) {
    std::vector<std::string> values;
    for (size_t at = 0; at < text.size();) {
      const size_t end = std::min(text.find(' ', at), text.size());
      values.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    s.Set("Port", values, {{"AlignmentPoint", "left top"}});
  }
  SInt16 PortFrom(const std::string& text) {
    FakeSource s;
    SetPort(s, text);
    return Port(s);
  }

  // 'Oall' for an event showing `values` with the attributes of `attrs`;
  // the reference number, or -1 when refused.
  SInt32 Alloc(std::vector<std::string> values, FakeSource attrs = {}) {
    ZYMList list = InitZYMList(0, Cstring, 5);
    for (const std::string& v : values) AddToZYMList(list, v.c_str(), 0);
    ODEVparams p{};
    p.alloc.values = reinterpret_cast<Ptr>(list);
    p.alloc.attribs = attrs.AsSource();
    p.alloc.count = static_cast<SInt16>(values.size());
    p.alloc.refNum = -1;
    SInt32 ref = -1;
    if (Completes([&] { ref = Send('Oall', &p) ? p.alloc.refNum : -1; }) == false) ref = -1;
    KillList(list);
    return ref;
  }
  SInt32 Alloc(const std::string& name, FakeSource attrs = {}) {
    return Alloc(std::vector<std::string>{name}, std::move(attrs));
  }

  // 'Olod'; false when a cancel unwound it.
  bool Load(SInt32 ref) {
    return Completes([&] {
      SInt32 dur = 0;
      ODEVparams p{};
      p.load.refNum = ref;
      p.load.dur = &dur;
      Send('Olod', &p);
    });
  }
  void Unload(SInt32 ref) {
    ODEVparams p{};
    p.unload.refNum = ref;
    Send('Ould', &p);
  }

  // The type's play and clear, as the manager calls them.
  static CodeFuncPair* Table() {
    CodeFuncPair* table = nullptr;
    ScreenODEVmain('FUNC', 0, &table, 'PICT');
    return table;
  }
  SInt32 Play(SInt32 ref) {
    SInt32 onset = -1;
    OPlayParams play{ref, &onset, 100, nullptr};
    Completes([&] { reinterpret_cast<ODEVPlayProc>(Table()[0].Func)(&play); });
    return onset;
  }
  SInt32 Clear(SInt32 ref) {
    SInt32 time = -1;
    OClearParams clear{ref, &time};
    reinterpret_cast<ODEVClearProc>(Table()[1].Func)(&clear);
    return time;
  }

  const PICTandAttribsPair& Pair(SInt32 ref) { return *PICTPair(ref); }
  const PICTAttributes& Set(SInt32 ref) { return *PICTSet(PICTPair(ref)); }

  // The window's pixel at an experiment point (one screen).
  static uint32_t WindowPixel(int h, int v) {
    return WindowImage().At(h + ExperimentWindow.origin.h, v + ExperimentWindow.origin.v);
  }
  static ScreenImage WindowImage() { return ReadDeviceImage(GetMainDevice()); }

  // A pixel of a 32-bit world at a point of its bounds, 0x00RRGGBB.
  static uint32_t WorldPixel(GWorldPtr world, int h, int v) {
    PixMapHandle pm = GetGWorldPixMap(world);
    const Rect b = (**pm).bounds;
    const auto* row = reinterpret_cast<const uint8_t*>(GetPixBaseAddr(pm)) +
                      static_cast<size_t>(v - b.top) * static_cast<size_t>(GetPixRowBytes(pm));
    const uint8_t* p = row + static_cast<size_t>(h - b.left) * 4;
    return (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  }
  // A byte of a world of 8 bits or fewer.
  static uint8_t WorldByte(GWorldPtr world, int byteInRow, int row) {
    PixMapHandle pm = GetGWorldPixMap(world);
    return reinterpret_cast<const uint8_t*>(
        GetPixBaseAddr(pm))[static_cast<size_t>(row) * static_cast<size_t>(GetPixRowBytes(pm)) +
                            static_cast<size_t>(byteInRow)];
  }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string ReadBack(const std::string& name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Writes `image` as a PNG and has ImageMagick turn it into the picture
  // file `name` (512-byte header, version 2).
  void MagickPict(const Image& image, const std::string& name) {
    const std::string ppm = dir_ + "/" + name + ".ppm", png = dir_ + "/" + name + ".png";
    {
      std::ofstream out(ppm, std::ios::binary);
      out << "P6 " << image.width << " " << image.height << " 255\n";
      for (uint32_t c : image.px) out << char((c >> 16) & 0xFF) << char((c >> 8) & 0xFF) << char(c & 0xFF);
    }
    const std::string cmd1 = "convert '" + ppm + "' '" + png + "' 2>/dev/null";
    const std::string cmd2 = "convert '" + png + "' '" + dir_ + "/" + name + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd1.c_str()), 0) << "ImageMagick's convert is needed (Debian's imagemagick)";
    ASSERT_EQ(std::system(cmd2.c_str()), 0) << "ImageMagick's convert is needed (Debian's imagemagick)";
    const std::string pict = ReadBack(name);
    ASSERT_GT(pict.size(), 522u);
    ASSERT_EQ(pict.substr(522, 2), std::string("\x00\x11", 2)) << "a version 2 picture";
  }

  // 17 x 5, two colours: ImageMagick writes a PackBitsRect with a table.
  static Image TwoColours() {
    Image im{17, 5, {}};
    for (int v = 0; v < 5; ++v)
      for (int h = 0; h < 17; ++h) im.px.push_back((h + v) % 3 == 0 ? 0xFF0000u : 0x0000FFu);
    return im;
  }
  // 20 x 20, a colour a pixel: a DirectBitsRect, packing 4.
  static Image ManyColours() {
    Image im{20, 20, {}};
    for (int v = 0; v < 20; ++v)
      for (int h = 0; h < 20; ++h)
        im.px.push_back((uint32_t(h * 12) << 16) | (uint32_t(v * 12) << 8) | uint32_t((h * 7 + v * 5) % 256));
    return im;
  }
  static Image Solid(int w, int h, uint32_t c) { return Image{w, h, std::vector<uint32_t>(size_t(w * h), c)}; }

  // A version 1 picture of a 10 x 20 frame that paints nothing.
  static std::string TinyPicture() {
    return std::string("\x00\x0D\x00\x00\x00\x00\x00\x0A\x00\x14\x11\x01\xFF", 13);
  }

  static int OpenDescriptors() {
    int n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
  }

  std::string dir_;
  bool ownRandom_ = false;
  SInt16 vol_ = 0;
  SInt16 savedVol_ = 0;
  SInt32 savedDir_ = 0;
};
