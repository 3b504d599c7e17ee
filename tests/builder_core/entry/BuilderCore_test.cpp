// The builder core's services to the attribute editors: naming rules of
// new entries, the builder data entry's mirror attributes, and related
// attributes of an object.
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectNames.h"
#include "builder_core/values/RelatedAttribs.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "script/edit/editing/EditFixture.h"

namespace {

using edit_test::Strings;
using BuilderCoreTest = edit_test::EditTest;

// The types in the file are there to be refused as names: an entry may not be called like an
// action or an input device of the catalogue. "beep" is refused because of "Beep(Tone)", so the
// part in parentheses and the case do not count.
TEST_F(BuilderCoreTest, NewNamesFollowTheRules) {
  // A resource file naming one action type and one input device type.
  const std::string path = dir + "/catalogue.rsrc";
  CreateResFilePath(path.c_str());
  // Permission 3 opens the file for reading and writing, which AddResource needs.
  const SInt16 file = OpenResFilePath(path.c_str(), 3);
  ASSERT_GT(file, 0);
  // The literal is split because B and e are hex digits and would otherwise be taken into the
  // escape. The length 0x0A is the ten characters of "Beep(Tone)".
  const unsigned char beep[] = "\x0A" "Beep(Tone)";
  const unsigned char keys[] = "\x08" "Keyboard";
  // An action without parameters, and an input device of empty fields.
  const std::vector<UInt8> action(5, 0), device(7, 0);
  Handle actionData = NewHandle(static_cast<Size>(action.size()));
  Handle deviceData = NewHandle(static_cast<Size>(device.size()));
  std::memcpy(*actionData, action.data(), action.size());
  std::memcpy(*deviceData, device.data(), device.size());
  // From here the handles belong to the resource file, which releases them on closing, so the test
  // does not dispose of them.
  AddResource(actionData, 'actn', 128, beep);
  AddResource(deviceData, 'inpt', 128, keys);
  // The names come from the catalogue, read from the files open now.
  ForgetDesignerConfiguration();
  OpenLines({"Existing:: 1"});

  struct Case {
    std::string name;
    short ok;
    std::string after;
  };
  // The limit is 49 characters. Trailing commas, blanks, tabs and returns are cut off before the
  // check, so ", " is refused as empty, while a leading blank is refused and left in place.
  const Case cases[] = {
      {std::string(49, 'a'), 1, std::string(49, 'a')},
      {std::string(50, 'a'), 0, std::string(50, 'a')},
      {"Name, \t\r", 1, "Name"},
      {" Lead", 0, " Lead"},
      {", ", 0, ""},
      {"end of", 0, "end of"},
      {"Omit", 0, "Omit"},
      {"factorstructure", 0, "factorstructure"},
      {"a:b", 0, "a:b"},
      {"a\"b", 0, "a\"b"},
      {"a#b", 0, "a#b"},
      {"a\rb", 0, "a\rb"},
      {"a\nb", 0, "a\nb"},
      {"EXISTING", 0, "EXISTING"},
      {"beep", 0, "beep"},
      {"Keyboard", 0, "Keyboard"},
      {"New Position 1", 1, "New Position 1"},
  };
  for (const Case& c : cases) {
    // OKNewName shortens the text in place, so it gets a copy with its own terminator. The result
    // is read back up to the first null because the buffer keeps its old size.
    std::string buffer = c.name;
    buffer.push_back(0);
    EXPECT_EQ(OKNewName(buffer.data()), c.ok) << c.name;
    EXPECT_EQ(std::string(buffer.c_str()), c.after) << c.name;
  }
  EXPECT_EQ(Messages(), "") << "the catalogue read cleanly";
  ForgetDesignerConfiguration();
  CloseResFile(file);
}

TEST_F(BuilderCoreTest, DataAttributesLiveUnderTheMirrorPath) {
  OpenLines({"E:: 1", "\tA: 2"});
  EXPECT_EQ(Ref("BuilderData"), nullptr);
  // A lookup that finds nothing still changes the script, as it creates the data entry and the
  // path down to the mirrored entry.
  EXPECT_EQ(LocateDataAttrib(Ref("E"), "Display"), nullptr);
  EXPECT_NE(Ref("BuilderData"), nullptr) << "reading makes the data entry";
  EXPECT_NE(Ref("BuilderData>>E"), nullptr) << "and the mirror";
  EXPECT_EQ(Ref("BuilderData>>E>>Display"), nullptr) << "but not the attribute";

  EntryRef* made = LocateOrCreateDataAttrib(Ref("E>>A"), "Display");
  ASSERT_NE(made, nullptr);
  char yes[] = "TRUE";
  AddATok(made, -1, 0, yes);
  EXPECT_EQ(Values("BuilderData>>E>>A>>Display"), (Strings{"TRUE"}));
  EXPECT_NE(LocateDataAttrib(Ref("E>>A"), "Display"), nullptr);
  EXPECT_EQ(Values("E"), (Strings{"1"}));
}

TEST_F(BuilderCoreTest, RelatedAttributeIsTheOwnersOfThatName) {
  OpenLines({"Stim:: x", "\tStyle: Bold", "\tPort: PortName(\"P\")", "Lone:: y", "\tStyle: Bold"});
  EntryRef* related = LocateRelatedAttrib(Ref("Stim>>Style"), "Port");
  ASSERT_NE(related, nullptr);
  // The references are compared by the entry they stand for, as two lookups need not return the
  // same pointer.
  EXPECT_TRUE(ReferenceSameEntry(related, Ref("Stim>>Port")));
  // "Stim" has a "Port", but the search stays within the attribute's own owner, and "Lone" has
  // none.
  EXPECT_EQ(LocateRelatedAttrib(Ref("Lone>>Style"), "Port"), nullptr);
  EXPECT_EQ(LocateRelatedAttrib(Ref("Lone"), "Port"), nullptr) << "an entry has no owner";
}

}  // namespace
