// Opening, drawing, activating and closing editor windows (see the header).
#include "editor/windows/EditorWindows.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "editor/commands/EditorCommands.h"
#include "editor/evaluator/Evaluate.h"
#include "editor/find/FindWindow.h"
#include "editor/help/HelpCalls.h"
#include "editor/keys/EditorKeys.h"
#include "editor/keys/EditorUndo.h"
#include "editor/live/ScriptEditorHooks.h"
#include "editor/markers/EditorPositions.h"
#include "editor/markers/QorMarkers.h"
#include "editor/text/EditorFiles.h"
#include "editor/text/TabEncoding.h"
#include "editor/view/EditorView.h"
#include "foundations/files/FileChoosers.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/dialogs/StandardAlert.h"
#include "platform/events/Events.h"
#include "platform/files/FinderInfo.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "platform/windows/SystemCursors.h"
#include "script/model/ScriptErrors.h"
#include "script/read/ScriptFiles.h"
#include "shell/events/EventLoop.h"
#include "shell/menus/Commands.h"
#include "shell/menus/Menus.h"
#include "shell/menus/WindowsMenu.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/TextUndo.h"
#include "toolkit/drawing/WindowRedraw.h"

// Opens, draws, activates and closes editor windows. OpenEditor ties a window to a WindowProcRec,
// whose data field leads to the EditorRec, and installs the procedures through which the window is
// later driven; those find the record again with EditorOf. The order of opening matters: the
// record is filled before the text loads, and the text loads before the buttons are made, because
// loading can change the type. The menus are shared between windows, so EditorActivate adapts them
// when a window comes forward and gives them back to the script when it leaves. CloseEditor relies
// on that and clears the shared pointers to the window before its memory goes.
ZYMList editWindowsList = nullptr;
// Cascade step for the next window without a stored position. Closing a window that has no
// position id gives a step back.
int16_t windCounter = 0;
// Counts the untitled texts opened so far. Closing one does not lower it, so a number is not
// reused while another untitled window may still carry it.
int16_t windCounterB = 0;
// Windows point into this record through grafProcs, so it must outlive them.
CQDProcs myProcs{};
// 1 while EditorCursorPatrol has the I-beam showing, so that the cursor is set on crossing the
// text's edge and not on each call.
int16_t ibeamOn = 0;
// Raised to 1 around the Revert that DoHeaderClick sends straight after saving; OpenEditor holds
// it at 0 for its own reload and then puts the earlier value back.
int16_t mainRevertFlag = 0;

namespace {
bool myProcsMade = false;
std::string lastAlertError, lastAlertExplanation;

// ASCII case only, as the File Manager compares names.
bool SameNameIgnoringCase(const char* a, const char* b) {
  // Folding touches A to Z alone, so accented letters must match byte for byte. The loop stops at
  // the shorter name's end: "Notes" against "notes.txt" leaves a null byte against a full stop,
  // and the final comparison returns false.
  for (; *a && *b; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return *a == *b;
}

int16_t IconFor(int type) {
  switch (type) {
    case E_MESSAGE:
    case E_DISPLAY: return 153;
    case E_HELP: return 138;
    default: return 130;
  }
}

// The two texts are kept in file-level strings as well as shown, so that editor_test can read back
// what the alert said.
void InvalidFormat() {
  lastAlertError = "Invalid format";
  lastAlertExplanation = "Please choose a Text File.";
  Str255 error, explanation;
  CopyCStringToPascal(lastAlertError.c_str(), error);
  CopyCStringToPascal(lastAlertExplanation.c_str(), explanation);
  int16_t hit = 0;
  StandardAlert(kAlertStopAlert, error, explanation, nullptr, &hit);
}

// Whether `file` is the current script's file.
bool IsScriptFile(const FileRec& file) {
  return loadedState != none_loaded && CurrentInChange != 0 && file.vRefNum == ConfigFile.vRefNum &&
         file.parID == ConfigFile.parID && SameNameIgnoringCase(file.name, ConfigFile.name);
}

// Returns null for a missing or empty title. Callers use that to leave a button out, so the button
// fields must be tested before use.
ControlHandle MakeButton(WindowPtr wind, int16_t right, int16_t width, const char* title) {
  if (!title || !*title) return nullptr;
  Rect r{2, static_cast<int16_t>(right - width), 18, right};
  Str255 t;
  CopyCStringToPascal(title, t);
  return NewControl(wind, &r, t, true, 0, 0, 1, pushButProc, 0);
}

// Takes null for whatever was not made yet, so OpenEditor can call it from each of its failure
// points. The text goes before its window, and DisposeWindow takes the controls along. A
// registered window must be deregistered first.
void Dispose(WindowPtr wind, WindowProcRec* procs, EditorRec* rec, MTEHandle te) {
  if (te) MTEDispose(te);
  if (rec) DisposePtr(reinterpret_cast<Ptr>(rec));
  if (procs) DisposePtr(reinterpret_cast<Ptr>(procs));
  if (wind) DisposeWindow(wind);
}

// Finishes the layout for the window's size: view, scroll bars, buttons.
void PlaceScrollBars(WindowPtr wind, EditorRec* rec) {
  // The bars overlap the window frame by one pixel and leave the corner to the grow icon. With W
  // 500, H 300 and a 26-pixel header, the vertical bar spans rows 25 to 286 and columns 485 to
  // 501, the horizontal one rows 285 to 301 and columns -1 to 486.
  const int16_t W = static_cast<int16_t>(wind->portRect.right - wind->portRect.left);
  const int16_t H = static_cast<int16_t>(wind->portRect.bottom - wind->portRect.top);
  const int16_t h = EditorHeaderHeight(rec);
  Rect v{static_cast<int16_t>(h - 1), static_cast<int16_t>(W - 15), static_cast<int16_t>(H - 14),
         static_cast<int16_t>(W + 1)};
  Rect hr{static_cast<int16_t>(H - 15), -1, static_cast<int16_t>(H + 1), static_cast<int16_t>(W - 14)};
  rec->scrollv = NewControl(wind, &v, reinterpret_cast<ConstStr255Param>("\0"), true, 0, 0, 0, scrollBarProc, 0);
  Str255 empty;
  CopyCStringToPascal(ConstantString(GLOBAL_STRINGS, sc_EMPTY_STRING, ""), empty);
  rec->scrollh = NewControl(wind, &hr, empty, true, 0, 0, 0, scrollBarProc, 0);
}

// Lays the buttons out from the right edge with 10-pixel gaps. With W 600, the evaluate button
// spans 505 to 585, the save button 435 to 495 and the use button 305 to 425. In help windows the
// same three fields hold Find Next, Previous and Help on Selection.
void MakeButtons(WindowPtr wind, EditorRec* rec) {
  const int16_t W = static_cast<int16_t>(wind->portRect.right - wind->portRect.left);
  const bool help = rec->type == E_HELP;
  rec->evalButton =
      MakeButton(wind, static_cast<int16_t>(W - 15), 80,
                 help ? EditorShellText(__sgm_fndn, "Find Next") : EditorShellText(__sgm_eval, "Evaluate"));
  if (help && rec->evalButton) HiliteControl(rec->evalButton, kControlInactive);
  if (rec->type != E_READ_ONLY)
    rec->saveButton = MakeButton(wind, static_cast<int16_t>(W - 105), 60,
                                 help ? EditorShellText(__sgm_prev, "Previous") : EditorShellText(__sgm_save, "Save"));
  // A text that has a volume starts unchanged, so Save is dimmed until EditorFollowDirty wakes it.
  // A text with volume 0 has no file yet and keeps Save available from the start.
  if (rec->saveButton && (help || rec->file.vRefNum != 0)) HiliteControl(rec->saveButton, kControlInactive);
  // Stays null for a read-only text or an evaluator without a file, and MakeButton then makes no
  // button.
  const char* use = nullptr;
  if (help) {
    use = EditorShellText(__sgm_hlpsel, "Help on Selection");
  } else if (rec->isCurScript > 0) {
    use = rec->isCurScript == 2 ? EditorShellText(__sgm_reinit, "Reinitialise")
                                : EditorShellText(__sgm_svdnads, "Save & Reload Script");
  } else if (!(rec->type == E_NOTEBOOK && rec->file.vRefNum == 0 && rec->file.parID == 0) && rec->type != E_READ_ONLY) {
    use = EditorShellText(__sgm_ldassc, "Load as Script");
  }
  rec->useButton = MakeButton(wind, static_cast<int16_t>(W - 175), 120, use);
}

// The shadow lies one pixel outside the box: for rows 2 to 17 and columns 5 to 70 the frame ends
// at row 16 and column 69, and the shadow runs along row 17 and column 70. The pen colour is left
// black, whatever it was before.
void FrameGreyBox(const Rect& box) {
  RGBColor grey{0x8000, 0x8000, 0x8000}, black{0, 0, 0};
  RGBForeColor(&grey);
  FrameRect(&box);
  MoveTo(static_cast<int16_t>(box.left + 1), box.bottom);
  LineTo(box.right, box.bottom);
  LineTo(box.right, static_cast<int16_t>(box.top + 1));
  RGBForeColor(&black);
}
}  // namespace

const char* EditorShellText(short slot, const char* fallback) {
  return ConstantString(ZYM_SHELL_MESSAGES, slot, fallback);
}

bool EditorReadOnlyType(int type) {
  return type == E_HELP || type == E_READ_ONLY || type == E_SEGMENT || type == E_DISPLAY;
}

bool EditorWraps(const EditorRec* rec) { return options.teWrapDefault && rec->isCurScript == 0 && rec->type != E_HELP; }

int16_t EditorHeaderHeight(const EditorRec* rec) {
  return rec && (rec->type == E_MESSAGE || rec->type == E_DISPLAY) ? 0 : kHeaderHeight;
}

// UpdateEditor's address serves as the mark of an editor window, together with verify 100. Putting
// another UpdateProc into the record would make the methods here treat the window as foreign and
// do nothing.
EditorRec* EditorOf(WindowPtr wind) {
  if (!wind) return nullptr;
  WindowProcRec* procs = WindowProcs(wind);
  if (!procs || procs->verify != 100 || procs->UpdateProc != UpdateEditor) return nullptr;
  return reinterpret_cast<EditorRec*>(procs->data);
}

MTEHandle EditorText(WindowPtr wind) {
  if (!EditorOf(wind)) return nullptr;
  return reinterpret_cast<MTEHandle>(WindowProcs(wind)->text);
}

bool SameEditorFile(const FileRec& file, const FileRec& other) {
  // Without a volume the folder field names no folder: the title alone counts.
  return file.vRefNum == other.vRefNum && (file.vRefNum == 0 || file.parID == other.parID) &&
         SameNameIgnoringCase(file.name, other.name);
}

WindowPtr FindEditorWindow(const FileRec& file) {
  if (!editWindowsList) return nullptr;
  for (SInt16 i = 0; i < editWindowsList->count; ++i) {
    WindowPtr w = *static_cast<WindowPtr*>(GetFromList(editWindowsList, i));
    EditorRec* rec = EditorOf(w);
    if (rec && SameEditorFile(rec->file, file)) return w;
  }
  return nullptr;
}

// The Save item is shared, so a message window leaves it to the script. The button test covers
// types and layouts without a save button, and help is left out because its saveButton field holds
// Previous.
void EditorFollowDirty(WindowPtr wind) {
  EditorRec* rec = EditorOf(wind);
  if (!rec) return;
  if (!rec->noSaveMenuPatch)
    if (MenuHandle file = GetMenuHandle(kFileMenu)) {
      if (rec->fileDirty)
        EnableMenuItem(file, Save);
      else
        DisableMenuItem(file, Save);
    }
  if (rec->saveButton && rec->type != E_HELP)
    HiliteControl(rec->saveButton, rec->fileDirty ? kControlNoHilite : kControlInactive);
}

void InitZYMEditor() { LoadUndoNames(); }

// Settles which file is meant, reuses a window that shows it, and otherwise builds a new one:
// frame, records, text, loading, controls, list and menu. A failure on the way disposes of what
// exists so far and returns null.
WindowPtr OpenEditor(const FileRec* newFile, short type, short addToMenus, short posRecID) {
  FileRec file{};
  const char* untitled = EditorShellText(__sgm_untitle, "untitled");
  // The bare title asks for a new text. With windCounterB at 2 it becomes "untitled 3", and the
  // zeroed volume marks it as having no file. The number also keeps FindEditorWindow from taking
  // it for an earlier untitled text.
  if (newFile && std::strcmp(newFile->name, untitled) == 0) {
    file = *newFile;
    std::snprintf(file.name, sizeof file.name, "%s %hd", untitled, static_cast<short>(windCounterB + 1));
    ++windCounterB;
    file.vRefNum = 0;
  } else if (newFile) {
    file = *newFile;
  } else {
    if (!FindFile(EditorShellText(__sgm_ffte, "Edit which text file?"), &file)) return nullptr;
    FSSpec spec;
    FInfo info;
    // The type check applies to the user's own choice; a file passed in by the caller skips it.
    // Either the type TEXT or the creator is enough to be accepted.
    if (FileRecToFSSpec(&file, &spec) != noErr || FSpGetFInfo(&spec, &info) != noErr ||
        (info.fdType != 'TEXT' && info.fdCreator != 'vlmr')) {
      InvalidFormat();
      return nullptr;
    }
  }

  if (WindowPtr open = FindEditorWindow(file)) {
    SelectWindow(open);
    // A reload of a file that is already open goes through that window's Revert command. If no
    // window shows the file, the request turns into an ordinary standard window below, so
    // E_RELOAD_STD is not stored in a record.
    if (type == E_RELOAD_STD) {
      const short saved = mainRevertFlag;
      mainRevertFlag = 0;
      EditorCommand(0, open, (kFileMenu << 16) | Revert, nullptr);
      mainRevertFlag = saved;
    }
    return open;
  }
  if (type == E_RELOAD_STD) type = E_STANDARD;

  Rect frame{};
  // A stored position uses no cascade step. If id 7 has nothing stored, the record gets -7, and
  // CloseEditor turns it back to 7 when it saves the position. Id 0 stays 0 and means that no
  // position is kept.
  if (!(posRecID && GetEditorWindowPos(posRecID, &frame))) {
    posRecID = static_cast<short>(-posRecID);
    // Step 3 puts the window at left 34 and top 110.
    const int16_t k = windCounter++;
    frame.left = static_cast<int16_t>(10 + 8 * k);
    frame.top = static_cast<int16_t>(50 + 20 * k);
    const Rect& screen = VelmarEnv.screen;
    if (type == E_MESSAGE || type == E_DISPLAY) {
      frame.right = static_cast<int16_t>(frame.left + 430);
      frame.bottom = static_cast<int16_t>(frame.top + 150);
    } else {
      // On a 1024 by 768 screen the width is 600, since 919 exceeds the limit. The bottom is 743
      // rounded down to 732 in whole 12-pixel lines, plus 20, so 752. It does not depend on the
      // step: lower windows in the cascade are shorter.
      const int width = screen.right - 105 < 600 ? screen.right - 105 : 600;
      frame.right = static_cast<int16_t>(frame.left + width);
      frame.bottom = static_cast<int16_t>((screen.bottom - 25) / 12 * 12 + 20);
    }
  }

  Str255 title;
  CopyCStringToPascal(file.name, title);
  // Created hidden and shown at the very end, so a failed load does not flash a window on the
  // screen.
  WindowPtr wind = NewCWindow(nullptr, &frame, title, false, zoomDocProc, kFirstWindowOfClass, true, 0);
  if (!wind) return nullptr;
  // Cleared memory matters: the control fields must read as null and the changed flag as 0 until
  // they are set.
  auto* procs = reinterpret_cast<WindowProcRec*>(NewPtrClear(sizeof(WindowProcRec)));
  auto* rec = reinterpret_cast<EditorRec*>(NewPtrClear(sizeof(EditorRec)));
  if (!procs || !rec) {
    Dispose(wind, procs, rec, nullptr);
    return nullptr;
  }
  SetWRefCon(wind, reinterpret_cast<intptr_t>(procs));
  SetPort(wind);
  // The standard procedures are fetched once, then drawing and measuring of text are replaced as a
  // pair, so that measured widths agree with what is drawn. Help windows keep the port's own
  // procedures.
  if (!myProcsMade) {
    SetStdCProcs(&myProcs);
    myProcs.textProc = TabText;
    myProcs.txMeasProc = TabTxMeas;
    myProcsMade = true;
  }
  if (type != E_HELP) wind->grafProcs = &myProcs;

  rec->file = file;
  rec->type = static_cast<int8_t>(type);
  rec->isCurScript = type == E_STANDARD && IsScriptFile(file) ? 1 : 0;
  rec->posRecID = posRecID;
  rec->noSaveMenuPatch = type == E_MESSAGE;

  // From here, verify, UpdateProc and data together let EditorOf recognise the window, which the
  // loading below depends on.
  procs->verify = 100;
  procs->readOnly = EditorReadOnlyType(type);
  procs->UpdateProc = UpdateEditor;
  procs->EventProc = EditorEvent;
  procs->CloseProc = CloseEditor;
  procs->CommandHook = EditorCommand;
  procs->PrepareForChange = EditorSetRestoreFlag;
  procs->RestoreAfterChange = EditorRestoreMenu;
  procs->ZoomProc = ZoomEditorWindow;
  procs->ActivateProc = EditorActivate;
  procs->EditProc = EditorEdit;
  // The high word carries ApplicationResource and the low word the icon number.
  procs->icon = (static_cast<SInt32>(ApplicationResource) << 16) + IconFor(type);
  procs->data = reinterpret_cast<intptr_t>(rec);

  Rect view;
  EditorViewRect(static_cast<int16_t>(frame.right - frame.left), static_cast<int16_t>(frame.bottom - frame.top),
                 EditorHeaderHeight(rec), &view);
  MTEHandle te = nullptr;
  // Help uses styled TextEdit and the toolbox type plain TextEdit, both wrapped as an MTEHandle,
  // so the code after this point treats the three kinds alike.
  if (type == E_HELP) {
    te = MTEHandleOf(TEStyleNew(&view, &view));
  } else if (type == E_TOOLBOX) {
    te = MTEHandleOf(TENew(&view, &view));
  } else {
    te = MTENew(&view, &view);
  }
  if (!te) {
    Dispose(wind, procs, rec, nullptr);
    return nullptr;
  }
  procs->text = reinterpret_cast<Handle>(te);
  // Registered before the text is filled: the loading reads the record.
  RegisterWindow(wind, procs);
  MTESetTextInfo(kMonacoFont, 9, normal, kEditorTextMode, kEditorLine, 9, te);
  // Passes 0 under the same conditions that make EditorWraps true; the two tests must change
  // together.
  if (type != E_HELP) MTESetNewline(te, options.teWrapDefault && rec->isCurScript == 0 ? 0 : 1);
  MTESetClikLoop(MyClick, te);

  // Stays 1 when neither branch below runs, so a text with nothing to load opens empty and does
  // not count as a failure.
  short loaded = 1;
  if (options.interactiveEdit && rec->isCurScript == 1) {
    // Marked live before the call, so LoadInCurScript already finds the final state in the record.
    rec->isCurScript = 2;
    loaded = LoadInCurScript(wind);
  } else if ((file.vRefNum != 0 || file.parID == 0) &&
             !(file.vRefNum == 0 && (type == E_NOTEBOOK || type == E_MESSAGE))) {
    // The evaluator and message windows are named by their title only: no file.
    SetUpWatchCursor();
    loaded = LoadInFile(wind, 0, 0, nullptr);
    EndWatchCursor();
  }
  // The window is not yet in editWindowsList, the Windows menu or scriptWind, so deregistering and
  // disposing undo everything that refers to it.
  if (!loaded) {
    DeregisterWindow(wind);
    Dispose(wind, procs, rec, te);
    return nullptr;
  }
  // A file that became read-only while loading keeps that type.
  procs->readOnly = EditorReadOnlyType(rec->type);
  MTESetSelect(0, 0, te);
  MTEDeactivate(te);

  // Comes after loading because MakeButtons reads the type: a file found to be read-only must get
  // no Save button.
  PlaceScrollBars(wind, rec);
  if (EditorHeaderHeight(rec)) MakeButtons(wind, rec);
  if (rec->isCurScript == 2) {
    scriptWind = wind;
    ResetSE();
  }
  ResetScrolls(wind, 1, 1);
  // The bars stay dimmed until EditorActivate wakes them.
  HiliteControl(rec->scrollv, kControlInactive);
  HiliteControl(rec->scrollh, kControlInactive);
  DrawGrowIcon(wind);
  // The list holds the window pointers by value. If it cannot be made, the window still opens, but
  // FindEditorWindow will not find it.
  if (!editWindowsList) editWindowsList = InitZYMList(sizeof(WindowPtr), structure + LIST_FLOATING, 10);
  if (editWindowsList) AddToZYMList(editWindowsList, &wind, 0);
  if (addToMenus) AddWindowToMenu(wind);
  ShowWindow(wind);
  SelectWindow(wind);
  return wind;
}

// Returns 1 once the window is gone, and 0 if it is no editor window, the user cancels or saving
// fails. The question comes before anything is taken apart, so a 0 leaves the window fully usable.
short CloseEditor(WindowPtr wind) {
  EditorRec* rec = EditorOf(wind);
  if (!rec) return 0;
  if (rec->fileDirty && !EditorReadOnlyType(rec->type)) {
    char question[512];
    std::snprintf(question, sizeof question, EditorShellText(__sgm_sfq, "Save changes to \"%.200s\"?"), rec->file.name);
    const short answer = CautionWithCancel(question);
    // Answer 4 keeps the window open and answer 1 saves first; other answers close it and drop the
    // changes.
    if (answer == 4) return 0;
    if (answer == 1 && !SaveEditorFile(wind, REGULAR)) return 0;
  }
  if (editWindowsList) {
    const SInt16 at = IsInList(editWindowsList, &wind);
    if (at >= 0) RemoveListItem(editWindowsList, at);
    if (editWindowsList->count == 0) CloseFindWindow();
  }
  RemoveWindowFromMenu(wind);
  // Gives the menus back to the script and detaches the cursor procedure. It finds the records
  // through EditorOf, so it must run before they are deregistered and freed.
  EditorActivate(wind, 0);
  if (rec->posRecID) {
    rec->posRecID = static_cast<int16_t>(rec->posRecID < 0 ? -rec->posRecID : rec->posRecID);
    PutEditorWindowPos(wind, rec->posRecID);
  } else if (windCounter > 0) {
    --windCounter;
  }
  // The undo record, scriptWind and currentMTE may still refer to this window or its text; they
  // are cleared before the memory is released.
  if (editorUndo && editorUndo->on && editorUndo->wind == wind) ForgetOldUndo();
  if (scriptWind == wind) scriptWind = nullptr;
  WindowProcRec* procs = WindowProcs(wind);
  MTEHandle te = reinterpret_cast<MTEHandle>(procs->text);
  if (currentMTE == te) currentMTE = nullptr;
  DeregisterWindow(wind);
  Dispose(wind, procs, rec, te);
  if (MenuHandle menu = GetMenuHandle(kFileMenu)) EnableMenuItem(menu, EditThisItem);
  return 1;
}

void UpdateEditor(WindowPtr wind) {
  EditorRec* rec = EditorOf(wind);
  if (!rec) return;
  PortSwitch port(wind);
  DrawGrowIcon(wind);
  MTEHandle te = EditorText(wind);
  Rect view;
  MTEGetView(&view, te);
  // The band between the view and the scroll bars is erased too.
  Rect area{EditorHeaderHeight(rec), 0, static_cast<int16_t>(wind->portRect.bottom - 15),
            static_cast<int16_t>(wind->portRect.right - 15)};
  // Erasing must come before the text and controls, or it would wipe them out.
  EraseRect(&area);
  MTEUpdate(&view, te);
  DrawControls(wind);
  DrawEditorHeader(wind, 0, 0);
}

void DrawEditorHeader(WindowPtr wind, short needRedraw, short) {
  EditorRec* rec = EditorOf(wind);
  if (!rec || !EditorHeaderHeight(rec)) return;
  PortSwitch port(wind);
  const int16_t W = static_cast<int16_t>(wind->portRect.right - wind->portRect.left);
  Rect strip{0, 0, kHeaderHeight, W};
  // Must be paired with EndWindowRedraw at the end, so nothing may return in between. UpdateEditor
  // passes 0 and draws without this bracket.
  if (needRedraw) BeginWindowRedraw(&strip, 0);
  // The header changes the port's font, size and face, which the window's text shares, so they are
  // kept here and put back after the last label.
  const int16_t font = wind->txFont, size = wind->txSize;
  const Style face = wind->txFace;

  const bool help = rec->type == E_HELP;
  // DoHeaderClick repeats this rectangle and the markers box as its click areas; change them
  // together.
  Rect tools{2, 5, 17, static_cast<int16_t>(help ? 85 : 70)};
  FrameGreyBox(tools);
  TextFont(0);
  TextSize(12);
  TextFace(normal);
  const char* label = help ? EditorShellText(__sgm_sct, "Sections") : EditorShellText(__sgm_tools, "Tools");
  MoveTo(static_cast<int16_t>(tools.left + 3), static_cast<int16_t>(tools.bottom - 3));
  DrawText(label, 0, static_cast<int16_t>(std::strlen(label)));
  Point pen;
  GetPen(&pen);
  // The pop-up's triangle: 12 wide, 6 high, 4 pixels after the label.
  for (int16_t row = 0; row < 6; ++row) {
    // Row 0 runs from 4 to 15 pixels after the label, 12 wide; row 5 runs from 9 to 10, 2 wide.
    MoveTo(static_cast<int16_t>(pen.h + 4 + row), static_cast<int16_t>(tools.top + 5 + row));
    LineTo(static_cast<int16_t>(pen.h + 4 + 11 - row), static_cast<int16_t>(tools.top + 5 + row));
  }
  if (!help) {
    Rect markers{2, 74, 17, 89};
    FrameGreyBox(markers);
    // The colon is drawn twice, one pixel apart, which thickens its dots.
    MoveTo(79, static_cast<int16_t>(markers.bottom - 4));
    DrawChar(':');
    MoveTo(80, static_cast<int16_t>(markers.bottom - 4));
    DrawChar(':');
  }
  TextFont(kMonacoFont);
  TextSize(9);
  TextFace(normal);
  MoveTo(95, 14);
  if (help) {
    DrawHelpTitle(wind);
  } else {
    char status[300];
    // The order decides: a read-only text is labelled as such whatever its other flags say.
    if (rec->type == E_READ_ONLY) {
      std::snprintf(status, sizeof status, "%s", EditorShellText(__sgm_rofile, "Read-only file"));
    } else if (rec->type == E_NOTEBOOK) {
      std::snprintf(status, sizeof status, EditorShellText(__sgm_intvers, "Evaluator %s"),
                    ConstantString(GLOBAL_STRINGS, sc_Version, ""));
    } else if (rec->isCurScript == 2) {
      std::snprintf(status, sizeof status, "%s", EditorShellText(__sgm_intmode, "Interactive script"));
    } else {
      std::snprintf(status, sizeof status, "%s", EditorShellText(__sgm_editf, "Editing file"));
    }
    DrawText(status, 0, static_cast<int16_t>(std::strlen(status)));
  }
  MoveTo(0, 25);
  LineTo(W, 25);
  TextFont(font);
  TextSize(size);
  TextFace(face);
  if (rec->saveButton) Draw1Control(rec->saveButton);
  if (rec->evalButton) Draw1Control(rec->evalButton);
  if (rec->useButton) Draw1Control(rec->useButton);
  if (needRedraw) EndWindowRedraw(1);
}

// Tries the buttons first, then the Tools or Sections box, then the markers box. GlobalToLocal
// converts for the current port, which has to be this window's when the click arrives.
void DoHeaderClick(EventRecord* event, WindowPtr wind) {
  EditorRec* rec = EditorOf(wind);
  if (!rec) return;
  Point pt = event->where;
  GlobalToLocal(&pt);
  ControlHandle control = nullptr;
  if (FindControl(pt, wind, &control) && control) {
    // Zero means the mouse was released outside the button, so nothing is done.
    if (!TrackControl(control, pt, nullptr)) return;
    const bool help = rec->type == E_HELP;
    if (control == rec->saveButton) {
      if (help)
        HelpFindPrev(wind);
      else if (rec->isCurScript == 2)
        DoCommand((kFileMenu << 16) | Save);
      else
        SaveEditorFile(wind, REGULAR);
    } else if (control == rec->evalButton) {
      if (help)
        HelpFindNext(wind);
      else
        EvaluateExpression(reinterpret_cast<Handle>(MTEGetText(EditorText(wind))), 1);
    } else if (control == rec->useButton) {
      if (help) {
        DoHelpOnSelection(wind);
      } else if (rec->isCurScript == 2) {
        DoCommand((kUtilitiesMenu << 16) | ReinitItem);
      } else {
        // Both ways onward work from the file on disk, so the text is written first and a failed
        // save stops here. A script window then reverts to the saved file; another text is merely
        // noted in autoOpenFile, and no loading happens in this method.
        if (!SaveEditorFile(wind, REGULAR)) return;
        if (rec->saveButton) HiliteControl(rec->saveButton, kControlInactive);
        if (rec->isCurScript) {
          mainRevertFlag = 1;
          DoCommand((kFileMenu << 16) | Revert);
          mainRevertFlag = 0;
        } else {
          autoOpenFile = rec->file;
          autoOpenAsk = -1;
          autoOpenIsGeneral = 1;
        }
      }
    }
    return;
  }
  const bool help = rec->type == E_HELP;
  Rect tools{2, 5, 17, static_cast<int16_t>(help ? 85 : 70)};
  if (PtInRect(pt, &tools)) {
    if (help) {
      ChapterMenuSelect(wind, pt);
    } else if (MenuHandle menu = GetMenuHandle(kToolsMenu)) {
      // Inverting twice restores the box: it is highlighted just while the menu is up. The menu
      // opens at the box's lower left corner, and a choice of 0 means nothing was picked.
      InvertRect(&tools);
      Point corner{tools.bottom, tools.left};
      LocalToGlobal(&corner);
      const SInt32 choice = PopUpMenuSelect(menu, corner.v, corner.h, 0);
      InvertRect(&tools);
      if (choice) DoCommand(choice);
    }
    return;
  }
  Rect markers{2, 74, 17, 89};
  // Help windows have no markers box; their wider Sections box reaches to column 85 and covers
  // most of its place.
  if (!help && PtInRect(pt, &markers)) DoQorMarker(wind, pt);
}

// On activation the File menu speaks of the editor's file; on deactivation it returns to the
// script. Missing menus are passed over by the two helpers.
void EditorActivate(WindowPtr wind, short activate) {
  EditorRec* rec = EditorOf(wind);
  if (!rec) return;
  WindowProcRec* procs = WindowProcs(wind);
  MTEHandle te = EditorText(wind);
  MenuHandle file = GetMenuHandle(kFileMenu), edit = GetMenuHandle(kEditMenu), utils = GetMenuHandle(kUtilitiesMenu),
             tools = GetMenuHandle(kToolsMenu);
  const auto set = [](MenuHandle menu, SInt16 item, bool on) {
    if (!menu) return;
    if (on)
      EnableMenuItem(menu, item);
    else
      DisableMenuItem(menu, item);
  };
  const auto text = [](MenuHandle menu, SInt16 item, short slot, const char* fallback) {
    if (!menu) return;
    Str255 t;
    CopyCStringToPascal(ConstantString(SHELL_MENU_NAMES, slot, fallback), t);
    SetMenuItemText(menu, item, t);
  };
  if (activate) {
    MTEActivate(te);
    DrawGrowIcon(wind);
    HiliteControl(rec->scrollv, kControlNoHilite);
    HiliteControl(rec->scrollh, kControlNoHilite);
    // The live script and help windows keep the script's wording, since the File commands still
    // mean the script there.
    if (rec->isCurScript != 2 && rec->type != E_HELP) {
      if (!rec->noSaveMenuPatch) text(file, Save, __smn_sf, "Save File");
      text(file, SaveAs, __smn_sfa, "Save File As...");
      text(file, Revert, __smn_rvrf, "Revert File");
      set(file, SaveAs, true);
      set(file, SaveCopyAs, true);
      set(file, Revert, rec->type != E_NOTEBOOK);
    }
    set(file, PrintItem, true);
    // In a message window Save follows the script's unsaved changes. Elsewhere it is also enabled
    // for an unchanged text with volume 0, which has no file yet.
    if (rec->noSaveMenuPatch)
      set(file, Save, configDirty != 0);
    else
      set(file, Save, rec->type != E_READ_ONLY && (rec->fileDirty || rec->file.vRefNum == 0));
    // The loops rely on the item numbers being consecutive; deactivation sweeps from EditFindItem
    // to ReplaceAllItem in one run, so new items between them are dimmed too.
    for (SInt16 item = EditFindItem; item <= EnterSelItem; ++item) set(edit, item, true);
    for (SInt16 item = ReplaceItem; item <= ReplaceAllItem; ++item) set(edit, item, !procs->readOnly);
    set(utils, EvaluateThisItem, true);
    set(utils, EvaluateAgain, true);
    set(utils, ToolsSubMenu, true);
    if (!editorUndo || !editorUndo->on || editorUndo->wind != wind) redoUndo = 1;
    if (tools) {
      // Item 0 stands for the whole menu. Items 1 to 3 belong to script windows, 2 and 3 also
      // needing interactive editing, and item 4 to other texts. The ticks mirror the current
      // options.
      EnableMenuItem(tools, 0);
      const bool cur = rec->isCurScript != 0;
      set(tools, 1, cur);
      set(tools, 4, !cur);
      set(tools, 2, cur && options.interactiveEdit);
      set(tools, 3, cur && options.interactiveEdit);
      set(tools, 15, false);
      CheckMenuItem(tools, 1, options.interactiveEdit != 0);
      CheckMenuItem(tools, 2, options.interactiveScroll != 0);
      CheckMenuItem(tools, 3, ScriptReadSuspended == 0);
      CheckMenuItem(tools, 4, options.teWrapDefault != 0);
    }
    // Installed just where no procedure is set, and removed on deactivation just if it is this
    // one, so another owner's procedure survives.
    if (!procs->NeedTimeProc) procs->NeedTimeProc = EditorCursorPatrol;
    ibeamOn = 0;
    CheckSomethingSelected(wind);
  } else {
    MTEDeactivate(te);
    HiliteControl(rec->scrollv, kControlInactive);
    HiliteControl(rec->scrollh, kControlInactive);
    text(file, Save, __smn_ss, "Save Script");
    text(file, SaveAs, __smn_ssa, "Save Script As...");
    text(file, Revert, __smn_rvrs, "Revert Script");
    set(file, PrintItem, false);
    if (CurrentInChange) {
      set(file, Revert, true);
    } else {
      for (SInt16 item = Save; item <= Revert; ++item) set(file, item, false);
    }
    set(file, OpenSelectionItem, false);
    set(file, Save, configDirty != 0);
    for (SInt16 item = EditFindItem; item <= ReplaceAllItem; ++item) set(edit, item, false);
    set(utils, EvaluateThisItem, false);
    set(utils, EvaluateAgain, false);
    set(utils, ToolsSubMenu, false);
    if (tools) DisableMenuItem(tools, 0);
    if (procs->NeedTimeProc == EditorCursorPatrol) procs->NeedTimeProc = nullptr;
    MentovaInitCursor();
  }
}

void EditorCursorPatrol(WindowPtr wind) {
  EditorRec* rec = EditorOf(wind);
  if (!rec || FrontWindow() != wind) return;
  Point pt;
  {
    // GetMouse answers in the current port's coordinates, so the window's port is needed for this
    // one call.
    PortSwitch port(wind);
    GetMouse(&pt);
  }
  const int16_t W = static_cast<int16_t>(wind->portRect.right - wind->portRect.left);
  const int16_t H = static_cast<int16_t>(wind->portRect.bottom - wind->portRect.top);
  // With a 500 by 300 window and a header, the text area is columns 1 to 483 and rows 27 to 283,
  // clear of the scroll bars.
  const bool inText = pt.h > 0 && pt.h < W - 16 && pt.v > EditorHeaderHeight(rec) && pt.v < H - 16;
  if (inText && !ibeamOn) {
    // The flag goes up even if the cursor resource is missing, so the lookup is not repeated while
    // the mouse stays inside.
    if (CursHandle ibeam = GetCursor(iBeamCursor)) MentovaSetCursor(*ibeam);
    ibeamOn = 1;
  } else if (!inText && ibeamOn) {
    MentovaInitCursor();
    ibeamOn = 0;
  }
}

namespace editor_test {
void CloseAllEditors() {
  while (editWindowsList && editWindowsList->count) {
    WindowPtr w = *static_cast<WindowPtr*>(GetFromList(editWindowsList, 0));
    // With the changed flag cleared, CloseEditor asks nothing.
    if (EditorRec* rec = EditorOf(w)) rec->fileDirty = 0;
    // CloseEditor removes the entry itself. For an entry that is no longer an editor window it
    // returns 0, and removing the item here keeps the loop from running forever.
    if (!CloseEditor(w)) RemoveListItem(editWindowsList, 0);
  }
  windCounter = 0;
  windCounterB = 0;
  // Closed past their own close procedures: their markers go too.
  eval_output = nullptr;
  scriptWind = nullptr;
  lastAlertError.clear();
  lastAlertExplanation.clear();
}
const std::string& LastAlertError() { return lastAlertError; }
const std::string& LastAlertExplanation() { return lastAlertExplanation; }
}  // namespace editor_test
