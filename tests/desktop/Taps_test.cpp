// Key taps shorter than the program's looks at the keyboard: a key pressed
// and let go at once (no time held) still answers a word, and ends a rest.
#include <cctype>
#include <cstdlib>
#include <thread>
#include <vector>

#include "DesktopTest.h"

namespace desktop {
namespace {

class DesktopTaps : public DesktopTest {
 protected:
  // Presses and lets go with nothing between, faster than any poll.
  int64_t Tap0(const std::string& keysym) {
    const int64_t at = x_.Key(keysym, true);
    x_.Key(keysym, false);
    return at;
  }
};

// The response times of a data file's rows.
std::vector<double> RowTimes(std::string data) {
  for (char& c : data)
    if (c == '\r') c = '\n';
  std::vector<double> times;
  const size_t header = data.find("Trial\tCondition\tTime");
  if (header == std::string::npos) return times;
  for (size_t at = data.find('\n', header); at != std::string::npos && at + 1 < data.size();
       at = data.find('\n', at + 1)) {
    const std::string line = data.substr(at + 1, data.find('\n', at + 1) - at - 1);
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
    const size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
    if (t2 != std::string::npos) times.push_back(std::atof(line.c_str() + t2 + 1));
  }
  return times;
}

// Three trials of a word waiting for "a", with a rest before the third
// (one trial between rests: never a rest before the first two).
constexpr const char* kTapScript =
    "#Mentova Script 1.0\n"
    "Experiments:: Exp\n"
    "Exp::\n"
    " Format: Factor\n"
    " Timer: Macintosh\n"
    " InputDevices: Key\n"
    " DataFile: \"data.txt\"\n"
    " NumRests: 1\n"
    " RestPeriod: 300\n"
    " Blocks: B\n"
    "B::\n"
    " FixedCycles: 3\n"
    " Events: Word\n"
    "Word::\n"
    " EventType: Text\n"
    " Stimulus: hello\n"
    " Duration: Key[a] TIME[8000]\n"
    " EventActions: ^K => ^L\n"
    "K:: Key[a]\n"
    "L:: RT\n"
    "RT:: Hit Word\n";

constexpr int kTapTrials = 3;
constexpr int kTapRestBefore = 3;  // the trial (from 1) the rest comes before

TEST_F(DesktopTaps, ATapOfNoTimeAnswersTheWordAndEndsARest) {
  WriteMacText(home_ + "/exp.txt", kTapScript);
  ASSERT_TRUE(StartProgram({home_ + "/exp.txt"}));
  ASSERT_TRUE(WaitForWindow());
  ASSERT_TRUE(WaitUntil([&] { return MenuTitles().size() >= 7; }, std::chrono::seconds(30)));
  WaitForStill({0, 0, x_.Width(), x_.Height()}, std::chrono::milliseconds(500), std::chrono::seconds(10));
  const int w = x_.Width(), h = x_.Height();
  const ScreenRect centre{w / 2 - 100, h / 2 - 40, 200, 80};
  // The rest document's first line, and the line of its invitation to go on.
  const ScreenRect restLine{30, 26, 600, 16};
  const ScreenRect inviteLine{30, 52, 600, 20};
  const auto restShows = [&](const ScreenRect& line, size_t minInk) {
    return InkOnWhiteScreen(x_.GrabAll(), line, minInk);
  };
  // The experiment's screen, white but for the word in its middle.
  const auto word = [&] {
    const Image all = x_.GrabAll();
    return all.Count(0xFFFFFF) * 100 > all.pixels.size() * 97 && x_.Grab(centre).Count(0) > 120;
  };

  const std::string data = home_ + "/data.txt";
  x_.MoveTo(w - 5, h - 5);
  x_.Tap("r", true);
  for (int trial = 1; trial <= kTapTrials; ++trial) {
    if (trial == kTapRestBefore) {
      ASSERT_TRUE(WaitUntil([&] { return restShows(restLine, 100); }, std::chrono::seconds(10)))
          << "no rest text before trial " << trial;
      Shot("rest");
      ASSERT_TRUE(WaitUntil([&] { return restShows(inviteLine, 50); }, std::chrono::seconds(10)))
          << "the rest never invites a key";
      Tap0("a");
    }
    ASSERT_TRUE(WaitUntil(word, std::chrono::seconds(20)))
        << "no word in trial " << trial << "; the program's output:\n" << Output();
    if (trial == 1) Shot("word");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Tap0("a");
    // Its row is written before the next trial starts.
    const bool answered = WaitUntil([&] { return RowTimes(ReadFile(data)).size() >= static_cast<size_t>(trial); },
                                    std::chrono::seconds(4));
    Shot("tapped-" + std::to_string(trial));
    ASSERT_TRUE(answered) << "the tap did not answer the word of trial " << trial << ":\n" << ReadFile(data);
  }
  // Each time is the tap's 300 ms after the word was seen, well before the
  // word's 8 s limit: the tap that ended the rest answers no word.
  const std::vector<double> rts = RowTimes(ReadFile(data));
  EXPECT_EQ(rts.size(), static_cast<size_t>(kTapTrials)) << ReadFile(data);
  for (double rt : rts) {
    EXPECT_GT(rt, 250) << ReadFile(data);
    EXPECT_LT(rt, 5000) << ReadFile(data);
  }
}

}  // namespace
}  // namespace desktop
