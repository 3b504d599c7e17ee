// The serial Button Box setup dialog: the word table, reading and writing
// the condition, the icons, the self-test and the dialog loop.
#include "hardware/bbox/BBoxDCOD.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/ErrorRecovery.h"
#include "hardware/bbox/BBoxLibrary.h"
#include "hardware/bbox/BBoxMain.h"
#include "platform/controls/Control.h"
#include "platform/events/Events.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/icons/ColorIcon.h"
#include "platform/graphics/icons/IconResources.h"
#include "platform/system/Beep.h"
#include "platform/textedit/TextEdit.h"
#include "platform/time/Clock.h"
#include "runtime/devices/SysEnvirons.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ZYMxConfigProto.h"
#include "script/read/EntryRefs.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "runtime/extensions/DCODParams.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/BoxTracking.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/WindowPosition.h"

// Runs the dialog that edits a button mask attribute and tests the box live. The attribute's words
// are the master copy: ReadAttribute turns them into setup's lines and transition, an edit changes
// setup, and WriteAttribute writes the words and reads them back before redrawing. During a test
// SpecialBBox_Filter polls the box and reports a change as a dialog item, which RunDialog shows on
// the icons. Cancel procedures pushed for the dialog and then for the test must be popped in the
// opposite order.
const BBoxWord kBBoxWords[] = {
    {"BUTTON1", 0x01, 1},  {"BUTTON1_DOWN", 0x01, 1}, {"BUTTON1_UP", 0x01, 2}, {"BUTTON1_BOTH", 0x01, 3},
    {"BUTTON2", 0x02, 1},  {"BUTTON2_DOWN", 0x02, 1}, {"BUTTON2_UP", 0x02, 2}, {"BUTTON2_BOTH", 0x02, 3},
    {"BUTTON3", 0x04, 1},  {"BUTTON3_DOWN", 0x04, 1}, {"BUTTON3_UP", 0x04, 2}, {"BUTTON3_BOTH", 0x04, 3},
    {"VOICE", 0x40, 1},    {"VOICE_END", 0x40, 2},    {"VOICE_BOTH", 0x40, 3}, {"ANY", 0xFF, 1},
    {"ANY_DOWN", 0xFF, 1}, {"ANY_UP", 0xFF, 2},       {"ANY_BOTH", 0xFF, 3},   {"LINE4", 0x08, 1},
    {"LINE4_ON", 0x08, 1}, {"LINE4_OFF", 0x08, 2},    {"LINE4_BOTH", 0x08, 3}, {"LINE5", 0x10, 1},
    {"LINE5_ON", 0x10, 1}, {"LINE5_OFF", 0x10, 2},    {"LINE5_BOTH", 0x10, 3}, {"LINE6", 0x20, 1},
    {"LINE6_ON", 0x20, 1}, {"LINE6_OFF", 0x20, 2},    {"LINE6_BOTH", 0x20, 3}, {"LINE8", 0x80, 1},
    {"LINE8_ON", 0x80, 1}, {"LINE8_OFF", 0x80, 2},    {"LINE8_BOTH", 0x80, 3},
};
const short kBBoxWordCount = static_cast<short>(sizeof kBBoxWords / sizeof kBBoxWords[0]);
// Stops the build when a word is added or dropped without this number being changed too.
static_assert(sizeof kBBoxWords / sizeof kBBoxWords[0] == 35);

namespace {

constexpr const char* kTemplateName = "BBox";
// About 0.8 seconds at 60 ticks a second, long enough to see the failure message before it is
// hidden.
constexpr UInt32 kFailurePauseTicks = 50;
constexpr SInt16 kTestWaitMs = 8;
constexpr short kWordsFontSize = 9;

// The lines in the order the words are written, with their words for
// press, release and both, their check box or icon, and their icons.
struct LineRow {
  UInt8 line;
  const char* press;
  const char* release;
  const char* both;
  short item;
  short selectedIcon;  // 0: a check box, no icon
  short onIcon;
};
// SetOurArgs follows this order, not the bit order: mask 0x48 is written as VOICE, then LINE4.
constexpr LineRow kLines[] = {
    {0x01, "BUTTON1", "BUTTON1_UP", "BUTTON1_BOTH", kBBoxButton1Icon, 518, 548},
    {0x02, "BUTTON2", "BUTTON2_UP", "BUTTON2_BOTH", kBBoxButton2Icon, 519, 549},
    {0x04, "BUTTON3", "BUTTON3_UP", "BUTTON3_BOTH", kBBoxButton3Icon, 520, 550},
    {0x40, "VOICE", "VOICE_END", "VOICE_BOTH", kBBoxVoiceIcon, 521, 560},
    {0x08, "LINE4", "LINE4_OFF", "LINE4_BOTH", kBBoxLine4Box, 0, 0},
    {0x10, "LINE5", "LINE5_OFF", "LINE5_BOTH", kBBoxLine5Box, 0, 0},
    {0x20, "LINE6", "LINE6_OFF", "LINE6_BOTH", kBBoxLine6Box, 0, 0},
    {0x80, "LINE8", "LINE8_OFF", "LINE8_BOTH", kBBoxLine8Box, 0, 0},
};
constexpr short kPlainButtonIcon = 530;
constexpr short kPlainVoiceIcon = 531;

// The icon items and the colour icon each shows; ended by item 0.
struct IconPairing {
  short item;
  short icon;
};
constexpr IconPairing kStartingIcons[] = {
    {kBBoxButton1Icon, 530}, {kBBoxButton2Icon, 530}, {kBBoxButton3Icon, 530},
    {kBBoxVoiceIcon, 531},   {kBBoxReleaseIcon, 537}, {kBBoxPressIcon, 536},
    {kBBoxPortAIcon, 532},   {kBBoxPortBIcon, 535},   {0, 0},
};
// The working copy that SetIcon changes; RunDialog refills it from kStartingIcons, so icons
// selected in one dialog do not carry over to the next.
IconPairing iconPairings[sizeof kStartingIcons / sizeof kStartingIcons[0]];

// The dialog's state, for one dialog at a time.
struct Setup {
  DialogPtr dial = nullptr;
  EntryRef* args = nullptr;
  EntryRef* exp = nullptr;
  UInt8 lines = 0;
  SInt16 transition = 1;  // bit 1 press, bit 2 release
  bool modem = true;      // port 'A'
  bool testing = false;
  // Set from the BBOX_NO_SECOND_TEST flag; the test then polls with a wait of 0 instead of
  // kTestWaitMs.
  bool noSecond = false;
  UInt8 shownLines = 0;   // the live lines shown last
  UInt8 answerLines = 0;  // the lines of the last change the filter saw
  // Filled by GetOurArgs with the versions of what it read; CheckOnMaskStrings compares them to
  // notice a script edit. Must go through ReleaseVersionMarkers before the pointer is dropped.
  VersionMarker* vm = nullptr;
  // The attribute's words as read, unknown ones included, for WriteMaskOut.
  std::vector<std::string> words;
};
Setup setup;

// Program-wide counts of the test's answers; the tenth and the twelfth beep.
int changesShown = 0;
int filterAnswers = 0;

bbox_dcod_test::ItemHook itemHook = nullptr;

void Seen(short item) {
  if (itemHook) itemHook(setup.dial, item);
}

// A Pascal string with its length in the first byte; longer text is cut at 255 bytes, the most
// that byte can count.
struct PString {
  Str255 s;
  explicit PString(const char* text) {
    const size_t n = std::strlen(text);
    s[0] = static_cast<unsigned char>(n > 255 ? 255 : n);
    std::memcpy(s + 1, text, s[0]);
  }
};

void SetCheck(short item, bool on) { SetDItemValue(setup.dial, item, on ? 1 : 0); }
bool Checked(short item) {
  Handle h = GetDItemCtl(setup.dial, item);
  return h && GetControlValue(reinterpret_cast<ControlHandle>(h)) != 0;
}
void SetTitle(short item, const char* text) {
  Handle h = GetDItemCtl(setup.dial, item);
  if (h) SetControlTitle(reinterpret_cast<ControlHandle>(h), PString(text).s);
}

// ---- Icons ------------------------------------------------------------------------------

IconPairing* PairingOf(short item) {
  for (IconPairing* p = iconPairings; p->item; ++p)
    if (p->item == item) return p;
  return nullptr;
}

void SetIcon(short which, short icon) {
  // Changes only the pairing; the item has to be drawn afterwards for the new icon to appear.
  if (IconPairing* p = PairingOf(which)) p->icon = icon;
}

// An icon drawn released, or pressed (moved down and right by one pixel).
void DrawIcon(DialogPtr dial, short item, bool pressed) {
  const IconPairing* p = PairingOf(item);
  if (!p || !IsShownDItem(dial, item)) return;
  Rect box;
  GetDItemRect(dial, item, &box);
  PortSwitch port(dial);
  Rect frame = box;
  // Two pixels wider on each side than the box, so the erase also removes an icon drawn shifted by
  // one pixel.
  InsetRect(&frame, -2, -2);
  EraseRect(&frame);
  FrameRect(&frame);
  // The frame was taken from the box before this, so only the icon moves.
  if (pressed) OffsetRect(&box, 1, 1);
  if (CIconHandle icon = GetCIcon(p->icon)) {
    PlotCIcon(&box, icon);
    DisposeCIcon(icon);
  }
}

void ReadrawIcon(DialogPtr dial, short item) { DrawIcon(dial, item, false); }
void PushButton(DialogPtr dial, short item, bool on) { DrawIcon(dial, item, on); }

// Called back during tracking; data carries the item number that HoldDown handed to
// TrackActionBox.
void TrackIcon(const Rect*, intptr_t data, short on) { PushButton(setup.dial, static_cast<short>(data), on != 0); }

// Follows a click on an icon: true when the mouse was let go inside.
bool HoldDown(DialogPtr dial, short item) {
  Rect box;
  GetDItemRect(dial, item, &box);
  // The box is in the dialog's coordinates, and so must the mouse be.
  PortSwitch port(dial);
  const bool inside = TrackActionBox(&box, TrackIcon, item) != 0;
  return inside;
}

// The words of the attribute, small, in item 27.
void WriteMaskOut(DialogPtr dial) {
  std::string text = "BBox Mask: \r";
  for (const std::string& w : setup.words) text += w + " ";
  Rect box;
  GetDItemRect(dial, kBBoxWordsItem, &box);
  if (!IsShownDItem(dial, kBBoxWordsItem)) return;
  PortSwitch port(dial);
  TextSize(kWordsFontSize);
  EraseRect(&box);
  TETextBox(text.data(), static_cast<int32_t>(text.size()), &box, 0);
  // The text size was changed in the dialog's port, so it is put back to 0, the default size, for
  // later text there.
  TextSize(0);
}

// Item 16's drawing: every icon framed, the group frames and the words.
void DrawAllIcons(DialogPtr dial, int16_t) {
  for (const IconPairing* p = iconPairings; p->item; ++p) ReadrawIcon(dial, p->item);
  OutlineDefault(dial);
  Rect group;
  GetDItemRect(dial, kBBoxTestArea, &group);
  if (IsShownDItem(dial, kBBoxTestArea)) {
    PortSwitch port(dial);
    FrameRect(&group);
  }
  WriteMaskOut(dial);
}

void SetMessage(DialogPtr dial, const char* text, short) { SetDItemText(dial, kBBoxMessageItem, PString(text).s); }

// ---- The state on screen ---------------------------------------------------------------------

// The icons and check boxes from the state.
void ShowState() {
  for (const LineRow& row : kLines) {
    const bool on = (setup.lines & row.line) != 0;
    if (row.selectedIcon) {
      SetIcon(row.item, on ? row.selectedIcon : (row.line == 0x40 ? kPlainVoiceIcon : kPlainButtonIcon));
      ReadrawIcon(setup.dial, row.item);
    } else {
      SetCheck(row.item, on);
    }
  }
  // Transition 3 checks both boxes and 2 only release; the bool parameter turns the 2 into true.
  SetCheck(kBBoxPressBox, setup.transition & 1);
  SetCheck(kBBoxReleaseBox, setup.transition & 2);
  SetCheck(kBBoxModemRadio, setup.modem);
  SetCheck(kBBoxPrinterRadio, !setup.modem);
  WriteMaskOut(setup.dial);
}

// Live icons: a line that is on shows pressed, a selected line that is off
// its selected icon; redrawn only where the state changed.
void ShowActive(DialogPtr dial, UInt8 lines) {
  if (lines == setup.shownLines) return;
  for (const LineRow& row : kLines) {
    if (!row.selectedIcon) continue;
    const bool now = (lines & row.line) != 0;
    const bool before = (setup.shownLines & row.line) != 0;
    // With 0x01 shown and 0x03 now on, only button 2 is redrawn.
    if (now == before) continue;
    if (now) {
      SetIcon(row.item, row.onIcon);
      PushButton(dial, row.item, true);
    } else {
      const bool selected = (setup.lines & row.line) != 0;
      SetIcon(row.item, selected ? row.selectedIcon : (row.line == 0x40 ? kPlainVoiceIcon : kPlainButtonIcon));
      PushButton(dial, row.item, false);
    }
  }
  setup.shownLines = lines;
}

// Takes away the exits and the port choice during a test and makes the three lights clickable.
// UnPrepareDialog has to name the same items, or some would stay hidden or enabled after the test.
void PrepareDialog(DialogPtr dial) {
  for (short item : {kBBoxCancelItem, kBBoxOKItem, kBBoxPortAIcon, kBBoxPortBIcon, kBBoxModemRadio, kBBoxPrinterRadio})
    HideDialogItem(dial, item);
  for (short item : {kBBoxLight2Item, kBBoxLight1Item, kBBoxLight3Item}) {
    EnableDItem(dial, item, 1);
    SetCheck(item, true);
  }
  SetDItemText(dial, kBBoxTitleItem, PString("Button Box Test Mode").s);
  SetTitle(kBBoxTestButton, "End Testing Mode");
  ShowDialogItem(dial, kBBoxMessageItem);
  ShowDialogItem(dial, kBBoxTestArea);
}

void UnPrepareDialog(DialogPtr dial) {
  for (short item : {kBBoxCancelItem, kBBoxOKItem, kBBoxPortAIcon, kBBoxPortBIcon, kBBoxModemRadio, kBBoxPrinterRadio})
    ShowDialogItem(dial, item);
  for (short item : {kBBoxLight2Item, kBBoxLight1Item, kBBoxLight3Item}) EnableDItem(dial, item, 0);
  SetDItemText(dial, kBBoxTitleItem, PString("Button Box Setup").s);
  SetTitle(kBBoxTestButton, "Test Button Box");
  HideDialogItem(dial, kBBoxMessageItem);
  HideDialogItem(dial, kBBoxTestArea);
  // Forgetting the live lines makes the next test compare from no line on; ShowState then replaces
  // pressed icons with those of the selection.
  setup.shownLines = 0;
  ShowState();
}

// ---- The self-test -----------------------------------------------------------------------------

void CloseBoxOnCancel(LogicalAddress) { ExEnd(); }

// The test's open, inside a shelter: 1 when the box is open, 2 when not.
SInt32 myExInit(Ptr) {
  UseBBoxRingBuffer(1);
  g_bMyExInit.store(true);
  char path[500];
  GetBBoxSerialDev(path, sizeof path);
  return ExInit(path[0] ? path : nullptr) == 0 ? 1 : 2;
}

void StartTest(DialogPtr dial) {
  PrepareDialog(dial);
  SetMessage(dial, "Self-Test begun...", 0);
  // Pushed before the box is opened, so a cancel during the opening also runs ExEnd. The failure
  // path below and EndTest each pop it.
  PushCancelProc(CloseBoxOnCancel, nullptr);
  // Only 1 means open; any other answer, such as the 2 of a failed ExInit, goes to the closing
  // steps below.
  if (ShelterProc(myExInit, nullptr) == 1) {
    FlushEvents(mDownMask | mUpMask, 0);
    // 7 has the three low bits set, one for each light that PrepareDialog has just checked.
    ExOutput(7, COPY_MODE);
    char text[256];
    std::snprintf(text, sizeof text, "Self-Test Successful\r(%s)", "response mode");
    SetMessage(dial, text, 0);
    UInt8 mask = setup.lines;
    UInt32 time = 0;
    SInt16 timedOut = 0;
    ExInput(bbox_WAIT_FOR_CHANGE, 0, setup.noSecond ? 0 : kTestWaitMs, &mask, &time, &timedOut);
    ShowActive(dial, mask);
    // From here RunDialog uses the polling filter, and EndTest is responsible for closing the box
    // and popping the cancel procedure.
    setup.testing = true;
    return;
  }
  // Failed, or a cancel came back to the shelter: the box closes either way.
  ExEnd();
  PopCancelProc();
  SetMessage(dial, "Self-Test Failed", 0);
  Delay(kFailurePauseTicks, nullptr);
  // Drops clicks made during the pause, which would otherwise act on the items about to be shown
  // again.
  FlushEvents(mDownMask | mUpMask, 0);
  UnPrepareDialog(dial);
}

void EndTest(DialogPtr dial) {
  // Popped along with closing the box, so a later cancel does not call ExEnd for it again.
  PopCancelProc();
  ExEnd();
  setup.testing = false;
  UnPrepareDialog(dial);
}

// ---- Filters -----------------------------------------------------------------------------------

Boolean CheckOnMaskStrings(WindowPtr, EventRecord* evt, int16_t* item) {
  // Versions are compared only on null events, so clicks and keys go on to the normal handling
  // first. Without markers, as after a failed read, no change is reported.
  if (evt->what != nullEvent || !setup.vm || SameVersions(setup.vm)) return false;
  *item = kBBoxScriptChangedHit;
  return true;
}

Boolean SpecialBBox_Filter(DialogPtr dial, EventRecord* evt, int16_t* item) {
  // A mouse press skips the poll, because a change found here would replace the event with
  // kBBoxChangeHit and the click would be lost.
  if (evt->what != mouseDown) {
    UInt8 mask = setup.lines;
    UInt32 time = 0;
    SInt16 timedOut = 0;
    const SInt16 wait = setup.noSecond ? 0 : kTestWaitMs;
    // With a wait, an answer that did not time out counts as a change by itself. With a wait of 0
    // the lines must also differ from those shown, or the same state would be reported at every
    // poll.
    if (ExInput(static_cast<SInt16>(-bbox_WAIT_FOR_CHANGE), 0, wait, &mask, &time, &timedOut) == 0 && !timedOut &&
        (wait > 0 || mask != setup.shownLines)) {
      // The filter can hand back only an item number, so the lines travel to RunDialog through
      // setup.
      setup.answerLines = mask;
      if (++filterAnswers == 12) SysBeep(1);
      *item = kBBoxChangeHit;
      return true;
    }
  }
  return CheckOnMaskStrings(dial, evt, item);
}

// ---- The dialog --------------------------------------------------------------------------------

void DisposeOnCancel(LogicalAddress dial) { CloseNamedDialog(static_cast<DialogPtr>(dial), nullptr); }

// The attribute read again into the state; false when it cannot be.
bool ReadAttribute() {
  char port = 'A';
  // Mode and mask must start at 0, because GetOurArgs ORs each word's bits into them.
  SInt16 mode = 0;
  UInt8 mask = 0;
  if (!GetOurArgs(setup.args, &port, &mode, &mask)) return false;
  setup.lines = mask;
  // An attribute with no known word, such as NONE, leaves mode 0, which is taken as press.
  setup.transition = mode ? mode : 1;
  setup.modem = port != 'B';
  return true;
}

// After an edit: the state to the driver and into the script, read back.
bool WriteAttribute() {
  bbox.input_mode = setup.transition;
  bbox.but_mask = setup.lines;
  bbox.port = setup.modem ? 'A' : 'B';
  SetOurArgs(setup.args, setup.modem ? 'A' : 'B', setup.transition, setup.lines);
  // Reading back also renews the version markers and the word list; without it the filter would
  // take the dialog's own write for an edit of the script.
  if (!ReadAttribute()) return false;
  ShowState();
  return true;
}

void FlipLine(UInt8 line) {
  // Flips one line: 0x03 with 0x02 gives 0x01. Lines with a check box get no drawing here;
  // ShowState sets them after the write.
  setup.lines ^= line;
  for (const LineRow& row : kLines)
    if (row.line == line && row.selectedIcon) {
      SetIcon(row.item, setup.lines & line ? row.selectedIcon : (line == 0x40 ? kPlainVoiceIcon : kPlainButtonIcon));
      ReadrawIcon(setup.dial, row.item);
    }
}

// Answers 0 for an item that has no line, which FlipLine would turn into no change.
UInt8 LineOfItem(short item) {
  for (const LineRow& row : kLines)
    if (row.item == item) return row.line;
  return 0;
}

// Each edit goes into the script as it is made. Cancel takes none of them back here; it only makes
// returnValue 0, and OK makes it 1.
void RunDialog(DCODParams* params) {
  SysEnvirons(2, &VelmarEnv.theWorld);
  setup = Setup{};
  setup.args = params->entry;
  setup.exp = ExperimentEntry();
  // Matched by the TrashRef at the end; in between, reading and writing the port use this entry
  // instead of looking it up again.
  if (setup.exp) UntrashRef(setup.exp);
  std::memcpy(iconPairings, kStartingIcons, sizeof kStartingIcons);
  bbox.stop_bits = bbox_STOP_1;
  bbox.parity = bbox_ODD_PARITY;
  bbox.data_bits = 8;
  bbox.baud = 19200;
  // The answer is not needed here: when the read fails, the fresh setup stands with no lines,
  // press and port A.
  ReadAttribute();

  DialogPtr dial = OpenNamedDialog(kTemplateName, 0);
  // Stays cancel when the dialog cannot be opened, so the caller then gets 0.
  short item = kBBoxCancelItem;
  if (dial) {
    setup.dial = dial;
    CenterDial(dial, -1, -1);
    // From here on a cancel closes the dialog; it is popped just before the normal close so that
    // the dialog is not closed twice.
    PushCancelProc(DisposeOnCancel, dial);
    SetDialogDefaultItem(dial, kBBoxOKItem);
    // This one procedure paints all the icons, the group frame and the words, so no other icon
    // item is given one here.
    SetDItemProc(dial, kBBoxButton3Icon, DrawAllIcons);
    for (short light : {kBBoxLight2Item, kBBoxLight1Item, kBBoxLight3Item}) {
      EnableDItem(dial, light, 0);
      SetCheck(light, true);
    }
    HideDialogItem(dial, kBBoxMessageItem);
    HideDialogItem(dial, kBBoxTestArea);
    ShowState();
    ShowWindow(dial);
    Seen(0);

    for (;;) {
      // Done on every pass, since an edit may have cleared the last selected line or set the first
      // one.
      EnableDItem(dial, kBBoxTestButton, setup.lines != 0);
      item = 0;
      if (setup.testing)
        ModalDialog(SpecialBBox_Filter, &item);
      else
        ZYMModalDialog(CheckOnMaskStrings, &item);
      if (item == 0) continue;  // an event of the window that hit nothing
      if (item == kBBoxCancelItem || item == kBBoxOKItem) break;

      // Cases that leave the attribute alone clear this; the others are written to the script
      // after the switch.
      bool changed = true;
      switch (item) {
        case kBBoxPressIcon:
        case kBBoxReleaseIcon:
          // An icon counts only when the mouse is let go inside it; otherwise the click is dropped
          // and nothing is written.
          if (!HoldDown(dial, item)) {
            changed = false;
            break;
          }
          [[fallthrough]];
        case kBBoxPressBox:
        case kBBoxReleaseBox:
          // From 3, a press hit leaves 2, release only. From 1 it leaves 0, which SetOurArgs
          // writes as press words and ReadAttribute reads back as 1, so press alone cannot be
          // switched off.
          setup.transition ^= item == kBBoxPressIcon || item == kBBoxPressBox ? 1 : 2;
          break;
        case kBBoxPortAIcon:
        case kBBoxPortBIcon:
          if (!HoldDown(dial, item)) {
            changed = false;
            break;
          }
          [[fallthrough]];
        case kBBoxModemRadio:
        case kBBoxPrinterRadio:
          // Only the port that is not chosen changes anything.
          if ((item == kBBoxPortAIcon || item == kBBoxModemRadio) != setup.modem)
            setup.modem = !setup.modem;
          else
            changed = false;
          break;
        case kBBoxVoiceIcon:
        case kBBoxButton2Icon:
        case kBBoxButton1Icon:
        case kBBoxButton3Icon:
          if (!HoldDown(dial, item)) {
            changed = false;
            break;
          }
          FlipLine(LineOfItem(item));
          break;
        case kBBoxLine4Box:
        case kBBoxLine5Box:
        case kBBoxLine6Box:
        case kBBoxLine8Box:
          FlipLine(LineOfItem(item));
          break;
        case kBBoxLight2Item:
        case kBBoxLight1Item:
        case kBBoxLight3Item: {
          changed = false;
          if (!setup.testing) break;
          // The hit does not flip the check box by itself, so the new state is the opposite of the
          // one shown, and the box and the light are both set from it.
          const bool on = !Checked(item);
          SetCheck(item, on);
          const SInt16 line = item == kBBoxLight1Item ? 1 : item == kBBoxLight2Item ? 2 : 3;
          ExOutput(static_cast<SInt16>(-line), on ? ASSERT_MODE : DEASSERT_MODE);
          break;
        }
        case kBBoxTestButton:
          changed = false;
          if (setup.testing)
            EndTest(dial);
          else
            StartTest(dial);
          break;
        case kBBoxChangeHit:
          changed = false;
          if (setup.testing) {
            if (++changesShown == 10) SysBeep(1);
            ShowActive(dial, setup.answerLines);
          }
          break;
        case kBBoxScriptChangedHit:
          // The script decides; nothing goes back in this pass.
          changed = false;
          // An attribute that can no longer be read ends the dialog as a cancel, at the test at
          // the foot of the loop.
          if (!ReadAttribute()) item = kBBoxCancelItem;
          ShowState();
          break;
        default:
          changed = false;
          break;
      }
      if (changed && !WriteAttribute()) item = kBBoxCancelItem;
      Seen(item);
      if (item == kBBoxCancelItem) break;
    }

    // The loop can end during a test, for instance when the attribute is lost. The box must then
    // be closed and its cancel procedure popped before the dialog's own is popped below.
    if (setup.testing) EndTest(dial);
    PopCancelProc();
    CloseNamedDialog(dial, kTemplateName);
  }
  params->returnValue = item == kBBoxOKItem ? 1 : 0;
  // Released before setup is reset, which would drop the pointer to the markers.
  ReleaseVersionMarkers(&setup.vm);
  if (setup.exp) TrashRef(setup.exp);
  setup = Setup{};
}

}  // namespace

// ---- Reading and writing the condition ---------------------------------------------------------------

SInt16 GetOurArgs(EntryRef* args, char* port, SInt16* mode, UInt8* mask) {
  // Old markers and words go even when the reference proves invalid, so an answer of 0 leaves
  // nothing stale for the filter to compare or WriteMaskOut to show.
  ReleaseVersionMarkers(&setup.vm);
  setup.words.clear();
  if (!args || !ValidRef(args)) return 0;
  SInt16 count = 0;
  TokenValue* toks = GetToksWithVersions(args, &count, &setup.vm);
  for (SInt16 i = 0; toks && i < count; ++i) {
    if (toks[i].flags == reference_tok_info || !toks[i].result.string) continue;
    const char* tok = toks[i].result.string;
    setup.words.emplace_back(tok);
    for (const BBoxWord& w : kBBoxWords) {
      if (stricmp_2(tok, w.word) != 0) continue;
      *mask = static_cast<UInt8>(*mask | w.lines);
      *mode = static_cast<SInt16>(*mode | w.transition);
    }
  }
  if (toks) FreeToks(toks, count);
  *port = 'A';
  setup.noSecond = false;
  // Outside a running dialog setup.exp is null, so the experiment is looked up here.
  EntryRef* exp = setup.exp ? setup.exp : ExperimentEntry();
  if (exp) {
    if (EntryRef* portAttrib = LocateAttrib(exp, "BBoxPort")) {
      const char* value = GetATokWithInfoAndVersions(portAttrib, 0, nullptr, nullptr);
      if (value && stricmp_2(value, "Printer") == 0) *port = 'B';
    }
    if (EntryRef* flags = LocateAttrib(exp, "Flags"))
      setup.noSecond = IsInListOfToksWithVersions(flags, "BBOX_NO_SECOND_TEST", nullptr) != 0;
  }
  return 1;
}

void MySetTok(EntryRef* args, SInt16 which, char* value) {
  // Cleared first, so an error left by an earlier call is not taken for this one's.
  ConfigErr = 0;
  SetATok(args, which, value);
  if (ConfigErr == ReplacePastEnd) {
    // Writing past the last word is expected when the new list is longer than the old; the error
    // is cleared and the word appended instead.
    ConfigErr = 0;
    AddATok(args, which, -8, value);
  }
}

void SetOurArgs(EntryRef* args, char port, SInt16 mode, UInt8 mask) {
  EntryRef* exp = setup.exp ? setup.exp : ExperimentEntry();
  if (exp) {
    if (port == 'B') {
      if (EntryRef* portAttrib = LocateOrCreateAttrib(exp, "BBoxPort"))
        MySetTok(portAttrib, 0, const_cast<char*>("Printer"));
    } else if (EntryRef* portAttrib = LocateAttrib(exp, "BBoxPort")) {
      // Reading takes a missing port as modem, so the attribute is updated when present but not
      // created for this value.
      MySetTok(portAttrib, 0, const_cast<char*>("Modem"));
    }
  }
  SInt16 written = 0;
  // Each word replaces the old one at its position; written ends as the number of words to keep.
  auto write = [&](const char* word) { MySetTok(args, written++, const_cast<char*>(word)); };
  const SInt16 transition = mode & 3;
  // All eight lines become a single ANY word. Otherwise each line gets its own: mask 0x05 with
  // transition 2 writes BUTTON1_UP and BUTTON3_UP.
  if (mask == 0xFF) {
    write(transition == 2 ? "ANY_UP" : transition == 3 ? "ANY_BOTH" : "ANY");
  } else {
    for (const LineRow& row : kLines) {
      if (!(mask & row.line)) continue;
      write(transition == 2 ? row.release : transition == 3 ? row.both : row.press);
    }
  }
  // NONE is not in kBBoxWords, so it reads back as no lines.
  if (written == 0) write("NONE");
  // Removes the rest of a longer old list: when BUTTON1 BUTTON2 shrinks to BUTTON1, a leftover
  // BUTTON2 would be read back as selected.
  KillAllToksAfter(args, written, 1);
}

SInt16 BBoxDCODMain(SInt32 mssg, SInt16, void* params) {
  switch (mssg) {
    case kQORXInit:
      InitAllTables(params);
      return 1;
    case kQORXDeinit:
      return 1;
    case kQORXDialogCode: {
      auto* p = static_cast<DCODParams*>(params);
      // Set before the dialog runs, so a cancel that leaves RunDialog early does not look like OK.
      p->returnValue = 0;
      RunDialog(p);
      return 1;
    }
    default:
      return 0;
  }
}

void bbox_dcod_test::SetItemHook(ItemHook hook) { itemHook = hook; }

short bbox_dcod_test::IconOf(short item) {
  const IconPairing* p = PairingOf(item);
  // 0 means the item has no icon; before the first dialog the working table is still all zero, so
  // any item gives 0.
  return p ? p->icon : 0;
}
