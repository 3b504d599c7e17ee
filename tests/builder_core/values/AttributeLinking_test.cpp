// The "Vary by" dialog: the attributes a group link offers, a factor link
// made an access form through the attribute pop-up's submenu, a cancel
// that restores the value, and the question when there is no factor.
#include "builder_core/values/AttributeLinking.h"

#include <string>

#include "builder_core/config/AttributeValues.h"
#include "builder_core/values/StatusMenus.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "foundations/messages/Messages.h"
#include "platform/events/LaterSteps.h"
#include "platform/menus/MenuBar.h"
#include "platform/screen/GoldenImage.h"
#include "platform/text/PascalStrings.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

using edit_test::Strings;

// Item numbers in the dialog: its two buttons and the attribute pop-up.
constexpr short kOK = 1, kCancel = 2, kAttribPop = 7;
// Height of one menu row in pixels, from which the tests work out where to point in an open menu.
constexpr short kItemHeight = 16;

// Pos is the only attribute that both groups define, and Speed is a factor of both trial types.
// One test replaces two of these lines by index, so adding lines near the top would break it.
const Strings kTree = {
    "Exp::",         "\tGroups: G1 G2",
    "G1::",          "\tBlocks: B1",
    "G2::",          "\tBlocks: B2",
    "B1::",          "\tTrialTypes: T1",
    "B2::",          "\tTrialTypes: T2",
    "T1::",          "\tEvents: Ev", "\tFactors: Speed",
    "T2::",          "\tEvents: Ev", "\tFactors: Speed",
    "Ev::",          "\tDuration: 1",
    "Speed:: x",     "Words:: a",
    "BuilderData::",
    "\tExp:",        "\t\tObjectType:> Experiment",
    "\tG1:",         "\t\tObjectType:> Group", "\t\tLinks:> Exp", "\t\tGroupAttribs:> Dur ; Pos",
    "\tG2:",         "\t\tObjectType:> Group", "\t\tLinks:> Exp", "\t\tGroupAttribs:> Pos ; Col",
    "\tB1:",         "\t\tObjectType:> Block", "\t\tLinks:> G1",
    "\tB2:",         "\t\tObjectType:> Block", "\t\tLinks:> G2",
    "\tT1:",         "\t\tObjectType:> TrialType", "\t\tLinks:> B1",
    "\tT2:",         "\t\tObjectType:> TrialType", "\t\tLinks:> B2",
    "\tEv:",         "\t\tObjectType:> Event", "\t\tLinks:> T1 T2",
    "\tSpeed:",      "\t\tObjectType:> Factor", "\t\tLinks:> T1 T2", "\t\tFactorAttribs:> Fast",
};

std::string FromPascal(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// Kept outside the fixture because the callback is a plain function without access to it. SetUp
// therefore has to reset it for each test.
int updates = 0;
void CountUpdate(LogicalAddress) { ++updates; }

class LinkTest : public BuilderWindowTest {
 protected:
  void SetUp() override {
    BuilderWindowTest::SetUp();
    updates = 0;
  }
  // A point on the item's middle line, 10 pixels in from its left edge, in screen coordinates. It
  // refers to whichever window is in front at the time of the call, so the dialog must already be
  // open.
  Point ItemPoint(short item, short dv = 0) {
    Rect r{};
    GetDItemRect(GetDialogFromWindow(FrontWindow()), item, &r);
    return Global(FrontWindow(), Point{static_cast<short>((r.top + r.bottom) / 2 + dv), static_cast<short>(r.left + 10)});
  }
  // Queues the click a few ticks ahead. The item's position is looked up at once, so this too must
  // run while its dialog is in front.
  void Press(short item, UInt32 after = 2) { input->Click(ItemPoint(item), 0, TickCount() + after, 1); }
  // Runs the dialog on a Pascal string that is edited in place, and hands back the result as an
  // ordinary string. The call returns only when the dialog is closed, so a test has to queue its
  // clicks in `later` beforehand.
  short Link(const std::string& start, short status, std::string* out) {
    // One length byte and up to 255 characters.
    unsigned char value[256];
    StringToPString(start, value);
    const short got = LinkAttribute(Ref("Ev"), value, status, nullptr, nullptr, 0, CountUpdate, nullptr);
    *out = FromPascal(value);
    return got;
  }
  LaterSteps later;
};

TEST_F(LinkTest, AGroupLinkOffersTheNamesEveryGroupAboveHas) {
  OpenLines(kTree);
  LA_Data d{};
  d.in_status = groupStatus;
  d.ref = Ref("Ev");
  ASSERT_TRUE(LoadStatusMenu());
  MenuHandle m = MakeOtherAttribsMenu(&d, "pos");
  ASSERT_NE(m, nullptr);
  // Dur is defined by G1 alone and Col by G2 alone, so neither is offered.
  EXPECT_EQ(d.acount, 1);
  Str255 text;
  GetMenuItemText(m, 1, text);
  EXPECT_EQ(PStringToString(text), "Pos");
  EXPECT_EQ(d.curAttribs, 1) << "the argument is preselected by name, case aside";
  DisposeMenu(m);

  // OK keeps the chosen name; the dialog's picture.
  later.At(TickCount() + 3, [&] {
    // The picture has to be compared before OK is pressed, while the dialog is still in front.
    ExpectGoldenWindow(FrontWindow(), MENTOVA_TEST_FIXTURES, "vary-by-group.png");
    Press(kOK);
  });
  std::string out;
  EXPECT_EQ(Link("\"Pos\"", groupStatus, &out), 1);
  EXPECT_EQ(out, "\"Pos\"");
}

TEST_F(LinkTest, TheAccessFormOfAFactorFieldOpensTheEntryBrowserAtOnce) {
  OpenLines(kTree);
  std::string browserTitle;
  later.At(TickCount() + 3, [&] {
    // Fast, "(-", "New…", then the status items from 2: External is item 7.
    DialogPtr d = GetDialogFromWindow(FrontWindow());
    Rect r{};
    GetDItemRect(d, kAttribPop, &r);
    // Fast is the current choice, so the menu opens with its first row over the pop-up. The item's
    // top left corner is therefore the origin for the rows.
    const Point top = Global(FrontWindow(), Point{static_cast<short>(r.top + 1), static_cast<short>(r.left + 1)});
    // Item 7 begins six rows of 16 pixels below the top, and 8 more reach its middle: 104 pixels
    // down.
    const Point overExternal{static_cast<short>(top.v + 6 * kItemHeight + 8), static_cast<short>(top.h + 10)};
    const Point overAccess{static_cast<short>(overExternal.v + kItemHeight), static_cast<short>(top.h + (r.right - r.left) + 25)};
    const UInt32 now = TickCount();
    input->MouseDown(ItemPoint(kAttribPop), 0, now + 2);
    input->MoveMouse(overExternal, now + 5);
    // The mouse first goes straight to the right, at the same height, into the submenu and only
    // then down to its second row. A slanting path could cross the next row of the main menu and
    // open another submenu.
    input->MoveMouse(Point{overExternal.v, overAccess.h}, now + 8);
    input->MoveMouse(overAccess, now + 11);
    input->MouseUp(overAccess, now + 14);
  });
  // By now the mouse has been released, at tick 14 of the sequence above, and the browser is in
  // front. The step at 60 then finds the first dialog there again.
  later.At(TickCount() + 40, [&] {
    Str255 title;
    GetWTitle(FrontWindow(), title);
    browserTitle = PStringToString(title);
    Press(6);  // the browser's Cancel
  });
  later.At(TickCount() + 60, [&] { Press(kOK); });
  std::string out;
  EXPECT_EQ(Link("\"Speed\", \"Fast\"", factorStatus, &out), 1);
  EXPECT_EQ(browserTitle, "Link to Entry");
  // Cancelling the browser does not take back the access form. It stays in place of Fast, with
  // question marks for the entry not chosen.
  EXPECT_EQ(out, std::string("\"Speed\", ") + GetStatusString(accessStatus) + "(\"???\")");
}

TEST_F(LinkTest, AnArgumentOfTwoHundredAndMoreCharactersIsHeldWhole) {
  OpenLines(kTree);
  const std::string longName(240, 'n');
  // The name takes 240 characters and the quotes and parentheses 4, which leaves 11 for the status
  // word within the 255 of a Pascal string. The assertion below guards that limit.
  const std::string start = std::string(GetStatusString(linkedStatus)) + "(\"" + longName + "\")";
  ASSERT_LE(start.size(), 255u);
  later.At(TickCount() + 3, [&] { Press(kOK); });
  std::string out;
  EXPECT_EQ(Link(start, groupStatus, &out), 1);
  EXPECT_EQ(out, start);
}

TEST_F(LinkTest, CancelRestoresTheValueAndRedraws) {
  OpenLines(kTree);
  later.At(TickCount() + 3, [&] { Press(kCancel); });
  std::string out;
  EXPECT_EQ(Link("\"Speed\", \"Fast\"", factorStatus, &out), 0);
  EXPECT_EQ(out, "\"Speed\", \"Fast\"");
  // The callback must have run at least once so that the restored value is drawn again. The exact
  // number of calls is left open.
  EXPECT_GE(updates, 1);
}

TEST_F(LinkTest, WithoutFactorsTheQuestionOffersCreateUseFileAndCancelWhichLinksNothing) {
  // Ev has no owner here and there is no factor at all, so the dialog has nothing to offer and the
  // question comes first.
  OpenLines({"Ev::", "\tDuration: 1", "BuilderData::", "\tEv:", "\t\tObjectType:> Event"});
  std::string ok, extra;
  later.At(TickCount() + 3, [&] {
    DialogPtr d = GetDialogFromWindow(FrontWindow());
    Str255 t;
    GetControlTitle(reinterpret_cast<ControlHandle>(GetDItemCtl(d, kMsgItemOK)), t);
    ok = PStringToString(t);
    GetControlTitle(reinterpret_cast<ControlHandle>(GetDItemCtl(d, kMsgItemExtra)), t);
    extra = PStringToString(t);
    // The titles are read before this click, because the dialog and its controls are gone
    // afterwards.
    Press(kMsgItemCancel);
  });
  std::string out;
  // The real message dialog, so its buttons can be read.
  const MsgPrintHook hook = MsgPrintStartHook;
  // With the hook in place the message would be caught and no dialog opened. It is put back right
  // after the call, before any check, so that later tests find it again.
  MsgPrintStartHook = nullptr;
  const short got = Link("\"None\"", factorStatus, &out);
  MsgPrintStartHook = hook;
  EXPECT_EQ(got, 0);
  EXPECT_EQ(ok, "Create");
  EXPECT_EQ(extra, "Use File");
  EXPECT_EQ(out, "\"None\"");
}

TEST_F(LinkTest, ANestedQuestionWithoutFactorsOffersCreateAndCancelOnly) {
  Strings tree = kTree;
  tree[12] = "\tFactors: ";  // T1 and T2 without factors
  tree[15] = "\tFactors: ";
  OpenLines(tree);
  std::string ok;
  bool extraShown = true;
  later.At(TickCount() + 3, [&] {
    // Pos, "(-", then the status items from 2: Vary by is item 4, its factor item 1.
    DialogPtr d = GetDialogFromWindow(FrontWindow());
    Rect r{};
    GetDItemRect(d, kAttribPop, &r);
    const Point top = Global(FrontWindow(), Point{static_cast<short>(r.top + 1), static_cast<short>(r.left + 1)});
    // Item 4 begins three rows below the top, so its middle is 3 * 16 + 8 = 56 pixels down.
    const Point overVary{static_cast<short>(top.v + 3 * kItemHeight + 8), static_cast<short>(top.h + 10)};
    // The submenu's first row lies level with the item that opens it, so moving sideways is enough
    // here.
    const Point overFactor{overVary.v, static_cast<short>(top.h + (r.right - r.left) + 25)};
    const UInt32 now = TickCount();
    input->MouseDown(ItemPoint(kAttribPop), 0, now + 2);
    input->MoveMouse(overVary, now + 5);
    input->MoveMouse(overFactor, now + 8);
    input->MouseUp(overFactor, now + 11);
  });
  later.At(TickCount() + 40, [&] {
    DialogPtr d = GetDialogFromWindow(FrontWindow());
    Str255 t;
    GetControlTitle(reinterpret_cast<ControlHandle>(GetDItemCtl(d, kMsgItemOK)), t);
    ok = PStringToString(t);
    extraShown = IsShownDItem(d, kMsgItemExtra);
    Press(kMsgItemCancel);
  });
  // Cancelling the question returns to the outer dialog, which is still open and needs a Cancel of
  // its own before Link can return.
  later.At(TickCount() + 60, [&] { Press(kCancel); });
  std::string out;
  const MsgPrintHook hook = MsgPrintStartHook;
  MsgPrintStartHook = nullptr;
  const short got = Link("\"Pos\"", groupStatus, &out);
  MsgPrintStartHook = hook;
  EXPECT_EQ(ok, "Create");
  EXPECT_FALSE(extraShown) << "no file factor from a nested dialog";
  EXPECT_EQ(got, 0) << "the nested Cancel linked nothing and the outer dialog stayed";
  EXPECT_EQ(out, "\"Pos\"");
}

}  // namespace
