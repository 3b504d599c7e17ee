// The standard alert: the items it is made of, the buttons that answer
// Return, Escape and clicks, and its texts drawn on screen.
#include "DialogTestSupport.h"
#include "platform/dialogs/StandardAlert.h"

namespace {

// LookFilter fills this while the alert is up, and the test reads it once StandardAlert has
// returned, when the dialog can no longer be asked.
struct Seen {
  int16_t count = 0;
  std::vector<std::string> buttons;
  bool icon = false;
  bool textDrawn = false;  // black pixels in the last item, the explanation or message
  int16_t defaultItem = 0;
};

// These are globals because a filter procedure gets only the dialog, the event and the item, with
// no place to pass a test's own data.
Seen g_alertSeen;
bool g_looked = false;
class StandardAlertTest;
StandardAlertTest* g_test = nullptr;
int16_t g_clickRole = 0;  // a button number to click once the alert is up

// SetUp clears the shared state and points g_test at the running test, so that the static
// LookFilter, whose address goes into filterProc, can call ClickAt on it.
class StandardAlertTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    g_alertSeen = Seen{};
    g_looked = false;
    g_test = this;
    g_clickRole = 0;
  }
  static Boolean LookFilter(DialogPtr d, EventRecord* e, int16_t*);
};

// Looks at the alert on its first idle pass (it has been drawn by then;
// keys are posted later than that).
Boolean StandardAlertTest::LookFilter(DialogPtr d, EventRecord* e, int16_t*) {
  // Only the first null event is used: a second look would append the buttons again and post a
  // second click. Returning false leaves each event to the alert itself.
  if (g_looked || e->what != nullEvent) return false;
  g_looked = true;
  g_alertSeen.count = CountDITL(d);
  g_alertSeen.defaultItem = GetDialogDefaultItem(d);
  for (int16_t i = 1; i <= g_alertSeen.count; ++i) {
    int16_t type = 0;
    Handle h = nullptr;
    GetDialogItem(d, i, &type, &h, nullptr);
    // The itemDisable bit is taken off first, so an item is known by its kind whether or not it is
    // enabled.
    if ((type & ~itemDisable) == ctrlItem + btnCtrl) {
      Str255 t;
      GetControlTitle(reinterpret_cast<ControlHandle>(h), t);
      g_alertSeen.buttons.push_back(FromP(t));
    }
    if ((type & ~itemDisable) == iconItem) g_alertSeen.icon = true;
  }
  Rect r = ItemRect(d, g_alertSeen.count);
  SetPort(d);
  Point tl{r.top, r.left}, br{r.bottom, r.right};
  LocalToGlobal(&tl);
  LocalToGlobal(&br);
  // The item's corners were turned from dialog to global coordinates for this scan of the screen.
  // Bottom and right are exclusive, and one black pixel is enough to stop both loops.
  for (int16_t v = tl.v; v < br.v && !g_alertSeen.textDrawn; ++v)
    for (int16_t h = tl.h; h < br.h && !g_alertSeen.textDrawn; ++h) g_alertSeen.textDrawn = BlackAt(h, v);
  // The click is posted from inside the alert because the button's place can only be asked of a
  // dialog that exists. The role serves directly as the item number; 0 posts nothing.
  if (g_clickRole) g_test->ClickAt(Middle(d, g_clickRole));
  return false;
}

// A Pascal string: the length in byte 0, then the text without a terminating null, so "Save?" is
// stored as 5 followed by five characters. The length byte limits the text to 255 bytes.
struct PStr255 {
  Str255 s;
  explicit PStr255(const char* c) : s{} {
    s[0] = static_cast<unsigned char>(std::strlen(c));
    std::memcpy(s + 1, c, s[0]);
  }
};

TEST_F(StandardAlertTest, KindsAndTextsGiveTheirItems) {
  const struct {
    AlertType type;
    const char* explanation;
    int16_t count;
    bool icon;
  } cases[] = {
      {kAlertNoteAlert, "Can not find the Button Box\n", 4, true},
      {kAlertStopAlert, nullptr, 3, true},
      {kAlertCautionAlert, "", 3, true},
      {kAlertPlainAlert, "Second line\nthird line", 3, false},
  };
  PStr255 message("Please press one or more BBox button(s) repeteadly\ntill new message compare...");
  AlertStdAlertParamRec param{};
  param.filterProc = LookFilter;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // The latch and the record start afresh for each alert; otherwise the filter would skip every
    // alert after the first.
    g_looked = false;
    g_alertSeen = Seen{};
    // A null explanation must reach StandardAlert as a null pointer. The unique_ptr keeps the
    // converted string alive until this pass of the loop ends, well past the call.
    std::unique_ptr<PStr255> explanation(c.explanation ? new PStr255(c.explanation) : nullptr);
    // The delay of 20 leaves room for an idle pass, in which LookFilter does its work, before
    // Return ends the alert.
    Key(kKeyReturn, 0, 20);
    int16_t hit = 0;
    EXPECT_EQ(StandardAlert(c.type, message.s, explanation ? explanation->s : nullptr, &param, &hit), noErr);
    EXPECT_EQ(hit, kAlertStdAlertOKButton);
    // With an explanation the note alert has 4 items: the OK button, the icon, the message and the
    // explanation. The stop alert, given none, has 3.
    EXPECT_EQ(g_alertSeen.count, c.count);
    EXPECT_EQ(g_alertSeen.icon, c.icon);
    EXPECT_EQ(g_alertSeen.buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(g_alertSeen.textDrawn);
    EXPECT_EQ(GetWindowList(), nullptr) << "the alert is gone";
  }
}

TEST_F(StandardAlertTest, ButtonsAnswerAsAsked) {
  PStr255 later("Later");
  const struct {
    const char* name;
    UInt8 key;            // 0: click instead
    int16_t clickRole;
    int16_t cancelButton;
    int16_t hit;
  } cases[] = {
      {"Return", kKeyReturn, 0, 2, kAlertStdAlertOKButton},
      {"Escape to Cancel", kKeyEscape, 0, 2, kAlertStdAlertCancelButton},
      {"click on the third", 0, 3, 2, kAlertStdAlertOtherButton},
      {"click on Cancel", 0, 2, 0, kAlertStdAlertCancelButton},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AlertStdAlertParamRec param{};
    param.filterProc = LookFilter;
    param.defaultText = kAlertDefaultOKText;
    param.cancelText = kAlertDefaultCancelText;
    param.otherText = later.s;
    param.cancelButton = c.cancelButton;
    g_looked = false;
    g_alertSeen = Seen{};
    g_clickRole = c.clickRole;
    // Each case has a single input to end the alert: a key posted here, or the click LookFilter
    // posts when clickRole is set. The click on Cancel runs with cancelButton 0, so a click does
    // not depend on a button being named for Escape.
    if (c.key) Key(c.key, 0, 20);
    int16_t hit = 0;
    PStr255 message("Save?");
    EXPECT_EQ(StandardAlert(kAlertCautionAlert, message.s, nullptr, &param, &hit), noErr);
    EXPECT_EQ(hit, c.hit);
    EXPECT_EQ(g_alertSeen.buttons, (std::vector<std::string>{"OK", "Cancel", "Later"}));
    EXPECT_EQ(g_alertSeen.defaultItem, 1);
  }
}

// Escape answers only a Cancel button that was named for it.
TEST_F(StandardAlertTest, EscapeWithoutACancelButtonDoesNothing) {
  const UInt32 start = TickCount();
  Key(kKeyEscape);
  Key(kKeyReturn, 0, 10);
  int16_t hit = 0;
  PStr255 message("Note");
  EXPECT_EQ(StandardAlert(kAlertNoteAlert, message.s, nullptr, nullptr, &hit), noErr);
  EXPECT_EQ(hit, kAlertStdAlertOKButton);
  // Return is due 10 ticks after the start, so a shorter run would mean that the earlier Escape
  // had closed the alert.
  EXPECT_GE(TickCount() - start, 10u) << "Escape ended the alert";
}

}  // namespace
