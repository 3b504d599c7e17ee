// Start-up, the main loop and shut-down (see the header).
#include "shell/startup/Startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundations/files/FileChoosers.h"
#include "foundations/files/FileRec.h"
#include "foundations/lists/ListUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/memory/InfiniteString.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/files/Catalog.h"
#include "platform/files/FileSpec.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/graphics/icons/IconResources.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResFileScope.h"
#include "platform/resources/Resources.h"
#include "platform/system/Beep.h"
#include "platform/text/PascalStrings.h"
#include "platform/textedit/TextEdit.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "script/functions/BuiltinFunctions.h"
#include "script/model/ScriptErrors.h"
#include "script/read/ScriptFiles.h"
#include "script/values/ValuePools.h"
#include "shell/about/AboutBox.h"
#include "shell/about/Splash.h"
#include "shell/events/AppleEventSocket.h"
#include "shell/events/AppleEvents.h"
#include "shell/console/Console.h"
#include "shell/debug/DebugPanel.h"
#include "shell/events/EventLoop.h"
#include "shell/startup/ListLibrarySetup.h"
#include "shell/menus/Menus.h"
#include "shell/scripts/ScriptsAndProjects.h"
#include "shell/startup/SettingsFile.h"
#include "shell/startup/ShellGlobals.h"
#include "shell/startup/UpperHooks.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/windows/WindowPrepare.h"

namespace {

// Brings the program up, runs its event loop and shuts it down. `MentovaMain` calls
// `MentovaStartUp`, `MentovaMainLoop` and `MentovaExit` in that order, and the last does not
// return. Start-up finds the application's folder first, then opens the settings file, then scans
// the extensions folder, because each step uses globals that an earlier one filled. The scan
// builds the list of script texts to append and draws a row of icons, whose next place is kept in
// `iconRect`. `DoStartUpStuff` is a separate step that loads the first script or project and
// clears `startingUp`.
constexpr SInt16 kStartupDialog = 131;
constexpr SInt16 kStartupTextItem = 2;
constexpr SInt16 kAppIcon = 136;
constexpr SInt16 kAutoloadCancelledIcon = 139;
constexpr SInt16 kNoExtensionsIcon = 145;
constexpr SInt16 kOptionKeyCode = 58;
constexpr ResType kVersionType = 'vers';
constexpr ResType kStartupMessageType = 'smsg';
constexpr SInt16 kStartupMessageID = 128;
constexpr SInt32 kStartupMessageSize = 50;

// Has every code drawn, for `StartupIconsDrawn`; `extension_icons` gets a code only once that list
// has been made, so the icon for a missing folder may be here alone.
std::vector<SInt32> iconsDrawn;
int startupMessagesShown = 0;
bool exitThrows = false;

// The row of start-up icons.
Rect iconRect{2, 16, 18, 32};

bool HavePort() {
  GrafPtr port = nullptr;
  GetPort(&port);
  return port != nullptr;
}

// Draws the small icon `id` of resource file `file` at the next place of
// the row and records its code.
void DrawStartupIcon(SInt16 file, SInt16 id) {
  // The file number goes in the high half and the id in the low one: file 3 and id 136 give
  // 0x00030088. The cast to `UInt16` keeps a negative id from spreading its sign bits over the
  // file number.
  const SInt32 code = (static_cast<SInt32>(file) << 16) | static_cast<UInt16>(id);
  iconsDrawn.push_back(code);
  if (extension_icons) infaddlong(extension_icons, code);
  // Without a port nothing is drawn, but the code is still recorded and the row still moves on.
  if (HavePort()) {
    ResFileScope files;
    if (file > 0) UseResFile(file);
    PlotIconID(&iconRect, kAlignNone, kTransformNone, id);
  }
  // 16 pixels of icon and a gap of 4: the first icon starts at 16, the second at 36.
  OffsetRect(&iconRect, 20, 0);
}

// The icons that a file's 'STR#' "Startup Icons" names, each an 'ics#'.
void DrawFileIcons(SInt16 file) {
  ResFileScope files(file);
  Str255 listName;
  CopyCStringToPascal("Startup Icons", listName);
  Handle list = Get1NamedResource('STR#', listName);
  if (list) {
    const SInt32 size = static_cast<SInt32>(GetHandleSize(list));
    const auto* bytes = reinterpret_cast<const unsigned char*>(*list);
    // The list starts with a big-endian 16-bit count, so bytes 0 and 3 mean three names; a
    // resource too short to hold a count has none.
    const int count = size >= 2 ? (bytes[0] << 8) | bytes[1] : 0;
    SInt32 at = 2;
    for (int i = 0; i < count && at < size; ++i) {
      const int len = bytes[at];
      // A name that would run past the resource ends the walk. With a size of 10, a length byte of
      // 5 at offset 5 needs 11 bytes and stops it.
      if (at + 1 + len > size) break;
      Str255 name;
      name[0] = static_cast<unsigned char>(len);
      std::memcpy(name + 1, bytes + at + 1, static_cast<size_t>(len));
      at += 1 + len;
      // `Get1NamedResource` looks in the current file alone, so a name can't pick up an icon of
      // another open file; a name without an icon is passed over.
      if (Handle icon = Get1NamedResource('ics#', name)) {
        SInt16 id = 0;
        ResType type = 0;
        Str255 ignored;
        GetResInfo(icon, &id, &type, ignored);
        DrawStartupIcon(file, id);
      }
    }
  }
}

// Writes the step letter and the error number into the icon row, such as "F-35", and moves the row
// on by the text's width plus 5. Without a port it leaves the row where it is.
void DrawScanError(char step, OSErr err) {
  char text[32];
  std::snprintf(text, sizeof text, "%c%hd", step, static_cast<short>(err));
  if (!HavePort()) return;
  MoveTo(iconRect.left, static_cast<int16_t>(iconRect.bottom - 3));
  Str255 p;
  CopyCStringToPascal(text, p);
  DrawString(p);
  const int16_t width = StringWidth(p);
  OffsetRect(&iconRect, static_cast<int16_t>(width + 5), 0);
}

// Does nothing until the list exists; `OpenMentovaExtensions` makes it once the folder is found,
// `AddMovieResources` if it is still null.
void AddFileName(const char* name) {
  if (extension_file_names) AddToZYMList(extension_file_names, name, 0);
}

// The box around the desktop region, which spans the screens together.
Rect ScreensBounds() { return (**GetGrayRgn()).rgnBBox; }

// The 'TEXT' resources whose names begin with "Script.", without loading them.
void AddScriptResources() {
  const Boolean load = GetResLoad();
  // With loading off, `GetIndResource` answers handles without reading the texts, as only the
  // names are wanted. The former setting must be put back at the end, or later resource calls
  // would get empty handles.
  SetResLoad(false);
  const SInt16 count = CountResources('TEXT');
  for (SInt16 i = 1; i <= count; ++i) {
    Handle h = GetIndResource('TEXT', i);
    if (!h) continue;
    SInt16 id = 0;
    ResType type = 0;
    Str255 name;
    GetResInfo(h, &id, &type, name);
    char cname[256];
    p2cstrcpy(cname, name);
    // Case counts here: "Script.Setup" is taken, "script.Setup" is not.
    if (std::strncmp(cname, "Script.", 7) == 0) {
      FileRec rec{};
      std::snprintf(rec.name, sizeof rec.name, "%s", cname);
      // The same mark as the standard library's entry has; a text file from the extensions folder
      // carries that folder's numbers instead.
      rec.vRefNum = -1;
      rec.parID = 0;
      AddToZYMList(autoAppendList, &rec, 0);
    }
  }
  SetResLoad(load);
}

// Draws the start-up text into item 2 of the start-up dialog.
void DrawStartupText(DialogPtr dialog, Handle text) {
  int16_t type = 0;
  Handle item = nullptr;
  Rect box{};
  GetDialogItem(dialog, kStartupTextItem, &type, &item, &box);
  TextFont(3);
  TextSize(9);
  // `TETextBox` gets a bare pointer into the handle, so the block must not move while the text is
  // drawn.
  HLock(text);
  TETextBox(*text, static_cast<int32_t>(GetHandleSize(text)), &box, 0);
  HUnlock(text);
}

// The item procedure has no parameter for the text, so `DoStartupMessage` leaves it here while its
// dialog is up. It is null at other times, and the item then draws nothing.
Handle startupText = nullptr;
void StartupTextItem(DialogPtr dialog, int16_t) {
  if (startupText) DrawStartupText(dialog, startupText);
}

Boolean StartupFilter(WindowPtr window, EventRecord* event, int16_t* hit) { return KeyFilter(window, event, hit); }

}  // namespace

// Needs `AppVRefNum` and `AppDirID`, which `MentovaInit` sets just before the call. The folder is
// optional: if it is missing, or is a plain file, nothing is opened. Subfolders are skipped, and
// opened files stay open so that their resources can be found.
void OpenMentovaApplicationResources() {
  Str255 name;
  CopyCStringToPascal(kExtraResourcesFolder, name);
  FSSpec folder;
  if (FSMakeFSSpec(AppVRefNum, AppDirID, name, &folder) != noErr) return;
  CatInfo info;
  if (FSpGetCatInfo(&folder, &info) != noErr || !info.isFolder) return;
  // Items are numbered from 1, and the first index that gives an error, normally the one past the
  // last item, ends the loop.
  for (SInt16 i = 1;; ++i) {
    FSSpec item;
    if (GetIndexedItem(info.vRefNum, info.dirID, i, &item) != noErr) break;
    CatInfo itemInfo;
    if (FSpGetCatInfo(&item, &itemInfo) != noErr || itemInfo.isFolder) continue;
    FSpOpenResFile(&item, fsRdPerm);  // a file that does not open is passed over
  }
}

void MentovaInit() {
  LogFP = nullptr;
  ConfigStrings = nullptr;
  NumConfigStrings = 0;
  keyMappingPtr = &keyMapping;
  InstallListLibrary();
  // From here on an exit through `DoExitProc` runs `MentovaExit` with status 1, so the settings
  // file is closed on that way out too.
  DoExitProc = MentovaFatalExit;
  DoCancelProc = DoCancelStack;
  VelmarEnv.IMSsource = 0;
  VelmarEnv.trialMode = IMS_INTERPRETED;
  VelmarEnv.suspendSys = SYSTEM_ENABLE;
  VelmarEnv.expMode = -1;
  FillVelmarEnvFromSystem();
  // Comes after `FillVelmarEnvFromSystem`, so this value stands whatever that call stored.
  VelmarEnv.screen = ScreensBounds();
  // No temporary memory exists here.
  VelmarEnv.useTempMem = 0;
  VelmarEnv.shortTermTempMem = 0;
  HGetVol(nullptr, &AppVRefNum, &AppDirID);
  OpenMentovaApplicationResources();
  ApplicationResource = CurResFile();
}

// Builds `autoAppendList` in a fixed order: the standard library, the folder's text files, then
// the "Script." resources. A missing folder is not fatal; the first and last groups are added all
// the same. The port, its clip and the default folder are changed on the way and put back at the
// end, so an early return added here would have to restore them too.
void OpenMentovaExtensions(SInt16 vref) {
  autoAppendList = InitZYMList(sizeof(FileRec), structure, 4);
  FileRec stdlib{};
  std::snprintf(stdlib.name, sizeof stdlib.name, "%s",
                ConstantString(ZYM_SHELL_KEYWORDS, __sgc_QorStdLib, "Standard Library"));
  stdlib.vRefNum = -1;
  AddToZYMList(autoAppendList, &stdlib, 0);

  GrafPtr savePort = nullptr;
  GetPort(&savePort);
  RgnHandle saveClip = nullptr;
  if (savePort) {
    // The old clip is copied into a region of our own, then widened to the whole desktop so that
    // the icon row is not cut off.
    saveClip = NewRgn();
    GetClip(saveClip);
    Rect bounds = ScreensBounds();
    ClipRect(&bounds);
  }
  SInt16 saveVRefNum = 0;
  SInt32 saveDirID = 0;
  HGetVol(nullptr, &saveVRefNum, &saveDirID);

  // How far the scan came. If it fails while this is still 'X', the folder could not be had and an
  // icon says so; after that the letter is drawn with the error number.
  char step = 'X';
  OSErr err = noErr;
  SInt16 entries = 0;
  Str255 folderName;
  CopyCStringToPascal(ConstantString(ZYM_SHELL_KEYWORDS, __sgc_qorext, "Mentova Extensions"), folderName);
  FSSpec folder;
  CatInfo info;
  err = FSMakeFSSpec(vref, 0, folderName, &folder);
  if (err == noErr) err = FSpGetCatInfo(&folder, &info);
  // A plain file with the folder's name counts as a missing folder.
  if (err == noErr && !info.isFolder) err = dirNFErr;
  if (err == noErr) {
    step = 'W';
    HSetVol(nullptr, info.vRefNum, info.dirID);
    if (!extension_icons) extension_icons = newinfstr(12);
    if (!extension_file_names) extension_file_names = InitZYMList(0, Cstring, 8);
    DrawStartupIcon(ApplicationResource, kAppIcon);
    step = 'F';
    for (SInt16 i = 1;; ++i) {
      FSSpec item;
      err = GetIndexedItem(info.vRefNum, info.dirID, i, &item);
      // Running past the last item is the normal end, so this error is cleared; another one is
      // kept and drawn below.
      if (err == fnfErr) {
        err = noErr;
        break;
      }
      if (err != noErr) break;
      // Counted before the checks, so subfolders and unreadable items count too. The total only
      // decides whether `AddMovieResources` is called.
      ++entries;
      CatInfo itemInfo;
      if (FSpGetCatInfo(&item, &itemInfo) != noErr || itemInfo.isFolder) continue;
      char name[256];
      p2cstrcpy(name, item.name);
      if (itemInfo.finderInfo.fdType == 'TEXT') {
        FileRec rec{};
        std::snprintf(rec.name, sizeof rec.name, "%s", name);
        rec.vRefNum = info.vRefNum;
        rec.parID = info.dirID;
        AddToZYMList(autoAppendList, &rec, 0);
      } else {
        // Its resources (registrations among them) join the chain; a
        // registration binds only to a module built into the program.
        const SInt16 ref = FSpOpenResFile(&item, fsRdPerm);
        // The file is left open on purpose: closing it would take its resources out of the chain.
        // One that fails to open draws no icons, but its name is still listed.
        if (ref > 0) DrawFileIcons(ref);
      }
      AddFileName(name);
    }
  }
  if (err != noErr) {
    if (step == 'X')
      DrawStartupIcon(ApplicationResource, kNoExtensionsIcon);
    else
      DrawScanError(step, err);
  }
  // Must follow the scan, so that 'TEXT' resources in the files just opened are found as well.
  AddScriptResources();
  KeyMap keys;
  GetKeys(keys);
  // The keys are read once, after the scan, so Option has to be down at this moment.
  // `CheckForAutoload` then answers 0 and `DoStartUpStuff` calls `ZYMInitialize` instead.
  if (IsKeyDownInMap(keys, kOptionKeyCode)) {
    cancel_autoload = 1;
    DrawStartupIcon(ApplicationResource, kAutoloadCancelledIcon);
  }
  if (saveClip) {
    SetClip(saveClip);
    DisposeRgn(saveClip);
  }
  if (savePort) SetPort(savePort);
  HSetVol(nullptr, saveVRefNum, saveDirID);
  if (entries > 0) AddMovieResources();
}

// The file is opened by bare name, so it is looked for from the default folder, which the caller
// has already restored. "Movie" is listed whether or not the file opens.
void AddMovieResources() {
  Str255 name;
  CopyCStringToPascal("Mentova NL", name);
  const SInt16 ref = OpenResFile(name);
  if (ref > 0) DrawFileIcons(ref);
  if (!extension_file_names) extension_file_names = InitZYMList(0, Cstring, 8);
  AddFileName("Movie");
}

// Does not wait for the user: the dialog is drawn directly, left open and handed on in
// `mandStartDial`, with the time it appeared in `mandStartTime`. Without the text resource no
// dialog is made.
void DoMandatoryStartupMessage() {
  Str255 name;
  CopyCStringToPascal("Mandatory Startup Message", name);
  Handle text = GetNamedResource('TEXT', name);
  if (!text) return;
  DialogPtr dialog = OpenADialog(kStartupDialog, 0);
  if (!dialog) return;
  const Rect r = dialog->portRect;
  // Takes 100 pixels off the height: a window 300 high becomes 200.
  SizeWindow(dialog, static_cast<int16_t>(r.right - r.left), static_cast<int16_t>(r.bottom - r.top - 100), true);
  ShowWindow(dialog);
  SetPort(dialog);
  mandStartTime = TickCount();
  SysBeep(10);
  DrawStartupText(dialog, text);
  mandStartDial = dialog;
}

// Shows the start-up text once for each version. The 'smsg' record holds the version last shown;
// if it equals the running one, ignoring case, nothing happens. Otherwise the record is filled
// with the new version, the dialog is run until item 1 is hit, and the record is written to disk.
void DoStartupMessage() {
  char version[256];
  GetVersionNumber(version);
  Handle rec = GetResource(kStartupMessageType, kStartupMessageID);
  bool created = false;
  if (rec) {
    // One byte longer than the record and zeroed, so the string ends even when all 50 bytes are in
    // use.
    char shown[kStartupMessageSize + 1] = {};
    std::memcpy(shown, *rec, static_cast<size_t>(std::min<Size>(GetHandleSize(rec), kStartupMessageSize)));
    if (strcasecmp(shown, version) == 0) return;
  } else {
    rec = NewHandleClear(kStartupMessageSize);
    if (!rec) return;
    created = true;
  }
  if (GetHandleSize(rec) < kStartupMessageSize) SetHandleSize(rec, kStartupMessageSize);
  std::memset(*rec, 0, kStartupMessageSize);
  // At most 49 bytes are copied, which leaves the last zero from the line above as the terminator.
  std::memcpy(*rec, version, std::min<size_t>(std::strlen(version), kStartupMessageSize - 1));
  Str255 name;
  CopyCStringToPascal("Startup Message", name);
  Handle text = GetNamedResource('TEXT', name);
  // Without a text there is nothing to show; a handle made here is still ours and has to be freed.
  if (!text) {
    if (created) DisposeHandle(rec);
    return;
  }
  DialogPtr dialog = OpenADialog(kStartupDialog, 1);
  if (dialog) {
    // Set before the item procedure is installed, because drawing the item reads it.
    startupText = text;
    SetDItemProc(dialog, kStartupTextItem, StartupTextItem);
    Handle watch = PauseWatchCursor();
    SysBeep(10);
    ++startupMessagesShown;
    int16_t hit = 0;
    keyMapping = nullptr;
    do {
      ZYMModalDialog(StartupFilter, &hit);
    } while (hit != 1);
    CloseADialog(dialog, kStartupDialog);
    startupText = nullptr;
    RestartWatchCursor(watch);
  }
  // `AddResource` puts the record into the current file, so the settings file is made current
  // first. From then on the handle belongs to that file and must not be disposed. With no settings
  // file open it is freed, and the message comes again at the next start.
  if (created && SettingsResource >= 0) {
    ResFileScope files(SettingsResource);
    Str255 empty;
    CopyCStringToPascal(GlobalString(sc_EMPTY_STRING), empty);
    AddResource(rec, kStartupMessageType, kStartupMessageID, empty);
  } else if (created) {
    DisposeHandle(rec);
    return;
  }
  // `WriteResource` writes only a resource marked as changed, so the mark has to come first.
  ChangedResource(rec);
  WriteResource(rec);
}

// Loads the autoload script or project if there is one, else calls `ZYMInitialize`. `startingUp`
// is cleared last, so the steps before it still see 1.
void DoStartUpStuff() {
  if (loadedState != none_loaded) CloseScriptOrProject(0);
  CleanApplZone();
  if (!CheckForAutoload()) ZYMInitialize();
  SetUpMenus();
  CloseSplashIfShown();
  startingUp = 0;
}

// Answers 0 at the first window that refuses; those closed before it stay closed. The console is
// passed over, and the script or project is closed only after the other windows have agreed.
short CloseAllWindows() {
  WindowPtr next = nullptr;
  for (WindowPtr w = FrontWindow(); w; w = next) {
    // Fetched before the close, since `w` may no longer exist afterwards.
    next = GetNextWindow(w);
    if (w == ConsoleWindow) continue;
    WindowProcRec* rec = WindowProcs(w);
    if (!rec || !rec->CloseProc) continue;
    GrafPtr save;
    PrepareWindA4(w, &save);
    const short closed = rec->CloseProc(w);
    // Done before the answer is tested, so a refusal also leaves with the port restored.
    RestoreWindA4(save);
    if (!closed) return 0;
  }
  if (ConsoleWindow && !CloseScriptOrProject(0)) return 0;
  return 1;
}

// Closing the settings file writes out its changed resources, and the -1 keeps a second call from
// closing it again.
void MentovaExit(int status) {
  if (SettingsResource != -1) {
    CloseResFile(SettingsResource);
    SettingsResource = -1;
  }
  StopAppleEventSocket();
  shellBuilderHooks.RestorePaletteTraps();
  TovrandRemoveTraps();
  // Lets a test regain control after the clean-up instead of ending the process.
  if (exitThrows) throw shell_test::ExitRequest{status};
  std::fflush(nullptr);
  // Runs the `atexit` procedures, among them the one that removes the session's settings folder;
  // the file inside it has been closed by then.
  std::exit(status);
}

void MentovaFatalExit() { MentovaExit(1); }

// Appends one line for each list found in `listZone` and then the count; with no zone the count is
// 0.
void ShowAllListInfo(InfStrRec** inf) {
  infstrcat(inf, "\rZYMLists\r[pos]:cursize itemsize/type lock i(itemshand;*itemshand) c(count) t(texthand;*texthand)\r");
  SInt32 count = 0;
  ExpZoneRec* zone = listZone;
  SInt32 size = 0;
  for (LogicalAddress p = listZone ? GetNextZoneItem(&zone, nullptr, &size) : nullptr; p;
       p = GetNextZoneItem(&zone, p, &size)) {
    const auto* list = static_cast<const ZYMListStruct*>(p);
    // The flag is tested first, so a list that has it shows 's' even if it also has a text handle.
    const char type = (list->flags & LIST_FLAG_MOVE_HIGH) ? 's' : list->text ? 'v' : 'r';
    // Bit 0x80 of a handle's state is its lock bit.
    const bool locked = list->items && (HGetState(list->items) & 0x80);
    char line[256];
    std::snprintf(line, sizeof line, "[%lx]:%ld %hd/%c %c i(%lx;%lx) c(%hd) t(%lx;%lx)\r",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(list)),
                  static_cast<long>(list->items ? GetHandleSize(list->items) : 0), list->size, type,
                  locked ? 'L' : 'U', static_cast<unsigned long>(reinterpret_cast<uintptr_t>(list->items)),
                  static_cast<unsigned long>(list->items ? reinterpret_cast<uintptr_t>(*list->items) : 0),
                  list->count, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(list->text)),
                  static_cast<unsigned long>(list->text ? reinterpret_cast<uintptr_t>(*list->text) : 0));
    infstrcat(inf, line);
    ++count;
  }
  char last[64];
  std::snprintf(last, sizeof last, "Count: %ld\r\r", static_cast<long>(count));
  infstrcat(inf, last);
}

void SetStandardErrMask() {
  flagMask[0] = 0x40;
  flagMask[1] = 0;
}

void InstallSysErrorPatch() {}

// `buffer` must hold 256 bytes: up to 255 characters and the NUL. It is left as an empty string
// when the resource is missing or has fewer than 7 bytes.
void GetVersionNumber(char* buffer) {
  buffer[0] = 0;
  Handle vers = GetResource(kVersionType, 1);
  if (!vers) return;
  const Size size = GetHandleSize(vers);
  if (size < 7) return;
  const auto* bytes = reinterpret_cast<const unsigned char*>(*vers);
  // Byte 6 is the length of the short version string, cut to what is there: a resource of 12 bytes
  // claiming 9 characters gives 5.
  const int len = std::min<int>(bytes[6], static_cast<int>(size - 7));
  std::memcpy(buffer, bytes + 7, static_cast<size_t>(len));
  buffer[len] = 0;
}

void MentovaStartUp(const std::vector<std::string>& documents) {
  MentovaInitCursor();
  options.safetyLevel = 3;
  LoadConfigSegments();
  MsgPrintDebuggingHook = SecretPanelEvent;
  MentovaInit();
  LoadStringConstants();
  InitGlobalPtrZone();
  std::free(std::malloc(100));
  // Fills `SettingsRes`, which the next call opens. It starts from the default folder, so that
  // must still be the application's.
  SetDefaultPrefFile();
  SettingsResource = -1;
  // May change `SettingsRes` as well, when the settings move to the session's folder. It can
  // answer -1, and start-up goes on without a settings file.
  SettingsResource = SetUpSettingsResource(&SettingsRes, MakePreferenceFile);
  HomeResource = SettingsResource;
  DoMandatoryStartupMessage();
  InstallSysErrorPatch();
  OpenMentovaExtensions(AppVRefNum);
  ReadAvailableQorExtensions();
  InitConfigFlags();
  SetStandardErrMask();
  shellEditorHooks.InitZYMEditor();
  shellBuilderHooks.ReadDesignerConfiguration();
  InstallAEProcs();
  StartAppleEventSocket();
  // Comes after the handlers are installed and the socket started, so the documents are posted
  // when there is something to receive them.
  PostLaunchEvent(documents);
  DoStartupMessage();
  InitNavDialogs();
}

// The inner loop ends when `looplooploop` becomes 0 or `RealMainEvent` answers 0; the windows are
// then asked to close. If the flag were not set back after a refusal, they would be asked again
// and again with no event handled in between.
void MentovaMainLoop() {
  for (;;) {
    while (looplooploop && RealMainEvent(1, 0, 1)) {
    }
    if (CloseAllWindows()) return;
    looplooploop = 1;  // a window refused: the quit is cancelled
  }
}

void MentovaMain(const std::vector<std::string>& documents) {
  MentovaStartUp(documents);
  MentovaMainLoop();
  MentovaExit(0);
}

namespace shell_test {
const std::vector<SInt32>& StartupIconsDrawn() { return iconsDrawn; }
int StartupMessagesShown() { return startupMessagesShown; }
// Resets only these values. The extension lists stay, so another scan adds to them, while
// `autoAppendList` is made anew by each scan.
void ResetStartup() {
  iconsDrawn.clear();
  startupMessagesShown = 0;
  iconRect = Rect{2, 16, 18, 32};
  looplooploop = 1;
  startingUp = 1;
  cancel_autoload = 0;
  mandStartDial = nullptr;
}
void SetExitThrows(bool throws) { exitThrows = throws; }
}  // namespace shell_test
