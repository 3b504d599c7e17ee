// The report-flags guard: its bits hold while it lives, and the caller's
// flags come back however the scope ends, a cancel included.
#include "script/model/QuietReads.h"

#include <gtest/gtest.h>

#include "foundations/messages/ErrorRecovery.h"

namespace {

struct QuietReadsTest : ::testing::Test {
  unsigned char before = 0;
  void SetUp() override { before = flagMask[0]; }
  void TearDown() override { flagMask[0] = before; }
};

enum class QuietExit { normal, early, cancelled };

// Runs with `bits` quiet and reports the flags seen inside.
unsigned char ReadQuietly(unsigned char bits, QuietExit exit) {
  QuietReads quiet(bits);
  const unsigned char inside = flagMask[0];
  if (exit == QuietExit::early) return inside;
  if (exit == QuietExit::cancelled) throw ShelterEscape{0};
  return inside;
}

TEST_F(QuietReadsTest, BitsHoldInsideAndTheCallersFlagsComeBack) {
  struct Case {
    unsigned char start, bits;
    QuietExit exit;
  };
  const Case cases[] = {
      {0x00, kQuietAttribNotFound, QuietExit::normal},
      {kQuietCantSetToken, kQuietEntryNotFound | kQuietAttribNotFound, QuietExit::early},
      {kQuietAttribNotFound, kQuietAttribNotFound, QuietExit::normal},  // already quiet stays quiet
      {0x00, kQuietCantReadValue, QuietExit::cancelled},
      {kQuietEntryNotFound, kQuietCantSetToken, QuietExit::cancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << int(c.start) << " bits " << int(c.bits));
    flagMask[0] = c.start;
    try {
      EXPECT_EQ(ReadQuietly(c.bits, c.exit), c.start | c.bits);
      EXPECT_NE(c.exit, QuietExit::cancelled);
    } catch (const ShelterEscape&) {
      EXPECT_EQ(c.exit, QuietExit::cancelled);
    }
    EXPECT_EQ(flagMask[0], c.start);
  }
}

TEST_F(QuietReadsTest, NestedGuardsUnwindInOrder) {
  flagMask[0] = 0;
  {
    QuietReads outer;  // entries and attributes by default
    EXPECT_EQ(flagMask[0], kQuietEntryNotFound | kQuietAttribNotFound);
    {
      QuietReads inner(kQuietCantReadValue);
      EXPECT_EQ(flagMask[0], kQuietEntryNotFound | kQuietAttribNotFound | kQuietCantReadValue);
    }
    EXPECT_EQ(flagMask[0], kQuietEntryNotFound | kQuietAttribNotFound);
  }
  EXPECT_EQ(flagMask[0], 0);
}

// A loud read inside a quiet one hears its reports; the quiet comes back.
TEST_F(QuietReadsTest, LoudReadClearsOnlyItsBitsForItsScope) {
  flagMask[0] = kQuietEntryNotFound | kQuietAttribNotFound;
  try {
    QuietReads loud(kQuietEntryNotFound, false);
    EXPECT_EQ(flagMask[0], kQuietAttribNotFound);
    throw ShelterEscape{0};
  } catch (const ShelterEscape&) {
  }
  EXPECT_EQ(flagMask[0], kQuietEntryNotFound | kQuietAttribNotFound);
}

}  // namespace
