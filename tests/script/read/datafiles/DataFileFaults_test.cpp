// Data files under faults: memory refused at every step of a load, and
// texts of random bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundations/files/FileChoosers.h"
#include "foundations/files/FileRec.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "platform/files/FileChooser.h"
#include "platform/files/Files.h"
#include "platform/memory/Memory.h"
#include "script/read/DataFiles.h"
#include "script/read/datafiles/DataFolderFixture.h"
#include "script/values/evaluator/EvaluatorTestSupport.h"
#include "shell/startup/DefaultPaths.h"

namespace {

struct DataFileFaultsTest : WithDataFolder<EvaluatorTest> {
  ScriptedFileChooser chooser;
  std::unique_ptr<ScopedFileChooser> scope;

  void SetUp() override {
    WithDataFolder::SetUp();
    scope = std::make_unique<ScopedFileChooser>(&chooser);
  }
  void TearDown() override {
    memory_test::FailNthAllocation(0);
    MemFailCancelEnable = 0;
    DoCancelProc = nullptr;
    scope.reset();
    WithDataFolder::TearDown();
  }

  struct Run {
    std::string name;
    EntryRef* result;
  };
  static SInt32 FindInShelter(Ptr data) {
    auto* run = reinterpret_cast<Run*>(data);
    run->result = FindFileEntryRef(run->name.data(), nullptr);
    return 1;
  }
};

// Every allocation of a load refused in turn, cancelling as the memory
// layer does: the load either completes with every word or leaves nothing
// behind (the leak check at exit and the open-file count show the rest).
TEST_F(DataFileFaultsTest, RefusedMemoryAtAnyStepLeavesNothingBehind) {
  // Small enough that the zone need not grow: refusals inside a growing
  // zone are the zone's to handle.
  std::string words;
  const int count = 50;
  for (int i = 0; i < count; i++) words += "w" + std::to_string(i) + " ";
  Write("words.txt", words);
  int completed = 0;
  int refused = 0;
  // Run 0 refuses nothing: it warms what the runtime keeps between loads
  // (kept lists, pools), so that run n refuses the n-th request of a load
  // as the user's second and later loads make them.
  for (int n = 0; n <= 40; n++) {
    // Script-text files are left out: a refusal inside the token compiler
    // is the compiler's to handle.
    for (const char* file : {"words.txt"}) {
      Run run{file, reinterpret_cast<EntryRef*>(intptr_t{1})};
      chooser.QueueCancel();
      MemFailCancelEnable = 1;
      DoCancelProc = DoCancelStack;
      memory_test::FailNthAllocation(n);
      SInt32 done = ShelterProc(FindInShelter, reinterpret_cast<Ptr>(&run));
      memory_test::FailNthAllocation(0);
      DoCancelProc = nullptr;
      MemFailCancelEnable = 0;
      if (done && run.result) {
        completed++;
        SInt16 size = -1;
        TokenValue* values = GetToksWithVersions(run.result, &size, nullptr);
        FreeToks(values, size);
        EXPECT_EQ(size, count) << n;
      } else {
        refused++;
      }
      // Not cached after a refusal: the next lookup reads it again.
      EmptyFileRefs();
      while (chooser.Pending()) {
        FileRec rec{};
        FindFile("drain", &rec);
      }
    }
  }
  EXPECT_GT(completed, 0);
  EXPECT_GT(refused, 0);
  // The files were all closed again: each can still be loaded.
  std::string name = "words.txt";
  EXPECT_NE(FindFileEntryRef(name.data(), nullptr), nullptr);
}

// Texts of random bytes weighted towards the characters that matter: every
// load succeeds, and every word is a piece of the text.
TEST_F(DataFileFaultsTest, RandomTextsGiveWordsFromTheText) {
  std::mt19937 rng(1904);
  const std::string alphabet = "ab \t,\r\n\"{}#";
  for (int round = 0; round < 200; round++) {
    std::string text;
    const int length = static_cast<int>(rng() % 60);
    for (int i = 0; i < length; i++)
      text += rng() % 8 ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng() % 256);
    std::string name = "r" + std::to_string(round) + ".txt";
    Write(name, text);
    EntryRef* ref = FindFileEntryRef(name.data(), nullptr);
    ASSERT_NE(ref, nullptr) << round;
    if (ref->b.type != FILE_LIST_REFERENCE) continue;  // a text that began "#nonliteral"
    std::string cut = text.substr(0, text.find('\0'));
    for (const std::string& word : ValuesOf(ref)) {
      EXPECT_NE(cut.find(word), std::string::npos) << round;
      EXPECT_EQ(word.find('\0'), std::string::npos);
    }
  }
}

}  // namespace
