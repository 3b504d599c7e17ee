// The trial-type window: opening with the saved display data, closing,
// layout, scroll bars, the event, edit, activation, zoom and idle
// procedures, and the commit of a typed name.
#include "builder_layout/trial/TrialWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/BuilderWindowHooks.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/EditCut.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/hierarchy/TableRedirection.h"
#include "builder_core/preview/HierarchyWindow.h"
#include "builder_core/preview/PreviewRuns.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "builder_layout/structure/StructureObjects.h"
#include "builder_layout/structure/StructureSupport.h"
#include "builder_layout/trial/EventListBox.h"
#include "builder_layout/trial/TimelineDrawing.h"
#include "builder_layout/trial/TimelineEditing.h"
#include "builder_layout/trial/TrialEvents.h"
#include "builder_layout/trial/TrialObjects.h"
#include "builder_layout/trial/TrialTiming.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/clipboard/Scrap.h"
#include "platform/graphics/icons/IconResources.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/memory/Memory.h"
#include "platform/menus/MenuBar.h"
#include "platform/resources/Resources.h"
#include "platform/system/Beep.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/menus/Menus.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/TextUndo.h"
#include "toolkit/drawing/IconCursors.h"
#include "toolkit/drawing/WindowRedraw.h"
#include "toolkit/windows/RefWindows.h"

using structure_windows::ClockSeconds;
using structure_windows::ItemText;

namespace {

constexpr short kEditNewItem = 17;
constexpr short kEditGetItem = 18;
constexpr short kScrollStep = 20;
constexpr short kPaletteShift = 49;
constexpr short kScrollBarProc = 16;

// The windows whose reference constant holds a live TrialWindow. DoTrialDialog adds a window and
// TrialClose takes it out; GetTrialWindow answers null for anything else.
std::vector<WindowPtr> openTrialWindows;
MenuHandle refMenu = nullptr;
// The divider cursors are loaded when first needed and then shared by all trial windows.
CCrsrHandle moveLineColor = nullptr;
Handle moveLineCursor = nullptr;
// Set while the divider cursor shows, so that idle calls do not set the same cursor again and
// again.
short moveLineOn = 0;
// The real items that lie under trl_FakeList, ended by 0. FixUpHit takes the first one that
// contains the point, so the order decides where boxes overlap, as the list and time-lines do by
// one pixel.
const short fixArray[] = {trl_IconList, trl_Timelines, trl_VScroll, trl_HScroll, trl_WholeTrial, trl_ZoomIn,
                          trl_ZoomOut, 0};

DialogPtr Dial(WindowPtr w) { return GetDialogFromWindow(w); }

void SetNumberTok(EntryRef* attr, SInt16 which, SInt32 value, short format) {
  char text[32];
  // Values written with sc_NUMBER_READ are narrowed to short. The view's times use the other
  // branch, since they can pass 32767.
  if (format == sc_NUMBER_READ)
    std::snprintf(text, sizeof text, GlobalString(sc_NUMBER_READ), static_cast<short>(value));
  else
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  SetOrAddATok(attr, which, text);
}

// On a missing or unreadable token it answers false and leaves `out` alone, so a caller's default
// survives.
bool ReadNumberTok(EntryRef* attr, SInt16 which, SInt32* out) {
  if (!attr || CountTokens(attr) <= which) return false;
  const char* tok = GetATokWithInfoAndVersions(attr, which, nullptr, nullptr);
  int v = 0;
  if (!tok || std::sscanf(tok, "%d", &v) != 1) return false;
  *out = v;
  return true;
}

short ItemWidth(DialogPtr dial, short item) {
  Rect r{};
  GetDItemRect(dial, item, &r);
  return static_cast<short>(r.right - r.left);
}

void Message(short slot) {
  MsgPrint(BuilderString(_SB_ERROR), 0, BuilderString(slot), ALLOW_OK | OK_DEFAULT, nullptr);
}

// Puts the word for what can be made or fetched, an event or an object, into the Edit menu.
// ActivateTrial switches it as the window gains or loses activity.
void SetEditItems(short slot) {
  MenuHandle edit = GetMenuHandle(kEditMenu);
  if (!edit) return;
  const char* word = BuilderString(slot);
  SetMenuItemText(edit, kEditNewItem, BuildNewOrGetMenuItem(1, word));
  SetMenuItemText(edit, kEditGetItem, BuildNewOrGetMenuItem(0, word));
}

// The commit can close the window, so a caller has to look its TrialWindow up again afterwards.
void CommitNameIfPending(DialogPtr dial) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (temp && temp->hasNameChanged) PerfromTrialNameChanged(dial);
}

void RedirectProc(LogicalAddress data, HierRec* hrec) { RedirectTrial(static_cast<WindowPtr>(data), hrec); }

// One undoable step around `action`, named `name`.
template <typename F>
void Step(DialogPtr dial, const char* name, F action) {
  StartScriptUndoable(dial, name);
  action();
  EndScriptUndoable();
}

bool TrackIconClick(DialogPtr dial, short item) {
  Rect box{};
  GetDItemRect(dial, item, &box);
  Point where{};
  // Starts true so that a click already released still counts. The mouse is read once more after
  // the release, and both readings must be inside, so dragging off the icon cancels the click.
  bool inside = true;
  while (StillDown()) {
    GetMouse(&where);
    inside = PtInRect(where, &box);
  }
  GetMouse(&where);
  return inside && PtInRect(where, &box);
}

// Sets the cursor from where the mouse is over the active window.
void SetTrialCursor(TrialWindow* temp) {
  DialogPtr dial = Dial(temp->wind);
  Point where{};
  GetMouse(&where);
  Rect lines{}, list{};
  GetDItemRect(dial, trl_Timelines, &lines);
  GetDItemRect(dial, trl_IconList, &list);
  const bool inLines = PtInRect(where, &lines) && where.h < lines.right - 15;
  // The divider's grip is four pixels wide: the last three of the list and the first two of the
  // time-lines, which share one. With the list's right edge at 100, it runs from 97 to 100.
  const bool divider = (inLines && where.h < lines.left + 2) ||
                       (PtInRect(where, &list) && where.h >= list.right - 3);
  if (divider) {
    if (!moveLineOn) {
      if (!moveLineColor) moveLineColor = GetCCursor(kMoveLineColorCursorID);
      if (moveLineColor) {
        MentovaSetCCursor(moveLineColor);
      } else {
        // Falls back to the plain cursor when the colour one cannot be loaded. If neither loads,
        // the cursor stays as it was.
        if (!moveLineCursor) moveLineCursor = GetNamedResource('CURS', reinterpret_cast<const unsigned char*>("\x09" "Move Line"));
        if (moveLineCursor) MentovaSetCursor(reinterpret_cast<const Cursor*>(*moveLineCursor));
      }
      moveLineOn = 1;
    }
    return;
  }
  if (moveLineOn) {
    moveLineOn = 0;
    MentovaInitCursor();
  }
  if (!temp->p) return;
  const short active = temp->p->palette_active;
  // Palette entries below 14 have their cursor over the time-lines, those from 14 up over the
  // event list.
  const bool special = (inLines && active < 14) || (PtInRect(where, &list) && active >= 14);
  const bool want = special && temp->p->use_special_cursor;
  // The cursor is changed only when the wanted state differs from the shown one, as this runs on
  // every idle call of the front window.
  if (want != (temp->p->special_cursor_on != 0)) {
    temp->p->special_cursor_on = want ? 1 : 0;
    if (want && temp->p->special_cursor) UseIconCursor(temp->p->special_cursor);
    else MentovaInitCursor();
  }
}

}  // namespace

// The list is searched before the reference constant is read, so a closed window or one of another
// kind gives null. Code that calls anything able to close the window looks it up here again.
TrialWindow* GetTrialWindow(WindowPtr wind) {
  if (!wind || std::find(openTrialWindows.begin(), openTrialWindows.end(), wind) == openTrialWindows.end())
    return nullptr;
  return reinterpret_cast<TrialWindow*>(GetWRefCon(wind));
}

void DoTrialDialog(EntryRef* ref, HierRec* hrec) {
  if (!ref) {
    // `hrec` belongs to this procedure from the start: each early return must toss it or store it
    // in a window, or it would leak.
    TossHierarchy(hrec);
    return;
  }
  if (!refMenu) refMenu = GetMenu(kRefMenuID);
  if (WindowPtr existing = GetRefWindow(ref, kTrialWindowCode, 1)) {
    TrialWindow* temp = GetTrialWindow(existing);
    // The window already shows this hierarchy, or none was given, so the new one is dropped and
    // the table is left alone.
    if (!temp || !hrec || SameHierarchies(hrec, temp->hrec)) {
      TossHierarchy(hrec);
      return;
    }
    // The old hierarchy is tossed before its pointer is overwritten. The table must then be read
    // again, because event values depend on the hierarchy.
    TossHierarchy(temp->hrec);
    temp->hrec = hrec;
    ResetTrialInfo(existing);
    DrawIconList(1, 1, existing, 3, nullptr);
    return;
  }
  DialogPtr dial = OpenADialog(kTrialDialogID, 0);
  if (!dial) {
    TossHierarchy(hrec);
    return;
  }
  PortSwitch port(dial);
  if (options.usePalette) {
    Rect std{};
    GetWindowStandardState(dial, &std);
    // Without the tool strip in the window, its zoomed position starts further right.
    // ChangePaletteMode adds or takes off the same amount when the setting changes.
    std.left = static_cast<short>(std.left + kPaletteShift);
    SetWindowStandardState(dial, &std);
  }
  auto* temp = new TrialWindow{};
  // The data is attached and the window listed before any procedure is called that finds its
  // TrialWindow through GetTrialWindow.
  SetWRefCon(dial, reinterpret_cast<intptr_t>(temp));
  openTrialWindows.push_back(dial);
  temp->rec.verify = 42;
  temp->rec.autoEdit = 1;
  temp->rec.hasLists = 1;
  temp->rec.noAutoList = 1;
  temp->rec.closeWithConfig = 1;
  temp->rec.UpdateProc = UpdateTrial;
  temp->rec.EventProc = TrialEvent;
  temp->rec.CloseProc = TrialClose;
  temp->rec.CommandHook = TrialCommand;
  temp->rec.NeedTimeProc = TrialBackground;
  temp->rec.ZoomProc = ZoomTrialWindow;
  temp->rec.ModTitleProc = TrialCommandTitleBar;
  temp->rec.ActivateProc = ActivateTrial;
  temp->rec.EditProc = TrialEdit;
  temp->wind = dial;
  temp->ref = ref;
  temp->icon = static_cast<short>(GetIconNumber(ref, nullptr) & 0xFFFF);
  // The resource file goes in the upper 16 bits and the icon number in the lower 16.
  temp->rec.icon = static_cast<SInt32>(static_cast<UInt32>(ApplicationResource) << 16) | temp->icon;
  char name[kEntryNameBufferSize] = {0};
  temp->name = GetEntryName(name, ref) ? name : "";

  Rect box{};
  // Both bars start with an empty range. ResetScrollPositions and ResetHScroll set the real ones
  // once the table and the layout are known.
  for (short item : {trl_VScroll, trl_HScroll}) {
    GetDItemRect(dial, item, &box);
    ControlHandle c = NewControl(dial, &box, reinterpret_cast<const unsigned char*>(""), true, 0, 0, 0,
                                 kScrollBarProc, 0);
    (item == trl_VScroll ? temp->vscroll : temp->hscroll) = c;
  }
  SetDItemProc(dial, trl_IconList, ItemDrawIconList);
  SetDItemProc(dial, trl_StartLabel, DrawStartAndEndTimes);
  SetDItemProc(dial, trl_WholeTrial, DrawTimelineStuff);
  SetDItemProc(dial, trl_DrawnStrings, DrawDialogStrings);
  SetDItemProc(dial, trl_Tools, DrawTrialTools);
  temp->p = LinkMagnetIcon(dial, trl_Magnet, ChangePaletteMode, DropEventInPalette);
  // An empty handle that gives the event area a list item to hold the keyboard focus; TrialEvent
  // asks for this item before it treats arrow keys as list movement. TrialClose frees it.
  temp->fakeList = reinterpret_cast<ListHandle>(NewHandle(0));
  LinkListInDialog(dial, trl_FakeList, temp->fakeList);
  HideInfoBox(dial);
  if (!ObjectCanBePreviewed(ref)) VisDItem(dial, trl_Preview, 0);

  // These are the values for a trial type with no usable saved display data: 2000 ms from 0, over
  // 300 pixels.
  temp->v_off = 0;
  temp->start_time = 0;
  temp->end_time = temp->view_time = 2000;
  temp->time_width = 300;
  temp->hrec = hrec;
  // Set before ResetTrialInfo runs, so that it installs the hierarchy for this window instead of
  // just for the length of its own call.
  temp->active = 1;

  SelectDialogItemText(dial, trl_Name, 0, 0);
  UpdateTrialWindowName(dial, 1, 1);

  GetWindowPortBounds(dial, &box);
  // The size is taken before the saved display data is read, and again before the layout, so that
  // ResizeTrial moves the items by the difference.
  const short ow = static_cast<short>(box.right - box.left), oh = static_cast<short>(box.bottom - box.top);
  short width = kDefaultIconListWidth;
  if (EntryRef* data = ReadInDisplayData(dial, ref, BuilderString(_str_TRIAL_DIAPLY_DATA), 0, 1)) {
    SInt32 v = 0;
    // Tokens 4 to 7 hold the vertical offset, the view's start, its end and the width of the event
    // list, in the order TrialClose writes them.
    if (ReadNumberTok(data, 4, &v)) temp->v_off = static_cast<short>(v);
    SInt32 s = 0, e = 0;
    // The two times are taken as a pair and only if they form a view with some length that does
    // not start before 0; otherwise the default view stays.
    if (ReadNumberTok(data, 5, &s) && ReadNumberTok(data, 6, &e) && e > s && s >= 0) {
      temp->start_time = s;
      temp->end_time = e;
      temp->view_time = e - s;
    }
    if (ReadNumberTok(data, 7, &v) && v >= 0) width = static_cast<short>(v);
  }
  SetUpHierarchy();
  if (!HierWritingToDefault(temp->hrec)) InstallRedirectionProc(temp->hrec, RedirectProc, dial, 0);
  // The events attribute is made here because TrialBackground closes the window of a trial type
  // that has none.
  LocateOrCreateAttrib(ref, BuilderString(_str_EVENTS));
  ResetTrialInfo(dial);
  // ResetTrialInfo closes the window if the trial type is no longer valid, and `temp` would then
  // point to freed memory.
  if (!(temp = GetTrialWindow(dial))) return;
  GetWindowPortBounds(dial, &box);
  // The view's times are kept as read, so here the scale follows from the new width, unlike when
  // the user resizes the window.
  ResizeTrial(dial, ow, oh, static_cast<short>(box.right - box.left), static_cast<short>(box.bottom - box.top), width,
              0, 0);
  CommonOpenWindow(dial, ref, kTrialWindowCode, co_UntrashRef);
  DrawGrowIcon(dial);
  SelectWindow(dial);
}

short TrialClose(DialogPtr dial) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp) return 1;
  // The redirection is removed while the hierarchy still exists and before the window's data goes
  // away.
  if (temp->hrec) RemoveRedirectionProc(temp->hrec);
  // Deactivating commits a name still being typed, gives back the menus and cursor and drops the
  // undo steps. It finds the window through the list, so it has to come before the window is taken
  // out.
  ActivateTrial(dial, 0);
  CloseHierarchy();
  // The view is saved only if the trial type still exists, since the window may be closing because
  // it was deleted.
  if (ValidRef(temp->ref)) {
    if (EntryRef* data = WriteOutDisplayData(dial, temp->ref, BuilderString(_str_TRIAL_DIAPLY_DATA), 0, 1)) {
      // The counter is raised just for these writes of the view's state and must come down by the
      // same amount.
      ++disableConfigDirty;
      SetNumberTok(data, 4, temp->v_off, sc_NUMBER_READ);
      SetNumberTok(data, 5, temp->start_time, sc_LONG_NUMBER_READ);
      SetNumberTok(data, 6, temp->end_time, sc_LONG_NUMBER_READ);
      SetNumberTok(data, 7, ItemWidth(dial, trl_IconList), sc_NUMBER_READ);
      --disableConfigDirty;
    }
  }
  RemoveMagnetLink(dial);
  if (temp->fakeList) {
    // The link is removed before its handle is disposed, so the dialog does not keep a list that
    // is gone.
    RemoveListLink(temp->fakeList);
    DisposeHandle(reinterpret_cast<Handle>(temp->fakeList));
    temp->fakeList = nullptr;
  }
  ReleaseVersionMarkers(&temp->vm);
  // Covers omitted events as well, as they are still in the vector after the shown ones.
  for (EventItem& item : temp->event) FreeEventData(&item.e);
  temp->event.clear();
  if (temp->evtMenu) DisposeMenu(temp->evtMenu);
  temp->evtMenu = nullptr;
  TossHierarchy(temp->hrec);
  temp->hrec = nullptr;
  // From here on GetTrialWindow answers null for this window, so a procedure called while it
  // closes will not touch the data being taken apart.
  std::erase(openTrialWindows, static_cast<WindowPtr>(dial));
  // The reference is copied out for CommonCloseWindow, and `temp` itself is deleted last.
  EntryRef* ref = temp->ref;
  SetWRefCon(dial, 0);
  CommonCloseWindow(dial, ref, cc_TrashRef);
  delete temp;
  return 1;
}

void UpdateTrial(DialogPtr dial) {
  DrawDialog(dial);
  DrawGrowIcon(dial);
}

void UpdateTrialWindowName(WindowPtr wind, short first, short textToo) {
  TrialWindow* temp = GetTrialWindow(wind);
  if (!temp) return;
  // The title gets a mark when changes made in this window go somewhere other than the default
  // place.
  const char* mark = temp->hrec && !HierWritingToDefault(temp->hrec) ? "\xD7 " : "";
  StandardUpdateWindowName(wind, temp->ref, BuilderString(_str_TRIAL_TYPE), first, textToo ? trl_Name : 0, mark);
}

void PerfromTrialNameChanged(DialogPtr dial) {
  if (!GetTrialWindow(dial)) return;
  // The text is copied out first because the commit can change the dialog. It can also close it,
  // hence the second look-up before the title is drawn.
  std::string text = ItemText(dial, trl_Name);
  ReallyAndTrulyPerfromTrialNameChanged(dial, text.data());
  if (GetTrialWindow(dial)) UpdateTrialWindowName(dial, 0, 0);
}

short TrialCommand(short commandChar, WindowPtr wind, SInt32 command, EventRecord* event) {
  // Command-period ends link mode and is reported as handled; anything else is left to the caller.
  if (command == 0 && commandChar == '.' && event && (event->modifiers & cmdKey)) {
    EndLinkMode(wind);
    return 1;
  }
  return 0;
}

short TrialCommandTitleBar(WindowPtr wind, short modifiers) {
  TrialWindow* temp = GetTrialWindow(wind);
  // Without the Command key the click is left to the caller; with it, the hierarchy choice for
  // this window opens.
  if (!temp || !(modifiers & cmdKey)) return 0;
  DoHierachicalSelection(wind, temp->hrec);
  return 1;
}

// trl_FakeList spans the list, time-lines and scroll bars, so a click there is reported as that
// one item. This replaces it with the real item under the point and leaves `hit` as it was if none
// matches.
void FixUpHit(WindowPtr wind, Point click, short* hit) {
  Point where = click;
  GlobalToLocal(&where);
  Rect r{};
  for (const short* item = fixArray; *item; item++) {
    GetDItemRect(Dial(wind), *item, &r);
    if (PtInRect(where, &r)) {
      *hit = *item;
      return;
    }
  }
}

short TrialEvent(WindowPtr wind, EventRecord* event) {
  TrialWindow* temp = GetTrialWindow(wind);
  if (!temp) return 1;
  DialogPtr dial = Dial(wind);
  if (event->what == keyDown || event->what == autoKey) {
    const char key = static_cast<char>(event->message & charCodeMask);
    const bool listFocus = GetActiveInDialog(dial) == trl_FakeList;
    // Codes 28 to 31 are the left, right, up and down arrows. Up and down move the selection by
    // one, Command-down opens the selected event, and left and right are swallowed.
    if (listFocus && key >= 28 && key <= 31) {
      if (key == 30) KeySelectItem(wind, -1);
      else if (key == 31 && (event->modifiers & cmdKey)) DoPaletteSelectedEvent(dial);
      else if (key == 31) KeySelectItem(wind, 1);
      return 1;
    }
    // Return and Enter are used up here even without the list focus, so they do not go on to the
    // key filter.
    if (key == 13 || key == 3) {
      if (listFocus) DoPaletteSelectedEvent(dial);
      return 1;
    }
  }
  short item = 0;
  // The info box's frame (a disabled item) lies over its pop-ups and texts
  // and would take their clicks.
  const bool onInfoBox = event->what == mouseDown && (item = InfoBoxItemAt(dial, event->where)) != 0;
  if (!onInfoBox && (!SuperKeyFilter(wind, event, &item) || item == 0)) return 1;
  if (onInfoBox) ClickInInfoField(dial, item, event->where, (event->modifiers & shiftKey) != 0);
  // Touching any other item commits the typed name first, so the action that follows works with
  // the new name.
  if (item != trl_Name && temp->hasNameChanged) PerfromTrialNameChanged(dial);
  // The commit may have closed the window.
  if (!(temp = GetTrialWindow(wind))) return 1;
  if (item == trl_FakeList && event->what == mouseDown) FixUpHit(wind, event->where, &item);
  const Point where = event->where;
  switch (item) {
    // Holds the time of the last edit, not just a flag. TrialBackground commits the name once
    // enough time has passed since then.
    case trl_Name: temp->hasNameChanged = ClockSeconds(); break;
    case trl_Attributes:
      // One window serves several kinds of object, and the icon number tells which attributes
      // procedure belongs to it.
      if (temp->icon == 129) DoExperimentAttributes(temp->ref, temp->hrec);
      else if (temp->icon == 180) DoGroupAttributes(temp->ref, temp->hrec);
      else if (temp->icon == 181) DoBlockAttributes(temp->ref, temp->hrec);
      else DoTrialAttributes(temp->ref, temp->hrec);
      break;
    case trl_Timelines: {
      short open = 0;
      // The click only reports that an event should be opened. The opening comes after the undo
      // step has ended, so it is not part of that step.
      Step(dial, nullptr, [&] { open = ClickOnTimeline(dial, where, static_cast<SInt32>(event->when)); });
      if (open) DoPaletteSelectedEvent(dial);
      break;
    }
    case trl_IconList: {
      short open = 0;
      Step(dial, nullptr, [&] { open = ClickOnEventList(dial, where, static_cast<SInt32>(event->when)); });
      if (open) DoPaletteSelectedEvent(dial);
      break;
    }
    case trl_VScroll:
    case trl_HScroll: DoScrollStuff(wind, where, item); break;
    case trl_WholeTrial:
      // The last argument picks the zoom: -1 the whole trial, 1 in, 0 out. Nothing happens if the
      // mouse is released off the icon.
      if (TrackIconClick(dial, item)) ZoomTimeline(dial, -1);
      break;
    case trl_StartField:
    case trl_DurationField: HandleInfoBox(dial, item); break;
    case trl_ZoomIn:
      if (TrackIconClick(dial, item)) ZoomTimeline(dial, 1);
      break;
    case trl_ZoomOut:
      if (TrackIconClick(dial, item)) ZoomTimeline(dial, 0);
      break;
    case trl_Magnet: DoMagnetIconClick(dial); break;
    case trl_DurationText:
    case trl_DurationUnit: DoSelectedDuration(dial); break;
    case trl_LinkKind:
    case trl_LinkEvent: Step(dial, nullptr, [&] { DoReferenceMenu(wind, item); }); break;
    case trl_Factors: builderWindowHooks.OpenFactorList(temp->ref, temp->hrec); break;
    case trl_DurationKind: Step(dial, nullptr, [&] { ClickDurationMenu(dial); }); break;
    case trl_Tools:
      if (temp->p) {
        DoIconBarClick(dial, trl_Tools, 1, 4, kFirstEventPosition, -1, temp->p, where);
        DrawTrialTools(dial, -1);
      }
      break;
    case trl_Preview:
      // Asked again at the click because the answer can change while the window is open. The
      // button is then hidden after the message.
      if (ObjectCanBePreviewed(temp->ref)) {
        DoRunWithHierarchy(1, 1, 1, 1, 1);
      } else {
        Message(_msg_NO_PREVIEW_TEMPLATE);
        VisDItem(dial, trl_Preview, 0);
      }
      break;
    default: break;
  }
  return 1;
}

void TrialEdit(WindowPtr wind, short code, intptr_t in_data) {
  TrialWindow* temp = GetTrialWindow(wind);
  if (!temp) return;
  DialogPtr dial = Dial(wind);
  switch (code) {
    case edit_Cut:
      CutSelection(dial, [&] { CopySelectedEvents(dial); }, [&] { DeleteSelectedEvents(dial); });
      break;
    case edit_Clear: Step(dial, "Clear", [&] { DeleteSelectedEvents(dial); }); break;
    case edit_Copy: CopySelectedEvents(dial); break;
    // -1 stands for the first clipboard event and those after it, so everything that was copied is
    // pasted.
    case edit_Paste: AddEventToTrial(wind, -1, nullptr, 0); break;
    case edit_Duplicate:
      // Duplicating goes through the clipboard, so it replaces what was there before.
      CopySelectedEvents(dial);
      AddEventToTrial(wind, -1, nullptr, 0);
      break;
    case edit_SelectAll: SelectAllEvents(dial); break;
    case edit_Undo: DoScriptUndo(dial); break;
    case edit_Changed: {
      const short active = GetDialogKeyboardFocusItem(dial);
      // An edit in the info box is handled at once, while a name only notes the time and waits for
      // a pause, a click on another item or deactivation.
      if (active == trl_StartField || active == trl_DurationField) HandleInfoBox(dial, active);
      else if (active == trl_Name) temp->hasNameChanged = ClockSeconds();
      break;
    }
    case edit_EnableItems: {
      MenuHandle menu = reinterpret_cast<MenuHandle>(in_data);
      if (!menu) break;
      for (short item : {17, 18, 8}) EnableMenuItem(menu, item);
      // Item 5 is enabled only while the clipboard holds events in the builder's own type.
      if (GetScrap(nullptr, '!evt', nullptr) != noTypeErr) EnableMenuItem(menu, 5);
      unsigned char text[32] = {0};
      if (CanScriptUndo(dial, text)) {
        EnableMenuItem(menu, 1);
        SetMenuItemText(menu, 1, text);
      }
      bool any = false;
      for (short i = 0; i < temp->count && !any; i++) any = temp->event[i].selected != 0;
      // These commands act on the selection, so they follow whether any shown event is selected.
      for (short item : {3, 4, 6, 7}) {
        if (any) EnableMenuItem(menu, item);
        else DisableMenuItem(menu, item);
      }
      break;
    }
    case edit_Import: AddEventToTrial(wind, 0, nullptr, 0); break;
    case edit_New: AddEventToTrial(wind, 1, nullptr, 0); break;
    default: break;
  }
}

void ActivateTrial(WindowPtr wind, short on) {
  TrialWindow* temp = GetTrialWindow(wind);
  if (!temp) return;
  DialogPtr dial = Dial(wind);
  if (on) {
    // Installed even if the window was already active; the test further down skips just the part
    // that switches the menus, controls and drawing.
    InstallHierarchy(temp->ref, temp->hrec, wind, ResetTrialHierInfo);
    if (temp->p) {
      temp->p->tools_on = 1;
      temp->p->events_on = 1;
    }
    if (options.usePalette && options.paletteOpen) OpenToolPalette();
  } else {
    RemoveHierarchy(wind);
    if (options.usePalette && temp->p) {
      temp->p->tools_on = 0;
      temp->p->events_on = 0;
    }
  }
  // From here on the work is done only when the state really changes. A repeated call would
  // otherwise redraw the window for nothing.
  if ((on != 0) == (temp->active != 0)) return;
  // The typed name is committed before the state changes. The commit can close the window, hence
  // the new look-up.
  CommitNameIfPending(dial);
  if (!(temp = GetTrialWindow(wind))) return;
  Rect port{};
  GetWindowPortBounds(wind, &port);
  BeginWindowRedraw(&port, 1);
  if (!on) {
    // The handler is cleared only if it is still this window's, so one already set by another
    // window stays in place.
    if (BuilderMenuItemHandler == HandleTrialMenuItems) BuilderMenuItemHandler = nullptr;
    temp->active = 0;
    for (ControlHandle c : {temp->vscroll, temp->hscroll})
      if (c) HiliteControl(c, kInactiveHilite);
    SetEditItems(_str_OBJECT);
  } else {
    SetEditItems(_str_EVENT);
    BuilderMenuItemHandler = HandleTrialMenuItems;
    temp->active = 1;
    for (ControlHandle c : {temp->vscroll, temp->hscroll})
      if (c) HiliteControl(c, 0);
  }
  DrawDialog(dial);
  DrawGrowIcon(wind);
  EndWindowRedraw(0);
  ActivateDialog(wind, on);
  // The flag is dropped together with the cursor, so SetTrialCursor decides afresh on the next
  // idle call.
  if (temp->p && temp->p->special_cursor_on) {
    temp->p->special_cursor_on = 0;
    MentovaInitCursor();
  }
  if (!on && moveLineOn) {
    MentovaInitCursor();
    moveLineOn = 0;
  }
  // Undo steps do not outlive the window's turn as the active one.
  if (!on && (CanScriptUndo(dial, nullptr) || CanTextUndo(dial, nullptr))) ForgetOldUndo();
  if (!options.usePalette) DrawTrialTools(dial, 0);
}

void ZoomTrialWindow(WindowPtr wind, short which, Point where) {
  if (which == 0) {
    ResizeTrialAction(wind, where);
    return;
  }
  Rect port{};
  // The old size must be read before ZoomWindow changes it, because ResizeTrial moves the items by
  // the difference.
  GetWindowPortBounds(wind, &port);
  const short ow = static_cast<short>(port.right - port.left), oh = static_cast<short>(port.bottom - port.top);
  EraseRect(&port);
  ZoomWindow(wind, which, false);
  GetWindowPortBounds(wind, &port);
  // -1 keeps the width of the event list, and the last argument keeps the scale, so a wider window
  // shows more time instead of longer bars.
  ResizeTrial(wind, ow, oh, static_cast<short>(port.right - port.left), static_cast<short>(port.bottom - port.top), -1,
              1, 1);
}

void ResizeTrialAction(WindowPtr wind, Point start) {
  Rect port{};
  GetWindowPortBounds(wind, &port);
  const short ow = static_cast<short>(port.right - port.left), oh = static_cast<short>(port.bottom - port.top);
  // The rectangle holds limits, not a place: at least 40 high and 60 wide, at most 32000 each way.
  const Rect limits{40, 60, 32000, 32000};
  const SInt32 size = GrowWindow(wind, start, &limits);
  if (!size) return;
  // The width is in the low word and the height in the high word: 0x012C0190 is 400 wide and 300
  // high. A result of 0 means the size did not change.
  const short nw = static_cast<short>(size & 0xFFFF), nh = static_cast<short>((size >> 16) & 0xFFFF);
  if (nw == ow && nh == oh) return;
  SizeWindow(wind, nw, nh, true);
  ResizeTrial(wind, ow, oh, nw, nh, -1, 1, 1);
}

void ChangePaletteMode(DialogPtr wind, PaletteInfo* p) {
  TrialWindow* temp = GetTrialWindow(wind);
  if (!temp) return;
  temp->p = p;
  Rect port{};
  GetWindowPortBounds(wind, &port);
  EraseRect(&port);
  InvalWindowRect(wind, &port);
  Rect std{};
  GetWindowStandardState(wind, &std);
  std.left = static_cast<short>(std.left + (options.usePalette ? kPaletteShift : -kPaletteShift));
  SetWindowStandardState(wind, &std);
  const short w = static_cast<short>(port.right - port.left), h = static_cast<short>(port.bottom - port.top);
  // Old and new size are the same, so nothing moves vertically. The call is made for the list's
  // left edge, which depends on whether the tools stand in the window.
  ResizeTrial(wind, w, h, w, h, ItemWidth(wind, trl_IconList), 0, 0);
}

// The old size serves only for the vertical difference; right-hand items are placed from the new
// width. `evtWidth` sets the list's width when 0 or more, and a negative one keeps it.
// `changeTime` keeps the scale and changes the view's length; without it the view stays and the
// scale changes.
void ResizeTrial(WindowPtr wind, short ow, short oh, short nw, short nh, short evtWidth, short draw, short changeTime) {
  TrialWindow* temp = GetTrialWindow(wind);
  if (!temp) return;
  DialogPtr dial = Dial(wind);
  const short dh = static_cast<short>(nh - oh);
  Rect r{}, port{};
  GetWindowPortBounds(wind, &port);
  if (draw) {
    Rect band{};
    GetDItemRect(dial, trl_StartLabel, &r);
    Rect zoom{};
    GetDItemRect(dial, trl_ZoomIn, &zoom);
    band = Rect{r.top, port.left, zoom.bottom, ow};
    // With -1 the whole window is redrawn, and an empty clip hides the controls while they move.
    // With a given list width just the band from the labels to the zoom icons is redrawn.
    if (evtWidth == -1) {
      BeginWindowRedraw(&port, 0);
      Rect none{0, 0, 0, 0};
      ClipRect(&none);
    } else {
      BeginWindowRedraw(&band, 0);
    }
  }
  auto Move = [&](short item, short down) {
    GetDItemRect(dial, item, &r);
    OffsetRect(&r, 0, down);
    SetDItemRect(dial, item, &r);
  };
  // The info box and its fields hang from the bottom edge, so they move by the change in height.
  for (short item : {trl_InfoFrame, trl_NotScheduled, trl_StartText, trl_LinkKind, trl_LinkEvent, trl_StartField,
                     trl_InfoText, trl_DurationField, trl_DurationUnit, trl_DurationText, trl_DurationKind})
    Move(item, dh);
  Rect v{}, tools{}, list{}, lines{};
  GetDItemRect(dial, trl_VScroll, &v);
  v.right = static_cast<short>(nw - 8);
  v.left = static_cast<short>(nw - 24);
  v.bottom = static_cast<short>(v.bottom + dh);
  SetDItemRect(dial, trl_VScroll, &v);
  GetDItemRect(dial, trl_Tools, &tools);
  GetDItemRect(dial, trl_IconList, &list);
  const short oldListWidth = static_cast<short>(list.right - list.left);
  // With the separate palette the list takes over the space of the tool strip; otherwise it starts
  // 5 pixels to the right of it.
  list.left = options.usePalette ? tools.left : static_cast<short>(tools.right + 5);
  list.right = static_cast<short>(list.left + (evtWidth >= 0 ? evtWidth : oldListWidth));
  list.bottom = static_cast<short>(list.bottom + dh);
  // The time-lines keep at least one pixel: the scale divides by their width.
  const short linesRight = static_cast<short>(nw - 23);
  if (list.right - 1 >= linesRight) list.right = static_cast<short>(linesRight);
  // In a very narrow window the limit above can pass the list's left edge; the list then gets zero
  // width instead of a negative one.
  if (list.right < list.left) list.right = list.left;
  SetDItemRect(dial, trl_IconList, &list);
  GetDItemRect(dial, trl_Timelines, &lines);
  // The old scale must be read before `time_width` is replaced below, or the view could not keep
  // it.
  const double oldScale = TimelineScale(temp);
  // The time-lines start on the last pixel of the list, so the two share one border line.
  lines.left = static_cast<short>(list.right - 1);
  lines.right = std::max<short>(static_cast<short>(lines.left + 1), linesRight);
  lines.bottom = static_cast<short>(lines.bottom + dh);
  SetDItemRect(dial, trl_Timelines, &lines);
  temp->time_width = lines.right - lines.left;
  if (changeTime && oldScale > 0) {
    // The span stays within what the times hold.
    const double room = static_cast<double>(INT32_MAX) - temp->start_time;
    // With 256 pixels for 1024 ms the scale is 0.25; widened to 512 pixels the view becomes 512 /
    // 0.25 = 2048 ms, and its start stays put.
    const double span = std::clamp(std::trunc(temp->time_width / oldScale), 1.0, std::max(1.0, room));
    temp->end_time = temp->start_time + static_cast<SInt32>(span);
    temp->view_time = temp->end_time - temp->start_time;
  }
  // trl_FakeList is stretched over the list, time-lines and both scroll bars, so clicks on them
  // arrive as this item and go through FixUpHit.
  Rect two{v.top, list.left, static_cast<short>(v.bottom + 16), v.right};
  SetDItemRect(dial, trl_FakeList, &two);
  tools.bottom = two.bottom;
  SetDItemRect(dial, trl_Tools, &tools);
  auto Place = [&](short item, short left) {
    GetDItemRect(dial, item, &r);
    const short w = static_cast<short>(r.right - r.left);
    r.left = left;
    r.right = static_cast<short>(left + w);
    SetDItemRect(dial, item, &r);
  };
  Place(trl_StartLabel, static_cast<short>(lines.left - 4));
  Place(trl_EndLabel, static_cast<short>(lines.right - 39));
  GetDItemRect(dial, trl_SpanLabel, &r);
  Place(trl_SpanLabel, static_cast<short>((lines.left + lines.right - (r.right - r.left)) / 2));
  Rect h{};
  GetDItemRect(dial, trl_HScroll, &h);
  h = Rect{static_cast<short>(h.top + dh), lines.left, static_cast<short>(h.bottom + dh), lines.right};
  SetDItemRect(dial, trl_HScroll, &h);
  Rect whole{static_cast<short>(h.top + 1), h.right, static_cast<short>(h.top + 17), static_cast<short>(h.right + 16)};
  SetDItemRect(dial, trl_WholeTrial, &whole);
  Rect out{}, in{};
  GetDItemRect(dial, trl_ZoomOut, &out);
  const short ww = static_cast<short>(out.right - out.left);
  const short centre = static_cast<short>((list.left + list.right) / 2);
  // The zoom icons stand on either side of the list's centre with 6 pixels between them: the first
  // ends at centre - 3, the second begins at centre + 3.
  out = Rect{static_cast<short>(out.top + dh), static_cast<short>(centre - 3 - ww), static_cast<short>(out.bottom + dh),
             static_cast<short>(centre - 3)};
  SetDItemRect(dial, trl_ZoomOut, &out);
  in = out;
  OffsetRect(&in, static_cast<short>(ww + 6), 0);
  SetDItemRect(dial, trl_ZoomIn, &in);
  // Setting the item's rectangle does not move the control itself, so both scroll bars are moved
  // and sized to match.
  if (temp->vscroll) {
    MoveControl(temp->vscroll, v.left, v.top);
    SizeControl(temp->vscroll, static_cast<short>(v.right - v.left), static_cast<short>(v.bottom - v.top));
  }
  if (temp->hscroll) {
    MoveControl(temp->hscroll, h.left, h.top);
    SizeControl(temp->hscroll, static_cast<short>(h.right - h.left), static_cast<short>(h.bottom - h.top));
  }
  // Drawing is allowed again before the update below; under the empty clip nothing would appear.
  if (evtWidth == -1 && draw) ClipRect(&port);
  if (draw) {
    RgnHandle rgn = NewRgn();
    RectRgn(rgn, &port);
    UpdateDialog(dial, rgn);
    DisposeRgn(rgn);
    // Closes the redraw begun at the top, and stands under the same `draw` condition so that the
    // two stay paired.
    EndWindowRedraw(0);
  }
  ResetScrollPositions(temp);
  ResetHScroll(temp);
}

// The range covers the present view and every shown event, with 5 pixels above and 80 below its
// position. The present view is included so that the offset does not jump when events move.
void ResetScrollPositions(TrialWindow* temp) {
  if (!temp || !temp->vscroll) return;
  Rect list{};
  GetDItemRect(Dial(temp->wind), trl_IconList, &list);
  const int height = list.bottom - list.top;
  int minv = temp->v_off, maxv = temp->v_off + height;
  for (short i = 0; i < temp->count; i++) {
    minv = std::min(minv, temp->event[i].position.v - 5);
    maxv = std::max(maxv, temp->event[i].position.v + 80);
  }
  // The low end is lowered until the offset is a whole number of steps away. With `v_off` 30 and
  // `minv` 2 the remainder is 8, so `minv` becomes -10 and the control's value is 40 / 20 = 2.
  if (const int r = (temp->v_off - minv) % kScrollStep) minv += r - kScrollStep;
  // The high end is rounded up in the same way. With a height of 200 and `maxv` 237 the rest is
  // 47, so `maxv` becomes 250 and the maximum is 60 / 20 = 3.
  if (const int s = (maxv - minv - height) % kScrollStep) maxv += kScrollStep - s;
  temp->minv = ClampPixel(minv);
  temp->maxv = ClampPixel(maxv);
  const int diff = maxv - minv - height;
  SetControlMaximum(temp->vscroll, static_cast<int16_t>(diff < -19 ? 0 : std::clamp(diff / kScrollStep, 0, 32767)));
  SetControlValue(temp->vscroll, static_cast<int16_t>(std::clamp((temp->v_off - minv) / kScrollStep, 0, 32767)));
}

namespace {

void ScrollAction(ControlHandle cntrl, int16_t part) {
  WindowPtr wind = GetControlOwner(cntrl);
  TrialWindow* temp = GetTrialWindow(wind);
  if (!temp || !part) return;
  Rect r{};
  GetControlBounds(cntrl, &r);
  // The callback gets no item number, so the bar is told by its width: ResizeTrial lays the
  // vertical one out 16 pixels wide.
  const bool vertical = r.right - r.left == 16;
  Rect list{};
  GetDItemRect(Dial(wind), trl_IconList, &list);
  // A vertical page is as many 20-pixel steps as fit in the list, 10 for a height of 210, and at
  // least one. A horizontal page is 4 because its step is a quarter of the view.
  const short page = vertical ? static_cast<short>(std::max(1, (list.bottom - list.top) / kScrollStep)) : 4;
  short step = 0;
  switch (part) {
    case inUpButton: step = -1; break;
    case inDownButton: step = 1; break;
    case inPageUp: step = static_cast<short>(-page); break;
    case inPageDown: step = page; break;
    default: return;
  }
  const short old = GetControlValue(cntrl);
  SetControlValue(cntrl, static_cast<int16_t>(old + step));
  // The control holds its value within its range, so at either end nothing changes and no redraw
  // is needed.
  if (GetControlValue(cntrl) == old) return;
  if (vertical) DrawIconList(1, 1, wind, 1, nullptr);
  else HScrollToTimeline(wind);
}

}  // namespace

// TrackControl calls this again and again while the mouse is held on an arrow or page area.
void TrialScrollBar(ControlHandle cntrl, int16_t part) { ScrollAction(cntrl, part); }

void DoScrollStuff(WindowPtr wind, Point where, short item) {
  TrialWindow* temp = GetTrialWindow(wind);
  if (!temp) return;
  ControlHandle c = item == trl_VScroll ? temp->vscroll : temp->hscroll;
  if (!c) return;
  Point local = where;
  GlobalToLocal(&local);
  const short old = GetControlValue(c);
  const short part = TestControl(c, local);
  if (part == inThumb) {
    // The thumb is tracked without an action procedure, so the view is redrawn once, after the
    // release, and only if the value changed.
    TrackControl(c, local, nullptr);
    if (GetControlValue(c) != old) {
      if (item == trl_VScroll) DrawIconList(1, 1, wind, 1, nullptr);
      else HScrollToTimeline(wind);
    }
  } else if (part) {
    TrackControl(c, local, TrialScrollBar);
  }
  // The ranges are refigured after scrolling because they depend on the present offset and start
  // as well as on the events.
  if ((temp = GetTrialWindow(wind))) {
    ResetScrollPositions(temp);
    ResetHScroll(temp);
  }
}

void ResetTrialHierInfo(WindowPtr wind, HierRec* hrec) {
  TrialWindow* temp = GetTrialWindow(wind);
  if (!temp) return;
  // A new hierarchy is taken over and the old one tossed. Null or the one already held keeps it,
  // since tossing that would leave the window with a freed one.
  if (hrec && hrec != temp->hrec) {
    TossHierarchy(temp->hrec);
    temp->hrec = hrec;
  }
  ResetTrialInfo(wind);
  if ((temp = GetTrialWindow(wind))) {
    UpdateTrialWindowName(wind, 0, 0);
    DrawIconList(1, 1, wind, 3, nullptr);
  }
}

void RedirectTrial(WindowPtr wind, HierRec* hrec) {
  // A redirection can arrive while another window's port is current, and the redraw below has to
  // go to this one.
  PortSwitch port(wind);
  ResetTrialHierInfo(wind, hrec);
}

void CheckTrialMenuEnabled(WindowPtr) {}
short HandleTrialMenuItems(short) { return 1; }

void TrialBackground(DialogPtr dial) {
  TrialWindow* temp = GetTrialWindow(dial);
  // While script reading is suspended the idle work is put off, as it would read and compare
  // entries.
  if (!temp || ScriptReadSuspended) return;
  RgnHandle scratch = NewRgn();
  // The region only tests whether one can still be allocated. A failure gives a beep and the idle
  // work goes on.
  if (!scratch) SysBeep(10);
  // The trial type or its event list has gone, so there is nothing left to show.
  if (!ObjectStillHere(temp->ref) || !LocateAttrib(temp->ref, BuilderString(_str_EVENTS))) {
    if (scratch) DisposeRgn(scratch);
    TrialClose(dial);
    return;
  }
  if (scratch) DisposeRgn(scratch);
  if (temp->active && dial == FrontWindow()) SetTrialCursor(temp);
  if (!IsWindowVisible(dial)) return;
  // A change in anything read for the whole table, or in whether the hierarchy is open, needs a
  // full reread. It ends this idle call, because the table has been replaced.
  if (!SameVersions(temp->vm) || options.hierarchyOpen != temp->hOpen) {
    EntryRef* trash = LocateAttrib(temp->ref, BuilderString(_str_IN_TRASH));
    const char* tok = trash && CountTokens(trash) ? GetATokWithInfoAndVersions(trash, 0, nullptr, nullptr) : nullptr;
    // A trial type that was moved to the trash closes its window instead of being read again.
    if (trash && tok && IsFlagTokenSet(tok)) {
      TrialClose(dial);
      return;
    }
    ResetTrialInfo(dial);
    if ((temp = GetTrialWindow(dial))) DrawIconList(1, 1, dial, 3, nullptr);
    return;
  }
  const UInt32 pause = static_cast<UInt32>(options.nameChangePause + 4);
  // The name is committed once the typing has paused: with `nameChangePause` at 2, six seconds
  // after the last edit.
  if (temp->hasNameChanged && ClockSeconds() - temp->hasNameChanged >= pause) {
    PerfromTrialNameChanged(dial);
    if (!(temp = GetTrialWindow(dial))) return;
  }
  bool reread = false;
  // Runs to `real_count`, so a deleted event is noticed even if it was not shown. The whole table
  // is then read again, which also renews the links.
  for (short i = 0; i < temp->real_count; i++)
    if (!ValidRef(temp->event[i].e.ref)) {
      ResetTrialInfo(dial);
      if ((temp = GetTrialWindow(dial))) DrawIconList(1, 1, dial, 3, nullptr);
      return;
    }
  for (short i = 0; i < temp->count; i++)
    if (!SameVersions(temp->event[i].e.vm)) {
      // Only the changed event is read again, and 1 has its old data freed first. The links are
      // then resolved for the whole table, since other events may refer to this one.
      ReadTempEventInfo(temp, i, 1);
      SetAllLinkReferences(temp);
      reread = true;
    }
  if (!reread) return;
  // Done once after the loop, when every changed event and all links are up to date.
  FigureTrialEndTime(temp);
  if (temp->infoBoxesShown) FillInTextData(temp, 0);
  DrawIconList(1, 1, dial, 1, nullptr);
}
