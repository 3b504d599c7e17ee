// The object window frame: display data written and read back, the
// registrations of opening undone by closing, titles from object names,
// and the pull-down item's size and pixels.
#include "builder_core/window/ObjectWindowFrame.h"

#include <string>

#include "BuilderWindowFixture.h"
#include "foundations/messages/StringConstants.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/screen/Screen.h"
#include "platform/text/PascalStrings.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogsTestSupport.h"
#include "toolkit/dialogs/WindowPosition.h"
#include "toolkit/windows/RefWindows.h"
#include "script/read/ScriptFiles.h"

namespace {

using edit_test::Strings;

// Checks the window frame shared by object windows by driving it with throwaway dialogs over a
// small script. Position and size are written into a script attribute, the window is disturbed,
// and reading the attribute back must restore it. Opening and closing are run as pairs of flag
// sets, with share counts and registrations compared before and after. The remaining tests look at
// the visible result: the title derived from an entry's name, and the pull-down item's pixels
// taken from the screen. Each test opens its script before it asks for entries, and its dialogs
// are left for the fixture's tear-down to close.
class FrameTest : public BuilderWindowTest {
 protected:
  // A hidden-by-nothing dialog with one user item, content at (top, left).
  DialogPtr MakeDialog(short left, short top, short width, short height) {
    ItemList items;
    items.Add(userItem, Rect{20, 20, 36, 200});
    // A Rect lists top, left, bottom, right, so the far edges are computed from the size:
    // MakeDialog(40, 60, 300, 200) gives {60, 40, 260, 340}.
    const Rect r{top, left, static_cast<short>(top + height), static_cast<short>(left + width)};
    DialogPtr d = NewColorDialog(nullptr, &r, PStr("Frame ^0"), true, documentProc, kFirstWindowOfClass, true, 0,
                                 items.Make());
    SetPort(d);
    return d;
  }
  static Rect Bounds(WindowPtr w) {
    Rect box{};
    short zoomed = 0;
    GetWindowPosition(w, &box, &zoomed);
    return box;
  }
  static std::string Title(WindowPtr w) {
    Str255 p;
    GetWTitle(w, p);
    // A Pascal string keeps its length in byte 0 and has its text from byte 1, with no terminator
    // to rely on.
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
  }
  static std::string False() { return GlobalString(sc_FALSE_WORD); }
};

TEST_F(FrameTest, DisplayDataRoundTrips) {
  OpenLines({"Block1:: 1"});
  DialogPtr d = MakeDialog(40, 60, 300, 200);
  char attr[] = "Display";
  ASSERT_NE(WriteOutDisplayData(d, Ref("Block1"), attr, 0, 0), nullptr);
  // The order is left, top, width, height, not the order of a Rect; the zoomed state goes into a
  // sub-attribute of its own.
  EXPECT_EQ(Values("Block1>>Display"), (Strings{"40", "60", "300", "200"}));
  EXPECT_EQ(Values("Block1>>Display>>Zoomed"), (Strings{False()}));

  // All four numbers are changed first, so a read that did nothing could not pass for a restored
  // window.
  MoveWindow(d, 200, 220, false);
  SizeWindow(d, 120, 90, false);
  ASSERT_NE(ReadInDisplayData(d, Ref("Block1"), attr, 0, 0), nullptr);
  const Rect back = Bounds(d);
  EXPECT_EQ(back.left, 40);
  EXPECT_EQ(back.top, 60);
  EXPECT_EQ(back.right - back.left, 300);
  EXPECT_EQ(back.bottom - back.top, 200);
}

TEST_F(FrameTest, DisplayDataInTheBuilderDataDoesNotDirtyTheScript) {
  OpenLines({"Block1:: 1"});
  DialogPtr d = MakeDialog(40, 60, 300, 200);
  configDirty = 0;
  ASSERT_NE(WriteOutDisplayData(d, Ref("Block1"), "Display", 0, 1), nullptr);
  // With the last argument 1 the data lands under BuilderData, in a branch named after the entry,
  // instead of on the entry itself.
  EXPECT_EQ(Values("BuilderData>>Block1>>Display"), (Strings{"40", "60", "300", "200"}));
  EXPECT_EQ(disableConfigDirty, 0) << "counted back down";
}

TEST_F(FrameTest, PositionOnlyDataKeepsTheSize) {
  OpenLines({"Block1:: 1"});
  DialogPtr d = MakeDialog(40, 60, 300, 200);
  // The fourth argument set to 1 keeps only left and top: two values are written and no Zoomed
  // sub-attribute is made.
  ASSERT_NE(WriteOutDisplayData(d, Ref("Block1"), "Pos", 1, 0), nullptr);
  EXPECT_EQ(Values("Block1>>Pos"), (Strings{"40", "60"}));
  EXPECT_EQ(Ref("Block1>>Pos>>Zoomed"), nullptr);

  MoveWindow(d, 200, 220, false);
  SizeWindow(d, 120, 90, false);
  ReadInDisplayData(d, Ref("Block1"), "Pos", 1, 0);
  const Rect back = Bounds(d);
  EXPECT_EQ(back.left, 40);
  EXPECT_EQ(back.top, 60);
  EXPECT_EQ(back.right - back.left, 120) << "the present size stays";
  EXPECT_EQ(back.bottom - back.top, 90);
}

TEST_F(FrameTest, EmptyDataCentresTheWindow) {
  OpenLines({"Block1:: 1"});
  DialogPtr d = MakeDialog(5, 45, 300, 200);
  DialogPtr twin = MakeDialog(5, 45, 300, 200);
  // The twin has the same size and starting place, so centring it directly gives the expected
  // rectangle without fixing the screen's dimensions in the test.
  CenterDial(twin, -1, -1);
  ASSERT_NE(ReadInDisplayData(d, Ref("Block1"), "Display", 0, 0), nullptr);
  EXPECT_EQ(Bounds(d), Bounds(twin));
  EXPECT_NE(Ref("Block1>>Display"), nullptr) << "the attribute exists afterwards";
  EXPECT_EQ(Values("Block1>>Display"), Strings{});
}

TEST_F(FrameTest, ClosingUndoesEveryRegistrationOfOpening) {
  OpenLines({"Block1:: 1"});
  struct Case {
    short open, close;
  };
  // Each row pairs opening flags with the closing flags that undo them. The second opener takes
  // its own share of the entry, so its close gives one back; the third neither takes nor gives
  // one.
  const Case cases[] = {{0, cc_TrashRef | cc_FreeData}, {co_NoMenu | co_UntrashRef, cc_NoMenu | cc_TrashRef | cc_FreeData},
                        {co_NoRegister, cc_NoRegister | cc_FreeData}};
  for (const Case& c : cases) {
    EntryRef* ref = Ref("Block1");
    UntrashRef(ref);  // the opener's share, given back by cc_TrashRef
    // Read after the extra share is taken, so the count expected below is relative to this round
    // and not to the rounds before it.
    const UInt16 keep = ref->keep;
    const short regs = toolkit_test::RefWindowCount();
    DialogPtr d = MakeDialog(40, 60, 300, 200);
    auto* rec = reinterpret_cast<WindowProcRec*>(NewPtrClear(sizeof(WindowProcRec)));
    rec->verify = 42;
    SetWRefCon(d, reinterpret_cast<intptr_t>(rec));
    // Hidden first, so that the visibility checked below can only come from CommonOpenWindow.
    HideWindow(d);
    CommonOpenWindow(d, ref, 'Test', c.open);
    EXPECT_EQ(WindowProcs(d), rec);
    EXPECT_EQ(IsWindowVisible(d), true);
    EXPECT_EQ(shell_test::WindowsInMenu().size(), (c.open & co_NoMenu) ? 0u : 1u);
    EXPECT_EQ(GetRefWindow(ref, 'Test', 0), (c.open & co_NoRegister) ? nullptr : d);
    CommonCloseWindow(d, ref, c.close);
    EXPECT_EQ(WindowProcs(d), nullptr);
    EXPECT_TRUE(shell_test::WindowsInMenu().empty());
    EXPECT_EQ(GetRefWindow(ref, 'Test', 0), nullptr);
    EXPECT_EQ(toolkit_test::RefWindowCount(), regs);
    // The three rounds expect keep - 1, keep + 1 - 1 and keep. The second therefore leaves the
    // test's own share in place, which is why keep is read anew in each round.
    const int want = keep + ((c.open & co_UntrashRef) ? 1 : 0) - ((c.close & cc_TrashRef) ? 1 : 0);
    EXPECT_EQ(ref->keep, want) << "open " << c.open;
    EXPECT_EQ(FrontWindow(), nullptr);
  }
}

TEST_F(FrameTest, TitlesComeFromTheObjectsName) {
  OpenLines({"Block3:: 1", "Fast:: 1"});
  DialogPtr d = MakeDialog(40, 60, 300, 200);
  struct Case {
    const char* entry;
    const char* tstr;
    std::string title;
  };
  // A name that already begins with the type, in any case, stands alone after the prefix;
  // otherwise the type and a colon go before it. A null type leaves just the prefix and the name.
  const Case cases[] = {{"Block3", "Block", "Edit Block3"},
                        {"Block3", "block", "Edit Block3"},
                        {"Fast", "Block", "Edit Block: Fast"},
                        {"Fast", nullptr, "Edit Fast"}};
  for (const Case& c : cases) {
    StandardUpdateWindowName(d, Ref(c.entry), c.tstr, 1, 0, "Edit ");
    EXPECT_EQ(Title(d), c.title);
  }
  SetWTitle(d, PStr("Get %s of %d"));
  SetWindowTitle(d, "Blocks");
  EXPECT_EQ(Title(d), "Get Blocks of %d") << "the title is no format beyond its %s";
}

TEST_F(FrameTest, PullDownItemIsTitlePlus24By16) {
  OpenLines({"E:: 1"});
  DialogPtr d = MakeDialog(40, 60, 300, 200);
  // A text that measures 50 pixels in the dialog's font.
  std::string title;
  Str255 p;
  // Tries wide letters plus narrow ones until the sum measures 50, so the test is not tied to one
  // font's widths. The inner break leaves one loop; the filled title then ends the outer one.
  for (int wide = 0; wide < 12 && title.empty(); ++wide)
    for (int narrow = 0; narrow < 40; ++narrow) {
      const std::string text = std::string(static_cast<size_t>(wide), 'm') + std::string(static_cast<size_t>(narrow), 'i');
      c2pstrcpy(p, text.c_str());
      if (StringWidth(p) == 50) {
        title = text;
        break;
      }
    }
  ASSERT_FALSE(title.empty());
  c2pstrcpy(p, title.c_str());
  const short width = StringWidth(p);
  EXPECT_EQ(width, 50) << "the title the case is about";
  DrawPullDownItem(d, 1, title.c_str());
  Rect box{};
  GetDItemRect(d, 1, &box);
  // Drawing also resizes the item: it was made 180 wide and is now 50 + 24 = 74, with its top left
  // corner unmoved.
  EXPECT_EQ(box.right - box.left, width + 24);
  EXPECT_EQ(box.bottom - box.top, 16);
  EXPECT_EQ(box.left, 20);
  EXPECT_EQ(box.top, 20);

  const ScreenImage screen = ReadScreenImage();
  auto at = [&](short h, short v) {
    // A Point takes v before h, so the arguments are swapped here; the mask drops the byte above
    // the colour.
    const Point g = Global(d, Point{v, h});
    return screen.At(g.h, g.v) & 0xFFFFFF;
  };
  EXPECT_EQ(at(box.left, box.top), 0x000000u) << "frame";
  // The frame's right side is one column in from the item's edge, because the last column belongs
  // to the shadow.
  EXPECT_EQ(at(static_cast<short>(box.right - 2), static_cast<short>(box.top + 5)), 0x000000u) << "frame right";
  EXPECT_EQ(at(static_cast<short>(box.right - 1), box.top), 0xFFFFFFu) << "the shadow starts 2 below the top";
  const short baseline = static_cast<short>(box.bottom - 4);
  // With the item at 20, 20 and a 50 pixel title this is 20 + 3 + 50 + 4 = 77, and the baseline is
  // 36 - 4 = 32. The triangle's top row is then 26, from 77 to 88, and its point is on row 31 at
  // 82.
  const short tri = static_cast<short>(box.left + 3 + width + 4);
  EXPECT_EQ(at(tri, static_cast<short>(baseline - 6)), 0x000000u) << "triangle's top left";
  EXPECT_EQ(at(static_cast<short>(tri + 11), static_cast<short>(baseline - 6)), 0x000000u) << "triangle's top right";
  EXPECT_EQ(at(static_cast<short>(tri + 12), static_cast<short>(baseline - 6)), 0xFFFFFFu) << "12 wide";
  EXPECT_EQ(at(static_cast<short>(tri + 5), static_cast<short>(baseline - 1)), 0x000000u) << "its point";
  // On the point's row the left end is white again, which tells a triangle from a filled box.
  EXPECT_EQ(at(tri, static_cast<short>(baseline - 1)), 0xFFFFFFu);

  EXPECT_EQ(DoPullDownMenu(d, nullptr, 1), 0) << "no menu, button up: nothing chosen";
}

}  // namespace
