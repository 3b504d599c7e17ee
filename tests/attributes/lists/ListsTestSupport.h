// What the list editors' tests share: the desktop and a script held in
// memory (the run-time's experiment fixture) on a scratch volume whose
// folder "Exp" holds the script, the choosers answered from a queue, the
// registry with the program's own editors, and the dialogs driven through
// the input driver one step per item the dialog handled.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "attributes/lists/ListsEditors.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/files/FileChooser.h"
#include "platform/lists/List.h"
#include "platform/screen/Screen.h"
#include "runtime/data/DataTestSupport.h"
#include "runtime/extensions/DCODParams.h"
#include "script/read/EntryStrings.h"
#include "script/read/EntryTable.h"
#include "script/values/TokenRead.h"
#include "shell/services/DialogRunner.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogLists.h"

class ListsTest : public ExperimentTest {
 protected:
  using Step = std::function<void(DialogPtr)>;

  void SetUp() override {
    ExperimentTest::SetUp();
    disk.Mount();
    lists_test::ResetState();
    Register({});
    steps.clear();
    handled.clear();
    lists_test::SetItemHook([this](DialogPtr dial, short item) {
      handled.push_back(item);
      if (steps.empty()) return;
      Step next = steps.front();
      steps.pop_front();
      next(dial);
    });
  }
  void TearDown() override {
    lists_test::SetItemHook(nullptr);
    steps.clear();
    disk.Unmount();
    ExperimentTest::TearDown();
  }

  // The script's entry text as the script now holds it.
  static std::string Text(const char* name) {
    std::vector<char> key(name, name + std::strlen(name) + 1);
    EntryRef* ref = LocateEntry(key.data());
    if (!ref) return "<none>";
    const char* def = GetEntryDefinition(ref);
    return def ? def : "<none>";
  }
  static EntryRef* Ref(const char* name) {
    std::vector<char> key(name, name + std::strlen(name) + 1);
    return LocateEntry(key.data());
  }
  // Every value of an entry as text.
  static std::vector<std::string> Values(EntryRef* ref) {
    std::vector<std::string> out;
    SInt16 n = 0;
    TokenValue* toks = GetToksWithVersions(ref, &n, nullptr);
    for (SInt16 i = 0; toks && i < n; ++i) out.emplace_back(toks[i].result.string ? toks[i].result.string : "");
    if (toks) FreeToks(toks, n);
    return out;
  }
  static std::vector<std::string> Values(const char* name) { return Values(Ref(name)); }

  // Runs an editor's main on the entry as the runner would, the option
  // text (when given) first saved as its message code.
  SInt16 RunMain(QORXMain main, const char* entry, const char* options = nullptr, const char* title = nullptr) {
    char titleText[256];
    std::snprintf(titleText, sizeof titleText, "%s", title ? title : entry);
    DCODParams params{titleText, Ref(entry), 0};
    SInt32 msg = 'DCOD';
    if (options) {
      std::vector<char> text(options, options + std::strlen(options) + 1);
      GetMsgCodeStruct ask{text.data(), 0};
      EXPECT_EQ(main('SMSG', 0, &ask, 0), 1);
      msg = ask.msgCode;
    }
    answered = main(msg, 0, &params, 0);
    EXPECT_EQ(FrontWindow(), nullptr) << "the dialog is closed";
    EXPECT_TRUE(steps.empty()) << "every step ran";
    return params.returnValue;
  }

  // ---- Input -------------------------------------------------------------------------------------

  static Point Global(DialogPtr dial, Point local) {
    return GlobalPoint(dial, local);
  }
  void ClickAt(DialogPtr dial, Point local, EventModifiers mods = 0, UInt32 after = 2) {
    input->Click(Global(dial, local), mods, TickCount() + after, 2);
  }
  void Click(DialogPtr dial, short item) { input->Click(ItemCentre(dial, item), 0, TickCount() + 2, 2); }
  // A click on row `row` of the list in `item`, `height` pixels a row.
  void ClickRow(DialogPtr dial, short item, short row, short height, EventModifiers mods = 0, UInt32 after = 2) {
    Rect r{};
    GetDItemRect(dial, item, &r);
    ClickAt(dial, Point{static_cast<short>(r.top + row * height + height / 2), static_cast<short>(r.left + 10)}, mods,
            after);
  }
  // Presses on the pop-up in `item` (showing item `current`) and lets go
  // over its item `choice`, 16 pixels an item.
  void ChoosePopUp(DialogPtr dial, short item, short current, short choice) {
    Rect r{};
    GetDItemRect(dial, item, &r);
    const Point press =
        Global(dial, Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>(r.left + 10)});
    const Point top = Global(dial, Point{static_cast<short>(r.top + 1), static_cast<short>(r.left + 1)});
    const Point over{static_cast<short>(top.v + (choice - current) * 16 + 8), static_cast<short>(top.h + 10)};
    const UInt32 now = TickCount();
    input->MouseDown(press, 0, now + 2);
    input->MoveMouse(over, now + 6);
    input->MouseUp(over, now + 10);
  }
  void Key(UInt8 keyCode, EventModifiers mods = 0) { input->PressKey(keyCode, mods, TickCount() + 2, 1); }

  static std::string ItemText(DialogPtr dial, short item) {
    Str255 text{};
    GetDItemText(dial, item, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
  }
  static void SetText(DialogPtr dial, short item, const std::string& text) {
    Str255 p;
    p[0] = static_cast<unsigned char>(text.size());
    std::memcpy(p + 1, text.data(), text.size());
    SetDItemText(dial, item, p);
  }
  // The rows of the dialog's list in `item` as their bytes.
  static std::vector<std::string> Rows(DialogPtr dial, short item) {
    std::vector<std::string> out;
    ListHandle list = GetDialogList(dial, item);
    if (!list) return out;
    ListBounds b{};
    GetListDataBounds(list, &b);
    for (short r = 0; r < b.bottom; ++r) {
      char data[300];
      int16_t len = sizeof data;
      LGetCell(data, &len, Cell{r, 0}, list);
      out.emplace_back(data, static_cast<size_t>(len));
    }
    return out;
  }
  // The screen with the dialog drawn whole, as its pending updates would.
  static void SavePNG(DialogPtr dial, const char* name) {
    {
      PortSwitch port(dial);
      DrawDialog(dial);
    }
    const std::string path = std::string(MENTOVA_BUILD_DIR) + "/" + name;
    EXPECT_EQ(SaveScreenPNG(path.c_str()), noErr) << path;
  }

  // ---- Files ----------------------------------------------------------------------------------

  // The designation of an item under the scratch volume's root ("Exp/Pics").
  FSSpec Spec(const std::string& rel, OSType type = 0) {
    const std::string path = disk.root + "/" + rel;
    const size_t slash = path.rfind('/');
    std::filesystem::create_directories(path.substr(0, slash));
    SInt16 vref = 0;
    SInt32 dirID = 0;
    EXPECT_EQ(GetPOSIXFolderID(path.substr(0, slash), &vref, &dirID), noErr);
    const std::string leaf = path.substr(slash + 1);
    Str255 p;
    p[0] = static_cast<unsigned char>(leaf.size());
    std::memcpy(p + 1, leaf.data(), leaf.size());
    FSSpec spec{};
    FSMakeFSSpec(vref, dirID, p, &spec);
    if (type) {
      if (!std::filesystem::exists(path)) std::ofstream(path) << "";
      FInfo info{};
      info.fdType = type;
      EXPECT_EQ(FSpSetFInfo(&spec, &info), noErr);
    }
    return spec;
  }
  FSSpec Folder(const std::string& rel) {
    std::filesystem::create_directories(disk.root + "/" + rel);
    return Spec(rel);
  }

  data_test::ScratchDisk disk;
  ScriptedFileChooser chooser;
  ScopedFileChooser useChooser{&chooser};
  std::deque<Step> steps;
  std::vector<short> handled;
  SInt16 answered = -1;
};
