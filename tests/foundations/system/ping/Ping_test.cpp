/*
 * Runs the ping code against a fake set of socket calls, and at the end against the real loopback.
 * The fakes take their behaviour from g_peer: they record each request in sent and answer from the
 * front of replies. A fake test usually reads the coming sequence number first, because a reply is
 * accepted only if it carries that number. The reply parser and the checksum are also called
 * directly, without a socket.
 */
#include "foundations/system/Ping.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using ::testing::HasSubstr;

namespace {

// ---- A fake peer behind the socket calls.

struct Packet {
  std::vector<unsigned char> bytes;
  // The sender's address as dotted text, converted when the packet is delivered.
  const char* from;
};

// By default both socket types are allowed and no call fails, so a test sets only what it wants to
// go wrong. A nonzero errno field makes the matching call fail on every use.
struct FakePeer {
  bool datagramAllowed = true;
  bool rawAllowed = true;
  int sendErrno = 0;
  int recvErrno = 0;
  uint16_t port = 4321;
  timeval timeout{};
  std::vector<std::vector<unsigned char>> sent;
  std::deque<Packet> replies;
  int closed = 0;
} g_peer;

// Only placeholders: the fakes ignore the descriptor they are given, and fakeClose merely counts.
constexpr int kDatagramFd = 1000, kRawFd = 1001;

int fakeSocket(int, int type, int) {
  if (type == SOCK_DGRAM && g_peer.datagramAllowed) return kDatagramFd;
  if (type == SOCK_RAW && g_peer.rawAllowed) return kRawFd;
  // Reached when the requested type is refused; this errno gives the "Permission denied" text
  // expected in the failure test.
  errno = EACCES;
  return -1;
}
int fakeSetsockopt(int, int, int, const void* value, socklen_t) {
  // Takes any option value to be a timeval, so the code under test may set only options of that
  // type through this fake.
  std::memcpy(&g_peer.timeout, value, sizeof(timeval));
  return 0;
}
int fakeBind(int, const sockaddr*, socklen_t) { return 0; }
int fakeGetsockname(int, sockaddr* addr, socklen_t*) {
  auto in = reinterpret_cast<sockaddr_in*>(addr);
  in->sin_family = AF_INET;
  // The port stored here is what the ping code must use as its identifier on a datagram socket.
  in->sin_port = htons(g_peer.port);
  return 0;
}
ssize_t fakeSendto(int, const void* buf, size_t len, int, const sockaddr*, socklen_t) {
  // A failed send returns before recording, so sent holds only requests that went out.
  if (g_peer.sendErrno) {
    errno = g_peer.sendErrno;
    return -1;
  }
  auto bytes = static_cast<const unsigned char*>(buf);
  g_peer.sent.emplace_back(bytes, bytes + len);
  return static_cast<ssize_t>(len);
}
ssize_t fakeRecvfrom(int, void* buf, size_t len, int, sockaddr* from, socklen_t*) {
  if (g_peer.recvErrno) {
    errno = g_peer.recvErrno;
    return -1;
  }
  if (g_peer.replies.empty()) {
    // Blocks for the timeout last set, as a real socket would, so the tests can measure how long
    // the ping code waits.
    std::this_thread::sleep_for(std::chrono::seconds(g_peer.timeout.tv_sec) +
                                std::chrono::microseconds(g_peer.timeout.tv_usec));
    errno = EAGAIN;
    return -1;
  }
  Packet p = g_peer.replies.front();
  g_peer.replies.pop_front();
  auto in = reinterpret_cast<sockaddr_in*>(from);
  in->sin_family = AF_INET;
  inet_pton(AF_INET, p.from, &in->sin_addr);
  // A packet longer than the buffer is cut to fit, and the rest is lost.
  size_t n = p.bytes.size() < len ? p.bytes.size() : len;
  std::memcpy(buf, p.bytes.data(), n);
  return static_cast<ssize_t>(n);
}
int fakeClose(int) {
  ++g_peer.closed;
  return 0;
}
const PingSocketCalls kFakeCalls = {fakeSocket,  fakeSetsockopt, fakeBind, fakeGetsockname,
                                    fakeSendto, fakeRecvfrom,   fakeClose};

// An ICMP message, behind a 20-byte IPv4 header when `ipHeader` is set.
std::vector<unsigned char> icmp(int type, uint16_t id, uint16_t seq, bool ipHeader = false) {
  // Identifier and sequence are stored high byte first, so 4321 (0x10E1) becomes 0x10, 0xE1. The
  // checksum bytes stay 0.
  std::vector<unsigned char> m = {static_cast<unsigned char>(type), 0, 0, 0,
                                  static_cast<unsigned char>(id >> 8), static_cast<unsigned char>(id),
                                  static_cast<unsigned char>(seq >> 8), static_cast<unsigned char>(seq)};
  // 8 bytes of header and 20 zero bytes of data.
  m.resize(28);
  if (ipHeader) {
    std::vector<unsigned char> h(20);
    // Version 4 and a header length of 5 words, which is 20 bytes; the parser needs this to find
    // the ICMP part.
    h[0] = 0x45;
    m.insert(m.begin(), h.begin(), h.end());
  }
  return m;
}

std::vector<unsigned char> cut(std::vector<unsigned char> p, size_t n) {
  p.resize(n);
  return p;
}

uint16_t field16(const std::vector<unsigned char>& p, size_t at) {
  // Reads high byte first; the packet must have a byte at at + 1.
  return static_cast<uint16_t>(p[at] << 8 | p[at + 1]);
}

// The result points into the caller's address and list, so both must outlive it, and list needs
// room for two entries.
hostent loopbackHost(in_addr* address, char** list) {
  inet_pton(AF_INET, "127.0.0.1", address);
  list[0] = reinterpret_cast<char*>(address);
  list[1] = nullptr;
  hostent h{};
  h.h_addrtype = AF_INET;
  h.h_length = 4;
  h.h_addr_list = list;
  return h;
}

struct FakePingTest : ::testing::Test {
  // Members rather than locals of SetUp, because host keeps pointing to them.
  in_addr address{};
  char* list[2]{};
  hostent host{};
  void SetUp() override {
    g_peer = FakePeer{};
    host = loopbackHost(&address, list);
    ping_test::SetSocketCalls(&kFakeCalls);
  }
  void TearDown() override { ping_test::SetSocketCalls(nullptr); }
  // The sequence the next ping call will use, read from a throw-away call.
  uint16_t nextSequence() {
    // The throw-away call changes the fake's state, so the whole of it is put back afterwards. The
    // socket permissions stay as the test set them, which lets this work for raw sockets too.
    FakePeer saved = g_peer;
    g_peer.sendErrno = 0;
    g_peer.replies.clear();
    g_peer.sent.clear();
    // With no replies queued, this gives up after about a millisecond.
    SimplePingToHost(&host, 1);
    uint16_t seq = field16(g_peer.sent.at(0), 6);
    g_peer = saved;
    // Successive calls use successive numbers; the cast makes 65535 wrap to 0.
    return static_cast<uint16_t>(seq + 1);
  }
};

TEST_F(FakePingTest, RequestIsAValidEchoRequest) {
  uint16_t seq = nextSequence();
  g_peer.replies.push_back({icmp(0, 4321, seq), "127.0.0.1"});
  EXPECT_EQ(SimplePingToHost(&host, 500), 0);
  ASSERT_EQ(g_peer.sent.size(), 1u);
  const auto& p = g_peer.sent[0];
  ASSERT_EQ(p.size(), 28u);
  EXPECT_EQ(p[0], 8);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(field16(p, 4), 4321) << "the datagram socket's identifier";
  EXPECT_EQ(field16(p, 6), seq);
  EXPECT_EQ(PingChecksum(p.data(), 28), 0) << "a correct checksum sums to zero";
  EXPECT_EQ(g_peer.closed, 1);
}

// Each of the first three replies differs from the expected one in a single respect, so each check
// is needed to reject its own packet.
TEST_F(FakePingTest, ForeignRepliesAreSkippedAndTheRequestSentAgain) {
  uint16_t seq = nextSequence();
  g_peer.replies.push_back({icmp(0, 999, seq), "127.0.0.1"});                    // another identifier
  g_peer.replies.push_back({icmp(0, 4321, static_cast<uint16_t>(seq + 7)), "127.0.0.1"});  // another call's
  g_peer.replies.push_back({icmp(0, 4321, seq), "10.1.2.3"});                     // another host
  g_peer.replies.push_back({icmp(0, 4321, seq), "127.0.0.1"});
  EXPECT_EQ(SimplePingToHost(&host, 2000), 0);
  // One first request and one more after each of the three foreign replies.
  EXPECT_EQ(g_peer.sent.size(), 4u);
}

TEST_F(FakePingTest, RawSocketWhenDatagramIsRefusedIgnoresItsOwnLoopedRequest) {
  g_peer.datagramAllowed = false;
  uint16_t seq = nextSequence();
  // On a raw socket the identifier is the low 16 bits of the process id, so process 70000 would
  // use 4464.
  auto pid = static_cast<uint16_t>(getpid() & 0xFFFF);
  // A raw socket on the loopback also receives the outgoing request, type 8, with matching
  // identifier and sequence. Only its type tells it from the reply.
  g_peer.replies.push_back({icmp(8, pid, seq, true), "127.0.0.1"});
  g_peer.replies.push_back({icmp(0, pid, seq, true), "127.0.0.1"});
  EXPECT_EQ(SimplePingToHost(&host, 2000), 0);
  ASSERT_EQ(g_peer.sent.size(), 1u) << "our own request is no reason to send again";
  EXPECT_EQ(field16(g_peer.sent[0], 4), pid);
}

TEST_F(FakePingTest, NoAnswerGivesOneAfterTheLimit) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(SimplePingToHost(&host, 150), 1);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(ms, 150);
  // If a second receive were given the full 150 ms again, the call would take about 300.
  EXPECT_LT(ms, 290) << "each receive waits only for the time left";
  EXPECT_EQ(g_peer.closed, 1);
}

TEST_F(FakePingTest, SocketCallFailuresGiveTwoWithTheirMessage) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas change only the global g_peer.
    void (*arrange)();
    const char* message;
  };
  const Case cases[] = {
      {"no socket", [] { g_peer.datagramAllowed = g_peer.rawAllowed = false; },
       "SimplePingToHost - Unable to get socket (Permission denied)"},
      {"send fails", [] { g_peer.sendErrno = ENETUNREACH; }, "SimplePingToHost - Failed to send packet ("},
      {"receive fails", [] { g_peer.recvErrno = ECONNREFUSED; },
       "SimplePingToHost - Failed to get response packet ("},
  };
  for (const Case& c : cases) {
    // Clears the failure set by the case before, which would otherwise come first and hide this
    // one.
    g_peer = FakePeer{};
    c.arrange();
    testing::internal::CaptureStderr();
    EXPECT_EQ(SimplePingToHost(&host, 500), 2) << c.name;
    std::string err = testing::internal::GetCapturedStderr();
    // Two of the expected messages stop at the opening parenthesis, because the error text after
    // it depends on the system.
    EXPECT_THAT(err, HasSubstr(c.message)) << c.name;
    EXPECT_THAT(err, HasSubstr("foundations/system/Ping.cpp(")) << "source file and line";
  }
}

TEST(PingTest, BadParametersGiveTwo) {
  in_addr address{};
  char* list[2];
  hostent good = loopbackHost(&address, list);
  hostent ipv6 = good;
  ipv6.h_addrtype = AF_INET6;
  ipv6.h_length = 16;
  char* none[1] = {nullptr};
  hostent empty = good;
  empty.h_addr_list = none;
  const struct {
    const hostent* host;
    // In turn: no host, a limit of zero, a negative limit, an address family other than IPv4, and
    // an empty address list.
    int ms;
  } cases[] = {{nullptr, 100}, {&good, 0}, {&good, -5}, {&ipv6, 100}, {&empty, 100}};
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(SimplePingToHost(c.host, c.ms), 2);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("SimplePingToHost - Bad parameters value"));
  }
}

TEST(PingTest, NamesThatDoNotResolveGiveTwo) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(SimplePingToHostName(nullptr, 100), 2);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("SimplePingToHostName - NULL hostname"));
  testing::internal::CaptureStderr();
  // The .invalid domain is reserved and does not resolve, so the test does not depend on a
  // particular network.
  EXPECT_EQ(SimplePingToHostName("no-such-host.invalid", 100), 2);
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr("SimplePingToHostName - Unable to resolve host name no-such-host.invalid"));
}

TEST(PingTest, ReplyTest) {
  // Both expect the same host, identifier and sequence; only raw expects an IP header in front of
  // the message.
  PingExpect raw{}, dgram{};
  inet_pton(AF_INET, "127.0.0.1", &raw.host);
  raw.identifier = dgram.identifier = 77;
  raw.sequence = dgram.sequence = 5;
  raw.withIPHeader = true;
  dgram.host = raw.host;
  sockaddr_in local{}, other{};
  local.sin_addr = raw.host;
  inet_pton(AF_INET, "192.0.2.9", &other.sin_addr);
  auto unreachable = icmp(3, 0, 0);
  // The shortest raw packet is 20 + 8 = 28 bytes, so 27 is too short. The 40-byte packet starts
  // with 0x41, a header length of one word or 4 bytes, which is below the minimum of 20 and is
  // rejected despite the packet's size.
  const struct {
    const char* name;
    std::vector<unsigned char> packet;
    const PingExpect* expect;
    const sockaddr_in* from;
    int result;
    const char* message;
  } cases[] = {
      {"reply, raw", icmp(0, 77, 5, true), &raw, &local, _REPLY_OK, ""},
      {"reply, datagram", icmp(0, 77, 5), &dgram, &local, _REPLY_OK, ""},
      {"other identifier", icmp(0, 78, 5), &dgram, &local, _SKIP, ""},
      {"other sequence", icmp(0, 77, 6), &dgram, &local, _SKIP, ""},
      {"other host", icmp(0, 77, 5), &dgram, &other, _SKIP, ""},
      {"echo request", icmp(8, 77, 5, true), &raw, &local, _IGNORE, ""},
      {"unreachable", unreachable, &dgram, &local, _SKIP,
       "_Parse_ICMP_Packet - 28 bytes from 127.0.0.1: icmp_type = 3 icmp_code = 0\n"},
      {"too short", cut(icmp(0, 77, 5, true), 27), &raw, &local, _SKIP, "_Parse_ICMP_Packet - packet too short (27 bytes) from 127.0.0.1\n"},
      {"short datagram", {0, 0, 0}, &dgram, &other, _SKIP,
       "_Parse_ICMP_Packet - packet too short (3 bytes) from 192.0.2.9\n"},
      {"bad header length", std::vector<unsigned char>(40, 0x41), &raw, &local, _SKIP,
       "_Parse_ICMP_Packet - packet too short (40 bytes) from 127.0.0.1\n"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(_Parse_ICMP_Packet(c.from, c.packet.data(), static_cast<int>(c.packet.size()), *c.expect), c.result)
        << c.name;
    // Compares the whole output, so a case with an empty message must print nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.name;
  }
}

TEST(PingTest, ChecksumFollowsTheInternetSum) {
  // The worked example of RFC 1071: the sum of these words is 0xddf2.
  const unsigned char data[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
  // The sum is 0x2ddf0; adding the carry 2 back in gives 0xddf2, and its complement is 0x220d.
  EXPECT_EQ(PingChecksum(data, 8), static_cast<uint16_t>(~0xddf2));
  const unsigned char odd[] = {0x12, 0x34, 0x56};
  // A last single byte counts as the high half of a word, 0x5600. The sum is 0x6834 and the result
  // 0x97cb.
  EXPECT_EQ(PingChecksum(odd, 3), static_cast<uint16_t>(~(0x1234 + 0x5600)));
}

// ---- The real loopback.

int g_sends = 0;
ssize_t countingSendto(int fd, const void* buf, size_t len, int flags, const sockaddr* to, socklen_t tolen) {
  ++g_sends;
  return ::sendto(fd, buf, len, flags, to, tolen);
}

std::string pingGroupRange() {
  std::ifstream in("/proc/sys/net/ipv4/ping_group_range");
  std::string range;
  // If the file cannot be read, range stays empty and the skip message shows a blank value.
  std::getline(in, range);
  return range;
}

TEST(LoopbackPingTest, LocalHostAnswersAfterOneAttempt) {
  int dgram = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
  // Tries a raw socket only when the datagram one is refused, the same order of preference as in
  // the ping code.
  int raw = dgram >= 0 ? -1 : ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
  if (dgram >= 0) ::close(dgram);
  if (raw >= 0) ::close(raw);
  if (dgram < 0 && raw < 0)
    GTEST_SKIP() << "this system permits neither ICMP datagram sockets (net.ipv4.ping_group_range = "
                 << pingGroupRange() << ") nor raw sockets";
  // Starts from the system's calls and replaces only sendto, so everything else is real.
  PingSocketCalls counting = ping_test::SystemCalls();
  counting.sendto = countingSendto;
  ping_test::SetSocketCalls(&counting);
  g_sends = 0;
  // EXPECT rather than ASSERT, so a failure still reaches the reset below; counting is a local and
  // must not stay installed after the test.
  EXPECT_EQ(SimplePingToHostName("127.0.0.1", 1000), 0);
  EXPECT_EQ(g_sends, 1);
  ping_test::SetSocketCalls(nullptr);
}

}  // namespace
