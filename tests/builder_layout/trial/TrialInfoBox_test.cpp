// The info box's start and duration fields as scripted input: a click
// puts the caret in the field and the typed number is written.
#include <gtest/gtest.h>

#include "TrialFixture.h"
#include "builder_layout/trial/EventListBox.h"
#include "builder_layout/trial/TimelineDrawing.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/screen/Screen.h"

namespace {

using edit_test::Strings;
using Events = std::vector<std::pair<std::string, Strings>>;

const Events kInfoBoxTwo = {{"A", {"EventType: Text", "Onset: 100 after end of START", "Duration: 500"}},
                     {"B", {"EventType: Text", "Onset: 50 after start of A", "Duration: 300"}}};

class TrialInfoBoxTest : public TrialTest {
 protected:
  // The window in front with `name` alone selected, its info box shown.
  WindowPtr ShownWith(const char* name) {
    WindowPtr w = Open();
    if (!w) return nullptr;
    ShowWindow(w);
    SelectWindow(w);
    Drain();
    Select({name});
    DrawIconList(1, 1, w, 2, nullptr);
    return w;
  }
  std::string Text(const std::string& path) {
    std::string out;
    for (const std::string& v : Values(path)) out += (out.empty() ? "" : " ") + v;
    return out;
  }
  // Clicks at the end of `item`'s text, erases it and types `typed`.
  void TypeInto(WindowPtr w, short item, const std::string& typed) {
    const Rect r = ItemRect(w, item);
    const Point in{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>(r.right - 2)};
    input->Click(Global(w, in), 0, TickCount() + 2, 1);
    Drain();
    ASSERT_EQ(GetDialogKeyboardFocusItem(GetDialogFromWindow(w)), item) << "the click reaches the field";
    for (int i = 0; i < 12; i++) input->PressKey(kDeleteKey, 0, TickCount() + 2 + static_cast<UInt32>(i));
    Drain();
    input->TypeString(typed, 0, TickCount() + 2, 1);
    Drain();
  }
  static constexpr UInt8 kDeleteKey = 51;
};

TEST_F(TrialInfoBoxTest, TypingInTheFieldsWritesTheEvent) {
  OpenTrial(kInfoBoxTwo);
  WindowPtr w = ShownWith("B");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(Win()->infoBoxesShown, Index("B") + 1);
  struct Case {
    short item;
    const char* typed;
    const char* path;
    const char* stored;
  } cases[] = {
      {trl_StartField, "250", "B>>Onset", "250 after start of A"},
      {trl_StartField, "xy", "B>>Onset", "0 after start of A"},
      {trl_DurationField, "1234", "B>>Duration", "1234"},
  };
  for (const Case& c : cases) {
    TypeInto(w, c.item, c.typed);
    EXPECT_EQ(Text(c.path), c.stored) << c.typed;
  }
}

// The unit beside the duration field is one text: the window's own drawn
// "msec", or "msec (default)", with nothing of the template's beneath it.
TEST_F(TrialInfoBoxTest, TheDurationUnitIsOneTextInItsPlace) {
  OpenTrial({{"A", {"EventType: Text", "Duration: 500"}}});
  WindowPtr w = ShownWith("A");
  ASSERT_NE(w, nullptr);
  Drain();
  // The dialog's items redrawn over the unit's place alone, as a partial
  // update draws them: only the items that meet it.
  {
    PortSwitch port(w);
    Rect unit = ItemRect(w, trl_DurationUnit);
    RgnHandle rgn = NewRgn();
    RectRgn(rgn, &unit);
    UpdateDialog(GetDialogFromWindow(w), rgn);
    DisposeRgn(rgn);
  }
  ASSERT_TRUE(IsShownDItem(GetDialogFromWindow(w), trl_DurationUnit));
  const Rect local = ItemRect(w, trl_DurationUnit);
  const Point topLeft = Global(w, {local.top, local.left});
  const int width = local.right - local.left, height = local.bottom - local.top;
  auto grab = [&] {
    const ScreenImage screen = ReadScreenImage();
    std::vector<uint32_t> box;
    for (int v = 0; v < height; v++)
      for (int h = 0; h < width; h++) box.push_back(screen.At(topLeft.h + h, topLeft.v + v));
    return box;
  };
  const std::vector<uint32_t> shown = grab();

  // The unit alone, drawn where the window draws it.
  {
    PortSwitch port(w);
    Rect r = local;
    EraseRect(&r);
    TextFont(3);
    TextSize(9);
    MoveTo(r.left, static_cast<short>(r.bottom - 4));
    DrawText("msec", 0, 4);
    TextFont(0);
    TextSize(12);
  }
  const std::vector<uint32_t> alone = grab();
  size_t inked = 0;
  for (uint32_t px : alone) inked += px != 0xFFFFFF;
  ASSERT_GT(inked, 0u);
  EXPECT_EQ(shown, alone) << "another text is drawn under the unit";
}

}  // namespace
