// The file choosers over the scripted platform chooser: what they offer,
// the one-shot type filter, and what they answer.
#include "foundations/files/FileChoosers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FileTree.h"
#include "foundations/memory/LowMemStandIns.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "platform/memory/Memory.h"

namespace {

// A scripted chooser stands in for the platform's: a test queues the answers, runs a wrapper, then
// inspects the request the wrapper made. SetUp creates one file of each type and a folder, so a
// request can be tried against them with ChooserShows. Two globals outlive a test, the installed
// chooser and the one-shot type string, and TearDown resets both along with the notice hook.
struct Choosers : FileTree {
  ScriptedFileChooser scripted;
  FSSpec text, sets, picture, sound, upperSound, folder;

  void SetUp() override {
    FileTree::SetUp();
    SetFileChooser(&scripted);
    text = Typed("t.txt", 'TEXT');
    sets = Typed("p.sets", 'SETS');
    picture = Typed("pic", 'PICT');
    sound = Typed("tone.aiff", 'SFIL');
    upperSound = Typed("tone.AIFF", 'SFIL');
    ASSERT_EQ(MakeFSSpecFromPath(diskVol, fsRtDirID, "Disk:Exp:Scripts:Pics", &folder), noErr);
  }
  void TearDown() override {
    SetFileChooser(nullptr);
    MsgPrintStartHook = nullptr;
    if (g_pFileTypes) Free(g_pFileTypes);
    g_pFileTypes = nullptr;
    FileTree::TearDown();
  }

  FSSpec Typed(const char* name, OSType type) {
    // The file is empty: only the type set below, or the name, can tell the choosers what it is.
    Write(std::string("Exp/Data/") + name, "");
    FSSpec spec;
    EXPECT_EQ(MakeFSSpecFromPath(diskVol, Folder("Exp/Data"), name, &spec), noErr);
    FInfo info;
    info.fdType = type;
    info.fdCreator = 'vlmr';
    EXPECT_EQ(FSpSetFInfo(&spec, &info), noErr);
    return spec;
  }
  static void SetFileTypes(const char* types) {
    // Allocated with Malloc because the chooser that uses the string frees it; the extra byte is
    // for the terminator.
    g_pFileTypes = Malloc(static_cast<SInt32>(std::strlen(types) + 1));
    std::strcpy(g_pFileTypes, types);
  }
};

TEST_F(Choosers, TheOneShotFilterDecidesWhatTheNextChooserShows) {
  struct Case {
    const char* types;
    bool text, sets, picture, sound, upperSound;
  } cases[] = {
      {"TEXTSETS", true, true, false, false, false},
      {"PICT", false, false, true, false, false},
      {"AIFF", false, false, false, true, false},  // by the name's extension, exactly
      {"TEXTAIF", true, false, false, false, false},  // only whole types count
  };
  for (const Case& c : cases) {
    SetFileTypes(c.types);
    scripted.QueueCancel();
    NavReplyRecord reply;
    EXPECT_EQ(NavChooseOneFile(&reply, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(g_pFileTypes, nullptr) << c.types << ": freed and reset";
    const ChooseFileRequest& asked = scripted.openRequests.back();
    // An empty type list leaves the choice to the request's filter. It is tried below after
    // g_pFileTypes was freed, so the request cannot depend on that string any more.
    EXPECT_TRUE(asked.types.empty()) << c.types;
    EXPECT_EQ(ChooserShows(asked, text), c.text) << c.types;
    EXPECT_EQ(ChooserShows(asked, sets), c.sets) << c.types;
    EXPECT_EQ(ChooserShows(asked, picture), c.picture) << c.types;
    EXPECT_EQ(ChooserShows(asked, sound), c.sound) << c.types;
    EXPECT_EQ(ChooserShows(asked, upperSound), c.upperSound) << c.types;
    EXPECT_TRUE(ChooserShows(asked, folder)) << c.types;
  }

  // The filter lasts one chooser: the next one offers text files again.
  scripted.QueueChoice(picture);
  NavReplyRecord reply;
  EXPECT_EQ(NavChooseOneFile(&reply, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(scripted.openRequests.back().types, std::vector<OSType>{'TEXT'});
  EXPECT_FALSE(reply.validRecord);
}

TEST_F(Choosers, ACallersTypeListAndFilterBothApply) {
  const OSType types[] = {'PICT', 'SFIL'};
  NavTypeListHandle list = NewNavTypeList('****', 2, types);
  ASSERT_NE(list, nullptr);
  // Captures nothing, so it can be passed as a plain function pointer.
  auto notSounds = [](const FSSpec* item, const FInfo*, Boolean, void*) -> Boolean {
    return PStringToString(item->name).find("tone") == std::string::npos;
  };
  scripted.QueueChoice(picture);
  NavReplyRecord reply;
  ASSERT_EQ(NavChooseOneFile(&reply, list, nullptr, nullptr, nullptr, nullptr, notSounds), noErr);
  const ChooseFileRequest& asked = scripted.openRequests.back();
  EXPECT_TRUE(ChooserShows(asked, picture));
  // Its type 'SFIL' is in the list, so only the filter can hide it. The text file is the opposite
  // case: its name passes the filter, but 'TEXT' is not in the list.
  EXPECT_FALSE(ChooserShows(asked, sound)) << "the caller's filter";
  EXPECT_FALSE(ChooserShows(asked, text)) << "the type list";
  FSSpec chosen;
  ASSERT_EQ(NavGetFileSpec(&chosen, &reply), noErr);
  EXPECT_EQ(PStringToString(chosen.name), "pic");
  DisposeHandle(reinterpret_cast<Handle>(list));
}

TEST_F(Choosers, FindFileFillsTheDesignationAndTheFoundType) {
  InitNavDialogs();
  scripted.QueueChoice(text);
  FileRec rec{};
  // Cleared first, so that the type found below must come from this call.
  lastFoundType = 0;
  ASSERT_NE(FindFile("Where is the data?", &rec), 0);
  EXPECT_EQ(PathOf(rec), "Disk:Exp:Data:t.txt");
  EXPECT_EQ(lastFoundType, OSType('TEXT'));
  EXPECT_EQ(scripted.openRequests.back().prompt, "Where is the data?");

  scripted.QueueChoice(picture);  // not offered: the user could not pick it
  // A copy to compare with: a failed FindFile must leave the caller's designation as it was.
  FileRec kept = rec;
  EXPECT_EQ(FindFile("Again", &rec), 0);
  EXPECT_EQ(PathOf(rec), PathOf(kept));

  SetFileTypes("PICT");
  scripted.QueueChoice(picture);
  ASSERT_NE(FindFile("A picture", &rec), 0);
  EXPECT_EQ(lastFoundType, OSType('PICT'));
}

TEST_F(Choosers, TheSaveDialogTellsANewNameFromAReplacedFile) {
  FSSpec fresh;
  // The file does not exist, which is the point, but its designation is complete and can be used
  // as an answer.
  ASSERT_EQ(MakeFSSpecFromPath(diskVol, Folder("Exp/Data"), "fresh", &fresh), fnfErr);
  NavDialogOptions options;
  NavGetDefaultDialogOptions(&options);
  NavDialogOptions noConfirm = options;
  // Replaces all the default flags, not just this one.
  noConfirm.dialogOptionFlags = kNavDontConfirmReplacement;
  struct Case {
    const char* what;
    const FSSpec* answer;  // null: cancel
    const NavDialogOptions* options;
    OSErr result;
  } cases[] = {
      {"a new name", &fresh, &noConfirm, 0},
      {"an existing file without confirmation", &text, &noConfirm, 2},
      {"an existing file, confirmed by the dialog", &text, &options, 0},
      {"cancel", nullptr, &noConfirm, 1},
  };
  InitNavDialogs();
  for (const Case& c : cases) {
    if (c.answer) {
      scripted.QueueSave(*c.answer);
    } else {
      scripted.QueueCancel();
    }
    NavReplyRecord reply;
    EXPECT_EQ(NavDesignateFile(&reply, 'TEXT', kUnknownFileType, nullptr, c.options, nullptr), c.result)
        << c.what;
    EXPECT_EQ(reply.validRecord, c.answer != nullptr) << c.what;
    EXPECT_EQ(scripted.saveRequests.back().creator, OSType('vlmr')) << "the program's own creator";
    // The cases point at one of the two option records, so comparing addresses tells which was
    // passed.
    EXPECT_EQ(scripted.saveRequests.back().confirmReplacement, c.options == &options)
        << c.what << ": the dialog asks \"replace?\" unless turned off";
  }
}

// What the notice hook saw and what it shall answer. Assigning {} also sets the answer back to OK
// and the icon to -1, a value the hook has to overwrite.
struct Notice {
  std::string header, text;
  short icon = -1;
  int count = 0;
  short answer = MSG_OK;
};
// Global because the hook is a plain function pointer and cannot be given a place to write to.
Notice g_notice;

short CaptureNotice(short* result, char* header, short icon, char* text) {
  if (!result) return 0;  // the system-modal bracket around the chooser
  g_notice.header = header;
  g_notice.text = text;
  g_notice.icon = icon;
  ++g_notice.count;
  *result = g_notice.answer;
  // Says that the notice has been dealt with, the answer being in *result, so the test need not
  // work a real alert.
  return 1;
}

TEST_F(Choosers, PutFileAsksBeforeAppendingToAnExistingFile) {
  MsgPrintStartHook = CaptureNotice;
  Str255 prompt, name;
  CopyCStringToPascal("Save the data as:", prompt);
  CopyCStringToPascal("Subject 1", name);

  // Cancel at the notice shows the dialog again; OK takes the file.
  g_notice = {};
  // Cancelling the notice returns to the dialog, so a second answer must be queued. That one
  // cancels the dialog, which ends PutFile with 0 after two requests and a single notice.
  g_notice.answer = MSG_CANCEL;
  scripted.QueueSave(text);
  scripted.QueueCancel();
  NavReplyRecord reply;
  EXPECT_EQ(PutFile(prompt, &reply, name, 0, kPutFileAppends), 0);
  EXPECT_EQ(g_notice.count, 1);
  EXPECT_EQ(g_notice.header, "Files");
  EXPECT_EQ(g_notice.text, "The existing file will be appended.");
  EXPECT_EQ(g_notice.icon, 1);
  ASSERT_EQ(scripted.saveRequests.size(), 2u);
  EXPECT_EQ(scripted.saveRequests[0].prompt, "Save the data as:");
  EXPECT_EQ(scripted.saveRequests[0].defaultName, "Subject 1");
  EXPECT_FALSE(scripted.saveRequests[0].confirmReplacement) << "the notice asks instead";

  // Resets the answer to OK; this time the existing file is accepted at once.
  g_notice = {};
  scripted.QueueSave(text);
  ASSERT_NE(PutFile(prompt, &reply, name, 0, kPutFileAppends), 0);
  FSSpec chosen;
  ASSERT_EQ(NavGetFileSpec(&chosen, &reply), noErr);
  EXPECT_EQ(PStringToString(chosen.name), "t.txt");

  g_notice = {};
  FSSpec fresh;
  MakeFSSpecFromPath(diskVol, Folder("Exp/Data"), "fresh", &fresh);
  scripted.QueueSave(fresh);
  ASSERT_NE(PutFile(prompt, &reply, name, 0, kPutFileAppends), 0);
  EXPECT_EQ(g_notice.count, 0) << "a new file needs no notice";
}

// Save As and the other callers that write a file anew: an existing file
// is the dialog's "replace?", never the append notice, which would say
// the opposite of what happens to it.
TEST_F(Choosers, PutFileOfAFileWrittenAnewLeavesTheQuestionToTheDialog) {
  MsgPrintStartHook = CaptureNotice;
  Str255 prompt, name;
  CopyCStringToPascal("Save the text as:", prompt);
  CopyCStringToPascal("t.txt", name);
  // The argument for appending is left out, so this covers the default, and both values of the
  // argument before it must behave alike.
  for (short lastArgument : {0, 1}) {
    g_notice = {};
    scripted.QueueSave(text);
    NavReplyRecord reply;
    ASSERT_NE(PutFile(prompt, &reply, name, lastArgument), 0);
    EXPECT_EQ(g_notice.count, 0);
    EXPECT_TRUE(scripted.saveRequests.back().confirmReplacement);
    EXPECT_TRUE(reply.replacing);
    FSSpec chosen;
    ASSERT_EQ(NavGetFileSpec(&chosen, &reply), noErr);
    EXPECT_EQ(PStringToString(chosen.name), "t.txt");
  }
}

// Notes, while the chooser is up, what the system-modal bracket changed.
struct WatchingChooser : FileChooser {
  ScriptedFileChooser* answers = nullptr;
  short nesting = -1;
  OSErr ChooseOneFile(const ChooseFileRequest& request, FSSpec* chosen) override {
    nesting = WatchCursorNesting();
    LMSetCurActivate(nullptr);  // the chooser's own window came and went
    return answers->ChooseOneFile(request, chosen);
  }
  OSErr DesignateFile(const SaveFileRequest& request, SaveFileReply* reply) override {
    nesting = WatchCursorNesting();
    LMSetCurDeactive(nullptr);
    return answers->DesignateFile(request, reply);
  }
};

// Counts the calls that open and close the bracket. The opening call is recognized by its empty
// arguments, which tell it from a real notice. The members are static because hooks are plain
// functions.
struct Bracket {
  static inline int starts = 0, ends = 0;
  static short start(short* result, char* header, short icon, char* text) {
    EXPECT_TRUE(result == nullptr && header == nullptr && text == nullptr && icon == 0);
    ++starts;
    return 1;
  }
  static short end(short*, char*, short, char*) {
    ++ends;
    return 0;
  }
};

TEST_F(Choosers, ChoosersRunInsideTheSystemModalBracket) {
  WatchingChooser watching;
  watching.answers = &scripted;
  // Declared after the chooser it installs, so it is destroyed first.
  ScopedFileChooser installed(&watching);
  MsgPrintStartHook = Bracket::start;
  MsgPrintEndHook = Bracket::end;
  // Borrowed addresses, used only as two distinct non-null values to compare; there are no windows
  // behind them.
  auto* activate = reinterpret_cast<WindowPtr>(&watching);
  auto* deactive = reinterpret_cast<WindowPtr>(&installed);
  // Called twice so that the depth to restore is 2: a wrapper that merely turned the watch on
  // again would come back with 1.
  SetUpWatchCursor();
  SetUpWatchCursor();
  struct Run {
    const char* name;
    std::function<void()> choose;
  };
  Str255 prompt, name;
  CopyCStringToPascal("Save as:", prompt);
  CopyCStringToPascal("data", name);
  const std::vector<Run> runs = {
      {"FindFile", [&] {
         FileRec rec{};
         scripted.QueueChoice(text);
         EXPECT_NE(FindFile("Which?", &rec), 0);
       }},
      {"PutFile", [&] {
         NavReplyRecord reply;
         // The cancelled run shows that the bracket is closed and the globals are restored on that
         // way out too.
         scripted.QueueCancel();
         EXPECT_EQ(PutFile(prompt, &reply, name, 0), 0);
       }},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    Bracket::starts = Bracket::ends = 0;
    // A value the nesting cannot be taken for, so a run that missed the chooser would not pass for
    // a paused watch.
    watching.nesting = -1;
    LMSetCurActivate(activate);
    LMSetCurDeactive(deactive);
    run.choose();
    EXPECT_EQ(watching.nesting, 0) << "the watch is paused while the chooser is up";
    EXPECT_EQ(WatchCursorNesting(), 2);
    EXPECT_EQ(LMGetCurActivate(), activate);
    EXPECT_EQ(LMGetCurDeactive(), deactive);
    EXPECT_EQ(Bracket::starts, 1);
    EXPECT_EQ(Bracket::ends, 1);
  }
  // Balances the two starts above. TearDown resets only the start hook, so the end hook and the
  // window globals are cleared here.
  EndWatchCursor();
  EndWatchCursor();
  MsgPrintEndHook = nullptr;
  LMSetCurActivate(nullptr);
  LMSetCurDeactive(nullptr);
}

}  // namespace
