// The duration window: condition lists forced to "Never" or refused, the
// device rows' check-box and mask zones, defaults written without the
// editor, a cancelled editor leaving nothing behind, the milliseconds
// field, a dimmed list for other kinds, one window per attribute and its
// position kept under one name.
#include "builder_layout/events/EventDurationDialog.h"

#include <memory>
#include <string>
#include <vector>

#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "platform/screen/Screen.h"
#include "shell/events/EventLoop.h"
#include "shell/services/ExtensionCalls.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/WindowPosition.h"
#include "toolkit/windows/RefWindows.h"
#include "shell/extensions/DialogModules.h"

namespace {

using edit_test::Strings;

struct EditorCall {
  std::string entry;
  std::string module;
};
std::vector<EditorCall> editorCalls;
SInt16 editorAnswer = 1;

SInt16 FakeEditor(EntryRef* entry, const char* name, const char* message) {
  char buffer[kEntryNameBufferSize] = {0};
  editorCalls.push_back({entry && GetEntryName(buffer, entry) ? buffer : "?", name ? name : ""});
  (void)message;
  if (editorAnswer > 0 && entry) {
    char v[] = "typed";
    SetOrAddATok(entry, 0, v);
  }
  return editorAnswer;
}

void SetP(char* field, const char* text) {
  field[0] = static_cast<char>(std::strlen(text));
  std::memcpy(field + 1, text, std::strlen(text));
}

class DurationTest : public BuilderWindowTest {
 protected:
  void SetUp() override {
    BuilderWindowTest::SetUp();
    struct Dev {
      const char* name;
      const char* flags;
      const char* defval;
    };
    // Keyboard's default is plain text, Mouse's asks its editor, Voice is
    // offered only for actions.
    const Dev devs[] = {{"Keyboard", "Dur Act", "SPACE"}, {"Mouse", "Dur", "\\"}, {"Voice", "Act", ""}};
    devices.assign(3, InDevRec{});
    for (int i = 0; i < 3; i++) {
      std::snprintf(devices[i].name, sizeof devices[i].name, "%s", devs[i].name);
      SetP(devices[i].prompt, devs[i].name);
      SetP(devices[i].none, "Nothing");
      std::snprintf(devices[i].dcod, sizeof devices[i].dcod, "InputDevices");
      std::snprintf(devices[i].flags, sizeof devices[i].flags, "%s", devs[i].flags);
      std::snprintf(devices[i].defval, sizeof devices[i].defval, "%s", devs[i].defval);
    }
    savedDevs = sbIdevs;
    savedCount = sbIdevCount;
    sbIdevs = devices.data();
    sbIdevCount = 3;
    editorCalls.clear();
    editorAnswer = 1;
    dialog_modules::UseDialogModules({"InputDevices"}, FakeEditor);
  }
  void TearDown() override {
    dialog_modules::ForgetDialogModules();
    ClearScriptUndo();
    while (WindowPtr w = Open()) DurationClose(w);
    sbIdevs = savedDevs;
    sbIdevCount = savedCount;
    BuilderWindowTest::TearDown();
  }
  static WindowPtr Open() {
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
      if (GetDurationWindow(w)) return w;
    return nullptr;
  }
  void Drain() {
    for (int i = 0; i < 40 && input->Pending(); ++i) {
      clock_test::AdvanceTicks(1);
      for (int k = 0; k < 3; ++k) RealMainEvent(1, 0, 0);
    }
    for (int k = 0; k < 5 || (k < 40 && EventQueueLength() > 0); ++k) RealMainEvent(1, 0, 0);
  }
  // A point of row `row` of the device list, `dh` from its left edge.
  static Point RowPoint(WindowPtr w, short row, short dh) {
    ListHandle list = GetDurationWindow(w)->list;
    const Rect view = (**list).rView;
    return Global(w, Point{static_cast<short>(view.top + row * 20 + 10), static_cast<short>(view.left + dh)});
  }
  void ClickRow(WindowPtr w, short row, short dh, bool twice = false) {
    // Far enough from the last click not to make a double click with it.
    clock_test::AdvanceTicks(90);
    const UInt32 now = TickCount();
    input->Click(RowPoint(w, row, dh), 0, now + 2, 1);
    if (twice) input->Click(RowPoint(w, row, dh), 0, now + 6, 1);
    Drain();
  }
  // The values of device `dev`'s input line in the attribute.
  static Strings Line(const char* path, short dev) {
    EntryRef* line = GetMaskReference(Ref(path), dev);
    if (!line) return {"<no line>"};
    Strings out;
    SInt16 n = 0;
    TokenValue* toks = GetToksWithVersions(line, &n, nullptr);
    for (SInt16 i = 0; toks && i < n; i++) out.emplace_back(toks[i].result.string ? toks[i].result.string : "");
    FreeToks(toks, n);
    return out;
  }
  static bool UndoOffered(WindowPtr w) {
    unsigned char text[256] = {0};
    return CanScriptUndo(GetDialogFromWindow(w), text) != 0;
  }

  std::vector<InDevRec> devices;
  InDevRec* savedDevs = nullptr;
  short savedCount = 0;
};

TEST_F(DurationTest, ForcedConditionListsStartAsNeverOrAreRefused) {
  OpenLines({"Act::", "\tEmpty:", "\tPlain: hello", "\tMixed: Never"});
  char force[] = "ForceMask";
  EXPECT_EQ(DoDurationDialog(Ref("Act>>Empty"), force), -1);
  EXPECT_EQ(Values("Act>>Empty"), (Strings{"Never"}));
  WindowPtr w = Open();
  ASSERT_NE(w, nullptr);
  DialogPtr d = GetDialogFromWindow(w);
  Rect r{};
  GetDItemRect(d, kDurKind, &r);
  EXPECT_GT(r.left, 8191) << "no kind pop-up for a condition list";
  GetDItemRect(d, kDurForceLabel, &r);
  EXPECT_LT(r.left, 8192);
  GetDItemRect(d, kDurTimeout, &r);
  EXPECT_GT(r.left, 8191) << "the time-out stays hidden";
  EXPECT_EQ(GetDurationWindow(w)->curDurMenu, d_input_mask);
  EXPECT_EQ(DoDurationDialog(Ref("Act>>Empty"), force), 1) << "the open window comes forward";
  EXPECT_EQ(FrontWindow(), w);

  // A plain text asks; Cancel refuses and keeps the value, OK replaces it.
  answer() = MSG_CANCEL;
  seen().clear();
  EXPECT_EQ(DoDurationDialog(Ref("Act>>Plain"), force), 0);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].text, BuilderString(_msg_BAD_CONDITION_STATE));
  EXPECT_EQ(Values("Act>>Plain"), (Strings{"hello"}));
  answer() = MSG_OK;
  EXPECT_EQ(DoDurationDialog(Ref("Act>>Plain"), force), -1);
  EXPECT_EQ(Values("Act>>Plain"), (Strings{"Never"}));
}

TEST_F(DurationTest, CheckingADeviceWritesItsDefaultOrRunsItsEditor) {
  OpenLines({"Ev::", "\tDuration: Never"});
  char msg[] = "";
  ASSERT_EQ(DoDurationDialog(Ref("Ev>>Duration"), msg), -1);
  WindowPtr w = Open();
  ASSERT_EQ((**GetDurationWindow(w)->list).dataBounds.bottom, 2) << "Keyboard and Mouse end durations";

  // A single click in the check box: Keyboard's plain default, no editor.
  ClickRow(w, 0, 8);
  EXPECT_TRUE(editorCalls.empty());
  EXPECT_EQ(Line("Ev>>Duration", 0), (Strings{"SPACE"}));
  EXPECT_TRUE(UndoOffered(w)) << "one step, Check";

  const std::string png = std::string(MENTOVA_BUILD_DIR) + "/duration-dialog-722.png";
  EXPECT_EQ(SaveScreenPNG(png.c_str()), noErr);

  // Again: unchecked.
  ClickRow(w, 0, 8);
  EXPECT_EQ(Expressions("Ev>>Duration"), (Strings{"Never"}));

  // A double click on the unchecked device runs its editor.
  ClickRow(w, 0, 60, true);
  ASSERT_EQ(editorCalls.size(), 1u);
  EXPECT_EQ(editorCalls[0].module, "InputDevices");
  EXPECT_EQ(Line("Ev>>Duration", 0), (Strings{"typed"}));
}

TEST_F(DurationTest, ACancelledEditorRemovesTheLineAndLeavesNoStep) {
  OpenLines({"Ev::", "\tDuration: Never"});
  char msg[] = "";
  ASSERT_EQ(DoDurationDialog(Ref("Ev>>Duration"), msg), -1);
  WindowPtr w = Open();
  editorAnswer = 0;
  ClickRow(w, 1, 8);  // Mouse: its default asks the editor
  ASSERT_EQ(editorCalls.size(), 1u);
  EXPECT_EQ(Line("Ev>>Duration", 1), (Strings{"<no line>"})) << "the added line went again";
  EXPECT_EQ(Expressions("Ev>>Duration"), (Strings{"Never"}));
  EXPECT_FALSE(UndoOffered(w));
}

TEST_F(DurationTest, MillisecondsAreWrittenOnlyWhenANewNumberIsTyped) {
  OpenLines({"Ev::", "\tDuration: 1000"});
  char msg[] = "";
  ASSERT_EQ(DoDurationDialog(Ref("Ev>>Duration"), msg), -1);
  WindowPtr w = Open();
  DurationWindow* rec = GetDurationWindow(w);
  ASSERT_EQ(rec->curDurMenu, d_msecs);
  DialogPtr d = GetDialogFromWindow(w);
  EXPECT_EQ(GetActiveInDialog(d), kDurMsecs);
  const char before = Ref("Ev>>Duration")->entry->version[0];
  struct Case {
    const char* text;
    const char* stored;
    bool written;
  };
  const Case cases[] = {{"1000", "1000", false}, {"abc", "1000", false}, {"250", "250", true}};
  for (const Case& c : cases) {
    Str255 p;
    p[0] = static_cast<unsigned char>(std::strlen(c.text));
    std::memcpy(p + 1, c.text, p[0]);
    SetDItemText(d, kDurMsecs, p);
    DurationEdit(d, edit_Changed, 0);
    EXPECT_EQ(Values("Ev>>Duration"), (Strings{c.stored})) << c.text;
    EXPECT_EQ(Ref("Ev>>Duration")->entry->version[0] != before, c.written) << c.text;
  }
}

TEST_F(DurationTest, AnotherKindDimsTheListAndIgnoresItsClicks) {
  OpenLines({"Ev::", "\tDuration: 1000"});
  char msg[] = "";
  ASSERT_EQ(DoDurationDialog(Ref("Ev>>Duration"), msg), -1);
  WindowPtr w = Open();
  ClickRow(w, 0, 8);
  EXPECT_EQ(Values("Ev>>Duration"), (Strings{"1000"}));
  EXPECT_TRUE(editorCalls.empty());
  // Rows of another kind are drawn grey: no two black pixels side by side.
  const Point at = RowPoint(w, 0, 45 + 2);
  const ScreenImage screen = ReadScreenImage();
  bool black = false;
  auto isBlack = [&](int h, int v) { return (screen.At(h, v) & 0xFFFFFF) == 0; };
  for (short dv = -6; dv <= 4; dv++)
    for (short dh = 0; dh < 30; dh++) black |= isBlack(at.h + dh, at.v + dv) && isBlack(at.h + dh + 1, at.v + dv);
  EXPECT_FALSE(black);
}

TEST_F(DurationTest, ThePositionComesBackFromOneAttribute) {
  OpenLines({"Ev::", "\tDuration: 1000"});
  char msg[] = "";
  ASSERT_EQ(DoDurationDialog(Ref("Ev>>Duration"), msg), -1);
  WindowPtr w = Open();
  MoveWindow(w, 140, 120, false);
  DurationClose(w);
  ASSERT_EQ(Open(), nullptr);
  ASSERT_EQ(DoDurationDialog(Ref("Ev>>Duration"), msg), -1);
  w = Open();
  Rect box{};
  short zoomed = 0;
  GetWindowPosition(w, &box, &zoomed);
  EXPECT_EQ(box.left, 140);
  EXPECT_EQ(box.top, 120);
  EXPECT_EQ(GetRefWindow(Ref("Ev>>Duration"), kDurationWindowCode, 0), w);
}

}  // namespace

namespace {

// With the application's own catalogue, a device ticked with one click
// waits for what its device can meet: any key, a click. An empty default
// would write a condition no press ever matches, and the event would never
// end.
TEST_F(DurationTest, TickedKeyboardAndMouseOfTheCatalogueWaitForAnyKeyOrAClick) {
  sbIdevs = nullptr;
  sbIdevCount = 0;
  ReadIDEVTypes();
  // The table read here goes before the fixture puts its own back.
  std::unique_ptr<InDevRec, void (*)(InDevRec*)> catalogue(sbIdevs, [](InDevRec* t) { Free(t); });
  ASSERT_GE(sbIdevCount, 2);
  OpenLines({"Ev::", "\tDuration: Never"});
  char msg[] = "";
  ASSERT_EQ(DoDurationDialog(Ref("Ev>>Duration"), msg), -1);
  WindowPtr w = Open();
  struct Case {
    short row;
    const char* device;
    const char* condition;
  };
  const Case cases[] = {{0, "Key", "Any"}, {1, "Mouse", "Click"}};
  for (const Case& c : cases) {
    ASSERT_STREQ(sbIdevs[c.row].name, c.device);
    ClickRow(w, c.row, 8);
    EXPECT_TRUE(editorCalls.empty()) << c.device << ": a plain default, no editor";
    EXPECT_EQ(Line("Ev>>Duration", c.row), (Strings{c.condition})) << c.device;
  }
}

}  // namespace
