// What OK checks in a fields part: each field's text by its format letter,
// the ranges and string lengths, the messages with the field's text
// selected, and a part's "Range" condition.
#include "KernalTestSupport.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"

namespace {

using namespace kernal_fixture;

// Runs dialogs built from small in-memory scripts and puts each field's text before
// CheckStuffValidity, which returns 1 when all passes and 0 after showing a message. The usual
// path is OpenLines, then RunAsync, then a text set in the dialog, then the check and what seen()
// recorded of it. AsyncStdClose goes through the same check, so a test that leaves a failing text
// must correct it or set loadedState to none_loaded before closing. That state is shared, so it is
// set back to script_loaded before another dialog is run.
class FieldChecksTest : public KernalTest {};

TEST_F(FieldChecksTest, EachFormatChecksItsFieldsText) {
  struct Case {
    const char* format;
    Strings more;  // further attributes
    const char* text;
    const char* message;  // "" when the text passes
  };
  // Row i becomes an entry of its own named "V" plus i, so all rows share one script and a row can
  // be added without touching the others. An empty message means that the text must pass.
  const Case cases[] = {
      {"I", {"\tVRange: 1 10"}, "11", "The value must be between 1 and 10."},
      {"I", {"\tVRange: 1 10"}, "x", "An integer value is required."},
      {"I", {"\tVRange: 1 10"}, "", ""},
      {"i", {"\tVRange: 1 10"}, "10", ""},
      {"I", {"\tVRange: 1 5000"}, "70000", "The value must be between 1 and 5000."},
      {"I", {"\tVRange: 3"}, "2", "The value must be at least 3."},
      {"I", {"\tVRange: 3"}, "200", ""},
      {"N", {}, "1.2.3", ""},
      {"N", {}, "1,5", "A number value is required."},
      {"Float", {"\tVRange: 0 1"}, "1.5", "The value must be between 0 and 1."},
      {"R", {}, "1 1/2", ""},
      {"R", {}, "abc", ""},
      {"R", {}, "1 2", "A rational value is required."},
      {"B", {}, "yes", ""},
      {"B", {}, "0", ""},
      {"B", {}, "False", ""},
      {"B", {}, "maybe", "A boolean value is required."},
      {"B", {}, "", "A boolean value is required."},
      {"S", {"\tStringLength: 3"}, "ab", "The string must be 3 characters long."},
      {"S", {"\tStringLength: 3"}, "abc", ""},
      // A range leaves the length unread.
      {"S", {"\tStringLength: 3", "\tVRange: 1 2"}, "ab", ""},
      {"X", {}, "anything", ""},
  };
  Strings lines;
  for (size_t i = 0; i < std::size(cases); ++i) {
    lines.push_back("V" + std::to_string(i) + ":: start");
    lines.push_back("\tAsync: yes");
    lines.push_back(std::string("\tFormats: ") + cases[i].format);
    for (const std::string& a : cases[i].more) lines.push_back(a);
  }
  OpenLines(lines);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.format) + " \"" + c.text + "\"");
    const std::string name = "V" + std::to_string(i);
    DialogPtr d = RunAsync(name, Parts({{_FIELDS_, name.c_str()}}));
    ASSERT_NE(d, nullptr);
    const SInt16 field = Field(d, 0);
    SetDItemText(d, field, PStr(c.text));
    // The selection is taken away from the field first, so the selection from 0 to the text's
    // length found after a failure must be the work of the check.
    SelectDialogItemText(d, 0, 0, 0);
    // Cleared after the dialog is up and just before the check, so that a count of 1 means one
    // message from this check alone.
    seen().clear();
    const bool fails = c.message[0] != 0;
    EXPECT_EQ(CheckStuffValidity(d), fails ? 0 : 1);
    if (fails) {
      ASSERT_EQ(seen().size(), 1u);
      EXPECT_EQ(seen()[0].header, "Dialog");
      EXPECT_EQ(seen()[0].icon, 0);
      EXPECT_EQ(seen()[0].text, c.message);
      EXPECT_EQ(GetDialogKeyboardFocusItem(d), field) << "the field to mend has the typing";
      TEHandle te = GetDialogTextEditHandle(d);
      ASSERT_NE(te, nullptr);
      EXPECT_EQ((**te).selStart, 0);
      EXPECT_EQ((**te).selEnd, static_cast<short>(std::strlen(c.text))) << "its whole text selected";
    } else {
      EXPECT_TRUE(seen().empty());
    }
    // With no script loaded the failing text no longer counts, which lets the close below succeed.
    // The state is put back at the end of the turn, as the next row's dialog needs its entry.
    loadedState = none_loaded;
    EXPECT_EQ(CheckStuffValidity(d), 1) << "without a script everything passes";
    EXPECT_EQ(AsyncStdClose(d), 1);
    loadedState = script_loaded;
  }
  EXPECT_EQ(LogText().find("value"), std::string::npos) << "the checks' messages are not logged";
}

// Formats are dealt out in turn: "I B" over four fields gives I, B, I, B. So 1, yes and 2 pass and
// the x in field 3 fails as a boolean.
TEST_F(FieldChecksTest, FormatsRepeatOverTheFieldsAndStaticFieldsAreCheckedToo) {
  OpenLines({"Val:: 1 yes 2 x", "\tAsync: yes", "\tFormats: I B", "Stat:: abc", "\tAsync: yes", "\tStatic: on",
             "\tFormats: I"});
  DialogPtr d = RunAsync("Val", Parts({{_FIELDS_, "Val"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(CheckStuffValidity(d), 0);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].text, "A boolean value is required.") << "the fourth field is the second format's";
  EXPECT_EQ(GetDialogKeyboardFocusItem(d), Field(d, 3));
  // "n" is a boolean, so the close, which checks again, now goes through.
  SetDItemText(d, Field(d, 3), PStr("n"));
  EXPECT_EQ(AsyncStdClose(d), 1);

  seen().clear();
  d = RunAsync("Stat", Parts({{_FIELDS_, "Stat"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(BaseType(d, Field(d, 0)), statText);
  EXPECT_EQ(CheckStuffValidity(d), 0);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].text, "An integer value is required.");
  // Nothing can mend a static text, so the close is refused for good:
  // the test takes the script away to end it.
  loadedState = none_loaded;
  EXPECT_EQ(AsyncStdClose(d), 1);
  loadedState = script_loaded;
}

// What the message alert showed when it was answered.
struct AlertButtons {
  // Static because the hook is a plain function and carries no object. The list is emptied at each
  // call, so it holds the buttons of the latest alert.
  static inline std::vector<short> shown;
  static short Read(DialogPtr alert, short item) {
    shown.clear();
    for (short i : {kMsgItemOK, kMsgItemExit, kMsgItemCancel, kMsgItemExtra})
      if (IsShownDItem(alert, i)) shown.push_back(i);
    // The item is handed back unchanged, so that looking at the alert does not alter its answer.
    return item;
  }
};

TEST_F(FieldChecksTest, TheChecksMessageOffersTheDefaultButtons) {
  OpenLines({"Val:: x", "\tAsync: yes", "\tFormats: I"});
  DialogPtr d = RunAsync("Val", Parts({{_FIELDS_, "Val"}}));
  ASSERT_NE(d, nullptr);
  MsgPrintStartHook = nullptr;
  MsgPrintDebuggingHook = AlertButtons::Read;
  DoCancelProc = DoCancelStack;
  // A cancel procedure on the stack gives Cancel somewhere to go. The expected list therefore has
  // both OK and Cancel, without Exit or the extra button.
  PushCancelProc([](LogicalAddress) {}, nullptr);
  // The key must be queued before the check: the alert runs inside CheckStuffValidity and would
  // otherwise wait for an answer.
  input_->PressKey(kKeyReturn, 0, TickCount() + 20, 1);
  EXPECT_EQ(CheckStuffValidity(d), 0);
  PopCancelProc();
  DoCancelProc = nullptr;
  EXPECT_EQ(AlertButtons::shown, (std::vector<short>{kMsgItemOK, kMsgItemCancel}));
  // Leaves a text that passes format I, so a later close of this dialog is not refused.
  SetDItemText(d, Field(d, 0), PStr("1"));
}

TEST_F(FieldChecksTest, APartsRangeConditionRefusesOKWithItsMessage) {
  OpenLines({"Own:: a", "\tAsync: yes", "\tRange: 0", "\tRangeMessage: \"Not so far\"",
             "Plain:: a", "\tAsync: yes", "\tRange: false",
             "Fine:: a", "\tAsync: yes", "\tRange: yes"});
  struct Case {
    const char* entry;
    const char* message;
  };
  // Both 0 and false refuse, and yes passes. "Own" brings its own message, while "Plain" gets the
  // general one. The header is "Custom" here, where the format checks above use "Dialog".
  for (const Case& c : {Case{"Own", "Not so far"}, Case{"Plain", "The value is out of range."}, Case{"Fine", ""}}) {
    SCOPED_TRACE(c.entry);
    seen().clear();
    DialogPtr d = RunAsync(c.entry, Parts({{_FIELDS_, c.entry}}));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(CheckStuffValidity(d), c.message[0] ? 0 : 1);
    if (c.message[0]) {
      ASSERT_EQ(seen().size(), 1u);
      EXPECT_EQ(seen()[0].header, "Custom");
      EXPECT_EQ(seen()[0].text, c.message);
      // The condition is a constant in the script and no typing can make it true, so the script is
      // taken away to let the dialog close.
      loadedState = none_loaded;
    }
    EXPECT_EQ(AsyncStdClose(d), 1);
    loadedState = script_loaded;
  }
}

}  // namespace
