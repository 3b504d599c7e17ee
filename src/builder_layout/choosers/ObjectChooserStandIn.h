// What tests set and read of the object chooser's stand-in.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace object_chooser_test {
// The choices of the next modal choosers, oldest first.
std::deque<std::vector<short>>& ScriptedChoices();
// The calls made so far.
std::vector<std::string>& Calls();
}  // namespace object_chooser_test
