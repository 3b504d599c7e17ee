// The keyboard and mouse state: the key map by virtual key code, the mouse
// button and position, as the sources last reported them.
#include <cstring>
#include <mutex>

#include "platform/events/EventSource.h"
#include "platform/events/Events.h"
#include "platform/events/EventsDetail.h"

namespace {

std::mutex g_stateMutex;  // GetKeys is read from device threads too
UInt8 g_keys[16] = {};
bool g_button = false;
Point g_mouse;

// The default intervals of the original machine's control panel.
constexpr UInt32 kCaretTicks = 32;
constexpr UInt32 kDoubleClickTicks = 30;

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
  std::memcpy(theKeys, g_keys, sizeof g_keys);
}

Boolean IsKeyDownInMap(const KeyMap theKeys, UInt8 keyCode) {
  return theKeys && KeyBit(reinterpret_cast<const UInt8*>(theKeys), keyCode);
}

EventModifiers GetCurrentKeyModifiers() {
  events_detail::PollEventSources();
  std::lock_guard lock(g_stateMutex);
  return ModifiersOf(g_keys);
}

EventModifiers CurrentEventModifiers() {
  std::lock_guard lock(g_stateMutex);
  return static_cast<EventModifiers>(ModifiersOf(g_keys) | (g_button ? 0 : btnState));
}

Boolean Button() {
  events_detail::PollEventSources();
  std::lock_guard lock(g_stateMutex);
  return g_button;
}

void GetMouse(Point* mouseLoc) {
  if (!mouseLoc) return;
  events_detail::PollEventSources();
  *mouseLoc = events_detail::MouseLocation();
}

UInt32 GetCaretTime() { return kCaretTicks; }
UInt32 GetDblTime() { return kDoubleClickTicks; }

void SetKeyState(UInt8 keyCode, bool down) {
  if (keyCode >= 128) return;
  std::lock_guard lock(g_stateMutex);
  UInt8 bit = static_cast<UInt8>(1u << (keyCode & 7));
  UInt8& byte = g_keys[keyCode >> 3];
  byte = static_cast<UInt8>(down ? byte | bit : byte & ~bit);
}

void ClearKeyMap() {
  std::lock_guard lock(g_stateMutex);
  std::memset(g_keys, 0, sizeof g_keys);
}

void SetButtonState(bool down) {
  std::lock_guard lock(g_stateMutex);
  g_button = down;
}

void SetMouseLocation(Point where) {
  std::lock_guard lock(g_stateMutex);
  g_mouse = where;
}

namespace events_detail {
Point MouseLocation() {
  std::lock_guard lock(g_stateMutex);
  return g_mouse;
}

void ResetInputState() {
  std::lock_guard lock(g_stateMutex);
  std::memset(g_keys, 0, sizeof g_keys);
  g_button = false;
  g_mouse = Point{};
}
}  // namespace events_detail
