// The shell's dialog and extension-result calls as the script engine sees
// them: which module and message a dialog gets, and how extension results
// are bound through the extension registry, refused, reported and aged.
#include "shell/services/ExtensionCalls.h"

#include <gtest/gtest.h>

#include "runtime/extensions/ExtensionTestSupport.h"
#include "script/values/ValuePools.h"
#include "script/values/evaluator/EvaluatorTestSupport.h"
#include "shell/extensions/DialogModules.h"

namespace {

// The module slots behind `Module(i)` and the call records live outside the fixture, so both are
// reset before and after a test; otherwise handlers and counts would carry over into the next one.
struct ExtensionCallsTest : EvaluatorTest {
  void SetUp() override {
    EvaluatorTest::SetUp();
    ResetExtensionCalls();
    for (int i = 0; i < 8; ++i) Module(i) = TestModule{};
  }
  void TearDown() override {
    dialog_modules::ForgetDialogModules();
    ResetExtensionCalls();
    for (int i = 0; i < 8; ++i) Module(i) = TestModule{};
    EvaluatorTest::TearDown();
  }
  // The registry with these test modules before the built-in ones.
  static void Build(const std::vector<std::pair<const char*, QORXMain>>& rows) {
    for (const auto& row : rows) qorx_test::AddTestingQORX(row.first, row.second);
    ReadAvailableQorExtensions();
  }
};

// The test rows hold the general procedure type. The pointer has to be cast back to
// `ExtResultProc` before it is called, since calling through the wrong function type is undefined.
QORXProc AsXRES(ExtResultProc proc) { return reinterpret_cast<QORXProc>(proc); }

// The middle rows each add one attribute that wins over those before it: Editor beats Function,
// and Dialog beats both. An attribute named by the caller beats Dialog when the entry has it
// ("Mine" gives M) and is passed over when it does not ("Missing" gives D). Of the message "Hello
// there" only the first word is sent.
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
  // The answer is 1 and not 0, because 0 is also what `RunDialog` gives for a call it refuses.
  dialog_modules::UseDialogModules({"Standard", "F", "E", "D", "M"}, [](EntryRef*, const char*, const char*) { return SInt16{1}; });
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets an entry of its own, E0 to E6. After the increment `n` is also the number of
    // dialogs run so far, which the module's call count must equal: 3 in the third case.
    std::string name = "E" + std::to_string(n++);
    EntryRef* ref = Entry(name.c_str(), c.text);
    EXPECT_EQ(RunDialog(ref, c.protocal), 1) << c.text;
    ASSERT_FALSE(RecordedDialogCalls().empty());
    // Two records are compared: this one holds what the shell chose, the one in `dialog_modules`
    // what reached the module.
    EXPECT_EQ(RecordedDialogCalls().back().entry, ref);
    EXPECT_EQ(RecordedDialogCalls().back().module, c.module) << c.text;
    EXPECT_EQ(RecordedDialogCalls().back().message, c.message) << c.text;
    // The module itself was loaded and sent the message's saved text.
    ASSERT_EQ(dialog_modules::DialogModuleCalls().size(), static_cast<size_t>(n)) << c.text;
    EXPECT_EQ(dialog_modules::DialogModuleCalls().back().entry, ref);
    EXPECT_EQ(dialog_modules::DialogModuleCalls().back().module, c.module) << c.text;
    EXPECT_EQ(dialog_modules::DialogModuleCalls().back().message, c.message) << c.text;
  }
  EXPECT_EQ(messages.count(), 0u) << (messages.count() ? messages.last().text : "");
}

// A module's answer comes back unchanged, here 7. An entry marked invalid and a null entry both
// give 0, with the same message.
TEST_F(ExtensionCallsTest, DialogAnswerIsTheRunnersAndAnInvalidEntryIsReported) {
  dialog_modules::UseDialogModules({"Standard"}, [](EntryRef*, const char*, const char*) -> SInt16 { return 7; });
  EntryRef* ref = Entry("A", "1");
  EXPECT_EQ(RunDialog(ref, nullptr), 7);
  ref->b.valid = 0;
  EXPECT_EQ(RunDialog(ref, nullptr), 0);
  EXPECT_EQ(RunDialog(nullptr, nullptr), 0);
  // Only the first call is recorded; the two refused ones stop before that and leave one message
  // each.
  EXPECT_EQ(RecordedDialogCalls().size(), 1u);
  ASSERT_EQ(messages.count(), 2u);
  for (const CapturedMessage& m : messages.all())
    EXPECT_EQ(m.text, ConstantString(ZYM_SHELL_MESSAGES, __sgm_mig, "?"));
}

TEST_F(ExtensionCallsTest, ModuleNameLongerThanItsBufferIsCut) {
  std::string longName(300, 'm');
  EntryRef* ref = Entry("A", "1\rDialog: " + longName);
  // The answer is not checked, as the test registers no module with this name. The shell's record
  // is made all the same and shows the 300 letters cut to 255.
  RunDialog(ref, nullptr);
  EXPECT_EQ(RecordedDialogCalls().back().module, std::string(255, 'm'));
}

// Doubles the argument count it is given and answers with an array of its
// own, which the caller must release.
SInt16 Doubler(TokenValue** toks, SInt16* count, SInt16* free, EntryRef*, SInt32) {
  SInt16 n = static_cast<SInt16>(*count * 2);
  // Room for at least one value is asked for, so a count of 0 never becomes a request for 0 bytes.
  TokenValue* out = TVAlloc(static_cast<SInt32>((n ? n : 1) * sizeof(TokenValue)));
  for (SInt16 i = 0; i < n; i++) {
    out[i] = TokenValue{};
    out[i].flags = number_tok_info;
    out[i].result.number = static_cast<float>(i);
  }
  // The incoming array is released only when the flag says it was handed over. This has to come
  // before the three writes below, which replace the old pointer and count that the release needs.
  if (*free) FreeToks(*toks, *count);
  *toks = out;
  *count = n;
  *free = 1;
  return 1;
}
// Shared by the tests in this file, so a test that uses `Counter` sets it to 0 first.
int calls = 0;
// Answers with its own call number, so a result of 2 proves that the handler ran a second time.
SInt16 Counter(TokenValue**, SInt16*, SInt16*, EntryRef*, SInt32) { return static_cast<SInt16>(++calls); }

TEST_F(ExtensionCallsTest, XRESHandlerComputesTheValuesAndIsBoundOnce) {
  Module(0).rows = {{'XRES', AsXRES(Doubler)}};
  // The four letters after the parenthesis are the module's ID, the value `IsQORXSecured` is asked
  // about below.
  Build({{"Twice(TWCE:XRES)", ModuleMain<0>}});
  EntryRef* source = Entry("A", "1 2 3");
  SInt16 n = 0;
  TokenValue* toks = GetToksWithVersions(source, &n, nullptr);
  // Ownership of the array goes along with the call: `Doubler` frees the three values and returns
  // six of its own, then frees those for twelve. The test releases the last array itself.
  SInt16 owned = 1;
  ASSERT_EQ(n, 3);
  EXPECT_EQ(CallExtResult("Twice", nullptr, 'XRES', &toks, &n, &owned, source), 1);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(toks[5].result.number, 5.0f);
  EXPECT_EQ(CallExtResult("twice", nullptr, 'XRES', &toks, &n, &owned, source), 1) << "names ignore case";
  EXPECT_EQ(n, 12);
  FreeToks(toks, n);
  EXPECT_EQ(ExtResultBindingCount(), 1u);
  EXPECT_EQ(IsQORXSecured('TWCE'), 1) << "held while bound";
  EXPECT_EQ(Module(0).Count('INIT'), 1u);
  ASSERT_EQ(RecordedExtResultCalls().size(), 2u);
  EXPECT_EQ(RecordedExtResultCalls()[0].code, SInt32('XRES'));
  // The count is recorded as it was on entry, so the two calls show 3 and 6, not their results 6
  // and 12.
  EXPECT_EQ(RecordedExtResultCalls()[0].count, 3);
  EXPECT_EQ(RecordedExtResultCalls()[1].count, 6);
  EXPECT_EQ(RecordedExtResultCalls()[1].source, source);
  EXPECT_EQ(messages.count(), 0u);
}

// A message name is turned into a code by asking the module once. The second call still runs the
// handler, as its result 2 shows, but sends no further 'SMSG'.
TEST_F(ExtensionCallsTest, MessageNamesMapToTheModulesCodes) {
  calls = 0;
  Module(0).actions = {{"Count", 'XCNT'}, {"Bad", 'QCNT'}};
  Module(0).rows = {{'XCNT', AsXRES(Counter)}, {'QCNT', AsXRES(Counter)}};
  Build({{"Tools(TOOL)", ModuleMain<0>}});
  TokenValue* toks = nullptr;
  SInt16 n = 0, owned = 0;
  EXPECT_EQ(CallExtResult("Tools", "Count", 'XRES', &toks, &n, &owned, nullptr), 1);
  EXPECT_EQ(CallExtResult("Tools", "Count", 'XRES', &toks, &n, &owned, nullptr), 2);
  EXPECT_EQ(RecordedExtResultCalls().back().code, SInt32('XCNT'));
  EXPECT_EQ(Module(0).Count('SMSG'), 1u) << "the code is asked for once";
  EXPECT_EQ(messages.count(), 0u);
}

// This module offers no handler rows, so the code itself is sent to its main entry. Nothing is
// bound and the module is not held, and each call takes the same way again.
TEST_F(ExtensionCallsTest, WithoutAHandlerTheMainEntryAnswersEveryTime) {
  std::vector<SInt32> codes;
  std::vector<QORXArg> args;
  Module(0).actions = {{"Go", 'XGO '}};
  Module(0).handles = {'XGO ', 'XRES'};
  Module(0).onMessage = [&](SInt32 msg, void* data) {
    // Other messages, such as the one for init, do not carry four arguments and must not be read
    // as if they did.
    if (msg != 'XGO ' && msg != 'XRES') return;
    codes.push_back(msg);
    args.assign(static_cast<QORXArg*>(data), static_cast<QORXArg*>(data) + 4);
  };
  Build({{"Old(OLD )", ModuleMain<0>}});
  EntryRef* source = Entry("A", "1");
  TokenValue* toks = nullptr;
  SInt16 n = 0, owned = 0;
  EXPECT_EQ(CallExtResult("Old", "Go", 'XRES', &toks, &n, &owned, source), 1);
  // The first three arguments are addresses of the caller's variables, which lets the module
  // replace the array, the count and the ownership flag in place.
  EXPECT_EQ(args, (std::vector<QORXArg>{reinterpret_cast<QORXArg>(&toks), reinterpret_cast<QORXArg>(&n),
                                        reinterpret_cast<QORXArg>(&owned), reinterpret_cast<QORXArg>(source)}));
  EXPECT_EQ(CallExtResult("Old", nullptr, 'XRES', &toks, &n, &owned, nullptr), 1);
  EXPECT_EQ(codes, (std::vector<SInt32>{'XGO ', 'XRES'}));
  EXPECT_EQ(ExtResultBindingCount(), 0u);
  EXPECT_EQ(IsQORXSecured('OLD '), 0);
  EXPECT_EQ(messages.count(), 0u);
}

// 'QCNT' is refused although a handler row exists for it, both when a message name leads to it and
// when it is passed directly. A module that is not found and one that declines its init have
// different messages.
TEST_F(ExtensionCallsTest, RefusedCallsAreReportedAndLeaveTheValuesAsTheyWere) {
  calls = 0;
  Module(0).actions = {{"Bad", 'QCNT'}};
  Module(0).rows = {{'QCNT', AsXRES(Counter)}};
  Module(1).answersInit = false;
  Build({{"Tools(TOOL)", ModuleMain<0>}, {"Refuses(REFU)", ModuleMain<1>}});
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
      {"Refuses", nullptr, 'XRES', __sgm_dcode},
      {"Tools", "Unknown", 'XRES', __sgm_xresc},
      {"Tools", "Bad", 'XRES', __sgm_xrescon},
      {"Tools", nullptr, 'QCNT', __sgm_xrescon},
      {"Tools", nullptr, 'XRES', __sgm_xresc},  // no handler, and the main declines
  };
  // A known address to start from: a refused call that replaced the array would show at once.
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
    // The constant is a format, so only the text before its first '%' is compared. Without a '%'
    // the whole text is kept.
    head = head.substr(0, head.find('%'));
    EXPECT_EQ(messages.last().text.substr(0, head.size()), head) << label;
  }
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ExtResultBindingCount(), 0u);
  // Some refused cases got as far as finding this module, and none may leave it held.
  EXPECT_EQ(IsQORXSecured('TOOL'), 0);
}

// Sixteen purges in a row leave the binding in place and the seventeenth removes it. The ten
// before the second call do not count: without the restart, 10 + 16 would be well past the limit.
TEST_F(ExtensionCallsTest, ABindingUnusedForSixteenPurgesGoesAndReleasesItsModule) {
  calls = 0;
  Module(0).rows = {{'XRES', AsXRES(Counter)}};
  Build({{"M(MMMM)", ModuleMain<0>}});
  TokenValue* toks = nullptr;
  SInt16 n = 0, owned = 0;
  EXPECT_EQ(CallExtResult("M", nullptr, 'XRES', &toks, &n, &owned, nullptr), 1);
  for (int pass = 0; pass < 10; ++pass) PurgeExtResults();
  EXPECT_EQ(CallExtResult("M", nullptr, 'XRES', &toks, &n, &owned, nullptr), 2) << "a call starts the count again";
  for (int pass = 0; pass < 16; ++pass) PurgeExtResults();
  EXPECT_EQ(ExtResultBindingCount(), 1u);
  EXPECT_EQ(IsQORXSecured('MMMM'), 1);
  PurgeExtResults();
  EXPECT_EQ(ExtResultBindingCount(), 0u);
  EXPECT_EQ(IsQORXSecured('MMMM'), 0);
  EXPECT_EQ(PurgeQORX('MMMM'), 1) << "released, so memory clean-up can let it go";
  // The counter goes on to 3 since it belongs to the test, while the module had to be loaded
  // again, hence two 'INIT' messages.
  EXPECT_EQ(CallExtResult("M", nullptr, 'XRES', &toks, &n, &owned, nullptr), 3);
  EXPECT_EQ(Module(0).Count('INIT'), 2u);
}

// The second registration must leave the first module reachable, so both are called only after
// both are registered.
TEST_F(ExtensionCallsTest, TheTestHelperRegistersModulesThatAnswerXRES) {
  calls = 0;
  RegisterXRESExtension("First", Counter);
  RegisterXRESExtension("Second", [](TokenValue**, SInt16*, SInt16*, EntryRef*, SInt32) -> SInt16 { return 9; });
  TokenValue* toks = nullptr;
  SInt16 n = 0, owned = 0;
  EXPECT_EQ(CallExtResult("First", nullptr, 'XRES', &toks, &n, &owned, nullptr), 1);
  EXPECT_EQ(CallExtResult("Second", nullptr, 'XRES', &toks, &n, &owned, nullptr), 9);
  EXPECT_EQ(messages.count(), 0u);
}

}  // namespace
