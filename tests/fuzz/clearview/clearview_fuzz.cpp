// The answers of the eye tracker's ClearView host: the input is what the
// host sends on the connection, read by the module's own reader thread
// until the stream ends, with four commands waiting for answers. The
// reader must end by itself at the end of the stream, whatever came.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "hardware/tobii/TobiiEyeTracker.h"

namespace {

// The reader reports every answer on standard error; an input brings
// thousands. MENTOVA_FUZZ_VERBOSE keeps them.
class QuietStderr {
 public:
  QuietStderr() {
    if (std::getenv("MENTOVA_FUZZ_VERBOSE")) return;
    std::fflush(stderr);
    saved_ = dup(2);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, 2);
      close(null);
    }
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
  }

 private:
  int saved_ = -1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return 0;
  QuietStderr quiet;
  g_TobiiSocket = ends[0];
  if (_SetupTobiiResponseProcessor() != TOBII_NO_ERR) {
    std::fprintf(stderr, "clearview: the reader did not start\n");
    std::abort();
  }
  for (uint32_t id = 0; id < 4; ++id) {
    auto* cmd = static_cast<pTobiiCmdId>(std::calloc(1, sizeof(tTobiiCmdId)));
    cmd->transId = id;
    cmd->trial = 1;
    _AddTobiiCommandToList(cmd);
  }
  // Never blocks: a reader that stops early leaves the rest unsent.
  fcntl(ends[1], F_SETFL, O_NONBLOCK);
  for (size_t done = 0; done < size;) {
    const ssize_t n = send(ends[1], data + done, size - done, MSG_NOSIGNAL);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  shutdown(ends[1], SHUT_WR);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (g_TobiiReceiver_Status.load() == TOBII_RECEIVER_RUNNING) {
    if (std::chrono::steady_clock::now() > limit) {
      std::fprintf(stderr, "clearview: the reader did not end with its stream\n");
      std::abort();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  _CloseTobiiResponseProcessor();
  g_TobiiSocket = -1;
  g_TobiiResponseErrs.store(0);
  close(ends[0]);
  close(ends[1]);
  return 0;
}
