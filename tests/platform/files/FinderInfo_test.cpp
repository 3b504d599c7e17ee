// Finder information: where it is kept, how it survives, how it is guessed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "TempVolume.h"

namespace {

// Checks where a file's type, creator and flags are kept, either in an extended attribute or in an
// AppleDouble sidecar with the prefix "._", and how the type is guessed when neither holds it. The
// parameterised tests run once for each kind of storage. To show that the information is on disk
// and not just in memory, the parent puts a request into this environment variable and starts its
// own executable again; the child test there answers through the exit status. Other tests supply
// hand-built and damaged sidecars.
constexpr const char* kChildVariable = "MENTOVA_FINDER_INFO_CHILD";

// Takes the bytes from the high end down: 'TEXT' is 0x54455854, so the shifts give T, E, X, T
// whatever the host's byte order.
std::string FourCC(OSType t) {
  return {char(t >> 24), char(t >> 16), char(t >> 8), char(t)};
}

// Runs the check below in a fresh process of this test program; its exit
// status tells whether the new process read the same type and creator.
int ReadInNewProcess(const std::string& path, OSType type, OSType creator, bool sidecar,
                     bool quiet = false) {
  // The child cuts this by position: path, bar, four characters of type, four of creator, one
  // flag, as in "/tmp/d/renamed.txt|TEXTvlmr1".
  const std::string request = path + "|" + FourCC(type) + FourCC(creator) + (sidecar ? "1" : "0");
  const pid_t pid = fork();
  if (pid == 0) {
    // Set only after the fork, so the parent's environment stays as it was and the child test is
    // still skipped there.
    setenv(kChildVariable, request.c_str(), 1);
    if (quiet) freopen("/dev/null", "w", stdout);
    // The filter keeps the new process to the one child test. Without it the child would run the
    // whole program, including the tests that start children.
    execl("/proc/self/exe", "/proc/self/exe", "--gtest_filter=FinderInfoChild.*", static_cast<char*>(nullptr));
    // Reached only if execl fails. The non-zero status counts as a failed read, and _exit skips
    // the exit handlers and buffered output copied from the parent.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status; -1 keeps it from looking like success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The child's side: skipped unless started by ReadInNewProcess.
TEST(FinderInfoChild, ReadsWhatAnotherProcessStored) {
  const char* request = std::getenv(kChildVariable);
  if (!request) GTEST_SKIP() << "runs only as the child of a Finder information test";
  const std::string r = request;
  // The last bar is searched for, so a bar within the path does no harm.
  const size_t bar = r.rfind('|');
  ASSERT_NE(bar, std::string::npos);
  const std::string path = r.substr(0, bar);
  // Type fills bar + 1 to 4 and creator bar + 5 to 8, which leaves the flag at bar + 9. The
  // setting did not survive the exec and must be made again before the first read.
  files_test::SetExtendedAttributesUnsupported(r[bar + 9] == '1');
  FSSpec spec;
  ASSERT_EQ(FSPathMakeFSSpec(path, &spec), noErr);
  FInfo info;
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
  EXPECT_EQ(FourCC(info.fdType), r.substr(bar + 1, 4));
  EXPECT_EQ(FourCC(info.fdCreator), r.substr(bar + 5, 4));
}

struct FinderInfoStorage : TempVolume, ::testing::WithParamInterface<bool> {
  bool Sidecar() const { return GetParam(); }
  bool HasAttribute(const std::string& rel) const {
    // With a null buffer and size 0, getxattr copies nothing and returns the value's length, or -1
    // if it cannot be had.
    return getxattr(At(rel).c_str(), "user.com.apple.FinderInfo", nullptr, 0) >= 0;
  }
};

TEST_P(FinderInfoStorage, TypeAndCreatorSurviveWriteAndRename) {
  // Chosen before the file is created, so that its first information already goes to the storage
  // under test.
  files_test::SetExtendedAttributesUnsupported(Sidecar());
  FSSpec spec = Spec("Disk:exp.txt", fnfErr);
  ASSERT_EQ(FSpCreate(&spec, 'vlmr', 'TEXT', 0), noErr);

  SInt16 ref = 0;
  ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
  SInt32 count = 5;
  ASSERT_EQ(FSWrite(ref, &count, "Hello"), noErr);
  ASSERT_EQ(FSClose(ref), noErr);
  Write("exp.txt", "rewritten\r");  // truncates, as standard I/O does

  Str255 newName;
  StringToPString("renamed.txt", newName);
  ASSERT_EQ(FSpRename(&spec, newName), noErr);
  FSSpec renamed = Spec("Disk:renamed.txt");
  FInfo info;
  info.fdType = 'TEXT';
  info.fdCreator = 'vlmr';
  info.fdFlags = kIsStationery;
  info.fdLocation = {10, 20};
  ASSERT_EQ(FSpSetFInfo(&renamed, &info), noErr);

  FInfo back;
  ASSERT_EQ(FSpGetFInfo(&renamed, &back), noErr);
  EXPECT_EQ(back.fdType, OSType('TEXT'));
  EXPECT_EQ(back.fdCreator, OSType('vlmr'));
  EXPECT_EQ(back.fdFlags, kIsStationery);
  EXPECT_EQ(back.fdLocation, (Point{10, 20}));
  EXPECT_EQ(Read("renamed.txt"), "rewritten\r");

  if (Sidecar()) {
    EXPECT_FALSE(HasAttribute("renamed.txt"));
    EXPECT_TRUE(Exists("._renamed.txt"));
    // The sidecar has to move with its file; one left behind would attach itself to a later file
    // of the old name.
    EXPECT_FALSE(Exists("._exp.txt"));
  } else {
    // The buffer is larger than the expected 32 bytes, so a value that is too long shows as a
    // wrong length and not as a failed call.
    unsigned char raw[64];
    ASSERT_EQ(getxattr(At("renamed.txt").c_str(), "user.com.apple.FinderInfo", raw, sizeof raw), 32);
    // Type and creator take 8 bytes, then come the flags 0x0800 and the location as 0x000A and
    // 0x0014, for 10 and 20. memcmp is needed because the bytes contain zeros.
    EXPECT_EQ(std::memcmp(raw, "TEXTvlmr\x08\x00\x00\x0A\x00\x14", 14), 0) << "big-endian layout";
    EXPECT_FALSE(Exists("._renamed.txt"));
  }

  EXPECT_EQ(ReadInNewProcess(At("renamed.txt"), 'TEXT', 'vlmr', Sidecar()), 0);
  // A wrong type must make the child fail, or the success above would prove nothing. Its expected
  // failure report is silenced.
  EXPECT_NE(ReadInNewProcess(At("renamed.txt"), 'PICT', 'vlmr', Sidecar(), true), 0) << "the child checks";

  ASSERT_EQ(FSpDelete(&renamed), noErr);
  EXPECT_FALSE(Exists("renamed.txt"));
  EXPECT_FALSE(Exists("._renamed.txt"));
}

TEST_P(FinderInfoStorage, ExchangeSwapsContentsButNotFinderInformation) {
  files_test::SetExtendedAttributesUnsupported(Sidecar());
  FSSpec a = Spec("Disk:a", fnfErr);
  FSSpec b = Spec("Disk:b", fnfErr);
  ASSERT_EQ(FSpCreate(&a, 'vlmr', 'TEXT', 0), noErr);
  ASSERT_EQ(FSpCreate(&b, 'vlmr', 'PREF', 0), noErr);
  Write("a", "alpha");
  Write("b", "beta");
  Write("c", "\x01\x02 no type of its own");
  FSSpec c = Spec("Disk:c");

  // The two stored types differ, so an exchange that also swapped the information would show in
  // the checks below.
  ASSERT_EQ(FSpExchangeFiles(&a, &b), noErr);
  EXPECT_EQ(Read("a"), "beta");
  EXPECT_EQ(Read("b"), "alpha");
  FInfo info;
  ASSERT_EQ(FSpGetFInfo(&a, &info), noErr);
  EXPECT_EQ(info.fdType, OSType('TEXT'));
  ASSERT_EQ(FSpGetFInfo(&b, &info), noErr);
  EXPECT_EQ(info.fdType, OSType('PREF'));

  // A file without stored information does not take over the other's.
  ASSERT_EQ(FSpExchangeFiles(&a, &c), noErr);
  // After the first exchange a holds "beta", and that is what c receives now.
  EXPECT_EQ(Read("c"), "beta");
  ASSERT_EQ(FSpGetFInfo(&c, &info), noErr);
  EXPECT_EQ(info.fdType, OSType('TEXT'));  // guessed from "beta"
  // The type would be 'TEXT' either way; only the missing creator shows that a's stored 'vlmr' did
  // not come along.
  EXPECT_EQ(info.fdCreator, kUnknownFileType);
  ASSERT_EQ(FSpGetFInfo(&a, &info), noErr);
  EXPECT_EQ(info.fdType, OSType('TEXT'));

  FSSpec folder = Spec("Disk:", noErr);
  EXPECT_EQ(FSpExchangeFiles(&a, &folder), notAFileErr);
}

// The generated suffix makes a failure say which storage was in use.
INSTANTIATE_TEST_SUITE_P(Storage, FinderInfoStorage, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sidecar" : "Attribute"; });

// An AppleDouble file as another machine writes it: a resource fork entry
// and a Finder information entry.
std::string AppleDouble(const std::string& finderInfo, uint32_t finderOffsetShift = 0) {
  auto be32 = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  std::string out = be32(0x00051607) + be32(0x00020000) + std::string(16, ' ');
  out += std::string("\x00\x02", 2);
  // The header takes 4 + 4 + 16 + 2 = 26 bytes and each of the two entry descriptors 12, so the
  // data begins at 50.
  const uint32_t data = 26 + 2 * 12;
  // The entry count was written just before; this is entry 2, the resource fork, with its offset
  // and its length of 4 for "RSRC".
  out += be32(2) + be32(data) + be32(4);
  // Entry 9 is the Finder information, which really begins at 54. The shift changes only the
  // offset that is claimed, not where the bytes are put.
  out += be32(9) + be32(data + 4 + finderOffsetShift) + be32(static_cast<uint32_t>(finderInfo.size()));
  out += "RSRC" + finderInfo;
  return out;
}

TEST_F(TempVolume, AppleDoubleSidecarsAreReadAndKept) {
  Write("pic", "not a picture");
  // Only the sidecar says 'PICT' here; the file's own bytes are plain words.
  Write("._pic", AppleDouble(std::string("PICTttxt") + std::string(24, '\0')));
  FSSpec spec = Spec("Disk:pic");
  FInfo info;
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
  EXPECT_EQ(info.fdType, OSType('PICT'));
  EXPECT_EQ(info.fdCreator, OSType('ttxt'));

  // Updating through the sidecar keeps the resource fork beside it.
  files_test::SetExtendedAttributesUnsupported(true);
  info.fdCreator = 'vlmr';
  ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
  const std::string sidecar = Read("._pic");
  EXPECT_NE(sidecar.find("RSRC"), std::string::npos);
  EXPECT_NE(sidecar.find("PICTvlmr"), std::string::npos);
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
  EXPECT_EQ(info.fdCreator, OSType('vlmr'));

  // A sidecar whose entry points past its end is not believed.
  Write("bad", "plain words\r");
  // The entry claims offset 54 + 1000 = 1054 in a file of 86 bytes. The type then has to be
  // guessed from the content.
  Write("._bad", AppleDouble(std::string("PICTttxt") + std::string(24, '\0'), 1000));
  spec = Spec("Disk:bad");
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
  EXPECT_EQ(info.fdType, OSType('TEXT'));
  Write("._bad", "\x00\x05\x16\x07");  // cut short
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
  EXPECT_EQ(info.fdType, OSType('TEXT'));
}

TEST_F(TempVolume, SidecarWithAnEmptyEntryIsWrittenBackWhole) {
  auto be32 = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  // An empty resource fork entry before the Finder information.
  const uint32_t data = 26 + 2 * 12;
  std::string sidecar = be32(0x00051607) + be32(0x00020000) + std::string(16, ' ') + std::string("\x00\x02", 2);
  sidecar += be32(2) + be32(data) + be32(0);
  // Both entries point at offset 50, which is valid because the first has length 0. A writer that
  // drops empty entries or confuses equal offsets would fail below.
  sidecar += be32(9) + be32(data) + be32(32);
  sidecar += std::string("PICTttxt") + std::string(24, '\0');
  Write("empty", "x");
  Write("._empty", sidecar);
  files_test::SetExtendedAttributesUnsupported(true);
  FSSpec spec = Spec("Disk:empty");
  FInfo info;
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
  EXPECT_EQ(info.fdType, OSType('PICT'));
  info.fdCreator = 'vlmr';
  ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
  const std::string written = Read("._empty");
  ASSERT_EQ(written.size(), sidecar.size());
  // The first descriptor follows the 26-byte header directly.
  EXPECT_EQ(written.substr(26, 12), be32(2) + be32(data) + be32(0)) << "the empty entry is kept";
  EXPECT_EQ(written.substr(data, 8), "PICTvlmr");
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
  EXPECT_EQ(info.fdCreator, OSType('vlmr'));
}

TEST_F(TempVolume, TypeIsGuessedFromContentThenExtension) {
  std::string pictV2(512, '\0');
  // Ten bytes for the picture's size and frame follow the 512-byte header, then the version
  // opcode. The explicit length is needed because that opcode begins with a zero byte.
  pictV2 += std::string(10, '\x01') + std::string("\x00\x11\x02\xFF", 4);
  std::string pictV1(512, '\0');
  pictV1 += std::string(10, '\x01') + "\x11\x01";
  // Some names contradict their bytes to show which wins: "sound.txt" with AIFF content is 'AIFF'.
  // "data.TXT" and the empty "tone.Aiff" get their types from the extension, whatever the case of
  // its letters.
  struct Case {
    const char* name;
    std::string bytes;
    OSType type;
  } cases[] = {
      {"picture.dat", pictV2, 'PICT'},
      {"old picture", pictV1, 'PICT'},
      {"sound.txt", std::string("FORM\0\0\0\x10" "AIFF", 12), 'AIFF'},  // content before extension
      {"compressed", std::string("FORM\0\0\0\x10" "AIFC", 12), 'AIFC'},
      {"clip", std::string("\0\0\0\x14" "ftypqt  ", 12), 'MooV'},
      {"data.TXT", std::string("\0\x01\x02", 3), 'TEXT'},
      {"tone.Aiff", "", 'AIFF'},
      {"script", "Mentova script\rName::\r\tAttr: \x8E\r", 'TEXT'},
      {"blob", std::string("\x7F" "ELF\x02\x01\x01\0", 8), kUnknownFileType},
      {"empty", "", kUnknownFileType},
  };
  for (const Case& c : cases) {
    Write(c.name, c.bytes);
    FSSpec spec = Spec(std::string("Disk:") + c.name);
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr) << c.name;
    // Compared as text so that a failure prints the four characters and not a number.
    EXPECT_EQ(FourCC(info.fdType), FourCC(c.type)) << c.name;
    EXPECT_EQ(info.fdCreator, kUnknownFileType) << c.name;
  }
  Dir("folder");
  FSSpec folder = Spec("Disk:folder");
  FInfo info;
  EXPECT_EQ(FSpGetFInfo(&folder, &info), notAFileErr);
}

}  // namespace

namespace {

// Sidecars come from other machines: damaged ones must never be read
// beyond their bytes, whatever they claim.
TEST_F(TempVolume, DamagedSidecarsAreReadSafely) {
  Write("f", "text\r");
  FSSpec spec = Spec("Disk:f");
  const std::string good = AppleDouble(std::string("PICTttxt") + std::string(24, '\0'));
  // The fixed seed makes each run produce the same damage, so a failing round can be repeated.
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 500; ++round) {
    std::string bytes = good;
    const int flips = 1 + next() % 6;
    // Positions may repeat, and a new byte may equal the old one, so this is at most that many
    // changes.
    for (int i = 0; i < flips; ++i) bytes[next() % bytes.size()] = static_cast<char>(next() >> 16);
    // The new length runs from 0 to the full size, so empty and uncut sidecars both occur.
    bytes.resize(next() % (bytes.size() + 1));
    Write("._f", bytes);
    FInfo info;
    // Only success is required. The type is left unchecked because damage can change its letters
    // and still leave a well-formed sidecar.
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr) << "round " << round;
  }
}

}  // namespace
