// An open set of value pools and entries in the table, for the tests of
// version markers, inherit records and pools.
#pragma once

#include <string>
#include <vector>

#include "platform/memory/Memory.h"
#include "script/ScriptTestSupport.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"
#include "script/values/ValuePools.h"

// Texts for every slot the value code may read: each list has room for
// all its slots, empty unless set.
class SlotTexts : public TestStringLists {
 public:
  SlotTexts() : TestStringLists(400, true) {}
};

struct PoolTest : ScriptTest {
  void SetUp() override {
    ScriptTest::SetUp();
    texts_.Set(GLOBAL_STRINGS, sc_PROGRAM_ERROR, "Program Error");
    texts_.Set(GLOBAL_STRINGS, sc_ASSERT_FAILURE, "Assert Failure");
    texts_.Set(ZYM_SCRIPT_KEYWORDS, __THIS_OP, "this");
    texts_.Set(ZYM_SCRIPT_KEYWORDS, __OWNER_OP, "owner");
    texts_.Set(ZYM_SCRIPT_KEYWORDS, __TEMPORARY_ENTRY, "<Temp>");
    texts_.Set(ZYM_SCRIPT_KEYWORDS, __DEFAULT_INLINE_NAME, "<inline>");
    texts_.Set(ZYM_SCRIPT_MESSAGES, __cfs_SE, "Syntax Error");
    texts_.Set(ZYM_SCRIPT_MESSAGES, __cfs_UV, "A version marker is not live.");
    texts_.Set(ZYM_SCRIPT_MESSAGES, __cfs_ENF, "Entry %s not found, named in %s");
    texts_.Set(ZYM_SCRIPT_MESSAGES, __cfs_BRE, "Bad reference %s");
    texts_.Set(ZYM_SCRIPT_MESSAGES, __cfs_DIVZ, "Division by zero in %s");
    texts_.Set(ZYM_SCRIPT_MESSAGES, __cfs_NOFE, "No owner for %s");
    texts_.Install();
    InitMiscZones();
    InitConfigFlags();
  }
  void TearDown() override {
    CloseMiscZones();
    for (EntryType* e : entries_) FreeEntry(e, 1);
    entries_.clear();
  }

  // A findable entry `name` with the tokens `text`, and a reference to it.
  EntryRef* Entry(const char* name, const std::string& text = "a") {
    EntryType* entry = EntryAlloc(name);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    EXPECT_EQ(MakeEntry(entry, buffer.data(), 1, 0), entry);
    entries_.push_back(entry);
    return MakeEntryRef(entry, kSelfRef, nullptr, REG_REFERENCE);
  }

  // What an edit of the entry itself does to its counters.
  static void EditEntry(EntryRef* ref) {
    ref->entry->version[0]++;
    ref->entry->version[2]++;
  }
  // What an edit of one of its attributes does to the entry's counters.
  static void EditSubAttribute(EntryRef* ref) { ref->entry->version[2]++; }

  SlotTexts texts_;
  std::vector<EntryType*> entries_;
};
