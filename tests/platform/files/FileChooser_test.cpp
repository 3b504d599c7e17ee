// The file choosers' interface and the scripted chooser.
#include <gtest/gtest.h>

#include "TempVolume.h"
#include "platform/navigation/NavigationChooser.h"

namespace {

// Exercises requests to open a file, to designate a save file and to choose a folder through
// CurrentFileChooser(), with a ScriptedFileChooser standing in for the navigation dialogs. A
// ScopedFileChooser installs it for a scope; tests queue answers, and later requests take them in
// that order. The scripted chooser also records the requests, so their prompts and number can be
// checked. The fixture lays out a text file without a stored type, two files with stored types and
// a designation of a file that does not exist.
struct Choosers : TempVolume {
  FSSpec text, picture, sound, missing;
  void SetUp() override {
    TempVolume::SetUp();
    // No type is stored for this file, so its being shown for 'TEXT' rests on the guess made from
    // its content.
    Write("script", "Name::\r");
    Write("pic", "");
    Write("tone.aiff", "");
    text = Spec("Disk:script");
    picture = Spec("Disk:pic");
    FInfo info;
    info.fdType = 'PICT';
    ASSERT_EQ(FSpSetFInfo(&picture, &info), noErr);
    sound = Spec("Disk:tone.aiff");
    // The stored type is deliberately not 'AIFF', so the filter test can accept this file only by
    // its extension.
    info.fdType = 'SFIL';
    ASSERT_EQ(FSpSetFInfo(&sound, &info), noErr);
    // The designation is filled in although the file is absent: saving under a new name needs
    // exactly that.
    missing = Spec("Disk:none", fnfErr);
  }
};

TEST_F(Choosers, NothingInstalledMeansTheNavigationDialogs) {
  EXPECT_EQ(&CurrentFileChooser(), &NavigationFileChooser());
  ScriptedFileChooser scripted;
  {
    // The inner block matters: installation ends with this object, before the last check runs.
    ScopedFileChooser installed(&scripted);
    EXPECT_EQ(&CurrentFileChooser(), &scripted);
  }
  EXPECT_EQ(&CurrentFileChooser(), &NavigationFileChooser()) << "the dialogs are back";
}

TEST_F(Choosers, ScriptedWithNothingQueuedCancelsEveryRequest) {
  ScriptedFileChooser scripted;
  ScopedFileChooser installed(&scripted);
  FSSpec chosen;
  EXPECT_EQ(CurrentFileChooser().ChooseOneFile({}, &chosen), userCanceledErr);
  SaveFileReply reply;
  EXPECT_EQ(CurrentFileChooser().DesignateFile({}, &reply), userCanceledErr);
  EXPECT_EQ(CurrentFileChooser().ChooseFolder({}, &chosen), userCanceledErr);
}

TEST_F(Choosers, OpenAnswersOnlyWhatTheDialogWouldShow) {
  ScriptedFileChooser scripted;
  ScopedFileChooser installed(&scripted);
  ChooseFileRequest request;
  request.prompt = "Find the data file";
  request.types = {'TEXT', 'SETS'};

  struct Step {
    const char* what;
    FSSpec* answer;  // null: the user cancels
    OSErr result;
  } steps[] = {
      {"a shown file", &text, noErr},
      {"a file of another type", &picture, userCanceledErr},
      {"a file that is gone", &missing, userCanceledErr},
      {"cancel", nullptr, userCanceledErr},
  };
  for (const Step& s : steps) {
    if (s.answer) {
      scripted.QueueChoice(*s.answer);
    } else {
      scripted.QueueCancel();
    }
    FSSpec chosen{};
    EXPECT_EQ(CurrentFileChooser().ChooseOneFile(request, &chosen), s.result) << s.what;
    if (s.result == noErr) {
      EXPECT_EQ(Name(chosen), Name(*s.answer));
    }
  }
  FSSpec chosen;
  EXPECT_EQ(CurrentFileChooser().ChooseOneFile(request, &chosen), userCanceledErr) << "nothing queued";
  // Four steps and the request with an empty queue make five, so refused and cancelled requests
  // are recorded too.
  ASSERT_EQ(scripted.openRequests.size(), 5u);
  EXPECT_EQ(scripted.openRequests[0].prompt, "Find the data file");

  // A filter decides instead of the type list: here by the extension.
  request.filter = [](const FSSpec& item, const FInfo& info, bool) {
    const std::string name = PStringToString(item.name);
    // The length is tested first because size() - 5 would wrap for a shorter name and substr would
    // throw. "tone.aiff" has 9 characters, so the last 5 start at 4.
    return info.fdType == 'AIFF' || (name.size() > 5 && name.substr(name.size() - 5) == ".aiff");
  };
  EXPECT_TRUE(ChooserShows(request, sound));
  // 'TEXT' is still in request.types, so this refusal shows that the filter replaces the list and
  // does not add to it.
  EXPECT_FALSE(ChooserShows(request, text));
  EXPECT_TRUE(ChooserShows(request, Spec("Disk:")));  // folders are always shown
}

TEST_F(Choosers, SaveDesignatesANameAndSaysWhetherItReplaces) {
  ScriptedFileChooser scripted;
  ScopedFileChooser installed(&scripted);
  SaveFileRequest request;
  request.prompt = "Save the data as:";
  request.defaultName = "Subject 1";
  request.fileType = 'TEXT';
  request.creator = 'vlmr';

  // The three answers cover a new name, an existing file and the volume's root folder. Unlike
  // opening, saving accepts the missing file.
  scripted.QueueSave(missing);
  scripted.QueueSave(text);
  scripted.QueueSave(Spec("Disk:"));
  SaveFileReply reply;
  ASSERT_EQ(CurrentFileChooser().DesignateFile(request, &reply), noErr);
  EXPECT_FALSE(reply.replacing);
  EXPECT_EQ(Name(reply.file), "none");
  ASSERT_EQ(CurrentFileChooser().DesignateFile(request, &reply), noErr);
  EXPECT_TRUE(reply.replacing);
  EXPECT_EQ(CurrentFileChooser().DesignateFile(request, &reply), userCanceledErr) << "a folder is no file name";
  ASSERT_EQ(scripted.saveRequests.size(), 3u);
  EXPECT_EQ(scripted.saveRequests[0].defaultName, "Subject 1");
  // The refused folder was taken from the queue as well.
  EXPECT_EQ(scripted.Pending(), 0u);
}

TEST_F(Choosers, FolderDialogAnswersOnlyFolders) {
  FSSpec chosen{};
  ScriptedFileChooser scripted;
  ScopedFileChooser installed(&scripted);
  Dir("Pics");
  const FSSpec pics = Spec("Disk:Pics");
  scripted.QueueChoice(pics);
  scripted.QueueChoice(text);
  scripted.QueueCancel();
  ChooseFolderRequest request;
  request.prompt = "Set Folders";
  ASSERT_EQ(CurrentFileChooser().ChooseFolder(request, &chosen), noErr);
  EXPECT_EQ(Name(chosen), "Pics");
  EXPECT_EQ(CurrentFileChooser().ChooseFolder(request, &chosen), userCanceledErr) << "a file is no folder";
  EXPECT_EQ(CurrentFileChooser().ChooseFolder(request, &chosen), userCanceledErr);
  ASSERT_EQ(scripted.folderRequests.size(), 3u);
  EXPECT_EQ(scripted.folderRequests[0].prompt, "Set Folders");
}

}  // namespace
