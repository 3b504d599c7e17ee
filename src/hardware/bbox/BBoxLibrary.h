// The serial Button Box driver: the only code that talks to the box, a
// response box on an RS-232 line. Its eight input lines (buttons 1 to 3 on
// lines 1 to 3, the voice key on line 7, general lines 4, 5, 6 and 8) come
// as one byte of line states at every change; its eight output lines
// (lights 1 to 3, general lines 4 to 8) are set by one byte from the host.
//
// The driver opens and closes the box, keeps and writes the output lines,
// runs the polling thread that turns each input change into a 16-bit state
// stamped as the byte was read (box clock or run-time clock) in the event
// ring, keeps the box's millisecond clock, offers a blocking wait for a
// press or release (the setup dialog's self-test) and reports its errors.
//
// Two threads share it: the main thread (everything named here but the
// recording) and the polling thread, the only writer of the ring's entries
// and of the last change.
#pragma once

#include <atomic>

#include "hardware/bbox/BBoxRing.h"
#include "platform/base/Types.h"

// ---- Line settings ----------------------------------------------------------------

enum : SInt16 { bbox_STOP_1 = 1, bbox_STOP_2 = 2 };
enum : SInt16 { bbox_NO_PARITY = 0, bbox_ODD_PARITY = 1, bbox_EVEN_PARITY = 2 };

struct bbox_setup {
  SInt16 port;       // 'A' or 'B'; kept for the dialog and the module, not read here
  SInt16 stop_bits;  // bbox_STOP_1 or bbox_STOP_2
  SInt16 parity;     // bbox_NO_PARITY ...
  SInt16 data_bits;  // speed and data bits are fixed by the search
  SInt16 baud;
  SInt16 input_mode;  // written by the dialog
  SInt16 but_mask;
};
// Starts as {'A', 1, 1, 8, 19200, 0, 0}.
extern bbox_setup bbox;

// ---- Modes, waits and errors -----------------------------------------------------------

enum : SInt16 { COPY_MODE = 0, ASSERT_MODE = 1, DEASSERT_MODE = 2, XOR_MODE = 3 };
enum : SInt16 { bbox_WAIT_FOR_PRESS = 1, bbox_WAIT_FOR_RELEASE = 2, bbox_WAIT_FOR_CHANGE = 3 };

enum : SInt16 {
  MISCELLANEOUS_ERROR_E = 0,
  EXINIT_REDUNDANT_CALL_E = 1,
  BBOX_CLOCK_STOPPED_E = 2,
  EXOUTPUT_ILLEGAL_MODE_E = 3,
  EXINPUT_ILLEGAL_SELECT_E = 4,
  EXINPUT_BAD_TIME_E = 5,
  EXEND_ERROR_KILLING_BBOX_IO_E = 6,
  EXEND_ERROR_CLEARING_INTERRUPT_E = 7,
  EXEND_ERROR_CLOSING_OUTPUT_E = 8,
  EXEND_ERROR_CLOSING_INPUT_E = 9,
  BUFFER_NOT_INITIALIZED_E = 10,
  SERIAL_LINE_INPUT_E = 11,
  SERIAL_LINE_OUTPUT_E = 12,
  UNABLE_TO_GET_STATUS_E = 13,
};

// Header of the driver's reports and of the failed open's alert.
constexpr const char* kBBoxErrorHeader = "Button Box Error";

// ---- Driver state ---------------------------------------------------------------------

// 1 while the box is closed; main thread only.
extern SInt16 ClockStopped;
// The open line, -1 when none.
extern int gBBoxHandle;
// The last byte sent to the output lines.
extern UInt8 OutState;
// The byte the input wait compares against.
extern UInt8 LastResult;
// The system microsecond count at which the box clock read 0.
extern std::atomic<UInt64> start_microsecs;
// Set by the setup dialog while it runs the box: states then carry no
// released lines.
extern std::atomic<bool> g_bMyExInit;
// The serial box's event ring.
extern BBoxRing g_BBoxRing;

// The last input change: its state, its time and a sequence number that
// grows with every change, in one atomic word, so a reader never pairs a
// state with another change's time and a time of 0 is a change like any
// other. Written by the polling thread only.
struct BBoxChange {
  UInt16 state;
  UInt32 time;
  UInt16 sequence;
};
extern std::atomic<UInt64> StateChange;
BBoxChange ReadStateChange();

// ---- Operations -------------------------------------------------------------------------

// Opens the box at the path, or by search when it is null, and starts
// polling: 0, or -1 (the box already open: error 1; the other box polling
// the shared thread: refused with a line on standard error; no box: the
// stop alert "Can not find the Button Box").
SInt16 ExInit(const char* BBoxDevPath);
// Stops the polling thread, closes the box without draining, releases the
// ring and marks the clock stopped: 0. Safe when the box is not open.
SInt16 ExEnd();
// Changes the output lines: `Line` 0 or more is a byte of lines, -1 to -8
// the single line -Line; `Mode` one of the four modes. 0, or -1 (box
// closed: error 2; bad mode: error 3; a single line in copy mode or a line
// number beyond 8: nothing sent; a short write).
SInt16 ExOutput(SInt16 Line, SInt16 Mode);
// Records the byte as the output state and sends it (0xFF as two bytes):
// 0 when every byte went.
SInt16 WriteChar(UInt8 c);
// Waits for an input change of a line of `*ButMask` (`Select` a wait kind;
// negative keeps a change seen before the call); at most `Secs` and
// `MSecs` of the box clock when both are 0 or more, without limit when
// both are negative. `*ButMask` gets the lines that answered, `*TimeBlk`
// the time, `*TimStat` 1 for a time-out. 0, or -1.
SInt16 ExInput(SInt16 Select, SInt16 Secs, SInt16 MSecs, UInt8* ButMask, UInt32* TimeBlk, SInt16* TimStat);

// The box clock in milliseconds (the low 32 bits); read the same whether
// the box is open or not. Safe from any thread.
UInt32 GetTim();
// Sets the box clock so that it reads `ms` now.
void SetTim(UInt32 ms);
// The box clock at a reading of the microsecond counter.
UInt32 BoxClockAt(UInt64 micros);

// Sets the ring up while the box is closed: 0 no ring, 1 the standard 256
// entries, n >= 2 entries. 0, or -1 (refused: the box is open or a ring
// exists, and the box is stopped; a negative size; no memory).
SInt16 UseBBoxRingBuffer(SInt16 how_much);
// Empties the ring and clears the overflow count: 0, or -1 with error 10
// when there is no ring or the box is closed.
SInt16 FlushBBoxEvents();
// The oldest unread event into `*event`, taken out unless `flag` is -1;
// false when there is none (a ring of size 0 reports error 10 first).
bool GetBBoxEvent(SInt16 flag, bbox_states* event);

// Start and stop the polling thread.
SInt16 StartPolling();
void StopPolling();
// The polling thread's loop.
void poll_BBox_hook();
// The loop's work for one byte read, stamped with the microsecond counter
// at the read: a change becomes the last change and an event of the ring,
// and, while the box is the timer, the due periodic tasks run.
void BBoxRecordByte(UInt8 byte, UInt64 stampMicros);

// The driver's report of an error number (the texts of the module's
// string list), under kBBoxErrorHeader and logged; the run goes on.
void DisplayBBoxError(SInt16 error_num, const char* func_name, SInt32 data);
// The report's formatter: "%s" takes `text`, "%d" the number, "%%" stays
// as it is, any other pair is dropped; without a parameter the format is
// copied unchanged. At most `size` - 1 characters.
void miniSprintf(char* out, size_t size, const char* format, const char* text, SInt32 number, bool hasParam);

namespace bbox_test {
// Sees the text of every alert the driver shows (before it shows).
using AlertHook = void (*)(const char* title, const char* text);
void SetAlertHook(AlertHook hook);
}  // namespace bbox_test
