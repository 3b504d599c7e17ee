// The program's own process. Other processes are never addressed by the
// system's code, so only this one is known.
#include "platform/system/Process.h"

OSErr GetCurrentProcess(ProcessSerialNumber* psn) {
  if (!psn) return paramErr;
  *psn = {0, kCurrentProcess};
  return noErr;
}

OSErr GetProcessSignature(const ProcessSerialNumber* psn, OSType* signature) {
  if (!psn || !signature || psn->highLongOfPSN != 0 || psn->lowLongOfPSN != kCurrentProcess) return paramErr;
  *signature = kApplicationSignature;
  return noErr;
}
