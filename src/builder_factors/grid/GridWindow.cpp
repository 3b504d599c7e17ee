// The factor-table grid window: opening, its window procedures, enabling,
// layout, the set pop-up and information line, zoom icons, scrolling and
// the zoom client (see the header).
#include "builder_factors/grid/GridWindow.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "builder_factors/forms/CrossingInfo.h"
#include "builder_factors/grid/GridCellNames.h"
#include "builder_factors/grid/GridClicks.h"
#include "builder_factors/grid/GridDrawing.h"
#include "builder_factors/grid/GridEdits.h"
#include "builder_factors/grid/GridObjects.h"
#include "builder_factors/grid/TableSummary.h"
#include "builder_factors/grid/TableViews.h"
#include "foundations/lists/StringUtils.h"
#include "platform/controls/Control.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "platform/windows/Window.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ScriptErrors.h"
#include "foundations/messages/StringConstants.h"
#include "platform/graphics/shapes/Geometry.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/menus/Menus.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/BoxTracking.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/TextUndo.h"
#include "toolkit/drawing/FittedStrings.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/PopUpMenus.h"
#include "toolkit/drawing/WindowRedraw.h"
#include "toolkit/windows/RefWindows.h"
#include "toolkit/windows/ZoomDisplay.h"
#include "builder_factors/grid/TableSetInfo.h"

namespace {

// The limits are tested before a step, not after it, so a scale can pass them once: a step from
// 120 can still reach 150, and one from 5 gives 4.
constexpr short kZoomInLimit = 128;
constexpr short kZoomOutLimit = 5;
constexpr short kFitLeast = 4;
constexpr char kDownArrowChar = 0x1F;
constexpr short kSetTypesMenuID = 407;

// The open grid windows. A window is entered when it opens and removed while it closes, and
// GetGridWindowRec answers just for windows in this list.
std::vector<WindowPtr> gridWindows;

SInt32 AppIcon(short id) {
  // The resource file goes into the high 16 bits and the ID into the low ones. Both pass through
  // UInt16 first, or a negative ID would spread its sign over the high half.
  return (static_cast<SInt32>(static_cast<UInt16>(ApplicationResource)) << 16) | static_cast<UInt16>(id);
}

GridRec* Rec(WindowPtr wind) { return GetGridWindowRec(wind); }

bool HoldsUndo(WindowPtr wind) { return CanScriptUndo(wind, nullptr) || CanTextUndo(wind, nullptr); }

void RedrawGrid(WindowPtr wind, GridRec* rec) { PlotGrid(wind, rec); }

void RedrawSetsMenu(WindowPtr wind) {
  PortSwitch port(wind);
  DrawGridSetsMenu(wind, kGridSetPopUp);
}

void RedrawWholeDialog(WindowPtr wind) {
  PortSwitch port(wind);
  Rect all = wind->portRect;
  BeginWindowRedraw(&all, 0);
  DrawDialog(wind);
  EndWindowRedraw(1);
}

void Undoable(WindowPtr wind, const char* name, void (*op)(WindowPtr)) {
  StartScriptUndoable(wind, name);
  op(wind);
  EndScriptUndoable();
}

// Fit, zoom and a new scale: the measures follow and the bars are set up again.
void ApplyScale(WindowPtr wind, GridRec* rec, short scale) {
  SetGridMeasures(rec->graph, scale);
  rec->graph->scrolls_need_reset = 1;
  rec->graph->use_old_offsets = 0;
  RedrawGrid(wind, rec);
  PortSwitch port(wind);
  // One call redraws all three icons, whichever is named; they must follow each change of scale
  // because their dimming depends on it.
  DrawGridIcons(wind, kGridZoomIn);
}

void InvalScrollArea(WindowPtr wind) {
  PortSwitch port(wind);
  Rect box{};
  GetDItemRect(wind, kGridHScroll, &box);
  // The strip at the height of the horizontal bar is invalidated across the whole window, beyond
  // the ends of the bar itself.
  box.left = wind->portRect.left;
  box.right = wind->portRect.right;
  InvalRect(&box);
  GetDItemRect(wind, kGridVScroll, &box);
  InvalRect(&box);
  GetDItemRect(wind, kGridSetInfoLine, &box);
  InvalRect(&box);
  // The grid's bars take new ranges at its next drawing.
  GetDItemRect(wind, kGridItem, &box);
  InvalRect(&box);
}

void ReadScrollsAndRedrawGrid(WindowPtr wind) {
  GridRec* rec = Rec(wind);
  if (!rec) return;
  rec->graph->use_old_offsets = 0;
  RedrawGrid(wind, rec);
}

void GridScrollBar(ControlHandle control, int16_t part) {
  // Runs again and again while the mouse is held in an arrow or page area: one unit for an arrow,
  // four for a page. Other parts give 0 and do nothing.
  const short step = part == inUpButton ? -1 : part == inDownButton ? 1 : part == inPageUp ? -4 : part == inPageDown ? 4 : 0;
  if (!step) return;
  const short before = GetControlValue(control);
  SetControlValue(control, static_cast<int16_t>(before + step));
  // A bar already at its end keeps its value, and then the grid is not drawn again. The window
  // comes from the control, as an action procedure is given no other data.
  if (GetControlValue(control) != before) ReadScrollsAndRedrawGrid((**control).contrlOwner);
}

void StepBar(ControlHandle bar, short by) {
  if (bar) SetControlValue(bar, static_cast<int16_t>(GetControlValue(bar) + by));
}

// Steps of `move` pixels needed to carry `pos` to `goal`.
short MoveUntilThere(SInt32 pos, SInt32 goal, SInt32 move) {
  // A step below 1 would never reach the goal, so it counts as 1. The count is rounded up: from 10
  // to 45 in steps of 20 takes two steps, ending at 50. A position at or past the goal gives 0.
  move = std::max<SInt32>(move, 1);
  short steps = 0;
  while (pos < goal && steps < 32767) {
    pos += move;
    steps++;
  }
  return steps;
}

// The item's text of menu `menu` without a trailing ellipsis.
std::string ItemText(MenuHandle menu, short item) {
  // A missing menu or an item outside its range gives an empty text, so ComposeInfo still yields a
  // line.
  if (!menu || item < 1 || item > CountMenuItems(menu)) return "";
  Str255 p;
  GetMenuItemText(menu, item, p);
  std::string text(reinterpret_cast<const char*>(p + 1), p[0]);
  if (!text.empty() && static_cast<unsigned char>(text.back()) == kEllipsisChar) text.pop_back();
  return text;
}

void ComposeInfo(GridData* g) {
  std::string info = ItemText(setTypes, g->crossType) + ", " + ItemText(GetTableAccessTypeMenu(), g->accessType);
  // A weight of 1 is the ordinary case and is left out; a weight of 3 adds ", Weight: 3". The line
  // is cut to the 80 bytes of `info`.
  if (g->cellWeight != 1) info += ", Weight: " + std::to_string(g->cellWeight);
  std::snprintf(g->info, sizeof g->info, "%s", info.c_str());
}

}  // namespace

GridRec* GetGridWindowRec(WindowPtr wind) {
  // The list is searched before the window is touched, so a closed window or one of another kind
  // gives null. Callers rely on this to find out whether the window outlived an operation.
  if (!wind || std::find(gridWindows.begin(), gridWindows.end(), wind) == gridWindows.end()) return nullptr;
  return reinterpret_cast<GridRec*>(GetWRefCon(wind));
}

short ZoomedInScale(short scale) {
  const short next = static_cast<short>(scale * 1.25);
  // A step that would jump over the start scale stops on it. Were that scale 32, a step from 30
  // would give 32 and not 37. As steps are truncated, zooming in and out would otherwise miss it.
  return scale < kGridStartScale && next > kGridStartScale ? kGridStartScale : next;
}

short ZoomedOutScale(short scale) {
  const short next = static_cast<short>(scale / 1.25);
  // The same stop from above: with a start scale of 32, 36 goes to 32 and not to 28.
  return scale > kGridStartScale && next < kGridStartScale ? kGridStartScale : next;
}

void OpenGridDialog(EntryRef* ref, HierRec* hrec) {
  if (!ref) return;
  // An entry whose grid window is already open gets no second one.
  if (GetRefWindow(ref, kGridWindowCode, 1)) return;
  if (!setTypes) setTypes = GetMenu(kSetTypesMenuID);
  DialogPtr dial = OpenADialog(kGridDialogID, 0);
  if (!dial) return;
  PortSwitch port(dial);
  char name[kEntryNameBufferSize] = {0};
  GetEntryName(name, ref);
  const char* word = BuilderString(_str_TABLE);
  std::string lowerName = name, lowerWord = word ? word : "";
  // The word is looked for in lower case, ASCII letters only, and the prefix is left out where the
  // name already contains it. If the word is "Table", an entry "MyTable" keeps its name as the
  // title, while "Stimuli" becomes "Table Set: Stimuli".
  for (auto* s : {&lowerName, &lowerWord})
    for (char& c : *s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  const std::string title =
      !lowerWord.empty() && lowerName.find(lowerWord) != std::string::npos ? name : std::string("Table Set: ") + name;
  Str255 p;
  CopyCStringToPascal(title.c_str(), p);
  SetWTitle(dial, p);
  SetDialogDefaultItem(dial, kGridOpen);
  if (VelmarEnv.theWorld.hasColorQD) {
    const RGBColor grey{0x8000, 0x8000, 0x8000};
    OpColor(&grey);
  }

  // The window owns this record through its reference constant until CloseGridDialog deletes it.
  auto* rec = new GridRec;
  rec->rec.verify = 42;
  rec->rec.hasLists = 1;
  rec->rec.closeWithConfig = 1;
  rec->rec.icon = AppIcon(kGridIconID);
  rec->rec.EventProc = GridEvent;
  rec->rec.CloseProc = CloseGridDialog;
  rec->rec.NeedTimeProc = GridBackground;
  rec->rec.ZoomProc = ZoomGridDialog;
  rec->rec.ActivateProc = ActivateGridDialog;
  rec->rec.EditProc = GridEdit;
  rec->wind = dial;
  rec->ditem = kGridItem;
  rec->pauseTime = options.nameChangePause + 4;
  // The record must be attached and the window listed before ResizeGridWindow below, which finds
  // its data through both and would otherwise return without doing anything.
  SetWRefCon(dial, reinterpret_cast<intptr_t>(rec));
  gridWindows.push_back(dial);
  rec->graph = CreateGridGraphRecord(kGridStartScale);
  rec->grid = CreateGridData(ref, hrec);

  ReadInDisplayData(dial, ref, kGridDisplayData, 0, 1);
  Str255 empty;
  CopyCStringToPascal(GlobalString(sc_EMPTY_STRING), empty);
  Rect box{};
  GetDItemRect(dial, kGridVScroll, &box);
  // Both bars start with an empty range of 0 to 0. ResizeGridWindow puts them in place and sets
  // `scrolls_need_reset`, which asks the drawing for the real ranges.
  rec->vscroll = NewControl(dial, &box, empty, true, 0, 0, 0, scrollBarProc, 0);
  GetDItemRect(dial, kGridHScroll, &box);
  rec->hscroll = NewControl(dial, &box, empty, true, 0, 0, 0, scrollBarProc, 0);
  ResizeGridWindow(dial);
  InstallOutputServer(ref, rec);
  // The drawing procedures are installed once the record has its data, its graph and its bars.
  SetDItemProc(dial, kGridItem, DrawGrid);
  SetDItemProc(dial, kGridZoomIn, DrawGridIcons);
  SetDItemProc(dial, kGridSetPopUp, DrawGridSetsMenu);
  CommonOpenWindow(dial, ref, kGridWindowCode, 0);
  InstallZoomClient(dial, ZoomOpenTemplate);
}

short GridEvent(WindowPtr wind, EventRecord* event) {
  GridRec* rec = Rec(wind);
  if (!rec) return 1;
  GridBackground(wind);
  // The background pass may have closed the window because its entry is gone, which deletes the
  // record, so the pointer is fetched again.
  rec = Rec(wind);
  if (!rec) return 1;
  PortSwitch port(wind);
  if (event->what == keyDown || event->what == autoKey) {
    const char ch = static_cast<char>(event->message & charCodeMask);
    const short key = static_cast<short>((event->message & keyCodeMask) >> 8);
    // Command-down arrow opens the selected cells as the Open button does. It has to come before
    // the range test below, which would take the same key as a plain arrow.
    if ((event->modifiers & cmdKey) && ch == kDownArrowChar) {
      FakeClick(wind, kGridOpen);
      OpenSelectedGridCells(wind);
      return 1;
    }
    // The virtual key codes 123 to 126 are the left, right, down and up arrows.
    if (key >= 123 && key <= 126) {
      DoGridArrow(wind, ch, static_cast<short>(event->modifiers));
      return 1;
    }
  }
  int16_t item = 0;
  if (!SuperKeyFilter(wind, event, &item)) item = 0;
  // The filter handles the event itself and may close the window, so the record is looked up once
  // more before use.
  if (!Rec(wind)) return 1;
  if (item != kGridItem && item != 0) ReadSelectedGridCells(wind, 1);
  Point where = event->where;
  switch (item) {
    case kGridItem:
      if (DoGridClick(wind, where, static_cast<short>(event->modifiers), event->when)) OpenSelectedGridCells(wind);
      break;
    case kGridHScroll:
    case kGridVScroll: DoGridScroll(wind, where); break;
    // AddGridFactor takes a second argument, 0 for a new factor and 1 for an import, so a small
    // lambda fits it to Undoable.
    case kGridNewFactor: Undoable(wind, "New Factor", [](WindowPtr w) { AddGridFactor(w, 0); }); break;
    case kGridNewLevel: Undoable(wind, "New Level", AddFactorLevel); break;
    case kGridDeleteFactor: Undoable(wind, "Delete Factor", DeleteGridFactor); break;
    case kGridDeleteLevels: Undoable(wind, "Delete Levels", DeleteSelectedLevels); break;
    case kGridZoomOut:
    case kGridZoomIn:
    case kGridFit: DoZoomIcon(wind, item); break;
    case kGridSetPopUp: DoSetMenuClick(wind); break;
    case kGridDeleteSet: Undoable(wind, "Delete Set", DeleteCurrentSet); break;
    case kGridOpen: OpenSelectedGridCells(wind); break;
    case kGridSetInfoLine: DoSetInfoClick(wind, 0); break;
    case kGridSetInfo: DoSetInfoClick(wind, 1); break;
    case kGridSummary: OpenTableSummary(Rec(wind)->grid->ref); break;
    default: break;
  }
  // An action may have closed the window. If it is still there, the buttons are brought into line
  // with the new selection.
  if (Rec(wind)) CheckGridEnables(wind);
  return 1;
}

void CheckGridEnables(WindowPtr wind) {
  GridRec* rec = Rec(wind);
  if (!rec) return;
  GridData* g = rec->grid;
  // True for at most one selected level and nothing counted in `non_selected`: one level gives 1
  // and passes, two levels give 2, and a single `non_selected` gives 2 as well.
  EnableDItem(wind, kGridNewFactor, g->column_selected + 2 * g->non_selected < 2);
  // The three counts must add up to exactly one, so that the place for the new level is
  // unambiguous.
  EnableDItem(wind, kGridNewLevel, g->real_factor_selected + g->colingrid_selected + g->noningrid_selected == 1);
  EnableDItem(wind, kGridDeleteFactor, g->factor_selected + g->colingrid_selected + g->noningrid_selected == 1);
  EnableDItem(wind, kGridDeleteLevels, g->column_selected != 0);
  // The last two menu items are not sets, as DoSetMenuClick counts them. More than three items
  // thus means at least two sets, and the only set of a table cannot be deleted.
  EnableDItem(wind, kGridDeleteSet, g->sets && CountMenuItems(g->sets) > 3);
}

void GridEdit(WindowPtr wind, short code, intptr_t data) {
  GridRec* rec = Rec(wind);
  if (!rec) return;
  GridData* g = rec->grid;
  switch (code) {
    case edit_Clear:
      // Selected levels go before a factor: the factor is deleted only when no level is selected.
      if (g->column_selected)
        Undoable(wind, "Delete Levels", DeleteSelectedLevels);
      else
        Undoable(wind, "Delete Factor", DeleteGridFactor);
      break;
    case edit_SelectAll:
      // Titles and factor names are deselected first, so the cells alone end up selected. With no
      // cell bytes the fill does nothing.
      DeselectEverything(rec);
      std::fill(g->selected.begin(), g->selected.end(), 1);
      RedrawGrid(wind, rec);
      break;
    case edit_Undo: DoScriptUndo(wind); break;
    case edit_Import: Undoable(wind, "Import Factor", [](WindowPtr w) { AddGridFactor(w, 1); }); break;
    case edit_New: Undoable(wind, "New Level", AddFactorLevel); break;
    case edit_EnableItems: {
      // For this code `data` carries the Edit menu to be set up, not a value.
      auto edit = reinterpret_cast<MenuHandle>(data);
      if (!edit) break;
      for (short item : {EditCutItem, EditCopyItem, EditPasteItem, EditDuplicateItem}) DisableMenuItem(edit, item);
      if (g->factor_selected || g->column_selected)
        EnableMenuItem(edit, EditClearItem);
      else
        DisableMenuItem(edit, EditClearItem);
      EnableMenuItem(edit, EditSelectAll);
      Str255 title = {0};
      CanScriptUndo(wind, title);
      EnableMenuItem(edit, EditUndoItem);
      if (title[0]) SetMenuItemText(edit, EditUndoItem, title);
      // New and Import follow the same conditions as the New Level and New Factor buttons in
      // CheckGridEnables; a change to one place is needed in the other.
      auto set = [&](short item, bool on) { on ? EnableMenuItem(edit, item) : DisableMenuItem(edit, item); };
      set(EditNewItem, g->real_factor_selected + g->colingrid_selected + g->noningrid_selected == 1);
      set(EditImportItem, g->column_selected + 2 * g->non_selected < 2);
      break;
    }
    default: break;
  }
}

void ActivateGridDialog(WindowPtr wind, short active) {
  GridRec* rec = Rec(wind);
  if (!rec) return;
  ReadSelectedGridCells(wind, 1);
  rec->graph->active = active ? 1 : 0;
  RedrawGrid(wind, rec);
  for (ControlHandle c : {rec->vscroll, rec->hscroll})
    if (c) HiliteControl(c, active ? 0 : kInactiveHilite);
  // The Edit menu is shared with other windows, so the grid's wording is put in on activation and
  // the general wording put back on deactivation.
  if (MenuHandle edit = GetMenuHandle(kEditMenu)) {
    Str255 a, b;
    CopyCStringToPascal(active ? "New Level" : "New Object", a);
    CopyCStringToPascal(active ? "Import List" : "Get Object", b);
    SetMenuItemText(edit, EditNewItem, a);
    SetMenuItemText(edit, EditImportItem, b);
  }
  // The undo held for this window is dropped when it goes inactive. CloseGridDialog passes through
  // here as well, so no undo outlives the window.
  if (!active && HoldsUndo(wind)) ForgetOldUndo();
}

void GridBackground(WindowPtr wind) {
  GridRec* rec = Rec(wind);
  if (!rec || ScriptReadSuspended) return;
  GridData* g = rec->grid;
  if (g->dont_update) return;
  // This comes before the version test because a removed entry cannot be read again. Closing
  // deletes the record and its data, so nothing may follow but the return.
  if (!ObjectStillHere(g->ref)) {
    CloseGridDialog(wind);
    return;
  }
  // Equal versions mean the script has not changed since the last reading, and the costly
  // re-reading is skipped. Otherwise the model is rebuilt before anything is drawn from it.
  if (SameVersions(g->vm)) {
    ReadSelectedGridCells(wind, 0);
  } else {
    ReadInGrid(g->ref, rec);
    RedrawGrid(wind, rec);
    RedrawSetsMenu(wind);
  }
  // The data's version counts changes to the model and the record's copy tells which one this
  // window last drew. A difference means a redraw is due even though the script reading was
  // current.
  if (rec->updateVersion != g->updateVersion) {
    rec->updateVersion = g->updateVersion;
    RedrawGrid(wind, rec);
    RedrawSetsMenu(wind);
  }
}

void DoSetMenuClick(WindowPtr wind) {
  GridRec* rec = Rec(wind);
  if (!rec || !rec->grid->sets) return;
  GridData* g = rec->grid;
  // The menu has to be in the menu list, as a pop-up (-1), while it is tracked; it is taken out
  // again right after.
  InsertMenu(g->sets, -1);
  const SInt32 choice = ClickPopUpMenu(wind, g->sets, kGridSetPopUp, 0, static_cast<short>(g->crossing_set + 1));
  DeleteMenu(kGridSetMenuID);
  const short item = static_cast<short>(choice & 0xFFFF);
  // `crossing_set` counts from 0 and menu items from 1. No choice, or the set already shown,
  // changes nothing.
  if (!choice || item == g->crossing_set + 1) return;
  const short items = CountMenuItems(g->sets);
  // With three sets the menu has five items, so an item above 3 asks for a new set.
  if (item > items - 2) {
    StartScriptUndoable(wind, "New Set");
    // When no name comes back the undoable step is cancelled and the current set stays.
    if (!GetNewSetName(g->ref, nullptr)) {
      CancelScriptUndoable();
      return;
    }
    EndScriptUndoable();
    // `items` was counted before the set was added, so `items - 2` is the old number of sets and,
    // from 0, the index of a set appended at the end: 3 after three sets.
    g->crossing_set = static_cast<short>(items - 2);
  } else {
    g->crossing_set = static_cast<short>(item - 1);
    RedrawSetsMenu(wind);
    if (HoldsUndo(wind)) ForgetOldUndo();
  }
  // Each reading builds the set menu anew, so neither the old menu nor its count may be used after
  // this call.
  ReadInGrid(g->ref, rec);
  RedrawWholeDialog(wind);
}

void DrawGridSetsMenu(DialogPtr dial, short which) {
  GridRec* rec = Rec(dial);
  if (!rec || !rec->grid->sets) return;
  GridData* g = rec->grid;
  DrawPopUpMenu(dial, g->sets, which, static_cast<short>(g->crossing_set + 1));
  // The line is composed only while `info` is empty and then reused, so code that changes the
  // cross type, access type or weight has to empty it.
  if (!g->info[0]) ComposeInfo(g);
  Rect box{};
  GetDItemRect(dial, kGridSetInfoLine, &box);
  Str255 p;
  CopyCStringToPascal(g->info, p);
  DrawClickable(&box, p, 0);
}

void DoSetInfoClick(WindowPtr wind, short force) {
  if (!Rec(wind)) return;
  // A click on the line itself is tracked and counts only if it ends inside; the Set Info button
  // passes 1 and has been tracked already.
  if (!force) {
    Rect box{};
    GetDItemRect(wind, kGridSetInfoLine, &box);
    if (!TrackInvertingBox(&box)) return;
  }
  GridRec* rec = Rec(wind);
  EntryRef* table = rec && rec->grid ? LocateOrCreateAttrib(rec->grid->ref, "FactorTable") : nullptr;
  if (!table) return;
  // The set information is brought up to date first, since the dialog opened next works on the
  // same table.
  UpdateCrossingInfo(table, ci_SetNames | ci_EmptySet);
  OpenSetInfoDialog(table, rec->grid->setName);
}

void DrawGridIcons(DialogPtr dial, short) {
  GridRec* rec = Rec(dial);
  if (!rec) return;
  const short scale = rec->graph->scale;
  struct Icon {
    short item, id;
    bool dimmed;
  };
  // The dimming uses the same limits as the tests in DoZoomIcon, so an icon looks inactive exactly
  // when its click is ignored.
  for (const Icon& i : {Icon{kGridZoomOut, kZoomOutIconID, scale < kZoomOutLimit},
                        Icon{kGridZoomIn, kZoomInIconID, scale >= kZoomInLimit}, Icon{kGridFit, kFitIconID, false}}) {
    Rect box{};
    GetDItemRect(dial, i.item, &box);
    BeginWindowRedraw(&box, 0);
    PlotIconInFamily('s', AppIcon(i.id), &box, i.dimmed ? -1 : 0);
    EndWindowRedraw(1);
  }
}

void DoZoomIcon(WindowPtr wind, short item) {
  GridRec* rec = Rec(wind);
  if (!rec) return;
  GridGraph* gr = rec->graph;
  if (item == kGridZoomIn && gr->scale >= kZoomInLimit) return;
  if (item == kGridZoomOut && gr->scale < kZoomOutLimit) return;
  Rect box{};
  GetDItemRect(wind, item, &box);
  const short id = item == kGridZoomIn ? kZoomInIconID : item == kGridZoomOut ? kZoomOutIconID : kFitIconID;
  {
    PortSwitch port(wind);
    // Releasing the mouse outside the icon changes nothing. The port is switched for the tracking
    // alone; ApplyScale sets it for its own drawing.
    if (!TrackActionBox(&box, DrawTrackedIcon, AppIcon(id))) return;
  }
  short scale = gr->scale;
  if (item == kGridZoomIn) {
    scale = ZoomedInScale(scale);
    // A zoom by hand gives up the scale that Fit had saved, so the next click on Fit computes a
    // new one.
    gr->real_scale = 0;
  } else if (item == kGridZoomOut) {
    scale = ZoomedOutScale(scale);
    gr->real_scale = 0;
  } else if (gr->real_scale) {
    scale = gr->real_scale;
    gr->real_scale = 0;
  } else {
    // A table not laid out yet, or without cells, has nothing to fit.
    if (gr->table_width <= 0 || gr->table_height <= 0) return;
    // The item's present size: a resize since the last drawing counts.
    Rect view{};
    GetDItemRect(wind, kGridItem, &view);
    const SInt32 w = view.right - view.left, h = view.bottom - view.top;
    // The table sizes belong to the present scale, so they are scaled in proportion and the
    // tighter direction wins. At scale 32 a view of 400 by 300 and a table of 800 by 400 give 16
    // and 24, so 16 is taken.
    const SInt32 fit = std::max<SInt32>(std::min<SInt32>(w * scale / gr->table_width, h * scale / gr->table_height),
                                        kFitLeast);
    // A table that already fits leaves `real_scale` at 0, or the next click would return to the
    // very same scale.
    if (fit == scale) return;
    gr->real_scale = scale;
    scale = static_cast<short>(std::min<SInt32>(fit, 32767));
  }
  ApplyScale(wind, rec, scale);
}

void DoGridScroll(WindowPtr wind, Point mouse) {
  GridRec* rec = Rec(wind);
  if (!rec) return;
  PortSwitch port(wind);
  // The event's point is in screen coordinates, while FindControl and TrackControl expect those of
  // the window.
  GlobalToLocal(&mouse);
  ControlHandle control = nullptr;
  const short part = FindControl(mouse, wind, &control);
  if (!control) return;
  if (part == inThumb) {
    const short before = GetControlValue(control);
    // The thumb is tracked without an action procedure, so the grid is drawn once, after the
    // release. Arrows and page areas draw at each step through GridScrollBar.
    TrackControl(control, mouse, nullptr);
    if (GetControlValue(control) != before) ReadScrollsAndRedrawGrid(wind);
  } else {
    TrackControl(control, mouse, GridScrollBar);
  }
}

void ScrollGridForDrag(WindowPtr wind, Point mouse) {
  GridRec* rec = Rec(wind);
  if (!rec) return;
  Rect box{};
  GetDItemRect(wind, kGridItem, &box);
  // The mouse is expected in window coordinates here, unlike in DoGridScroll. Inside the grid
  // nothing scrolls; outside, each call moves a bar by one unit, and both bars when the mouse is
  // past a corner.
  if (PtInRect(mouse, &box)) return;
  rec->graph->use_old_offsets = 0;
  if (mouse.v > box.bottom) StepBar(rec->vscroll, 1);
  if (mouse.v < box.top) StepBar(rec->vscroll, -1);
  if (mouse.h > box.right) StepBar(rec->hscroll, 1);
  if (mouse.h < box.left) StepBar(rec->hscroll, -1);
  RedrawGrid(wind, rec);
}

void ScrollRectIntoView(GridRec* rec, const GridBox* box) {
  if (!rec || !box) return;
  GridGraph* gr = rec->graph;
  const Rect& view = gr->view;
  // One bar moves per call, the vertical one first, and the top edge goes before the bottom, so a
  // box taller than the view shows its start. With the view's top at 40, a box at 10 and steps of
  // 12, the bar goes back three units.
  if (box->top < view.top) {
    StepBar(rec->vscroll, static_cast<short>(-MoveUntilThere(box->top, view.top, gr->vscroll_move)));
  } else if (box->bottom > view.bottom) {
    StepBar(rec->vscroll, MoveUntilThere(view.bottom, box->bottom, gr->vscroll_move));
  } else if (box->left < view.left) {
    StepBar(rec->hscroll, static_cast<short>(-MoveUntilThere(box->left, view.left, gr->hscroll_move)));
  } else if (box->right > view.right) {
    StepBar(rec->hscroll, MoveUntilThere(view.right, box->right, gr->hscroll_move));
  }
  // Nothing is drawn here; the caller redraws to show the new position.
  gr->use_old_offsets = 0;
}

void ZoomGridDialog(WindowPtr wind, short part, Point where) {
  GridRec* rec = Rec(wind);
  if (!rec) return;
  PortSwitch port(wind);
  bool sized = false;
  if (part == inZoomIn || part == inZoomOut) {
    EraseRect(&wind->portRect);
    ZoomWindow(wind, part, false);
  } else {
    const Rect limits{16, 16, 32767, 32767};
    const SInt32 size = GrowWindow(wind, where, &limits);
    if (size) {
      // The area is invalidated at its old place before the window changes and again at its new
      // place after the layout, or traces of the old bars could remain.
      InvalScrollArea(wind);
      // GrowWindow returns the width in the low half and the height in the high half, and 0 when
      // the size did not change.
      SizeWindow(wind, static_cast<short>(size & 0xFFFF), static_cast<short>(size >> 16), true);
      sized = true;
    }
  }
  ResizeGridWindow(wind);
  if (sized) InvalScrollArea(wind);
}

void ResizeGridWindow(WindowPtr wind) {
  GridRec* rec = Rec(wind);
  if (!rec) return;
  PortSwitch port(wind);
  Rect v{}, h{};
  GetDItemRect(wind, kGridVScroll, &v);
  GetDItemRect(wind, kGridHScroll, &h);
  // The distances are measured from where the bars stand now, so a second call without a resize
  // moves nothing. The 1 lets a bar's outer line fall on the window's edge: at width 500, a bar
  // ending at 481 moves by 20 to 501.
  const short dh = static_cast<short>(WindWidth(wind) - v.right + 1);
  const short dv = static_cast<short>(WindHeight(wind) - h.bottom + 1);
  // Each bar is first moved along one axis and then stretched along the other; the grid is only
  // stretched, keeping its top left corner.
  OffsetDItem(wind, kGridVScroll, dh, 0, 0);
  OffsetDItem(wind, kGridVScroll, 0, dv, 1);
  OffsetDItem(wind, kGridHScroll, 0, dv, 0);
  OffsetDItem(wind, kGridHScroll, dh, 0, 1);
  for (short item : {kGridZoomOut, kGridZoomIn, kGridFit}) OffsetDItem(wind, item, 0, dv, 0);
  OffsetDItem(wind, kGridItem, dh, dv, 1);
  OffsetDItem(wind, kGridSetInfoLine, dh, 0, 1);
  // The controls are separate from their dialog items and have to be moved and sized after them.
  for (auto [item, bar] : {std::pair{kGridVScroll, rec->vscroll}, std::pair{kGridHScroll, rec->hscroll}}) {
    if (!bar) continue;
    Rect box{};
    GetDItemRect(wind, item, &box);
    MoveControl(bar, box.left, box.top);
    SizeControl(bar, static_cast<int16_t>(box.right - box.left), static_cast<int16_t>(box.bottom - box.top));
  }
  rec->graph->scrolls_need_reset = 1;
  // The scroll position is kept over a resize, unlike over a change of scale. The scale saved by
  // Fit is dropped because it belonged to the former view.
  rec->graph->use_old_offsets = 1;
  rec->graph->real_scale = 0;
  InvalScrollArea(wind);
}

short CloseGridDialog(WindowPtr wind) {
  GridRec* rec = Rec(wind);
  if (!rec) return 1;
  // Deactivating comes first, while the window is still listed: it reads the selected cells,
  // restores the Edit menu and drops the undo, all of which need the record.
  ActivateGridDialog(wind, 0);
  RemoveOutputServer(rec);
  GridData* data = rec->grid;
  EntryRef* ref = data->ref;
  // The window can close because its entry has gone, so the display data is written only while the
  // entry is still valid.
  if (ref && ValidRef(ref)) WriteOutDisplayData(wind, ref, kGridDisplayData, 0, 1);
  // From here on Rec gives null for this window, so a window procedure called during the rest of
  // the closing returns at once.
  std::erase(gridWindows, wind);
  RemoveZoomClient(wind);
  // The data holds the entry, so it is given up after the frame is done
  // with the entry.
  CommonCloseWindow(wind, ref, 0);
  TrashGridGraph(rec->graph);
  TrashGridData(data);
  ForgetGridClick(rec);
  delete rec;
  return 1;
}

short ZoomOpenTemplate(WindowPtr wind, Rect* box, EntryRef* ref, SInt32) {
  GridRec* rec = Rec(wind);
  // Answers only for the table this window shows; 0 leaves `box` untouched.
  if (!rec || !ref || !rec->grid->ref || !ReferenceSameEntry(rec->grid->ref, ref)) return 0;
  GridBox b{};
  EncloseGridSelection(&b, rec);
  *box = ToRect(b);
  return 1;
}
