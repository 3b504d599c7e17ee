// Open files by reference number, and what is refused as no file.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "TempVolume.h"
#include "platform/files/FinderInfo.h"

namespace {

// Covers files opened by reference number: how the mark and the end of file move, which opens are
// allowed side by side, and which paths are refused. FSpOpenDF yields a reference that the read,
// write and position calls use until FSClose ends it. The fixture supplies an empty file, so
// lengths and positions count from zero. The last test needs only the volume and lays out pipes, a
// socket and links itself.
struct OpenFiles : TempVolume {
  FSSpec spec;
  void SetUp() override {
    TempVolume::SetUp();
    Write("f", "");
    spec = Spec("Disk:f");
  }
};

TEST_F(OpenFiles, MarkAndEndOfFile) {
  SInt16 ref = 0;
  ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
  SInt32 count = 11;
  ASSERT_EQ(FSWrite(ref, &count, "hello world"), noErr);
  EXPECT_EQ(count, 11);

  char buf[32] = {};
  ASSERT_EQ(SetFPos(ref, fsFromStart, 6), noErr);
  count = 10;
  // From mark 6 in 11 bytes only 5 are left. They are delivered and counted in spite of the error,
  // so callers must look at count as well.
  EXPECT_EQ(FSRead(ref, &count, buf), eofErr) << "fewer bytes than asked";
  EXPECT_EQ(count, 5);
  EXPECT_EQ(std::string(buf, 5), "world");

  SInt32 pos = -1;
  // 11 - 5 gives 6.
  ASSERT_EQ(SetFPos(ref, fsFromLEOF, -5), noErr);
  EXPECT_EQ(GetFPos(ref, &pos), noErr);
  EXPECT_EQ(pos, 6);
  // 6 - 7 would be before the start of the file.
  EXPECT_EQ(SetFPos(ref, fsFromMark, -7), posErr);
  GetFPos(ref, &pos);
  EXPECT_EQ(pos, 6) << "a refused move leaves the mark";
  // Unlike the refused move above, this one reports an error and still moves the mark.
  EXPECT_EQ(SetFPos(ref, fsFromStart, 50), eofErr);
  GetFPos(ref, &pos);
  EXPECT_EQ(pos, 11) << "a move past the end stops there";
  EXPECT_EQ(SetFPos(ref, 9, 0), paramErr);

  ASSERT_EQ(SetEOF(ref, 5), noErr);
  SInt32 eof = 0;
  ASSERT_EQ(GetEOF(ref, &eof), noErr);
  EXPECT_EQ(eof, 5);
  GetFPos(ref, &pos);
  // The mark stood at 11, beyond the new end, and was pulled back to it.
  EXPECT_EQ(pos, 5);
  ASSERT_EQ(SetEOF(ref, 8), noErr);  // growing fills with zeros
  ASSERT_EQ(FSClose(ref), noErr);
  EXPECT_EQ(Read("f"), std::string("hello\0\0\0", 8));
  EXPECT_EQ(FSClose(ref), rfNumErr);
  EXPECT_EQ(FSRead(ref, &count, buf), rfNumErr);
}

TEST_F(OpenFiles, PermissionsAndWriteLocks) {
  SInt16 reader = 0, writer = 0, other = 0;
  // This reader stays open until the end of the test, so the later opens also show that a reader
  // does not hinder a writer.
  ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &reader), noErr);
  SInt32 count = 1;
  EXPECT_EQ(FSWrite(reader, &count, "x"), wrPermErr);
  EXPECT_EQ(SetEOF(reader, 0), wrPermErr);

  ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &writer), noErr);
  EXPECT_NE(writer, reader);
  EXPECT_EQ(FSpOpenDF(&spec, fsWrPerm, &other), opWrErr) << "one writer at a time";
  EXPECT_EQ(FSpOpenDF(&spec, fsRdWrShPerm, &other), opWrErr) << "no sharing with an exclusive writer";
  ASSERT_EQ(FSpOpenDF(&spec, fsCurPerm, &other), noErr) << "whatever is allowed: reading";
  count = 1;
  // The open succeeded, but with reading only, because the exclusive writer is still there.
  EXPECT_EQ(FSWrite(other, &count, "x"), wrPermErr);
  FSClose(other);

  // Another process is refused the same way.
  const pid_t pid = fork();
  if (pid == 0) {
    SInt16 r = 0;
    // _exit keeps the child from returning into the test framework, where the fixture's teardown
    // would remove the parent's directory.
    _exit(FSpOpenDF(&spec, fsRdWrPerm, &r) == opWrErr ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  FSClose(writer);
  SInt16 shared1 = 0, shared2 = 0;
  ASSERT_EQ(FSpOpenDF(&spec, fsRdWrShPerm, &shared1), noErr);
  ASSERT_EQ(FSpOpenDF(&spec, fsRdWrShPerm, &shared2), noErr);
  // Shared writers admit each other but keep out an exclusive one.
  EXPECT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &other), opWrErr);
  FSClose(shared1);
  FSClose(shared2);
  ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &writer), noErr) << "closing releases the lock";
  FSClose(writer);
  FSClose(reader);

  EXPECT_EQ(FSpOpenDF(&spec, 9, &other), paramErr);
  FSSpec folder = Spec("Disk:");
  EXPECT_EQ(FSpOpenDF(&folder, fsRdPerm, &other), notAFileErr);
}

// A pipe by a file's name would hold open() until a writer came, a device
// would be woken by it: only regular files are opened, and everything else
// is refused at once, also through a link and as a file's sidecar.
TEST_F(TempVolume, OnlyRegularFilesOpenAndNothingElseWaits) {
  alarm(20);  // a call that blocks fails the test instead of hanging it
  ASSERT_EQ(mkfifo(At("pipe").c_str(), 0600), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", At("sock").c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  Write("plain", "text");
  Write("with pipe sidecar", "text");
  // The file beside this pipe is regular and must still open, and asking for its information must
  // not wait on the pipe.
  ASSERT_EQ(mkfifo(At("._with pipe sidecar").c_str(), 0600), 0);
  ASSERT_EQ(symlink(At("pipe").c_str(), At("to pipe").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", At("to null").c_str()), 0);
  ASSERT_EQ(symlink(At("plain").c_str(), At("to plain").c_str()), 0);

  struct Case {
    std::string path;
    OSErr want;
  };
  const Case cases[] = {
      {At("pipe"), notAFileErr},   {"/dev/null", notAFileErr},    {At("sock"), notAFileErr},
      {At("to pipe"), notAFileErr}, {At("to null"), notAFileErr}, {At("to plain"), noErr},
      {At("with pipe sidecar"), noErr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto start = std::chrono::steady_clock::now();
    FSSpec spec;
    // Designating succeeds for every path here; the refusal comes only with the calls below.
    ASSERT_EQ(FSPathMakeFSSpec(c.path, &spec), noErr);
    FInfo info{};
    EXPECT_EQ(FSpGetFInfo(&spec, &info), c.want);
    for (SInt8 permission : {fsRdPerm, fsRdWrPerm, fsCurPerm}) {
      SInt16 ref = 0;
      EXPECT_EQ(FSpOpenDF(&spec, permission, &ref), c.want) << "permission " << int{permission};
      // The reference stays 0 when nothing was opened, and 0 must not be closed.
      if (ref > 0) FSClose(ref);
    }
    EXPECT_EQ(GuessFileType(c.path), c.want == noErr ? static_cast<OSType>('TEXT') : kUnknownFileType);
    // A short wait would not set off the alarm, so the time is limited for each case too.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  }
  close(sock);
  // An alarm left pending would end the program during a later test.
  alarm(0);
}

}  // namespace
