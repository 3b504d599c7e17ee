// Building a dialog: the template found by name and its items taken from
// its own file, the missing template, modal and asynchronous forms, the
// button row, the window's size and place, the dialog's "Position", and a
// snapshot of a built dialog kept beside the build.
#include <filesystem>

#include "KernalTestSupport.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/pixels/PixelAccess.h"

namespace {

using namespace kernal_fixture;

// Builds whole dialogs from scripts and resource files and checks the window that results, or that
// none was made. Run returns -1 for a modeless dialog that stays open and 0 for a modal or failed
// one, and it hands the dialog to a callback while it exists. Modeless dialogs are looked at
// afterwards through built() or the pointer from RunAsync and closed with AsyncStdClose. Sizes are
// read from portRect and places from the content bounds.
class KernalBuildTest : public KernalTest {
 protected:
  // The bounds are in screen coordinates, unlike portRect, so they can be compared with DLOGX,
  // DLOGY and the screen's middle.
  static Rect Content(DialogPtr d) {
    Rect r{};
    GetWindowBounds(d, kWindowContentRgn, &r);
    return r;
  }
};

// What the message alert showed when it was answered.
struct BuildAlertButtons {
  // Shared by all calls, since the hook is a plain function without an object. A test empties it
  // beforehand so that an alert that never came cannot pass on an old list.
  static inline std::vector<short> shown;
  static short Read(DialogPtr alert, short item) {
    shown.clear();
    for (short i : {kMsgItemOK, kMsgItemExit, kMsgItemCancel, kMsgItemExtra})
      if (IsShownDItem(alert, i)) shown.push_back(i);
    return item;
  }
};

TEST_F(KernalBuildTest, AMissingTemplateIsReportedAndNothingIsDrawn) {
  // The template's name comes from the entry's own DLOG attribute here; the next test passes it as
  // an argument to Run.
  OpenLines({"Val:: a", "\tDLOG: Nowhere"});
  EXPECT_EQ(Run("Val", Parts({{_FIELDS_, "Val"}})), 0);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].header, "Custom");
  EXPECT_EQ(seen()[0].icon, 0);
  EXPECT_EQ(seen()[0].text, "The dialog template \"Nowhere\" was not found.");
  EXPECT_EQ(seen()[0].defaultCode, MSG_OK);
  EXPECT_NE(LogText().find("The dialog template \"Nowhere\" was not found."), std::string::npos) << "logged";
  EXPECT_EQ(built(), nullptr);
  EXPECT_EQ(GetWindowList(), nullptr) << "no window was made";
}

TEST_F(KernalBuildTest, TheMissingTemplatesMessageOffersOKAlone) {
  OpenLines({"Val:: a"});
  MsgPrintStartHook = nullptr;
  MsgPrintDebuggingHook = BuildAlertButtons::Read;
  BuildAlertButtons::shown.clear();
  // Cancel could unwind to something, yet it is not offered.
  DoCancelProc = DoCancelStack;
  PushCancelProc([](LogicalAddress) {}, nullptr);
  // Queued ahead of Run, because the alert comes up inside that call and needs an answer before
  // Run can return.
  input_->PressKey(kKeyReturn, 0, TickCount() + 20, 1);
  EXPECT_EQ(Run("Val", Parts({{_FIELDS_, "Val"}}), "", nullptr, "No Such Template"), 0);
  PopCancelProc();
  DoCancelProc = nullptr;
  EXPECT_EQ(BuildAlertButtons::shown, (std::vector<short>{kMsgItemOK}));
}

TEST_F(KernalBuildTest, OnlyTheFalseWordAndZeroKeepADialogModal) {
  struct Case {
    const char* async;  // null: no "Async"
    bool modeless;
  };
  // Words such as "no", "F" and "off" still make the dialog modeless. Only 0 and "false" in either
  // case shown, or no Async at all, leave it modal.
  const Case cases[] = {{"no", true},     {"F", true},      {"off", true},  {"1", true},
                        {"0", false},     {"false", false}, {"FALSE", false}, {nullptr, false}};
  Strings lines;
  for (size_t i = 0; i < std::size(cases); ++i) {
    lines.push_back("V" + std::to_string(i) + ":: a");
    if (cases[i].async) lines.push_back(std::string("\tAsync: ") + cases[i].async);
  }
  OpenLines(lines);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = "V" + std::to_string(i);
    SCOPED_TRACE(cases[i].async ? cases[i].async : "no Async");
    bool closeBox = false;
    // The close box is read in the callback because a modal dialog is already gone when Run
    // returns.
    const SInt16 result = Run(name, Parts({{_FIELDS_, name.c_str()}}), "", [&](DialogPtr d) {
      closeBox = GetWindowGoAwayFlag(d);
    });
    EXPECT_EQ(result, cases[i].modeless ? -1 : 0);
    EXPECT_EQ(closeBox, cases[i].modeless) << "only the modeless dialog has a close box";
    // A modeless dialog outlives Run and has to be closed here, or the empty window list expected
    // next would not hold.
    if (cases[i].modeless) {
      ASSERT_NE(built(), nullptr);
      EXPECT_EQ(AsyncStdClose(built()), 1);
    }
    EXPECT_EQ(GetWindowList(), nullptr);
  }
}

TEST_F(KernalBuildTest, TheButtonRowShowsAsTheFormAndTheDefaultsAsk) {
  struct Case {
    const char* name;
    Strings lines;
    bool okAndCancel, defaults, defaultsEnabled;
    // The top of the first field: 8 without a button row, 40 below one.
    short fieldTop;
  };
  const Case cases[] = {
      {"modeless without defaults: no buttons, 8 pixels before the parts",
       {"V:: a", "\tAsync: yes"}, false, false, false, 8},
      {"modeless with defaults: the Defaults button alone",
       {"V:: a", "\tAsync: yes", "\tDefault: z"}, false, true, true, 40},
      {"modal without defaults: Defaults dimmed", {"V:: a"}, true, true, false, 40},
      {"modal with Default", {"V:: a", "\tDefault: z"}, true, true, true, 40},
      {"modal with Defaults", {"V:: a", "\tDefaults: z"}, true, true, true, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenLines(c.lines);
    std::vector<bool> shown;
    bool enabled = false;
    Rect field{}, port{};
    // Everything is copied out inside the callback, since the modal rows have no dialog left to
    // ask afterwards.
    Run("V", Parts({{_FIELDS_, "V"}}), "", [&](DialogPtr d) {
      for (short i : {kKernalOK, kKernalCancel, kKernalDefaults}) shown.push_back(IsShownDItem(d, i));
      enabled = IsEnabledDItem(d, kKernalDefaults) != 0;
      field = Box(d, Field(d, 0));
      port = d->portRect;
    });
    EXPECT_EQ(shown, (std::vector<bool>{c.okAndCancel, c.okAndCancel, c.defaults}));
    // The enabled state is compared just for rows that show the button; for a hidden one it has no
    // expected value.
    if (c.defaults) {
      EXPECT_EQ(enabled, c.defaultsEnabled);
    }
    EXPECT_EQ(field, (Rect{c.fieldTop, 30, static_cast<short>(c.fieldTop + 16), 280}))
        << "no prompt: 20 in from the left edge, 250 wide";
    // One field takes 24 pixels, 16 for its box and 8 for the gap, so the port is 32 high without
    // buttons and 64 with them.
    EXPECT_EQ(port.bottom - port.top, c.fieldTop + 24) << "the part's block extends the template";
    // Each turn opens a new script with the same entry name "V". The windows go first and then
    // their file, so the next turn finds its own "V" and no earlier one.
    CloseLeftWindows();
    Close(opened.back());
  }
}

TEST_F(KernalBuildTest, HeightWidthAndPlaceComeFromTheDefinition) {
  OpenLines({"Cut:: a b c", "\tAsync: yes", "\tDLOGHeight: 20", "\tDLOGWidth: 500", "\tDLOGX: 100",
             "\tDLOGY: 120", "Centred:: a", "\tAsync: yes"});
  DialogPtr d = RunAsync("Cut", Parts({{_FIELDS_, "Cut"}}));
  ASSERT_NE(d, nullptr);
  // Three fields of 24 pixels below the first 8 would need 80, so the 20 asked for wins over the
  // contents.
  EXPECT_EQ(d->portRect.bottom - d->portRect.top, 20) << "smaller than its three fields: cut";
  EXPECT_EQ(d->portRect.right - d->portRect.left, 500);
  EXPECT_EQ(Content(d).top, 120);
  EXPECT_EQ(Content(d).left, 100);
  EXPECT_EQ(AsyncStdClose(d), 1);

  d = RunAsync("Centred", Parts({{_FIELDS_, "Centred"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Content(d).top, 50) << "50 unless the definition says otherwise";
  const Rect screen = VelmarEnv.screen;
  // The tolerance of 1 allows for halving an odd width.
  EXPECT_NEAR((Content(d).left + Content(d).right) / 2, (screen.left + screen.right) / 2, 1) << "centred across";
}

TEST_F(KernalBuildTest, TheTemplatesItemsComeFromItsOwnFile) {
  // The template's file, and a newer one whose item list of the same ID
  // would hide it from a search of the whole chain.
  ASSERT_GT(OpenResources(R"(
resource 'DLOG' 2000 "Mine"
  bounds 0 0 40 360
  proc 5
  visible false
  items 2000
  title ""
end
resource 'DITL' 2000
  1 button 10 280 30 350 "OK"
  2 button 10 200 30 270 "Cancel"
  3 button 10 10 30 90 "Defaults"
  4 static 10 100 30 190 "From Mine"
end
)",
                          "older.rsrc"),
            0);
  // This file must be opened second: the Resource Manager searches the latest file first, and that
  // is what puts the wrong list in the way. It has a single item, so item 4 below can come from
  // the older file alone.
  ASSERT_GT(OpenResources(R"(
resource 'DITL' 2000
  1 static 10 10 30 90 "Impostor"
end
)",
                          "newer.rsrc"),
            0);
  OpenLines({"Val:: a", "\tAsync: yes", "\tDefault: d", "\tDLOG: Mine"});
  DialogPtr d = RunAsync("Val", Parts({{_FIELDS_, "Val"}}), "");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Text(d, 4), "From Mine");
  EXPECT_EQ(Field(d, 0), 5) << "the parts' items follow the template's four";
  // The template is 40 high, and the first part starts right at its lower edge.
  EXPECT_EQ(Box(d, Field(d, 0)).top, 40);
}

TEST_F(KernalBuildTest, ThePositionOfTheDefinitionKeepsSixteenBits) {
  struct Case {
    const char* position;
    SInt16 fields;
    const char* firstText;
  };
  // A negative "Position" is none, and so is one beyond 16 bits; one beyond
  // a byte still names its token.
  const Case cases[] = {{"-1", 260, "t0"}, {"70000", 260, "t0"}, {"256", 1, "t256"}, {"2", 1, "t2"}};
  // 260 tokens, t0 to t259, so that number 256 exists. Cut down to a byte it would become 0 and
  // show "t0" in place of "t256".
  std::string tokens;
  for (int i = 0; i < 260; ++i) tokens += " t" + std::to_string(i);
  Strings lines;
  for (size_t i = 0; i < std::size(cases); ++i) {
    lines.push_back("P" + std::to_string(i) + "::" + tokens);
    lines.push_back("\tAsync: yes");
    lines.push_back(std::string("\tPosition: ") + cases[i].position);
  }
  OpenLines(lines);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].position);
    const std::string name = "P" + std::to_string(i);
    DialogPtr d = RunAsync(name, Parts({{_FIELDS_, name.c_str()}}));
    ASSERT_NE(d, nullptr);
    // A position that is used gives one field on that token; one that is not leaves a field for
    // each of the 260 tokens.
    EXPECT_EQ(FieldCount(d), cases[i].fields);
    EXPECT_EQ(Text(d, Field(d, 0)), cases[i].firstText);
    EXPECT_EQ(AsyncStdClose(d), 1);
  }
}

TEST_F(KernalBuildTest, APartOfAKindNotBuiltStopsTheBuild) {
  OpenLines({"Val:: a"});
  // The first part is a good one, yet the second part's kind stops the whole build: one message
  // and no window with just the fields in it.
  EXPECT_EQ(Run("Val", Parts({{_FIELDS_, "Val"}, {_DIALS_, "Val"}})), 0);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].header, "Custom");
  EXPECT_EQ(GetWindowList(), nullptr);
}

TEST_F(KernalBuildTest, ABuiltDialogIsKeptAsAPicture) {
  OpenLines({"Val:: 12 7", "\tAsync: yes", "\tDefault: 1 1", "\tPrompts: Width Height", "Other:: x"});
  DialogPtr d = RunAsync("Val", Parts({{_FIELDS_, "Val"}}));
  ASSERT_NE(d, nullptr);
  // The port must be this dialog: LocalToGlobal below converts from the current port.
  SetPort(d);
  // Drawn directly, so that the picture and the pixels read below do not depend on an update
  // event.
  DrawDialog(d);
  const std::string path = std::string(MENTOVA_BUILD_DIR) + "/kernel-dialog.png";
  ASSERT_EQ(SaveScreenPNG(path.c_str()), noErr);
  EXPECT_GT(std::filesystem::file_size(path), 500u);

  auto black = [&](Point local) {
    LocalToGlobal(&local);
    // Pixels are read from the screen itself, in global coordinates, which is why the point is
    // converted first.
    const RGBColor c = GetPixelRGB(&qd.screenBits, local.h, local.v);
    return c.red == 0 && c.green == 0 && c.blue == 0;
  };
  // Each field's frame, just outside its box; nothing inside an empty
  // stretch of it; some ink in each prompt.
  for (SInt16 i = 0; i < 2; ++i) {
    const Rect field = Box(d, Field(d, i));
    // A Point takes the vertical value first. Halfway down the field, 3 pixels left of its box
    // must hit the frame.
    EXPECT_TRUE(black(Point{static_cast<short>((field.top + field.bottom) / 2), static_cast<short>(field.left - 3)}));
    // The values 12 and 7 are short and leave the right end of the field empty, so 5 pixels inside
    // it must not be black.
    EXPECT_FALSE(black(Point{static_cast<short>((field.top + field.bottom) / 2), static_cast<short>(field.right - 5)}));
    const Rect prompt = Box(d, static_cast<SInt16>(Field(d, i) - 1));
    bool ink = false;
    // Where the letters fall is not assumed: the scan covers the prompt's whole box and stops at
    // the first black pixel.
    for (short v = prompt.top; v < prompt.bottom && !ink; ++v)
      for (short h = prompt.left; h < prompt.right && !ink; ++h) ink = black(Point{v, h});
    EXPECT_TRUE(ink) << "prompt " << i;
  }
  EXPECT_FALSE(IsShownDItem(d, kKernalOK));
  // The entry is modeless and has a Default, so the Defaults button stands alone in the row.
  EXPECT_TRUE(IsShownDItem(d, kKernalDefaults));
}

}  // namespace
