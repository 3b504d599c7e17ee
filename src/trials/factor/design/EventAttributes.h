// What output devices read of their stimuli through the builder manager:
// value lists, attribute-source lists (inheritance chains) and reference
// lists, and the small pools those lists come from.
//
// A value list holds strings, an attribute-source list one inheritance
// chain per value (one share each, given back with the list), a reference
// list the references of one attribute; whatever a device takes it hands
// back through 'BDWV', 'BDWS' or 'BDWR'.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "script/model/TokenValue.h"
#include "trials/factor/module/FactorState.h"

namespace factor {

char* CheckCountGetFromList(ZYMList values, SInt16 which);
SInt16 FactGetEventAttribute(ZYMList sources, SInt16 which, char* lookFor, char* buffer);
SInt16 FactGetEventAttributeLists(ZYMList sources, SInt16 which, char* lookFor, ZYMList* resToks, ZYMList* resInfo);
SInt16 FactGetAttribRefList(ZYMList sources, SInt16 which, char* lookFor, TokenValue** refList);
SInt16 FactRef2Source(TokenValue* toks, SInt16 which, ZYMList* out);
void FactLowestLevelSource(ZYMList sources, SInt16 which, char* buffer);
void FactDoneWithStims(ZYMList list);
void FactDoneWithInfoList(ZYMList list);
void FactDoneWithRefList(TokenValue* toks);
Ptr FactAppendValue(ZYMList values, SInt16 which, ZYMList target);
Ptr FactAppendInfo(ZYMList sources, SInt16 which, ZYMList target);
Ptr FactGetDefSource();
SInt16 FactMatchEventIndex(char* name);

// A list from the pool (its first free slot, the list made on first use),
// or a new one when every slot is taken.
ZYMList InitOrUseAvailList(ListAvailStruct* pool, SInt16 count, SInt16 itemSize, SInt16 kind, SInt16 growth);
// A pool list is emptied and its slot freed; any other list is destroyed.
void KillOrAvailList(ListAvailStruct* pool, SInt16 count, ZYMList list);
// At 'DINI': every slot must be free; every pool list is destroyed.
void KillAllAvailLists(ListAvailStruct* pool, SInt16 count);

}  // namespace factor
