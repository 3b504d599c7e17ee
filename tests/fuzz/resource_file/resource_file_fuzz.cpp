// Resource files: the map reader on any bytes, and a file that reads is
// walked through the resource service, written back and read again.
//
// Beyond what the sanitizers catch, a map that reads must describe only
// bytes of the file, survive being laid out anew, and keep every resource
// whole through the service's own write.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "platform/memory/Memory.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"
#include "support/FuzzSupport.h"

namespace {

struct Seen {
  ResType type;
  SInt16 id;
  bool hasName;
  std::string name;
  UInt8 attrs;
  std::vector<uint8_t> data;
  auto Key() const { return std::tie(type, id, hasName, name, attrs, data); }
  bool operator<(const Seen& o) const { return Key() < o.Key(); }
  bool operator==(const Seen& o) const { return Key() == o.Key(); }
};

[[noreturn]] void Fault(const char* what) {
  fprintf(stderr, "resource_file: %s\n", what);
  abort();
}

std::vector<Seen> Contents(const uint8_t* bytes, size_t size, const ResourceMap& map) {
  std::vector<Seen> out;
  for (const ResourceMapEntry& e : map.entries) {
    if (e.dataOffset > size || e.dataLength > size - e.dataOffset) Fault("a resource lies outside the file");
    const uint8_t* d = bytes + e.dataOffset;
    out.push_back({e.type, e.id, e.hasName, e.name, static_cast<UInt8>(e.attrs & ~resChanged),
                   std::vector<uint8_t>(d, d + e.dataLength)});
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Lays the resources out anew and reads them back: the same resources.
void RoundTrip(const uint8_t* bytes, const ResourceMap& map, const std::vector<Seen>& seen) {
  std::vector<ResourceToWrite> list;
  for (const ResourceMapEntry& e : map.entries) {
    ResourceToWrite w;
    w.type = e.type;
    w.id = e.id;
    w.hasName = e.hasName;
    w.name = e.name;
    w.attrs = e.attrs;
    w.data = bytes + e.dataOffset;
    w.size = e.dataLength;
    list.push_back(w);
  }
  std::vector<uint8_t> built;
  if (BuildResourceFile(list, map.attrs, &built) != noErr) return;
  ResourceMap again;
  if (ParseResourceFile(built.data(), built.size(), &again) != noErr) Fault("a file laid out anew does not read");
  if (Contents(built.data(), built.size(), again) != seen) Fault("laying out anew changed the resources");
}

// Every type and resource through the service's lookups.
void Walk(SInt16 ref) {
  UseResFile(ref);
  const SInt16 types = Count1Types();
  for (SInt16 t = 1; t <= types && t <= 64; ++t) {
    ResType type = 0;
    Get1IndType(&type, t);
    const SInt16 count = Count1Resources(type);
    for (SInt16 i = 1; i <= count && i <= 64; ++i) {
      Handle h = Get1IndResource(type, i);
      if (!h) continue;
      SInt16 id = 0;
      ResType got = 0;
      Str255 name;
      GetResInfo(h, &id, &got, name);
      if (got != type) Fault("a resource answers another type");
      (void)GetResAttrs(h);
      if (*h && GetHandleSize(h) != SizeResource(h)) Fault("a loaded resource's size differs from its size");
      if (name[0] > 0 && !Get1NamedResource(type, name)) Fault("a named resource is not found by its name");
      if (Get1Resource(type, id) == nullptr) Fault("a resource is not found by its ID");
      ReleaseResource(h);
    }
  }
}

// Opened for writing, one resource changed and one added, closed: the file
// written holds the old resources and the new one.
void WriteBack(const std::string& path, const std::vector<Seen>& seen) {
  const SInt16 ref = OpenResFilePath(path.c_str(), fsRdWrPerm);
  if (ref <= 0) Fault("a file that reads does not open for writing");
  UseResFile(ref);
  if (Count1Types() > 0) {
    ResType type = 0;
    Get1IndType(&type, 1);
    if (Handle h = Get1IndResource(type, 1)) {
      if (!(GetResAttrs(h) & resProtected)) ChangedResource(h);
    }
  }
  static const uint8_t added[] = {1, 2, 3};
  Handle h = nullptr;
  PtrToHand(added, &h, sizeof added);
  const SInt16 addedID = Unique1ID('fzZ!');
  AddResource(h, 'fzZ!', addedID, nullptr);
  const bool addedOk = ResError() == noErr;
  if (!addedOk) DisposeHandle(h);
  CloseResFile(ref);
  if (ResError() != noErr) return;  // a failed write is reported; the old file is kept

  FILE* f = fopen(path.c_str(), "rb");
  if (!f) Fault("the written file is gone");
  std::vector<uint8_t> bytes;
  uint8_t buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  fclose(f);
  ResourceMap map;
  if (ParseResourceFile(bytes.data(), bytes.size(), &map) != noErr) Fault("the written file does not read");
  std::vector<Seen> now = Contents(bytes.data(), bytes.size(), map);
  std::vector<Seen> expected = seen;
  if (addedOk) {
    auto it = std::find_if(now.begin(), now.end(),
                           [addedID](const Seen& s) { return s.type == 'fzZ!' && s.id == addedID; });
    if (it == now.end()) Fault("the added resource was not written");
    expected.push_back(*it);
    std::sort(expected.begin(), expected.end());
  }
  if (now != expected) Fault("writing the file changed its resources");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResourceMap map;
  if (ParseResourceFile(data, size, &map) != noErr) return 0;
  const std::vector<Seen> seen = Contents(data, size, map);
  RoundTrip(data, map, seen);

  // The service rejects a file whose type holds one ID twice when it adds
  // to it, and lookups find only the first: keep to files it can write.
  for (size_t i = 1; i < seen.size(); ++i)
    if (seen[i].type == seen[i - 1].type && seen[i].id == seen[i - 1].id) return 0;
  const std::string path = fuzz::ScratchPath("walk.rsrc");
  if (!fuzz::WriteFile(path, data, size)) return 0;
  const SInt16 ref = OpenResFilePath(path.c_str(), fsRdPerm);
  if (ref <= 0) Fault("a map that parses does not open");
  Walk(ref);
  CloseResFile(ref);
  // A read-only map is never written: that is its meaning.
  if (!(map.attrs & mapReadOnly)) WriteBack(path, seen);
  return 0;
}
