// A fresh desktop for the dialog toolkit's tests: one 32-bit screen, the
// virtual clock, an empty event queue and window list, a scripted input
// driver, dialogs built from item lists in memory, lists linked into them,
// and MsgPrint's reports caught instead of shown. Everything made through
// the fixture is undone afterwards, the program-wide registries included.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ResCompiler.h"
#include "foundations/messages/Messages.h"
#include "platform/controls/Control.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/events/InputDriver.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/lists/List.h"
#include "platform/memory/Memory.h"
#include "platform/screen/Screen.h"
#include "platform/system/Beep.h"
#include "platform/textedit/TextEdit.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/dialogs/TextUndo.h"
#include "toolkit/drawing/WindowRedraw.h"

inline std::ostream& operator<<(std::ostream& os, const Point& c) { return os << "(" << c.v << "," << c.h << ")"; }
inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "{" << r.top << "," << r.left << "," << r.bottom << "," << r.right << "}";
}

struct PStr {
  Str255 s;
  explicit PStr(const std::string& c) {
    const size_t n = c.size() < 255 ? c.size() : 255;
    s[0] = static_cast<unsigned char>(n);
    std::memcpy(s + 1, c.data(), n);
  }
  operator ConstStr255Param() const { return s; }
};

// Virtual key codes the tests press.
enum : UInt8 {
  kKeyA = 0, kKeyC = 8, kKeyV = 9, kKeyX = 7, kKeyZ = 6, kKeyReturn = 36, kKeyTab = 48,
  kKeyForwardDelete = 117, kKeyLeft = 123, kKeyRight = 124, kKeyDown = 125, kKeyUp = 126,
};

inline std::string FromP(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// An item list in the template format, item by item.
class ItemList {
 public:
  ItemList& Add(uint8_t type, Rect r, const std::string& data = "") {
    bytes_.insert(bytes_.end(), 4, 0);
    for (int16_t v : {r.top, r.left, r.bottom, r.right}) {
      bytes_.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
      bytes_.push_back(static_cast<uint8_t>(v & 0xFF));
    }
    bytes_.push_back(type);
    bytes_.push_back(static_cast<uint8_t>(data.size()));
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    if (data.size() & 1) bytes_.push_back(0);
    ++count_;
    return *this;
  }
  Handle Make() const {
    Handle h = NewHandle(static_cast<Size>(bytes_.size() + 2));
    (*h)[0] = static_cast<char>((count_ - 1) >> 8);
    (*h)[1] = static_cast<char>(count_ - 1);
    std::memcpy(*h + 2, bytes_.data(), bytes_.size());
    return h;
  }

 private:
  std::vector<uint8_t> bytes_;
  int count_ = 0;
};

// Compiles a resource description into the resource file `path`.
inline ::testing::AssertionResult CompileResourceFile(const std::string& text, const std::string& path) {
  std::vector<rescomp::CompiledResource> compiled;
  std::vector<std::string> errors;
  if (!rescomp::CompileDescription(text, "fixture.r", &compiled, &errors) ||
      !rescomp::WriteResourceFile(path, compiled, &errors))
    return ::testing::AssertionFailure() << (errors.empty() ? "" : errors.front());
  return ::testing::AssertionSuccess();
}

// One caught MsgPrint report.
struct Report {
  std::string header;
  short icon;
  std::string text;
};

class ToolkitDialogTest : public ::testing::Test {
 protected:
  static constexpr short kOriginV = 100;
  static constexpr short kOriginH = 100;

  void SetUp() override {
    clock_test::UseVirtualClock();
    ResetEventState();
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    InitDialogs(nullptr);
    FillVelmarEnvFromSystem();
    beep_test::ClearBeeps();
    GetPort(&savedPort_);
    reports().clear();
    MsgPrintStartHook = CatchReport;
    // Under $TMPDIR when set, as the program's own temporary files are.
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-tkdlg-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }

  void TearDown() override {
    memory_test::FailNthAllocation(0);
    while (g_RgnIndex > 0) EndWindowRedraw(0);
    for (ListHandle l : lists_) {
      if (FindListLink(l)) RemoveListLink(l);
      if (GetHandleSize(reinterpret_cast<Handle>(l)) >= kListRecordMinBytes)
        LDispose(l);
      else
        DisposeHandle(reinterpret_cast<Handle>(l));
    }
    lists_.clear();
    SetPort(savedPort_);
    for (DialogPtr d : dialogs_)
      if (IsValidWindowPtr(d)) DisposeDialog(d);
    dialogs_.clear();
    ForgetOldUndo();
    redo_mode = 0;
    undo_collect = 0;
    MsgPrintStartHook = nullptr;
    std::filesystem::remove_all(dir_);
    ResetEventState();
    clock_test::UseRealClock();
  }

  static std::vector<Report>& reports() {
    static std::vector<Report> caught;
    return caught;
  }
  static short CatchReport(short* result, char* header, short icon, char* text) {
    reports().push_back({header ? header : "", icon, text ? text : ""});
    if (result) *result = MSG_OK;
    return 1;
  }

  // A colour dialog with its content at (kOriginV, kOriginH), in front and
  // current.
  DialogPtr Dialog(const ItemList& items, short height = 300, short width = 400) {
    const Rect r{kOriginV, kOriginH, static_cast<short>(kOriginV + height), static_cast<short>(kOriginH + width)};
    DialogPtr d = NewColorDialog(nullptr, &r, PStr("D"), true, noGrowDocProc, kFirstWindowOfClass, false, 0,
                                 items.Make());
    if (d) {
      dialogs_.push_back(d);
      SetPort(d);
    }
    return d;
  }

  // A list over user item `which` of `rows` rows of `cellHeight` pixels, with
  // a record, linked; cell i reads "Row i".
  ListHandle LinkedList(DialogPtr d, short which, ListDialogItemStruct* rec, short rows, short cellHeight = 16) {
    Rect box{};
    GetDItemRect(d, which, &box);
    ListHandle l = CreateList(d, &box, 0, 1, static_cast<short>(box.right - box.left - kListScrollStrip), cellHeight,
                              nullptr, 0);
    if (!l) return nullptr;
    lists_.push_back(l);
    LAddRow(rows, 0, l);
    for (short i = 0; i < rows; ++i) {
      const std::string text = "Row " + std::to_string(i);
      LSetCell(text.data(), static_cast<short>(text.size()), Cell{i, 0}, l);
    }
    InitListRecord(rec, l, nullptr);
    LinkListInDialog(d, which, l);
    return l;
  }

  // A focus-only handle linked to user item `which`.
  ListHandle FocusOnly(DialogPtr d, short which) {
    auto h = reinterpret_cast<ListHandle>(NewHandleClear(8));
    lists_.push_back(h);
    LinkListInDialog(d, which, h);
    return h;
  }

  // The next event of `mask` from the input scheduled so far; the virtual
  // clock moves on to it.
  static EventRecord NextEvent(EventMask mask) {
    EventRecord e{};
    for (int i = 0; i < 1000; ++i)
      if (WaitNextEvent(mask, &e, 5, nullptr)) return e;
    ADD_FAILURE() << "no event came";
    return e;
  }

  static Point Global(Point local) {
    return Point{static_cast<short>(local.v + kOriginV), static_cast<short>(local.h + kOriginH)};
  }
  static Point Local(short h, short v) { return Point{v, h}; }

  // The selected rows of a one-column list.
  static std::vector<short> SelectedRows(ListHandle l) {
    std::vector<short> out;
    Cell c{0, 0};
    while (LGetSelect(true, &c, l)) {
      out.push_back(c.v);
      if (!LNextCell(true, true, &c, l)) break;
    }
    return out;
  }
  static void SelectRows(ListHandle l, std::initializer_list<short> rows) {
    for (short r : SelectedRows(l)) LSetSelect(false, Cell{r, 0}, l);
    for (short r : rows) LSetSelect(true, Cell{r, 0}, l);
  }

  // The screen as a PNG snapshot reads it back.
  ScreenImage Snapshot() {
    const std::string path = dir_ + "/shot" + std::to_string(shots_++) + ".png";
    EXPECT_EQ(SaveScreenPNG(path.c_str()), noErr);
    ScreenImage img;
    EXPECT_EQ(LoadPNG(path.c_str(), &img), noErr);
    return img;
  }
  // A pixel of a snapshot at a point local to the dialog, as 0xRRGGBB.
  static uint32_t At(const ScreenImage& img, short h, short v) {
    return img.At(h + kOriginH, v + kOriginV) & 0xFFFFFF;
  }

  GrafPtr savedPort_ = nullptr;
  std::vector<DialogPtr> dialogs_;
  std::vector<ListHandle> lists_;
  InputDriver input_;
  std::string dir_;
  int shots_ = 0;
};
