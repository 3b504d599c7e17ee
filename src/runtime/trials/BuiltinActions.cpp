// The response, feedback, variable and extension actions (minimal form,
// see the header).
#include "runtime/trials/BuiltinActions.h"

// Distinct bodies, so the functions keep distinct addresses (see
// EventActions.cpp).
namespace {
volatile SInt16 lastMinimalAction = -1;
}  // namespace

void RTFunc(SInt16, Ptr*, SInt16, SInt16) { lastMinimalAction = 8; }
void Feedback(SInt16, Ptr*, SInt16, SInt16) { lastMinimalAction = 9; }
void SetVar(SInt16, Ptr*, SInt16, SInt16) { lastMinimalAction = 12; }
void NewVarListItem(SInt16, Ptr*, SInt16, SInt16) { lastMinimalAction = 13; }
void RemoveFromVarList(SInt16, Ptr*, SInt16, SInt16) { lastMinimalAction = 14; }
void AppendToVarList(SInt16, Ptr*, SInt16, SInt16) { lastMinimalAction = 15; }
void CallQORXFunc(SInt16, Ptr*, SInt16, SInt16) { lastMinimalAction = 16; }
