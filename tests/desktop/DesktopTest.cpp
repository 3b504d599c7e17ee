// The desktop suite's fixture: server, program and session, and the
// helpers that find what a person looks for on the screen.
#include "DesktopTest.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Shots.h"

namespace desktop {

namespace {

// Drives a program on a private X server and judges it by comparing, counting and scanning screen
// pixels, then sends the pointer to places worked out from them. SetUp must come first, because
// StartProgram needs the folder and display it makes, and WaitForWindow measures from the time
// StartProgram stored. Waiting rests on one pattern: grab the screen, act, then wait for a
// difference from that grab. StartProgram, WaitForWindow and ChooseMenu add a failure and return
// false, so the calling test must check the result to stop.
bool White(uint32_t p) { return p == 0xFFFFFF; }

}  // namespace

void DesktopTest::SetUp() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/mentova-desktop-XXXXXX";
  // mkdtemp replaces the six X's in place, so the folder's name is known only after this call. If
  // it fails, folder_ stays empty, which TearDown checks for.
  ASSERT_NE(::mkdtemp(base.data()), nullptr);
  folder_ = base;
  home_ = folder_ + "/home";
  // A parent comes before its subfolders because mkdir makes one level only. Mode 0700 suits /run,
  // which becomes XDG_RUNTIME_DIR and has to be private to the user.
  for (const char* sub : {"/home", "/home/Desktop", "/home/Documents", "/config", "/tmp", "/run", "/server"})
    ::mkdir((folder_ + sub).c_str(), 0700);
  std::string error;
  const bool up = twoHeads_ ? server_.StartTwoHeads(folder_ + "/server", &error)
                            : server_.StartXvfb(folder_ + "/server", &error);
  if (!up) {
    // Failing to start two heads skips the test, while failing to start Xvfb fails it.
    if (twoHeads_) {
      skipReason_ = error;
      GTEST_SKIP() << "no X server with two heads can start here: " << error;
    }
    FAIL() << error;
  }
  ASSERT_TRUE(x_.Open(server_.Display(), &error)) << error;
}

// googletest calls this even after SetUp failed or skipped, so it may meet a program or server
// that never started. The program and the session go before the server they are connected to, and
// the folder goes last, once nobody writes to it.
void DesktopTest::TearDown() {
  program_.Stop();
  x_.Close();
  server_.Stop();
  if (!folder_.empty() && !HasFailure()) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  } else if (!folder_.empty()) {
    std::printf("The test's folder is kept: %s\n", folder_.c_str());
  }
}

// A variable set to nothing counts as unset.
std::string DesktopTest::ProgramPath() {
  const char* p = std::getenv("MENTOVA_DESKTOP_PROGRAM");
  return p && *p ? std::string(p) : std::string(MENTOVA_BUILD_DIR) + "/app/mentova";
}

bool DesktopTest::StartProgram(const std::vector<std::string>& args) {
  std::vector<std::string> argv{ProgramPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  const std::vector<std::string> env = ProgramEnvironment(folder_, server_.Display());
  std::string error;
  // Taken before the launch, so that the time WaitForWindow gives includes creating the process.
  startedAt_ = MonotonicMicros();
  if (!program_.Start(argv, env, home_, folder_ + "/program.log", &error)) {
    ADD_FAILURE() << error;
    return false;
  }
  return true;
}

bool DesktopTest::WaitForWindow(int64_t* micros) {
  // The wait also ends when the program exits, so a crash at start-up does not cost the full 30
  // seconds. The second Running() then tells a mapped window from a dead program.
  const bool mapped = WaitUntil([&] { return x_.FindMapped("Mentova") != 0 || !program_.Running(); },
                                std::chrono::seconds(30)) &&
                      program_.Running();
  // Set on failure too, when it holds the time spent waiting.
  if (micros) *micros = MonotonicMicros() - startedAt_;
  if (!mapped) ADD_FAILURE() << "the program's window never mapped; its output:\n" << Output();
  return mapped;
}

void DesktopTest::Shot(const std::string& name) { Shot(name, x_.GrabAll()); }

void DesktopTest::Shot(const std::string& name, const Image& image) {
  char number[8];
  // Counting from 1 with two digits keeps the files in order: a first shot named "options" becomes
  // 01-options.png.
  std::snprintf(number, sizeof number, "%02d-", ++shots_);
  const std::string folder = ShotFolder();
  // A test's shots start afresh at each run.
  if (shots_ == 1) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
  }
  const std::string path = folder + "/" + number + name + ".png";
  EXPECT_TRUE(WritePng(image, path)) << path;
}

std::vector<TitleSpan> DesktopTest::MenuTitles() const {
  // Rows 2 to 16 hold the titles' text and leave out the bar's black bottom line. The grab starts
  // at column 0, so its columns are screen columns.
  const Image bar = x_.Grab({0, 2, x_.Width(), 15});
  std::vector<TitleSpan> titles;
  // The large first gap makes the first inked column open a title, so titles.back() is never
  // called on an empty list. With ink at columns 10, 11, 13 and 27, the gaps are 1 and 13, which
  // gives the titles 10-13 and 27-27.
  int gap = 1000;
  for (int x = 0; x < bar.width; ++x) {
    bool ink = false;
    for (int y = 0; y < bar.height && !ink; ++y) ink = !White(bar.At(x, y));
    if (!ink) {
      ++gap;
      continue;
    }
    // Letters of one title stand a pixel or two apart; titles 14.
    if (gap > 6) titles.push_back({x, x});
    titles.back().right = x;
    gap = 0;
  }
  return titles;
}

// `title` counts from 0 but `item` and `subItem` count from 1; a `subItem` of 0 means no submenu.
// The button stays down from the title to the final release, and the failure paths after the press
// release it too, so that no later step starts with it held.
bool DesktopTest::ChooseMenu(size_t title, int item, int subItem) {
  const std::vector<TitleSpan> titles = MenuTitles();
  if (title >= titles.size()) {
    ADD_FAILURE() << "the menu bar shows " << titles.size() << " titles, not " << title + 1;
    return false;
  }
  const int left = titles[title].left - 7;
  const ScreenRect below{std::max(0, left), kMenuBarHeight, 300, 400};
  // Grabbed before the press, or a menu that opens at once would show no change.
  const Image before = x_.Grab(below);
  x_.ButtonDown(titles[title].Middle(), 10);
  if (!WaitForChange(before, std::chrono::seconds(5))) {
    x_.ButtonUp(titles[title].Middle(), 10);
    ADD_FAILURE() << "the menu did not open";
    return false;
  }
  // Item 11 starts at row 20 + 1 + 10 * 16 = 181, and its middle is row 189.
  const int itemTop = kMenuBarHeight + 1 + (item - 1) * kMenuItemHeight;
  const int itemY = itemTop + kMenuItemHeight / 2;
  int x = left + 30;
  x_.MoveTo(x, itemY);
  if (subItem > 0) {
    // The submenu opens against the menu's right edge, its first item
    // level with the item. The last row of the item above holds no text,
    // so the first dark pixel along it is the menu's frame.
    const Image row = x_.Grab({left + 3, itemTop - 1, 400, 1});
    int edge = 0;
    while (edge < row.width && White(row.At(edge, 0))) ++edge;
    const int right = left + 3 + edge;
    const ScreenRect sub{right, itemTop, 200, 100};
    const Image closed = x_.Grab(sub);
    if (!WaitForChange(closed, std::chrono::seconds(5))) {
      x_.ButtonUp(x, itemY);
      ADD_FAILURE() << "the submenu did not open";
      return false;
    }
    // Across into the submenu in steps, as a hand moves.
    for (int step = 1; step <= 6; ++step) {
      // With left 100 and right 250, x goes 155, 180 and so on to 280. Multiplying before dividing
      // makes the sixth step land exactly on right + 30, and the fixed row keeps the pointer level
      // with the parent item on the way.
      x_.MoveTo(left + 30 + (right + 30 - left - 30) * step / 6, itemY);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    x = right + 30;
  }
  // The submenu's first item is level with its parent, so a `subItem` of 1 gives the same row as
  // itemY.
  const int y = subItem > 0 ? itemTop + (subItem - 1) * kMenuItemHeight + kMenuItemHeight / 2 : itemY;
  // Let go once the item stands highlighted under the pointer.
  int jiggle = 0;
  const bool lit = WaitUntil(
      [&] {
        // Shifting by one pixel at each poll makes a real pointer motion, where a repeated
        // position would be none.
        x_.MoveTo(x + (++jiggle % 2), y);
        // Above the text, a highlighted item is black.
        const Image row = x_.Grab({x - 15, y - kMenuItemHeight / 2 + 1, 30, 1});
        // At least 80 percent must be black: 24 of the 30 pixels.
        return row.Count(0) * 10 >= row.pixels.size() * 8;
      },
      std::chrono::seconds(5));
  // Taken before the release, while the button still holds the menu open.
  if (!lit) Shot("menu-not-highlighted");
  x_.ButtonUp(x, y);
  if (!lit) {
    ADD_FAILURE() << "the menu item under the pointer was not highlighted";
    return false;
  }
  return true;
}

ScreenRect DesktopTest::Changed(const Image& a, const Image& b) {
  int left = a.width, top = a.height, right = -1, bottom = -1;
  // Starts below the menu bar, so a highlighted title does not stretch the box. Only the area
  // common to both grabs is compared.
  for (int y = kMenuBarHeight; y < std::min(a.height, b.height); ++y)
    for (int x = 0; x < std::min(a.width, b.width); ++x)
      if (a.At(x, y) != b.At(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  // `right` stays -1 only if no pixel differed. Otherwise both edges are included: columns 10 to
  // 12 make a width of 3.
  if (right < 0) return ScreenRect{0, 0, 0, 0};
  return ScreenRect{left, top, right - left + 1, bottom - top + 1};
}

// The box is rewritten at each round, so after a timeout it holds the last difference seen, which
// may be empty or too small.
bool DesktopTest::WaitForWindowOver(const Image& desktop, ScreenRect* box, std::chrono::milliseconds timeout,
                                    int minWidth, int minHeight) {
  const ScreenRect all{0, 0, x_.Width(), x_.Height()};
  const auto end = std::chrono::steady_clock::now() + timeout;
  // What a closing menu leaves is smaller, or goes before it is still.
  while (std::chrono::steady_clock::now() < end) {
    const Image still = WaitForStill(all, std::chrono::milliseconds(300), timeout);
    *box = Changed(desktop, still);
    if (box->width >= minWidth && box->height >= minHeight) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool DesktopTest::OpenGeneralOptions(int* left, int* top) {
  // This must be the settled screen before the menu opens, since the dialog is found as the
  // difference from it.
  const Image desktop = WaitForStill({0, 0, x_.Width(), x_.Height()}, std::chrono::milliseconds(300),
                                     std::chrono::seconds(5));
  if (!ChooseMenu(2, 20, 1)) return false;
  ScreenRect box{};
  const bool up = WaitForWindowOver(desktop, &box, std::chrono::seconds(10), kOptionsWidth, kOptionsHeight);
  // Taken before the check, so that a failure leaves a picture too.
  Shot("options");
  if (!up) {
    ADD_FAILURE() << "no options dialog is drawn; the program's output:\n" << Output();
    return false;
  }
  // A movable dialog: its content inside a one-pixel frame, a title bar
  // above and a shadow below and right.
  *left = box.left + (box.width - kOptionsWidth) / 2;
  *top = box.top + box.height - kOptionsHeight - 2;
  return true;
}

bool DesktopTest::WaitForChange(const Image& before, std::chrono::milliseconds timeout) {
  // The grab carries its own position, so the same area is read again.
  const ScreenRect area{before.left, before.top, before.width, before.height};
  return WaitUntil([&] { return !(x_.Grab(area) == before); }, timeout);
}

// Any change restarts the quiet time, so `quiet` must be shorter than `timeout` to be reached. At
// the timeout the latest grab is returned even if the area is still changing.
Image DesktopTest::WaitForStill(ScreenRect area, std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
  Image last = x_.Grab(area);
  auto since = std::chrono::steady_clock::now();
  const auto end = since + timeout;
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Image now = x_.Grab(area);
    if (!(now == last)) {
      last = std::move(now);
      since = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - since >= quiet) {
      break;
    }
  }
  return last;
}

std::vector<std::string> ProgramEnvironment(const std::string& folder, const std::string& display) {
  std::vector<std::string> env;
  // The program keeps its resources and menus for its whole life and
  // leaves them to the exit, which the leak check would take for leaks.
  std::string asan = "ASAN_OPTIONS=";
  for (const std::string& e : BaseEnvironment()) {
    // Inherited options are kept and ours goes last, where it wins: "ASAN_OPTIONS=a=1" becomes
    // "ASAN_OPTIONS=a=1:detect_leaks=0".
    if (e.rfind("ASAN_OPTIONS=", 0) == 0) asan = e + ":";
    else env.push_back(e);
  }
  env.push_back(asan + "detect_leaks=0");
  env.push_back("HOME=" + folder + "/home");
  env.push_back("XDG_CONFIG_HOME=" + folder + "/config");
  env.push_back("XDG_RUNTIME_DIR=" + folder + "/run");
  env.push_back("TMPDIR=" + folder + "/tmp");
  env.push_back("DISPLAY=" + display);
  // Forces the window onto the test's X display, and the dummy audio driver needs no sound device.
  env.push_back("SDL_VIDEODRIVER=x11");
  env.push_back("SDL_AUDIODRIVER=dummy");
  return env;
}

bool IsDesktopPattern(const Image& image) {
  const size_t n = image.pixels.size(), black = image.Count(0), white = image.Count(0xFFFFFF);
  // One pixel of another colour is enough to fail. A 100 by 40 grab needs at least 1600 black and
  // 1600 white pixels.
  return n > 0 && black + white == n && black * 10 >= n * 4 && white * 10 >= n * 4;
}

bool IsMenuBar(const Image& bar) {
  if (bar.height < kMenuBarHeight) return false;
  size_t white = 0, line = 0;
  for (int x = 0; x < bar.width; ++x) {
    for (int y = 0; y < kMenuBarHeight - 1; ++y) white += White(bar.At(x, y));
    line += bar.At(x, kMenuBarHeight - 1) == 0;
  }
  // The 80 percent leaves room for the titles' ink. For a bar 1000 wide, that is 15200 white
  // pixels of 19000 above the line, and 900 black ones along it.
  return white * 10 >= static_cast<size_t>(bar.width) * (kMenuBarHeight - 1) * 8 &&
         line * 10 >= static_cast<size_t>(bar.width) * 9;
}

bool MostlyColour(const Image& image, uint32_t rgb, double share) {
  return !image.pixels.empty() && image.Count(rgb) >= share * static_cast<double>(image.pixels.size());
}

// `line` is in screen coordinates and must lie inside `all`. The white share must exceed 97
// percent, which the half-black desktop pattern cannot reach.
bool InkOnWhiteScreen(const Image& all, const ScreenRect& line, size_t minInk) {
  size_t lineInk = 0;
  for (int y = line.top; y < line.top + line.height; ++y)
    for (int x = line.left; x < line.left + line.width; ++x) lineInk += all.At(x, y) == 0;
  return all.Count(0xFFFFFF) * 100 > all.pixels.size() * 97 && lineInk > minInk;
}

void WriteMacText(const std::string& path, const std::string& text) {
  std::string cr = text;
  for (char& c : cr)
    if (c == '\n') c = '\r';
  // Binary mode keeps the CRs as they are, and the temporary stream closes the file at the end of
  // this statement.
  std::ofstream(path, std::ios::binary) << cr;
}

// A file that cannot be opened reads as an empty string, so tests can poll for text in a file that
// does not exist yet.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace desktop
