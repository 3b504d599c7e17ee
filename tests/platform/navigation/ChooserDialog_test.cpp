// The navigation dialogs driven as a person would, through posted keys and
// clicks: choosing a file in another folder by keys and by mouse (places,
// the folder pop-up, Command-up, Command-D), cancelling each dialog every
// way, saving with and without the replace question, names refused in the
// dialog, choosing a folder, and the dialogs' pictures as PNG files in the
// build folder (navigation-open.png, navigation-save.png,
// navigation-replace.png, navigation-refusal.png).
#include "NavigationTestSupport.h"
#include "platform/controls/Control.h"
#include "platform/files/VolumeSpace.h"
#include "platform/navigation/NavigationChooser.h"
#include "platform/textedit/TextEdit.h"

namespace {

// A test first hands its steps to Drive and then calls Open or Save, which return only when the
// dialog ends. A step that returns false is not done yet and is tried again, so a step can wait
// for the folder or dialog it needs. AllStepsRan then shows that the dialog did not end early.
class ChooserDialogTest : public NavigationTest {
 protected:
  void SetUp() override {
    // The base sets up the folders that the calls below add to, so it goes first. Desktop and
    // Documents, which the tests also find in home, are not made here.
    NavigationTest::SetUp();
    Dir("home/Data");
    Dir("home/Experiments");
    stroop_ = File("home/Experiments/stroop.txt");
    // A file of another type, which a dialog for texts has to leave out of its list.
    File("home/Experiments/notes.pict", 'PICT');
    old_ = File("home/Data/old.txt", 'TEXT', "kept");
  }
  void TearDown() override {
    // Lifts the pretended free space even when a test stopped halfway, so that a full disk does
    // not carry over into the next test.
    volume_space_test::SetFreeBytes(std::nullopt);
    NavigationTest::TearDown();
  }

  static std::string NameField(DialogPtr d) {
    Handle h = nullptr;
    GetDialogItem(d, kChooserNameItem, nullptr, &h, nullptr);
    Str255 s;
    GetDialogItemText(h, s);
    return PStringToString(s);
  }
  // The button of that title in a dialog (the replace question's too).
  static Point Button(DialogPtr d, const std::string& title) {
    // Dialog items are numbered from 1, so the count itself is the last valid item.
    for (int16_t i = 1; i <= CountDITL(d); ++i) {
      int16_t type = 0;
      Handle h = nullptr;
      GetDialogItem(d, i, &type, &h, nullptr);
      // The disable bit is masked off so that a button matches whether or not it is enabled. Other
      // controls and texts are passed over before their handle is taken for a ControlHandle.
      if ((type & ~itemDisable) != ctrlItem + btnCtrl) continue;
      Str255 t;
      GetControlTitle(reinterpret_cast<ControlHandle>(h), t);
      if (PStringToString(t) == title) return ItemPoint(d, i);
    }
    // This marks the test as failed but does not stop it, so the caller still gets a point to
    // click.
    ADD_FAILURE() << "no button " << title;
    return Point{0, 0};
  }
  static bool Shows(DialogPtr d, const std::string& folder) {
    // IsChooser is asked first, so the folder is read only from a chooser and not from the replace
    // question.
    return IsChooser(d) && navigation_test::ShownFolder(d) == folder;
  }
  void SavePicture(const char* name) {
    EXPECT_EQ(SaveScreenPNG((std::string(MENTOVA_BUILD_DIR) + "/" + name).c_str()), noErr);
  }

  // Runs the open dialog until it ends, so the steps must have been given to Drive before. By
  // default only texts are asked for.
  OSErr Open(const std::string& startIn, FSSpec* chosen, std::vector<OSType> types = {'TEXT'}) {
    ChooseFileRequest request;
    request.prompt = "Choose a script:";
    request.types = std::move(types);
    request.defaultLocation = Folder(startIn);
    return NavigationFileChooser().ChooseOneFile(request, chosen);
  }
  // Runs the save dialog from home/Data. With confirm false the dialog does not ask about
  // replacing an existing file.
  OSErr Save(SaveFileReply* reply, bool confirm = true, const std::string& name = "Subject 1") {
    SaveFileRequest request;
    request.prompt = "Save the data as:";
    request.defaultName = name;
    request.defaultLocation = Folder("home/Data");
    request.confirmReplacement = confirm;
    return NavigationFileChooser().DesignateFile(request, reply);
  }

  // Set by SetUp and compared by path with what the dialogs return.
  FSSpec stroop_, old_;
};

TEST_F(ChooserDialogTest, KeysChooseAFileInAnotherFolder) {
  Drive({
      [&](DialogPtr d) {
        if (!Shows(d, "home")) return false;
        // Two letters are needed to be exact: home also holds Data, Desktop and Documents, and
        // "ex" fits Experiments alone.
        Type("ex");  // type-ahead selects the folder
        return true;
      },
      [&](DialogPtr) {
        Key(kKeyReturn);  // Open on a folder opens it
        return true;
      },
      [&](DialogPtr d) {
        // Until the dialog has handled Return it still shows home, so this step waits for the
        // change before it types.
        if (!Shows(d, "Experiments")) return false;
        SavePicture("navigation-open.png");
        Type("s");
        return true;
      },
      [&](DialogPtr) {
        Key(kKeyReturn);
        return true;
      },
  });
  FSSpec chosen;
  ASSERT_EQ(Open("home", &chosen), noErr);
  EXPECT_TRUE(AllStepsRan());
  EXPECT_EQ(PathOf(chosen), PathOf(stroop_)) << "the picture is not shown to an open dialog for texts";
}

TEST_F(ChooserDialogTest, TheMouseAndCommandKeysMoveBetweenFolders) {
  // home holds Data, Desktop, Documents, Experiments; the places are Home,
  // Desktop, Documents.
  Drive({
      [&](DialogPtr d) {
        if (!Shows(d, "home")) return false;
        // Rows count from 0, so 3 is Experiments, the fourth folder of home.
        DoubleClick(FileRow(d, 3));
        return true;
      },
      [&](DialogPtr d) {
        if (!Shows(d, "Experiments")) return false;
        Key(kKeyUp, cmdKey);
        return true;
      },
      [&](DialogPtr d) {
        if (!Shows(d, "home")) return false;
        Key(kKeyD, cmdKey);
        return true;
      },
      [&](DialogPtr d) {
        if (!Shows(d, "Desktop")) return false;
        // Places count from 0 as well: 2 is Documents.
        Click(PlaceRow(d, 2));
        return true;
      },
      [&](DialogPtr d) {
        if (!Shows(d, "Documents")) return false;
        // The pop-up opens with the folder shown on top, its enclosing
        // folders below: drag to the second.
        const Point press = ItemPoint(d, kChooserFolderPopupItem);
        Rect box{};
        GetDialogItem(d, kChooserFolderPopupItem, nullptr, nullptr, &box);
        // The item's box is in the dialog's coordinates, while mouse events need a point on the
        // screen.
        const Point top = Global(d, Point{box.top, box.left});
        // With rows 16 high, 16 goes past the first row and 8 more reaches the middle of the
        // second, the folder that encloses Documents.
        const Point second{static_cast<int16_t>(top.v + 16 + 8), static_cast<int16_t>(top.h + 20)};
        // The whole drag is queued in one step with rising times: press, move 4 later, release 8
        // later. The button is thus still down when the mouse gets to the second row.
        const UInt32 at = Later(10);
        input_.MouseDown(press, 0, at);
        input_.MoveMouse(second, at + 4);
        input_.MouseUp(second, at + 8);
        return true;
      },
      [&](DialogPtr d) {
        if (!Shows(d, "home")) return false;
        DoubleClick(FileRow(d, 3));
        return true;
      },
      [&](DialogPtr d) {
        if (!Shows(d, "Experiments")) return false;
        // Row 0 is stroop.txt only because the picture is left out: notes.pict would sort before
        // it.
        DoubleClick(FileRow(d, 0));  // a file: chosen
        return true;
      },
  });
  FSSpec chosen;
  ASSERT_EQ(Open("home", &chosen), noErr);
  EXPECT_TRUE(AllStepsRan());
  EXPECT_EQ(PathOf(chosen), PathOf(stroop_));
}

TEST_F(ChooserDialogTest, EachDialogCancelsEveryWay) {
  const struct {
    const char* how;
    // The actions capture nothing and so are handed the fixture, whose Key and Click they call.
    std::function<void(ChooserDialogTest*, DialogPtr)> act;
  } ways[] = {
      {"Escape", [](ChooserDialogTest* t, DialogPtr) { t->Key(kKeyEscape); }},
      {"Command-period", [](ChooserDialogTest* t, DialogPtr) { t->Key(kKeyPeriod, cmdKey); }},
      {"the Cancel button", [](ChooserDialogTest* t, DialogPtr d) { t->Click(Button(d, "Cancel")); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    // Three ways times three dialogs make nine runs. The kinds are 0 open, 1 save and 2 choose a
    // folder, and each run needs its own Drive.
    for (int kind = 0; kind < 3; ++kind) {
      Drive({[&](DialogPtr d) {
        if (!IsChooser(d)) return false;
        way.act(this, d);
        return true;
      }});
      FSSpec chosen;
      SaveFileReply reply;
      // Starts as noErr, so a kind that ran no dialog would fail the check below.
      OSErr err = noErr;
      if (kind == 0) err = Open("home", &chosen);
      if (kind == 1) err = Save(&reply);
      if (kind == 2) err = NavigationFileChooser().ChooseFolder({}, &chosen);
      EXPECT_EQ(err, userCanceledErr) << "dialog " << kind;
      EXPECT_TRUE(AllStepsRan());
    }
  }
}

TEST_F(ChooserDialogTest, SavesANewNameAndAsksBeforeReplacing) {
  Drive({
      [&](DialogPtr d) {
        if (!Shows(d, "Data")) return false;
        TEHandle te = GetDialogTextEditHandle(d);
        EXPECT_EQ(NameField(d), "Subject 1");
        EXPECT_EQ(GetDialogKeyboardFocusItem(d), kChooserNameItem);
        // "Subject 1" has nine characters, so a selection from 0 to 9 covers all of it, and the
        // first key typed replaces the whole name.
        EXPECT_TRUE(te && (**te).selStart == 0 && (**te).selEnd == 9) << "the suggested name is selected";
        SavePicture("navigation-save.png");
        Type("Run 2");  // replaces the selection
        return true;
      },
      [&](DialogPtr) {
        Key(kKeyReturn);
        return true;
      },
  });
  SaveFileReply reply;
  ASSERT_EQ(Save(&reply), noErr);
  EXPECT_TRUE(AllStepsRan());
  EXPECT_EQ(PathOf(reply.file), At("home/Data/Run 2"));
  EXPECT_FALSE(reply.replacing);

  // An existing name: Cancel at the question goes back to the dialog,
  // Replace designates the file.
  int questions = 0;
  // The question is told from the save dialog by not being a chooser, so the steps wait in turn
  // for one and then the other.
  Drive({
      [&](DialogPtr d) {
        if (!IsChooser(d)) return false;
        Type("old.txt");
        return true;
      },
      [&](DialogPtr) {
        Key(kKeyReturn);
        return true;
      },
      [&](DialogPtr d) {
        if (IsChooser(d)) return false;
        ++questions;
        Key(kKeyReturn);  // Return is Cancel here
        return true;
      },
      [&](DialogPtr d) {
        if (!IsChooser(d)) return false;
        // Cancelling the question left old.txt in the field, so Return alone brings the question
        // up again.
        Key(kKeyReturn);
        return true;
      },
      [&](DialogPtr d) {
        if (IsChooser(d)) return false;
        ++questions;
        SavePicture("navigation-replace.png");
        Click(Button(d, "Replace"));
        return true;
      },
  });
  ASSERT_EQ(Save(&reply), noErr);
  EXPECT_TRUE(AllStepsRan());
  EXPECT_EQ(questions, 2);
  EXPECT_EQ(PathOf(reply.file), PathOf(old_));
  EXPECT_TRUE(reply.replacing);

  // A caller that asks its own question gets the file without this one.
  Drive({
      [&](DialogPtr d) {
        if (!IsChooser(d)) return false;
        // Names match without regard to case, so OLD.TXT finds old.txt, and the reply gives the
        // spelling of the existing file.
        Type("OLD.TXT");
        return true;
      },
      [&](DialogPtr) {
        Key(kKeyReturn);
        return true;
      },
  });
  ASSERT_EQ(Save(&reply, false), noErr);
  EXPECT_TRUE(AllStepsRan());
  EXPECT_EQ(PathOf(reply.file), PathOf(old_)) << "the name as it is on disk";
  // The reply still says that a file is replaced, so a caller that turned the question off can ask
  // its own.
  EXPECT_TRUE(reply.replacing);
}

TEST_F(ChooserDialogTest, TheNameFieldTakesTheEditingKeys) {
  Drive({
      [&](DialogPtr d) {
        if (!IsChooser(d)) return false;
        // The field goes from "Subject 1", copied, to "Run " typed over it, and then to "Run
        // Subject 1" once the copy is pasted at the end.
        Type("c", cmdKey);  // the suggested name, selected, is copied
        Type("Run ");
        Type("v", cmdKey);
        return true;
      },
      [&](DialogPtr d) {
        // The keys are only posted by a step, and the field changes when the dialog handles them.
        // What they did is therefore checked in the step after.
        EXPECT_EQ(NameField(d), "Run Subject 1");
        Type("a", cmdKey);
        Type("x", cmdKey);
        return true;
      },
      [&](DialogPtr d) {
        EXPECT_EQ(NameField(d), "");
        // The cut put the full name on the clipboard in place of the earlier copy, so this paste
        // brings back "Run Subject 1".
        Type("v", cmdKey);
        Key(kKeyReturn);
        return true;
      },
  });
  SaveFileReply reply;
  ASSERT_EQ(Save(&reply), noErr);
  EXPECT_TRUE(AllStepsRan());
  EXPECT_EQ(PathOf(reply.file), At("home/Data/Run Subject 1"));
}

TEST_F(ChooserDialogTest, RefusesUnwritableNamesInTheDialog) {
  std::vector<std::string> messages;
  auto typeAndSave = [&](const std::string& name) {
    // The step runs long after typeAndSave has returned, so it keeps its own copy of the name.
    return [this, name](DialogPtr d) {
      if (!IsChooser(d)) return false;
      Type(name);  // the refused name is selected, so this replaces it
      Key(kKeyReturn);
      return true;
    };
  };
  // Runs once after each attempt and records the message, even an empty one, so that messages stay
  // in the order of the steps. The picture is taken of the first refusal only.
  auto noteMessage = [&](DialogPtr d) {
    messages.push_back(navigation_test::ShownMessage(d));
    if (messages.size() == 1) SavePicture("navigation-refusal.png");
    return true;
  };
  Drive({
      typeAndSave("Run:2"),
      noteMessage,
      typeAndSave("Run/2"),
      noteMessage,
      [&](DialogPtr d) {
        // The name itself is fine this time. With no free bytes the refusal has to come from the
        // disk being full.
        volume_space_test::SetFreeBytes(0);
        return typeAndSave("Run 2")(d);
      },
      noteMessage,
      [&](DialogPtr d) {
        // Space is back before the last attempt. The refused "Run 2" is still selected, so "x"
        // replaces it and becomes the name saved.
        volume_space_test::SetFreeBytes(std::nullopt);
        Type("x");  // typing clears the message
        return IsChooser(d);
      },
      noteMessage,
      [&](DialogPtr) {
        Key(kKeyReturn);
        return true;
      },
  });
  SaveFileReply reply;
  ASSERT_EQ(Save(&reply), noErr);
  EXPECT_TRUE(AllStepsRan());
  ASSERT_EQ(messages.size(), 4u);
  // Each message is searched for the word that names its cause, which leaves the rest of the
  // wording free to change.
  EXPECT_NE(messages[0].find("colon"), std::string::npos) << messages[0];
  EXPECT_NE(messages[1].find("slash"), std::string::npos) << messages[1];
  EXPECT_NE(messages[2].find("is full"), std::string::npos) << messages[2];
  EXPECT_EQ(messages[3], "");
  EXPECT_EQ(PathOf(reply.file), At("home/Data/x"));
}

TEST_F(ChooserDialogTest, TheSaveDialogsListTakesTheKeyboardByTab) {
  Drive({
      [&](DialogPtr d) {
        if (!Shows(d, "Data")) return false;
        // The dialog starts in Data, which holds no folder to open, so the test first goes up to
        // home.
        Key(kKeyUp, cmdKey);
        return true;
      },
      [&](DialogPtr d) {
        if (!Shows(d, "home")) return false;
        Key(kKeyTab);
        return true;
      },
      [&](DialogPtr d) {
        // The focus item counts only text fields, and 0 means that none of them has the keyboard.
        EXPECT_EQ(GetDialogKeyboardFocusItem(d), 0) << "the list has the keyboard";
        Type("ex");
        // With the list in focus, Return opens the selected folder. With the name in focus, as at
        // the end of this test, it saves.
        Key(kKeyReturn);  // opens the folder selected
        return true;
      },
      [&](DialogPtr d) {
        if (!Shows(d, "Experiments")) return false;
        EXPECT_EQ(NameField(d), "Subject 1") << "typing went to the list";
        Key(kKeyTab);
        return true;
      },
      [&](DialogPtr d) {
        EXPECT_EQ(GetDialogKeyboardFocusItem(d), kChooserNameItem);
        // Coming back by Tab selects the whole name, so this replaces "Subject 1" and does not add
        // to it.
        Type("s2");
        Key(kKeyReturn);
        return true;
      },
  });
  SaveFileReply reply;
  ASSERT_EQ(Save(&reply), noErr);
  EXPECT_TRUE(AllStepsRan());
  EXPECT_EQ(PathOf(reply.file), At("home/Experiments/s2"));
}

TEST_F(ChooserDialogTest, TheFolderDialogChoosesTheSelectedOrTheShownFolder) {
  ChooseFolderRequest request;
  request.prompt = "Where do the data files go?";
  request.defaultLocation = Folder("home");
  for (bool select : {true, false}) {
    SCOPED_TRACE(select ? "a folder selected" : "nothing selected");
    Drive({[&](DialogPtr d) {
      if (!Shows(d, "home")) return false;
      // A single click selects Data without opening it, so the dialog still shows home when Return
      // comes.
      if (select) Click(FileRow(d, 0));  // Data
      // Return here chooses the selected folder, where the open dialog would go into it. With
      // nothing selected, the folder shown is the answer.
      Key(kKeyReturn);
      return true;
    }});
    FSSpec chosen;
    ASSERT_EQ(NavigationFileChooser().ChooseFolder(request, &chosen), noErr);
    EXPECT_TRUE(AllStepsRan());
    EXPECT_EQ(PathOf(chosen), At(select ? "home/Data" : "home"));
  }
}

TEST_F(ChooserDialogTest, ADialogStartsWhereTheLastOneEnded) {
  Drive({[&](DialogPtr d) {
    if (!Shows(d, "home")) return false;
    DoubleClick(FileRow(d, 3));
    return true;
  },
         [&](DialogPtr d) {
           if (!Shows(d, "Experiments")) return false;
           // The dialog is cancelled after moving, so the folder is remembered even when nothing
           // was chosen.
           Key(kKeyEscape);
           return true;
         }});
  FSSpec chosen;
  EXPECT_EQ(Open("home", &chosen), userCanceledErr);
  std::string shownFirst;
  Drive({[&](DialogPtr d) {
    // This step does not wait for a certain folder: it records what the dialog shows when first
    // driven, before any key could move it.
    shownFirst = navigation_test::ShownFolder(d);
    Key(kKeyEscape);
    return true;
  }});
  // An empty request names no folder to start in, which leaves the choice to the one remembered.
  // Open would not do, as it always passes a location.
  EXPECT_EQ(NavigationFileChooser().ChooseOneFile({}, &chosen), userCanceledErr);
  EXPECT_EQ(shownFirst, "Experiments");

  // Forgetting the folder brings back the state before any dialog ran, where the start falls back
  // to Documents.
  navigation_test::ForgetLastFolder();
  Drive({[&](DialogPtr d) {
    shownFirst = navigation_test::ShownFolder(d);
    Key(kKeyEscape);
    return true;
  }});
  EXPECT_EQ(NavigationFileChooser().ChooseOneFile({}, &chosen), userCanceledErr);
  EXPECT_EQ(shownFirst, "Documents") << "without a script folder, Documents";
}

}  // namespace
