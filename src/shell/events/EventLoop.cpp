// The event loop pass (see the header).
#include "shell/events/EventLoop.h"

#include "foundations/messages/Cursors.h"
#include "foundations/messages/InterfaceHelpers.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/dialogs/Dialog.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/menus/MenuBar.h"
#include "platform/screen/Screen.h"
#include "platform/system/Beep.h"
#include "platform/time/Clock.h"
#include "script/edit/ScriptWrite.h"
#include "script/read/EntryRefs.h"
#include "script/read/ScriptFiles.h"
#include "shell/events/AppleEvents.h"
#include "shell/events/BackgroundTasks.h"
#include "shell/events/FilesHandedIn.h"
#include "runtime/files/RunCompiledFile.h"
#include "shell/menus/Commands.h"
#include "shell/menus/Menus.h"
#include "shell/scripts/ScriptsAndProjects.h"
#include "shell/startup/ShellGlobals.h"
#include "shell/menus/MenuEnabling.h"
#include "shell/menus/WindowsMenu.h"
#include "shell/startup/UpperHooks.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/TextUndo.h"
#include "toolkit/text/MentovaTextEdit.h"
#include "toolkit/windows/WindowPrepare.h"

// Runs one pass of the event loop. RealMainEvent first carries out requests that other code left
// in globals, then takes one event and dispatches it by kind; a pass without an event delivers a
// saved click or gives idle time. Afterwards it refreshes the menus, autosaves and opens a waiting
// file. Window procedures run between PrepareWindA4 and RestoreWindA4, and a nonzero
// `editorTypeTimeout` holds back slow work while the user types. The answer is 1 unless a command
// or a window's event procedure supplied its own.
WindowPtr EventPending = nullptr;
EventRecord saveEvent{};
FileRec autoOpenFile{};
short autoOpenIsGeneral = 0;
short autoOpenAsk = 1;
UInt32 editorTypeTimeout = 0;
// Nonzero makes an idle pass of the main loop post one 'quit' once start-up is over.
short quitWhenIdle = 0;

namespace {

constexpr unsigned char kCharPeriod = '.';

// The script version at which an autosave failed; -1 while none failed.
SInt32 failedAutosaveVersion = -1;

// Whole seconds from ticks of a sixtieth: 7,230 ticks give 120.
UInt32 Seconds() { return TickCount() / 60; }
void EndTypingPause() { editorTypeTimeout = 0; }

// Compares pointers without reading through `window`, so it can be asked about a window that may
// have been closed.
bool InWindowList(WindowPtr window) {
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
    if (w == window) return true;
  return false;
}

// A window without an event procedure counts as served and answers 1.
short CallEventProc(WindowPtr window, EventRecord* event) {
  WindowProcRec* rec = window ? WindowProcs(window) : nullptr;
  if (!rec || !rec->EventProc) return 1;
  GrafPtr save;
  PrepareWindA4(window, &save);
  const short answer = rec->EventProc(window, event);
  RestoreWindA4(save);
  return answer;
}

void DispatchUpdate(WindowPtr window) {
  if (!window) return;
  WindowProcRec* rec = WindowProcs(window);
  GrafPtr save;
  PrepareWindA4(window, &save);
  // The update pair runs even when nothing draws, because it is what clears the window's update
  // region; otherwise the same update event would keep coming back.
  BeginUpdate(window);
  if (rec && rec->UpdateProc)
    rec->UpdateProc(window);
  else if (IsDialogWindow(window))
    UpdateDialog(window, window->visRgn);
  EndUpdate(window);
  RestoreWindA4(save);
}

void DispatchActivate(WindowPtr window, EventRecord* event) {
  WindowProcRec* rec = window ? WindowProcs(window) : nullptr;
  if (!rec) return;
  const short active = (event->modifiers & activeFlag) ? 1 : 0;
  CheckEditMenuEnables(window, rec, active);
  GrafPtr save;
  PrepareWindA4(window, &save);
  // A window without an activate procedure gets the raw event through its event procedure instead,
  // never both.
  if (rec->ActivateProc)
    rec->ActivateProc(window, active);
  else if (rec->EventProc)
    rec->EventProc(window, event);
  RestoreWindA4(save);
}

void DispatchOSEvent(const EventRecord* event) {
  // The top byte of the message tells the kind of system event; kinds other than suspend and
  // resume are ignored.
  if (((event->message & osEvtMessageMask) >> 24) != suspendResumeMessage) return;
  if (event->message & resumeFlag) {
    MentovaInitCursor();
    MentovaInBackground = 0;
  } else {
    MentovaInBackground = 1;
  }
  ActivateFrontWindow(MentovaInBackground ? 0 : 1);
}

// Drags within the screens, clear of the menu bar.
void Drag(WindowPtr window, const EventRecord* event) {
  // A desktop box from (0, 0) to (1024, 768) gives limits from (5, 25) to (1019, 763).
  Rect limit = (**GetGrayRgn()).rgnBBox;
  limit.left += 5;
  limit.top += 25;
  limit.right -= 5;
  limit.bottom -= 5;
  DragWindow(window, event->where, &limit);
}

// Mouse down: `*answered` says whether the pass returns the result at once.
short DispatchMouseDown(EventRecord* event, bool modal, bool* answered) {
  WindowPtr window = nullptr;
  const int16_t part = FindWindow(event->where, &window);
  WindowPtr front = FrontWindow();
  WindowProcRec* rec = window ? WindowProcs(window) : nullptr;
  switch (part) {
    case inDesk:
      EndTypingPause();
      return 1;
    case inMenuBar: {
      EndTypingPause();
      // Done before MenuSelect, so that the Edit menu's items fit the front window when the menu
      // drops down.
      CheckEditMenuEnables(front, front ? WindowProcs(front) : nullptr, 1);
      *answered = true;
      return static_cast<short>(DoCommand(MenuSelect(event->where)) != 0);
    }
    case inContent:
      if (window != front) {
        if (modal) {
          SysBeep(1);
          return 1;
        }
        EndTypingPause();
        SelectWindow(window);
        if (options.extraClick) {
          // The click that brought the window forward is kept and replayed by a later pass that
          // finds no event, after the events already waiting have been dispatched.
          EventPending = window;
          saveEvent = *event;
          saveEvent.message = 1;
        }
        return 1;
      }
      if (rec && rec->EventProc) {
        if (rec->autoEdit) CloseTextUndo(window);
        *answered = true;
        return CallEventProc(window, event);
      }
      return 1;
    case inDrag:
      EndTypingPause();
      // With a modifier held, the front window may claim the click on its title; if it does, no
      // drag starts.
      if (window == front && (event->modifiers & (cmdKey | shiftKey | optionKey | controlKey)) && rec &&
          rec->ModTitleProc) {
        GrafPtr save;
        PrepareWindA4(window, &save);
        const short took = rec->ModTitleProc(window, event->modifiers);
        RestoreWindA4(save);
        if (took) return 1;
      }
      // Under a modal dialog, a window behind can be moved only with the Command key, which drags
      // it without selecting it.
      if (modal && window != front && !(event->modifiers & cmdKey)) {
        SysBeep(1);
        return 1;
      }
      // If the button is already up, this was a plain click, and the window is brought forward
      // instead.
      if ((event->modifiers & cmdKey) || StillDown())
        Drag(window, event);
      else
        SelectWindow(window);
      return 1;
    case inGrow:
      EndTypingPause();
      if (rec && rec->ZoomProc) {
        GrafPtr save;
        PrepareWindA4(window, &save);
        // Part 0 marks a drag of the size box; the zoom boxes pass their own part code to the same
        // procedure.
        rec->ZoomProc(window, 0, event->where);
        RestoreWindA4(save);
        if (IsDialogWindow(window)) DrawDialog(window);
        return 1;
      }
      if (window == front && rec && rec->EventProc) {
        *answered = true;
        return CallEventProc(window, event);
      }
      return 1;
    case inGoAway:
      EndTypingPause();
      // The box is tracked first, and only a release inside it counts. Closing is left to the
      // window's procedure, so a window without one stays open.
      if (TrackGoAway(window, event->where) && rec && rec->CloseProc) {
        GrafPtr save;
        PrepareWindA4(window, &save);
        rec->CloseProc(window);
        RestoreWindA4(save);
      }
      return 1;
    case inZoomIn:
    case inZoomOut:
      EndTypingPause();
      if (rec && rec->ZoomProc && TrackBox(window, event->where, part)) {
        GrafPtr save;
        PrepareWindA4(window, &save);
        rec->ZoomProc(window, part, event->where);
        RestoreWindA4(save);
      }
      return 1;
    default:
      return 1;
  }
}

// `moveableModal` has three cases: 0 allows every shortcut, a negative value still allows Command
// keys, and a positive one sends those to the window like other keys.
short DispatchKey(EventRecord* event, short moveableModal, bool* answered) {
  WindowPtr front = FrontWindow();
  WindowProcRec* rec = front ? WindowProcs(front) : nullptr;
  const bool plain = moveableModal == 0;
  // A message ending in 0x2B41 gives key code 0x2B and character 0x41.
  const auto code = static_cast<UInt8>((event->message & keyCodeMask) >> 8);
  const auto key = static_cast<short>(event->message & charCodeMask);
  CheckEditMenuEnables(front, rec, 1);
  if (plain && code == kHelpKeyCode) {
    EndTypingPause();
    *answered = true;
    // Builds the same value a menu choice has, the menu's number in the high 16 bits and the item
    // in the low 16: here item 3 of the Help menu.
    return static_cast<short>(DoCommand((static_cast<SInt32>(kHelpMenu) << 16) | 3) != 0);
  }
  if (plain && code == kF15KeyCode) {
    EndTypingPause();
    MsgPrint("MsgPrint", 11, "You rang??", 18, nullptr);
    return 1;
  }
  if (plain && code == kF14KeyCode) return 1;
  // Tried in modal passes too; when HandleClearKey declines, the key goes on to the window.
  if (code == kClearKeyCode && HandleClearKey(0)) return 1;
  if (code == kDeleteKeyCode && HandleClearKey(1)) return 1;
  // Command with an arrow key is not a menu shortcut and falls through to the window.
  if ((event->modifiers & cmdKey) && moveableModal <= 0 && !IsArrowKeyCode(code)) {
    EndTypingPause();
    if (rec && rec->CommandHook) {
      GrafPtr save;
      PrepareWindA4(front, &save);
      // The front window gets the key before the menus do; if it takes it, MenuKey is not asked.
      const short took = rec->CommandHook(key, front, 0, event);
      RestoreWindA4(save);
      if (took) {
        *answered = true;
        return 1;
      }
    }
    // Command-period is the user's stop, which the front window handles.
    if (key != kCharPeriod) {
      // Menu commands typed before the start-up work is done are swallowed.
      if (startingUp) return 1;
      *answered = true;
      return static_cast<short>(DoCommand(MenuKey(key)) != 0);
    }
  }
  if (!rec || !rec->EventProc) return 1;
  // The undo state sees the key before the window's procedure can change the text.
  if (rec->autoEdit) CheckResetTextUndo(event, front, nullptr, nullptr);
  *answered = true;
  const short answer = CallEventProc(front, event);
  if (IsDialogWindow(front) && InWindowList(front)) DrawDialog(front);
  return answer;
}

// Idle time for every visible window that asks for it, front to back; while
// the user types only the front window is served.
void GiveIdleTime(bool typing) {
  WindowPtr front = FrontWindow();
  bool watch = false;
  WindowPtr next = nullptr;
  for (WindowPtr w = front; w; w = next) {
    next = GetNextWindow(w);  // an idle procedure may close its own window
    WindowProcRec* rec = WindowProcs(w);
    // A hidden window gets time only when it asks for it with `needTimeIconified`.
    if (rec && rec->NeedTimeProc && (IsWindowVisible(w) || rec->needTimeIconified)) {
      GrafPtr save;
      PrepareWindA4(w, &save);
      rec->NeedTimeProc(w);
      RestoreWindA4(save);
    }
    if (typing) break;
    // The watch cursor appears only after the front window was served and when others follow, so a
    // single window never causes it. It is set once and taken back after the walk.
    if (w == front && !watch && !MentovaInBackground && next) {
      SetUpWatchCursor();
      watch = true;
    }
  }
  if (watch) EndWatchCursor();
}

// Runs on every pass, whether or not an event follows.
void IdleFrontText() {
  WindowPtr front = FrontWindow();
  WindowProcRec* rec = front ? WindowProcs(front) : nullptr;
  if (!rec || !rec->text) return;
  GrafPtr save;
  PrepareWindA4(front, &save);
  MTEIdle(reinterpret_cast<MTEHandle>(rec->text));
  RestoreWindA4(save);
}

void CarryOutShellRequest() {
  const short request = changeToThisExperiment;
  // A positive request is the experiment to change to; -1 closes up and starts afresh, -2 opens a
  // script or project, and -3 reinitializes the script. Anything lower is a program error.
  if (request > 0) {
    CleanApplZone();
    NewChangeExp(request);
  } else if (request == -1) {
    // When CloseUp answers 0, nothing is initialized and the request is still dropped below.
    if (CloseUp()) {
      CleanApplZone();
      ZYMInitialize();
    }
  } else if (request == -2) {
    OpenScriptOrProject();
  } else if (request == -3) {
    ReinitScript();
  } else {
    AssertFailure("!changeToThisExperiment", __LINE__, __FILE__);
  }
  changeToThisExperiment = 0;
}

void Autosave() {
  // A version that failed to save is not tried again on each pass: after a failure at version 41,
  // the next try comes when the version changes.
  if (failedAutosaveVersion == scriptGeneralVersion) return;
  failedAutosaveVersion = SaveConfig() ? scriptGeneralVersion : -1;
}

}  // namespace

// Each call needs a matching RestoreWindA4 with the same `save`. A null window leaves the current
// port as it is.
void PrepareWindA4(WindowPtr window, GrafPtr* save) {
  GetPort(save);
  if (window) SetPort(window);
}

// The call may have closed the saved port's window (a window's idle pass
// closes it when its object went): that port is not made current again.
void RestoreWindA4(GrafPtr save) {
  if (IsPortOpen(save)) SetPort(save);
}

// Lets the next pass try again even when the script has not changed since the failed save.
void ResetAutosave() { failedAutosaveVersion = -1; }

short MainEvent(short giveBackground, short moveableModal) {
  // Nested loops come in here with `fromMain` 0, so they neither turn a closed desktop window into
  // a quit nor act on `quitWhenIdle`.
  return RealMainEvent(giveBackground, moveableModal, 0);
}

short RealMainEvent(short giveBackground, short moveableModal, short fromMain) {
  const bool modal = moveableModal != 0;
  // Closing the desktop window is a quit.
  if (fromMain && ScreenCloseRequested()) looplooploop = 0;
  // A change of experiment waits until no modal dialog is up.
  if (!modal && changeToThisExperiment) CarryOutShellRequest();

  if (modal) {
    // The first modal pass grays the menus; later ones only touch the Edit menu, and only when its
    // state no longer fits. The first pass without a dialog restores them all.
    if (!menusGrayed) {
      ModalizeMenus(1);
    } else if (!EditMenuModalMatches()) {
      SetEditMenuModalEnabled(GetMenuHandle(kEditMenu));
      DrawMenuBar();
    }
  } else if (menusGrayed) {
    ModalizeMenus(0);
  }

  // The pause ends only once the limit is exceeded: with a limit of 3 and typing at second 100, it
  // still holds at 103 and ends at 104.
  if (editorTypeTimeout && static_cast<UInt32>(Seconds() - editorTypeTimeout) >
                               static_cast<UInt32>(options.typeSuspendTime))
    EndTypingPause();
  if (giveBackground && !modal && !editorTypeTimeout) PurgeRefs();
  if (!modal && QueuedRunFileType) {
    // Taken off the queue first: the run's own passes must not start it again.
    const SInt32 type = QueuedRunFileType;
    QueuedRunFileType = 0;
    RunDiskIMSFile(&QueuedRunFile, type, 1);
  }
  IdleFrontText();

  // A pass without idle time (the progress display's) only looks.
  const UInt32 sleep = (giveBackground || modal) ? (MentovaInBackground ? kBackgroundSleep : kForegroundSleep) : 0;
  WindowPtr front = FrontWindow();
  EventRecord event;
  // Events from other programs are handled only by a plain pass that gives
  // time; any other pass leaves them queued, since taking one there would
  // drop it unanswered and leave its sender waiting.
  const bool takesHighLevel = !modal && giveBackground;
  WaitNextEvent(takesHighLevel ? everyEvent : (everyEvent & ~highLevelEventMask), &event, sleep, nullptr);

  if (event.what != nullEvent) {
    // Key and mouse dispatch decide for themselves whether the pause ends; these two kinds end it
    // here, and the menus are brought up to date before the event is handled.
    if (editorTypeTimeout && (event.what == kHighLevelEvent || event.what == osEvt)) {
      EndTypingPause();
      CheckMenusEnabled();
    }
    // The running modal loop's filter sees every real event first.
    const bool filtered = modal && ZYMModalFilter(front, &event);
    if (!filtered) {
      bool answered = false;
      short result = 1;
      switch (event.what) {
        case mouseDown:
          result = DispatchMouseDown(&event, modal, &answered);
          break;
        case keyDown:
        case autoKey:
          result = DispatchKey(&event, moveableModal, &answered);
          break;
        case updateEvt:
          DispatchUpdate(WindowFromEventMessage(event.message));
          break;
        case activateEvt:
          DispatchActivate(WindowFromEventMessage(event.message), &event);
          break;
        case osEvt:
          DispatchOSEvent(&event);
          break;
        case kHighLevelEvent:
          AEProcessAppleEvent(&event);
          break;
        default:
          break;
      }
      // An answered event leaves at once, skipping the menu check, autosave and file opening
      // below; the next pass reaches them.
      if (answered) return result;
    }
  } else if (EventPending) {
    WindowPtr window = EventPending;
    // Cleared before delivery, so a pass run from inside the window's procedure does not replay
    // the click.
    EventPending = nullptr;
    // The window may have been closed since the click was saved; the click is then dropped.
    if (InWindowList(window)) {
      WindowProcRec* rec = WindowProcs(window);
      if (rec && rec->EventProc) return CallEventProc(window, &saveEvent);
    }
  } else if (giveBackground) {
    if (fromMain && quitWhenIdle && !startingUp) {
      // Cleared before posting, so later idle passes do not post a second 'quit'.
      quitWhenIdle = 0;
      PostQuitEvent();
    }
    RunBackgroundTasks(1);
    // While the user types, only the windows behind lose their time; both groups of background
    // tasks still run.
    GiveIdleTime(editorTypeTimeout != 0);
    RunBackgroundTasks(0);
  }

  if (giveBackground && !editorTypeTimeout) CheckMenusEnabled();
  // Saves only on a plain pass that gives time, with unsaved changes and autosave on, and not
  // while typing or with a change of experiment waiting.
  if (CurrentInChange && !modal && giveBackground && configDirty && options.autoSave == 1 && !editorTypeTimeout &&
      !changeToThisExperiment)
    Autosave();
  // A nonzero first byte of the name marks a file waiting to be opened. It waits out modal dialogs
  // and pending requests, then goes to the general file handler or straight to the editor, as
  // `autoOpenIsGeneral` says.
  if (autoOpenFile.name[0] && !modal && !changeToThisExperiment) {
    if (autoOpenIsGeneral) {
      HandlePassedInFile(&autoOpenFile, 0, autoOpenAsk);
      autoOpenIsGeneral = 0;
    } else {
      shellEditorHooks.OpenEditor(&autoOpenFile, 0, 1, 0);
    }
    // Empties the slot so that the next pass does not open the file again.
    autoOpenFile.name[0] = 0;
    autoOpenAsk = 1;
  }
  return 1;
}
