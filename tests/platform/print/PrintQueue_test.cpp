// The print queue: without one printing writes the PDF only; with one the
// finished PDF goes to it as one argument of lp, whatever its name holds;
// a queue that refuses the file is the job's error, the PDF staying.
#include <gtest/gtest.h>

#include "PrintTestSupport.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/print/PrintQueue.h"

namespace {

using namespace print_test;

struct PrintQueueTest : PrintFolder {
  OSStatus PrintOnePage(const std::string& name) {
    PortSwitch port;
    Job job(Spec(name));
    EXPECT_EQ(job.Begin(), noErr);
    EXPECT_EQ(job.Page([](GrafPtr) {
      Rect r{10, 10, 50, 50};
      PaintRect(&r);
    }),
              noErr);
    const OSStatus err = job.End();
    return err;
  }
};

TEST_F(PrintQueueTest, WithoutAQueueOnlyThePdfIsWritten) {
  const struct {
    const char* what;
    const char* answer;
    int status;
  } cases[] = {
      {"no default destination", "no system default destination", 0},
      {"no scheduler", "lpstat: Bad file descriptor", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    queue->Set(c.answer, c.status, 0);
    EXPECT_FALSE(PrintQueuePresent());
    ASSERT_EQ(PrintOnePage("out.pdf"), noErr);
    EXPECT_EQ(PageCount(At("out.pdf")), 1);
    EXPECT_EQ(queue->Given(), "") << "lp was not run";
  }
  const char* path = ::getenv("PATH");
  const std::string kept = path ? path : "";
  ::setenv("PATH", root.c_str(), 1);  // no CUPS at all
  EXPECT_FALSE(PrintQueuePresent());
  ::setenv("PATH", kept.c_str(), 1);
}

TEST_F(PrintQueueTest, WithAQueueThePdfGoesToItAsOneArgument) {
  queue->Set("system default destination: Office", 0, 0);
  EXPECT_TRUE(PrintQueuePresent());
  // A name a shell would split, expand and run.
  const std::string name = "Run 1; $(touch pwned) `touch pwned` \"x\".pdf";
  ASSERT_EQ(PrintOnePage(name), noErr);
  EXPECT_EQ(queue->Given(), At(name) + "\n");
  EXPECT_EQ(PageCount(At(name)), 1) << "the PDF stays where the dialog said";
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(PrintQueueTest, AQueueThatRefusesTheFileIsTheJobsError) {
  queue->Set("system default destination: Office", 0, 1);
  EXPECT_EQ(PrintOnePage("out.pdf"), kPMGeneralError);
  EXPECT_EQ(queue->Given(), At("out.pdf") + "\n");
  EXPECT_EQ(PageCount(At("out.pdf")), 1) << "what was written stays";
}

}  // namespace
