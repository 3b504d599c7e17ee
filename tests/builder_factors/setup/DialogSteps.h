// Answers a modal dialog as a person does, through the program's own event
// loop: the loop polls this like any other source of input, and each step
// runs on the front dialog once the input of the step before has had its
// time to arrive. So the program needs no hook of its own for tests.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

#include "platform/dialogs/Dialog.h"
#include "platform/events/EventSource.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"

class DialogSteps : public EventSource {
 public:
  using Step = std::function<void(DialogPtr)>;
  // Every step's clicks and keys land well inside this; the virtual clock
  // makes the wait free.
  static constexpr UInt32 kTicksBetweenSteps = 240;

  DialogSteps() { AddEventSource(this); }
  ~DialogSteps() override { RemoveEventSource(this); }
  DialogSteps(const DialogSteps&) = delete;
  DialogSteps& operator=(const DialogSteps&) = delete;

  // New steps, in order. The window in front now is the one the dialog
  // opens from, never a dialog to answer.
  DialogSteps& operator=(std::initializer_list<Step> steps) {
    queue_.assign(steps.begin(), steps.end());
    Begin();
    return *this;
  }
  void push_back(Step step) {
    if (queue_.empty()) Begin();
    queue_.push_back(std::move(step));
  }
  bool empty() const { return queue_.empty(); }
  size_t size() const { return queue_.size(); }

  void Poll() override {
    if (running_ || queue_.empty() || TickCount() < due_) return;
    DialogPtr dialog = Answerable();
    if (!dialog) return;
    Step next = std::move(queue_.front());
    queue_.pop_front();
    running_ = true;
    next(dialog);
    running_ = false;
    due_ = TickCount() + kTicksBetweenSteps;
  }
  // Only time can be waited for: while no dialog is up to answer, the
  // loop sleeps on its other sources.
  std::optional<UInt32> NextDueTick() const override {
    if (queue_.empty() || running_) return std::nullopt;
    if (TickCount() < due_) return due_;
    if (Answerable()) return TickCount();
    return std::nullopt;
  }

 private:
  void Begin() {
    owner_ = FrontWindow();
    due_ = 0;
  }
  DialogPtr Answerable() const {
    WindowPtr front = FrontWindow();
    if (!front || front == owner_ || !IsDialogWindow(front)) return nullptr;
    return GetDialogFromWindow(front);
  }

  std::deque<Step> queue_;
  WindowPtr owner_ = nullptr;
  UInt32 due_ = 0;
  bool running_ = false;
};
