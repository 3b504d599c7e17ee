// Print jobs through the program's printing layer: the page rectangle, the
// page header read back from the PDF, the progress text in the front
// dialog, cancels and failed writes.
#include "toolkit/print/MentovaPrint.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/graphics/text/TextDrawing.h"
#include "platform/print/PrintTestSupport.h"
#include "toolkit/dialogs/DialogsTestSupport.h"

namespace {

using print_test::PageText;
using print_test::PageWords;
using print_test::RenderPage;

constexpr UInt8 kKeyPeriod = 47;
constexpr short kProgress = 1;

// What the client saw and did, page by page.
struct Job {
  const char* title = "";
  short pages = 3;
  short failBeforeStart = 0;  // page whose StartPrintPage meets an error set just before
  short failBeforeEnd = 0;    // page whose EndPrintPage meets an error set just before
  OSStatus injected = kPMCancel;
  std::function<void()> beforeEnd;  // run before the failing EndPrintPage
  std::vector<short> starts, ends;
  std::vector<std::string> progress;
  PMRect rect{};
  short font = -1, size = -1;
  StyleParameter face = -1;
  GrafPtr portAfterEnd = nullptr;
  int calls = 0;
};

std::string ItemText(DialogPtr d, short which) {
  Str255 text;
  Handle h = nullptr;
  short type = 0;
  Rect box;
  GetDialogItem(d, which, &type, &h, &box);
  GetDialogItemText(h, text);
  return FromP(text);
}

short Client(void* data) {
  auto* job = static_cast<Job*>(data);
  ++job->calls;
  job->rect = g_PrintRect;
  for (short n = 1; n <= job->pages; ++n) {
    if (n == job->failBeforeStart) PMSessionSetError(g_PrintSession, job->injected);
    const short started = StartPrintPage(job->title, n, g_PrintSession, g_Port);
    job->starts.push_back(started);
    if (!started) break;
    job->font = g_Port->txFont;
    job->size = g_Port->txSize;
    job->face = g_Port->txFace;
    if (DialogPtr front = FrontWindow(); front && IsDialogWindow(front))
      job->progress.push_back(ItemText(front, kProgress));
    // A line of text inside the page rectangle, below the header.
    MoveTo(static_cast<short>(g_PrintRect.left), static_cast<short>(g_PrintRect.top + 30));
    DrawString(PStr("line " + std::to_string(n)));
    if (n == job->failBeforeEnd) {
      PMSessionSetError(g_PrintSession, job->injected);
      if (job->beforeEnd) job->beforeEnd();
    }
    const short stop = EndPrintPage(g_PrintSession);
    job->ends.push_back(stop);
    if (stop) break;
  }
  return 0;
}

class PrintJobTest : public ToolkitDialogTest {
 protected:
  void SetUp() override {
    ToolkitDialogTest::SetUp();
    clock_test::SetVirtualLocalTime(2008, 3, 7, 10, 30, 0, 0);
  }
  void TearDown() override {
    ClearPrintOutputFault();
    ToolkitDialogTest::TearDown();
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  FSSpec Spec(const std::string& name) const {
    FSSpec spec;
    const OSErr err = FSPathMakeFSSpec(Path(name), &spec);
    EXPECT_TRUE(err == noErr || err == fnfErr) << err;
    return spec;
  }
  // A progress dialog in front: item 1 the progress text, item 2 Cancel.
  DialogPtr Progress() {
    return Dialog(ItemList()
                      .Add(statText, Rect{10, 10, 30, 300}, "Printing")
                      .Add(ctrlItem + btnCtrl, Rect{50, 300, 70, 380}, "Cancel"),
                  100, 400);
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<Report> PrintReports() const {
    std::vector<Report> out;
    for (const Report& r : reports())
      if (!r.text.empty()) out.push_back(r);
    return out;
  }

  ScriptedPrintDialog dialog_;
  ScopedPrintDialog installed_{&dialog_};
};

TEST_F(PrintJobTest, ThePageRectangleLosesTheHeaderAndPartOfALine) {
  struct Case {
    PMPaper paper;
    int top, bottom;  // truncated, as the cut counts them
  };
  // Letter's printable area is 0 to 720 points high, A4's 0 to 769.89.
  const Case cases[] = {
      {kPMPaperLetter, 20, 716},  // 700 high: 4 off, 58 lines
      {kPMPaperA4, 20, 764},      // 749 high: 5 off, the fraction kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bottom);
    PrintDialogReply reply;
    reply.file = Spec("rect.pdf");
    reply.paper = c.paper;
    dialog_.QueueAccept(reply);
    Job job;
    job.pages = 1;
    MentovaPrint(Client, &job, "ignored");
    EXPECT_EQ(job.rect.top, c.top);
    EXPECT_EQ(static_cast<int>(job.rect.bottom), c.bottom);
    EXPECT_EQ(job.rect.left, 0);
    EXPECT_EQ((static_cast<int>(job.rect.bottom) - static_cast<int>(job.rect.top)) % 12, 0);
  }
  PMRect r{0, 0, 720, 540};
  AdjustPrintRect(&r);
  EXPECT_EQ(r, (PMRect{20, 0, 716, 540}));
  EXPECT_EQ(r.bottom - r.top, 696);
}

TEST_F(PrintJobTest, PageHeadersShowTheDateAndThePageNumberWithTheFontKept) {
  DialogPtr progress = Progress();
  dialog_.QueueAccept(Spec("three.pdf"));
  Job job;
  MentovaPrint(Client, &job, "Caller's title");
  ASSERT_EQ(job.calls, 1);
  EXPECT_EQ(job.starts, (std::vector<short>{1, 1, 1}));
  EXPECT_EQ(job.ends, (std::vector<short>{0, 0, 0})) << "an uncancelled job goes on after every page";
  ASSERT_EQ(job.progress.size(), 3u);
  EXPECT_EQ(job.progress[2], "Printing page 3\xC9");
  EXPECT_EQ(ItemText(progress, kProgress), "Printing page 3\xC9");
  // A new page port's text settings, not the header's monospaced 9 points.
  EXPECT_EQ(job.font, 0);
  EXPECT_EQ(job.size, 0);
  EXPECT_EQ(job.face, normal);
  EXPECT_TRUE(PrintReports().empty());

  const std::string pdf = Path("three.pdf");
  ASSERT_EQ(print_test::PageCount(pdf), 3);
  // The header's words: the date, then "Page" and "3", nothing between.
  std::vector<print_test::Word> header;
  for (const auto& w : PageWords(pdf, 3))
    if (w.yMax < 36 + 20 + 14) header.push_back(w);
  ASSERT_EQ(header.size(), 3u) << PageText(pdf, 3);
  EXPECT_EQ(header[0].text, "03/07/08");
  EXPECT_EQ(header[1].text, "Page");
  EXPECT_EQ(header[2].text, "3");
  // The sheet's printable area starts 36 points in; the header's baseline
  // is the rectangle's top + 11.
  const double left = 36 + job.rect.left, right = 36 + job.rect.right, baseline = 36 + job.rect.top + 11;
  EXPECT_NEAR(header[0].xMin, left, 1.5);
  EXPECT_NEAR(header[2].xMax, right - 5, 1.5);
  const std::string text = PageText(pdf, 3);
  EXPECT_NE(text.find("03/07/08"), std::string::npos) << text;

  const print_test::Image page = RenderPage(pdf, 3);
  const int b = static_cast<int>(baseline);
  const int dateRight = static_cast<int>(left) + 8 * 6, pageLeft = static_cast<int>(right) - 5 - 6 * 6;
  EXPECT_GT(page.Ink(static_cast<int>(left), b - 8, dateRight, b + 1), 0.05) << "the date";
  EXPECT_GT(page.Ink(pageLeft, b - 8, static_cast<int>(right) - 5, b + 1), 0.05) << "Page 3";
  EXPECT_EQ(page.Ink(dateRight + 10, b - 12, pageLeft - 10, b + 4), 0) << "an empty title draws nothing";
}

TEST_F(PrintJobTest, AnErrorStopsTheClientAndCommandPeriodShowsTheCancel) {
  DialogPtr progress = Progress();
  struct Case {
    const char* name;
    short failBeforeStart, failBeforeEnd;
    std::vector<short> starts, ends;
  };
  const Case cases[] = {
      {"before page 2 starts", 2, 0, {1, 0}, {0}},
      {"before page 2 ends", 0, 2, {1, 1}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialog_.QueueAccept(Spec("cancelled.pdf"));
    Job job;
    job.failBeforeStart = c.failBeforeStart;
    job.failBeforeEnd = c.failBeforeEnd;
    MentovaPrint(Client, &job, "");
    EXPECT_EQ(job.starts, c.starts);
    EXPECT_EQ(job.ends, c.ends);
    EXPECT_FALSE(std::filesystem::exists(Path("cancelled.pdf")));
    EXPECT_TRUE(PrintReports().empty()) << "the user's cancel is not an error to report";
  }

  // Command-period while Command is held: item 2 flashes, the text says so.
  dialog_.QueueAccept(Spec("cancelled.pdf"));
  Job job;
  job.failBeforeEnd = 1;
  UInt32 flash = 0;
  job.beforeEnd = [&] {
    input_.KeyDown(kKeyPeriod, cmdKey);
    flash = TickCount();
  };
  MentovaPrint(Client, &job, "");
  input_.KeyUp(kKeyPeriod);
  EXPECT_EQ(job.ends, (std::vector<short>{1}));
  EXPECT_GE(TickCount() - flash, 7u) << "the Cancel button flashed";
  EXPECT_EQ(ItemText(progress, kProgress), "Print canceled\xC9");
}

TEST_F(PrintJobTest, ADeclinedDialogWritesNothingAndStillEndsTheModalBracket) {
  dialog_.QueueDecline();
  Job job;
  reports().clear();
  static int ends = 0;
  ends = 0;
  MsgPrintEndHook = [](short*, char*, short, char*) -> short { return static_cast<short>(++ends, 0); };
  MentovaPrint(Client, &job, "");
  MsgPrintEndHook = nullptr;
  EXPECT_EQ(job.calls, 0);
  EXPECT_TRUE(Files().empty());
  // StartSystemModal tells the start hook, EndSystemModal the end hook.
  int starts = 0;
  for (const Report& r : reports()) starts += r.header.empty() && r.text.empty();
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
}

TEST_F(PrintJobTest, ADocumentThatCannotBeWrittenIsReportedOnceAndKeepsTheOldFile) {
  struct Case {
    const char* name;
    PrintFaultStep step;
    int err;
    size_t pages;  // pages begun
  };
  const Case cases[] = {
      {"no permission", PrintFaultStep::kCreate, EACCES, 0},  // the document never begins
      {"disk full", PrintFaultStep::kWrite, ENOSPC, 1},      // the first page's end fails
      {"rename fails", PrintFaultStep::kRename, EIO, 3},     // only the document's end fails
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reports().clear();
    std::ofstream(Path("old.pdf")) << "old";
    ScopedPrintOutputFault fault(c.step, c.err);
    dialog_.QueueAccept(Spec("old.pdf"));
    Job job;
    MentovaPrint(Client, &job, "");
    EXPECT_EQ(job.starts.size(), c.pages) << "the client stops at the failure";
    EXPECT_EQ(PrintReports().size(), 1u);
    EXPECT_EQ(Files(), (std::vector<std::string>{"old.pdf"}));
    std::ifstream in(Path("old.pdf"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  }
}

}  // namespace
