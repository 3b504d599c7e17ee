// Script file strings to designations and back, over the fixture tree.
#include <gtest/gtest.h>

#include <string>

#include "FileTree.h"
#include "foundations/files/FileRec.h"

namespace {

using FilePaths = FileTree;

// The script folder is Disk:Exp:Scripts. One leading colon stands for that folder and each further
// colon goes up one level, so Exp/Data is written as "::Data:". On another volume no relative path
// exists, so the volume's name leads.
TEST_F(FilePaths, WritesDesignationsRelativeToTheScriptFolder) {
  struct Case {
    const char* what;
    FileRec rec;
    const char* plain;
    // The form asked for with a last argument of 1: the name first, then " @ " and the folder. A
    // file in the default folder has no folder part to write, so both forms are just its name.
    const char* reversed;
  } cases[] = {
      {"below the script folder", Rec(diskVol, Folder("Exp/Scripts/Pics"), "a.pict"), ":Pics:a.pict",
       "a.pict @ :Pics:"},
      {"beside the script folder", Rec(diskVol, Folder("Exp/Data"), "d.txt"), "::Data:d.txt",
       "d.txt @ ::Data:"},
      {"a sibling that shares the name's start", Rec(diskVol, Folder("Exp/Scripts2"), "s.txt"),
       "::Scripts2:s.txt", "s.txt @ ::Scripts2:"},
      {"another volume", Rec(otherVol, fsRtDirID, "far.txt"), "Other:far.txt", "far.txt @ Other:"},
      {"the default folder", Rec(diskVol, scriptsDir, "exp.txt"), "exp.txt", "exp.txt"},
      {"no file", Rec(0, 0, "???"), "???", "???"},
  };
  for (const Case& c : cases) {
    char out[kFileStrSize];
    EXPECT_EQ(FileRec2Str(out, &c.rec, 0), noErr) << c.what;
    EXPECT_STREQ(out, c.plain) << c.what;
    EXPECT_EQ(FileRec2Str(out, &c.rec, 1), noErr) << c.what;
    EXPECT_STREQ(out, c.reversed) << c.what;
  }
}

// Both buffers start as "stale", so an empty string afterwards proves that the failed call cleared
// them and did not just leave them alone.
TEST_F(FilePaths, WritingAMissingOrTooLongDesignationGivesAnEmptyString) {
  char out[kFileStrSize] = "stale";
  // The folder exists and only the file is missing, which is why the error is fnfErr and not one
  // about the folder.
  const FileRec missing = Rec(diskVol, Folder("Exp/Data"), "gone.txt");
  EXPECT_EQ(FileRec2Str(out, &missing, 1), fnfErr);
  EXPECT_STREQ(out, "");

  // A buffer too small for the path is left empty rather than holding a
  // cut path that names some other file.
  const FileRec far = Rec(otherVol, fsRtDirID, "far.txt");
  // "Other:far.txt" takes 13 characters and a terminator, so it cannot fit in 8 bytes.
  char small[8] = "stale";
  EXPECT_EQ(FileRec2Str(small, &far, 0, sizeof small), bdNamErr);
  EXPECT_STREQ(small, "");
}

// GetShortPath takes both paths as lists of names and drops the names they share from the left.
// The result starts with one colon plus one for each script level left over: Disk:d shares only
// "Disk" with Disk:Exp:Scripts, two levels remain, and the answer is ":::d". Whole names are
// compared, so Scripts2 is no part of Scripts.
TEST_F(FilePaths, ShortPathsCountTheLevelsUp) {
  struct Case {
    std::vector<std::string> file, script;
    const char* expected;
  } cases[] = {
      {{"Disk", "Exp", "Scripts", "Pics", "a"}, {"Disk", "Exp", "Scripts"}, ":Pics:a"},
      {{"Disk", "Exp", "Data", "d"}, {"Disk", "Exp", "Scripts"}, "::Data:d"},
      {{"Disk", "d"}, {"Disk", "Exp", "Scripts"}, ":::d"},
      {{"Disk", "Exp", "Scripts2", "s"}, {"Disk", "Exp", "Scripts"}, "::Scripts2:s"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetShortPath(c.file, c.script), c.expected);
}

// The folder after the sign is resolved from the default folder, Disk:Exp:Scripts. The row with
// seven colons asks for six levels up, while Scripts lies only two below the root.
TEST_F(FilePaths, ReadsScriptRelativeNameAtFolderStrings) {
  struct Case {
    const char* text;
    OSErr result;
    const char* path;  // what the designation names; "" when emptied
  } cases[] = {
      {"d.txt @ ::Data:", noErr, "Disk:Exp:Data:d.txt"},
      {"d.txt@ ::Data:", noErr, "Disk:Exp:Data:d.txt"},
      {"a.pict @ :Pics:", noErr, "Disk:Exp:Scripts:Pics:a.pict"},
      {"far.txt @ Other:", noErr, "Other:far.txt"},
      {"exp.txt @ :::::::", dirNFErr, ""},  // above the volume's root
      {"nothing.txt @ ::Data:", fnfErr, ""},
      {"Pics @ :", notAFileErr, ""},  // a folder is no file
  };
  for (const Case& c : cases) {
    // The record starts with values in all three fields, so the failing rows can show that each
    // one was really reset.
    FileRec rec = Rec(diskVol, 99, "old");
    EXPECT_EQ(StrToFileRec(&rec, c.text), c.result) << c.text;
    if (c.result == noErr) {
      EXPECT_EQ(PathOf(rec), c.path) << c.text;
    } else {
      EXPECT_STREQ(rec.name, "") << c.text;
      EXPECT_EQ(rec.vRefNum, 0) << c.text;
      EXPECT_EQ(rec.parID, 0) << c.text;
    }
  }
}

// Unlike a failed "name @ folder" string, a bare name that is not found keeps its designation. The
// caller gets fnfErr together with a record that says where such a file would be, which is enough
// to create it.
TEST_F(FilePaths, ABareNameIsInTheDefaultFolderEvenWhenMissing) {
  FileRec rec{};
  EXPECT_EQ(StrToFileRec(&rec, "exp.txt"), noErr);
  EXPECT_EQ(PathOf(rec), "Disk:Exp:Scripts:exp.txt");
  EXPECT_EQ(StrToFileRec(&rec, "new data.txt"), fnfErr);
  EXPECT_STREQ(rec.name, "new data.txt");
  EXPECT_EQ(rec.vRefNum, diskVol);
  EXPECT_EQ(rec.parID, scriptsDir);
}

// The different spellings are compared through PathOf, which turns each record into a full path.
// ":::Exp:Data:d.txt", for instance, climbs from Scripts to the root of Disk and comes down again
// to the same file as "::Data:d.txt".
TEST_F(FilePaths, ReadsNamesPathsAndNameAtFolderForms) {
  struct Case {
    const char* text;
    // With 1 the blanks, comma, quotes and line end around the name are stripped, as the one row
    // that sets it shows. With 0 the text is taken without that step.
    short parse;
    const char* path;
  } cases[] = {
      {"exp.txt", 0, "Disk:Exp:Scripts:exp.txt"},
      {"missing.txt", 0, "Disk:Exp:Scripts:missing.txt"},  // only folders must exist
      {" , \"exp.txt\"\r\n", 1, "Disk:Exp:Scripts:exp.txt"},
      {":Pics:a.pict", 0, "Disk:Exp:Scripts:Pics:a.pict"},
      {"::Data:d.txt", 0, "Disk:Exp:Data:d.txt"},
      {":::Exp:Data:d.txt", 0, "Disk:Exp:Data:d.txt"},
      {"Disk:Exp:Data:d.txt", 0, "Disk:Exp:Data:d.txt"},
      {"Other:far.txt", 0, "Other:far.txt"},
      {"a.pict @ :Pics:", 0, "Disk:Exp:Scripts:Pics:a.pict"},
      {"d.txt  @ ::Data:", 0, "Disk:Exp:Data:d.txt"},
      {"x @ d.txt @ ::Data:", 0, "Disk:Exp:Data:d.txt"},  // the name between the last two
      {"d.txt@::Data:", 0, "Disk:Exp:Data:d.txt"},        // no blank after the sign
      {"exp.txt @ nowhere", 0, "Disk:Exp:Scripts:exp.txt"},
  };
  for (const Case& c : cases) {
    FileRec rec{};
    EXPECT_EQ(Str2FileRecWithParse(&rec, c.text, c.parse), noErr) << c.text;
    EXPECT_EQ(PathOf(rec), c.path) << c.text;
  }
}

TEST_F(FilePaths, APathWithFoldersDesignatesTheFileInTheFolderReached) {
  // The default folder of the File Manager moves elsewhere: the designation
  // must still name the file in Data, not a name in whatever folder 0 is.
  FileRec rec{};
  // The record must hold the folder reached, Exp/Data, with only the file's own name left to look
  // up in it.
  ASSERT_EQ(Str2FileRec(&rec, "::Data:d.txt"), noErr);
  EXPECT_EQ(rec.vRefNum, diskVol);
  EXPECT_EQ(rec.parID, Folder("Exp/Data"));
  ASSERT_EQ(Str2FileRec(&rec, "Disk:Exp:Data:d.txt"), noErr);
  EXPECT_EQ(rec.parID, Folder("Exp/Data"));
  ASSERT_EQ(Str2FileRec(&rec, "Other:far.txt"), noErr);
  EXPECT_EQ(rec.vRefNum, otherVol);
  EXPECT_EQ(rec.parID, fsRtDirID) << "a volume's root, whatever the default folder is";
  // The default folder is now one without a far.txt, so the open below succeeds only if Fopen goes
  // by the volume and folder in the record.
  ASSERT_EQ(HSetVol(nullptr, diskVol, Folder("Exp/Scripts2")), noErr);
  FILE* f = Fopen(&rec, "r");
  ASSERT_NE(f, nullptr);
  // Three bytes are read into eight zeroed ones, so the text is still terminated when it is
  // compared as a string.
  char text[8] = {0};
  EXPECT_EQ(std::fread(text, 1, 3, f), 3u);
  std::fclose(f);
  EXPECT_STREQ(text, "far");
}

// Str2FileRec differs here from StrToFileRec, which empties the record on such errors. A caller
// can therefore try a string and still have its earlier designation if the lookup fails. The error
// tells the cases apart: an unknown volume, a missing folder, or a step that cannot be taken.
TEST_F(FilePaths, FailedLookupsAnswerTheirErrorAndLeaveTheDesignation) {
  struct Case {
    const char* text;
    OSErr result;
  } cases[] = {
      {"Nowhere:x.txt", nsvErr},
      {":Missing:x.txt", fnfErr},
      {":exp.txt:x", dirNFErr},  // a file where a folder is needed
      {"Disk::x", dirNFErr},     // above the root
  };
  for (const Case& c : cases) {
    FileRec rec = Rec(7, 8, "kept");
    EXPECT_EQ(Str2FileRec(&rec, c.text), c.result) << c.text;
    EXPECT_STREQ(rec.name, "kept") << c.text;
    EXPECT_EQ(rec.parID, 8) << c.text;
  }
}

// Each file is written in both forms and read back. Paths are compared and not strings, since what
// must survive is the file named and not the spelling.
TEST_F(FilePaths, WrittenStringsReadBackToTheSameFile) {
  const FileRec files[] = {
      Rec(diskVol, Folder("Exp/Scripts/Pics"), "a.pict"),
      Rec(diskVol, Folder("Exp/Data"), "d.txt"),
      Rec(diskVol, Folder("Exp/Scripts2"), "s.txt"),
      Rec(otherVol, fsRtDirID, "far.txt"),
  };
  for (const FileRec& file : files) {
    for (short reverse : {0, 1}) {
      char text[kFileStrSize];
      ASSERT_EQ(FileRec2Str(text, &file, reverse), noErr);
      FileRec back{};
      EXPECT_EQ(Str2FileRec(&back, text), noErr) << text;
      EXPECT_EQ(PathOf(back), PathOf(file)) << text;
      // Only the "name @ folder" form is also given to StrToFileRec, so the two readers are held
      // to the same answer for it.
      if (reverse) {
        EXPECT_EQ(StrToFileRec(&back, text), noErr) << text;
        EXPECT_EQ(PathOf(back), PathOf(file)) << text;
      }
    }
  }
}

}  // namespace
