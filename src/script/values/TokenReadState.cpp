// The process-wide request state shared by the getters and the evaluator.
#include "script/model/TokenValue.h"
#include "script/values/TokenRead.h"

GeneralFlags gf = {};
SaveStateFlags ssfRec = {};
SaveStateFlags* ssf = &ssfRec;
char ATokStr[kATokStrSize] = {};
infstr grabinf = nullptr;
TokAddrRec addTokAddress = {};
SInt16 zym_turbo_mode = 0;
