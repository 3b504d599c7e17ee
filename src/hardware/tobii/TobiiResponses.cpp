// The reader of the host's answers, on a thread of its own, and the list
// of commands awaiting them, shared with the main thread under its lock.
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "hardware/tobii/ClearViewMsg.h"
#include "hardware/tobii/TobiiEyeTracker.h"
#include "runtime/timer/Timer.h"

// Commands wait in this list from the moment they are added until the reader thread matches them
// to an answer or finds them overdue, or until the close sweeps up the rest. The list owns a
// command while it holds it, and whoever takes one out must free it. Two threads work on the list,
// so it is touched only between a lock and an unlock of the manager below. That manager is made
// before the list and deleted after it.
pObjList g_TobiiCommandsList = nullptr;
pAccessManager g_TobiiCommandsList_AM = nullptr;
// Bad answers, overdue commands and lost commands are all added here. It is atomic because the
// reader counts on its own thread.
std::atomic<SInt32> g_TobiiResponseErrs{0};
// Goes from OFF to ON in the setup, to RUNNING once the thread is ready, to CLOSING when a stop is
// asked for, and back to OFF. A broken link leaves ERROR instead, until the close.
std::atomic<int> g_TobiiReceiver_Status{TOBII_RECEIVER_OFF};
FILE* g_TobiiLog = nullptr;

namespace {

// Answers announcing more data than this are not the host's: the reader
// stops, as at the end of the stream.
constexpr uint32_t kMaxAnswerData = 65536;

std::thread g_TobiiResponseProcessor;

long Now() { return static_cast<long>(static_cast<SInt32>(GetMillisecs())); }

// The list's search takes 0 for a match. The key is a bare transaction number, not a command.
int MatchTransId(void* obj, void* key) {
  return static_cast<pTobiiCmdId>(obj)->transId == *static_cast<uint32_t*>(key) ? 0 : 1;
}

char TypeChar(uint32_t type) { return type >= 32 && type < 127 ? static_cast<char>(type) : '?'; }

bool Running() { return g_TobiiReceiver_Status.load() == TOBII_RECEIVER_RUNNING; }

enum ReadResult { kReadDone, kReadStopped, kReadEnded };

// Reads exactly `n` bytes while the reader runs; each read waits at most
// the socket's half second, so a close is seen soon. The end of the stream
// or a failed read ends the link; `*why` says how.
ReadResult _TobiiRead(int socket, uint8_t* buf, size_t n, const char** why) {
  // A stream may deliver an answer in pieces, so bytes are gathered until all have come: with 20
  // asked for and 12 received, the next read asks for 8 at offset 12. The status is looked at
  // before each read, which lets a close break off a half-read answer.
  size_t got = 0;
  while (got < n) {
    if (!Running()) return kReadStopped;
    const ssize_t r = recv(socket, buf + got, n - got, 0);
    // A read that timed out or was interrupted matches none of the branches below and goes round
    // again.
    if (r > 0) {
      got += static_cast<size_t>(r);
    } else if (r == 0) {
      *why = "the host closed the connection";
      return kReadEnded;
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      *why = std::strerror(errno);
      return kReadEnded;
    }
  }
  return kReadDone;
}

// The link has ended: one LOG line, and the socket shut, so that the next
// send fails at once instead of writing to nobody. The status is set
// before the line is written, so whoever reads the line sees it.
void EndReader(int socket, const char* why) {
  shutdown(socket, SHUT_RDWR);
  g_TobiiReceiver_Status.store(TOBII_RECEIVER_ERROR);
  char line[256];
  std::snprintf(line, sizeof line, "TOBII ERROR @(Time %ld ms) > RESPONSE READER STOPPED: %s\r", Now(), why);
  _TobiiLogLine(line);
}

// Logs what is wrong with one answer: 0 when nothing is.
int _ProcessTobiiResponse(pCV_MsgHeader answer) {
  uint32_t transId = 0, type = 0, error = 0;
  CV_MsgHeader_GetTransactionId(answer, &transId);
  CV_MsgHeader_GetType(answer, &type);
  CV_MsgHeader_GetErrorCode(answer, &error);
  // Matching takes the command out of the list. From here on it belongs to this function, which
  // frees it at the end whether the answer was good or bad.
  pTobiiCmdId cmd = _GetTobiiCmdByResp(transId);
  const long now = Now();
  const char* text = GetCVErrorDescription(error);
  char line[512];
  int result = 0;
  if (!cmd) {
    std::snprintf(line, sizeof line,
                  "TOBII ERROR @(Time %ld ms) > UNMATCHED RESPONSE: msgtype = %c, seqnum %ld, msg is '%s'\r", now,
                  TypeChar(type), static_cast<long>(transId), text);
    _TobiiLogLine(line);
    result = 1;
  } else if (type != CV_TRANSACTION_TYPE_RESPONSE || error != 0) {
    std::snprintf(line, sizeof line,
                  "TOBII ERROR @(Time %ld ms, Trial %d, Event %d, Cmd posted at %ld ms) > UNEXPECTED DATA: "
                  "msgtype = %c, seqnum %ld, msg is '%s'\r",
                  now, cmd->trial, cmd->putUpByEvent, static_cast<long>(cmd->creationTime), TypeChar(type),
                  static_cast<long>(transId), text);
    _TobiiLogLine(line);
    result = 2;
  }
  if (result == 0) {
    std::fprintf(stderr,
                 "TOBII RESPONSE OK @(Time %ld ms, Trial %d, Event %d, Cmd posted at %ld ms) >  msgtype = %c, "
                 "seqnum %ld, msg is '%s'\n",
                 now, cmd->trial, cmd->putUpByEvent, static_cast<long>(cmd->creationTime), TypeChar(type),
                 static_cast<long>(transId), text);
  } else {
    std::fprintf(stderr, "TOBII RESPONSE ERR @(Time %ld ms) > %s: msgtype = %c, seqnum %ld, msg is '%s'\n", now,
                 result == 1 ? "UNMATCHED RESPONSE" : "UNESPECTED DATA", TypeChar(type), static_cast<long>(transId),
                 text);
  }
  // Null for an unmatched answer, which free ignores.
  std::free(cmd);
  return result;
}

void _TobiiResponseProcessor(int socket) {
  pCV_MsgHeader header = CV_MsgHeader_New();
  std::vector<uint8_t> buffer(kCV_HeaderSize);
  std::vector<uint8_t> scratch(4096);
  if (!header) {
    // ERROR rather than OFF, so that the setup, waiting for the status to leave ON, reports a
    // failed start.
    g_TobiiReceiver_Status.store(TOBII_RECEIVER_ERROR);
    return;
  }
  // Releases the setup, which sleeps until the status is no longer ON.
  g_TobiiReceiver_Status.store(TOBII_RECEIVER_RUNNING);
  const char* why = "";
  bool ended = false;
  while (Running()) {
    const ReadResult r = _TobiiRead(socket, buffer.data(), kCV_HeaderSize, &why);
    if (r == kReadStopped) break;
    if (r == kReadEnded) {
      ended = true;
      break;
    }
    const int err = CV_MsgHeader_FromNetworkStream(header, buffer.data());
    if (err != CV_E_NO_ERR) {
      char line[128];
      std::snprintf(line, sizeof line, "Failed to get response from network stream (%s)\r", CV_GetErrDesc(err));
      _TobiiLogLine(line);
      continue;
    }
    // Whatever data the answer carries is read and dropped, so the next
    // header is read from its own first byte.
    uint32_t dataLen = 0;
    CV_MsgHeader_GetDataLen(header, &dataLen);
    if (dataLen > kMaxAnswerData) {
      why = "an answer announced more data than any answer holds";
      ended = true;
      break;
    }
    ReadResult skip = kReadDone;
    // Dropped in pieces no larger than the scratch buffer: 10000 bytes go as 4096, 4096 and 1808.
    for (uint32_t left = dataLen; left > 0 && skip == kReadDone;) {
      const size_t n = std::min<size_t>(left, scratch.size());
      skip = _TobiiRead(socket, scratch.data(), n, &why);
      left -= static_cast<uint32_t>(n);
    }
    if (skip == kReadStopped) break;
    if (skip == kReadEnded) {
      ended = true;
      break;
    }
    if (_ProcessTobiiResponse(header) != 0) ++g_TobiiResponseErrs;
    // A failed lock gives -1 here, so only a positive count may be added to the errors. Commands
    // still waiting when the host falls silent are counted by the close.
    const int purged = _PurgeTobiiCommandList(g_TobiiCommandsList_AM, g_TobiiCommandsList, kTobiiResponseTimeOut);
    if (purged > 0) g_TobiiResponseErrs += purged;
  }
  CV_MsgHeader_Delete(header);
  // A stop that was asked for leaves the socket open and ends in OFF; a broken link shuts the
  // socket and ends in ERROR.
  if (ended)
    EndReader(socket, why);
  else
    g_TobiiReceiver_Status.store(TOBII_RECEIVER_OFF);
}

}  // namespace

// The stream's own lock keeps a line and its flush together when both threads log. Without an open
// log the line is dropped.
void _TobiiLogLine(const char* line) {
  FILE* log = g_TobiiLog;
  if (!log) return;
  flockfile(log);
  std::fputs(line, log);
  std::fflush(log);
  funlockfile(log);
}

// Takes the command over whatever happens: it is in the list when 0 is returned and freed
// otherwise. The caller must not touch it afterwards, since the reader may match and free it at
// once.
int _AddTobiiCommandToList(pTobiiCmdId cmd) {
  if (AccessManager_LockGet(g_TobiiCommandsList_AM, nullptr) != 0) {
    std::fprintf(stderr, "_AddTobiiCommandToList(%d) - Commands list lock failed while adding cmd id = %ld!\n", 1,
                 static_cast<long>(cmd->transId));
    std::free(cmd);
    return -1;
  }
  const int rc = ObjList_AddObj(g_TobiiCommandsList, cmd, 0);
  if (rc != 0) std::free(cmd);  // the list keeps only what it took
  if (AccessManager_Unlock(g_TobiiCommandsList_AM) != 0)
    std::fprintf(stderr, "_AddTobiiCommandToList(%d) - Commands list unlock failed while adding cmd id = %ld!\n", 2,
                 static_cast<long>(cmd->transId));
  return rc;
}

// Null means that no command waits under this number or that the lock failed; the caller cannot
// tell which.
pTobiiCmdId _GetTobiiCmdByResp(uint32_t transId) {
  if (AccessManager_LockGet(g_TobiiCommandsList_AM, nullptr) != 0) {
    std::fprintf(stderr, "_GetTobiiCmdByResp(%d) - Commands list lock failed during matching of response id = %ld!\n",
                 1, static_cast<long>(transId));
    return nullptr;
  }
  pTobiiCmdId found = nullptr;
  // The range test covers a search that found nothing. The last argument 1 takes the command out
  // instead of only looking at it, so the caller has to free it.
  const int32_t at = ObjList_Select(g_TobiiCommandsList, &transId);
  if (at >= 0 && at < ObjList_GetSize(g_TobiiCommandsList))
    found = static_cast<pTobiiCmdId>(ObjList_GetObj(g_TobiiCommandsList, at, 1));
  if (AccessManager_Unlock(g_TobiiCommandsList_AM) != 0)
    std::fprintf(stderr,
                 "_GetTobiiCmdByResp(%d) - Commands list unlock failed during matching of response id = %ld!\n", 2,
                 static_cast<long>(transId));
  return found;
}

// A failed lock is reported like an empty list.
SInt32 _TobiiCommandCount() {
  if (AccessManager_LockGet(g_TobiiCommandsList_AM, nullptr) != 0) return 0;
  const SInt32 n = ObjList_GetSize(g_TobiiCommandsList);
  AccessManager_Unlock(g_TobiiCommandsList_AM);
  return n > 0 ? n : 0;
}

// Frees the commands that have waited longer than the time-out and returns how many were logged,
// or -1 without the lock. With a time-out of 1000, a command posted at 5000 stays at 6000 and goes
// at 6001. A negative time-out frees commands without logging or counting them.
int _PurgeTobiiCommandList(pAccessManager lock, pObjList list, SInt32 timeOut) {
  if (AccessManager_LockGet(lock, nullptr) != 0) {
    std::fprintf(stderr, "_PurgeTobiiCommandList(%d) - Commands list lock failed while releasing data!", 1);
    return -1;
  }
  const long now = Now();
  int purged = 0;
  // Backwards, because taking a command out moves only those after it, and they have been looked
  // at already.
  for (int32_t i = ObjList_GetSize(list) - 1; i >= 0; --i) {
    auto* cmd = static_cast<pTobiiCmdId>(ObjList_GetObj(list, i, 0));
    // Time-out 0 is the end of the run: every command still waiting is lost.
    if (!cmd || (timeOut != 0 && now - cmd->creationTime <= timeOut)) continue;
    ObjList_GetObj(list, i, 1);
    if (timeOut >= 0) {
      char line[512];
      std::snprintf(line, sizeof line,
                    "TOBII ERROR @(Time %ld ms, Trial %d, Event '%s', Cmd posted at %ld ms) > %s: response id %d\r",
                    now, cmd->trial, cmd->eventName, static_cast<long>(cmd->creationTime),
                    timeOut != 0 ? "TIMEOUT ON RESPONSE" : "LOST RESPONSE", static_cast<int>(cmd->transId));
      _TobiiLogLine(line);
      ++purged;
    }
    std::free(cmd);
  }
  if (AccessManager_Unlock(lock) != 0)
    std::fprintf(stderr, "_PurgeTobiiCommandList(%d) - Commands list unlock failed while releasing data!", 2);
  return purged;
}

int _SetupTobiiResponseProcessor() {
  g_TobiiCommandsList_AM = AccessManager_New();
  g_TobiiCommandsList = g_TobiiCommandsList_AM ? ObjList_New(10) : nullptr;
  if (!g_TobiiCommandsList) {
    _CloseTobiiResponseProcessor();
    return TOBII_NO_RESPONSE_PROCESSOR;
  }
  // Set before the thread starts, since its first answer already searches the list.
  ObjList_SetCmpF(g_TobiiCommandsList, MatchTransId);
  g_TobiiReceiver_Status.store(TOBII_RECEIVER_ON);
  try {
    g_TobiiResponseProcessor = std::thread(_TobiiResponseProcessor, g_TobiiSocket);
  } catch (const std::system_error&) {
    g_TobiiReceiver_Status.store(TOBII_RECEIVER_OFF);
    _CloseTobiiResponseProcessor();
    return TOBII_NO_RESPONSE_PROCESSOR;
  }
  while (g_TobiiReceiver_Status.load() == TOBII_RECEIVER_ON) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return g_TobiiReceiver_Status.load() == TOBII_RECEIVER_ERROR ? TOBII_NO_RESPONSE_PROCESSOR : TOBII_NO_ERR;
}

// The order matters: the reader is stopped and joined first, so nobody else uses the list while
// the remaining commands are purged as lost; only then do the list and its lock go.
void _CloseTobiiResponseProcessor() {
  int running = TOBII_RECEIVER_RUNNING;
  // Only a running reader is told to close. One that has already ended by itself is simply joined.
  g_TobiiReceiver_Status.compare_exchange_strong(running, TOBII_RECEIVER_CLOSING);
  if (g_TobiiResponseProcessor.joinable()) g_TobiiResponseProcessor.join();
  g_TobiiReceiver_Status.store(TOBII_RECEIVER_OFF);
  if (g_TobiiCommandsList) {
    const int lost = _PurgeTobiiCommandList(g_TobiiCommandsList_AM, g_TobiiCommandsList, 0);
    if (lost > 0) g_TobiiResponseErrs += lost;
    ObjList_Del(g_TobiiCommandsList);
  }
  g_TobiiCommandsList = nullptr;
  AccessManager_Delete(g_TobiiCommandsList_AM);
  g_TobiiCommandsList_AM = nullptr;
}
