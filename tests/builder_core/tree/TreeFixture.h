// Set-up of the object-tree tests: a script opened from the lines given,
// made the current experiment's script, with the builder's switches and
// the Build menu in their starting state.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "builder_core/tree/LinkCheck.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/tree/ObjectLists.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "script/edit/editing/EditFixture.h"
#include "script/model/ScriptErrors.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"

namespace tree_test {

using edit_test::Strings;

class TreeTest : public edit_test::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    orphansToDesk = 0;
    check_object_links = 1;
    check_attrib_links = 1;
    warnBeforeLinking = 0;
    buildMenu = NewMenu(303, reinterpret_cast<const unsigned char*>("\x05" "Build"));
    for (int i = 0; i < 10; i++) AppendMenu(buildMenu, reinterpret_cast<const unsigned char*>("\x04" "Item"));
    InsertMenu(buildMenu, 0);
  }
  void TearDown() override {
    DeleteMenu(303);
    DisposeMenu(buildMenu);
    CurrentInChange = 0;
    currentExperimentName[0] = 0;
    EditTest::TearDown();
  }
  // Opens the script and makes `experiment` the current experiment.
  void OpenTree(const Strings& lines, const char* experiment = "Exp") {
    OpenLines(lines);
    CurrentInChange = 1;
    std::strcpy(currentExperimentName, experiment);
  }
  // The names an object list holds, and the list released.
  static Strings Names(EntryRef** list, const short& count) {  // count read after the call
    Strings out;
    char name[kEntryNameBufferSize];
    for (short i = 0; i < count; i++) out.emplace_back(GetEntryName(name, list[i]) ? name : "?");
    FreeObjectList(list, count);
    return out;
  }
  // A builder data attribute's tokens ("<none>" when it is missing).
  static Strings Data(const std::string& path) {
    return Ref("BuilderData>>" + path) ? Values("BuilderData>>" + path) : Strings{"<none>"};
  }
  static char* W(const char* text) { return const_cast<char*>(text); }
  // The names a builder list holds, references as their extended names.
  static Strings RefNames(const std::string& path) {
    EntryRef* list = Ref("BuilderData>>" + path);
    if (!list) return {"<none>"};
    Strings out;
    SInt16 n = 0;
    TokenValue* toks = GetToksAndRefsWithVersions(list, &n, nullptr);
    for (SInt16 i = 0; toks && i < n; i++)
      out.emplace_back(toks[i].flags == reference_tok_info ? BuildExtendedName(toks[i].result.ref)
                                                           : (toks[i].result.string ? toks[i].result.string : ""));
    FreeToks(toks, n);
    return out;
  }

  MenuHandle buildMenu = nullptr;
};

}  // namespace tree_test
