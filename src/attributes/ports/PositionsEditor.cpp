// The screen ports and points editor ("Positions", 'POS '): the area is the
// experiment window itself, with the controls window floating over it.
// The editor takes events straight from the system until the user accepts
// or cancels, so no other window of the program is served meanwhile.
#include <cstring>
#include <string>

#include "attributes/AttributeModules.h"
#include "attributes/EditorFrame.h"
#include "attributes/ports/ControlsWindow.h"
#include "attributes/ports/PortDrawing.h"
#include "attributes/ports/PortRead.h"
#include "attributes/ports/PortWrite.h"
#include "attributes/ports/PositionsEditor.h"
#include "foundations/messages/ErrorRecovery.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/resources/Resources.h"
#include "platform/textedit/TextEdit.h"
#include "platform/windows/Window.h"
#include "runtime/monitors/RunTimeWindows.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "toolkit/dialogs/DialogFocus.h"

namespace {

// Runs the editor as a single modal call around state shared with the controls and area code.
// PositionsRun resets that state, reads the ports, opens the windows and passes events to
// HandleEvent until it answers 1 or 2. Accepting writes the ports back before EndRun frees them;
// cancelling goes straight to EndRun. EndRun is also the registered cancel proc, so it has to cope
// with a run that is only partly set up.
constexpr char kReturnChar = 13;
constexpr char kEnterChar = 3;
constexpr char kPeriodChar = '.';

RgnHandle scratch = nullptr;
MenuHandle loadedShapeMenu = nullptr;

// Reads the screen and prepares the experiment window without opening it.
void GetEnvironData() {
  GDHandle main = GetMainDevice();
  // Screens of one or two bits per pixel count as having no color, as does a missing main device.
  useColor = main && (**(**main).gdPMap).pixelSize > 2 ? 1 : 0;
  SetupExpWindow(reinterpret_cast<Ptr>(-1));
  // The size comes from the experiment window's record, so SetupExpWindow has to run first.
  GBScreenRect = ExperimentWindow.rect;
  swidth = static_cast<short>(GBScreenRect.right - GBScreenRect.left);
  sheight = static_cast<short>(GBScreenRect.bottom - GBScreenRect.top);
}

void SetUpAreaWindow() {
  AddRunTimeWindow(controls);
  InitExpWindow(0);
  // `area` is known only once InitExpWindow has run, so drawing comes last.
  area = ExperimentWindow.window;
  DrawArea(0);
}

// Every way out of a run, a cancel from inside included, tears the same
// things down.
void EndRun(LogicalAddress) {
  KillStructure(boxes);
  // These all pointed into the list just freed.
  boxes = screenPort = curBox = nullptr;
  curPoint = nullptr;
  if (area) {
    CloseExpWindow();
    ShutDownExpWindow();
  }
  if (controls) {
    RemoveRunTimeWindow(controls);
    DeinitPositionMenus(controls);
  }
  // The menu leaves the menu list before it is disposed, so the Menu Manager never holds a dead
  // handle.
  if (loadedShapeMenu) {
    DeleteMenu(kShapeMenuID);
    DisposeMenu(loadedShapeMenu);
  }
  loadedShapeMenu = shapeMenu = nullptr;
  controls = nullptr;
  area = nullptr;
  ShowMenuBar();
  DrawMenuBar();
  if (scratch) DisposeRgn(scratch);
  scratch = nullptr;
  param_entry = nullptr;
  in_Message = nullptr;
  point_mode = 0;
}

bool IsPeriod(const EventRecord& e) { return static_cast<char>(e.message & charCodeMask) == kPeriodChar; }

// One pass of the loop: 1 accept, 2 cancel, 0 go on; `again` asks for the
// same event once more.
short HandleEvent(EventRecord* event, bool* again) {
  *again = false;
  switch (event->what) {
    case keyDown:
    case autoKey: {
      // Keys typed while some other window is in front are dropped.
      if (FrontWindow() != controls && FrontWindow() != area) return 0;
      const char ch = static_cast<char>(event->message & charCodeMask);
      if (ch == kReturnChar || ch == kEnterChar) return 1;
      // Modifiers are not looked at, so a period cancels with or without Command.
      if (IsPeriod(*event)) return 2;
      const short r = DoControlsEvent(controls, event);
      // DoControlsEvent also answers 7, 8 or 17 for things it handled. Those become 0 here, since
      // any nonzero result ends the loop.
      return r == kPosOK || r == kPosCancel ? r : 0;
    }
    case mouseDown: {
      WindowPtr which = nullptr;
      const short part = FindWindow(event->where, &which);
      if (which != controls && which != area) return 0;
      if (part == inDrag) {
        // The front window is noted first, because DragWindow can bring the dragged one forward
        // and CheckRegMode is given both.
        WindowPtr old = FrontWindow();
        DragWindow(which, event->where, &GBScreenRect);
        CheckRegMode(which, old);
        return 0;
      }
      if (part != inContent) return 0;
      if (which == area) {
        ClickInBoxWindow(event->where, event->when);
        UpdateDialogList(controls, kPosPointList);
        return 0;
      }
      // A click on the controls while they are behind first brings them forward. The same event
      // then comes round again and, with the controls now in front, reaches DoControlsEvent, so
      // one click is enough.
      if (FrontWindow() != controls) {
        WindowPtr old = FrontWindow();
        SelectWindow(controls);
        CheckRegMode(controls, old);
        *again = true;
        return 0;
      }
      const short r = DoControlsEvent(controls, event);
      return r == kPosOK || r == kPosCancel ? r : 0;
    }
    case updateEvt: {
      auto w = reinterpret_cast<WindowPtr>(event->message);
      if (w == area) {
        // BeginUpdate and EndUpdate clear the update region; without them the same update event
        // would keep coming back.
        BeginUpdate(area);
        DrawArea(0);
        EndUpdate(area);
      } else if (w == controls) {
        BeginUpdate(controls);
        DrawDialog(controls);
        EndUpdate(controls);
      }
      return 0;
    }
    case activateEvt:
      if (reinterpret_cast<WindowPtr>(event->message) == controls)
        ActivateDialog(controls, (event->modifiers & activeFlag) ? 1 : 0);
      return 0;
    default:
      return 0;
  }
}

// The outcome goes into `params->returnValue`; the function's own result is 1 either way.
SInt16 PositionsRun(DCODParams* params, const char* options) {
  // These globals outlive a run, so values left by the previous one are cleared before anything
  // reads them.
  std::memset(&diag, 0, sizeof diag);
  pat = 0;
  oldGBidle = 0;
  entry_locked = 0;
  regMode = 1;
  positionWindowsOpen = 0;
  lastClick = 0;
  lastClickOn = nullptr;
  scratch = NewRgn();
  // Registered before the menu, the ports and the windows are made, so a cancel at any later step
  // still releases them.
  PushCancelProc(EndRun, nullptr);
  loadedShapeMenu = GetMenu(kShapeMenuID);
  // Position -1 puts the menu in the menu list for pop-up use without showing it in the menu bar.
  if (loadedShapeMenu) InsertMenu(loadedShapeMenu, -1);
  shapeMenu = loadedShapeMenu;

  param_entry = params->entry;
  // in_Message is a bare pointer into this string, which is static so the text does not go away
  // with the stack frame.
  static std::string message;
  message = options ? options : "";
  in_Message = message.data();
  boxes = ReadFromScript(param_entry, in_Message);
  curBox = GetcurBox(param_entry);
  // Without a current port from the script, the screen port takes its place and is marked as
  // current. The current point is looked up only afterwards, because the search needs the port.
  if (!curBox) {
    curBox = screenPort;
    if (curBox) curBox->cur = 1;
  }
  curPoint = GetcurPoint(curBox, param_entry);

  WindowPtr front = FrontWindow();
  GetEnvironData();
  InitPositionMenus(params->title);
  if (front) HideWindow(front);
  SetUpAreaWindow();

  SetActiveInDialog(controls, point_mode ? kPosPointList : kPosPortList);
  if (point_mode) {
    HideDItem(controls, kPosAlignment);
    if (curBox) {
      curBox->selected = 1;
      // The row is the port's place in the linked list, counted from 0: the third port is row 2.
      short row = 0;
      for (GBBox* b = boxes; b && b != curBox; b = b->next) ++row;
      LSetSelect(true, Cell{row, 0}, portsList);
    }
    EnableDialogItem(controls, kPosPortList, 0);
    SelectGBPoints(curBox, pointsList);
    if (curPoint) {
      curPoint->selected = 1;
      SelectGBPoints(curBox, pointsList);
    }
  }
  SelectWindow(controls);
  ActivateDialog(controls, 1);
  SetDialogDefaultItem(controls, kPosOK);

  short result = 0;
  // Kept outside the loop because a pass with `again` set fetches nothing and handles this record
  // once more.
  EventRecord event{};
  bool again = false;
  while (result == 0) {
    GBIdle();
    if (FrontWindow() != area)
      if (TEHandle te = GetDialogTextEditHandle(FrontWindow())) TEIdle(te);
    // Nothing waiting: a one-tick wait instead of spinning, which also
    // lets a virtual clock reach the next input.
    if (!again && !GetNextEvent(everyEvent, &event) && !WaitNextEvent(everyEvent, &event, 1, nullptr)) continue;
    result = HandleEvent(&event, &again);
  }

  // Has to happen before EndRun, which frees `boxes`.
  if (result == 1) {
    CloseAllWindows(boxes);
    WriteToScript(param_entry, boxes, in_Message);
  }
  // Popped before the direct call, so a later cancel cannot run the same cleanup again.
  PopCancelProc();
  EndRun(nullptr);
  params->returnValue = result == 1 ? 1 : 0;
  if (front) ShowWindow(front);
  return 1;
}

}  // namespace

SInt16 PositionsMain(SInt32 msg, SInt16, void* data, SInt32) { return EditorFrameMain(msg, data, 'POS ', true, PositionsRun); }
