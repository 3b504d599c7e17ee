// A script with factors of every kind on the headless desktop, the
// designer catalogue loaded, and helpers that read the factor window's
// lists and drive its items.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "builder_factors/factor/FactorWindow.h"
#include "builder_factors/factor/FactorWindowLists.h"
#include "builder_factors/factor/FileFactorWindow.h"
#include "platform/clipboard/Scrap.h"
#include "platform/events/Events.h"
#include "platform/memory/Memory.h"
#include "toolkit/dialogs/DialogItems.h"
#include "platform/menus/Menu.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "shell/events/EventLoop.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/windows/RefWindows.h"

namespace factor_test {

using edit_test::Strings;

// The builder data of a factor `name` with the field list `fields`.
inline Strings FactorData(const std::string& name, const std::string& fields, const std::string& type = "Factor") {
  // The tabs carry the nesting: the factor's name one level deep, its fields two. The lines are
  // meant to follow a "BuilderData::" line, and a caller can append further fields for the same
  // factor after them.
  return {"\t" + name + ":", "\t\tObjectType:> " + type, "\t\tFactorAttribs:> " + fields};
}

// Keeps the order of the parts, which matters because a line's place decides which entry it
// belongs to.
inline Strings Join(std::initializer_list<Strings> parts) {
  Strings out;
  for (const Strings& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class FactorTest : public BuilderWindowTest {
 protected:
  // The base fixture comes first. The scrap is emptied so that nothing copied by an earlier test
  // can be pasted or read here.
  void SetUp() override {
    BuilderWindowTest::SetUp();
    ReadAvailableQorExtensions();
    ReadDesignerConfiguration();
    ZeroScrap();
    seen().clear();
  }
  void TearDown() override {
    ClearScriptUndo();
    std::vector<WindowPtr> open;
    // The windows are gathered before any is closed, because closing one changes the list being
    // walked.
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) open.push_back(w);
    for (WindowPtr w : open) {
      // Each kind of window has its own closing routine, chosen by the data it carries. A window
      // with neither kind of data is left alone.
      if (GetFactorWindowData(w)) CloseFactorWindow(w);
      else if (GetFileFactorWindowData(w)) CloseFileFactorWindow(w);
    }
    BuilderMenuItemHandler = nullptr;
    ForgetDesignerConfiguration();
    BuilderWindowTest::TearDown();
  }
  WindowPtr Open(const char* name) {
    // The window is looked up again by its entry and code, so a failed opening can show up as
    // null; tests assert on the result before using it.
    OpenFactor(Ref(name), nullptr, 0);
    return GetRefWindow(Ref(name), kFactorWindowCode, 0);
  }
  static FactorWindowData* D(WindowPtr w) { return GetFactorWindowData(w); }
  static std::string LevelCell(WindowPtr w, short row) {
    return factor_window::CellBytes(D(w)->levels, Cell{row, 0});
  }
  static std::string ValueText(WindowPtr w, short row, short col) {
    // A value cell starts with a status byte, followed by the text. Bytes 2, 'v', '1' give "v1"
    // here and 2 from ValueStatus.
    const std::string b = factor_window::CellBytes(D(w)->values, Cell{row, col});
    return b.empty() ? "" : b.substr(1);
  }
  static short ValueStatus(WindowPtr w, short row, short col) {
    const std::string b = factor_window::CellBytes(D(w)->values, Cell{row, col});
    // -1 marks a cell without bytes. The cast keeps status bytes of 128 and above from turning
    // negative and being mistaken for it.
    return b.empty() ? -1 : static_cast<unsigned char>(b[0]);
  }
  // Selects the rows (only them) and the attribute column, as clicks do.
  static void Select(WindowPtr w, std::vector<short> rows, short col) {
    FactorWindowData* d = D(w);
    for (short r = 0; r < factor_window::RowCount(d->levels); r++) LSetSelect(false, Cell{r, 0}, d->levels);
    // A negative column leaves the attribute selection as it is, whereas the levels are always
    // cleared first.
    if (col >= 0) LSetSelect(true, Cell{0, col}, d->attribs);
    for (short r : rows) LSetSelect(true, Cell{r, 0}, d->levels);
  }
  static void Activate(WindowPtr w, short item) { SetActiveInDialog(GetDialogFromWindow(w), item); }
  static std::string Text(const std::string& path) {
    std::string all;
    for (const std::string& v : Values(path)) all += (all.empty() ? "" : " ") + v;
    return all;
  }
  static std::string ScrapOf(ResType type) {
    Handle h = NewHandle(0);
    // A negative size means the scrap has no data of this type; it gives an empty string, just as
    // empty data does.
    const int32_t size = GetScrap(h, type, nullptr);
    std::string out = size > 0 ? std::string(*h, static_cast<size_t>(size)) : std::string();
    DisposeHandle(h);
    return out;
  }
  // Runs the window's background work at once, for tests that don't go through the event loop.
  static void Idle(WindowPtr w) { FactorBackground(w); }
  void Drain() {
    // Posted input falls due by the clock, so time moves one tick per round, with three passes of
    // the event loop to handle what arrived. The limit of 40 keeps input that never clears from
    // hanging the test.
    for (int i = 0; i < 40 && input->Pending(); ++i) {
      clock_test::AdvanceTicks(1);
      for (int k = 0; k < 3; ++k) RealMainEvent(1, 0, 0);
    }
    // At least five more passes run even with an empty queue, and up to 40 while events remain.
    for (int k = 0; k < 5 || (k < 40 && EventQueueLength() > 0); ++k) RealMainEvent(1, 0, 0);
  }
  // Draining handles the events that showing and selecting cause, so a test's own clicks start
  // from a settled window.
  void Show(WindowPtr w) {
    ShowWindow(w);
    SelectWindow(w);
    Drain();
  }
};

}  // namespace factor_test
