// Error recovery: cancel stacks, shelters, FatalError, the word stack.
#include "foundations/messages/ErrorRecovery.h"

#include <cstring>

#include "foundations/environment/LogFile.h"
#include "foundations/environment/RunEnvironment.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "platform/memory/Memory.h"

ZYMList CancelProcList = nullptr;
void (*DoCancelProc)() = nullptr;
ShellVariablesType shellVariables = {};
ZYMList shellStack = nullptr;
SInt16 shellStackDepth = 0;
SInt16 memoryOutOfBoundsOK = 0;

namespace {

// The depth of the innermost shelter while its frame is not set up yet,
// else 0. Only the innermost can wait: opening another sets it up first.
// While it waits, `shellStack` lacks its frame and `CancelProcList` is
// still the enclosing stack.
SInt16 deferredDepth = 0;

void OpenFrame();

// Sets up the waiting frame, if any, before the cancel stack is used.
inline void SettleDeferred() {
  if (deferredDepth) {
    deferredDepth = 0;
    OpenFrame();
  }
}

}  // namespace

void PushCancelProc(CancelProcPtr proc, LogicalAddress info) {
  SettleDeferred();
  if (!CancelProcList) {
    CancelProcList = InitZYMList(sizeof(CancelRecord), structure + LIST_FLOATING, 1);
    if (!CancelProcList) return;
  }
  CancelRecord rec{proc, info};
  AddToZYMList(CancelProcList, &rec, 0);
}

void PopCancelProc() {
  SettleDeferred();
  if (CancelProcList && CancelProcList->count > 0)
    RemoveListItem(CancelProcList, static_cast<SInt16>(CancelProcList->count - 1));
}

// Each step takes whatever record is on top at that moment, so a record
// pushed by a cancel procedure runs next.
void DoCancelStack() {
  SettleDeferred();
  while (CancelProcList && CancelProcList->count > 0) {
    SInt16 top = static_cast<SInt16>(CancelProcList->count - 1);
    CancelRecord rec = *static_cast<CancelRecord*>(GetFromList(CancelProcList, top));
    RemoveListItem(CancelProcList, top);
    if (rec.proc) rec.proc(rec.info);
  }
}

SInt16 CanDoCancel() {
  SettleDeferred();
  return DoCancelProc == DoCancelStack && CancelProcList && CancelProcList->count > 0;
}

void EscapeFromShell(LogicalAddress) { throw ShelterEscape{shellStackDepth}; }

namespace {

// The emptied cancel stack of the last closed shelter, kept for the next
// one: a getter opens a shelter per top-level read, and allocating a fresh
// stack each time showed in the profile of reading a large script. One is
// enough for that; nested shelters allocate as before, so what is kept
// never grows with the nesting a run once reached.
ZYMList spareCancelList = nullptr;

ZYMList TakeSpareCancelList() {
  ZYMList list = spareCancelList;
  spareCancelList = nullptr;
  return list;
}

void GiveBackCancelList(ZYMList list) {
  if (!list) return;
  if (!spareCancelList && !list->lock) {
    ZeroList(list);
    spareCancelList = list;
  } else {
    KillList(list);
  }
}

void OpenFrame() {
  if (!shellStack) shellStack = InitZYMList(sizeof(ShellVariablesType), structure + LIST_FLOATING, 3);
  AddToZYMList(shellStack, &shellVariables, 0);
  shellStackDepth = shellStack ? shellStack->count : 0;
  shellVariables = {};
  shellVariables.env = shellStackDepth;
  // The frame keeps the enclosing stack; the shelter starts its own.
  shellVariables.cancelProcList = CancelProcList;
  CancelProcList = TakeSpareCancelList();
  PushCancelProc(EscapeFromShell, nullptr);
}

}  // namespace

void InitShelter() {
  SettleDeferred();
  OpenFrame();
}

void InitDeferredShelter() {
  SettleDeferred();
  shellStackDepth++;
  deferredDepth = shellStackDepth;
}

void KillShelter(SInt16 canceled) {
  if (deferredDepth && deferredDepth == shellStackDepth) {
    // Nothing used its frame: closing it, completed or not, puts back
    // exactly what opening it would have changed.
    deferredDepth = 0;
    shellStackDepth--;
    return;
  }
  if (canceled == SHELTER_COMPLETED) PopCancelProc();
  // Records still on a completed shelter's stack are dropped unrun.
  GiveBackCancelList(CancelProcList);
  CancelProcList = shellVariables.cancelProcList;
  if (shellStack && shellStack->count > 0) {
    SInt16 top = static_cast<SInt16>(shellStack->count - 1);
    shellVariables = *static_cast<ShellVariablesType*>(GetFromList(shellStack, top));
    RemoveListItem(shellStack, top);
  }
  shellStackDepth = shellStack ? shellStack->count : 0;
}

SInt32 ShelterProc(ShelterFunc func, Ptr data) {
  InitShelter();
  SInt16 myDepth = shellStackDepth;
  try {
    SInt32 result = func(data);
    KillShelter(SHELTER_COMPLETED);
    return result;
  } catch (const ShelterEscape& escape) {
    // An escape always belongs to the innermost open shelter, which is us.
    if (escape.depth != myDepth) throw;
    KillShelter(SHELTER_CANCELED);
    return 0;
  } catch (...) {
    // Anything else still closes our frame before it travels on.
    KillShelter(SHELTER_CANCELED);
    throw;
  }
}

void FatalError(const char* header, const char* err) {
  if (CanDoCancel())
    MsgPrint(header, 0, err, ALLOW_EXIT + ALLOW_CANCEL + CANCEL_DEFAULT + MORE_MESSAGES, LogFP, 1);
  else
    MsgPrint(header, 10, err, ALLOW_EXIT + EXIT_DEFAULT + MORE_MESSAGES, LogFP, 1);
}

Stack* newstack(SInt16 size) {
  auto* s = static_cast<Stack*>(static_cast<void*>(Malloc(sizeof(Stack))));
  if (!s) return nullptr;
  s->bottom = static_cast<UInt32*>(static_cast<void*>(Malloc(static_cast<SInt32>(size) * 4)));
  if (!s->bottom) {
    Free(s);
    return nullptr;
  }
  s->top = s->bottom;
  s->max = s->bottom + size;
  return s;
}

void killstack(Stack* s) {
  if (!s) return;
  Free(s->bottom);
  Free(s);
}

void zerostack(Stack* s) { s->top = s->bottom; }
void push(UInt32 item, Stack* S) { *S->top++ = item; }
UInt32 pop(Stack* S) { return *--S->top; }

SInt16 AddrExactlyInApplZone(Ptr p) { return p >= ApplicationZoneStart(); }

SInt16 AddrInApplZone(Ptr p) {
  if (memoryOutOfBoundsOK) return 1;
  if (!p) return 0;
  if (AddrExactlyInApplZone(p)) return 1;
  return VelmarEnv.shortTermTempMem != 0;
}
