// Printing as a person does it: File > Print… asks where the PDF goes
// through the save dialog and writes it there, with the text printed.
#include <thread>

#include "DesktopTest.h"

namespace desktop {
namespace {

// Types a line into a new window, prints it with Ctrl-P, answers the save dialog from the
// keyboard, and then checks the file by its PDF markers and by the text taken back out of it.
class DesktopPrint : public DesktopTest {};

TEST_F(DesktopPrint, WritesThePdfWhereTheSaveDialogSaid) {
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(WaitForWindow());
  ASSERT_TRUE(WaitUntil([&] { return MenuTitles().size() == 7; }, std::chrono::seconds(30)));
  // The baseline must come before Ctrl-N, as the editor is found by its difference from it.
  const Image desktop = WaitForStill({0, 0, x_.Width(), x_.Height()}, std::chrono::milliseconds(300),
                                     std::chrono::seconds(5));
  x_.MoveTo(300, 500);
  x_.Tap("n", true);
  ScreenRect editor{};
  ASSERT_TRUE(WaitForWindowOver(desktop, &editor, std::chrono::seconds(10), 300, 300));
  x_.Type("Printed words\n");
  Image shown = WaitForStill({0, 0, x_.Width(), x_.Height()}, std::chrono::milliseconds(300), std::chrono::seconds(5));
  x_.Tap("p", true);
  ASSERT_TRUE(WaitForChange(shown, std::chrono::seconds(10))) << "Ctrl-P asked nothing";
  // Grabbed again with the dialog up; against the older grab, the wait after Ctrl-D would pass at
  // once.
  shown = WaitForStill({0, 0, x_.Width(), x_.Height()}, std::chrono::milliseconds(300), std::chrono::seconds(5));
  Shot("where-to");
  x_.Tap("d", true);
  ASSERT_TRUE(WaitForChange(shown, std::chrono::seconds(10))) << "Ctrl-D did not go to the Desktop";
  x_.Type("out.pdf");
  x_.Tap("Return");
  const std::string pdf = home_ + "/Desktop/out.pdf";
  // %%EOF ends a PDF, so waiting for it avoids reading a half-written file.
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(pdf).find("%%EOF") != std::string::npos; }, std::chrono::seconds(20)))
      << "no PDF at " << pdf << "; the program's output:\n" << Output();
  Shot("printed");
  EXPECT_EQ(ReadFile(pdf).substr(0, 5), "%PDF-");

  // Its text, as a PDF reader takes it out.
  ChildProcess text;
  std::string error;
  // The output goes into the test's folder, so TearDown removes it with the rest.
  ASSERT_TRUE(text.Start({"/usr/bin/pdftotext", pdf, folder_ + "/out.txt"}, BaseEnvironment(), folder_,
                         folder_ + "/pdftotext.log", &error))
      << error;
  // The text file is complete only after the converter exits.
  ASSERT_TRUE(text.WaitExit(std::chrono::seconds(20)));
  EXPECT_NE(ReadFile(folder_ + "/out.txt").find("Printed words"), std::string::npos) << ReadFile(folder_ + "/out.txt");
}

}  // namespace
}  // namespace desktop
