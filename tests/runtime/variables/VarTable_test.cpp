// Variable tables: the experiment's predefined variables, making and
// finding variables and constants, assignment and its refusals, the
// text forms, and SetVarValue.
#include <cmath>
#include <string>
#include <vector>

#include "RunTimeTestSupport.h"
#include "foundations/memory/MemoryLayer.h"
#include "runtime/experiment/RunControl.h"
#include "runtime/variables/VarWriteBack.h"

namespace {

using VarTable = RunTimeTest;

// A scalar value of any type, as the source of an assignment.
struct Value {
  SInt16 type;
  // The buffer must hold a whole String value, the largest scalar. It is aligned because the code
  // under test reads numbers through pointers of their own type.
  alignas(8) char bytes[kStringValueSize] = {};
  // T is not checked against the type number, so callers must spell out the width: SInt16{7} for
  // INT, SInt32{70000} for LONGINT, 2.75f for FLOAT. The copy takes sizeof v bytes, whatever t
  // says.
  template <typename T>
  Value(SInt16 t, T v) : type(t) {
    std::memcpy(bytes, &v, sizeof v);
  }
  // A string literal matches both constructors equally well, and the non-template one wins. The
  // characters are therefore copied into the buffer, not the pointer to them.
  Value(SInt16 t, const char* text) : type(t) { std::snprintf(bytes, sizeof bytes, "%s", text); }
  // The result points into this object's own buffer, so the Value must outlive the Variable and
  // must not be moved or copied elsewhere in between.
  Variable AsVariable() { return {nullptr, bytes, type, 0, 1, 0}; }
};

// The fixture's SetUp has just run Init_ZYM_IMS, so the table is seen before any declaration.
TEST_F(VarTable, AFreshTableHoldsThePredefinedVariables) {
  struct Case {
    SInt16 slot;
    const char* name;
    SInt16 type;
    // Null where the address is not compared. For TRUE and FALSE the stored values are checked
    // after the loop instead.
    const void* storage;
  };
  const Case cases[] = {
      {1, "TRUE", INT, nullptr},
      {2, "FALSE", INT, nullptr},
      {3, "TrialNum", INT, &EM_TrialNum},
      {4, "RunStartTrial", INT, &RunStartTrialNum},
      {5, "RunNumTrials", INT, &RunNumTrials},
      {6, "BlockStartTrial", INT, &BlockStartTrialNum},
      {7, "BlockNumTrials", INT, &BlockNumTrials},
      {8, "Responses", RESPONSE_LIST_TYPE, Experiment.Data},
  };
  for (const Case& c : cases) {
    const Variable& v = EM_Variables[c.slot];
    EXPECT_STREQ(v.name, c.name);
    EXPECT_EQ(v.type, c.type) << c.name;
    EXPECT_TRUE(v.read_only) << c.name;
    EXPECT_FALSE(v.free_ok) << c.name;
    // These variables point straight at the program's own globals, so a change to EM_TrialNum
    // shows in "TrialNum" without any copying. That is also why free_ok must be off: the storage
    // is not the table's to release.
    if (c.storage) {
      EXPECT_EQ(v.value, c.storage) << c.name;
    }
    EXPECT_EQ(var_name_to_index(c.name, EM_Variables), c.slot);
  }
  EXPECT_EQ(*static_cast<SInt16*>(EM_Variables[1].value), 1);
  EXPECT_EQ(*static_cast<SInt16*>(EM_Variables[2].value), 0);
  EXPECT_EQ(var_name_to_index("trialnum", EM_Variables), 3);
  EXPECT_EQ(VarTableInfo(EM_Variables)->size, 512);
  // The predefined variables fill slots 1 to 8, so the next one made lands in slot 9.
  EXPECT_EQ(VarTableInfo(EM_Variables)->first_free, kFirstDeclaredSlot);
  EXPECT_EQ(make_variable(EM_Variables, "Hits", INT, 0), 9);
  EXPECT_EQ(*static_cast<SInt16*>(EM_Variables[9].value), 0);
  EXPECT_EQ(var_name_to_index("HITS", EM_Variables), 9);
  // Slot 0 is the answer for an unknown name, which is why callers can test the index as a truth
  // value.
  EXPECT_EQ(var_name_to_index("Misses", EM_Variables), 0);
  EXPECT_EQ(messages.count(), 0u);
}

// Names are compared without regard to case, so "X" collides with "x" even though the types
// differ.
TEST_F(VarTable, ASecondVariableOfOneNameIsAConsistencyFailure) {
  const SInt16 first = make_variable(EM_Variables, "x", INT, 0);
  const SInt16 second = make_variable(EM_Variables, "X", FLOAT, 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Assert Failure");
  // Answered OK: the variable is made, but its name finds the first.
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(var_name_to_index("x", EM_Variables), first);
}

// Each case assigns through change_variable and compares the destination's text, so a wrong width
// or sign in the conversion shows up as a different string.
TEST_F(VarTable, AssignmentConvertsBetweenScalars) {
  struct Case {
    SInt16 to;
    Value from;
    std::string expected;  // the destination's text afterwards
  };
  // Fractions are cut toward zero: 2.75 gives 2 and -2.75 gives -2. Integers that do not fit keep
  // their low bits: 300 - 256 = 44, the code of a comma, and 70000 - 65536 = 4464. The low 16 bits
  // of 1e10 are 58368, which as a signed value is 58368 - 65536 = -7168. 16777217 is 2^24 + 1, one
  // more than a Float can hold exactly, so it rounds to 16777216.
  std::vector<Case> cases = {
      {INT, Value(FLOAT, 2.75f), "2"},
      {CHAR, Value(INT, SInt16{300}), ","},  // 44: the low 8 bits
      {STRING, Value(CHAR, 'A'), "A"},
      {INT, Value(LONGINT, SInt32{70000}), "4464"},
      {LONGINT, Value(CHAR, static_cast<SInt8>(-1)), "-1"},
      {LONGINT, Value(FLOAT, -2.75f), "-2"},
      {FLOAT, Value(LONGINT, SInt32{16777217}), "16777216.000000"},
      // Truncating a Float beyond the integer range keeps its low bits
      // instead of being undefined.
      {INT, Value(FLOAT, 1e10f), "-7168"},
      {INT, Value(FLOAT, static_cast<float>(NAN)), "0"},
      {STRING, Value(STRING, "same type"), "same type"},
  };
  for (Case& c : cases) {
    // The name is built from the next free slot ("v9", "v10" and so on), so it differs on each
    // pass. A repeated name would raise the duplicate-name message and spoil the count checked
    // after the loop.
    const SInt16 slot = Declare(("v" + std::to_string(VarTableInfo(EM_Variables)->first_free)).c_str(), c.to);
    Variable source = c.from.AsVariable();
    ASSERT_TRUE(Completes([&] { change_variable(EM_Variables, &EM_Variables[slot], &source); }));
    EXPECT_EQ(value_to_string(EM_Variables[slot].value, c.to), c.expected) << "to type " << c.to;
  }
  EXPECT_EQ(messages.count(), 0u);
  // This is the slot of the second case, so the check depends on the order of the list above. It
  // reads the raw byte, where the loop compared text.
  EXPECT_EQ(*static_cast<SInt8*>(EM_Variables[kFirstDeclaredSlot + 1].value), 44);
}

TEST_F(VarTable, AssignmentRefusals) {
  // An entry with a null name ends a template. The two records have the same layout and size and
  // differ in their names, so a refusal between them shows that the type itself is compared, not
  // the layout.
  const FieldTemplate one[] = {{"a", INT, nullptr, 0}, {nullptr, 0, nullptr, 0}};
  const FieldTemplate two[] = {{"b", INT, nullptr, 0}, {nullptr, 0, nullptr, 0}};
  const SInt16 recA = AddRecordTypeFromTemplate("RecA", one);
  const SInt16 recB = AddRecordTypeFromTemplate("RecB", two);
  const SInt16 ints = AddListType("Ints", INT);
  const SInt16 i = Declare("i", INT);
  const SInt16 ra = Declare("ra", recA);
  const SInt16 rb = Declare("rb", recB);
  const SInt16 l1 = Declare("l1", ints);
  const SInt16 l2 = Declare("l2", ints);
  const SInt16 serial = Declare("serial", SERIALIN);
  ExprElem* five = Compile("5");
  ASSERT_NE(five, nullptr);
  // Compiling a literal puts it into the variable table as a constant, and the operand of the
  // compiled element is that constant's slot.
  const SInt16 constant = static_cast<SInt16>(ElemOperand(five[0]));

  Value text(STRING, "12");
  Value number(INT, SInt16{7});
  struct Case {
    const char* what;
    Variable* dest;
    Variable source;
    std::string message;
  };
  // The EMVMCCVT texts give the destination's type, the destination's name and then the source's
  // type. The sources taken from EM_Variables are shallow copies that share their value pointer
  // with the table.
  std::vector<Case> cases = {
      {"TRUE", &EM_Variables[1], number.AsVariable(), "EMVMCRAOV"},
      {"the trial number", &EM_Variables[3], number.AsVariable(), "EMVMCRAOV"},
      {"a literal", &EM_Variables[constant], number.AsVariable(), "EMVMCRAC"},
      {"String to Integer", &EM_Variables[i], text.AsVariable(), "EMVMTCE"},
      {"Serial_In from Integer", &EM_Variables[serial], number.AsVariable(), "EMVMTCE"},
      {"records of two types", &EM_Variables[ra], EM_Variables[rb], "EMVMCCVT RecA ra RecB"},
      {"record from a scalar", &EM_Variables[ra], number.AsVariable(), "EMVMCCVT RecA ra Integer"},
      // A list variable's value is the list itself: no copy of one list
      // over another can keep both whole.
      {"list to list", &EM_Variables[l1], EM_Variables[l2], "EMVMCCVT Ints l1 Ints"},
  };
  for (Case& c : cases) {
    messages.clear();
    // Cleared for each case, so that a refusal which marks a change before it cancels is caught by
    // the last check in the loop.
    g_VariableChangeExists = 0;
    EXPECT_FALSE(Completes([&] { change_variable(EM_Variables, c.dest, &c.source); })) << c.what;
    EXPECT_EQ(LastText(), c.message) << c.what;
    EXPECT_FALSE(g_VariableChangeExists) << c.what;
  }
  EXPECT_EQ(*static_cast<SInt16*>(EM_Variables[1].value), 1);
  EXPECT_EQ(*static_cast<SInt16*>(EM_Variables[constant].value), 5);
  // Each list variable keeps a list of its own. Had the refused assignment copied the pointer,
  // both variables would now share one list.
  EXPECT_EQ(EM_Variables[l1].value != EM_Variables[l2].value, true);
}

TEST_F(VarTable, AnAssignmentMarksTheChangeAndWritesBack) {
  const SInt16 x = Declare("x", INT);
  Value seven(INT, SInt16{7});
  Variable source = seven.AsVariable();
  // Both marks are cleared after the declaration, so that whatever is set below comes from the
  // assignment.
  VarTableInfo(EM_Variables)->changed = 0;
  g_VariableChangeExists = 0;
  const SInt32 calls = g_VarWriteBackCalls;
  change_variable(EM_Variables, &EM_Variables[x], &source);
  EXPECT_EQ(*static_cast<SInt16*>(EM_Variables[x].value), 7);
  EXPECT_TRUE(VarTableInfo(EM_Variables)->changed);
  EXPECT_TRUE(g_VariableChangeExists);
  // The write-back pass is counted although x was declared without the write-back mark: an
  // assignment starts the pass regardless, unlike SetVarValue.
  EXPECT_EQ(g_VarWriteBackCalls, calls + 1);
}

TEST_F(VarTable, StringsKeep255CharactersAndTheTerminator) {
  const SInt16 s = Declare("s", STRING);
  const std::string longText(300, 'x');
  // Text that is too long is cut without a failure: the result is still 1 for 300 characters, of
  // which 255 are kept and the 256th byte holds the terminator.
  ASSERT_EQ(value_from_string(EM_Variables[s].value, STRING, longText.c_str()), 1);
  EXPECT_EQ(std::string(static_cast<char*>(EM_Variables[s].value)), std::string(255, 'x'));
  EXPECT_EQ(std::string(value_to_string(EM_Variables[s].value, STRING)).size(), 255u);
}

TEST_F(VarTable, TextForms) {
  struct Case {
    Value value;
    const char* text;
  };
  std::vector<Case> cases = {
      {Value(CHAR, 'q'), "q"},
      {Value(INT, SInt16{-12}), "-12"},
      {Value(LONGINT, SInt32{40000}), "40000"},
      {Value(FLOAT, 2.5f), "2.500000"},
      {Value(STRING, "two words"), "two words"},
  };
  // Each value goes to text and back into a fresh, zeroed buffer, and the second text must equal
  // the first.
  for (Case& c : cases) {
    EXPECT_STREQ(value_to_string(c.value.bytes, c.value.type), c.text);
    alignas(8) char back[kStringValueSize] = {};
    ASSERT_EQ(value_from_string(back, c.value.type, c.text), 1) << c.text;
    EXPECT_STREQ(value_to_string(back, c.value.type), c.text);
  }
  // Readings stop at the first character that is not part of the number.
  SInt16 n = 0;
  // Leading blanks are skipped and the reading ends at 'a', so trailing characters are no error as
  // long as some number came first.
  value_from_string(&n, INT, "  42abc");
  EXPECT_EQ(n, 42);
  // A value without a text form is a program error and gives no old text.
  value_to_string(cases[4].value.bytes, STRING);
  EXPECT_STREQ(value_to_string(cases[0].value.bytes, POINT_TYPE), "");
  EXPECT_EQ(LastText(), "EMVMUTCVTS");
  messages.clear();
  // With no number at all the reading cancels, so it needs the shelter. The message quotes the
  // text and names the type wanted.
  EXPECT_FALSE(Completes([&] { value_from_string(&n, INT, "abc"); }));
  EXPECT_EQ(LastText(), "EMVMUTRSIV [abc] Integer");
}

TEST_F(VarTable, ConstantsAreFoundByTypeAndValue) {
  // Parsing alone enters the literals as constants; nothing is evaluated here. 2 is stored as INT,
  // while 40000 exceeds 32767 and becomes a LONGINT.
  ExprElem* e = Compile("'q'+2+40000+1.5+'text'");
  ASSERT_NE(e, nullptr);
  const char q = 'q';
  const SInt16 two = 2;
  const SInt32 big = 40000;
  const float real = 1.5f;
  EXPECT_GT(find_const(EM_Variables, CHAR, &q), 0);
  EXPECT_GT(find_const(EM_Variables, INT, &two), 0);
  EXPECT_GT(find_const(EM_Variables, LONGINT, &big), 0);
  EXPECT_GT(find_const(EM_Variables, FLOAT, &real), 0);
  EXPECT_GT(find_const(EM_Variables, STRING, "text"), 0);
  // String constants are matched with regard to case, unlike variable names.
  EXPECT_EQ(find_const(EM_Variables, STRING, "TEXT"), 0);
  const SInt32 longTwo = 2;
  // The type must match as well as the value: the literal 2 was stored as INT, so a LONGINT 2 is
  // not found.
  EXPECT_EQ(find_const(EM_Variables, LONGINT, &longTwo), 0);
  // TRUE holds 1 but is no constant.
  const SInt16 one = 1;
  EXPECT_EQ(find_const(EM_Variables, INT, &one), 0);
}

TEST_F(VarTable, AFullTableIsACancellingMessage) {
  SInt16 made = 0;
  // The bound is larger than the number of free slots, since the predefined variables already take
  // some. The loop therefore ends at the first refusal: slots 9 to 511 take 503 variables, and the
  // next one cancels.
  for (int i = 0; i < kEMVariablesSize; ++i) {
    if (!Completes([&] { made = Declare(("v" + std::to_string(i)).c_str(), INT); })) break;
  }
  EXPECT_EQ(LastText(), "EMVMVTF 511");
  EXPECT_EQ(VarTableInfo(EM_Variables)->first_free, kEMVariablesSize);
  // Constants need a record as well.
  messages.clear();
  // The literal cannot get a slot, so the parser is cancelled inside Compile's shelter and null
  // comes back.
  EXPECT_EQ(Compile("12345"), nullptr);
  EXPECT_EQ(LastText(), "EMVMVTF 511");
  EXPECT_EQ(VarTableInfo(EM_Variables)->first_free, kEMVariablesSize);
}

TEST_F(VarTable, SetVarValueGoesThroughTheText) {
  const SInt16 n = Declare("n", INT);
  const SInt16 s = Declare("s", STRING);
  const SInt16 w = make_variable(EM_Variables, "w", LONGINT, 1);
  const float half = 2.5f;
  // The Float is first written as "2.500000" and then read as an INT, which stops at the point and
  // gives 2. The name is found in either case.
  SetVarValue(EM_Variables, "N", &half, FLOAT);
  EXPECT_EQ(*static_cast<SInt16*>(EM_Variables[n].value), 2);
  const SInt32 big = 123456;
  SetVarValue(EM_Variables, "s", &big, LONGINT);
  EXPECT_STREQ(static_cast<char*>(EM_Variables[s].value), "123456");
  EXPECT_TRUE(g_VariableChangeExists);

  // Only a variable marked for write-back writes the table back.
  const SInt32 calls = g_VarWriteBackCalls;
  // What matters here is the counter: n was made without the write-back mark, so setting it starts
  // no pass.
  SetVarValue(EM_Variables, "n", &big, LONGINT);
  EXPECT_EQ(g_VarWriteBackCalls, calls);
  SetVarValue(EM_Variables, "w", &big, LONGINT);
  EXPECT_EQ(g_VarWriteBackCalls, calls + 1);
  EXPECT_EQ(*static_cast<SInt32*>(EM_Variables[w].value), 123456);
  // No script holds an entry "w": the write-back warns and goes on.
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Experiment Warning");
  messages.clear();

  Declare("pt", POINT_TYPE);
  ExprElem* e = Compile("77");
  ASSERT_NE(e, nullptr);
  struct Case {
    const char* name;
    const void* value;
    SInt16 type;
    const char* message;
  };
  // The name is looked up first, then the same protections apply as in change_variable. The
  // literal is reached through the name its table record carries, and "pt" is refused because a
  // Point cannot be read from text.
  const Case cases[] = {
      {"nothing", &big, LONGINT, "EMVMNSVFP [nothing]"},
      {"n", "abc", STRING, "EMVMUTRSIV [abc] Integer"},
      // What an assignment refuses, SetVarValue refuses too.
      {"TRUE", &big, LONGINT, "EMVMCRAOV"},
      {EM_Variables[ElemOperand(e[0])].name, &big, LONGINT, "EMVMCRAC"},
      {"pt", &big, LONGINT, "EMVMCCVT Point pt Long_Integer"},
  };
  for (const Case& c : cases) {
    messages.clear();
    EXPECT_FALSE(Completes([&] { SetVarValue(EM_Variables, c.name, c.value, c.type); })) << c.message;
    EXPECT_EQ(LastText(), c.message);
  }
  EXPECT_EQ(*static_cast<SInt16*>(EM_Variables[1].value), 1);
}

TEST_F(VarTable, ClosingATableFreesItsNamesValuesAndLists) {
  const SInt16 ints = AddListType("Ints", INT);
  std::vector<Variable> table(20);
  // The baseline is taken after the list type and the vector exist, so that what they allocate is
  // not mistaken for a leak of the table.
  const long blocks = memory_test::LiveBlocks();
  const SInt16 lists = listAllocCount;
  // The table gets its allocation routines from the caller. Passing the memory layer's own makes
  // its blocks show in LiveBlocks.
  init_vartable(table.data(), 20, Malloc, Realloc, [](LogicalAddress p) { Free(p); });
  make_variable(table.data(), "a", STRING, 0);
  make_variable(table.data(), "l", ints, 0);
  EXPECT_EQ(listAllocCount, lists + 1);
  // Closing releases what the variables own: names, values and the list. The array of records
  // stays with the vector, which frees it at the end of the test.
  close_vartable(table.data());
  EXPECT_EQ(listAllocCount, lists);
  EXPECT_EQ(memory_test::LiveBlocks(), blocks);
}

}  // namespace
