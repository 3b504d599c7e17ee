// The Factor builder's script functions and actions.
//
// Minimal form until their own work: 'SMSG' leaves every name without a
// code, so the run-time never sends the codes below.
#include "trials/factor/FactorFunctions.h"

#include "trials/factor/FactorScript.h"

namespace factor {

// Answers each script function and action with 0 and leaves the arguments untouched, so a caller's
// token pointer, count and free mark stay as they were before the call. The procedures come in two
// signatures, the block form first and the extension-result form after it, and each must keep its
// own, as it is called through that form. CompareTagNames stands apart as a comparison over
// EventAttribMemory records.
SInt16 FactReadExtResultNames(SInt16, void*, SInt32) { return 0; }
SInt16 FactGetProcParams(SInt16, void*, SInt32) { return 0; }
SInt16 FactNextCrossing(SInt16, void*, SInt32) { return 0; }
SInt16 FactRerurnTrial(SInt16, void*, SInt32) { return 0; }
SInt16 FactQuitBlock(SInt16, void*, SInt32) { return 0; }

SInt16 FactDoExtResult(TokenValue**, SInt16*, SInt16*, EntryRef*, SInt32) { return 0; }
SInt16 FactGetFactorValue(TokenValue**, SInt16*, SInt16*, EntryRef*, SInt32) { return 0; }
SInt16 FactGetListValue(TokenValue**, SInt16*, SInt16*, EntryRef*, SInt32) { return 0; }
SInt16 FactorSetTag(TokenValue**, SInt16*, SInt16*, EntryRef*, SInt32) { return 0; }
SInt16 FactorGetTag(TokenValue**, SInt16*, SInt16*, EntryRef*, SInt32) { return 0; }
SInt16 FactorBlockAttrib(TokenValue**, SInt16*, SInt16*, EntryRef*, SInt32) { return 0; }
SInt16 FactorGroupAttrib(TokenValue**, SInt16*, SInt16*, EntryRef*, SInt32) { return 0; }
SInt16 FactorConditionAttrib(TokenValue**, SInt16*, SInt16*, EntryRef*, SInt32) { return 0; }
SInt16 FactorRunModeAttrib(TokenValue**, SInt16*, SInt16*, EntryRef*, SInt32) { return 0; }

// Tells equal from unequal but gives no order: "Cue" against "cue" is 0, while "cue" against
// "mask" is 1 whichever comes first. It suits a search through a list, not a sort.
SInt16 CompareTagNames(const void* a, const void* b) {
  return SameText(static_cast<const EventAttribMemory*>(a)->tag, static_cast<const EventAttribMemory*>(b)->tag) ? 0
                                                                                                                : 1;
}

}  // namespace factor
