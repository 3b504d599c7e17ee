// A seeded random run of the layout's edits (moves, creations, connections,
// cuts, renames, pastes, duplicates and clears) with undos and redos from
// the Edit menu, checked against the texts the script had: each undo gives
// back the text before the step byte for byte, each redo the text after it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "LayoutEditFixture.h"
#include "builder_core/window/BuilderClipboard.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/clipboard/Scrap.h"

namespace {

class LayoutUndoTest : public layout_edit_test::LayoutEditTest {
 protected:
  void TearDown() override {
    ZeroScrap();
    LayoutEditTest::TearDown();
  }
  void Edit(short code) { GraphicLayoutEdit(GetDialogWindow(graphic), code, 0); }

  // The objects shown, the trash left out.
  static std::vector<std::string> Objects() {
    std::vector<std::string> out;
    for (LayoutItem& item : layout->items)
      if (item.index != trash_item) out.push_back(item.name);
    return out;
  }
  std::string Pick(std::mt19937& rng, bool experimentToo = true) {
    std::vector<std::string> all = Objects();
    if (!experimentToo) std::erase(all, std::string("E"));
    if (all.empty()) return "";
    return all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(rng)];
  }
  Point Inside(std::mt19937& rng) {
    const Rect area = LayoutArea();
    return Point{static_cast<short>(std::uniform_int_distribution<int>(area.top + 20, area.bottom - 30)(rng)),
                 static_cast<short>(std::uniform_int_distribution<int>(area.left + 10, area.right - 60)(rng))};
  }

  // One random action; its name for the trace.
  std::string Act(std::mt19937& rng) {
    clock_test::AdvanceTicks(GetDblTime() + 1);
    p->palette_active = kArrowTool;
    p->use_special_cursor = p->special_cursor_on = 0;
    const std::string a = Pick(rng), b = Pick(rng), notE = Pick(rng, false);
    switch (std::uniform_int_distribution<int>(0, 7)(rng)) {
      case 0: {
        SelectOnly({a});
        const Point from = IconOf(a), to = Inside(rng);
        Press(from, 0, {{Offset(from, 3, 3), 2}, {to, 4}}, 6);
        return "move " + a;
      }
      case 1: {
        SetTool(std::uniform_int_distribution<int>(0, 1)(rng) ? 6 : 8);
        p->use_special_cursor = p->special_cursor_on = 1;
        Press(Inside(rng));
        return "create";
      }
      case 2: {
        if (a == b) return "nothing";
        SelectOnly({a});
        const Point from = IconOf(a), to = IconOf(b);
        Press(from, cmdKey, {{Offset(from, 4, 4), 2}, {to, 4}}, 6);
        return "connect " + a + " to " + b;
      }
      case 3:
        if (notE.empty()) return "nothing";
        SelectOnly({notE});
        Edit(edit_Cut);
        return "cut " + notE;
      case 4: {
        if (notE.empty()) return "nothing";
        SelectOnly({notE});
        Key(13);
        const std::string name = "N" + std::to_string(++renamed);
        for (char c : name) Key(c);
        Key(13);
        return "rename " + notE + " " + name;
      }
      case 5: Edit(edit_Paste); return "paste";
      case 6:
        if (notE.empty()) return "nothing";
        SelectOnly({notE});
        Edit(edit_Duplicate);
        return "duplicate " + notE;
      default:
        if (notE.empty()) return "nothing";
        SelectOnly({notE});
        Edit(edit_Clear);
        return "clear " + notE;
    }
  }

  int renamed = 0;
};

TEST_F(LayoutUndoTest, ASeededRunOfEditsUndoesAndRedoesByteForByte) {
  OpenExperiment({"G3"});
  std::mt19937 rng(83);
  int steps = 0, undos = 0, redos = 0;
  for (int i = 0; i < 60; i++) {
    Idle();
    const std::string before = Text();
    const std::string what = Act(rng);
    Idle();
    const std::string after = Text();
    if (after == before) continue;
    SCOPED_TRACE(std::to_string(i) + ": " + what);
    ++steps;
    ASSERT_TRUE(CanScriptUndo(graphic, nullptr)) << "the change is a step of the layout";
    // The texts the step moves between: undo takes the top off, redo puts it back.
    std::vector<std::string> stack{before, after};
    const int flips = std::uniform_int_distribution<int>(0, 3)(rng);
    for (int f = 0; f < flips; f++) {
      Edit(edit_Undo);
      if (stack.size() == 2) {
        stack.pop_back();
        ++undos;
      } else {
        stack.push_back(after);
        ++redos;
      }
      ASSERT_EQ(Text(), stack.back()) << (stack.size() == 1 ? "undo" : "redo");
    }
    if (!layout) break;
  }
  EXPECT_GT(steps, 20);
  EXPECT_GT(undos, 5);
  EXPECT_GT(redos, 5);
}

}  // namespace
