// The file choosers through the navigation dialogs themselves, answered by
// posted keys and clicks: every wrapper reaches the dialog, which opens in
// the script's folder; a cancel gives each wrapper's own cancel result;
// and PutFile confirms an existing file as its caller says, with the
// replace question for a file written anew and the append notice for one
// added to, never both.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FileTree.h"
#include "foundations/files/FileChoosers.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/navigation/ChooserDriver.h"
#include "platform/navigation/ChooserPlaces.h"
#include "toolkit/windows/DefaultPath.h"

namespace {

int g_notices = 0;

short CountNotice(short* result, char*, short, char*) {
  if (!result) return 0;  // the system-modal bracket around the chooser
  ++g_notices;
  *result = MSG_OK;
  return 1;
}

struct ChooserDialogs : FileTree, ChooserDriver {
  void SetUp() override {
    FileTree::SetUp();
    clock_test::UseVirtualClock();
    ResetEventState();
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    InitDialogs(nullptr);
    InitNavDialogs();
    navigation_test::ForgetLastFolder();
    SetFileChooser(nullptr);
    // What the shell does when a script is read: the folder is a place.
    scriptDefaultDirID = scriptsDir;
    SetDefaultPath(diskVol);
    g_notices = 0;
    MsgPrintStartHook = CountNotice;
  }
  void TearDown() override {
    MsgPrintStartHook = nullptr;
    navigation_test::SetWatcher(nullptr);
    scriptDefaultDirID = 0;
    SetChooserScriptFolder(0, 0);
    ResetEventState();
    clock_test::UseRealClock();
    FileTree::TearDown();
  }
  static Str255* P(const char* text) {
    static Str255 buffers[4];
    static int next = 0;
    Str255* p = &buffers[next++ % 4];
    CopyCStringToPascal(text, *p);
    return p;
  }
};

TEST_F(ChooserDialogs, EachWrapperReachesTheDialogAndCancelsWithItsOwnResult) {
  const struct {
    const char* wrapper;
    std::function<int()> call;
    int cancelled;
  } wrappers[] = {
      {"FindFile", [] {
         FileRec rec{};
         return static_cast<int>(FindFile("Choose a script:", &rec));
       },
       0},
      {"NavChooseOneFile", [] {
         NavReplyRecord reply;
         return static_cast<int>(NavChooseOneFile(&reply, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
       },
       -1},
      {"NavDesignateFile", [] {
         NavReplyRecord reply;
         return static_cast<int>(NavDesignateFile(&reply, 'TEXT', kUnknownFileType, nullptr, nullptr, nullptr));
       },
       1},
      {"PutFile", [] {
         NavReplyRecord reply;
         return static_cast<int>(PutFile(*P("Save as:"), &reply, *P("x"), 0));
       },
       0},
  };
  for (const auto& w : wrappers) {
    SCOPED_TRACE(w.wrapper);
    std::string shown;
    Drive({[&](DialogPtr d) {
      shown = navigation_test::ShownFolder(d);
      Key(kKeyEscape);
      return true;
    }});
    EXPECT_EQ(w.call(), w.cancelled);
    EXPECT_TRUE(AllStepsRan());
    EXPECT_EQ(shown, "Scripts") << "the dialog opens in the script's folder";
    navigation_test::ForgetLastFolder();
  }
}

TEST_F(ChooserDialogs, FindFileChoosesWhatIsTyped) {
  Drive({[&](DialogPtr) {
    Type("e");
    Key(kKeyReturn);
    return true;
  }});
  FileRec rec{};
  ASSERT_NE(FindFile("Choose a script:", &rec), 0);
  EXPECT_TRUE(AllStepsRan());
  EXPECT_STREQ(rec.name, "exp.txt");
  EXPECT_EQ(rec.parID, scriptsDir);
  EXPECT_EQ(lastFoundType, OSType('TEXT'));
}

TEST_F(ChooserDialogs, PutFileConfirmsAnExistingFileAsItsCallerSays) {
  for (PutFileExisting existing : {kPutFileReplaces, kPutFileAppends}) {
    SCOPED_TRACE(existing == kPutFileReplaces ? "written anew" : "appended to");
    int questions = 0;
    g_notices = 0;
    Drive({
        [&](DialogPtr d) {
          if (!IsChooser(d)) return false;
          Key(kKeyReturn);  // the suggested name is the existing file's
          return true;
        },
        [&](DialogPtr d) {
          if (IsChooser(d)) return false;
          ++questions;
          Click(ItemPoint(d, 1));  // Replace
          return true;
        },
    });
    NavReplyRecord reply;
    ASSERT_NE(PutFile(*P("Save the text as:"), &reply, *P("exp.txt"), 0, existing), 0);
    FSSpec chosen;
    ASSERT_EQ(NavGetFileSpec(&chosen, &reply), noErr);
    EXPECT_EQ(PStringToString(chosen.name), "exp.txt");
    EXPECT_TRUE(reply.replacing);
    if (existing == kPutFileReplaces) {
      EXPECT_EQ(questions, 1);
      EXPECT_EQ(g_notices, 0) << "nothing is appended to a file written anew";
    } else {
      EXPECT_EQ(questions, 0) << "a file added to is not replaced";
      EXPECT_EQ(g_notices, 1);
    }
  }
}

}  // namespace
