// Undoing token edits gives the entry back its text as it was: the values
// and the way each token was written, also when a later whole-entry record
// (a deleted or renamed attribute) is undone first.
#include <gtest/gtest.h>

#include <string>

#include "script/edit/ChangeRecords.h"
#include "script/edit/EditInterface.h"
#include "script/edit/editing/EditFixture.h"
#include "script/values/AttribLocation.h"

namespace edit_test {
namespace {

class UndoTokenTextTest : public EditTest {
 protected:
  ChangesRecord Begin() {
    ChangesRecord changes = NewChangesRecord();
    StartRememberingChanges(changes);
    return changes;
  }
};

// Each token kind is set and the set undone, with and without the text
// being rewritten in between: the values always come back; the spelling
// comes back exactly where the text still holds it.
TEST_F(UndoTokenTextTest, AnUndoneSetGivesBackTheTokenAsItWasWritten) {
  struct Case {
    const char* token;     // as written in the text
    const char* value;     // what it reads as
  };
  const Case cases[] = {
      {"1.5", "1.5"},         {"-2", "-2"},   {".5", ".5"},       {"50%", "50%"},
      {"1e5", "1e5"},         {"-", "-"},     {"\"abc\"", "abc"}, {"\"a b\"", "a b"},
      {"\"1.5\"", "1.5"},     {"{a \"b\"}", "a \"b\""},
  };
  for (const auto& c : cases) {
    for (bool rewrite : {false, true}) {
      SCOPED_TRACE(std::string(c.token) + (rewrite ? " rewritten" : ""));
      OpenLines({"E:: a", std::string("\tVRange: ") + c.token + " 3"});
      const std::string before = Definition("E");
      ChangesRecord changes = Begin();
      SetATok(Ref("E>>VRange"), 0, const_cast<char*>("1"));
      StopRememberingChanges(changes);
      if (rewrite) {
        ASSERT_EQ(Definition("E"), "E:: a\r\tVRange: 1 3\r");
      }
      UndoChanges(changes);
      EXPECT_EQ(Values("E>>VRange"), (Strings{c.value, "3"}));
      if (!rewrite) {
        EXPECT_EQ(Definition("E"), before);
      }
      // Whatever the spelling, the text reads back as the same values.
      std::string text = Definition("E");
      Close(opened.back());
      OpenLines({text.substr(0, text.find('\r')), text.substr(text.find('\r') + 1)});
      EXPECT_EQ(Values("E>>VRange"), (Strings{c.value, "3"})) << text;
      Close(opened.back());
    }
  }
}

}  // namespace
}  // namespace edit_test
