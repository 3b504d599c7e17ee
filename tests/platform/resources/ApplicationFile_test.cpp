// The application's own resource file as the build makes it, and the
// program's start-up report of it.
#include <cstdio>

#include "ResourceTestSupport.h"

namespace {

const std::string kAppFile = std::string(MENTOVA_BUILD_DIR) + "/Mentova.rsrc";

// Opens the built file read-only for each test. Being the last opened it is also the current file,
// so the one-file calls (Get1Resource, Count1Types) look in it alone.
struct ApplicationFile : ::testing::Test {
  SInt16 ref = 0;
  void SetUp() override {
    ref = OpenResFilePath(kAppFile.c_str(), fsRdPerm);
    ASSERT_GT(ref, 0) << kAppFile;
  }
  void TearDown() override { CloseResFile(ref); }
};

// One dialog item as stored: its type byte and its text (or data).
struct Item {
  uint8_t type;
  std::string data;
};

// Walks an item list by its stored lengths and returns the items in order, so item n is at index n
// - 1. Data too short for a count gives an empty list.
std::vector<Item> Items(const std::vector<uint8_t>& ditl) {
  std::vector<Item> items;
  if (ditl.size() < 2) return items;
  // The count is stored less one: bytes 0, 4 mean five items.
  const int count = ((ditl[0] << 8) | ditl[1]) + 1;
  size_t at = 2;
  // An item's fixed part is 14 bytes: 4 of placeholder, 8 of rectangle, then the type and the data
  // length. The walk stops when no whole fixed part is left.
  for (int i = 0; i < count && at + 14 <= ditl.size(); ++i) {
    const uint8_t type = ditl[at + 12];
    const uint8_t len = ditl[at + 13];
    items.push_back({type, std::string(ditl.begin() + at + 14, ditl.begin() + at + 14 + len)});
    // Odd data is padded to an even offset: a three-letter text takes 14 + 3 + 1 = 18 bytes.
    at += 14 + len + (len & 1);
  }
  return items;
}

TEST_F(ApplicationFile, MessageDialogHasTheItemsItsCodeUses) {
  const std::vector<uint8_t> dlog = HandleBytes(Get1Resource('DLOG', 128));
  // Twenty fixed bytes and at least the title's length byte.
  ASSERT_GE(dlog.size(), 21u);
  EXPECT_EQ((dlog[18] << 8) | dlog[19], 128) << "its items are 'DITL' 128";
  EXPECT_EQ(dlog[10], 0) << "shown only once its items are set up";

  const std::vector<Item> items = Items(HandleBytes(Get1Resource('DITL', 128)));
  ASSERT_GE(items.size(), 11u);
  // The low seven bits give the kind and 0x80 marks an item disabled. Buttons and the user item
  // are compared without that bit, while the static texts must have it set.
  const uint8_t kButton = 4, kStatic = 8, kUser = 0, kDisabled = 0x80;
  for (int button : {1, 2, 6, 7, 10}) EXPECT_EQ(items[button - 1].type & 0x7F, kButton) << button;
  EXPECT_EQ(items[4 - 1].type & 0x7F, kUser);
  for (int tag : {8, 9, 11}) EXPECT_EQ(items[tag - 1].type, kStatic | kDisabled) << tag;
  // The space after each text keeps a "^" ending one item from joining a digit that starts the
  // next.
  std::string texts;
  for (const Item& item : items) {
    if ((item.type & 0x7F) == kStatic) texts += item.data + " ";
  }
  for (const char* param : {"^0", "^1", "^2"}) EXPECT_NE(texts.find(param), std::string::npos) << param;
}

TEST_F(ApplicationFile, StringListsAreThere) {
  Handle global = Get1Resource('STR#', 0);
  // The first two bytes are the string count, high byte first; each is cast to unsigned before the
  // shift so that a value above 0x7F is not sign-extended.
  ASSERT_NE(global, nullptr);
  // One string for each slot of the global list.
  EXPECT_EQ((static_cast<uint8_t>((*global)[0]) << 8) | static_cast<uint8_t>((*global)[1]), 35);
  EXPECT_NE(Get1NamedResource('STR#', PStr("macintosh names")), nullptr);
}

TEST_F(ApplicationFile, ProgramStartsAndReportsWhatItLoaded) {
  const std::string program = std::string(MENTOVA_BUILD_DIR) + "/app/mentova --list-resources";
  FILE* out = popen(program.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buf[256];
  while (fgets(buf, sizeof buf, out)) text += buf;
  // pclose gives the program's wait status, 0 only for a normal exit with code 0.
  EXPECT_EQ(pclose(out), 0) << text;
  // Every type of the file, with its count.
  ASSERT_GT(Count1Types(), 0);
  // Resource indexes start at 1.
  for (SInt16 i = 1; i <= Count1Types(); ++i) {
    ResType type = 0;
    Get1IndType(&type, i);
    // A type code holds its first character in the top byte, so 'DLOG' >> 24 is 'D'.
    const std::string code{static_cast<char>(type >> 24), static_cast<char>(type >> 16), static_cast<char>(type >> 8),
                           static_cast<char>(type)};
    // The newline is part of the match, so a count of 1 does not pass on a line that says 12.
    const std::string line = "  '" + code + "' " + std::to_string(Count1Resources(type)) + "\n";
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  }
}

}  // namespace
