// What several benchmarks need alike: a script built in memory from entry
// texts, the busy threads of the loaded measurements, and the program's own
// run settings. Header only, so a plain benchmark program can include it
// without the benchmark library.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "foundations/memory/ExpZone.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/files/ForkIO.h"
#include "platform/system/RunPriority.h"
#include "platform/resources/Resources.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/values/ValuePools.h"

namespace bench {

// Messages the code under measurement showed; each is answered OK. A
// benchmark that saw one did not measure the path it meant to.
inline int messageCount = 0;
inline short CountMessage(short* result, char*, short, char*) {
  if (!result) return 1;
  messageCount++;
  *result = MSG_OK;
  return 1;
}

// The application's texts, a script zone (of `zoneBytes`) and an entry
// table of `entries` records; `Add` puts entries into it. Everything goes
// when it ends.
class BenchScript {
 public:
  explicit BenchScript(SInt16 entries, SInt32 zoneBytes = 4000000) {
    const std::string path = std::string(MENTOVA_BUILD_DIR) + "/Mentova.rsrc";
    resFile_ = OpenResFilePath(path.c_str(), fsRdPerm);
    if (resFile_ > 0) LoadStringConstants();
    MsgPrintStartHook = &CountMessage;
    zone_ = NewExpZone(zoneBytes);
    saved_ = SetCurExpZone(zone_);
    MakeEntryTable(entries);
    InitMiscZones();
    InitConfigFlags();
  }
  ~BenchScript() {
    CloseMiscZones();
    SetCurExpZone(saved_);
    CloseExpZone(zone_);
    MsgPrintStartHook = nullptr;
    if (resFile_ > 0) CloseResFile(resFile_);
  }
  BenchScript(const BenchScript&) = delete;
  BenchScript& operator=(const BenchScript&) = delete;

  // False when the resources were not found or an entry did not parse.
  bool ok() const { return resFile_ > 0 && ok_; }

  // The entry `name` with `text` (its attributes, "\r Name: value" each),
  // filed in the table; its reference, or null when it did not parse.
  EntryRef* Add(const std::string& name, const std::string& text) {
    EntryType* entry = EntryAlloc(name.c_str());
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    entry->line = -1;
    if (!MakeEntry(entry, buffer.data(), -1, 0)) {
      ok_ = false;
      return nullptr;
    }
    if (EntryTableRec* rec = GetNewTablePos(name.c_str(), 1)) rec->entry = entry;
    EntryRef* ref = MakeEntryRef(entry, kSelfRef, nullptr, REG_REFERENCE);
    UntrashRef(ref);
    return ref;
  }

 private:
  SInt16 resFile_ = -1;
  bool ok_ = true;
  ExpZoneRec* zone_ = nullptr;
  ExpZoneRec* saved_ = nullptr;
};

// Busy threads while it lives: one on every core, or with `spare` cores
// left to the measuring thread and its peer (at least one thread).
class Load {
 public:
  explicit Load(bool on, unsigned spare = 0) {
    if (!on) return;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned n = cores > spare ? cores - spare : 1;
    for (unsigned i = 0; i < n; ++i)
      threads_.emplace_back([this] {
        volatile UInt64 x = 0;
        while (!stop_.load(std::memory_order_relaxed)) x = x + 1;
      });
  }
  ~Load() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }
  Load(const Load&) = delete;
  Load& operator=(const Load&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

// The program's own run settings for the scope (the least timer slack,
// memory locked where permitted), with its real-time priority when
// `realTime`: a benchmark measures what a run gets, nothing more.
class Priority {
 public:
  explicit Priority(bool realTime) : run_(realTime) {}
  bool granted() const { return run_.realTime(); }

 private:
  RunPriority run_;
};

}  // namespace bench
