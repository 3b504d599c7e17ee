// The Factor builder's script functions (Factor, List, SetTag, GetTag,
// Block, Group, Trial, RunMode), its actions (NextCrossing, RerunTrial,
// QuitBlock) and the messages that name and prepare them ('SMSG', 'PGPP').
//
// Script functions give values only while trials are built for a run or a
// preview; tags live for one trial build. Actions act on the block and
// condition of the trial built last.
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
// The stored value of tag `name`: with `count` its tokens into
// `*(void**)result` and their number; without, its text copied into
// `result` (256 bytes). 0 after the report when it is missing or of the
// other form.
SInt16 MatchOldAttrib(EntryRef* event, const char* name, SInt16* count, void* result, EntryRef* source);
// Releases the tags of the trial built (their values when the builder
// owns them) and empties the list; at the end of every trial build.
void FreeMatches();
// 0 when the two tags have the same name, without regard to case.
SInt16 CompareTagNames(const void* a, const void* b);

}  // namespace factor
