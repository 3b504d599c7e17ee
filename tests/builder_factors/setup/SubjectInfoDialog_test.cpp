// The item dialog "Create Subject Info" driven through the input driver:
// a new item with its entry, definition and listings, a bad name keeping
// the dialog open, Cancel writing nothing, and changing an item's name.
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "builder_core/entry/SBxStrings.h"
#include "builder_factors/forms/FormsFixture.h"
#include "builder_factors/setup/DialogSteps.h"
#include "builder_factors/setup/SubjectInfoEntries.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/events/InputDriver.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/port/Port.h"
#include "platform/screen/Screen.h"
#include "platform/text/PascalStrings.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "platform/screen/GoldenImage.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

using forms_test::Strings;

// Each test queues its steps first and then calls the dialog function. That call returns only
// after the dialog has closed, so a step must already be waiting to act on it. Steps are used up
// in order, one action on the open dialog each.
class SubjectInfoDialogTest : public forms_test::FormsTest {
 protected:
  // The clock is made virtual before anything reads TickCount, because the input helpers post
  // events a few ticks ahead of it. The type table is zeroed first, since Describe fills only the
  // strings, and attribCount has to match the number of rows described.
  void SetUp() override {
    FormsTest::SetUp();
    ApplicationResource = appFile;
    clock_test::UseVirtualClock();
    ResetEventState();
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    InitDialogs(nullptr);
    input = std::make_unique<InputDriver>();
    std::memset(types, 0, sizeof types);
    Describe(types[0], "Text", "NONE", "GetText", "Type the value", "none");
    Describe(types[1], "Number", "NONE", "GetNumber", "", "0");
    dataTypes.attribs = types;
    dataTypes.attribCount = 2;
  }
  void TearDown() override {
    input.reset();
    // A failed test can leave its dialog open. The list head is fetched anew on each pass because
    // the window just disposed of can no longer be followed to its neighbour.
    for (WindowPtr w = GetWindowList(); w; w = GetWindowList()) DisposeDialog(w);
    ResetEventState();
    clock_test::UseRealClock();
    ApplicationResource = -1;
    FormsTest::TearDown();
  }
  // The prompt is stored twice: as a Pascal string, with a length byte and no terminator, and as a
  // C string. "Text" becomes 4, T, e, x, t in the first. Nothing checks lengths, so callers must
  // pass strings that fit the fields.
  static void Describe(TypeAttribDesc& d, const char* prompt, const char* attrib, const char* dcod, const char* msg,
                       const char* defval) {
    d.prompt[0] = static_cast<char>(std::strlen(prompt));
    std::memcpy(d.prompt + 1, prompt, std::strlen(prompt));
    std::strcpy(d.cprompt, prompt);
    std::strcpy(d.attrib, attrib);
    std::strcpy(d.dcod, dcod);
    std::strcpy(d.message, msg);
    std::strcpy(d.defval, defval);
  }

  using Action = DialogSteps::Step;
  // Aims at the middle of the item, so a rectangle from 10 to 30 is hit at 20. Item rectangles are
  // in the dialog's own coordinates while the driver wants screen coordinates, so the conversion
  // has to run with the dialog as the current port.
  void Click(DialogPtr d, short item) {
    Rect r{};
    GetDItemRect(d, item, &r);
    Point p{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>((r.left + r.right) / 2)};
    {
      PortSwitch port(d);
      LocalToGlobal(&p);
    }
    input->Click(p, 0, TickCount() + 2, 2);
  }
  // Item 5 is the name field. The text is set directly instead of being typed, so it replaces
  // whatever name was proposed.
  static void Name(DialogPtr d, const std::string& text) {
    Str255 p;
    StringToPString(text, p);
    SetDItemText(d, 5, p);
  }
  static std::string Title(DialogPtr d) {
    // The first byte holds the length and the characters start one byte later, which is why the
    // string is built from t + 1 and t[0].
    Str255 t{};
    GetWTitle(d, t);
    return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
  }
  // Presses on the pop-up in `item` (showing item `current`) and lets go
  // over its item `choice`, 16 pixels an item.
  void ChoosePopUp(DialogPtr d, short item, short current, short choice) {
    Rect r{};
    GetDItemRect(d, item, &r);
    Point press{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>(r.left + 10)};
    Point top{static_cast<short>(r.top + 1), static_cast<short>(r.left + 1)};
    {
      PortSwitch port(d);
      LocalToGlobal(&press);
      LocalToGlobal(&top);
    }
    // The arithmetic relies on the menu opening with the current item lying over the control. From
    // item 4 to item 6 the pointer ends 2 * 16 + 8 = 40 pixels below the top; from 4 to 1 it ends
    // 40 above it. The 8 aims at the middle of a row.
    const Point over{static_cast<short>(top.v + (choice - current) * 16 + 8), static_cast<short>(top.h + 10)};
    // One reading of the clock serves all three events, so press, move and release keep their
    // order at 2, 6 and 10 ticks.
    const UInt32 now = TickCount();
    input->MouseDown(press, 0, now + 2);
    input->MoveMouse(over, now + 6);
    input->MouseUp(over, now + 10);
  }
  // Names the item and accepts.
  Action NameAndOK(const std::string& text) {
    // The text is captured by value because a queued step runs long after this function has
    // returned.
    return [this, text](DialogPtr d) {
      Name(d, text);
      Click(d, 1);
    };
  }

  // Row order decides the type pop-up: Text is its item 1 and Number its item 2. The global table
  // points into this array, so it must stay in place while a dialog is open.
  TypeAttribDesc types[2];
  std::unique_ptr<InputDriver> input;
  DialogSteps steps;
};

// These markers go after a test's own lines and give new entries a block to land in, which BlockOf
// then checks.
const Strings kInfoDialogBlocks = {"#> SubjectInfo", "#> LogFile", "#> OtherConfiguration", "#> InterfaceDefinition",
                         "#> End"};

TEST_F(SubjectInfoDialogTest, ANewItemGetsItsEntryDefinitionAndTimes) {
  Strings lines = {"Info 1:: x", "D::", " Items:"};
  lines.insert(lines.end(), kInfoDialogBlocks.begin(), kInfoDialogBlocks.end());
  OpenLines(lines);
  std::string proposed;
  // The proposed name is read before NameAndOK overwrites it. Capturing locals by reference works
  // here because the step runs inside the GetSubjectInfoType call below.
  steps = {[&](DialogPtr d) {
    Str255 t{};
    GetDItemText(d, 5, t);
    proposed.assign(reinterpret_cast<const char*>(t + 1), t[0]);
    EXPECT_EQ(Title(d), "Create Subject Info");
    NameAndOK("Age")(d);
  }};
  char out[256] = {0};
  EXPECT_EQ(GetSubjectInfoType(Ref("D>>Items"), nullptr, out, 0), 1);
  EXPECT_EQ(proposed, "Info 2") << "the first free name";
  EXPECT_STREQ(out, "Age");
  EXPECT_EQ(BlockOf("Age"), "SubjectInfo");
  EXPECT_EQ(Values("Age"), (Strings{"none"})) << "the type's default";
  EXPECT_EQ(Values("Age>>Dialog"), (Strings{"GetText"}));
  EXPECT_EQ(Values("Age>>Msg"), (Strings{"Type the value"}));
  EXPECT_EQ(Expressions("D>>Items"), (Strings{"Age", "DataTypes", "Text"}));
  EXPECT_EQ(Expressions("LogRunStart"), (Strings{"Age"})) << "asked and logged at the run's start";
  // The log entry has to come before the item in the list, not just be present.
  EXPECT_EQ(Expressions("RunStart"), (Strings{"LogRunStart", "Age"}));
  EXPECT_EQ(Ref("Console"), nullptr);
  EXPECT_EQ(FrontWindow(), nullptr) << "the dialog is closed";
}

TEST_F(SubjectInfoDialogTest, ThePopUpsAndKeysChooseTypeTimesAndConsole) {
  Strings lines = {"D::", " Items:"};
  lines.insert(lines.end(), kInfoDialogBlocks.begin(), kInfoDialogBlocks.end());
  OpenLines(lines);
  // The third argument must be the item now showing: both time pop-ups start at 4 and the type
  // pop-up at 1.
  steps = {[this](DialogPtr d) { ChoosePopUp(d, 10, 4, 6); },  // asked at the end of a run
           [this](DialogPtr d) { ChoosePopUp(d, 14, 4, 1); },  // never logged
           [this](DialogPtr d) { ChoosePopUp(d, 8, 1, 2); },   // a number
           [this](DialogPtr) { input->PressKey(1, cmdKey, TickCount() + 2, 1); },  // Command-S
           NameAndOK("Score")};
  EXPECT_EQ(GetSubjectInfoType(Ref("D>>Items"), nullptr, nullptr, 0), 1);
  // An empty queue proves that all five steps ran and that the dialog did not close before the
  // last.
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(FrontWindow(), nullptr) << "OK ends the dialog";
  EXPECT_EQ(Expressions("D>>Items"), (Strings{"Score", "DataTypes", "Number"}));
  EXPECT_EQ(Values("Score"), (Strings{"0"}));
  EXPECT_EQ(Values("Score>>Dialog"), (Strings{"GetNumber"}));
  EXPECT_EQ(Ref("Score>>Msg"), nullptr) << "the type has no message";
  EXPECT_EQ(Expressions("RunEnd"), (Strings{"Score"}));
  EXPECT_EQ(Ref("LogRunStart"), nullptr) << "never logged";
  EXPECT_EQ(Expressions("Console"), (Strings{"Score"}));
}

TEST_F(SubjectInfoDialogTest, ABadNameKeepsTheDialogOpenAndCancelWritesNothing) {
  Strings lines = {"Taken:: 1", "D::", " Items: Sex DataTypes Text"};
  lines.insert(lines.end(), kInfoDialogBlocks.begin(), kInfoDialogBlocks.end());
  OpenLines(lines);
  // The first name belongs to an existing entry and the second contains a quote. Each refusal
  // leaves the dialog open for the next step, so three tries give two messages and one new item.
  steps = {NameAndOK("Taken"), NameAndOK("Has\"Quote"), NameAndOK("Fine")};
  EXPECT_EQ(GetSubjectInfoType(Ref("D>>Items"), nullptr, nullptr, 0), 1);
  ASSERT_EQ(seen().size(), 2u);
  for (const SeenMessage& m : seen()) EXPECT_EQ(m.text, BuilderString(_msg_SIMPLE_BAD_NAME));
  EXPECT_EQ(Expressions("D>>Items"), (Strings{"Sex", "DataTypes", "Text", ";", "Fine", "DataTypes", "Text"}));

  // Item 2 is Cancel. The call then returns 0, and neither the list nor the proposed name may
  // reach the file.
  steps = {[this](DialogPtr d) { Click(d, 2); }};
  EXPECT_EQ(GetSubjectInfoType(Ref("D>>Items"), nullptr, nullptr, 0), 0);
  EXPECT_EQ(Expressions("D>>Items"), (Strings{"Sex", "DataTypes", "Text", ";", "Fine", "DataTypes", "Text"}));
  EXPECT_EQ(Ref("Info 1"), nullptr);
}

TEST_F(SubjectInfoDialogTest, ChangingAnItemRenamesItAndItsCriterion) {
  Strings lines = {"Exp::", " Groups: G1", "G1::", " Criteria:", "  Age:> 20", "   @:>> Age", "Age:: 30",
                   "Late:: 1", "LogRunBreak:: Late", "D::", " Items: Age DataTypes Number ; Late DataTypes Text",
                   "LogRunStart:: Age", "RunStart:: Age"};
  lines.insert(lines.end(), kInfoDialogBlocks.begin(), kInfoDialogBlocks.end());
  OpenLines(lines);
  // The criterion to be renamed sits in G1, which is tied to the experiment only through the
  // Groups list of Exp.
  Current("Exp");
  std::string title;
  steps = {[&](DialogPtr d) {
    title = Title(d);
    NameAndOK("Years")(d);
  }};
  char age[] = "Age";
  // The sixth argument is the row, counted from 0: Age is row 0 and Late is row 1.
  EXPECT_EQ(GetOrChangeSubjectInfoType(nullptr, Ref("D>>Items"), nullptr, age, nullptr, 0, 1), 1);
  EXPECT_EQ(title, "Configure Subject Info");
  // The entry keeps its old value 30; the type's default "0" is for new items.
  EXPECT_EQ(Values("Years"), (Strings{"30"}));
  EXPECT_EQ(Ref("Age"), nullptr);
  EXPECT_EQ(Values("G1>>Criteria>>Years>>@"), (Strings{"Years"}));
  EXPECT_EQ(Expressions("D>>Items"), (Strings{"Years", "DataTypes", "Number", ";", "Late", "DataTypes", "Text"}));
  EXPECT_EQ(Expressions("LogRunStart"), (Strings{"Years"}));
  EXPECT_EQ(Expressions("RunStart"), (Strings{"LogRunStart", "Years"})) << "the log entry is completed";

  // An item logged only after a broken-off run reads "Never" for both times.
  steps = {[this](DialogPtr d) {
    // The dialog is drawn first so that the image compared has its full contents.
    DrawDialog(d);
    ExpectGolden(WindowImage(d), std::string(MENTOVA_TEST_FIXTURES) + "/configure-never.png");
    Click(d, 1);
  }};
  char late[] = "Late";
  EXPECT_EQ(GetOrChangeSubjectInfoType(nullptr, Ref("D>>Items"), nullptr, late, nullptr, 1, 1), 1);
  EXPECT_EQ(Expressions("LogRunBreak"), (Strings{"Late"})) << "times it did not show are left";
  EXPECT_EQ(Expressions("D>>Items"), (Strings{"Years", "DataTypes", "Number", ";", "Late", "DataTypes", "Text"}));

  // A row whose definition cannot be read proposes a new name and is left alone.
  std::string proposed;
  // Row 5 does not exist in a list of two, so even accepting the dialog returns 0 and creates
  // nothing.
  steps = {[&](DialogPtr d) {
    Str255 t{};
    GetDItemText(d, 5, t);
    proposed.assign(reinterpret_cast<const char*>(t + 1), t[0]);
    Click(d, 1);
  }};
  char gone[] = "Gone";
  EXPECT_EQ(GetOrChangeSubjectInfoType(nullptr, Ref("D>>Items"), nullptr, gone, nullptr, 5, 1), 0);
  EXPECT_EQ(proposed, "Info 1");
  EXPECT_EQ(Expressions("D>>Items"), (Strings{"Years", "DataTypes", "Number", ";", "Late", "DataTypes", "Text"}));
  EXPECT_EQ(Ref("Info 1"), nullptr);
}

}  // namespace
