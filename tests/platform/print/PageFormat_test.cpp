// Page formats and print settings: the defaults, the page rectangle as set
// and read back, orientation, validation, and the life of the objects.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PrintTestSupport.h"

namespace {

using print_test::Job;

// Checks the PM calls that keep page formats and print settings, with nothing printed. Nearly
// every test makes a fresh Job, whose constructor fills both objects with defaults, then sets a
// value, looks at the result code and reads the state back, since a refused call must leave the
// old value standing. Rectangles are in points with their origin at the page's top-left corner, so
// the sheet's own corner lies at negative coordinates. The last test makes its objects by hand,
// because it counts their owners.
constexpr double kA4Width = 595.2755905511812, kA4Height = 841.8897637795276;

void ExpectRect(const PMRect& got, const PMRect& want) {
  EXPECT_NEAR(got.top, want.top, 1e-9);
  EXPECT_NEAR(got.left, want.left, 1e-9);
  EXPECT_NEAR(got.bottom, want.bottom, 1e-9);
  EXPECT_NEAR(got.right, want.right, 1e-9);
}

TEST(PageFormat, DefaultIsA4PortraitWithHalfInchMargins) {
  Job job;
  PMRect paper, page;
  ASSERT_EQ(PMGetAdjustedPaperRect(job.format, &paper), noErr);
  ASSERT_EQ(PMGetAdjustedPageRect(job.format, &page), noErr);
  // Both rectangles share the page's origin: half-inch margins are 36 points, so the sheet starts
  // at -36 and ends at its size less 36, while the page loses 72 in each direction, about 769.89
  // by 523.28.
  ExpectRect(paper, PMRect{-36, -36, kA4Height - 36, kA4Width - 36});
  ExpectRect(page, PMRect{0, 0, kA4Height - 72, kA4Width - 72});
  PMOrientation orientation = 0;
  ASSERT_EQ(PMGetOrientation(job.format, &orientation), noErr);
  EXPECT_EQ(orientation, kPMPortrait);
}

TEST(PageFormat, AdjustedPageRectIsKeptWithinThePaper) {
  // Comparisons with NaN are false, so a check that looks just for bottom <= top would let it
  // through; the case pins that it is refused.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    PMRect set;
    OSStatus result;
    PMRect read;  // the page rectangle afterwards
  };
  // Letter is 612 by 792 points; less 72 each way that leaves 540 by 720. Refused cases must still
  // read this afterwards.
  const PMRect letterPage{0, 0, 720, 540};
  const Case cases[] = {
      // The job's page cut to whole 12-point lines reads back as set.
      {"inside", PMRect{20, 0, 716, 540}, noErr, PMRect{20, 0, 716, 540}},
      {"fractions", PMRect{20.25, 0.5, 716.75, 539.5}, noErr, PMRect{20.25, 0.5, 716.75, 539.5}},
      {"beyond the sheet", PMRect{-100, -50, 900, 700}, noErr, PMRect{-36, -36, 756, 576}},
      {"upside down", PMRect{100, 0, 50, 540}, kPMValueOutOfRange, letterPage},
      {"no width", PMRect{0, 10, 100, 10}, kPMValueOutOfRange, letterPage},
      {"not a number", PMRect{nan, 0, 100, 100}, kPMValueOutOfRange, letterPage},
      {"off the sheet", PMRect{1000, 0, 1100, 100}, kPMValueOutOfRange, letterPage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Job job;
    ASSERT_EQ(PMSetPageFormatPaper(job.format, &kPMPaperLetter), noErr);
    PMRect page;
    ASSERT_EQ(PMGetAdjustedPageRect(job.format, &page), noErr);
    ExpectRect(page, letterPage);
    // A rectangle reaching past the paper is cut to the sheet and not to the margins, hence -36,
    // -36, 756, 576. One starting at 1000 shares nothing with a sheet ending at 756, so it is
    // refused.
    EXPECT_EQ(PMSetAdjustedPageRect(job.format, &c.set), c.result);
    ASSERT_EQ(PMGetAdjustedPageRect(job.format, &page), noErr);
    ExpectRect(page, c.read);
  }
}

TEST(PageFormat, LandscapeTurnsTheSheetAndForgetsASetPageRect) {
  Job job;
  // Lies inside the sheet, so it is accepted as it stands; had the turn kept it, the page would
  // read 10, 10, 100, 100 below.
  const PMRect small{10, 10, 100, 100};
  ASSERT_EQ(PMSetAdjustedPageRect(job.format, &small), noErr);
  ASSERT_EQ(PMSetOrientation(job.format, kPMLandscape, false), noErr);
  PMRect paper, page;
  ASSERT_EQ(PMGetAdjustedPaperRect(job.format, &paper), noErr);
  ASSERT_EQ(PMGetAdjustedPageRect(job.format, &page), noErr);
  ExpectRect(paper, PMRect{-36, -36, kA4Width - 36, kA4Height - 36});
  ExpectRect(page, PMRect{0, 0, kA4Width - 72, kA4Height - 72});
  EXPECT_EQ(PMSetOrientation(job.format, 3, false), kPMValueOutOfRange);
}

TEST(PageFormat, PaperThatCannotBePrintedIsRefused) {
  const PMPaper cases[] = {
      {10, 800, {0, 0, 0, 0}},                        // narrower than an inch
      {600, 20000, {0, 0, 0, 0}},                     // taller than a PDF page can be
      {600, 800, {-1, 0, 0, 0}},                      // negative margin
      {600, 800, {400, 0, 400, 0}},                   // margins covering the sheet
      {std::nan(""), 800, {0, 0, 0, 0}},
  };
  Job job;
  // One job takes all the cases in turn, so a bad paper that was stored would still show in the
  // check after the loop. The margins of 400 and 400 add up to 800, which leaves nothing of either
  // side.
  for (const PMPaper& p : cases) EXPECT_EQ(PMSetPageFormatPaper(job.format, &p), kPMValueOutOfRange);
  PMPaper kept;
  ASSERT_EQ(PMGetPageFormatPaper(job.format, &kept), noErr);
  EXPECT_EQ(kept.width, kPMPaperA4.width);
  EXPECT_EQ(kept.height, kPMPaperA4.height);
}

// The setters accept a range that makes no sense; validation is what mends it. A first page of 0
// becomes 1, and a last page before the first opens the range to the end, so 5..2 keeps its 5.
TEST(PrintSettings, ValidationRepairsThePageRange) {
  struct Case {
    UInt32 first, last;
    bool changed;
    UInt32 wantFirst, wantLast;
  };
  const Case cases[] = {
      {1, kPMPrintAllPages, false, 1, kPMPrintAllPages},
      {2, 5, false, 2, 5},
      {3, 3, false, 3, 3},
      {0, 4, true, 1, 4},
      {5, 2, true, 5, kPMPrintAllPages},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
    Job job;
    ASSERT_EQ(PMSetFirstPage(job.settings, c.first, false), noErr);
    ASSERT_EQ(PMSetLastPage(job.settings, c.last, false), noErr);
    // Starts at 2, which reads as true, so the cases expecting no change fail if the call leaves
    // it unwritten.
    Boolean changed = 2;
    ASSERT_EQ(PMSessionValidatePrintSettings(job.session, job.settings, &changed), noErr);
    EXPECT_EQ(bool(changed), c.changed);
    UInt32 first = 0, last = 0;
    PMGetFirstPage(job.settings, &first);
    PMGetLastPage(job.settings, &last);
    EXPECT_EQ(first, c.wantFirst);
    EXPECT_EQ(last, c.wantLast);
  }
}

TEST(PrintSettings, DefaultsAndValidFormatNeedNoRepair) {
  Job job;
  Boolean changed = 2;
  ASSERT_EQ(PMSessionValidatePageFormat(job.session, job.format, &changed), noErr);
  EXPECT_FALSE(changed);
  Str255 name;
  ASSERT_EQ(PMGetJobName(job.settings, name), noErr);
  // A Str255 holds its length in byte 0 and the text from byte 1, with no terminator to rely on.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "untitled");
  PMDestinationType type = 0;
  ASSERT_EQ(PMSessionGetDestinationType(job.session, job.settings, &type), noErr);
  EXPECT_EQ(type, kPMDestinationFile);
  FSSpec where;
  // The default destination is a file, but none is named yet, so asking where it is fails.
  EXPECT_EQ(PMSessionGetDestinationLocation(job.session, job.settings, &where), fnfErr);
  EXPECT_EQ(PMSessionSetDestination(job.session, job.settings, kPMDestinationPrinter, &where), kPMNotImplemented);
}

TEST(PrintObjects, OnlyLiveObjectsOfTheRightKindAreServed) {
  PMPrintSession session = nullptr;
  PMPageFormat format = nullptr;
  PMPrintSettings settings = nullptr;
  ASSERT_EQ(PMCreateSession(&session), noErr);
  ASSERT_EQ(PMCreatePageFormat(&format), noErr);
  ASSERT_EQ(PMCreatePrintSettings(&settings), noErr);
  PMRect r;
  // A format passed as settings, and a session as a format.
  EXPECT_EQ(PMSetFirstPage(reinterpret_cast<PMPrintSettings>(format), 1, false), kPMInvalidPrintSettings);
  // The casts silence the compiler, so the kind is found out at run time; the error names the kind
  // the call wanted, not the one it got.
  EXPECT_EQ(PMGetAdjustedPageRect(reinterpret_cast<PMPageFormat>(session), &r), kPMInvalidPageFormat);

  // A second owner keeps the format alive past one release.
  ASSERT_EQ(PMRetain(format), noErr);
  // The count goes from 1 at creation to 2 and back to 1, so the format still answers; the next
  // release takes it to 0.
  ASSERT_EQ(PMRelease(format), noErr);
  EXPECT_EQ(PMGetAdjustedPageRect(format, &r), noErr);
  ASSERT_EQ(PMRelease(format), noErr);
  EXPECT_EQ(PMGetAdjustedPageRect(format, &r), kPMInvalidPageFormat);
  // PMRelease takes objects of several kinds, so a dead one gets the general error here, where the
  // getter above gave the format's own.
  EXPECT_EQ(PMRelease(format), kPMInvalidObject);

  ASSERT_EQ(PMRelease(settings), noErr);
  ASSERT_EQ(PMRelease(session), noErr);
  EXPECT_EQ(PMSessionError(session), kPMInvalidPrintSession);
  EXPECT_EQ(PMRelease(session), kPMInvalidObject);
}

}  // namespace
