// A short experiment run as a subject sees and answers it: the screen
// cleared white, the stimuli on it, a rest text between trials, real key
// presses for answers, and response times in the data file that match the
// times of the presses from the onsets seen on the screen.
#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "DesktopTest.h"

namespace desktop {
namespace {


// Four trials of a fixation cross then a word that waits for "a" or "l";
// a rest before the third trial.
std::string RunScript() {
  return "#Mentova Script 1.0\n"
         "Experiments:: Exp\n"
         "Exp::\n"
         " Format: Factor\n"
         " Timer: Macintosh\n"
         " InputDevices: Key\n"
         " DataFile: \"data.txt\"\n"
         " NumRests: 2\n"
         " RestPeriod: 300\n"
         " Blocks: B\n"
         "B::\n"
         " FixedCycles: 4\n"
         " Events: Fix Word\n"
         "Fix::\n"
         " EventType: Text\n"
         " Stimulus: \"+\"\n"
         " Duration: 500\n"
         "Word::\n"
         " EventType: Text\n"
         " Onset: end of Fix\n"
         " Stimulus: hello\n"
         " Duration: Key[a l] TIME[5000]\n"
         " EventActions: ^K => ^L\n"
         "K:: Key[a l]\n"
         "L:: RT\n"
         "RT:: Hit Word\n";
}

constexpr int kTrials = 4;
constexpr int kRestBefore = 2;  // the trial (from 0) the rest comes before
constexpr double kToleranceMs = 2.0;

// The response times of the data file's rows, by trial.
std::vector<double> DataRts(const std::string& data) {
  std::vector<double> rts;
  std::string text = data;
  for (char& c : text)
    if (c == '\r') c = '\n';
  std::istringstream lines(text);
  std::string line;
  bool rows = false;
  while (std::getline(lines, line)) {
    if (line.rfind("Trial\tCondition\tTime\tKey", 0) == 0) {
      rows = true;
      continue;
    }
    if (!rows || line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
    std::istringstream fields(line);
    std::string trial, condition, time;
    std::getline(fields, trial, '\t');
    std::getline(fields, condition, '\t');
    std::getline(fields, time, '\t');
    rts.push_back(std::atof(time.c_str()));
  }
  return rts;
}

// A moment the test saw on the X server, as the span it lies in: a look
// at the server's pixels (or a key sent to it) is taken by the server at
// some time between its start and its end, which under load lie far apart.
struct SeenSpan {
  int64_t from = 0;
  int64_t to = 0;
  double Ms() const { return (from + to) / 2000.0; }
  double HalfMs() const { return (to - from) / 2000.0; }
};

// One answered word: when it was seen to appear and when its key went
// down. `timed` is false when the first look already showed the word, so
// nothing tells when it came.
struct Answer {
  SeenSpan onset;
  SeenSpan press;
  bool timed = false;
  double Rt() const { return press.Ms() - onset.Ms(); }
  // How far the true time from onset to press may lie from Rt().
  double UncertaintyMs() const { return onset.HalfMs() + press.HalfMs(); }
};

class DesktopRun : public DesktopTest {
 protected:
  // Runs the script with Ctrl-R, checking what the subject sees, and
  // answers each word; the answers as seen and the data file's response
  // times.
  void RunAndAnswer(std::vector<Answer>* answers, std::vector<double>* rts);
  // Looks at the server without pause until `shows` holds: the word's
  // onset lies after the start of the last look without it and before
  // the end of the first with it.
  bool WatchOnset(const std::function<bool()>& shows, Answer* answer, std::chrono::seconds timeout);
  // Presses `keysym` and lets it go as a finger does; the span in which
  // the server took the press.
  SeenSpan Press(const std::string& keysym);
};

bool DesktopRun::WatchOnset(const std::function<bool()>& shows, Answer* answer, std::chrono::seconds timeout) {
  const int64_t end = MonotonicMicros() + std::chrono::microseconds(timeout).count();
  int64_t lastWithout = 0;
  for (;;) {
    const int64_t start = MonotonicMicros();
    const bool shown = shows();
    const int64_t done = MonotonicMicros();
    if (shown) {
      answer->onset = {lastWithout ? lastWithout : start, done};
      answer->timed = lastWithout != 0;
      return true;
    }
    lastWithout = start;
    if (done > end) return false;
  }
}

SeenSpan DesktopRun::Press(const std::string& keysym) {
  SeenSpan span;
  span.from = MonotonicMicros();
  x_.Key(keysym, true);
  span.to = MonotonicMicros();
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  x_.Key(keysym, false);
  return span;
}

void DesktopRun::RunAndAnswer(std::vector<Answer>* answersOut, std::vector<double>* rtsOut) {
  WriteMacText(home_ + "/exp.txt", RunScript());
  ASSERT_TRUE(StartProgram({home_ + "/exp.txt"}));
  ASSERT_TRUE(WaitForWindow());
  ASSERT_TRUE(WaitUntil([&] { return MenuTitles().size() >= 7; }, std::chrono::seconds(30)));
  WaitForStill({0, 0, x_.Width(), x_.Height()}, std::chrono::milliseconds(500), std::chrono::seconds(10));
  Shot("loaded");

  const int w = x_.Width(), h = x_.Height();
  const ScreenRect whole{0, 0, w, h};
  const ScreenRect centre{w / 2 - 100, h / 2 - 40, 200, 80};
  // The rest document's first line, and the line its invitation to go
  // on takes below it once the rest period is over.
  const ScreenRect restLine{30, 26, 600, 16};
  const ScreenRect inviteLine{30, 52, 600, 20};
  // The cross draws a few dozen black pixels; the word a few hundred.
  const auto ink = [&](const ScreenRect& r) { return x_.Grab(r).Count(0); };
  const auto word = [&] { return ink(centre) > 120; };
  const auto cross = [&] { const size_t n = ink(centre); return n > 5 && n <= 120; };
  const auto cleared = [](const Image& all) {
    return all.Count(0xFFFFFF) + all.Count(0) == all.pixels.size() && all.Count(0) < 2000;
  };

  x_.MoveTo(w - 5, h - 5);
  const int64_t runAt = x_.Tap("r", true);
  ASSERT_TRUE(WaitUntil(cross, std::chrono::seconds(20))) << "no fixation cross; the program's output:\n" << Output();
  std::printf("The first cross was shown %lld ms after Ctrl-R.\n",
              static_cast<long long>((MonotonicMicros() - runAt) / 1000));
  // Only grabbed here: the word follows in half a second, and the watch
  // for it must start before it shows.
  Image screen = x_.Grab(whole);
  std::string screenName = "cross";

  std::vector<Answer> answers;
  for (int trial = 0; trial < kTrials; ++trial) {
    if (trial == kRestBefore) {
      ASSERT_TRUE(WaitUntil([&] { return InkOnWhiteScreen(x_.GrabAll(), restLine, 100); }, std::chrono::seconds(10)))
          << "no rest text before trial " << trial + 1;
      Shot("rest");
      // The rest lasts its period, then invites a key.
      ASSERT_TRUE(WaitUntil([&] { return InkOnWhiteScreen(x_.GrabAll(), inviteLine, 50); }, std::chrono::seconds(10)))
          << "the rest never invites a key";
      Shot("rest-ends");
      x_.Tap("space");
      ASSERT_TRUE(WaitUntil(cross, std::chrono::seconds(10))) << "a key does not end the rest";
      screen = x_.Grab(whole);
      screenName = "after-rest";
    }
    Answer answer;
    ASSERT_TRUE(WatchOnset(word, &answer, std::chrono::seconds(10))) << "trial " << trial + 1 << " never shows its word";
    const int64_t pressAt = static_cast<int64_t>(answer.onset.Ms() * 1000) + (300 + 70 * trial) * 1000;
    // The checks of the screen before the word wait until it is up.
    EXPECT_TRUE(cleared(screen)) << "the screen is not cleared white around its stimulus (" << screenName << ")";
    if (!screen.pixels.empty()) Shot(screenName, screen);
    screen = Image{};
    if (trial == 0) Shot("word");
    const int64_t wait = pressAt - MonotonicMicros();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::microseconds(wait));
    answer.press = Press(trial % 2 ? "l" : "a");
    answers.push_back(answer);
    if (trial + 1 < kTrials && trial + 1 != kRestBefore) {
      ASSERT_TRUE(WaitUntil(cross, std::chrono::seconds(10))) << "the key did not end trial " << trial + 1;
    }
  }

  // The desktop comes back at the end.
  ASSERT_TRUE(WaitUntil([&] { return IsMenuBar(x_.Grab({0, 0, w, kMenuBarHeight})) && MenuTitles().size() >= 7; },
                        std::chrono::seconds(20)))
      << "the desktop did not come back after the run";
  Shot("after");

  *answersOut = answers;
  *rtsOut = DataRts(ReadFile(home_ + "/data.txt"));
  // The run's closing lines reach the LOG as the desktop comes back, not
  // necessarily before it shows.
  std::string log;
  WaitUntil([&] { log = ReadFile(home_ + "/Mentova.log"); return log.find("TrialsRun: 4") != std::string::npos; },
            std::chrono::seconds(10));
  EXPECT_NE(log.find("TrialsRun: 4"), std::string::npos) << log;
}

TEST_F(DesktopRun, StimuliOnAClearedScreenRestTextAndKeysAnswer) {
  std::vector<Answer> answers;
  std::vector<double> rts;
  ASSERT_NO_FATAL_FAILURE(RunAndAnswer(&answers, &rts));
  // A row for every word answered, its time about that of the press.
  ASSERT_EQ(rts.size(), answers.size()) << ReadFile(home_ + "/data.txt");
  std::vector<double> errors;
  for (size_t i = 0; i < rts.size(); ++i) {
    const double pressed = answers[i].Rt();
    std::printf("Trial %zu: %.1f ms from the onset seen to the press, %.0f ms in the data.\n", i + 1, pressed, rts[i]);
    // A response time of this word and this press, not of another event.
    EXPECT_GT(rts[i], pressed - 40) << "trial " << i + 1;
    EXPECT_LT(rts[i], pressed + 1000) << "trial " << i + 1;
    errors.push_back(std::fabs(rts[i] - pressed));
  }
  // Under load one trial's frame or key can wait behind other tasks (the X
  // server's too); most trials still give the press's time.
  ASSERT_FALSE(errors.empty());
  std::sort(errors.begin(), errors.end());
  EXPECT_LT(errors[errors.size() / 2], 40.0) << "the data's times are not the presses'";
}

// The response times within 2 ms of the presses measured from the onsets
// the X server showed, give or take how exactly the test saw them: under
// load the server answers the test's looks late, and the span an onset is
// known in grows to several milliseconds.
TEST_F(DesktopRun, ResponseTimesWithin2msOfThePresses) {
  std::vector<Answer> answers;
  std::vector<double> rts;
  ASSERT_NO_FATAL_FAILURE(RunAndAnswer(&answers, &rts));
  ASSERT_EQ(rts.size(), answers.size()) << ReadFile(home_ + "/data.txt");
  for (size_t i = 0; i < rts.size(); ++i)
    std::printf("Trial %zu: %+.1f ms (onset seen within +-%.1f ms, press within +-%.1f ms)\n", i + 1,
                rts[i] - answers[i].Rt(), answers[i].onset.HalfMs(), answers[i].press.HalfMs());
  for (size_t i = 0; i < rts.size(); ++i) {
    const Answer& a = answers[i];
    EXPECT_TRUE(a.timed) << "trial " << i + 1 << ": the word was up at the first look, so its onset is unknown";
    EXPECT_LE(std::fabs(rts[i] - a.Rt()), kToleranceMs + a.UncertaintyMs())
        << "trial " << i + 1 << ": " << a.Rt() << " ms from the onset seen to the press, " << rts[i]
        << " ms in the data";
  }
}

}  // namespace
}  // namespace desktop
