// The script editor's keyword menus: submenu identifiers, the submenus of
// 'tmnu' and 'imnu' resources and of keyword-list editors, the three
// fills, and the event-type lookups.
#include <cstring>
#include <string>
#include <vector>

#include "ResCompiler.h"
#include "builder_core/config/KeywordMenus.h"
#include "platform/menus/MenuBar.h"
#include "script/edit/editing/EditFixture.h"

namespace {

using MenuTexts = std::vector<std::string>;

// A Pascal string has its length in byte 0 and its characters from byte 1, with no terminator to
// rely on, so the length is passed explicitly.
std::string Text(MenuHandle m, SInt16 item) {
  Str255 s;
  GetMenuItemText(m, item, s);
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// Menu items are numbered from 1, so the loop includes the count itself.
MenuTexts Items(MenuHandle m) {
  MenuTexts out;
  for (SInt16 i = 1; i <= CountMenuItems(m); i++) out.push_back(Text(m, i));
  return out;
}

std::string Title(MenuHandle m) {
  Str255 s;
  GetMenuTitle(m, s);
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// Writes the Pascal form and, when cprompt is given, the C form of the same text. Nothing is
// checked against the field sizes, so callers must pass short texts. Event types are filled with a
// null cprompt.
void SetPrompt(char* prompt, char* cprompt, const std::string& text) {
  prompt[0] = static_cast<char>(text.size());
  std::memcpy(prompt + 1, text.data(), text.size());
  if (cprompt) std::strcpy(cprompt, text.c_str());
}

TypeAttribDesc Attribute(const std::string& defName, const std::string& attrib, const std::string& prompt,
                         const std::string& dcod = "Field", const std::string& message = "") {
  // The braces zero every field not set below, so flags and default are empty and the type pointer
  // is null.
  TypeAttribDesc a{};
  std::strcpy(a.defName, defName.c_str());
  std::strcpy(a.attrib, attrib.c_str());
  SetPrompt(a.prompt, a.cprompt, prompt);
  std::strcpy(a.dcod, dcod.c_str());
  std::strcpy(a.message, message.c_str());
  return a;
}

class KeywordMenuTest : public edit_test::EditTest {
 protected:
  void SetUp() override {
    edit_test::EditTest::SetUp();
    ClearMenuBar();
    // The fixture's submenus, on top of the application's file.
    std::vector<rescomp::CompiledResource> res;
    std::vector<std::string> errors;
    // A 'tmnu' or 'imnu' resource has a count and then two strings for each menu, the first being
    // the name of a 'MENU' resource. "Three" names one that does not exist. "Alone" has a count of
    // 0, and the tests expect the menu of its own name for it.
    ASSERT_TRUE(rescomp::CompileDescription(
        "resource 'tmnu' 128 \"Three\"\n  short 3\n  pstring \"First\" \"\" \"Missing\" \"\" \"Third\" \"\"\nend\n"
        "resource 'tmnu' 129 \"Alone\"\n  short 0\nend\n"
        "resource 'imnu' 128 \"Keys\"\n  short 1\n  pstring \"Key Menu\" \"\"\nend\n"
        "resource 'MENU' 2000 \"First\"\n  title \"First Title\"\n  item \"a\"\nend\n"
        "resource 'MENU' 2001 \"Third\"\n  title \"Third Title\"\n  item \"c\"\nend\n"
        "resource 'MENU' 2002 \"Alone\"\n  title \"Alone Title\"\n  item \"x\"\nend\n"
        "resource 'MENU' 2003 \"Key Menu\"\n  title \"Key Title\"\n  item \"k\"\nend\n",
        "menus.r", &res, &errors))
        << errors[0];
    const std::string path = dir + "/menus.rsrc";
    ASSERT_TRUE(rescomp::WriteResourceFile(path, res, &errors)) << errors[0];
    menus = OpenResFilePath(path.c_str(), 1);
    ASSERT_GT(menus, 0);
    // Counted afresh, as in a new run of the program.
    subMenuAdditionIndex = 101;
    // DoneWithMenuFillIn in TearDown closes what this call begins, so each test makes its fills
    // between the two.
    SetUpForMenuFillIn();
  }
  void TearDown() override {
    DoneWithMenuFillIn();
    // The submenus made stay installed; they go with the test.
    for (SInt16 id = 1; id < 2100; id++)
      if (MenuHandle m = GetMenuHandle(id)) DisposeMenu(m);
    // The menus are disposed of first, because closing a resource file also releases the resources
    // loaded from it.
    CloseResFile(menus);
    // The tests point these tables at arrays local to their own bodies, which are gone by now.
    // Pointers and counts are cleared together so that nothing later follows them.
    sbOdevs = sbActions = nullptr;
    sbIdevs = nullptr;
    sbOdevCount = sbActionCount = sbIdevCount = 0;
    expAttribTypes = trialAttribTypes = eventAttribTypes = TypeDesc{};
    edit_test::EditTest::TearDown();
  }
  SInt16 menus = -1;
};

// From 101 to 215 there are 115 numbers, and 103 is taken, which leaves the 114 the loop asks for.
// The next call finds none and returns 0, so a caller must treat 0 as having no submenu.
TEST_F(KeywordMenuTest, SubmenuIdentifiersRunOutOnceAndPassOverThoseInUse) {
  MenuHandle taken = NewMenu(103, reinterpret_cast<ConstStr255Param>("\x05Taken"));
  // NewMenu alone does not put a menu in the menu list. Inserting it with hierMenu does, without
  // showing a title in the menu bar, and that makes 103 count as used.
  InsertMenu(taken, hierMenu);
  std::vector<short> got;
  for (int i = 0; i < 114; i++) got.push_back(GetExtensionSubmenuID());
  EXPECT_EQ(got[0], 101);
  EXPECT_EQ(got[1], 102);
  EXPECT_EQ(got[2], 104) << "103 is in the menu list";
  EXPECT_EQ(got.back(), 215);
  EXPECT_TRUE(seen().empty());
  EXPECT_EQ(GetExtensionSubmenuID(), 0);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_NE(seen()[0].text.find("too many submenus"), std::string::npos) << seen()[0].text;
  EXPECT_EQ(seen()[0].icon, 2);
  EXPECT_EQ(GetExtensionSubmenuID(), 0);
  EXPECT_EQ(seen().size(), 1u) << "reported once";
}

// "Three" takes 101 to 103 in one go, one for each menu it names, and the missing second menu
// leaves a gap at 102. The lower-case "three" finds the same definition, so no more identifiers
// are used and the missing menu is reported once, not twice.
TEST_F(KeywordMenuTest, AResourceOfThreeMenusMissingOneUsesThreeIdentifiers) {
  TypeAttribDesc attribs[] = {Attribute("Three", "Size", "Size"), Attribute("three", "Other", "Other")};
  // The literal is an empty Pascal title: its first byte, the length, is 0.
  MenuHandle menu = NewMenu(234, reinterpret_cast<ConstStr255Param>("\0"));
  // With 1 as the last argument, each attribute gets a line of its name and a colon before its
  // submenus. The next test passes 0 and gets the submenus alone.
  EXPECT_EQ(DoAttributeListToMenu(attribs, 2, menu, 1), 2);
  // Both attributes share the definition's submenus, read once.
  EXPECT_EQ(Items(menu), (MenuTexts{"Size:", "First Title", "Third Title", "Other:", "First Title", "Third Title"}));
  EXPECT_EQ(GetItemSubmenuID(menu, 2), 101);
  EXPECT_EQ(GetItemSubmenuID(menu, 3), 103) << "the missing menu's identifier stays used";
  EXPECT_EQ(GetMenuHandle(102), nullptr);
  EXPECT_NE(GetMenuHandle(103), nullptr);
  EXPECT_EQ(GetExtensionSubmenuID(), 104);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_NE(seen()[0].text.find("Couldn't find named 'MENU': Missing"), std::string::npos) << seen()[0].text;
  DisposeMenu(menu);
}

// The tokens come from the line of the message that begins with the editor's own name and a colon;
// quotes hold "Not Now" together as one token. The second attribute is a Checkboxes editor, but
// its message has only an "Other" line, so it yields no menu.
TEST_F(KeywordMenuTest, KeywordEditorsGiveAnItalicMenuOfTheirTokens) {
  TypeAttribDesc attribs[] = {
      Attribute("Erase", "Erase", "Erase It", "Buttons", "\rButtons: Yes No \"Not Now\""),
      Attribute("Empty", "Empty", "Empty", "Checkboxes", "\rOther: a"),
      Attribute("Alone", "Alone", "Alone"),
  };
  MenuHandle menu = NewMenu(234, reinterpret_cast<ConstStr255Param>("\0"));
  DoAttributeListToMenu(attribs, 3, menu, 0);
  ASSERT_EQ(Items(menu), (MenuTexts{"    Erase It", "Alone Title"}));
  Style style = 0;
  GetItemStyle(menu, 1, &style);
  EXPECT_EQ(style, italic);
  MenuHandle keys = GetMenuHandle(GetItemSubmenuID(menu, 1));
  ASSERT_NE(keys, nullptr);
  // The title keeps "<I", which the Menu Manager takes as the mark for italic when an item is
  // appended. In the parent menu it has therefore become the item's style and is gone from its
  // text.
  EXPECT_EQ(Title(keys), "    <IErase It");
  EXPECT_EQ(Items(keys), (MenuTexts{"Yes", "No", "Not Now"}));
  // The editor without tokens used an identifier and made nothing.
  EXPECT_EQ(GetItemSubmenuID(menu, 2), 103);
  DisposeMenu(menu);
}

TEST_F(KeywordMenuTest, TheThreeFillsListTheCatalogue) {
  TypeAttribDesc eventAttribs[] = {Attribute("Onset", "Onset", "Onset")};
  eventAttribTypes.attribs = eventAttribs;
  eventAttribTypes.attribCount = 1;
  TypeAttribDesc textAttribs[] = {Attribute("Alone", "Stimulus", "Stimulus")};
  TypeDesc odevs[2]{};
  std::strcpy(odevs[0].name, "Text");
  odevs[0].attribs = textAttribs;
  odevs[0].attribCount = 1;
  std::strcpy(odevs[1].name, "Pict");
  sbOdevs = odevs;
  sbOdevCount = 2;
  TypeAttribDesc params[] = {Attribute("Three", "Event", "Event"), Attribute("Value", "Value", "New Value")};
  TypeDesc actions[2]{};
  std::strcpy(actions[0].name, "SetIt");
  actions[0].attribs = params;
  actions[0].attribCount = 2;
  std::strcpy(actions[1].name, "Stop");
  sbActions = actions;
  sbActionCount = 2;
  InDevRec idevs[2]{};
  std::strcpy(idevs[0].name, "Keys");
  std::strcpy(idevs[1].name, "Pointer");
  sbIdevs = idevs;
  sbIdevCount = 2;

  MenuHandle exp = NewMenu(234, reinterpret_cast<ConstStr255Param>("\0"));
  // "Onset" has no submenu resource, so it is only a line. After the separator comes one submenu
  // for each event type, which makes "Text Attribs" item 4 and "Pict Attribs" item 5.
  FillInExperimentKeywords(exp);
  // No experiment or trial attributes: no separators for them.
  ASSERT_EQ(Items(exp), (MenuTexts{"Onset:", "EventType:", "-", "Text Attribs", "Pict Attribs"}));
  MenuHandle text = GetMenuHandle(GetItemSubmenuID(exp, 4));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Items(text), (MenuTexts{"Stimulus:", "Alone Title"}));
  EXPECT_EQ(Items(GetMenuHandle(GetItemSubmenuID(exp, 5))), MenuTexts{});

  MenuHandle act = NewMenu(235, reinterpret_cast<ConstStr255Param>("\0"));
  // An action's line shows its parameters by prompt, hence "New Value" and not "Value", and is
  // followed by the submenus of those parameters. Only "Three" has any, and an action without
  // parameters gets empty brackets.
  FillInActionKeywords(act);
  EXPECT_EQ(Items(act), (MenuTexts{"SetIt[Event, New Value]", "First Title", "Third Title", "Stop[]"}));

  MenuHandle state = NewMenu(236, reinterpret_cast<ConstStr255Param>("\0"));
  // Submenus of an input device are found through the 'imnu' resource of the device's name. "Keys"
  // has one and "Pointer" has none, so the latter stays a single line.
  FillInStateKeywords(state);
  EXPECT_EQ(Items(state), (MenuTexts{"Keys[]", "Key Title", "Pointer[]"}));
  EXPECT_NE(GetItemSubmenuID(state, 2), 0);
  for (MenuHandle m : {exp, act, state}) DisposeMenu(m);
}

// Items count from 1, and the type name is matched without regard to case. An unknown or null type
// also gives 1, so that result does not prove the type was found. The lookup by prompt does regard
// case and gives 0 when nothing matches.
TEST_F(KeywordMenuTest, EventTypesMapToMenuItemsAndPrompts) {
  TypeDesc odevs[2]{};
  std::strcpy(odevs[0].name, "Text");
  SetPrompt(odevs[0].prompt, nullptr, "Text Event");
  std::strcpy(odevs[1].name, "Pict");
  SetPrompt(odevs[1].prompt, nullptr, "Picture");
  sbOdevs = odevs;
  sbOdevCount = 2;
  EXPECT_EQ(EventTypeToMenuItem("pict"), 2);
  EXPECT_EQ(EventTypeToMenuItem("Sound"), 1);
  EXPECT_EQ(EventTypeToMenuItem(nullptr), 1);
  // The buffer goes in as a Pascal prompt and comes back as the C string of the type's name, so it
  // needs room for either.
  char buffer[256] = "\x07Picture";
  EXPECT_EQ(EventPromptToType(buffer), 2);
  EXPECT_STREQ(buffer, "Pict");
  char other[256] = "\x07picture";
  EXPECT_EQ(EventPromptToType(other), 0);
  EXPECT_EQ(std::string(other), "\x07picture") << "left alone";
}

}  // namespace
