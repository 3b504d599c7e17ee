// Opening and closing devices: the original settings kept and put back,
// the exclusive claim, refusals, the device list and the matching walk.
#include <fcntl.h>
#include <filesystem>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "SerialTestSupport.h"

namespace {

// Gives 1 while the terminal is claimed, 0 while it is not and -1 if the query fails. The claim
// belongs to the terminal, not to a descriptor, so the peer's own descriptor can show it after the
// handle is closed.
int Exclusive(int fd) {
  int on = -1;
  return ioctl(fd, TIOCGEXCL, &on) == 0 ? on : -1;
}

// Settings unlike a fresh pseudo-terminal's in every word.
tSerialDeviceAttributes Changed(int handle) {
  // Only builds the changed settings from the current ones; the caller still has to pass them to
  // SerialComm_SetAttributes.
  tSerialDeviceAttributes a;
  EXPECT_EQ(SerialComm_GetAttributes(handle, &a), 0);
  // Has to come before the flags below, since it would clear IXON again.
  cfmakeraw(&a.attributes_flags);
  cfsetspeed(&a.attributes_flags, B9600);
  a.attributes_flags.c_cflag |= CSTOPB | CRTSCTS;
  a.attributes_flags.c_iflag |= IXON;
  a.attributes_flags.c_cc[VTIME] = 7;
  return a;
}

// The parameter is the drain argument of SerialComm_CloseDevice, so restoring is checked with and
// without it.
class SerialOpenTest : public SerialTest, public ::testing::WithParamInterface<int> {};

TEST_P(SerialOpenTest, CloseRestoresTheSettingsFoundAndGivesUpTheClaim) {
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  const termios before = peer.SlaveSettings();
  int h = SerialComm_OpenDeviceByName(peer.SlavePath().c_str(), nullptr, nullptr);
  ASSERT_GE(h, 0);
  // The open adds one record to OTTYs, counted against the size the fixture noted at set-up; the
  // fixture's tear-down expects that size again.
  EXPECT_EQ(ObjList_GetSize(&OTTYs), records_ + 1);
  EXPECT_EQ(Exclusive(peer.SlaveFd()), 1);
  EXPECT_TRUE(fcntl(h, F_GETFD) & FD_CLOEXEC) << "programs we start would inherit the device";
  tSerialDeviceAttributes line = Changed(h);
  ASSERT_EQ(SerialComm_SetAttributes(h, &line, TCSANOW), 0);
  // Shows that the change took hold; without this, the comparison after the close would pass even
  // if nothing were restored.
  ASSERT_FALSE(SameSettings(peer.SlaveSettings(), before));

  EXPECT_EQ(SerialComm_CloseDevice(h, GetParam()), 0);
  EXPECT_TRUE(SameSettings(peer.SlaveSettings(), before));
  EXPECT_EQ(Exclusive(peer.SlaveFd()), 0);
  EXPECT_EQ(fcntl(h, F_GETFD), -1) << "the handle is still open";
}

INSTANTIATE_TEST_SUITE_P(DrainedOrNot, SerialOpenTest, ::testing::Values(0, 1));

TEST_F(SerialTest, PathsThatAreNoSerialDeviceAreRefused) {
  // mkstemp writes the final name over the X's in this string, so it names the real file from then
  // on, and the table below points into it.
  std::string file = (std::filesystem::temp_directory_path() / "mentova-notatty-XXXXXX").string();
  int fd = mkstemp(file.data());
  ASSERT_GE(fd, 0);
  close(fd);
  // The two paths fail at different steps: the first cannot be opened, while the second opens but,
  // being a regular file, refuses the terminal claim.
  const struct {
    const char* path;
    const char* message;
  } cases[] = {
      {"/nonexistent/ttyUSB9", "Error opening serial port /nonexistent/ttyUSB9\n"},
      {file.c_str(), "Error setting TIOCEXCL on "},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(SerialComm_OpenDeviceByName(c.path, nullptr, nullptr), -1) << c.path;
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(ObjList_GetSize(&OTTYs), records_);
  }
  unlink(file.c_str());
}

// Another program holding the device exclusively keeps us out. The
// superuser passes any claim, so the open is tried by a child that has
// given up those rights, once without and once with the claim.
TEST_F(SerialTest, ADeviceHeldByAnotherProgramCannotBeOpened) {
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  const bool root = geteuid() == 0;
  const uid_t nobody = 65534;
  if (root) {
    // The child opens the device as this user, so it must own it; otherwise file permissions could
    // refuse the free case too. A group of -1 leaves the group unchanged.
    ASSERT_EQ(fchown(peer.SlaveFd(), nobody, static_cast<gid_t>(-1)), 0);
  }
  for (bool held : {false, true}) {
    if (held) {
      ASSERT_EQ(ioctl(peer.SlaveFd(), TIOCEXCL), 0);
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group goes first, because after setuid the child no longer has the right to change it.
      if (root && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(3);
      int quiet = open("/dev/null", O_WRONLY);
      if (quiet >= 0) dup2(quiet, 2);
      int before = ObjList_GetSize(&OTTYs);
      int h = SerialComm_OpenDeviceByName(peer.SlavePath().c_str(), nullptr, nullptr);
      int stored = ObjList_GetSize(&OTTYs) - before;
      // The exit code carries the result to the parent: 0 opened with one record added, 1 refused
      // with none, 4 or 5 when the record count disagrees with the outcome. _exit skips the exit
      // handlers and buffered output inherited from the test program.
      _exit(h >= 0 ? (stored == 1 ? 0 : 4) : (stored == 0 ? 1 : 5));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), held ? 1 : 0) << (held ? "held" : "free");
  }
}

// A device opened by a session leader with no terminal would become its
// controlling terminal, and the device's hang-up would end the program.
TEST_F(SerialTest, ADeviceNeverBecomesTheControllingTerminal) {
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A freshly forked child leads no process group, so setsid can succeed; it leaves the child a
    // session leader without a controlling terminal, the state in which an open could acquire one.
    if (setsid() < 0) _exit(3);
    int h = SerialComm_OpenDeviceByName(peer.SlavePath().c_str(), nullptr, nullptr);
    if (h < 0) _exit(4);
    // /dev/tty opens only for a process that has a controlling terminal, so failing here is the
    // good outcome and gives exit code 0.
    int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
    _exit(tty < 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

int g_matchCalls = 0;
// A matching procedure that says no, since any answer but 0 is a refusal here. It changes the line
// first, so that the close has something to undo.
int RefuseAfterChanging(int handle, void*) {
  ++g_matchCalls;
  tSerialDeviceAttributes line = Changed(handle);
  SerialComm_SetAttributes(handle, &line, TCSANOW);
  return 1;
}

// A device the matching procedure turns down is left as it was found.
TEST_F(SerialTest, ARefusedDeviceIsClosedWithItsSettingsPutBack) {
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  const termios before = peer.SlaveSettings();
  g_matchCalls = 0;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(SerialComm_OpenDeviceByName(peer.SlavePath().c_str(), RefuseAfterChanging, nullptr), -1);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_matchCalls, 1);
  EXPECT_NE(err.find("Failed to match device " + peer.SlavePath()), std::string::npos) << err;
  EXPECT_TRUE(SameSettings(peer.SlaveSettings(), before));
  EXPECT_EQ(Exclusive(peer.SlaveFd()), 0);
  EXPECT_EQ(ObjList_GetSize(&OTTYs), records_);
}

// Accepts whatever it is given, so a refusal in the test using it cannot come from the match.
int AcceptAll(int, void*) {
  ++g_matchCalls;
  return 0;
}

// Settings that cannot be read can neither be matched against nor put
// back: with a matching procedure the device is refused; a plain open
// keeps it, with nothing to restore at close.
TEST_F(SerialTest, ADeviceWhoseSettingsCannotBeReadIsRefusedToAMatch) {
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  g_matchCalls = 0;
  serial_comm_test::FailGetAttributes(1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(SerialComm_OpenDeviceByName(peer.SlavePath().c_str(), AcceptAll, nullptr), -1);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("tcgetattr failed"), std::string::npos) << err;
  EXPECT_EQ(g_matchCalls, 0);
  EXPECT_EQ(Exclusive(peer.SlaveFd()), 0);
  EXPECT_EQ(ObjList_GetSize(&OTTYs), records_);

  // The failure is armed again for the plain open, which must survive it.
  serial_comm_test::FailGetAttributes(1);
  ::testing::internal::CaptureStderr();
  int h = SerialComm_OpenDeviceByName(peer.SlavePath().c_str(), nullptr, nullptr);
  ::testing::internal::GetCapturedStderr();
  ASSERT_GE(h, 0);
  // With no settings read there is nothing to record, so the list does not grow although the
  // handle is open.
  EXPECT_EQ(ObjList_GetSize(&OTTYs), records_);
  ::testing::internal::CaptureStderr();
  SerialComm_CloseDevice(h, 0);
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Could not retrive original tty: handle " + std::to_string(h)), std::string::npos) << err;
  EXPECT_EQ(fcntl(h, F_GETFD), -1);
}

TEST_F(SerialTest, NegativeHandlesAreRefused) {
  tSerialDeviceAttributes a{};
  char byte = 0;
  EXPECT_EQ(SerialComm_SetAttributes(-1, &a, TCSANOW), -1);
  EXPECT_EQ(SerialComm_GetAttributes(-1, &a), -1);
  EXPECT_EQ(SerialComm_Fcntl(-1, F_SETFL, 0), -1);
  EXPECT_EQ(SerialComm_WriteData(-1, &byte, 1), -1);
  EXPECT_EQ(SerialComm_ReadData(-1, &byte, 1), -1);
  EXPECT_EQ(SerialComm_SetWriteBound(-1, 10), -1);
  // Closing hands back the negative handle it was given, unlike the calls above, which answer -1;
  // -5 tells the two apart.
  EXPECT_EQ(SerialComm_CloseDevice(-5, 1), -5);
}

std::vector<std::string> Paths(pSerialDeviceList list) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < SerialDeviceList_GetSize(list); ++i) out.push_back(SerialDeviceList_GetPath(list, i));
  return out;
}

TEST_F(SerialTest, TheDeviceListHoldsTheClassAsked) {
  FakeDeviceRoot root;
  // Empty regular files are enough for the listing. They are made out of order, so the sorted
  // paths expected below cannot come from creation order.
  for (const char* name : {"ttyUSB1", "ttyACM0", "ttyUSB0"}) std::ofstream(root.Root() + "/dev/" + name);
  const std::string dev = root.Root() + "/dev/";
  const struct {
    eSerialType type;
    std::vector<std::string> paths;
  } cases[] = {
      {SERIAL_RS232, {dev + "ttyUSB0", dev + "ttyUSB1"}},
      {SERIAL_MODEM, {dev + "ttyACM0"}},
      {SERIAL_ALL, {dev + "ttyUSB0", dev + "ttyUSB1", dev + "ttyACM0"}},
  };
  for (const auto& c : cases) {
    pSerialDeviceList list = SerialComm_GetDeviceList(c.type);
    ASSERT_NE(list, nullptr) << c.type;
    EXPECT_EQ(Paths(list), c.paths) << c.type;
    // The list belongs to the caller, who has to delete it.
    SerialDeviceList_Del(list);
  }
  EXPECT_EQ(SerialComm_GetDeviceList(static_cast<eSerialType>(3)), nullptr);
  std::filesystem::remove(dev + "ttyACM0");
  EXPECT_EQ(SerialComm_GetDeviceList(SERIAL_MODEM), nullptr) << "an empty list is no list";
}

std::vector<std::string> g_tried;
std::string g_wanted;
// Notes each device it is shown and takes only the one wanted. The path is that of the open
// handle, so a link such as ttyUSB1 shows up as its peer's slave path.
int NoteAndPick(int handle, void*) {
  std::string path = PathOf(handle);
  g_tried.push_back(path);
  tSerialDeviceAttributes line = Changed(handle);
  SerialComm_SetAttributes(handle, &line, TCSANOW);
  return path == g_wanted ? 0 : 1;
}

// The walk goes from the last listed device to the first, skips one that
// does not open, and leaves the ones it turned down as it found them.
TEST_F(SerialTest, TheMatchingWalkTriesTheLastListedFirst) {
  PtyPeer peers[3];
  FakeDeviceRoot root;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(peers[i].Ok());
    root.Link("ttyUSB" + std::to_string(i), peers[i].SlavePath());
  }
  // As the last listed it comes first in the walk, but fails to open before the matching procedure
  // is called, which is why no case expects it among the tried.
  std::ofstream(root.Root() + "/dev/ttyUSB3");  // listed, but no terminal
  termios before[3];
  for (int i = 0; i < 3; ++i) before[i] = peers[i].SlaveSettings();
  const std::string p0 = peers[0].SlavePath(), p1 = peers[1].SlavePath(), p2 = peers[2].SlavePath();
  const struct {
    std::string wanted;
    std::vector<std::string> tried;
  } cases[] = {
      {"none", {p2, p1, p0}},
      {p1, {p2, p1}},
  };
  // With "none" the walk runs through p2, p1 and p0 and gives -1; with p1 wanted it stops there
  // and p0 is never tried.
  for (const auto& c : cases) {
    g_tried.clear();
    g_wanted = c.wanted;
    ::testing::internal::CaptureStderr();
    int h = SerialComm_OpenDevice(SERIAL_RS232, nullptr, NoteAndPick, nullptr);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_tried, c.tried) << c.wanted;
    EXPECT_TRUE(SameSettings(peers[2].SlaveSettings(), before[2]));
    if (c.wanted == "none") {
      EXPECT_EQ(h, -1);
      for (int i = 0; i < 3; ++i) EXPECT_TRUE(SameSettings(peers[i].SlaveSettings(), before[i])) << i;
      EXPECT_EQ(ObjList_GetSize(&OTTYs), records_);
    } else {
      ASSERT_GE(h, 0);
      EXPECT_EQ(PathOf(h), c.wanted);
      EXPECT_EQ(ObjList_GetSize(&OTTYs), records_ + 1);
      SerialComm_CloseDevice(h, 0);
      EXPECT_TRUE(SameSettings(peers[1].SlaveSettings(), before[1])) << "the taken device, once closed";
    }
  }
  // Devices are still listed here, so the -1 comes from the absent procedure and not from an empty
  // list.
  EXPECT_EQ(SerialComm_OpenDevice(SERIAL_RS232, nullptr, nullptr, nullptr), -1) << "no matching procedure";
}

}  // namespace
