// Colon paths, designations and folder IDs.
#include <gtest/gtest.h>

#include "TempVolume.h"

namespace {

struct ColonPaths : TempVolume {
  // The folder that relative paths in these tests start from. It can be looked up only once the
  // folder has been made.
  SInt32 scripts = 0;
  void SetUp() override {
    // The base class sets up the volume that Dir, Write and FolderOf work on, so it has to go
    // first.
    TempVolume::SetUp();
    Dir("Exp/Scripts/Pics");
    Dir("Exp/Data");
    Write("Exp/Scripts/Pics/a.pict", "");
    Write("Exp/Data/d.txt", "");
    scripts = FolderOf("Exp/Scripts");
  }
};

TEST_F(ColonPaths, ConvertBothWays) {
  // One leading colon starts at the given folder, and each further one climbs a level: from
  // Exp/Scripts, "::Data:d.txt" goes up to Exp and down into Data, and ":::top.txt" reaches the
  // volume's root. A doubled colon inside a path climbs too. Bytes above 0x7F are Mac Roman in
  // colon paths and UTF-8 on disk, so 0x8E becomes C3 A9.
  struct Case {
    const char* colon;   // as written
    bool fromScripts;    // relative to the script folder, else to the root
    const char* posix;   // inside the volume
    const char* back;    // the absolute colon path of that place
  } cases[] = {
      {"Disk:Exp:Scripts:Pics:a.pict", false, "Exp/Scripts/Pics/a.pict", "Disk:Exp:Scripts:Pics:a.pict"},
      {":Pics:a.pict", true, "Exp/Scripts/Pics/a.pict", "Disk:Exp:Scripts:Pics:a.pict"},
      {"a.pict", true, "Exp/Scripts/a.pict", "Disk:Exp:Scripts:a.pict"},
      {"::Data:d.txt", true, "Exp/Data/d.txt", "Disk:Exp:Data:d.txt"},
      {":::top.txt", true, "top.txt", "Disk:top.txt"},
      {"::", true, "Exp", "Disk:Exp"},
      {"Disk:Exp", false, "Exp", "Disk:Exp"},            // a folder at the volume's root
      {"Disk:Exp:Scripts:", false, "Exp/Scripts", "Disk:Exp:Scripts"},
      {"Disk:", false, "", "Disk:"},
      {"disk:exp:data:D.TXT", false, "Exp/Data/d.txt", "Disk:Exp:Data:d.txt"},
      {"Disk:Exp:Scripts::Data:d.txt", false, "Exp/Data/d.txt", "Disk:Exp:Data:d.txt"},
      {"Disk:Exp:1/2 done.txt", false, "Exp/1:2 done.txt", "Disk:Exp:1/2 done.txt"},  // slash in a name
      {"Disk:Caf\x8E:\x80.txt", false, "Caf\xC3\xA9/\xC3\x84.txt", "Disk:Caf\x8E:\x80.txt"},
  };
  for (const Case& c : cases) {
    std::string posix;
    // Several of these places do not exist, such as top.txt, and the conversion still answers
    // noErr. It works out where a path leads and does not require anything to be there.
    ASSERT_EQ(ColonPathToPOSIXPath(c.colon, vol, c.fromScripts ? scripts : fsRtDirID, &posix), noErr) << c.colon;
    EXPECT_EQ(posix, At(c.posix)) << c.colon;
    std::string back;
    ASSERT_EQ(POSIXPathToColonPath(posix, &back), noErr);
    // The way back gives a standard form: absolute, in the spelling found on disk, and without a
    // final colon except for the volume itself.
    EXPECT_EQ(back, c.back) << c.colon;
  }
}

TEST_F(ColonPaths, RefusesPathsThatLeaveTheirPlace) {
  // "::::x" climbs three levels, from Scripts to Exp to the root and then beyond it, which is
  // refused. "." and ".." must be rejected as names because the POSIX side would follow them as
  // directions.
  struct Case {
    const char* colon;
    OSErr err;
  } cases[] = {
      {"::::x", dirNFErr},             // above the volume's root
      {"Nowhere:a", nsvErr},
      {"Disk:..:etc:passwd", bdNamErr},  // ".." is a name, never the parent
      {":..:x", bdNamErr},
      {"Disk:Exp:.", bdNamErr},
  };
  for (const Case& c : cases) {
    std::string posix;
    EXPECT_EQ(ColonPathToPOSIXPath(c.colon, vol, scripts, &posix), c.err) << c.colon;
    FSSpec spec;
    // Both ways into path parsing have to refuse with the same error, or a path stopped by one
    // could get through the other.
    EXPECT_EQ(MakeFSSpecFromPath(vol, scripts, c.colon, &spec), c.err) << c.colon;
  }
  // A slash in a name stays inside the folder on disk.
  FSSpec spec = Spec("Disk:Exp:..%2F/x", fnfErr);
  std::string posix;
  // The file does not exist, but the path is filled in all the same, so it can be looked at
  // without a successful answer.
  FSpGetPOSIXPath(&spec, &posix);
  // Only the slash is changed, to a colon. "%2F" is ordinary text in a name and is not decoded.
  EXPECT_EQ(posix, At("Exp/..%2F:x"));
}

TEST_F(ColonPaths, DesignationsAnswerWhatExists) {
  FSSpec spec = Spec("Disk:Exp:Data:d.txt");
  EXPECT_EQ(spec.vRefNum, vol);
  EXPECT_EQ(spec.parID, FolderOf("Exp/Data"));
  EXPECT_EQ(Name(spec), "d.txt");

  spec = Spec(":Pics:new.pict", fnfErr, scripts);  // filled, ready to create
  EXPECT_EQ(spec.parID, FolderOf("Exp/Scripts/Pics"));
  EXPECT_EQ(Name(spec), "new.pict");
  // An answer of fnfErr still leaves a usable designation, because the parent folder was found and
  // only the last name is missing.
  EXPECT_EQ(FSpCreate(&spec, 'vlmr', 'PICT', 0), noErr);
  EXPECT_TRUE(Exists("Exp/Scripts/Pics/new.pict"));

  // A missing folder on the way answers dirNFErr: there is no parent ID to put in the designation,
  // so nothing could be created from it.
  Spec("Disk:Exp:Nope:d.txt", dirNFErr);
  Spec("Disk:Exp:Data:d.txt:x", dirNFErr);  // a file is no folder

  // Designations of folders and of the volume's root.
  spec = Spec("Disk:Exp:Scripts:");
  // A folder is designated like a file, by its parent and its own name, and not by its own ID.
  EXPECT_EQ(spec.parID, FolderOf("Exp"));
  EXPECT_EQ(Name(spec), "Scripts");
  spec = Spec("Disk:");
  EXPECT_EQ(spec.parID, fsRtParID);
  EXPECT_EQ(Name(spec), "Disk");
  ASSERT_EQ(FSMakeFSSpec(vol, scripts, nullptr, &spec), noErr);  // the folder itself
  EXPECT_EQ(Name(spec), "Scripts");

  std::string colon;
  ASSERT_EQ(FSSpecToColonPath(&spec, &colon), noErr);
  EXPECT_EQ(colon, "Disk:Exp:Scripts");

  // No file at all.
  unsigned char name[] = "\x03" "any";
  // The 3 is the length byte of a Pascal string. The literal is written in two pieces because 'a'
  // is a hex digit and would otherwise be taken into the escape.
  EXPECT_EQ(FSMakeFSSpec(kNoFileVRefNum, 0, name, &spec), fnfErr);
  FInfo info;
  EXPECT_EQ(FSpGetFInfo(&spec, &info), fnfErr);
}

TEST_F(ColonPaths, LookupsRetryIgnoringCase) {
  Write("Exp/Data/Stimulus.PICT", "x");
  Write("Exp/Data/Caf\xC3\xA9.txt", "x");         // precomposed on disk
  Write("Exp/Data/Re\xCC\x81sume\xCC\x81.txt", "x");  // decomposed on disk
  Write("Exp/Data/both.txt", "lower");
  Write("Exp/Data/BOTH.txt", "upper");
  // 0x83 and 0x8E are the capital and small accented e in Mac Roman, so case is ignored beyond
  // plain ASCII. The r\x8Esum\x8E case finds a name stored on disk as 'e' plus a combining accent,
  // so the two ways of writing an accent must compare equal.
  struct Case {
    const char* asked;
    const char* found;
  } cases[] = {
      {"Disk:exp:DATA:stimulus.pict", "Stimulus.PICT"},
      {"Disk:Exp:Data:CAF\x83.TXT", "Caf\x8E.txt"},
      {"Disk:Exp:Data:r\x8Esum\x8E.txt", "R\x8Esum\x8E.txt"},
      {"Disk:Exp:Data:BOTH.txt", "BOTH.txt"},  // the exact spelling wins
      {"Disk:Exp:Data:Both.txt", "BOTH.txt"},  // else always the same one
  };
  for (const Case& c : cases) EXPECT_EQ(Name(Spec(c.asked)), c.found) << c.asked;

  FSSpec spec = Spec("Disk:Exp:Data:stimulus.pict");
  std::string posix;
  ASSERT_EQ(FSpGetPOSIXPath(&spec, &posix), noErr);
  EXPECT_EQ(posix, At("Exp/Data/Stimulus.PICT"));

  // A designation written with the wrong case still reaches the file.
  FSSpec byHand{vol, FolderOf("Exp/Data"), {0}};
  // The name goes straight into the designation, skipping the lookup that would have corrected its
  // case, so the catalog call has to find the file by itself.
  StringToPString("STIMULUS.pict", byHand.name);
  CatInfo info;
  ASSERT_EQ(FSpGetCatInfo(&byHand, &info), noErr);
  EXPECT_EQ(PStringToString(info.name), "Stimulus.PICT");

  // Creating a name that exists in another case is refused.
  FSSpec clash = Spec("Disk:Exp:Data:STIMULUS.PICT");
  EXPECT_EQ(FSpCreate(&clash, 'vlmr', 'TEXT', 0), dupFNErr);
}

TEST_F(ColonPaths, FolderIDsStayWithTheirFolders) {
  const SInt32 exp = FolderOf("Exp");
  EXPECT_EQ(FolderOf("Exp"), exp);
  EXPECT_NE(FolderOf("Exp/Data"), exp);
  EXPECT_EQ(FolderOf(""), fsRtDirID);
  // Taken before the rename below, to show that the ID of a folder deeper inside also follows when
  // a folder above it gets a new name.
  const SInt32 pics = FolderOf("Exp/Scripts/Pics");

  FSSpec folder = Spec("Disk:Exp:Scripts:");
  Str255 newName;
  StringToPString("Programs", newName);
  ASSERT_EQ(FSpRename(&folder, newName), noErr);
  std::string path;
  ASSERT_EQ(GetFolderPOSIXPath(vol, scripts, &path), noErr);
  EXPECT_EQ(path, At("Exp/Programs"));
  ASSERT_EQ(GetFolderPOSIXPath(vol, pics, &path), noErr);
  EXPECT_EQ(path, At("Exp/Programs/Pics"));

  SInt32 created = 0;
  FSSpec fresh = Spec("Disk:Exp:Fresh", fnfErr);
  ASSERT_EQ(FSpDirCreate(&fresh, 0, &created), noErr);
  // The ID handed back on creation is the one later lookups give, so a caller can keep it.
  EXPECT_EQ(created, FolderOf("Exp/Fresh"));

  FSSpec data = Spec("Disk:Exp:Data:");
  FSSpec into = Spec("Disk:Exp:Fresh:");
  ASSERT_EQ(FSpCatMove(&data, &into), noErr);
  const SInt32 dataID = FolderOf("Exp/Fresh/Data");
  // The file is found through the moved folder's ID alone, so that ID leads to the new place.
  EXPECT_EQ(Spec("d.txt", noErr, dataID).parID, dataID);
  FSSpec self = Spec("Disk:Exp:");
  // Fresh lies inside Exp, so this move would put a folder within itself.
  EXPECT_EQ(FSpCatMove(&self, &into), badMovErr);

  EXPECT_EQ(GetFolderPOSIXPath(vol, 999999, &path), dirNFErr);
}

TEST_F(ColonPaths, PlainPathsAndTheDefaultFolder) {
  Write("plain.txt", "x");
  FSSpec spec;
  std::string path = At("plain.txt");
  // A length byte and up to 255 characters. With kPlainPathVRefNum the whole POSIX path goes into
  // the name, so it has to fit this limit.
  unsigned char p[256];
  StringToPString(path, p);
  EXPECT_EQ(FSMakeFSSpec(kPlainPathVRefNum, 0, p, &spec), noErr);
  EXPECT_EQ(spec.vRefNum, kPlainPathVRefNum);
  StringToPString(At("none.txt"), p);
  EXPECT_EQ(FSMakeFSSpec(kPlainPathVRefNum, 0, p, &spec), fnfErr);
  EXPECT_EQ(FSpCreate(&spec, 'vlmr', 'TEXT', 0), noErr);
  FInfo info;
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
  EXPECT_EQ(info.fdType, OSType('TEXT'));
  StringToPString(At("no/dir.txt"), p);
  // Plain paths keep the same distinction: a missing file in an existing folder can be created, a
  // missing folder cannot be passed through.
  EXPECT_EQ(FSMakeFSSpec(kPlainPathVRefNum, 0, p, &spec), dirNFErr);

  // A POSIX path and its designation.
  ASSERT_EQ(FSPathMakeFSSpec(At("Exp/Data/d.txt"), &spec), noErr);
  EXPECT_EQ(spec.vRefNum, vol);
  EXPECT_EQ(spec.parID, FolderOf("Exp/Data"));
  EXPECT_EQ(FSPathMakeFSSpec(At("Exp/Data/none"), &spec), fnfErr);

  // Folder 0 is the default folder.
  SInt16 oldVol;
  SInt32 oldDir;
  // The default folder is shared by later calls, so the old one is saved here and put back once
  // the checks are done.
  HGetVol(nullptr, &oldVol, &oldDir);
  ASSERT_EQ(HSetVol(nullptr, vol, FolderOf("Exp/Data")), noErr);
  EXPECT_EQ(Spec("d.txt", noErr, 0).parID, FolderOf("Exp/Data"));
  EXPECT_EQ(HSetVol(nullptr, vol, 999999), dirNFErr);
  HSetVol(nullptr, oldVol, oldDir);

  // The root volume holds the whole file system.
  Str255 volName;
  ASSERT_EQ(GetVolumeName(RootVolumeRefNum(), volName), noErr);
  EXPECT_EQ(PStringToString(volName), "Macintosh HD");
  std::string colon;
  ASSERT_EQ(POSIXPathToColonPath("/usr/lib", &colon), noErr);
  // Paths outside the mounted test volume fall to the root volume, whose name takes the place of
  // the leading slash.
  EXPECT_EQ(colon, "Macintosh HD:usr:lib");
  SInt16 v = 0;
  // Volume names are matched without regard to case, and the closing colon is allowed.
  StringToPString("disk:", volName);
  ASSERT_EQ(GetVolumeRefNum(volName, &v), noErr);
  EXPECT_EQ(v, vol);
  // The same rule applies to mounting: DISK would be the same name as Disk, and paths could not
  // tell the two volumes apart.
  EXPECT_EQ(MountVolume("DISK", root, &v), dupFNErr);
}

}  // namespace
