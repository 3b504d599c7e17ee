// Shared fixture of the list tests: captures every report of the error hook
// and puts the library's default procedures back around each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundations/lists/ListUtils.h"
#include "platform/memory/Memory.h"

struct ListReport {
  OSErr err;
  SInt16 line;
  std::string where;  // "" for a null place
  friend bool operator==(const ListReport&, const ListReport&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const ListReport& r) {
  return os << "(" << r.err << ", " << r.line << ", \"" << r.where << "\")";
}

class ListTest : public ::testing::Test {
 protected:
  static inline std::vector<ListReport>* reports = nullptr;

  static void Capture(OSErr err, SInt16 line, const char* where) {
    reports->push_back({err, line, where ? where : ""});
  }

  void SetUp() override {
    reports = &captured;
    SetListMemoryProcs(nullptr, nullptr);
    SetListHandleProcs(nullptr, nullptr, nullptr);
    SetListErrorHandler(Capture);
    memory_test::FailNthAllocation(0);
  }

  void TearDown() override {
    memory_test::FailNthAllocation(0);
    SetListErrorHandler(nullptr);
    reports = nullptr;
  }

  // The single report since the last call, checked and cleared.
  ListReport TakeReport() {
    EXPECT_EQ(captured.size(), 1u);
    ListReport r = captured.empty() ? ListReport{0, 0, "<none>"} : captured.back();
    captured.clear();
    return r;
  }

  static ListReport Usage(OSErr err, const char* where) { return {err, -1, where}; }

  std::vector<ListReport> captured;
};

inline const char* StringAt(ZYMList list, SInt16 i) { return static_cast<const char*>(GetFromList(list, i)); }

inline SInt32 Slots(ZYMList list) { return static_cast<SInt32>(list->count) + list->open; }
