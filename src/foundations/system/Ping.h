// The reachability ping of the device modules: one ICMP echo request to a
// host, and a wait of a given number of milliseconds for its echo reply,
// so a module can tell whether a host answers before it connects to it.
//
// Results: 0 the host answered, 1 no answer in time, 2 error. Failures are
// written to standard error. The unprivileged ICMP datagram socket is used
// where the system allows it, else the raw socket; root is never required.
#pragma once

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <cstdint>

int SimplePingToHostName(const char* hostname, int ms_delay);
// Pings the host's first IPv4 address; ms_delay must be above 0.
int SimplePingToHost(const struct hostent* toHost, int ms_delay);

// ---- The reply test, exposed for tests.

// _IGNORE: an echo request, such as the ping's own request that a raw socket
// sees come back on the loopback; it is received past without a new send.
enum { _REPLY_OK = 0, _SKIP = 1, _IGNORE = 2 };

// What one ping call waits for.
struct PingExpect {
  in_addr host;         // the pinged address: replies from elsewhere are skipped
  uint16_t identifier;  // of this ping's socket or process
  uint16_t sequence;    // of this ping call
  bool withIPHeader;    // raw sockets deliver the IPv4 header; datagram ones do not
};

// _REPLY_OK for an echo reply from the pinged host with the identifier and
// sequence of this ping, _IGNORE for an echo request, else _SKIP.
int _Parse_ICMP_Packet(const sockaddr_in* fromHostAddr, const unsigned char* buffer, int len,
                       const PingExpect& expect);

// The Internet checksum (RFC 1071) of len bytes.
uint16_t PingChecksum(const unsigned char* data, int len);

// The socket calls the ping makes; tests replace them with a fake peer.
struct PingSocketCalls {
  int (*socket)(int domain, int type, int protocol);
  int (*setsockopt)(int fd, int level, int name, const void* value, socklen_t len);
  int (*bind)(int fd, const sockaddr* addr, socklen_t len);
  int (*getsockname)(int fd, sockaddr* addr, socklen_t* len);
  ssize_t (*sendto)(int fd, const void* buf, size_t len, int flags, const sockaddr* to, socklen_t tolen);
  ssize_t (*recvfrom)(int fd, void* buf, size_t len, int flags, sockaddr* from, socklen_t* fromlen);
  int (*close)(int fd);
};

namespace ping_test {
// The system's calls.
const PingSocketCalls& SystemCalls();
// Replaces the calls the ping makes; null restores the system's.
void SetSocketCalls(const PingSocketCalls* calls);
}  // namespace ping_test
