// The variable-condition input device "When": its masks, polling, the
// evaluation on demand, and its main entry.
#include "runtime/devices/VarIDEV.h"

#include "foundations/messages/Messages.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/devices/SysEnvirons.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/expressions/ExprEval.h"
#include "runtime/expressions/ExprParse.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/ResidentModules.h"
#include "runtime/timer/Timer.h"
#include "runtime/variables/EMVariables.h"
#include "runtime/variables/VarTypes.h"
#include "runtime/variables/VarValues.h"

ZYMList VarMaskList = nullptr;
ZYMList VarStringList = nullptr;

namespace {

// The mask each text of `VarStringList` compiled to, by the text's index
// (-1 while it has none), so a condition met again in a later trial is not
// parsed again. Indexes only: the lists' blocks may move.
ZYMList VarStringMasks = nullptr;

SInt16 CachedMask(SInt16 string) {
  if (!VarStringMasks || string < 0 || string >= VarStringMasks->count) return -1;
  return *static_cast<const SInt16*>(GetFromList(VarStringMasks, string));
}

void RememberMask(SInt16 string, SInt16 mask) {
  if (!VarStringMasks || string < 0) return;
  // A text whose parse was cancelled has no entry yet.
  const SInt16 none = -1;
  while (VarStringMasks->count <= string)
    if (AddToZYMList(VarStringMasks, &none, 0) < 0) return;
  *static_cast<SInt16*>(GetFromList(VarStringMasks, string)) = mask;
}

constexpr SInt16 kListGrowth = 3;
constexpr SInt16 kActionListGrowth = 5;
constexpr const char* kAlwaysTrue = "1";

// A copy of mask `maskRef`, or false when there is none.
bool MaskAt(SInt32 maskRef, struct VarMask* out) {
  if (!VarMaskList || maskRef < 0 || maskRef >= VarMaskList->count) return false;
  *out = *static_cast<const struct VarMask*>(GetFromList(VarMaskList, static_cast<SInt16>(maskRef)));
  return true;
}

// The mask's condition now, as an Integer; 0 when it gave no value.
SInt16 Evaluate(const struct VarMask& m) {
  if (!EM_Variables) return 0;
  const char* text = static_cast<const char*>(GetFromList(VarStringList, m.string));
  Variable* result = nullptr;
  SInt16 isTemp = 0;
  expr_eval(m.expr, EM_Variables, &result, &isTemp, text);
  if (!result) return 0;
  SInt16 value = 0;
  if (!convert_value_type(result->value, result->type, INT, &value, nullptr)) return 0;
  return value;
}

CodeFuncPair* MessageTable() {
  static CodeFuncPair table[] = {
      {kIDEVConnect, reinterpret_cast<QORXProc>(VarConnect)},
      {kIDEVInit, reinterpret_cast<QORXProc>(VarInit)},
      {kIDEVSuspend, reinterpret_cast<QORXProc>(VarSuspend)},
      {kIDEVResume, reinterpret_cast<QORXProc>(VarResume)},
      {kIDEVMakeMask, reinterpret_cast<QORXProc>(MakeVarMask)},
      {kIDEVAddMaskAction, reinterpret_cast<QORXProc>(AddVarMaskAction)},
      {kIDEVDelMaskAction, reinterpret_cast<QORXProc>(DelVarMaskAction)},
      {kIDEVPoll, reinterpret_cast<QORXProc>(VarPoll)},
      {kIDEVFlush, reinterpret_cast<QORXProc>(VarFlush)},
      {kIDEVClose, reinterpret_cast<QORXProc>(VarClose)},
      {kIDEVDisconnect, reinterpret_cast<QORXProc>(VarDisconnect)},
      {kIDEVGetDataString, reinterpret_cast<QORXProc>(GetVarDataString)},
      {kIDEVEvalMask, reinterpret_cast<QORXProc>(VarEvalMask)},
      {0, nullptr},
  };
  return table;
}

}  // namespace

SInt16 compareVarMasks(const void* item, const void* stored) {
  const ExprElem* a = static_cast<const struct VarMask*>(item)->expr;
  const ExprElem* b = static_cast<const struct VarMask*>(stored)->expr;
  if (!a || !b) return a == b ? 0 : 1;
  for (; *a && *a == *b; ++a, ++b) {
  }
  return *a == *b ? 0 : 1;
}

SInt16 VarConnect(Ptr, Handle* dataTemplate, Ptr* dataBuffer, SInt16* numFieldsToPrint) {
  SysEnvirons(1, &VelmarEnv.theWorld);
  *dataTemplate = nullptr;
  *dataBuffer = nullptr;
  *numFieldsToPrint = 0;
  if (VarMaskList) {
    // Connected already: its masks stay.
    AssertFailure("!VarMaskList", __LINE__, __FILE__);
    return 1;
  }
  VarMaskList = InitZYMList(sizeof(struct VarMask), structure, kListGrowth);
  if (VarMaskList) VarMaskList->compare = compareVarMasks;
  VarStringList = InitZYMList(0, static_cast<SInt16>(Cstring + LIST_CASE_SENSITIVE), kListGrowth);
  VarStringMasks = InitZYMList(sizeof(SInt16), structure, kListGrowth);
  return 1;
}

SInt16 VarInit() { return 1; }
SInt16 VarSuspend() { return 1; }
SInt16 VarResume() { return 1; }
SInt16 VarClose() { return 1; }
void VarFlush() {}
char* GetVarDataString(Ptr, const char*) { return nullptr; }

SInt16 VarDisconnect() {
  if (!VarMaskList) {
    AssertFailure("VarMaskList", __LINE__, __FILE__);
    return 0;
  }
  for (SInt16 i = 0; i < VarMaskList->count; ++i) {
    auto* m = static_cast<struct VarMask*>(GetFromList(VarMaskList, i));
    // Compiled arrays live in the compiled experiment's zone; a zone already
    // released took them with it.
    if (imsZone) IMSFree(m->expr);
    if (m->actions) KillList(m->actions);
  }
  KillList(VarMaskList);
  VarMaskList = nullptr;
  if (VarStringList) KillList(VarStringList);
  VarStringList = nullptr;
  if (VarStringMasks) KillList(VarStringMasks);
  VarStringMasks = nullptr;
  return 0;
}

SInt32 MakeVarMask(const char* string, Ptr) {
  if (!VarMaskList || !VarStringList || !EM_Variables) {
    AssertFailure("VarMaskList && EM_Variables", __LINE__, __FILE__);
    return -1;
  }
  const char* text = string ? string : kAlwaysTrue;
  struct VarMask m {};
  m.string = AddToZYMList(VarStringList, text, 1);
  // The same text compiles to the same elements: the variables it names
  // and the constants it made are never removed while the device is
  // connected.
  const SInt16 known = CachedMask(m.string);
  if (known >= 0) return known;
  m.expr = expr_parse(text, EM_Variables);
  if (!m.expr || m.string < 0) {
    IMSFree(m.expr);
    return -1;
  }
  m.actions = InitZYMList(sizeof(Ptr), structure, kActionListGrowth);
  const SInt16 before = VarMaskList->count;
  const SInt16 index = AddToZYMList(VarMaskList, &m, 1);
  if (index < 0 || VarMaskList->count == before) {
    // An identical condition's mask stands for this one.
    IMSFree(m.expr);
    if (m.actions) KillList(m.actions);
  }
  if (index >= 0) RememberMask(m.string, index);
  return index;
}

void AddVarMaskAction(SInt32 maskRef, Ptr actionRef, SInt16) {
  struct VarMask m;
  if (!MaskAt(maskRef, &m) || !m.actions) return;
  AddToZYMList(m.actions, &actionRef, 1);
}

void DelVarMaskAction(SInt32 maskRef, Ptr actionRef) {
  struct VarMask m;
  if (!MaskAt(maskRef, &m) || !m.actions) return;
  const SInt16 at = IsInList(m.actions, &actionRef);
  if (at >= 0) RemoveListItem(m.actions, at);
}

SInt16 VarPoll() {
  if (!EM_Variables || !VarMaskList || !VarTableInfo(EM_Variables)->changed) return 0;
  SInt16 reported = 0;
  for (SInt16 i = 0; i < VarMaskList->count; ++i) {
    struct VarMask m;
    if (!MaskAt(i, &m) || !m.actions || m.actions->count == 0) continue;
    if (!Evaluate(m)) continue;
    const SInt32 time = static_cast<SInt32>(GetMillisecs());
    // The handler may take an action off the list while it runs.
    for (SInt16 j = 0; j < m.actions->count;) {
      Ptr action = *static_cast<Ptr*>(GetFromList(m.actions, j));
      DoIDEVMaskAction(action, time);
      if (j < m.actions->count && *static_cast<Ptr*>(GetFromList(m.actions, j)) == action) ++j;
    }
    reported = 1;
  }
  return reported;
}

SInt16 VarEvalMask(SInt32 maskRef) {
  struct VarMask m;
  if (!MaskAt(maskRef, &m)) return 0;
  return Evaluate(m);
}

SInt16 VarIDEVmain(SInt32 msg, SInt16, void* params, SInt32) {
  switch (msg) {
    case kQORXFunc:
      *static_cast<CodeFuncPair**>(params) = MessageTable();
      return 1;
    case kQORXInit:
      InitAllTables(params);
      return 1;
    case kQORXDeinit:
      return 1;
    default:
      return 0;
  }
}
