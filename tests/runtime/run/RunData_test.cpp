// The standard data file through whole runs: every trial's row is in the
// file before the next trial starts, so a run stopped by the break or by
// an error keeps its rows and gets its statistics at the end, and a run
// whose process is killed keeps every row it wrote.
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>

#include "RunTestSupport.h"
#include "runtime/data/DataWriteFailure.h"

namespace {

using device_test::Input;
using loop_test::S;

// Each trial shows A for 100 ms; a key during A stores its response time.
// Trial 6 may use "Bad", whose response comes before its event has run,
// which stops the run with an error.
const std::vector<std::string> kResponding = {
    "Trial::\r Events: ^A\r",
    "A::\r Onset: start\r Type: Out\r Duration: 100\r Actions: ^K => ^L\r",
    "K:: Keys[a]\r",
    "L:: RT\r",
    "RT:: Hit A\r",
    "START::\r",
    "Bad::\r Events: ^A6\r",
    "A6::\r Name: A\r Onset: start\r Type: Out\r Duration: 100\r Actions: ^S => ^L\r",
    "S:: START\r",
};

class RunData : public RunOnDisk {
 protected:

  // Opens the experiment recording into Exp:data.txt through the standard
  // data file (no "DataFilters"), with the summary statistics at the end.
  void StartRecording() { Start(" DataFile: \"data.txt\"\r DataFields: SUMMARY_STATS\r", "", kResponding); }

  // Posts one key 20 ms into each trial before `stopAt`; at trial `stopAt`
  // runs `stop` once instead.
  static void RespondUntil(SInt16 stopAt, std::function<void()> stop) {
    auto seen = std::make_shared<SInt16>(0);
    S().during = [seen, stopAt, stop] {
      const auto number = static_cast<SInt16>(RunStartTrialNum + tr + 1);
      if (number == *seen || Input(1).masks.empty()) return;
      *seen = number;
      if (number == stopAt && stop) stop();
      if (number < stopAt) Input(1).pending.push_back({Input(1).masks.begin()->second, loop_test::Clock() + 20});
    };
  }

  // The trial numbers of the table's rows, each checked to be whole: as
  // many fields as the heading line.
  std::vector<int> RowTrials() const {
    std::vector<int> trials;
    const std::vector<std::string> lines = scratch.Lines("Exp/data.txt");
    auto heading = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Trial\t", 0) == 0; });
    if (heading == lines.end()) {
      ADD_FAILURE() << "no heading line";
      return trials;
    }
    const auto fields = std::count(heading->begin(), heading->end(), '\t');
    for (auto l = heading + 1; l != lines.end() && !l->empty() && (*l)[0] != '\t'; ++l) {
      EXPECT_EQ(std::count(l->begin(), l->end(), '\t'), fields) << *l << " under " << *heading;
      trials.push_back(std::atoi(l->c_str()));
    }
    return trials;
  }
  bool HasStatistics() const { return scratch.Read("Exp/data.txt").find(std::string(55, '=')) != std::string::npos; }
};

const std::vector<int> kFirstFive = {1, 2, 3, 4, 5};

TEST_F(RunData, EveryTrialOfAWholeRunHasItsRowThenTheStatistics) {
  StartRecording();
  RespondUntil(11, nullptr);
  EXPECT_EQ(Run(1, 10), 10);
  EXPECT_EQ(RowTrials(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) << "rows before the close";
  EXPECT_FALSE(HasStatistics());
  End();
  const std::string text = scratch.Read("Exp/data.txt");
  EXPECT_EQ(text.rfind("\r\r" + std::string(80, '*') + "\r", 0), 0u) << "the header block comes first";
  EXPECT_EQ(RowTrials().size(), 10u);
  EXPECT_TRUE(HasStatistics());
}

TEST_F(RunData, ARunStoppedAtTrialSixKeepsTheRowsBeforeAndGetsItsStatistics) {
  struct Case {
    const char* how;
    bool breakKeys;  // else trial 6 fails with an error
  };
  for (const Case& c : {Case{"Command-period", true}, Case{"an error", false}}) {
    trial_test::Design() = c.breakKeys ? std::vector<std::string>{"Trial"}
                                       : std::vector<std::string>{"Trial", "Trial", "Trial", "Trial", "Trial", "Bad", "Trial"};
    std::filesystem::remove(scratch.root + "/Exp/data.txt");
    StartRecording();
    RespondUntil(6, [&] {
      if (!c.breakKeys) return;
      input->HoldKey(kCommandKeyCode);
      input->HoldKey(kPeriodKeyCode);
    });
    // The break question's default and the error's only button both stop.
    EXPECT_EQ(Run(1, 10), 0) << c.how;
    input->ReleaseKey(kCommandKeyCode);
    input->ReleaseKey(kPeriodKeyCode);
    EXPECT_EQ(break_hit, 1) << c.how;
    EXPECT_EQ(RowTrials(), kFirstFive) << c.how;
    End();
    EXPECT_EQ(RowTrials(), kFirstFive) << c.how;
    EXPECT_TRUE(HasStatistics()) << c.how;
    break_hit = 0;
  }
}

TEST_F(RunData, ATrialsRowIsWrittenAfterItsTimedLoopAndBeforeTheNextTrialStarts) {
  StartRecording();
  RespondUntil(11, nullptr);
  // Rows in the file at each trial's first turn and at its last, well
  // after its response.
  std::map<int, std::pair<size_t, size_t>> rows;
  S().during = [respond = S().during, &rows, this] {
    const size_t now = RowTrials().size();
    auto [at, first] = rows.try_emplace(RunStartTrialNum + tr + 1, now, now);
    at->second.second = now;
    respond();
  };
  EXPECT_EQ(Run(1, 4), 4);
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(rows[n].first, static_cast<size_t>(n - 1)) << "trial " << n << " starts after the row before";
    EXPECT_EQ(rows[n].second, static_cast<size_t>(n - 1)) << "trial " << n << " writes nothing while it runs";
  }
  EXPECT_EQ(RowTrials(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(RunData, ATrialStoppedAfterItsResponseHasItsRowWrittenByTheClose) {
  StartRecording();
  RespondUntil(11, nullptr);
  // Command-period 60 ms into trial 3, after its response at 20 ms.
  S().during = [respond = S().during, start = SInt32{-1}, this]() mutable {
    respond();
    if (RunStartTrialNum + tr + 1 != 3) return;
    if (start < 0) start = static_cast<SInt32>(loop_test::Clock());
    if (loop_test::Clock() - start >= 60) {
      input->HoldKey(kCommandKeyCode);
      input->HoldKey(kPeriodKeyCode);
    }
  };
  EXPECT_EQ(Run(1, 10), 0);
  input->ReleaseKey(kCommandKeyCode);
  input->ReleaseKey(kPeriodKeyCode);
  EXPECT_EQ(RowTrials(), (std::vector<int>{1, 2}));
  End();
  EXPECT_EQ(RowTrials(), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(HasStatistics());
  break_hit = 0;
}

TEST_F(RunData, AWriteThatFailsDuringARunStopsItAndKeepsTheRowsBefore) {
  StartRecording();
  // The next write after trial 3 starts is its row's.
  RespondUntil(11, nullptr);
  S().during = [respond = S().during, armed = false]() mutable {
    if (!armed && RunStartTrialNum + tr + 1 == 3) {
      std_dfil_test::FailNthWrite(1);
      armed = true;
    }
    respond();
  };
  EXPECT_EQ(Run(1, 10), 0);
  std_dfil_test::FailNthWrite(0);
  ASSERT_GE(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, std::string("Error writing data file.  The disk is probably full."));
  EXPECT_EQ(RowTrials(), (std::vector<int>{1, 2}));
  // The close writes the failed row no second time.
  const size_t reported = messages.count();
  End();
  EXPECT_EQ(messages.count(), reported) << ::testing::PrintToString(Texts());
  EXPECT_EQ(RowTrials(), (std::vector<int>{1, 2}));
}

TEST_F(RunData, ARowWhoseWriteFailsAtAnyOfItsBytesIsLeftOutWholeAndUncounted) {
  // Trial 3's row, from a run that writes it.
  StartRecording();
  RespondUntil(11, nullptr);
  ASSERT_EQ(Run(1, 3), 3);
  End();
  const std::vector<std::string> lines = scratch.Lines("Exp/data.txt");
  const auto row3 = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("3\t", 0) == 0; });
  ASSERT_NE(row3, lines.end());
  const long rowBytes = static_cast<long>(row3->size()) + 1;

  std::string logPath = (std::filesystem::temp_directory_path() / "run_data_log_XXXXXX").string();
  const int logFd = mkstemp(logPath.data());
  ASSERT_GE(logFd, 0);
  close(logFd);
  for (long cut = 0; cut < rowBytes; ++cut) {
    std::filesystem::remove(scratch.root + "/Exp/data.txt");
    LogFP = std::fopen(logPath.c_str(), "w");
    ASSERT_NE(LogFP, nullptr);
    StartRecording();
    RespondUntil(11, nullptr);
    // Nothing else is written while trial 3 runs: the next write is its row.
    S().during = [respond = S().during, armed = false, cut]() mutable {
      if (!armed && RunStartTrialNum + tr + 1 == 3) {
        std_dfil_test::FailAfterBytes(cut);
        armed = true;
      }
      respond();
    };
    EXPECT_EQ(Run(1, 10), 0) << "cut after " << cut;
    std_dfil_test::FailAfterBytes(-1);
    EXPECT_EQ(DataWriteFailureError(), dskFulErr) << cut;
    ASSERT_FALSE(messages.all().empty());
    EXPECT_EQ(messages.last().text, std::string("Error writing data file.  The disk is probably full.")) << cut;
    const std::string text = scratch.Read("Exp/data.txt");
    EXPECT_EQ(RowTrials(), (std::vector<int>{1, 2})) << cut;
    EXPECT_EQ(text.back(), '\r') << cut;
    EXPECT_EQ(text.substr(text.rfind('\r', text.size() - 2) + 1, 2), "2\t") << cut << ": the file ends with row 2";
    End();
    std::fclose(LogFP);
    LogFP = nullptr;
    EXPECT_EQ(RowTrials(), (std::vector<int>{1, 2})) << cut;
    std::ifstream log(logPath, std::ios::binary);
    const std::string logText(std::istreambuf_iterator<char>(log), {});
    EXPECT_NE(logText.find("\tTrialsRun: 2\r"), std::string::npos) << cut << ": " << logText;
    messages.clear();
  }
  std::filesystem::remove(logPath);
}

TEST_F(RunData, PracticeAndCheckRunsWriteNoDataFile) {
  for (SInt16 mode : {SInt16{PRACTICE_MODE}, SInt16{CHECK_MODE}}) {
    VelmarEnv.expMode = mode;
    StartRecording();
    RespondUntil(4, nullptr);
    EXPECT_EQ(Run(1, 3), 3) << mode;
    End();
    EXPECT_FALSE(std::filesystem::exists(scratch.root + "/Exp/data.txt")) << mode;
  }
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

TEST_F(RunData, AKilledRunKeepsEveryRowItWrote) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  Child child;
  child.pid = fork();
  ASSERT_GE(child.pid, 0);
  if (child.pid == 0) {
    close(report[0]);
    StartRecording();
    if (!open) _exit(2);
    // Reports each finished trial; waits to be killed once the eighth starts.
    auto seen = std::make_shared<SInt16>(0);
    S().during = [seen, fd = report[1]] {
      const auto number = static_cast<SInt16>(RunStartTrialNum + tr + 1);
      if (number == *seen || Input(1).masks.empty()) return;
      *seen = number;
      const char finished = static_cast<char>(number - 1);
      if (write(fd, &finished, 1) != 1) _exit(4);
      while (number == 8) pause();
      Input(1).pending.push_back({Input(1).masks.begin()->second, loop_test::Clock() + 20});
    };
    Run(1, 10);
    _exit(3);
  }
  close(report[1]);
  char finished = 0;
  while (finished < 5) {
    pollfd p{report[0], POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 120000), 1) << "the child never reported";
    ASSERT_EQ(read(report[0], &finished, 1), 1) << "the child ended before trial 5";
  }
  close(report[0]);
  kill(child.pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
  child.pid = -1;
  EXPECT_TRUE(WIFSIGNALED(status));

  const std::string text = scratch.Read("Exp/data.txt");
  EXPECT_EQ(text.rfind("\r\r" + std::string(80, '*') + "\r", 0), 0u) << "the header block";
  EXPECT_EQ(text.back(), '\r') << "no row is cut";
  const std::vector<int> rows = RowTrials();
  ASSERT_GE(rows.size(), 5u);
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], static_cast<int>(i + 1));
  EXPECT_FALSE(HasStatistics());
}

}  // namespace
