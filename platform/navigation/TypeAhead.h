// Type-ahead in a list of names: the keys typed close together make one
// word, and a pause starts the next.
#pragma once

#include <string>

#include "platform/base/Types.h"

class TypeAhead {
 public:
  // A pause longer than this between two keys starts a new word.
  static constexpr UInt32 kPauseTicks = 60;

  // Adds the key typed at `tick`; answers the word typed so far.
  const std::string& Add(char key, UInt32 tick);
  void Reset() { word_.clear(); }

 private:
  std::string word_;
  UInt32 lastTick_ = 0;
};
