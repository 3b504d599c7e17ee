// A run whose process is killed with kill -9 half way: the next start of
// the program notes in the LOG that the run ended without its end, with
// the rows its data file kept.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "EndToEndFixture.h"
#include "runtime/trials/TrialAccess.h"

namespace {

// Three trials of a word that waits up to 2 s for "a"; a key ends it and
// records its time.
std::string KilledRunScript() {
  const char* lines[] = {
      "Experiments:: Exp",
      "Exp::",
      " Format: Factor",
      " Timer: Macintosh",
      " InputDevices: Key",
      " DataFile: \"data.txt\"",
      " Blocks: B",
      "B::",
      " FixedCycles: 3",
      " Events: Word",
      "Word::",
      " EventType: Text",
      " Stimulus: hello",
      " Duration: Key[a] TIME[2000]",
      " EventActions: ^K => ^L",
      "K:: Key[a]",
      "L:: RT",
      "RT:: Hit Word",
  };
  std::string text = std::string("#Mentova Script ") + GlobalString(sc_Version) + "\r";
  for (const char* line : lines) text += std::string(line) + "\r";
  return text;
}

// Kills its process when it goes, so a failing test never leaves it waiting.
struct Child {
  pid_t pid = -1;
  ~Child() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

int reportFd = -1;

TEST_F(EndToEnd, AStartAfterARunKilledHalfWayNotesItInTheLogWithTheRowsKept) {
  WriteFile(appDir + "/exp.txt", KilledRunScript());
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  Child child;
  child.pid = fork();
  ASSERT_GE(child.pid, 0);
  if (child.pid == 0) {
    close(report[0]);
    reportFd = report[1];
    PostLaunchEvent({appDir + "/exp.txt"});
    for (int i = 0; i < 10 && startingUp; ++i) RealMainEvent(1, 0, 1);
    if (loadedState != script_loaded) _exit(2);
    // Trials 1 and 2 get their key 300 ms in; trial 3 waits to be killed.
    trialTurnHook = [] {
      clock_test::AdvanceMicroseconds(100);
      TrialType* trial = trial_access::CurrentTrial();
      if (!trial || trial->TrialNumber < 3) return;
      const char ready = 1;
      if (write(reportFd, &ready, 1) != 1) _exit(4);
      for (;;) pause();
    };
    InputDriver input;
    const UInt64 origin = MicrosecondsNow();
    input.KeyDownAtMicros(kKeyA, origin + 300'000);
    input.KeyUpAtMicros(kKeyA, origin + 350'000);
    input.KeyDownAtMicros(kKeyA, origin + 700'000);
    input.KeyUpAtMicros(kKeyA, origin + 750'000);
    input.PressKey(kKeyR, cmdKey);
    for (int i = 0; i < 20; ++i) RealMainEvent(1, 0, 1);
    _exit(3);
  }
  close(report[1]);
  pollfd p{report[0], POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 120000), 1) << "the child never reached trial 3";
  char ready = 0;
  ASSERT_EQ(read(report[0], &ready, 1), 1) << "the child ended before trial 3";
  close(report[0]);
  kill(child.pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
  child.pid = -1;
  ASSERT_TRUE(WIFSIGNALED(status));

  PostLaunchEvent({appDir + "/exp.txt"});
  for (int i = 0; i < 10 && startingUp; ++i) RealMainEvent(1, 0, 1);
  ASSERT_EQ(loadedState, script_loaded);
  const std::vector<std::string> log = Lines(ConstantString(ZYM_SHELL_MESSAGES, __sgm_deflog, "Mentova.log"));
  const std::string note =
      "\tRunNotEnded: the run above ended without its end (killed or crashed); rows kept in its data file "
      "\"data.txt\": 2";
  const auto run = std::find(log.begin(), log.end(), "\tExperimentRun: \"Exp\"");
  const auto noted = std::find(log.begin(), log.end(), note);
  ASSERT_NE(noted, log.end()) << ReadFile(appDir + "/Mentova.log");
  EXPECT_LT(run, noted);
  const auto start = std::find_if(noted, log.end(), [](const std::string& l) { return l.rfind("Application:: ", 0) == 0; });
  EXPECT_NE(start, log.end()) << "the note comes before the new start's block";
  EXPECT_EQ(std::count(log.begin(), log.end(), note), 1);
}

}  // namespace
