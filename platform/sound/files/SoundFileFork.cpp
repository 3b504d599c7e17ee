// The resource service opens plain files, so the fork is copied out of
// the sidecar into an unnamed temporary file first: the service reads the
// whole image at opening and the copy vanishes when it is closed.
#include "platform/sound/files/SoundFileFork.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/files/FinderInfo.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/ResourceFormat.h"
#include "platform/resources/Resources.h"

namespace {

// Two routes lead to a fork, and both start in ReadFork, which walks the sidecar's big-endian
// entry table and copies the fork into memory. OpenResForkPath then hands the bytes to the
// resource service, while ReadForkResource parses them on the spot and leaves the resource chain
// alone. WriteSidecar lays out the same table, so a fork it writes is one ReadFork finds.
constexpr uint32_t kMagic = 0x00051607;
constexpr uint32_t kVersion = 0x00020000;
constexpr uint32_t kResourceForkEntry = 2;
constexpr uint32_t kFinderInfoEntry = 9;

uint32_t Get32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
void Put32(std::vector<uint8_t>* v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v->push_back(static_cast<uint8_t>(x >> s));
}

// The fork's bytes; false when there is none or the sidecar lies about it.
bool ReadFork(const std::string& path, std::vector<uint8_t>* fork) {
  std::ifstream in(files_detail::SidecarPath(path), std::ios::binary);
  if (!in) return false;
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fixed header takes 26 bytes; testing the size first keeps the reads of the magic and of
  // the count at bytes 24 and 25 inside the file.
  if (file.size() < 26 || Get32(file.data()) != kMagic) return false;
  const size_t count = (size_t(file[24]) << 8) | file[25];
  // Checking the whole table here lets the loop read each entry without further tests: two entries
  // need 26 + 24 = 50 bytes.
  if (26 + count * 12 > file.size()) return false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = file.data() + 26 + i * 12;
    if (Get32(e) != kResourceForkEntry) continue;
    // Both fields are widened to 64 bits so that their sum cannot wrap.
    const uint64_t offset = Get32(e + 4), length = Get32(e + 8);
    if (length == 0 || offset + length > file.size()) return false;
    fork->assign(file.begin() + static_cast<long>(offset), file.begin() + static_cast<long>(offset + length));
    return true;
  }
  return false;
}

const char* TempFolder() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

}  // namespace

SInt16 OpenResForkPath(const std::string& path) {
  std::vector<uint8_t> fork;
  if (!ReadFork(path, &fork)) return -1;
  std::string name = std::string(TempFolder()) + "/fork-XXXXXX";
  // mkstemp writes the chosen name over the X's in place, and the open and the unlink below both
  // need that final name.
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return -1;
  bool ok = ::write(fd, fork.data(), fork.size()) == static_cast<ssize_t>(fork.size());
  ::close(fd);
  // The name has to last until the open returns, so it is unlinked only afterwards, whether or not
  // the write and the open worked.
  const SInt16 ref = ok ? OpenResFilePath(name.c_str(), fsRdPerm) : -1;
  ::unlink(name.c_str());
  return ref;
}

bool ReadForkResource(const std::string& path, ResType type, SInt16 id, std::vector<uint8_t>* bytes) {
  std::vector<uint8_t> fork;
  ResourceMap map;
  if (!ReadFork(path, &fork) || ParseResourceFile(fork.data(), fork.size(), &map) != noErr) return false;
  for (const ResourceMapEntry& e : map.entries) {
    if (e.type != type || e.id != id) continue;
    // An entry reaching past the fork ends the search with false, before the copy could read
    // beyond the vector.
    if (uint64_t(e.dataOffset) + e.dataLength > fork.size()) return false;
    bytes->assign(fork.begin() + e.dataOffset, fork.begin() + e.dataOffset + e.dataLength);
    return true;
  }
  return false;
}

SInt16 FSpOpenResFork(const FSSpec* spec) {
  std::string path;
  if (!spec || FSpGetPOSIXPath(spec, &path) != noErr) return -1;
  return OpenResForkPath(path);
}

namespace sound_fork_test {

bool WriteSidecar(const std::string& path, OSType type, OSType creator, const std::vector<uint8_t>& fork) {
  const uint32_t entries = fork.empty() ? 1 : 2;
  // Offsets count from the start of the sidecar: with a fork the table ends at 50, Finder info
  // fills 50 to 81 and the fork starts at 82.
  const uint32_t headerEnd = 26 + entries * 12;
  std::vector<uint8_t> out;
  Put32(&out, kMagic);
  Put32(&out, kVersion);
  out.resize(out.size() + 16, 0);
  out.push_back(0);
  out.push_back(static_cast<uint8_t>(entries));
  Put32(&out, kFinderInfoEntry);
  Put32(&out, headerEnd);
  Put32(&out, 32);
  if (!fork.empty()) {
    Put32(&out, kResourceForkEntry);
    Put32(&out, headerEnd + 32);
    Put32(&out, static_cast<uint32_t>(fork.size()));
  }
  Put32(&out, type);
  Put32(&out, creator);
  // Type and creator are 8 of the 32 bytes declared for Finder info; these zeros fill the rest, so
  // the fork lands at its stated offset.
  out.resize(out.size() + 24, 0);
  out.insert(out.end(), fork.begin(), fork.end());
  std::ofstream o(files_detail::SidecarPath(path), std::ios::binary | std::ios::trunc);
  o.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(o);
}

}  // namespace sound_fork_test
