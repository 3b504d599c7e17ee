// A test script held as config strings in zone blocks of the current zone,
// slot by slot (a text, a block end or an include mark), entry index k
// naming slot k - 1, with a fresh entry table over them.
#pragma once

#include <cstring>
#include <vector>

#include "foundations/memory/ExpZone.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"

// One slot of a test script.
struct Slot {
  enum Kind { kText, kBlockEnd, kPending, kFailed } kind = kText;
  const char* text = nullptr;
  Slot(const char* t) : kind(t ? kText : kBlockEnd), text(t) {}  // NOLINT: slots read as texts
  Slot(Kind k) : kind(k) {}                                      // NOLINT
};

inline void HoldConfigStrings(const std::vector<Slot>& slots) {
  auto n = static_cast<SInt16>(slots.size());
  ConfigStrings = static_cast<char**>(ExpMalloc(static_cast<SInt32>((n + 1) * sizeof(char*))));
  ConfigLocations = static_cast<SInt16*>(ExpMalloc(static_cast<SInt32>((n + 1) * sizeof(SInt16))));
  ConfigUpdates = static_cast<char*>(ExpMalloc(n + 1));
  for (SInt16 i = 0; i < n; i++) {
    const Slot& s = slots[i];
    char* value = nullptr;
    if (s.kind == Slot::kText) {
      value = static_cast<char*>(ExpMalloc(static_cast<SInt32>(std::strlen(s.text) + 1)));
      std::strcpy(value, s.text);
    } else if (s.kind == Slot::kPending) {
      value = kPendingIncludeMark;
    } else if (s.kind == Slot::kFailed) {
      value = kFailedIncludeMark;
    }
    ConfigStrings[i] = value;
    ConfigLocations[i + 1] = i;
    ConfigUpdates[i + 1] = 0;
  }
  ConfigStrings[n] = nullptr;
  ConfigLocations[0] = -1;
  ConfigUpdates[0] = 0;
  NumConfigStrings = NumConfigLocations = scriptStringCount = n;
  OpenEntries = OpenLocations = 0;
  MakeEntryTable();
}

// Forgets the held strings (their zone goes with the test) and the table.
inline void ForgetConfigStrings() {
  ConfigStrings = nullptr;
  ConfigLocations = nullptr;
  ConfigUpdates = nullptr;
  NumConfigStrings = NumConfigLocations = scriptStringCount = OpenEntries = OpenLocations = 0;
  MakeEntryTable(0);
}
