// Undoing token edits gives the entry back its text as it was: the values
// and the way each token was written, also when a later whole-entry record
// (a deleted or renamed attribute) is undone first.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "script/edit/ChangeRecords.h"
#include "script/edit/EditInterface.h"
#include "script/edit/editing/EditFixture.h"
#include "script/values/AttribLocation.h"
#include "script/values/Evaluator.h"
#include "script/values/TokenRead.h"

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

// Each token kind is set or deleted and the edit undone, with and without
// the text being rewritten in between: the values always come back; the
// spelling comes back exactly where the text still holds it.
TEST_F(UndoTokenTextTest, AnUndoneEditGivesBackTheTokenAsItWasWritten) {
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
    for (bool kill : {false, true}) {
      for (bool rewrite : {false, true}) {
        SCOPED_TRACE(std::string(c.token) + (kill ? " deleted" : " set") + (rewrite ? ", rewritten" : ""));
        OpenLines({"E:: a", std::string("\tVRange: ") + c.token + " 3"});
        const std::string before = Definition("E");
        ChangesRecord changes = Begin();
        if (kill)
          KillATok(Ref("E>>VRange"), 0, 0);
        else
          SetATok(Ref("E>>VRange"), 0, const_cast<char*>("1"));
        StopRememberingChanges(changes);
        if (rewrite) {
          ASSERT_EQ(Definition("E"), kill ? "E:: a\r\tVRange: 3\r" : "E:: a\r\tVRange: 1 3\r");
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
}

// Only an undone deletion takes the deleted token's spelling: a literal
// added by hand where an expression of the same text was deleted stays a
// literal in the text.
TEST_F(UndoTokenTextTest, ALiteralAddedWhereAnExpressionWasDeletedStaysALiteral) {
  OpenLines({"E:: a 3-2 b"});
  KillATok(Ref("E"), 1, 1);
  AddATok(Ref("E"), 1, 0, const_cast<char*>("3-2"));
  ASSERT_EQ(Values("E"), (Strings{"a", "3-2", "b"}));
  const std::string text = Definition("E");
  EXPECT_EQ(text, "E:: a \"3-2\" b\r");
  Close(opened.back());
  OpenLines({text.substr(0, text.size() - 1)});
  EXPECT_EQ(Values("E"), (Strings{"a", "3-2", "b"}));
}

// A change inside an attribute, then a change of the whole entry that
// deletes or renames the attribute (recorded with the entry's text, which
// holds the first change): undoing both gives the entry back as it was.
TEST_F(UndoTokenTextTest, AChangeInsideAnAttributeIsUndoneAfterTheAttributeComesBack) {
  using Edit = void (*)(UndoTokenTextTest*);
  struct Case {
    const char* what;
    Edit change;  // inside the attribute
    Edit whole;   // of the whole entry
  };
  auto kill = [](UndoTokenTextTest*) { KillAttribType(Ref("E"), "VRange"); };
  const Case cases[] = {
      {"set, attribute deleted", [](UndoTokenTextTest*) { SetOrAddATok(Ref("E>>VRange"), 1, const_cast<char*>("7")); },
       kill},
      {"added, attribute deleted", [](UndoTokenTextTest*) { AddATok(Ref("E>>VRange"), 0, 0, const_cast<char*>("0")); },
       kill},
      {"deleted, attribute deleted", [](UndoTokenTextTest*) { KillATok(Ref("E>>VRange"), 0, 0); }, kill},
      {"expression deleted, attribute deleted", [](UndoTokenTextTest*) { KillATok(Ref("E>>VRange"), 2, 1); }, kill},
      {"sub-attribute set, attribute deleted",
       [](UndoTokenTextTest*) { SetATok(Ref("E>>VRange>>Step"), 0, const_cast<char*>("9")); }, kill},
      {"set, attribute renamed", [](UndoTokenTextTest*) { SetATok(Ref("E>>VRange"), 1, const_cast<char*>("7")); },
       [](UndoTokenTextTest*) {
         ChangeAttribName(Ref("E"), const_cast<char*>("VRange"), const_cast<char*>("Range"));
       }},
  };
  for (const auto& c : cases) {
    for (bool withRedo : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (withRedo ? ", with redo" : ""));
      OpenLines({"E:: a", "\tVRange: 1 2 1+2", "\t\tStep:> 1", "\tOther: x"});
      const std::string before = Definition("E");
      ChangesRecord changes = Begin();
      c.change(this);
      ASSERT_NE(Definition("E"), before);
      c.whole(this);
      StopRememberingChanges(changes);
      const std::string edited = Definition("E");
      if (withRedo) {
        ChangesRecord redo = UndoChangesWithRedo(changes);
        EXPECT_EQ(Definition("E"), before);
        UndoChanges(redo);
        EXPECT_EQ(Definition("E"), edited);
      } else {
        UndoChanges(changes);
        EXPECT_EQ(Definition("E"), before);
        EXPECT_EQ(Values("E>>VRange"), (Strings{"1", "2", "3"}));
      }
      Close(opened.back());
    }
  }
}

// The same shape with the changes in two records, undone in turn, as the
// builder's steps are.
TEST_F(UndoTokenTextTest, AnAttributeSetInOneStepAndDeletedInTheNextIsUndoneStepByStep) {
  OpenLines({"E:: a", "\tVRange: 1 2"});
  const std::string before = Definition("E");
  ChangesRecord first = Begin();
  SetOrAddATok(Ref("E>>VRange"), 1, const_cast<char*>("7"));
  StopRememberingChanges(first);
  ChangesRecord second = Begin();
  KillAttribType(Ref("E"), "VRange");
  StopRememberingChanges(second);
  UndoChanges(second);
  EXPECT_EQ(Values("E>>VRange"), (Strings{"1", "7"}));
  UndoChanges(first);
  EXPECT_EQ(Values("E>>VRange"), (Strings{"1", "2"}));
  EXPECT_EQ(Definition("E"), before);
}

// An attribute added first makes every later change of the entry moot,
// also one inside an attribute that a later change deleted.
TEST_F(UndoTokenTextTest, AChangeInADeletedAttributeAfterAWholeEntryRecordIsDropped) {
  OpenLines({"E:: a", "\tVRange: 1 2"});
  const std::string before = Definition("E");
  ChangesRecord changes = Begin();
  ASSERT_NE(LocateOrCreateAttrib(Ref("E"), "New"), nullptr);
  SetATok(Ref("E>>VRange"), 1, const_cast<char*>("7"));
  KillAttribType(Ref("E"), "VRange");
  StopRememberingChanges(changes);
  UndoChanges(changes);
  EXPECT_EQ(Definition("E"), before);
  EXPECT_EQ(Ref("E>>New"), nullptr);
  EXPECT_EQ(Values("E>>VRange"), (Strings{"1", "2"}));
}

// A placeholder added and then made an inline entry, as the builder adds a
// call or an input line: the undo takes the entry and the placeholder both,
// with or without a redo, where the attribute held values or none.
TEST_F(UndoTokenTextTest, APlaceholderMadeAnInlineEntryIsUndoneWhole) {
  struct Case {
    const char* value;  // the attribute's value before
    SInt16 at;          // where the placeholder goes (-1 appends)
  };
  const Case cases[] = {{"", -1}, {"Beep[ 1 ]", -1}, {"Beep[ 1 ] Wait[ 2 ]", 1}, {"Beep[ 1 ]", 0}};
  for (const Case& c : cases) {
    for (bool withRedo : {false, true}) {
      SCOPED_TRACE(std::string("'") + c.value + "' at " + std::to_string(c.at) + (withRedo ? ", with redo" : ""));
      OpenLines({"E:: a", std::string("\tDone: ") + c.value, "\tOther: x"});
      const std::string before = Definition("E");
      ChangesRecord changes = Begin();
      AddATok(Ref("E>>Done"), c.at, 1, const_cast<char*>("x"));
      const SInt16 at = c.at < 0 ? static_cast<SInt16>(CountTokens(Ref("E>>Done")) - 1) : c.at;
      SetInlineEntry(Ref("E>>Done"), at, const_cast<char*>("Shout"));
      StopRememberingChanges(changes);
      const std::string edited = Definition("E");
      ASSERT_NE(edited.find("Shout"), std::string::npos) << edited;
      // The text holds the entry in the placeholder's stead, not beside it
      // (the one "x" is Other's).
      EXPECT_EQ(std::count(edited.begin(), edited.end(), 'x'), 1) << edited;
      if (withRedo) {
        ChangesRecord redo = UndoChangesWithRedo(changes);
        EXPECT_EQ(Definition("E"), before);
        UndoChanges(redo);
        EXPECT_EQ(Definition("E"), edited);
      } else {
        UndoChanges(changes);
        EXPECT_EQ(Definition("E"), before);
      }
      Close(opened.back());
    }
  }
}

// A value written inside an inline entry that the same record made: undo
// takes the entry away, and the redo gives it back with the value in it.
TEST_F(UndoTokenTextTest, AValueInsideANewInlineEntryComesBackWithTheRedo) {
  OpenLines({"E:: a", "\tDone: Beep[ 1 ]"});
  const std::string before = Definition("E");
  ChangesRecord changes = Begin();
  AddATok(Ref("E>>Done"), -1, 1, const_cast<char*>("x"));
  SetInlineEntry(Ref("E>>Done"), 1, const_cast<char*>("Shout"));
  const SInt16 saved = callByValueInline;
  callByValueInline = 1;
  EntryRef* made = GetAReferenceWithInfoAndVersions(Ref("E>>Done"), 1, nullptr, nullptr);
  callByValueInline = saved;
  ASSERT_NE(made, nullptr);
  SetOrAddATok(made, 0, const_cast<char*>("loud"));
  StopRememberingChanges(changes);
  const std::string edited = Definition("E");
  ASSERT_NE(edited.find("Shout[ loud"), std::string::npos) << edited;
  ChangesRecord redo = UndoChangesWithRedo(changes);
  EXPECT_EQ(Definition("E"), before);
  ChangesRecord again = UndoChangesWithRedo(redo);
  EXPECT_EQ(Definition("E"), edited);
  UndoChanges(again);
  EXPECT_EQ(Definition("E"), before);
}

// All expressions set at once, with fewer or more than the entry had: the
// undo gives back the text as it was written, quotes and all.
TEST_F(UndoTokenTextTest, SettingAllExpressionsIsUndoneToTheTextAsWritten) {
  struct Case {
    Strings exprs;
  };
  const Case cases[] = {{{"C1", "\"=>\"", "A1"}}, {{"C2"}}, {{"C1", "\"=>\"", "A1", "C2", "\"=>\"", "A2", "x"}}, {{}}};
  for (const Case& c : cases) {
    for (bool withRedo : {false, true}) {
      SCOPED_TRACE(std::to_string(c.exprs.size()) + (withRedo ? " expressions, with redo" : " expressions"));
      OpenLines({"E:: C1 \"=>\" A1 C2 \"=>\" A2 {a b}", "\tOther: \"x y\""});
      const std::string before = Definition("E");
      ChangesRecord changes = Begin();
      ZYMList list = InitZYMList(0, Cstring, 8);
      for (const std::string& e : c.exprs) AddToZYMList(list, e.c_str(), 0);
      SetAllExpressions(Ref("E"), list);
      KillList(list);
      StopRememberingChanges(changes);
      const std::string edited = Definition("E");
      EXPECT_EQ(Expressions("E"), c.exprs);
      if (withRedo) {
        ChangesRecord redo = UndoChangesWithRedo(changes);
        EXPECT_EQ(Definition("E"), before);
        UndoChanges(redo);
        EXPECT_EQ(Definition("E"), edited);
      } else {
        UndoChanges(changes);
        EXPECT_EQ(Definition("E"), before);
      }
      Close(opened.back());
    }
  }
}

// Kills at one place leave a run of placeholders; undone, each literal
// takes back its own spelling (the quotes of "=>" included). Once the text
// was rewritten in between, the values come back.
TEST_F(UndoTokenTextTest, KillsAtOnePlaceAreUndoneToTheirOwnSpellings) {
  for (bool rewrite : {false, true}) {
    for (int at : {0, 1, 3}) {
      SCOPED_TRACE(std::to_string(at) + (rewrite ? ", rewritten" : ""));
      OpenLines({"E:: C0 C1 \"=>\" A1 C2 \"=>\" A2", "\tOther: \"x y\""});
      const std::string before = Definition("E");
      const Strings values = Values("E");
      ChangesRecord changes = Begin();
      for (int k = 0; k < 3; ++k) KillATok(Ref("E"), static_cast<SInt16>(at), 0);
      StopRememberingChanges(changes);
      if (rewrite) Definition("E");
      UndoChanges(changes);
      EXPECT_EQ(Values("E"), values);
      if (!rewrite) {
        EXPECT_EQ(Definition("E"), before);
      }
      Close(opened.back());
    }
  }
}

// An undone deletion puts the value back where it stood and as it stood,
// the separators in front of it included, so the text reads as before and
// a later edit writes the same text as on the untouched script.
TEST_F(UndoTokenTextTest, AnUndoneDeletionGivesBackItsSeparatorsAndItsPlace) {
  struct Case {
    const char* line;
    const char* path;
    SInt16 at;
  };
  const Case cases[] = {
      {"E:: a   b\t\tc", "E", 1},
      {"E:: a, b ,c", "E", 1},
      {"E:: \"q r\"   {s}  t", "E", 1},
      {"E:: a b\t\tc  # note", "E", 2},  // the comment stays behind it
      {"E::   a b", "E", 0},
      {"E:: z\r\tAt:  x   y  z", "E>>At", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    OpenLines({c.line, "Other:: 1"});
    SetATok(Ref(c.path), 2, const_cast<char*>("Z"));
    const std::string setOnly = Definition("E");
    Close(opened.back());

    OpenLines({c.line, "Other:: 1"});
    const std::string before = Definition("E");
    ChangesRecord changes = Begin();
    KillATok(Ref(c.path), c.at, 1);
    StopRememberingChanges(changes);
    UndoChanges(changes);
    EXPECT_EQ(Definition("E"), before);
    SetATok(Ref(c.path), 2, const_cast<char*>("Z"));
    EXPECT_EQ(Definition("E"), setOnly);
    Close(opened.back());
  }
}

}  // namespace
}  // namespace edit_test
