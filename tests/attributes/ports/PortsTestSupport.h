// Set-up of the ports and points tests: a script opened from lines, the
// edited attribute looked up by path, and the script's text read back
// after saving it.
#pragma once

#include <string>
#include <vector>

#include "attributes/ports/PortModel.h"
#include "attributes/ports/PortRead.h"
#include "attributes/ports/PortWrite.h"
#include "script/edit/EditInterface.h"
#include "script/edit/ScriptWrite.h"
#include "script/edit/editing/EditFixture.h"

struct PortsTest : edit_test::EditTest {
  void TearDown() override {
    KillStructure(boxes);
    boxes = screenPort = curBox = nullptr;
    curPoint = nullptr;
    point_mode = 0;
    if (shapeMenu) DisposeMenu(shapeMenu);
    shapeMenu = nullptr;
    EditTest::TearDown();
  }
  // Saves the script and answers its text.
  std::string Saved() {
    EXPECT_EQ(SaveConfig(), 0);
    return Read("main.txt");
  }
  // The text of entry `name` as saved (from its line up to the next entry).
  std::string EntryText(const std::string& name) {
    const std::string all = Saved();
    size_t at = all.find("\r" + name + "::");
    if (at == std::string::npos) at = all.find("\r\"" + name + "\"::");
    if (at == std::string::npos) return "<missing>";
    size_t end = all.find("::", at + name.size() + 3);
    end = end == std::string::npos ? all.size() : all.rfind('\r', end);
    return all.substr(at + 1, end - at - 1);
  }
  static std::string PName(const char* pascal) { return std::string(pascal + 1, static_cast<unsigned char>(pascal[0])); }
};
