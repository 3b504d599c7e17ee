// Counting values, membership tests, value arrays grown by one, entry
// names and turbo mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReadTestSupport.h"
#include "script/values/AttribLocation.h"

namespace {

using CountTest = ReadTest;

// A reference token counts as all the values it gives, so E has 5: a, b and the three values of F.
// The markers cover each entry the count went through.
TEST_F(CountTest, CountsTakeEveryValueOfEveryToken) {
  Load({"E:: a b F.*\r", "F:: 1 2 3\r", "G::\r"});
  EntryRef* e = Locate("E");
  VersionMarker* vm = nullptr;
  EXPECT_EQ(CountTokensWithVersions(e, &vm), 5);
  EXPECT_EQ(CountTokens(e), 5);
  EXPECT_EQ(CountTokens(Locate("G")), 0);
  ASSERT_NE(vm, nullptr);
  EditEntry(Locate("F"));
  EXPECT_EQ(SameVersions(vm), 0);
  ReleaseVersionMarkers(&vm);
  // The request flags saved during the count were all restored.
  EXPECT_EQ(flagRecList->count, 0);
  EXPECT_EQ(ssf->specFlag, 0);
}

// Positions start at 1, 0 means not found, and case is ignored. In Mixed, "blue" is at 2 because
// F.* gives F's value, while "F" is no value at all and gives 0.
TEST_F(CountTest, LiteralEntriesAreSearchedByTextAndOthersByValue) {
  Load({"Lit:: Red green # a comment\r", "Mixed:: red F.*\r", "F:: Blue\r"});
  EntryRef* lit = Locate("Lit");
  EntryRef* mixed = Locate("Mixed");
  EXPECT_EQ(AllTokensAreLiteral(lit->entry), 1);
  EXPECT_EQ(AllTokensAreLiteral(mixed->entry), 0);
  // With no entry there is no token that would need evaluating.
  EXPECT_EQ(AllTokensAreLiteral(nullptr), 1);
  struct Case {
    EntryRef* ref;
    const char* item;
    SInt16 position;
  };
  const Case cases[] = {{lit, "red", 1}, {lit, "GREEN", 2}, {lit, "blue", 0},
                        {mixed, "RED", 1}, {mixed, "blue", 2}, {mixed, "F", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsInListOfToksWithVersions(c.ref, c.item, nullptr), c.position) << c.item;
    VersionMarker* vm = nullptr;
    EXPECT_EQ(IsInListOfToksWithVersions(c.ref, c.item, &vm), c.position) << c.item << " (markers)";
    ReleaseVersionMarkers(&vm);
  }
  EXPECT_EQ(FastRefOrTokenSearch(lit, 0, "green"), 2);
  EXPECT_EQ(tvAlloc, 0);
}

TEST_F(CountTest, GrowingAnArrayMovesTheValuesAndSharesTheInfo) {
  Load({"E:: a\r"});
  EntryRef* e = Locate("E");
  char text[] = "first";
  TokenValue* tv = ExpandTokenValueList(nullptr, 0, text, string_tok_info, nullptr);
  ASSERT_NE(tv, nullptr);
  // Changing the caller's text after the call shows whether the array only points to it.
  text[0] = 'F';
  EXPECT_STREQ(tv[0].result.string, "first") << "text is copied";
  TokInfo info{};
  info.refs = PreceedInheritsWithRef(nullptr, e);
  info.versions = AppendOneVersion(nullptr, e);
  // The old array is given up to the call, so only the returned pointer may be used from here on.
  tv = ExpandTokenValueList(tv, 1, e, reference_tok_info, &info);
  ASSERT_NE(tv, nullptr);
  EXPECT_EQ(tvAlloc, 1) << "the old array went back";
  EXPECT_STREQ(tv[0].result.string, "first");
  EXPECT_EQ(tv[1].result.ref, e);
  // The value does not own the reference, so releasing the array leaves it alone.
  EXPECT_EQ(tv[1].shouldFree, 0);
  // One share belongs to the caller's info and one to the new value, so both must be released
  // below.
  EXPECT_EQ(info.refs->keep, 2);
  FreeTokInfo(&info);
  FreeToks(tv, 2);
  EXPECT_EQ(tvAlloc, 0);
  EXPECT_EQ(infoAllocCount, 0);
  EXPECT_EQ(markAllocCount, 0);
}

// F.* twice would give 40,000 values, more than an SInt16 holds, so both reads stop at 32,767. The
// last value is from the second round: 32,767 - 20,000 = 12,767.
TEST_F(CountTest, ManyValuesAreCountedAndCollectedUpToWhatACountHolds) {
  std::string many;
  for (int i = 1; i <= 20000; i++) many += std::to_string(i) + " ";
  Load({"E:: F.* F.*\r", "F:: " + many + "\r"});
  EntryRef* e = Locate("E");
  EXPECT_EQ(CountTokensWithVersions(e, nullptr), 32767);
  SInt16 n = 0;
  TokenValue* values = GetToksWithVersions(e, &n, nullptr);
  ASSERT_NE(values, nullptr);
  ASSERT_EQ(n, 32767);
  EXPECT_STREQ(values[n - 1].result.string, "12767");
  FreeToks(values, n);
  EXPECT_EQ(tvAlloc, 0);
}

TEST_F(CountTest, EntryNamesAndTurboMode) {
  std::string longName(300, 'n');
  Load({"Trial:: a\r", longName + ":: b\r"});
  char buffer[kEntryNameBufferSize] = "junk";
  // The 300-letter name is cut to 255 characters, which with the closing null need 256 bytes.
  EXPECT_STREQ(GetEntryName(buffer, Locate(longName.c_str())), longName.substr(0, 255).c_str());
  EXPECT_STREQ(GetEntryName(buffer, Locate("Trial")), "Trial");
  EXPECT_EQ(GetEntryName(buffer, nullptr), nullptr);
  // For a null reference the old name may not stay in the buffer, where it could be taken for an
  // answer.
  EXPECT_STREQ(buffer, "");
  UInt8 before = gf.optimizeVersion;
  EXPECT_EQ(TurboMode(1), 1);
  EXPECT_EQ(zym_turbo_mode, 1);
  // Switching on moves optimizeVersion on by one and switching off leaves it. The cast lets the
  // sum wrap as the 8-bit field does, from 255 to 0.
  EXPECT_EQ(gf.optimizeVersion, static_cast<UInt8>(before + 1));
  EXPECT_EQ(TurboMode(0), 0);
  EXPECT_EQ(zym_turbo_mode, 0);
  EXPECT_EQ(gf.optimizeVersion, static_cast<UInt8>(before + 1));
}

}  // namespace
