// The style editor driven through the input driver: modal runs through the
// dialog runner (changes written at once, Cancel undone), the parts'
// controls, the size and colour pop-ups with the colour picker, the sample's
// place, and modeless windows that follow the script.
#include "attributes/style/StyleEditor.h"

#include <filesystem>
#include <functional>

#include "foundations/messages/WindowRegistry.h"
#include "platform/dialogs/ColorPicker.h"
#include "platform/menus/MenuBar.h"
#include "platform/menus/MenuInternal.h"
#include "platform/screen/Screen.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/FontMap.h"
#include "platform/graphics/text/TextDrawing.h"
#include "runtime/experiment/ExperimentTestSupport.h"
#include "script/edit/EditInterface.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/values/TokenRead.h"
#include "shell/events/EventLoop.h"
#include "shell/services/AsyncEditors.h"
#include "shell/services/DialogRunner.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

// Drives the style editor with timed mouse and key input and checks the tokens it leaves in the
// script. A modal Run returns only when its dialog has ended, so a test sets its callbacks and
// queues its first input beforehand. Hits in the dialog reach Driver, which reads the state and
// queues the next click, while PopUpSeen gets the menu of a pop-up. A modeless Run returns with
// the window still open, and the test then passes events itself through Pump. Both callbacks are
// shared by the whole file and often hold references to a test's locals, so TearDown empties them.
constexpr short kStyleDialogID = 9120;

// The static inside the function keeps one callback for the file. The hook installed in SetUp
// looks it up at each hit, so a test can assign a new lambda between two runs.
std::function<void(DialogPtr, short)>& Driver() {
  static std::function<void(DialogPtr, short)> driver;
  return driver;
}
std::function<void(MenuHandle, short)>& PopUpSeen() {
  static std::function<void(MenuHandle, short)> seen;
  return seen;
}

class StyleEditorTest : public ExperimentTest {
 protected:
  void SetUp() override {
    ExperimentTest::SetUp();
    Register({});
    colorpicker_test::ClearAnswers();
    shell_test::ResetAsyncRemovals();
    style_test::SetHitHook([](DialogPtr d, short hit) {
      // Calling an empty std::function throws, so hits in a test without a callback are dropped
      // here.
      if (Driver()) Driver()(d, hit);
    });
    style_test::SetPopUpHook([](MenuHandle m, short item) {
      if (PopUpSeen()) PopUpSeen()(m, item);
    });
  }
  void TearDown() override {
    // The hooks go before the windows are closed: a callback may refer to locals of the test body,
    // which no longer exist.
    style_test::SetHitHook(nullptr);
    style_test::SetPopUpHook(nullptr);
    Driver() = nullptr;
    PopUpSeen() = nullptr;
    // Closes style windows from the front and stops at the first other window. The loop ends only
    // because CloseStyleWindow takes the front window away.
    for (WindowPtr w = FrontWindow(); w; w = FrontWindow()) {
      if (!StyleRecOf(w)) break;
      CloseStyleWindow(w);
    }
    colorpicker_test::ClearAnswers();
    // One test turns this global off. Setting it back here also covers that test ending early.
    VelmarEnv.theWorld.hasColorQD = true;
    ExperimentTest::TearDown();
  }

  // Loads the text as the script and returns its entry named Text. The check is an EXPECT because
  // GoogleTest's fatal ASSERT cannot be used in a function that returns a value.
  static EntryRef* Use(const char* text) {
    Script({text}, nullptr);
    char name[] = "Text";
    EntryRef* e = LocateEntry(name);
    EXPECT_NE(e, nullptr);
    return e;
  }
  // Copies the token texts before FreeToks releases them. A null string becomes an empty one, and
  // an entry without a token array gives an empty vector.
  static std::vector<std::string> Values(EntryRef* ref) {
    SInt16 n = 0;
    TokenValue* toks = GetToksWithVersions(ref, &n, nullptr);
    std::vector<std::string> out;
    for (SInt16 i = 0; toks && i < n; ++i) out.emplace_back(toks[i].result.string ? toks[i].result.string : "");
    if (toks) FreeToks(toks, n);
    return out;
  }
  // In these tests 1 means accepted or already open, 0 means cancelled and -1 means a modeless
  // window was opened.
  static SInt16 Run(EntryRef* e, const char* message) { return RunDCODCommand(e, "Style", message); }

  // A point of an item (dv, dh from its top-left, or its centre) where the
  // dialog opens.
  static Point At(short item, short dv = -1, short dh = -1) {
    Point c = ItemCenter(kStyleDialogID, item);
    // Only dv is tested, so a caller wanting an offset must give both dv and dh.
    if (dv < 0) return c;
    // The template is opened for a moment just to measure the item. Half its height and width
    // taken from the centre give the top-left corner: a centre at v 110 and a height of 20 put dv
    // 5 at 105.
    DialogPtr d = GetNewDialog(kStyleDialogID, nullptr, kFirstWindowOfClass);
    Rect r{};
    GetDItemRect(d, item, &r);
    DisposeDialog(d);
    return Point{static_cast<short>(c.v - (r.bottom - r.top) / 2 + dv), static_cast<short>(c.h - (r.right - r.left) / 2 + dh)};
  }
  // Input is queued, not performed, so this can be called before the dialog exists. With two
  // clicks in a row the later one needs the larger delay.
  void Click(short item, UInt32 after = 3) { input->Click(At(item), 0, Soon(after), 1); }
  // Pops up the menu of `item` showing `current` and lets go on `choose`.
  void Choose(short item, MenuHandle menu, short current, short choose, UInt32 after = 3) {
    const Point down = At(item, 5, 5);
    const Point corner = At(item, 1, 1);
    // The menu opens with its current item over the box, so the target is the corner plus the
    // distance between the two item tops, and 8 more to land inside the item. With items 16 high,
    // going from item 1 to item 3 would be 32 + 8 = 40 below the corner.
    const Point on{static_cast<short>(corner.v - menus_internal::ItemTop(menu, current, 0) + menus_internal::ItemTop(menu, choose, 0) + 8),
                   static_cast<short>(corner.h + 20)};
    // Press, drag and release get separate times, 3, 5 and 7 by default, so the mouse is on the
    // new item before the button comes up.
    input->MouseDown(down, 0, Soon(after));
    input->MoveMouse(on, Soon(after + 2));
    input->MouseUp(on, Soon(after + 4));
  }
  // Where the PNGs of the editor's windows are kept for a look.
  static std::string Shot(const char* name) {
    const std::filesystem::path dir = std::filesystem::path(MENTOVA_BUILD_DIR) / "test-output";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
  }
  // Passes of the event loop until `done` or 200 passes.
  static void Pump(const std::function<bool()>& done) {
    // The limit turns a condition that never comes true into a failed check instead of a hang.
    // Callers must therefore test the condition again afterwards.
    for (int i = 0; i < 200 && !done(); ++i) MainEvent(1, 0);
  }
};

// Reads the script from inside the hit callback, while the dialog is still open, to show that the
// tick itself writes the token and not OK. The second run starts from that result, so item 8 takes
// Bold off and Cancel has to bring both words back.
TEST_F(StyleEditorTest, ModalChangesAreWrittenAtOnceAndCancelUndoesThem) {
  EntryRef* e = Use("Text:: Chicago 12 Bold Copy Black\r");
  std::vector<std::string> afterItalic;
  Driver() = [&](DialogPtr, short hit) {
    if (hit == 9) {
      afterItalic = Values(e);
      Click(kStyOK);
    }
  };
  // The click on the item must be queued before Run. The one on OK follows from the callback, once
  // the first hit has been handled.
  Click(9);
  EXPECT_EQ(Run(e, nullptr), 1);
  ASSERT_EQ(afterItalic.size(), 5u);
  EXPECT_EQ(afterItalic[2], "Bold Italic ") << "written when ticked";
  EXPECT_EQ(Values(e), (std::vector<std::string>{"Chicago", "12", "Bold Italic ", "Copy", "Black"}));

  Driver() = [&](DialogPtr, short hit) {
    if (hit == 8) Click(kStyCancel);
  };
  Click(8);
  EXPECT_EQ(Run(e, nullptr), 0);
  EXPECT_EQ(Values(e)[2], "Bold Italic ") << "the runner undid the change";
  EXPECT_EQ(FrontWindow(), nullptr);
}

// Types 13 over the old size, opens the size menu from its arrow and looks at the menu through the
// pop-up hook. Item 1 should be the typed size with a check mark, item 2 a divider and item 3 the
// first of the listed sizes.
TEST_F(StyleEditorTest, ATypedSizeIsWrittenAndShownFirstInTheSizeMenu) {
  EntryRef* e = Use("Text:: Chicago 12 \"\" Copy Black\r");
  std::string typed;
  struct Seen {
    std::string first;
    SInt16 mark = 0;
    bool divider = false;
    bool outlined = false;
  } seen;
  PopUpSeen() = [&](MenuHandle m, short) {
    if (GetMenuID(m) != kSizesMenuID) return;
    Str255 s;
    GetMenuItemText(m, 1, s);
    seen.first.assign(reinterpret_cast<char*>(s + 1), s[0]);
    GetItemMark(m, 1, &seen.mark);
    // The items array counts from 0 while the menu calls count from 1, so index 1 is the second
    // item.
    seen.divider = (**m).items[1].divider;
    Style st = 0;
    GetItemStyle(m, 3, &st);
    seen.outlined = (st & outline) != 0;
  };
  Driver() = [&](DialogPtr d, short hit) {
    Str255 t;
    GetDItemText(d, kStySizeText, t);
    // Each key reports a hit. Waiting for two characters skips the hit after the 1, when the
    // number is still incomplete.
    if (hit == kStySizeText && t[0] == 2) {
      typed = Values(e)[1];
      input->Click(At(kStySizeArrow), 0, Soon(3), 2);
    } else if (hit == kStySizeArrow) {
      Click(kStyOK);
    }
  };
  input->TypeString("13", 0, Soon(3), 2);
  EXPECT_EQ(Run(e, nullptr), 1);
  EXPECT_EQ(typed, "13");
  EXPECT_EQ(seen.first, "13");
  EXPECT_EQ(seen.mark, checkMark);
  EXPECT_TRUE(seen.divider) << "a separator under the typed size";
  EXPECT_TRUE(seen.outlined) << "every size of a mapped font is a real one";
  EXPECT_EQ(Values(e)[1], "13");
}

// Runs each message twice, first trying the mode pop-up and then the font pop-up. Which of them
// opens shows what the part has enabled, and the open menu gives the moment to look at the
// dialog's items.
TEST_F(StyleEditorTest, EachPartEnablesOnlyItsControls) {
  struct Case {
    const char* message;
    bool facesOn, sizeText, greyedSize;
  };
  const Case cases[] = {
      {nullptr, true, true, false},
      {"font", false, false, true},
      {"face", true, false, true},
      {"size", false, true, false},
  };
  // This copy of the menu only supplies item positions for Choose and is released at the end of
  // the test.
  MenuHandle modes = GetMenu(kModesMenuID);
  ASSERT_NE(modes, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message ? c.message : "style");
    EntryRef* e = Use("Text:: Chicago 12 \"\" Copy Black\r");
    bool looked = false;
    PopUpSeen() = [&](MenuHandle, short) {
      // The hook passes no dialog, but the dialog is the front window while its menu is up.
      DialogPtr d = FrontWindow();
      looked = true;
      EXPECT_EQ(IsEnabledDItem(d, 9), c.facesOn ? 1 : 0);
      EXPECT_EQ(IsEnabledDItem(d, kStyInvert), 0) << "Invert is never enabled";
      EXPECT_EQ(IsShownDItem(d, kStySizeText), c.sizeText);
      EXPECT_EQ(IsShownDItem(d, kStyGreyedSize), c.greyedSize);
      EXPECT_FALSE(IsShownDItem(d, kStyBackground)) << "no Background attribute";
    };
    // The mode pop-up answers in the whole-style run only; Cancel ends the others.
    Driver() = [&](DialogPtr, short) { Click(kStyCancel); };
    Choose(kStyModePopUp, modes, 9, 9);
    // If the pop-up is off, no hit comes and the callback never queues Cancel. This click at 20
    // ends such a run, well after the release at 7.
    if (c.message) Click(kStyCancel, 20);
    EXPECT_EQ(Run(e, c.message), 0);
    EXPECT_EQ(looked, c.message == nullptr);
    if (!c.message) continue;
    // The font pop-up shows the state of the other parts.
    looked = false;
    PopUpSeen() = [&](MenuHandle, short) {
      DialogPtr d = FrontWindow();
      looked = true;
      EXPECT_EQ(IsEnabledDItem(d, 9), c.facesOn ? 1 : 0);
      EXPECT_EQ(IsShownDItem(d, kStySizeText), c.sizeText);
      EXPECT_EQ(IsShownDItem(d, kStyGreyedSize), c.greyedSize);
    };
    const bool fontPart = std::string(c.message) == "font";
    Driver() = [&](DialogPtr, short) { Click(kStyCancel); };
    input->Click(At(kStyFontPopUp, 5, 5), 0, Soon(3), 2);
    if (!fontPart) Click(kStyCancel, 20);
    EXPECT_EQ(Run(e, c.message), 0);
    EXPECT_EQ(looked, fontPart);
  }
  DisposeMenu(modes);
}

// Three runs on one entry, each starting from the colour the last one wrote: black to a defined
// colour, then to Red, then a picker that is cancelled. The item given to Choose as current must
// match that stored colour, or the drag lands on the wrong item.
TEST_F(StyleEditorTest, TheColourPickerDefinesAColour) {
  EntryRef* e = Use("Text:: Chicago 12 \"\" Copy Black\r");
  // The editor's menu exists only while the module is loaded: a copy places the clicks.
  MenuHandle colours = GetMenu(kColorsMenuID);
  ASSERT_NE(colours, nullptr);
  colorpicker_test::QueueAnswer(RGBColor{65535, 32768, 0});
  Driver() = [&](DialogPtr, short hit) {
    if (hit == kStyColorPopUp) Click(kStyOK);
  };
  Choose(kStyColorPopUp, colours, blackItem, defineItem);
  EXPECT_EQ(Run(e, nullptr), 1);
  EXPECT_EQ(colorpicker_test::LastPrompt(), "Text Color:");
  // The components are written as signed 16-bit numbers: 65535 - 65536 is -1 and 32768 - 65536 is
  // -32768.
  EXPECT_EQ(Values(e)[4], "-1 -32768 0");

  // Cancelled: the colour and its item stay.
  colorpicker_test::QueueAnswer(std::nullopt);
  short itemAfter = 0;
  Driver() = [&](DialogPtr d, short hit) {
    if (hit != kStyColorPopUp) return;
    // The item number is read from the window's record before OK closes the window.
    itemAfter = StyleRecOf(d)->style.colorItem;
    Click(kStyOK);
  };
  Choose(kStyColorPopUp, colours, defineItem, redItem);
  colorpicker_test::ClearAnswers();
  // The second run never opens the picker, so this cancelled answer stays queued for the third
  // run. The calls checked below count from here, since the first run already used the picker.
  colorpicker_test::QueueAnswer(std::nullopt);
  EXPECT_EQ(Run(e, nullptr), 1);
  EXPECT_EQ(itemAfter, redItem) << "a named colour needs no picker";
  EXPECT_EQ(Values(e)[4], "Red");
  EXPECT_EQ(colorpicker_test::Calls(), 0);

  Driver() = [&](DialogPtr d, short hit) {
    if (hit != kStyColorPopUp) return;
    itemAfter = StyleRecOf(d)->style.colorItem;
    Click(kStyOK);
  };
  Choose(kStyColorPopUp, colours, redItem, defineItem);
  EXPECT_EQ(Run(e, nullptr), 1);
  EXPECT_EQ(colorpicker_test::Calls(), 1);
  EXPECT_EQ(itemAfter, redItem) << "cancelling the picker keeps the previous item";
  EXPECT_EQ(Values(e)[4], "Red");
  DisposeMenu(colours);
}

TEST_F(StyleEditorTest, TheBackgroundItemShowsOnlyWithABackgroundAttribute) {
  for (bool background : {false, true}) {
    EntryRef* e = Use(background ? "Text:: Chicago 12 \"\" Copy Black\r Background: white\r"
                                 : "Text:: Chicago 12 \"\" Copy Black\r");
    // Starts at the opposite of what is expected, so the test also fails if the callback never
    // runs.
    bool shown = !background;
    Driver() = [&](DialogPtr d, short) {
      shown = IsShownDItem(d, kStyBackground);
      Click(kStyOK);
    };
    // Any hit would do here. The click on the face item only serves to get the callback called.
    Click(9);
    EXPECT_EQ(Run(e, nullptr), 1);
    EXPECT_EQ(shown, background);
  }
}

// Puts a foreign menu with the editor's colour menu ID into the menu list and then uses the colour
// pop-up. The lookup afterwards must still find the foreign menu, so the editor may neither
// replace nor remove it.
TEST_F(StyleEditorTest, AMenuOfTheSameIDInTheMenuListIsLeftThere) {
  EntryRef* e = Use("Text:: Chicago 12 \"\" Copy Black\r");
  Str255 title = {5, 'O', 't', 'h', 'e', 'r'};
  MenuHandle other = NewMenu(kColorsMenuID, title);
  InsertMenu(other, hierMenu);
  Driver() = [&](DialogPtr, short hit) {
    if (hit == kStyColorPopUp) Click(kStyOK);
  };
  input->Click(At(kStyColorPopUp, 5, 5), 0, Soon(3), 2);
  EXPECT_EQ(Run(e, nullptr), 1);
  EXPECT_EQ(GetMenuHandle(kColorsMenuID), other) << "the Positions editor's menu stays in the list";
  // The menu leaves the list before it is freed, so the list never holds a disposed handle.
  DeleteMenu(kColorsMenuID);
  DisposeMenu(other);
}

TEST_F(StyleEditorTest, WithoutColourDrawingTheDefinedColourIsOff) {
  EntryRef* e = Use("Text:: Chicago 12 \"\" Copy Black\r");
  VelmarEnv.theWorld.hasColorQD = false;
  // True is the wrong answer, so a hook that is never called cannot pass for a disabled item.
  bool enabled = true;
  PopUpSeen() = [&](MenuHandle m, short) {
    if (GetMenuID(m) == kColorsMenuID) enabled = IsMenuItemEnabled(m, defineItem);
  };
  Driver() = [&](DialogPtr, short) { Click(kStyOK); };
  input->Click(At(kStyColorPopUp, 5, 5), 0, Soon(3), 2);
  EXPECT_EQ(Run(e, nullptr), 1);
  EXPECT_FALSE(enabled);
}

// Finds the sample's blue pixels in a picture of the screen and compares their left and bottom
// edges with a position worked out from the font size and the text width.
TEST_F(StyleEditorTest, TheSampleIsCentredOnItsBaseLine) {
  EntryRef* e = Use("Text:: Geneva 24 \"\" Copy Blue\rSample: Stimulus\r");
  const std::string path = Shot("style-modal.png");
  Rect inner{};
  short textWidth = 0;
  ScreenImage img;
  int hits = 0;
  // Underline on and off again: the sample is redrawn plain.
  Driver() = [&](DialogPtr d, short hit) {
    // Only hits on item 10 are counted, because the or stops at other items. The first hit turns
    // underline on and is skipped; the second turns it off, and the picture is taken then.
    if (hit != 10 || ++hits < 2) return;
    GetDItemRect(d, kStySample, &inner);
    // One pixel is taken off each side to leave the item's edge out of the search.
    InsetRect(&inner, 1, 1);
    {
      // StringWidth measures with the font of the current port, so the dialog's port is set for
      // this block. The system font at 12 is put back before the dialog draws again.
      PortSwitch port(d);
      TextFont(kFontIDGeneva);
      TextSize(24);
      Str255 word = {8, 'S', 't', 'i', 'm', 'u', 'l', 'u', 's'};
      textWidth = StringWidth(word);
      TextFont(systemFont);
      TextSize(12);
      // A Rect stores top and left, then bottom and right, in the same order as a Point's v and h,
      // so each pair converts as one point. The screen picture needs global coordinates.
      LocalToGlobal(reinterpret_cast<Point*>(&inner.top));
      LocalToGlobal(reinterpret_cast<Point*>(&inner.bottom));
    }
    img = ReadScreenImage();
    EXPECT_EQ(SaveScreenPNG(path.c_str()), noErr);
    Click(kStyOK);
  };
  Click(10);
  Click(10, 8);
  EXPECT_EQ(Run(e, nullptr), 1);
  ASSERT_GT(img.width, 0);
  // Both start at impossible values, so a sample without any blue pixel fails the checks below.
  int minH = 32767, maxV = -1;
  for (int v = inner.top; v < inner.bottom; ++v)
    for (int h = inner.left; h < inner.right; ++h)
      if ((img.At(h, v) & 0xFFFFFF) == 0x0000FF) {
        minH = std::min(minH, h);
        maxV = std::max(maxV, v);
      }
  const int width = inner.right - inner.left, height = inner.bottom - inner.top;
  const int left = inner.left + (width - textWidth) / 2;
  const int base = inner.bottom - (height - 24) / 2 - 24 / 6;
  EXPECT_NEAR(minH, left, 3) << "the first glyph's ink begins at the pen";
  EXPECT_EQ(maxV, base - 1) << "no descender: the ink ends on the base line";
}

// Follows modeless windows through their life: one window for each entry and part, changes from
// both sides, then Cancel, OK and the close procedure. Run does not wait here, so each step needs
// Pump before its result can be checked.
TEST_F(StyleEditorTest, AModelessWindowStaysOpenAndFollowsTheScript) {
  EntryRef* e = Use("Text:: Chicago 12 Bold Copy Black\r");
  EXPECT_EQ(Run(e, "Async"), -1);
  WindowPtr w = FrontWindow();
  ASSERT_NE(StyleRecOf(w), nullptr);
  WindowProcRec* procs = WindowProcs(w);
  ASSERT_NE(procs, nullptr);
  EXPECT_EQ(procs->verify, 42);
  EXPECT_EQ(procs->closeWithConfig, 1);
  EXPECT_TRUE(GetWindowGoAwayFlag(w)) << "a movable window with a close box";
  EXPECT_EQ(shell_test::AsyncDialogCount(), 1u);

  EXPECT_EQ(Run(e, "Async"), 1) << "the same entry and part: the open window";
  EXPECT_EQ(FrontWindow(), w);
  EXPECT_EQ(Run(e, "Async font"), -1) << "another part: a window of its own";
  WindowPtr font = FrontWindow();
  EXPECT_NE(font, w);
  WindowProcs(font)->CloseProc(font);
  EXPECT_EQ(shell_test::AsyncRemovalCount(font), 1);
  // The clicks that follow are meant for this window, so the test stops if closing the font window
  // left another in front.
  ASSERT_EQ(FrontWindow(), w);

  int hits = 0;
  Driver() = [&](DialogPtr, short) { ++hits; };
  Click(9);
  Pump([&] { return hits > 0; });
  EXPECT_EQ(Values(e)[2], "Bold Italic ");
  // An edit made elsewhere shows at the next idle turn.
  char size[] = "30";
  SetATok(e, 1, size);
  Pump([&] {
    Str255 t;
    GetDItemText(w, kStySizeText, t);
    return std::string(reinterpret_cast<char*>(t + 1), t[0]) == "30";
  });
  Str255 t;
  GetDItemText(w, kStySizeText, t);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(t + 1), t[0]), "30");
  EXPECT_EQ(SaveScreenPNG(Shot("style-modeless.png").c_str()), noErr);
  Click(kStyCancel);
  Pump([&] { return StyleRecOf(w) == nullptr; });
  EXPECT_EQ(StyleRecOf(w), nullptr);
  // Bold is back without the trailing space the editor writes, so the old token text itself was
  // restored. The size stays 30, so Cancel must not put back all five tokens.
  EXPECT_EQ(Values(e), (std::vector<std::string>{"Chicago", "30", "Bold", "Copy", "Black"}))
      << "Cancel undid the window's own change, not the one made elsewhere";
  EXPECT_EQ(shell_test::AsyncDialogCount(), 0u);

  // OK and the close box keep the changes.
  for (bool closeBox : {false, true}) {
    EXPECT_EQ(Run(e, "Async"), -1);
    WindowPtr again = FrontWindow();
    hits = 0;
    Click(closeBox ? 8 : 9);
    Pump([&] { return hits > 0; });
    if (closeBox)
      WindowProcs(again)->CloseProc(again);
    else
      Click(kStyOK);
    Pump([&] { return StyleRecOf(again) == nullptr; });
    EXPECT_EQ(StyleRecOf(again), nullptr);
  }
  EXPECT_EQ(Values(e)[2], "Italic ") << "Italic on, then Bold off";

  // The template was changed for the modeless openings only.
  bool closeBox = true;
  Driver() = [&](DialogPtr d, short) {
    closeBox = GetWindowGoAwayFlag(d);
    Click(kStyOK);
  };
  Click(9);
  EXPECT_EQ(Run(e, nullptr), 1);
  EXPECT_FALSE(closeBox);
}

// Positions count from 0, so Pos 2 is the third token. A negative position and a missing one both
// edit token 0, where the text a is no face word and the face starts out empty.
TEST_F(StyleEditorTest, PosNamesTheEditedTokenAndIsNeverNegative) {
  struct Case {
    const char* message;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"face Pos 2", {"a", "b", "Italic ", "d"}},
      {"face Pos-3", {"Italic ", "b", "", "d"}},
      {"face", {"Italic ", "b", "", "d"}},
  };
  for (const Case& c : cases) {
    EntryRef* e = Use("Text:: a b \"\" d\r");
    Driver() = [&](DialogPtr, short hit) {
      if (hit == 9) Click(kStyOK);
    };
    Click(9);
    EXPECT_EQ(Run(e, c.message), 1) << c.message;
    EXPECT_EQ(Values(e), c.after) << c.message;
  }
}

TEST_F(StyleEditorTest, ASizeTextIsANumberFromOneTo32767) {
  struct Case {
    const char* typed;
    const char* size;
  };
  // Each key is a hit: "70000" leaves the last size that was a number.
  const Case cases[] = {{"0", "12"}, {"70000", "7000"}, {"x", "12"}, {"18", "18"}};
  for (const Case& c : cases) {
    EntryRef* e = Use("Text:: Chicago 12 \"\" Copy Black\r");
    const std::string typed = c.typed;
    Driver() = [&](DialogPtr d, short hit) {
      Str255 t;
      GetDItemText(d, kStySizeText, t);
      // OK waits until the box holds as many characters as were typed, so every key has been
      // handled by then.
      if (hit == kStySizeText && t[0] == typed.size()) Click(kStyOK);
    };
    input->TypeString(c.typed, 0, Soon(3), 2);
    EXPECT_EQ(Run(e, nullptr), 1) << c.typed;
    EXPECT_EQ(Values(e)[1], c.size) << c.typed;
  }
}

// Calls DoCancelStack from the hit callback, while the modal run is still on the stack. The run
// must then unwind like a Cancel: result 0, no window and the old token.
TEST_F(StyleEditorTest, ACancelFromInsideClosesTheDialogAndUndoesItsChanges) {
  EntryRef* e = Use("Text:: Chicago 12 Bold Copy Black\r");
  Driver() = [](DialogPtr, short hit) {
    if (hit == 9) DoCancelStack();
  };
  Click(9);
  EXPECT_EQ(Run(e, nullptr), 0);
  EXPECT_EQ(FrontWindow(), nullptr) << "no dialog left behind";
  EXPECT_EQ(Values(e)[2], "Bold");
}

}  // namespace
