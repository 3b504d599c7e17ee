// The console window (see the header).
#include "shell/console/Console.h"

#include <cstdio>
#include <cstring>

#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/model/TokenValue.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"
#include "script/values/ValuesToText.h"
#include "shell/about/EasterEggs.h"
#include "shell/about/RunawayButton.h"
#include "shell/about/Splash.h"
#include "shell/menus/Commands.h"
#include "shell/menus/Menus.h"
#include "shell/menus/WindowsMenu.h"
#include "shell/scripts/ScriptsAndProjects.h"
#include "shell/services/ExtensionCalls.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"
#include "shell/startup/UpperHooks.h"
#include "toolkit/dialogs/BoxTracking.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/PopUpMenus.h"
#include "toolkit/drawing/Rotation.h"
#include "toolkit/drawing/WindowRedraw.h"
#include "toolkit/windows/ZoomDisplay.h"

// Keeps the console window in step with the current experiment: its pop-up, script name, buttons
// and a list of script values. ResetConsoleData builds ConsoleItems from a script entry, and
// NeedTimeProc has DrawConsoleData read again the values whose version markers no longer match.
// DoBannerEvent turns clicks and keys into menu commands, mostly through DoCommand.
// BannerWindowPtr is null while the window is closed, and the methods test it first. The list's
// records hold shares of script references, so ClearConsoleData is the hook before a script change
// and BannerRestore the one after it.
WindowPtr BannerWindowPtr = nullptr;
ZYMList ConsoleItems = nullptr;
VersionMarker* console_vm = nullptr;
// Set when the last ResetConsoleData did not find the items' entry; NeedTimeProc then builds the
// list once the entry turns up.
short console_entry_not_found = 0;
Str255 ConsoleName = {7, 'C', 'o', 'n', 's', 'o', 'l', 'e'};
// The experiment and script the window was last set up for; UpDate_BannerWindow sets it up again
// when both differ from the current ones.
short OldCurrentInChange = -1;
short OldConfigID = 0;
short qor_direction = 0;
short currentlyBuilding = 0;
WindowProcRec banner_procs{};

namespace {

constexpr short kExperimentMenu = 251;
constexpr short kTitleBarMenu = 480;
constexpr short kLineHeight = 14;
// Mac Roman bullet and ellipsis.
constexpr char kBullet = static_cast<char>(0xA5);
constexpr char kEllipsis = static_cast<char>(0xC9);

char scriptName[256] = "";

DialogPtr Dial() { return BannerWindowPtr ? GetDialogFromWindow(BannerWindowPtr) : nullptr; }
bool ExperimentCurrent() { return CurrentInChange > 0; }

// The menu goes in the high word and the item in the low one: (300, 8) gives 300 * 65536 + 8 =
// 19660808. A negative item would overwrite the menu with its sign bits.
SInt32 Command(short menu, short item) { return (static_cast<SInt32>(menu) << 16) | item; }

void DrawC(const char* text, short n) { DrawText(text, 0, n); }

// Gives back the items' shares and empties the list.
void DiscardItems() {
  if (!ConsoleItems) return;
  for (SInt16 i = 0; i < ConsoleItems->count; ++i) {
    auto* rec = static_cast<ConsoleRec*>(GetFromList(ConsoleItems, i));
    if (rec->ref) TrashRef(rec->ref);
    ReleaseVersionMarkers(&rec->versions);
  }
  KillList(ConsoleItems);
  ConsoleItems = nullptr;
}

void InvalItem(short item) { InvalDItem(Dial(), item); }
void EraseItem(short item) {
  if (!Dial()) return;
  Rect r;
  GetDItemRect(Dial(), item, &r);
  PortSwitch port(BannerWindowPtr);
  EraseRect(&r);
}

void ShowConsoleItem(short item, bool show) { VisDItem(Dial(), item, show); }

void DrawIconItem(DialogPtr dial, int16_t which) { DrawTheQorIcon(dial, which); }
void BannerItem(DialogPtr dial, int16_t which) { RealBannerUpdate(dial, which); }
void BlankItem(DialogPtr dial, int16_t which) { EraseTheRect(GetDialogWindow(dial), which); }

void DrawOneItem(ConsoleRec* rec, const char* text, short x, short y) {
  // One line's strip, 14 high around the baseline y, so erasing it leaves the lines above and
  // below alone. The clipping set by DrawConsoleData cuts the width of 500 to the items' area.
  const Rect line{static_cast<short>(y - 12), x, static_cast<short>(y + 2), static_cast<short>(x + 500)};
  EraseRect(&line);
  // A plain redraw passes lastVal itself, and snprintf must not copy a buffer onto itself.
  if (text != rec->lastVal) std::snprintf(rec->lastVal, sizeof rec->lastVal, "%s", text);
  short h = x, v = y;
  ConsoleData(rec->itemName, rec->lastVal, &h, &v, 1);
}

void TurnIcon(short cw) {
  DialogPtr dial = Dial();
  if (!dial) return;
  Rect r;
  GetDItemRect(dial, coIcon, &r);
  PortSwitch port(BannerWindowPtr);
  RotateBox(&r, cw);
}

bool ViewButtonWanted() { return ExperimentCurrent() && currentIsFactor && options.designModeOn; }

}  // namespace

// Cuts the value to what fits beside its label and answers its length, or -1 when the label alone
// fills the line. Widths come from the current port, so its font and size must be set first.
// `shown` needs room for kConsoleValueSize characters and is a terminated string in every case.
short ConsoleValueShown(const char* title, const char* data, char* shown) {
  shown[0] = 0;
  const short titleLen = static_cast<short>(std::strlen(title));
  const short labelWidth = static_cast<short>(TextWidth(title, 0, titleLen) + TextWidth(": ", 0, 2));
  if (labelWidth >= kConsoleLineWidth) return -1;
  while (*data == ' ') ++data;
  std::snprintf(shown, kConsoleValueSize, "%s", data);
  short n = static_cast<short>(std::strlen(shown));
  if (labelWidth + TextWidth(shown, 0, n) > kConsoleLineWidth) {
    while (n > 0 && labelWidth + TextWidth(shown, 0, n) > kConsoleLineWidth) --n;
    // The last character that fits gives way to the ellipsis: if 5 characters of "abcdefgh" fit,
    // the result is "abcd" and the ellipsis, and n stays 5.
    if (n > 0) shown[n - 1] = kEllipsis;
    shown[n] = 0;
  }
  return n;
}

void ConsoleData(const char* title, const char* data, short* x, short* y, short putDot) {
  MoveTo(*x, *y);
  const char lead[2] = {putDot ? kBullet : ' ', ' '};
  DrawC(lead, 2);
  DrawC(title, static_cast<short>(std::strlen(title)));
  DrawC(": ", 2);
  char shown[kConsoleValueSize];
  const short n = ConsoleValueShown(title, data, shown);
  if (n > 0) DrawC(shown, n);
  *y = static_cast<short>(*y + kLineHeight);
}

void ResetConsoleData() {
  DiscardItems();
  ReleaseVersionMarkers(&console_vm);
  ConsoleItems = InitZYMList(sizeof(ConsoleRec), static_cast<SInt16>(structure + LIST_FLOATING), 4);
  const char* keyword = ConstantString(ZYM_SHELL_KEYWORDS, __sgc_co, "");
  EntryRef* entry = nullptr;
  {
    QuietReads quiet(kQuietAttribNotFound);
    // An empty keyword or a suspended script counts as not found, and NeedTimeProc tries again
    // later.
    entry = *keyword && !ScriptReadSuspended ? LocateEntry(const_cast<char*>(keyword)) : nullptr;
  }
  if (!entry) {
    console_entry_not_found = 1;
    return;
  }
  console_entry_not_found = 0;
  SInt16 count = 0;
  TokenValue* refs = GetRefsWithVersions(entry, &count, &console_vm);
  const char* labelKeyword = ConstantString(ZYM_SHELL_KEYWORDS, __sgc_in, "");
  for (SInt16 i = 0; refs && i < count; ++i) {
    if (refs[i].flags != reference_tok_info || !refs[i].result.ref) continue;
    EntryRef* ref = refs[i].result.ref;
    // The item takes its own share of the reference, since the tokens are freed below;
    // DiscardItems gives it back.
    UntrashRef(ref);
    ConsoleRec rec{};
    rec.ref = ref;
    const char* label = nullptr;
    {
      QuietReads quiet(kQuietAttribNotFound);
      label = *labelKeyword ? GetAttribTok(ref, labelKeyword, 0) : nullptr;
    }
    if (label && *label)
      std::snprintf(rec.itemName, sizeof rec.itemName, "%s", label);
    else
      GetEntryName(rec.itemName, ref);
    AddToZYMList(ConsoleItems, &rec, 0);
  }
  if (refs) FreeToks(refs, count);
}

// With drawAll it repaints the stored texts and reads nothing from the script. Without it, it
// reads and draws again the items whose version markers are missing or out of date, and shows
// those that cannot be read as unknown.
void DrawConsoleData(short drawAll) {
  DialogPtr dial = Dial();
  if (!dial || !ConsoleItems) return;
  PortSwitch port(BannerWindowPtr);
  Rect area;
  GetDItemRect(dial, coItems, &area);
  if (drawAll) EraseRect(&area);
  ClipRect(&area);
  TextFont(4);
  TextSize(9);
  const short x = area.left;
  // The baseline lies 12 below the line's top, so line i takes the 14 rows from area.top + 14 * i;
  // DoTextAreaClick counts on the same grid.
  short y = static_cast<short>(area.top + 12);
  for (SInt16 i = 0; i < ConsoleItems->count; ++i, y = static_cast<short>(y + kLineHeight)) {
    auto* rec = static_cast<ConsoleRec*>(GetFromList(ConsoleItems, i));
    if (drawAll) {
      DrawOneItem(rec, rec->lastVal, x, y);
    } else if (ScriptReadSuspended || !ValidRef(rec->ref)) {
      DrawOneItem(rec, ConstantString(ZYM_SHELL_MESSAGES, __sgm_unkn, "?"), x, y);
    } else if (!rec->versions || !SameVersions(rec->versions)) {
      ReleaseVersionMarkers(&rec->versions);
      char value[kConsoleValueSize];
      EntriesToBufferWithVersions(rec->ref, value, 0, kConsoleValueSize, &rec->versions);
      DrawOneItem(rec, value, x, y);
    }
  }
  const Rect whole = BannerWindowPtr->portRect;
  ClipRect(&whole);
  TextFont(0);
  TextSize(12);
}

// With a current experiment `which` sets how much is drawn: 0 just the pop-up, another value the
// list and script name too, and -1 also erases the name first. As an item procedure it gets its
// item number and so draws all of these. Without an experiment it draws the centred notice,
// whatever `which` is.
void RealBannerUpdate(DialogPtr dial, short which) {
  if (!dial) return;
  PortSwitch scope(GetDialogWindow(dial));
  Rect banner;
  GetDItemRect(dial, coBanner, &banner);
  if (ExperimentCurrent()) {
    if (which) {
      DrawConsoleData(1);
      EraseRect(&banner);
    }
    if (MenuHandle menu = GetMenuHandle(kExperimentMenu))
      DrawPopUpMenu(dial, menu, coPopUp, static_cast<short>(currentlyBuilding ? -CurrentInChange : CurrentInChange));
    if (which) {
      Rect r;
      GetDItemRect(dial, coScriptName, &r);
      if (which == -1) EraseRect(&r);
      TextFont(4);
      TextSize(9);
      short x = r.left, y = static_cast<short>(r.top + 11);
      const char* name = scriptName[0] ? scriptName : ConfigFile.name;
      ConsoleData(ConstantString(ZYM_SHELL_MESSAGES, __sgm_cfs, "Script"), name, &x, &y, 0);
      TextFont(0);
      TextSize(12);
    }
  } else {
    EraseRect(&banner);
    Str255 text;
    c2pstrcpy(text, ConstantString(ZYM_SHELL_MESSAGES, __sgm_nes, "No experiment"));
    TextFace(bold);
    const Rect port = GetDialogWindow(dial)->portRect;
    // Centres the text: in a port from 0 to 400, a width of 100 starts at (0 + 400 - 100) / 2 =
    // 150.
    MoveTo(static_cast<short>((port.left + port.right - StringWidth(text)) / 2), static_cast<short>(banner.bottom - 5));
    DrawString(text);
    TextFace(0);
  }
}

void RealBannerUpdate() {
  if (Dial()) RealBannerUpdate(Dial(), -1);
}

void DrawTheQorIcon(DialogPtr dial, short) {
  Rect r;
  GetDItemRect(dial, coIcon, &r);
  if (!ExperimentCurrent()) {
    EraseRect(&r);
    return;
  }
  if (qor_direction) {
    BeginWindowRedraw(&r, 0);
    EraseRect(&r);
  }
  // The icon is plotted upright each time and turned from there to qor_direction; three quarters
  // clockwise are done as one quarter the other way.
  PlotSmallIcon((static_cast<SInt32>(ApplicationResource) << 16) | 129, &r);
  switch (qor_direction) {
    case 1: RotateBox(&r, 1); break;
    case 2: RotateBox(&r, 1); RotateBox(&r, 1); break;
    case 3: RotateBox(&r, 0); break;
    default: break;
  }
  if (qor_direction) EndWindowRedraw(1);
}

void EraseTheRect(WindowPtr window, short which) {
  if (!window) return;
  Rect r;
  GetDItemRect(GetDialogFromWindow(window), which, &r);
  EraseRect(&r);
}

short ShowOrHideViewButton() {
  if (!Dial()) return 0;
  const bool show = ViewButtonWanted();
  // coBlank draws by erasing its rectangle, so it is shown exactly when the button is not.
  ShowConsoleItem(coView, show);
  ShowConsoleItem(coBlank, !show);
  InvalItem(show ? coView : coBlank);
  return show ? 1 : 0;
}

void UpDate_BannerWindow(WindowPtr window) {
  DialogPtr dial = Dial();
  if (!dial || window != BannerWindowPtr) return;
  PortSwitch port(BannerWindowPtr);
  const Rect whole = BannerWindowPtr->portRect;
  EraseRect(&whole);
  if (CurrentInChange != OldCurrentInChange && CurrentConfigID != OldConfigID) {
    OldCurrentInChange = CurrentInChange;
    OldConfigID = CurrentConfigID;
    EraseItem(coItems);
    InvalItem(coItems);
    EraseItem(coScriptName);
    InvalItem(coScriptName);
    if (ExperimentCurrent()) ResetConsoleData();
    const bool current = ExperimentCurrent();
    for (short item : {coPopUpLabel, coRun, coPractice, coRunWindow}) ShowConsoleItem(item, current);
    ShowOrHideViewButton();
  }
  // This comes last because it runs the item procedures, which draw from the list built above.
  DrawDialog(dial);
}

void Open_BannerWindow() {
  // With nothing loaded and no untitled script there is nothing to show, so a request to open
  // closes the console instead.
  if (loadedState == none_loaded && !untitledScript) {
    NewCloseBanner();
    return;
  }
  if (BannerWindowPtr) {
    SelectWindow(BannerWindowPtr);
    return;
  }
  DialogPtr dial = OpenADialog(kConsoleDialog, 0);
  if (!dial) return;
  BannerWindowPtr = GetDialogWindow(dial);
  if (splash && IsWindowVisible(splash)) BringToFront(splash);  // the splash stays above while it shows
  SetWTitle(BannerWindowPtr, ConsoleName);
  SetDItemProc(dial, coBanner, BannerItem);
  SetDItemProc(dial, coBlank, BlankItem);
  SetDItemProc(dial, coIcon, DrawIconItem);
  banner_procs = WindowProcRec{};
  banner_procs.verify = kConsoleDialog;
  banner_procs.noPurgeSeg = 1;
  banner_procs.UpdateProc = UpDate_BannerWindow;
  banner_procs.EventProc = DoBannerEvent;
  banner_procs.CloseProc = PatchUserClose;
  banner_procs.CommandHook = ConsoleCommand;
  banner_procs.NeedTimeProc = NeedTimeProc;
  banner_procs.PrepareForChange = ClearConsoleData;
  banner_procs.RestoreAfterChange = BannerRestore;
  banner_procs.ModTitleProc = ConsoleOptionTitleBar;
  banner_procs.icon = (static_cast<SInt32>(ApplicationResource) << 16) | 128;
  RegisterWindow(BannerWindowPtr, &banner_procs);
  AddWindowToMenu(BannerWindowPtr);
  // Closing empties the list but leaves these two as they were, so a window opened again for the
  // same script would not rebuild it. Changing both here brings the rebuild about.
  OldCurrentInChange = -1;
  --OldConfigID;
  ShowWindow(BannerWindowPtr);
  UpDate_BannerWindow(BannerWindowPtr);
  InstallZoomClient(BannerWindowPtr, TestZoomToBannerWindow);
}

short NewCloseBanner() {
  if (!BannerWindowPtr) return 1;
  WindowPtr window = BannerWindowPtr;
  // Whatever knows the window is told to let go of it while it still exists, before the dialog is
  // closed. With no window the answer is 1 as well, so callers need not check.
  RemoveZoomClient(window);
  RemoveWindowFromMenu(window);
  DeregisterWindow(window);
  CloseADialog(GetDialogFromWindow(window), kConsoleDialog);
  BannerWindowPtr = nullptr;
  DiscardItems();
  ReleaseVersionMarkers(&console_vm);
  scriptName[0] = 0;
  return 1;
}

short PatchUserClose(WindowPtr) {
  // Closing by the user goes to the script, not to the window: the console itself is closed later,
  // when NeedTimeProc finds nothing loaded.
  shellEditorHooks.SEClose(shellEditorHooks.ScriptWindow());
  return CloseScriptOrProject(1);
}

void DoTextAreaClick(Point mouse) {
  DialogPtr dial = Dial();
  if (!dial || !ConsoleItems) return;
  Rect area;
  GetDItemRect(dial, coItems, &area);
  // With the area's top at 100, a click at 131 gives 31 / 14 = 2, the third line, whose top is
  // 128.
  const short line = static_cast<short>((mouse.v - area.top) / kLineHeight);
  if (line < 0 || line >= ConsoleItems->count) return;
  const short top = static_cast<short>(area.top + line * kLineHeight);
  Rect box{static_cast<short>(top + 1), static_cast<short>(area.left - 2), static_cast<short>(top + 15),
           static_cast<short>(area.right + 2)};
  if (!TrackInvertingBox(&box)) return;
  auto* rec = static_cast<ConsoleRec*>(GetFromList(ConsoleItems, line));
  // The script may have changed since the list was built, so the reference is tested again before
  // use.
  if (rec->ref && ValidRef(rec->ref)) RunDialog(rec->ref, nullptr);
}

void DoScriptAreaClick(Point) {
  DialogPtr dial = Dial();
  if (!dial) return;
  Rect box;
  GetDItemRect(dial, coScriptName, &box);
  if (TrackInvertingBox(&box)) DoCommand(Command(300, 8));
}

short DoBannerEvent(WindowPtr window, EventRecord* event) {
  DialogPtr dial = Dial();
  if (!dial || !event) return 1;
  if (event->what == mouseDown && ExperimentCurrent()) {
    Point local = event->where;
    {
      PortSwitch port(window);
      GlobalToLocal(&local);
    }
    Rect pop;
    GetDItemRect(dial, coPopUp, &pop);
    // The pop-up deals with the click itself and returns, so SuperKeyFilter below does not get it,
    // even when nothing is chosen.
    if (PtInRect(local, &pop)) {
      MenuHandle menu = GetMenuHandle(kExperimentMenu);
      const SInt32 choice = menu ? ClickPopUpMenu(dial, menu, coPopUp, 0, CurrentInChange) : 0;
      const short chosen = static_cast<short>(choice & 0xFFFF);
      if (chosen > 0) {
        if ((event->modifiers & optionKey) || (GetCurrentKeyModifiers() & optionKey)) {
          EditScriptInProject(chosen);
        } else if (CheckForSaveCurrent(chosen)) {
          if (CurrentInChange > 0) CheckMenuItem(menu, CurrentInChange, false);
          CheckMenuItem(menu, chosen, true);
          DrawPopUpMenu(dial, menu, coPopUp, chosen);
          // This only notes the choice; nothing in this method switches the experiment.
          changeToThisExperiment = chosen;
        }
      }
      return 1;
    }
  }
  if (event->what == keyDown && (event->modifiers & cmdKey)) {
    const char ch = static_cast<char>(event->message & charCodeMask);
    // Codes 28 to 31 are the left, right, up and down arrows; right and down turn the icon
    // forward. The added 4 keeps the sum from going negative: one turn back from 0 gives (0 - 1 +
    // 4) % 4 = 3.
    if (ch >= 28 && ch <= 31) {
      const bool forward = ch == 29 || ch == 31;
      qor_direction = static_cast<short>((qor_direction + (forward ? 1 : -1) + 4) % 4);
      TurnIcon(forward ? 1 : 0);
      return 1;
    }
  }
  int16_t hit = 0;
  if (!SuperKeyFilter(window, event, &hit) || hit <= 0) return 1;
  switch (hit) {
    case coQuit: return static_cast<short>(DoCommand(Command(300, 18)));
    case coRun: {
      const UInt16 all = cmdKey | shiftKey | optionKey;
      if ((event->modifiers & all) == all) {
        DoEasterEgg();
        return 1;
      }
      return static_cast<short>(DoCommand(Command(302, 1)));
    }
    case coItems: {
      Point local = event->where;
      {
        PortSwitch port(window);
        GlobalToLocal(&local);
      }
      DoTextAreaClick(local);
      return 1;
    }
    case coScriptName: DoScriptAreaClick(event->where); return 1;
    case coPractice: return static_cast<short>(DoCommand(Command(302, 2)));
    case coRunWindow: return static_cast<short>(DoCommand(Command(302, 5)));
    case coView: return static_cast<short>(DoCommand(Command(304, 2)));
    default: return 1;
  }
}

short ConsoleCommand(short commandChar, WindowPtr, SInt32 command, EventRecord*) {
  if (command != 0 && commandChar == 0) return 0;
  if (commandChar == 'd' && ViewButtonWanted()) return static_cast<short>(DoCommand(Command(304, 2)));
  if (commandChar == 'n') return static_cast<short>(DoCommand(Command(303, 1)));
  return 0;
}

void NeedTimeProc(WindowPtr) {
  if (!BannerWindowPtr) return;
  if (ExperimentCurrent()) {
    const char* keyword = ConstantString(ZYM_SHELL_KEYWORDS, __sgc_co, "");
    bool exists = false;
    {
      QuietReads quiet(kQuietAttribNotFound);
      exists = *keyword && !ScriptReadSuspended && LocateEntry(const_cast<char*>(keyword));
    }
    // There are three cases: the entry has turned up since the last build, the list is still up to
    // date, or its markers have changed. In the last, the rebuilt records have no text yet, so the
    // first pass clears the area and draws the labels, and the second fills in the values.
    if (console_entry_not_found && exists) {
      ResetConsoleData();
      DrawConsoleData(0);
    } else if (!console_vm || SameVersions(console_vm)) {
      DrawConsoleData(0);
    } else {
      ResetConsoleData();
      DrawConsoleData(1);
      DrawConsoleData(0);
    }
  } else if (loadedState == none_loaded && !untitledScript) {
    NewCloseBanner();
    return;
  }
  MenuHandle file = GetMenuHandle(300);
  if (!file) return;
  Str255 item;
  GetMenuItemText(file, 10, item);
  Str255 save;
  c2pstrcpy(save, ConstantString(SHELL_MENU_NAMES, __smn_ss, ""));
  // The menus follow configDirty only while item 10 carries this text. The length byte is compared
  // before the characters, and an empty constant matches nothing.
  if (save[0] && item[0] == save[0] && std::memcmp(item + 1, save + 1, save[0]) == 0) {
    if (configDirty)
      DirtyMenus();
    else
      UndirtyMenus();
  }
}

// Lets go of all that refers to the script before it changes. With the list null, drawing and
// clicks in the items' area do nothing until it is built again.
void ClearConsoleData(WindowPtr) {
  DiscardItems();
  ReleaseVersionMarkers(&console_vm);
  EraseItem(coItems);
  InvalItem(coItems);
  EraseItem(coScriptName);
  InvalItem(coScriptName);
}

// The list is rebuilt but not drawn here; its records have no version markers yet, so the next
// NeedTimeProc reads and draws each value.
void BannerRestore(WindowPtr) {
  ResetConsoleData();
  InvalItem(coPopUp);
}

short ConsoleOptionTitleBar(WindowPtr window, short modifiers) {
  if (modifiers & cmdKey) {
    Str255 empty = {0};
    MenuHandle menu = NewMenu(kTitleBarMenu, empty);
    if (menu) {
      Str255 item;
      c2pstrcpy(item, "Check Muon Field");
      AppendMenu(menu, item);
      // Position -1 makes the menu available as a pop-up without showing it in the menu bar.
      // DeleteMenu must take it out again before DisposeMenu frees it.
      InsertMenu(menu, -1);
      Point mouse;
      GetMouse(&mouse);
      {
        PortSwitch port(window);
        LocalToGlobal(&mouse);
      }
      Rect frame;
      GetWindowBounds(window, kWindowStructureRgn, &frame);
      const SInt32 choice = PopUpMenuSelect(menu, frame.top, static_cast<SInt16>(mouse.h + 2), 1);
      DeleteMenu(kTitleBarMenu);
      DisposeMenu(menu);
      if ((choice & 0xFFFF) == 1) ShowMuonFieldQuestion();
    }
  }
  return shellEditorHooks.SEOptionTitleBar(window, modifiers);
}

void SetConsoleBuildingMode(short on) {
  // `on` means that the console can be used, so the building flag is its reverse. The flag is set
  // first because RealBannerUpdate reads it.
  currentlyBuilding = on ? 0 : 1;
  DialogPtr dial = Dial();
  if (!dial) return;
  RealBannerUpdate(dial, 0);
  for (short item : {coRun, coPractice, coQuit, coRunWindow}) EnableDItem(dial, item, on);
}

// Answers 1, with the icon's rectangle in global coordinates, just when `ref` is the current
// experiment's entry; on 0 the box is left untouched.
short TestZoomToBannerWindow(WindowPtr window, Rect* box, EntryRef* ref, SInt32) {
  if (!BannerWindowPtr || window != BannerWindowPtr || !ref) return 0;
  EntryRef* current = GetCurExpEntry(-1);
  if (!current || !ReferenceSameEntry(ref, current)) return 0;
  GetDItemRect(Dial(), coIcon, box);
  PortSwitch port(window);
  Point tl{box->top, box->left}, br{box->bottom, box->right};
  LocalToGlobal(&tl);
  LocalToGlobal(&br);
  *box = Rect{tl.v, tl.h, br.v, br.h};
  return 1;
}

void OpenConsole(const char* name) {
  // A null name becomes an empty one, for which the banner shows ConfigFile's name.
  std::snprintf(scriptName, sizeof scriptName, "%s", name ? name : "");
  if (BannerWindowPtr) {
    InvalWindowRect(BannerWindowPtr, &BannerWindowPtr->portRect);
    return;
  }
  Open_BannerWindow();
}

void CloseConsole() { NewCloseBanner(); }

// The result points at this module's own buffer, which the next OpenConsole rewrites and closing
// the window empties.
const char* ConsoleScriptName() { return scriptName; }
