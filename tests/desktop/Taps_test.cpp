// Key taps shorter than the program's looks at the keyboard: a key pressed
// and let go at once (no time held) still answers a word.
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

// Two trials of a word waiting for "a".
constexpr const char* kTapScript =
    "#Mentova Script 1.0\n"
    "Experiments:: Exp\n"
    "Exp::\n"
    " Format: Factor\n"
    " Timer: Macintosh\n"
    " InputDevices: Key\n"
    " DataFile: \"data.txt\"\n"
    " Blocks: B\n"
    "B::\n"
    " FixedCycles: 2\n"
    " Events: Word\n"
    "Word::\n"
    " EventType: Text\n"
    " Stimulus: hello\n"
    " Duration: Key[a] TIME[8000]\n"
    " EventActions: ^K => ^L\n"
    "K:: Key[a]\n"
    "L:: RT\n"
    "RT:: Hit Word\n";

TEST_F(DesktopTaps, ATapOfNoTimeAnswersTheWord) {
  WriteMacText(home_ + "/exp.txt", kTapScript);
  ASSERT_TRUE(StartProgram({home_ + "/exp.txt"}));
  ASSERT_TRUE(WaitForWindow());
  ASSERT_TRUE(WaitUntil([&] { return MenuTitles().size() >= 7; }, std::chrono::seconds(30)));
  WaitForStill({0, 0, x_.Width(), x_.Height()}, std::chrono::milliseconds(500), std::chrono::seconds(10));
  const int w = x_.Width(), h = x_.Height();
  const ScreenRect centre{w / 2 - 100, h / 2 - 40, 200, 80};
  // The experiment's screen, white but for the word in its middle.
  const auto word = [&] {
    const Image all = x_.GrabAll();
    return all.Count(0xFFFFFF) * 100 > all.pixels.size() * 97 && x_.Grab(centre).Count(0) > 120;
  };

  const std::string data = home_ + "/data.txt";
  x_.MoveTo(w - 5, h - 5);
  x_.Tap("r", true);
  for (int trial = 1; trial <= 2; ++trial) {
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
  // Each time is the tap's, well before the word's 8 s limit.
  for (double rt : RowTimes(ReadFile(data))) EXPECT_LT(rt, 5000) << ReadFile(data);
}

}  // namespace
}  // namespace desktop
