// The data-file row: "FileRef" and "f^" deliver the entry read from the
// file, whose words are then its values; an edited file is read again.
#include <gtest/gtest.h>

#include "foundations/messages/ErrorRecovery.h"
#include "script/functions/operators/OperatorsTestSupport.h"
#include "script/read/datafiles/DataFolderFixture.h"
#include "script/values/TokenRead.h"
#include "platform/files/FileChooser.h"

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

// An empty name names no file: each read reports it (and the file prompt
// behind the report is cancelled here). However often and in whatever way
// it is read, at the top or inside a shelter, nothing stays in the pools.
TEST_F(FileRefsTest, AFileReferenceWithAnEmptyNameKeepsNothingPerEvaluation) {
  ScriptedFileChooser cancels;  // nothing queued: the file prompt is cancelled
  ScopedFileChooser asked(&cancels);
  Entry("W", "(f^)");
  for (bool sheltered : {false, true}) {
    for (const char* text : {"(f^)", "@(f^)", "ListSize((f^))", "Sum(1 (f^))", "W.*"}) {
      SCOPED_TRACE(text);
      EntryRef* e = Entry("E", text);
      messages.clear();
      for (int round = 0; round < 3; round++) {
        auto read = [&](auto&& how) {
          if (!sheltered) return how();
          InitShelter();
          try {
            how();
            KillShelter(SHELTER_COMPLETED);
          } catch (const ShelterEscape&) {
            KillShelter(SHELTER_CANCELED);
          }
        };
        for (SInt16 getRefs : {0, 8, 16}) {
          SInt16 n = 0;
          VersionMarker* vm = nullptr;
          TokenValue* values = nullptr;
          read([&] { values = GetToksOrRefsWithVersions(e, &n, &vm, getRefs); });
          FreeToks(values, n);
          FreeVersionMarkers(vm);
        }
        TokInfo info{};
        VersionMarker* vm = nullptr;
        read([&] { GetATokWithInfoAndVersions(e, 0, &info, &vm); });
        FreeTokInfo(&info);
        FreeVersionMarkers(vm);
        vm = nullptr;
        read([&] { CountTokensWithVersions(e, &vm); });
        FreeVersionMarkers(vm);
        EXPECT_EQ(markAllocCount, 0) << round;
        EXPECT_EQ(infoAllocCount, 0) << round;
        EXPECT_EQ(tvAlloc, 0) << round;
        EXPECT_EQ(addrAllocCount, 0) << round;
        EXPECT_EQ(gf.collectVersionMarkers, 0) << round;
      }
      EXPECT_GT(messages.count(), 0u);
    }
  }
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
