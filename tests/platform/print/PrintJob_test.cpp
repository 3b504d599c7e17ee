// Documents and pages: what the PDF holds, the brackets' order, the page
// port's life, and a job that cannot be written: the session keeps the
// error, no file is left behind, and a file of that name stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "PrintTestSupport.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/text/PascalStrings.h"

namespace {

using namespace print_test;

using PrintJob = PrintFolder;

void Say(const char* text, int16_t h, int16_t v) {
  Str255 s;
  StringToPString(text, s);
  TextFont(4);
  TextSize(9);
  MoveTo(h, v);
  DrawString(s);
}

// A port to come back to after pages.
struct HomePort {
  GrafPort port{};
  GrafPtr saved = nullptr;
  HomePort() {
    GetPort(&saved);
    OpenPort(&port);
  }
  ~HomePort() {
    ClosePort(&port);
    SetPort(saved);
  }
};

const char kOldBytes[] = "the old file, to be kept";

TEST_F(PrintJob, PagesArriveInOrderAndTheFileOnlyAtTheEnd) {
  HomePort home;
  Job job(Spec("out.pdf"));
  ASSERT_EQ(job.Begin(), noErr);
  for (const char* text : {"first page", "second page", "third page"}) {
    ASSERT_EQ(job.Page([&](GrafPtr) { Say(text, 0, 20); }), noErr);
    EXPECT_EQ(qd.thePort, &home.port);  // the page's end puts the current port back
  }
  // Until the end the document is a hidden temporary file.
  ASSERT_EQ(Names().size(), 1u);
  EXPECT_EQ(Names()[0].rfind(".print-", 0), 0u);
  EXPECT_FALSE(Exists("out.pdf"));
  ASSERT_EQ(job.End(), noErr);

  EXPECT_EQ(Names(), std::vector<std::string>{"out.pdf"});
  const std::string pdf = At("out.pdf");
  EXPECT_EQ(PageCount(pdf), 3);
  EXPECT_EQ(PageSize(pdf, 1), "595.276 x 841.89");
  EXPECT_NE(PageText(pdf, 2).find("second page"), std::string::npos);
  EXPECT_EQ(PageText(pdf, 2).find("first"), std::string::npos);
  EXPECT_NE(PageText(pdf, 3).find("third page"), std::string::npos);
  EXPECT_EQ(PMSessionError(job.session), noErr);
}

TEST_F(PrintJob, OnlyPagesInTheRangeArePrinted) {
  struct Case {
    UInt32 first, last;
    std::vector<std::string> pages;  // the text of each printed page
  };
  const Case cases[] = {
      {2, 3, {"page 2", "page 3"}},
      {3, kPMPrintAllPages, {"page 3", "page 4"}},
      {5, 9, {}},  // nothing to print: no file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
    HomePort home;
    std::filesystem::remove(At("range.pdf"));
    Job job(Spec("range.pdf"));
    PMSetFirstPage(job.settings, c.first, false);
    PMSetLastPage(job.settings, c.last, false);
    ASSERT_EQ(job.Begin(), noErr);
    for (int n = 1; n <= 4; ++n) {
      const std::string text = "page " + std::to_string(n);
      int16_t penAfter = 0;
      ASSERT_EQ(job.Page([&](GrafPtr port) {
        Say(text.c_str(), 0, 20);
        penAfter = port->pnLoc.h;
      }),
                noErr);
      EXPECT_EQ(penAfter, 6 * int16_t(text.size()));  // pages not printed still measure
    }
    ASSERT_EQ(job.End(), noErr);
    if (c.pages.empty()) {
      EXPECT_TRUE(Names().empty());
      continue;
    }
    ASSERT_EQ(PageCount(At("range.pdf")), int(c.pages.size()));
    for (size_t k = 0; k < c.pages.size(); ++k)
      EXPECT_NE(PageText(At("range.pdf"), int(k + 1)).find(c.pages[k]), std::string::npos) << k;
  }
}

TEST_F(PrintJob, BracketsOutOfOrderAreRefused) {
  HomePort home;
  Job job(Spec("order.pdf"));
  void* port = &port;
  EXPECT_EQ(PMSessionBeginPage(job.session, job.format, nullptr), kPMOutOfScope);
  EXPECT_EQ(PMSessionEndPage(job.session), kPMOutOfScope);
  EXPECT_EQ(job.End(), kPMOutOfScope);
  ASSERT_EQ(job.Begin(), noErr);
  EXPECT_EQ(job.Begin(), kPMOutOfScope);
  EXPECT_EQ(PMSessionGetGraphicsContext(job.session, kPMGraphicsContextQuickDraw, &port), kPMOutOfScope);
  EXPECT_EQ(port, nullptr);
  ASSERT_EQ(PMSessionBeginPage(job.session, job.format, nullptr), noErr);
  EXPECT_EQ(PMSessionBeginPage(job.session, job.format, nullptr), kPMOutOfScope);
  EXPECT_EQ(PMSessionGetGraphicsContext(job.session, "CoreGraphics", &port), kPMInvalidParameter);
  ASSERT_EQ(PMSessionGetGraphicsContext(job.session, nullptr, &port), noErr);
  EXPECT_NE(port, nullptr);
  EXPECT_EQ(qd.thePort, &home.port);  // the page's port is not made current
  // Ending the document ends the open page with it.
  ASSERT_EQ(job.End(), noErr);
  EXPECT_EQ(PageCount(At("order.pdf")), 1);
  // These refusals are answers to the caller, not errors of the job.
  EXPECT_EQ(PMSessionError(job.session), noErr);
}

TEST_F(PrintJob, PortOfAnEndedPageDrawsNowhere) {
  HomePort home;
  Job job(Spec("between.pdf"));
  ASSERT_EQ(job.Begin(), noErr);
  GrafPtr first = job.BeginPage();
  ASSERT_NE(first, nullptr);
  Say("one", 0, 20);
  ASSERT_EQ(job.EndPage(), noErr);
  // A client that scrolls its text between pages still draws into the old port.
  SetPort(first);
  Rect all{-36, -36, 806, 560};
  PaintRect(&all);
  Say("between", 0, 40);
  ASSERT_EQ(job.Page([](GrafPtr) { Say("two", 0, 20); }), noErr);
  // The old port was current when the next page began: it is disposed of
  // and the port from before it comes back after that page.
  EXPECT_EQ(qd.thePort, &home.port);
  ASSERT_EQ(job.End(), noErr);
  const std::string pdf = At("between.pdf");
  ASSERT_EQ(PageCount(pdf), 2);
  for (int page : {1, 2}) {
    EXPECT_EQ(PageText(pdf, page).find("between"), std::string::npos) << page;
    const Image img = RenderPage(pdf, page);
    EXPECT_LT(img.Ink(0, 100, img.width, img.height), 0.001) << page;
  }
}

TEST_F(PrintJob, ReleasingAnOpenJobWritesNothing) {
  HomePort home;
  {
    Job job(Spec("dropped.pdf"));
    ASSERT_EQ(job.Begin(), noErr);
    ASSERT_EQ(job.Page([](GrafPtr) { Say("never", 0, 20); }), noErr);
    ASSERT_NE(job.BeginPage(), nullptr);  // current, and left open
    Say("half a page", 0, 20);
  }
  EXPECT_EQ(qd.thePort, &home.port);
  EXPECT_TRUE(Names().empty());
}

TEST_F(PrintJob, ReplacingAFileKeepsItsPermissions) {
  HomePort home;
  Write("again.pdf", kOldBytes);
  ASSERT_EQ(::chmod(At("again.pdf").c_str(), 0640), 0);
  Job job(Spec("again.pdf"));
  ASSERT_EQ(job.Begin(), noErr);
  ASSERT_EQ(job.Page([](GrafPtr) { Say("new", 0, 20); }), noErr);
  ASSERT_EQ(job.End(), noErr);
  EXPECT_EQ(Read("again.pdf").rfind("%PDF-", 0), 0u);
  struct stat st {};
  ASSERT_EQ(::stat(At("again.pdf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Names(), std::vector<std::string>{"again.pdf"});
}

TEST_F(PrintJob, SessionErrorStopsTheJobAndKeepsTheOldFile) {
  HomePort home;
  Write("kept.pdf", kOldBytes);
  Job job(Spec("kept.pdf"));
  ASSERT_EQ(job.Begin(), noErr);
  ASSERT_EQ(job.Page([](GrafPtr) { Say("one", 0, 20); }), noErr);
  ASSERT_NE(job.BeginPage(), nullptr);
  // The user cancels while page 2 is drawn.
  ASSERT_EQ(PMSessionSetError(job.session, kPMCancel), noErr);
  EXPECT_EQ(job.EndPage(), kPMCancel);
  EXPECT_EQ(qd.thePort, &home.port);
  EXPECT_EQ(PMSessionBeginPage(job.session, job.format, nullptr), kPMCancel);
  void* port = nullptr;
  EXPECT_EQ(PMSessionGetGraphicsContext(job.session, nullptr, &port), kPMOutOfScope);  // nothing begun
  EXPECT_EQ(job.End(), kPMCancel);
  EXPECT_EQ(Read("kept.pdf"), kOldBytes);
  EXPECT_EQ(Names(), std::vector<std::string>{"kept.pdf"});
}

TEST_F(PrintJob, UnwritableDocumentSetsTheErrorLeavesNoFileAndKeepsTheOldOne) {
  // A client stops at the first page that does not begin or end well; the
  // number of pages it printed, and the end of the document's result.
  auto print = [&](const std::string& name, int* pages) {
    Job job(Spec(name));
    *pages = 0;
    if (job.Begin() == noErr) {
      for (; *pages < 20; ++*pages) {
        const OSStatus result = job.Page([&](GrafPtr) {
          for (int16_t line = 0; line < 60; ++line) Say("A line of text that fills the page.", 0, 12 * line + 12);
        });
        if (result != noErr) break;
      }
    }
    const OSStatus ended = job.End();
    EXPECT_EQ(PMSessionError(job.session), ended);
    return ended;
  };
  HomePort home;
  int pages = 0;
  ASSERT_EQ(print("whole.pdf", &pages), noErr);
  const int64_t whole = int64_t(std::filesystem::file_size(At("whole.pdf")));
  std::filesystem::remove(At("whole.pdf"));

  struct Case {
    const char* what;
    PrintFaultStep step;
    int hostErr;
    int64_t afterBytes;
    OSStatus want;
    bool stopsEarly;  // the client sees the error before its last page
  };
  const Case cases[] = {
      {"no permission to create", PrintFaultStep::kCreate, EACCES, 0, permErr, true},
      {"disk full at once", PrintFaultStep::kWrite, ENOSPC, 0, dskFulErr, true},
      {"disk full within the pages", PrintFaultStep::kWrite, ENOSPC, whole / 4, dskFulErr, true},
      {"disk full in the last bytes", PrintFaultStep::kWrite, EDQUOT, whole - 100, dskFulErr, false},
      {"flush fails", PrintFaultStep::kSync, EIO, 0, ioErr, false},
      {"rename refused", PrintFaultStep::kRename, EACCES, 0, permErr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("kept.pdf", kOldBytes);
    ScopedPrintOutputFault fault(c.step, c.hostErr, c.afterBytes);
    EXPECT_EQ(print("kept.pdf", &pages), c.want);
    EXPECT_EQ(pages < 20, c.stopsEarly) << pages;
    EXPECT_EQ(Read("kept.pdf"), kOldBytes);
    EXPECT_EQ(Names(), std::vector<std::string>{"kept.pdf"});
  }
}

TEST_F(PrintJob, FolderThatVanishedStopsTheJob) {
  HomePort home;
  std::filesystem::create_directory(At("gone"));
  const FSSpec file = Spec("gone/out.pdf");
  std::filesystem::remove(At("gone"));
  Job job(file);
  const OSStatus begun = job.Begin();
  EXPECT_NE(begun, noErr);
  EXPECT_EQ(PMSessionError(job.session), begun);
  EXPECT_EQ(job.BeginPage(), nullptr);
  EXPECT_EQ(job.End(), begun);
  EXPECT_TRUE(Names().empty());
}

TEST_F(PrintJob, ReadOnlyFolderReportsNoPermission) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  HomePort home;
  std::filesystem::create_directory(At("locked"));
  const FSSpec file = Spec("locked/out.pdf");
  ASSERT_EQ(::chmod(At("locked").c_str(), 0555), 0);
  Job job(file);
  EXPECT_EQ(job.Begin(), permErr);
  EXPECT_EQ(job.End(), permErr);
  ::chmod(At("locked").c_str(), 0755);
  EXPECT_TRUE(std::filesystem::is_empty(At("locked")));
}

}  // namespace
