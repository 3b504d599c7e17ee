// Shared set-up of the builder forms' tests: a script opened from lines,
// the messages asked with the answers given one by one (the default button
// once they run out), the current experiment chosen by name, and the
// script block an entry was written into.
#pragma once

#include <cstring>
#include <deque>
#include <string>

#include "builder_core/config/DesignerConfiguration.h"
#include "script/edit/editing/EditFixture.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"

namespace forms_test {

using edit_test::Strings;

class FormsTest : public edit_test::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    answers().clear();
    MsgPrintStartHook = &Answer;
    currentExperimentName[0] = 0;
    dataTypes = TypeDesc{};
  }
  void TearDown() override {
    currentExperimentName[0] = 0;
    CurrentInChange = 0;
    dataTypes = TypeDesc{};
    EditTest::TearDown();
  }
  static void Current(const char* experiment) {
    std::snprintf(currentExperimentName, sizeof currentExperimentName, "%s", experiment);
    CurrentInChange = experiment[0] ? 1 : 0;
  }
  static std::deque<short>& answers() {
    static std::deque<short> a;
    return a;
  }
  static short Answer(short* result, char* header, short icon, char* text) {
    if (!result || !header || !text) return 0;
    seen().push_back({header, icon, text, *result});
    if (!answers().empty()) {
      *result = answers().front();
      answers().pop_front();
    }
    return 1;
  }
  // The "#> " block heading above the entry's text; "" when none, "<none>"
  // when there is no such entry text.
  static std::string BlockOf(const std::string& entry) {
    std::string block;
    for (SInt16 i = 0; i < NumConfigStrings; i++) {
      const std::string slot = ConfigStrings[i] ? SlotText(ConfigStrings[i]) : "";
      if (slot.rfind("#> ", 0) == 0) block = slot.substr(3, slot.find_first_of("\r\n") - 3);
      if (slot.rfind(entry + "::", 0) == 0) return block;
    }
    return "<none>";
  }
};

}  // namespace forms_test
