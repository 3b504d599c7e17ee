// The options dialogs (see the header): one shared run, and per dialog
// what it shows, what its clicks do and what OK stores, in that order.
#include "shell/options/OptionsDialogs.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "foundations/messages/InterfaceHelpers.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/controls/Control.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Pattern.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "platform/windows/Window.h"
#include "shell/console/Console.h"
#include "shell/menus/MenuEnabling.h"
#include "shell/menus/Menus.h"
#include "shell/scripts/Autoload.h"
#include "shell/startup/Options.h"
#include "shell/startup/ShellGlobals.h"
#include "shell/startup/UpperHooks.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/TextUndo.h"
#include "toolkit/dialogs/WindowPosition.h"
#include "toolkit/windows/DefaultPath.h"

namespace {

// Runs five modal dialogs over the global `options` record with one common loop. Each dialog
// function builds an OptionsPage of callbacks and hands it to RunOptionsDialog, which opens the
// dialog, lets `fill` set the controls, sends clicks to `click` and calls `accept` on OK. Clicks
// change only the controls and locals of the dialog; `options` is written in `accept`, which also
// calls the menu routines and hooks for settings that differ from before. SaveOptions runs only
// after an accepted OK, once the dialog is closed.
enum : short { kOK = 1, kCancel = 2 };
enum : short { kGeneral = 550, kExperiment = 551, kEditor = 552, kBuilder = 553, kGraphic = 554 };
constexpr unsigned short kWarnFlags = ALLOW_OK | OK_DEFAULT;
constexpr short kBuilderMenuID = 303;
constexpr short kWindowsMenuID = 304;

// Empty until SetPassHook gives it a function. It is tested before each call because calling an
// empty std::function throws.
options_test::PassHook passHook;

// Command-keys only, then the universal filter (Return, Tab, the fields).
const unsigned char kGeneralKeys[] = {'*', 's', kOK, '.', kCancel, 'w', kCancel, 'a', 4, 't', 15, 'c', 13, 0, 0};
const unsigned char kExpKeys[] = {'*', 's', kOK, '.', kCancel, 'w', kCancel, 't', 6,
                                  'b', 7,  'e', 10, 'r', 11, 0, 0};
const unsigned char kEditorKeys[] = {'*', 's', kOK, '.', kCancel, 'w', kCancel, 'i', 4,
                                     'm', 8,  'c', 9,  'e', 11, 0, 0};
const unsigned char kBuilderKeys[] = {'*', 's', kOK, '.', kCancel, 'w', kCancel, 'e', 4, 'u', 10, 0, 0};
const unsigned char kGraphicKeys[] = {'*', 's', kOK, '.', kCancel, 'w', kCancel, 'r', 5, 'a', 7, 'i', 8, 0, 0};

ControlHandle Ctl(DialogPtr dial, short item) { return reinterpret_cast<ControlHandle>(GetDItemCtl(dial, item)); }
// An item without a control reads as 0, so it counts as off and no null handle is passed on.
short Value(DialogPtr dial, short item) {
  ControlHandle c = Ctl(dial, item);
  return c ? GetControlValue(c) : 0;
}
// Any non-zero setting is shown as 1, so a box reads back as 0 or 1. The accept callbacks count on
// this when they compare a box with `setting != 0`.
void SetValue(DialogPtr dial, short item, short on) { SetDItemValue(dial, item, on ? 1 : 0); }
void Toggle(DialogPtr dial, short item) { SetValue(dial, item, !Value(dial, item)); }
// Selects `item` of the radio group `group`, clearing the others.
void SelectRadio(DialogPtr dial, const short* group, size_t count, short item) {
  // One pass sets the chosen button and clears the rest; an `item` outside the group leaves no
  // button selected.
  for (size_t i = 0; i < count; ++i) SetValue(dial, group[i], group[i] == item);
}
// Answers the first selected item, or 0 when none is selected. Dialog items count from 1, so 0
// cannot be mistaken for one.
short SelectedRadio(DialogPtr dial, const short* group, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (Value(dial, group[i])) return group[i];
  return 0;
}
bool IsIn(short item, const short* group, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (group[i] == item) return true;
  return false;
}

// Writes with the same sc_NUMBER_READ format that ReadNumber reads with, so that string has to
// suit both printf and scanf of a short.
void SetNumber(DialogPtr dial, short item, short value) {
  char text[16];
  std::snprintf(text, sizeof text, GlobalString(sc_NUMBER_READ), value);
  Str255 p;
  CopyCStringToPascal(text, p);
  SetDItemText(dial, item, p);
}
// The field's number; false (and *value left alone) for a text that is not one.
bool ReadNumber(DialogPtr dial, short item, short* value) {
  Str255 p;
  GetDItemText(dial, item, p);
  char text[256];
  CopyPascalStringToC(p, text);
  short got = 0;
  // An empty field makes sscanf answer EOF instead of 1, so it is refused in the same way as
  // letters are.
  if (std::sscanf(text, GlobalString(sc_NUMBER_READ), &got) != 1) return false;
  // The 16-bit read wraps a larger number round; it is held at the limit instead.
  const long wide = std::strtol(text, nullptr, 10);
  // strtol keeps the full value, so "40000" is held at 32767 and "-40000" at -32768.
  if (wide > SHRT_MAX) got = SHRT_MAX;
  if (wide < SHRT_MIN) got = SHRT_MIN;
  *value = got;
  return true;
}

// What a dialog adds to the shared run: filling, clicks, and OK, which
// answers false to keep the dialog open.
struct OptionsPage {
  short id;
  const unsigned char* keys;
  // The item that gets the `lines` procedure; not used when `lines` is null.
  short linesItem;
  UserItemProcPtr lines;  // null: the lines item draws nothing
  // True centres the dialog after opening; otherwise it stays where OpenADialog put it.
  bool centred;
  std::function<void(DialogPtr)> fill;
  // Gets the hits above 0 other than OK and Cancel, which the shared loop handles itself.
  std::function<void(DialogPtr, short)> click;
  std::function<bool(DialogPtr)> accept;
};

// Answers 0 both for Cancel and for a dialog that cannot be opened. The callbacks in `page` may
// refer to the caller's locals; that holds because the whole modal loop ends before this function
// returns.
short RunOptionsDialog(const OptionsPage& page) {
  DialogPtr dial = OpenADialog(page.id, 0);
  if (!dial) return 0;
  if (page.centred) CenterDial(dial, -1, -1);
  // The controls are filled before ShowWindow, so the user does not see them change from the state
  // in the template.
  page.fill(dial);
  keyMapping = page.keys;
  if (page.lines) SetDItemProc(dial, page.linesItem, page.lines);
  ShowWindow(GetDialogWindow(dial));
  bool accepted = false;
  {
    // Covers the drawing and the loop up to CloseADialog; the block ends before SaveOptions is
    // called.
    PortSwitch port(GetDialogWindow(dial));
    RefreshDialog(dial);
    if (passHook) passHook(dial, 0);
    for (;;) {
      int16_t hit = 0;
      ZYMModalDialog(KeyFilter, &hit);
      if (hit == kCancel) break;
      if (hit == kOK) {
        // A false answer leaves `accepted` unset and the loop running, so the user is back in the
        // same dialog with the controls as they were.
        if (page.accept(dial)) {
          accepted = true;
          break;
        }
      } else if (hit > 0) {
        page.click(dial, hit);
      }
      if (passHook) passHook(dial, hit);
    }
    CloseADialog(dial, page.id);
  }
  return accepted ? SaveOptions(0) : 0;
}

// The grey pattern is set only round the lines and PenNormal takes it back, or later drawing in
// this port would be grey too. The default button is outlined before the pattern changes.
void DrawLines(DialogPtr dial, const short* items, size_t count) {
  OutlineDefault(dial);
  PenPat(&patterns::kGray);
  for (size_t i = 0; i < count; ++i) DrawALine(dial, items[i]);
  PenNormal();
}

}  // namespace

// Draws with the pen as it stands; the grey comes from DrawLines. Only the item's top edge and
// width matter, not its height.
void DrawALine(DialogPtr dial, short which) {
  Rect r{};
  GetDItemRect(dial, which, &r);
  MoveTo(r.left, r.top);
  DrawImage(r.right, r.top, nullptr);
}

// Set as the procedure of item 5 alone, it draws the lines of all six items in one call.
void DrawGeneralLines(DialogPtr dial, int16_t) {
  static const short items[] = {5, 9, 11, 13, 23, 27};
  DrawLines(dial, items, std::size(items));
}
void DrawExpLines(DialogPtr dial, int16_t) {
  static const short items[] = {8, 12};
  DrawLines(dial, items, std::size(items));
}
void DrawEditorLines(DialogPtr dial, int16_t) {
  static const short items[] = {6, 18, 10, 12, 15, 21, 23};
  DrawLines(dial, items, std::size(items));
}
void DrawGraphicLines(DialogPtr dial, int16_t) {
  static const short items[] = {6, 4};
  DrawLines(dial, items, std::size(items));
}

// Saving and autoload need more than the controls can tell: `autoSave` holds the setting being
// edited, and `autoloadShown` what the box showed at first, so that accept can see a change. The
// callbacks capture both by reference, and Cancel simply drops them.
short DoGeneralOptions() {
  enum : short {
    kAutoload = 4, kAutoSave = 6, kMode1 = 7, kMode2 = 8, kExtraClick = 10, kTimebar = 12,
    kAll = 15, kSome = 16, kFew = 17, kMost = 22, kDesignOn = 26, kDesignOff = 28,
  };
  static const short warnings[] = {kAll, kSome, kFew, kMost};
  static const short design[] = {kDesignOn, kDesignOff};
  // Items 29 to 32 stand for `defPathNames` 1, 2, 3 and 0.
  static const short paths[] = {29, 30, 31, 32};
  static const short pathValues[] = {PATH_SP, PATH_PS, PATH_QOR, PATH_FULL};

  // The sign tells whether autosave is on and the size which of the two modes is chosen, so
  // switching off keeps the mode: 2 is mode 2 switched on, -2 is mode 2 switched off.
  short autoSave = options.autoSave;
  short autoloadShown = 0;
  const bool somethingLoaded = loadedState != none_loaded;

  // Shows `autoSave` in its three controls. It has to run after each change of that local; the
  // mode buttons are enabled only while it is positive.
  auto followSaving = [&](DialogPtr dial) {
    SetValue(dial, kAutoSave, autoSave > 0);
    const short mode = static_cast<short>(std::abs(autoSave));
    SetValue(dial, kMode1, mode == 1);
    SetValue(dial, kMode2, mode == 2);
    EnableDItem(dial, kMode1, autoSave > 0);
    EnableDItem(dial, kMode2, autoSave > 0);
  };

  OptionsPage page{kGeneral, kGeneralKeys, 5, DrawGeneralLines, false, {}, {}, {}};
  page.fill = [&](DialogPtr dial) {
    // 0 has no sign to flip, so a click on the box would leave it at 0. It and sizes above 2
    // become -1: off, with mode 1 remembered.
    if (autoSave == 0 || autoSave < -2 || autoSave > 2) autoSave = -1;
    followSaving(dial);
    SetValue(dial, kExtraClick, options.extraClick);
    SetValue(dial, kTimebar, options.backgroundTimebar);
    const short level = options.safetyLevel;
    // Levels 0, 1 and 2 show as Few, Some and Most; any other value shows as All.
    const short shownLevel = level == 1 ? kSome : level == 2 ? kMost : level == 0 ? kFew : kAll;
    SelectRadio(dial, warnings, std::size(warnings), shownLevel);
    SelectRadio(dial, design, std::size(design), options.designModeOn ? kDesignOn : kDesignOff);
    if (loadedState == project_loaded) {
      // The first button is the fallback for a `defPathNames` that matches none of `pathValues`.
      short shown = paths[0];
      for (size_t i = 0; i < std::size(paths); ++i)
        if (pathValues[i] == options.defPathNames) shown = paths[i];
      SelectRadio(dial, paths, std::size(paths), shown);
    } else {
      SelectRadio(dial, paths, std::size(paths), paths[0]);
      // Without a loaded project the path choice stays on the first button and is disabled; accept
      // stores PATH_SP in that case.
      for (short item : paths) EnableDItem(dial, item, 0);
    }
    const SInt16 current = CurrentIsAutoload();
    if (somethingLoaded) {
      autoloadShown = current == 1;
    } else {
      // With nothing loaded the same box gets another title and meaning: ticked now stands for
      // opening nothing at start, which is so when CurrentIsAutoload answers -1. A box that is
      // already ticked is disabled as well.
      Str255 title;
      CopyCStringToPascal(ConstantString(ZYM_SHELL_MESSAGES, __sgm_donta, "Don't open anything at start"), title);
      if (ControlHandle c = Ctl(dial, kAutoload)) SetControlTitle(c, title);
      autoloadShown = current == -1;
      if (autoloadShown) EnableDItem(dial, kAutoload, 0);
    }
    SetValue(dial, kAutoload, autoloadShown);
  };
  page.click = [&](DialogPtr dial, short hit) {
    if (hit == kAutoload || hit == kExtraClick || hit == kTimebar) {
      Toggle(dial, hit);
    } else if (hit == kAutoSave) {
      autoSave = static_cast<short>(-autoSave);
      followSaving(dial);
    } else if (hit == kMode1 || hit == kMode2) {
      // Either button switches the mode, also the one already selected.
      const short mode = static_cast<short>(3 - std::abs(autoSave));
      autoSave = autoSave < 0 ? static_cast<short>(-mode) : mode;
      followSaving(dial);
    } else if (IsIn(hit, warnings, std::size(warnings))) {
      SelectRadio(dial, warnings, std::size(warnings), hit);
    } else if (IsIn(hit, design, std::size(design))) {
      SelectRadio(dial, design, std::size(design), hit);
    } else if (IsIn(hit, paths, std::size(paths))) {
      SelectRadio(dial, paths, std::size(paths), hit);
    }
  };
  page.accept = [&](DialogPtr dial) {
    options.extraClick = Value(dial, kExtraClick);
    options.autoSave = autoSave;
    options.backgroundTimebar = Value(dial, kTimebar);
    short pathNames = PATH_SP;
    if (loadedState == project_loaded) {
      const short chosen = SelectedRadio(dial, paths, std::size(paths));
      for (size_t i = 0; i < std::size(paths); ++i)
        if (paths[i] == chosen) pathNames = pathValues[i];
    }
    // Compared before the new value is stored, while SetDefaultPath is called after it, so the
    // path is set again only for a real change and with the new value in place.
    const bool pathsChanged = pathNames != options.defPathNames;
    options.defPathNames = pathNames;
    if (pathsChanged) SetDefaultPath(scriptDefaultVRefNum);

    // Some and Few show a message before the level is stored. With no button selected the answer
    // is 0, which ends in the default, WARNINGS_ALL.
    switch (SelectedRadio(dial, warnings, std::size(warnings))) {
      case kSome:
        MsgPrint(GlobalString(sc_WARNING), 5, ConstantString(ZYM_SHELL_MESSAGES, __sgm_somewr, "Some warnings."),
                 kWarnFlags, nullptr);
        options.safetyLevel = WARNINGS_SOME;
        break;
      case kFew:
        MsgPrint(GlobalString(sc_WARNING), 2, ConstantString(ZYM_SHELL_MESSAGES, __sgm_fewwr, "Few warnings."),
                 kWarnFlags, nullptr);
        options.safetyLevel = WARNINGS_FEW;
        break;
      case kMost: options.safetyLevel = WARNINGS_MOST; break;
      default: options.safetyLevel = WARNINGS_ALL; break;
    }

    const short autoload = Value(dial, kAutoload);
    // Ticking and unticking again is no change. With something loaded, a tick makes the current
    // one the autoload; the other two changes, removing that tick or ticking the retitled box,
    // both turn autoload off.
    if (autoload != autoloadShown) {
      if (autoload && somethingLoaded)
        SetCurrentAutoload();
      else
        TurnOffAutoload();
    }

    const short designOn = Value(dial, kDesignOn);
    if (designOn != (options.designModeOn != 0)) {
      options.designModeOn = designOn;
      if (designOn) {
        // InsertMenu places the menu before the one named: the first script menu if there is one,
        // else the Windows menu.
        if (builderMenu) InsertMenu(builderMenu, firstScriptMenu ? firstScriptMenu : kWindowsMenuID);
      } else {
        DeleteMenu(kBuilderMenuID);
        shellBuilderHooks.CloseGraphicLayoutWindow(nullptr);
      }
      // Inserting or deleting a menu does not redraw the menu bar by itself, so it is drawn here,
      // after either branch.
      DrawMenuBar();
      SetWindowMenuEnable();
      SetFileMenuEnable();
      ShowOrHideViewButton();
    }
    return true;
  };
  return RunOptionsDialog(page);
}

short DoExpOptions() {
  // These are item numbers of the dialog. kExpKeys repeats some of them as plain numbers and
  // DrawExpLines names the separators among them, so renumbering the items means changing all
  // three.
  enum : short { kFileName = 5, kText = 6, kBinary = 7, kOverride = 9, kExpInfo = 10, kVolumeRef = 11, kCount = 13 };
  static const short formats[] = {kText, kBinary};
  OptionsPage page{kExperiment, kExpKeys, 8, DrawExpLines, true, {}, {}, {}};
  page.fill = [](DialogPtr dial) {
    // One byte longer than the stored field and zeroed, so a name that fills the field to its last
    // byte still ends.
    char name[sizeof options.defFileName + 1] = {};
    std::memcpy(name, options.defFileName, sizeof options.defFileName);
    Str255 p;
    CopyCStringToPascal(name, p);
    SetDItemText(dial, kFileName, p);
    SelectDialogItemText(dial, kFileName, 0, 32767);
    SelectRadio(dial, formats, std::size(formats), options.imsFileFormat == 1 ? kText : kBinary);
    SetValue(dial, kOverride, options.trialCountOverride);
    SetValue(dial, kExpInfo, options.saveExpInfo);
    SetValue(dial, kVolumeRef, options.useIMSVolumeRef);
    SetValue(dial, kCount, options.showTrialCount);
  };
  page.click = [](DialogPtr dial, short hit) {
    if (hit == kText || hit == kBinary)
      SelectRadio(dial, formats, std::size(formats), hit);
    else if (hit == kOverride || hit == kExpInfo || hit == kVolumeRef || hit == kCount)
      Toggle(dial, hit);
  };
  page.accept = [](DialogPtr dial) {
    Str255 p;
    GetDItemText(dial, kFileName, p);
    char text[256];
    CopyPascalStringToC(p, text);
    // Cleared first so that no tail of a longer old name is left behind the new one in the record.
    // The copy below then keeps at most 31 characters, or fewer if the field is smaller.
    std::memset(options.defFileName, 0, sizeof options.defFileName);
    std::snprintf(options.defFileName, sizeof options.defFileName, "%.31s", text);
    // Any stored format other than 1 is shown as binary, and OK turns it into 2.
    options.imsFileFormat = Value(dial, kText) ? 1 : 2;
    options.trialCountOverride = Value(dial, kOverride);
    options.saveExpInfo = Value(dial, kExpInfo);
    options.useIMSVolumeRef = Value(dial, kVolumeRef);
    options.showTrialCount = Value(dial, kCount);
    return true;
  };
  return RunOptionsDialog(page);
}

// Two boxes show the opposite of their setting: kIgnoreCase for `caseSensitiveSearch` and kRunOn
// for `teWrapDefault`. `fill` and `accept` both invert them, so a change to one needs the same
// change in the other.
short DoEditorOptions() {
  enum : short {
    kLive = 4, kLiveScroll = 5, kWrapSearch = 7, kWholeWord = 8, kIgnoreCase = 9, kSwitch = 11, kAutoTab = 13,
    kSort = 14, kSuspend = 17, kRunOn = 20, kStandardKeys = 22,
  };
  // The items that a click toggles. A new check box belongs here as well as in `fill` and
  // `accept`; kSuspend is a text field and stays out.
  static const short boxes[] = {kLive, kLiveScroll, kWrapSearch, kWholeWord, kIgnoreCase,
                                kSwitch, kAutoTab, kSort, kRunOn, kStandardKeys};
  OptionsPage page{kEditor, kEditorKeys, 6, DrawEditorLines, false, {}, {}, {}};
  page.fill = [](DialogPtr dial) {
    SetValue(dial, kLive, options.interactiveEdit);
    SetValue(dial, kLiveScroll, options.interactiveScroll);
    SetValue(dial, kWrapSearch, options.wrapAround);
    SetValue(dial, kWholeWord, options.matchWordSearch);
    SetValue(dial, kIgnoreCase, !options.caseSensitiveSearch);
    SetValue(dial, kSwitch, options.switchToEditor);
    SetValue(dial, kAutoTab, options.autoTab);
    SetValue(dial, kSort, options.sortAlphab);
    SetValue(dial, kRunOn, !options.teWrapDefault);
    SetValue(dial, kStandardKeys, options.standardEditorKeys);
    SetNumber(dial, kSuspend, options.typeSuspendTime);
    SelectDialogItemText(dial, kSuspend, 0, 32767);
  };
  page.click = [](DialogPtr dial, short hit) {
    if (IsIn(hit, boxes, std::size(boxes))) Toggle(dial, hit);
  };
  page.accept = [](DialogPtr dial) {
    const short live = Value(dial, kLive);
    const bool liveChanged = live != (options.interactiveEdit != 0);
    // Asked before anything in `options` is written, so a refusal keeps the dialog open and leaves
    // the record untouched.
    if (liveChanged && !shellEditorHooks.ReallyWantToChange()) return false;
    short suspend = options.typeSuspendTime;
    // A text that is not a number keeps the old time, and a negative number is stored as 0.
    if (ReadNumber(dial, kSuspend, &suspend)) options.typeSuspendTime = suspend < 0 ? 0 : suspend;
    if (liveChanged) {
      // Stored before the hook is called, so the editor finds the new value when it looks.
      options.interactiveEdit = live;
      shellEditorHooks.CheckOnCurrentScriptWindow();
    }
    options.interactiveScroll = Value(dial, kLiveScroll);
    options.caseSensitiveSearch = !Value(dial, kIgnoreCase);
    options.matchWordSearch = Value(dial, kWholeWord);
    options.wrapAround = Value(dial, kWrapSearch);
    options.switchToEditor = Value(dial, kSwitch);
    options.autoTab = Value(dial, kAutoTab);
    options.sortAlphab = Value(dial, kSort);
    options.standardEditorKeys = Value(dial, kStandardKeys);
    const short wrap = !Value(dial, kRunOn);
    if (wrap != (options.teWrapDefault != 0)) {
      options.teWrapDefault = wrap;
      shellEditorHooks.EditorCorrectWraparounds();
    }
    return true;
  };
  return RunOptionsDialog(page);
}

short DoBuilderOptions() {
  enum : short {
    kBuilderOn = 4, kAskName = 6, kTrash = 8, kPalette = 10, kVertical = 11, kTimeStep = 16, kPause = 20,
    kConnect = 23, kQuick = 25,
  };
  // The pause field counts from 4.
  constexpr short kPauseShown = 4;
  static const short boxes[] = {kBuilderOn, kAskName, kTrash, kPalette, kVertical, kConnect, kQuick};
  OptionsPage page{kBuilder, kBuilderKeys, 5, nullptr, false, {}, {}, {}};
  page.fill = [](DialogPtr dial) {
    SetValue(dial, kBuilderOn, options.builderOn);
    SetValue(dial, kAskName, options.askObjName);
    SetValue(dial, kTrash, options.fixedTrashCan);
    SetValue(dial, kPalette, options.usePalette);
    SetValue(dial, kVertical, options.displayVert);
    SetValue(dial, kConnect, options.switchToConnect);
    SetValue(dial, kQuick, !options.noQuickChange);
    SetNumber(dial, kTimeStep, options.tempTimeStep);
    SetNumber(dial, kPause, static_cast<short>(options.nameChangePause + kPauseShown));
    SelectDialogItemText(dial, kTimeStep, 0, 32767);
  };
  page.click = [](DialogPtr dial, short hit) {
    if (IsIn(hit, boxes, std::size(boxes))) Toggle(dial, hit);
  };
  page.accept = [](DialogPtr dial) {
    const short builderOn = Value(dial, kBuilderOn);
    if (builderOn != (options.builderOn != 0)) {
      options.builderOn = builderOn;
      // The layout is opened only when the builder is being switched on and `currentIsFactor` is
      // set; otherwise the setting is just stored.
      if (builderOn && currentIsFactor) shellBuilderHooks.OpenGraphicLayout();
    }
    options.askObjName = Value(dial, kAskName);
    options.switchToConnect = Value(dial, kConnect);
    const short vertical = Value(dial, kVertical);
    const short trash = Value(dial, kTrash);
    // Either setting calls for a new read of the layout. Testing them together gives one read even
    // when both changed, and it comes after both are stored.
    if (vertical != (options.displayVert != 0) || trash != (options.fixedTrashCan != 0)) {
      options.displayVert = vertical;
      options.fixedTrashCan = trash;
      shellBuilderHooks.ExternReadLayout();
    }
    const short palette = Value(dial, kPalette);
    if (palette != (options.usePalette != 0)) {
      options.usePalette = palette;
      // The setting is stored in any case; the palettes are switched at once only with something
      // loaded and CurrentInChange set.
      if (loadedState != none_loaded && CurrentInChange) shellBuilderHooks.TogglePaletteState();
    }
    short value = 0;
    // A step of 0 is read as 1 when the record loads; the same holds now.
    if (ReadNumber(dial, kTimeStep, &value)) options.tempTimeStep = value == 0 ? 1 : value;
    // `value` still holds the time step here if the field is not a number, so ReadNumber's answer
    // must be tested or the step would end up as the pause.
    if (ReadNumber(dial, kPause, &value)) options.nameChangePause = static_cast<short>(value - kPauseShown);
    options.noQuickChange = !Value(dial, kQuick);
    return true;
  };
  return RunOptionsDialog(page);
}

// Animation does not go through a field of `options` here: AnimateStartup reads it and
// SetAnimateStartup stores it. That happens in `accept`, so only on OK and before SaveOptions.
short DoGraphicOptions() {
  enum : short { kRemember = 5, kAnimate = 7, kBlockIcons = 8 };
  OptionsPage page{kGraphic, kGraphicKeys, 6, DrawGraphicLines, false, {}, {}, {}};
  page.fill = [](DialogPtr dial) {
    SetValue(dial, kRemember, options.rememWindows);
    SetValue(dial, kAnimate, AnimateStartup());
    SetValue(dial, kBlockIcons, options.blockStyleIcons);
  };
  page.click = [](DialogPtr dial, short hit) {
    if (hit == kRemember || hit == kAnimate || hit == kBlockIcons) Toggle(dial, hit);
  };
  page.accept = [](DialogPtr dial) {
    options.rememWindows = Value(dial, kRemember);
    options.blockStyleIcons = Value(dial, kBlockIcons);
    SetAnimateStartup(Value(dial, kAnimate));
    return true;
  };
  return RunOptionsDialog(page);
}

namespace options_test {
void SetPassHook(PassHook hook) { passHook = std::move(hook); }
}  // namespace options_test
