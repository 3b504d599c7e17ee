// What tests read of the tree's stand-ins.
#pragma once

#include <string>
#include <vector>

namespace tree_test {
// The calls made so far, oldest first.
std::vector<std::string>& Calls();
}  // namespace tree_test
