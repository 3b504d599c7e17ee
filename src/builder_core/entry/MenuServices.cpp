// The record the menu tests clear (see the header).
#include "builder_core/entry/MenuServices.h"

namespace builder_test {
std::vector<std::string>& MenuServiceCalls() {
  static std::vector<std::string> calls;
  return calls;
}
}  // namespace builder_test
