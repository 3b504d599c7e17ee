// The free space of a folder's volume: what the host's file system says,
// errors for folders that do not exist, and the seam tests play a full
// disk with.
#include "platform/files/VolumeSpace.h"

#include <sys/statvfs.h>

#include "TempVolume.h"

namespace {

struct VolumeSpaceTest : TempVolume {
  void TearDown() override {
    volume_space_test::SetFreeBytes(std::nullopt);
    TempVolume::TearDown();
  }
};

TEST_F(VolumeSpaceTest, TheHostsFreeBytesForOrdinaryUsersAreAnswered) {
  Dir("Data");
  SInt16 v = 0;
  SInt32 dir = 0;
  ASSERT_EQ(GetPOSIXFolderID(At("Data"), &v, &dir), noErr);
  uint64_t bytes = 0;
  ASSERT_EQ(GetVolumeFreeBytes(v, dir, &bytes), noErr);
  struct statvfs info;
  ASSERT_EQ(::statvfs(At("Data").c_str(), &info), 0);
  const uint64_t host = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
  // Other processes write to the same disk meanwhile.
  EXPECT_NEAR(static_cast<double>(bytes), static_cast<double>(host), 64.0 * 1024 * 1024);
}

TEST_F(VolumeSpaceTest, AFolderThatDoesNotExistIsAnError) {
  uint64_t bytes = 7;
  EXPECT_NE(GetVolumeFreeBytes(vol, 987654, &bytes), noErr);
  EXPECT_NE(GetVolumeFreeBytes(-12345, 2, &bytes), noErr);
  EXPECT_EQ(bytes, 7u);
}

TEST_F(VolumeSpaceTest, TheSeamAnswersInsteadOfTheHost) {
  uint64_t bytes = 0;
  volume_space_test::SetFreeBytes(100);
  ASSERT_EQ(GetVolumeFreeBytes(vol, 2, &bytes), noErr);
  EXPECT_EQ(bytes, 100u);
  volume_space_test::SetFreeBytes(std::nullopt, ioErr);
  EXPECT_EQ(GetVolumeFreeBytes(vol, 2, &bytes), ioErr);
}

}  // namespace
