// The shared set-up of the fuzz targets (FuzzSupport.h).
#include "support/FuzzSupport.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/pixels/PixMap.h"
#include "platform/graphics/port/Port.h"
#include "platform/menus/MenuBar.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"

namespace fuzz {

// Keeps state that lasts for the process, the desktop and the scratch folder, and gives each input
// objects that undo their work when destroyed. Bytes for a resource file go through WriteFile into
// the scratch folder and are opened again by path. OpenedResources uses one fixed file name there,
// so only one should be alive at a time. Canvas objects must end in reverse order of their making,
// since each restores the port it found.
void UseDesktop(int16_t depth) {
  static int16_t madeAt = 0;
  // Windows and dialogs are set up again only when the depth differs from the last call's; the
  // event reset below runs on every call.
  if (madeAt != depth) {
    clock_test::UseVirtualClock();
    SetVirtualScreens({VirtualScreen{Rect{0, 0, 120, 160}, depth}});
    InitWindows();
    InitDialogs(nullptr);
    madeAt = depth;
  }
  ClearMenuBar();
  ResetEventState();
}

namespace {

void RemoveScratch() {
  std::error_code ec;
  std::filesystem::remove_all(ScratchDir(), ec);
}

}  // namespace

const std::string& ScratchDir() {
  // Never destroyed: the exit handler that removes the folder needs it.
  static const std::string& dir = *new std::string([] {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mentova-fuzz-XXXXXX";
    // mkdtemp replaces the six X's in place, so pattern then holds the real folder path.
    if (!mkdtemp(pattern.data())) {
      perror("mkdtemp");
      abort();
    }
    atexit(RemoveScratch);
    return pattern;
  }());
  return dir;
}

std::string ScratchPath(const std::string& name) { return ScratchDir() + "/" + name; }

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = (size == 0 || fwrite(data, 1, size, f) == size);
  // fclose comes first in the test so that the file is closed even after a short write, and a
  // failure to flush counts too.
  return fclose(f) == 0 && ok;
}

OpenedResources::OpenedResources(const std::vector<Resource>& resources) {
  std::vector<ResourceToWrite> list;
  for (const Resource& r : resources) {
    ResourceToWrite w;
    w.type = r.type;
    w.id = r.id;
    w.data = r.data;
    w.size = r.size;
    list.push_back(w);
  }
  std::vector<uint8_t> bytes;
  if (BuildResourceFile(list, 0, &bytes) == noErr) Open(bytes);
}

OpenedResources::OpenedResources(const uint8_t* fileBytes, size_t size) {
  Open(std::vector<uint8_t>(fileBytes, fileBytes + size));
}

void OpenedResources::Open(const std::vector<uint8_t>& bytes) {
  path_ = ScratchPath("input.rsrc");
  // path_ is already set here, so the destructor removes even a partly written file; ref_ stays -1
  // and IsOpen is false.
  if (!WriteFile(path_, bytes.data(), bytes.size())) return;
  ref_ = OpenResFilePath(path_.c_str(), fsRdPerm);
}

OpenedResources::~OpenedResources() {
  if (ref_ > 0) CloseResFile(ref_);
  if (!path_.empty()) unlink(path_.c_str());
}

std::vector<SInt16> OpenedResources::IDs(ResType type) const {
  std::vector<SInt16> ids;
  if (ref_ <= 0) return ids;
  const SInt16 saved = CurResFile();
  UseResFile(ref_);
  const bool load = GetResLoad();
  // With loading off, the handles below serve only to ask for IDs and no resource data is read.
  // The old setting and current file are put back at the end.
  SetResLoad(false);
  const SInt16 count = Count1Resources(type);
  for (SInt16 i = 1; i <= count; ++i) {
    Handle h = Get1IndResource(type, i);
    if (!h) continue;
    SInt16 id = 0;
    GetResInfo(h, &id, nullptr, nullptr);
    ids.push_back(id);
  }
  SetResLoad(load);
  UseResFile(saved);
  return ids;
}

Canvas::Canvas(int16_t width, int16_t height, int16_t depth) {
  InitGraf(&qd.thePort);
  GetGWorld(&savedPort_, &savedDevice_);
  bounds_ = Rect{0, 0, height, width};
  NewGWorld(&world_, depth, &bounds_, nullptr, nullptr, 0);
  if (world_) {
    SetGWorld(world_, nullptr);
    EraseRect(&bounds_);
  }
}

Canvas::~Canvas() {
  // The saved port goes back first, so the world is not current while it is disposed of.
  SetGWorld(savedPort_, savedDevice_);
  if (world_) DisposeGWorld(world_);
}

uint32_t Canvas::Checksum() const {
  if (!world_) return 0;
  PixMapHandle pm = GetGWorldPixMap(world_);
  const int32_t rowBytes = GetPixRowBytes(pm);
  const int32_t rows = (**pm).bounds.bottom - (**pm).bounds.top;
  const auto* p = reinterpret_cast<const uint8_t*>((**pm).baseAddr);
  uint32_t sum = 0;
  for (int32_t i = 0; i < rowBytes * rows; ++i) sum = sum * 31 + p[i];
  return sum;
}

TwoParts SplitInTwo(const uint8_t* data, size_t size) {
  TwoParts parts;
  if (size < 2) return parts;
  size_t n = (size_t{data[0]} << 8) | data[1];
  data += 2;
  size -= 2;
  // A length beyond the input is cut: 00 05 61 62 gives n = 5, then 2, so first holds both bytes
  // and second is empty.
  if (n > size) n = size;
  parts.first.assign(data, data + n);
  parts.second.assign(data + n, data + size);
  return parts;
}

}  // namespace fuzz
