// Drives a file dialog with posted input, as a person would: steps, each
// run on an idle pass of the dialog (the chooser or its replace question)
// once the input of the step before has been taken; input scheduled one
// thing after another. A dialog still up long after its last step is
// cancelled with Escape, and a step that never runs fails the test, so a
// failing test cannot hang.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/events/InputDriver.h"
#include "platform/navigation/ChooserLayout.h"
#include "platform/navigation/ChooserWatch.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"

// Virtual key codes the tests press.
enum : UInt8 {
  kKeyReturn = 36,
  kKeyTab = 48,
  kKeyEscape = 53,
  kKeyPeriod = 47,
  kKeyD = 2,
  kKeyUp = 126,
  kKeyDown = 125,
};

// A step sees the dialog on an idle pass; false: not yet, try again.
using DialogStep = std::function<bool(DialogPtr dialog)>;

class ChooserDriver {
 public:
  ChooserDriver() = default;
  ~ChooserDriver() { navigation_test::SetWatcher(nullptr); }
  ChooserDriver(const ChooserDriver&) = delete;
  ChooserDriver& operator=(const ChooserDriver&) = delete;

  // Runs the steps on the dialogs' idle passes.
  void Drive(std::vector<DialogStep> steps) {
    steps_ = std::move(steps);
    next_ = 0;
    waited_ = 0;
    idleAfter_ = 0;
    navigation_test::SetWatcher([this](DialogPtr d) { Idle(d); });
  }
  bool AllStepsRan() const { return next_ == steps_.size(); }

  // A point of the dialog, local to it, in global coordinates.
  static Point Global(DialogPtr d, Point local) {
    PortSwitch port(d);
    LocalToGlobal(&local);
    return local;
  }
  static Point Centre(DialogPtr d, const Rect& r) {
    return Global(d, Point{static_cast<int16_t>((r.top + r.bottom) / 2), static_cast<int16_t>((r.left + r.right) / 2)});
  }
  static Point ItemPoint(DialogPtr d, int16_t item) {
    Rect r{};
    GetDialogItem(d, item, nullptr, nullptr, &r);
    return Centre(d, r);
  }
  // The middle of row `row` of the file list as it stands (not scrolled).
  static Point FileRow(DialogPtr d, int row) {
    const Rect v = ChooserFilesView();
    return Global(d, Point{static_cast<int16_t>(v.top + row * kChooserCellHeight + kChooserCellHeight / 2),
                           static_cast<int16_t>(v.left + 40)});
  }
  static Point PlaceRow(DialogPtr d, int row) {
    const Rect v = ChooserPlacesView();
    return Global(d, Point{static_cast<int16_t>(v.top + row * kChooserCellHeight + kChooserCellHeight / 2),
                           static_cast<int16_t>(v.left + 40)});
  }
  // Whether the dialog is the chooser (a replace question has no pop-up).
  static bool IsChooser(DialogPtr d) { return CountDITL(d) >= kChooserMessageItem; }

  void Click(Point where, EventModifiers mods = 0) { input_.Click(where, mods, Later(2), 1); }
  void DoubleClick(Point where) {
    const UInt32 at = Later(6);
    input_.Click(where, 0, at, 1);
    input_.Click(where, 0, at + 4, 1);
  }
  void Key(UInt8 code, EventModifiers mods = 0) { input_.PressKey(code, mods, Later(2), 1); }
  void Type(const std::string& text, EventModifiers mods = 0) {
    const UInt32 at = Later(static_cast<UInt32>(text.size()) + 1);
    ASSERT_TRUE(input_.TypeString(text, mods, at, 1)) << text;
  }
  // The tick the next input starts at, taking `duration` ticks.
  UInt32 Later(UInt32 duration) {
    const UInt32 at = std::max(TickCount() + 2, cursor_);
    cursor_ = at + duration + 1;
    return at;
  }

  InputDriver input_;

 private:
  static constexpr int kPatience = 1000;  // idle passes a step may wait

  void Idle(DialogPtr d) {
    if (input_.Pending() > 0) return;
    if (next_ < steps_.size() && waited_ < kPatience) {
      if (steps_[next_](d)) {
        ++next_;
        waited_ = 0;
      } else {
        ++waited_;
      }
      return;
    }
    if (next_ < steps_.size() && waited_++ == kPatience) ADD_FAILURE() << "step " << next_ << " never ran";
    // The dialog outlived its steps: the test has failed; end it.
    if (++idleAfter_ % 200 == 0) {
      ADD_FAILURE() << "the dialog stayed up after its last step";
      Key(kKeyEscape);
    }
  }

  std::vector<DialogStep> steps_;
  size_t next_ = 0;
  UInt32 cursor_ = 0;
  int waited_ = 0;
  int idleAfter_ = 0;
};
