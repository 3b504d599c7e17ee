// Opening designated files: which modes create a missing file, and how.
#include <gtest/gtest.h>

#include "FileTree.h"
#include "foundations/files/FileRec.h"

namespace {

using FopenModes = FileTree;

// The rule differs from the C library's fopen for "a", which would create the file there but must
// fail here, while "a+" does create it. A file that was created must also carry the type and
// creator checked at the end.
TEST_F(FopenModes, OnlyWritingModesCreateAMissingFile) {
  struct Case {
    const char* mode;
    bool opens;
  } cases[] = {{"r", false}, {"r+", false}, {"a", false}, {"w", true}, {"wb", true}, {"a+", true}};
  for (const Case& c : cases) {
    // Each mode gets a name of its own, such as "new-plus-a" for "a+" and "new-wb" for "wb", so a
    // file made for one mode is not already there for another. Reading mode[1] is fine for
    // one-letter modes, where it is the terminator.
    const std::string name = std::string("new-") + (c.mode[1] == '+' ? "plus-" : "") + c.mode[0] +
                             (c.mode[1] == 'b' ? "b" : "");
    const FileRec rec = Rec(diskVol, Folder("Exp/Data"), name.c_str());
    FILE* f = ::Fopen(&rec, c.mode);
    EXPECT_EQ(f != nullptr, c.opens) << c.mode;
    EXPECT_EQ(Exists("Exp/Data/" + name), c.opens) << c.mode << ": nothing is created on failure";
    if (!f) continue;
    std::fclose(f);
    FSSpec spec;
    ASSERT_EQ(FileRecToFSSpec(&rec, &spec), noErr);
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, OSType('TEXT')) << c.mode;
    EXPECT_EQ(info.fdCreator, OSType('vlmr')) << c.mode;
  }
}

TEST_F(FopenModes, OpensExistingFilesAndPlainPaths) {
  const FileRec data = Rec(diskVol, Folder("Exp/Data"), "d.txt");
  FILE* f = ::Fopen(&data, "r");
  ASSERT_NE(f, nullptr);
  // The carriage return does not end a line for fgets, so the one call reads the whole file, and
  // the return must come back untranslated.
  char line[16] = {0};
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  std::fclose(f);
  EXPECT_STREQ(line, "1 2 3\r");

  // Volume 0: the name is a path for the standard library as it stands.
  const std::string path = disk + "/Exp/Data/d.txt";
  const FileRec plain = Rec(0, 0, path.c_str());
  f = ::Fopen(&plain, "r");
  ASSERT_NE(f, nullptr);
  std::fclose(f);

  // Even "w", which creates missing files, must not open anything for a record marked as no file
  // or for an unknown folder.
  const FileRec noFile = Rec(kNoFileVRefNum, 0, "d.txt");
  EXPECT_EQ(::Fopen(&noFile, "w"), nullptr);
  const FileRec badFolder = Rec(diskVol, 12345, "d.txt");
  EXPECT_EQ(::Fopen(&badFolder, "w"), nullptr);
}

TEST_F(FopenModes, SetsCreatorAndTypeOnlyWhereAsked) {
  const FileRec data = Rec(diskVol, Folder("Exp/Data"), "d.txt");
  FSSpec spec;
  ASSERT_EQ(FileRecToFSSpec(&data, &spec), noErr);
  // The first call sets both values. The second passes 0 as the creator, which leaves 'vlmr' in
  // place and changes only the type to 'DATA'.
  SetFileCreatorAndType(&data, 'vlmr', 'TEXT');
  SetFileCreatorAndType(&data, 0, 'DATA');
  FInfo info;
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
  EXPECT_EQ(info.fdType, OSType('DATA'));
  EXPECT_EQ(info.fdCreator, OSType('vlmr'));
  const FileRec missing = Rec(diskVol, Folder("Exp/Data"), "none");
  SetFileCreatorAndType(&missing, 'vlmr', 'TEXT');  // errors are ignored
  EXPECT_FALSE(Exists("Exp/Data/none"));
}

}  // namespace
