// The stimuli window and the event objects: which types an event takes as
// stimuli, connecting a loose event or a stimulus to an event, the window's
// opening, New and Delete through its buttons, and in a factor-table
// context a stimulus switched on and off per cell, with hidden rows.
#include "builder_layout/trial/StimuliWindow.h"

#include <gtest/gtest.h>

#include <cstring>

#include "TrialFixture.h"
#include "builder_core/attributes/AttributesWindow.h"
#include "builder_core/attributes/AttributesWindowMenus.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/hierarchy/TableRedirection.h"
#include "builder_layout/stimuli/StimuliDialog.h"
#include "builder_layout/stimuli/StimulusObjects.h"
#include "foundations/lists/ListUtils.h"
#include "platform/clipboard/Scrap.h"
#include "platform/events/LaterSteps.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/lists/List.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "shell/menus/Menus.h"
#include "platform/screen/GoldenImage.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

using edit_test::Strings;

// Tests the stimuli window and the connecting of events and stimuli, with three designer types
// whose flags say what each takes. OpenEvent writes the script, CellHierarchy optionally makes a
// table context, and OpenWindow opens the window. Edits then go through button clicks or
// StimulusWindowEdit, and the results are read from the script and from Rows.
class StimuliTest : public TrialTest {
 protected:
  // The base class sets up the first two types, Text and Sound, so it has to run before a third is
  // added.
  void SetUp() override {
    TrialTest::SetUp();
    // Text events take Text and Sound stimuli; Sound events take none.
    types.resize(3);
    std::snprintf(types[2].name, sizeof types[2].name, "TextFile");
    std::snprintf(types[2].direct, sizeof types[2].direct, "Stimulus");
    types[2].iconID = 301;
    types[2].attribCount = 1;
    // Shares the fixture's attribute descriptions with the other types; the count of 1 limits it
    // to the first.
    types[2].attribs = attribs.data();
    // The flags list the types taken as stimuli, each name between plus signs.
    std::snprintf(types[0].flags, sizeof types[0].flags, "+Sound+ +Text+");
    // Growing the vector may have moved its storage, so the global table has to be pointed at it
    // again.
    sbOdevs = types.data();
    sbOdevCount = 3;
    options.askObjName = 0;
    // Starts with an empty clipboard, so that a paste cannot bring in what an earlier test left
    // there.
    ZeroScrap();
  }
  void TearDown() override {
    // Closing a window takes it off the list, so the walk starts again from the front after each
    // close instead of asking the closed window for its neighbour. It ends because every pass
    // closes a window or moves on.
    for (WindowPtr w = GetWindowList(); w;) {
      if (GetStimulusWindowData(w)) {
        CloseStimuliDialog(w);
        w = GetWindowList();
      } else {
        w = GetNextWindow(w);
      }
    }
    TrialTest::TearDown();
  }
  // The trial type T holding the Text event E (listing `stimuli`), the
  // loose event L, and one stimulus entry per name in `stimuli`, each
  // with its own `lines`.
  void OpenEvent(const std::vector<std::pair<std::string, Strings>>& stimuli, const Strings& trialLines = {}) {
    // OpenTrial writes the script text, and the kinds, links and type list that connecting would
    // have made are then added by hand. The order matters, as those additions need the entries to
    // exist.
    std::string list;
    Strings extra = {"L::", "\tEventType: Sound"};
    for (auto& [name, lines] : stimuli) {
      list += (list.empty() ? "" : " ") + name;
      extra.push_back(name + "::");
      extra.push_back("\tStimType: Text");
      for (const std::string& l : lines) extra.push_back("\t" + l);
    }
    Strings event = {"EventType: Text"};
    // With no stimuli the attribute is left out altogether, so a test can also start from an event
    // that has no such entry.
    if (!list.empty()) event.push_back("Stimuli: " + list);
    OpenTrial({{"E", event}}, extra, "T", trialLines);
    for (auto& [name, lines] : stimuli) {
      std::string n = name, links = "Links";
      SetOrAddATok(LocateOrCreateDataAttrib(Ref(n), "ObjectType"), 0, const_cast<char*>("Stimulus"));
      // Each stimulus links back to E by name, and the tests for Delete check that this link goes
      // when the last listing does.
      AddATok(LocateOrCreateDataAttrib(Ref(n), links.c_str()), -1, 0, const_cast<char*>("E"));
    }
    SetOrAddATok(LocateOrCreateDataAttrib(Ref("L"), "ObjectType"), 0, const_cast<char*>("Event"));
    // The type list, as reading the script's objects makes it.
    EntryRef* listed = LocateDataEntry("Stimuli In Script");
    for (auto& [name, lines] : stimuli) {
      std::string n = name;
      AddATok(listed, -1, 0, n.data());
    }
  }
  // The hierarchy of E in T, a table template writing into `cells`.
  HierRec* CellHierarchy(const std::vector<std::string>& cells) {
    // `cells` names the columns that edits are to be written to. The hierarchy starts out writing
    // to the defaults, and the next call turns it into one that writes to the table.
    HierRec* hrec = GetHierarchy(Ref("E"), nullptr, 0, nullptr);
    UpdateRedirectionEntry(hrec, kTableTemplateIcon);
    // The two lists work together: `names` holds the cell strings and `recs` one record per
    // destination, which says where its strings begin and how many there are.
    ZYMList names = InitZYMList(0, Cstring, 4);
    ZYMList recs = InitZYMList(sizeof(CrossingDestRec), structure, 4);
    for (const std::string& cell : cells) {
      CrossingDestRec rec{};
      // Taken before the name is added, so it is the index the new string will get: for X and Y
      // the records start at 0 and 1.
      rec.start = names->count;
      rec.count = 1;
      std::snprintf(rec.display, sizeof rec.display, "%s", cell.c_str());
      const std::string item = "\x01" + cell;
      AddToZYMList(names, item.c_str(), 0);
      AddToZYMList(recs, &rec, 0);
    }
    hrec->outputNameList = names;
    hrec->outputs = recs;
    return hrec;
  }
  WindowPtr OpenWindow(HierRec* hrec = nullptr) {
    // An event that lists no stimuli has no such attribute yet, and the dialog is opened on that
    // entry, so it is made here first.
    LocateOrCreateAttrib(Ref("E"), "Stimuli");
    DoStimuliDialogWithHier(Ref("E>>Stimuli"), hrec);
    // Goes through the open windows and returns the first that has stimulus data, or null when the
    // dialog did not open.
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
      if (GetStimulusWindowData(w)) return w;
    return nullptr;
  }
  // The names the window's rows show, top first.
  static Strings Rows(WindowPtr w) {
    ListHandle list = GetObjectListListHandle(w);
    Strings out;
    // The list's lower bound is its number of rows. Without a list the loop does not run and the
    // result is empty.
    for (short row = 0; list && row < (**list).dataBounds.bottom; row++) {
      char bytes[256];
      // LGetCell reads the room available from `len` and puts the number of bytes copied back into
      // it, so it is set anew for each row.
      short len = sizeof bytes;
      LGetCell(bytes, &len, Cell{row, 0}, list);
      std::string cell(bytes, static_cast<size_t>(len));
      // What follows a backslash in the cell is not part of the name. A cell without one is kept
      // whole, since substr then runs to the end.
      out.push_back(cell.substr(0, cell.find('\\')));
    }
    return out;
  }
  static void SelectRow(WindowPtr w, short row) {
    // Sets the selection in the list directly, clearing the other rows. The window has not seen a
    // click, so a test that goes on to press a button calls StimuliListBackground first.
    ListHandle list = GetObjectListListHandle(w);
    for (short r = 0; r < (**list).dataBounds.bottom; r++) LSetSelect(r == row, Cell{r, 0}, list);
  }
  void ClickItem(WindowPtr w, short item) {
    // Moves the clock on so that this click is not taken together with the one before it as a
    // double click.
    clock_test::AdvanceTicks(60);
    input->Click(ItemCentre(GetDialogFromWindow(w), item), 0, TickCount() + 2, 1);
    Drain();
  }
  // Chooses row `row` of the modal chooser once it is up.
  void ChooseRowLater(short row) {
    // The chooser runs its own loop and does not return until it is answered, so this has to be
    // called before the command that opens it. The step then finds the chooser as the front
    // window.
    later.At(TickCount() + 3, [this, row] {
      DialogPtr d = GetDialogFromWindow(FrontWindow());
      Rect list{};
      GetDItemRect(d, kObjectListList, &list);
      // Rows are 18 high, and 9 more reaches the middle: row 2 is clicked 45 below the top of the
      // list.
      const Point at{static_cast<short>(list.top + row * 18 + 9), static_cast<short>(list.left + 30)};
      input->Click(GlobalPoint(d, at), 0, TickCount() + 2, 1);
      // OK is pressed 28 ticks after the row, which leaves time for the row to be selected first.
      input->Click(ItemCentre(d, kObjectListOK), 0, TickCount() + 30, 1);
    });
  }
  // A member rather than a local of ChooseRowLater, so that the waiting step is still there after
  // that function has returned.
  LaterSteps later;
  static std::string Title(WindowPtr w) {
    Str255 p;
    GetWTitle(w, p);
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
  }
  static std::string ButtonTitle(WindowPtr w, short item) {
    Str255 p;
    GetControlTitle(reinterpret_cast<ControlHandle>(GetDItemCtl(GetDialogFromWindow(w), item)), p);
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
  }
};

TEST_F(StimuliTest, AnEventTakesExactlyTheTypesItsFlagsName) {
  OpenEvent({}, {});
  struct Case {
    const char* flags;
    const char* stimType;
    short accepted;
  };
  const Case cases[] = {
      {"+Text+", "Text", 1},          {"+Text+", "TextFile", 0}, {"+TEXT+", "text", 1},
      {"+TextFile+", "Text", 0},      {"", "Text", 0},           {"+Sound+ +Text+", "Sound", 1},
  };
  for (const Case& c : cases) {
    std::snprintf(types[0].flags, sizeof types[0].flags, "%s", c.flags);
    // The name must match between its plus signs, in any case of letters: "+Text+" does not let in
    // TextFile, nor "+TextFile+" Text. Empty flags take nothing.
    EXPECT_EQ(TypeAcceptsStimulus(GetEventTypeDescriptor(Ref("E")), c.stimType), c.accepted)
        << c.flags << " / " << c.stimType;
  }
  // The whole field of flags counts, to its last byte.
  std::memset(types[0].flags, 'x', sizeof types[0].flags);
  // The six characters of "+Text+" fill the field to its last byte with no zero after them, so a
  // search that relies on a terminator or stops one short would fail.
  std::memcpy(types[0].flags + sizeof types[0].flags - 6, "+Text+", 6);
  EXPECT_EQ(TypeAcceptsStimulus(&types[0], "Text"), 1);
}

TEST_F(StimuliTest, TheTypeMenuLeavesOnlyAcceptedTypesAndTheCheckSaysWhy) {
  OpenEvent({{"S", {}}});
  // Text now takes the other two types but not itself, which separates the event's own type from
  // the types it accepts.
  std::snprintf(types[0].flags, sizeof types[0].flags, "+TextFile+ +Sound+");
  MenuHandle menu = MakeEventTypesMenu(0, 0);
  ASSERT_NE(menu, nullptr);
  // The result counts the items left enabled. Menu items follow the type table, so item 1 is Text,
  // 2 is Sound and 3 is TextFile.
  EXPECT_EQ(GrayOutNotSubstim(Ref("E"), menu), 2);
  EXPECT_FALSE(IsMenuItemEnabled(menu, 1));
  EXPECT_TRUE(IsMenuItemEnabled(menu, 2));
  EXPECT_TRUE(IsMenuItemEnabled(menu, 3));
  DisposeMenu(menu);

  // Emptied so that Messages holds only what the next check reports; the accepted case further
  // down must report nothing.
  seen().clear();
  EXPECT_EQ(CheckCorrectSubstim(Ref("E"), Ref("S")), 0);
  EXPECT_NE(Messages().find("\"E\" does not take stimuli of the type \"Text\""), std::string::npos) << Messages();
  std::snprintf(types[0].flags, sizeof types[0].flags, "+Text+");
  seen().clear();
  EXPECT_EQ(CheckCorrectSubstim(Ref("E"), Ref("S")), 1);
  EXPECT_EQ(Messages(), "");

  // An event of no designer type takes nothing.
  SetOrAddATok(Ref("E>>EventType"), 0, const_cast<char*>("Unknown"));
  menu = MakeEventTypesMenu(0, 0);
  // With a type that is not in the table there are no flags to go by, so all three items end up
  // gray.
  EXPECT_EQ(GrayOutNotSubstim(Ref("E"), menu), 0);
  for (short i = 1; i <= 3; i++) EXPECT_FALSE(IsMenuItemEnabled(menu, i)) << i;
  DisposeMenu(menu);
}

TEST_F(StimuliTest, ALooseEventConnectedToAnAcceptingEventBecomesItsStimulus) {
  OpenEvent({});
  char event[] = "Event";
  // The item changes kind when it is connected: its EventType becomes StimType with the same
  // value, its recorded kind becomes Stimulus, and it moves from the list of events to the list of
  // stimuli. It also gets a link back to E.
  EXPECT_EQ(ConnectToEvent(Ref("E"), Ref("L"), event), 1);
  EXPECT_EQ(Values("E>>Stimuli"), Strings{"L"});
  EXPECT_EQ(Ref("L>>EventType"), nullptr);
  EXPECT_EQ(Values("L>>StimType"), Strings{"Sound"});
  EXPECT_EQ(Values("BuilderData>>L>>ObjectType"), Strings{"Stimulus"});
  EXPECT_EQ(Values("BuilderData>>L>>Links"), Strings{"E"});
  EXPECT_EQ(Values("BuilderData>>Stimuli In Script"), Strings{"L"});
  EXPECT_EQ(Values("BuilderData>>Events In Script"), Strings{"E"});
  // Listed once only.
  char stimulus[] = "Stimulus";
  // L is a stimulus by now, so it is offered as one, and the refusal comes from its being listed
  // already.
  EXPECT_EQ(ConnectToEvent(Ref("E"), Ref("L"), stimulus), -1);
  EXPECT_EQ(Values("E>>Stimuli"), Strings{"L"});
}

TEST_F(StimuliTest, RefusedConnectionsChangeNothing) {
  // E2 belongs to the trial and is of type Sound, which takes nothing; P has a value in Stimulus;
  // X has a type that is not defined. L and S belong to no event.
  OpenTrial({{"E", {"EventType: Text"}},
             {"E2", {"EventType: Sound"}},
             {"P", {"EventType: Text", "Stimulus: hello"}},
             {"X", {"EventType: Unknown"}}},
            {"L::", "\tEventType: TextFile", "S::", "\tStimType: Text"});
  struct Case {
    const char* what;
    const char* event;
    const char* item;
    const char* type;
  };
  const Case cases[] = {
      {"an owned event", "E", "E2", "Event"},
      {"an event of a type not taken", "E", "L", "Event"},
      {"a kind other than event or stimulus", "E", "S", "Factor"},
      {"an event with a plain stimulus value", "P", "S", "Stimulus"},
      {"the event itself", "E", "E", "Stimulus"},
      {"an event whose type takes nothing", "E2", "S", "Stimulus"},
      {"an event of no designer type", "X", "S", "Stimulus"},
  };
  const std::string before = Saved();
  for (const Case& c : cases) {
    std::string type = c.type;
    EXPECT_EQ(ConnectToEvent(Ref(c.event), Ref(c.item), type.data()), -1) << c.what;
    // Compared after every case, so a refusal that wrote something is caught at the case that
    // caused it and each case starts from the same script.
    EXPECT_EQ(Saved(), before) << c.what;
  }
  char stimulus[] = "Stimulus";
  // Connecting goes one way: an event cannot be attached to a stimulus, whatever kind is claimed
  // for the item.
  EXPECT_EQ(ConnectToStimulus(Ref("S"), Ref("E"), stimulus), -1);
}

TEST_F(StimuliTest, TheWindowIsTitledForItsEventAndShowsItsButtons) {
  OpenEvent({{"Red", {}}, {"Green", {}}});
  WindowPtr w = OpenWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Title(w), "Stimuli for E");
  DialogPtr d = GetDialogFromWindow(w);
  for (short item : {kStimuliOpen, kStimuliDelete, kStimuliNew}) EXPECT_TRUE(IsShownDItem(d, item)) << item;
  EXPECT_FALSE(IsShownDItem(d, kObjectListHeader));
  EXPECT_EQ(ButtonTitle(w, kStimuliNew), "New");
  EXPECT_EQ(ButtonTitle(w, kStimuliDelete), "Delete");
  EXPECT_EQ(Rows(w), (Strings{"Red", "Green"}));
  // Delete needs a selected row, and opening the window selects none.
  EXPECT_EQ(IsEnabledDItem(d, kStimuliDelete), 0) << "nothing selected";
  Rect list{};
  GetDItemRect(d, kObjectListList, &list);
  clock_test::AdvanceTicks(60);
  // The second row, 18 for the row above it and 9 to its middle. The index expected below is 1, as
  // rows count from zero.
  input->Click(GlobalPoint(d, Point{static_cast<short>(list.top + 18 + 9), static_cast<short>(list.left + 60)}), 0,
               TickCount() + 2, 1);
  Drain();
  EXPECT_EQ(SelectedObjectIndex(w), 1);
  EXPECT_EQ(IsEnabledDItem(d, kStimuliDelete), 1);
  EXPECT_EQ(IsEnabledDItem(d, kStimuliOpen), 1);
  Drain();
  // The picture includes the selected second row and the enabled buttons, so it is compared after
  // the click has been drained.
  ExpectGoldenWindow(w, MENTOVA_TEST_FIXTURES, "stimuli-window.png");
}

TEST_F(StimuliTest, NewAndDeleteButtonsAreOneStepEach) {
  OpenEvent({{"Red", {}}});
  WindowPtr w = OpenWindow();
  ASSERT_NE(w, nullptr);
  const std::string start = Saved();
  ClickItem(w, kStimuliNew);
  const Strings listed = Values("E>>Stimuli");
  ASSERT_EQ(listed.size(), 2u);
  // The program picks the new entry's name, so it is read back from the list and used in the
  // checks that follow.
  const std::string made = listed[1];
  // The event's first accepted type, in menu order.
  EXPECT_EQ(Values(made + ">>StimType"), Strings{"Text"});
  EXPECT_EQ(Values("BuilderData>>" + made + ">>Links"), Strings{"E"});
  EXPECT_EQ(Values("BuilderData>>" + made + ">>ObjectType"), Strings{"Stimulus"});
  // The rows do not follow the script until this is called, so it comes before any look at Rows
  // that follows an edit.
  StimuliListBackground(w);
  EXPECT_EQ(Rows(w), (Strings{"Red", made}));
  const std::string added = Saved();
  StimulusWindowEdit(w, edit_Undo, 0);
  EXPECT_EQ(Saved(), start) << "undo takes the new entry back too";
  // A second Undo takes back the first, so the script must return to exactly what New had made.
  StimulusWindowEdit(w, edit_Undo, 0);
  EXPECT_EQ(Saved(), added);

  StimuliListBackground(w);
  SelectRow(w, 0);
  StimuliListBackground(w);
  ClickItem(w, kStimuliDelete);
  EXPECT_EQ(Values("E>>Stimuli"), Strings{made});
  // Delete takes away the link as well as the listing, because no other row of E names Red.
  EXPECT_EQ(Values("BuilderData>>Red>>Links"), Strings{});
  StimulusWindowEdit(w, edit_Undo, 0);
  EXPECT_EQ(Saved(), added);
}

TEST_F(StimuliTest, DeletingOneOfTwoRowsOfAStimulusKeepsItsOwner) {
  OpenEvent({{"Red", {}}});
  // Puts a second Red at index 1 of the list. Naming it twice to OpenEvent would also write the
  // entry itself twice.
  SetOrAddATok(Ref("E>>Stimuli"), 1, const_cast<char*>("Red"));
  ASSERT_EQ(Values("E>>Stimuli"), (Strings{"Red", "Red"}));
  WindowPtr w = OpenWindow();
  ASSERT_NE(w, nullptr);
  SelectRow(w, 1);
  StimulusWindowEdit(w, edit_Clear, 0);
  EXPECT_EQ(Values("E>>Stimuli"), Strings{"Red"});
  // One row still names Red, so the link back to E has to stay; it goes only with the last of
  // them.
  EXPECT_EQ(Values("BuilderData>>Red>>Links"), Strings{"E"});
}

TEST_F(StimuliTest, AnEventThatTakesNoTypeGetsNoNewStimulus) {
  OpenEvent({});
  // Empty flags mean that no type is accepted, so New has no type to give to a stimulus.
  types[0].flags[0] = 0;
  WindowPtr w = OpenWindow();
  ASSERT_NE(w, nullptr);
  const std::string before = Saved();
  StimulusWindowEdit(w, edit_New, 0);
  EXPECT_EQ(Saved(), before);
  // The command must not leave an empty step behind that Undo would then offer.
  EXPECT_EQ(CanScriptUndo(GetDialogFromWindow(w), nullptr), 0);
}

TEST_F(StimuliTest, CutLeavesTheStimulusOnTheClipboardAndDuplicateAddsACopy) {
  OpenEvent({{"Red", {}}});
  WindowPtr w = OpenWindow();
  ASSERT_NE(w, nullptr);
  SelectRow(w, 0);
  StimulusWindowEdit(w, edit_Duplicate, 0);
  EXPECT_EQ(Values("E>>Stimuli"), (Strings{"Red", "Red copy"})) << Saved();
  EXPECT_EQ(Values("Red copy>>StimType"), Strings{"Text"});
  StimuliListBackground(w);
  // Row 0 is Red again after the rows are brought up to date, so the cut removes the original and
  // leaves the copy.
  SelectRow(w, 0);
  StimulusWindowEdit(w, edit_Cut, 0);
  EXPECT_EQ(Values("E>>Stimuli"), Strings{"Red copy"});
  StimulusWindowEdit(w, edit_Paste, 0);
  ASSERT_EQ(Values("E>>Stimuli").size(), 2u);
  // The pasted stimulus is added after the copy and must not be a second listing of it. Its exact
  // name is left open.
  EXPECT_NE(Values("E>>Stimuli")[1], "Red copy");
}

TEST_F(StimuliTest, InCellsANewStimulusIsUsedOnlyWhereEdited) {
  OpenEvent({}, {"FactorTable: x", "CrossingValues:"});
  // Both cells are edited at once, so a single New has to write into X and Y alike.
  WindowPtr w = OpenWindow(CellHierarchy({"X", "Y"}));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(HierWritingToGrid(GetStimulusWindowData(w)->hrec));
  StimulusWindowEdit(w, edit_New, 0);
  const Strings listed = Values("E>>Stimuli");
  ASSERT_EQ(listed.size(), 1u);
  const std::string s = listed[0];
  // The stimulus itself is off by default and on in the edited cells, which keeps it from
  // appearing in the rest of the table.
  EXPECT_EQ(Values(s + ">>UseStimulus"), Strings{"false"});
  for (const char* cell : {"X", "Y"})
    EXPECT_EQ(Values("T>>CrossingValues>>" + s + ">>UseStimulus>>" + cell), Strings{"true"}) << cell;
  StimuliListBackground(w);
  EXPECT_EQ(Rows(w), Strings{s});
}

TEST_F(StimuliTest, InCellsDeleteHidesAndRemovesOnlyWhenEveryCellHasItOff) {
  const Strings cells = {"\tS:>", "\t\tUseStimulus:>> ", "\t\t\tX:>>> TRUE", "\t\t\tY:>>> TRUE"};
  Strings trial = {"FactorTable: x", "CrossingValues:"};
  trial.insert(trial.end(), cells.begin(), cells.end());
  // S is off by default and on in both cells, so it can be removed once X and Y have each been
  // switched off.
  OpenEvent({{"S", {"UseStimulus: FALSE"}}}, trial);
  WindowPtr w = OpenWindow(CellHierarchy({"X"}));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Rows(w), Strings{"S"});
  SelectRow(w, 0);
  // In a table context Delete writes "false" into the edited cell first. The listing stays as long
  // as another cell still uses the stimulus.
  StimulusWindowEdit(w, edit_Clear, 0);
  EXPECT_EQ(Values("T>>CrossingValues>>S>>UseStimulus>>X"), Strings{"false"});
  EXPECT_EQ(Values("E>>Stimuli"), Strings{"S"}) << "still on in Y";
  StimuliListBackground(w);
  EXPECT_EQ(Rows(w), Strings{}) << "off in the edited cell: hidden";
  // The window was opened for X, so it is closed before one is opened for Y.
  CloseStimuliDialog(w);

  w = OpenWindow(CellHierarchy({"Y"}));
  ASSERT_NE(w, nullptr);
  SelectRow(w, 0);
  // With Y off too, neither a cell nor the default uses S any more, so this Delete drops it from
  // the event and removes its link.
  StimulusWindowEdit(w, edit_Clear, 0);
  EXPECT_EQ(Values("E>>Stimuli"), Strings{});
  EXPECT_EQ(Values("BuilderData>>S>>Links"), Strings{});
}

TEST_F(StimuliTest, WithHiddenRowsDeleteRemovesTheRowShown) {
  // S1 is off in X; S2 is on only in X; S3 has no value and shows.
  Strings trial = {"FactorTable: x", "CrossingValues:",  "\tS1:>", "\t\tUseStimulus:>> ", "\t\t\tX:>>> FALSE",
                   "\tS2:>",         "\t\tUseStimulus:>> ", "\t\t\tX:>>> TRUE"};
  OpenEvent({{"S1", {}}, {"S2", {"UseStimulus: 0"}}, {"S3", {}}}, trial);
  WindowPtr w = OpenWindow(CellHierarchy({"X"}));
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(Rows(w), (Strings{"S2", "S3"}));
  // Row 0 on screen is S2, which is at index 1 in the event's list because S1 is hidden. Taking
  // the row number for the index would delete S1.
  SelectRow(w, 0);
  StimulusWindowEdit(w, edit_Clear, 0);
  EXPECT_EQ(Values("E>>Stimuli"), (Strings{"S1", "S3"}));
}

TEST_F(StimuliTest, ImportAddsOnlyAnAcceptedStimulusNotListedYet) {
  // E takes Sound and Text; Doc is a TextFile stimulus, Red is listed.
  OpenEvent({{"Red", {}}, {"Doc", {"StimType: TextFile"}}, {"Beep", {"StimType: Sound"}}});
  // OpenEvent writes "StimType: Text" ahead of a stimulus's own lines, so the type that matters
  // for the refusal is set here directly.
  SetOrAddATok(Ref("Doc>>StimType"), 0, const_cast<char*>("TextFile"));
  // Both calls use index 1: once Doc is gone, Beep has moved up into its place. The two entries
  // remain in the script and can still be chosen for import.
  KillATok(Ref("E>>Stimuli"), 1, 0);
  KillATok(Ref("E>>Stimuli"), 1, 0);
  ASSERT_EQ(Values("E>>Stimuli"), Strings{"Red"});
  WindowPtr w = OpenWindow();
  ASSERT_NE(w, nullptr);
  struct Case {
    short row;
    Strings listed;
    bool message;
  };
  // The chooser lists Red, Doc and Beep.
  const Case cases[] = {{1, {"Red"}, true}, {0, {"Red"}, false}, {2, {"Red", "Beep"}, false}};
  for (const Case& c : cases) {
    seen().clear();
    // Must come before Import, which does not return until the chooser has been answered.
    ChooseRowLater(c.row);
    StimulusWindowEdit(w, edit_Import, 0);
    EXPECT_EQ(Values("E>>Stimuli"), c.listed) << c.row;
    // Choosing Doc is refused with a message because of its type, while choosing Red, already
    // listed, changes nothing and says nothing.
    EXPECT_EQ(Messages().find("does not take") != std::string::npos, c.message) << c.row << Messages();
  }
  // Beep had its link from OpenEvent before it was imported, so a single E shows that importing
  // does not add a second one.
  EXPECT_EQ(Values("BuilderData>>Beep>>Links"), Strings{"E"});
}

TEST_F(StimuliTest, AStimulusListedAlreadyIsSwitchedOnAgainInTheCells) {
  Strings trial = {"FactorTable: x", "CrossingValues:", "\tS:>", "\t\tUseStimulus:>> ", "\t\t\tX:>>> FALSE"};
  OpenEvent({{"S", {}}}, trial);
  HierRec* hrec = CellHierarchy({"X"});
  // A result of 1 means that L is not listed and may be added. For S the answer is 0, and the call
  // also switches it on in X, where it was off.
  EXPECT_EQ(CheckStimAlreadyHere(Ref("E"), Ref("L"), hrec), 1);
  EXPECT_EQ(CheckStimAlreadyHere(Ref("E"), Ref("S"), hrec), 0);
  EXPECT_EQ(Values("T>>CrossingValues>>S>>UseStimulus>>X"), Strings{"true"});
  // No window was given this hierarchy, so the test has to dispose of it.
  TossHierarchy(hrec);
}

TEST_F(StimuliTest, ActivationNamesTheEditMenusObjectAndLeavingForgetsTheStep) {
  OpenEvent({{"Red", {}}});
  MenuHandle edit = NewMenu(kEditMenu, reinterpret_cast<const unsigned char*>("\004Edit"));
  // Items 17 and 18 are the ones renamed, so the menu needs at least 18. The strings are Pascal
  // strings with the length as an octal escape in front.
  for (int i = 1; i <= 18; ++i) AppendMenu(edit, reinterpret_cast<const unsigned char*>("\001x"));
  InsertMenu(edit, 0);
  WindowPtr w = OpenWindow();
  ASSERT_NE(w, nullptr);
  auto item = [&](short n) {
    Str255 p;
    GetMenuItemText(edit, n, p);
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
  };
  ActivateStimuliDialog(w, 1);
  EXPECT_EQ(item(17), "New Stimulus\xC9");
  EXPECT_EQ(item(18), "Get Stimulus\xC9");
  StimulusWindowEdit(w, edit_New, 0);
  ASSERT_EQ(CanScriptUndo(GetDialogFromWindow(w), nullptr), 1);
  // Leaving the window restores the general wording and drops the undo step, so Undo can no longer
  // reach back to the New made before.
  ActivateStimuliDialog(w, 0);
  EXPECT_EQ(item(17), "New Object\xC9");
  EXPECT_EQ(item(18), "Get Object\xC9");
  EXPECT_EQ(CanScriptUndo(GetDialogFromWindow(w), nullptr), 0);
  // Taken out of the menu bar before it is disposed of, so the bar is not left holding a freed
  // menu.
  DeleteMenu(kEditMenu);
  DisposeMenu(edit);
}

TEST_F(StimuliTest, AttributesOfADefaultHierarchyGoIntoTheTablesCells) {
  OpenEvent({{"S", {}}}, {"FactorTable: x", "CrossingValues:"});
  HierRec* hrec = GetHierarchy(Ref("E"), nullptr, 0, nullptr);
  // Confirms the starting point: without the table template this hierarchy writes to defaults,
  // unlike those from CellHierarchy.
  ASSERT_EQ(HierWritingToDefault(hrec), 1);
  OpenStimulusAttribs(Ref("S"), hrec);
  WindowPtr w = GetRefWindow(Ref("S"), kAttribsWindowCode, 0);
  ASSERT_NE(w, nullptr);
  AttribWindow* aw = GetAttribWindow(w);
  ASSERT_NE(aw, nullptr);
  ASSERT_NE(aw->hrec, nullptr);
  // The window's own hierarchy has to point at the trial's table, so attributes edited there go
  // into its cells rather than into S itself.
  EXPECT_TRUE(ReferenceSameEntry(aw->hrec->outputDest, Ref("T>>CrossingValues")));
  CloseAttribsWindow(w);
}

TEST_F(StimuliTest, TheKindsOpenTheAttributesWindowOfTheirType) {
  OpenEvent({{"S", {}}});
  for (const char* name : {"E", "S"}) {
    // An event and a stimulus open through the same procedure, here without a hierarchy, and each
    // window is found by its entry.
    OpenStimulusAttribs(Ref(name), nullptr);
    WindowPtr w = GetRefWindow(Ref(name), kAttribsWindowCode, 0);
    ASSERT_NE(w, nullptr) << name;
    AttribWindow* aw = GetAttribWindow(w);
    ASSERT_NE(aw, nullptr);
    CloseAttribsWindow(w);
  }
  // Slots 6 and 8 of the kind table are those of events and stimuli. They differ in how they
  // connect and share the procedure that opens attributes, so reordering the table would break
  // these checks.
  const ObjectWindowRec& events = objProcRecs[6];
  const ObjectWindowRec& stimuli = objProcRecs[8];
  EXPECT_EQ(events.ConnectProc, ConnectToEvent);
  EXPECT_EQ(stimuli.ConnectProc, ConnectToStimulus);
  EXPECT_EQ(events.AttribsProc, OpenStimulusAttribs);
  EXPECT_EQ(stimuli.AttribsProc, OpenStimulusAttribs);
}

}  // namespace
