// Finder information in an extended attribute, with the AppleDouble
// sidecar as the reader of other machines' files and as the fallback where
// the file system takes no attributes.
//
// AppleDouble layout (big-endian): magic 0x00051607, version, 16 filler
// bytes, a 16-bit entry count, then per entry its ID, offset and length
// (32 bits each); entry 9 is the Finder information. Every offset read is
// checked against the file before use.
#include "platform/files/FinderInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/files/FileResolve.h"

using namespace files_detail;
using namespace std::string_view_literals;

namespace {

// Reads and writes a file's 32 bytes of Finder information and turns the first 16 into an FInfo
// and back. The calls that take a spec or a volume and folder end in GetPOSIXFinderInfo or
// SetPOSIXFinderInfo. Reading tries the extended attribute, then the sidecar, then a guess;
// writing turns to the sidecar only where attributes are unsupported. The setter reads before it
// writes, so the bytes that FInfo does not cover survive.
constexpr const char* kAttribute = "user.com.apple.FinderInfo";
constexpr uint32_t kAppleDoubleMagic = 0x00051607;
constexpr uint32_t kAppleDoubleVersion = 0x00020000;
constexpr uint32_t kFinderInfoEntry = 9;
constexpr size_t kHeaderSize = 26;
constexpr size_t kEntrySize = 12;
constexpr uint16_t kMaxEntries = 256;

// While true, reads and writes skip the attribute calls and go straight to the sidecar;
// RemoveStoredFinderInfo does not look at it.
std::atomic<bool> g_attributesUnsupported{false};

uint32_t Get32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
void Put32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}
void Put16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v >> 8);
  p[1] = static_cast<unsigned char>(v);
}

// Needs at least 16 bytes at b. The casts to int16_t bring back negative coordinates: 0xFFF6
// becomes -10.
void Decode(const unsigned char* b, FInfo* info) {
  info->fdType = Get32(b);
  info->fdCreator = Get32(b + 4);
  info->fdFlags = Get16(b + 8);
  info->fdLocation.v = static_cast<int16_t>(Get16(b + 10));
  info->fdLocation.h = static_cast<int16_t>(Get16(b + 12));
  info->fdFldr = static_cast<SInt16>(Get16(b + 14));
}

// Sets bytes 0 to 15 and leaves the rest of the buffer alone, which SetPOSIXFinderInfo relies on.
void Encode(const FInfo& info, unsigned char* b) {
  Put32(b, info.fdType);
  Put32(b + 4, info.fdCreator);
  Put16(b + 8, info.fdFlags);
  Put16(b + 10, static_cast<uint16_t>(info.fdLocation.v));
  Put16(b + 12, static_cast<uint16_t>(info.fdLocation.h));
  Put16(b + 14, static_cast<uint16_t>(info.fdFldr));
}

// Uses pread, which neither needs nor moves the descriptor's mark. False above 64 MiB, and also
// when the file shrinks meanwhile, because pread then returns 0 before the buffer is full.
bool ReadAll(int fd, std::vector<unsigned char>* out) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_size < 0 || st.st_size > (64 << 20)) return false;
  out->resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < out->size()) {
    const ssize_t n = ::pread(fd, out->data() + done, out->size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

struct Entry {
  uint32_t id;
  std::vector<unsigned char> data;
};

// Parses a whole AppleDouble file; false when it is not one or lies about
// its offsets.
bool ParseAppleDouble(const std::vector<unsigned char>& file, std::vector<Entry>* entries) {
  if (file.size() < kHeaderSize || Get32(file.data()) != kAppleDoubleMagic) return false;
  const uint16_t count = Get16(file.data() + 24);
  // The whole entry table has to fit before any entry is read. Three entries need 26 + 36 = 62
  // bytes, so a 61-byte file is refused.
  if (count > kMaxEntries || kHeaderSize + size_t{count} * kEntrySize > file.size()) return false;
  entries->clear();
  for (uint16_t i = 0; i < count; ++i) {
    const unsigned char* e = file.data() + kHeaderSize + size_t{i} * kEntrySize;
    // Held in 64 bits so that the sum cannot wrap: offset 0xFFFFFFFF with length 2 gives
    // 0x100000001 and fails the check, where 32 bits would give 1 and pass.
    const uint64_t offset = Get32(e + 4);
    const uint64_t length = Get32(e + 8);
    if (offset + length > file.size()) return false;
    entries->push_back({Get32(e), std::vector<unsigned char>(file.begin() + static_cast<long>(offset),
                                                              file.begin() + static_cast<long>(offset + length))});
  }
  return true;
}

// Lays out header, entry table, then the data back to back, with offsets computed afresh. A single
// 32-byte entry gets offset 26 + 12 = 38 in a file of 70 bytes.
std::vector<unsigned char> BuildAppleDouble(const std::vector<Entry>& entries) {
  size_t size = kHeaderSize + entries.size() * kEntrySize;
  for (const Entry& e : entries) size += e.data.size();
  std::vector<unsigned char> out(size, 0);
  Put32(out.data(), kAppleDoubleMagic);
  Put32(out.data() + 4, kAppleDoubleVersion);
  Put16(out.data() + 24, static_cast<uint16_t>(entries.size()));
  size_t offset = kHeaderSize + entries.size() * kEntrySize;
  for (size_t i = 0; i < entries.size(); ++i) {
    unsigned char* e = out.data() + kHeaderSize + i * kEntrySize;
    Put32(e, entries[i].id);
    Put32(e + 4, static_cast<uint32_t>(offset));
    Put32(e + 8, static_cast<uint32_t>(entries[i].data.size()));
    // An empty entry (sidecars of other machines have them) has no bytes to
    // copy, and its vector may hold no storage at all.
    if (!entries[i].data.empty()) std::memcpy(out.data() + offset, entries[i].data.data(), entries[i].data.size());
    offset += entries[i].data.size();
  }
  return out;
}

bool ReadSidecar(const std::string& path, std::vector<Entry>* entries) {
  OSErr err = noErr;
  const int fd = OpenRegularFile(SidecarPath(path), O_RDONLY, &err);
  if (fd < 0) return false;
  std::vector<unsigned char> file;
  const bool ok = ReadAll(fd, &file) && ParseAppleDouble(file, entries);
  ::close(fd);
  return ok;
}

// Writes the sidecar whole under a temporary name first, so a failed write
// leaves the old one (and any resource fork in it) as it was.
OSErr WriteSidecar(const std::string& path, const std::vector<Entry>& entries) {
  const std::string sidecar = SidecarPath(path);
  // In the same directory as the sidecar, since rename works only within one file system; the
  // process ID keeps two processes off one temporary file.
  const std::string temp = sidecar + ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return ErrnoToOSErr(errno);
  const std::vector<unsigned char> bytes = BuildAppleDouble(entries);
  size_t done = 0;
  int err = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // Some file systems report a failed write only at close. An earlier error is kept, being the
  // first cause.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), sidecar.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return ErrnoToOSErr(err);
  }
  return noErr;
}

bool AttributesUnsupported(int err) { return err == ENOTSUP || err == EOPNOTSUPP; }

// Only s is folded, and only in A to Z, so ext must be given in lower case.
bool EndsWithIgnoringCase(std::string_view s, std::string_view ext) {
  if (s.size() < ext.size()) return false;
  for (size_t i = 0; i < ext.size(); ++i) {
    char c = s[s.size() - ext.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != ext[i]) return false;
  }
  return true;
}

}  // namespace

namespace files_test {
void SetExtendedAttributesUnsupported(bool unsupported) { g_attributesUnsupported = unsupported; }
}  // namespace files_test

namespace files_detail {

// Puts "._" before the last component: "/a/b.txt" gives "/a/._b.txt", and a bare "b.txt" gives
// "._b.txt".
std::string SidecarPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "._" + path;
  return path.substr(0, slash + 1) + "._" + path.substr(slash + 1);
}

// The buffer is cleared first, so a source of 16 to 31 bytes is padded with zeros and a false
// result leaves all 32 bytes zero. SetPOSIXFinderInfo counts on that when nothing is stored yet.
bool ReadStoredFinderInfo(const std::string& path, unsigned char bytes[32]) {
  std::memset(bytes, 0, 32);
  if (!g_attributesUnsupported) {
    unsigned char buf[256];
    const ssize_t n = ::getxattr(path.c_str(), kAttribute, buf, sizeof buf);
    // 16 bytes are the least Decode needs. A shorter attribute, like a failed call, leads on to
    // the sidecar.
    if (n >= 16) {
      std::memcpy(bytes, buf, n < 32 ? static_cast<size_t>(n) : 32);
      return true;
    }
  }
  std::vector<Entry> entries;
  if (!ReadSidecar(path, &entries)) return false;
  for (const Entry& e : entries) {
    if (e.id == kFinderInfoEntry && e.data.size() >= 16) {
      std::memcpy(bytes, e.data.data(), e.data.size() < 32 ? e.data.size() : 32);
      return true;
    }
  }
  return false;
}

OSErr WriteStoredFinderInfo(const std::string& path, const unsigned char bytes[32]) {
  if (!g_attributesUnsupported) {
    if (::setxattr(path.c_str(), kAttribute, bytes, 32, 0) == 0) return noErr;
    // Other failures, such as a lack of permission, go back to the caller: a sidecar written then
    // could be hidden by an attribute already there.
    if (!AttributesUnsupported(errno)) return ErrnoToOSErr(errno);
  }
  std::vector<Entry> entries;
  ReadSidecar(path, &entries);  // keep what another machine stored there
  bool replaced = false;
  for (Entry& e : entries) {
    if (e.id == kFinderInfoEntry) {
      // A short entry grows to 32 bytes; in a longer one the bytes after the first 32 stay.
      if (e.data.size() < 32) e.data.resize(32);
      std::memcpy(e.data.data(), bytes, 32);
      replaced = true;
    }
  }
  if (!replaced) entries.push_back({kFinderInfoEntry, std::vector<unsigned char>(bytes, bytes + 32)});
  return WriteSidecar(path, entries);
}

// The result is dropped, so a missing attribute is no error here. A sidecar is left in place.
void RemoveStoredFinderInfo(const std::string& path) { ::removexattr(path.c_str(), kAttribute); }

}  // namespace files_detail

// Tries the leading bytes, then the extension, then the text test. A file that cannot be opened or
// read counts as having no bytes, which still lets its extension decide.
OSType GuessFileType(const std::string& path) {
  // The furthest signature is the picture version at 512 + 2 + 8 = 522; its four bytes end at 526.
  unsigned char b[528];
  ssize_t n = 0;
  OSErr err = noErr;
  const int fd = OpenRegularFile(path, O_RDONLY, &err);
  if (fd >= 0) {
    n = ::pread(fd, b, sizeof b, 0);
    ::close(fd);
    if (n < 0) n = 0;
  }
  // Requires the bytes read to cover the whole signature, so a short file never has unread parts
  // of b compared.
  auto at = [&](size_t offset, std::string_view text) {
    return static_cast<size_t>(n) >= offset + text.size() &&
           std::memcmp(b + offset, text.data(), text.size()) == 0;
  };
  if (at(0, "FORM"sv) && at(8, "AIFF"sv)) return 'AIFF';
  if (at(0, "FORM"sv) && at(8, "AIFC"sv)) return 'AIFC';
  if (at(0, "RIFF"sv) && at(8, "WAVE"sv)) return 'WAVE';
  // A picture file: 512 bytes of header, then size, frame and the version.
  if (at(522, "\x00\x11\x02\xFF"sv) || (at(522, "\x11\x01"sv))) return 'PICT';
  if (at(0, "\x89PNG\r\n\x1A\n"sv)) return 'PNGf';
  if (at(0, "\xFF\xD8\xFF"sv)) return 'JPEG';
  if (at(0, "GIF8"sv)) return 'GIFf';
  if (at(4, "moov"sv) || at(4, "mdat"sv) || (at(4, "ftyp"sv) && at(8, "qt  "sv))) return 'MooV';

  struct Extension {
    const char* ext;
    OSType type;
  };
  static constexpr Extension kExtensions[] = {
      {".txt", 'TEXT'},  {".text", 'TEXT'}, {".pict", 'PICT'}, {".pct", 'PICT'}, {".pic", 'PICT'},
      {".aiff", 'AIFF'}, {".aif", 'AIFF'},  {".aifc", 'AIFC'}, {".wav", 'WAVE'}, {".mov", 'MooV'},
      {".qt", 'MooV'},   {".png", 'PNGf'},  {".jpg", 'JPEG'},  {".jpeg", 'JPEG'}, {".gif", 'GIFf'},
      {".rsrc", 'rsrc'},
  };
  const size_t slash = path.rfind('/');
  const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  for (const Extension& e : kExtensions) {
    if (EndsWithIgnoringCase(name, e.ext)) return e.type;
  }

  // Mac Roman text: every byte printable apart from tabs and line ends.
  if (n == 0) return kUnknownFileType;
  // Only the first 512 bytes are judged. Bytes from 0x80 up pass, since Mac Roman has its accented
  // letters and other signs there.
  const size_t sample = static_cast<size_t>(n) < 512 ? static_cast<size_t>(n) : 512;
  for (size_t i = 0; i < sample; ++i) {
    const unsigned char c = b[i];
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || c == 0x7F) return kUnknownFileType;
  }
  return 'TEXT';
}

OSErr GetPOSIXFinderInfo(const std::string& path, FInfo* info) {
  const OSErr err = CheckRegularFile(path);
  if (err != noErr) return err;
  unsigned char bytes[32];
  *info = FInfo{};
  if (ReadStoredFinderInfo(path, bytes)) Decode(bytes, info);
  // Both codes must be zero before a guess is made, so a stored type with a zero creator is
  // returned as it stands. Stored flags and location are kept beside a guessed type.
  if (info->fdType == 0 && info->fdCreator == 0) {
    info->fdType = GuessFileType(path);
    info->fdCreator = kUnknownFileType;
  }
  return noErr;
}

// Overlays the first 16 bytes on whatever is stored and writes all 32 back. Passing in an FInfo
// whose type was guessed by GetPOSIXFinderInfo therefore stores the guess.
OSErr SetPOSIXFinderInfo(const std::string& path, const FInfo* info) {
  const OSErr err = CheckRegularFile(path);
  if (err != noErr) return err;
  unsigned char bytes[32];
  ReadStoredFinderInfo(path, bytes);  // keeps the extended half
  Encode(*info, bytes);
  return WriteStoredFinderInfo(path, bytes);
}

OSErr FSpGetFInfo(const FSSpec* spec, FInfo* info) {
  Target t;
  const OSErr err = ResolveExisting(*spec, &t);
  if (err != noErr) return err;
  return GetPOSIXFinderInfo(t.path, info);
}

OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* info) {
  Target t;
  const OSErr err = ResolveExisting(*spec, &t);
  if (err != noErr) return err;
  return SetPOSIXFinderInfo(t.path, info);
}

OSErr HGetFInfo(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FInfo* info) {
  FSSpec spec;
  const OSErr err = FSMakeFSSpec(vRefNum, dirID, fileName, &spec);
  return err != noErr ? err : FSpGetFInfo(&spec, info);
}

OSErr HSetFInfo(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, const FInfo* info) {
  FSSpec spec;
  const OSErr err = FSMakeFSSpec(vRefNum, dirID, fileName, &spec);
  return err != noErr ? err : FSpSetFInfo(&spec, info);
}
