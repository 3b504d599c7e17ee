// The serial Button Box driver: opening and closing the box, the output
// lines, the box clock, the event ring's set-up and reading, the polling
// thread's recording, the input wait and the error report.
#include "hardware/bbox/BBoxLibrary.h"

#include <termios.h>

#include <cstdio>
#include <cstring>

#include "hardware/bbox/BBoxMain.h"
#include "hardware/bbox/BBoxPolling.h"
#include "hardware/bbox/BboxIDEV.h"
#include "hardware/serial/BBoxSerialModule.h"
#include "hardware/serial/SerialCommModule.h"
#include "platform/dialogs/StandardAlert.h"
#include "platform/time/Clock.h"
#include "platform/time/Wait.h"
#include "runtime/timer/Timer.h"
#include "shell/startup/ShellGlobals.h"

// Of these settings ExInit reads only the stop bits and the parity.
bbox_setup bbox = {'A', bbox_STOP_1, bbox_ODD_PARITY, 8, 19200, 0, 0};
// Starts as 1 so that the first ExInit is let through, and so that UseBBoxRingBuffer, which
// refuses an open box, can set up the ring before it.
SInt16 ClockStopped = 1;
int gBBoxHandle = -1;
UInt8 OutState = 0;
UInt8 LastResult = 0;
std::atomic<UInt64> start_microsecs{0};
std::atomic<bool> g_bMyExInit{false};
BBoxRing g_BBoxRing;
std::atomic<UInt64> StateChange{0};

namespace {

constexpr const char* kSource = "hardware/bbox/BBoxLibrary.cpp";

// The sequence number of the last change the input wait took.
UInt16 takenSequence = 0;
// Whether the shared polling thread is this box's.
bool pollingOurs = false;
bbox_test::AlertHook alertHook = nullptr;

// Layout of the word: sequence in bits 48 to 63, state in bits 32 to 47, time in the low 32;
// ReadStateChange takes it apart the same way. Sequence 2, state 0x0105 and time 1000 give
// 0x00020105000003E8. The casts come before the shifts because a 16-bit value would be promoted
// only to int, too narrow for these shifts.
UInt64 PackChange(const BBoxChange& c) {
  return static_cast<UInt64>(c.sequence) << 48 | static_cast<UInt64>(c.state) << 32 | c.time;
}

void StopAlert(const char* title, const char* text) {
  if (alertHook) alertHook(title, text);
  Str255 message, explanation;
  // The alert takes Pascal strings: a length byte, then up to 255 characters, so longer text is
  // cut. The hook above has already had the full text. Each pair holds pointers to the local
  // arrays, so the copies land in them.
  for (auto [to, from] : {std::pair{message, title}, std::pair{explanation, text}}) {
    const size_t n = std::strlen(from);
    to[0] = static_cast<unsigned char>(n > 255 ? 255 : n);
    std::memcpy(to + 1, from, to[0]);
  }
  int16_t hit = 0;
  StandardAlert(kAlertStopAlert, message, explanation, nullptr, &hit);
}

// The run-time clock at a counter reading: the clock now, less the age of
// the reading.
UInt32 RunTimeClockAt(UInt64 micros) {
  // A reading 2300 microseconds old with the clock at 5000 gives 4998. A reading later than the
  // counter counts as age 0, as the unsigned difference would otherwise become huge.
  const UInt32 now = GetMillisecs();
  const UInt64 nowMicros = MicrosecondsNow();
  return now - static_cast<UInt32>(nowMicros > micros ? (nowMicros - micros) / 1000 : 0);
}

// Step 2e: the timer's due periodic tasks, on this thread.
void RunDueTimerTasks() {
  // The link to the next task is read after the callback returns, so a callback must leave its own
  // task valid.
  for (TIMRTask* task = theTimer.taskListHead; task; task = task->next) {
    // The difference is taken unsigned and then read as signed, so it survives the clock's wrap:
    // last run at 0xFFFFFFF6 and a clock of 5 make 15 ms.
    if (static_cast<SInt32>(GetTim() - static_cast<UInt32>(task->last_run_msec)) >= task->period) {
      if (task->proc) task->proc(task->params);
      // The clock is read again after the callback, so the next period counts from its end, and a
      // task that is several periods late runs once rather than catching up.
      task->last_run_msec = static_cast<SInt32>(GetTim());
    }
  }
}

// Picks the report's format and tells through hasParam whether miniSprintf should expand it. Error
// numbers without a case of their own, such as the 0 that ExInput reports, share the last text.
const char* ErrorText(SInt16 error_num, bool* hasParam) {
  *hasParam = true;
  switch (error_num) {
    case EXINIT_REDUNDANT_CALL_E:
      *hasParam = false;
      return BBoxString(ERC, "The Button Box is already running.{BB1}");
    case BBOX_CLOCK_STOPPED_E:
      return BBoxString(BCS, "The Button Box is not running (in %s).{BB2}");
    case EXOUTPUT_ILLEGAL_MODE_E:
      return BBoxString(EIM, "Unknown Button Box output mode (in %s).{BB3}");
    case BUFFER_NOT_INITIALIZED_E:
      return BBoxString(BNI, "The Button Box's event buffer is not set up (in %s).{BB10}");
    default:
      return "Button Box: Miscellaneous error in %s.{BB0}";
  }
}

}  // namespace

BBoxChange ReadStateChange() {
  const UInt64 word = StateChange.load(std::memory_order_acquire);
  return {static_cast<UInt16>(word >> 32), static_cast<UInt32>(word), static_cast<UInt16>(word >> 48)};
}

// ---- Opening and closing ----------------------------------------------------------------

SInt16 ExInit(const char* BBoxDevPath) {
  if (!ClockStopped) {
    DisplayBBoxError(EXINIT_REDUNDANT_CALL_E, "ExInit", 0);
    return -1;
  }
  if (BBoxPollThreadRunning()) {
    // The other box polls the thread both share; opening this one would
    // leave it without a reader.
    std::fprintf(stderr, "%s(%d) The other Button Box is running: this one is not started\n", kSource, __LINE__);
    return -1;
  }
  tBBoxSerialParam prm;
  // Turns the settings into termios flags. PARODD has an effect only together with PARENB, and a
  // parity value that is neither none nor even is treated as odd.
  prm.stop_bits = static_cast<int16_t>(bbox.stop_bits == bbox_STOP_2 ? CSTOPB : 0);
  prm.parity = static_cast<int16_t>(bbox.parity == bbox_NO_PARITY     ? 0
                                    : bbox.parity == bbox_EVEN_PARITY ? PARENB
                                                                      : PARENB | PARODD);
  if (!SerialComm_Init()) return -1;
  const int handle = BBoxSerial_OpenDevice(BBoxDevPath, &prm);
  if (handle < 0) {
    StopAlert(kBBoxErrorHeader, "Can not find the Button Box\n");
    return -1;
  }
  // The handle and the cleared change must be in place before StartPolling, because the polling
  // loop reads both from its first turn. Zero stands for no lines on at sequence 0, which matches
  // takenSequence, so a new session starts with no change pending.
  gBBoxHandle = handle;
  ClockStopped = 0;
  StateChange.store(0, std::memory_order_release);
  takenSequence = 0;
  if (StartPolling() != 0) {
    // Without a polling thread the box would be open but never read, so the opening is undone and
    // a later ExInit can try again.
    SerialComm_CloseDevice(gBBoxHandle, 0);
    gBBoxHandle = -1;
    ClockStopped = 1;
    return -1;
  }
  return 0;
}

SInt16 ExEnd() {
  g_bMyExInit.store(false);
  // Polling stops before the line is closed and the ring released, since the polling loop uses
  // both.
  StopPolling();
  if (gBBoxHandle >= 0) SerialComm_CloseDevice(gBBoxHandle, 0);
  gBBoxHandle = -1;
  StateChange.store(0, std::memory_order_release);
  takenSequence = 0;
  BBoxRingRelease(&g_BBoxRing);
  ClockStopped = 1;
  return 0;
}

// ---- Output lines ------------------------------------------------------------------------

SInt16 ExOutput(SInt16 Line, SInt16 Mode) {
  if (ClockStopped) {
    DisplayBBoxError(BBOX_CLOCK_STOPPED_E, "ExOutput", 0);
    return -1;
  }
  if (Mode < COPY_MODE || Mode > XOR_MODE) {
    DisplayBBoxError(EXOUTPUT_ILLEGAL_MODE_E, "ExOutput", 0);
    return -1;
  }
  // The box has eight lines: a line number beyond them names none.
  if (Line < -8) return -1;
  const UInt8 mask = Line < 0 ? static_cast<UInt8>(1u << (-Line - 1)) : static_cast<UInt8>(Line & 0xFF);
  // Copy mode sends the mask as the whole output byte, so copying a single line would switch off
  // the other seven.
  if (Mode == COPY_MODE && Line < 0) return -1;
  // With OutState 0x05 and mask 0x03, copy sends 0x03, assert 0x07, deassert 0x04 and exclusive-or
  // 0x06.
  UInt8 out = mask;
  if (Mode == ASSERT_MODE) out = OutState | mask;
  if (Mode == DEASSERT_MODE) out = OutState & static_cast<UInt8>(~mask);
  if (Mode == XOR_MODE) out = OutState ^ mask;
  return WriteChar(out);
}

SInt16 WriteChar(UInt8 c) {
  OutState = c;
  // The box reads a single 0xFF as the start of a command.
  const UInt8 bytes[2] = {c, c};
  const int n = c == 0xFF ? 2 : 1;
  return SerialComm_WriteData(gBBoxHandle, bytes, n) == n ? 0 : -1;
}

// ---- The box clock -------------------------------------------------------------------------

UInt32 BoxClockAt(UInt64 micros) {
  // With the zero point at 2,000,000 and a reading of 2,750,900 the clock is 750; part
  // milliseconds are dropped.
  return static_cast<UInt32>((micros - start_microsecs.load(std::memory_order_acquire)) / 1000);
}

UInt32 GetTim() { return BoxClockAt(MicrosecondsNow()); }

// Moves the zero point back by ms: at counter 9,000,000, setting 4000 stores 5,000,000. If ms
// reaches back beyond the counter's start the stored value wraps, and the subtraction in
// BoxClockAt wraps it back.
void SetTim(UInt32 ms) { start_microsecs.store(MicrosecondsNow() - static_cast<UInt64>(ms) * 1000); }

// ---- The ring --------------------------------------------------------------------------------

SInt16 UseBBoxRingBuffer(SInt16 how_much) {
  // A refusal is not passive: ExEnd closes a running box and releases its ring.
  if (!ClockStopped || g_BBoxRing.bbox_state_table) {
    ExEnd();
    return -1;
  }
  if (how_much < 0) return -1;
  if (how_much == 0) {
    g_BBoxRing.bbox_ringsize = 0;
    return 0;
  }
  const SInt32 entries = how_much == 1 ? kBBoxStandardRingSize : how_much;
  g_BBoxRing.bbox_overflow.store(0);
  if (BBoxRingMake(&g_BBoxRing, entries) != 0) {
    // The size must read 0 after a failure, as that is what makes GetBBoxEvent report a missing
    // buffer.
    g_BBoxRing.bbox_ringsize = 0;
    return -1;
  }
  return 0;
}

SInt16 FlushBBoxEvents() {
  if (!g_BBoxRing.bbox_state_table || ClockStopped) {
    DisplayBBoxError(BUFFER_NOT_INITIALIZED_E, "FlushBBoxEvents", 0);
    return -1;
  }
  BBoxRingFlush(&g_BBoxRing);
  return 0;
}

bool GetBBoxEvent(SInt16 flag, bbox_states* event) {
  // The report does not end the call; the answer still comes from BBoxRingGet.
  if (g_BBoxRing.bbox_ringsize == 0) DisplayBBoxError(BUFFER_NOT_INITIALIZED_E, "GetBBoxEvent", 0);
  return BBoxRingGet(&g_BBoxRing, flag == -1, event);
}

// ---- Polling ------------------------------------------------------------------------------------

SInt16 StartPolling() {
  if (StartBBoxPollThread(poll_BBox_hook) != 0) return -1;
  // Set only once the start has succeeded, so that ExEnd, which may be called with this box
  // closed, leaves the other box's polling alone.
  pollingOurs = true;
  return 0;
}

void StopPolling() {
  // The shared thread may be the other box's.
  if (!pollingOurs) return;
  StopBBoxPollThread();
  pollingOurs = false;
}

void BBoxRecordByte(UInt8 byte, UInt64 stampMicros) {
  // Without a ring the last change is not updated either, so ExInput sees no input unless
  // UseBBoxRingBuffer has made a ring before the box is opened.
  if (!g_BBoxRing.bbox_state_table) return;
  const BBoxChange last = ReadStateChange();
  const UInt8 before = static_cast<UInt8>(last.state);
  if (byte == before) return;
  BBoxChange now;
  // The high byte holds the lines that went off, the low byte the lines now on: from 0x05 to 0x06
  // the state is 0x0106, or 0x0006 while g_bMyExInit is set.
  const UInt8 released = g_bMyExInit.load(std::memory_order_relaxed) ? 0 : static_cast<UInt8>(before & ~byte);
  now.state = static_cast<UInt16>(released << 8 | byte);
  const bool isTimer = BBoxStatusRec.timrConnected.load(std::memory_order_acquire);
  // Both clocks are worked out for the moment of the read, not for now, so time spent since then
  // does not shift the stamp.
  now.time = isTimer ? BoxClockAt(stampMicros) : RunTimeClockAt(stampMicros);
  // The number wraps from 65535 to 0; ExInput tests only whether it differs, so the wrap still
  // counts as a change.
  now.sequence = static_cast<UInt16>(last.sequence + 1);
  StateChange.store(PackChange(now), std::memory_order_release);
  BBoxRingPut(&g_BBoxRing, bbox_states{static_cast<SInt16>(now.state), now.time});
  // Tasks run after the change is published and queued, so a slow one cannot hold back this event,
  // though it does delay the next read.
  if (isTimer) RunDueTimerTasks();
}

void poll_BBox_hook() {
  // Reads return after at most 0.1 s without a byte, or after 10 ms when
  // the line has failed, so the stop request is seen soon either way.
  do {
    UInt8 byte = 0;
    UInt64 stamp = 0;
    if (SerialComm_ReadDataStamped(gBBoxHandle, &byte, 1, &stamp) == 1) BBoxRecordByte(byte, stamp);
  } while (!BBoxPollStopRequested());
}

// ---- The input wait ----------------------------------------------------------------------------------

SInt16 ExInput(SInt16 Select, SInt16 Secs, SInt16 MSecs, UInt8* ButMask, UInt32* TimeBlk, SInt16* TimStat) {
  *TimStat = 0;
  if (ClockStopped) {
    DisplayBBoxError(BBOX_CLOCK_STOPPED_E, "ExInput", 0);
    return -1;
  }
  const bool keepSeen = Select < 0;
  const SInt16 kind = keepSeen ? static_cast<SInt16>(-Select) : Select;
  if (kind < bbox_WAIT_FOR_PRESS || kind > bbox_WAIT_FOR_CHANGE) {
    DisplayBBoxError(MISCELLANEOUS_ERROR_E, "ExInput", 0);
    return -1;
  }
  // An empty mask could not be answered by a press or release, so it is refused, without a report.
  if (*ButMask == 0) return -1;
  bool limited = false;
  UInt32 deadline = 0;
  if (Secs >= 0 && MSecs >= 0) {
    limited = true;
    // The longest limit is 32,799,767 ms, far below half the clock's range, which the signed
    // comparison in the loop depends on.
    deadline = GetTim() + static_cast<UInt32>(Secs) * 1000 + static_cast<UInt32>(MSecs);
  } else if (Secs >= 0 || MSecs >= 0) {
    DisplayBBoxError(MISCELLANEOUS_ERROR_E, "ExInput", 0);
    return -1;
  }

  BBoxChange change = ReadStateChange();
  // Marks whatever has already happened as taken, so only later changes can answer. With a
  // negative Select an untaken change stays pending, and LastResult keeps the earlier lines to
  // compare it with.
  if (!keepSeen) takenSequence = change.sequence;
  if (change.sequence == takenSequence) LastResult = static_cast<UInt8>(change.state);
  // A limit of zero is a poll: it returns at once, and TimStat stays 0.
  if (limited && Secs == 0 && MSecs == 0) {
    *ButMask &= LastResult;
    *TimeBlk = GetTim();
    return 0;
  }
  for (;;) {
    if (limited) {
      const UInt32 now = GetTim();
      // The signed difference holds across the clock's wrap: with deadline 5 and clock 0xFFFFFFFE
      // it is -7, so the wait goes on. The limit is tested before the input, so a change found too
      // late stays untaken for a later call with a negative Select.
      if (static_cast<SInt32>(now - deadline) >= 0) {
        *TimStat = 1;
        *ButMask &= LastResult;
        *TimeBlk = now;
        return 0;
      }
    }
    change = ReadStateChange();
    // Only the newest change is visible here. A press and release that both fall between two looks
    // leave the byte equal to LastResult and do not answer a press or release wait.
    if (change.sequence != takenSequence) {
      takenSequence = change.sequence;
      const UInt8 byte = static_cast<UInt8>(change.state);
      *TimeBlk = change.time;
      UInt8 hit = 0;
      bool ends = false;
      if (kind == bbox_WAIT_FOR_CHANGE) {
        LastResult = byte;
        hit = byte;
        // A change wait also ends when all lines go off, whatever the mask. With mask 0x01, byte
        // 0x04 keeps waiting, while byte 0 ends the wait and leaves the mask 0.
        ends = byte == 0 || (hit & *ButMask);
      } else if (byte != LastResult) {
        // From 0x01 to 0x03 a press wait sees 0x02 and a release wait sees nothing; LastResult
        // then moves on, so each change is judged against the one before it.
        hit = kind == bbox_WAIT_FOR_PRESS ? static_cast<UInt8>(byte & ~LastResult)
                                          : static_cast<UInt8>(LastResult & ~byte);
        LastResult = byte;
        ends = (hit & *ButMask) != 0;
      }
      // The caller's mask is narrowed only on the way out, because the loop still needs all of it
      // while changes on other lines pass by.
      if (ends) {
        *ButMask &= hit;
        return 0;
      }
    }
    // A spin on the counter; under the tests' virtual clock this steps it.
    WaitUntilMicroseconds(MicrosecondsNow() + 1);
  }
}

// ---- Errors ---------------------------------------------------------------------------------------------

void miniSprintf(char* out, size_t size, const char* format, const char* text, SInt32 number, bool hasParam) {
  if (!out || size == 0) return;
  size_t n = 0;
  auto put = [&](char c) {
    // Keeps one place free for the closing zero; characters beyond that are dropped.
    if (n + 1 < size) out[n++] = c;
  };
  for (const char* p = format ? format : ""; *p; ++p) {
    // A percent sign that ends the format has no partner and is copied as it stands.
    if (!hasParam || *p != '%' || !p[1]) {
      put(*p);
      continue;
    }
    const char kind = *++p;
    if (kind == 's') {
      for (const char* t = text ? text : ""; *t; ++t) put(*t);
    } else if (kind == 'd') {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%d", static_cast<int>(number));
      for (const char* t = digits; *t; ++t) put(*t);
    } else if (kind == '%') {
      put('%');
      put('%');
    }
  }
  out[n] = 0;
}

void DisplayBBoxError(SInt16 error_num, const char* func_name, SInt32 data) {
  bool hasParam = true;
  const char* format = ErrorText(error_num, &hasParam);
  char text[256];
  miniSprintf(text, sizeof text, format, func_name, data, hasParam);
  MsgPrint(kBBoxErrorHeader, 0, text, kBBoxReportFlags, LogFP);
}

void bbox_test::SetAlertHook(AlertHook hook) { alertHook = hook; }
