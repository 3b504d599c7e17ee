// The first read of a list's current item in a program that has read
// nothing before: it must see the same item as every later read. State
// that an earlier read leaves behind hides such a fault, so the script is
// read in a new process started from this program's own file.
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "script/read/files/ScriptFileFixture.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"

namespace {

// Runs test `name` of this program (disabled tests included) in a process
// of its own; answers its exit status and everything it printed.
int RunAlone(const std::string& name, std::string* output) {
  int out[2];
  if (pipe(out) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    std::string filter = "--gtest_filter=" + name;
    char also[] = "--gtest_also_run_disabled_tests";
    char self[] = "/proc/self/exe";
    char* argv[] = {self, filter.data(), also, nullptr};
    execv(self, argv);
    _exit(127);
  }
  close(out[1]);
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) output->append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

std::vector<std::string> AllValues(EntryRef* ref) {
  SInt16 n = -1;
  TokenValue* values = GetToksWithVersions(ref, &n, nullptr);
  std::vector<std::string> out;
  for (SInt16 i = 0; i < n; i++) out.push_back(values[i].result.string ? values[i].result.string : "<null>");
  FreeToks(values, n);
  return out;
}

using FreshScript = ScriptFileTest;

// Only ever run by the test below, as the first thing its process does.
TEST_F(FreshScript, DISABLED_FirstReadOfTheCurrentItem) {
  Write("lists.txt", Script({"W:: 4 5 6", "P:: 1 2 3", "T::", "\tCur: GetCurrent(P)"}));
  ASSERT_NE(Open("lists.txt"), nullptr);
  char path[] = "T>>Cur";
  EntryRef* cur = LocateEntry(path);
  ASSERT_NE(cur, nullptr);
  // Nothing was selected from P yet: its current item is its last.
  EXPECT_EQ(AllValues(cur), std::vector<std::string>{"3"}) << "first read";
  EXPECT_EQ(AllValues(cur), std::vector<std::string>{"3"}) << "second read";
  char* one = GetATokWithInfoAndVersions(cur, 0, nullptr, nullptr);
  EXPECT_STREQ(one ? one : "<none>", "3");
  EXPECT_TRUE(seen().empty()) << seen().front().text;
}

// A list first touched before any script opened saves the reader's flags
// for the first time in the program: the flags in force are kept.
TEST(FreshFlags, DISABLED_TheFirstSaveKeepsTheFlagsInForce) {
  ASSERT_EQ(flagRecList, nullptr) << "not the first save of the process";
  *ssf = SaveStateFlags{kSpecReference, 1, 1, 0};
  SaveFlag();
  EXPECT_EQ(ssf->getAllFlag, 0) << "the saved flags are cleared for the nested read";
  RestFlag();
  EXPECT_EQ(ssf->specFlag, kSpecReference);
  EXPECT_EQ(ssf->getNumber, 1);
  EXPECT_EQ(ssf->getAllFlag, 1);
}

TEST(FirstListRead, GivesTheLastItemInAProcessOfItsOwn) {
  for (const char* test :
       {"FreshScript.DISABLED_FirstReadOfTheCurrentItem", "FreshFlags.DISABLED_TheFirstSaveKeepsTheFlagsInForce"}) {
    std::string output;
    EXPECT_EQ(RunAlone(test, &output), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
  }
}

}  // namespace
