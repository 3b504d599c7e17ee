// The Net Station line, its commands and acknowledgements, and what a
// failure does to the link.
#include "hardware/egi/NetstationLink.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundations/messages/Messages.h"
#include "hardware/egi/EGIReply.h"
#include "hardware/serial/NetStationSerialModule.h"
#include "hardware/serial/SerialCommModule.h"
#include "platform/dialogs/StandardAlert.h"
#include "platform/text/PascalStrings.h"
#include "platform/time/Clock.h"
#include "shell/startup/ShellGlobals.h"

// Carries commands and data to the host and reads the replies. Send_String passes to sendData,
// which writes until all bytes are taken or the wait runs out, and for ACK lets checkResponse
// collect the reply in gReply. Failures end in Connection_Failure, which closes the line before it
// reports; the functions above it in the call then stop, and Usable turns later sends away. The
// handle and both ref numbers are set and reset together, while gDevPath outlives a close so that
// a retry can use it.
int gSerialHandle = -1;
SInt16 InRefNum = 0;
SInt16 OutRefNum = 0;
UInt8 gReply[256] = {};

namespace {

constexpr const char* kHeader = "EGIS ODEV";
constexpr short kFailureIcon = 7;
constexpr unsigned short kRecoverableFlags = ALLOW_OK | ALLOW_CANCEL | CANCEL_DEFAULT | RENAME_OK;
constexpr unsigned short kFinalFlags = ALLOW_CANCEL | CANCEL_DEFAULT;
constexpr SInt32 kNoReply = -1;
// This and the read code differ from the -1 of a failing line, so callers can end at once without
// a handle but keep waiting on a line that fails.
constexpr SInt32 kWriteWithoutHandle = -100;
constexpr SInt32 kReadWithoutHandle = -111;

// Where the connect found the line ("" for a search), for "Try Again".
std::string gDevPath;

bool Usable() { return OutRefNum != 0 && gSerialHandle >= 0; }

// The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
// ticks.
UInt32 TicksSince(UInt32 start) { return TickCount() - start; }

void StopAlert(const char* title, const char* text) {
  Str255 t, e;
  c2pstrcpy(t, title);
  c2pstrcpy(e, text);
  SInt16 hit = 0;
  StandardAlert(kAlertStopAlert, t, e, nullptr, &hit);
}

}  // namespace

void Clear_Globals() {
  InRefNum = OutRefNum = 0;
  gSerialHandle = -1;
  gReply[0] = 0;
  gDevPath.clear();
}

// `*n` goes in as the bytes wanted and comes out as the bytes taken. A partial write is no error:
// 5 wanted and 3 taken gives 3 and a result of 0. After a failure it is 0, so a caller can add it
// without a check.
int XFSWrite(int handle, SInt32* n, const void* buf) {
  if (handle < 0) {
    *n = 0;
    return kWriteWithoutHandle;
  }
  const int done = SerialComm_WriteData(handle, buf, *n);
  *n = done > 0 ? done : 0;
  return done < 0 ? -1 : 0;
}

int XFSRead(int handle, SInt32* n, void* buf) {
  if (handle < 0) {
    *n = 0;
    return kReadWithoutHandle;
  }
  const int done = SerialComm_ReadData(handle, buf, *n);
  *n = done > 0 ? done : 0;
  return done < 0 ? -1 : 0;
}

int InitSerialNetStationPort(const char* devPath) {
  gDevPath = devPath ? devPath : "";
  // A line that is already open is kept, even if the path differs; the new path is only
  // remembered.
  if (gSerialHandle >= 0) return 0;
  const int handle = SerialComm_Init() ? NetStationSerial_OpenDevice(gDevPath.empty() ? nullptr : gDevPath.c_str())
                                       : -1;
  if (handle < 0) {
    char text[256];
    std::snprintf(text, sizeof text, "Can not find the NetStation!\n[%s]",
                  gDevPath.empty() ? "AUTO DETECT active" : gDevPath.c_str());
    StopAlert("NetStation Error", text);
    return -1;
  }
  // Held writes are waited for here, in ticks; the layer's own bound would
  // wait in real time beside them.
  SerialComm_SetWriteBound(handle, 0);
  gSerialHandle = handle;
  InRefNum = OutRefNum = static_cast<SInt16>(handle);
  return 0;
}

void CloseSerialNetStationPort() {
  if (gSerialHandle >= 0) SerialComm_CloseDevice(gSerialHandle, 1);
  gSerialHandle = -1;
  InRefNum = OutRefNum = 0;
}

void Connection_Failure(SInt32 inError, Boolean inCanRecover) {
  CloseSerialNetStationPort();
  char text[128];
  if (inCanRecover) {
    std::snprintf(text, sizeof text, "EGIS Connection error %d.\rTry again?", static_cast<int>(inError));
    if (MsgPrint(kHeader, kFailureIcon, text, kRecoverableFlags, LogFP, "Try Again") == MSG_OK) {
      // A copy, because InitSerialNetStationPort assigns to gDevPath while its argument is still
      // in use.
      const std::string path = gDevPath;
      // The second report cannot be retried, so one failure leads to at most one new attempt. When
      // the attempt succeeds, the command that failed is not sent again.
      if (InitSerialNetStationPort(path.c_str()) != 0) Connection_Failure(kNoReply, false);
    }
    return;
  }
  std::snprintf(text, sizeof text, "EGIS Connection error %d.\rUnable to try again.", static_cast<int>(inError));
  MsgPrint(kHeader, kFailureIcon, text, kFinalFlags, LogFP);
}

// `inResponse` needs room for the length byte and the longest reply, 256 bytes in all. The scanner
// says how many bytes to read next, which must not exceed the four of the local buffer.
void Wait_For_Response(UInt8* inResponse, UInt32 inTicks, Boolean* inResponseFound) {
  inResponse[0] = 0;
  *inResponseFound = false;
  tEGIReplyScanner scanner;
  EGIReply_Start(&scanner);
  const UInt32 start = TickCount();
  for (;;) {
    UInt8 bytes[4];
    SInt32 n = EGIReply_Wanted(&scanner);
    const int rc = XFSRead(gSerialHandle, &n, bytes);
    if (rc == kReadWithoutHandle) {
      Connection_Failure(kReadWithoutHandle, false);
      return;
    }
    for (SInt32 i = 0; i < n; ++i) EGIReply_Take(&scanner, bytes[i]);
    if (EGIReply_Complete(&scanner)) break;
    const UInt32 waited = TicksSince(start);
    // Tested after the read, so even a wait of 0 ticks looks at the line once.
    if (waited >= inTicks) break;
    // A line that fails has lost its host: nothing more can come, so the
    // rest of the wait passes without reading.
    Delay(rc < 0 ? inTicks - waited : 1, nullptr);
  }
  // A reply cut short by the wait still says what its letter says.
  if (!scanner.started) return;
  // Copies the length byte and what it counts: a length of 3 means 4 bytes.
  std::memcpy(inResponse, scanner.reply, static_cast<size_t>(scanner.reply[0]) + 1);
  *inResponseFound = true;
}

void Check_For_Failure(const UInt8* inString) {
  if (EGIReply_IsFailure(inString)) Connection_Failure(EGIReply_FailureNumber(inString), false);
}

void checkResponse() {
  Boolean found = false;
  Wait_For_Response(gReply, kAckTicks, &found);
  if (!Usable()) return;  // the wait closed the link
  // Silence may be retried, while a failure the host itself reports, handled below, is final.
  if (!found) {
    Connection_Failure(kNoReply, true);
    return;
  }
  Check_For_Failure(gReply);
}

void sendData(const void* data, SInt32 len, int ack) {
  if (!Usable()) return;
  const auto* bytes = static_cast<const UInt8*>(data);
  const UInt32 start = TickCount();
  SInt32 done = 0;
  while (done < len) {
    SInt32 n = len - done;
    // Only the missing handle ends the loop here. A failing write counts as 0 bytes and is tried
    // again each tick until the wait is over.
    if (XFSWrite(gSerialHandle, &n, bytes + done) == kWriteWithoutHandle) {
      Connection_Failure(kWriteWithoutHandle, false);
      return;
    }
    // The next write starts after the bytes taken: with 4 of 10 gone, it offers 6 from offset 4.
    done += n;
    if (done >= len) break;
    // Held by the host (XOFF) or failing: it gets the reply's wait.
    if (TicksSince(start) >= kAckTicks) {
      Connection_Failure(kNoReply, true);
      return;
    }
    Delay(1, nullptr);
  }
  if (ack == ACK) checkResponse();
}

void Send_String(const UInt8* inString) { sendData(inString + 1, inString[0], ACK); }
