// Resource files reached by file designation, through the files service.
#include "ResourceTestSupport.h"
#include "platform/files/FileSpec.h"
#include "platform/files/FinderInfo.h"

namespace {

using ResourceDesignations = ResourceFolder;

// Goes through creating, filling, closing and reopening a resource file, first by FSSpec and then
// by volume, folder ID and name, to check that both ways reach the same file.
TEST_F(ResourceDesignations, CreateAndOpenByDesignation) {
  FSSpec spec;
  // fnfErr is the expected answer here, and the spec is filled in all the same, which is what lets
  // the next call create the file.
  ASSERT_EQ(FSPathMakeFSSpec(At("Settings"), &spec), fnfErr) << "not there yet, but designated";
  FSpCreateResFile(&spec, 'vlmr', 'PREF', 0);
  ASSERT_EQ(ResError(), noErr);
  FInfo info;
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
  EXPECT_EQ(info.fdType, static_cast<OSType>('PREF'));
  EXPECT_EQ(info.fdCreator, static_cast<OSType>('vlmr'));
  // Creating over an existing file is refused with an error.
  FSpCreateResFile(&spec, 'vlmr', 'PREF', 0);
  EXPECT_EQ(ResError(), dupFNErr);

  const SInt16 ref = FSpOpenResFile(&spec, fsRdWrPerm);
  ASSERT_GT(ref, 0);
  opened.push_back(ref);
  // Goes into the file just opened, which is the current one; closing it writes the resource out
  // for the second open below.
  Add('OPTN', 0, BytesOf("options"), "Options");
  Close(ref);
  ASSERT_EQ(ResError(), noErr);

  // By folder ID and name; the name is matched ignoring case.
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
  ASSERT_EQ(GetPOSIXFolderID(dir, &vRefNum, &dirID), noErr);
  // The file was created as "Settings".
  const SInt16 again = HOpenResFile(vRefNum, dirID, PStr("settings"), fsRdPerm);
  ASSERT_GT(again, 0);
  opened.push_back(again);
  EXPECT_EQ(HandleBytes(Get1Resource('OPTN', 0)), BytesOf("options"));

  HCreateResFile(vRefNum, dirID, PStr("Project"));
  EXPECT_EQ(ResError(), noErr);
  EXPECT_GT(Open("Project", fsRdPerm), 0);
  // A failed open answers -1, never a valid file number, with the reason in ResError.
  EXPECT_EQ(HOpenResFile(vRefNum, dirID, PStr("Missing"), fsRdPerm), -1);
  EXPECT_EQ(ResError(), fnfErr);
}

}  // namespace
