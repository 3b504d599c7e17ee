// Opening, placing and closing dialogs: the 'DPOS' places written into the
// home file (read back from the file's bytes by hand), the rules for using
// a place, centring, restoring window rectangles, and the reports of
// templates that are not there.
#include "toolkit/dialogs/OpenDialogs.h"

#include <fstream>
#include <iterator>

#include "DialogsTestSupport.h"
#include "foundations/messages/ErrorRecovery.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"
#include "toolkit/dialogs/WindowPosition.h"

namespace {

// Every template is 200 high and 300 wide; the main screen is 1024 x 768
// with a 20-pixel menu bar, so a centred one stands at (362, 274).
constexpr const char* kTemplates = R"(
resource 'DLOG' 200 "Movable"
  bounds 50 60 250 360
  proc 5
  visible false
  items 200
  title "Movable"
end
resource 'DITL' 200
  1 button 160 200 180 280 "OK"
  2 static 10 10 40 280 "Placed here"
end
resource 'DLOG' 201 "Plain"
  bounds 50 60 250 360
  proc 1
  visible false
  items 200
end
resource 'DLOG' 202 "Fixed"
  bounds 50 60 250 360
  proc 1
  visible false
  refCon 1
  items 200
end
resource 'DLOG' 203 "No items"
  bounds 50 60 250 360
  proc 1
  items 999
end
resource 'DLOG' 204 "Shown"
  bounds 50 60 250 360
  proc 1
  visible true
  items 200
end
)";
// Each number belongs to a template above. All but kNoItems share item list 200; kNoItems names
// list 999, which no template supplies, so opening it fails at the items and not at the dialog.
constexpr short kMovable = 200, kPlain = 201, kFixed = 202, kNoItems = 203, kShown = 204;
// A Point holds the vertical coordinate first. Down: (768 - 20 - 200) / 2 = 274, halved from the
// height left under the menu bar and counted from 0. Across: (1024 - 300) / 2 = 362.
constexpr Point kCentred{274, 362};

// A resource as the file's bytes hold it.
struct DiskResource {
  ResType type;
  short id;
  std::string name;
  std::vector<uint8_t> data;
};

// Joins up to four bytes, highest first, into an unsigned number; fields that can be negative are
// cast by the caller. Reading with at() makes an offset past the end throw, so a damaged file
// fails the test instead of yielding stray memory.
uint32_t Be(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | b.at(at + i);
  return v;
}

// Reads a resource file's map and data straight from its bytes.
std::vector<DiskResource> ReadByHand(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<DiskResource> out;
  // The header takes 16 bytes. A file that is absent or still empty gives a shorter vector and so
  // counts as holding no resources.
  if (b.size() < 16) return out;
  const size_t data = Be(b, 0, 4), map = Be(b, 4, 4);
  // Both list offsets are counted from the start of the map, not from the start of the file.
  const size_t types = map + Be(b, map + 24, 2), names = map + Be(b, map + 26, 2);
  // Counts are stored less one. An empty map holds 0xFFFF, which must be read as -1 so that adding
  // one gives 0 and the loop is skipped.
  const int typeCount = static_cast<int16_t>(Be(b, types, 2)) + 1;
  for (int t = 0; t < typeCount; ++t) {
    // Type entries follow the two-byte count and take 8 bytes: the type, its number of resources
    // less one, and the offset of its references.
    const size_t entry = types + 2 + 8 * t;
    const auto type = static_cast<ResType>(Be(b, entry, 4));
    const int count = static_cast<int16_t>(Be(b, entry + 4, 2)) + 1;
    // This offset counts from the type list, unlike the two above, which count from the map.
    const size_t refs = types + Be(b, entry + 6, 2);
    for (int r = 0; r < count; ++r) {
      // A reference takes 12 bytes: id at 0, name offset at 2, attributes at 4, a three-byte data
      // offset at 5, and four bytes that mean nothing on disk.
      const size_t ref = refs + 12 * r;
      DiskResource res{type, static_cast<short>(Be(b, ref, 2)), "", {}};
      // A name offset of -1 marks a resource without a name, hence the signed cast and the test
      // below.
      const auto nameAt = static_cast<int16_t>(Be(b, ref + 2, 2));
      if (nameAt >= 0) {
        const size_t n = names + nameAt;
        res.name.assign(b.begin() + n + 1, b.begin() + n + 1 + b.at(n));
      }
      // The data offset has only three bytes, since the byte before it holds the attributes. It
      // leads to a four-byte length, and the data itself starts after that.
      const size_t at = data + Be(b, ref + 5, 3);
      res.data.assign(b.begin() + at + 4, b.begin() + at + 4 + Be(b, at, 4));
      out.push_back(res);
    }
  }
  return out;
}

// Compiles the templates once for the whole suite, then opens them read-only for each test beside
// a new, writable home file. Dialogs made through Open are remembered so that TearDown can dispose
// of those a test leaves open.
class OpenDialogsTest : public ToolkitDialogTest {
 protected:
  static void SetUpTestSuite() {
    // The process number in the name keeps test programs running at the same time from overwriting
    // each other's templates.
    appPath_ = std::string(MENTOVA_BUILD_DIR) + "/toolkit-open-dialogs-" + std::to_string(getpid()) + ".rsrc";
    ASSERT_TRUE(CompileResourceFile(kTemplates, appPath_));
  }
  static void TearDownTestSuite() { std::remove(appPath_.c_str()); }

  void SetUp() override {
    ToolkitDialogTest::SetUp();
    app_ = OpenResFilePath(appPath_.c_str(), fsRdPerm);
    ASSERT_GT(app_, 0);
    ApplicationResource = app_;
    // The folder comes from the base fixture, so the base SetUp has to run before this line.
    homePath_ = dir_ + "/Settings";
    CreateResFilePath(homePath_.c_str());
    home_ = OpenResFilePath(homePath_.c_str(), fsRdWrPerm);
    ASSERT_GT(home_, 0);
    HomeResource = home_;
    // Opening a file makes it the current one, so after the home file is opened the application
    // file has to be chosen again. Tests rely on it being current at the start.
    UseResFile(app_);
    options.rememWindows = 1;
  }
  void TearDown() override {
    // Dialogs go while both resource files are still open, because closing a file releases the
    // resources loaded from it. The validity check skips any that were disposed of in the
    // meantime.
    for (DialogPtr d : opened_)
      if (IsValidWindowPtr(d)) DisposeDialog(d);
    options.rememWindows = 0;
    HomeResource = -1;
    ApplicationResource = -1;
    CloseResFile(home_);
    CloseResFile(app_);
    // One test installs a cancel procedure; clearing it here keeps it from reaching the next test.
    DoCancelProc = nullptr;
    ToolkitDialogTest::TearDown();
  }

  // Passes a null result on unchanged, so tests can check for failure, and remembers only dialogs
  // that were really made.
  DialogPtr Open(short id, short show = 1) {
    DialogPtr d = OpenADialog(id, show);
    if (d) opened_.push_back(d);
    return d;
  }
  void Close(DialogPtr d, short id) {
    // Taken off the list before closing, so that TearDown holds no pointer to a dialog that is
    // gone.
    opened_.erase(std::remove(opened_.begin(), opened_.end(), d), opened_.end());
    CloseADialog(d, id);
  }

  // Writes a place for the named dialog into the home file as bytes.
  void Place(const char* name, std::vector<uint8_t> bytes) {
    const SInt16 saved = CurResFile();
    // AddResource and Unique1ID both work on the current file, so the home file must be current
    // until the resource is written.
    UseResFile(home_);
    Handle h = nullptr;
    // The handle is exactly as long as the bytes given, which lets tests store a place that is too
    // short.
    PtrToHand(bytes.data(), &h, static_cast<Size>(bytes.size()));
    // Adds under a new id even when the name is taken, so a test that wants a single place must
    // remove the earlier one first.
    AddResource(h, 'DPOS', Unique1ID('DPOS'), PStr(name));
    WriteResource(h);
    ASSERT_EQ(ResError(), noErr);
    // With the handle released, the next request for this place loads it from the file again.
    ReleaseResource(h);
    UseResFile(saved);
  }
  static std::vector<uint8_t> Corner(short top, short left) {
    // Going through uint16_t keeps the bits of a negative number: -20 is 0xFFEC and gives the
    // bytes 0xFF, 0xEC.
    return {static_cast<uint8_t>(static_cast<uint16_t>(top) >> 8), static_cast<uint8_t>(top),
            static_cast<uint8_t>(static_cast<uint16_t>(left) >> 8), static_cast<uint8_t>(left)};
  }
  // Looks only at the bytes on disk, so a place that was changed in memory but not written does
  // not show up here.
  std::vector<DiskResource> Places() {
    std::vector<DiskResource> out;
    for (const DiskResource& r : ReadByHand(homePath_))
      if (r.type == 'DPOS') out.push_back(r);
    return out;
  }
  // Gives the content's corner in screen coordinates, without the frame, in the same order as
  // kCentred: top, then left.
  static Point TopLeft(WindowPtr w) {
    Rect r{};
    GetWindowBounds(w, kWindowContentRgn, &r);
    return Point{r.top, r.left};
  }

  static inline std::string appPath_;
  std::string homePath_;
  SInt16 app_ = -1, home_ = -1;
  std::vector<DialogPtr> opened_;
};

TEST_F(OpenDialogsTest, ClosingANamedDialogWritesItsCornerIntoTheHomeFile) {
  DialogPtr d = Open(kMovable);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(TopLeft(d), kCentred) << "no place yet: centred";
  // MoveWindow takes the horizontal coordinate first, so this is left 150 and top 90, the reverse
  // of the order used by Corner and Point.
  MoveWindow(d, 150, 90, false);
  Close(d, kMovable);
  std::vector<DiskResource> places = Places();
  ASSERT_EQ(places.size(), 1u);
  EXPECT_EQ(places[0].name, "Movable");
  EXPECT_EQ(places[0].data, Corner(90, 150)) << "top, then left, big-endian";

  d = Open(kMovable);
  EXPECT_EQ(TopLeft(d), (Point{90, 150}));
  // Above and left of the origin, the corner's words are negative.
  MoveWindow(d, -20, 400, false);
  Close(d, kMovable);
  places = Places();
  ASSERT_EQ(places.size(), 1u) << "the place is rewritten, not added again";
  EXPECT_EQ(places[0].data, Corner(400, -20));
  // Byte 2 is the high byte of left, and -20 has 0xFF there.
  EXPECT_EQ(places[0].data[2], 0xFF);
}

TEST_F(OpenDialogsTest, WithoutRememberingNoPlaceIsMadeButOneIsUsed) {
  options.rememWindows = 0;
  DialogPtr d = Open(kMovable);
  MoveWindow(d, 150, 90, false);
  Close(d, kMovable);
  // With the option off, even a dialog that was moved and closed under its own number leaves
  // nothing in the file.
  EXPECT_TRUE(Places().empty());

  Place("Movable", Corner(120, 200));
  d = Open(kMovable);
  EXPECT_EQ(TopLeft(d), (Point{120, 200}));
  // A negative number closes without remembering, whatever the option.
  options.rememWindows = 1;
  Close(d, -1);
  EXPECT_EQ(Places().size(), 1u);
  // The dialog stood exactly at this place, so the count and the bytes together show that closing
  // neither added nor changed anything.
  EXPECT_EQ(Places()[0].data, Corner(120, 200));
}

TEST_F(OpenDialogsTest, APlaceIsUsedOnlyWhileItIsOnTheScreen) {
  struct Case {
    const char* name;
    short id;
    const char* dialog;
    std::vector<uint8_t> place;
    Point at;
  };
  // Dialogs are 200 high and 300 wide. A plain box must fit whole: 700 + 200 = 900 passes 768 and
  // 800 + 300 = 1100 passes 1024, so both are centred. A movable one needs only its corner
  // strictly inside the screen, so 0 and 768 are refused. Plain and Fixed have no title, which
  // shows that places are found by the resource's name. Fixed differs from Plain by refCon 1 and
  // ends neither at its place nor centred.
  const Case cases[] = {
      {"movable reaching below the bottom", kMovable, "Movable", Corner(700, 100), {700, 100}},
      {"plain box reaching below the bottom", kPlain, "Plain", Corner(700, 100), kCentred},
      {"plain box that fits", kPlain, "Plain", Corner(300, 100), {300, 100}},
      {"plain box reaching beyond the right", kPlain, "Plain", Corner(300, 800), kCentred},
      {"at the screen's left edge", kMovable, "Movable", Corner(100, 0), kCentred},
      {"at the screen's top edge", kMovable, "Movable", Corner(0, 100), kCentred},
      {"corner below the screen", kMovable, "Movable", Corner(768, 100), kCentred},
      // The sanitizer fills fresh blocks with 0xBE: reading past the three
      // bytes would take left 190 and place the window.
      {"a place shorter than 4 bytes counts as none", kMovable, "Movable", {0, 100, 0}, kCentred},
      {"kept at its template's place", kFixed, "Fixed", Corner(700, 100), {50, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Several cases use the same name, and Place would add a second resource beside the old one,
    // so the former place is removed before the next is written.
    for (const DiskResource& r : Places()) {
      UseResFile(home_);
      Handle h = Get1Resource('DPOS', r.id);
      // Removing detaches the handle from the file's map, after which it is an ordinary handle to
      // be disposed of here. Without the update that follows, Places would still find the old
      // entry on disk.
      RemoveResource(h);
      DisposeHandle(h);
      UpdateResFile(home_);
    }
    Place(c.dialog, c.place);
    DialogPtr d = Open(c.id);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(TopLeft(d), c.at);
    Close(d, -1);
  }
}

TEST_F(OpenDialogsTest, TheSystemDecidesTheKindAndHowTheDialogIsMade) {
  // The environment record is global, so it is kept whole and put back after each change.
  const SysEnvRec saved = VelmarEnv.theWorld;
  Place("Movable", Corner(700, 100));
  // Before movable boxes, a movable box is a plain one, which must fit.
  VelmarEnv.theWorld.systemVersion = 0x0605;
  // As a plain box it would reach down to 700 + 200 = 900, beyond 768, so the place that a movable
  // box accepts is refused.
  EXPECT_EQ(TopLeft(Open(kMovable)), kCentred);
  // Without colour the template itself makes the dialog; the place still holds.
  VelmarEnv.theWorld = saved;
  VelmarEnv.theWorld.hasColorQD = false;
  DialogPtr d = Open(kMovable);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(TopLeft(d), (Point{700, 100}));
  // Both items of list 200 arrive on this path as well.
  EXPECT_EQ(CountDITL(d), 2);
  VelmarEnv.theWorld = saved;
}

TEST_F(OpenDialogsTest, AShortPlaceIsWrittenWholeWhenTheDialogCloses) {
  // Two bytes hold only a top, so opening ignores the place. Closing must then lengthen the same
  // resource to four bytes, not add another.
  Place("Movable", {0, 100});
  DialogPtr d = Open(kMovable);
  MoveWindow(d, 150, 90, false);
  Close(d, kMovable);
  const std::vector<DiskResource> places = Places();
  ASSERT_EQ(places.size(), 1u);
  EXPECT_EQ(places[0].data, Corner(90, 150));
}

TEST_F(OpenDialogsTest, ShowingFollowsTheCallerOrTheTemplate) {
  // Movable is hidden in its template and Shown is visible. Only when the template and the caller
  // both say no does the dialog stay hidden.
  EXPECT_FALSE(IsWindowVisible(Open(kMovable, 0)));
  EXPECT_TRUE(IsWindowVisible(Open(kMovable, 1)));
  EXPECT_TRUE(IsWindowVisible(Open(kShown, 0)));
}

TEST_F(OpenDialogsTest, MissingTemplatesAreReportedWithTheQuitButton) {
  struct Case {
    short id;
    const char* text;
  };
  // For the second case the report names the missing item list, 999, and not the dialog's own
  // number, 203.
  for (const Case& c : {Case{999, "Dialog not found: 999"}, Case{kNoItems, "Dialog items not found: 999"}}) {
    SCOPED_TRACE(c.text);
    reports().clear();
    EXPECT_EQ(Open(c.id), nullptr);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].text, c.text);
    EXPECT_EQ(reports()[0].icon, 11);
    // A failed opening must leave no half-made window behind.
    EXPECT_EQ(GetWindowList(), nullptr);
  }
  EXPECT_EQ(CurResFile(), app_) << "the current file is put back";
}

TEST_F(OpenDialogsTest, NamedDialogsOpenFromTheFileThatHoldsThem) {
  // The home file holds no templates, so the dialog has to be found in the application file, and
  // the home file must be current again afterwards.
  UseResFile(home_);
  DialogPtr d = OpenNamedDialog("plain", 1);  // names compare ignoring case
  ASSERT_NE(d, nullptr);
  // This dialog was not made through Open, so it is put on the list by hand for TearDown.
  opened_.push_back(d);
  EXPECT_EQ(CountDITL(d), 2);
  EXPECT_EQ(CurResFile(), home_);

  // An unknown name is fatal: with a cancel the call does not come back.
  static bool returned;
  returned = false;
  DoCancelProc = DoCancelStack;
  // Records the report and answers it with cancel, which makes the fatal message leave through
  // DoCancelProc to the shelter.
  MsgPrintStartHook = [](short* result, char* header, short icon, char* text) -> short {
    reports().push_back({header ? header : "", icon, text ? text : ""});
    if (result) *result = MSG_CANCEL;
    return 1;
  };
  reports().clear();
  // The procedure answers 1 if it runs to its end, so an outcome of 0 can only mean that it was
  // left early.
  const SInt32 outcome = ShelterProc(
      [](Ptr) -> SInt32 {
        OpenNamedDialog("Nowhere", 1);
        returned = true;
        return 1;
      },
      nullptr);
  EXPECT_EQ(outcome, 0) << "the shelter was left by the cancel";
  EXPECT_FALSE(returned);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].text, "Dialog \"Nowhere\" not found");
  EXPECT_EQ(reports()[0].header, "");
}

TEST_F(OpenDialogsTest, CenteringReplacesOnlyTheCoordinatesOffTheArea) {
  DialogPtr d = Open(kMovable);
  struct Case {
    short forLR, forTB;
    Point at;
  };
  // Each coordinate is judged alone: a negative one is replaced by the centred value, and so is a
  // top of 10, which lies under the 20-pixel menu bar. The last case runs off the screen at the
  // right and bottom and is still kept.
  const Case cases[] = {
      {40, -1, {274, 40}},    {-5, 100, {100, 362}}, {-1, -1, kCentred},
      {40, 10, {274, 40}},    // above the area, below the menu bar
      {900, 700, {700, 900}},  // right and below are the caller's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.forLR << "," << c.forTB);
    CenterDial(d, c.forLR, c.forTB);
    EXPECT_EQ(TopLeft(d), c.at);
  }
  // Without its menu bar the screen is 768 high: centred from 0 still.
  HideMenuBar();
  CenterDial(d, -1, -1);
  // The whole height counts now: (768 - 200) / 2 = 284, ten more than with the menu bar.
  EXPECT_EQ(TopLeft(d), (Point{284, 362}));
  ShowMenuBar();
}

TEST_F(OpenDialogsTest, RememberedRectanglesAreRestoredWhileUsable) {
  const Rect bounds{100, 100, 300, 400};
  WindowPtr w = NewCWindow(nullptr, &bounds, PStr("W"), true, zoomDocProc, kFirstWindowOfClass, true, 0);
  ASSERT_NE(w, nullptr);
  struct Case {
    short left, top, width, height;
    Rect after;
  };
  // The expected Rect is top, left, top + height, left + width: 60 + 400 = 460 and 50 + 500 = 550.
  // Refused places are centred at their size: (748 - 100) / 2 = 324 and (1024 - 200) / 2 = 412.
  // The pairs 11 and 10 for top, and -200 with width 200, sit right at the limits.
  const Case cases[] = {
      {50, 60, 500, 400, {60, 50, 460, 550}},
      {50, 11, 200, 100, {11, 50, 111, 250}},
      {50, 10, 200, 100, {324, 412, 424, 612}},    // top at the screen's top + 10: centred
      {1024, 60, 200, 100, {324, 412, 424, 612}},  // left at the screen's right
      {-200, 60, 200, 100, {324, 412, 424, 612}},  // ending at the screen's left
      {50, 768, 200, 100, {324, 412, 424, 612}},   // top at the screen's bottom
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "," << c.top);
    // Every case starts at the same size, so the large window of the first one does not carry
    // over.
    SizeWindow(w, 200, 100, true);
    SetWindowPosition(w, c.left, c.top, c.width, c.height, 0);
    Rect box{};
    short zoomed = -1;
    GetWindowPosition(w, &box, &zoomed);
    EXPECT_EQ(box, c.after);
    EXPECT_EQ(zoomed, 0);
  }

  // Zoomed: the rectangle is what un-zooming returns to.
  SetWindowPosition(w, 70, 80, 0, 250, 1);
  EXPECT_EQ(InStandardState(w), 1);
  Rect box{};
  short zoomed = 0;
  GetWindowPosition(w, &box, &zoomed);
  EXPECT_EQ(zoomed, 1);
  // The present width is the 200 left by the last case, so right is 70 + 200 = 270 and bottom is
  // 80 + 250 = 330. The rectangle is read while zoomed, yet it is the one set for the normal
  // state.
  EXPECT_EQ(box, (Rect{80, 70, 330, 270})) << "a width of 0 keeps the present one";
  ZoomWindow(w, inZoomIn, false);
  EXPECT_EQ(InStandardState(w), 0);
  EXPECT_EQ(TopLeft(w), (Point{80, 70}));
  // The window was made directly and is on no list of this fixture, so the test disposes of it
  // itself.
  DisposeWindow(w);
}

TEST_F(OpenDialogsTest, APlacedDialogShowsWhereItWasLeft) {
  Place("Movable", Corner(90, 150));
  DialogPtr d = Open(kMovable);
  ASSERT_NE(d, nullptr);
  SelectWindow(d);
  SetPort(d);
  DrawDialog(d);
  const std::string path = dir_ + "/placed.png";
  ASSERT_EQ(SaveScreenPNG(path.c_str()), noErr);
  ScreenImage img;
  ASSERT_EQ(LoadPNG(path.c_str(), &img), noErr);
  // The frame one pixel left of the content, the centred place blank.
  EXPECT_EQ(img.At(149, 200) & 0xFFFFFF, 0x000000u);
  // At takes the horizontal coordinate first. The mask drops the top byte, leaving only the
  // colour.
  EXPECT_EQ(img.At(150, 200) & 0xFFFFFF, 0xFFFFFFu);
  // A centred dialog would have its left frame here, at (361, 374). The point lies below the
  // placed dialog, which ends at 290.
  EXPECT_EQ(img.At(kCentred.h - 1, kCentred.v + 100) & 0xFFFFFF, 0xFFFFFFu);
  // The OK button's frame at its place in the content.
  EXPECT_EQ(img.At(150 + 240, 90 + 160) & 0xFFFFFF, 0x000000u);
}

}  // namespace
