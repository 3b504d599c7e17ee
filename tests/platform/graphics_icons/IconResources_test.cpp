// Icons and cursors found by resource ID, and icon families plotted with
// the member that suits the rectangle and the depth.
#include "platform/graphics/icons/IconResources.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "HexFixture.h"
#include "platform/files/ForkIO.h"
#include "platform/graphics/pixels/Color.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/windows/SystemCursors.h"

namespace {

constexpr int16_t kFamily = 300;
const RGBColor kResourceGrey{0x8080, 0x8080, 0x8080};
const RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
const RGBColor kBlack{0, 0, 0};

// A colour as a 32-bit pixel keeps it: eight bits a component.
RGBColor Q(RGBColor c) {
  auto q = [](uint16_t x) { return uint16_t((x >> 8) * 0x101); };
  return RGBColor{q(c.red), q(c.green), q(c.blue)};
}

// The colour of a standard table's entry, as pixels read back.
RGBColor Standard(int16_t depth, int index) {
  CTabHandle t = GetCTable(depth);
  RGBColor c = (**t).ctTable[index].rgb;
  DisposeCTable(t);
  return Q(c);
}

// A fresh resource file, current for the test, and an off-screen world to
// plot into, filled with grey so untouched pixels show.
class IconResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf(&qd.thePort);
    GetGWorld(&savedPort_, &savedDevice_);
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-icons-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    const std::string path = dir_ + "/icons.rsrc";
    CreateResFilePath(path.c_str());
    file_ = OpenResFilePath(path.c_str(), fsRdWrPerm);
    ASSERT_GT(file_, 0);
  }
  void TearDown() override {
    SetGWorld(savedPort_, savedDevice_);
    if (world_) DisposeGWorld(world_);
    if (file_ > 0) CloseResFile(file_);
    std::filesystem::remove_all(dir_);
  }

  static void Add(ResType type, int16_t id, const std::vector<uint8_t>& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    AddResource(h, type, id, nullptr);
    ASSERT_EQ(ResError(), noErr);
  }
  static void Remove(ResType type, int16_t id) {
    Handle h = Get1Resource(type, id);
    ASSERT_NE(h, nullptr);
    RemoveResource(h);
    DisposeHandle(h);
  }

  // A family member list of `side`: image all black, mask the left half.
  static std::vector<uint8_t> OneBit(int side) {
    const int rowBytes = side / 8;
    std::vector<uint8_t> b(size_t(rowBytes * side * 2), 0);
    for (int i = 0; i < rowBytes * side; ++i) b[size_t(i)] = 0xFF;
    for (int row = 0; row < side; ++row)
      for (int k = 0; k < rowBytes / 2; ++k) b[size_t(rowBytes * side + row * rowBytes + k)] = 0xFF;
    return b;
  }
  // Colour pixels of one index throughout.
  static std::vector<uint8_t> Colour(int side, int depth, int index) {
    const uint8_t byte = depth == 8 ? uint8_t(index) : uint8_t(index << 4 | index);
    return std::vector<uint8_t>(size_t(side * side * depth / 8), byte);
  }
  void AddFamily() {
    Add('ICN#', kFamily, OneBit(32));
    Add('icl4', kFamily, Colour(32, 4, 3));
    Add('icl8', kFamily, Colour(32, 8, 35));
    Add('ics#', kFamily, OneBit(16));
    Add('ics8', kFamily, Colour(16, 8, 216));
  }

  void Open(int16_t depth, int16_t side) {
    if (world_) {
      SetGWorld(savedPort_, savedDevice_);
      DisposeGWorld(world_);
      world_ = nullptr;
    }
    const Rect bounds{0, 0, side, side};
    ASSERT_EQ(NewGWorld(&world_, depth, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld(world_, nullptr);
    RGBBackColor(&kWhite);
    EraseRect(&bounds);
    if (depth > 1) {
      RGBForeColor(&kResourceGrey);
      PaintRect(&bounds);
    }
    RGBForeColor(&kBlack);
  }
  RGBColor At(int16_t h, int16_t v) const { return Q(GetPixelRGB(GetGWorldPixMap(world_), h, v)); }

  std::string dir_;
  int16_t file_ = 0;
  GWorldPtr world_ = nullptr;
  CGrafPtr savedPort_ = nullptr;
  GDHandle savedDevice_ = nullptr;
};

TEST_F(IconResourcesTest, LookupsFindTheirResourcesAndReportMissingOrDamagedOnes) {
  std::vector<uint8_t> icon(128, 0);
  icon[0] = 0x80;
  Add('ICON', 128, icon);
  Add('cicn', 128, ReadHexFixture("cicn_8x4_depth2.hex"));
  std::vector<uint8_t> damaged = ReadHexFixture("cicn_8x4_depth2.hex");
  damaged.resize(damaged.size() - 1);
  Add('cicn', 129, damaged);
  Add('crsr', 128, ReadHexFixture("crsr_4x2_depth2.hex"));
  Add('crsr', 129, std::vector<uint8_t>(40, 0));

  Handle h = GetIcon(128);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h, GetResource('ICON', 128));  // the resource's own handle
  EXPECT_EQ(uint8_t((*h)[0]), 0x80);

  CIconHandle ci = GetCIcon(128);
  ASSERT_NE(ci, nullptr);
  EXPECT_EQ((**ci).iconPMap.bounds, (Rect{0, 0, 4, 8}));
  EXPECT_EQ((**ci).iconPMap.pixelSize, 2);
  DisposeCIcon(ci);

  CCrsrHandle cc = GetCCursor(128);
  ASSERT_NE(cc, nullptr);
  EXPECT_EQ((**cc).crsrType, kColorCursorType);
  EXPECT_EQ((**cc).crsrHotSpot, (Point{3, 2}));
  DisposeCCursor(cc);

  struct Missing {
    const char* what;
    bool (*lookup)();
    OSErr err;
  } cases[] = {
      {"no ICON", [] { return GetIcon(1) != nullptr; }, resNotFound},
      {"no cicn", [] { return GetCIcon(1) != nullptr; }, resNotFound},
      {"damaged cicn", [] { return GetCIcon(129) != nullptr; }, paramErr},
      {"no crsr", [] { return GetCCursor(1) != nullptr; }, resNotFound},
      {"damaged crsr", [] { return GetCCursor(129) != nullptr; }, paramErr},
  };
  for (const Missing& c : cases) {
    SCOPED_TRACE(c.what);
    LMSetMemErr(noErr);
    EXPECT_FALSE(c.lookup());
    EXPECT_EQ(MemError(), c.err);
  }
}

TEST_F(IconResourcesTest, FamilyMemberFollowsDepthAndRectangle) {
  AddFamily();
  struct Case {
    const char* what;
    int16_t depth;
    int16_t side;  // of the world and the rectangle
    RGBColor inside;
  } cases[] = {
      {"1 bit: the one-bit image", 1, 32, kBlack},
      {"2 bits: still one-bit", 2, 32, kBlack},
      {"4 bits: the 4-bit member", 4, 32, Standard(4, 3)},
      {"8 bits: the 8-bit member", 8, 32, Standard(8, 35)},
      {"32 bits: the 8-bit member", 32, 32, Standard(8, 35)},
      {"small rectangle: the small member", 32, 16, Standard(8, 216)},
      {"small, 4 bits, no ics4: the one-bit image", 4, 16, kBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.depth, c.side);
    const RGBColor untouched = At(0, 0);  // the grey as this depth shows it
    const Rect r{0, 0, c.side, c.side};
    ASSERT_EQ(PlotIconID(&r, kAlignNone, kTransformNone, kFamily), noErr);
    for (int16_t v : {int16_t(0), int16_t(c.side - 1)}) {
      EXPECT_EQ(At(0, v), c.inside);
      EXPECT_EQ(At(int16_t(c.side / 2 - 1), v), c.inside);
      EXPECT_EQ(At(int16_t(c.side / 2), v), untouched);  // outside the mask
      EXPECT_EQ(At(int16_t(c.side - 1), v), untouched);
    }
  }
}

TEST_F(IconResourcesTest, FallbacksTransformsAndAMissingFamily) {
  AddFamily();
  // An 8-bit member missing gives way to the 4-bit one.
  Remove('icl8', kFamily);
  Open(32, 32);
  const Rect large{0, 0, 32, 32};
  ASSERT_EQ(PlotIconID(&large, kAlignNone, kTransformNone, kFamily), noErr);
  EXPECT_EQ(At(3, 3), Standard(4, 3));

  // A small rectangle of a family without small members scales the large.
  Remove('ics#', kFamily);
  Remove('ics8', kFamily);
  Open(32, 16);
  const Rect small{0, 0, 16, 16};
  ASSERT_EQ(PlotIconID(&small, kAlignNone, kTransformNone, kFamily), noErr);
  EXPECT_EQ(At(7, 7), Standard(4, 3));
  EXPECT_EQ(At(8, 7), kResourceGrey);

  // Selected: the colours at half intensity. Disabled: the background over
  // every other pixel of the shape.
  Open(32, 32);
  ASSERT_EQ(PlotIconID(&large, kAlignNone, kTransformSelected, kFamily), noErr);
  CTabHandle table = GetCTable(4);
  const RGBColor exact = (**table).ctTable[3].rgb;
  DisposeCTable(table);
  EXPECT_EQ(At(5, 5), Q(RGBColor{uint16_t(exact.red / 2), uint16_t(exact.green / 2), uint16_t(exact.blue / 2)}));
  const RGBColor full = Standard(4, 3);
  Open(32, 32);
  ASSERT_EQ(PlotIconID(&large, kAlignNone, kTransformDisabled, kFamily), noErr);
  EXPECT_EQ(At(0, 0), kWhite);
  EXPECT_EQ(At(1, 0), full);
  EXPECT_EQ(At(0, 1), full);
  EXPECT_EQ(At(1, 1), kWhite);
  EXPECT_EQ(At(20, 1), kResourceGrey);

  // No one-bit member: nothing is drawn.
  Open(32, 32);
  EXPECT_EQ(PlotIconID(&large, kAlignNone, kTransformNone, 999), resNotFound);
  EXPECT_EQ(At(3, 3), kResourceGrey);
}

TEST_F(IconResourcesTest, ColourIconHandleTakesTransforms) {
  Add('cicn', 128, ReadHexFixture("cicn_8x4_depth2.hex"));
  CIconHandle ci = GetCIcon(128);
  ASSERT_NE(ci, nullptr);
  Open(32, 8);
  const Rect r{0, 0, 4, 8};
  ASSERT_EQ(PlotCIconHandle(&r, kAlignNone, kTransformNone, ci), noErr);
  const RGBColor plain = At(1, 0);  // a red pixel of the fixture
  EXPECT_EQ(plain, (RGBColor{0xFFFF, 0, 0}));
  ASSERT_EQ(PlotCIconHandle(&r, kAlignNone, kTransformSelected, ci), noErr);
  EXPECT_EQ(At(1, 0), Q(RGBColor{0x7FFF, 0, 0}));
  // The record keeps its own colours afterwards.
  ASSERT_EQ(PlotCIconHandle(&r, kAlignNone, kTransformNone, ci), noErr);
  EXPECT_EQ(At(1, 0), plain);
  DisposeCIcon(ci);
}

TEST_F(IconResourcesTest, TheProgramsOwnCursorsComeFromCursResources) {
  std::vector<uint8_t> curs(68, 0);
  curs[0] = 0xC0;          // image: two pixels
  curs[32] = 0xE0;         // mask: three
  curs[65] = 1;            // hot spot v 1
  curs[67] = 2;            // hot spot h 2
  Add('CURS', 128, curs);
  std::vector<uint8_t> watch = curs;
  watch[1] = 0x01;
  Add('CURS', watchCursor, watch);  // a replacement of a system cursor
  Add('CURS', 129, std::vector<uint8_t>(40, 0xFF));  // too short

  // The record read through GetCursor is the one SetCursorByID shows: the
  // hot spot in host order.
  CursHandle own = GetCursor(128);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ((**own).hotSpot, (Point{1, 2}));
  SetCursor(*own);
  EXPECT_EQ(GetCursorState().cursor.hotSpot, (Point{1, 2}));
  InitCursor();
  ASSERT_TRUE(SetCursorByID(128));
  CursorState state = GetCursorState();
  EXPECT_TRUE(CursorBit(state.cursor.data, 0, 0));
  EXPECT_TRUE(CursorBit(state.cursor.data, 1, 0));
  EXPECT_FALSE(CursorBit(state.cursor.data, 2, 0));
  EXPECT_TRUE(CursorBit(state.cursor.mask, 2, 0));
  EXPECT_EQ(state.cursor.hotSpot, (Point{1, 2}));

  ASSERT_TRUE(SetCursorByID(watchCursor));
  EXPECT_TRUE(CursorBit(GetCursorState().cursor.data, 15, 0));  // the replacement

  // A damaged one gives way to nothing: the cursor stays as it was.
  EXPECT_EQ(GetCursor(129), nullptr);
  EXPECT_FALSE(SetCursorByID(129));
  EXPECT_TRUE(CursorBit(GetCursorState().cursor.data, 15, 0));
  InitCursor();
}

TEST_F(IconResourcesTest, ColourIconWithAnEmptyTableDrawsBlackEveryWay) {
  // The fixture's colour table cut to none: a count of -1, no entries.
  std::vector<uint8_t> bytes = ReadHexFixture("cicn_8x4_depth2.hex");
  bytes[104] = 0xFF;
  bytes[105] = 0xFF;
  bytes.erase(bytes.begin() + 106, bytes.begin() + 138);
  Add('cicn', 130, bytes);
  CIconHandle ci = GetCIcon(130);
  ASSERT_NE(ci, nullptr);
  for (IconTransformType transform : {kTransformNone, kTransformSelected, kTransformDisabled}) {
    SCOPED_TRACE(transform);
    Open(32, 8);
    const Rect r{0, 0, 4, 8};
    ASSERT_EQ(PlotCIconHandle(&r, kAlignNone, transform, ci), noErr);
    EXPECT_EQ(At(1, 0), kBlack);  // a pixel the disabled form leaves
    EXPECT_EQ(At(7, 1), kResourceGrey);  // outside the mask
  }
  DisposeCIcon(ci);
}

}  // namespace
