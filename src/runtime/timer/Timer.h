// The timer manager: every time of a run is a millisecond count on the
// clock of the one connected timer extension (group 'TIMR'). It connects
// the timer the experiment names (or the default "Macintosh"), binds its
// four procedures, and binds the clock calls `GetMillisecs` and
// `SetMillisecs` that the whole system uses, from any thread.
//
// Until a timer is connected the clock calls read and set the built-in
// millisecond timer's clock, and after a disconnection they keep reading
// the last timer's clock.
#pragma once

#include "platform/base/Types.h"

// The timer protocol: a timer's message table holds these four codes, and
// may hold 'Tget' and 'Tset' for its clock.
constexpr char msgsTemplate[] = "TconTdisTsttTstp";
constexpr SInt16 NUM_TIMR_MSGS = 4;
static_assert(sizeof msgsTemplate == 4 * NUM_TIMR_MSGS + 1);

enum : SInt32 {
  kTimerConnect = 'Tcon',
  kTimerDisconnect = 'Tdis',
  kTimerStart = 'Tstt',
  kTimerStop = 'Tstp',
  kTimerGet = 'Tget',
  kTimerSet = 'Tset',
};

// A timer's table procedures have exactly these types. A timer without
// 'Tget' and 'Tset' hands out a counter at connection that it keeps
// current (written atomically: other threads read it).
using TimerConnectProc = void (*)(Ptr defaults, SInt32* resolution, UInt32** millisecs);  // 'Tcon'
using TimerProc = void (*)();                                                           // 'Tdis', 'Tstt', 'Tstp'
using TimerGetProc = UInt32 (*)();                                                      // 'Tget'
using TimerSetProc = void (*)(UInt32 ms);                                               // 'Tset'

// A periodic task of the timer: `proc(params)` whenever `period` ms have
// passed since `last_run_msec`. No part of the system adds one.
struct TIMRTask {
  TIMRTask* next;
  TIMRTask* prev;
  void (*proc)(void* params);
  void* params;
  SInt32 period;
  SInt32 last_run_msec;
};

struct Timer {
  TimerConnectProc connect;
  TimerProc disconnect;
  TimerProc start;  // the clock restarts at 0
  TimerProc stop;   // the clock keeps counting
  UInt32* millisecs;  // the timer's counter, or null when it answers 'Tget' and 'Tset'
  SInt32 resolution;  // set by the timer; not used by the run-time
  TIMRTask* taskListHead;
  TIMRTask* taskListTail;
};

extern Timer theTimer;
// The connected timer's ID; '????' after a disconnection.
extern SInt32 theTimerID;

// Connects the timer `name` (null: the default, after asking), binds it
// and its clock. A cancel on the way releases what was taken.
void ConnectTimer(const char* name);
// Disconnects and releases the timer; the clock calls stay bound.
void DisconnectTimer();

// The clock, in milliseconds; safe from any thread, allocates nothing.
UInt32 GetMillisecs();
// Sets the clock so that it reads `ms` now.
void SetMillisecs(UInt32 ms);

// The clock at a counter reading `micros` (an input event's stamp), so a
// response is timed by its event and not by the poll that found it. Exact
// while the clock is the built-in timer's; another timer's clock is not
// kept on the counter, and a stamp of 0 is none, so then `pollTime`, the
// clock read by the poll, stands.
UInt32 ClockAtMicroseconds(UInt64 micros, UInt32 pollTime);

// Returns once the clock reads `time` or later (its 32-bit wrap
// included), without yielding to the event loop: it sleeps to a margin
// before the deadline and spins on the clock for the rest.
void WaitTil(UInt32 time);

// The connected timer's registration name into `buf` (at least 32 bytes);
// answers `buf`.
char* GetTimerName(char* buf);
