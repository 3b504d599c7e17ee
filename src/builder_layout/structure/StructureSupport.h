// Small services the structure windows share: the clock their delayed
// commits count in, an item's text as a standard string, and the short
// access-type pop-up.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/dialogs/Dialog.h"
#include "platform/menus/Menu.h"
#include "platform/text/PascalStrings.h"
#include "platform/time/DateTime.h"
#include "toolkit/dialogs/DialogItems.h"

namespace structure_windows {

constexpr short kAccessMenuID = 414;

// Seconds of the clock: a typed name or count commits a pause after the
// last keystroke.
inline UInt32 ClockSeconds() {
  UInt32 secs = 0;
  GetDateTime(&secs);
  return secs;
}

inline std::string ItemText(DialogPtr dial, short item) {
  Str255 p;
  GetDItemText(dial, item, p);
  return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

inline void SetItemText(DialogPtr dial, short item, const std::string& text) {
  Str255 p;
  StringToPString(text, p);
  SetDItemText(dial, item, p);
}

// The short access-type menu, loaded once and kept.
inline MenuHandle AccessMenu() {
  static MenuHandle menu = GetMenu(kAccessMenuID);
  return menu;
}

}  // namespace structure_windows
