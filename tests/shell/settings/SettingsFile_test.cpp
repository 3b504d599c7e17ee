// The settings file: found next to the application or in the preferences
// folder, made when missing, never replaced when it exists but will not
// open; and the autoload record read at start.
#include "shell/startup/SettingsFile.h"

#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "platform/files/FinderInfo.h"
#include "shell/scripts/ScriptsAndProjects.h"
#include "shell/ShellFixture.h"

namespace {

// A reader of the stored resource layout of its own, so the file is checked
// apart from the resource service that wrote it: (type, id) -> name, bytes.
struct StoredResource {
  // Stays empty for a resource stored without a name.
  std::string name;
  std::string data;
};
// Offsets are followed from the header to the map, then to the type list, the references and the
// data. Reads through at() throw when an offset points past the end, so a cut-off file fails the
// test instead of reading stray memory.
std::map<std::pair<std::string, int>, StoredResource> ReadResourceFork(const std::string& bytes) {
  // Bytes go through unsigned char so that values above 127 do not spread their sign. The top byte
  // is widened to 32 unsigned bits before it is shifted by 24, where a plain int could overflow.
  auto u32 = [&](size_t at) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(bytes.at(at))) << 24) |
           (static_cast<unsigned char>(bytes.at(at + 1)) << 16) | (static_cast<unsigned char>(bytes.at(at + 2)) << 8) |
           static_cast<unsigned char>(bytes.at(at + 3));
  };
  auto u16 = [&](size_t at) {
    return static_cast<uint16_t>((static_cast<unsigned char>(bytes.at(at)) << 8) |
                                 static_cast<unsigned char>(bytes.at(at + 1)));
  };
  std::map<std::pair<std::string, int>, StoredResource> out;
  const uint32_t dataOffset = u32(0), mapOffset = u32(4);
  // These two offsets count from the start of the map, whereas the two in the header count from
  // the start of the file.
  const size_t typeList = mapOffset + u16(mapOffset + 24);
  const size_t nameList = mapOffset + u16(mapOffset + 26);
  // Counts are stored one too low. The signed cast turns 0xFFFF, the count of an empty file, into
  // -1, so types is 0 and the loop does not run.
  const int types = static_cast<int16_t>(u16(typeList)) + 1;
  for (int t = 0; t < types; ++t) {
    // Two bytes of count come before the entries of 8 bytes each, so the second entry starts 10
    // bytes into the type list.
    const size_t entry = typeList + 2 + 8 * static_cast<size_t>(t);
    const std::string type = bytes.substr(entry, 4);
    const int count = u16(entry + 4) + 1;
    // Reference offsets are measured from the type list, not from the map.
    const size_t refs = typeList + u16(entry + 6);
    for (int r = 0; r < count; ++r) {
      const size_t ref = refs + 12 * static_cast<size_t>(r);
      const int id = static_cast<int16_t>(u16(ref));
      const int16_t nameOff = static_cast<int16_t>(u16(ref + 2));
      // Only the low three bytes are the data offset; the mask removes the byte above them.
      const uint32_t dataOff = u32(ref + 4) & 0xFFFFFF;
      StoredResource res;
      if (nameOff != -1) {
        // Only -1 means no name. The cast back to unsigned keeps other offsets above 32767 from
        // turning negative.
        const size_t at = nameList + static_cast<uint16_t>(nameOff);
        res.name = bytes.substr(at + 1, static_cast<unsigned char>(bytes.at(at)));
      }
      const size_t at = dataOffset + dataOff;
      // Four bytes of length stand before the data itself, and dataOff points at them.
      res.data = bytes.substr(at + 4, u32(at));
      out[{type, id}] = res;
    }
  }
  return out;
}

struct SettingsTest : ShellTest {
  void SetUp() override {
    ShellTest::SetUp();
    LoadApplication();
    // These globals outlive a test, so each test begins with an empty settings record and autoload
    // allowed.
    SettingsRes = FileRec{};
    cancel_autoload = 0;
  }
  void TearDown() override {
    CloseScriptOrProject(0);
    ShellTest::TearDown();
  }
  static std::string SettingsName() { return ConstantString(ZYM_SHELL_MESSAGES, __sgm_resfil, "?"); }
  // The default place is set first and then the file is opened or made there. MakePreferenceFile
  // is what fills a missing file.
  void StartSettings() {
    SetDefaultPrefFile();
    SettingsResource = SetUpSettingsResource(&SettingsRes, MakePreferenceFile);
  }
};

TEST_F(SettingsTest, MissingFileIsMadeInThePreferencesFolderWithTheApplicationsDefaults) {
  StartSettings();
  ASSERT_GT(SettingsResource, 0);
  EXPECT_EQ(messages.count(), 0u);
  const std::string path = prefDir + "/" + SettingsName();
  ASSERT_TRUE(std::filesystem::exists(path));
  struct stat st {};
  ASSERT_EQ(stat(prefDir.c_str(), &st), 0);
  // The preferences folder is made for its owner alone, with no access for the group or others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  FInfo info;
  ASSERT_EQ(GetPOSIXFinderInfo(path, &info), noErr);
  EXPECT_EQ(info.fdType, static_cast<OSType>('PREF'));
  EXPECT_EQ(info.fdCreator, static_cast<OSType>('vlmr'));

  // The bytes are read from disk while the settings file is still open, so the defaults must have
  // been written out already, not just held in memory.
  const auto stored = ReadResourceFork(ReadFile(path));
  ASSERT_EQ(stored.count({"auto", 0}), 1u);
  // The first byte of this record is the autoload kind, so 32 zero bytes mean that autoload is
  // off.
  EXPECT_EQ(stored.at({"auto", 0}).data, std::string(32, '\0'));
  UseResFile(ApplicationResource);
  Handle appDefaults = Get1Resource('OPTN', 128);
  ASSERT_NE(appDefaults, nullptr);
  // Copied out of the handle so the later comparisons do not depend on the resource staying in
  // place.
  const std::string defaults(*appDefaults, static_cast<size_t>(GetHandleSize(appDefaults)));
  ASSERT_EQ(defaults.size(), 132u);
  ASSERT_EQ(stored.count({"OPTN", 128}), 1u);
  // The defaults are stored twice, as 128 under "Default Options" and as 0 under "Options", and
  // start out with the same bytes.
  ASSERT_EQ(stored.count({"OPTN", 0}), 1u);
  EXPECT_EQ(stored.at({"OPTN", 128}).name, "Default Options");
  EXPECT_EQ(stored.at({"OPTN", 128}).data, defaults);
  EXPECT_EQ(stored.at({"OPTN", 0}).name, "Options");
  EXPECT_EQ(stored.at({"OPTN", 0}).data, defaults);
}

TEST_F(SettingsTest, FileNextToTheApplicationWins) {
  WriteResources(appDir + "/" + SettingsName(), "resource 'STR ' 5 \"beside\"\n  \"here\"\nend\n");
  StartSettings();
  ASSERT_GT(SettingsResource, 0);
  std::string path;
  ASSERT_TRUE(GetResFilePath(SettingsResource, &path));
  EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(appDir));
  // Finding a file beside the application must also stop a second one from being made in the
  // preferences folder.
  EXPECT_FALSE(std::filesystem::exists(prefDir + "/" + SettingsName()));
}

// A file in use by another copy at start-up, and a damaged file handed in
// (no defaults to fall back on: the user asked for that file), are reported
// with quit as the only way on, and left as they are. A damaged file at
// start-up is moved aside instead (the start-up's tests).
TEST_F(SettingsTest, FileThatWillNotOpenIsReportedAndKept) {
  // A null `bytes` gets a well-formed resource file, so the lock is then the only obstacle. A null
  // `make` stands for a file handed in, with no defaults to use instead.
  struct Case {
    const char* what;
    bool busy;  // held for writing by another process
    const char* bytes;
    MakeResourceProc make;
  };
  const Case cases[] = {
      {"damaged, handed in", false, "not a resource file at all, just text", nullptr},
      {"busy", true, nullptr, MakePreferenceFile},
  };
  for (const Case& c : cases) {
    messages.clear();
    std::filesystem::create_directories(prefDir);
    const std::string path = prefDir + "/" + SettingsName();
    if (c.bytes)
      WriteFile(path, c.bytes);
    else
      WriteResources(path, "resource 'STR ' 5\n  \"held\"\nend\n");
    const std::string before = ReadFile(path);
    pid_t holder = -1;
    int ready[2] = {-1, -1};
    if (c.busy) {
      ASSERT_EQ(pipe(ready), 0);
      holder = fork();
      ASSERT_GE(holder, 0);
      if (holder == 0) {
        const int fd = ::open(path.c_str(), O_RDWR);
        // A zeroed start and length make the lock cover the whole file, whatever its size.
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        const bool locked = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
        // The child reports whether it holds the lock, and the parent waits for that byte. Without
        // it the settings could be opened before the lock was in place.
        const char answer = locked ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        ::pause();
        _exit(0);
      }
      char answer = 0;
      ASSERT_EQ(::read(ready[0], &answer, 1), 1);
      ASSERT_EQ(answer, 'y');
    }
    SetDefaultPrefFile();
    SettingsResource = SetUpSettingsResource(&SettingsRes, c.make);
    // The holder is ended and reaped before any result is checked, so a failed assertion further
    // down cannot leave it running.
    if (holder > 0) {
      kill(holder, SIGKILL);
      waitpid(holder, nullptr, 0);
      ::close(ready[0]);
      ::close(ready[1]);
    }
    EXPECT_EQ(SettingsResource, -1) << c.what;
    ASSERT_EQ(messages.count(), 1u) << c.what;
    if (c.busy) {
      EXPECT_EQ(messages.last().text, ConstantString(ZYM_SHELL_MESSAGES, __sgm_sao, "?"));
    } else {
      EXPECT_NE(messages.last().text.find(SettingsName()), std::string::npos) << messages.last().text;
    }
    EXPECT_EQ(messages.last().defaultCode, MSG_EXIT) << "quit is the only way on";
    EXPECT_EQ(ReadFile(path), before) << c.what << ": the user's file stays as it was";
    std::filesystem::remove(path);
  }
}

// An 'auto' record of `kind` with two designations.
std::string AutoRecord(int kind, const std::string& first, const std::string& second) {
  // One kind byte is followed by two zero-ended strings, padded to at least 32 bytes. The "off"
  // case below comes to 1 + 17 + 1 = 19 and is padded; the "first" case has 36 and keeps them.
  std::string bytes(1, static_cast<char>(kind));
  bytes += first + '\0' + second + '\0';
  bytes.resize(std::max<size_t>(bytes.size(), 32), '\0');
  std::string hex = "resource 'auto' 0 \"\"\n  hex ";
  char b[4];
  // Read as unsigned so that a byte above 127 gives two hex digits and not a sign-extended number,
  // which would not fit in b.
  for (unsigned char ch : bytes) {
    std::snprintf(b, sizeof b, "%02X", ch);
    hex += b;
  }
  return hex + "\nend\n";
}

TEST_F(SettingsTest, AutoloadOpensTheRecordedScript) {
  const std::string script =
      std::string("#Mentova Script ") + GlobalString(sc_Version) + "\rEntry: X\rExperiments:: E\rE:: x\r";
  std::filesystem::create_directories(appDir + "/scripts");
  WriteFile(appDir + "/scripts/exp.txt", script);
  struct Case {
    const char* what;
    int kind;
    std::string first, second;
    SInt16 result;
    short loaded;
    size_t messages;
  };
  // The second designation is a fallback: "first" loads although its second leads nowhere, "moved"
  // loads through its second, and "lost" has nothing left to try and says so once.
  const Case cases[] = {
      {"off", 0, ":scripts:exp.txt", "", 0, none_loaded, 0},
      {"first", 1, ":scripts:exp.txt", ":nowhere:gone.txt", 1, script_loaded, 0},
      {"moved", 1, ":old:exp.txt", ":scripts:exp.txt", 1, script_loaded, 0},
      {"lost", 1, ":old:exp.txt", "", 0, none_loaded, 1},
  };
  for (const Case& c : cases) {
    messages.clear();
    const std::string path = appDir + "/settings-" + c.what;
    WriteResources(path, AutoRecord(c.kind, c.first, c.second));
    SettingsResource = OpenResFilePath(path.c_str(), fsRdWrPerm);
    ASSERT_GT(SettingsResource, 0);
    EXPECT_EQ(CheckForAutoload(), c.result) << c.what;
    EXPECT_EQ(loadedState, c.loaded) << c.what;
    EXPECT_EQ(messages.count(), c.messages) << c.what;
    // The script is closed before the settings file, so the next case starts with nothing loaded
    // and its loadedState is its own.
    CloseScriptOrProject(0);
    CloseResFile(SettingsResource);
    SettingsResource = -1;
  }
  // Option held at start opens nothing.
  WriteResources(appDir + "/settings-held", AutoRecord(1, ":scripts:exp.txt", ""));
  SettingsResource = OpenResFilePath((appDir + "/settings-held").c_str(), fsRdWrPerm);
  // The record is one that would load, since the same script opened in the cases above; the flag
  // alone must stop it.
  cancel_autoload = 1;
  EXPECT_EQ(CheckForAutoload(), 0);
  EXPECT_EQ(loadedState, none_loaded);
  cancel_autoload = 0;
}

}  // namespace
