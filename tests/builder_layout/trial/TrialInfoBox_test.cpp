// The info box's start and duration fields as scripted input: a click
// puts the caret in the field and the typed number is written.
#include <gtest/gtest.h>

#include "TrialFixture.h"
#include "builder_layout/trial/EventListBox.h"
#include "builder_layout/trial/TimelineDrawing.h"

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

}  // namespace
