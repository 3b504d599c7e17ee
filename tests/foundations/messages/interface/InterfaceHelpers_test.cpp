/*
 * Checks keyboard-state queries, port size, the cached host name, resource lookup by extended ID
 * or by name, and the parsing of menu data. The resource tests share a fixture that stacks two
 * scratch files, so a lookup has to reach past the current file and then leave it current. Alerts
 * go to a hook that records their text and icon and answers OK, which lets a test check what was
 * reported without a dialog. Menu data is built byte by byte, so the tests control its flags, its
 * names and where it breaks off.
 */
#include "foundations/messages/InterfaceHelpers.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundations/messages/Messages.h"
#include "platform/events/EventSource.h"
#include "platform/events/Events.h"
#include "platform/files/ForkIO.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/text/MacRoman.h"
#include "shell/startup/ShellGlobals.h"

namespace {

struct Captured {
  static inline std::vector<std::string> texts;
  static inline std::vector<short> icons;
  static short hook(short* result, char*, short icon, char* text) {
    texts.push_back(text);
    icons.push_back(icon);
    *result = MSG_OK;
    return 1;
  }
};

// 'MENU' bytes: ID, width, height, procID, filler, enable flags, title, items.
std::string MenuBytes(SInt16 id, UInt32 flags, const std::string& title,
                      const std::vector<std::string>& items) {
  std::string b;
  // Words are stored high byte first, as the Mac resource format wants: 500 becomes 01 F4.
  auto word = [&](int v) { b += static_cast<char>(v >> 8); b += static_cast<char>(v & 0xFF); };
  word(id); word(0); word(0); word(0); word(0);
  word(static_cast<int>(flags >> 16)); word(static_cast<int>(flags & 0xFFFF));
  // A Pascal string: one length byte, then the characters. Titles and items must stay within 255
  // characters.
  b += static_cast<char>(title.size()) + title;
  // The four attribute bytes need the explicit length 4, because a string built from the bare
  // literal would stop at its first zero.
  for (const auto& it : items) b += static_cast<char>(it.size()) + it + std::string("\0\0\0\0", 4);
  // A zero length where the next item would start ends the list.
  b += '\0';
  return b;
}

// Two scratch resource files: `older` below `newer`, `newer` current.
struct ResFiles : ::testing::Test {
  std::vector<std::string> paths;
  SInt16 older = -1, newer = -1;

  SInt16 Open() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ifhelpXXXXXX").string();
    // mkstemp fills in the X's in place, so the template must be a writable string.
    int fd = mkstemp(tmpl.data());
    close(fd);
    // Noted before the resource file is made, so TearDown removes it even if opening fails.
    paths.push_back(tmpl);
    CreateResFilePath(tmpl.c_str());
    return OpenResFilePath(tmpl.c_str(), fsRdWrPerm);
  }
  void SetUp() override {
    Captured::texts.clear();
    Captured::icons.clear();
    MsgPrintStartHook = Captured::hook;
    // The order matters: the file opened last is the current one and is searched first.
    older = Open();
    newer = Open();
    ASSERT_GT(older, 0);
    ASSERT_GT(newer, 0);
    oldFrontResFile = 0;
  }
  void TearDown() override {
    MsgPrintStartHook = nullptr;
    oldFrontResFile = 0;
    CloseResFile(newer);
    CloseResFile(older);
    for (const auto& p : paths) std::remove(p.c_str());
  }
  // AddResource writes to the current file, hence the switch and the return to the saved one. The
  // handle then belongs to the resource map and is not disposed here.
  void Add(SInt16 file, ResType type, SInt16 id, const std::string& bytes, const char* name) {
    SInt16 saved = CurResFile();
    UseResFile(file);
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    Str255 pname{0};
    pname[0] = static_cast<unsigned char>(std::strlen(name));
    std::memcpy(pname + 1, name, pname[0]);
    AddResource(h, type, id, pname);
    ASSERT_EQ(ResError(), noErr);
    UseResFile(saved);
  }
};

TEST(InterfaceHelpers, ModifiersComeFromTheKeysHeld) {
  struct Case {
    std::vector<UInt8> held;
    short modifiers;
    short action;
  };
  const std::vector<Case> cases = {
      {{}, 0, 0},
      {{kVKCommand, kVKOption}, 0x0900, 1},
      {{kVKShift}, 0x0200, 1},
      {{kVKControl}, 0x1000, 1},
      {{kVKCapsLock}, 0, 1},  // Caps Lock counts as an action, not a modifier
      {{12, 13}, 0, 0},       // ordinary keys
  };
  for (const auto& c : cases) {
    // Clears the keys of the previous case, which would otherwise still count as held.
    ResetEventState();
    // Modifier bits add up: Command 0x0100 and Option 0x0800 give 0x0900.
    for (UInt8 k : c.held) SetKeyState(k, true);
    EXPECT_EQ(GetModifiers(), c.modifiers);
    EXPECT_EQ(QuickCheckForAction(), c.action);
  }
  ResetEventState();
}

TEST(InterfaceHelpers, ArrowKeyCodes) {
  for (short code = 0; code < 130; code++)
    EXPECT_EQ(IsArrowKeyCode(code), code >= 123 && code <= 126 ? 1 : 0) << code;
  // Machines of a negative type also sent the keypad's arrow codes.
  VelmarEnv.theWorld.machineType = -1;
  for (short code : {70, 66, 72, 77, 123}) EXPECT_EQ(IsArrowKeyCode(code), 1) << code;
  // 71 lies between the accepted 70 and 72, so a plain range check would fail here.
  EXPECT_EQ(IsArrowKeyCode(71), 0);
  VelmarEnv.theWorld.machineType = 0;
}

TEST(InterfaceHelpers, WindowSizeIsThePortRectangle) {
  GrafPort port{};
  // Rect is top, left, bottom, right: width 220 - 20 = 200, height 110 - 10 = 100. The two differ
  // so that a mix-up shows.
  port.portRect = Rect{10, 20, 110, 220};
  EXPECT_EQ(windWidth(&port), 200);
  EXPECT_EQ(windHeight(&port), 100);
}

TEST(InterfaceHelpers, MachineNameIsTheHostNameAndStaysTheSame) {
  interface_test::ForgetMacName();
  char host[256] = {0};
  // One byte is held back so that the zeroed buffer stays terminated.
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  std::string first = GetCurMacName();
  EXPECT_EQ(first, UTF8ToMacRoman(host));
  EXPECT_FALSE(first.empty());
  for (int i = 0; i < 3; i++) EXPECT_EQ(std::string(GetCurMacName()), first);
  EXPECT_EQ(GetCurMacName(), GetCurMacName());  // the same cache every time
}

using ResFileHelpers = ResFiles;

TEST_F(ResFileHelpers, SetUpAndTakeDownPairAndReportMisuse) {
  // The application file is the one that is not current, so the set-up makes a visible change.
  ApplicationResource = older;
  TakeDownResFile();
  ASSERT_EQ(Captured::texts.size(), 1u);
  EXPECT_EQ(Captured::texts[0], "Can't take down res file.");
  EXPECT_EQ(Captured::icons[0], 11);

  SetUpMentovaResFile(0);
  EXPECT_EQ(CurResFile(), older);
  EXPECT_EQ(oldFrontResFile, newer);
  SetUpMentovaResFile(0);  // nested: reported, the saved file kept
  ASSERT_EQ(Captured::texts.size(), 2u);
  EXPECT_EQ(Captured::texts[1], "Nested set-up res file.");
  EXPECT_EQ(oldFrontResFile, newer);

  // One take-down is enough after two set-ups: the nested call was refused, not counted.
  TakeDownResFile();
  EXPECT_EQ(CurResFile(), newer);
  EXPECT_EQ(oldFrontResFile, 0);
  EXPECT_EQ(Captured::texts.size(), 2u);
}

TEST_F(ResFileHelpers, ExtendedIdsNameTheFileThatHoldsTheResource) {
  Add(older, 'TEXT', 300, "old text", "Script.Lib");
  // The file's reference number is in the high 16 bits and the resource ID in the low 16: file 2
  // with ID 300 would give 0x0002012C.
  SInt32 ext = GetExtendedID('TEXT', "Script.Lib");
  EXPECT_EQ(ext >> 16, older);
  EXPECT_EQ(ext & 0xFFFF, 300);
  EXPECT_EQ(GetExtendedID('TEXT', "Missing"), 0);

  Handle h = GetExtResource('TEXT', ext);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(HomeResFile(h), older);
  EXPECT_EQ(CurResFile(), newer);

  // High half 0: the current file only, although an older file has it.
  EXPECT_EQ(GetExtResource('TEXT', 300), nullptr);
  EXPECT_EQ(CurResFile(), newer);
}

TEST_F(ResFileHelpers, ExtendedIdOfAClosedFileFindsNothing) {
  Add(newer, 'TEXT', 301, "new text", "Other");
  // Opened and closed at once to get a reference number that no longer names an open file.
  SInt16 gone = Open();
  ASSERT_GT(gone, 0);
  CloseResFile(gone);
  UseResFile(newer);
  // ID 301 does exist in the current file, so a fallback to that file would be caught.
  SInt32 ext = (static_cast<SInt32>(gone) << 16) | 301;
  EXPECT_EQ(GetExtResource('TEXT', ext), nullptr);
  EXPECT_EQ(CurResFile(), newer);
}

TEST_F(ResFileHelpers, NamedMenuComesFromTheFileThatHoldsIt) {
  // In the flags bit 0 stands for the menu and bit 1 for item 1. 0xFFFFFFFD clears bit 1, so
  // "Sort" starts disabled and "Count" enabled.
  Add(older, 'MENU', 500, MenuBytes(500, 0xFFFFFFFD, "Tools", {"Sort", "Count"}), "Tools");
  // The newer file has another menu with the same ID, which must not be used.
  Add(newer, 'MENU', 500, MenuBytes(500, 0, "Other", {"X"}), "Other");
  MenuHandle menu = GetNamedMenu("Tools");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(CurResFile(), newer);
  EXPECT_EQ((**menu).title, "Tools");
  ASSERT_EQ(CountMenuItems(menu), 2);
  Str255 text;
  GetMenuItemText(menu, 2, text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Count");
  EXPECT_FALSE(IsMenuItemEnabled(menu, 1));
  EnableMenuItem_2(menu, 1, 1);
  EXPECT_TRUE(IsMenuItemEnabled(menu, 1));
  EnableMenuItem_2(menu, 2, 0);
  EXPECT_FALSE(IsMenuItemEnabled(menu, 2));
  DisposeMenu(menu);
  EXPECT_TRUE(Captured::texts.empty());
}

TEST_F(ResFileHelpers, MissingNamedMenuIsReportedWithItsName) {
  EXPECT_EQ(GetNamedMenu("Nowhere"), nullptr);
  ASSERT_EQ(Captured::texts.size(), 1u);
  EXPECT_EQ(Captured::texts[0], "Couldn't find named 'MENU': Nowhere");
  EXPECT_EQ(Captured::icons[0], 11);
}

TEST(MenuRecord, DamagedMenuDataIsRefused) {
  std::string good = MenuBytes(7, 0xFF, "File", {"Open", "Close"});
  MenuHandle whole = NewMenuFromResourceData(reinterpret_cast<const UInt8*>(good.data()),
                                             static_cast<Size>(good.size()));
  ASSERT_NE(whole, nullptr);
  DisposeMenu(whole);
  // The whole record is 39 bytes, so cuts 0 to 38 break it in the header, the title and the items.
  // The last cut drops just the closing zero, and that too must be refused.
  for (size_t cut = 0; cut < good.size(); cut++) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(NewMenuFromResourceData(reinterpret_cast<const UInt8*>(good.data()),
                                      static_cast<Size>(cut)),
              nullptr);
  }
}

}  // namespace
