// Opening a script while one allocation after another fails: the open
// either reads the whole script or gives it up after a message, nothing is
// left half made, and nothing stays allocated.
#include "ScriptFileFixture.h"
#include "platform/memory/Memory.h"

namespace {

class ScriptFaultTest : public ScriptFileTest {
 protected:
  void TearDown() override {
    memory_test::FailNthAllocation(0);
    MemFailCancelEnable = 0;
    DoCancelProc = nullptr;
    ScriptFileTest::TearDown();
  }

  // The program's own outer shelter, around one open.
  static SInt32 OpenInShelter(Ptr data) {
    auto* self = reinterpret_cast<ScriptFaultTest*>(data);
    self->result = self->Open("main.txt");
    return 1;
  }

  // One open with allocation `n` failing, as the memory layer reports it.
  struct MemoryRun {
    ScriptRec* script;
    bool failed;
    long size;  // of the failed request, from the message
  };
  MemoryRun OpenFailing(int n, SInt16 cancels) {
    MemFailCancelEnable = cancels;
    DoCancelProc = cancels ? DoCancelStack : nullptr;
    seen().clear();
    result = nullptr;
    memory_test::FailNthAllocation(n);
    ShelterProc(OpenInShelter, reinterpret_cast<Ptr>(this));
    memory_test::FailNthAllocation(0);
    DoCancelProc = nullptr;
    MemFailCancelEnable = 0;
    MemoryRun run{result, false, 0};
    for (const auto& m : seen()) {
      if (m.header != GlobalString(sc_MEMORY_ERROR)) continue;
      run.failed = true;
      // The last number of the text is the size asked for.
      size_t end = m.text.find_last_of("0123456789");
      if (end == std::string::npos) continue;
      size_t begin = m.text.find_last_not_of("0123456789", end);
      run.size = std::atol(m.text.c_str() + (begin == std::string::npos ? 0 : begin + 1));
    }
    return run;
  }

  // The open read everything or nothing; then a clean open and close.
  void Check(const MemoryRun& run, const std::vector<std::string>& expected) {
    if (run.script) {
      EXPECT_EQ(currentScript, run.script);
      if (!run.failed) {
        EXPECT_EQ(Slots(), expected);
      }
      EXPECT_EQ(ConfigStrings[NumConfigStrings], nullptr);
      Close(run.script);
    } else {
      EXPECT_TRUE(run.failed);
      EXPECT_EQ(currentScript, nullptr);
      EXPECT_EQ(ConfigStrings, nullptr);
    }
    ScriptRec* again = Open("main.txt");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Slots(), expected);
    Close(again);
  }

  ScriptRec* result = nullptr;
};

TEST_F(ScriptFaultTest, EveryFailedAllocationLeavesTheScriptReadOrGivenUp) {
  Write("extra.txt", Script({"X:: 1"}));
  Write("inc.txt", Script({"I:: " + std::string(700, 'i'), "#include deeper.txt"}));
  Write("deeper.txt", Script({"D:: 1"}));
  Write("main.txt", Script({"A:: 1", "#include inc.txt", "\tB: " + std::string(1200, 'b'), "C:: 3"}));
  autoAppendList = InitZYMList(sizeof(FileRec), structure, 2);
  FileRec extra = Rec("extra.txt");
  AddToZYMList(autoAppendList, &extra, 0);

  ScriptRec* first = Open("main.txt");
  ASSERT_NE(first, nullptr);
  const auto expected = Slots();
  Close(first);
  const long baseline = memory_test::LiveBlocks();

  // The memory layer falls back to other memory for many requests, so a
  // single failure often goes unnoticed: every place of an open is tried.
  // Without a cancel the failed request answers null and the open goes on.
  std::vector<int> lineBuffers;
  int reported = 0;
  for (int n = 1; n <= 600; n++) {
    SCOPED_TRACE(testing::Message() << "allocation " << n);
    const MemoryRun run = OpenFailing(n, 0);
    reported += run.failed;
    // The reader's own line buffers (500 bytes and their doublings).
    if (run.failed && (run.size == 500 || run.size == 1000 || run.size == 2000)) lineBuffers.push_back(n);
    Check(run, expected);
    EXPECT_EQ(memory_test::LiveBlocks(), baseline);
  }
  EXPECT_GT(reported, 0);

  // With a cancel the failure unwinds the read; the reader's buffers are
  // given back on the way.
  ASSERT_FALSE(lineBuffers.empty());
  for (int n : lineBuffers) {
    SCOPED_TRACE(testing::Message() << "cancelled at allocation " << n);
    const MemoryRun run = OpenFailing(n, 1);
    EXPECT_TRUE(run.failed);
    EXPECT_EQ(run.script, nullptr);
    Check(run, expected);
    EXPECT_EQ(memory_test::LiveBlocks(), baseline);
  }
}

}  // namespace
