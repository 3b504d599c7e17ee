// Start-up: the once-per-version message, the extensions folder scan and
// its icons, the start-up work with a script handed in, each fault of the
// settings, a command from another program during the intro movie, and the
// program itself started and quit headless.
#include "shell/startup/Startup.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "editor/windows/EditorWindows.h"
#include "foundations/lists/ListUtils.h"
#include "platform/events/InputDriver.h"
#include "platform/files/FinderInfo.h"
#include "platform/menus/MenuBar.h"
#include "platform/movies/Movies.h"
#include "script/read/ScriptFiles.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "shell/events/AppleEventSocket.h"
#include "shell/events/AppleEvents.h"
#include "shell/about/Splash.h"
#include "shell/services/ExtensionCalls.h"
#include "shell/console/Console.h"
#include "shell/events/EventLoop.h"
#include "shell/scripts/ScriptsAndProjects.h"
#include "shell/startup/SettingsFile.h"
#include "shell/ShellFixture.h"

namespace {

// A key code, which names the key pressed, not a character.
constexpr UInt8 kKeyReturn = 36;

struct StartupTest : ShellTest {
  void SetUp() override {
    ShellTest::SetUp();
    LoadApplication();
    StartDesktop();
    shell_test::ResetStartup();
    // The splash has its own tests; here it counts as shown.
    s_bSplashIsShown = 1;
  }
  void TearDown() override {
    CloseScriptOrProject(0);
    // The lists are global, so their pointers are cleared once they are killed; the next scan
    // would otherwise meet a list that no longer exists.
    if (autoAppendList) KillList(autoAppendList);
    autoAppendList = nullptr;
    if (extension_file_names) KillList(extension_file_names);
    extension_file_names = nullptr;
    shell_test::ResetStartup();
    ShellTest::TearDown();
  }
  // A failed assertion here returns from this helper only, so the calling test still goes on.
  void OpenSettings() {
    SettingsRes = FileRec{};
    SetDefaultPrefFile();
    SettingsResource = SetUpSettingsResource(&SettingsRes, MakePreferenceFile);
    ASSERT_GT(SettingsResource, 0);
  }
  // The application's resource file number sits in the high 16 bits and the icon's id in the low
  // ones. File 3 with icon 145 would give 3 * 65536 + 145 = 196753.
  SInt32 Icon(SInt16 id) const { return (static_cast<SInt32>(ApplicationResource) << 16) | id; }
  static std::vector<std::string> FileNames() {
    std::vector<std::string> out;
    for (SInt16 i = 0; extension_file_names && i < extension_file_names->count; ++i)
      out.push_back(static_cast<char*>(GetFromList(extension_file_names, i)));
    return out;
  }
  static std::vector<std::string> Appended() {
    std::vector<std::string> out;
    for (SInt16 i = 0; autoAppendList && i < autoAppendList->count; ++i)
      out.push_back(static_cast<FileRec*>(GetFromList(autoAppendList, i))->name);
    return out;
  }
};

TEST_F(StartupTest, StartupMessageShowsOncePerVersion) {
  OpenSettings();
  OpenResources(appDir + "/text.rsrc", "resource 'TEXT' 300 \"Startup Message\"\n  \"Welcome.\"\nend\n");
  InputDriver input;
  // Round 0 shows the message and records the version; round 1 finds the record and shows nothing,
  // so the count stays at 1.
  for (int round = 0; round < 2; ++round) {
    // The key is pressed before the call because the message waits to be dismissed, and the test
    // gets control back only after that.
    input.PressKey(kKeyReturn);
    DoStartupMessage();
    EXPECT_EQ(shell_test::StartupMessagesShown(), 1) << "round " << round;
  }
  // Get1Resource looks in the current resource file alone, so the settings file is made current
  // first.
  UseResFile(SettingsResource);
  Handle shown = Get1Resource('smsg', 128);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(GetHandleSize(shown), 50);
  char version[256];
  GetVersionNumber(version);
  // An empty version would make the comparison below pass for a record of nothing but zeros.
  EXPECT_STRNE(version, "");
  EXPECT_STREQ(*shown, version);
}

TEST_F(StartupTest, WithoutTheTextNothingIsShownOrWritten) {
  OpenSettings();
  DoStartupMessage();
  EXPECT_EQ(shell_test::StartupMessagesShown(), 0);
  UseResFile(SettingsResource);
  // No version may be recorded for a message that was not shown, or it would count as seen.
  EXPECT_EQ(Get1Resource('smsg', 128), nullptr);
}

TEST_F(StartupTest, MandatoryMessageStaysUpWithoutWaiting) {
  DoMandatoryStartupMessage();
  EXPECT_EQ(mandStartDial, nullptr) << "nothing without the text";
  OpenResources(appDir + "/text.rsrc", "resource 'TEXT' 301 \"Mandatory Startup Message\"\n  \"Read me.\"\nend\n");
  DoMandatoryStartupMessage();
  ASSERT_NE(mandStartDial, nullptr);
  EXPECT_TRUE(IsWindowVisible(mandStartDial));
  const Rect r = mandStartDial->portRect;
  // The template is 340 high, so 240 is left.
  EXPECT_EQ(r.bottom - r.top, 340 - 100) << "its drawing area is 100 pixels shorter than the template";
  // The message stays up after the call returns, so the test has to dispose of it and clear the
  // global pointer itself.
  DisposeDialog(mandStartDial);
  mandStartDial = nullptr;
}

TEST_F(StartupTest, QuitExitsWithZeroAndAFatalErrorWithOne) {
  // Exits throw an ExitRequest while this is on, so the test process survives and can read the
  // status that would have been used.
  shell_test::SetExitThrows(true);
  for (int fatal = 0; fatal < 2; ++fatal) {
    // Opened anew each round, since leaving the program closes the settings file and sets its
    // number to -1.
    OpenSettings();
    int status = -1;
    try {
      if (fatal)
        MentovaFatalExit();
      else
        MentovaExit(0);
    } catch (const shell_test::ExitRequest& exit) {
      status = exit.status;
    }
    EXPECT_EQ(status, fatal) << "fatal " << fatal;
    EXPECT_EQ(SettingsResource, -1) << "the settings file is closed";
  }
  shell_test::SetExitThrows(false);
}

TEST_F(StartupTest, ScanWithoutAnExtensionsFolder) {
  OpenMentovaExtensions(AppVRefNum);
  // Without a folder the scan draws this one icon; the folder test below expects 136 first
  // instead.
  EXPECT_EQ(shell_test::StartupIconsDrawn(), (std::vector<SInt32>{Icon(145)}));
  EXPECT_TRUE(FileNames().empty());
  // The standard library heads the append list even when there are no extensions at all.
  EXPECT_EQ(Appended().front(), ConstantString(ZYM_SHELL_KEYWORDS, __sgc_QorStdLib, "?"));
  EXPECT_EQ(static_cast<FileRec*>(GetFromList(autoAppendList, 0))->vRefNum, -1);
}

TEST_F(StartupTest, OptionHeldCancelsTheAutoload) {
  InputDriver input;
  // The key is held down for the whole scan and let go only afterwards, since the scan is what
  // notices it.
  input.KeyDown(58);
  OpenMentovaExtensions(AppVRefNum);
  input.KeyUp(58);
  EXPECT_EQ(cancel_autoload, 1);
  EXPECT_EQ(shell_test::StartupIconsDrawn().back(), Icon(139));
  OpenSettings();
  EXPECT_EQ(CheckForAutoload(), 0);
}

TEST_F(StartupTest, ExtensionsFolderEntries) {
  const std::string ext = appDir + "/" + ConstantString(ZYM_SHELL_KEYWORDS, __sgc_qorext, "?");
  struct Case {
    const char* what;
    bool subfolder;
    bool files;
    bool movie;
  };
  // An empty folder does not add "Movie" to the names, but a folder holding just a subfolder does,
  // so a subfolder is enough to count as content.
  const Case cases[] = {
      {"empty", false, false, false},
      {"subfolders only", true, false, true},
      {"files", false, true, true},
  };
  for (const Case& c : cases) {
    // Clears the record of drawn icons, so that the first icon seen below belongs to this case.
    shell_test::ResetStartup();
    std::filesystem::remove_all(ext);
    std::filesystem::create_directories(ext);
    if (c.subfolder) std::filesystem::create_directories(ext + "/inner");
    if (c.files) {
      WriteFile(ext + "/lib.txt", "Entry: Y\r");
      FInfo info{};
      info.fdType = 'TEXT';
      info.fdCreator = 'vlmr';
      SetPOSIXFinderInfo(ext + "/lib.txt", &info);
      // The file brings its own icon, tied by the name "Mine" to id 400, and a script in a TEXT
      // resource whose name starts with "Script.". The scan should append that script just as it
      // does lib.txt.
      WriteResources(ext + "/Icons", R"(resource 'STR#' 200 "Startup Icons"
  "Mine"
end
resource 'ics#' 400 "Mine"
  hex 0000000000000000000000000000000000000000000000000000000000000000
  hex FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
end
resource 'TEXT' 401 "Script.Extra"
  "Entry: Z\r"
end
)");
    }
    if (autoAppendList) KillList(autoAppendList);
    if (extension_file_names) KillList(extension_file_names);
    extension_file_names = nullptr;
    // Kept to tell afterwards whether the scan left an extension's file as the current one.
    const SInt16 before = CurResFile();
    OpenMentovaExtensions(AppVRefNum);
    const auto names = FileNames();
    const bool movie = std::find(names.begin(), names.end(), "Movie") != names.end();
    EXPECT_EQ(movie, c.movie) << c.what;
    EXPECT_EQ(shell_test::StartupIconsDrawn().front(), Icon(136)) << c.what;
    if (c.files) {
      EXPECT_NE(std::find(names.begin(), names.end(), "lib.txt"), names.end());
      EXPECT_NE(std::find(names.begin(), names.end(), "Icons"), names.end());
      const auto appended = Appended();
      EXPECT_NE(std::find(appended.begin(), appended.end(), "lib.txt"), appended.end());
      EXPECT_NE(std::find(appended.begin(), appended.end(), "Script.Extra"), appended.end());
      ASSERT_EQ(shell_test::StartupIconsDrawn().size(), 2u);
      // Only the id is compared: the high 16 bits hold the number of the extension's own file,
      // which the test does not know.
      EXPECT_EQ(shell_test::StartupIconsDrawn()[1] & 0xFFFF, 400);
      // The extension's file stays open in the chain.
      const SInt16 top = CurResFile();
      // If the current file changed, it is the extension's file and is closed. Otherwise the file
      // is found through a resource that it alone supplies.
      if (top != before) {
        CloseResFile(top);
      } else {
        Handle h = GetNamedResource('TEXT', PStr("Script.Extra"));
        if (h) CloseResFile(HomeResFile(h));
      }
    }
    UseResFile(ApplicationResource);
  }
}

TEST_F(StartupTest, RegistrationsInExtensionFilesBindOnlyToModulesOfTheProgram) {
  const std::string ext = appDir + "/" + ConstantString(ZYM_SHELL_KEYWORDS, __sgc_qorext, "?");
  std::filesystem::create_directories(ext);
  // Bytes that would be machine code, were anything to run them.
  WriteResources(ext + "/Foreign", "resource 'QorX' 128 \"Foreign(FRGN)\"\n  hex 31C0C3\nend\n");
  const SInt16 before = CurResFile();
  OpenMentovaExtensions(AppVRefNum);
  ReadAvailableQorExtensions();
  messages.clear();
  // Reading and binding are checked apart. A zero id would mean the registration was never read,
  // and the failed load on the next line would then say nothing about binding.
  EXPECT_NE(QORXNameToID("Foreign"), 0) << "the registration is read";
  EXPECT_EQ(LoadQORX("Foreign", 0), 0) << "but binds to nothing";
  const SInt16 top = CurResFile();
  if (top != before) CloseResFile(top);
  ResetExtensionCalls();
}

TEST_F(StartupTest, ScriptHandedInAtLaunchIsLoaded) {
  OpenSettings();
  // With no project open, the settings file also serves as the home file.
  HomeResource = SettingsResource;
  const std::string script =
      std::string("#Mentova Script ") + GlobalString(sc_Version) + "\rEntry: X\rExperiments:: E\rE:: x\r";
  WriteFile(appDir + "/exp.txt", script);
  // The handlers must be in place before the launch event is handled, as they are what carries out
  // the start-up work.
  InstallAEProcs();
  PostLaunchEvent({appDir + "/exp.txt"});
  // At most ten passes, so a start-up that never finishes fails the check below instead of hanging
  // the test.
  for (int i = 0; i < 10 && startingUp; ++i) RealMainEvent(1, 0, 1);
  EXPECT_EQ(startingUp, 0);
  EXPECT_EQ(loadedState, script_loaded);
  ASSERT_NE(ConsoleWindow, nullptr);
  Str255 title;
  GetWTitle(ConsoleWindow, title);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]),
            ConstantString(ZYM_SHELL_MESSAGES, __sgm_qor, "?"))
      << "a script's console has the program's title";
  EXPECT_STREQ(ConsoleScriptName(), "exp.txt");
  EXPECT_NE(GetMenuHandle(300), nullptr) << "the menu bar is up";
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(StartupTest, LaunchWithoutDocumentsSetsUpTheEmptyScript) {
  OpenSettings();
  HomeResource = SettingsResource;
  InstallAEProcs();
  PostLaunchEvent({});
  for (int i = 0; i < 10 && startingUp; ++i) RealMainEvent(1, 0, 1);
  EXPECT_EQ(startingUp, 0);
  EXPECT_EQ(loadedState, none_loaded);
  // With no document given, the program sets up an untitled script, yet loadedState still reports
  // that nothing is loaded.
  EXPECT_EQ(untitledScript, 1);
  // The options came from the settings file.
  EXPECT_EQ(options.tempTimeStep, 1);
}

// The first start-up event opens the splash, whose movie plays before the
// start-up work runs; the start-up work closes it.
TEST_F(StartupTest, TheLaunchEventShowsTheSplashAndTheStartUpWorkClosesIt) {
  OpenSettings();
  HomeResource = SettingsResource;
  std::filesystem::create_directories(appDir + "/Resources");
  const std::string movie = appDir + "/Resources/Mentova Startup Movie.mov";
  // A plain red clip of 64 by 48 is made on the spot: ten frames a second for one second, which is
  // the length the tick count below relies on.
  ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i color=c=red:s=64x48:r=10:d=1 -c:v qtrle -f mov '" +
                         movie + "' 2>/dev/null")
                            .c_str()),
            0);
  // The fixture marks the splash as already shown; this undoes that so that the launch event opens
  // it.
  s_bSplashIsShown = 0;
  InstallAEProcs();
  PostLaunchEvent({});
  const UInt32 start = TickCount();
  for (int i = 0; i < 10 && startingUp; ++i) RealMainEvent(1, 0, 1);
  EXPECT_EQ(startingUp, 0);
  // There are about 60 ticks to a second, so a smaller difference would mean the movie was cut
  // short.
  EXPECT_GE(TickCount() - start, 60u) << "a second of movie";
  EXPECT_EQ(s_bSplashIsShown, 1);
  EXPECT_EQ(splash, nullptr);
  EXPECT_EQ(MsgPrintEndHook, nullptr);
  ExitMovies();
}

// Runs `body` as a user the modes of files and folders hold back: root
// passes every mode, so a test running as root lends it to nobody.
void AsPlainUser(const std::function<void()>& body) {
  const bool asRoot = geteuid() == 0;
  if (asRoot) {
    // Only the effective user changes. The real user is still root, which is what lets the call
    // after the body take the rights back.
    ASSERT_EQ(seteuid(65534), 0);
  }
  body();
  if (asRoot) {
    ASSERT_EQ(seteuid(0), 0);
  }
}

// Each way the settings can fail still starts the program: one message
// naming the path, the defaults, and nothing written into the
// application's folder.
TEST_F(StartupTest, EachSettingsFaultStartsTheProgramWithOneMessage) {
  const std::string settings = ConstantString(ZYM_SHELL_MESSAGES, __sgm_resfil, "?");
  const std::string prefFile = prefDir + "/" + settings;
  const std::string notAFolder = root + "/config-file";
  // Each case makes one fault with `make`, then tells which path the message must name and whether
  // the bad file is renamed or left where it is.
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string named;  // the path the message names
    bool movedAside;
  };
  const Case cases[] = {
      {"damaged", [&] { WriteFile(prefFile, "not a resource file at all, just text"); }, prefFile, true},
      {"empty", [&] { WriteFile(prefFile, ""); }, prefFile, true},
      {"unwritable file",
       [&] {
         WriteResources(prefFile, "resource 'STR ' 5\n  \"kept\"\nend\n");
         chmod(prefFile.c_str(), 0444);
       },
       prefFile, false},
      {"unwritable folder", [&] { chmod(prefDir.c_str(), 0555); }, prefDir, false},
      {"XDG_CONFIG_HOME a file",
       [&] {
         WriteFile(notAFolder, "x");
         setenv("XDG_CONFIG_HOME", notAFolder.c_str(), 1);
       },
       notAFolder, false},
  };
  // Folders the unprivileged user can walk through and write where meant.
  const std::string tmp = root + "/tmp";
  std::filesystem::create_directories(tmp);
  chmod(tmp.c_str(), 01777);
  // Others may enter and read these folders but not write in them, so a run lent to the plain user
  // can reach the preferences without being able to write beside the application.
  for (const std::string& d : {root, home, home + "/.config", appDir}) chmod(d.c_str(), 0755);
  const char* savedTmp = std::getenv("TMPDIR");
  // Copied at once, because the pointer from getenv may no longer hold the old value after setenv.
  const std::string keepTmp = savedTmp ? savedTmp : "";
  // Settings kept for the session alone then land in a folder the test knows, so they can be told
  // by their path.
  setenv("TMPDIR", tmp.c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(prefDir);
    std::filesystem::create_directories(prefDir);
    // Opened to everyone before the fault is made. The other way round, this would undo the case
    // that takes write permission away from the folder.
    chmod(prefDir.c_str(), 0777);
    c.make();
    // The user's own file: the unprivileged user may write what they may.
    if (std::filesystem::exists(prefFile) && std::string(c.what) != "unwritable file") chmod(prefFile.c_str(), 0666);
    const std::string before = ReadFile(prefFile);
    messages.clear();
    shell_test::ResetStartup();
    // Only the opening of the settings runs with fewer rights; the launch that follows keeps the
    // test's own.
    AsPlainUser([] {
      SettingsRes = FileRec{};
      SetDefaultPrefFile();
      SettingsResource = SetUpSettingsResource(&SettingsRes, MakePreferenceFile);
    });
    HomeResource = SettingsResource;
    ASSERT_GT(SettingsResource, 0) << "the settings are there to use";
    ASSERT_EQ(messages.count(), 1u);
    // The quotation marks are part of the search, so a message naming a file inside the folder
    // does not pass for one naming the folder itself.
    EXPECT_NE(messages.last().text.find("\"" + c.named + "\""), std::string::npos) << messages.last().text;
    EXPECT_NE(messages.last().defaultCode, MSG_EXIT) << "the start goes on";
    if (c.movedAside) {
      // The renamed file must hold the very bytes the fault put there, so the user loses nothing
      // when a new file takes its place.
      EXPECT_EQ(ReadFile(prefFile + ".damaged"), before) << "the damaged file is kept beside";
      std::string path;
      ASSERT_TRUE(GetResFilePath(SettingsResource, &path));
      EXPECT_EQ(path, prefFile) << "a new one in its place";
    } else {
      std::string path;
      ASSERT_TRUE(GetResFilePath(SettingsResource, &path));
      // A match at position 0 means the path begins with the temporary folder.
      EXPECT_EQ(path.rfind(tmp + "/", 0), 0u) << path << ": kept for the session only";
      if (std::string(c.what) == "unwritable file") {
        UseResFile(SettingsResource);
        // The session's copy holds the user's own resource 5, so the unwritable file was read and
        // not replaced by plain defaults.
        EXPECT_NE(Get1Resource('STR ', 5), nullptr) << "starting from the user's settings";
      }
    }
    EXPECT_TRUE(std::filesystem::is_empty(appDir)) << "nothing in the application's folder";
    InstallAEProcs();
    PostLaunchEvent({});
    for (int i = 0; i < 10 && startingUp; ++i) RealMainEvent(1, 0, 1);
    EXPECT_EQ(startingUp, 0);
    EXPECT_EQ(untitledScript, 1);
    EXPECT_EQ(options.tempTimeStep, 1) << "the default options";
    // Counted again after the whole launch: the start-up work must not repeat the message.
    EXPECT_EQ(messages.count(), 1u) << "said once";
    CloseScriptOrProject(0);
    CloseResFile(SettingsResource);
    SettingsResource = HomeResource = -1;
    // The last case sets this variable; it must not outlive that case and send later settings to a
    // path that is a file.
    unsetenv("XDG_CONFIG_HOME");
    chmod(prefDir.c_str(), 0700);
  }
  if (keepTmp.empty())
    unsetenv("TMPDIR");
  else
    setenv("TMPDIR", keepTmp.c_str(), 1);
}

// A command another program sends while the intro movie plays is handled
// after the start-up work has opened the files given at launch, not amid it.
TEST_F(StartupTest, ACommandDuringTheIntroMovieWaitsForTheFilesGivenAtLaunch) {
  OpenSettings();
  HomeResource = SettingsResource;
  std::filesystem::create_directories(appDir + "/Resources");
  ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i color=c=red:s=64x48:r=10:d=1 -c:v qtrle -f mov '" +
                         appDir + "/Resources/Mentova Startup Movie.mov' 2>/dev/null")
                            .c_str()),
            0);
  WriteFile(appDir + "/first.txt", "given at launch\r");
  WriteFile(appDir + "/second.txt", "sent during the movie\r");
  const std::string run = root + "/run";
  // The runtime folder is the test's own, open to its owner alone, and is made before the socket
  // is started.
  mkdir(run.c_str(), 0700);
  const char* savedRuntime = std::getenv("XDG_RUNTIME_DIR");
  const std::string keepRuntime = savedRuntime ? savedRuntime : "";
  setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
  ASSERT_TRUE(StartAppleEventSocket());
  s_bSplashIsShown = 0;
  InstallAEProcs();
  // The launch file is posted before the other command is sent; the order of the opened windows
  // below depends on start-up finishing with it first.
  PostLaunchEvent({appDir + "/first.txt"});
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", AppleEventSocketPath().c_str());
  // The test is its own client, in the same process as the event loop. The connection waits in the
  // listening queue until the loop below gets to it.
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // One command is a line: the four-letter code, a tab, the path and a newline.
  const std::string line = "odoc\t" + appDir + "/second.txt\n";
  ASSERT_EQ(send(fd, line.data(), line.size(), MSG_NOSIGNAL), static_cast<ssize_t>(line.size()));
  std::string answer;
  // Twenty seconds is the limit, so a command that never gets an answer fails the test instead of
  // stopping it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (answer.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    RealMainEvent(1, 0, 1);
    char buffer[64];
    // Must not block: the answer comes from the event loop that this same thread runs, so waiting
    // here would wait for ever.
    const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) answer.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  StopAppleEventSocket();
  if (keepRuntime.empty())
    unsetenv("XDG_RUNTIME_DIR");
  else
    setenv("XDG_RUNTIME_DIR", keepRuntime.c_str(), 1);
  EXPECT_EQ(answer, "0\n");
  EXPECT_EQ(startingUp, 0);
  std::vector<std::string> opened;
  // The list's elements hold window pointers, hence the extra dereference. Names are collected in
  // list order, and the comparison puts the launch file first.
  for (SInt16 i = 0; editWindowsList && i < editWindowsList->count; ++i)
    opened.push_back(EditorOf(*static_cast<WindowPtr*>(GetFromList(editWindowsList, i)))->file.name);
  EXPECT_EQ(opened, (std::vector<std::string>{"first.txt", "second.txt"}));
  editor_test::CloseAllEditors();
  ExitMovies();
}

// The program itself, headless in a fresh home: it starts, opens the
// script given, reaches its idle loop and quits with status 0.
TEST_F(StartupTest, ProgramStartsHeadlessAndQuitsCleanly) {
  const std::string script =
      std::string("#Mentova Script ") + GlobalString(sc_Version) + "\rEntry: X\rExperiments:: E\rE:: x\r";
  WriteFile(appDir + "/exp.txt", script);
  // The program ends through exit(), leaving what lives as long as it does,
  // so the leak check at exit is left out.
  const std::string command = "cd '" + appDir + "' && env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0" +
                              " HOME='" + home + "' '" + MENTOVA_BUILD_DIR +
                              "/app/mentova' --quit-when-idle exp.txt 2>&1";
  // Error output is joined to normal output, so complaints written to either end up in the text
  // searched and shown below.
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buf[256];
  while (fgets(buf, sizeof buf, out)) text += buf;
  // Called once the output is read to its end; this waits for the program and gives its exit
  // status.
  const int status = pclose(out);
  ASSERT_TRUE(WIFEXITED(status)) << text;
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  // The builder's designer configuration read at start without a complaint.
  EXPECT_EQ(text.find("Builder:"), std::string::npos) << text;
  // The home is fresh, so this file can only have been made by the run itself, in its normal
  // place.
  EXPECT_TRUE(std::filesystem::exists(prefDir + "/" + ConstantString(ZYM_SHELL_MESSAGES, __sgm_resfil, "?")));
}

}  // namespace
