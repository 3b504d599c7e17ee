// The print dialog: declining changes nothing and writes nothing, accepting
// names the file (and may choose paper and pages), and our own dialog asks
// the file chooser in use: the save dialog itself, answered by keys.
#include <gtest/gtest.h>

#include "PrintTestSupport.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/navigation/ChooserDriver.h"
#include "platform/text/PascalStrings.h"

namespace {

using print_test::Job;
using print_test::PrintFolder;

using PrintDialogTest = PrintFolder;

TEST_F(PrintDialogTest, DeclinedDialogLeavesTheSettingsAndWritesNothing) {
  ScriptedPrintDialog dialog;
  ScopedPrintDialog installed(&dialog);
  dialog.QueueDecline();
  {
    Job job;
    // Set to the opposite of the expected answer, so the call has to write it.
    Boolean accepted = true;
    ASSERT_EQ(PMSessionPrintDialog(job.session, job.settings, job.format, &accepted), noErr);
    EXPECT_FALSE(accepted);
    FSSpec where;
    EXPECT_EQ(PMSessionGetDestinationLocation(job.session, job.settings, &where), fnfErr);
    // With no file named, a document cannot begin, and the job stops.
    EXPECT_EQ(job.Begin(), kPMInvalidPrintSettings);
    EXPECT_EQ(PMSessionError(job.session), kPMInvalidPrintSettings);
    // In a session without an error this would be kPMOutOfScope; the failed begin left its error
    // in the session, and later calls return that instead.
    EXPECT_EQ(PMSessionBeginPage(job.session, job.format, nullptr), kPMInvalidPrintSettings);
  }
  // Checked after the job is released, so a file written or left behind by the release would show
  // too.
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(dialog.requests.size(), 1u);
}

TEST_F(PrintDialogTest, AcceptedDialogNamesTheFileAndMayChoosePaperAndPages) {
  ScriptedPrintDialog dialog;
  ScopedPrintDialog installed(&dialog);
  PrintDialogReply reply;
  reply.file = Spec("out.pdf");
  reply.firstPage = 2;
  reply.lastPage = 3;
  // Differs from the A4 default, so the request and the reply can be told apart.
  reply.paper = kPMPaperLetter;
  dialog.QueueAccept(reply);

  Job job;
  Str255 name;
  StringToPString("Script: one", name);
  ASSERT_EQ(PMSetJobName(job.settings, name), noErr);
  Boolean accepted = false;
  ASSERT_EQ(PMSessionPrintDialog(job.session, job.settings, job.format, &accepted), noErr);
  ASSERT_TRUE(accepted);
  ASSERT_EQ(dialog.requests.size(), 1u);
  EXPECT_EQ(dialog.requests[0].jobName, "Script: one");
  EXPECT_EQ(dialog.requests[0].defaultName, "Script- one.pdf");  // a name holds no colon
  // The dialog is shown the job's paper as it was before the reply changed it.
  EXPECT_EQ(dialog.requests[0].paper.width, kPMPaperA4.width);

  FSSpec where;
  ASSERT_EQ(PMSessionGetDestinationLocation(job.session, job.settings, &where), noErr);
  EXPECT_EQ(PStringToString(where.name), "out.pdf");
  UInt32 first = 0, last = 0;
  PMGetFirstPage(job.settings, &first);
  PMGetLastPage(job.settings, &last);
  EXPECT_EQ(first, 2u);
  EXPECT_EQ(last, 3u);
  PMRect page;
  ASSERT_EQ(PMGetAdjustedPageRect(job.format, &page), noErr);
  // The chosen paper went into the job's format: Letter less 36 points on each side, 792 - 72 =
  // 720 high and 612 - 72 = 540 wide.
  EXPECT_EQ(page, (PMRect{0, 0, 720, 540}));
}

TEST_F(PrintDialogTest, AnswersNoRealDialogCouldGiveAreDeclines) {
  ScriptedPrintDialog dialog;
  ScopedPrintDialog installed(&dialog);
  std::filesystem::create_directory(At("folder"));
  dialog.QueueAccept(Spec("folder"));  // a folder, not a file
  FSSpec inMissingFolder;
  // The spec is still filled in for queueing although the call reports the missing folder; the
  // point is an accepted answer whose parent does not exist.
  EXPECT_EQ(FSPathMakeFSSpec(At("nowhere/out.pdf"), &inMissingFolder), dirNFErr);
  dialog.QueueAccept(inMissingFolder);
  for (int k = 0; k < 3; ++k) {  // the third finds the queue empty
    Job job;
    Boolean accepted = true;
    // Each pass uses up one queued answer: the folder at 0, the missing parent at 1, nothing at 2.
    ASSERT_EQ(PMSessionPrintDialog(job.session, job.settings, job.format, &accepted), noErr);
    EXPECT_FALSE(accepted) << k;
  }
}

TEST_F(PrintDialogTest, OwnDialogAsksTheFileChooser) {
  ScriptedFileChooser chooser;
  ScopedFileChooser installed(&chooser);
  // No print dialog is installed here, so the call reaches our own. The save comes before the
  // cancel to match the order of the loop below.
  chooser.QueueSave(Spec("chosen.pdf"));
  chooser.QueueCancel();
  for (bool expectAccepted : {true, false}) {
    Job job;
    Str255 name;
    StringToPString("Stroop", name);
    PMSetJobName(job.settings, name);
    Boolean accepted = !expectAccepted;
    ASSERT_EQ(PMSessionPrintDialog(job.session, job.settings, job.format, &accepted), noErr);
    EXPECT_EQ(bool(accepted), expectAccepted);
    if (expectAccepted) {
      FSSpec where;
      ASSERT_EQ(PMSessionGetDestinationLocation(job.session, job.settings, &where), noErr);
      EXPECT_EQ(PStringToString(where.name), "chosen.pdf");
    }
  }
  // One request for each pass; this has to hold before the first is looked at.
  ASSERT_EQ(chooser.saveRequests.size(), 2u);
  EXPECT_EQ(chooser.saveRequests[0].defaultName, "Stroop.pdf");
  EXPECT_EQ(chooser.saveRequests[0].fileType, OSType('PDF '));
}

// The navigation save dialog on a desktop of its own, starting in the
// home folder (the test's folder, which has no Documents).
struct OwnPrintDialog : PrintFolder, ChooserDriver {
  // HOME as it was before the test. The environment outlives the fixture, so TearDown puts it
  // back.
  std::string home;
  void SetUp() override {
    // Goes first, because it makes the folder in `root` that HOME is then pointed at.
    PrintFolder::SetUp();
    const char* h = ::getenv("HOME");
    home = h ? h : "";
    ::setenv("HOME", root.c_str(), 1);
    clock_test::UseVirtualClock();
    ResetEventState();
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    InitDialogs(nullptr);
    // A folder remembered from an earlier test could otherwise be where the dialog opens, and the
    // path check in the test needs `root`.
    navigation_test::ForgetLastFolder();
  }
  void TearDown() override {
    navigation_test::SetWatcher(nullptr);
    ResetEventState();
    clock_test::UseRealClock();
    ::setenv("HOME", home.c_str(), 1);
    // Goes last, as it deletes the folder HOME pointed to until the line above.
    PrintFolder::TearDown();
  }
};

TEST_F(OwnPrintDialog, AsksForThePdfInTheSaveDialog) {
  for (bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "saved" : "cancelled");
    // The step is set up before the call because the dialog holds control until it is answered. It
    // returns false for a dialog that is not the chooser, leaving the key unsent.
    Drive({[&](DialogPtr d) {
      if (!IsChooser(d)) return false;
      Key(accept ? kKeyReturn : kKeyEscape);  // the job's name is proposed
      return true;
    }});
    Job job;
    Str255 name;
    StringToPString("Stroop", name);
    PMSetJobName(job.settings, name);
    Boolean accepted = !accept;
    ASSERT_EQ(PMSessionPrintDialog(job.session, job.settings, job.format, &accepted), noErr);
    // Without this the cancelled pass could succeed with no save dialog ever shown.
    EXPECT_TRUE(AllStepsRan());
    EXPECT_EQ(bool(accepted), accept);
    FSSpec where;
    EXPECT_EQ(PMSessionGetDestinationLocation(job.session, job.settings, &where), accept ? noErr : fnfErr);
    if (accept) {
      std::string path;
      FSpGetPOSIXPath(&where, &path);
      // The whole path is compared, which shows both that the dialog opened in the home folder and
      // that the proposed name was the job's with .pdf added. The job is never begun, so no such
      // file exists when the second pass asks again.
      EXPECT_EQ(path, At("Stroop.pdf"));
    }
  }
}

}  // namespace
