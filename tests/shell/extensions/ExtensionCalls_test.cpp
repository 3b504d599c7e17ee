// The shell's dialog and extension-result calls as the script engine sees
// them: which module and message a dialog gets, and how extension results
// are bound, refused and reported.
#include "shell/ExtensionCalls.h"

#include <gtest/gtest.h>

#include "script/values/ValuePools.h"
#include "script/values/evaluator/EvaluatorTestSupport.h"

namespace {

struct ExtensionCallsTest : EvaluatorTest {
  void SetUp() override {
    EvaluatorTest::SetUp();
    ResetExtensionCalls();
  }
  void TearDown() override {
    ResetExtensionCalls();
    EvaluatorTest::TearDown();
  }
};

TEST_F(ExtensionCallsTest, DialogModuleAndMessageComeFromTheFirstPresentAttribute) {
  struct Case {
    const char* text;
    const char* protocal;
    const char* module;
    const char* message;
  };
  const Case cases[] = {
      {"1", nullptr, "Standard", ""},
      {"1\rFunction: F", nullptr, "F", ""},
      {"1\rFunction: F\rEditor: E", nullptr, "E", ""},
      {"1\rFunction: F\rEditor: E\rDialog: D", nullptr, "D", ""},
      {"1\rDialog: D\rMine: M", "Mine", "M", ""},
      {"1\rDialog: D", "Missing", "D", ""},
      {"1\rDialog: D\rDialogMessage: Hello there", nullptr, "D", "Hello"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "E" + std::to_string(n++);
    EntryRef* ref = Entry(name.c_str(), c.text);
    EXPECT_EQ(RunDialog(ref, c.protocal), 1) << c.text;
    ASSERT_FALSE(RecordedDialogCalls().empty());
    EXPECT_EQ(RecordedDialogCalls().back().entry, ref);
    EXPECT_EQ(RecordedDialogCalls().back().module, c.module) << c.text;
    EXPECT_EQ(RecordedDialogCalls().back().message, c.message) << c.text;
  }
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ExtensionCallsTest, DialogAnswerIsTheRunnersAndAnInvalidEntryIsReported) {
  SetDialogRunner([](EntryRef*, const char*, const char*) -> SInt16 { return 7; });
  EntryRef* ref = Entry("A", "1");
  EXPECT_EQ(RunDialog(ref, nullptr), 7);
  ref->b.valid = 0;
  EXPECT_EQ(RunDialog(ref, nullptr), 0);
  EXPECT_EQ(RunDialog(nullptr, nullptr), 0);
  EXPECT_EQ(RecordedDialogCalls().size(), 1u);
  ASSERT_EQ(messages.count(), 2u);
  for (const CapturedMessage& m : messages.all())
    EXPECT_EQ(m.text, ConstantString(ZYM_SHELL_MESSAGES, __sgm_mig, "?"));
}

TEST_F(ExtensionCallsTest, ModuleNameLongerThanItsBufferIsCut) {
  std::string longName(300, 'm');
  EntryRef* ref = Entry("A", "1\rDialog: " + longName);
  RunDialog(ref, nullptr);
  EXPECT_EQ(RecordedDialogCalls().back().module, std::string(255, 'm'));
}

// Doubles the argument count it is given and answers with an array of its
// own, which the caller must release.
SInt16 Doubler(TokenValue** toks, SInt16* count, SInt16* free, EntryRef*, SInt32) {
  SInt16 n = static_cast<SInt16>(*count * 2);
  TokenValue* out = TVAlloc(static_cast<SInt32>((n ? n : 1) * sizeof(TokenValue)));
  for (SInt16 i = 0; i < n; i++) {
    out[i] = TokenValue{};
    out[i].flags = number_tok_info;
    out[i].result.number = static_cast<float>(i);
  }
  if (*free) FreeToks(*toks, *count);
  *toks = out;
  *count = n;
  *free = 1;
  return 1;
}
int calls = 0;
SInt16 Counter(TokenValue**, SInt16*, SInt16*, EntryRef*, SInt32) { return static_cast<SInt16>(++calls); }

TEST_F(ExtensionCallsTest, XRESHandlerComputesTheValuesAndIsBoundOnce) {
  RegisterXRESExtension("Twice", Doubler);
  EntryRef* source = Entry("A", "1 2 3");
  SInt16 n = 0;
  TokenValue* toks = GetToksWithVersions(source, &n, nullptr);
  SInt16 owned = 1;
  ASSERT_EQ(n, 3);
  EXPECT_EQ(CallExtResult("Twice", nullptr, 'XRES', &toks, &n, &owned, source), 1);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(toks[5].result.number, 5.0f);
  EXPECT_EQ(CallExtResult("Twice", nullptr, 'XRES', &toks, &n, &owned, source), 1);
  EXPECT_EQ(n, 12);
  FreeToks(toks, n);
  EXPECT_EQ(ExtResultBindingCount(), 1u);
  ASSERT_EQ(RecordedExtResultCalls().size(), 2u);
  EXPECT_EQ(RecordedExtResultCalls()[0].code, SInt32('XRES'));
  EXPECT_EQ(RecordedExtResultCalls()[0].count, 3);
  EXPECT_EQ(RecordedExtResultCalls()[1].count, 6);
  EXPECT_EQ(RecordedExtResultCalls()[1].source, source);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ExtensionCallsTest, MessageNamesMapToTheModulesCodes) {
  calls = 0;
  RegisterExtension("Tools", {{"Count", 'XCNT'}, {"Bad", 'QCNT'}}, {{'XCNT', Counter}, {'QCNT', Counter}});
  TokenValue* toks = nullptr;
  SInt16 n = 0, owned = 0;
  EXPECT_EQ(CallExtResult("Tools", "Count", 'XRES', &toks, &n, &owned, nullptr), 1);
  EXPECT_EQ(CallExtResult("Tools", "Count", 'XRES', &toks, &n, &owned, nullptr), 2);
  EXPECT_EQ(RecordedExtResultCalls().back().code, SInt32('XCNT'));
  EXPECT_EQ(messages.count(), 0u);
}

SInt32 mainCode = 0;
SInt16 Main(SInt32 code, TokenValue**, SInt16*, SInt16*, EntryRef*) {
  mainCode = code;
  return static_cast<SInt16>(++calls);
}

TEST_F(ExtensionCallsTest, WithoutAHandlerTheMainEntryAnswersEveryTime) {
  calls = 0;
  RegisterExtension("Old", {{"Go", 'XGO '}}, {}, Main);
  TokenValue* toks = nullptr;
  SInt16 n = 0, owned = 0;
  EXPECT_EQ(CallExtResult("Old", "Go", 'XRES', &toks, &n, &owned, nullptr), 1);
  EXPECT_EQ(mainCode, SInt32('XGO '));
  EXPECT_EQ(CallExtResult("Old", nullptr, 'XRES', &toks, &n, &owned, nullptr), 2);
  EXPECT_EQ(mainCode, SInt32('XRES'));
  EXPECT_EQ(ExtResultBindingCount(), 0u);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ExtensionCallsTest, RefusedCallsAreReportedAndLeaveTheValuesAsTheyWere) {
  calls = 0;
  RegisterExtension("Tools", {{"Bad", 'QCNT'}}, {{'QCNT', Counter}});
  struct Case {
    const char* name;
    const char* msg;
    SInt32 code;
    short slot;
  };
  const Case cases[] = {
      {"Nowhere", nullptr, 'XRES', __sgm_dcod},
      {nullptr, nullptr, 'XRES', __sgm_dcod},
      // A path is not a way to reach a module.
      {"/tmp/Tools", nullptr, 'XRES', __sgm_dcod},
      {"Tools", "Unknown", 'XRES', __sgm_xresc},
      {"Tools", "Bad", 'XRES', __sgm_xrescon},
      {"Tools", nullptr, 'QCNT', __sgm_xrescon},
      {"Tools", nullptr, 'XRES', __sgm_xresc},  // no handler for the code
  };
  TokenValue marker{};
  for (const Case& c : cases) {
    messages.clear();
    TokenValue* toks = &marker;
    SInt16 n = 1, owned = 0;
    const char* label = c.name ? c.name : "<null>";
    EXPECT_EQ(CallExtResult(c.name, c.msg, c.code, &toks, &n, &owned, nullptr), 0) << label;
    EXPECT_EQ(toks, &marker);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(owned, 0);
    ASSERT_EQ(messages.count(), 1u) << label;
    std::string head = ConstantString(ZYM_SHELL_MESSAGES, c.slot, "?");
    head = head.substr(0, head.find('%'));
    EXPECT_EQ(messages.last().text.substr(0, head.size()), head) << label;
  }
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ExtResultBindingCount(), 0u);
}

TEST_F(ExtensionCallsTest, ReplacingAModuleDropsItsBindings) {
  calls = 0;
  RegisterXRESExtension("M", Counter);
  TokenValue* toks = nullptr;
  SInt16 n = 0, owned = 0;
  EXPECT_EQ(CallExtResult("M", nullptr, 'XRES', &toks, &n, &owned, nullptr), 1);
  RegisterXRESExtension("M", [](TokenValue**, SInt16*, SInt16*, EntryRef*, SInt32) -> SInt16 { return 9; });
  EXPECT_EQ(CallExtResult("M", nullptr, 'XRES', &toks, &n, &owned, nullptr), 9);
}

}  // namespace
