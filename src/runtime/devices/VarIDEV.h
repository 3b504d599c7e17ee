// The variable-condition input device "When" ('VAR '): its masks are
// run-time expressions over the experiment's variables, and it reports a
// mask's actions at every poll in which the condition holds. The input-
// device manager connects it first and also has it test the conditions
// that guard events and actions ('Vevl').
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "runtime/expressions/ExprElements.h"

// One distinct condition; its index in `VarMaskList` is its mask number.
// The manager's `VarMask()` hides the name, so code that sees both writes
// `struct VarMask`.
struct VarMask {
  ExprElem* expr;   // the compiled condition, in the compiled experiment's zone
  SInt16 string;    // its text's index in `VarStringList`
  ZYMList actions;  // the action references (pointers) to report
};

// Masks compare equal when their compiled elements do; texts are stored
// once each, compared with case. Both exist while the device is connected.
extern ZYMList VarMaskList;
extern ZYMList VarStringList;

// 0 when both compiled arrays hold the same elements up to their end.
SInt16 compareVarMasks(const void* item, const void* stored);

// The message table: the twelve protocol codes and 'Vevl'.
SInt16 VarConnect(Ptr attribRef, Handle* dataTemplate, Ptr* dataBuffer, SInt16* numFieldsToPrint);
SInt16 VarInit();
SInt16 VarSuspend();
SInt16 VarResume();
// A null condition always holds. A compile error unwinds the cancel stack;
// one that nothing cancels answers -1, which no mask has.
SInt32 MakeVarMask(const char* string, Ptr attribRef);
void AddVarMaskAction(SInt32 maskRef, Ptr actionRef, SInt16 event);
void DelVarMaskAction(SInt32 maskRef, Ptr actionRef);
// Reports the actions of every mask whose condition holds, each time it
// holds; masks without actions are not evaluated. 1 when one reported.
SInt16 VarPoll();
void VarFlush();
SInt16 VarClose();
SInt16 VarDisconnect();
char* GetVarDataString(Ptr data, const char* delimiter);
// The condition evaluated now, as an Integer; 0 for no such mask.
SInt16 VarEvalMask(SInt32 maskRef);
