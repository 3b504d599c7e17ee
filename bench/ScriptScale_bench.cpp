// How the script engine's cost grows with the script: generated scripts of
// 1,000, 10,000 and 30,000 entries (each with an arithmetic value, a Sum, a
// text operator and a reference to the next entry) are written to a
// temporary folder and opened with OpenScript. Phases, each per size:
//   Open           OpenScript alone
//   Read           every entry located, every attribute read once with
//                  GetToksWithVersions (after a fresh open)
//   OpenAndRead    both, as a window that opens a script and shows it
//   EditAndReread  one attribute of the middle entry edited, then every
//                  entry located again and every attribute whose version
//                  markers no longer hold read again, as a live window
//                  refreshes after a change
//   RereadAll      every entry located and every attribute read again,
//                  markers or not
//   Insert         200 new entries added at the end of the script one by
//                  one, each recorded for undo, as a builder adds them
// Cost that grows linearly with the script shows as ten times the time at
// ten times the entries. The entry names the phases look up are formatted
// once, before any timing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "foundations/files/FileRec.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/files/FileSpec.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"
#include "script/edit/EditInterface.h"
#include "script/edit/ScriptWrite.h"
#include "script/model/ScriptErrors.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/startup/DefaultPaths.h"
#include "shell/startup/ShellGlobals.h"

namespace {

const char* const kAttributes[] = {"Duration", "Onset", "Text", "Next"};
constexpr int kAttributeCount = 4;
// The shell opens scripts with a zone of this size.
constexpr SInt32 kScriptZone = 80000;

int messageCount = 0;
short CountMessage(short* result, char*, short, char*) {
  messageCount++;
  *result = MSG_OK;
  return 1;
}

// The application's texts, a temporary default folder and the scripts in
// it, for the whole run.
class Setting {
 public:
  Setting() {
    std::string path = std::string(MENTOVA_BUILD_DIR) + "/Mentova.rsrc";
    resFile_ = OpenResFilePath(path.c_str(), fsRdPerm);
    if (resFile_ <= 0) return;
    LoadStringConstants();
    MsgPrintStartHook = &CountMessage;
    options.safetyLevel = 3;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mentova-scale-XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    dir_ = pattern;
    ok_ = GetPOSIXFolderID(dir_, &defaultVRefNum, &defaultProjectDir) == noErr;
  }
  ~Setting() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  Setting(const Setting&) = delete;
  Setting& operator=(const Setting&) = delete;

  bool ok() const { return ok_; }

  // The file of the script of `entries` entries, written on first use.
  FileRec Script(int entries) {
    std::string name = "scale" + std::to_string(entries) + ".txt";
    if (!std::filesystem::exists(dir_ + "/" + name)) {
      std::ofstream out(dir_ + "/" + name, std::ios::binary);
      out << "#Mentova Script " << GlobalString(sc_Version) << "\r";
      char text[256];
      for (int i = 0; i < entries; i++) {
        std::snprintf(text, sizeof text,
                      "E%d:: v%d w%d\r\tDuration: %d*2+500\r\tOnset: Sum(%d 10 20)\r\tText: word%d$+x\r"
                      "\tNext: E%d.*\r",
                      i, i, i, i, i, i, (i + 1) % entries);
        out << text;
      }
    }
    FileRec rec{};
    Str2FileRec(&rec, name.c_str());
    return rec;
  }

  // The entry names of the script of `entries` entries, each in a slot of
  // `kNameSlot` bytes, made on first use: formatting them is the
  // benchmark's work, not the engine's, so no phase times it.
  static constexpr size_t kNameSlot = 16;
  std::vector<char>& Names(int entries) {
    std::vector<char>& names = names_[entries];
    if (names.empty()) {
      names.resize(static_cast<size_t>(entries) * kNameSlot);
      for (int i = 0; i < entries; i++)
        std::snprintf(&names[static_cast<size_t>(i) * kNameSlot], kNameSlot, "E%d", i);
    }
    return names;
  }

 private:
  SInt16 resFile_ = -1;
  std::string dir_;
  bool ok_ = false;
  std::map<int, std::vector<char>> names_;
};

Setting& TheSetting() {
  static Setting setting;
  return setting;
}

// One open script and what a window keeps of it: each attribute's version
// markers from its last read.
class OpenedScript {
 public:
  explicit OpenedScript(int entries) : entries_(entries), names_(TheSetting().Names(entries)) {
    FileRec file = TheSetting().Script(entries);
    script_ = OpenScript(&file, kScriptZone);
    markers_.assign(static_cast<size_t>(entries) * kAttributeCount, nullptr);
  }
  ~OpenedScript() {
    for (VersionMarker*& vm : markers_) ReleaseVersionMarkers(&vm);
    if (script_) CloseScript(script_);
  }
  OpenedScript(const OpenedScript&) = delete;
  OpenedScript& operator=(const OpenedScript&) = delete;

  bool ok() const { return script_ != nullptr; }

  // Locates every entry and reads its attributes: all of them, or only
  // those whose markers no longer hold. Answers the number of values read.
  // Kept out of line, one function for each, so a profiler can count each
  // phase by its function.
  int64_t ReadAll(bool onlyChanged) { return onlyChanged ? ReadEvery<true>() : ReadEvery<false>(); }

 private:
  template <bool onlyChanged>
  [[gnu::noinline]] int64_t ReadEvery() {
    int64_t values = 0;
    for (int i = 0; i < entries_; i++) {
      EntryRef* ref = LocateEntry(&names_[static_cast<size_t>(i) * Setting::kNameSlot]);
      if (!ref) {
        messageCount++;
        continue;
      }
      for (int a = 0; a < kAttributeCount; a++) {
        VersionMarker*& vm = markers_[static_cast<size_t>(i) * kAttributeCount + a];
        if (onlyChanged && vm && SameVersions(vm)) continue;
        ReleaseVersionMarkers(&vm);
        EntryRef* attr = LocateAttrib(ref, kAttributes[a]);
        SInt16 n = 0;
        TokenValue* toks = attr ? GetToksWithVersions(attr, &n, &vm) : nullptr;
        benchmark::DoNotOptimize(toks);
        values += n;
        if (toks) FreeToks(toks, n);
      }
    }
    // The main loop purges references between passes.
    PurgeRefs();
    return values;
  }

 public:
  // Adds `count` entries at the end of the script, one by one.
  [[gnu::noinline]] void InsertEntries(int count) {
    char name[32];
    for (int i = 0; i < count; i++) {
      std::snprintf(name, sizeof name, "New%d", i);
      if (!AllocNewEntry(name, 1)) messageCount++;
    }
  }

  // Gives the middle entry's first attribute a new expression.
  [[gnu::noinline]] void EditMiddle() {
    char name[32];
    std::snprintf(name, sizeof name, "E%d>>%s", entries_ / 2, kAttributes[0]);
    EntryRef* attr = LocateEntry(name);
    char expr[] = "7*3+500";
    if (!attr || !GetOrSetExpression(attr, 0, expr, 0, expr_WRITE_EXPR)) messageCount++;
  }

 private:
  int entries_;
  std::vector<char>& names_;
  ScriptRec* script_ = nullptr;
  std::vector<VersionMarker*> markers_;
};

enum class Phase { kOpen, kRead, kOpenAndRead, kEditAndReread, kRereadAll, kInsert };

void RunPhase(benchmark::State& state, Phase phase) {
  if (!TheSetting().ok()) {
    state.SkipWithError("no texts or temporary folder (is Mentova.rsrc built?)");
    return;
  }
  auto entries = static_cast<int>(state.range(0));
  TheSetting().Script(entries);
  messageCount = 0;
  int64_t values = 0;
  for (auto _ : state) {
    if (phase == Phase::kOpen || phase == Phase::kOpenAndRead) {
      {
        OpenedScript script(entries);
        if (phase == Phase::kOpenAndRead) values += script.ReadAll(false);
        state.PauseTiming();
        if (!script.ok()) messageCount++;
      }  // closed with the timing paused
      state.ResumeTiming();
      continue;
    }
    state.PauseTiming();
    {
      OpenedScript script(entries);
      if (phase != Phase::kRead && phase != Phase::kInsert) script.ReadAll(false);
      state.ResumeTiming();
      if (phase == Phase::kEditAndReread) script.EditMiddle();
      if (phase == Phase::kInsert)
        script.InsertEntries(200);
      else
        values += script.ReadAll(phase == Phase::kEditAndReread);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  if (messageCount) state.SkipWithError("the script reported errors or could not be opened");
  state.counters["values"] = benchmark::Counter(static_cast<double>(values), benchmark::Counter::kAvgIterations);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int entries : {1000, 10000, 30000}) b->Arg(entries);
  b->Unit(benchmark::kMillisecond);
}

void BM_Open(benchmark::State& state) { RunPhase(state, Phase::kOpen); }
void BM_Read(benchmark::State& state) { RunPhase(state, Phase::kRead); }
void BM_OpenAndRead(benchmark::State& state) { RunPhase(state, Phase::kOpenAndRead); }
void BM_EditAndReread(benchmark::State& state) { RunPhase(state, Phase::kEditAndReread); }
void BM_RereadAll(benchmark::State& state) { RunPhase(state, Phase::kRereadAll); }
void BM_Insert(benchmark::State& state) { RunPhase(state, Phase::kInsert); }
BENCHMARK(BM_Open)->Apply(Sizes);
BENCHMARK(BM_Read)->Apply(Sizes);
BENCHMARK(BM_OpenAndRead)->Apply(Sizes);
BENCHMARK(BM_EditAndReread)->Apply(Sizes);
BENCHMARK(BM_RereadAll)->Apply(Sizes);
BENCHMARK(BM_Insert)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
