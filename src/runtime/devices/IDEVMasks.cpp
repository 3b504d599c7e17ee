// The input-device manager: masks, the actions waiting on them, polling,
// the variable conditions, and finding the device of an action name.
#include <cstdio>

#include "foundations/environment/LogFile.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/extensions/ExtensionMessages.h"

using idev_internal::At;
using idev_internal::IndexOf;

namespace {

// The device `type` for a mask operation; null after the report that it
// is not connected, so the operation calls nothing.
IDEV* MaskDevice(SInt32 type) {
  if (IDEV* d = At(IndexOf(type))) return d;
  MsgPrint(GlobalString(sc_PROGRAM_ERROR), 11,
           ConstantString(IDEV_MGR_MESSAGES, IDNSI, "That input device is not connected."),
           ALLOW_EXIT | ALLOW_OK | ALLOW_CANCEL | OK_DEFAULT, LogFP);
  return nullptr;
}

}  // namespace

// The mask number is the device's own, so later add and delete calls must name the same `type`. An
// unconnected device gives 0 after the report.
SInt32 MakeIDEVMask(const char* condition, Ptr attribRef, SInt32 type) {
  const IDEV* d = MaskDevice(type);
  if (!d) return 0;
  const IDEVMakeMaskProc makeMask = d->msg.makeMask;
  return makeMask(condition, attribRef);
}

void AddIDEVMaskAction(SInt32 mask, Ptr actionRef, SInt16 event, SInt32 type) {
  const IDEV* d = MaskDevice(type);
  if (!d) return;
  const IDEVAddMaskActionProc add = d->msg.addMaskAction;
  add(mask, actionRef, event);
}

void DelIDEVMaskAction(SInt32 mask, Ptr actionRef, SInt32 type) {
  const IDEV* d = MaskDevice(type);
  if (!d) return;
  const IDEVDelMaskActionProc del = d->msg.delMaskAction;
  del(mask, actionRef);
}

// Polls in table order and adds up the results; the keyboard, for one, adds 1 when a key matched a
// mask that has actions. Without a device table the sum is 0.
SInt16 PollIDEVs() {
  SInt16 sum = 0;
  for (SInt16 i = 0; idevs && i < idevs->count; ++i) {
    const IDEVProc poll = At(i)->msg.poll;
    sum = static_cast<SInt16>(sum + poll());
  }
  return sum;
}

SInt32 VarMask(const char* condition, Ptr attribRef) {
  return MakeIDEVMask(condition, attribRef, idev_internal::VarDeviceID());
}

SInt16 EvalVarMask(SInt32 mask) { return evalVarMaskFunc ? evalVarMaskFunc(mask) : 0; }

void SetIDEVMaskAction(IDEVMaskActionProc proc) { IDEVsDoMaskActionPtr = proc; }

// Devices call this while they are being polled, so the handler runs inside PollIDEVs. With no
// handler set the action is dropped without a message.
void DoIDEVMaskAction(Ptr actionRef, SInt32 time) {
  if (IDEVsDoMaskActionPtr) IDEVsDoMaskActionPtr(actionRef, time);
}

// The first device in table order that knows the name wins. `*type` is written only on success,
// while a failed search leaves kQORXFirstTaker in `*msgCode`, so test the result before using
// `*type`.
SInt16 FindIDEVproc(const char* procName, SInt32* type, SInt32* msgCode) {
  for (SInt16 i = 0; idevs && i < idevs->count; ++i) {
    const SInt32 id = At(i)->ID;
    if (GetQORXInGroupMessageCode(id, 0, procName, msgCode)) {
      *type = id;
      return 1;
    }
  }
  *msgCode = kQORXFirstTaker;
  return 0;
}
