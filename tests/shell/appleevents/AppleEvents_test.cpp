// Events from other programs and files handed in: documents in order, a
// compiled file run at the next plain pass, the run events and their
// Boolean, the question over a loaded script, resource files, and the
// socket with its line protocol and its refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "ResCompiler.h"
#include "editor/windows/EditorWindows.h"
#include "foundations/files/FileChoosers.h"
#include "platform/files/FileChooser.h"
#include "platform/files/FileSpec.h"
#include "platform/files/FinderInfo.h"
#include "runtime/data/StdDFIL.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "shell/events/AppleEventSocket.h"
#include "shell/events/AppleEvents.h"
#include "shell/events/EventLoop.h"
#include "shell/events/FilesHandedIn.h"
#include "shell/run/RunShellSupport.h"
#include "shell/startup/ShellGlobals.h"

namespace {

// The questions asked, and the answer each gets.
std::vector<std::string>& Asked() {
  static std::vector<std::string> texts;
  return texts;
}
short answer = MSG_EXTRA;
short AnswerQuestion(short* result, char*, short, char* text) {
  if (!result) return 1;
  Asked().push_back(text ? text : "");
  *result = answer;
  return 1;
}

bool OtherUser(int, uid_t* uid) {
  *uid = geteuid() + 1;
  return true;
}

}  // namespace

// The editor windows open now, and the file of the front one.
int OpenEditorCount() { return editWindowsList ? editWindowsList->count : 0; }
const char* FrontEditorName() {
  const EditorRec* rec = EditorOf(FrontWindow());
  return rec ? rec->file.name : "";
}

class AppleEventsTest : public RunShellTest {
 protected:
  void SetUp() override {
    RunShellTest::SetUp();
    InstallAEProcs();
    startingUp = 0;
    // The splash has its own tests; here it counts as shown.
    s_bSplashIsShown = 1;
    looplooploop = 1;
    editor_test::CloseAllEditors();
    Asked().clear();
    answer = MSG_EXTRA;
    Load("");
    capturing = MsgPrintStartHook;
    savedRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
  }
  void TearDown() override {
    MsgPrintStartHook = capturing;
    StopAppleEventSocket();
    shell_test::SetPeerUidReader(nullptr);
    shell_test::ResetAppleEvents();
    QueuedRunFileType = 0;
    looplooploop = 1;
    if (savedRuntime.empty())
      unsetenv("XDG_RUNTIME_DIR");
    else
      setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    // Editors opened by handed-in files are closed here, while their
    // windows still exist: the base tear-down disposes every window.
    editor_test::CloseAllEditors();
    RunShellTest::TearDown();
  }

  // A file of `text` typed `type` ('TEXT' when 0).
  std::string File(const std::string& name, const std::string& text, OSType type = 0) {
    const std::string path = root + "/" + name;
    { std::ofstream(path, std::ios::binary) << text; }
    FSSpec spec;
    EXPECT_EQ(FSPathMakeFSSpec(path, &spec), noErr);
    FInfo info{};
    FSpGetFInfo(&spec, &info);
    info.fdType = type ? type : 'TEXT';
    FSpSetFInfo(&spec, &info);
    return path;
  }
  static FileRec Rec(const std::string& path) {
    FSSpec spec;
    FileRec rec{};
    FSPathMakeFSSpec(path, &spec);
    FSSpecToFileRec(&spec, &rec);
    return rec;
  }
  static void Passes(int n) {
    for (int i = 0; i < n; ++i) RealMainEvent(1, 0, 0);
  }
  // A folder for the socket, ours alone.
  void PrivateRuntime() {
    const std::string run = root + "/run";
    mkdir(run.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
  }
  // Sends `lines` through socat while the loop runs; what came back.
  std::string Socat(const std::string& lines, size_t answers) {
    const std::string in = root + "/socat.in", out = root + "/socat.out";
    { std::ofstream(in, std::ios::binary) << lines; }
    std::remove(out.c_str());
    const std::string cmd = "(socat -t 3 - UNIX-CONNECT:" + AppleEventSocketPath() + " <" + in + " >" + out +
                            " 2>/dev/null; echo done >" + out + ".end) &";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string got;
    while (std::chrono::steady_clock::now() < deadline) {
      RealMainEvent(1, 0, 0);
      got = ReadFile(out);
      if (static_cast<size_t>(std::count(got.begin(), got.end(), '\n')) >= answers &&
          std::filesystem::exists(out + ".end"))
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::remove((out + ".end").c_str());
    return got;
  }
  static void WriteResourcesTo(const std::string& path, const std::string& text) {
    std::vector<rescomp::CompiledResource> compiled;
    std::vector<std::string> errors;
    ASSERT_TRUE(rescomp::CompileDescription(text, "fixture.r", &compiled, &errors) &&
                rescomp::WriteResourceFile(path, compiled, &errors))
        << (errors.empty() ? "" : errors.front());
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  std::string savedRuntime;
  MsgPrintHook capturing = nullptr;
};

TEST_F(AppleEventsTest, ThreeDocumentsAreHandledInTheirOrder) {
  MsgPrintStartHook = AnswerQuestion;
  const std::string tag = GlobalString(sc_LOG_TAG);
  const std::string a = File("a.log", tag + "\rA\r"), b = File("b.log", tag + "\rB\r"), c = File("c.log", tag + "\r");
  PostLaunchEvent({a, b, c});
  Passes(2);
  ASSERT_EQ(Asked().size(), 3u);
  EXPECT_NE(Asked()[0].find("a.log"), std::string::npos);
  EXPECT_NE(Asked()[1].find("b.log"), std::string::npos);
  EXPECT_NE(Asked()[2].find("c.log"), std::string::npos);
  EXPECT_EQ(OpenEditorCount(), 3) << "the text button opens each as text";
  EXPECT_STREQ(FrontEditorName(), "c.log");
}

TEST_F(AppleEventsTest, ACompiledFileRunsAtTheNextPlainPassNotInTheHandler) {
  const std::string ims = File("exp.ims", "not a compiled experiment", 'IMS_');
  PostLaunchEvent({ims});
  RealMainEvent(1, 0, 0);
  EXPECT_EQ(QueuedRunFileType, static_cast<SInt32>('IMS_')) << "queued by the handler";
  EXPECT_EQ(messages.count(), 0u) << "nothing ran yet";
  RealMainEvent(1, 1, 0);
  EXPECT_EQ(QueuedRunFileType, static_cast<SInt32>('IMS_')) << "a modal pass leaves it";
  // A plain pass inside the run (here: while its report is up) must not
  // start the same file again.
  messages.setOnMessage([] { RealMainEvent(1, 0, 0); });
  RealMainEvent(1, 0, 0);
  messages.setOnMessage(nullptr);
  EXPECT_EQ(QueuedRunFileType, 0);
  EXPECT_EQ(messages.count(), 1u) << "the run reported the file it could not use, once";
}

TEST_F(AppleEventsTest, RunEventsTakeTheirBooleanAndAMissingOneRunsNothing) {
  struct Case {
    UInt32 id;
    short param;
    OSErr result;
    short expMode;
  };
  const Case cases[] = {{kAERunScript, 1, noErr, PRACTICE_MODE},
                        {kAEEvaluateScript, 1, noErr, PRACTICE_MODE},
                        {kAERunScript, 0, noErr, RUN_MODE},
                        {kAEEvaluateScript, -1, errAEParamMissed, -1},
                        {kAERunScript, -1, errAEParamMissed, -1}};
  for (const Case& c : cases) {
    VelmarEnv.expMode = -1;
    device_test::Log().clear();
    OSErr got = 1;
    AppleEventRec event;
    event.eventClass = kOwnEventClass;
    event.eventID = c.id;
    event.boolParam = c.param;
    event.reply = [&](OSErr r) { got = r; };
    PostAppleEvent(std::move(event));
    Passes(1);
    EXPECT_EQ(got, c.result) << c.param;
    EXPECT_EQ(VelmarEnv.expMode, c.expMode) << c.param;
    EXPECT_EQ(Built() > 0, c.result == noErr) << c.param;
  }
}

TEST_F(AppleEventsTest, ARunThatAFailedDataWriteEndedAnswersTheWritesError) {
  data_test::ScratchDisk disk;
  disk.Mount();
  Load(" DataFile: \"d.txt\"\r");
  SetOrAddATok(LocateAttrib(Exp(), "DataFilters"), 0, std::string("StandardData").data());
  auto run = [&] {
    OSErr got = 1;
    AppleEventRec event;
    event.eventClass = kOwnEventClass;
    event.eventID = kAERunScript;
    event.boolParam = 0;
    event.reply = [&](OSErr r) { got = r; };
    PostAppleEvent(std::move(event));
    Passes(1);
    return got;
  };
  std_dfil_test::FailNthWrite(1);
  EXPECT_EQ(run(), dskFulErr);
  std_dfil_test::FailNthWrite(0);
  EXPECT_EQ(run(), noErr) << "the next run writes its file";
  EXPECT_NE(disk.Read("Exp/d.txt").find("Trial\t"), std::string::npos);
  disk.Unmount();
}

TEST_F(AppleEventsTest, AScriptOverALoadedOneAsksAndTheTextButtonOpensItAsText) {
  MsgPrintStartHook = AnswerQuestion;
  configDirty = 1;
  const std::string script = File("other.txt", std::string(ConstantString(ZYM_SCRIPT_KEYWORDS, __ZYMTag, "?")) +
                                                   " 1.0\rX::\r 1\r");
  FileRec rec = Rec(script);
  short opened = 0;
  HandlePassedInFile(&rec, &opened, 1);
  ASSERT_EQ(Asked().size(), 1u);
  char expected[512];
  std::snprintf(expected, sizeof expected, ConstantString(ZYM_SHELL_MESSAGES, __sgm_tos, "?"), "other.txt");
  EXPECT_EQ(Asked()[0], expected);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(loadedState, script_loaded) << "the loaded script stays";
  EXPECT_EQ(OpenEditorCount(), 1);
  EXPECT_STREQ(FrontEditorName(), "other.txt");
  configDirty = 0;
}

TEST_F(AppleEventsTest, AResourceFileHandedInAddsRegistrationsThatBindOnlyToBuiltInModules) {
  const std::string path = root + "/Foreign";
  WriteResourcesTo(path, "resource 'QorX' 128 \"Foreign(FRGN)\"\n  hex 31C0C3\nend\n");
  FSSpec spec;
  FSPathMakeFSSpec(path, &spec);
  FInfo info{};
  FSpGetFInfo(&spec, &info);
  info.fdType = 'Mres';
  FSpSetFInfo(&spec, &info);
  const SInt16 before = CurResFile();
  FileRec rec = Rec(path);
  HandlePassedInFile(&rec, nullptr, 1);
  EXPECT_NE(CurResFile(), before) << "its resources stay available";
  EXPECT_NE(QORXNameToID("Foreign"), 0) << "the registration is read";
  EXPECT_EQ(LoadQORX("Foreign", 0), 0) << "but binds to nothing";
  if (CurResFile() != before) CloseResFile(CurResFile());
  messages.clear();
}

TEST_F(AppleEventsTest, TheTestCommandOffersEveryFileAndQueuesTheChoice) {
  const std::string ims = File("any.ims", "bytes", 'IMS_');
  ScriptedFileChooser chooser;
  ScopedFileChooser use{&chooser};
  FSSpec spec;
  ASSERT_EQ(FSPathMakeFSSpec(ims, &spec), noErr);
  chooser.QueueChoice(spec);
  NavTypeListHandle before = g_FileTypeList;
  TestFileInFromFinder();
  ASSERT_EQ(chooser.openRequests.size(), 1u);
  EXPECT_EQ(chooser.openRequests[0].prompt, "Get a test file");
  EXPECT_STREQ(autoOpenFile.name, "any.ims") << "a file of any type can be chosen";
  EXPECT_EQ(autoOpenIsGeneral, 1);
  EXPECT_EQ(g_FileTypeList, before) << "the chooser's types are put back";
  // The next plain pass hands it in.
  RealMainEvent(1, 0, 0);
  EXPECT_EQ(autoOpenFile.name[0], 0);
  EXPECT_EQ(QueuedRunFileType, static_cast<SInt32>('IMS_'));
  QueuedRunFileType = 0;
}

TEST_F(AppleEventsTest, SocatDrivesDocumentsAndRunsOverThePrivateSocket) {
  PrivateRuntime();
  ASSERT_TRUE(StartAppleEventSocket());
  struct stat st{};
  ASSERT_EQ(lstat(AppleEventSocketPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string text = File("notes.txt", "some notes\r");
  device_test::Log().clear();
  VelmarEnv.expMode = -1;
  EXPECT_EQ(Socat("odoc\t" + text + "\nMrun false\n", 2), "0\n0\n");
  EXPECT_EQ(OpenEditorCount(), 1);
  EXPECT_EQ(VelmarEnv.expMode, RUN_MODE);
  EXPECT_GT(Built(), 0);
  // Answers keep the order of the lines, also when a later one is refused at once.
  EXPECT_EQ(Socat("Mrun false\nhello\n", 2), "0\n-1708\n");

  // What the protocol refuses is answered at once, and nothing happens.
  VelmarEnv.expMode = -1;
  EXPECT_EQ(Socat("hello\nodoc\trelative.txt\nodoc\nMrun\nMevl maybe\n", 5), "-1708\n-50\n-50\n-1701\n-1701\n");
  EXPECT_EQ(VelmarEnv.expMode, -1);
  EXPECT_EQ(OpenEditorCount(), 1);

  // A line over 4,096 bytes ends the connection before anything after it.
  EXPECT_EQ(Socat(std::string(10000, 'x') + "\nquit\n", 0), "");
  EXPECT_EQ(looplooploop, 1);
  EXPECT_EQ(Socat("pdoc\t/x\n", 1), "0\n") << "the next connection is served";
}

TEST_F(AppleEventsTest, AnotherUserIsRefused) {
  PrivateRuntime();
  ASSERT_TRUE(StartAppleEventSocket());
  // SO_PEERCRED naming another user: the connection is closed unread.
  shell_test::SetPeerUidReader(OtherUser);
  EXPECT_EQ(Socat("quit\n", 0), "");
  EXPECT_EQ(looplooploop, 1);
  shell_test::SetPeerUidReader(nullptr);
  EXPECT_FALSE(PeerAllowed(geteuid() + 1));
  EXPECT_TRUE(PeerAllowed(geteuid()));

  // A real second user cannot even reach the socket.
  if (geteuid() != 0) GTEST_SKIP() << "a second user needs root to be made";
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    const std::string cmd = "socat -t 1 - UNIX-CONNECT:" + AppleEventSocketPath() + " </dev/null >/dev/null 2>&1";
    _exit(std::system(cmd.c_str()) == 0 ? 1 : 0);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
    RealMainEvent(1, 0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user's connection failed";
  EXPECT_EQ(looplooploop, 1);
}

TEST_F(AppleEventsTest, TheSocketFolderMustBeTheUsersAlone) {
  const std::string open = root + "/open";
  mkdir(open.c_str(), 0755);
  chmod(open.c_str(), 0755);
  setenv("XDG_RUNTIME_DIR", open.c_str(), 1);
  const std::string tmp = root + "/tmp";
  mkdir(tmp.c_str(), 0700);
  const char* savedTmp = std::getenv("TMPDIR");
  const std::string keepTmp = savedTmp ? savedTmp : "";
  setenv("TMPDIR", tmp.c_str(), 1);
  std::string why;
  EXPECT_EQ(AppleEventSocketFolder(&why), tmp + "/mentova-" + std::to_string(geteuid()))
      << "a runtime folder others can enter is passed over";
  // A folder of that name that others can enter is refused.
  const std::string ours = tmp + "/mentova-" + std::to_string(geteuid());
  chmod(ours.c_str(), 0755);
  EXPECT_EQ(AppleEventSocketFolder(&why), "");
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(StartAppleEventSocket());
  if (keepTmp.empty())
    unsetenv("TMPDIR");
  else
    setenv("TMPDIR", keepTmp.c_str(), 1);
}
