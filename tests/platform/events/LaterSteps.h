// Work run inside a modal loop once the virtual clock reaches its tick:
// the event service polls every event source while a dialog or editor
// waits for input, so tests can click, type or look at the screen there.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/base/Types.h"
#include "platform/events/EventSource.h"
#include "platform/time/Clock.h"

class LaterSteps : public EventSource {
 public:
  LaterSteps() { AddEventSource(this); }
  ~LaterSteps() override { RemoveEventSource(this); }
  LaterSteps(const LaterSteps&) = delete;
  LaterSteps& operator=(const LaterSteps&) = delete;
  // Steps run in the order they were added, each once its tick has come.
  void At(UInt32 tick, std::function<void()> work) { steps_.push_back({tick, std::move(work)}); }
  void Poll() override {
    while (!steps_.empty() && TickCount() >= steps_.front().first) {
      auto work = std::move(steps_.front().second);
      steps_.erase(steps_.begin());
      work();
    }
  }
  std::optional<UInt32> NextDueTick() const override {
    if (steps_.empty()) return std::nullopt;
    return steps_.front().first;
  }

 private:
  std::vector<std::pair<UInt32, std::function<void()>>> steps_;
};
