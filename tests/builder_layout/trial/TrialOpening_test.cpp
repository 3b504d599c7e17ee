// What the trial-type window opens from scripted clicks: a double click on
// an event's bar opens its attributes, a single one does not; the input
// conditions item of the info box's duration pop-up writes the kind and
// opens the duration editor.
#include <gtest/gtest.h>

#include "TrialFixture.h"
#include "builder_core/attributes/AttributesWindow.h"
#include "builder_core/attributes/AttributesWindowValues.h"
#include "builder_core/codecs/TimingCodecs.h"
#include "builder_core/config/DesignerConfiguration.h"
#include "builder_layout/events/EventDurationDialog.h"
#include "builder_layout/trial/EventListBox.h"
#include "builder_layout/trial/TimelineDrawing.h"
#include "builder_layout/trial/TrialTiming.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/events/Events.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "shell/services/ShellServices.h"

namespace {

using edit_test::Strings;
using Events = std::vector<std::pair<std::string, Strings>>;

// B hangs on the start of A, so renaming A must change B's onset as well.
const Events kOpeningTwo = {{"A", {"EventType: Text", "Onset: 100 after end of START", "Duration: 500"}},
                     {"B", {"EventType: Text", "Onset: 50 after start of A", "Duration: 300"}}};

constexpr short kOpeningItemHeight = 16;

class TrialOpeningTest : public TrialTest {
 protected:
  void TearDown() override {
    // Set by the renaming test; clearing them here also covers a test that leaves early through a
    // failed ASSERT.
    CurrentInChange = 0;
    currentExperimentName[0] = 0;
    TrialTest::TearDown();
  }
  WindowPtr Shown() {
    WindowPtr w = Open();
    if (!w) return nullptr;
    ShowWindow(w);
    SelectWindow(w);
    Drain();
    DrawIconList(1, 1, w, 2, nullptr);
    return w;
  }
  // The middle of `name`'s bar on the time-lines, in window coordinates.
  Point BarMiddle(WindowPtr w, const char* name) {
    Rect area = ItemRect(w, trl_Timelines);
    // The bar is computed within the item less one pixel on each side.
    InsetRect(&area, 1, 1);
    Rect bar{};
    GetTimelineBox(Win(), Index(name), &area, &bar, nullptr, 1);
    return Point{static_cast<short>((bar.top + bar.bottom) / 2), static_cast<short>((bar.left + bar.right) / 2)};
  }
  // The attributes windows open on the entry `path`.
  int AttribWindowsOn(const char* path) {
    // Counted rather than answered yes or no, so a second window on the same entry fails the check
    // for 1.
    int n = 0;
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
      if (AttribWindow* aw = GetAttribWindow(w)) n += ReferenceSameEntry(aw->ref, Ref(path)) ? 1 : 0;
    return n;
  }
  static int DurationWindows() {
    int n = 0;
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) n += GetDurationWindow(w) ? 1 : 0;
    return n;
  }
  std::string Text(const std::string& path) {
    std::string out;
    for (const std::string& v : Values(path)) out += (out.empty() ? "" : " ") + v;
    return out;
  }
};

TEST_F(TrialOpeningTest, ADoubleClickOnABarOpensTheEventAndASingleOneDoesNot) {
  OpenTrial(kOpeningTwo);
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  const Point bar = Global(w, BarMiddle(w, "B"));
  input->Click(bar, 0, TickCount() + 2, 1);
  Drain();
  EXPECT_EQ(Win()->event[Index("B")].selected, 1u);
  EXPECT_EQ(AttribWindowsOn("B"), 0) << "one click selects only";
  // Far apart in time the second click is another single one.
  clock_test::AdvanceTicks(GetDblTime() + 5);
  input->Click(bar, 0, TickCount() + 2, 1);
  Drain();
  EXPECT_EQ(AttribWindowsOn("B"), 0);
  // Both clicks are timed from one t, which fixes them 4 ticks apart; the pair counts as a double
  // click, where the two before it lay more than GetDblTime apart.
  const UInt32 t = TickCount() + 2;
  input->Click(bar, 0, t, 1);
  input->Click(bar, 0, t + 4, 1);
  Drain();
  EXPECT_EQ(AttribWindowsOn("B"), 1);
  EXPECT_EQ(AttribWindowsOn("A"), 0);
}

TEST_F(TrialOpeningTest, TheOpenedEventsNameFieldRenamesItAndWhatNamesIt) {
  // References are followed through the current experiment.
  std::snprintf(currentExperimentName, sizeof currentExperimentName, "Exp");
  CurrentInChange = 1;
  OpenTrial(kOpeningTwo);
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  const Point bar = Global(w, BarMiddle(w, "A"));
  const UInt32 t = TickCount() + 2;
  input->Click(bar, 0, t, 1);
  input->Click(bar, 0, t + 4, 1);
  Drain();
  AttribWindow* aw = nullptr;
  // The double click opened the only attributes window of this test, so the first one found is
  // that of A.
  for (WindowPtr x = GetWindowList(); x && !aw; x = GetNextWindow(x)) aw = GetAttribWindow(x);
  ASSERT_NE(aw, nullptr);
  DialogPtr dial = GetDialogFromWindow(aw->wind);
  ASSERT_TRUE(IsShownDItem(dial, aw_Name));
  // A length-prefixed string: \003 is the length of Cue.
  SetDItemText(dial, aw_Name, reinterpret_cast<const unsigned char*>("\003Cue"));
  // Setting the text from code is not typing, so the flag is raised by hand; deactivating the
  // window then carries the rename through T's list, B's onset and oldName.
  aw->nameChanged = 1;
  ActivateAttribs(aw->wind, 0);
  EXPECT_EQ(Values("T>>Events"), (Strings{"Cue", "B"}));
  EXPECT_EQ(Text("B>>Onset"), "50 after start of Cue");
  EXPECT_STREQ(aw->oldName, "Cue");
}

TEST_F(TrialOpeningTest, TheInputConditionsItemWritesTheKindAndOpensTheDurationEditor) {
  // The duration's editor comes from the application's catalogue; the
  // window's two event types stay.
  ReadAvailableQorExtensions();
  // The pointer is cleared before the read so that the configuration does not meet the fixture's
  // vector; what was read is kept in `configured`, and the fixture's two types go back in.
  sbOdevs = nullptr;
  sbOdevCount = 0;
  ReadDesignerConfiguration();
  TypeDesc* configured = sbOdevs;
  const short configuredCount = sbOdevCount;
  sbOdevs = types.data();
  sbOdevCount = 2;
  OpenTrial(kOpeningTwo);
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  Select({"B"});
  DrawIconList(1, 1, w, 2, nullptr);
  ASSERT_TRUE(IsShownDItem(GetDialogFromWindow(w), trl_DurationKind));
  const short current = Win()->event[Index("B")].e.durationType;
  const Rect r = ItemRect(w, trl_DurationKind);
  const Point at = Global(w, Point{static_cast<short>(r.top + 1), static_cast<short>(r.left + 1)});
  // The pop-up is taken to open with the current kind over the field. Row k then lies (k -
  // current) * 16 below at.v, plus 8 for its middle: the current row is at +8, the next at +24 and
  // the one before at -8.
  auto row = [&](short k) {
    return Point{static_cast<short>(at.v + (k - current) * kOpeningItemHeight + kOpeningItemHeight / 2),
                 static_cast<short>(at.h + 10)};
  };
  ASSERT_EQ(DurationWindows(), 0);
  const UInt32 t = TickCount() + 2;
  // Press, drag and release are queued as a whole before Drain, because the pop-up follows the
  // mouse until the button comes up.
  input->MouseDown(row(current), 0, t);
  input->MoveMouse(row(d_input_mask), t + 2);
  input->MouseUp(row(d_input_mask), t + 4);
  Drain();
  EXPECT_EQ(Text("B>>Duration"), "Never");
  EXPECT_EQ(DurationWindows(), 1);
  for (WindowPtr d = GetWindowList(); d;) {
    if (GetDurationWindow(d)) {
      DurationClose(d);
      d = GetWindowList();
    } else {
      d = GetNextWindow(d);
    }
  }
  // The configuration read above goes back first, so that ForgetDesignerConfiguration works on it
  // and not on the fixture's vector; TearDown then restores the older table.
  sbOdevs = configured;
  sbOdevCount = configuredCount;
  ForgetDesignerConfiguration();
}

}  // namespace
