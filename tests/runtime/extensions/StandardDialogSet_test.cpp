// The standard dialog set: its answers to the registry's messages, one part
// of the module's kind on the edited entry, the parts of "Custom" and where
// they write, dialog descriptions kept in the message store, the dialog
// lists run before and after, and a second request for an open dialog.
#include "runtime/extensions/DCODParams.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "runtime/extensions/ResidentModules.h"
#include "runtime/extensions/StandardDialogSet.h"
#include "shell/extensions/DialogModules.h"
#include "shell/services/ExtensionCalls.h"
#include "toolkit/kernel/KernalTestSupport.h"
#include "toolkit/windows/RefWindows.h"

namespace {

using namespace kernal_fixture;

// Tests lay out entries with OpenLines, drive the module through Send, and look at the dialog that
// the built hook left in built(). Send does not clear built(), so a test that must tell a new
// dialog from an earlier one sets it to null first.
class StandardDialogSetTest : public KernalTest {
 protected:
  // The installed dialog modules and the recorded calls are dropped before the base fixture goes
  // down, so that one test's answers and call counts do not reach the next.
  void TearDown() override {
    dialog_modules::ForgetDialogModules();
    ResetExtensionCalls();
    KernalTest::TearDown();
  }

  // Sends `msg` to the module as `type` with the call block of `entry`;
  // a modal dialog is cancelled with Command-period soon after it shows.
  // The module's answer; the block's result in `*result`.
  SInt16 Send(SInt32 msg, SInt32 type, const std::string& entry, SInt16* result, SInt16 start = 0) {
    // The hook is set just for this one call and removed below; it is the way a test gets hold of
    // a dialog, since the call block carries back no more than a number.
    kernal_test::SetBuiltHook([](DialogPtr d) { built() = d; });
    char title[] = "Test";
    DCODParams params{title, Ref(entry), start};
    // The key press has to be queued before the call, because a modal dialog keeps control until
    // it is dismissed. Twenty ticks is about a third of a second, which leaves the dialog time to
    // come up.
    input_->PressKey(kKeyPeriod, cmdKey, TickCount() + 20, 1);
    const SInt16 answer = StandardDialogSetMain(msg, 0, &params, type);
    kernal_test::SetBuiltHook(nullptr);
    // An asynchronous dialog, or a call that builds none, returns without using up the key press.
    // A new driver discards it; otherwise a later Pump could deliver Command-period to a dialog
    // that is meant to stay open.
    input_ = std::make_unique<InputDriver>();
    // The block's result begins as `start`, so a test that passes an unusual number can tell "left
    // alone" from "set to 0 or -1".
    if (result) *result = params.returnValue;
    return answer;
  }
  // One type for each item set, in set order; a window without kernal information gives an empty
  // list instead of a crash.
  static std::vector<SInt16> PartTypes(DialogPtr d) {
    std::vector<SInt16> out;
    KernalInfo* info = GetKernalInfo(d);
    for (SInt16 i = 0; info && i < info->sets->count; ++i) out.push_back(SetOf(d, i)->type);
    return out;
  }
  static SInt16 WindowCount() {
    SInt16 n = 0;
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) ++n;
    return n;
  }
};

TEST_F(StandardDialogSetTest, RegistryMessages) {
  EXPECT_EQ(StandardDialogSetMain('INIT', 0, nullptr, 'CUST'), 1);
  EXPECT_EQ(StandardDialogSetMain('DINI', 0, nullptr, 'CUST'), 1);
  // The 1 is no real address. It serves as a non-null start value, and just the answer 0 is
  // checked, so the table must not be read through afterwards.
  CodeFuncPair* table = reinterpret_cast<CodeFuncPair*>(1);
  EXPECT_EQ(StandardDialogSetMain('FUNC', 0, &table, 'CUST'), 0) << "no code table";
  OpenLines({"Val:: A"});
  SInt16 result = 7;
  // An unknown code must give the answer 0 and leave the block as it was: 7 goes in and 7 comes
  // out, and no window appears.
  EXPECT_EQ(Send('Sm99', 'BUTN', "Val", &result, 7), 0) << "a code with no stored text";
  EXPECT_EQ(result, 7);
  EXPECT_EQ(GetWindowList(), nullptr);

  // Every module is found by its name through the registry.
  ReadAvailableQorExtensions();
  // The registry has to be read before this loop, since LoadQORX looks modules up by name and
  // answers 0 for one it does not find.
  for (const char* name : {"Custom", "Standard", "Field", "Buttons", "Checkboxes", "ItemList", "PopUp"})
    EXPECT_NE(LoadQORX(name, 0), 0) << name;
}

TEST_F(StandardDialogSetTest, EachModuleBuildsOnePartOfItsKindOnTheEditedEntry) {
  // The entry carries the attributes of every kind at once, so the part that appears can depend on
  // nothing but the module type sent. Async makes Send return with the dialog still open.
  OpenLines({"Val:: B", "\tAsync: yes", "\tButtons: A B", "\tCheckboxes: B C", "\tListItems: A B",
             "\tPopUpItems: A B"});
  struct Case {
    SInt32 type;
    SInt16 kind;
  };
  // 'STD ' and 'STD_' are two spellings that must both give a fields part.
  for (const Case& c : {Case{'STD ', _FIELDS_}, Case{'STD_', _FIELDS_}, Case{'BUTN', _BUTTONS_},
                        Case{'CHKB', _CHECKBOXES_}, Case{'ITML', _LIST_}, Case{'POPU', _POPUP_}}) {
    SCOPED_TRACE(c.kind);
    // Without this, a dialog left from the previous case would satisfy the check for null when the
    // current case built nothing.
    built() = nullptr;
    SInt16 result = 0;
    EXPECT_EQ(Send('DCOD', c.type, "Val", &result), 1);
    // A result of -1 marks an asynchronous dialog that was left open; the cancelled modal dialog
    // in the last test gives 0 instead.
    EXPECT_EQ(result, -1);
    ASSERT_NE(built(), nullptr);
    EXPECT_EQ(PartTypes(built()), (std::vector<SInt16>{c.kind}));
    EXPECT_EQ(GetRefWindow(Ref("Val"), c.type, 0), built()) << "registered for the entry and module";
    EXPECT_EQ(AsyncStdClose(built()), 1);
  }
}

TEST_F(StandardDialogSetTest, ASecondRequestOnlyBringsTheOpenDialogForward) {
  OpenLines({"Val:: A", "\tAsync: yes", "\tButtons: A B", "Other:: x", "\tAsync: yes"});
  SInt16 result = 0;
  ASSERT_EQ(Send('DCOD', 'BUTN', "Val", &result), 1);
  ASSERT_EQ(result, -1);
  DialogPtr first = built();
  ASSERT_NE(first, nullptr);
  // A dialog on another entry is put in front first. If `first` were still the front window, the
  // final check would hold even when the second request did nothing.
  ASSERT_EQ(Send('DCOD', 'STD ', "Other", &result), 1);
  EXPECT_NE(FrontWindow(), first);
  const SInt16 windows = WindowCount();

  built() = nullptr;
  // The 5 differs from both the -1 of an open dialog and the 0 of a cancelled one, so it shows
  // that the second request wrote no result.
  EXPECT_EQ(Send('DCOD', 'BUTN', "Val", &result, 5), 1);
  EXPECT_EQ(result, 5) << "the block's result is left alone";
  EXPECT_EQ(built(), nullptr) << "no dialog was built";
  EXPECT_EQ(WindowCount(), windows);
  EXPECT_EQ(FrontWindow(), first);
}

TEST_F(StandardDialogSetTest, CustomBuildsThePartsItsPartsAttributeNames) {
  // Parts stops at "Nowhere", so the PB after it adds nothing and three parts remain. The
  // lower-case "checkboxes" must be accepted as a part type, and PN, which names no type, must
  // become a fields part.
  OpenLines({"Def::", "\tAsync: yes", "\tParts: PB PC PN Nowhere PB",
             "PB:: A", "\tPartType: Buttons", "\tButtons: A B",
             "PC::", "\tPartType: checkboxes", "\tCheckboxes: X",
             "PN:: one",
             "Own:: PC PB", "\tAsync: yes"});
  // Messages seen up to here are dropped, so that the count of one below belongs to this dialog
  // alone.
  seen().clear();
  SInt16 result = 0;
  ASSERT_EQ(Send('DCOD', 'CUST', "Def", &result), 1);
  ASSERT_EQ(result, -1);
  EXPECT_EQ(PartTypes(built()), (std::vector<SInt16>{_BUTTONS_, _CHECKBOXES_, _FIELDS_}))
      << "in order, up to the first name that is no entry";
  ASSERT_EQ(seen().size(), 1u) << "the name that is no entry is reported";
  EXPECT_NE(seen()[0].text.find("Nowhere"), std::string::npos);
  ItemSet* buttons = SetOf(built(), 0);
  // Set 0 is the part PB and its item 1 is the button "B". PB starts as "A", so the change to "B"
  // shows that the click was written to PB, while Def keeps no values.
  ClickItem(built(), buttons->itemIds[1], 5);
  Pump();
  EXPECT_EQ(Values("PB"), (Strings{"B"})) << "a part writes into its own entry";
  EXPECT_EQ(Values("Def"), (Strings{}));
  EXPECT_EQ(AsyncStdClose(built()), 1);

  // Own has no Parts attribute, so its own tokens name the parts. They stand in the opposite order
  // to Def's, which shows that the order is taken from the entry.
  ASSERT_EQ(Send('DCOD', 'CUST', "Own", &result), 1);
  EXPECT_EQ(PartTypes(built()), (std::vector<SInt16>{_CHECKBOXES_, _BUTTONS_})) << "without Parts: its own tokens";
}

TEST_F(StandardDialogSetTest, WriteToMainKeepsItsOwnTruthRule) {
  struct Case {
    const char* attributes;
    const char* writes;  // the entry or attribute that gets the value
  };
  // The digit in `writes` is the row's index, because the entries D0, P0 and so on are numbered by
  // position; a row put in the middle means renumbering those after it. "FALSE", "false" and "0"
  // send the value to the part, but "no" counts as true and sends it to the main entry. A true
  // WriteToMain also wins over OutputValue, which takes effect in the last row, where WriteToMain
  // is absent.
  const Case cases[] = {
      {"\tWriteToMain: FALSE", "P0"},
      {"\tWriteToMain: false", "P1"},
      {"\tWriteToMain: 0", "P2"},
      {"\tWriteToMain: no", "D3"},
      {"\tWriteToMain: yes\r\tOutputValue: q", "D4"},
      {"\tOutputValue: q", "P5>>OutputValue"},
  };
  Strings lines;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string n = std::to_string(i);
    lines.push_back("D" + n + "::");
    lines.push_back("\tAsync: yes");
    lines.push_back("\tParts: P" + n);
    lines.push_back("P" + n + "::");
    lines.push_back("\tPartType: B");
    lines.push_back("\tButtons: A B");
    lines.push_back(cases[i].attributes);
  }
  OpenLines(lines);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].attributes);
    const std::string def = "D" + std::to_string(i);
    SInt16 result = 0;
    ASSERT_EQ(Send('DCOD', 'CUST', def, &result), 1);
    ASSERT_NE(built(), nullptr);
    ClickItem(built(), SetOf(built(), 0)->itemIds[0], 5);
    Pump();
    EXPECT_EQ(Values(cases[i].writes), (Strings{"A"}));
    EXPECT_EQ(AsyncStdClose(built()), 1);
  }
}

TEST_F(StandardDialogSetTest, AStoredDescriptionIsTheDefinitionAndRunsItsDialogLists) {
  OpenLines({"Val:: B", "Pre:: p", "Post:: p", "Mine:: B", "\tRunBefore: Pre"});
  static std::vector<std::string> ran;
  // Static, so that the lambdas below can reach it without a capture.
  static SInt16 answer;
  ran.clear();
  dialog_modules::UseDialogModules({"Standard"}, [](EntryRef*, const char*, const char*) { return answer; });

  char text[] = "\rAsync: yes\rButtons: A B C\rRunBefore: Pre\rRunAfter: Post";
  GetMsgCodeStruct code{text, 0};
  EXPECT_EQ(StandardDialogSetMain('SMSG', 0, &code, 'BUTN'), 1);
  // The upper two bytes of the code are the letters 'S' and 'm'; 'Sm99', for example, is
  // 0x536D3939. The lower half tells one stored text from another.
  EXPECT_EQ(static_cast<UInt32>(code.msgCode) >> 16, 0x536Du) << "'Sm' and a serial number";
  GetMsgCodeStruct again{text, 0};
  // The second request comes from another module type and still gets the same code, so the text
  // alone decides it.
  StandardDialogSetMain('SMSG', 0, &again, 'POPU');
  EXPECT_EQ(again.msgCode, code.msgCode) << "the same text keeps its code";

  // The list before is refused: no dialog.
  answer = 0;
  // The 9 must become 0: a refused list counts as handled, with answer 1, but the block reports no
  // dialog.
  SInt16 result = 9;
  EXPECT_EQ(Send(code.msgCode, 'BUTN', "Val", &result), 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(built(), nullptr);
  ASSERT_EQ(RecordedDialogCalls().size(), 1u);

  // Accepted: the dialog, then the list after, whose answer is ignored.
  answer = 1;
  // The answer drops with each call: the list before gets 1 and lets the dialog open, the list
  // after gets 0. The result stays -1 all the same. These two calls and the refused one make
  // three.
  dialog_modules::UseDialogModules({"Standard"}, [](EntryRef*, const char*, const char*) { return answer--; });
  EXPECT_EQ(Send(code.msgCode, 'BUTN', "Val", &result), 1);
  EXPECT_EQ(result, -1);
  ASSERT_NE(built(), nullptr);
  // Val has no Buttons attribute of its own, so the three items can have come just from the stored
  // text.
  EXPECT_EQ(SetOf(built(), 0)->itemCount, 3) << "the buttons of the description";
  EXPECT_EQ(RecordedDialogCalls().size(), 3u);
  EXPECT_EQ(AsyncStdClose(built()), 1);

  // The edited entry's own list is the dialog runner's to run.
  built() = nullptr;
  // With the answer at 0 a list run before would refuse the dialog. Mine has its own RunBefore, so
  // the module runs neither that one nor the description's, and the dialog opens; the fourth
  // recorded call is RunAfter's.
  answer = 0;
  EXPECT_EQ(Send(code.msgCode, 'BUTN', "Mine", &result), 1);
  EXPECT_EQ(result, -1);
  EXPECT_NE(built(), nullptr);
  EXPECT_EQ(RecordedDialogCalls().size(), 4u) << "only the list after ran";
}

TEST_F(StandardDialogSetTest, ForDCODTheEntryIsTheDefinitionAndItsRunBeforeIsNotRun) {
  OpenLines({"Val:: A", "\tButtons: A B", "\tRunBefore: Pre", "Pre:: p"});
  // The module refuses whatever it is asked. The dialog is built all the same, which together with
  // the empty call record shows that the entry's RunBefore was left to others.
  dialog_modules::UseDialogModules({"Standard"}, [](EntryRef*, const char*, const char*) { return SInt16{0}; });
  SInt16 result = 9;
  // Val has no Async here, so the dialog is modal and this call returns after the Command-period
  // that Send queued.
  EXPECT_EQ(Send('DCOD', 'BUTN', "Val", &result), 1);
  EXPECT_EQ(result, 0) << "the modal dialog was cancelled";
  EXPECT_NE(built(), nullptr);
  EXPECT_TRUE(RecordedDialogCalls().empty());
}

}  // namespace
