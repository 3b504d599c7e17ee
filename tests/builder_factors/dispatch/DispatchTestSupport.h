// What the builder editors' tests share: a script in memory with the
// program's own registry, a small designer catalogue, the script's text
// before and after, and input posted to whatever dialog is in front, one
// step at a time, while the editor's modal loop waits.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "builder_core/config/DesignerConfiguration.h"
#include "platform/events/LaterSteps.h"
#include "platform/lists/List.h"
#include "platform/screen/Screen.h"
#include "runtime/experiment/ExperimentTestSupport.h"
#include "script/edit/ChangeRecords.h"
#include "script/read/EntryStrings.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/services/DialogRunner.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogLists.h"

namespace dispatch_test {

enum : UInt8 { kKeyC = 8, kKeyD = 2, kKeyN = 45, kKeyO = 31, kKeyR = 15, kKeyPeriod = 47, kKeyReturn = 36 };

template <typename Rec>
void Name(Rec& r, const char* name, const char* prompt) {
  std::snprintf(r.name, sizeof r.name, "%s", name);
  r.prompt[0] = static_cast<char>(std::strlen(prompt));
  std::memcpy(r.prompt + 1, prompt, std::strlen(prompt));
}

}  // namespace dispatch_test

class DispatchTest : public ExperimentTest {
 protected:
  using Step = std::function<void(DialogPtr)>;

  void SetUp() override {
    ExperimentTest::SetUp();
    Register({});
    using dispatch_test::Name;
    devices.resize(4);
    Name(devices[0], "Mouse", "Mouse");
    std::strcpy(devices[0].flags, "canenable");
    Name(devices[1], "Voice", "Voice key");
    std::strcpy(devices[1].flags, "Fixed");
    Name(devices[2], "Keyboard", "Keyboard");
    std::strcpy(devices[2].flags, "+CanEnable+");
    Name(devices[3], "Box", "Button box");
    std::strcpy(devices[3].flags, "CANENABLE");
    flags.resize(2);
    Name(flags[0], "Practice", "Practice first");
    Name(flags[1], "Feedback", "Give feedback");
    filters.resize(1);
    Name(filters[0], "StdData", "Standard data");
    timerRows.resize(3);
    Name(timerRows[0], "Ticks", "Sixtieths");
    Name(timerRows[1], "mSec", "Milliseconds");
    Name(timerRows[2], "uSec", "Microseconds");
    sbIdevs = devices.data();
    sbIdevCount = static_cast<short>(devices.size());
    sbFlags = flags.data();
    sbFlagCount = static_cast<short>(flags.size());
    sbDfils = filters.data();
    sbDfilCount = static_cast<short>(filters.size());
    sbTimers = timerRows.data();
    sbTimerCount = static_cast<short>(timerRows.size());
    at = 10;
  }
  void TearDown() override {
    sbIdevs = nullptr;
    sbIdevCount = 0;
    sbFlags = nullptr;
    sbFlagCount = 0;
    sbDfils = nullptr;
    sbDfilCount = 0;
    sbTimers = nullptr;
    sbTimerCount = 0;
    // Naming a new item reads the catalogue's action types on first use;
    // they go, so a later test starts without a catalogue again.
    ForgetDesignerConfiguration();
    ExperimentTest::TearDown();
  }

  static EntryRef* Ref(const char* name) {
    std::vector<char> key(name, name + std::strlen(name) + 1);
    return LocateEntry(key.data());
  }
  static EntryRef* Attr(const char* entry, const char* attrib) {
    EntryRef* e = Ref(entry);
    return e ? LocateAttrib(e, attrib) : nullptr;
  }
  // The entry's text as the script now holds it.
  static std::string Text(const char* name) {
    EntryRef* ref = Ref(name);
    const char* def = ref ? GetEntryDefinition(ref) : nullptr;
    return def ? def : "<none>";
  }
  static std::vector<std::string> Values(EntryRef* ref) {
    std::vector<std::string> out;
    if (!ref) return out;
    SInt16 n = 0;
    TokenValue* toks = GetToksWithVersions(ref, &n, nullptr);
    for (SInt16 i = 0; toks && i < n; ++i) out.emplace_back(toks[i].result.string ? toks[i].result.string : "");
    if (toks) FreeToks(toks, n);
    return out;
  }

  // ---- Steps run inside the dialog's loop ---------------------------------------------------

  // `work` runs on the front dialog 30 ticks after the step before it.
  void Then(Step work) {
    later.At(Soon(at), [work] { work(GetDialogFromWindow(FrontWindow())); });
    at += 30;
  }
  // Runs the editor through the shell's dialog runner; every step must run.
  SInt16 Run(EntryRef* ref, const char* dialog, const char* message) {
    const SInt16 result = RunDCODCommand(ref, dialog, message);
    EXPECT_EQ(FrontWindow(), nullptr) << "the dialog is closed";
    EXPECT_EQ(later.NextDueTick(), std::nullopt) << "every step ran";
    return result;
  }
  // Runs it as one recorded change, then undoes and redoes that change:
  // the script's text must be back as before, then as after.
  SInt16 RunUndoable(EntryRef* ref, const char* dialog, const char* message, const char* entry) {
    const std::string before = Text(entry);
    ChangesRecord changes = NewChangesRecord();
    StartRememberingChanges(changes);
    const SInt16 result = Run(ref, dialog, message);
    StopRememberingChanges(changes);
    const std::string after = Text(entry);
    ChangesRecord redo = UndoChangesWithRedo(changes);
    EXPECT_EQ(Text(entry), before) << "undone";
    UndoChanges(redo);
    EXPECT_EQ(Text(entry), after) << "redone";
    return result;
  }

  static Point Global(DialogPtr dial, Point local) {
    PortSwitch port(dial);
    LocalToGlobal(&local);
    return local;
  }
  void ClickItem(DialogPtr dial, short item) {
    Rect r{};
    GetDItemRect(dial, item, &r);
    const Point mid{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>((r.left + r.right) / 2)};
    input->Click(Global(dial, mid), 0, TickCount() + 1, 2);
  }
  // The middle of row `row` of the list in `item`.
  static Point RowPoint(DialogPtr dial, short item, short row) {
    ListHandle list = GetDialogList(dial, item);
    const short height = list ? (**list).cellSize.v : 16;
    Rect r{};
    GetDItemRect(dial, item, &r);
    return Global(dial, Point{static_cast<short>(r.top + row * height + height / 2), static_cast<short>(r.left + 30)});
  }
  // A press on the row, let go there or, with `outside`, far from it.
  void ClickRow(DialogPtr dial, short item, short row, bool outside = false) {
    const Point p = RowPoint(dial, item, row);
    const UInt32 now = TickCount();
    input->MouseDown(p, 0, now + 1);
    const Point up = outside ? Point{static_cast<short>(p.v + 200), static_cast<short>(p.h + 300)} : p;
    if (outside) input->MoveMouse(up, now + 3);
    input->MouseUp(up, now + 6);
  }
  void DoubleClickRow(DialogPtr dial, short item, short row) {
    const Point p = RowPoint(dial, item, row);
    const UInt32 now = TickCount();
    input->Click(p, 0, now + 1, 1);
    input->Click(p, 0, now + 4, 1);
  }
  void Key(UInt8 code, EventModifiers mods = cmdKey) { input->PressKey(code, mods, TickCount() + 1, 1); }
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
  static std::string Title(DialogPtr dial) {
    Str255 t{};
    GetWTitle(dial, t);
    return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
  }
  static short RowCount(DialogPtr dial, short item) {
    ListHandle list = GetDialogList(dial, item);
    if (!list) return -1;
    ListBounds b{};
    GetListDataBounds(list, &b);
    return b.bottom;
  }
  // The screen with the dialog drawn whole.
  static void SavePNG(DialogPtr dial, const char* name) {
    {
      PortSwitch port(dial);
      DrawDialog(dial);
    }
    const std::string path = std::string(MENTOVA_BUILD_DIR) + "/" + name;
    EXPECT_EQ(SaveScreenPNG(path.c_str()), noErr) << path;
  }

  std::vector<InDevRec> devices;
  std::vector<FlagDesc> flags;
  std::vector<DfilDesc> filters;
  std::vector<TimerDesc> timerRows;
  LaterSteps later;
  UInt32 at = 10;
};
