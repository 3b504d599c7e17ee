// Helpers for the picture tests: fixture bytes, pictures in handles of
// their exact size (so a read past the end shows under the sanitizers),
// and a white 32-bit drawing world whose pixels read back as RGB.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/pictures/Picture.h"
#include "platform/memory/Memory.h"

inline std::vector<uint8_t> FixtureBytes(const std::string& name) {
  std::ifstream in(std::string(MENTOVA_TEST_FIXTURES) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Picture data of a fixture; files made by the tools carry the 512-byte
// file header, the hand-made ones hold the data alone.
inline std::vector<uint8_t> FixturePicture(const std::string& name, bool fileHeader) {
  std::vector<uint8_t> b = FixtureBytes(name);
  if (fileHeader && b.size() > kPictFileHeaderSize)
    b.erase(b.begin(), b.begin() + kPictFileHeaderSize);
  return b;
}

struct ScopedPicture {
  PicHandle pic = nullptr;
  explicit ScopedPicture(const std::vector<uint8_t>& data) {
    Handle h = nullptr;
    if (PtrToHand(data.data(), &h, static_cast<Size>(data.size())) == noErr)
      pic = reinterpret_cast<PicHandle>(h);
  }
  ~ScopedPicture() { KillPicture(pic); }
  ScopedPicture(const ScopedPicture&) = delete;
  ScopedPicture& operator=(const ScopedPicture&) = delete;
};

// A white off-screen world, current for the helper's life.
struct Canvas {
  GWorldPtr world = nullptr;
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  Rect bounds{};
  Canvas(int16_t width, int16_t height, int16_t depth = 32) {
    InitGraf(&qd.thePort);
    GetGWorld(&savedPort, &savedDevice);
    bounds = Rect{0, 0, height, width};
    NewGWorld(&world, depth, &bounds, nullptr, nullptr, 0);
    if (world) {
      SetGWorld(world, nullptr);
      EraseRect(&bounds);
    }
  }
  ~Canvas() {
    SetGWorld(savedPort, savedDevice);
    if (world) DisposeGWorld(world);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  RGBColor At(int h, int v) const {
    return GetPixelRGB(GetGWorldPixMap(world), static_cast<int16_t>(h), static_cast<int16_t>(v));
  }
  // Rows joined by '\n': '#' black, '.' white, '?' any other colour.
  std::string Mask() const {
    std::string out;
    for (int v = bounds.top; v < bounds.bottom; ++v) {
      if (v > bounds.top) out += '\n';
      for (int h = bounds.left; h < bounds.right; ++h) {
        RGBColor c = At(h, v);
        out += c == RGBColor{0, 0, 0} ? '#' : c == RGBColor{0xFFFF, 0xFFFF, 0xFFFF} ? '.' : '?';
      }
    }
    return out;
  }
};

// The pixels of a plain (P3) PPM file, the source the v2 fixtures were made from.
struct Ppm {
  int width = 0, height = 0;
  std::vector<RGBColor> pixels;
  explicit Ppm(const std::string& name) {
    std::ifstream in(std::string(MENTOVA_TEST_FIXTURES) + "/" + name);
    std::string magic;
    int maxval = 0;
    in >> magic >> width >> height >> maxval;
    for (int k = 0; k < width * height; ++k) {
      int r = 0, g = 0, b = 0;
      in >> r >> g >> b;
      auto scale = [maxval](int c) { return static_cast<uint16_t>(c * 0xFFFF / maxval); };
      pixels.push_back(RGBColor{scale(r), scale(g), scale(b)});
    }
  }
  RGBColor At(int h, int v) const { return pixels[static_cast<size_t>(v * width + h)]; }
};

// Writes version 2 picture data opcode by opcode, big-endian, each opcode
// at an even offset as the format asks.
struct PictBuilder {
  std::vector<uint8_t> b;
  explicit PictBuilder(Rect frame, int version = 2) {
    W(0);
    R(frame);
    if (version == 1) {
      B(0x11);
      B(0x01);
      return;
    }
    W(0x0011);
    W(0x02FF);
    W(0x0C00);
    W(-1);
    for (int k = 0; k < 22; ++k) B(0);
  }
  PictBuilder& B(int v) {
    b.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  PictBuilder& W(int v) { return B(v >> 8).B(v); }
  PictBuilder& L(uint32_t v) { return W(static_cast<int>(v >> 16)).W(static_cast<int>(v & 0xFFFF)); }
  PictBuilder& R(Rect r) { return W(r.top).W(r.left).W(r.bottom).W(r.right); }
  PictBuilder& P(int v, int h) { return W(v).W(h); }
  PictBuilder& Bytes(std::initializer_list<int> bytes) {
    for (int x : bytes) B(x);
    return *this;
  }
  PictBuilder& Op(int op) {
    if (b.size() & 1) B(0);
    return W(op);
  }
  // A rectangular region record.
  PictBuilder& RectRgnRecord(Rect r) { return W(10).R(r); }
  std::vector<uint8_t> Finish() {
    Op(0x00FF);
    b[0] = static_cast<uint8_t>(b.size() >> 8);
    b[1] = static_cast<uint8_t>(b.size());
    return b;
  }
};
