// The free-memory check (see the header).
#include "shell/events/MemoryCheck.h"

#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/memory/Memory.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "shell/services/ExtensionCalls.h"
#include "shell/startup/ShellGlobals.h"

namespace {

SInt32 memoryChecks = 0;
SInt16 lastMemoryCheck = 0;
// The level last announced, kept between calls so that a warning appears when the level changes
// and not at each check.
short memoryWarningGiven = 0;  // 0 none, 1 low, 2 critical
short shutUp = 0;              // the user asked for no more memory warnings

const char* ShellText(short slot, const char* fallback) {
  return ConstantString(ZYM_SHELL_MESSAGES, slot, fallback);
}

}  // namespace

// Measures, purges if needed, and then compares the size after purging with the two limits, so a
// shortage that purging cures gives no low-memory warning.
void CheckMemoryUsage(SInt16 nonmodal) {
  ++memoryChecks;
  lastMemoryCheck = nonmodal;
  Size avail = MaxBlock();
  // A raised shortage flag forces the purge even when the largest block is big enough. It is
  // cleared afterwards, so one shortage causes one forced purge. Exactly 80000 bytes does not
  // count as low.
  if (avail < kMemoryLow || memoryShortageFlag) {
    PurgeMemory();
    // The huge request makes the memory manager compact as far as it can; the result is the
    // largest free block then available.
    avail = CompactMem(0x7FFFFFFF);
    memoryShortageFlag = 0;
  }
  if (nonmodal > 0) {
    PurgeExtResults();
    PurgeSegments();
    PurgeQORXs();
  }
  const unsigned short buttons = static_cast<unsigned short>(18 + (CanDoCancel() ? 4 : 0));
  const char* header = ShellText(__sgm_memwr, "Memory Warning");
  if (nonmodal >= 0 && VelmarEnv.useTempMem == 2) {
    // Changed before the message is shown, so the same state is not reported at the next check.
    // This stands before the `shutUp` test, so silencing does not suppress it.
    VelmarEnv.useTempMem = 3;
    MsgPrint(header, 7,
             "Mentova's local memory was exhausted, so extra system memory had to be used. You should consider "
             "increasing Mentova's memory partition (through Finder).",
             buttons, LogFP);
  }
  if (shutUp) return;
  const char* shutUpTitle = ConstantString(SHELL_MENU_NAMES, __smn_shutu, "Shut Up");
  if (avail < kMemoryCritical) {
    // Critical is announced from level 0 or 1 and then held at 2: with 30000 bytes free at two
    // checks in a row, only the first one shows it.
    if (memoryWarningGiven <= 1) {
      MsgPrint(header, 7, ShellText(__sgm_wcrit, "Memory is critically low."),
               static_cast<unsigned short>(buttons + ALLOW_EXIT), LogFP);
      memoryWarningGiven = 2;
    }
  } else if (avail < kMemoryLow) {
    // Leaves before the level is changed, so a later call with `nonmodal` of 0 or more can still
    // announce the low state.
    if (nonmodal < 0) return;
    if (memoryWarningGiven == 0) {
      MsgPrint(header, 2, ShellText(__sgm_wlow, "Memory is low."), buttons, LogFP);
    } else if (memoryWarningGiven == 2) {
      if (MsgPrint(header, 1, ShellText(__sgm_wbetlow, "Memory is better, but still low."),
                   static_cast<unsigned short>(buttons + ALLOW_EXTRA + RENAME_EXTRA), LogFP, shutUpTitle) == MSG_EXTRA)
        shutUp = 1;
    }
    // Sizes of 30000, 60000 and 90000 at successive checks give critical, better but still low,
    // and fine again; a further 90000 is silent because the level is back at 0.
    memoryWarningGiven = 1;
  } else if (memoryWarningGiven != 0 && nonmodal >= 0) {
    if (MsgPrint(header, 1, ShellText(__sgm_wok, "Memory is fine again."), 0xA12, LogFP, shutUpTitle) == MSG_EXTRA)
      shutUp = 1;
    memoryWarningGiven = 0;
  }
}

namespace shell_test {
SInt32 MemoryCheckCount() { return memoryChecks; }
SInt16 LastMemoryCheck() { return lastMemoryCheck; }
void ResetMemoryCheckCalls() {
  memoryChecks = 0;
  lastMemoryCheck = 0;
  memoryWarningGiven = 0;
  shutUp = 0;
}
}  // namespace shell_test
