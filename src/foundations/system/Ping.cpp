// The reachability ping: the echo request, the socket, the wait for the
// reply and the reply test.
#include "foundations/system/Ping.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Sends an ICMP echo request and waits, within one time limit, for the reply that matches it. A
// host name is first resolved to an IPv4 address and wrapped in a host entry, so both entry points
// share one send-and-receive loop. That loop opens a socket, builds the request once, and lets the
// reply test decide whether a packet ends the wait, is received past, or leads to another send.
// The socket calls go through a replaceable table, read once at the start of a ping, so one ping
// keeps to one table throughout.
constexpr int kRequestSize = 28;
constexpr int kReceiveSize = 4096;
constexpr unsigned char kEchoReply = 0;
constexpr unsigned char kEchoRequest = 8;

const PingSocketCalls kSystemCalls = {::socket, ::setsockopt, ::bind,  ::getsockname,
                                      ::sendto, ::recvfrom,   ::close};
std::atomic<const PingSocketCalls*> g_calls{&kSystemCalls};
// Each call has a sequence of its own, so a late reply to an earlier call
// is not taken for this one's.
std::atomic<uint16_t> g_nextSequence{0};

const char* sourceName() {
  const char* path = __FILE__;
  const char* from = std::strstr(path, "src/");
  return from ? from + 4 : path;
}

// One line on standard error, after the source file and line.
void pingError(int line, const char* format, ...) {
  char text[512];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  std::fprintf(stderr, "%s(%d) %s\n", sourceName(), line, text);
}

struct PingSocket {
  int fd = -1;
  bool withIPHeader = false;
  uint16_t identifier = 0;
};

// The unprivileged datagram socket where the system allows it: the kernel
// then gives the identifier (the socket's port) and filters replies by it.
// Otherwise the raw socket, whose identifier is the process's.
bool openPingSocket(const PingSocketCalls& calls, PingSocket* s, int* err) {
  int fd = calls.socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
  if (fd >= 0) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t len = sizeof local;
    // Binding to port 0 makes the kernel choose the port; getsockname then reads it back as the
    // identifier that replies will carry.
    if (calls.bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
        calls.getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0) {
      s->fd = fd;
      s->withIPHeader = false;
      s->identifier = ntohs(local.sin_port);
      return true;
    }
    calls.close(fd);
  }
  fd = calls.socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
  if (fd < 0) {
    *err = errno;
    return false;
  }
  s->fd = fd;
  s->withIPHeader = true;
  // The ICMP field holds 16 bits, so process 70000 uses identifier 4464.
  s->identifier = static_cast<uint16_t>(getpid() & 0xFFFF);
  return true;
}

void buildEchoRequest(unsigned char* packet, uint16_t identifier, uint16_t sequence) {
  std::memset(packet, 0, kRequestSize);
  packet[0] = kEchoRequest;
  packet[4] = static_cast<unsigned char>(identifier >> 8);
  packet[5] = static_cast<unsigned char>(identifier);
  packet[6] = static_cast<unsigned char>(sequence >> 8);
  packet[7] = static_cast<unsigned char>(sequence);
  // The sum is taken last, over the finished packet, while its own two bytes are still zero from
  // the memset. Identifier 1 and sequence 2 add up to 0x0800 + 1 + 2 = 0x0803, which gives the
  // checksum 0xF7FC.
  uint16_t sum = PingChecksum(packet, kRequestSize);
  packet[2] = static_cast<unsigned char>(sum >> 8);
  packet[3] = static_cast<unsigned char>(sum);
}

}  // namespace

uint16_t PingChecksum(const unsigned char* data, int len) {
  // Carries gather in the upper 16 bits and are folded back until none is left: 0x1FFFF becomes
  // 0x10000, then 1.
  uint32_t sum = 0;
  int i = 0;
  for (; i + 1 < len; i += 2) sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
  // An odd last byte counts as the high half of a word whose low half is zero.
  if (i < len) sum += static_cast<uint32_t>(data[i] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

int _Parse_ICMP_Packet(const sockaddr_in* fromHostAddr, const unsigned char* buffer, int len,
                       const PingExpect& expect) {
  char from[INET_ADDRSTRLEN] = "?";
  if (fromHostAddr) inet_ntop(AF_INET, &fromHostAddr->sin_addr, from, sizeof from);
  int headerLength = 0;
  // The low four bits give the header length in 32-bit words: a first byte of 0x45 means 5 * 4 =
  // 20 bytes.
  if (expect.withIPHeader && len > 0) headerLength = (buffer[0] & 0x0F) * 4;
  // The eight bytes after any IP header must be present, because the type, code, identifier and
  // sequence are read from them below.
  if (len < headerLength + 8 || (expect.withIPHeader && headerLength < 20)) {
    std::fprintf(stderr, "_Parse_ICMP_Packet - packet too short (%d bytes) from %s\n", len, from);
    return _SKIP;
  }
  const unsigned char* icmp = buffer + headerLength;
  int type = icmp[0];
  int code = icmp[1];
  // Tested before the sender's address, so an echo request from any host is received past without
  // a new send.
  if (type == kEchoRequest) return _IGNORE;
  if (!fromHostAddr || fromHostAddr->sin_addr.s_addr != expect.host.s_addr) return _SKIP;
  if (type == kEchoReply) {
    auto identifier = static_cast<uint16_t>(icmp[4] << 8 | icmp[5]);
    auto sequence = static_cast<uint16_t>(icmp[6] << 8 | icmp[7]);
    return identifier == expect.identifier && sequence == expect.sequence ? _REPLY_OK : _SKIP;
  }
  std::fprintf(stderr, "_Parse_ICMP_Packet - %d bytes from %s: icmp_type = %d icmp_code = %d\n",
               len - headerLength, from, type, code);
  return _SKIP;
}

int SimplePingToHost(const struct hostent* toHost, int ms_delay) {
  // Only an IPv4 address fits the destination; anything else is refused
  // rather than copied past it.
  if (!toHost || ms_delay <= 0 || toHost->h_addrtype != AF_INET || toHost->h_length != 4 ||
      !toHost->h_addr_list || !toHost->h_addr_list[0]) {
    pingError(__LINE__, "SimplePingToHost - Bad parameters value");
    return 2;
  }
  const PingSocketCalls& calls = *g_calls.load();
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = 0;
  std::memcpy(&to.sin_addr, toHost->h_addr_list[0], 4);

  PingSocket sock;
  int err = 0;
  if (!openPingSocket(calls, &sock, &err)) {
    pingError(__LINE__, "SimplePingToHost - Unable to get socket (%s)", std::strerror(err));
    return 2;
  }

  PingExpect expect{to.sin_addr, sock.identifier, g_nextSequence.fetch_add(1), sock.withIPHeader};
  unsigned char request[kRequestSize];
  buildEchoRequest(request, expect.identifier, expect.sequence);
  unsigned char reply[kReceiveSize];

  // Elapsed time on the monotonic clock, so the limit holds across any
  // change or wrap of the wall clock.
  const auto start = std::chrono::steady_clock::now();
  // Widened before the multiplication: 3000000 ms is 3000000000 microseconds, more than a 32-bit
  // int holds.
  const auto limit = std::chrono::microseconds(static_cast<int64_t>(ms_delay) * 1000);
  int outcome = 1;
  bool sendNext = true;
  while (outcome == 1) {
    auto remaining =
        std::chrono::duration_cast<std::chrono::microseconds>(limit - (std::chrono::steady_clock::now() - start));
    // This must come before the time-out is set: a zero SO_RCVTIMEO means no time-out, and the
    // receive could then block for good.
    if (remaining.count() <= 0) break;
    // Each receive waits only for the time left, so the call keeps to its limit.
    timeval timeout{};
    // 1500000 microseconds left become 1 second and 500000 microseconds.
    timeout.tv_sec = static_cast<time_t>(remaining.count() / 1000000);
    timeout.tv_usec = static_cast<suseconds_t>(remaining.count() % 1000000);
    if (calls.setsockopt(sock.fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) {
      pingError(__LINE__, "SimplePingToHost - Unable to set sock option (%s)", std::strerror(errno));
      outcome = 2;
      break;
    }
    // A repeat sends the same bytes with the same sequence, so a reply to any of this call's sends
    // is accepted.
    if (sendNext) {
      ssize_t sent = calls.sendto(sock.fd, request, kRequestSize, 0, reinterpret_cast<const sockaddr*>(&to),
                                  sizeof to);
      if (sent != kRequestSize) {
        pingError(__LINE__, "SimplePingToHost - Failed to send packet (%s)",
                  sent < 0 ? std::strerror(errno) : "packet cut short");
        outcome = 2;
        break;
      }
    }
    sendNext = true;
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    ssize_t got = calls.recvfrom(sock.fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (got < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) continue;  // time-out: still no answer
      if (errno == EINTR) {
        // A signal only broke off the wait; the request already sent may still be answered.
        sendNext = false;
        continue;
      }
      pingError(__LINE__, "SimplePingToHost - Failed to get response packet (%s)", std::strerror(errno));
      outcome = 2;
      break;
    }
    int test = _Parse_ICMP_Packet(&from, reply, static_cast<int>(got), expect);
    if (test == _REPLY_OK) outcome = 0;
    // On the loopback a raw socket receives its own requests; sending again for each would bring
    // in yet another one.
    if (test == _IGNORE) sendNext = false;
  }
  calls.close(sock.fd);
  return outcome;
}

int SimplePingToHostName(const char* hostname, int ms_delay) {
  if (!hostname) {
    pingError(__LINE__, "SimplePingToHostName - NULL hostname");
    return 2;
  }
  // getaddrinfo rather than gethostbyname: it may be called from any thread.
  addrinfo hints{};
  // Restricting the lookup to IPv4 is what makes the sockaddr_in cast and the fixed length of 4
  // below valid.
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(hostname, nullptr, &hints, &found) != 0 || !found) {
    pingError(__LINE__, "SimplePingToHostName - Unable to resolve host name %s", hostname);
    return 2;
  }
  // Copied out because freeaddrinfo releases the result list, the address included.
  in_addr address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  // The host entry points into this stack frame, which is enough because the ping has finished
  // with it when it returns. The null ends the address list.
  char* addresses[2] = {reinterpret_cast<char*>(&address), nullptr};
  char* noAliases[1] = {nullptr};
  hostent host{};
  host.h_name = const_cast<char*>(hostname);
  host.h_aliases = noAliases;
  host.h_addrtype = AF_INET;
  host.h_length = 4;
  host.h_addr_list = addresses;
  return SimplePingToHost(&host, ms_delay);
}

namespace ping_test {
const PingSocketCalls& SystemCalls() { return kSystemCalls; }
void SetSocketCalls(const PingSocketCalls* calls) { g_calls.store(calls ? calls : &kSystemCalls); }
}  // namespace ping_test
