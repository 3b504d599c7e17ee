// The list library as the shell sets it up: records from a fixed-size zone,
// stores from the memory layer, errors ending in the fatal-error message.
#include "shell/startup/ListLibrarySetup.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundations/lists/ListUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/memory/MessageCapture.h"
#include "platform/memory/Memory.h"

namespace {

constexpr SInt16 kRecordBlock = (sizeof(ZYMListStruct) + 7) & ~7;

struct ListSetupTest : ::testing::Test {
  MessageCapture messages;
  void SetUp() override { InstallListLibrary(); }
  void TearDown() override { memory_test::FailNthAllocation(0); }
};

TEST_F(ListSetupTest, RecordZoneIsFixedSizeAndDoesNotMerge) {
  ASSERT_NE(listZone, nullptr);
  EXPECT_EQ(listZone->size, 52000);
  EXPECT_EQ(listZone->fixedSize, kRecordBlock);
  EXPECT_EQ(listZone->combineFreeBlocks, 0);
  ExpZoneRec* zone = listZone;
  InstallListLibrary();
  EXPECT_EQ(listZone, zone) << "set up once";
}

TEST_F(ListSetupTest, ListRecordsLiveInTheRecordZone) {
  std::vector<ZYMList> lists;
  // More lists than one zone of records holds: the zone chains another.
  for (int i = 0; i < 1000; i++) {
    ZYMList l = InitZYMList(8, structure, 4);
    ASSERT_NE(l, nullptr) << i;
    lists.push_back(l);
  }
  for (ZYMList l : lists) ASSERT_EQ(ListAllocSize(reinterpret_cast<Ptr>(l)), kRecordBlock);
  EXPECT_NE(listZone->next, nullptr);
  ZYMList strings = InitZYMList(0, Cstring, 2);
  EXPECT_GE(AddToZYMList(strings, "one", 0), 0);
  EXPECT_STREQ(static_cast<char*>(GetFromList(strings, 0)), "one");
  KillList(strings);
  // Newest first, so each zone empties from its top down to its first block.
  for (auto it = lists.rbegin(); it != lists.rend(); ++it) KillList(*it);
  EXPECT_EQ(listZone->next, nullptr) << "the emptied chained zone is given back";
  EXPECT_EQ(listZone->upperLimit, listZone->start);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ListSetupTest, ProceduresLeaveTheMemoryErrorAsTheLibraryReadsIt) {
  LMSetMemErr(memFullErr);  // stale
  Ptr record = ListAlloc(sizeof(ZYMListStruct));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(LMGetMemErr(), noErr);
  LMSetMemErr(memFullErr);
  EXPECT_EQ(ListDealloc(record), noErr);
  EXPECT_EQ(LMGetMemErr(), noErr);

  EXPECT_EQ(ListAlloc(kRecordBlock + 8), nullptr);
  EXPECT_NE(LMGetMemErr(), noErr);
  EXPECT_NE(ListDealloc(record), noErr) << "a second release";
  EXPECT_NE(LMGetMemErr(), noErr);
  EXPECT_EQ(messages.count(), 2u);

  memory_test::FailNthAllocation(1);
  EXPECT_EQ(MallocListHandle(16), nullptr);
  EXPECT_EQ(LMGetMemErr(), memFullErr);
}

TEST_F(ListSetupTest, ListErrorsEndInTheFatalErrorMessage) {
  struct Case {
    OSErr err;
    SInt16 line;
    const char* where;
    const char* header;
    const char* text;
  };
  const Case cases[] = {
      {-108, 3, "AddToList", "AddToList Error", "Memory error at line 3: -108"},
      {-108, 0, nullptr, "Memory Error", "Memory error at line 0: -108"},
      {1, -1, "FreezeList", "FreezeList Error", "Memory error: 1"},
      {0, -1, "%s%n", "%s%n Error", "Memory error: 0"},  // a place is never a format
  };
  for (const Case& c : cases) {
    messages.clear();
    HandleListErrors(c.err, c.line, c.where);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().header, c.header);
    EXPECT_EQ(messages.last().text, c.text);
    EXPECT_EQ(messages.last().icon, 10);
    EXPECT_EQ(messages.last().defaultCode, MSG_EXIT);
  }
}

TEST_F(ListSetupTest, FailedStoreOfANewListIsReportedTwice) {
  // Once by the memory layer, once by the list library's hook.
  memory_test::FailNthAllocation(1);
  EXPECT_EQ(InitZYMList(8, structure, 4), nullptr);
  ASSERT_EQ(messages.count(), 2u);
  EXPECT_EQ(messages.all()[0].text, "Error (-108) creating handle: 32");
  EXPECT_EQ(messages.all()[1].header, "Memory Error");
  EXPECT_NE(messages.all()[1].text.find("-108"), std::string::npos);
}

}  // namespace
