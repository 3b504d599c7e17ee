// What output devices read of their stimuli through the builder manager
// ('BVAL' to 'BETL'): value lists (the stimulus texts), source lists (one
// source chain per stimulus) and reference arrays. Value and source lists
// come from pools of three and go back to them.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "script/model/TokenValue.h"
#include "script/model/ZYMxConfigStructure.h"

namespace original {

char* CheckCountGetFromList_O(ZYMList values, SInt16 which);
SInt16 GetEventAttribute(ZYMList sources, SInt16 which, char* lookFor, char* buffer);
SInt16 GetEventAttributeLists(ZYMList sources, SInt16 which, char* lookFor, ZYMList* resToks, ZYMList* resInfo);
SInt16 OrigGetAttribRefList(ZYMList sources, SInt16 which, char* lookFor, TokenValue** refList);
SInt16 OrigRef2Source(TokenValue* toks, SInt16 which, ZYMList* out);
void LowestLevelSource(ZYMList sources, SInt16 which, char* buffer);
void OrigDoneWithStims(ZYMList list);
void OrigDoneWithInfoList(ZYMList list);
void OrigDoneWithRefList(TokenValue* toks);
Ptr OrigAppendValue(ZYMList values, SInt16 which, ZYMList target);
Ptr OrigAppendInfo(ZYMList sources, SInt16 which, ZYMList target);
Ptr OrigGetDefSource();
SInt16 OrigMatchEventIndex(char* name);

// Lists from the pools.
ZYMList NewValueList();
ZYMList NewSourceList();
// The which-th chain of a source list, or none.
InheritRec* SourceAt(ZYMList sources, SInt16 which);

// At 'DINI': the reference arrays still out and the defaults source.
void FreeDeviceLists();

}  // namespace original
