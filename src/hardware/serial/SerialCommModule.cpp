// The serial port layer's core: the device list, the original settings of
// open devices (OTTYs), opening, settings, reads, writes and closing, and
// the per-handle write bound and read-failure flag that the reading thread
// may touch without a lock.
#include "hardware/serial/SerialCommModule.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/serial/SerialDevices.h"
#include "platform/time/Clock.h"

tOTTYList OTTYs;
int SerialComm_Inited = 0;

namespace {

constexpr const char* kSource = "hardware/serial/SerialCommModule.cpp";
constexpr int32_t kDefaultWriteBoundMs = 1000;
constexpr int kFailedReadPauseMs = 10;
constexpr size_t kMaxPath = 1024;

// What the reading thread and the writers share per handle. Handles past
// the table share its last slot, which only costs them a report.
struct LineState {
  std::atomic<int32_t> writeBoundMs{kDefaultWriteBoundMs};
  std::atomic<bool> readFailing{false};
};
constexpr int kTrackedHandles = 1024;
LineState g_lines[kTrackedHandles + 1];

LineState& Line(int handle) { return g_lines[handle >= 0 && handle < kTrackedHandles ? handle : kTrackedHandles]; }

void ResetLine(int handle) {
  Line(handle).writeBoundMs.store(kDefaultWriteBoundMs);
  Line(handle).readFailing.store(false);
}

int (*g_queueProbe)(int) = nullptr;
int g_failGetAttributes = 0;

// Device waits run on the system's monotonic clock, not the platform's:
// the kernel's time-outs pass in real time even under a virtual clock.
int64_t SteadyMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void PauseMs(int ms) {
  timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
  }
}

int CompareHandle(void* obj, void* key) {
  return static_cast<tOriginalTTY*>(obj)->handle == *static_cast<int*>(key) ? 0 : 1;
}

// Opens for reading and writing without waiting for the carrier, and claims
// the device so no other program can open it while we hold it. The device
// never becomes the controlling terminal (a hang-up would end the program)
// and is not inherited by programs we start.
int OpenExclusive(const char* path) {
  int fd = open(path, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    std::fprintf(stderr, "%s(%d) Error opening serial port %s\n%s(%d)\n", kSource, __LINE__, path,
                 std::strerror(err), err);
    return -1;
  }
  if (ioctl(fd, TIOCEXCL) == -1) {
    int err = errno;
    std::fprintf(stderr, "%s(%d) Error setting TIOCEXCL on %s\n%s(%d)\n", kSource, __LINE__, path,
                 std::strerror(err), err);
    close(fd);
    return -1;
  }
  ResetLine(fd);
  return fd;
}

// Gives the device up: the claim goes with it, so the next program (or the
// next open here) can have it while others still hold it open.
void Release(int handle) {
  ioctl(handle, TIOCNXCL);
  ResetLine(handle);
  close(handle);
}

// Closes a device that was not taken, with the settings it had put back.
void Refuse(int handle, const tSerialDeviceAttributes* original) {
  if (original) tcsetattr(handle, TCSANOW, &original->attributes_flags);
  Release(handle);
}

void StoreOriginal(int handle, const tSerialDeviceAttributes& attrs) {
  auto* rec = static_cast<tOriginalTTY*>(std::malloc(sizeof(tOriginalTTY)));
  if (rec) {
    rec->OTTY_Attrs = attrs.attributes_flags;
    rec->handle = handle;
  }
  if (!SerialComm_Inited || !rec || ObjList_AddObj(&OTTYs, rec, 0) != 0) {
    if (!SerialComm_Inited) std::free(rec);
    std::fprintf(stderr, "%s(%d) Could not store original tty: handle %d\n", kSource, __LINE__, handle);
  }
}

int QueuedOutput(int handle) {
  if (g_queueProbe) return g_queueProbe(handle);
  int queued = 0;
  if (ioctl(handle, TIOCOUTQ, &queued) == -1) return -1;
  return queued;
}

// Waits, at most the handle's bound, for the written bytes to leave; true
// when they did. A device that cannot say counts as drained.
bool WaitForOutput(int handle) {
  const int64_t deadline = SteadyMs() + Line(handle).writeBoundMs.load();
  for (;;) {
    int queued = QueuedOutput(handle);
    if (queued <= 0) return true;
    if (SteadyMs() >= deadline) return false;
    PauseMs(1);
  }
}

// Pseudo-terminal slaves (the lines of test peers and of virtual devices)
// have majors 136 to 143.
bool IsPseudoTerminal(int handle) {
  struct stat st;
  return fstat(handle, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 && major(st.st_rdev) < 144;
}

// A read that returned nothing: a time-out, or a line that hung up (the
// read then returns at once, and only the poll tells the two apart).
bool HungUp(int handle) {
  pollfd p{handle, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

int Read(int handle, void* inData, int size, UInt64* stamp) {
  if (handle < 0 || !inData || size < 0) return -1;
  ssize_t n;
  do {
    n = read(handle, inData, static_cast<size_t>(size));
  } while (n < 0 && errno == EINTR);
  if (n > 0) {
    if (stamp) *stamp = MicrosecondsNow();
    Line(handle).readFailing.store(false, std::memory_order_relaxed);
    return static_cast<int>(n);
  }
  int err = 0;
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    err = errno;
  } else {
    if (size == 0 || !HungUp(handle)) return 0;
    err = EIO;
  }
  if (!Line(handle).readFailing.exchange(true))
    std::fprintf(stderr, "%s(%d) read failed: handle %d, %s (%d)\n", kSource, __LINE__, handle, std::strerror(err),
                 err);
  PauseMs(kFailedReadPauseMs);
  return -1;
}

}  // namespace

int SerialComm_Init() {
  if (!SerialComm_Inited) {
    if (ObjList_Init(&OTTYs, 10) != 0) return 0;
    ObjList_SetCmpF(&OTTYs, CompareHandle);
    ObjList_SetDelF(&OTTYs, std::free);
    SerialComm_Inited = 1;
  }
  return 1;
}

pSerialDeviceList SerialDeviceList_New() { return ObjList_New(10); }

void SerialDeviceList_Del(pSerialDeviceList list) { ObjList_Del(list); }

int SerialDeviceList_AddPath(pSerialDeviceList list, const char* path) {
  if (!list || !path) return -1;
  char* copy = strdup(path);
  if (!copy) return -1;
  return ObjList_AddObj(list, copy, 0);
}

const char* SerialDeviceList_GetPath(pSerialDeviceList list, int32_t i) {
  return static_cast<const char*>(ObjList_GetObj(list, i, 0));
}

int32_t SerialDeviceList_GetSize(pSerialDeviceList list) { return ObjList_GetSize(list); }

pSerialDeviceList SerialComm_GetDeviceList(eSerialType type) {
  SerialDeviceClass kind;
  switch (type) {
    case SERIAL_ALL:
      kind = SerialDeviceClass::kAll;
      break;
    case SERIAL_MODEM:
      kind = SerialDeviceClass::kModem;
      break;
    case SERIAL_RS232:
      kind = SerialDeviceClass::kRS232;
      break;
    default:
      return nullptr;
  }
  std::vector<std::string> paths;
  if (!ListSerialDevices(kind, &paths)) {
    std::fprintf(stderr, "%s(%d) Cannot get the serial matching services (%d)\n", kSource, __LINE__, errno);
    return nullptr;
  }
  pSerialDeviceList list = SerialDeviceList_New();
  if (!list) return nullptr;
  for (const std::string& path : paths) {
    if (path.size() >= kMaxPath || SerialDeviceList_AddPath(list, path.c_str()) != 0)
      std::fprintf(stderr, "%s(%d) Failed to get path for a serial service\n", kSource, __LINE__);
  }
  if (SerialDeviceList_GetSize(list) <= 0) {
    SerialDeviceList_Del(list);
    return nullptr;
  }
  return list;
}

int SerialComm_OpenDeviceByName(const char* device, tSearchSerialDeviceF pSearchF, void* param) {
  if (!device) return -1;
  int handle = OpenExclusive(device);
  if (handle < 0) return -1;
  tSerialDeviceAttributes original;
  if (SerialComm_GetAttributes(handle, &original) != 0) {
    // Without its settings the device could neither be matched nor put
    // back as it was.
    if (pSearchF) {
      Release(handle);
      return -1;
    }
    return handle;
  }
  if (pSearchF && pSearchF(handle, param) != 0) {
    std::fprintf(stderr, "%s(%d) Failed to match device %s\n", kSource, __LINE__, device);
    Refuse(handle, &original);
    return -1;
  }
  StoreOriginal(handle, original);
  return handle;
}

int SerialComm_OpenDevice(eSerialType type, const char* device, tSearchSerialDeviceF pSearchF, void* param) {
  if (device) return SerialComm_OpenDeviceByName(device, pSearchF, param);
  if (!pSearchF) return -1;
  pSerialDeviceList list = SerialComm_GetDeviceList(type);
  if (!list) return -1;
  int taken = -1;
  tSerialDeviceAttributes original;
  for (int32_t i = SerialDeviceList_GetSize(list) - 1; i >= 0 && taken < 0; --i) {
    int handle = OpenExclusive(SerialDeviceList_GetPath(list, i));
    if (handle < 0) continue;
    if (SerialComm_GetAttributes(handle, &original) != 0) {
      Release(handle);
      continue;
    }
    if (pSearchF(handle, param) == 0) {
      taken = handle;
    } else {
      Refuse(handle, &original);
    }
  }
  SerialDeviceList_Del(list);
  if (taken >= 0) StoreOriginal(taken, original);
  return taken;
}

int SerialComm_SetAttributes(int handle, const tSerialDeviceAttributes* pAtts, int action) {
  if (handle < 0 || !pAtts) return -1;
  tcflush(handle, TCIFLUSH);
  termios wanted = pAtts->attributes_flags;
  // A pseudo-terminal keeps no parity and always 8 bits; asking it for
  // more makes the C library report the settings as refused, though the
  // rest was applied.
  if (IsPseudoTerminal(handle)) wanted.c_cflag = (wanted.c_cflag & ~static_cast<tcflag_t>(PARENB | CSIZE)) | CS8;
  if (tcsetattr(handle, action, &wanted) == -1) {
    int err = errno;
    std::fprintf(stderr, "%s(%d) tcsetattr failed: handle %d, %s (%d)\n", kSource, __LINE__, handle,
                 std::strerror(err), err);
    return -1;
  }
  return 0;
}

int SerialComm_GetAttributes(int handle, tSerialDeviceAttributes* pAtts) {
  if (handle < 0 || !pAtts) return -1;
  int rc;
  if (g_failGetAttributes > 0) {
    --g_failGetAttributes;
    errno = EIO;
    rc = -1;
  } else {
    rc = tcgetattr(handle, &pAtts->attributes_flags);
  }
  if (rc == -1) {
    int err = errno;
    std::fprintf(stderr, "%s(%d) tcgetattr failed: handle %d, %s (%d)\n", kSource, __LINE__, handle,
                 std::strerror(err), err);
    return -1;
  }
  return 0;
}

int SerialComm_Fcntl(int handle, int cmd, int arg) {
  if (handle < 0) return -1;
  if (fcntl(handle, cmd, arg) == -1) {
    int err = errno;
    std::fprintf(stderr, "%s(%d) fcntl failed: handle %d, %s (%d)\n", kSource, __LINE__, handle, std::strerror(err),
                 err);
    return -1;
  }
  return 0;
}

int SerialComm_WriteData(int handle, const void* outData, int n) {
  if (handle < 0 || !outData || n < 0) return -1;
  const auto* bytes = static_cast<const uint8_t*>(outData);
  int flags = fcntl(handle, F_GETFL);
  if (flags == -1) return -1;
  // A blocking write of more than the line has room for would wait past
  // the bound, so a blocking line is given one byte per wait; the poll
  // promises room for that one.
  const bool nonBlocking = flags & O_NONBLOCK;
  const int64_t deadline = SteadyMs() + Line(handle).writeBoundMs.load();
  int written = 0;
  bool failed = false;
  while (written < n) {
    int64_t left = deadline - SteadyMs();
    pollfd p{handle, POLLOUT, 0};
    int rc = poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
    if (rc < 0) {
      if (errno == EINTR) continue;
      failed = true;
      break;
    }
    if (rc == 0) break;  // held for the whole bound
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      failed = true;
      break;
    }
    ssize_t w = write(handle, bytes + written, nonBlocking ? static_cast<size_t>(n - written) : 1);
    if (w < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      failed = true;
      break;
    }
    written += static_cast<int>(w);
  }
  return failed && written == 0 ? -1 : written;
}

int SerialComm_ReadData(int handle, void* inData, int size) { return Read(handle, inData, size, nullptr); }

int SerialComm_ReadDataStamped(int handle, void* inData, int size, UInt64* stamp) {
  return Read(handle, inData, size, stamp);
}

int SerialComm_SetWriteBound(int handle, int32_t milliseconds) {
  if (handle < 0 || milliseconds < 0) return -1;
  Line(handle).writeBoundMs.store(milliseconds);
  return 0;
}

int SerialComm_CloseDevice(int handle, int drain) {
  if (handle < 0) return handle;
  // Output the line still holds gets the bound to leave, drained or not,
  // and the rest is discarded: the system's own close would otherwise
  // wait for it far longer.
  if (!WaitForOutput(handle)) {
    tcflush(handle, TCOFLUSH);
    if (drain)
      std::fprintf(stderr, "%s(%d) Could not drain successfully:  handle %d, %s (%d)\n", kSource, __LINE__, handle,
                   std::strerror(ETIMEDOUT), ETIMEDOUT);
  } else if (drain && tcdrain(handle) == -1) {
    int err = errno;
    std::fprintf(stderr, "%s(%d) Could not drain successfully:  handle %d, %s (%d)\n", kSource, __LINE__, handle,
                 std::strerror(err), err);
  }
  int32_t at = SerialComm_Inited ? ObjList_Select(&OTTYs, &handle) : -1;
  auto* rec = at >= 0 ? static_cast<tOriginalTTY*>(ObjList_GetObj(&OTTYs, at, 1)) : nullptr;
  if (!rec) {
    std::fprintf(stderr, "%s(%d) Could not retrive original tty: handle %d\n", kSource, __LINE__, handle);
  } else {
    if (tcsetattr(handle, TCSANOW, &rec->OTTY_Attrs) == -1) {
      int err = errno;
      std::fprintf(stderr, "%s(%d) tcsetattr failed: handle %d, %s (%d)\n", kSource, __LINE__, handle,
                   std::strerror(err), err);
    }
    std::free(rec);
  }
  Release(handle);
  return 0;
}

namespace serial_comm_test {

void SetOutputQueueProbe(int (*probe)(int handle)) { g_queueProbe = probe; }

void FailGetAttributes(int count) { g_failGetAttributes = count; }

}  // namespace serial_comm_test
