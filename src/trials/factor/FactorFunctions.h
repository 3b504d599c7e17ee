// The Factor builder's script functions (Factor, List, SetTag, GetTag,
// Block, Group, Trial, RunMode), its actions (NextCrossing, RerunTrial,
// QuitBlock) and the messages that name and prepare them ('SMSG', 'PGPP').
//
// Minimal form until their own work: no name is given a code, so no script
// reaches them; each procedure gives no value and does nothing.
#pragma once

#include "platform/base/Types.h"
#include "script/model/TokenValue.h"
#include "script/model/ZYMxConfigStructure.h"

namespace factor {

// Block form, as the registry delivers 'SMSG', 'PGPP' and the actions.
SInt16 FactReadExtResultNames(SInt16 version, void* data, SInt32 id);
SInt16 FactGetProcParams(SInt16 version, void* data, SInt32 id);
SInt16 FactNextCrossing(SInt16 version, void* data, SInt32 id);
SInt16 FactRerurnTrial(SInt16 version, void* data, SInt32 id);
SInt16 FactQuitBlock(SInt16 version, void* data, SInt32 id);

// Extension results, as the shell calls them.
SInt16 FactDoExtResult(TokenValue** toks, SInt16* count, SInt16* free, EntryRef* source, SInt32 reserved);
SInt16 FactGetFactorValue(TokenValue** toks, SInt16* count, SInt16* free, EntryRef* source, SInt32 reserved);
SInt16 FactGetListValue(TokenValue** toks, SInt16* count, SInt16* free, EntryRef* source, SInt32 reserved);
SInt16 FactorSetTag(TokenValue** toks, SInt16* count, SInt16* free, EntryRef* source, SInt32 reserved);
SInt16 FactorGetTag(TokenValue** toks, SInt16* count, SInt16* free, EntryRef* source, SInt32 reserved);
SInt16 FactorBlockAttrib(TokenValue** toks, SInt16* count, SInt16* free, EntryRef* source, SInt32 reserved);
SInt16 FactorGroupAttrib(TokenValue** toks, SInt16* count, SInt16* free, EntryRef* source, SInt32 reserved);
SInt16 FactorConditionAttrib(TokenValue** toks, SInt16* count, SInt16* free, EntryRef* source, SInt32 reserved);
SInt16 FactorRunModeAttrib(TokenValue** toks, SInt16* count, SInt16* free, EntryRef* source, SInt32 reserved);

// A tag remembered for one trial by SetTag.
struct EventAttribMemory {
  char tag[40];
  SInt16 resultIsToks;  // tokens stored; 0 for a plain string
  void* result;
  SInt16 free_;
};
// 0 when the two tags have the same name, without regard to case.
SInt16 CompareTagNames(const void* a, const void* b);

}  // namespace factor
