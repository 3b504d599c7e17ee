// The graphic layout window: opening and closing, its geometry and its
// window procedures (see the header).
#include "builder_layout/window/LayoutWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/BuilderWindowHooks.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "builder_layout/edit/LayoutClicks.h"
#include "builder_layout/edit/LayoutNameEdit.h"
#include "builder_layout/edit/LayoutTools.h"
#include "builder_layout/palette/ToolPalette.h"
#include "builder_layout/window/GraphicLayoutOpen.h"
#include "builder_layout/window/LayoutDrawing.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/InterfaceHelpers.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/controls/Control.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "platform/time/Clock.h"
#include "script/model/ScriptErrors.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/menus/Commands.h"
#include "shell/menus/Menus.h"
#include "shell/services/DialogRunner.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/Options.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/BoxTracking.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/TextUndo.h"
#include "toolkit/drawing/DrawingHelpers.h"
#include "toolkit/drawing/IconCursors.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/windows/ZoomDisplay.h"

namespace {

// Runs the one graphic layout window. OpenGraphicLayout loads the dialog, places its parts, stores
// the window procedures in gprocs and reads the layout; events, commands, idle time, zooming and
// activation then arrive through gprocs. GraphicLayoutBackground compares version markers with the
// script and rereads the layout when they differ. Geometry comes from ResizeGraphicLayout, which
// has to run after a change of size or palette mode. Closing sets graphic, p and the scroll bars
// to null, and the other functions test these before using the window.
WindowProcRec gprocs{};
short separatorTop = 0;  // the top of item 3 in the template

WindowPtr Window() { return graphic ? GetDialogWindow(graphic) : nullptr; }

// The experiment's name as the window's title.
void Retitle(const char* name) {
  Str255 title;
  CopyCStringToPascal(name, title);
  SetWTitle(Window(), title);
}

void ExperimentName(EntryRef* exp, char* out, size_t size) {
  char name[kEntryNameBufferSize];
  // Cut to the buffer and terminated; a missing experiment or name gives an empty string.
  // experiment_name has room for 49 characters, so a longer name is held in part.
  std::snprintf(out, size, "%s", exp && GetEntryName(name, exp) ? name : "");
}

// The opener boxes: a small icon and the label to its right.
void DrawOpener(DialogPtr dial, short item, bool hilite) {
  Rect box{};
  GetDItemRect(dial, item, &box);
  Rect icon{box.top, box.left, static_cast<short>(box.top + 16), static_cast<short>(box.left + 16)};
  PlotSmallIcon((SInt32(ApplicationResource) << 16) | (item == kLayoutSubjectInfoBox ? 176 : 175), &icon);
  TextFont(3);
  TextSize(9);
  MoveTo(static_cast<short>(box.left + 18), static_cast<short>(box.bottom - 5));
  // Pascal strings: the first byte is the length, 12 and 9 here, and has to change with the text.
  DrawString(reinterpret_cast<const unsigned char*>(item == kLayoutSubjectInfoBox ? "\x0cSubject Info" : "\x09Variables"));
  TextFont(0);
  TextSize(12);
  if (hilite) {
    Rect label = box;
    // The inversion starts after the 16 pixels of the icon, so the label alone is highlighted.
    label.left = static_cast<short>(box.left + 16);
    InsetRect(&label, 0, 2);
    InvertRect(&label);
  }
}
void DrawOpenerItem(DialogPtr dial, short item) { DrawOpener(dial, item, false); }
void HiliteOpener(const Rect*, intptr_t item, short on) { DrawOpener(graphic, static_cast<short>(item), on != 0); }

void ToggleOption(short item, short* option) {
  *option = static_cast<short>(!*option);
  SetDItemValue(graphic, item, *option);
  SaveOptions(0);
  // The palette keeps its own copy of the two switches, which has to follow before the tool bar is
  // drawn from it.
  if (p) {
    p->factors_on = static_cast<char>(options.showFactors != 0);
    p->events_on = static_cast<char>(options.eventsDisplayed != 0);
  }
  if (!options.usePalette) UpdateIconBar(graphic, kLayoutToolBarItem, 0, -1, -1, -1, p, 0);
  ReadLayoutInformation(0, 1, 0);
}

// Runs repeatedly while an arrow or page part is held, so the layout follows the bar during the
// press. 10 and 8 are the steps in one area width and height.
void ScrollAction(ControlHandle control, int16_t part) {
  HandleScrollBar(control, part, 10, 8);
  ReadScrollsAndRedrawLayout();
}

}  // namespace

// GrowWindow reads top and left as the smallest height and width, bottom and right as the largest.
Rect LayoutGrowLimits() { return Rect{kLayoutMinHeight, kLayoutMinWidth, 32767, 32767}; }

void OpenGraphicLayout() {
  builder_test::NoteOpenGraphicLayout();
  if (graphic) {
    SelectWindow(Window());
    return;
  }
  layout_h_off = layout_v_off = 0;
  EntryRef* exp = GetCurExpEntry(-1);
  if (!exp) return;
  ExperimentName(exp, experiment_name, sizeof experiment_name);
  graphic = GetNewDialog(kGraphicLayoutDialogID, nullptr, reinterpret_cast<WindowPtr>(-1));
  if (!graphic) return;
  Rect sep{};
  GetDItemRect(graphic, kLayoutSeparatorItem, &sep);
  // Taken before ResizeGraphicLayout, which hangs the area and the vertical bar from it.
  separatorTop = sep.top;
  if (options.usePalette) {
    Rect std{};
    GetWindowStandardState(Window(), &std);
    // A zoomed window leaves 49 pixels at the left for the palette; GraphicChangePaletteMode adds
    // or removes the same amount.
    std.left = static_cast<short>(std.left + 49);
    SetWindowStandardState(Window(), &std);
  }
  char name[kEntryNameBufferSize];
  Retitle(GetEntryName(name, exp) ? name : "");
  ReadInDisplayData(Window(), exp, const_cast<char*>(BuilderString(_str_LAYOUT_WINDOW)), 0, 1);
  // After the display data, because the items are placed from the window's bounds.
  ResizeGraphicLayout();
  SetDItemProc(graphic, kLayoutContentItem, UpdateGraphicItems);
  SetDItemProc(graphic, kLayoutSubjectInfoBox, DrawOpenerItem);
  SetDItemProc(graphic, kLayoutVariablesBox, DrawOpenerItem);
  p = LinkMagnetIcon(graphic, kLayoutMagnetItem, GraphicChangePaletteMode, GraphicDragIntoHere);
  gprocs = WindowProcRec{};
  gprocs.verify = kVerifyIconified;
  gprocs.closeWithConfig = 1;
  gprocs.text = reinterpret_cast<Handle>(GetDialogTextEditHandle(graphic));
  gprocs.EventProc = GraphicLayoutEvent;
  gprocs.CloseProc = CloseGraphicLayoutWindow;
  gprocs.CommandHook = GraphicLayoutCommand;
  gprocs.NeedTimeProc = GraphicLayoutBackground;
  gprocs.ZoomProc = ZoomGraphicLayout;
  gprocs.ActivateProc = ActivateGraphicLayout;
  gprocs.EditProc = GraphicLayoutEdit;
  // The window keeps a pointer to gprocs, so the record must be static and serves one window at a
  // time.
  SetWRefCon(Window(), reinterpret_cast<intptr_t>(&gprocs));
  SetDItemValue(graphic, kLayoutFactorsBox, options.showFactors);
  SetDItemValue(graphic, kLayoutEventsBox, options.eventsDisplayed);
  HideDialogItem(graphic, kLayoutNameItem);
  HideDialogItem(graphic, kLayoutPopUpItem);
  CommonOpenWindow(Window(), exp, 0, co_NoMenu | co_NoRegister);
  SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(Window())));
  LockLayout();
  ReadLayoutInformation(1, 1, 1);
  InstallZoomClient(Window(), ZoomFromGraphics);
  SelectWindow(Window());
  UnlockLayout();
}

short CloseGraphicLayoutWindow(WindowPtr) {
  if (!graphic) return 1;
  if (p) p->palette_active = 1;
  // Deactivating first ends a name edit and restores the cursor while graphic, p and the layout
  // are still there.
  ActivateGraphicLayout(Window(), 0);
  LockLayout();
  EntryRef* exp = GetCurExpEntry(-1);
  if (exp) WriteOutDisplayData(Window(), exp, const_cast<char*>(BuilderString(_str_LAYOUT_WINDOW)), 0, 1);
  ReleaseVersionMarkers(&layout_vm);
  ReleaseVersionMarkers(&attrib_vm);
  ReleaseVersionMarkers(&trash_vm);
  RemoveMagnetLink(graphic);
  RemoveZoomClient(Window());
  // Cleared only if it is still this window's, as another window may have set its own.
  if (BuilderMenuItemHandler == GraphicLayoutMenuHandler) BuilderMenuItemHandler = nullptr;
  CommonCloseWindow(Window(), exp, cc_NoMenu | cc_NoRegister);
  // ResizeGraphicLayout makes new bars only when these are null, so a reopened window depends on
  // this.
  vscroll = hscroll = nullptr;
  graphic = nullptr;
  p = nullptr;
  FreeLayout(1);
  nonnomadic = 0;
  return 1;
}

// Derives the positions from the window's bounds, separatorTop and the palette option, not from
// the previous layout of the parts, so running it again does no harm.
void ResizeGraphicLayout() {
  if (!graphic) return;
  Rect port{};
  GetWindowPortBounds(Window(), &port);
  const short W = static_cast<short>(port.right - port.left), H = static_cast<short>(port.bottom - port.top);
  const short T = separatorTop;
  // The bar is 16 pixels wide and overlaps the window edge by one: at a width of 400 it spans 385
  // to 401.
  const Rect v{T, static_cast<short>(W - 15), static_cast<short>(H - 14), static_cast<short>(W + 1)};
  const Rect h{static_cast<short>(H - 15), static_cast<short>(options.usePalette ? -2 : 41), static_cast<short>(H + 1),
               static_cast<short>(W - 14)};
  if (!vscroll) vscroll = NewControl(Window(), &v, reinterpret_cast<const unsigned char*>(""), true, 0, 0, 0, scrollBarProc, 0);
  else SetControlBounds(vscroll, &v);
  if (!hscroll) hscroll = NewControl(Window(), &h, reinterpret_cast<const unsigned char*>(""), true, 0, 0, 0, scrollBarProc, 0);
  else SetControlBounds(hscroll, &h);
  // The content item takes the vertical bar's rectangle, which is why GraphicLayoutEvent treats a
  // hit on it as scrolling.
  SetDItemRect(graphic, kLayoutContentItem, &v);
  SetDItemRect(graphic, kLayoutHScrollItem, &h);
  if (options.fixedTrashCan) InvalRect(&trash_can_box);
  trash_can_box = Rect{static_cast<short>(h.top - 24), static_cast<short>(h.right - 24), static_cast<short>(h.bottom - 24),
                       static_cast<short>(h.right - 8)};
  trash_can_box.bottom = static_cast<short>(trash_can_box.top + 16);
  SetDItemRect(graphic, kLayoutTrashBoxItem, &trash_can_box);
  if (options.fixedTrashCan) InvalRect(&trash_can_box);
  layout_area_h = static_cast<short>(options.usePalette ? 0 : 42);
  layout_area_v = static_cast<short>(T + 1);
  // The area stops short of both bars, and starts right of the 42-pixel tool bar when that is
  // shown.
  const Rect area{layout_area_v, layout_area_h, static_cast<short>(H - 15), static_cast<short>(W - 16)};
  SetDItemRect(graphic, kLayoutAreaItem, &area);
  const Rect bar{T, -1, static_cast<short>(H + 1), 42};
  SetDItemRect(graphic, kLayoutToolBarItem, &bar);
  InvalRect(&bar);
  Rect sep{};
  GetDItemRect(graphic, kLayoutSeparatorItem, &sep);
  sep.left = 0;
  sep.right = W;
  SetDItemRect(graphic, kLayoutSeparatorItem, &sep);
  // Last, since the bars' range is worked out from the area item set above.
  ResetLayoutScrollBars();
}

void DoGraphicLayoutScroll(short, Point mouse) {
  ControlHandle control = nullptr;
  const short part = FindControl(mouse, Window(), &control);
  if (!control) return;
  if (part == inThumb) {
    const short before = GetControlValue(control);
    TrackControl(control, mouse, nullptr);
    // Dragging the thumb redraws once, after the release, and not at all when it comes back to
    // where it was.
    if (GetControlValue(control) != before) ReadScrollsAndRedrawLayout();
  } else {
    TrackControl(control, mouse, ScrollAction);
  }
  // The range depends on the offset too, so it is worked out again after scrolling.
  ResetLayoutScrollBars();
}

short GraphicLayoutEvent(WindowPtr wind, EventRecord* event) {
  PortSwitch port(reinterpret_cast<GrafPtr>(GetWindowPort(wind)));
  // A pending update runs first, so that the event meets the current layout.
  if (graphic_need_update) GraphicLayoutBackground(wind);
  LockLayout();
  bool used = false;
  if (event->what == keyDown || event->what == autoKey) {
    const char key = static_cast<char>(event->message & charCodeMask);
    used = true;
    // During a name edit the keys belong to the text field, apart from Return and Enter below.
    if (in_name_edit == 1) used = false;
    else if (key >= 28 && key <= 31) {
      // Codes 28 to 31 are the arrow keys; with Command they open the selected item.
      if (event->modifiers & cmdKey) OpenSelectedItem();
      else DoLayoutArrowKey(key);
    } else if (key == '\t') CyclePaletteActive(graphic, kLayoutToolBarItem, 0, -1, p, static_cast<short>(event->modifiers));
    else if (key == '.') CyclePaletteActive(graphic, kLayoutToolBarItem, 0, -1, p, shiftKey);
    else if (key == 8) GraphicLayoutEdit(wind, edit_Clear, 0);
    else used = false;
    if (!used && (key == 13 || key == 3)) {
      used = true;
      // Return or Enter ends a running edit and otherwise starts one.
      if (in_name_edit == 1) EndNameEditting(1);
      else StartNameEditting();
    } else if (!used && in_name_edit == 1) {
      CheckResetTextUndo(event, graphic, nullptr, nullptr);
    }
  } else if (event->what != nullEvent) {
    CloseTextUndo(graphic);
  }
  if (!used) {
    int16_t hit = 0;
    if (SuperKeyFilter(wind, event, &hit) && hit) {
      if (hit != kLayoutNameItem) EndNameEditting(1);
      Point local = event->where;
      GlobalToLocal(&local);
      switch (hit) {
        case kLayoutContentItem:
        case kLayoutHScrollItem: DoGraphicLayoutScroll(hit, local); break;
        case kLayoutFactorsBox: ToggleOption(hit, &options.showFactors); break;
        case kLayoutEventsBox: ToggleOption(hit, &options.eventsDisplayed); break;
        case kLayoutAreaItem:
        case kLayoutTrashBoxItem:
          // What the click changes in the script is gathered between the start and end calls as
          // one undoable action.
          StartScriptUndoable(graphic, nullptr);
          DoLayoutClick(local, static_cast<short>(event->modifiers), hit, event->when);
          EndScriptUndoable();
          break;
        case kLayoutNameItem: CheckNameEditSize(); break;
        case kLayoutToolBarItem:
          if (!options.usePalette) DoIconBarClick(graphic, kLayoutToolBarItem, 0, -1, -1, -1, p, event->where);
          break;
        case kLayoutMagnetItem: DoMagnetIconClick(graphic); break;
        case kLayoutSubjectInfoBox:
        case kLayoutVariablesBox: {
          Rect box{};
          GetDItemRect(graphic, hit, &box);
          if (TrackActionBox(&box, HiliteOpener, hit)) {
            if (hit == kLayoutSubjectInfoBox) builderWindowHooks.DoSubjectInfoDialog();
            else if (EntryRef* exp = GetCurExpEntry(-1)) {
              if (EntryRef* vars = LocateOrCreateAttrib(exp, "ExpVariables")) RunDCODCommand(vars, "Variables", "");
            }
          }
          break;
        }
        case kLayoutNotesItem: ExperimentNotes(); break;
        default: break;
      }
    }
  }
  // A handler may have closed the window, so nothing that needs graphic may follow.
  if (!graphic) {
    UnlockLayout();
    return 1;
  }
  UnlockLayout();
  if (!options.usePalette) UpdateIconBar(graphic, kLayoutToolBarItem, 0, -1, -1, -1, p, 0);
  return 1;
}

short GraphicLayoutCommand(short commandChar, WindowPtr, SInt32 command, EventRecord*) {
  // A menu command has the menu in its high 16 bits and the item in the low ones. Returning 1
  // marks it as handled, 0 leaves it to the caller.
  if (command == (SInt32(kWindowsMenu) << 16 | ToolsPaletteItem)) {
    options.paletteOpen = static_cast<short>(!options.paletteOpen);
    if (MenuHandle menu = GetMenuHandle(kWindowsMenu)) CheckMenuItem(menu, ToolsPaletteItem, options.paletteOpen != 0);
    if (options.usePalette && options.paletteOpen) {
      OpenToolPalette();
      pinfo.tools_on = 1;
    }
    SaveOptions(0);
    HiliteMenu(0);
    return 1;
  }
  if (command) return 0;
  // Without the cast, a 180 that came in as a negative char would miss its case.
  switch (static_cast<unsigned char>(commandChar)) {
    case '.': CyclePaletteActive(graphic, kLayoutToolBarItem, 0, -1, p, shiftKey); return 1;
    case 'i':
    case 'I': builderWindowHooks.DoSubjectInfoDialog(); return 1;
    case 'n':
    case 'N': DoBuild(1); return 1;
    case 180:
      LockLayout();
      BlowUpIcons();
      UnlockLayout();
      return 1;
    default: return 0;
  }
}

void GraphicLayoutBackground(WindowPtr) {
  // With reading suspended graphic_need_update stays set, and a later event tries again.
  if (!graphic || ScriptReadSuspended) return;
  graphic_need_update = 0;
  EntryRef* exp = GetCurExpEntry(-1);
  if (!exp) {
    CloseGraphicLayoutWindow(Window());
    return;
  }
  // The same size as experiment_name, so a long name is cut alike on both sides and does not count
  // as changed at each call.
  char name[sizeof experiment_name];
  ExperimentName(exp, name, sizeof name);
  if (std::strcmp(name, experiment_name)) {
    std::snprintf(experiment_name, sizeof experiment_name, "%s", name);
    char whole[kEntryNameBufferSize];
    Retitle(GetEntryName(whole, exp) ? whole : name);
  }
  LockLayout();
  if (layout_active && p && p->use_special_cursor) {
    PortSwitch port(reinterpret_cast<GrafPtr>(GetWindowPort(Window())));
    Point mouse;
    GetMouse(&mouse);
    const Rect area = LayoutArea();
    Point global = mouse;
    LocalToGlobal(&global);
    // PtInGhost takes screen coordinates, hence the converted copy; over a floating window the
    // ordinary cursor applies.
    const bool inside = PtInRect(mouse, &area) && !PtInGhost(global);
    // The cursor is set on crossing the border of the area, not at each call.
    if (inside != (p->special_cursor_on != 0)) {
      if (inside && p->special_cursor) UseIconCursor(p->special_cursor);
      else MentovaInitCursor();
      p->special_cursor_on = static_cast<short>(inside);
    }
  }
  if (IsWindowVisible(Window())) {
    // A structure change passes 1 as the second argument, a change of attributes alone 0. A hidden
    // window skips this, and its outdated markers bring the reread once it shows.
    const bool structure = !SameVersions(layout_vm);
    if (structure || !SameVersions(attrib_vm)) ReadLayoutInformation(0, structure ? 1 : 0, 0);
    if (!SameVersions(trash_vm)) UpdateTrashIcon(1);
    // Wrapping subtraction, so a tick count that rolled over still times right.
    const UInt32 now = TickCount();
    // -1 marks a click on a name that has yet to become an edit; it waits 30 ticks, about half a
    // second.
    if (in_name_edit == -1 && now - in_name_click_time > 30) {
      StartNameEditting();
    } else if (option_click_which >= 0 && now - option_click_time > GetDblTime()) {
      const short which = option_click_which;
      option_click_which = -1;
      SelectOwnedBySelected(layout->at(which));
    }
  }
  UnlockLayout();
}

void ZoomGraphicLayout(WindowPtr wind, short part, Point start) {
  if (part == inZoomIn || part == inZoomOut) {
    Rect port{};
    GetWindowPortBounds(wind, &port);
    EraseRect(&port);
    ZoomWindow(wind, part, false);
  } else {
    const Rect limits = LayoutGrowLimits();
    const SInt32 size = GrowWindow(wind, start, &limits);
    if (!size) return;
    // GrowWindow packs the height in the high word and the width in the low one; 0 above means no
    // change.
    SizeWindow(wind, static_cast<short>(size & 0xFFFF), static_cast<short>(size >> 16), true);
  }
  LockLayout();
  ResizeGraphicLayout();
  UnlockLayout();
}

short GraphicLayoutMenuHandler(short which) {
  if (which == 3) LayoutCleanUp();
  return 1;
}

void ActivateGraphicLayout(WindowPtr, short on) {
  if (!graphic) return;
  LockLayout();
  if (!on) EndNameEditting(1);
  if (!on && layout_active && p && p->use_special_cursor && p->special_cursor_on) {
    MentovaInitCursor();
    p->special_cursor_on = 0;
  }
  // Set before the plot below, as PlotOneIcon reads it to decide on highlighting.
  layout_active = on;
  if (on) {
    BuilderMenuItemHandler = GraphicLayoutMenuHandler;
    if (p) {
      p->tools_on = 1;
      p->objects_on = 1;
      p->factors_on = static_cast<char>(options.showFactors != 0);
      p->events_on = static_cast<char>(options.eventsDisplayed != 0);
    }
    if (options.usePalette && options.paletteOpen) OpenToolPalette();
  } else if (options.usePalette && p) {
    p->tools_on = p->objects_on = p->factors_on = p->events_on = 0;
  }
  // 255 disables a control, 0 enables it.
  if (hscroll) HiliteControl(hscroll, on ? 0 : 255);
  if (vscroll) HiliteControl(vscroll, on ? 0 : 255);
  if (!on) ForgetOldUndo();
  UnlockLayout();
  PlotLayoutItems(1);
  if (!options.usePalette) UpdateIconBar(graphic, kLayoutToolBarItem, 0, -1, -1, -1, p, 0);
}

void GraphicChangePaletteMode(DialogPtr, PaletteInfo* p_in) {
  ResizeGraphicLayout();
  Rect port{};
  GetWindowPortBounds(Window(), &port);
  EraseRect(&port);
  InvalRect(&port);
  Rect std{};
  GetWindowStandardState(Window(), &std);
  // options.usePalette already holds the new mode: the palette's 49 pixels are added when it has
  // been turned on and taken off otherwise.
  std.left = static_cast<short>(std.left + (options.usePalette ? 49 : -49));
  SetWindowStandardState(Window(), &std);
  p = p_in;
}

short ZoomFromGraphics(WindowPtr, Rect* box, EntryRef* ref, SInt32) {
  if (!layout) return 0;
  // The first item that refers to the entry gives the box, in window coordinates; 0 means that
  // there is nothing to zoom from.
  for (LayoutItem& item : layout->items)
    if (ReferenceSameEntry(item.ref, ref)) {
      const short x = XPos(&item), y = YPos(&item);
      *box = Rect{y, x, static_cast<short>(y + 16), static_cast<short>(x + 16)};
      return 1;
    }
  return 0;
}
