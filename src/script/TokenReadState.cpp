// The process-wide request state shared by the getters and the evaluator.
#include "script/TokenRead.h"
#include "script/TokenValue.h"

GeneralFlags gf = {};
SaveStateFlags ssfRec = {};
SaveStateFlags* ssf = &ssfRec;
char ATokStr[kATokStrSize] = {};
infstr grabinf = nullptr;
TokAddrRec addTokAddress = {};
SInt16 zym_turbo_mode = 0;
