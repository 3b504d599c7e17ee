// The connection to the ClearView host's service: resolved, connected
// within a bounded time, with sends and reads that never wait long.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "hardware/tobii/TobiiEyeTracker.h"

namespace {

// Applies to each resolved address on its own, so a host with two silent addresses can take about
// 10 seconds.
constexpr int kDefaultConnectTimeoutMs = 5000;
// Turned into microseconds for the socket options: 500 becomes 500000, which stays below the full
// second that the field may not reach.
constexpr int kSocketWaitMs = 500;

int g_servicePort = kTobiiServicePort;
int g_connectTimeoutMs = kDefaultConnectTimeoutMs;

// Connects within the time-out: 0, or an error number.
int ConnectWithin(int fd, const sockaddr* addr, socklen_t len, int timeoutMs) {
  // The old flags are kept so that they can be put back after the connect. The half-second waits
  // on reads and sends have an effect only on a blocking socket.
  const int flags = fcntl(fd, F_GETFL);
  if (flags == -1 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) == -1) return errno;
  int err = 0;
  if (connect(fd, addr, len) == -1) {
    err = errno;
    if (err == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int rc;
      do {
        rc = poll(&p, 1, timeoutMs);
      } while (rc == -1 && errno == EINTR);
      if (rc == 0) {
        err = ETIMEDOUT;
      } else if (rc < 0) {
        err = errno;
      } else {
        // A socket that polls as ready only shows that the attempt is over. SO_ERROR tells how it
        // went, and 0 there is success.
        socklen_t n = sizeof err;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &n) == -1) err = errno;
      }
    }
  }
  if (err == 0 && fcntl(fd, F_SETFL, flags) == -1) err = errno;
  return err;
}

bool SetOptions(int fd) {
  const int on = 1;
  const timeval wait{0, kSocketWaitMs * 1000};
  return setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0 &&
         setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) == 0 &&
         setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait) == 0;
}

}  // namespace

// Tries the resolved addresses in turn and returns the first socket that connects, which the
// caller then owns, or -1. A socket that fails is closed and fd set back to -1, which is what
// keeps the loop going to the next address.
int _BindTobiiService(const char* host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(g_servicePort);
  const int rc = getaddrinfo(host ? host : "", port.c_str(), &hints, &found);
  if (rc != 0 || !found) {
    std::fprintf(stderr, "_BindTobiiService - %s\n", rc != 0 ? gai_strerror(rc) : "no address");
    return -1;
  }
  int fd = -1;
  int err = 0;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      std::fprintf(stderr, "_BindTobiiService - Error opening stream socket (%s)\n", std::strerror(errno));
      continue;
    }
    if (!SetOptions(fd)) {
      std::fprintf(stderr, "_BindTobiiService - Error setting socket options (%s)\n", std::strerror(errno));
      close(fd);
      fd = -1;
      continue;
    }
    err = ConnectWithin(fd, a->ai_addr, a->ai_addrlen, g_connectTimeoutMs);
    if (err != 0) {
      std::fprintf(stderr, "_BindTobiiService - Error connecting to socket [%s:%d] (%s)\n", host, g_servicePort,
                   std::strerror(err));
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  return fd;
}

// Zero or a negative number brings the usual port back.
void tobii_test::SetServicePort(int port) { g_servicePort = port > 0 ? port : kTobiiServicePort; }

void tobii_test::SetConnectTimeout(int milliseconds) {
  g_connectTimeoutMs = milliseconds > 0 ? milliseconds : kDefaultConnectTimeoutMs;
}
