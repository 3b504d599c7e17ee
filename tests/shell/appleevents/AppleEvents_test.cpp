// Events from other programs and files handed in: documents in order, a
// compiled file run at the next plain pass, names that are no file, the run
// events and their Boolean, the question over a loaded script, resource
// files, and the socket with its line protocol, its refusals, bursts and
// idle clients.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
#include "runtime/extensions/ExtensionRegistry.h"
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
  // A client of the socket, connected; -1 when refused.
  static int Connect() {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", AppleEventSocketPath().c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }
  static void SendAll(int fd, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      ASSERT_GT(n, 0);
      done += static_cast<size_t>(n);
    }
  }
  // Runs the loop until `fd` brought `answers` lines, was closed, or the
  // time ran out; what came.
  static std::string Answers(int fd, size_t answers, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string got;
    char buffer[4096];
    while (static_cast<size_t>(std::count(got.begin(), got.end(), '\n')) < answers &&
           std::chrono::steady_clock::now() < deadline) {
      RealMainEvent(1, 0, 0);
      const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) got.append(buffer, static_cast<size_t>(n));
      if (n == 0) break;
    }
    return got;
  }
  // Lets the socket read and post without the loop handling an event.
  static void PollOnly() {
    EventRecord e;
    EventAvail(0, &e);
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

// A pipe handed in would hold the whole program in open(); a device would
// be opened: each is refused at once, reported, and its error answered.
TEST_F(AppleEventsTest, APipeADeviceAndALinkToAPipeHandedInAreRefusedAtOnce) {
  alarm(30);  // a handler that blocks fails the test instead of hanging it
  const std::string pipe = root + "/pipe", link = root + "/link to pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(symlink(pipe.c_str(), link.c_str()), 0);
  const int editors = OpenEditorCount();
  for (const std::string& path : {pipe, std::string("/dev/null"), link}) {
    SCOPED_TRACE(path);
    messages.clear();
    OSErr got = 1;
    AppleEventRec event;
    event.eventID = kAEOpenDocuments;
    event.paths = {path};
    event.reply = [&](OSErr r) { got = r; };
    const auto start = std::chrono::steady_clock::now();
    PostAppleEvent(std::move(event));
    Passes(2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(got, notAFileErr);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_NE(messages.last().text.find(path.substr(path.rfind('/') + 1)), std::string::npos) << messages.last().text;
    EXPECT_EQ(OpenEditorCount(), editors);
  }
  alarm(0);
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

// Each line of a burst gets its answer, in order, however many there are:
// the socket takes no more than the queue can hold and leaves the rest to
// wait, and a line refused at once keeps its place among them.
TEST_F(AppleEventsTest, EveryLineOfABurstInOneWriteGetsItsAnswer) {
  PrivateRuntime();
  ASSERT_TRUE(StartAppleEventSocket());
  for (int lines : {65, 1000}) {
    SCOPED_TRACE(lines);
    std::string burst, expected;
    for (int i = 0; i < lines; ++i) {
      burst += i % 10 == 9 ? "hello\n" : "pdoc\t/x\n";
      expected += i % 10 == 9 ? "-1708\n" : "0\n";
    }
    const int fd = Connect();
    ASSERT_GE(fd, 0);
    SendAll(fd, burst);
    shutdown(fd, SHUT_WR);
    EXPECT_EQ(Answers(fd, static_cast<size_t>(lines)), expected);
    close(fd);
  }
}

// What other programs send never pushes the user's own keys out of the
// queue; when other clients have filled the queue, a line is answered busy
// at once instead of waiting unanswered.
TEST_F(AppleEventsTest, ABurstKeepsTheUsersInputAndAFullQueueAnswersBusy) {
  PrivateRuntime();
  ASSERT_TRUE(StartAppleEventSocket());
  for (UInt32 key = 1; key <= 5; ++key) ASSERT_EQ(PostEvent(keyDown, key), noErr);
  const int a = Connect(), b = Connect();
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  std::string many;
  for (int i = 0; i < 200; ++i) many += "pdoc\t/x\n";
  SendAll(a, many);
  for (int i = 0; i < 5; ++i) PollOnly();
  SendAll(b, "pdoc\t/x\npdoc\t/x\n");
  for (int i = 0; i < 5; ++i) PollOnly();
  // Nothing was handled yet: b finds no room and hears so at once.
  char buffer[64] = {};
  const ssize_t n = recv(b, buffer, sizeof buffer - 1, MSG_DONTWAIT);
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), "-1712\n-1712\n");
  std::vector<UInt32> keys;
  EventRecord e;
  while (GetNextEvent(keyDownMask, &e)) keys.push_back(static_cast<UInt32>(e.message));
  EXPECT_EQ(keys, (std::vector<UInt32>{1, 2, 3, 4, 5}));
  shutdown(a, SHUT_WR);
  std::string all;
  for (int i = 0; i < 200; ++i) all += "0\n";
  EXPECT_EQ(Answers(a, 200), all);
  close(a);
  close(b);
}

// Clients that connect and never send take no one's place: a new client
// is served at once, at most 64 are kept, and an idle one is closed.
TEST_F(AppleEventsTest, IdleClientsNeitherLockOthersOutNorStayForEver) {
  PrivateRuntime();
  ASSERT_TRUE(StartAppleEventSocket());
  std::vector<int> idle;
  for (int i = 0; i < 100; ++i) {
    idle.push_back(Connect());
    ASSERT_GE(idle.back(), 0);
    if (i % 10 == 9) PollOnly();
  }
  PollOnly();
  EXPECT_EQ(shell_test::AppleEventSocketClients(), kAppleEventSocketClients);
  const auto start = std::chrono::steady_clock::now();
  const int fd = Connect();
  ASSERT_GE(fd, 0);
  SendAll(fd, "pdoc\t/x\n");
  EXPECT_EQ(Answers(fd, 1, std::chrono::seconds(1)), "0\n");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  close(fd);

  // Past the idle limit (shortened here from 10 s) every idle one goes.
  shell_test::SetAppleEventSocketIdleLimit(std::chrono::milliseconds(200));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (shell_test::AppleEventSocketClients() > 0 && std::chrono::steady_clock::now() < deadline) {
    PollOnly();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  shell_test::SetAppleEventSocketIdleLimit(std::chrono::milliseconds(0));
  EXPECT_EQ(shell_test::AppleEventSocketClients(), 0u);
  char byte;
  EXPECT_EQ(recv(idle.back(), &byte, 1, MSG_DONTWAIT), 0) << "closed, not left hanging";
  for (int c : idle) close(c);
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
