// Time strings: unit:value fields summed into milliseconds, and what makes
// one invalid; tags found by lookup.
#include <gtest/gtest.h>

#include <cstring>

#include "stimuli/movie/MovieDevice.h"

namespace {

// Feeds strings to the time parser and tags to the record lookup, with no device or window
// involved. The table holds each text with its return code and the milliseconds expected
// afterwards, and one loop checks them all. The tag test builds a list of default records that
// differ only in their tags and searches it by index.
TEST(MovieTimeStrings, FieldsAreSummedAndAnythingElseIsInvalid) {
  const struct {
    const char* text;
    SInt16 result;
    SInt32 ms;
  } cases[] = {
      {"m:1,s:30,ms:250", 0, 90250},
      {"m:1,s:30", 0, 90000},
      {"s:5,s:5", 0, 10000},
      {"h:1", 0, 3600000},
      {"s:1.5", 0, 1000},  // the leading integer part
      {",,ms:7,", 0, 7},   // empty fields are skipped
      {"5", 1, -1},
      {"sec:5", 1, -1},
      {"S:5", 1, -1},  // units are case-sensitive
      {"s:", 1, -1},
      {"s:-1", 1, -1},
      {"s:x", 1, -1},
      {"s:1,x", 1, -1},
      {"", 1, -1},
      {",", 1, -1},
      {"h:600", 1, -1},  // past the largest long
  };
  for (const auto& c : cases) {
    // Starting at -1 shows whether the parser wrote anything; "s:1,x" must leave it even though
    // its first field is valid.
    SInt32 ms = -1;
    EXPECT_EQ(GetTimeFromString(c.text, &ms, ",:"), c.result) << c.text;
    EXPECT_EQ(ms, c.ms) << c.text << ": an invalid string leaves the result alone";
  }
  // Null arguments return -1, apart from the 1 for malformed text.
  SInt32 ms = 0;
  EXPECT_EQ(GetTimeFromString(nullptr, &ms, ",:"), -1);
  EXPECT_EQ(GetTimeFromString("s:1", nullptr, ",:"), -1);
}

TEST(MovieTags, TheFirstRecordWithTheTagIsFoundExactly) {
  ZYMList list = InitZYMList(static_cast<SInt16>(sizeof(MMovieStr)), structure, 4);
  // Record 0 has an empty tag, so a plain comparison would find it for "". The second "clip1", at
  // index 3, must lose to index 1.
  for (const char* tag : {"", "clip1", "clip2", "clip1"}) {
    MMovieStr m = DefaultMovieStim();
    std::strcpy(m.tag, tag);
    AddToZYMList(list, &m, 0);
  }
  EXPECT_EQ(getMovieByTag(list, "clip1"), 1);
  EXPECT_EQ(getMovieByTag(list, "clip2"), 2);
  EXPECT_EQ(getMovieByTag(list, "Clip1"), -1);
  EXPECT_EQ(getMovieByTag(list, ""), -1) << "an empty tag names no movie";
  EXPECT_EQ(getMovieByTag(list, nullptr), -1);
  EXPECT_EQ(getMovieByTag(nullptr, "clip1"), -1);
  EXPECT_TRUE(movieTagExist(list, "clip2"));
  EXPECT_FALSE(movieTagExist(list, "clip3"));
  KillList(list);
}

}  // namespace
