// Shared set-up of the grid's tests: a script opened from lines on the
// headless desktop, a grid record read from a template without a window
// (a table view of a host dialog when one is given), the names of a chain,
// and the windows closed at the end.
#pragma once

#include <string>
#include <vector>

#include "builder_core/window/BuilderWindowFixture.h"
#include "builder_factors/grid/GridDrawing.h"
#include "builder_factors/grid/GridModel.h"
#include "builder_factors/grid/GridWindow.h"
#include "builder_factors/grid/TableViews.h"
#include "builder_factors/grid/GridObjects.h"
#include "platform/menus/Menu.h"
#include "shell/events/EventLoop.h"
#include "toolkit/windows/RefWindows.h"

namespace grid_test {

using edit_test::Strings;

inline std::string Text(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

class GridTest : public BuilderWindowTest {
 protected:
  void TearDown() override {
    for (GridRec* r : reads) {
      TrashGridData(r->grid);
      TrashGridGraph(r->graph);
      delete r;
    }
    reads.clear();
    std::vector<WindowPtr> grids;
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
      if (GetGridWindowRec(w)) grids.push_back(w);
    for (WindowPtr w : grids) CloseGridDialog(w);
    BuilderWindowTest::TearDown();
  }
  // The template read as a grid with its own geometry at scale 32.
  GridRec* Read(const char* templ) {
    auto* rec = new GridRec;
    rec->grid = CreateGridData(Ref(templ), nullptr);
    rec->graph = CreateGridGraphRecord(32);
    reads.push_back(rec);
    return rec;
  }
  // Opens the template's grid window; its record.
  GridRec* OpenGrid(const char* templ) {
    OpenGridDialog(Ref(templ), nullptr);
    WindowPtr w = GetRefWindow(Ref(templ), kGridWindowCode, 0);
    return w ? GetGridWindowRec(w) : nullptr;
  }
  void Drain() {
    for (int i = 0; i < 40 && input->Pending(); ++i) {
      clock_test::AdvanceTicks(1);
      for (int k = 0; k < 3; ++k) RealMainEvent(1, 0, 0);
    }
    for (int k = 0; k < 5 || (k < 40 && EventQueueLength() > 0); ++k) RealMainEvent(1, 0, 0);
  }
  void Show(WindowPtr w) {
    ShowWindow(w);
    SelectWindow(w);
    Drain();
  }
  // A set of two factors of `a` and `b` levels, A across the top.
  static Strings TwoFactors(int a, int b) {
    std::string la = "  A:>", lb = "  B:>";
    for (int i = 1; i <= a; i++) la += " a" + std::to_string(i);
    for (int i = 1; i <= b; i++) lb += " b" + std::to_string(i);
    return {"T::", " FactorTable: A B", la, lb};
  }
  // Names of a chain's items ("" for a pseudo-factor), in order.
  static Strings Names(GridItem* chain, GridItem* end = nullptr) {
    Strings out;
    for (GridItem* i = chain; i && i != end; i = i->next) out.push_back(i->ref ? Text(i->name) : "");
    return out;
  }
  static Strings Columns(GridItem* item) {
    Strings out;
    for (const ColumnRec& c : item->columns) out.push_back(Text(c.name));
    return out;
  }
  static Strings MenuItems(MenuHandle menu) {
    Strings out;
    for (short i = 1; menu && i <= CountMenuItems(menu); i++) {
      Str255 t;
      GetMenuItemText(menu, i, t);
      out.push_back(Text(t));
    }
    return out;
  }
  std::vector<GridRec*> reads;
};

}  // namespace grid_test
