// The data-file row: "FileRef" and "f^" deliver the entry read from the
// file, whose words are then its values; an edited file is read again.
#include <gtest/gtest.h>

#include "script/functions/operators/OperatorsTestSupport.h"
#include "script/read/datafiles/DataFolderFixture.h"
#include "script/values/TokenRead.h"

namespace {

using FileRefsTest = WithDataFolder<OperatorsTest>;

TEST_F(FileRefsTest, FileReferencesGiveTheWordsOfTheFile) {
  Write("data/w.txt", "alpha, \"two words\" {three word run} # c\r");
  EXPECT_EQ(Joined("@FileRef({:data:w.txt})"), "alpha two words three word run");
  EXPECT_EQ(Joined("ListSize(FileRef({:data:w.txt}))"), "3");
  EXPECT_EQ(messages.count(), 0u) << (messages.count() ? messages.last().text : "");
  // Read as text, a reference is refused.
  messages.clear();
  EXPECT_EQ(Joined("FileRef({:data:w.txt})"), "");
  EXPECT_EQ(messages.count(), 1u);
}

// The one-operand "f^" record has no end element behind its operand: the
// operator reads that one operand and gives what "FileRef" gives.
TEST_F(FileRefsTest, TheFileOperatorReadsItsOneOperandLikeTheFunction) {
  Write("data/w.txt", "alpha, \"two words\" {three word run}\r");
  EXPECT_EQ(Joined("@f^{:data:w.txt}"), "alpha two words three word run");
  EXPECT_EQ(Joined("ListSize(f^{:data:w.txt})"), "3");
  EXPECT_EQ(Joined("@f^{:data:w.txt}"), Joined("@FileRef({:data:w.txt})"));
  EXPECT_EQ(messages.count(), 0u) << (messages.count() ? messages.last().text : "");
}

struct FileReloadTest : FileRefsTest {
  void SetUp() override {
    FileRefsTest::SetUp();
    TurboMode(0);
  }
  void TearDown() override {
    TurboMode(0);
    FileRefsTest::TearDown();
  }
};

// A file named in a script is read again when its modification date moves
// on, on the next evaluation, unless turbo mode holds the cache.
TEST_F(FileReloadTest, AnEditedFileIsReadAgainOnTheNextEvaluationUnlessTurboIsOn) {
  const char* script = "@FileRef({:data:w.txt})";
  Write("data/w.txt", "a b");
  EXPECT_EQ(Joined(script), "a b");

  Write("data/w.txt", "c d e");
  Touch("data/w.txt");
  TurboMode(1);
  EXPECT_EQ(Joined(script), "a b") << "turbo mode keeps the cached words";
  TurboMode(0);
  EXPECT_EQ(Joined(script), "c d e");
  EXPECT_EQ(Joined(script), "c d e") << "the reloaded words are cached in turn";
  EXPECT_EQ(messages.count(), 0u) << (messages.count() ? messages.last().text : "");
}

}  // namespace
