/*
 * Builds small 'STR#' resources in a scratch file and checks how the loader turns them into arrays
 * of C strings. `StrList` makes the raw bytes, `Add` stores them as a resource, and the load calls
 * then find them by number or by name. The tests follow the memory as well as the texts: where the
 * strings lie, who owns the block, and that freeing or a failed load leaves nothing behind. The
 * `written` flag must be set before `Add`, as it decides whether the loader meets a resource read
 * from the file or one that exists only in memory.
 */
#include "foundations/messages/StringConstants.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundations/memory/MemoryLayer.h"
#include "platform/files/ForkIO.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"

namespace {

// The bytes of a 'STR#': a big-endian count, then length-prefixed strings.
std::string StrList(const std::vector<std::string>& items, int declared = -1) {
  // A test passes `declared` to make a list whose count disagrees with its contents.
  int n = declared < 0 ? static_cast<int>(items.size()) : declared;
  // The braces make a string of these two bytes; parentheses would mean a repeat count and a
  // character. {"one", "two"} gives 00 02, 03 "one", 03 "two", ten bytes in all.
  std::string bytes{static_cast<char>(n >> 8), static_cast<char>(n & 0xFF)};
  for (const auto& s : items) bytes += static_cast<char>(s.size()) + s;
  return bytes;
}

// A scratch resource file, open for writing and current while the test runs.
struct StrResourceFile : ::testing::Test {
  std::string path;
  SInt16 ref = -1;

  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "strconstXXXXXX").string();
    // mkstemp creates the file and writes its unique name into `tmpl`. The descriptor is not
    // needed, since the resource calls open the file by path.
    int fd = mkstemp(tmpl.data());
    ASSERT_GE(fd, 0);
    close(fd);
    path = tmpl;
    CreateResFilePath(path.c_str());
    ref = OpenResFilePath(path.c_str(), fsRdWrPerm);
    ASSERT_GT(ref, 0);
  }
  void TearDown() override {
    // Googletest runs TearDown even after a failed assertion in SetUp, when `ref` may still be -1.
    if (ref > 0) CloseResFile(ref);
    std::remove(path.c_str());
  }

  void Add(SInt16 id, const std::string& bytes, const char* name = nullptr) {
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, bytes.data(), bytes.size());
    Str255 pname{0};
    if (name) {
      // A Pascal string holds its length in the first byte, with the characters after it.
      pname[0] = static_cast<unsigned char>(std::strlen(name));
      std::memcpy(pname + 1, name, pname[0]);
    }
    AddResource(h, 'STR#', id, name ? pname : nullptr);
    ASSERT_EQ(ResError(), noErr);
    if (written) {
      // The file must be written before the release, or the only copy of the data would be lost.
      UpdateResFile(ref);
      ASSERT_EQ(ResError(), noErr);
      ReleaseResource(h);  // the lookup then reads the file, as at start-up
    }
  }
  bool written = true;
};

using StringConstantsTest = StrResourceFile;

TEST_F(StringConstantsTest, ConvertsEachStringInPlace) {
  struct Case {
    const char* what;
    std::vector<std::string> items;
    std::vector<std::string> expected;
  };
  // The sign is the byte B9 at the start of a string, and it becomes the number of characters
  // after it: B9 "ABC" turns into 03 "ABC", and B9 alone into a single zero byte. The literals are
  // split because a hex escape would otherwise take A, B and C as further digits.
  const std::vector<Case> cases = {
      {"empty list", {}, {}},
      {"empty string", {""}, {""}},
      {"plain strings", {"TRUE", "FALSE", "%hd"}, {"TRUE", "FALSE", "%hd"}},
      {"pi sign makes a length byte", {"\xB9" "ABC"}, {"\x03" "ABC"}},
      {"pi alone", {"\xB9"}, {std::string(1, '\0')}},
      {"pi only counts first", {"A\xB9" "B"}, {"A\xB9" "B"}},
  };
  SInt16 id = 200;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Add(id, StrList(c.items));
    short count = -1;
    char** list = CountLoadStringConstantList(nullptr, id, &count);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(count, static_cast<short>(c.expected.size()));
    for (size_t k = 0; k < c.expected.size(); k++) {
      const std::string& want = c.expected[k];
      // A wanted text may itself hold a zero byte, so the bytes are compared by length and the
      // terminator is checked separately.
      EXPECT_EQ(std::memcmp(list[k], want.data(), want.size()), 0) << "item " << k;
      EXPECT_EQ(list[k][want.size()], '\0') << "item " << k;
    }
    FreeStringConstantList(list);
    id++;
  }
}

TEST_F(StringConstantsTest, StringsShareTheDetachedLockedBlock) {
  Add(300, StrList({"one", "two"}));
  char** list = LoadStringConstantList(nullptr, 300);
  ASSERT_NE(list, nullptr);
  // The entry before the first string holds the handle of the block that the strings lie in.
  Handle block = reinterpret_cast<Handle>(list[-1]);
  EXPECT_EQ(HomeResFile(block), -1);  // no longer the resource's handle
  // 0x80 is the lock bit. The list points straight into the block, so the block must not move
  // while the list is in use.
  EXPECT_TRUE(HGetState(block) & 0x80);
  // The two count bytes stay in front. Each text moves down over its length byte, which frees one
  // byte at its end for the terminator: "one" and its zero fill offsets 2 to 5, so "two" starts at
  // 6.
  EXPECT_EQ(list[0], *block + 2);
  EXPECT_EQ(list[1], *block + 2 + 4);
  FreeStringConstantList(list);
}

TEST_F(StringConstantsTest, FreeReleasesBothBlocks) {
  Add(301, StrList({"alpha", "beta", "gamma"}));
  // Taken after `Add`, so that whatever the resource itself keeps in memory counts on both sides.
  long before = memory_test::LiveBlocks();
  char** list = LoadStringConstantList(nullptr, 301);
  ASSERT_NE(list, nullptr);
  EXPECT_GT(memory_test::LiveBlocks(), before);
  FreeStringConstantList(list);
  EXPECT_EQ(memory_test::LiveBlocks(), before);
}

TEST_F(StringConstantsTest, UnwrittenResourceIsCopiedNotTaken) {
  // The resource is then not yet in the file, and detaching its handle would take the only copy
  // away from the file's resources.
  written = false;
  Add(302, StrList({"fresh"}));
  char** list = LoadStringConstantList(nullptr, 302);
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list[0], "fresh");
  FreeStringConstantList(list);
  Handle again = GetResource('STR#', 302);  // the service still holds its own
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(HomeResFile(again), ref);
}

TEST_F(StringConstantsTest, FindsListsByName) {
  Add(128, StrList({"Desk Machine", "Spare Machine"}), "Macintosh Names");
  short count = 0;
  // The number passed is 0 while the resource has 128, so only the name can find it.
  char** list = CountLoadStringConstantList("Macintosh Names", 0, &count);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(count, 2);
  EXPECT_STREQ(list[1], "Spare Machine");
  FreeStringConstantList(list);
}

TEST_F(StringConstantsTest, MissingOrDamagedListsGiveNull) {
  Add(400, StrList({"abc"}, 3));                          // count says more than it holds
  // The length is given because the bytes begin with a zero, which would end a plain C string. The
  // string claims five characters and two follow.
  Add(401, std::string("\x00\x01\x05" "ab", 5));           // string runs past the end
  Add(402, std::string("\x00", 1));                        // no room for the count
  // An unlikely count, to show at the end that failed loads leave the caller's variable alone.
  short count = 7;
  EXPECT_EQ(CountLoadStringConstantList(nullptr, 399, &count), nullptr);
  EXPECT_EQ(CountLoadStringConstantList("No Such List", 0, &count), nullptr);
  for (SInt16 id : {400, 401, 402}) {
    SCOPED_TRACE(id);
    long before = memory_test::LiveBlocks();
    EXPECT_EQ(CountLoadStringConstantList(nullptr, id, &count), nullptr);
    EXPECT_EQ(memory_test::LiveBlocks(), before);
  }
  EXPECT_EQ(count, 7);
}

TEST_F(StringConstantsTest, LoadStringConstantsFillsEveryListAndMachineNames) {
  // A list's number is its resource ID, so each text names the slot it must land in.
  for (SInt16 id = 0; id < STRING_CONSTANTS_COUNT; id++)
    Add(id, StrList({"list " + std::to_string(id)}));
  Add(128, StrList({"Fallback Machine"}), "Macintosh Names");
  LoadStringConstants();
  ASSERT_NE(constantStrings, nullptr);
  for (short id = 0; id < STRING_CONSTANTS_COUNT; id++) {
    ASSERT_NE(constantStrings[id], nullptr) << id;
    EXPECT_EQ(std::string(constantStrings[id][0]), "list " + std::to_string(id));
    FreeStringConstantList(constantStrings[id]);
  }
  ASSERT_NE(macNames, nullptr);
  EXPECT_EQ(macNameCount, 1);
  EXPECT_STREQ(macNames[0], "Fallback Machine");
  FreeStringConstantList(macNames);
  Free(constantStrings);
  // The globals outlive the test, and left as they are they would point to freed memory.
  constantStrings = nullptr;
  macNames = nullptr;
}

}  // namespace
