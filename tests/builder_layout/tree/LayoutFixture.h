// A script with a current experiment for the layout's tests: objects are
// written as script entries, and their builder types and owners are put
// into the builder data as the builder core keeps them.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_layout/tree/LayoutTree.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/screen/Screen.h"
#include "platform/windows/Window.h"
#include "script/edit/ScriptWrite.h"
#include "script/edit/editing/EditFixture.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"

namespace layout_test {

using edit_test::Strings;

// What the Edit menu's Undo item reads for the current step.
inline std::string UndoMenuText() {
  unsigned char text[256] = {0};
  CanScriptUndo(undo_dial, text);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

class LayoutTest : public edit_test::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    saved = options;
    options.showFactors = 1;
    options.eventsDisplayed = 1;
    options.displayVert = 0;
    options.fixedTrashCan = 0;
    CurrentInChange = 1;
    std::strcpy(currentExperimentName, "E");
  }
  void TearDown() override {
    // A step left by one test must not be undone in the next one's script.
    ClearScriptUndo();
    FreeLayout(1);
    ReleaseVersionMarkers(&layout_vm);
    ReleaseVersionMarkers(&attrib_vm);
    ReleaseVersionMarkers(&trash_vm);
    layout_h_base = layout_v_base = 0;
    options = saved;
    CurrentInChange = 0;
    currentExperimentName[0] = 0;
    EditTest::TearDown();
  }

  // Sets a builder data attribute's tokens.
  static void Data(const std::string& name, const char* attrib, const Strings& tokens) {
    EntryRef* attr = LocateOrCreateDataAttrib(Ref(name), attrib);
    ASSERT_NE(attr, nullptr) << name;
    KillAllToksAfter(attr, 0, 0);
    for (const std::string& t : tokens) {
      std::string copy = t;
      AddATok(attr, -1, 0, copy.data());
    }
  }
  // An object's builder type and owners.
  static void Mark(const std::string& name, const char* type, const Strings& owners = {}) {
    Data(name, "ObjectType", {type});
    if (!owners.empty()) Data(name, "Links", owners);
  }
  static LayoutItem* Item(const std::string& name) {
    EntryRef* ref = Ref(name);
    if (!layout || !ref) return nullptr;
    auto it = layout->byEntry.find(ref->entry);
    return it == layout->byEntry.end() ? nullptr : layout->at(it->second);
  }
  static std::vector<std::string> Names(const std::vector<SInt16>& indexes) {
    std::vector<std::string> out;
    for (SInt16 i : indexes) out.push_back(layout->at(i)->name);
    return out;
  }
  static Strings Position(const std::string& name) { return Values("BuilderData>>" + name + ">>LayoutPos"); }
  // The whole script text, as it would be saved.
  static std::string Text() {
    CorrectAllEntries(nullptr);
    std::string all;
    for (SInt16 i = 0; i < NumConfigStrings; i++)
      if (ConfigStrings[i]) all += ConfigStrings[i];
    return all;
  }

  OptionRecord saved;
};

}  // namespace layout_test
