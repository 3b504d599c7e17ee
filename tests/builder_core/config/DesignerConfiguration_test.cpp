// The designer catalogue: the order its resources are taken in, the
// records filled from their fields, and the errors of a malformed one.
#include <cstring>
#include <string>
#include <vector>

#include "CatalogueFixture.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "runtime/extensions/ExtensionRegistry.h"

namespace {

using namespace catalogue_test;

// An event type of the given name with no attributes.
std::string Event(int id, const std::string& name, const std::string& prompt = "") {
  // The strings and numbers stand in record order: the prompt, three more strings, the three
  // colour parts, the flags, and the count of attribute items. The colour parts 1 2 3 differ so
  // that a mixed-up component shows, and the closing 0 means that no items may follow.
  return "resource 'evnt' " + std::to_string(id) + " " + Q(name) + "\n  pstring " + Q(prompt) +
         " \"\" \"\" \"\"\n  short 1 2 3\n  pstring \"\"\n  short 0\nend\n";
}

// The number in parentheses is the priority and the text before it is the name, so "Text(10)"
// gives 10 and "Text", and blanks around the number do not matter. With no parentheses, no number
// in them, or no closing one, the priority is 50, and the name still ends at the opening
// parenthesis. A negative priority is kept, and a name may come out empty.
TEST(CatalogueNames, PriorityAndNameOfAResourceName) {
  const struct {
    const char* resourceName;
    short priority;
    const char* name;
  } cases[] = {
      {"Text(10)", 10, "Text"}, {"Pict", 50, "Pict"},       {"X(abc)", 50, "X"},
      {"Y(-3)", -3, "Y"},       {"Z(\")\"4)", 50, "Z"},      {"W( 7 )", 7, "W"},
      {"V(", 50, "V"},          {"(5)", 5, ""},
  };
  for (const auto& c : cases) {
    char name[256];
    EXPECT_EQ(CatalogueNamePriority(c.resourceName, name, sizeof name), c.priority) << c.resourceName;
    EXPECT_STREQ(name, c.name) << c.resourceName;
  }
}

// Lower numbers come first, and "Pict" has none, so it counts as 50 and falls between 10 and 60.
// "A" and "b" share 60 and are ordered by name, although "b" has the lower ID and stands first in
// the description.
TEST_F(CatalogueTest, TablesAreSortedByPriorityThenName) {
  Open(Event(128, "Text(10)") + Event(129, "Pict") + Event(130, "Sound(5)") + Event(131, "b(60)") +
       Event(132, "A(60)") + EmptySetsBut({}));
  ReadDesignerConfiguration();
  ASSERT_EQ(sbOdevCount, 5);
  const char* order[] = {"Sound", "Text", "Pict", "A", "b"};
  for (int i = 0; i < 5; i++) EXPECT_STREQ(sbOdevs[i].name, order[i]) << i;
  EXPECT_EQ(Pascal(sbOdevs[0].prompt), "Sound") << "an empty prompt is the name";
  EXPECT_EQ(sbOdevs[0].color.green, 2);
  // The text after the arrows is evaluated only when the expectation fails, which is just when
  // there is a first message to index.
  EXPECT_TRUE(seen().empty()) << seen()[0].text;

  // Once read, the catalogue stays as it is.
  TypeDesc* before = sbOdevs;
  ReadDesignerConfiguration();
  // The same pointer shows that the second call built no new table. A test that wants another file
  // read must call ForgetDesignerConfiguration first.
  EXPECT_EQ(sbOdevs, before);
  EXPECT_EQ(sbOdevCount, 5);
  EXPECT_EQ(sbActionCount, 0) << "a type without resources is an empty table";
  // An empty table still has a non-null pointer, so the count, not the pointer, tells whether
  // there are entries.
  EXPECT_NE(sbActions, nullptr);
}

TEST_F(CatalogueTest, AttributeItemsTakeTheirDefinitionAndDefaults) {
  // An event type's item has five strings: the definition's name, the attribute name, the prompt,
  // an addition to the message, and a default. "Dur" leaves only its prompt empty, while "Pos"
  // gives nothing beyond its definition but a prompt, so between them they cover the fallbacks for
  // both name and prompt.
  Open(Attr(128, "Dur", "M0", "EventDuration", "base ", "1000") + Attr(129, "Pos") +
       "resource 'evnt' 128 \"Text\"\n"
       "  pstring \"Text Prompt\" \"Stimulus\" \"\" \"500\"\n"
       "  short 0 0 0\n"
       "  pstring \"+Pict+\"\n"
       "  short 2\n"
       "  pstring \"Dur\" \"Duration\" \"\" \"more\" \"250\"\n"
       "  pstring \"Pos\" \"\" \"Where\" \"\" \"\"\n"
       "end\n" +
       EmptySetsBut({}));
  ReadDesignerConfiguration();
  ASSERT_EQ(sbOdevCount, 1);
  const TypeDesc& t = sbOdevs[0];
  EXPECT_EQ(Pascal(t.prompt), "Text Prompt");
  EXPECT_STREQ(t.direct, "Stimulus");
  EXPECT_STREQ(t.duration, "500");
  EXPECT_STREQ(t.flags, "+Pict+");
  ASSERT_EQ(t.attribCount, 2);
  const TypeAttribDesc& dur = t.attribs[0];
  EXPECT_STREQ(dur.defName, "Dur");
  EXPECT_STREQ(dur.attrib, "Duration");
  EXPECT_EQ(Pascal(dur.prompt), "Duration") << "an empty prompt shows the attribute name";
  EXPECT_STREQ(dur.cprompt, "Duration");
  EXPECT_STREQ(dur.dcod, "EventDuration");
  // The item's text is joined to the definition's without a separator: "base " and "more" give
  // "base more" only because the definition ends in a blank.
  EXPECT_STREQ(dur.message, "base more");
  EXPECT_STREQ(dur.defval, "250") << "the item's default overrides the definition's";
  // The attribute points back to its type's record in the table itself, so the pointer would go
  // stale if the records were moved after it was set.
  EXPECT_EQ(dur.inType, &sbOdevs[0]);
  const TypeAttribDesc& pos = t.attribs[1];
  EXPECT_STREQ(pos.attrib, "Pos") << "an empty attribute name is the definition name";
  EXPECT_STREQ(pos.cprompt, "Where");
  EXPECT_TRUE(seen().empty()) << seen()[0].text;
}

// In these cases the first character makes an attribute multiple when it is M, and the second
// turns the smart dialog off when it is 0. A missing second character leaves it on, so empty flags
// give 0 and 1. Characters after the second change neither.
TEST_F(CatalogueTest, AttributeFlagsGiveMultiplicityAndSmartMode) {
  const struct {
    const char* flags;
    char multiple, smart;
  } cases[] = {{"M1", 1, 1}, {"M", 1, 1}, {"M0", 1, 0}, {"", 0, 1}, {"x0", 0, 0}, {"x1abc", 0, 1}};
  std::string desc, items;
  int id = 128;
  // Each case gets its own definition, F128 onwards, and one item naming it, both in case order.
  // That is why attribs[i] can be checked against cases[i] below.
  for (const auto& c : cases) {
    const std::string name = std::string("F") + std::to_string(id);
    desc += Attr(id, name, c.flags);
    // An action's item has four strings, one fewer than an event type's. A fifth would be read as
    // the start of the next item.
    items += "  pstring " + Q(name) + " \"\" \"\" \"\"\n";
    id++;
  }
  // The count of 6 must equal the number of cases, as do the count and the loop limit checked
  // below; a new case changes all three.
  desc += "resource 'actn' 128 \"Act\"\n  pstring \"\" \"\" \"\"\n  short 6\n" + items + "end\n";
  Open(desc + EmptySetsBut({}));
  ReadDesignerConfiguration();
  ASSERT_EQ(sbActionCount, 1);
  ASSERT_EQ(sbActions[0].attribCount, 6);
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(sbActions[0].attribs[i].multiple, cases[i].multiple) << cases[i].flags;
    EXPECT_EQ(sbActions[0].attribs[i].smartDialog, cases[i].smart) << cases[i].flags;
    EXPECT_STREQ(sbActions[0].attribs[i].flags, cases[i].flags);
  }
}

// The set's own item comes first, then one attribute for each 'expa' resource, named by the
// resource. Sorting by ID or by name would put "Alpha" (200) before "Zeta" (300), so only file
// order gives the result expected here. The set is supplied in the description, which is why it is
// excepted from the empty ones.
TEST_F(CatalogueTest, ExtraExperimentAttributesFollowInFileOrder) {
  // File order differs from both ID order and name order.
  Open(Attr(128, "Format") + Attr(129, "Zeta") + Attr(130, "Alpha") +
       "resource 'othr' 128 \"Experiment\"\n"
       "  pstring \"\" \"\" \"\" \"\"\n  short 0 0 0\n  pstring \"\"\n  short 1\n"
       "  pstring \"Format\" \"\" \"\" \"\" \"\"\n"
       "end\n"
       "resource 'expa' 300 \"Zeta\"\n  pstring \"\" \"Zeta Prompt\" \"\" \"\"\nend\n"
       "resource 'expa' 200 \"Alpha\"\n  pstring \"\" \"\" \"\" \"9\"\nend\n" +
       EmptySetsBut({"Experiment"}));
  ReadDesignerConfiguration();
  ASSERT_EQ(expAttribTypes.attribCount, 3);
  EXPECT_STREQ(expAttribTypes.name, "Experiment");
  EXPECT_STREQ(expAttribTypes.attribs[0].attrib, "Format");
  EXPECT_STREQ(expAttribTypes.attribs[1].attrib, "Zeta");
  EXPECT_STREQ(expAttribTypes.attribs[1].cprompt, "Zeta Prompt");
  EXPECT_STREQ(expAttribTypes.attribs[2].attrib, "Alpha");
  EXPECT_STREQ(expAttribTypes.attribs[2].defval, "9");
  // The attributes added from 'expa' resources must point to the same set as the one listed in it.
  for (int i = 0; i < 3; i++) EXPECT_EQ(expAttribTypes.attribs[i].inType, &expAttribTypes);
}

// The definition's 200 characters fit the message field, but 200 + 100 = 300 do not. The addition
// is then left out whole, not cut to fit, and the stored message stays at 200. Here the read
// returns after the exit message, so the table can still be examined.
TEST_F(CatalogueTest, TooLongTextsEndTheProgramAndAreLogged) {
  // A message of 200 characters and an addition of 100.
  const std::string base(200, 'm'), addition(100, 'a');
  Open(Attr(128, "Long", "", "Field", base) +
       "resource 'actn' 128 \"Act\"\n  pstring \"\" \"\" \"\"\n  short 1\n"
       "  pstring \"Long\" \"\" " + Q(addition) + " \"\"\nend\n" + EmptySetsBut({}));
  ReadDesignerConfiguration();
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].header, "Builder");
  EXPECT_EQ(seen()[0].icon, 11);
  // Only the first 50 characters are looked for, so the message may shorten the text it quotes.
  // The definition's text is all m's and cannot match by chance.
  EXPECT_NE(seen()[0].text.find(addition.substr(0, 50)), std::string::npos) << seen()[0].text;
  EXPECT_EQ(seen()[0].defaultCode, MSG_EXIT) << "only the exit button";
  EXPECT_NE(Log().find(addition.substr(0, 50)), std::string::npos);
  EXPECT_EQ(std::strlen(sbActions[0].attribs[0].message), 200u) << "nothing longer than its field is stored";
}

TEST_F(CatalogueTest, FieldsRunningPastTheResourceAreReportedNotRead) {
  // The bytes follow the record: four strings with a length byte each, six bytes of colour, the
  // flags, and a two-byte item count. "05 41 42" promises five characters and has two; the second
  // case has two of the six colour bytes; the third counts three items and ends there. In the
  // last, hex 21 is 33, more than the 31 characters a prompt may have.
  const struct {
    const char* bytes;  // 'evnt' data as hex
    const char* why;
  } cases[] = {
      {"05 41 42", "a prompt longer than the bytes left"},
      {"00 00 00 00 0001", "the colour cut short"},
      {"00 00 00 00 000000000000 00 0003", "attribute items missing"},
      {"", "no bytes at all"},
      {"21 414141414141414141414141414141414141414141414141414141414141414141", "a prompt of 33 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Each round must start afresh. Old messages would spoil the count of one, a catalogue already
    // read would not be read again, and a file left open would add its own "Bad" type to the next.
    seen().clear();
    ForgetDesignerConfiguration();
    if (file > 0) CloseResFile(file);
    std::string hex = c.bytes;
    // For the empty case the hex line is left out altogether, which gives a resource with a name
    // but no data.
    Open(std::string("resource 'evnt' 128 \"Bad\"\n") + (hex.empty() ? "" : "  hex " + hex + "\n") + "end\n" +
         EmptySetsBut({}));
    ReadDesignerConfiguration();
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].defaultCode, MSG_EXIT);
    EXPECT_EQ(seen()[0].icon, 11);
    // The malformed type keeps its place in the table, with no attributes and a prompt within its
    // field, so later code finds a usable record.
    ASSERT_EQ(sbOdevCount, 1);
    EXPECT_EQ(sbOdevs[0].attribCount, 0);
    // The first byte is the Pascal length. Without the cast, a length above 127 could be negative
    // where char is signed, and would pass this check.
    EXPECT_LE(static_cast<unsigned char>(sbOdevs[0].prompt[0]), 31);
  }
}

// One read reports both faults, the missing set before the missing definition, and each message
// names the resource type and the name sought.
TEST_F(CatalogueTest, MissingDefinitionsAndSetsAreFatal) {
  Open("resource 'actn' 128 \"Act\"\n  pstring \"\" \"\" \"\"\n  short 1\n  pstring \"Nowhere\" \"\" \"\" \"\"\nend\n" +
       EmptySetsBut({"Misc"}));
  ReadDesignerConfiguration();
  ASSERT_EQ(seen().size(), 2u);
  EXPECT_NE(seen()[0].text.find("'othr'"), std::string::npos) << seen()[0].text;
  EXPECT_NE(seen()[0].text.find("Misc"), std::string::npos);
  EXPECT_NE(seen()[1].text.find("'attr'"), std::string::npos) << seen()[1].text;
  EXPECT_NE(seen()[1].text.find("Nowhere"), std::string::npos);
  for (const Message& m : seen()) {
    EXPECT_EQ(m.header, "Builder");
    EXPECT_EQ(m.defaultCode, MSG_EXIT);
  }
}

// An unknown module is only a warning: icon 5 and an OK button, where a malformed catalogue gives
// icon 11 and an exit. The record stays in its table with its other fields filled and a qorx of 0,
// so code using an order or deletion must expect 0 there.
TEST_F(CatalogueTest, OrdersOfNoModuleAreReportedAndKeptWithoutOne) {
  Open(
      "resource 'ordr' 128 \"NoSuchOrder\"\n  pstring \"Never\" \"\" \"Edit\" \"msg\" \"fl\"\nend\n"
      "resource 'dele' 128 \"NoSuchDeletion\"\n  pstring \"\" \"\" \"\" \"\" \"\"\nend\n" +
      EmptySetsBut({}));
  ReadDesignerConfiguration();
  ASSERT_EQ(sbOrderCount, 1);
  EXPECT_EQ(sbOrders[0].qorx, 0);
  EXPECT_STREQ(sbOrders[0].cprompt, "Never");
  EXPECT_STREQ(sbOrders[0].dcod, "Edit");
  EXPECT_STREQ(sbOrders[0].flags, "fl");
  ASSERT_EQ(sbDeletionCount, 1);
  EXPECT_EQ(sbDeletions[0].qorx, 0);
  ASSERT_EQ(seen().size(), 2u);
  EXPECT_EQ(seen()[0].icon, 5);
  EXPECT_EQ(seen()[0].defaultCode, MSG_OK);
  EXPECT_NE(seen()[0].text.find("order"), std::string::npos);
  EXPECT_NE(seen()[0].text.find("NoSuchOrder"), std::string::npos);
  EXPECT_NE(seen()[1].text.find("deletion"), std::string::npos);
  EXPECT_NE(Log().find("NoSuchDeletion"), std::string::npos);
}

// Each type has its own number of strings: seven for an input device, three for a timer, two for a
// data filter or a flag. "Key" and "Data" leave the prompt empty and show their names instead. The
// default "Key(a)" keeps its parentheses, as a priority is taken from resource names only.
TEST_F(CatalogueTest, DevicesTimersFiltersAndFlagsReadTheirFields) {
  Open(
      "resource 'inpt' 128 \"Key\"\n  pstring \"\" \"\" \"InputDevices\" \"m\" \"Key(a)\" \"No Key\" \"f\"\nend\n"
      "resource 'timr' 128 \"Clock\"\n  pstring \"The Clock\" \"\" \"t\"\nend\n"
      "resource 'dfil' 128 \"Data\"\n  pstring \"\" \"\"\nend\n"
      "resource 'eflg' 128 \"Practice\"\n  pstring " +
      Q(std::string(63, 'p')) + " \"\"\nend\n" + EmptySetsBut({}));
  ReadDesignerConfiguration();
  ASSERT_EQ(sbIdevCount, 1);
  EXPECT_STREQ(sbIdevs[0].cprompt, "Key");
  EXPECT_STREQ(sbIdevs[0].dcod, "InputDevices");
  EXPECT_STREQ(sbIdevs[0].defval, "Key(a)");
  EXPECT_EQ(Pascal(sbIdevs[0].none), "No Key");
  ASSERT_EQ(sbTimerCount, 1);
  EXPECT_STREQ(sbTimers[0].cprompt, "The Clock");
  EXPECT_STREQ(sbTimers[0].flags, "t");
  ASSERT_EQ(sbDfilCount, 1);
  EXPECT_STREQ(sbDfils[0].cprompt, "Data");
  ASSERT_EQ(sbFlagCount, 1);
  EXPECT_EQ(std::strlen(sbFlags[0].cprompt), 63u) << "a flag's prompt holds 63 characters";
  EXPECT_TRUE(seen().empty()) << seen()[0].text;
}

}  // namespace

namespace {

using namespace catalogue_test;

// The application's own configuration reads without a message, and its
// order and deletion procedures name registered modules.
TEST_F(CatalogueTest, TheApplicationsConfigurationReadsCleanly) {
  const std::string path = std::string(MENTOVA_BUILD_DIR) + "/Mentova.rsrc";
  file = OpenResFilePath(path.c_str(), 1);
  ASSERT_GT(file, 0);
  // The modules must be registered before the catalogue is read, because each order and deletion
  // looks up its module during the read. The other way round, qorx would be 0 and every one would
  // be reported.
  ReadAvailableQorExtensions();
  ReadDesignerConfiguration();
  // Each message becomes a failure of its own, so a broken configuration shows all its errors in
  // one run.
  for (const Message& m : seen()) ADD_FAILURE() << m.text;
  ASSERT_GT(sbOdevCount, 0);
  EXPECT_STREQ(sbOdevs[0].name, "Text");
  EXPECT_GT(sbActionCount, 0);
  EXPECT_GT(sbIdevCount, 0);
  EXPECT_GT(eventAttribTypes.attribCount, 0);
  EXPECT_GT(expAttribTypes.attribCount, 0);
  for (short i = 0; i < sbOrderCount; i++) EXPECT_NE(sbOrders[i].qorx, 0) << sbOrders[i].name;
  for (short i = 0; i < sbDeletionCount; i++) EXPECT_NE(sbDeletions[i].qorx, 0) << sbDeletions[i].name;
  // Every input device can end a duration and start an action, as the
  // duration dialog offers the devices whose flags say so; the keyboard's
  // and the mouse's conditions have their own editors.
  for (short i = 0; i < sbIdevCount; i++) {
    const std::string flags = sbIdevs[i].flags;
    EXPECT_NE(flags.find("Dur"), std::string::npos) << sbIdevs[i].name;
    EXPECT_NE(flags.find("Act"), std::string::npos) << sbIdevs[i].name;
    const std::string name = sbIdevs[i].name;
    if (name == "Key" || name == "Mouse") {
      EXPECT_STREQ(sbIdevs[i].dcod, name == "Key" ? "KeyState" : "MouseState");
    }
  }
}

// The palettes, the duration dialog, the action lists and the experiment's
// choice lists draw each type by the small icon of its name; one without it
// shows the unknown object's "?".
TEST_F(CatalogueTest, EveryTypeTheBuilderDrawsHasASmallIconOfItsName) {
  const std::string path = std::string(MENTOVA_BUILD_DIR) + "/Mentova.rsrc";
  file = OpenResFilePath(path.c_str(), 1);
  ASSERT_GT(file, 0);
  ReadAvailableQorExtensions();
  ReadDesignerConfiguration();
  // The tables have different record types, so name and icon are copied into one list. The names
  // are still pointers into the catalogue, which must not be forgotten while the list is in use.
  struct Named {
    const char* kind;
    const char* name;
    SInt32 icon;
  };
  std::vector<Named> all;
  for (short i = 0; i < sbOdevCount; i++) all.push_back({"event type", sbOdevs[i].name, sbOdevs[i].iconID});
  for (short i = 0; i < sbIdevCount; i++) all.push_back({"input device", sbIdevs[i].name, sbIdevs[i].icon});
  for (short i = 0; i < sbActionCount; i++) all.push_back({"action", sbActions[i].name, sbActions[i].iconID});
  for (short i = 0; i < sbTimerCount; i++) all.push_back({"timer", sbTimers[i].name, sbTimers[i].iconID});
  for (short i = 0; i < sbDfilCount; i++) all.push_back({"data filter", sbDfils[i].name, sbDfils[i].iconID});
  for (short i = 0; i < sbFlagCount; i++) all.push_back({"experiment flag", sbFlags[i].name, sbFlags[i].iconID});
  // Without a lower limit, empty tables would let the loop below pass without checking anything.
  ASSERT_GT(all.size(), 20u);
  for (const Named& n : all) {
    // Only the low sixteen bits are the icon's resource ID, so 0x00010080 would count as 128.
    EXPECT_NE(n.icon & 0xFFFF, kUnknownObjectIcon) << n.kind << " " << n.name << " has no icon of its own";
    // Get1Resource searches the current resource file alone, so an icon of the same ID in another
    // open file does not count. Resource IDs are signed, hence the cast: 0xFF80 becomes -128.
    EXPECT_NE(Get1Resource('ics#', static_cast<SInt16>(n.icon & 0xFFFF)), nullptr) << n.kind << " " << n.name;
  }
}

}  // namespace
