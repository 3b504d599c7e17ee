// How fast the script engine delivers values: a script of 1,000 entries,
// each with attributes that hold literals, arithmetic, a list function, a
// text operator and a reference to another entry, is read attribute by
// attribute through the all-value getter with version markers, as the
// run-time and the windows read it. Reports values per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundations/memory/ExpZone.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"
#include "script/model/ScriptErrors.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"

namespace {

// Building and tearing down the script stay outside the timed loop. The constructor makes the
// entries in a zone of their own and keeps a reference to each attribute it locates; the loop then
// reads through those kept references, pass after pass, so locating them is not timed. The
// destructor undoes the setup. A message hook and the benchmark share one counter, which turns a
// reported error into a failed run.
constexpr int kEntries = 1000;
const char* const kAttributes[] = {"Duration", "Onset", "Text", "Next"};

int messageCount = 0;
short CountMessage(short* result, char*, short, char*) {
  messageCount++;
  *result = MSG_OK;
  return 1;
}

// The open script of the benchmark: texts, zone, pools and entries.
class BenchScript {
 public:
  BenchScript() {
    std::string path = std::string(MENTOVA_BUILD_DIR) + "/Mentova.rsrc";
    resFile_ = OpenResFilePath(path.c_str(), fsRdPerm);
    if (resFile_ > 0) LoadStringConstants();
    MsgPrintStartHook = &CountMessage;
    zone_ = NewExpZone(4000000);
    // The new zone must be current before the tables and entries are made; the previous one is
    // kept so that the destructor can put it back.
    saved_ = SetCurExpZone(zone_);
    MakeEntryTable(kEntries);
    InitMiscZones();
    InitConfigFlags();
    for (int i = 0; i < kEntries; i++) {
      char name[16], text[256];
      std::snprintf(name, sizeof name, "E%d", i);
      // For i = 7 this gives Duration 7*2+500, Onset Sum(7 10 20) and Next E8.*; the modulo makes
      // the last entry, E999, refer back to E0. An entry can name one not yet made, since values
      // are read only after the loop.
      std::snprintf(text, sizeof text,
                    "v%d w%d\rDuration: %d*2+500\rOnset: Sum(%d 10 20)\rText: word%d$+x\rNext: E%d.*", i, i, i,
                    i, i, (i + 1) % kEntries);
      EntryType* entry = EntryAlloc(name);
      if (!MakeEntry(entry, text, -1, 0)) continue;
      if (EntryTableRec* rec = GetNewTablePos(name, 1)) rec->entry = entry;
      entries_.push_back(entry);
      EntryRef* ref = MakeEntryRef(entry, kSelfRef, nullptr, REG_REFERENCE);
      for (const char* attribute : kAttributes) {
        EntryRef* attr = LocateAttrib(ref, attribute);
        if (!attr) continue;
        // The reference is read again after each PurgeRefs, so it is untrashed here and trashed
        // once, in the destructor.
        UntrashRef(attr);
        attribs_.push_back(attr);
      }
    }
  }
  // References go before the entries they point into, and the earlier zone is current again before
  // this one is closed.
  ~BenchScript() {
    for (EntryRef* attr : attribs_) TrashRef(attr);
    CloseMiscZones();
    for (EntryType* entry : entries_) FreeEntry(entry, 1);
    SetCurExpZone(saved_);
    CloseExpZone(zone_);
    MsgPrintStartHook = nullptr;
    if (constantStrings) {
      for (short i = 0; i < STRING_CONSTANTS_COUNT; i++) FreeStringConstantList(constantStrings[i]);
      Free(constantStrings);
      constantStrings = nullptr;
    }
    FreeStringConstantList(macNames);
    macNames = nullptr;
    if (resFile_ > 0) CloseResFile(resFile_);
  }
  BenchScript(const BenchScript&) = delete;
  BenchScript& operator=(const BenchScript&) = delete;

  // A failed entry or attribute is skipped during building and shows only here, as fewer than 1000
  // * 4 = 4000 references.
  bool ok() const { return resFile_ > 0 && attribs_.size() == kEntries * std::size(kAttributes); }
  const std::vector<EntryRef*>& attribs() const { return attribs_; }

 private:
  SInt16 resFile_ = -1;
  ExpZoneRec* zone_ = nullptr;
  ExpZoneRec* saved_ = nullptr;
  std::vector<EntryType*> entries_;
  std::vector<EntryRef*> attribs_;
};

void BM_ReadEveryAttribute(benchmark::State& state) {
  BenchScript script;
  if (!script.ok()) {
    state.SkipWithError("the script could not be built (is Mentova.rsrc built?)");
    return;
  }
  int64_t values = 0;
  for (auto _ : state) {
    for (EntryRef* attr : script.attribs()) {
      SInt16 n = 0;
      VersionMarker* vm = nullptr;
      TokenValue* toks = GetToksWithVersions(attr, &n, &vm);
      benchmark::DoNotOptimize(toks);
      // Counts the values delivered, not the attributes read, as one attribute may hold several.
      values += n;
      FreeToks(toks, n);
      FreeVersionMarkers(vm);
    }
    // The main loop purges references between passes.
    PurgeRefs();
  }
  // The counter is never reset, so messages from building the script fail the run too.
  if (messageCount) state.SkipWithError("the script reported errors");
  state.counters["values/s"] = benchmark::Counter(static_cast<double>(values), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadEveryAttribute)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
