// The expression compiler: element arrays, literal constants, names and
// selections, the refused texts, and the working state after a cancel.
#include <string>
#include <vector>

#include "foundations/memory/CancelledAllocation.h"
#include "foundations/memory/MemoryLayer.h"
#include "runtime/variables/RunTimeTestSupport.h"

namespace {

// Compiles expression texts and checks the element arrays, constant slots and messages that come
// out. Each fixture test starts with seven declared variables, whose slot numbers are kept so that
// expected arrays can name them. An array is in postfix order: operands first, then the operator
// that joins them. Literals become extra entries in EM_Variables, which an element reaches by slot
// just as it does a declared variable. The later tests switch the array allocator and must put
// IMSMalloc back, because the default tests expect arrays in the experiment's zone.
struct ExprParse : RunTimeTest {
  SInt16 a = 0, b = 0, i = 0, arr = 0, lst = 0, pt = 0, rec = 0;
  void SetUp() override {
    RunTimeTest::SetUp();
    a = Declare("a", INT, "1");
    b = Declare("b", INT, "2");
    i = Declare("i", INT, "1");
    arr = Declare("arr", AddArrayType(nullptr, 3, INT));
    lst = Declare("lst", AddListType("Ints", INT));
    pt = Declare("pt", POINT_TYPE);
    // The row with a null name ends the template. Selector operands count fields from 0, so p is 0
    // and v is 1 in the expected arrays.
    const FieldTemplate fields[] = {{"p", POINT_TYPE, nullptr, 0}, {"v", 0, "Integer", 4}, {nullptr, 0, nullptr, 0}};
    rec = Declare("rec", AddRecordTypeFromTemplate("Holder", fields));
  }
  // The elements before the 0 that ends them.
  static std::vector<ExprElem> Elements(const ExprElem* e) {
    std::vector<ExprElem> out;
    while (e && *e) out.push_back(*e++);
    return out;
  }
  // Valid for elements whose operand is a slot, such as REAL_VAR; for operators the operand is an
  // operator code, not an index.
  const Variable& Slot(ExprElem e) const { return EM_Variables[ElemOperand(e)]; }
};

ExprElem Var(SInt16 slot) { return MakeElem(REAL_VAR, slot); }
ExprElem Bin(SInt16 op) { return MakeElem(ARITH_BINARY_OP, op); }

TEST_F(ExprParse, TheWorkedExample) {
  ExprElem* e = Compile("a+2*b");
  ASSERT_NE(e, nullptr);
  // The first new constant takes the slot after the declared variables, so another declaration in
  // SetUp shifts this number.
  const SInt16 two = static_cast<SInt16>(kFirstDeclaredSlot + 7);  // after the seven declared above
  EXPECT_EQ(Elements(e), (std::vector<ExprElem>{Var(a), Var(two), Var(b), Bin(MUL), Bin(ADD)}));
  EXPECT_EQ(EM_Variables[two].type, INT);
  EXPECT_EQ(*static_cast<SInt16*>(EM_Variables[two].value), 2);
  // The array lives in the compiled experiment's zone.
  EXPECT_TRUE(ExpZoneContains(imsZone, e));
}

TEST_F(ExprParse, OperatorsGroupToTheRightByPrecedence) {
  struct Case {
    const char* text;
    std::vector<ExprElem> elements;
  };
  // Operators of one level group to the right: a-b-a subtracts b-a from a, which with a=1 and b=2
  // is 1-(2-1)=0, not -2. Parentheses leave no element of their own and show only in the order.
  // The ! takes in the whole comparison, so !a==b negates a==b.
  const std::vector<Case> cases = {
      {"a-b-a", {Var(a), Var(b), Var(a), Bin(SUB), Bin(SUB)}},
      {"(a-b)-a", {Var(a), Var(b), Bin(SUB), Var(a), Bin(SUB)}},
      {"a/b%a", {Var(a), Var(b), Var(a), Bin(MOD), Bin(DIV)}},
      {"a<b==a", {Var(a), Var(b), Var(a), Bin(EQ), Bin(LT)}},
      {"a=b", {Var(a), Var(b), Bin(EQ)}},
      {"!a==b", {Var(a), Var(b), Bin(EQ), MakeElem(ARITH_UNARY_OP, NOT)}},
      {"a&&b||a", {Var(a), Var(b), Bin(AND), Var(a), Bin(OR)}},
      {"a || b && !a", {Var(a), Var(b), Var(a), MakeElem(ARITH_UNARY_OP, NOT), Bin(AND), Bin(OR)}},
      {"arr.(i)", {Var(arr), Var(i), MakeElem(DATA_BINARY_OP, ARRAY_REF)}},
      {"lst->COUNT", {Var(lst), MakeElem(RECORD_SELECTOR, 0), MakeElem(DATA_BINARY_OP, RECORD_SELECT)}},
      {"rec->p->h",
       {Var(rec), MakeElem(RECORD_SELECTOR, 0), MakeElem(DATA_BINARY_OP, RECORD_SELECT), MakeElem(RECORD_SELECTOR, 1),
        MakeElem(DATA_BINARY_OP, RECORD_SELECT)}},
      {"rec->v.(i)",
       {Var(rec), MakeElem(RECORD_SELECTOR, 1), MakeElem(DATA_BINARY_OP, RECORD_SELECT), Var(i),
        MakeElem(DATA_BINARY_OP, ARRAY_REF)}},
  };
  for (const Case& c : cases) {
    ExprElem* e = Compile(c.text);
    ASSERT_NE(e, nullptr) << c.text << ": " << LastText();
    EXPECT_EQ(Elements(e), c.elements) << c.text;
  }
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ExprParse, LiteralsBecomeReadOnlyConstants) {
  struct Case {
    const char* text;
    SInt16 type;
    std::string value;
  };
  // The type follows from the text: one quoted character is a CHAR, while none or several make a
  // STRING. 32767 is the largest INT, so 40000 becomes a LONGINT. Whole numbers stop at the first
  // character that is no digit, so 0x1F reads as 0. Command names become their letter's code: 'G'
  // is 71 and '[' is 91.
  const std::vector<Case> cases = {
      {"'a'", CHAR, "a"},         {"'ab'", STRING, "ab"},     {"''", STRING, ""},
      {"1.5", FLOAT, "1.500000"}, {".5", FLOAT, "0.500000"},  {"1.5e3", FLOAT, "1500.000000"},
      {"3.x", FLOAT, "3.000000"}, {"40000", LONGINT, "40000"}, {"32767", INT, "32767"},
      {"2x", INT, "2"},           {"0x1F", INT, "0"},          {"getkey", INT, "71"},
      {"SerialIn_Now", INT, "91"},
  };
  for (const Case& c : cases) {
    ExprElem* e = Compile(c.text);
    ASSERT_NE(e, nullptr) << c.text << ": " << LastText();
    ASSERT_EQ(Elements(e).size(), 1u) << c.text;
    const Variable& v = Slot(e[0]);
    EXPECT_EQ(v.type, c.type) << c.text;
    EXPECT_EQ(value_to_string(v.value, v.type), c.value) << c.text;
    EXPECT_EQ(v.name[0], kConstantMark) << c.text;
    // The mark fills the first character, so the readable name starts at the second; rfind from
    // position 0 tests for a prefix.
    EXPECT_EQ(std::string(v.name + 1).rfind("CONST_", 0), 0u) << c.text;
    EXPECT_TRUE(v.read_only && v.free_ok && !v.write_back_to_script) << c.text;
  }
}

TEST_F(ExprParse, EqualConstantsShareASlotButStringsDoNot) {
  // The counter runs on across compiles, so the checks count from its value here.
  const SInt16 serial = g_ExprConstantSerial;
  ExprElem* five1 = Compile("5");
  ExprElem* five2 = Compile("5+0");
  ExprElem* ab1 = Compile("'ab'");
  ExprElem* ab2 = Compile("'ab'");
  ASSERT_TRUE(five1 && five2 && ab1 && ab2);
  EXPECT_EQ(five1[0], five2[0]);
  EXPECT_NE(ab1[0], ab2[0]);
  // One program-wide counter names them: 5, 0 and the two Strings.
  EXPECT_EQ(g_ExprConstantSerial, serial + 4);
  // The numbers go 5, 0, first 'ab', second 'ab', so the second String is named with serial + 3
  // and the counter ends one higher.
  EXPECT_EQ(std::string(Slot(ab2[0]).name + 1), "CONST_" + std::to_string(serial + 3));
}

// The whole name has to match, so GetKeys gives 0, the answer for no command. The case of the
// returned letter matters: P0XOR is 'X' and P2XOR is 'x'.
TEST(UsbCommandNames, LettersByNameInAnyCase) {
  const std::vector<std::pair<const char*, char>> cases = {
      {"GetKey", 'G'}, {"GETMSK", '?'}, {"getrtc", 'T'}, {"SerIn", 'S'},        {"GetPx", 'P'},
      {"Getlog", 'B'}, {"VCKGet", 'V'}, {"SerialIn_Now", '['}, {"MSKSET", 'M'}, {"PXXOR", '^'},
      {"P2XOR", 'x'},  {"P0XOR", 'X'},  {"P2SET", '2'},  {"SEROUT", 'S'},      {"GetKeys", 0},
      {"", 0},
  };
  for (const auto& [name, code] : cases) EXPECT_EQ(GetUSBBBoxCommand(name), code) << name;
  EXPECT_EQ(GetUSBBBoxCommand(nullptr), 0);
}

TEST_F(ExprParse, RefusedTexts) {
  struct Case {
    const char* text;
    std::string message;
  };
  // A minus needs a left operand, so -5 is refused as a bad expression. Bracketed text is the name
  // that was not found, and it keeps a blank before the operator, as in [x ]. The second index in
  // arr.(1).(2) fails because the first already gave a plain INT.
  const std::vector<Case> cases = {
      {"-5", "EMVMEPE -5"},
      {"", "EMVMEPE "},
      {" \t\r\n", "EMVMEPE  \t\r\n"},
      {"a&&", "EMVMEPE a&&"},
      {"||a", "EMVMEPE ||a"},
      {"!", "EMVMEPE !"},
      {"USBBBOXCOMM", "EMVMEPE USBBBOXCOMM"},
      {"a==!b", "EMVMEPE a==!b"},
      {"a*", "EMVMEPE a*"},
      {"()", "EMVMEPE ()"},
      {"(1+2", "EMVMUP (1+2"},
      {"1+2)", "EMVMUP 1+2)"},
      {"1.", "EMVMNSVFP [1]"},
      {"arr.2", "EMVMNSVFP [2]"},
      {"x == 'abc'", "EMVMNSVFP [x ]"},
      {"MSKSET", "EMVMNSVFP [MSKSET]"},
      // The host's Float reading takes "inf"; here it is a name.
      {"inf.5", "EMVMNSVFP [inf]"},
      {"99999999999", "EMVMNTL 99999999999"},
      {"a.(1)", "EMVMVNAAOL a.(1)"},
      {"arr.(1).(2)", "EMVMVNAAOL arr.(1).(2)"},
      {"a->x", "EMVMSVNAR a->x"},
      {"pt->(v)", "EMVMIFS pt->(v)"},
      {"pt->z", "EMVMIFS2 [z] pt->z"},
  };
  for (const Case& c : cases) {
    // Cleared for each text so that the count below proves one refusal gives exactly one message.
    messages.clear();
    EXPECT_EQ(Compile(c.text), nullptr) << c.text;
    EXPECT_EQ(LastText(), c.message) << c.text;
    EXPECT_EQ(messages.count(), 1u) << c.text;
  }
  // Outside a shelter nothing cancels: the compiler still gives no array.
  EXPECT_EQ(expr_parse("-5", EM_Variables), nullptr);
}

TEST_F(ExprParse, DeepNestingIsRefusedBeforeTheStackRunsOut) {
  const std::string deep = std::string(5000, '(') + "1" + std::string(5000, ')');
  EXPECT_EQ(Compile(deep.c_str()), nullptr);
  EXPECT_EQ(LastCode(), "EMVMETL");
  std::string sum = "1";
  // Grouping to the right nests a plain sum as well: 1+1+1 is 1+(1+1), so 2000 additions go about
  // 2000 levels deep without a parenthesis.
  for (int k = 0; k < 2000; ++k) sum += "+1";
  EXPECT_EQ(Compile(sum.c_str()), nullptr);
  EXPECT_EQ(LastCode(), "EMVMETL");
  messages.clear();
  // An ordinary text must still compile after the two refusals, which shows that the depth count
  // does not carry over.
  EXPECT_NE(Compile("((1+2))*3"), nullptr);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ExprParse, ArraysComeFromTheInstalledAllocator) {
  set_expr_malloc(nullptr);
  ExprElem* e = Compile("a+b");
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(ExpZoneContains(imsZone, e));
  // An array from outside the zone belongs to the caller, who has to free it.
  Free(e);
  set_expr_malloc(IMSMalloc);
}

TEST_F(ExprParse, ACancelAtAnyAllocationLeavesTheCompilerWorking) {
  set_expr_malloc(nullptr);
  const char* text = "(a+b)*arr.(i)-'text'==pt->h";
  // A first compile in a shelter makes the lists that the compiler and
  // the shelters keep.
  CompletesWithAllocationFailing(0, [&] { Free(expr_parse(text, EM_Variables)); });
  // Counted after the warm-up, since lists that are kept for good would otherwise look like blocks
  // left behind by a cancel.
  const long blocks = memory_test::LiveBlocks();
  ExprElem* e = nullptr;
  int n = 1;
  // Each round makes a later allocation fail, until a compile gets through untouched. The limit of
  // 200 keeps the loop finite if none does; e is then null and the assertion after the loop fails.
  for (; n < 200; ++n) {
    e = nullptr;
    const bool completed = CompletesWithAllocationFailing(n, [&] { e = expr_parse(text, EM_Variables); });
    // Both are needed, because a compile can return normally and still give no array. Leaving here
    // skips the block check, as the finished array is still held; it is freed and counted after
    // the loop.
    if (completed && e) break;
    // Whatever stopped it, the working state is gone.
    EXPECT_EQ(memory_test::LiveBlocks(), blocks) << "allocation " << n;
  }
  // Stopping at 1 would mean that no allocation had failed and nothing was tested.
  EXPECT_GT(n, 1);
  ASSERT_NE(e, nullptr);
  Free(e);
  EXPECT_EQ(memory_test::LiveBlocks(), blocks);
  set_expr_malloc(IMSMalloc);
}

}  // namespace
