// Safe saving: the old file survives every failed save, whole and under
// its own name; a successful save leaves only the new file.
#include "foundations/files/SafeSave.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <string>

#include "FileTree.h"
#include "foundations/messages/ErrorRecovery.h"

namespace {

// Adds to the file tree a pair of long names and the means to make writes fail. The chosen failure
// is not part of the fixture object, so TearDown clears it before removing the tree; otherwise it
// could hit a later test.
struct SafeSave : FileTree {
  static constexpr const char* kLong = "A name of thirty characters.tx";  // 30
  static constexpr const char* kLongBackup = "A name of thirty characters.ssbk";

  void TearDown() override {
    safe_save_test::FailNthWrite(0);
    FileTree::TearDown();
  }

  FileRec DataFile(const char* name) { return Rec(diskVol, Folder("Exp/Data"), name); }

  FInfo InfoOf(const FileRec& rec) {
    FSSpec spec;
    EXPECT_EQ(FileRecToFSSpec(&rec, &spec), noErr);
    FInfo info;
    EXPECT_EQ(FSpGetFInfo(&spec, &info), noErr);
    return info;
  }
};

// What WriteText is to write, handed through the void pointer of SafeSaveFile. The number of
// chunks must not be 0, as the size is divided by it.
struct Text {
  std::string bytes;
  int chunks = 1;
};

OSErr WriteText(FILE* f, void* data) {
  const Text* text = static_cast<Text*>(data);
  // Adding 1 keeps the step above zero and the number of writes within chunks. For 5000 bytes in 4
  // chunks the step is 1251, giving three writes of 1251 and a last one of 1247.
  const size_t step = text->bytes.size() / text->chunks + 1;
  for (size_t at = 0; at < text->bytes.size(); at += step) {
    const OSErr err = SafeSaveWrite(f, text->bytes.data() + at, std::min(step, text->bytes.size() - at));
    // The first error goes straight back to SafeSaveFile, which needs it to know that the old file
    // must be restored.
    if (err != noErr) return err;
  }
  return noErr;
}

TEST_F(SafeSave, BacksUpUnderTheFirst27Characters) {
  // The cut falls after "characters", so ".tx" is lost and ".ssbk" takes its place. A short name
  // is kept whole and only extended.
  EXPECT_EQ(SafeSaveBackupName(kLong), kLongBackup);
  EXPECT_EQ(SafeSaveBackupName("short"), "short.ssbk");

  Write(std::string("Exp/Data/") + kLong, "old");
  const FileRec file = DataFile(kLong);
  ASSERT_EQ(BeginSafeSaveFile(&file), noErr);
  // Begin moves the old file to the backup name, which leaves the original name free for the new
  // one.
  EXPECT_FALSE(Exists(std::string("Exp/Data/") + kLong));
  EXPECT_EQ(Read(std::string("Exp/Data/") + kLongBackup), "old");
  // A second argument of 0 gives up the save: the backup goes back to its own name. With 1 the new
  // file would be kept.
  EXPECT_EQ(EndSafeSaveFile(&file, 0, 'TEXT', 'vlmr'), noErr);
  EXPECT_EQ(Read(std::string("Exp/Data/") + kLong), "old");
  EXPECT_FALSE(Exists(std::string("Exp/Data/") + kLongBackup));
}

TEST_F(SafeSave, ASuccessfulSaveKeepsOnlyTheNewFileWithItsFinderInformation) {
  Write("Exp/Data/out.txt", "old");
  FileRec file = DataFile("out.txt");
  FSSpec spec;
  ASSERT_EQ(FileRecToFSSpec(&file, &spec), noErr);
  FInfo old;
  // The old type differs from the one passed to the save. The checks can then tell what comes from
  // the arguments, type and creator, from what is carried over from the old file, its flags and
  // location.
  old.fdType = 'BINA';
  old.fdFlags = kHasBeenInited | kIsStationery;
  old.fdLocation = {40, 70};
  ASSERT_EQ(FSpSetFInfo(&spec, &old), noErr);

  Text text{"new text\r", 3};
  EXPECT_EQ(SafeSaveFile(&file, 'TEXT', 'vlmr', WriteText, &text), noErr);
  EXPECT_EQ(Read("Exp/Data/out.txt"), "new text\r");
  EXPECT_FALSE(Exists("Exp/Data/out.txt.ssbk"));
  const FInfo now = InfoOf(file);
  EXPECT_EQ(now.fdType, OSType('TEXT'));
  EXPECT_EQ(now.fdCreator, OSType('vlmr'));
  EXPECT_EQ(now.fdFlags, old.fdFlags);
  EXPECT_EQ(now.fdLocation.v, 40);
  EXPECT_EQ(now.fdLocation.h, 70);

  // A first save: nothing to back up, nothing left behind.
  FileRec fresh = DataFile("fresh.txt");
  EXPECT_EQ(SafeSaveFile(&fresh, 'TEXT', 'vlmr', WriteText, &text), noErr);
  EXPECT_EQ(Read("Exp/Data/fresh.txt"), "new text\r");
  EXPECT_EQ(InfoOf(fresh).fdCreator, OSType('vlmr'));
}

// The text goes out in four writes of up to 1251 bytes, so when the third fails 2502 bytes of the
// new file have already been handed over. The failing close comes after all writes succeeded and
// must still count as a failed save.
TEST_F(SafeSave, AFailedWriteOrCloseLeavesTheOldFileWhole) {
  struct Case {
    const char* what;
    int failWrite;   // the n-th write fails
    bool failClose;  // the close reports an error
  } cases[] = {
      {"the first write", 1, false},
      {"a later write", 3, false},
      {"the close", 0, true},
  };
  for (const Case& c : cases) {
    // The old file is written anew for each case, so damage done in one cannot show up in the
    // next.
    Write("Exp/Data/out.txt", "the old contents\r");
    FileRec file = DataFile("out.txt");
    safe_save_test::FailNthWrite(c.failWrite);
    if (c.failClose) safe_save_test::FailNextClose();
    Text text{std::string(5000, 'n'), 4};
    EXPECT_NE(SafeSaveFile(&file, 'TEXT', 'vlmr', WriteText, &text), noErr) << c.what;
    EXPECT_EQ(Read("Exp/Data/out.txt"), "the old contents\r") << c.what;
    EXPECT_FALSE(Exists("Exp/Data/out.txt.ssbk")) << c.what;
    // Cleared before the next round, where the writes may have to succeed.
    safe_save_test::FailNthWrite(0);
  }

  // A failed first save leaves no partial file.
  FileRec fresh = DataFile("fresh.txt");
  safe_save_test::FailNthWrite(1);
  Text text{"abc", 1};
  EXPECT_EQ(SafeSaveFile(&fresh, 'TEXT', 'vlmr', WriteText, &text), dskFulErr);
  EXPECT_FALSE(Exists("Exp/Data/fresh.txt"));
}

TEST_F(SafeSave, ABackupNameInUseIsNeverOverwritten) {
  // A backup left by an earlier save that never ended holds data too.
  Write("Exp/Data/out.txt.ssbk", "an older backup");
  Write("Exp/Data/out.txt", "old");
  FileRec file = DataFile("out.txt");
  // With out.txt.ssbk taken, Begin has to put the old file under some other free name.
  ASSERT_EQ(BeginSafeSaveFile(&file), noErr);
  EXPECT_EQ(Read("Exp/Data/out.txt.ssbk"), "an older backup");
  // Leaves a partial new file under the original name, so that End has to replace it with the
  // backup and not merely rename into a free place.
  FILE* f = Fopen(&file, "w");
  ASSERT_NE(f, nullptr);
  std::fputs("partial", f);
  std::fclose(f);
  EXPECT_EQ(EndSafeSaveFile(&file, 0, 'TEXT', 'vlmr'), noErr);
  EXPECT_EQ(Read("Exp/Data/out.txt"), "old");
  EXPECT_EQ(Read("Exp/Data/out.txt.ssbk"), "an older backup");

  Text text{"new", 1};
  EXPECT_EQ(SafeSaveFile(&file, 'TEXT', 'vlmr', WriteText, &text), noErr);
  EXPECT_EQ(Read("Exp/Data/out.txt"), "new");
  EXPECT_EQ(Read("Exp/Data/out.txt.ssbk"), "an older backup");
  int others = 0;
  for (const auto& entry : std::filesystem::directory_iterator(disk + "/Exp/Data")) {
    // Looks for the tilde that marks a substitute backup name; one left in the folder would mean
    // that the save did not clean up.
    others += entry.path().filename().string().find("~") != std::string::npos;
  }
  EXPECT_EQ(others, 0) << "the free backup name is gone after the save";
}

TEST_F(SafeSave, KeepingANewFileThatIsNotThereRestoresTheOld) {
  Write("Exp/Data/out.txt", "old");
  FileRec file = DataFile("out.txt");
  ASSERT_EQ(BeginSafeSaveFile(&file), noErr);
  // The caller asks to keep the new file but never wrote one. Dropping the backup here would lose
  // the only copy, so the old file comes back and the error tells the caller.
  EXPECT_EQ(EndSafeSaveFile(&file, 1, 'TEXT', 'vlmr'), fnfErr);
  EXPECT_EQ(Read("Exp/Data/out.txt"), "old");
}

TEST_F(SafeSave, ACancelWhileWritingRestoresTheOldFile) {
  Write("Exp/Data/out.txt", "old");
  FileRec file = DataFile("out.txt");
  // The record travels through the Ptr argument because a lambda used as a plain function cannot
  // capture it.
  const SInt32 result = ShelterProc(
      [](Ptr data) -> SInt32 {
        auto cancelling = [](FILE* f, void*) -> OSErr {
          // Some bytes are written first, so the cancel finds a partial new file that has to go.
          SafeSaveWrite(f, "half", 4);
          DoCancelStack();
          return noErr;
        };
        SafeSaveFile(reinterpret_cast<FileRec*>(data), 'TEXT', 'vlmr', cancelling, nullptr);
        return 1;
      },
      reinterpret_cast<Ptr>(&file));
  // A body that ran to its end would answer 1, so 0 shows that the cancel left SafeSaveFile
  // without returning to its caller.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Read("Exp/Data/out.txt"), "old");
  EXPECT_FALSE(Exists("Exp/Data/out.txt.ssbk"));
}

// A real full disk: a small tmpfs mounted as a volume of its own.
TEST_F(SafeSave, AFullDiskLeavesTheOldFileWhole) {
  const std::string small = TempDir();
  // Mounting needs rights that the test may not have. The directory is removed before the skip,
  // which leaves the test at once.
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
    std::filesystem::remove_all(small);
    GTEST_SKIP() << "mounting a small file system is not allowed here";
  }
  SInt16 vol = 0;
  ASSERT_EQ(MountVolume("Small", small, &vol), noErr);
  // The old 20000 bytes fit on the 64k volume, but the 200000 new ones cannot, so the error comes
  // from the file system itself and not from an injected failure.
  std::ofstream(small + "/data.txt") << std::string(20000, 'o');
  FileRec file = Rec(vol, fsRtDirID, "data.txt");
  Text text{std::string(200000, 'n'), 50};
  EXPECT_EQ(SafeSaveFile(&file, 'TEXT', 'vlmr', WriteText, &text), dskFulErr);
  {
    // The stream lives in a block of its own so that the file is closed before the volume is
    // unmounted.
    std::ifstream in(small + "/data.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(20000, 'o'));
  }
  EXPECT_FALSE(std::filesystem::exists(small + "/data.txt.ssbk"));
  // The fixture unmounts only the two volumes it mounted, so this one is released here.
  UnmountVolume(vol);
  ::umount2(small.c_str(), MNT_DETACH);
  std::filesystem::remove_all(small);
}

}  // namespace
