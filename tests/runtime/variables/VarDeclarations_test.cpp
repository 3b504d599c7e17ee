// Declared types and variables: reading their descriptions and first
// values from the script, and writing the values back into it.
#include <cstring>
#include <string>

#include "runtime/experiment/ExperimentTestSupport.h"
#include "runtime/variables/EMVariables.h"
#include "runtime/variables/VarDeclarations.h"
#include "runtime/variables/VarValues.h"
#include "runtime/variables/VarWriteBack.h"
#include "script/edit/EditInterface.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

namespace {

class VarDeclarations : public ExperimentTest {
 protected:
  static EntryRef* Entry(const char* name) {
    std::string n = name;
    return FindEntry(n.data(), 1);
  }
  // The declarations of the experiment entry "Exp", run under a shelter.
  bool Declare() {
    EntryRef* exp = Entry("Exp");
    return Completes([&] {
      if (EntryRef* types = LocateAttrib(exp, "ExpTypes")) GetExperimentTypes(types);
      if (EntryRef* vars = LocateAttrib(exp, "ExpVariables")) GetExperimentVariables(vars);
    });
  }
  static Variable* Var(const char* name) {
    const SInt16 slot = var_name_to_index(name, EM_Variables);
    return slot ? &EM_Variables[slot] : nullptr;
  }
  // Value `which` of the entry (or of its attribute path), "" for none.
  static std::string Tok(const char* entry, const char* attr, SInt16 which = 0) {
    EntryRef* ref = Entry(entry);
    if (attr) ref = ref ? LocateAttrib(ref, attr) : nullptr;
    const char* t = ref ? GetATokWithInfoAndVersions(ref, which, nullptr, nullptr) : nullptr;
    return t ? t : "";
  }
  static SInt16 Count(const char* entry) { return CountTokens(Entry(entry)); }
  void Assign(Variable* dest, SInt16 value) {
    Variable v{};
    v.value = &value;
    v.type = INT;
    ASSERT_TRUE(Completes([&] { change_variable(EM_Variables, dest, &v); })) << ::testing::PrintToString(Texts());
  }
};

TEST_F(VarDeclarations, UpdateWordDecidesWriteBack) {
  struct Case {
    const char* update;  // null: no "update" attribute
    bool writeBack;
  };
  const Case cases[] = {{nullptr, false}, {"0", false}, {"fAlSe", false}, {"FALSE", false},
                        {"1", true},      {"yes", true}, {"falsehood", true}, {"no", true}};
  for (const Case& c : cases) {
    std::string var = "V::\r type: Integer\r";
    if (c.update) var += std::string(" update: ") + c.update + "\r";
    Script({"Exp::\r ExpVariables: V\r", var.c_str()}, "Exp");
    IMSCleanUp();
    Init_ZYM_IMS();
    ASSERT_TRUE(Declare()) << (c.update ? c.update : "none");
    ASSERT_NE(Var("V"), nullptr);
    EXPECT_EQ(Var("V")->write_back_to_script != 0, c.writeBack) << (c.update ? c.update : "none");
  }
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(VarDeclarations, RecordArrayAndListTypesFromTheScript) {
  Script({"Exp::\r ExpTypes: Pair Trio Queue Same\r ExpVariables: P T Q\r",
          "Pair:: record\r x: Integer\r y: Float\r",
          "Trio:: array\r count: 3\r type: Integer\r",
          "Queue:: list\r type: Pair\r",
          "Same:: Integer\r",
          "P::\r type: Pair\r x: 7\r y: 2.5\r",
          "T:: 1 2 3 4\r type: Trio\r",
          "Q:: Q1 Q2\r type: Queue\r",
          "Q1::\r x: 1\r y: 0.5\r",
          "Q2::\r x: 2\r"},
         "Exp");
  ASSERT_TRUE(Declare()) << ::testing::PrintToString(Texts());
  EXPECT_EQ(messages.count(), 0u);

  const SInt16 pair = get_type_num("Pair");
  ASSERT_GT(pair, 0);
  EXPECT_EQ(get_type_size(pair), 6);
  EXPECT_EQ(get_field_spec(pair, 0)->offset, 0);
  EXPECT_EQ(get_field_spec(pair, get_field_number(pair, "y"))->offset, 2);
  EXPECT_EQ(get_type_size(get_type_num("Trio")), 6);
  // A description that only names a type makes none of the entry's name.
  EXPECT_EQ(get_type_num("Same"), -1);

  // The record's fields are read unaligned out of the packed value.
  const auto* p = static_cast<const char*>(Var("P")->value);
  SInt16 x = 0;
  float y = 0;
  std::memcpy(&x, p, 2);
  std::memcpy(&y, p + 2, 4);
  EXPECT_EQ(x, 7);
  EXPECT_FLOAT_EQ(y, 2.5f);

  const auto* t = static_cast<const SInt16*>(Var("T")->value);
  EXPECT_EQ(t[0], 1);
  EXPECT_EQ(t[1], 2);
  EXPECT_EQ(t[2], 3);

  auto q = static_cast<ZYMList>(Var("Q")->value);
  ASSERT_EQ(q->count, 2);
  std::memcpy(&x, GetFromList(q, 1), 2);
  EXPECT_EQ(x, 2);
}

TEST_F(VarDeclarations, InitialValueIsWrittenBackAndAssignmentsFollow) {
  Script({"Exp::\r ExpVariables: Hits\r", "Hits:: 9\r type: Integer\r update: 1\r init: 5\r"}, "Exp");
  ASSERT_TRUE(Declare());
  Variable* hits = Var("Hits");
  ASSERT_NE(hits, nullptr);
  EXPECT_EQ(*static_cast<SInt16*>(hits->value), 5);
  EXPECT_EQ(Tok("Hits", nullptr), "5");

  Assign(hits, 6);
  EXPECT_EQ(Tok("Hits", nullptr), "6");
  EXPECT_EQ(Tok("Hits", "init"), "5");
}

TEST_F(VarDeclarations, WriteBackOfRecordsArraysAndAShortenedList) {
  Script({"Exp::\r ExpVariables: P A L\r",
          "P::\r type: record\r  x:> Integer\r  y:> Float\r update: 1\r",
          "A::\r type: array\r  count:> 2\r  type:> record\r   v:>> Integer\r update: 1\r",
          "L:: 1 2 3 4\r type: list\r  type:> Integer\r update: 1\r"},
         "Exp");
  ASSERT_TRUE(Declare()) << ::testing::PrintToString(Texts());
  EXPECT_EQ(messages.count(), 0u);
  // The record's fields were made as attributes; array elements as inline entries.
  EXPECT_EQ(Tok("P", "x"), "0");
  EXPECT_EQ(Tok("P", "y"), "0.000000");
  EXPECT_EQ(Count("A"), 2);
  EXPECT_EQ(Count("L"), 4);

  auto list = static_cast<ZYMList>(Var("L")->value);
  ASSERT_EQ(list->count, 4);
  // Cut from 4 items to 2, then written back as after a run.
  list->count = 2;
  ASSERT_TRUE(Completes([] { WriteVarTableToScript(EM_Variables); }));
  EXPECT_EQ(Count("L"), 2);
  EXPECT_EQ(Tok("L", nullptr, 1), "2");
}

TEST_F(VarDeclarations, BadDeclarationsAreReportedBeforeTheStartIsAbandoned) {
  struct Case {
    const char* var;
    const char* text;  // the start of the message
  };
  const Case cases[] = {
      {"V::\r init: 3\r", "No variable type declared for \nV"},
      {"V::\r type: array\r  type:> Integer\r", "Unable to get count for array type "},
      {"V::\r type: array\r  count:> many\r  type:> Integer\r", "Unable to get count for array type "},
      {"V::\r type: list\r", "Unable to make type definition from: \r "},
      {"V::\r type: array\r  count:> 2\r", "Unable to make type definition from: \r "},
      {"V::\r type: Same\r", "Unable to make type definition from: \r "},
  };
  for (const Case& c : cases) {
    Script({"Exp::\r ExpTypes: Same\r ExpVariables: V\r", "Same:: Integer\r", c.var}, "Exp");
    IMSCleanUp();
    Init_ZYM_IMS();
    messages.clear();
    EXPECT_FALSE(Declare()) << c.var;
    ASSERT_EQ(messages.count(), 1u) << c.var;
    EXPECT_EQ(messages.last().text.rfind(c.text, 0), 0u) << messages.last().text;
    EXPECT_EQ(Var("V"), nullptr);
  }
}

TEST_F(VarDeclarations, MissingEntryAtWriteBackWarnsWithCancelTheDefault) {
  Script({"Exp::\r"}, "Exp");
  const SInt16 slot = make_variable(EM_Variables, "Gone", INT, 1);
  ASSERT_GT(slot, 0);
  EXPECT_FALSE(Completes([] { WriteVarTableToScript(EM_Variables); }));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Unable to write variable \"Gone\" to script: No such entry.");
  EXPECT_EQ(messages.last().icon, 7);
}

// An assignment leaves the script as if every write-back variable had been
// written, but rewrites only those whose values changed since its last
// pass; a full write (as at the end of a run) makes the next pass write all.
TEST_F(VarDeclarations, AnAssignmentWritesBackWhatChangedAndKeepsTheScriptCurrent) {
  Script({"Exp::\r ExpVariables: Hits Other P\r", "Hits:: 0\r type: Integer\r update: 1\r",
          "Other:: 4\r type: Integer\r update: 1\r", "P::\r type: record\r  x:> Integer\r update: 1\r"},
         "Exp");
  ASSERT_TRUE(Declare()) << ::testing::PrintToString(Texts());
  Variable* hits = Var("Hits");
  ASSERT_NE(hits, nullptr);
  auto setTok = [](const char* entry, const char* text) {
    std::string t = text;
    SetATok(Entry(entry), 0, t.data());
  };

  Assign(hits, 1);
  EXPECT_EQ(Tok("Hits", nullptr), "1");
  EXPECT_EQ(Tok("Other", nullptr), "4");
  // Untouched since that pass, so the next one leaves its token alone.
  setTok("Other", "77");
  Assign(hits, 2);
  EXPECT_EQ(Tok("Hits", nullptr), "2");
  EXPECT_EQ(Tok("Other", nullptr), "77") << "an unchanged variable is not written again";

  // A variable changed without an assignment of its own (a field set
  // through an expression) still reaches the script at the next one.
  auto* p = static_cast<SInt16*>(Var("P")->value);
  *p = 31;
  Assign(hits, 3);
  EXPECT_EQ(Tok("P", "x"), "31");

  // After a full write the script may have been edited: all are written.
  ASSERT_TRUE(Completes([] { WriteVarTableToScript(EM_Variables); }));
  setTok("Other", "78");
  Assign(hits, 4);
  EXPECT_EQ(Tok("Other", nullptr), "4");
  EXPECT_EQ(messages.count(), 0u);
}

}  // namespace
