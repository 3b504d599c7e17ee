// The crossing information's upkeep at its largest: `UpdateCrossingInfo`
// over a factor list of 32,767 factors (the 16-bit count) in Latin sets of
// ten, each with its partition list. Reports the time of one call on a
// consistent list (what every factor-list edit pays) and of the first call
// that writes the partitions.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchSupport.h"
#include "platform/files/FileSpec.h"
#include "script/read/ScriptFiles.h"
#include "shell/startup/DefaultPaths.h"
#include "shell/startup/ShellGlobals.h"
#include "builder_factors/forms/CrossingInfo.h"
#include "script/values/AttribLocation.h"

namespace {

constexpr int kFactors = 32767;
constexpr int kSetSize = 10;

// The list's text: the factors, their set counts and types, and with
// `partitions` each set's Latin list already written.
std::string ListText(bool partitions) {
  std::string factors = "\r Factors:", sets = "\r  Sets:>", types = "\r  Types:>", latin;
  for (int i = 0; i < kFactors; i++) factors += " f" + std::to_string(i);
  for (int start = 0, set = 1; start < kFactors; start += kSetSize, set++) {
    const int size = std::min(kSetSize, kFactors - start);
    sets += " " + std::to_string(size);
    types += " Latin";
    if (!partitions) continue;
    latin += "\r  " + std::to_string(set) + "_LatinSets:>";
    for (int f = start; f < start + size; f++) latin += " f" + std::to_string(f) + (f + 1 < start + size ? " ;" : "");
  }
  return factors + sets + types + latin + "\r";
}

// The application's texts and a temporary default folder for the run; a
// script file holding the list opened from it.
class ListScript {
 public:
  explicit ListScript(bool partitions) {
    const std::string path = std::string(MENTOVA_BUILD_DIR) + "/Mentova.rsrc";
    resFile_ = OpenResFilePath(path.c_str(), fsRdPerm);
    if (resFile_ <= 0) return;
    LoadStringConstants();
    MsgPrintStartHook = &bench::CountMessage;
    options.safetyLevel = 3;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mentova-crossing-XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    dir_ = pattern;
    if (GetPOSIXFolderID(dir_, &defaultVRefNum, &defaultProjectDir) != noErr) return;
    {
      std::ofstream out(dir_ + "/list.txt", std::ios::binary);
      out << "#Mentova Script " << GlobalString(sc_Version) << "\r" << "L::" << ListText(partitions) << "\r";
    }
    FileRec rec{};
    Str2FileRec(&rec, "list.txt");
    script_ = OpenScript(&rec, 80000);
    char name[] = "L>>Factors";
    factors_ = script_ ? LocateEntry(name) : nullptr;
  }
  ~ListScript() {
    if (script_) CloseScript(script_);
    MsgPrintStartHook = nullptr;
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    if (resFile_ > 0) CloseResFile(resFile_);
  }
  ListScript(const ListScript&) = delete;
  ListScript& operator=(const ListScript&) = delete;
  EntryRef* factors() const { return factors_; }

 private:
  SInt16 resFile_ = -1;
  std::string dir_;
  ScriptRec* script_ = nullptr;
  EntryRef* factors_ = nullptr;
};

void BM_UpdateConsistentList(benchmark::State& state) {
  ListScript script(true);
  if (!script.factors()) {
    state.SkipWithError("the list did not open");
    return;
  }
  short sets = 0;
  for (auto _ : state) sets = UpdateCrossingInfo(script.factors(), 0);
  state.counters["sets"] = sets;
  state.counters["messages"] = bench::messageCount;
}
BENCHMARK(BM_UpdateConsistentList)->Unit(benchmark::kMillisecond);

void BM_FirstUpdateWritesThePartitions(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      ListScript script(false);
      if (!script.factors()) {
        state.SkipWithError("the list did not open");
        return;
      }
      state.ResumeTiming();
      UpdateCrossingInfo(script.factors(), 0);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstUpdateWritesThePartitions)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
