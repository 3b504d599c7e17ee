// The arrival stamps of key and button input, and the map from SDL's scan
// codes and buttons to the Linux input codes the readers stamp them by.
#include "platform/events/InputArrivals.h"

#include <linux/input-event-codes.h>

#include <array>

#include "platform/time/Wait.h"

void ArrivalBook::Record(const InputArrival& arrival) {
  {
    std::lock_guard lock(mutex_);
    if (arrivals_.size() >= kArrivalsKept) arrivals_.pop_front();
    arrivals_.push_back(arrival);
  }
  // A run loop waiting for its next call looks at the input at once.
  WakeDeadlineWait();
}

std::optional<UInt64> ArrivalBook::Take(ArrivalKind kind, UInt16 code, UInt64 notBefore, UInt64 notAfter) {
  std::lock_guard lock(mutex_);
  auto same = [&](const InputArrival& a) { return a.kind == kind && a.code == code; };
  size_t found = 0;
  for (; found < arrivals_.size(); ++found) {
    const InputArrival& a = arrivals_[found];
    if (!same(a) || a.micros < notBefore) continue;
    if (a.micros > notAfter) return std::nullopt;
    break;
  }
  if (found == arrivals_.size()) return std::nullopt;
  const UInt64 micros = arrivals_[found].micros;
  // This one goes, with the older ones of its key: those never became
  // events. Compacted in place, so taking allocates nothing.
  size_t kept = 0;
  for (size_t k = 0; k < arrivals_.size(); ++k)
    if (k > found || !same(arrivals_[k])) arrivals_[kept++] = arrivals_[k];
  arrivals_.resize(kept);
  return micros;
}

size_t ArrivalBook::Size() const {
  std::lock_guard lock(mutex_);
  return arrivals_.size();
}

void ArrivalBook::Clear() {
  std::lock_guard lock(mutex_);
  arrivals_.clear();
}

ArrivalBook& InputArrivals() {
  static ArrivalBook book;
  return book;
}

namespace {

// USB HID keyboard usages 0x04 (a) to 0x67 (keypad =), as the kernel's HID
// driver maps them.
constexpr int kFirstUsage = 0x04;
constexpr std::array<UInt16, 0x68 - kFirstUsage> kByUsage{
    KEY_A,         KEY_B,          KEY_C,         KEY_D,         KEY_E,          KEY_F,          KEY_G,
    KEY_H,         KEY_I,          KEY_J,         KEY_K,         KEY_L,          KEY_M,          KEY_N,
    KEY_O,         KEY_P,          KEY_Q,         KEY_R,         KEY_S,          KEY_T,          KEY_U,
    KEY_V,         KEY_W,          KEY_X,         KEY_Y,         KEY_Z,          KEY_1,          KEY_2,
    KEY_3,         KEY_4,          KEY_5,         KEY_6,         KEY_7,          KEY_8,          KEY_9,
    KEY_0,         KEY_ENTER,      KEY_ESC,       KEY_BACKSPACE, KEY_TAB,        KEY_SPACE,      KEY_MINUS,
    KEY_EQUAL,     KEY_LEFTBRACE,  KEY_RIGHTBRACE, KEY_BACKSLASH, KEY_BACKSLASH, KEY_SEMICOLON,  KEY_APOSTROPHE,
    KEY_GRAVE,     KEY_COMMA,      KEY_DOT,       KEY_SLASH,     KEY_CAPSLOCK,   KEY_F1,         KEY_F2,
    KEY_F3,        KEY_F4,         KEY_F5,        KEY_F6,        KEY_F7,         KEY_F8,         KEY_F9,
    KEY_F10,       KEY_F11,        KEY_F12,       KEY_SYSRQ,     KEY_SCROLLLOCK, KEY_PAUSE,      KEY_INSERT,
    KEY_HOME,      KEY_PAGEUP,     KEY_DELETE,    KEY_END,       KEY_PAGEDOWN,   KEY_RIGHT,      KEY_LEFT,
    KEY_DOWN,      KEY_UP,         KEY_NUMLOCK,   KEY_KPSLASH,   KEY_KPASTERISK, KEY_KPMINUS,    KEY_KPPLUS,
    KEY_KPENTER,   KEY_KP1,        KEY_KP2,       KEY_KP3,       KEY_KP4,        KEY_KP5,        KEY_KP6,
    KEY_KP7,       KEY_KP8,        KEY_KP9,       KEY_KP0,       KEY_KPDOT,      KEY_102ND,      KEY_COMPOSE,
    KEY_POWER,     KEY_KPEQUAL,
};

// Usages 0xE0 to 0xE7: the modifier keys, left then right.
constexpr int kFirstModifierUsage = 0xE0;
constexpr std::array<UInt16, 8> kModifiers{KEY_LEFTCTRL,  KEY_LEFTSHIFT,  KEY_LEFTALT,  KEY_LEFTMETA,
                                           KEY_RIGHTCTRL, KEY_RIGHTSHIFT, KEY_RIGHTALT, KEY_RIGHTMETA};

}  // namespace

UInt16 InputCodeOfHidUsage(int usage) {
  if (usage >= kFirstUsage && usage < kFirstUsage + static_cast<int>(kByUsage.size()))
    return kByUsage[static_cast<size_t>(usage - kFirstUsage)];
  if (usage >= kFirstModifierUsage && usage < kFirstModifierUsage + static_cast<int>(kModifiers.size()))
    return kModifiers[static_cast<size_t>(usage - kFirstModifierUsage)];
  return 0;
}

UInt16 InputCodeOfSdlButton(int button) {
  switch (button) {
    case 1: return BTN_LEFT;
    case 2: return BTN_MIDDLE;
    case 3: return BTN_RIGHT;
    default: return 0;
  }
}
