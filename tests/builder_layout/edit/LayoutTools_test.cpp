// The layout's tools: creating with and without Shift and with
// `switchToConnect`, connecting (and the order in which the kinds are
// asked), the scissors, removing with the orphans going to the desk, the
// transform between templates, and the items' pop-up menus.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "LayoutEditFixture.h"
#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_layout/window/LayoutDrawing.h"
#include "platform/controls/Control.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/text/PascalStrings.h"
#include "script/values/AttribLocation.h"
#include "toolkit/dialogs/DialogItems.h"
#include "script/values/TokenRead.h"

namespace {

using edit_test::Strings;
using layout_edit_test::Move;

// Sets up a tool by hand, sends scripted presses through the window or calls the tool's function
// directly, then reads the result from the script, the selection, the active palette tool and the
// Undo text. Tests that loop over cases open a new layout each round and must close it and clear
// the undo themselves, as TearDown runs once, after the last round.
class LayoutToolsTest : public layout_edit_test::LayoutEditTest {
 protected:
  // Chooses `tool` with its cursor showing, as the idle procedure leaves it
  // while the mouse is in the area.
  void Choose(short tool) {
    // The two cursor flags are set after the tool is chosen because no idle call runs between here
    // and the press to set them.
    SetTool(tool);
    p->use_special_cursor = 1;
    p->special_cursor_on = 1;
  }
  // A point of the area far from every object and line.
  static Point Empty() {
    // The point lies 20 pixels above the bottom edge and 6 right of the left edge, while the small
    // experiment's objects are drawn elsewhere.
    const Rect area = LayoutArea();
    return Point{static_cast<short>(area.bottom - 20), static_cast<short>(area.left + 6)};
  }
  static Strings Desk() { return Values("BuilderData>>Desk"); }
  static Strings Trashed() { return Values("BuilderData>>Trash"); }
};

TEST_F(LayoutToolsTest, ACreateToolPutsTheObjectOnTheDeskWhereClickedAndShiftKeepsTheTool) {
  struct Case {
    EventModifiers modifiers;
    short switchToConnect;
    short toolAfter;
  };
  // A plain click falls back to the arrow, Shift keeps tool 6 for another object, and
  // switchToConnect moves on to the connect tool.
  for (const Case c : {Case{0, 0, kArrowTool}, Case{shiftKey, 0, 6}, Case{0, 1, kConnectTool}}) {
    SCOPED_TRACE(c.modifiers);
    options.switchToConnect = c.switchToConnect;
    OpenExperiment();
    Choose(6);  // groups
    const Point at = Empty();
    Press(at, c.modifiers);
    EXPECT_EQ(Desk(), Strings{"Group1"});
    // The script stores layout coordinates, so the window point is converted back before
    // comparing, horizontal value first.
    EXPECT_EQ(Position("Group1"), (Strings{std::to_string(XInvPos(at.h)), std::to_string(YInvPos(at.v))}));
    EXPECT_EQ(Selected(), std::vector<std::string>{"Group1"}) << "the new object is selected";
    EXPECT_EQ(p->palette_active, c.toolAfter);
    EXPECT_EQ(layout_test::UndoMenuText(), "Undo Create");
    // Closing the window and dropping the undo record gives the next case a fresh start, with
    // Group1 free as a name again.
    CloseGraphicLayoutWindow(GetDialogWindow(graphic));
    ClearScriptUndo();
  }
}

TEST_F(LayoutToolsTest, APaletteDropCreatesWhereReleasedAndAnEventToolTakesItsType) {
  struct Case {
    short switchToConnect;
    short result;
  };
  for (const Case c : {Case{0, kArrowTool}, Case{1, kConnectTool}}) {
    options.switchToConnect = c.switchToConnect;
    OpenExperiment();
    const Point at = Empty();
    input->MoveMouse(GlobalPoint(graphic, at));
    EventRecord probe{};
    // Looking at the event queue lets the scripted move take effect, so the mouse is already at
    // the drop point when the call below reads it. No button is involved.
    EventAvail(everyEvent, &probe);
    Rect box{};
    // The return value is the tool to select next, and the box is filled with the layout area.
    EXPECT_EQ(GraphicDragIntoHere(&box, graphic, 8, 1), c.result);
    const Rect area = LayoutArea();
    EXPECT_TRUE(EqualRect(&box, &area));
    EXPECT_EQ(Desk(), Strings{"Block1"});
    EXPECT_EQ(Position("Block1"), (Strings{std::to_string(XInvPos(at.h)), std::to_string(YInvPos(at.v))}));
    EXPECT_EQ(layout_test::UndoMenuText(), "Undo Create");
    CloseGraphicLayoutWindow(GetDialogWindow(graphic));
    ClearScriptUndo();
  }
  // Event tools count only the types the palette shows.
  TypeDesc types[2]{};
  std::snprintf(types[0].name, sizeof types[0].name, "Hidden");
  // The unknown-object icon keeps this type out of the palette, so the first event tool has to
  // resolve to the second entry, Text, and not to index 0.
  types[0].iconID = kUnknownObjectIcon;
  std::snprintf(types[1].name, sizeof types[1].name, "Text");
  std::snprintf(types[1].duration, sizeof types[1].duration, "500");
  types[1].iconID = 200;
  TypeDesc* const savedTypes = sbOdevs;
  const short savedCount = sbOdevCount;
  // The global type table points at a local array for the length of the press. It is put back
  // before the ASSERT further down, which could leave the test early and keep a pointer to a dead
  // array.
  sbOdevs = types;
  sbOdevCount = 2;
  OpenExperiment();
  Choose(kFirstEventTool);
  Press(Empty());
  sbOdevs = savedTypes;
  sbOdevCount = savedCount;
  ASSERT_EQ(Desk().size(), 1u);
  const std::string event = Desk()[0];
  EXPECT_EQ(Values(event + ">>" + BuilderString(_str_EVENT_TYPE)), Strings{"Text"});
  EXPECT_EQ(Values(event + ">>" + BuilderString(_str_DURATION)), Strings{"500"});
}

TEST_F(LayoutToolsTest, ACommandDragFromABlockToAGroupConnectsIt) {
  OpenLines({"E::", "\tGroups: G1 G2", "G1::", "\tBlocks: B1", "G2:: 1", "B1::", "\tTrialTypes: T", "T:: 1", "B2:: 1"});
  Mark("E", "Experiment");
  Mark("G1", "Group", {"E"});
  Mark("G2", "Group", {"E"});
  Mark("B1", "Block", {"G1"});
  Mark("T", "TrialType", {"B1"});
  Mark("B2", "Block");
  // B2 has no owner, so it is placed on the desk before the layout opens; that gives it an item to
  // drag.
  PutObjectOnDesk(Ref("B2"));
  ShowLayout();
  ASSERT_NE(Item("B2"), nullptr);
  SelectOnly({"B2"});
  // Waiting past the double-click time keeps the press from being paired with an earlier one.
  clock_test::AdvanceTicks(GetDblTime() + 1);
  const Point from = IconOf("B2"), to = IconOf("G2");
  // The mouse is 5 pixels off at tick 2 and over G2 at tick 4; the button comes up at tick 6,
  // still over G2, because Press releases at the last move.
  Press(from, cmdKey, {{Offset(from, 5, 5), 2}, {to, 4}}, 6);
  EXPECT_EQ(Values("G2>>Blocks"), Strings{"B2"});
  EXPECT_EQ(layout_test::UndoMenuText(), "Undo Connect");
  EXPECT_EQ(p->palette_active, kArrowTool);
  EXPECT_EQ(Item("G2")->selected, 0) << "the target's mark is gone";
}

// Kinds that refuse every link, noting who was asked to take whom.
namespace refusing {
// A connect procedure is a plain function pointer with no context argument, so the log has to be
// global.
std::vector<std::string> asked;
// Records the question as a sentence and returns -1, the refusal that makes the caller try the
// opposite direction.
short Refuse(EntryRef* owner, EntryRef* item, char* type) {
  char a[kEntryNameBufferSize] = "", b[kEntryNameBufferSize] = "";
  GetEntryName(a, owner);
  GetEntryName(b, item);
  asked.push_back(std::string(a) + " takes " + b + " (" + type + ")");
  return -1;
}
}  // namespace refusing

TEST_F(LayoutToolsTest, ARefusedConnectionAsksTheTargetThenTheSelectedObjectThenExplains) {
  OpenExperiment();
  ObjectWindowRec& groups = objProcRecs[0];
  ObjectWindowRec& blocks = objProcRecs[1];
  // The kinds are addressed by index, so this confirms that entry 1 is the block kind before its
  // procedure is replaced.
  ASSERT_EQ(blocks.icon, kBlockIcon);
  const ObjConnectProc savedGroups = groups.ConnectProc, savedBlocks = blocks.ConnectProc;
  groups.ConnectProc = blocks.ConnectProc = refusing::Refuse;
  refusing::asked.clear();
  SelectOnly({"B1"});
  // DoConnectTool is called without a press, so the modifiers it reads must be set here.
  layout_click_modifiers = 0;
  // The result is 1 although both kinds refuse; 0 is what a held modifier gives, as checked below.
  EXPECT_EQ(DoConnectTool(Item("G2")), 1);
  // The procedure table is shared by all tests, so the real procedures return before anything is
  // checked.
  groups.ConnectProc = savedGroups;
  blocks.ConnectProc = savedBlocks;
  EXPECT_EQ(refusing::asked, (std::vector<std::string>{"G2 takes B1 (Block)", "B1 takes G2 (Group)"}));
  char text[256];
  std::snprintf(text, sizeof text, BuilderString(_msg_BAD_CONNECT), "G2", "B1");
  EXPECT_EQ(messages(), std::vector<std::string>{text});
  // Shift, Option or Control held connects nothing.
  refusing::asked.clear();
  groups.ConnectProc = refusing::Refuse;
  // G2 is the target and its kind would be asked first, so an empty log shows that the modifier
  // stops the tool before any kind is asked.
  layout_click_modifiers = shiftKey;
  EXPECT_EQ(DoConnectTool(Item("G2")), 0);
  groups.ConnectProc = savedGroups;
  EXPECT_TRUE(refusing::asked.empty());
}

TEST_F(LayoutToolsTest, TheScissorsCutTheLinkFoundAtThePressAndAFarClickOnlyBeeps) {
  OpenExperiment();
  LayoutItem* g1 = Item("G1");
  short x1, y1, x2, y2;
  // The press is aimed at the middle of the line from G1 to B1. With ends at y 40 and 80 the
  // middle is 60, so the press goes to 52 and the measuring point lands on 60.
  GetLineEndPoints(XPos(g1), YPos(g1), g1->width, Item("B1"), &x1, &y1, &x2, &y2);
  // The distance is measured from 8 pixels right of and below the press.
  const Point press{static_cast<short>((y1 + y2) / 2 - 8), static_cast<short>((x1 + x2) / 2 - 8)};

  Choose(kScissorsTool);
  const std::string before = Text();
  // The miss comes first, while the link still exists, so the unchanged text shows that distance
  // alone prevented the cut.
  Press(Empty());
  EXPECT_EQ(Text(), before);
  EXPECT_EQ(beep_test::Beeps().size(), 1u);

  beep_test::ClearBeeps();
  Choose(kScissorsTool);
  // The link is picked at the press; the drag to the empty corner must neither cancel the cut nor
  // choose another line.
  Press(press, 0, {{Offset(press, 2, 2), 2}, {Empty(), 4}}, 6);
  EXPECT_TRUE(beep_test::Beeps().empty());
  EXPECT_TRUE(Values("G1>>Blocks").empty()) << "cut although released far from the line";
  EXPECT_EQ(Desk(), Strings{"B1"}) << "the orphan goes to the desk";
  // Cutting a link deletes no object, so the trash stays empty, unlike when an object is removed.
  EXPECT_TRUE(Trashed().empty());
  EXPECT_EQ(layout_test::UndoMenuText(), "Undo Scissors");
}

TEST_F(LayoutToolsTest, RemovingTrashesTheObjectAndPutsWhatItLeavesOwnerlessOnTheDesk) {
  OpenExperiment();
  SelectOnly({"G1"});
  // Only B1 loses its last owner. T still belongs to B1, so it must not appear on the desk as
  // well.
  RemoveSelectedItems();
  EXPECT_EQ(Trashed(), Strings{"G1"});
  EXPECT_EQ(Desk(), Strings{"B1"});
  EXPECT_EQ(Values("B1>>TrialTypes"), Strings{"T"}) << "B1 keeps what it owns";
  EXPECT_EQ(Values("E>>Groups"), Strings{"G2"});
}

TEST_F(LayoutToolsTest, TheTransformTurnsTemplatesBothWaysAndExplainsItselfElsewhere) {
  struct Case {
    const char* name;
    const char* table;  // the template's FactorTable line, null for none
    short answer;
    bool tableAfter;
    size_t messages;
    short toolAfter;
  };
  // A missing table is added and an empty one dropped without a question. A table with contents
  // asks first: Cancel keeps both table and tool, OK drops the table. On a block the tool only
  // explains itself and goes back to the arrow.
  const Case cases[] = {
      {"T", nullptr, MSG_OK, true, 0, kArrowTool},
      {"T", "\tFactorTable:", MSG_OK, false, 0, kArrowTool},
      {"T", "\tFactorTable: a b", MSG_CANCEL, true, 1, kTransformTool},
      {"T", "\tFactorTable: a b", MSG_OK, false, 1, kArrowTool},
      {"B1", nullptr, MSG_OK, false, 1, kArrowTool},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.table ? c.table : ""));
    // A template without a table gets a Duration line instead, so that T has an attribute in every
    // case.
    OpenLines({"E::", "\tGroups: G1", "G1::", "\tBlocks: B1", "B1::", "\tTrialTypes: T", "T::",
               c.table ? c.table : "\tDuration: 1"});
    Mark("E", "Experiment");
    Mark("G1", "Group", {"E"});
    Mark("B1", "Block", {"G1"});
    Mark("T", "TrialType", {"B1"});
    ShowLayout();
    messages().clear();
    answer() = c.answer;
    Choose(kTransformTool);
    clock_test::AdvanceTicks(GetDblTime() + 1);
    Press(IconOf(c.name));
    EXPECT_EQ(LocateAttrib(Ref(c.name), "FactorTable") != nullptr, c.tableAfter);
    EXPECT_EQ(messages().size(), c.messages);
    if (c.messages) {
      const short which = std::string(c.name) == "B1" ? _msg_TRANSFORM_USE : _msg_WARN_TRANSFORM;
      EXPECT_EQ(messages()[0], BuilderString(which));
    }
    EXPECT_EQ(p->palette_active, c.toolAfter);
    // The idle call lets the layout take up the changed script before the icon is read.
    Idle();
    if (std::string(c.name) == "T") {
      // Only the low 16 bits of the icon value are compared.
      EXPECT_EQ(Item("T")->icon & 0xFFFF, c.tableAfter ? kTableTemplateIcon : kTrialTypeIcon);
    }
    CloseGraphicLayoutWindow(GetDialogWindow(graphic));
    ClearScriptUndo();
  }
}

// The warning's OK button reads "Transform".
namespace alert {
std::string okTitle;
// Reads the button's title while the dialog is up and returns the item unchanged, so the user's
// choice still stands. For a button, the item's handle is its control.
short Read(DialogPtr d, short item) {
  int16_t type = 0;
  Handle h = nullptr;
  Rect r{};
  GetDialogItem(d, kMsgItemOK, &type, &h, &r);
  Str255 title;
  if (h) GetControlTitle(reinterpret_cast<ControlHandle>(h), title);
  okTitle = h ? PStringToString(title) : "";
  return item;
}
}  // namespace alert

TEST_F(LayoutToolsTest, TheTransformWarningsOKButtonSaysTransform) {
  OpenLines({"E::", "\tGroups: G1", "G1::", "\tBlocks: B1", "B1::", "\tTrialTypes: T", "T::", "\tFactorTable: a"});
  Mark("E", "Experiment");
  Mark("G1", "Group", {"E"});
  Mark("B1", "Block", {"G1"});
  Mark("T", "TrialType", {"B1"});
  ShowLayout();
  // The start hook would answer the message before a dialog appears, so it is switched off and the
  // real dialog runs with the reading hook instead.
  MsgPrintStartHook = nullptr;
  MsgPrintDebuggingHook = alert::Read;
  alert::okTitle.clear();
  // Return is scheduled before the call, 5 ticks ahead, because the call below does not come back
  // until the dialog has been answered.
  ASSERT_TRUE(input->TypeString("\r", 0, TickCount() + 5));
  DoTransformOperation(Item("T"));
  EXPECT_EQ(alert::okTitle, "Transform");
  EXPECT_EQ(LocateAttrib(Ref("T"), "FactorTable"), nullptr) << "Return takes the default, Transform";
}

TEST_F(LayoutToolsTest, AControlClickPopsUpTheKindsMenu) {
  OpenExperiment();
  SelectOnly({});
  clock_test::AdvanceTicks(GetDblTime() + 1);
  const Point at = IconOf("G1");
  // The menu pops up with its first item under the point.
  const Point first{static_cast<short>(at.v + 1 + 8), static_cast<short>(at.h + 11)};
  // The mouse reaches the first item at tick 2 and lets go there at tick 4, which chooses it.
  Press(at, controlKey, {{first, 2}}, 4);
  EXPECT_EQ(OtherWindows().size(), 1u) << "Edit Group opened the group's window";
  MenuHandle menu = LayoutPopUpMenu(kObjectPopUpMenuID);
  ASSERT_NE(menu, nullptr);
  Strings texts;
  for (short i = 1; i <= 3; i++) {
    Str255 text;
    GetMenuItemText(menu, i, text);
    texts.push_back(PStringToString(text));
  }
  EXPECT_EQ(texts, (Strings{"Edit Group", "Edit Group Attribs", "Edit Group Tables & Lists"}));
  Rect anchor{};
  GetDItemRect(graphic, kLayoutPopUpItem, &anchor);
  // Hiding a dialog item shifts it 16384 pixels to the right, so a left edge beyond 8191 means
  // hidden.
  EXPECT_GT(anchor.left, 8191) << "item 9 is hidden again";

  // The trash's menu: its second item empties the trash.
  CloseOthers();
  SelectOnly({"G2"});
  RemoveSelectedItems();
  ASSERT_EQ(Trashed(), Strings{"G2"});
  Idle();
  clock_test::AdvanceTicks(GetDblTime() + 1);
  const Point trashAt = IconOf("Trash");
  // One row of 16 pixels further down than the first item: 1 + 16 + 8 puts the point 25 pixels
  // below the press.
  const Point second{static_cast<short>(trashAt.v + 1 + 16 + 8), static_cast<short>(trashAt.h + 11)};
  Press(trashAt, controlKey, {{second, 2}}, 4);
  EXPECT_TRUE(Trashed().empty());
  // Emptying removes the entry from the script itself, not just from the trash list.
  EXPECT_EQ(Ref("G2"), nullptr) << "emptied for good";
}

}  // namespace
