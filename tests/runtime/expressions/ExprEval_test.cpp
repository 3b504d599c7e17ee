// The evaluator: arithmetic, comparison and logic by type, selections that
// designate storage, the errors that cancel, and the limits of one
// evaluation.
#include <cmath>
#include <string>
#include <vector>

#include "runtime/variables/RunTimeTestSupport.h"

namespace {

using ExprEval = RunTimeTest;

// A double holds 16-bit and 32-bit integers exactly, so one field can be compared for equality
// across the numeric types.
struct Expect {
  const char* text;
  SInt16 type;
  double value;
};

// Operators of one level group from the right: 10-3-2 is 10-(3-2), which is 9, and 8/4/2 is
// 8/(4/2), which is 4. Multiplication still binds tighter than addition. A result keeps the width
// of its operands and wraps: 100*1000 is 100000, less 65536 twice, so -31072. The literal 40000
// does not fit 16 bits, which makes 100*40000 a long. Characters wrap at 8 bits: 97+98 is 195,
// less 256 is -61.
TEST_F(ExprEval, NumbersByTypeGroupingAndWidth) {
  Declare("a", INT, "3");
  Declare("b", INT, "4");
  Declare("x", FLOAT, "0.5");
  const std::vector<Expect> cases = {
      {"10-3-2", INT, 9},
      {"(10-3)-2", INT, 5},
      {"8/4/2", INT, 4},
      {"2+3*4", INT, 14},
      {"2*3+4", INT, 10},
      {"10-2*3-1", INT, 5},
      {"0-5", INT, -5},
      {"100*1000", INT, -31072},
      {"100*40000", LONGINT, 4000000},
      {"32767+1", INT, -32768},
      // The quotients that overflow their width wrap instead of trapping.
      {"((0-32767)-1)/(0-1)", INT, -32768},
      {"((0-32767)-1)%(0-1)", INT, 0},
      {"((0-2147483647)-1)/(0-1)", LONGINT, -2147483648.0},
      {"((0-2147483647)-1)%(0-1)", LONGINT, 0},
      {"2147483647+1", LONGINT, -2147483648.0},
      {"'a'+'b'", CHAR, -61},
      {"3/2", INT, 1},
      {"(0-7)/2", INT, -3},
      {"3.0/2", FLOAT, 1.5},
      {"7%3", INT, 1},
      {"(0-7)%3", INT, -1},
      {"7.5%2.0", FLOAT, 0.0},
      {"a*b+x", FLOAT, 12.5},
      {"0.1+0.2", FLOAT, static_cast<double>(0.1f + 0.2f)},
  };
  for (const Expect& c : cases) {
    Variable* r = Eval(c.text);
    ASSERT_NE(r, nullptr) << c.text << ": " << LastText();
    EXPECT_EQ(r->type, c.type) << c.text;
    EXPECT_EQ(NumberOf(r), c.value) << c.text;
    // A computed value belongs to no variable, so it is marked read-only and cannot be assigned
    // to.
    EXPECT_TRUE(r->read_only) << c.text;
  }
  EXPECT_EQ(messages.count(), 0u);
}

// A single = compares just as == does, and text comparison respects case. The ! takes in the whole
// comparison after it: with a as 3 and b as 4, !a==b is !(a==b), which is 1, while (!a)==b would
// be 0. A fraction such as 0.5 counts as true.
TEST_F(ExprEval, ComparisonsAndLogic) {
  Declare("a", INT, "3");
  Declare("b", INT, "4");
  Declare("s", STRING, "abc");
  const std::vector<Expect> cases = {
      {"'a'<'b'", INT, 1},        {"'abc'=='abc'", INT, 1},  {"'abc'=='ABC'", INT, 0}, {"'a'=='ab'", INT, 0},
      {"s=='abc'", INT, 1},       {"'b'>'abc'", INT, 1},     {"a<b", INT, 1},          {"a>=b", INT, 0},
      {"a!=b", INT, 1},           {"a=3", INT, 1},           {"1.5>1", INT, 1},        {"40000>a", INT, 1},
      {"!0", INT, 1},             {"!2.5", INT, 0},          {"!a==b", INT, 1},        {"a&&0", INT, 0},
      {"0||0.5", INT, 1},         {"a<b&&b<5||0", INT, 1},
  };
  for (const Expect& c : cases) {
    Variable* r = Eval(c.text);
    ASSERT_NE(r, nullptr) << c.text << ": " << LastText();
    EXPECT_EQ(r->type, c.type) << c.text;
    EXPECT_EQ(NumberOf(r), c.value) << c.text;
  }
  EXPECT_EQ(messages.count(), 0u);
}

// The 0 on the left already settles the result, yet the division on the right still runs and
// cancels. A condition therefore cannot guard its own right side against a zero divisor.
TEST_F(ExprEval, BothSidesOfALogicalOperatorAreEvaluated) {
  Declare("zero", INT, "0");
  Variable* r = Eval("0&&1/zero");
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(LastCode(), "EMVMDBZE");
}

// Errors that come from the experiment's data cancel the evaluation and leave no result: zero
// divisors, integer or float, and text mixed with a number.
TEST_F(ExprEval, DataErrorsCancelWithTheContext) {
  Declare("zero", INT, "0");
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"5/0", "EMVMDBZE"},       {"5.0/0.0", "EMVMDBZE"}, {"7%0", "EMVMDBZE"},
      {"7.5%0.0", "EMVMDBZE"},   {"1/zero", "EMVMDBZE"},  {"'abc'==5", "EMVMTCE"},
      {"'abc'+1", "EMVMTCE"},
  };
  for (const auto& [text, code] : cases) {
    messages.clear();
    EXPECT_EQ(Eval(text, nullptr, "the condition"), nullptr) << text;
    EXPECT_EQ(LastCode(), code) << text;
    EXPECT_EQ(messages.last().header, "Experiment Error") << text;
  }
  // The context names what was evaluated; without one the message stands alone.
  messages.clear();
  Eval("5/0", nullptr, "the condition");
  EXPECT_EQ(LastText(), "EMVMDBZE (in the condition)");
  messages.clear();
  Eval("5/0");
  EXPECT_EQ(LastText(), "EMVMDBZE");
  // Outside a shelter nothing cancels; there is no result.
  ExprElem* e = Compile("5/0");
  // Preset to a real variable, so that the null found afterwards must have been written by the
  // evaluator.
  Variable* result = &EM_Variables[1];
  expr_eval(e, EM_Variables, &result, nullptr, nullptr);
  EXPECT_EQ(result, nullptr);
}

// Operands whose type the operator does not handle count as a program error, not a data error. The
// evaluation completes, and its result is a temporary, read-only integer zero, so callers get a
// usable record where a data error would give them null.
TEST_F(ExprEval, AProgramErrorAnsweredOKGivesAZeroInteger) {
  Declare("ser", SERIALIN, "in");
  Declare("pt", POINT_TYPE);
  for (const char* text : {"'ab'+'cd'", "ser==ser", "pt+pt", "!'ab'"}) {
    messages.clear();
    SInt16 isTemp = 0;
    Variable* r = Eval(text, &isTemp);
    ASSERT_NE(r, nullptr) << text;
    EXPECT_EQ(LastCode(), "EMVMEUT") << text;
    EXPECT_EQ(messages.last().header, "Program Error") << text;
    EXPECT_EQ(r->type, INT) << text;
    EXPECT_EQ(NumberOf(r), 0) << text;
    EXPECT_TRUE(r->read_only) << text;
    EXPECT_EQ(isTemp, 1) << text;
  }
}

TEST_F(ExprEval, ANameYieldsTheVariableItself) {
  const SInt16 x = Declare("x", INT, "5");
  // Starts at 1 so that the 0 checked below has to come from the evaluation.
  SInt16 isTemp = 1;
  Variable* r = Eval("x", &isTemp);
  // A bare name gives the address of the variable's own record rather than a copy, which is why
  // the assignment through it below changes x.
  EXPECT_EQ(r, &EM_Variables[x]);
  EXPECT_EQ(isTemp, 0);
  SInt16 seven = 7;
  Variable source = {nullptr, &seven, INT, 0, 1, 0};
  change_variable(EM_Variables, r, &source);
  EXPECT_EQ(*static_cast<SInt16*>(EM_Variables[x].value), 7);
}

// Indexes count from 1, so a.(2) is elements[1]. The record returned is a temporary, but its value
// points into the array, and that makes a selection assignable. Adding to a selected element gives
// a new value, which is read-only again.
TEST_F(ExprEval, ArraySelectionDesignatesTheArraysStorage) {
  const SInt16 a = Declare("a", AddArrayType(nullptr, 3, INT));
  Declare("i", INT, "1");
  auto* elements = static_cast<SInt16*>(EM_Variables[a].value);
  elements[0] = 10;
  elements[1] = 20;
  elements[2] = 30;
  SInt16 isTemp = 0;
  Variable* r = Eval("a.(2)", &isTemp);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(isTemp, 1);
  EXPECT_EQ(r->value, &elements[1]);
  EXPECT_FALSE(r->read_only);
  const Variable element = *r;  // scratch records last until the next evaluation
  SInt16 seven = 7;
  Variable source = {nullptr, &seven, INT, 0, 1, 0};
  change_variable(EM_Variables, const_cast<Variable*>(&element), &source);
  EXPECT_EQ(elements[1], 7);

  EXPECT_EQ(NumberOf(Eval("a.(i+1)")), 7);
  // An index that is a plain name needs no parentheses; i is 1 and selects the first element.
  EXPECT_EQ(NumberOf(Eval("a.i")), 10);
  Variable* sum = Eval("1+a.(2)");
  ASSERT_NE(sum, nullptr);
  EXPECT_TRUE(sum->read_only);
  EXPECT_EQ(messages.count(), 0u);

  // Both ends are checked, and at full width: 40000 would be negative if cut to 16 bits.
  for (const char* text : {"a.(0)", "a.(4)", "a.(0-1)", "a.(40000)"}) {
    messages.clear();
    EXPECT_EQ(Eval(text), nullptr) << text;
    EXPECT_EQ(LastCode(), "EMVMAIOOB") << text;
  }
}

TEST_F(ExprEval, IndexTypes) {
  const SInt16 big = Declare("big", AddArrayType(nullptr, 100, CHAR));
  static_cast<char*>(EM_Variables[big].value)[97] = 'Z';
  // A Character counts by its code: 'b' is 98.
  Variable* r = Eval("big.('b')");
  ASSERT_NE(r, nullptr) << LastText();
  EXPECT_EQ(*static_cast<char*>(r->value), 'Z');
  // An index must be an integer or a single character. Even 1.0 is refused, though its value lies
  // within the array.
  for (const char* text : {"big.('bb')", "big.(1.0)"}) {
    messages.clear();
    EXPECT_EQ(Eval(text), nullptr) << text;
    EXPECT_EQ(LastCode(), "EMVMAIMB") << text;
  }
}

TEST_F(ExprEval, ListsAndRecords) {
  const SInt16 lst = Declare("lst", AddListType("Ints", INT));
  const SInt16 pt = Declare("pt", POINT_TYPE);
  EXPECT_EQ(NumberOf(Eval("lst->count")), 0);
  // Selector names are matched without regard to case.
  EXPECT_EQ(NumberOf(Eval("lst->COUNT")), 0);
  // The bounds follow the current count: an empty list refuses index 1, and after two items are
  // added index 3 is the first one refused.
  EXPECT_EQ(Eval("lst.(1)"), nullptr);
  EXPECT_EQ(LastCode(), "EMVMLROOB");
  messages.clear();
  auto list = static_cast<ZYMList>(EM_Variables[lst].value);
  for (SInt16 v : {SInt16{5}, SInt16{6}}) AddToZYMList(list, &v, 0);
  EXPECT_EQ(NumberOf(Eval("lst->count")), 2);
  EXPECT_EQ(NumberOf(Eval("lst.(2)*10")), 60);
  EXPECT_EQ(Eval("lst.(3)"), nullptr);
  EXPECT_EQ(LastCode(), "EMVMLROOB");

  messages.clear();
  static_cast<Point*>(EM_Variables[pt].value)->h = 44;
  Variable* h = Eval("pt->h");
  ASSERT_NE(h, nullptr);
  // Selecting a field gives a pointer into the record itself, so it stays writable as an array
  // element does.
  EXPECT_EQ(h->value, &static_cast<Point*>(EM_Variables[pt].value)->h);
  EXPECT_EQ(NumberOf(h), 44);
  EXPECT_FALSE(h->read_only);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ExprEval, SelectionsFromReadOnlyVariablesStayReadOnly) {
  // Responses reads from Experiment.Data, so a record added there is visible to expressions at
  // once. This one has 9 as its label and 1500 as its time.
  DataRecord response{3, 1, 2, 0, 0, 9, 1500, nullptr};
  AddToZYMList(Experiment.Data, &response, 0);
  EXPECT_EQ(NumberOf(Eval("Responses->count")), 1);
  EXPECT_EQ(NumberOf(Eval("(Responses.(1))->time")), 1500);
  // TrialNum is 0 here, so the index comes to 1 and selects the record just added.
  Variable* label = Eval("(Responses.(TrialNum+1))->Label");
  ASSERT_NE(label, nullptr) << LastText();
  EXPECT_EQ(NumberOf(label), 9);
  EXPECT_TRUE(label->read_only);
  // The recorded response cannot be changed through the selection.
  Variable element = *label;
  SInt16 seven = 7;
  Variable source = {nullptr, &seven, INT, 0, 1, 0};
  EXPECT_FALSE(Completes([&] { change_variable(EM_Variables, &element, &source); }));
  EXPECT_EQ(LastCode(), "EMVMCRAOV");
  EXPECT_EQ(static_cast<DataRecord*>(GetFromList(Experiment.Data, 0))->Label, 9);
  // A list's count is a copy: assigning to it is refused, not lost.
  Declare("lst", AddListType("Ints", INT));
  Variable count = *Eval("lst->count");
  messages.clear();
  EXPECT_FALSE(Completes([&] { change_variable(EM_Variables, &count, &source); }));
  EXPECT_EQ(LastCode(), "EMVMCRAOV");
}

// The return value is 0 on success and 1 when the value has no text form. Going through text is
// why the float 3.5 arrives in an integer as 3 and 3.5*2 arrives in a string as 7.000000. On
// failure the target keeps its old value, so n is still 3 at the end.
TEST_F(ExprEval, GetExprValueReadsThroughTheText) {
  Declare("x", FLOAT, "3.5");
  SInt16 n = 0;
  EXPECT_EQ(get_expr_value(EM_Variables, &n, INT, Compile("x")), 0);
  EXPECT_EQ(n, 3);
  char text[kStringValueSize] = {};
  EXPECT_EQ(get_expr_value(EM_Variables, text, STRING, Compile("x*2")), 0);
  EXPECT_STREQ(text, "7.000000");
  ExprElem* e = Compile("5/0");
  EXPECT_FALSE(Completes([&] { get_expr_value(EM_Variables, &n, INT, e); }));
  // A record has no text to read from.
  Declare("pt", POINT_TYPE);
  messages.clear();
  EXPECT_EQ(get_expr_value(EM_Variables, &n, INT, Compile("pt")), 1);
  EXPECT_EQ(LastCode(), "EMVMUTCVTS");
  EXPECT_EQ(n, 3);
}

// One evaluation takes at most 31 operators, 64 pending operands and
// 5,000 bytes; beyond them it is a malformed expression, not an overrun.
TEST_F(ExprEval, LimitsOfOneEvaluation) {
  // Thirty-one additions are the most that one evaluation takes, and the sum of 32 ones shows that
  // none was dropped.
  std::string sum = "1";
  for (int k = 0; k < 31; ++k) sum += "+1";
  Variable* r = Eval(sum.c_str());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(NumberOf(r), 32);
  EXPECT_EQ(messages.count(), 0u);

  // Forty additions go past the limit and end as a program error with a zero result, not with
  // null.
  std::string forty = "1";
  for (int k = 0; k < 40; ++k) forty += "+1";
  r = Eval(forty.c_str());
  EXPECT_EQ(LastCode(), "EMVMEBE");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(NumberOf(r), 0);

  // Serial_In results take 256 bytes each: 18 fit in the zone, 19 do not.
  for (int n : {18, 19}) {
    // The comparisons group from the right, so all the queries are evaluated and held before the
    // first == runs. Eighteen results take 4,608 of the 5,000 bytes, and the evaluation gets as
    // far as that ==, which does not handle the type. Nineteen take 4,864 and leave too little for
    // the rest, so the limit is reported instead.
    std::string queries = "(USBBBOXCOMM SerIn)";
    for (int k = 1; k < n; ++k) queries += "==(USBBBOXCOMM SerIn)";
    messages.clear();
    Eval(queries.c_str());
    EXPECT_EQ(LastCode(), n == 18 ? "EMVMEUT" : "EMVMEBE") << n;
  }
}

// These arrays are built by hand to reach the evaluator's own checks. Operands come before their
// operator and a 0 ends the array. The cases include an empty array, operators short of operands,
// an operand left over, a variable index out of range and unknown operator codes.
TEST_F(ExprEval, MalformedArraysAreRefused) {
  const SInt16 x = Declare("x", INT, "1");
  const ExprElem var = MakeElem(REAL_VAR, x);
  // Sixty-five operands with no operator between them are one more than may be pending.
  std::vector<ExprElem> tooMany(65, var);
  tooMany.push_back(0);
  const std::vector<std::vector<ExprElem>> cases = {
      {0},
      {MakeElem(ARITH_BINARY_OP, ADD), 0},
      {var, MakeElem(ARITH_BINARY_OP, ADD), 0},
      {MakeElem(ARITH_UNARY_OP, NOT), 0},
      {var, MakeElem(DATA_UNARY_OP, 0), 0},
      {var, var, 0},
      {var, MakeElem(ARRAY_INDEX, 0), 0},
      {MakeElem(REAL_VAR, 500), 0},
      {MakeElem(SCRATCH_VAR, 5), 0},
      {MakeElem(RECORD_SELECTOR, 0), 0},
      {var, var, MakeElem(ARITH_BINARY_OP, 77), 0},
      {var, MakeElem(ARITH_UNARY_OP, 9), 0},
      {var, var, MakeElem(DATA_BINARY_OP, ARRAY_REF), 0},
      {var, var, MakeElem(DATA_BINARY_OP, RECORD_SELECT), 0},
      tooMany,
  };
  int k = 0;
  for (const auto& elements : cases) {
    messages.clear();
    Variable* result = nullptr;
    // The evaluation must run to its end: a malformed array is reported once and gives a zero
    // result, without a cancel.
    ASSERT_TRUE(Completes([&] { expr_eval(elements.data(), EM_Variables, &result, nullptr, nullptr); })) << k;
    EXPECT_EQ(messages.count(), 1u) << k;
    const std::string code = LastCode();
    EXPECT_TRUE(code == "EMVMEBE" || code == "EMVMEUO") << k << ": " << code;
    ASSERT_NE(result, nullptr) << k;
    EXPECT_EQ(NumberOf(result), 0) << k;
    ++k;
  }
}

TEST_F(ExprEval, AnEvaluationAllocatesNothingOutsideItsZone) {
  Declare("a", INT, "3");
  Declare("s", STRING, "abc");
  // Compiled before allocations are made to fail, so that only the evaluation is under test. The
  // text mixes arithmetic, strings, floats and logic; with a as 3 its last term, 1.5>1.0, makes
  // the whole true.
  ExprElem* e = Compile("(a*2+1)%4==3&&s=='abc'&&'x'<s||a/2.0>1.0");
  ASSERT_NE(e, nullptr);
  // The next allocation of the memory layer would fail.
  memory_test::FailNthAllocation(1);
  Variable* r = nullptr;
  expr_eval(e, EM_Variables, &r, nullptr, nullptr);
  // Allocation is restored before the checks, which may need memory themselves.
  memory_test::FailNthAllocation(0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(NumberOf(r), 1);
  EXPECT_EQ(messages.count(), 0u);
}

}  // namespace
