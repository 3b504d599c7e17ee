// A call from a lower subsystem into a higher one: the lower one declares
// the hook, the higher one sets it once at start-up. Calling a hook that
// nobody set stops the program with the hook's name, so a missing
// registration shows up at once instead of as a call that did nothing.
#pragma once

#include <utility>

// Prints which hook was called unset and aborts.
[[noreturn]] void HookNotSet(const char* name);

template <typename Signature>
class Hook;

template <typename R, typename... Args>
class Hook<R(Args...)> {
 public:
  using Proc = R (*)(Args...);

  constexpr explicit Hook(const char* name) : name_(name) {}

  void Set(Proc proc) { proc_ = proc; }
  bool IsSet() const { return proc_ != nullptr; }

  R operator()(Args... args) const {
    if (!proc_) HookNotSet(name_);
    return proc_(std::forward<Args>(args)...);
  }

 private:
  const char* name_;
  Proc proc_ = nullptr;
};
