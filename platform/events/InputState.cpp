// The keyboard and mouse state: the key map by virtual key code, the mouse
// button and position, as the sources last reported them, with the time of
// each key's last transition, the button's last change and the last move.
#include <cstring>
#include <mutex>

#include "platform/events/EventSource.h"
#include "platform/events/Events.h"
#include "platform/events/EventsDetail.h"
#include "platform/graphics/port/Port.h"
#include "platform/time/Clock.h"

namespace {

// Sources write this state through the setters and readers copy it out, all under one mutex. A
// setter first compares with the current state, so times and press counts move only on a real
// change. GetKeys, GetKeysSince, GetCurrentKeyModifiers, Button and GetMouse poll the sources
// first, and do so before locking, because delivery comes back through setters that take the same
// mutex. The calls that answer times do not poll.
std::mutex g_stateMutex;  // GetKeys is read from device threads too
UInt8 g_keys[16] = {};
UInt64 g_keyMicros[128] = {};
// Presses per key, never reset: a reader's marks from before a reset must
// not read as presses made since.
UInt32 g_keyPresses[128] = {};
// Unlike g_keyMicros, a release leaves this alone: pressed at 1000 and let go at 1500, a key has
// 1000 here and 1500 there.
UInt64 g_pressMicros[128] = {};
bool g_button = false;
UInt64 g_buttonMicros = 0;
Point g_mouse;
UInt64 g_moveMicros = 0;

// The default intervals of the original machine's control panel; tests
// may set others until the state is reset.
constexpr UInt32 kCaretTicks = 32;
constexpr UInt32 kDoubleClickTicks = 30;
UInt32 g_caretTicks = kCaretTicks;
UInt32 g_doubleClickTicks = kDoubleClickTicks;

// Code 58 is bit 2 of byte 7. The range check keeps a larger code from reading past the 16 bytes.
bool KeyBit(const UInt8* bytes, UInt8 code) { return code < 128 && ((bytes[code >> 3] >> (code & 7)) & 1); }

EventModifiers ModifiersOf(const UInt8* bytes) {
  EventModifiers m = 0;
  if (KeyBit(bytes, kVKCommand)) m |= cmdKey;
  if (KeyBit(bytes, kVKShift)) m |= shiftKey;
  if (KeyBit(bytes, kVKCapsLock)) m |= alphaLock;
  if (KeyBit(bytes, kVKOption)) m |= optionKey;
  if (KeyBit(bytes, kVKControl)) m |= controlKey;
  return m;
}

}  // namespace

void GetKeys(KeyMap theKeys) {
  if (!theKeys) return;
  events_detail::PollEventSources();
  std::lock_guard lock(g_stateMutex);
  // The size is that of g_keys, as theKeys is a plain pointer here and its sizeof would be a
  // pointer's.
  std::memcpy(theKeys, g_keys, sizeof g_keys);
}

void GetKeysSince(KeyMap theKeys, KeyPressMarks* marks) {
  if (!theKeys) return;
  if (!marks) return GetKeys(theKeys);
  events_detail::PollEventSources();
  std::lock_guard lock(g_stateMutex);
  // A private copy, so the added presses reach this reader alone and the shared map stays true.
  UInt8 keys[16];
  std::memcpy(keys, g_keys, sizeof keys);
  for (UInt8 code = 0; code < 128; ++code) {
    // A count that moved from 4 to 5 shows the key down even if it is up again; the next look
    // finds 5 on both sides and shows the real state. Several taps between two looks show as one.
    // Testing for a difference, not for a larger count, also holds when the count wraps.
    if (marks->primed && marks->presses[code] != g_keyPresses[code])
      keys[code >> 3] = static_cast<UInt8>(keys[code >> 3] | (1u << (code & 7)));
    marks->presses[code] = g_keyPresses[code];
  }
  marks->primed = true;
  std::memcpy(theKeys, keys, sizeof keys);
}

UInt64 KeyPressMicros(UInt8 keyCode) {
  if (keyCode >= 128) return 0;
  std::lock_guard lock(g_stateMutex);
  return g_pressMicros[keyCode];
}

Boolean IsKeyDownInMap(const KeyMap theKeys, UInt8 keyCode) {
  return theKeys && KeyBit(reinterpret_cast<const UInt8*>(theKeys), keyCode);
}

EventModifiers GetCurrentKeyModifiers() {
  events_detail::PollEventSources();
  std::lock_guard lock(g_stateMutex);
  return ModifiersOf(g_keys);
}

// Does not poll: the input driver calls this in the middle of a delivery with its own mutex held,
// and polling would enter that driver again.
EventModifiers CurrentEventModifiers() {
  std::lock_guard lock(g_stateMutex);
  return static_cast<EventModifiers>(ModifiersOf(g_keys) | (g_button ? 0 : btnState));
}

Boolean Button() {
  events_detail::PollEventSources();
  std::lock_guard lock(g_stateMutex);
  return g_button;
}

UInt64 KeyTransitionMicros(UInt8 keyCode) {
  if (keyCode >= 128) return 0;
  std::lock_guard lock(g_stateMutex);
  return g_keyMicros[keyCode];
}

// MouseLocation takes and drops the lock itself, so the conversion to the port's coordinates runs
// outside it.
void GetMouse(Point* mouseLoc) {
  if (!mouseLoc) return;
  events_detail::PollEventSources();
  *mouseLoc = events_detail::MouseLocation();
  GlobalToLocal(mouseLoc);
}

UInt64 ButtonChangeMicros() {
  std::lock_guard lock(g_stateMutex);
  return g_buttonMicros;
}

UInt64 MouseMoveMicros() {
  std::lock_guard lock(g_stateMutex);
  return g_moveMicros;
}

UInt32 GetCaretTime() {
  std::lock_guard lock(g_stateMutex);
  return g_caretTicks;
}

UInt32 GetDblTime() {
  std::lock_guard lock(g_stateMutex);
  return g_doubleClickTicks;
}

namespace events_test {
void SetCaretTime(UInt32 ticks) {
  std::lock_guard lock(g_stateMutex);
  g_caretTicks = ticks;
}

void SetDblTime(UInt32 ticks) {
  std::lock_guard lock(g_stateMutex);
  g_doubleClickTicks = ticks;
}
}  // namespace events_test

void SetKeyState(UInt8 keyCode, bool down) { SetKeyState(keyCode, down, MicrosecondsNow()); }

void SetKeyState(UInt8 keyCode, bool down, UInt64 atMicros) {
  if (keyCode >= 128) return;
  std::lock_guard lock(g_stateMutex);
  // A repeated report ends here, before the count and times, so a key reported down again while
  // held is still one press.
  if (KeyBit(g_keys, keyCode) == down) return;
  UInt8 bit = static_cast<UInt8>(1u << (keyCode & 7));
  UInt8& byte = g_keys[keyCode >> 3];
  byte = static_cast<UInt8>(down ? byte | bit : byte & ~bit);
  g_keyMicros[keyCode] = atMicros;
  if (down) {
    ++g_keyPresses[keyCode];
    g_pressMicros[keyCode] = atMicros;
  }
}

// Keys that were down get a transition at this moment; the others keep their old time. Press
// counts and press times stay as they are.
void ClearKeyMap() {
  UInt64 now = MicrosecondsNow();
  std::lock_guard lock(g_stateMutex);
  // Has to run before the map is wiped, as it reads from the map which keys were down.
  for (UInt8 code = 0; code < 128; ++code)
    if (KeyBit(g_keys, code)) g_keyMicros[code] = now;
  std::memset(g_keys, 0, sizeof g_keys);
}

void SetButtonState(bool down) { SetButtonState(down, MicrosecondsNow()); }

void SetButtonState(bool down, UInt64 atMicros) {
  std::lock_guard lock(g_stateMutex);
  if (g_button == down) return;
  g_button = down;
  g_buttonMicros = atMicros;
}

void SetMouseLocation(Point where) { SetMouseLocation(where, MicrosecondsNow()); }

void SetMouseLocation(Point where, UInt64 atMicros) {
  std::lock_guard lock(g_stateMutex);
  // A first report of the position the mouse starts at is no move either, and leaves the move time
  // at 0.
  if (g_mouse == where) return;
  g_mouse = where;
  g_moveMicros = atMicros;
}

namespace events_detail {
Point MouseLocation() {
  std::lock_guard lock(g_stateMutex);
  return g_mouse;
}

// Writes the fields directly instead of using the setters, so that the reset itself is not
// recorded as a release or a move. The press counts are left out on purpose, which keeps a
// reader's earlier marks valid.
void ResetInputState() {
  std::lock_guard lock(g_stateMutex);
  std::memset(g_keys, 0, sizeof g_keys);
  std::memset(g_keyMicros, 0, sizeof g_keyMicros);
  std::memset(g_pressMicros, 0, sizeof g_pressMicros);
  g_button = false;
  g_buttonMicros = 0;
  g_mouse = Point{};
  g_moveMicros = 0;
  g_caretTicks = kCaretTicks;
  g_doubleClickTicks = kDoubleClickTicks;
}
}  // namespace events_detail
