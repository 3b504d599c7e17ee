// Catalog information, deleting, renaming and the items of a folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <string>

#include "TempVolume.h"

namespace {

// Sets the time zone for one test and puts the old one back.
struct ScopedTimeZone {
  std::string old;
  // Tells an unset TZ from one set to an empty string; the two must be put back differently.
  bool had;
  explicit ScopedTimeZone(const char* tz) {
    const char* o = getenv("TZ");
    had = o != nullptr;
    // The text is copied before setenv runs, because the pointer from getenv may no longer hold
    // the old value afterwards.
    if (had) old = o;
    setenv("TZ", tz, 1);
    // The C library keeps the zone it last read; tzset makes it take up the new TZ at once, here
    // and again on the way out.
    tzset();
  }
  ~ScopedTimeZone() {
    if (had) {
      setenv("TZ", old.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
};

void SetModTime(const std::string& path, time_t t) {
  // The first entry is the access time and the second the modification time, both on a whole
  // second.
  struct timespec times[2] = {{t, 0}, {t, 0}};
  // ASSERT leaves only this helper when it fails; the calling test carries on.
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(TempVolume, CatalogInformationOfFilesAndFolders) {
  Dir("Exp/Sub");
  Write("Exp/data.txt", "twelve bytes");
  Write("Exp/._data.txt", "");  // a sidecar is not an item
  FSSpec file = Spec("Disk:Exp:data.txt");
  CatInfo info;
  ASSERT_EQ(FSpGetCatInfo(&file, &info), noErr);
  EXPECT_FALSE(info.isFolder);
  EXPECT_EQ(info.dataLength, 12);
  EXPECT_EQ(info.parID, FolderOf("Exp"));
  // A file has no folder ID of its own, so 0 is given here, while a folder gives its ID and the
  // number of items in it.
  EXPECT_EQ(info.dirID, 0);
  EXPECT_EQ(PStringToString(info.name), "data.txt");
  EXPECT_EQ(info.finderInfo.fdType, OSType('TEXT'));

  FSSpec folder = Spec("Disk:Exp");
  ASSERT_EQ(FSpGetCatInfo(&folder, &info), noErr);
  EXPECT_TRUE(info.isFolder);
  EXPECT_EQ(info.dirID, FolderOf("Exp"));
  EXPECT_EQ(info.parID, fsRtDirID);
  // Sub and data.txt are counted; the sidecar is not.
  EXPECT_EQ(info.valence, 2);

  FSSpec volumeRoot = Spec("Disk:");
  ASSERT_EQ(FSpGetCatInfo(&volumeRoot, &info), noErr);
  EXPECT_EQ(info.dirID, fsRtDirID);
  // The volume's root is itself an item with a name, so it needs a parent. That is the reserved
  // fsRtParID, which lies above the root folder's own fsRtDirID.
  EXPECT_EQ(info.parID, fsRtParID);
  EXPECT_EQ(PStringToString(info.name), "Disk");

  FSSpec missing = Spec("Disk:Exp:none", fnfErr);
  EXPECT_EQ(FSpGetCatInfo(&missing, &info), fnfErr);
}

TEST_F(TempVolume, DatesAreSecondsSince1904LocalTime) {
  Write("f", "x");
  FSSpec spec = Spec("Disk:f");
  CatInfo info;
  // 2,082,844,800 is the number of seconds from the start of 1904 to the start of 1970. The zone's
  // offset is then added: an hour for CET-1, where the minus sign means east, and minus four hours
  // for the last case, whose date falls in summer time. That sum, 3,802,830,400, is past the
  // signed 32-bit range, so the dates have to be unsigned.
  struct Case {
    const char* tz;
    time_t unix;
    UInt32 mac;
  } cases[] = {
      {"UTC0", 86400, 2082844800u + 86400},
      {"CET-1", 86400, 2082844800u + 86400 + 3600},       // one hour east
      {"EST5EDT,M3.2.0,M11.1.0", 1720000000, 2082844800u + 1720000000 - 4 * 3600},  // summer time
  };
  for (const Case& c : cases) {
    // The zone must be in force before the date is read and when it is written. It is put back at
    // the end of each turn.
    ScopedTimeZone tz(c.tz);
    SetModTime(At("f"), c.unix);
    ASSERT_EQ(FSpGetCatInfo(&spec, &info), noErr);
    EXPECT_EQ(info.modDate, c.mac) << c.tz;
    // Writing takes the same conversion backwards: 60 seconds more on the 1904 scale must be 60
    // seconds more on disk, in each zone.
    ASSERT_EQ(FSpSetModDate(&spec, c.mac + 60), noErr);
    struct stat st;
    ASSERT_EQ(stat(At("f").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, c.unix + 60) << c.tz;
  }
}

TEST_F(TempVolume, MissingItemsAnswerFileNotFound) {
  Dir("Exp");
  FSSpec missing = Spec("Disk:Exp:none", fnfErr);
  FInfo finfo;
  CatInfo cinfo;
  SInt16 ref;
  Str255 name;
  StringToPString("other", name);
  std::string path;
  EXPECT_EQ(FSpGetFInfo(&missing, &finfo), fnfErr);
  EXPECT_EQ(FSpSetFInfo(&missing, &finfo), fnfErr);
  EXPECT_EQ(FSpGetCatInfo(&missing, &cinfo), fnfErr);
  EXPECT_EQ(FSpOpenDF(&missing, fsRdPerm, &ref), fnfErr);
  EXPECT_EQ(FSpDelete(&missing), fnfErr);
  EXPECT_EQ(FSpRename(&missing, name), fnfErr);
  EXPECT_EQ(FSpGetPOSIXPath(&missing, &path), fnfErr);
  EXPECT_EQ(path, At("Exp/none")) << "the path is given for creating";
  EXPECT_FALSE(Exists("Exp/none")) << "nothing was created";

  // Here the parent folder is unknown, which answers dirNFErr. A missing item in a known folder
  // answers fnfErr, and only then can a file be created there.
  FSSpec lostFolder{vol, 987654, {0}};
  StringToPString("x", lostFolder.name);
  EXPECT_EQ(FSpGetFInfo(&lostFolder, &finfo), dirNFErr);
  EXPECT_EQ(FSpCreate(&lostFolder, 'vlmr', 'TEXT', 0), dirNFErr);
}

TEST_F(TempVolume, RenameAndDeleteRules) {
  Dir("Exp/Full");
  Write("Exp/Full/x", "");
  Write("Exp/a.txt", "a");
  Write("Exp/B.txt", "b");
  FSSpec a = Spec("Disk:Exp:a.txt");
  Str255 name;

  StringToPString("b.txt", name);
  // B.txt already holds the name when case is ignored. In the next rename the only match is the
  // item itself, which must not count as a clash.
  EXPECT_EQ(FSpRename(&a, name), dupFNErr) << "taken in another case";
  StringToPString("A.TXT", name);
  EXPECT_EQ(FSpRename(&a, name), noErr) << "only the case changes";
  EXPECT_TRUE(Exists("Exp/A.TXT"));
  StringToPString("..", name);
  // The earlier designation still carries the old name, so a new one is made for the renamed file.
  FSSpec upper = Spec("Disk:Exp:A.TXT");
  EXPECT_EQ(FSpRename(&upper, name), bdNamErr);
  StringToPString("x/y", name);
  EXPECT_EQ(FSpRename(&upper, name), noErr);
  // Colon and slash trade places between the two worlds: a slash is allowed in a name and is
  // stored on disk as a colon.
  EXPECT_TRUE(Exists("Exp/x:y"));

  FSSpec full = Spec("Disk:Exp:Full");
  // A folder with something in it is not emptied by the call; it is refused with the same code as
  // an open file.
  EXPECT_EQ(FSpDelete(&full), fBsyErr);
  EXPECT_TRUE(Exists("Exp/Full/x"));

  FSSpec b = Spec("Disk:Exp:B.txt");
  SInt16 ref;
  ASSERT_EQ(FSpOpenDF(&b, fsRdPerm, &ref), noErr);
  EXPECT_EQ(FSpDelete(&b), fBsyErr) << "an open file stays";
  FSClose(ref);
  // This succeeds only because the fork was closed first.
  EXPECT_EQ(FSpDelete(&b), noErr);
  EXPECT_FALSE(Exists("Exp/B.txt"));

  FSSpec volumeRoot = Spec("Disk:");
  EXPECT_EQ(FSpDelete(&volumeRoot), fBsyErr);
}

TEST_F(TempVolume, FolderItemsInNameOrder) {
  Dir("F/Sub");
  Write("F/b", "");
  Write("F/a", "");
  Write("F/._a", "");        // the sidecar of a
  Write("F/._orphan", "");   // no file of that name: an item like any other
  Write("F/with:colon", "");
  const SInt32 f = FolderOf("F");
  std::vector<std::string> names;
  FSSpec item;
  // Items are numbered from 1, and the first error marks the end of the folder.
  for (SInt16 i = 1; GetIndexedItem(vol, f, i, &item) == noErr; ++i) {
    EXPECT_EQ(item.parID, f);
    names.push_back(Name(item));
  }
  // Capitals sort before small letters, so Sub comes ahead of a. The sidecar ._a takes up no
  // number, while ._orphan does.
  EXPECT_EQ(names, (std::vector<std::string>{"._orphan", "Sub", "a", "b", "with/colon"}));
  EXPECT_EQ(GetIndexedItem(vol, f, 0, &item), fnfErr);
  EXPECT_EQ(GetIndexedItem(vol, 987654, 1, &item), dirNFErr);
}

}  // namespace
