// Internal to the resource service: the open files, their resources and
// the handles handed out, all guarded by one lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/resources/Resources.h"

namespace resources_detail {

struct ResFile;

struct Resource {
  ResFile* file = nullptr;
  ResType type = 0;
  SInt16 id = 0;
  bool hasName = false;
  std::string name;  // Mac Roman
  UInt8 attrs = 0;
  bool onDisk = false;       // the file's image holds its bytes
  uint32_t diskOffset = 0;   // into the image
  uint32_t diskLength = 0;
  Handle handle = nullptr;   // null until a lookup made one; empty when not loaded
};

struct ResFile {
  SInt16 refNum = 0;
  std::string path;  // resolved, so a replacement lands on the real file
  int fd = -1;
  bool writable = false;
  uint64_t device = 0, inode = 0;
  UInt16 mapAttrs = 0;
  std::vector<uint8_t> image;  // the file's bytes as last read or written
  std::vector<std::unique_ptr<Resource>> resources;  // map order
};

struct State {
  std::recursive_mutex mu;
  std::vector<std::unique_ptr<ResFile>> chain;  // oldest first
  SInt16 current = 0;
  bool resLoad = true;
  std::unordered_map<Handle, Resource*> byHandle;
  SInt16 nextRefNum = 0;
};

State& S();
using Guard = std::lock_guard<std::recursive_mutex>;

// Sets the calling thread's last resource error and answers it.
OSErr SetResErr(OSErr err);

ResFile* FindFile(SInt16 refNum);
// The files a search visits, newest first: the current file and the ones
// below it, or the current file alone.
std::vector<ResFile*> SearchOrder(bool currentOnly);
// The resource of a handle handed out, or null.
Resource* FindHandle(Handle h);

// Names compare ignoring case, not accents.
bool SameName(const std::string& a, ConstStr255Param b);

// Makes (or finds) the resource's handle and, when asked, loads it;
// null with ResError set when memory runs out.
Handle HandleFor(Resource* r, bool load);
// Fills an empty handle from the file's image.
OSErr Load(Resource* r);
// Forgets a resource's handle: disposes of it unless `keep`.
void DropHandle(Resource* r, bool keep);
// Whether the file's map or a resource changed since it was written.
bool FileChanged(const ResFile& f);
// Writes the file when it changed.
OSErr WriteFile(ResFile* f);

}  // namespace resources_detail
