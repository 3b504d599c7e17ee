// Error recovery: the cancel stack, shelters, the fatal-error exit, a small
// stack of 32-bit words and the heap address checks of the memory layer.
//
// Code that acquires something that must be given back on a cancel pushes a
// cancel procedure and pops it after releasing the thing itself. A shelter
// runs an operation so that a cancel from any depth comes back to it: the
// cancel procedures run newest first and the last one, `EscapeFromShell`,
// unwinds the C++ frames with a `ShelterEscape` exception that only
// shelters catch, so destructors of the frames in between run too.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"

using CancelProcPtr = void (*)(LogicalAddress info);

struct CancelRecord {
  CancelProcPtr proc;
  LogicalAddress info;
};

// The one exception type of a cancel. Only shelters catch it; code between
// a shelter and the cancel must let it pass (no catch (...) that swallows).
struct ShelterEscape {
  SInt16 depth;  // `shellStackDepth` of the shelter it returns to
};

// One recovery frame. `env` stands for the saved execution context: here
// the depth of the shelter, which its `ShelterEscape` carries.
struct ShellVariablesType {
  SInt16 env;
  ZYMList cancelProcList;
  // Save area for registered variables; nothing registers any, so it
  // stays empty, but the frame keeps its shape.
  SInt32** otherAddresses;
  SInt32* others;
  SInt16 otherCount;
  SInt32* oldOthers;
};
using ShellStructure = ShellVariablesType;

enum : SInt16 {
  SHELTER_COMPLETED = 0,
  SHELTER_CANCELED = 1,
};

using ShelterFunc = SInt32 (*)(Ptr data);

extern ZYMList CancelProcList;
extern void (*DoCancelProc)();
extern ShellVariablesType shellVariables;
extern ZYMList shellStack;
extern SInt16 shellStackDepth;
extern SInt16 memoryOutOfBoundsOK;

void PushCancelProc(CancelProcPtr proc, LogicalAddress info);
void PopCancelProc();
void DoCancelStack();
SInt16 CanDoCancel();

SInt32 ShelterProc(ShelterFunc func, Ptr data);

// Runs `f` in a shelter: false when a cancel unwound it.
template <typename F>
bool Sheltered(F f) {
  return ShelterProc(
             [](Ptr data) -> SInt32 {
               (*reinterpret_cast<F*>(data))();
               return 1;
             },
             reinterpret_cast<Ptr>(&f)) != 0;
}
// The open-coded form:
//   InitShelter();
//   try { ...work...; KillShelter(SHELTER_COMPLETED); }
//   catch (const ShelterEscape&) { KillShelter(SHELTER_CANCELED); ...cancelled... }
void InitShelter();
void KillShelter(SInt16 canceled);
// The same frame as `InitShelter`, closed by `KillShelter` alike, but set
// up only when something inside it first uses the cancel stack (a push, a
// pop, a cancel, `CanDoCancel`, a nested shelter). `shellStackDepth`
// counts it at once. A getter opens one per top-level read, and nearly
// every read ends without touching the stack: the frame then costs nothing.
void InitDeferredShelter();
// The cancel procedure at the bottom of every shelter's stack.
void EscapeFromShell(LogicalAddress info = nullptr);

void FatalError(const char* header, const char* err);

// A stack of 32-bit words; callers keep within its size.
struct Stack {
  UInt32* bottom;
  UInt32* top;
  UInt32* max;
};
Stack* newstack(SInt16 size);
void killstack(Stack* s);
void zerostack(Stack* s);
void push(UInt32 item, Stack* S);
UInt32 pop(Stack* S);

SInt16 AddrExactlyInApplZone(Ptr p);
SInt16 AddrInApplZone(Ptr p);
