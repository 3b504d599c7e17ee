// The capability table. The values describe what this layer offers, so the
// system's code takes its modern roads: version 10.4 and later features,
// temporary memory off (its calls fail), the extended timer (version 3),
// 32-bit colour drawing with deep off-screen worlds, a positive machine
// type, an FPU, double-buffered sound, and the folder service; no AppleTalk
// driver, so the system-environment record reports its version as 0.
#include "platform/system/Gestalt.h"

#include <map>
#include <mutex>

namespace {

const std::map<OSType, SInt32>& DefaultTable() {
  static const std::map<OSType, SInt32> table = {
      {gestaltSystemVersion, 0x1040},
      {gestaltOSAttr, 0},  // bits 1 and 2 (temporary memory) clear
      {gestaltTimeMgrVersion, 3},
      {gestaltQuickdrawVersion, 0x0230},
      {gestaltQuickdrawFeatures, 0x07},  // colour, deep worlds, direct pixels
      {gestaltMachineType, 406},
      {gestaltKeyboardType, 5},
      {gestaltFPUType, 1},
      {gestaltAppleTalkVersion, 0},  // no AppleTalk driver
      // stereo, mixing, sound manager, 16-bit, double buffering, channels, 16-bit audio
      {gestaltSoundAttr, (1 << 0) | (1 << 1) | (1 << 3) | (1 << 7) | (1 << 10) | (1 << 11) | (1 << 12)},
      {gestaltFindFolderAttr, 1},
      {gestaltQuickTime, 0x07000000},  // version 7.0 (platform/movies)
  };
  return table;
}

std::mutex g_mutex;  // device threads ask too

// Made on first use, so a query from another file's start-up code works.
std::map<OSType, SInt32>& Table() {
  static std::map<OSType, SInt32> table = DefaultTable();
  return table;
}

}  // namespace

OSErr Gestalt(OSType selector, SInt32* response) {
  std::lock_guard lock(g_mutex);
  auto it = Table().find(selector);
  if (response) *response = it == Table().end() ? 0 : it->second;
  return it == Table().end() ? OSErr{gestaltUndefSelectorErr} : OSErr{noErr};
}

OSErr NewGestaltValue(OSType selector, SInt32 newValue) {
  std::lock_guard lock(g_mutex);
  return Table().emplace(selector, newValue).second ? OSErr{noErr} : OSErr{gestaltDupSelectorErr};
}

OSErr ReplaceGestaltValue(OSType selector, SInt32 replacementValue) {
  std::lock_guard lock(g_mutex);
  auto it = Table().find(selector);
  if (it == Table().end()) return gestaltUndefSelectorErr;
  it->second = replacementValue;
  return noErr;
}

OSErr SetGestaltValue(OSType selector, SInt32 newValue) {
  std::lock_guard lock(g_mutex);
  Table()[selector] = newValue;
  return noErr;
}

OSErr DeleteGestaltValue(OSType selector) {
  std::lock_guard lock(g_mutex);
  return Table().erase(selector) ? OSErr{noErr} : OSErr{gestaltUndefSelectorErr};
}

namespace gestalt_test {
void ResetGestaltTable() {
  std::lock_guard lock(g_mutex);
  Table() = DefaultTable();
}
}  // namespace gestalt_test
