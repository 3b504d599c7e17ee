// The word of the type-ahead.
#include "platform/navigation/TypeAhead.h"

const std::string& TypeAhead::Add(char key, UInt32 tick) {
  if (!word_.empty() && tick - lastTick_ > kPauseTicks) word_.clear();
  word_ += key;
  lastTick_ = tick;
  return word_;
}
