// Quitting as a person does: Ctrl-Q with a changed, unsaved text asks
// whether to save it, drawn, and answering No quits. Typing into it
// presents what was typed, at most once a frame.
#include <sys/wait.h>

#include <future>
#include <thread>

#include "DesktopTest.h"

namespace desktop {
namespace {

class DesktopQuit : public DesktopTest {};

// File > New opens its window at the left; the question, centred on this
// screen, reaches past that window's right edge, and its buttons (No,
// Cancel, Yes) stand along its bottom, No 200 pixels left of its right edge.
constexpr int kNoFromRight = 200, kButtonsFromBottom = 31;

TEST_F(DesktopQuit, ControlQWithChangedTextAsksAndNoQuits) {
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(WaitForWindow());
  ASSERT_TRUE(WaitUntil([&] { return MenuTitles().size() == 7; }, std::chrono::seconds(30)));
  const Image desktop = WaitForStill({0, 0, x_.Width(), x_.Height()}, std::chrono::milliseconds(300),
                                     std::chrono::seconds(5));
  x_.MoveTo(300, 500);
  x_.Tap("n", true);
  ScreenRect editor{};
  ASSERT_TRUE(WaitForWindowOver(desktop, &editor, std::chrono::seconds(10), 300, 300))
      << "Ctrl-N opened no window; the program's output:\n" << Output();
  // The window and its shadow.
  const int editorRight = editor.left + editor.width + 2;
  ASSERT_LT(editorRight, x_.Width() / 2) << "the new text's window stands elsewhere";
  Shot("new");

  // Presents while typing, counted on a connection of their own.
  XSession counterSession;
  std::string error;
  ASSERT_TRUE(counterSession.Open(server_.Display(), &error)) << error;
  PresentCounter presents(counterSession, x_.FindMapped("Mentova"));
  ASSERT_TRUE(presents.Ok());
  auto counted = std::async(std::launch::async, [&] { return presents.CountFor(std::chrono::seconds(2)); });
  const auto typingStart = std::chrono::steady_clock::now();
  int typed = 0;
  while (std::chrono::steady_clock::now() - typingStart < std::chrono::milliseconds(1900)) {
    x_.Type("The quick brown fox ");
    typed += 20;
  }
  const int typingPresents = counted.get();
  std::printf("Presents while typing about %d characters a second: %.1f a second.\n", typed / 2,
              typingPresents / 2.0);
  RecordProperty("typing_presents_per_second", typingPresents / 2);
  EXPECT_GT(typingPresents, 0) << "typing presented nothing";
  EXPECT_LE(typingPresents, 2 * 62) << "more than one present a frame";
  const ScreenRect right{editorRight, 0, x_.Width() - editorRight, x_.Height()};
  const Image typedRight = WaitForStill(right, std::chrono::milliseconds(300), std::chrono::seconds(5));
  Shot("typed");

  x_.Tap("q", true);
  ASSERT_TRUE(WaitUntil([&] { return Changed(typedRight, x_.Grab(right)).width > 100; }, std::chrono::seconds(10)))
      << "Ctrl-Q drew no question; the program's output:\n" << Output();
  const Image asked = WaitForStill(right, std::chrono::milliseconds(300), std::chrono::seconds(5));
  Shot("question");
  const ScreenRect part = Changed(typedRight, asked);
  const int alertRight = editorRight + part.left + part.width, alertBottom = part.top + part.height;
  const Image body = x_.Grab({editorRight + part.left + 4, part.top + 4, part.width - 12, part.height - 12});
  EXPECT_GT(body.Count(0xFFFFFF), body.pixels.size() * 7 / 10) << "the question is not drawn";
  EXPECT_GT(body.Count(0), 150u) << "the question shows no text";
  ASSERT_TRUE(program_.Running()) << "Ctrl-Q quit without asking";

  x_.Click(alertRight - kNoFromRight, alertBottom - kButtonsFromBottom);
  const std::optional<int> status = program_.WaitExit(std::chrono::seconds(20));
  if (!status) Shot("still-running");
  ASSERT_TRUE(status) << "answering No did not quit; the program's output:\n" << Output();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
      << "the program ended with status " << *status << "; its output:\n" << Output();
}

}  // namespace
}  // namespace desktop
