// The attribute type dialog against the application's catalogue: a new
// definition from the first enabled type and attribute, the name checks
// (a name in use, the own name in other case, a standard event attribute
// name), and the type pop-up's multiplicity filter.
#include "builder_core/attributes/AttributeTypeDialog.h"

#include <string>
#include <vector>

#include "builder_core/attributes/AttributesWindowMenus.h"
#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "foundations/messages/Messages.h"
#include "platform/events/LaterSteps.h"
#include "platform/screen/GoldenImage.h"
#include "platform/text/PascalStrings.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

using edit_test::Strings;

constexpr short kOK = 1, kCancel = 2;

// GetAttribType and ChangeAttribType run the dialog themselves and return once it is dismissed. A
// test therefore queues its clicks and typing with later.At before the call; a step queued after
// it would come too late.
class TypeDialogTest : public BuilderWindowTest {
 protected:
  void SetUp() override {
    BuilderWindowTest::SetUp();
    ReadAvailableQorExtensions();
    ReadDesignerConfiguration();
  }
  void TearDown() override {
    ForgetDesignerConfiguration();
    BuilderWindowTest::TearDown();
  }
  // A definition is three tokens, name, type and attribute, and a lone ";" token separates two
  // definitions.
  void List(const std::string& tokens) { OpenLines({"Obj:: 1", "\tFields: " + tokens}); }
  static std::string Joined(const std::string& path) {
    std::string out;
    for (const std::string& t : Values(path)) out += (out.empty() ? "" : " ") + t;
    return out;
  }
  // Reads the front window at the moment of the call, so the dialog must already be open. Item
  // rectangles are local to the dialog, while a click needs global coordinates.
  Point ItemPoint(short item) {
    Rect r{};
    GetDItemRect(GetDialogFromWindow(FrontWindow()), item, &r);
    return Global(FrontWindow(), Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>(r.left + 10)});
  }
  // The point is worked out now but the click lands `after` ticks later, so the dialog must not
  // move in between.
  void Press(short item, UInt32 after = 2) { input->Click(ItemPoint(item), 0, TickCount() + after, 1); }
  // Replaces the name field's text (all of it is selected) and presses OK.
  void TypeNameAndOK(const std::string& name) {
    input->TypeString(name, 0, TickCount() + 2, 2);
    // The click has to wait for the typing that starts at tick 2. "Pos" gives 8 + 2 * 3 = 14
    // ticks, and a longer name pushes OK back by two ticks a character.
    Press(kOK, static_cast<UInt32>(8 + 2 * name.size()));
  }
  // The first byte is the length. The cast keeps a length above 127 from turning negative where
  // char is signed.
  static std::string Prompt(const char* p) { return std::string(p + 1, static_cast<unsigned char>(p[0])); }
  LaterSteps later;
};

TEST_F(TypeDialogTest, ANewDefinitionTakesTheFirstEnabledTypeAndAttribute) {
  List("Dur Text Duration");
  // What the dialog opens on: the first listed event type and its first attribute.
  TypeDesc* first = FindNthTypeDesc(sbOdevs, 1);
  ASSERT_NE(first, nullptr);
  ASSERT_GT(first->attribCount, 0);
  const std::string attribute = Prompt(first->attribs[0].prompt);
  later.At(TickCount() + 3, [&] {
    ExpectGoldenWindow(FrontWindow(), MENTOVA_TEST_FIXTURES, "attribute-type.png");
    Press(kOK);
  });
  char name[256] = "";
  const short got = GetAttribType(Ref("Obj>>Fields"), nullptr, name, attr_IS_FIELD);
  // The result tells the multiplicity of the chosen attribute: -1 for multiple, 1 for single, and
  // 0 is left for Cancel.
  EXPECT_EQ(got, first->attribs[0].multiple ? -1 : 1);
  EXPECT_EQ(name, attribute) << "the name follows the chosen attribute";
  EXPECT_EQ(Joined("Obj>>Fields"), "Dur Text Duration ; " + attribute + " " + first->name + " " + attribute);

  later.At(TickCount() + 3, [&] { Press(kCancel); });
  EXPECT_EQ(GetAttribType(Ref("Obj>>Fields"), nullptr, name, 0), 0);
}

TEST_F(TypeDialogTest, ANameInUseIsRefusedAndTheOwnNameInOtherCasePasses) {
  List("Dur Text Duration ; Pos Text Duration");
  later.At(TickCount() + 3, [&] { TypeNameAndOK("Pos"); });
  // The refusal leaves the dialog open, so a second step has to end the call. OK falls at about 3
  // + 14 = 17 ticks, well before this Cancel at 60.
  later.At(TickCount() + 60, [&] { Press(kCancel); });
  char name[256] = "";
  EXPECT_EQ(ChangeAttribType(Ref("Obj>>Fields"), nullptr, "Dur", name, 0), 0) << "refused, then cancelled";
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_NE(seen()[0].text.find("Pos"), std::string::npos);
  EXPECT_EQ(Joined("Obj>>Fields"), "Dur Text Duration ; Pos Text Duration");

  seen().clear();
  // The name differs from the definition's own name in case alone, so the check for a name in use
  // must leave out the definition being changed.
  later.At(TickCount() + 3, [&] { TypeNameAndOK("dUR"); });
  EXPECT_NE(ChangeAttribType(Ref("Obj>>Fields"), nullptr, "Dur", name, 0), 0);
  EXPECT_TRUE(seen().empty());
  EXPECT_STREQ(name, "dUR");
  EXPECT_EQ(Values("Obj>>Fields")[0], "dUR");
}

TEST_F(TypeDialogTest, AStandardEventAttributeNameIsQuestionedAndCancelKeepsTheDialog) {
  List("Dur Text Duration");
  ASSERT_GT(sbOdevCount, 0);
  std::string standard;
  // Takes the first attribute of the first type that has one; the empty() test ends the search
  // there.
  for (short t = 0; t < sbOdevCount && standard.empty(); ++t)
    if (sbOdevs[t].attribCount > 0) standard = sbOdevs[t].attribs[0].attrib;
  ASSERT_FALSE(standard.empty());
  // Answers the question about the name, not the dialog itself. The dialog stays open after it and
  // needs the Cancel queued for tick 80; an eight-letter name has its OK at about 3 + 8 + 16 = 27.
  answer() = MSG_CANCEL;
  later.At(TickCount() + 3, [&] { TypeNameAndOK(standard); });
  later.At(TickCount() + 80, [&] { Press(kCancel); });
  char name[256] = "";
  EXPECT_EQ(GetAttribType(Ref("Obj>>Fields"), nullptr, name, attr_CHECK_KEY), 0);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].icon, 2);
  EXPECT_EQ(seen()[0].defaultCode, MSG_CANCEL) << "Cancel is the default";
  EXPECT_EQ(Joined("Obj>>Fields"), "Dur Text Duration");
}

TEST_F(TypeDialogTest, TheTypePopUpDisablesTypesWithoutAttributesOfTheAskedKind) {
  for (short flags : {et_Multiple, et_Single}) {
    MenuHandle m = MakeEventTypesMenu(1, flags);
    ASSERT_NE(m, nullptr);
    for (short item = 1; item <= CountMenuItems(m); ++item) {
      // Menu items and types are both counted from 1 in the same order, so the item number finds
      // its type directly.
      TypeDesc* t = FindNthTypeDesc(sbOdevs, item);
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(IsMenuItemEnabled(m, item) != 0, HasMultOrSingType(t, flags == et_Multiple ? 1 : 0) != 0)
          << t->name << " flags " << flags;
    }
    DisposeMenu(m);
  }
  // A type of single attributes only, with multiplicity 1.
  TypeDesc single{};
  // Value-initialised, so `multiple` is 0 and the type's one attribute counts as single.
  TypeAttribDesc one{};
  single.attribCount = 1;
  single.attribs = &one;
  EXPECT_EQ(HasMultOrSingType(&single, 1), 0);
  EXPECT_EQ(HasMultOrSingType(&single, 0), 1);
}

}  // namespace
