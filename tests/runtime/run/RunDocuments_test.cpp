// Documents in whole runs: the instructions once per opening, and the
// trials built while they are up, with the progress bar moved below the
// text when a key asks for it.
#include "RunTestSupport.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/text/TextDrawing.h"
#include "runtime/experiment/Documents.h"

namespace {

constexpr UInt8 kKeyS = 1;
constexpr UInt8 kShiftKey = 56;

// What a document showed while waiting for its key, and what it showed
// while each trial was built under it.
struct Shown {
  std::string waiting;
  std::vector<std::string> building;
  std::vector<SInt16> buttonTop;  // the first item's top at each build
  std::vector<bool> buttonHidden;
  SInt16 lineHeight = 0;  // of the document's font
};
Shown& Seen() {
  static Shown seen;
  return seen;
}

std::string DocumentText() {
  if (!documentText) return "<none>";
  return std::string(*(*documentText)->hText, static_cast<size_t>((*documentText)->teLength));
}

Rect ButtonBox() {
  Rect box{-1, -1, -1, -1};
  if (!documentDialog) return box;
  int16_t type = 0;
  Handle item = nullptr;
  GetDialogItem(documentDialog, 1, &type, &item, &box);
  return box;
}

// A line of the document's font (the system font at 12 points).
SInt16 LineHeight() {
  if (!documentDialog) return 0;
  FontInfo font{};
  {
    PortSwitch port(reinterpret_cast<GrafPtr>(GetWindowPort(GetDialogWindow(documentDialog))));
    GetFontInfo(&font);
  }
  return static_cast<SInt16>(font.ascent + font.descent + font.leading);
}

class RunDocuments : public RunOnDisk {
 protected:
  void SetUp() override {
    RunOnDisk::SetUp();
    Seen() = {};
    documentWaitHook = [] { Seen().waiting = DocumentText(); };
    run_test::BuildHook() = [](SInt16) {
      Seen().building.push_back(DocumentText());
      Seen().buttonTop.push_back(ButtonBox().top);
      Seen().buttonHidden.push_back(ButtonBox().left > 8191);
      Seen().lineHeight = LineHeight();
    };
  }
  void TearDown() override {
    documentWaitHook = nullptr;
    input->ReleaseKey(kShiftKey);
    RunOnDisk::TearDown();
  }
  void StartWithInstructions(const std::string& text) {
    scratch.Write("Exp/instr.txt", text);
    Start(" Instructions: \"instr.txt\"\r");
  }
  // Each document up during the run ends at this key.
  void PressSoon() { input->PressKey(kKeyS, 0, TickCount() + 5, 2); }
};

TEST_F(RunDocuments, InstructionsShowOncePerOpeningNotPerRun) {
  for (int opening = 0; opening < 2; ++opening) {
    StartWithInstructions("Read this.");
    for (int run = 0; run < 2; ++run) {
      device_test::Log().clear();
      Seen().waiting.clear();
      PressSoon();
      EXPECT_EQ(Run(1, 2), 2);
      // Only a document suspends the trials here (no rests).
      EXPECT_EQ(Count("Keys Isus"), run == 0 ? 1 : 0) << opening << run;
      EXPECT_EQ(Seen().waiting.empty(), run != 0) << opening << run;
    }
    End();
  }
}

TEST_F(RunDocuments, AKeyDuringDeferredBuildingMovesTheBarBelowTheText) {
  struct Case {
    std::string instructions;
    bool tooLong;  // too little room below it: only "Please wait..." stays
  };
  std::string longText;
  for (int i = 0; i < 100; ++i) longText += "Line\r";
  for (const Case& c : {Case{"Read this.", false}, Case{longText, true}}) {
    Seen() = {};
    StartWithInstructions(c.instructions);
    input->HoldKey(kShiftKey);
    PressSoon();
    // All at once with instructions: every trial is built under them.
    ASSERT_EQ(Run(0, 3), 3);
    input->ReleaseKey(kShiftKey);
    ASSERT_EQ(Seen().building.size(), 3u);
    EXPECT_EQ(Seen().building[0], c.instructions + kWhenDoneText);
    EXPECT_EQ(Seen().buttonTop[0], 78) << "where the template puts it";
    EXPECT_TRUE(Seen().buttonHidden[0]) << "not over the text";
    EXPECT_FALSE(Seen().buttonHidden[1]);
    const SInt16 line = Seen().lineHeight;
    const std::string waiting = c.tooLong ? "Please wait..." : c.instructions + kPleaseWaitText;
    const SInt16 lines = c.tooLong ? 1 : 2;
    EXPECT_EQ(Seen().building[1], waiting);
    EXPECT_EQ(Seen().buttonTop[1], 78 + lines * line + 8) << "below the text's last line and a margin";
    EXPECT_EQ(Seen().buttonTop[2], Seen().buttonTop[1]) << "moved once";
    EXPECT_EQ(Seen().waiting, kToBeginText);
    End();
  }
}

TEST_F(RunDocuments, WithoutAKeyTheBarStaysHiddenAndTheTextKeepsItsPrompt) {
  StartWithInstructions("Read this.");
  PressSoon();
  ASSERT_EQ(Run(0, 2), 2);
  ASSERT_EQ(Seen().building.size(), 2u);
  EXPECT_EQ(Seen().building[1], std::string("Read this.") + kWhenDoneText);
  EXPECT_EQ(Seen().buttonTop[1], 78);
  EXPECT_TRUE(Seen().buttonHidden[1]);
  EXPECT_EQ(Seen().waiting, std::string("Read this.") + kWhenDoneText);
}

TEST_F(RunDocuments, ABuildFailingUnderTheInstructionsCancelsTheRunAndRemovesTheDocument) {
  trial_test::Design() = {"Trial", "NoSuchTrial"};
  StartWithInstructions("Read this.");
  PressSoon();
  EXPECT_EQ(Run(0, 3), 0);
  EXPECT_EQ(documentDialog, nullptr);
  EXPECT_EQ(documentText, nullptr);
  EXPECT_EQ(VelmarEnv.suspendSys, 1) << "the devices are down";
  EXPECT_EQ(Count("Out Oply"), 0) << "no trial ran";
  EXPECT_EQ(Seen().building.size(), 2u);
}

}  // namespace
