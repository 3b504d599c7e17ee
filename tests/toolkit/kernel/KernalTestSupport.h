// The script-described dialogs' tests: a script written from lines and
// opened (the application's string constants and templates, a fresh folder,
// captured messages), a desktop with the virtual clock and the input
// driver, the parts of a dialog made as the standard dialog set makes them,
// and a dialog run modally with input aimed at its items once it is built.
// Windows a test leaves open are closed and their parts freed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ResCompiler.h"
#include "foundations/lists/ListUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/controls/Control.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/events/Events.h"
#include "platform/events/InputDriver.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/screen/Screen.h"
#include "platform/textedit/TextEdit.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "script/edit/EditInterface.h"
#include "script/read/EntryRefs.h"
#include "script/read/files/ScriptFileFixture.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/events/EventLoop.h"
#include "shell/menus/WindowsMenu.h"
#include "shell/services/AsyncEditors.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/kernel/DialogKernal.h"
#include "toolkit/kernel/FieldParts.h"
#include "toolkit/windows/RefWindows.h"

namespace kernal_fixture {

using Strings = std::vector<std::string>;

// Virtual key codes the tests press.
enum : UInt8 { kKeyA = 0, kKeyX = 7, kKeyReturn = 36, kKeyTab = 48, kKeyDelete = 51, kKeyPeriod = 47 };

// One part: the paths of its value attribute, its own entry and the entry
// that must stay valid ("" for the same as `entry`, null for none).
struct PartDef {
  SInt16 type;
  const char* entry;
  const char* read = "";
  const char* readVal = "";
};

struct PStr {
  Str255 s;
  explicit PStr(const std::string& c) {
    const size_t n = c.size() < 255 ? c.size() : 255;
    s[0] = static_cast<unsigned char>(n);
    std::memcpy(s + 1, c.data(), n);
  }
  operator ConstStr255Param() const { return s; }
};

inline std::string FromP(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

class KernalTest : public ScriptFileTest {
 protected:
  void SetUp() override {
    ScriptFileTest::SetUp();
    ApplicationResource = appFile;
    clock_test::UseVirtualClock();
    ResetEventState();
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    InitDialogs(nullptr);
    FillVelmarEnvFromSystem();
    VelmarEnv.theWorld.systemVersion = 0x1040;
    GetPort(&savedPort_);
    log_ = std::tmpfile();
    LogFP = log_;
    loadedState = script_loaded;
    shell_test::ResetAsyncRemovals();
    input_ = std::make_unique<InputDriver>();
  }

  void TearDown() override {
    kernal_test::SetBuiltHook(nullptr);
    built() = nullptr;
    input_.reset();
    CloseLeftWindows();
    for (auto it = resourceFiles_.rbegin(); it != resourceFiles_.rend(); ++it) CloseResFile(*it);
    resourceFiles_.clear();
    SetPort(savedPort_);
    keyMapping = nullptr;
    ZYMModalFilterProc = nullptr;
    MsgPrintDebuggingHook = nullptr;
    LogFP = nullptr;
    if (log_) std::fclose(log_);
    loadedState = none_loaded;
    ApplicationResource = -1;
    ScriptFileTest::TearDown();
    ResetEventState();
    clock_test::UseRealClock();
  }

  // Compiles a resource description into file `name` of the test folder
  // and opens it on top of the chain; its reference number, or -1.
  SInt16 OpenResources(const std::string& text, const std::string& name) {
    std::vector<rescomp::CompiledResource> compiled;
    std::vector<std::string> errors;
    const std::string path = dir + "/" + name;
    if (!rescomp::CompileDescription(text, "fixture.r", &compiled, &errors) ||
        !rescomp::WriteResourceFile(path, compiled, &errors)) {
      ADD_FAILURE() << (errors.empty() ? "the fixture does not compile" : errors.front());
      return -1;
    }
    const SInt16 ref = OpenResFilePath(path.c_str(), fsRdPerm);
    if (ref > 0) resourceFiles_.push_back(ref);
    return ref;
  }

  void OpenLines(const Strings& lines) {
    Write("main.txt", Script(lines));
    ASSERT_NE(Open("main.txt"), nullptr);
  }

  // An entry, or an attribute by a path of names joined by ">>".
  static EntryRef* Ref(const std::string& path) {
    const size_t cut = path.find(">>");
    std::string top = path.substr(0, cut);
    EntryRef* ref = LocateEntry(top.data());
    if (cut == std::string::npos || !ref) return ref;
    return LocateAttrib(ref, path.substr(cut + 2).c_str());
  }
  // The values of `path` as text.
  static Strings Values(const std::string& path) {
    Strings out;
    EntryRef* ref = Ref(path);
    if (!ref) return {"<no entry>"};
    SInt16 n = 0;
    TokenValue* toks = GetToksWithVersions(ref, &n, nullptr);
    for (SInt16 i = 0; toks && i < n; i++) out.emplace_back(toks[i].result.string ? toks[i].result.string : "");
    FreeToks(toks, n);
    return out;
  }

  // The parts of a dialog, each holding a share of its references.
  static ZYMList Parts(const std::vector<PartDef>& defs) {
    ZYMList sets = InitZYMList(sizeof(ItemSet), structure, 4);
    for (const PartDef& s : defs) {
      auto* set = static_cast<ItemSet*>(NewItem(sets));
      set->type = s.type;
      set->entry = Ref(s.entry);
      set->read = Ref(s.read && !*s.read ? s.entry : s.read);
      set->readVal = !s.readVal ? nullptr : Ref(*s.readVal ? s.readVal : s.entry);
      for (EntryRef* ref : {set->entry, set->read, set->readVal})
        if (ref) UntrashRef(ref);
    }
    return sets;
  }

  // Runs the dialog of definition `def`; `aim` is called once it is built,
  // to schedule the input that drives it. Command-period follows 600 ticks
  // later, so that a dialog that does not end as the test meant still ends;
  // input still pending when the call returns is dropped.
  SInt16 Run(const std::string& def, ZYMList sets, const std::string& write = "",
             std::function<void(DialogPtr)> aim = nullptr, const char* templateName = kCustomTemplateName) {
    aim_() = [this, aim](DialogPtr d) {
      built() = d;
      if (aim) aim(d);
      input_->PressKey(kKeyPeriod, cmdKey, TickCount() + 600, 1);
    };
    kernal_test::SetBuiltHook([](DialogPtr d) { aim_()(d); });
    char title[] = "Test dialog";
    StdDCODParams params{title, Ref(def), 0};
    const SInt16 result = DialogKernalMain(&params, templateName, sets, write.empty() ? nullptr : Ref(write));
    kernal_test::SetBuiltHook(nullptr);
    input_ = std::make_unique<InputDriver>();
    return result;
  }
  // An asynchronous dialog (its definition says "Async"), left open.
  DialogPtr RunAsync(const std::string& def, ZYMList sets, const std::string& write = "") {
    built() = nullptr;
    EXPECT_EQ(Run(def, sets, write), -1);
    return built();
  }

  // Event-loop passes until the scheduled input is delivered and taken,
  // with idle time for the windows.
  void Pump(int passes = 0) {
    for (int i = 0; i < 1000 && (input_->Pending() > 0 || i < passes); ++i) MainEvent(1, 0);
    for (int i = 0; i < 3; ++i) MainEvent(1, 0);
  }

  // The global point at the middle of an item.
  static Point Middle(DialogPtr d, SInt16 item) { return ItemCentre(d, item); }
  void ClickItem(DialogPtr d, SInt16 item, UInt32 after) { input_->Click(Middle(d, item), 0, TickCount() + after, 2); }
  void Type(const std::string& text, UInt32 after) { input_->TypeString(text, 0, TickCount() + after, 2); }

  static ItemSet* SetOf(DialogPtr d, SInt16 i) {
    KernalInfo* info = GetKernalInfo(d);
    return info ? static_cast<ItemSet*>(GetFromList(info->sets, i)) : nullptr;
  }
  // Item number of field `i` of part `part`, and of its dimmed double.
  static SInt16 Field(DialogPtr d, SInt16 i, SInt16 part = 0) { return SetOf(d, part)->itemIds[i]; }
  static SInt16 Double(DialogPtr d, SInt16 i, SInt16 part = 0) {
    ItemSet* set = SetOf(d, part);
    return set->itemIds[static_cast<FieldSetInfo*>(set->otherData)->realCount + i];
  }
  static SInt16 FieldCount(DialogPtr d, SInt16 part = 0) {
    return static_cast<FieldSetInfo*>(SetOf(d, part)->otherData)->realCount;
  }
  static std::string Text(DialogPtr d, SInt16 item) {
    Str255 t;
    GetDItemText(d, item, t);
    return FromP(t);
  }
  static Rect Box(DialogPtr d, SInt16 item) {
    Rect r{};
    GetDItemRect(d, item, &r);
    return r;
  }
  static SInt16 BaseType(DialogPtr d, SInt16 item) { return static_cast<SInt16>(GetDItemType(d, item) & ~itemDisable); }

  // What was written to the LOG.
  std::string LogText() {
    std::fflush(log_);
    std::rewind(log_);
    std::string s;
    for (int c; (c = std::fgetc(log_)) != EOF;) s.push_back(static_cast<char>(c));
    return s;
  }

  static DialogPtr& built() {
    static DialogPtr d = nullptr;
    return d;
  }

  // Closes what the test left open: a modeless kernel dialog through its
  // own close (its parts freed), any other window plainly.
  void CloseLeftWindows() {
    for (int guard = 0; guard < 50; ++guard) {
      WindowPtr w = GetWindowList();
      if (!w) return;
      if (GetKernalInfo(w) && WindowProcs(w) && WindowProcs(w)->CloseProc == AsyncStdClose) {
        const short saved = loadedState;
        KernalInfo* info = GetKernalInfo(w);
        WindowProcRec* rec = WindowProcs(w);
        // A reference window left registered would outlive the script.
        RefWindowClosed(w);
        DeregisterWindow(w);
        RemoveWindowFromMenu(w);
        FreeAllStructures(info);
        loadedState = saved;
        SetWRefCon(w, 0);
        CloseNamedDialog(w, nullptr);
        Free(rec);
      } else if (IsDialogWindow(w)) {
        CloseNamedDialog(w, nullptr);
      } else {
        DisposeWindow(w);
      }
    }
  }

  static std::function<void(DialogPtr)>& aim_() {
    static std::function<void(DialogPtr)> f;
    return f;
  }

  GrafPtr savedPort_ = nullptr;
  std::vector<SInt16> resourceFiles_;
  FILE* log_ = nullptr;
  std::unique_ptr<InputDriver> input_;
};

}  // namespace kernal_fixture
