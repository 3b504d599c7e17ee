// Command-keys in a script-described dialog: Command-period cancels, a
// letter picks the first enabled control of the parts (in part order) whose
// title begins with it, and any other Command-key goes on to the key filter.
// The parts take their buttons from a template through "PartIds".
#include "KernalTestSupport.h"

namespace {

using namespace kernal_fixture;

enum : SInt16 { kApple = 5, kAlpha = 6, kBanana = 7 };

class CommandKeysTest : public KernalTest {
 protected:
  void SetUp() override {
    KernalTest::SetUp();
    ASSERT_GT(OpenResources(R"(
resource 'DLOG' 2100 "Keys Template"
  bounds 0 0 100 360
  proc 5
  visible false
  items 2100
  title ""
end
resource 'DITL' 2100
  1 button 10 280 30 350 "OK"
  2 button 10 200 30 270 "Cancel"
  3 button 10 10 30 90 "Defaults"
  4 static 40 10 56 90 "Spare"
  5 button 40 100 60 170 "Apple"
  6 button 40 180 60 250 "alpha"
  7 button 70 100 90 170 "Banana"
end
)",
                            "keys.rsrc"),
              0);
    // The first part holds "alpha", the second "Apple": item order and
    // part order differ. "Banana" belongs to no part.
    OpenLines({"First:: a", "\tDLOG: \"Keys Template\"", "\tPartIds: 6", "Second:: b", "\tPartIds: 5",
               "Field:: text", "\tFormats: I"});
  }
  ZYMList KeyParts() { return Parts({{_FIELDS_, "First"}, {_FIELDS_, "Second"}, {_FIELDS_, "Field"}}); }
};

TEST_F(CommandKeysTest, ALetterPicksTheFirstEnabledControlInPartOrder) {
  struct Answer {
    unsigned char key;
    SInt16 item;
  };
  std::vector<Answer> answers, inactive, unloaded;
  Run("First", KeyParts(), "", [&](DialogPtr d) {
    for (unsigned char key : {'a', 'A', 'b', 'z', '.'}) answers.push_back({key, CommandKeyEqivalent(d, key)});
    HiliteControl(reinterpret_cast<ControlHandle>(GetDItemCtl(d, kAlpha)), kInactiveHilite);
    inactive.push_back({'a', CommandKeyEqivalent(d, 'a')});
    loadedState = none_loaded;
    for (unsigned char key : {'a', '.'}) unloaded.push_back({key, CommandKeyEqivalent(d, key)});
    loadedState = script_loaded;
  });
  const std::vector<std::pair<unsigned char, SInt16>> expected = {
      {'a', kAlpha}, {'A', kAlpha}, {'b', 0}, {'z', 0}, {'.', kKernalCancel}};
  ASSERT_EQ(answers.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(std::string(1, static_cast<char>(expected[i].first)));
    EXPECT_EQ(answers[i].item, expected[i].second);
  }
  EXPECT_EQ(inactive[0].item, kApple) << "an inactive control is passed over";
  // Without a script no title is looked at, and no key accepts the dialog.
  EXPECT_EQ(unloaded[0].item, 0);
  EXPECT_EQ(unloaded[1].item, kKernalCancel);
}

TEST_F(CommandKeysTest, TheModalFilterTakesOnlyCommandKeysItKnows) {
  std::vector<bool> claimed;
  std::vector<int16_t> hits;
  Run("First", KeyParts(), "", [&](DialogPtr d) {
    auto offer = [&](unsigned char ch, EventModifiers modifiers, EventKind what) {
      EventRecord e{};
      e.what = what;
      e.message = ch;
      e.modifiers = modifiers;
      int16_t hit = -1;
      claimed.push_back(FilterKernalEvents(d, &e, &hit));
      hits.push_back(hit);
    };
    offer('a', cmdKey, keyDown);
    offer('a', 0, keyDown);
    offer('a', cmdKey, autoKey);
    offer('x', cmdKey, keyDown);
    offer('.', cmdKey, keyDown);
  });
  EXPECT_EQ(claimed, (std::vector<bool>{true, false, false, false, true}));
  EXPECT_EQ(hits[0], kAlpha);
  EXPECT_EQ(hits[4], kKernalCancel);
  EXPECT_EQ(hits[3], -1) << "a key not taken leaves the hit alone";
}

TEST_F(CommandKeysTest, OtherCommandKeysReachTheKeyFilter) {
  // Command-X is no title's letter: the key filter cuts the field's text,
  // and the emptied field is written like any typing.
  const SInt16 result = Run("First", KeyParts(), "", [&](DialogPtr d) {
    SelectDialogItemText(d, Field(d, 0, 2), 0, 32767);
    input_->PressKey(kKeyX, cmdKey, TickCount() + 10, 1);
    input_->PressKey(kKeyPeriod, cmdKey, TickCount() + 40, 1);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Values("Field"), (Strings{""}));
  for (auto& m : seen()) ADD_FAILURE() << m.header << ": " << m.text;
}

}  // namespace
