// The mouse condition editor driven through the input driver: the words
// put in order when it opens, the check boxes and picture buttons editing
// the tokens at once, and the port text.
#include <functional>
#include <optional>
#include <utility>

#include "attributes/lists/ListsTestSupport.h"
#include "attributes/ports/PositionsEditor.h"
#include "platform/controls/Control.h"
#include "platform/events/EventSource.h"
#include "platform/events/LaterSteps.h"
#include "script/values/AttribLocation.h"

// Opens the mouse condition editor on a small script and checks the tokens it leaves in the Mouse
// attribute. Use writes the script, and Run calls MouseMain, which returns once the dialog is
// closed. Everything done to the open dialog must therefore be scheduled through later before Run
// is called. The scheduled steps read the controls, send clicks by screen position and end with
// the Return key, without which the dialog would stay open. Values and PortText are compared
// afterwards or from within a step.
SInt16 MouseMain(SInt32 msg, SInt16, void* data, SInt32);
namespace mouse_test {
std::string PortText();
}

namespace {

using Strings = std::vector<std::string>;
enum : UInt8 { kReturnKey = 36 };


class MouseStateTest : public ListsTest {
 protected:
  void Use(const std::string& tokens) {
    // Static, so the characters passed to Script stay valid after this function returns, until the
    // next call of Use.
    static std::string text;
    text = "Resp::\r Mouse: " + tokens + "\r";
    Script({text.c_str()}, nullptr);
  }
  // Looked up afresh at each call, so a test never compares tokens through a reference taken
  // before the editor changed them.
  static EntryRef* Attr() { return LocateAttrib(Ref("Resp"), "Mouse"); }
  SInt16 Run() {
    char title[] = "Mouse";
    DCODParams params{title, Attr(), 0};
    EXPECT_EQ(MouseMain('DCOD', 0, &params, 0), 1);
    // The editor's answer comes back in params, which starts at 0; the function's own result of 1
    // is checked separately.
    return params.returnValue;
  }
  // Where an item of the open dialog is on the screen.
  static Point Live(short item) {
    DialogPtr d = GetDialogFromWindow(FrontWindow());
    Rect r{};
    GetDItemRect(d, item, &r);
    return Global(d, Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>((r.left + r.right) / 2)});
  }
  // The position is worked out now and the click comes later, so the dialog must already be open
  // when this is called.
  void ClickItem(short item, UInt32 at) { input->Click(Live(item), 0, Soon(at), 1); }
  bool Checked(short item) {
    DialogPtr d = GetDialogFromWindow(FrontWindow());
    int16_t type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, item, &type, &h, &r);
    // An item that gives no handle counts as not checked.
    return h && GetControlValue(reinterpret_cast<ControlHandle>(h)) != 0;
  }
  LaterSteps later;
};

TEST_F(MouseStateTest, TheWordsArePutInOrderWhenItOpens) {
  Use("In 10 20 Click");
  // Each flag starts as the opposite of what is expected, so the test fails if the step never
  // runs.
  bool click = false, move = true, in = false;
  std::string port;
  later.At(Soon(4), [&] {
    click = Checked(4), move = Checked(5), in = Checked(8);
    port = mouse_test::PortText();
    SaveScreenPNG((std::string(MENTOVA_BUILD_DIR) + "/mouse.png").c_str());
    input->PressKey(kReturnKey, 0, Soon(2), 1);
  });
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(click);
  EXPECT_FALSE(move);
  EXPECT_TRUE(in);
  EXPECT_EQ(port, "10 20 ");
  EXPECT_EQ(Values(Attr()), (Strings{"Click", "In", "10", "20"}));
}

TEST_F(MouseStateTest, BoxesEditTheTokensAtOnce) {
  // The clicks are item numbers: 4 Click, 5 Move, 8 In. Switching In off takes the port's tokens
  // with it, and switching it on again does not bring them back, hence "entire screen". In the
  // last case Move is clicked before Click, yet the tokens keep their fixed order.
  struct Case {
    const char* tokens;
    std::vector<short> clicks;
    Strings after;
    std::string port;
  } cases[] = {
      {"Click Move In 5 6", {4}, {"Move", "In", "5", "6"}, "5 6 "},
      {"Click In 5 6", {8}, {"Click"}, ""},
      {"Click In 5 6", {8, 8}, {"Click", "In"}, "entire screen"},
      {"In 5", {5, 4}, {"Click", "Move", "In", "5"}, "5 "},
  };
  for (const Case& c : cases) {
    Use(c.tokens);
    UInt32 at = 4;
    later.At(Soon(2), [&] {
      for (short item : c.clicks) ClickItem(item, at - 2), at += 10;
    });
    std::string port;
    // Here at is still 4, since the clicking step runs only inside Run. For two clicks this gives
    // tick 28, well after the second click at about tick 14.
    later.At(Soon(at + 4 + 10 * c.clicks.size()), [&] {
      port = mouse_test::PortText();
      input->PressKey(kReturnKey, 0, Soon(2), 1);
    });
    EXPECT_EQ(Run(), 1) << c.tokens;
    EXPECT_EQ(Values(Attr()), c.after) << c.tokens;
    EXPECT_EQ(port, c.port) << c.tokens;
  }
}

TEST_F(MouseStateTest, APictureCountsOnlyWhenReleasedOverIt) {
  struct Case {
    short dh;
    Strings after;
  } cases[] = {{0, {"Click", "Move"}}, {200, {"Move"}}};
  for (const Case& c : cases) {
    Use("Move");
    later.At(Soon(2), [&] {
      const Point on = Live(6);
      // An offset of 200 to the right puts the release outside the picture, so the press must be
      // forgotten.
      const Point off{on.v, static_cast<short>(on.h + c.dh)};
      input->MouseDown(on, 0, Soon(2));
      input->MoveMouse(off, Soon(4));
      input->MouseUp(off, Soon(6));
      input->PressKey(kReturnKey, 0, Soon(20), 1);
    });
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Values(Attr()), c.after) << c.dh;
  }
}

TEST_F(MouseStateTest, ALongPortTextIsCutToItsRoom) {
  std::string tokens = "In";
  // Forty tokens of five characters each would need 200 characters, far more than the 79 that may
  // remain.
  for (int i = 0; i < 40; ++i) tokens += " 1234";
  Use(tokens);
  std::string port;
  later.At(Soon(4), [&] {
    port = mouse_test::PortText();
    input->PressKey(kReturnKey, 0, Soon(2), 1);
  });
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(port.size(), 79u);
  EXPECT_EQ(port.substr(0, 10), "1234 1234 ");
}

TEST_F(MouseStateTest, APortChosenInThePositionsEditorFollowsIn) {
  Script({"PortNames:: P \"Entire Screen\"\r", "P:: 700 200 200 100 1\r", "Resp::\r Mouse: Click In\r"}, nullptr);
  bool editorRan = false;
  later.At(Soon(2), [&] {
    // Item 9 opens a second editor on top of this one. The next step is scheduled from inside, so
    // that its delay counts from this click.
    ClickItem(9, 2);
    later.At(Soon(20), [&] {
      // The Positions editor is up: make P current and accept.
      editorRan = controls != nullptr;
      if (!controls) return;
      Rect r{};
      GetDItemRect(controls, kPosPortName, &r);
      const Point row = Global(controls, Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>(r.left + 20)});
      input->Click(row, cmdKey, Soon(2), 1);
      input->PressKey(kReturnKey, 0, Soon(12), 1);
      // The first Return closes the Positions editor. This one comes later and closes the mouse
      // editor, which is in front again by then.
      later.At(Soon(40), [&] { input->PressKey(kReturnKey, 0, Soon(2), 1); });
    });
  });
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(editorRan);
  const Strings v = Values(Attr());
  // The attribute began with just Click and In, so a third token has to come from the chosen port.
  ASSERT_GE(v.size(), 3u) << v.size();
  EXPECT_EQ(v[0], "Click");
  EXPECT_EQ(v[1], "In");
  EXPECT_EQ(mouse_test::PortText().find("P"), 0u) << mouse_test::PortText();
}

}  // namespace
