// The eye-tracker module "Tobii": an output device whose stimuli do nothing,
// alive from connect to disconnect, and the provider of the script action
// "TobiiEyeTracker" ('Toby'), which starts and stops recordings on the
// tracker's ClearView host and marks events in them.
//
// The module connects out to the host named by "TobiiHost" on TCP port
// 4456 and reads only that socket: nothing listens, and only the peer it
// connected to is heard. Commands go out on the main thread; a reader
// thread of the module matches the answers to them by transaction number
// and checks them within 3000 ms. Whatever goes wrong with answers is
// written to the LOG file and counted, and the count is reported at the end
// of the run. No send waits more than half a second, so a stalled host
// never holds a trial.
//
// Files: TobiiMain.cpp (the module, attributes, connect and disconnect,
// the action), TobiiService.cpp (the connection), TobiiResponses.cpp (the
// reader thread and the command list).
#pragma once

#include <atomic>
#include <cstdio>
#include <cstdint>

#include "foundations/lists/ObjList.h"
#include "foundations/system/AccessManager.h"
#include "platform/base/Types.h"
#include "runtime/extensions/QORX.h"

constexpr SInt32 TOBII_ACT_CODE = 'Toby';
constexpr int kTobiiServicePort = 4456;
constexpr SInt32 kTobiiResponseTimeOut = 3000;  // milliseconds

// The set-up results.
enum {
  TOBII_NO_ERR = 0,
  TOBII_EXPATTR_NO_HOSTNAME = 1,
  TOBII_EXPATTR_BAD_PINGOPT = 2,
  TOBII_EXPATTR_BAD_SWICTHOPT = 3,
  TOBII_NO_PING_REPLY = 4,
  TOBII_NO_TCP_SERVICE = 5,
  TOBII_NO_RESPONSE_PROCESSOR = 6,
};

enum eTobiiReceiverStatus {
  TOBII_RECEIVER_ON = 0,
  TOBII_RECEIVER_RUNNING = 1,
  TOBII_RECEIVER_ERROR = 2,
  TOBII_RECEIVER_CLOSING = 3,
  TOBII_RECEIVER_OFF = 4,
};

struct tExpAttributesData {
  char* TobiiHostName;  // own copy
  unsigned TobiiPingEnabled : 1;
  unsigned TobiiSwitchedOn : 1;
};

// A command awaiting its answer. The event's name is copied when the
// command is posted: the reader thread must not look into the compiled
// experiment.
constexpr size_t kTobiiEventNameSize = 64;
struct tTobiiCmdId {
  int trial;
  int putUpByEvent;
  uint32_t transId;
  SInt32 creationTime;  // run-time milliseconds when posted
  char eventName[kTobiiEventNameSize];
};
using pTobiiCmdId = tTobiiCmdId*;

// The compiled parameters of one action.
struct tCVAction {
  int cmd;     // a ClearView command, or 0 for "ERRORS"
  char* data;  // or null
};
using pCVAction = tCVAction*;

// ---- Module state ---------------------------------------------------------

extern int g_TobiiSwitchedOn;
extern int g_TobiiSocket;       // -1 without a connection
extern uint32_t CVTransactionId;  // the next question's number; never reset
// The commands awaiting answers, touched only under their access lock.
extern pObjList g_TobiiCommandsList;
extern pAccessManager g_TobiiCommandsList_AM;
extern std::atomic<SInt32> g_TobiiResponseErrs;
extern std::atomic<int> g_TobiiReceiver_Status;

SInt16 TobiiMain(SInt32 msg, SInt16 vers, void* params, SInt32 ID);
// The text of a set-up result.
const char* _GetTobiiErrDescription(int err);

// Reads "TobiiSwitch", "TobiiHost" and "TobiiPing": 0 or a set-up result.
int _GetExpAttributes(Ptr attribs, tExpAttributesData* data);

// Resolves the host and connects to its service: the socket, or -1 after
// one line on standard error. The socket has no delay on sends and waits
// at most half a second for a send or a read.
int _BindTobiiService(const char* host);

// The reader and the command list: 0, or TOBII_NO_RESPONSE_PROCESSOR.
int _SetupTobiiResponseProcessor();
// Stops the reader, counts the commands still waiting as lost and lets the
// list and its lock go.
void _CloseTobiiResponseProcessor();
// Removes, logs and counts the commands older than `timeOut` ms (all of them
// for 0); -1 when the lock cannot be had.
int _PurgeTobiiCommandList(pAccessManager lock, pObjList list, SInt32 timeOut);
// Adds a command: 0, or -1 when the lock or the list failed (the command
// is freed).
int _AddTobiiCommandToList(pTobiiCmdId cmd);
// Takes the command with that number out of the list, or null.
pTobiiCmdId _GetTobiiCmdByResp(uint32_t transId);
SInt32 _TobiiCommandCount();

// Where the reader writes its LOG lines: the run's LOG file, taken at
// connect on the main thread.
extern FILE* g_TobiiLog;
// One whole line to the LOG file, under the stream's own lock.
void _TobiiLogLine(const char* line);

namespace tobii_test {
// The service's port and the connect's time-out; 0 restores 4456 and 5 s.
void SetServicePort(int port);
void SetConnectTimeout(int milliseconds);
}  // namespace tobii_test
