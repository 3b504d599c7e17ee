// The system-environment record from the capability table.
#include "runtime/devices/SysEnvirons.h"

#include "platform/system/Gestalt.h"

namespace {

SInt32 Ask(OSType selector) {
  SInt32 value = 0;
  // An unknown selector answers 0, which is what the record should then say.
  Gestalt(selector, &value);
  return value;
}

SInt16 Low16(SInt32 value) { return static_cast<SInt16>(value & 0xFFFF); }

}  // namespace

OSErr SysEnvirons(SInt16, SysEnvRec* the_Rec) {
  the_Rec->hasColorQD = 0;
  if (Ask(gestaltQuickdrawFeatures) & 1) the_Rec->hasColorQD = 1;
  the_Rec->machineType = Low16(Ask(gestaltMachineType));
  the_Rec->systemVersion = Low16(Ask(gestaltSystemVersion));
  the_Rec->keyBoardType = Low16(Ask(gestaltKeyboardType));
  the_Rec->atDrvrVersNum = Low16(Ask(gestaltAppleTalkVersion));
  the_Rec->hasFPU = Ask(gestaltFPUType) != 0 ? 1 : 0;
  return noErr;
}
