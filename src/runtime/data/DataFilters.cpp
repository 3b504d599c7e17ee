// The data-filter manager: the connected filters, the static parameter
// block, and the sending of 'Dopn', 'Ddat' and 'Dcls' in connection order.
// Check and practice runs deliver no data.
#include "runtime/data/DFILs.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundations/environment/LogFile.h"
#include "foundations/environment/RunEnvironment.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"
#include "foundations/system/ExpRandom.h"

// Passes a run's stored responses to the connected filters. The calls come in the order connect,
// open, deliver as often as needed, close. Opening fills the shared parameter block and sets
// start_pos to 0; each delivery sends the records from start_pos to the end of Experiment.Data and
// moves start_pos there; closing delivers what still waits, then shows each filter the whole
// record list and releases it. Filters receive pointers into that list, so it is frozen around the
// messages and thawed afterwards.
ZYMList dfils = nullptr;
ZYMList dfilNames = nullptr;
SInt16 start_pos = 0;

namespace {

DFILParams params = {};
char scriptName[256] = "";

constexpr const char* kStandardFilter = "StandardData";

// Answers 0 for a match, as list comparisons do here. Only the IDs count; the name index may
// differ.
SInt16 SameFilter(const void* item, const void* stored) {
  return static_cast<const DFILItem*>(item)->id == static_cast<const DFILItem*>(stored)->id ? 0 : 1;
}

// Either mode bit is enough to stop delivery.
bool Delivering() { return (VelmarEnv.expMode & (CHECK_MODE | PRACTICE_MODE)) == 0; }

DFILItem FilterAt(SInt16 i) { return *static_cast<DFILItem*>(GetFromList(dfils, i)); }

// Never null, so the result can go straight into a "%s".
const char* FilterName(const DFILItem& f) {
  const char* name = dfilNames ? static_cast<const char*>(GetFromList(dfilNames, f.name)) : nullptr;
  return name ? name : "";
}

void ThawData(LogicalAddress) {
  if (Experiment.Data) ThawList(Experiment.Data);
}

SInt32 Send(SInt32 id, SInt32 msg, SInt16 n, void* data) { return SendQORXInGroup(id, 0, 1, msg, n, data); }

// The name of the script file, for the header of the data.
char* ScriptFileName() {
  // Copied into a static buffer because params.scriptFile keeps pointing at it after this returns;
  // a name over 255 characters is cut.
  std::snprintf(scriptName, sizeof scriptName, "%s", Experiment.script_file.name);
  return scriptName;
}

}  // namespace

DFILParams* DataFilterParams() { return &params; }

SInt32 ConnectDataFilter(char* name) {
  if (!dfils) {
    dfils = InitZYMList(sizeof(DFILItem), structure, 1);
    if (dfils) dfils->compare = SameFilter;
  }
  if (!dfilNames) dfilNames = InitZYMList(0, Cstring + LIST_CASE_SENSITIVE, 5);
  if (!name || !dfils || !dfilNames) return 0;
  const SInt32 id = LoadQORX(name, 0);
  if (!id) return 0;
  for (SInt16 i = 0; i < dfils->count; ++i)
    if (FilterAt(i).id == id) return 1;  // secured once, released once
  SecureQORX(id);
  const DFILItem item{id, AddToZYMList(dfilNames, name, 1)};
  AddToZYMList(dfils, &item, 1);
  return 1;
}

void ConnectExperimentDataFilters(EntryRef* exp) {
  EntryRef* attrib = exp ? LocateAttrib(exp, "DataFilters") : nullptr;
  const SInt16 count = attrib ? CountTokens(attrib) : 0;
  // A missing attribute and one without tokens both end here.
  if (count <= 0) {
    ConnectDataFilter(const_cast<char*>(kStandardFilter));
    return;
  }
  for (SInt16 i = 0; i < count; ++i) {
    const char* token = GetATokWithInfoAndVersions(attrib, i, nullptr, nullptr);
    if (!token || !*token) continue;
    // ConnectDataFilter takes a writable char*, which the const token is not, and the message
    // below needs the name again.
    std::string name = token;
    if (ConnectDataFilter(name.data())) continue;
    // A run that silently records nothing is worse than a question.
    char text[256];
    std::snprintf(text, sizeof text,
                  ConstantString(EM_DATA_STRINGS, em_data_strings::DFNL, "No data filter named \"%.200s\" could be loaded."),
                  name.c_str());
    MsgPrint(ConstantString(EM_DATA_STRINGS, em_data_strings::DFMH, "Data Filter Manager"), 2, text, 22, LogFP);
  }
}

void OpenDataFilters() {
  if (!Delivering()) return;
  params = {};
  params.data = nullptr;
  params.scriptFile = ScriptFileName();
  params.startDate = Experiment.StartDate;
  params.endDate = Experiment.EndDate;
  params.startTime = Experiment.StartTime;
  params.endTime = Experiment.EndTime;
  params.numRests = Experiment.NumRests;
  params.restPeriod = Experiment.RestPeriod;
  params.randomSeed = scriptRandom ? ExpGetRandomSeed(scriptRandom) : 0;
  // Set even when no filter is connected, so the new run's records are counted from its first.
  start_pos = 0;
  if (!dfils) return;
  for (SInt16 i = 0; i < dfils->count; ++i) {
    const DFILItem f = FilterAt(i);
    if (Send(f.id, kDFILOpen, 0, &params)) continue;
    char text[256];
    std::snprintf(text, sizeof text, ConstantString(EM_DATA_STRINGS, em_data_strings::DFNF, "%s is not a data filter."),
                  FilterName(f));
    MsgPrint(ConstantString(EM_DATA_STRINGS, em_data_strings::DFMH, "Data Filter Manager"), 0, text,
             ALLOW_CANCEL | CANCEL_DEFAULT, LogFP);
  }
}

void DeliverStoredData() {
  if (!Delivering() || !Experiment.Data) return;
  FreezeList(Experiment.Data);
  // If a filter cancels during the loop, the thaw at the end is not reached, and this procedure
  // does it instead.
  PushCancelProc(ThawData, nullptr);
  const SInt16 count = Experiment.Data->count;
  params.data = start_pos >= 0 && start_pos < count
                    ? static_cast<DataRecord*>(GetFromList(Experiment.Data, start_pos))
                    : nullptr;
  // With start_pos 10 and 12 records stored, n is 2 and params.data points at record 10.
  const SInt16 n = static_cast<SInt16>(count - start_pos);
  // Counted as delivered before they go: a write that fails has been
  // reported and cancels, and the close must not write them again.
  start_pos = count;
  if (dfils)
    for (SInt16 i = 0; i < dfils->count; ++i) Send(FilterAt(i).id, kDFILData, n, &params);
  PopCancelProc();
  ThawList(Experiment.Data);
}

bool DataWaiting() { return Delivering() && Experiment.Data && Experiment.Data->count > start_pos; }

void CloseDataFilters() {
  if (!dfils) {
    CleanUpDataFilters();
    return;
  }
  // No messages go out in these modes, but connecting secured the filters all the same, so their
  // holds are still given back.
  if (!Delivering()) {
    for (SInt16 i = 0; i < dfils->count; ++i) ReleaseQORX(FilterAt(i).id);
    CleanUpDataFilters();
    return;
  }
  // What a trial cancelled after its response left; a failing write has
  // been reported and the statistics and releases still follow.
  if (DataWaiting())
    ShelterProc(
        [](Ptr) -> SInt32 {
          DeliverStoredData();
          return 1;
        },
        nullptr);
  // Taken again because the block was filled at the open. 'Dcls' carries the records rather than
  // the block, so a filter sees these values through the pointer it kept from 'Dopn'.
  params.endDate = Experiment.EndDate;
  params.endTime = Experiment.EndTime;
  ZYMList data = Experiment.Data;
  if (data) {
    FreezeList(data);
    PushCancelProc(ThawData, nullptr);
  }
  // The count of the whole run, not of the last delivery: after 40 records sent one by one, n is
  // 40 and first is record 0. With no records the pointer is null.
  const SInt16 n = data ? data->count : SInt16{0};
  DataRecord* first = n > 0 ? static_cast<DataRecord*>(GetFromList(data, 0)) : nullptr;
  for (SInt16 i = 0; i < dfils->count; ++i) {
    const DFILItem f = FilterAt(i);
    Send(f.id, kDFILClose, n, first);
    // Released only after its own close message, which it must still be loaded to answer.
    ReleaseQORX(f.id);
  }
  if (data) {
    // Popped before the thaw, or a later cancel would thaw the list a second time.
    PopCancelProc();
    ThawList(data);
  }
  CleanUpDataFilters();
}

// Destroys the lists without releasing any filter; CloseDataFilters does that first, while the IDs
// can still be read. Calling it again is harmless, as both pointers are null by then.
void CleanUpDataFilters() {
  if (dfils) KillList(dfils);
  if (dfilNames) KillList(dfilNames);
  dfils = nullptr;
  dfilNames = nullptr;
}
