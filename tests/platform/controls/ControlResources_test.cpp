// Controls from 'CNTL' resources: every field of the template, the value
// pinned to the range, and damaged or missing templates.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"

namespace {

// Writes 'CNTL' templates byte by byte into a resource file in a fresh temporary directory, then
// has GetNewControl read them back. Template lays out 22 fixed bytes, high byte first, followed by
// a length byte and the title. The tests compare the control made from a good template with its
// fields, and cut bytes off others to see them refused.
std::vector<uint8_t> Template(Rect r, int16_t value, bool visible, int16_t max, int16_t min,
                              int16_t procID, uint32_t refCon, const std::string& title) {
  std::vector<uint8_t> b;
  auto put16 = [&](int16_t v) {
    b.push_back(uint8_t(uint16_t(v) >> 8));
    b.push_back(uint8_t(v));
  };
  for (int16_t v : {r.top, r.left, r.bottom, r.right, value}) put16(v);
  b.push_back(visible ? 1 : 0);
  // The filler byte keeps the 16-bit fields that follow on even offsets; max starts at offset 12.
  b.push_back(0);
  for (int16_t v : {max, min, procID}) put16(v);
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t(refCon >> shift));
  b.push_back(uint8_t(title.size()));
  b.insert(b.end(), title.begin(), title.end());
  return b;
}

class ControlResourcesTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // mkdtemp replaces the X's in place, so the path must be in a writable string, and it is read
    // back from there.
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-cntl-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    const std::string path = dir_ + "/controls.rsrc";
    CreateResFilePath(path.c_str());
    file_ = OpenResFilePath(path.c_str(), fsRdWrPerm);
    ASSERT_GT(file_, 0);
  }
  void TearDown() override {
    ControlTest::TearDown();
    // SetUp can stop at a failed assertion before the file is open, hence the test. The file is
    // closed before its directory is deleted.
    if (file_ > 0) CloseResFile(file_);
    std::filesystem::remove_all(dir_);
  }
  static void Add(int16_t id, const std::vector<uint8_t>& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    // From here the resource file owns the handle, so it is not disposed of here.
    AddResource(h, 'CNTL', id, nullptr);
    ASSERT_EQ(ResError(), noErr);
  }

  std::string dir_;
  int16_t file_ = 0;
};

TEST_F(ControlResourcesTest, TemplateFieldsMakeTheControl) {
  // As in the stored layout, the maximum comes before the minimum: 50, then 10.
  Add(128, Template(Rect{10, 20, 26, 200}, 30, true, 50, 10, scrollBarProc, 0x12345678, "Speed"));
  Add(129, Template(Rect{40, 20, 58, 120}, 99, false, 1, 0, checkBoxProc, 7, "Log"));

  ControlHandle bar = GetNewControl(128, window_);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ((**bar).contrlRect, (Rect{10, 20, 26, 200}));
  EXPECT_EQ(GetControlValue(bar), 30);
  EXPECT_EQ(GetControlMinimum(bar), 10);
  EXPECT_EQ(GetControlMaximum(bar), 50);
  EXPECT_EQ(GetControlReference(bar), 0x12345678);
  EXPECT_NE((**bar).contrlVis, 0);
  EXPECT_EQ((**bar).contrlOwner, window_);
  // The point lies on the left edge, x 20, and halfway between top 10 and bottom 26.
  EXPECT_TRUE(Black(20, 18));  // its frame is on the screen

  ControlHandle box = GetNewControl(129, window_);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(GetControlValue(box), 1);  // pinned to the range
  EXPECT_EQ((**box).contrlVis, 0);
  Str255 title;
  GetControlTitle(box, title);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Log");
  EXPECT_FALSE(Black(22, 49));  // hidden: not drawn
}

TEST_F(ControlResourcesTest, DamagedOrMissingTemplatesMakeNoControl) {
  std::vector<uint8_t> longTitle = Template(Rect{0, 0, 20, 60}, 0, true, 1, 0, pushButProc, 0, "OK");
  // The length byte still says 2 while one title byte remains.
  longTitle.pop_back();  // the title runs past the end
  Add(130, longTitle);
  std::vector<uint8_t> shortFixed = Template(Rect{0, 0, 20, 60}, 0, true, 1, 0, pushButProc, 0, "");
  // Twenty bytes end inside the refCon, which fills offsets 18 to 21.
  shortFixed.resize(20);
  Add(131, shortFixed);
  // No template 999 was added; a missing one and a damaged one must report the same error.
  for (int16_t id : {int16_t(130), int16_t(131), int16_t(999)}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(GetNewControl(id, window_), nullptr);
    EXPECT_EQ(MemError(), resNotFound);
  }
  // A refused template must not leave a half-made control linked into the window's list.
  EXPECT_EQ(reinterpret_cast<WindowPeek>(window_)->controlList, nullptr);
}

}  // namespace
