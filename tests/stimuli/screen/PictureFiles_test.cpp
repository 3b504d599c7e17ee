// Pictures by name: a named 'PICT' resource, else a picture file whose
// first 512 bytes are a header; files too short to hold a picture.
#include "stimuli/screen/picture/PictureFiles.h"

#include <filesystem>
#include <fstream>

#include "ScreenTestSupport.h"
#include "platform/files/FileSpec.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"

namespace {

// Reads pictures by name from a temporary directory mounted as the volume "Pics", so that names
// such as "Pics:a.pict" reach files the tests have just written. The tests cover a sound file,
// files too short or missing, and a named resource that wins over a file. A failed read gives a
// null handle and one message, while a successful one gives a handle that the test must kill.
class PictureFiles : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-pict-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and the
    // final name is taken from it afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_EQ(MountVolume("Pics", dir_, &vol_), noErr);
  }
  void TearDown() override {
    // The volume is unmounted while its directory still exists.
    UnmountVolume(vol_);
    std::filesystem::remove_all(dir_);
    ScreenTest::TearDown();
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  // A picture of version 1: size, frame (0, 0, 10, 20), end.
  static std::string Picture() { return std::string("\x00\x0B\x00\x00\x00\x00\x00\x0A\x00\x14\xFF", 11); }

  std::string dir_;
  SInt16 vol_ = 0;
};

TEST_F(PictureFiles, AFileGivesThePictureAfterItsHeader) {
  Write("a.pict", std::string(512, 'h') + Picture());
  PicHandle pict = nullptr;
  ReadPICTFileOrRSRC("Pics:a.pict", &pict);
  ASSERT_NE(pict, nullptr);
  // The file has 523 bytes, and only the 11 after the header end up in the handle.
  EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(pict)), 11);
  Rect frame{};
  ASSERT_TRUE(QDGetPictureBounds(pict, &frame));
  EXPECT_EQ(frame, (Rect{0, 0, 10, 20}));
  EXPECT_EQ(messages.count(), 0u);
  KillPicture(pict);
}

TEST_F(PictureFiles, FilesThatCannotHoldAPictureAreReported) {
  // The last case, 522 bytes, leaves 10 after the header: room for the size and frame but for no
  // opcode, one byte less than the file accepted above.
  const std::pair<const char*, size_t> cases[] = {{"none.pict", 0}, {"short.pict", 100}, {"header.pict", 522}};
  for (auto [name, size] : cases) {
    messages.clear();
    Write(name, std::string(size, 'x'));
    // Starts as a non-null value, so the null seen afterwards must have been stored by the call.
    PicHandle pict = reinterpret_cast<PicHandle>(1);
    ReadPICTFileOrRSRC((std::string("Pics:") + name).c_str(), &pict);
    EXPECT_EQ(pict, nullptr) << name;
    ASSERT_EQ(messages.count(), 1u) << name;
    EXPECT_EQ(messages.last().text, std::string("Unable to read the picture file \"Pics:") + name + "\".");
  }
  messages.clear();
  PicHandle pict = nullptr;
  ReadPICTFileOrRSRC("Pics:missing.pict", &pict);
  EXPECT_EQ(pict, nullptr);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Unable to find the picture \"Pics:missing.pict\".");

  // Cancel only: with a cancel procedure on the stack the reading ends there.
  EXPECT_FALSE(Completes([] {
    PushCancelProc([](LogicalAddress) {}, nullptr);
    PicHandle p = nullptr;
    ReadPICTFileOrRSRC("Pics:missing.pict", &p);
    PopCancelProc();
  }));
}

TEST_F(PictureFiles, ANamedResourceComesFirstAndIsTheCallers) {
  const std::string path = dir_ + "/res.rsrc";
  CreateResFilePath(path.c_str());
  SInt16 file = OpenResFilePath(path.c_str(), fsRdWrPerm);
  ASSERT_GT(file, 0);
  Handle data = NewHandle(11);
  std::memcpy(*data, Picture().data(), 11);
  // A Pascal string with its length first. The literal is split because C is a hex digit and would
  // otherwise be taken into the escape.
  const unsigned char name[] = "\x07" "Clouds!";
  AddResource(data, 'PICT', 130, name);
  ASSERT_EQ(ResError(), noErr);
  // Closing and reopening makes the picture come from the file on disk rather than from the handle
  // made above.
  CloseResFile(file);
  file = OpenResFilePath(path.c_str(), fsRdPerm);
  ASSERT_GT(file, 0);
  Write("Clouds!", std::string(600, 'f'));  // a file of that name is not asked
  PicHandle pict = nullptr;
  ReadPICTFileOrRSRC("Clouds!", &pict);
  ASSERT_NE(pict, nullptr);
  // Eleven bytes identify the resource; the file's picture would have 600 - 512 = 88.
  EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(pict)), 11);
  CloseResFile(file);
  // Detached, so closing the file leaves it to the caller.
  Rect frame{};
  EXPECT_TRUE(QDGetPictureBounds(pict, &frame));
  EXPECT_EQ(frame, (Rect{0, 0, 10, 20}));
  KillPicture(pict);
}

}  // namespace
