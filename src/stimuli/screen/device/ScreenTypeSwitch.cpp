// The messages every screen type switch answers alike.
#include "runtime/devices/ODEVManager.h"
#include "stimuli/screen/device/ScreenTypes.h"

namespace screen_internal {

namespace {

void MakeLists(const ScreenTypeInfo& type) {
  if (type.stimuli && !*type.stimuli) *type.stimuli = InitZYMList(0, Cstring + LIST_CASE_SENSITIVE, 20);
  for (int i = 0; i < 2; ++i)
    if (type.records[i] && !*type.records[i]) *type.records[i] = InitZYMList(type.recordSizes[i], structure, 20);
}

void KillLists(const ScreenTypeInfo& type) {
  if (type.stimuli && *type.stimuli) {
    KillList(*type.stimuli);
    *type.stimuli = nullptr;
  }
  for (ZYMList* list : type.records)
    if (list && *list) {
      KillList(*list);
      *list = nullptr;
    }
}

}  // namespace

void ScreenTypeSwitch(const ScreenTypeInfo& type, SInt32 procRef, void* params) {
  auto* odev = static_cast<ODEVparams*>(params);
  switch (procRef) {
    case kQORXFunc:
      *static_cast<CodeFuncPair**>(params) = type.directTable;
      return;
    case kODEVConnect:
      type.setConnected(true);
      odev->connect.default_dur = const_cast<char*>(type.defaultDuration);
      return;
    case kODEVDisconnect:
      type.setConnected(false);
      return;
    case kODEVInit:
      MakeLists(type);
      return;
    case kODEVFree:
      KillLists(type);
      return;
    case kQORXStringMessage:
      retVal = screen_type_string_to_proc_ref(type.ownProcs, static_cast<GetMsgCodeStruct*>(params));
      return;
    case kQORXParseParams:
      retVal = screen_type_get_proc_params(type.ownProcs, static_cast<GetQORXActionParamParams*>(params));
      return;
    case kODEVTrialStart:
    case kODEVTrialEnd:
    case kODEVClose:
    case kODEVSuspend:
    case kODEVResume:
    case kODEVUnload:
      return;
    default:
      retVal = 0;
      return;
  }
}

}  // namespace screen_internal
