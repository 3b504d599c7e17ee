// The fifteen builder slots, their stand-ins while no builder is bound, and
// the devices' interface that forwards to them.
//
// A released builder's procedures would read state it has freed, so a
// release puts the stand-ins back rather than leaving the slots as they
// were; a compiled-file run, which binds no builder, reads no attributes.
#include "runtime/experiment/BuilderManager.h"

namespace {

SInt16 NoBuildOneTrial(TrialType*, ExperimentType*) { return 0; }
SInt16 NoCountTrials(SInt16*, SInt16, VersionMarker**) { return 0; }
char* NoEventValue(ZYMList, SInt16) { return nullptr; }
// Empties the buffer as well as answering 0, so a caller that reads the text without testing the
// result finds an empty string and not leftovers.
SInt16 NoEventAttrib(ZYMList, SInt16, char*, char* buffer) {
  if (buffer) buffer[0] = 0;
  return 0;
}
// Leaves both result lists untouched, so `get_attribs_and_info` writes the caller's own pointers
// back.
SInt16 NoEventAttribList(ZYMList, SInt16, char*, ZYMList*, ZYMList*) { return 0; }
SInt16 NoAttribRefList(ZYMList, SInt16, char*, TokenValue**) { return 0; }
SInt16 NoReferenceToSource(TokenValue*, SInt16, ZYMList*) { return 0; }
void NoClosestEntryName(ZYMList, SInt16, char* buffer) {
  if (buffer) buffer[0] = 0;
}
void NoDoneWithList(ZYMList) {}
void NoDoneWithRefList(TokenValue*) {}
// With no builder to join the lists, the new list itself is the result; nothing of the first list
// is carried into it.
Ptr NoAppendList(ZYMList, SInt16, ZYMList newList) { return reinterpret_cast<Ptr>(newList); }
Ptr NoSourceForDefaults() { return nullptr; }
SInt16 NoMatchEventList(char*) { return -1; }

// Only reinterprets the pointer; nothing checks that it really is a list.
ZYMList AsList(Ptr p) { return reinterpret_cast<ZYMList>(p); }

}  // namespace

BuildOneTrialProc ActualBuildOneTrial = NoBuildOneTrial;
CountTrialsProc CountTrials = NoCountTrials;
GetEventValueProc GetEventValue = NoEventValue;
GetEventAttribProc GetEventAttrib = NoEventAttrib;
GetEventAttribListProc GetEventAttribList = NoEventAttribList;
GetAttribRefListProc GetAttribRefList = NoAttribRefList;
ReferenceToSourceProc ReferenceToSource = NoReferenceToSource;
GetClosestEntryNameProc GetClosestEntryName = NoClosestEntryName;
DoneWithValuesProc DoneWithValues = NoDoneWithList;
DoneWithInfoListProc DoneWithInfoList = NoDoneWithList;
DoneWithRefListProc DoneWithRefList = NoDoneWithRefList;
AppendValueListProc AppendValueList = NoAppendList;
AppendInfoListProc AppendInfoList = NoAppendList;
GetSourceForDefaultsProc GetSourceForDefaults = NoSourceForDefaults;
MatchEventListProc MatchEventList = NoMatchEventList;

// Has to name every slot defined above, since one left out would go on pointing into a released
// builder. It resets pointers only; `ForgetBuilder` clears `interId` beside it.
void UnbindBuilderSlots() {
  ActualBuildOneTrial = NoBuildOneTrial;
  CountTrials = NoCountTrials;
  GetEventValue = NoEventValue;
  GetEventAttrib = NoEventAttrib;
  GetEventAttribList = NoEventAttribList;
  GetAttribRefList = NoAttribRefList;
  ReferenceToSource = NoReferenceToSource;
  GetClosestEntryName = NoClosestEntryName;
  DoneWithValues = NoDoneWithList;
  DoneWithInfoList = NoDoneWithList;
  DoneWithRefList = NoDoneWithRefList;
  AppendValueList = NoAppendList;
  AppendInfoList = NoAppendList;
  GetSourceForDefaults = NoSourceForDefaults;
  MatchEventList = NoMatchEventList;
}

char* get_stim_value(Ptr values, SInt16 which) { return GetEventValue(AsList(values), which); }

SInt16 get_attribs(Ptr attribs_source, SInt16 which, char* lookFor, char* buffer) {
  return GetEventAttrib(AsList(attribs_source), which, lookFor, buffer);
}

SInt16 get_attribs_and_info(Ptr attribs_source, SInt16 which, char* lookFor, Ptr* resToks, Ptr* resInfo) {
  // The slot wants `ZYMList*` where the caller has `Ptr*`, so locals carry the values in and out,
  // and the builder sees the lists the caller already has. Either argument may be null: the slot
  // still gets a valid address, and what it puts there is not passed on.
  ZYMList toks = resToks ? AsList(*resToks) : nullptr;
  ZYMList info = resInfo ? AsList(*resInfo) : nullptr;
  const SInt16 found = GetEventAttribList(AsList(attribs_source), which, lookFor, &toks, &info);
  if (resToks) *resToks = reinterpret_cast<Ptr>(toks);
  if (resInfo) *resInfo = reinterpret_cast<Ptr>(info);
  return found;
}

void done_with_stim_values(Ptr values) { DoneWithValues(AsList(values)); }

Ptr append_value_to_list(Ptr orig_values, SInt16 which, Ptr new_value_list) {
  return AppendValueList(AsList(orig_values), which, AsList(new_value_list));
}

void done_with_source_list(Ptr sources) { DoneWithInfoList(AsList(sources)); }

Ptr append_source_to_list(Ptr orig_sources, SInt16 which, Ptr new_source_list) {
  return AppendInfoList(AsList(orig_sources), which, AsList(new_source_list));
}

void get_attribs_source_name(Ptr attribs_source, SInt16 which, char* buffer) {
  GetClosestEntryName(AsList(attribs_source), which, buffer);
}
