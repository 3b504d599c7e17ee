// Shared set-up of the script-engine tests: the texts of the string
// constants the engine reads, a memory zone made current for the test,
// captured messages, and a compiled record.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundations/memory/ExpZone.h"
#include "foundations/memory/MessageCapture.h"
#include "foundations/messages/StringConstants.h"
#include "platform/memory/Memory.h"
#include "script/model/ScriptErrors.h"
#include "script/read/ConfigCompile.h"
#include "script/read/EntryTable.h"

// String-constant lists of known texts, installed in place of the lists
// before them until destroyed. They are laid out as loaded lists are (the
// slot before the first holds a block that begins with the big-endian
// count), so lookups are bounded by their counts.
class TestStringLists {
 public:
  // A list with texts gets at least `minimumSlots` slots; with `everyList`
  // a list without texts is installed too (all its slots empty).
  explicit TestStringLists(size_t minimumSlots = 0, bool everyList = false)
      : saved_(constantStrings), minimum_(minimumSlots), everyList_(everyList) {
    lists_.assign(STRING_CONSTANTS_COUNT, {});
  }
  ~TestStringLists() {
    constantStrings = saved_;
    Release();
  }
  TestStringLists(const TestStringLists&) = delete;
  TestStringLists& operator=(const TestStringLists&) = delete;

  void Set(short list, short slot, const char* text) {
    auto& l = lists_[list];
    if (l.size() <= static_cast<size_t>(slot)) l.resize(slot + 1);
    l[slot] = text;
  }
  // Makes the texts set so far the current lists; may be called again.
  void Install() {
    constantStrings = saved_;
    Release();
    for (size_t i = 0; i < lists_.size(); i++) {
      auto& l = lists_[i];
      if (l.empty() && !everyList_) {
        pointers_.push_back(nullptr);
        continue;
      }
      if (l.size() < minimum_) l.resize(minimum_);
      pointers_.push_back(Pointers(i));
    }
    constantStrings = pointers_.data();
  }

 private:
  char** Pointers(size_t list) {
    auto& out = slotPointers_.emplace_back();
    Handle count = NewHandle(2);
    auto n = static_cast<unsigned>(lists_[list].size());
    (*count)[0] = static_cast<char>(n >> 8);
    (*count)[1] = static_cast<char>(n & 0xFF);
    counts_.push_back(count);
    out.push_back(reinterpret_cast<char*>(count));
    for (auto& s : lists_[list]) out.push_back(s.data());
    return out.data() + 1;
  }
  void Release() {
    for (Handle h : counts_) DisposeHandle(h);
    counts_.clear();
    slotPointers_.clear();
    pointers_.clear();
  }
  char*** saved_;
  size_t minimum_;
  bool everyList_;
  std::vector<std::vector<std::string>> lists_;
  std::vector<std::vector<char*>> slotPointers_;
  std::vector<char**> pointers_;
  std::vector<Handle> counts_;
};

// Known texts for the slots the engine uses while alive, so tests do not
// depend on the wording of the application's resources.
class ScriptStrings : public TestStringLists {
 public:
  ScriptStrings() {
    Set(GLOBAL_STRINGS, sc_PROGRAM_ERROR, "Program Error");
    Set(GLOBAL_STRINGS, sc_ASSERT_FAILURE, "Assert Failure");
    Set(GLOBAL_STRINGS, sc_EMPTY_STRING, "");
    Set(ZYM_SCRIPT_KEYWORDS, __NHIER, "#hier");
    Set(ZYM_SCRIPT_KEYWORDS, __NNOHIER, "#nohier");
    Set(ZYM_SCRIPT_KEYWORDS, __THIS_OP, "this");
    Set(ZYM_SCRIPT_KEYWORDS, __OWNER_OP, "owner");
    Set(ZYM_SCRIPT_KEYWORDS, __DEFAULT_INLINE_NAME, "<inline>");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_SE, "Syntax Error");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_QS, "quotes");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_PS, "parentheses");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_SB, "square brackets");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_CB, "braces");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_UP, "Unbalanced %s");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_INN, "%s in %s");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_SEI, "An inline entry must end in ) or ]%s");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_ENFL, "Entry %s not found, named in %s");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_QIQ, " in ");
    Set(ZYM_SCRIPT_MESSAGES, __cfs_EGR, "Resource error %d: ID %d of type %c%c%c%c");
    Install();
  }
};

// A zone made current for the test and closed with it.
class CurrentZone {
 public:
  explicit CurrentZone(SInt32 size = 100000) : zone_(NewExpZone(size)) { saved_ = SetCurExpZone(zone_); }
  ~CurrentZone() {
    SetCurExpZone(saved_);
    CloseExpZone(zone_);
  }
  CurrentZone(const CurrentZone&) = delete;
  CurrentZone& operator=(const CurrentZone&) = delete;
  ExpZoneRec* zone() const { return zone_; }
  // Blocks still allocated in the zone's chain.
  int AllocatedBlocks() const {
    ExpZoneRec* z = zone_;
    LogicalAddress item = nullptr;
    SInt32 size = 0;
    int n = 0;
    while ((item = GetNextZoneItem(&z, item, &size)) != nullptr) n++;
    return n;
  }

 private:
  ExpZoneRec* zone_;
  ExpZoneRec* saved_ = nullptr;
};

// Strings, zone, captured messages and a clean error state per test.
struct ScriptTest : ::testing::Test {
  ScriptStrings strings;
  CurrentZone zone;
  MessageCapture messages;
  void SetUp() override {
    ResetErrors();
    shutUpTime = 0;
    MakeEntryTable(0);
  }

  // The token record of `text` compiled as entry E's own tokens.
  EntryType* Compile(const std::string& text, const char* name = "E") {
    EntryType* entry = EntryAlloc(name);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    entry->line = 1;
    lastResult = DoTokenList(entry, buffer.data());
    return entry;
  }
  SInt16 lastResult = 0;
};

inline SInt16 Code(SInt16 type) { return static_cast<SInt16>(type & kTokenCodeMask); }
inline const char* Text(char* token) { return token; }
inline BinaryOpType* Bin(char* token) { return reinterpret_cast<BinaryOpType*>(token); }
inline UnaryOpType* Uno(char* token) { return reinterpret_cast<UnaryOpType*>(token); }
