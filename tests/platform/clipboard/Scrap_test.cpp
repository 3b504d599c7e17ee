// The clipboard: several flavors at once, their sizes and the classic
// layout, absent flavors, bad arguments, and 'TEXT' shared with the
// desktop's clipboard as UTF-8 with LF line ends.
#include "platform/clipboard/Scrap.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/clipboard/DesktopClipboard.h"
#include "platform/memory/Memory.h"

namespace {

// A desktop clipboard that another program can write to.
struct FakeDesktop : DesktopClipboard {
  std::string text;
  int writes = 0;
  std::optional<std::string> Read() override { return text; }
  void Write(const std::string& utf8) override {
    text = utf8;
    ++writes;
  }
};

std::string Flavor(ResType type) {
  Handle h = NewHandle(0);
  int32_t len = GetScrap(h, type, nullptr);
  std::string s = len >= 0 ? std::string(*h, static_cast<size_t>(len)) : "<" + std::to_string(len) + ">";
  DisposeHandle(h);
  return s;
}

class ScrapTest : public ::testing::Test {
 protected:
  void SetUp() override { ZeroScrap(); }
  void TearDown() override {
    SetDesktopClipboard(nullptr);
    memory_test::FailNthAllocation(0);
    ZeroScrap();
  }
};

TEST_F(ScrapTest, SeveralFlavorsAtOnceInTheClassicLayout) {
  const int16_t count = GetScrapCount();
  ASSERT_EQ(PutScrap(5, 'TEXT', "hello"), noErr);
  ASSERT_EQ(PutScrap(4, 'PICT', "\0\1\2\3"), noErr);
  ASSERT_EQ(PutScrap(3, '!grp', "grp"), noErr);
  EXPECT_EQ(GetScrapCount(), count);  // adding flavors is the same scrap

  struct Case {
    ResType type;
    int32_t size;
    std::string bytes;
  } cases[] = {
      {'TEXT', 5, "hello"},
      {'PICT', 4, std::string("\0\1\2\3", 4)},
      {'!grp', 3, "grp"},
      {'styl', noTypeErr, "<-102>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(GetScrap(nullptr, c.type, nullptr), c.size);
    EXPECT_EQ(Flavor(c.type), c.bytes);
  }

  // Each flavor: type, length, bytes padded to an even length.
  PScrapStuff info = InfoScrap();
  ASSERT_NE(info->scrapHandle, nullptr);
  const std::string layout(*info->scrapHandle, static_cast<size_t>(GetHandleSize(info->scrapHandle)));
  const std::string expected = std::string("TEXT\0\0\0\5hello\0", 14) + std::string("PICT\0\0\0\4\0\1\2\3", 12) +
                               std::string("!grp\0\0\0\3grp\0", 12);
  EXPECT_EQ(layout, expected);
  EXPECT_EQ(info->scrapSize, static_cast<int32_t>(expected.size()));
  int32_t offset = 0;
  GetScrap(nullptr, '!grp', &offset);
  EXPECT_EQ(offset, 14 + 12 + 8);

  // A flavor put again replaces the old bytes; a new scrap has none.
  ASSERT_EQ(PutScrap(2, 'TEXT', "hi"), noErr);
  EXPECT_EQ(Flavor('TEXT'), "hi");
  ZeroScrap();
  EXPECT_EQ(GetScrapCount(), count + 1);
  EXPECT_EQ(GetScrap(nullptr, 'PICT', nullptr), noTypeErr);
  EXPECT_EQ(InfoScrap()->scrapSize, 0);
}

TEST_F(ScrapTest, BadArgumentsAndShortMemoryChangeNothing) {
  ASSERT_EQ(PutScrap(3, 'TEXT', "abc"), noErr);
  EXPECT_EQ(PutScrap(-1, 'TEXT', "x"), paramErr);
  EXPECT_EQ(PutScrap(4, 'TEXT', nullptr), paramErr);
  EXPECT_EQ(Flavor('TEXT'), "abc");
  Handle h = NewHandle(0);
  memory_test::FailNthAllocation(1);
  EXPECT_EQ(GetScrap(h, 'TEXT', nullptr), memFullErr);
  memory_test::FailNthAllocation(0);
  DisposeHandle(h);
  EXPECT_EQ(Flavor('TEXT'), "abc");
}

TEST_F(ScrapTest, TextIsSharedWithTheDesktopInItsOwnEncoding) {
  FakeDesktop desktop;
  SetDesktopClipboard(&desktop);
  ZeroScrap();
  // Mac Roman with CR out, UTF-8 with LF on the desktop.
  const std::string macRoman = "caf\x8E\rna\x95ve";
  ASSERT_EQ(PutScrap(static_cast<int32_t>(macRoman.size()), 'TEXT', macRoman.data()), noErr);
  EXPECT_EQ(desktop.text, "caf\xC3\xA9\nna\xC3\xAFve");
  ASSERT_EQ(PutScrap(4, '!att', "attr"), noErr);
  EXPECT_EQ(desktop.writes, 1);  // private flavors stay in the program
  // Our own text read back is no news: the private flavor stays.
  EXPECT_EQ(Flavor('TEXT'), macRoman);
  EXPECT_EQ(Flavor('!att'), "attr");

  // Another program copies: a new scrap of its text alone.
  const int16_t count = GetScrapCount();
  desktop.text = "\xE2\x80\xA2 one\r\ntwo";
  EXPECT_EQ(Flavor('TEXT'), "\xA5 one\rtwo");
  EXPECT_GT(GetScrapCount(), count);
  EXPECT_EQ(GetScrap(nullptr, '!att', nullptr), noTypeErr);
}

}  // namespace
