// What the fuzz targets share: a small headless desktop on the virtual
// clock, a scratch folder of the process, fuzz input laid out as resource
// files and opened, and off-screen worlds to draw into.
//
// Each target's LLVMFuzzerTestOneInput builds everything it uses from the
// input and disposes of it before it returns, so that one input cannot
// change what the next one does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/resources/ResourceFormat.h"

namespace fuzz {

// Sets up the platform once (virtual clock, one small screen, windows,
// dialogs, an empty menu bar), then gives every input an empty event queue.
// Drawing costs grow with the screen, so it is kept small (160 x 120).
void UseDesktop(int16_t depth = 32);

// The process's own scratch folder, made on first use and removed at exit.
const std::string& ScratchDir();
// A path in it.
std::string ScratchPath(const std::string& name);
// Writes bytes as a file; false on any failure.
bool WriteFile(const std::string& path, const uint8_t* data, size_t size);

// One resource given by a target.
struct Resource {
  ResType type;
  SInt16 id;
  const uint8_t* data;
  size_t size;
};

// A resource file opened read-only at the top of the chain, closed (with
// every resource handle it still owns) when this goes.
class OpenedResources {
 public:
  // The file laid out from the resources given; not open when they do not
  // fit the format.
  explicit OpenedResources(const std::vector<Resource>& resources);
  // The input itself taken as a whole resource file.
  OpenedResources(const uint8_t* fileBytes, size_t size);
  ~OpenedResources();
  OpenedResources(const OpenedResources&) = delete;
  OpenedResources& operator=(const OpenedResources&) = delete;
  bool IsOpen() const { return ref_ > 0; }
  SInt16 Ref() const { return ref_; }
  // The IDs of the file's resources of one type, in map order.
  std::vector<SInt16> IDs(ResType type) const;

 private:
  void Open(const std::vector<uint8_t>& bytes);
  SInt16 ref_ = -1;
  std::string path_;
};

// A white off-screen world of some depth made current, and the port and
// device before it restored when this goes.
class Canvas {
 public:
  Canvas(int16_t width, int16_t height, int16_t depth);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  bool Ready() const { return world_ != nullptr; }
  GWorldPtr World() const { return world_; }
  const Rect& Bounds() const { return bounds_; }
  // Reads every pixel, so that a bad write into the world shows here.
  uint32_t Checksum() const;

 private:
  GWorldPtr world_ = nullptr;
  CGrafPtr savedPort_ = nullptr;
  GDHandle savedDevice_ = nullptr;
  Rect bounds_{};
};

// The input split into two parts: a big-endian 16-bit length, that many
// bytes (fewer when the input is shorter), then the rest.
struct TwoParts {
  std::vector<uint8_t> first, second;
};
TwoParts SplitInTwo(const uint8_t* data, size_t size);

}  // namespace fuzz
