// The hierarchy window's state, its opening and removal, putting it away,
// its rows with their pop-ups and clicks, the scroll bar, the sizes kept in
// 'hpos', the table handed to the factor trials builder and the procedures
// that walk the installed path.
#include "builder_core/preview/HierarchyWindow.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/entry/BuilderWindowHooks.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/preview/PreviewRuns.h"
#include "builder_core/preview/TablePalette.h"
#include "builder_core/tree/ObjectLists.h"
#include "builder_core/tree/TreeSupport.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/controls/Control.h"
#include "platform/events/Events.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/resources/ResFileScope.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "script/lists/ListAccess.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/menus/Menus.h"
#include "shell/run/StartingRuns.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/Options.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/BoxTracking.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/PopUpMenus.h"
#include "trials/factor/module/FactorState.h"

using factor::StateFuncTable;

namespace {

// Shows the path of the edited object in a window and feeds it to the factor trials builder. An
// editor installs its path with InstallHierarchy; rows are built from it, and a pop-up choice
// revises the path in place and calls the editor back. gRec holds the installed path and the
// function table sent to the module, whose functions read gRec again. Putting the window away
// moves it down by a screen height. While SetUpHierarchy calls are open, RemoveHierarchy only
// schedules the close, so the next install can reuse the window.
constexpr short kHierarchyItem = 5;
constexpr short kFactorTableItem = 6;
constexpr short kRowHeight = 22;
constexpr SInt32 kFactorModule = 'FACT';

// The path is borrowed from whoever installed it and is not freed here. `sentTable` is null or
// points at gRec's own `sfTable`; InstallHierarchy takes null as its sign to secure the module.
struct GlobalHierRec {
  HierRec* hrec;
  EntryRef* href;
  StateFuncTable sfTable;
  StateFuncTable* sentTable;
};

WindowPtr hierarchy = nullptr;
WindowPtr h_for = nullptr;
GlobalHierRec gRec{};
HierarchyChangeProc UpdateHierProc = nullptr;
// SetUpHierarchy calls not yet matched by CloseHierarchy. At 0 a removal closes the window at once
// instead of scheduling it.
short hier_count = 0;
// Set by RemoveHierarchy and carried out by HierachyBackground, unless an install clears it first.
short close_scheduled = 0;
// Set while the window is moved out of view for a time, with the user's options left as they are.
short temporarily_hidden = 0;
short preview_mode = 0;
constexpr short kPopUpItem = 2;
constexpr short kFactorRowHeight = 44;
constexpr short kSeparatorSpace = 6;
constexpr SInt16 kRowMenuID = 403;
constexpr SInt16 kOwnersMenuID = 480;

// One row of the window.
struct HierDrawRec {
  SInt32 icon = 0;
  EntryRef* ref = nullptr;  // one share
  short isFactor = 0;
  char name[256] = {0};     // length-prefixed
  MenuHandle menu = nullptr;
  short current = 0;
  short width = 0, height = 0;      // the pop-up as drawn
  std::vector<EntryRef*> choices;   // the entries the path rows' pop-up lists, one share each
};

// Path rows come first, the owners from the experiment down and then the object and its
// sub-objects; factor rows come last. With two owners, an object, one sub-object and three
// factors, upCount is 2, structureCount 4 and the size 7.
std::vector<HierDrawRec> drawList;
short structureCount = 0;
short upCount = 0;
// 0 while the rows are not built, -1 while SetUpHierDrawInfo builds them, 1 when drawing and
// clicks may use them.
short hier_drawlist_done = 0;
short need_hier_redraw = 0;
short ctlValue = 0;
ControlHandle vscroll = nullptr;
// Saved installations of TempInstallHier, newest last.
std::vector<GlobalHierRec> installedGRecs;
// The table as the last preview run started with it.
StateFuncTable previewTable{};
WindowProcRec hierProcs{};

short ScreenHeight() { return VelmarEnv.screen.bottom; }

void MoveBy(WindowPtr wind, short dv) {
  if (!wind) return;
  Rect bounds{};
  GetWindowBounds(wind, kWindowStructureRgn, &bounds);
  Rect content{};
  GetWindowBounds(wind, kWindowContentRgn, &content);
  MoveWindow(wind, content.left, static_cast<short>(content.top + dv), false);
}

void WindowsItem(short item, bool enable, bool check) {
  MenuHandle menu = GetMenuHandle(kWindowsMenu);
  if (!menu) return;
  if (enable) EnableItem(menu, item);
  else DisableItem(menu, item);
  CheckItem(menu, item, check);
}

// Null withdraws the path. The table goes by address, and DoRunWithHierarchy later edits that same
// table without a new send.
void SendTable(StateFuncTable* table) {
  SendQORXInGroup(kFactorModule, 0, 1, 'fLSF', 0, table);
}

// The path's links: owners from the experiment down, then the object and
// its chosen sub-objects.
std::vector<HierLink*> Rows() {
  std::vector<HierLink*> rows;
  if (!gRec.hrec) return rows;
  // The owner chain runs from the nearest owner to the experiment, so this half is reversed and
  // the other is not.
  for (HierLink* l = gRec.hrec->up; l; l = l->next) rows.push_back(l);
  std::reverse(rows.begin(), rows.end());
  for (HierLink* l = gRec.hrec->down; l; l = l->next) rows.push_back(l);
  return rows;
}

SInt32 AppIcon(SInt32 icon) { return (static_cast<SInt32>(ApplicationResource) << 16) | static_cast<UInt16>(icon); }

// A pop-up of the entries' names (shown literally), or null for none.
MenuHandle NamesMenu(short id, const std::vector<std::string>& names) {
  if (names.empty()) return nullptr;
  MenuHandle menu = NewMenu(id, reinterpret_cast<const unsigned char*>(""));
  Str255 item;
  for (const std::string& name : names) {
    // An empty name becomes a space so that it still takes an item; item k must stay entry k - 1
    // of the caller's list.
    StringToPString(name.empty() ? " " : name, item);
    AppendMenuItemText(menu, item);
  }
  return menu;
}

void DropRows() {
  for (HierDrawRec& row : drawList) {
    if (row.menu) DisposeMenu(row.menu);
    TrashRef(row.ref);
    for (EntryRef* r : row.choices) TrashRef(r);
  }
  drawList.clear();
  structureCount = upCount = 0;
  hier_drawlist_done = 0;
}

// A row's pop-up of `choices` (the shares are taken over) with `ref` marked.
void SetChoices(HierDrawRec& row, std::vector<EntryRef*> choices) {
  std::vector<std::string> names;
  for (EntryRef* r : choices) {
    names.push_back(tree::NameOf(r));
    // Menu items count from 1: if the third choice is the row's entry, three names are in the list
    // by now and `current` becomes 3. Without a match it stays 0.
    if (ReferenceSameEntry(r, row.ref)) row.current = static_cast<short>(names.size());
  }
  row.choices = std::move(choices);
  row.menu = NamesMenu(kRowMenuID, names);
}

HierDrawRec NewRow(EntryRef* ref, SInt32 icon, short isFactor) {
  HierDrawRec row;
  row.icon = icon;
  // The row takes its own share, so it outlives changes to the path link it was made from.
  UntrashRef(ref);
  row.ref = ref;
  row.isFactor = isFactor;
  StringToPString(tree::NameOf(ref), reinterpret_cast<unsigned char*>(row.name));
  return row;
}

// The factor's levels attribute, its current index made when it has none.
EntryRef* LevelsOf(EntryRef* factor, short* current) {
  EntryRef* levels = LocateAttrib(factor, BuilderString(_str_LEVELS));
  *current = 0;
  if (!levels) return nullptr;
  *current = GetCurrentIndex(levels);
  if (*current <= 0) {
    AccessList(levels);
    *current = GetCurrentIndex(levels);
  }
  return levels;
}

void SetUpHierDrawInfo() {
  DropRows();
  if (!gRec.hrec) return;
  // Marks the build as under way: a draw arriving now returns at once instead of reading half-made
  // rows.
  hier_drawlist_done = -1;
  EntryRef* object = gRec.hrec->down ? gRec.hrec->down->ref : nullptr;
  std::vector<HierLink*> ups;
  for (HierLink* l = gRec.hrec->up; l; l = l->next) ups.push_back(l);
  std::reverse(ups.begin(), ups.end());
  for (size_t i = 0; i < ups.size(); i++) {
    HierDrawRec row = NewRow(ups[i]->ref, ups[i]->type, 0);
    // The experiment has nothing above it and gets no pop-up. Each other owner offers just those
    // sub-objects of the link above that lead to the object being edited.
    if (i > 0) SetChoices(row, HierSubObjects(ups[i - 1]->ref, object));
    drawList.push_back(std::move(row));
  }
  upCount = static_cast<short>(drawList.size());
  EntryRef* above = ups.empty() ? nullptr : ups.back()->ref;
  for (HierLink* l = gRec.hrec->down; l; l = l->next) {
    HierDrawRec row = NewRow(l->ref, l->type, 0);
    // From the object down, any sub-object of the entry above may be chosen, so no target narrows
    // the list.
    if (above) SetChoices(row, HierSubObjects(above, nullptr));
    drawList.push_back(std::move(row));
    above = l->ref;
  }
  structureCount = static_cast<short>(drawList.size());
  if (object) {
    std::string plural = BuilderString(_str_FACTORS), single = BuilderString(_str_FACTOR);
    short count = 0;
    EntryRef** factors = GetObjectList(plural.data(), single.data(), object, &count, 0);
    for (short i = 0; factors && i < count; i++) {
      HierDrawRec row = NewRow(factors[i], GetIconNumber(factors[i], nullptr) & 0xFFFF, 1);
      short current = 0;
      if (EntryRef* levels = LevelsOf(factors[i], &current)) {
        SInt16 n = 0;
        TokenValue* toks = GetToksAndRefsWithVersions(levels, &n, nullptr);
        std::vector<std::string> names;
        // A level held as a reference shows its entry's name, a plain one its text. A missing text
        // gives an empty name rather than no name, which keeps the items in step with the level
        // indexes.
        for (SInt16 k = 0; toks && k < n; k++)
          names.push_back(toks[k].flags == reference_tok_info ? tree::NameOf(toks[k].result.ref)
                                                               : std::string(toks[k].result.string ? toks[k].result.string : ""));
        FreeToks(toks, n);
        row.menu = NamesMenu(kRowMenuID, names);
        row.current = current;
      }
      drawList.push_back(std::move(row));
    }
    // Freed after the loop, when each row already holds its own share of its factor.
    FreeObjectList(factors, count);
  }
  hier_drawlist_done = 1;
  need_hier_redraw = 1;
}

// Pixels scrolled away above the rows: the scroll value counts rows of 22
// pixels, and 2 more once the factor rows are reached.
short ScrollOffset() {
  // With 4 path rows, value 4 gives 88 pixels and value 5 gives 5 * 22 + 2 = 112. Without a scroll
  // bar nothing is scrolled.
  const short value = vscroll ? GetControlValue(vscroll) : 0;
  return static_cast<short>(value * kRowHeight + (value > structureCount ? 2 : 0));
}

// Where row `i` lies in item 1's box.
struct RowPlace {
  Rect row;
  Rect icon;
  Rect popUp;       // empty without a pop-up
  Rect levelIcon;   // factor rows only; empty for list factors
};

// Drawing and clicking both take their places from here, so they agree. With 4 path rows and no
// scrolling, the second factor row (i = 5) starts 4 * 22 + 6 + 44 = 138 pixels below the top of
// the box.
RowPlace PlaceOf(const Rect& box, size_t i) {
  RowPlace p{};
  const HierDrawRec& r = drawList[i];
  short top = static_cast<short>(box.top - ScrollOffset());
  if (i < static_cast<size_t>(structureCount)) {
    top = static_cast<short>(top + i * kRowHeight);
    p.row = Rect{top, box.left, static_cast<short>(top + kRowHeight), box.right};
  } else {
    top = static_cast<short>(top + structureCount * kRowHeight + kSeparatorSpace +
                             (i - structureCount) * kFactorRowHeight);
    p.row = Rect{top, box.left, static_cast<short>(top + kFactorRowHeight), box.right};
  }
  p.icon = Rect{static_cast<short>(top + 3), static_cast<short>(box.left + 4), static_cast<short>(top + 19),
                static_cast<short>(box.left + 20)};
  Rect anchor = p.icon;
  if (r.isFactor) {
    const short dv = kRowHeight, dh = 6;
    p.levelIcon = anchor;
    OffsetRect(&p.levelIcon, dh, dv);
    // The anchor is taken before the level icon is emptied, so a list factor's pop-up stays in
    // line with those of other factors.
    anchor = p.levelIcon;
    if (r.icon == hier_ListFactor) p.levelIcon = Rect{};
  }
  if (r.menu) {
    const short left = static_cast<short>(anchor.right + 6), t = static_cast<short>(anchor.top - 1);
    // 19 by 40 pixels serve until the first draw has measured the pop-up.
    p.popUp = Rect{t, left, static_cast<short>(t + (r.height ? r.height : 19)),
                   static_cast<short>(left + (r.width ? r.width : 40))};
  }
  return p;
}

void DrawHierInformation(DialogPtr dial, int16_t which) {
  if (!options.hierarchyOpen || hier_drawlist_done < 0) return;
  if (hier_drawlist_done == 0) SetUpHierDrawInfo();
  PortSwitch scope(dial);
  Rect box{};
  GetDItemRect(dial, which, &box);
  RgnHandle savedClip = NewRgn();
  GetClip(savedClip);
  ClipRect(&box);
  EraseRect(&box);
  TextFont(3);
  TextSize(9);
  for (size_t i = 0; i < drawList.size(); i++) {
    HierDrawRec& r = drawList[i];
    const RowPlace p = PlaceOf(box, i);
    if (p.row.bottom < box.top || p.row.top > box.bottom) continue;
    // The line is drawn along with the first factor row, in the middle of the 6 pixel gap, 3
    // pixels above that row.
    if (i == static_cast<size_t>(structureCount)) {
      const short y = static_cast<short>(p.row.top - kSeparatorSpace / 2);
      const RGBColor gray{0x8888, 0x8888, 0x8888};
      RGBForeColor(&gray);
      MoveTo(box.left, y);
      LineTo(box.right, y);
      ForeColor(blackColor);
    }
    PlotSmallIcon(AppIcon(r.icon), &p.icon);
    // A path row with a pop-up shows its name in the pop-up. A factor row's pop-up shows the level
    // instead, so the factor's name is drawn beside its icon.
    if (r.isFactor || !r.menu) {
      MoveTo(static_cast<short>(p.icon.right + 6), static_cast<short>(p.icon.top + kRowHeight - 8));
      DrawString(reinterpret_cast<const unsigned char*>(r.name));
    }
    if (r.isFactor && p.levelIcon.right > p.levelIcon.left) PlotSmallIcon(AppIcon(hier_Level), &p.levelIcon);
    if (r.menu) {
      // Item 2 serves as every row's pop-up in turn.
      Rect place = p.popUp;
      SetDItemRect(dial, kPopUpItem, &place);
      DrawPopUpMenu(dial, r.menu, kPopUpItem, r.current);
      // Drawing may resize the item, so the size is read back and kept for PlaceOf, which the
      // click test uses.
      GetDItemRect(dial, kPopUpItem, &place);
      r.width = static_cast<short>(place.right - place.left);
      r.height = static_cast<short>(place.bottom - place.top);
    }
  }
  TextFont(0);
  TextSize(0);
  SetClip(savedClip);
  DisposeRgn(savedClip);
  need_hier_redraw = 0;
}

// The scroll bar's maximum: the rows (factor rows count twice) less those
// that fit, never below the current value.
void UpdateScrollMaximum() {
  if (!vscroll || !hierarchy) return;
  // 4 path rows and 3 factors count as 10; a window 154 pixels high fits 7, giving a maximum of 3.
  // If the current value is 5, the maximum is 5 too, so the view does not jump.
  const short rows = static_cast<short>(structureCount + 2 * (static_cast<short>(drawList.size()) - structureCount));
  const short fit = static_cast<short>((hierarchy->portRect.bottom - hierarchy->portRect.top) / kRowHeight);
  SetControlMaximum(vscroll, std::max<short>(GetControlValue(vscroll), static_cast<short>(std::max(0, rows - fit))));
}

void PlaceScrollBar() {
  if (!vscroll || !hierarchy) return;
  const Rect& port = hierarchy->portRect;
  // The bar stops short of the bottom to leave the corner for the grow box, and item 1 takes the
  // width to its left.
  const Rect bar{static_cast<short>(port.top - 1), static_cast<short>(port.right - 15), static_cast<short>(port.bottom - 14),
                 static_cast<short>(port.right + 1)};
  SetControlBounds(vscroll, &bar);
  Rect item{port.top, port.left, port.bottom, static_cast<short>(port.right - 15)};
  SetDItemRect(GetDialogFromWindow(hierarchy), 1, &item);
}

void Redraw() {
  if (!hierarchy) return;
  UpdateScrollMaximum();
  InvalWindowRect(hierarchy, &hierarchy->portRect);
}

void RemoveWindowNow() {
  close_scheduled = 0;
  DropRows();
  if (!hierarchy) return;
  // Undoes the downward shift of a put-away or hidden window before it closes.
  if (!options.hierarchyOpen || temporarily_hidden) MoveBy(hierarchy, static_cast<short>(-ScreenHeight()));
  HideWindow(hierarchy);
  PutHierarchyWindowSize(kHierarchyPosID, static_cast<short>(hierarchy->portRect.right - hierarchy->portRect.left),
                         static_cast<short>(hierarchy->portRect.bottom - hierarchy->portRect.top));
  // The value is saved while the control still exists, and `vscroll` is cleared before the dialog
  // closes, so nothing here reaches for the control afterwards.
  if (vscroll) ctlValue = GetControlValue(vscroll);
  vscroll = nullptr;
  DeregisterWindow(hierarchy);
  builderWindowHooks.CloseGhostWindow(hierarchy);
  CloseADialog(GetDialogFromWindow(hierarchy), -1);
  hierarchy = nullptr;
  // Needs `temporarily_hidden` as it was, so the flag is cleared only after this call.
  RealCloseFactorTable(temporarily_hidden);
  temporarily_hidden = 0;
  WindowsItem(kHierarchyItem, false, false);
  WindowsItem(kFactorTableItem, false, false);
  gRec.sentTable = nullptr;
  gRec.hrec = nullptr;
  gRec.href = nullptr;
  // The module gets the null table while it is still held; then the hold taken by the first
  // install is released.
  SendTable(nullptr);
  ReleaseQORX(kFactorModule);
}

short CloseHierarchyWindow(WindowPtr) {
  // Closing only puts the window away: the option flips and the window moves down, while the path
  // stays installed.
  ToggleHierarchyView();
  return 1;
}

void HierachyBackground(WindowPtr) {
  if (close_scheduled) RemoveWindowNow();
}

// The ghost-window machinery turns the table off for ordinary runs.
void ToggleHierarchyEnabled(WindowPtr, short on) {
  // DoRunWithHierarchy has set the switches for its own run, and the window changes of that run
  // must not overwrite them.
  if (preview_mode) return;
  StateFuncTable& t = gRec.sfTable;
  t.groupOn = t.blockOn = t.trialOn = t.factorOn = static_cast<char>(on ? 1 : 0);
  SendTable(on ? &gRec.sfTable : nullptr);
}

void CallChangeProc() {
  if (!UpdateHierProc || !h_for) return;
  PortSwitch scope(h_for);
  UpdateHierProc(h_for, gRec.hrec);
}

// After a change of the path the palette follows its table template.
void FollowTable() {
  if (HierTableInPath(gRec.hrec)) OpenFactorTablePalette(gRec.hrec, 0);
  else RealCloseFactorTable(0);
}

// Row `i`'s pop-up chose `choice`: its link takes the chosen entry and the
// path is revised around it.
void ChangePathRow(size_t i, EntryRef* choice) {
  HierRec* hrec = gRec.hrec;
  HierLink* link = nullptr;
  const bool owner = i < static_cast<size_t>(upCount);
  if (owner) {
    link = hrec->up;
    // Rows run from the experiment down but the chain from the nearest owner up, so the walk
    // counts back from upCount: with 3 owners, row 0 takes two steps and row 2 none.
    for (size_t k = 0; link && k + 1 + i < static_cast<size_t>(upCount); k++) link = link->next;
  } else {
    link = hrec->down;
    for (size_t k = upCount; link && k < i; k++) link = link->next;
  }
  if (!link) return;
  // The link's share is taken first: the choice may be the entry already there, and the row's own
  // share of it goes when the rows are rebuilt below.
  UntrashRef(choice);
  TrashRef(link->ref);
  link->ref = choice;
  link->type = GetIconNumber(choice, nullptr) & 0xFFFF;
  builderWindowHooks.FreeTableData(link->tableData);
  link->tableData = nullptr;
  // A new owner has the owners below it chosen again so that they lead to the object, which may
  // replace the chain's head. A new sub-object affects only the links under it.
  if (owner) hrec->up = ForwardReviseHierLink(hrec->up, hrec->down ? hrec->down->ref : nullptr);
  else ReviseHierLinksBelow(hrec->down, link);
  SetUpHierDrawInfo();
  FollowTable();
  Redraw();
  CallChangeProc();
}

// The entry of the factor's current level, or null for a plain value.
EntryRef* CurrentLevel(EntryRef* factor) {
  short current = 0;
  EntryRef* levels = LevelsOf(factor, &current);
  return levels && current > 0 ? GetAReferenceWithInfoAndVersions(levels, static_cast<SInt16>(current - 1), nullptr, nullptr)
                               : nullptr;
}

void ScrollBy(short rows) {
  if (!vscroll) return;
  const short before = GetControlValue(vscroll);
  SetControlValue(vscroll, static_cast<short>(before + rows));
  // The control keeps its value inside its range, so no change means an end was reached and there
  // is nothing to redraw.
  if (GetControlValue(vscroll) == before) return;
  InvalWindowRect(hierarchy, &hierarchy->portRect);
  DialogPtr dial = GetDialogFromWindow(hierarchy);
  // Drawn at once, because TrackControl does not return to the event loop while the button is
  // down.
  DrawHierInformation(dial, 1);
}

void ScrollAction(ControlHandle, int16_t part) {
  const short page = static_cast<short>(std::max(1, (hierarchy->portRect.bottom - hierarchy->portRect.top) / kRowHeight));
  switch (part) {
    case inUpButton: ScrollBy(-1); break;
    case inDownButton: ScrollBy(1); break;
    case inPageUp: ScrollBy(static_cast<short>(-page)); break;
    case inPageDown: ScrollBy(page); break;
    default: break;
  }
}

void ClickInRows(DialogPtr dial, Point pt) {
  Rect box{};
  GetDItemRect(dial, 1, &box);
  for (size_t i = 0; i < drawList.size(); i++) {
    const RowPlace p = PlaceOf(box, i);
    if (!PtInRect(pt, &p.row)) continue;
    HierDrawRec& r = drawList[i];
    if (PtInRect(pt, &p.icon)) {
      if (TrackActionBox(&p.icon, DrawTrackedIcon, AppIcon(r.icon))) builderWindowHooks.ExternSelectItem(r.ref, r.icon);
      return;
    }
    if (r.isFactor && PtInRect(pt, &p.levelIcon)) {
      if (TrackActionBox(&p.levelIcon, DrawTrackedIcon, AppIcon(hier_Level)))
        if (EntryRef* level = CurrentLevel(r.ref)) builderWindowHooks.ExternSelectItem(level, hier_Level);
      return;
    }
    if (!r.menu || !PtInRect(pt, &p.popUp)) return;
    Rect place = p.popUp;
    SetDItemRect(dial, kPopUpItem, &place);
    const short chosen = static_cast<short>(ClickPopUpMenu(dial, r.menu, kPopUpItem, 0, r.current) & 0xFFFF);
    if (chosen <= 0 || chosen == r.current) return;
    r.current = chosen;
    DrawPopUpMenu(dial, r.menu, kPopUpItem, chosen);
    if (r.isFactor) {
      short current = 0;
      // The index is stored in the factor's own levels attribute; the path stays as it is, and
      // only the editor is told.
      if (EntryRef* levels = LevelsOf(r.ref, &current)) SetCurrentIndex(levels, chosen);
      CallChangeProc();
    } else if (static_cast<size_t>(chosen) <= r.choices.size()) {
      // This rebuilds `drawList`, so `r` must not be used after the call.
      ChangePathRow(i, r.choices[static_cast<size_t>(chosen - 1)]);
    }
    return;
  }
}

short HierarchyEvent(WindowPtr wind, EventRecord* event) {
  if (event->what != mouseDown || close_scheduled) return 1;
  DialogPtr dial = GetDialogFromWindow(wind);
  PortSwitch scope(wind);
  Point pt = event->where;
  GlobalToLocal(&pt);
  const Rect& port = wind->portRect;
  const Rect grow{static_cast<short>(port.bottom - 16), static_cast<short>(port.right - 16), port.bottom, port.right};
  if (PtInRect(pt, &grow)) {
    const Rect limits{10, 10, 32767, 32767};
    // GrowWindow answers 0 for no change, otherwise the width in the low half and the height in
    // the high half.
    if (const int32_t size = GrowWindow(wind, event->where, &limits)) {
      SizeWindow(wind, static_cast<short>(size & 0xFFFF), static_cast<short>(size >> 16), true);
      PlaceScrollBar();
      Redraw();
    }
    return 1;
  }
  ControlHandle control = nullptr;
  const int16_t part = FindControl(pt, wind, &control);
  if (control && control == vscroll) {
    // Dragging the thumb redraws once at the end, while the arrows and page areas scroll step by
    // step through ScrollAction.
    if (part == inThumb) {
      TrackControl(control, pt, nullptr);
      Redraw();
    } else {
      TrackControl(control, pt, ScrollAction);
    }
    return 1;
  }
  if (hier_drawlist_done == 1) ClickInRows(dial, pt);
  return 1;
}

// Until the builder's floating ghost windows exist, the window stands just
// behind the editor that installed the path: showing it must not take that
// editor's activation.
void OpenWindow(WindowPtr editor) {
  builderWindowHooks.PrepareToOpenGhost();
  DialogPtr dial = OpenADialog(kHierarchyDialogID, 0);
  if (!dial) return;
  hierarchy = dial;
  builderWindowHooks.DoneOpeningGhost(dial, ToggleHierarchyEnabled);
  short width = 0, height = 0;
  if (GetHierarchyWindowSize(kHierarchyPosID, &width, &height)) SizeWindow(dial, width, height, false);
  // Moved first: the item changes below draw, and a put-away window must
  // not touch the editors' pixels.
  if (!options.hierarchyOpen) MoveBy(dial, ScreenHeight());
  const Rect& port = dial->portRect;
  const Rect bar{static_cast<short>(port.top - 1), static_cast<short>(port.right - 15), static_cast<short>(port.bottom - 14),
                 static_cast<short>(port.right + 1)};
  vscroll = NewControl(dial, &bar, reinterpret_cast<const unsigned char*>(""), true, ctlValue, 0, 0, scrollBarProc, 0);
  PlaceScrollBar();
  SetDItemProc(dial, 1, DrawHierInformation);
  hierProcs = WindowProcRec{};
  hierProcs.verify = 42;
  hierProcs.CloseProc = CloseHierarchyWindow;
  hierProcs.EventProc = HierarchyEvent;
  hierProcs.NeedTimeProc = HierachyBackground;
  RegisterWindow(dial, &hierProcs);
  if (editor && IsValidWindowPtr(editor)) SendBehind(dial, editor);
  else SendBehind(dial, nullptr);
  ShowHide(dial, true);
}

// The entry next below `ref` on the path (its kind in `type`), or null.
EntryRef* NextBelow(EntryRef* ref, SInt32* type) {
  std::vector<HierLink*> rows = Rows();
  for (size_t i = 0; i + 1 < rows.size(); i++)
    if (ReferenceSameEntry(rows[i]->ref, ref)) {
      if (type) *type = rows[i + 1]->type;
      return rows[i + 1]->ref;
    }
  return nullptr;
}

EntryRef* NextAbove(EntryRef* ref, SInt32* type) {
  std::vector<HierLink*> rows = Rows();
  for (size_t i = 1; i < rows.size(); i++)
    if (ReferenceSameEntry(rows[i]->ref, ref)) {
      if (type) *type = rows[i - 1]->type;
      return rows[i - 1]->ref;
    }
  return nullptr;
}

bool IsBlockKind(SInt32 type) { return type == hier_Block || type == hier_SuperBlock; }

}  // namespace

void SetUpHierarchy() { hier_count++; }

// The last close removes the window at once, which also settles a close that was still scheduled.
void CloseHierarchy() {
  if (hier_count > 0) hier_count--;
  if (hier_count == 0 && hierarchy) RemoveWindowNow();
  if (hier_count == 0) h_for = nullptr;
}

// Makes `hrec` the path that is shown and that the module follows. gRec keeps the pointer, so the
// record must stay alive until another path is installed or the window is removed. An open window
// is reused for the new path, and a scheduled close is cancelled.
void InstallHierarchy(EntryRef* ref, HierRec* hrec, WindowPtr dial, HierarchyChangeProc ChangeProc) {
  if (builderWindowHooks.GhostWindowsSuspended()) return;
  const bool table = HierTableInPath(hrec) != nullptr;
  if (hierarchy) {
    DropRows();
    // A hidden window comes back only if the option says it is open. The palette calls below still
    // need the flag, so it is cleared after them.
    if (temporarily_hidden && options.hierarchyOpen) MoveBy(hierarchy, static_cast<short>(-ScreenHeight()));
  } else {
    OpenWindow(dial);
  }
  if (table) OpenFactorTablePalette(hrec, temporarily_hidden);
  else RealCloseFactorTable(temporarily_hidden);
  temporarily_hidden = 0;
  WindowsItem(kHierarchyItem, hierarchy != nullptr, options.hierarchyOpen != 0);
  WindowsItem(kFactorTableItem, table, options.factorTableOpen != 0);
  h_for = dial;
  gRec.hrec = hrec;
  gRec.href = ref;
  UpdateHierProc = ChangeProc;
  if (hierarchy && options.hierarchyOpen) {
    SetUpHierDrawInfo();
    Redraw();
  }
  gRec.sfTable = StateFuncTable{};
  gRec.sfTable.GroupFunc = HierGroup;
  gRec.sfTable.BlockFunc = HierBlock;
  gRec.sfTable.TrialFunc = HierTrial;
  gRec.sfTable.groupOn = gRec.sfTable.blockOn = gRec.sfTable.trialOn = gRec.sfTable.factorOn = 1;
  close_scheduled = 0;
  // The module is secured once however often paths are installed, to match the single release in
  // RemoveWindowNow.
  const bool first = gRec.sentTable == nullptr;
  gRec.sentTable = &gRec.sfTable;
  SendTable(gRec.sentTable);
  if (first) SecureQORX(kFactorModule);
}

void RemoveHierarchy(WindowPtr dial) {
  // Only the editor whose path is installed can remove it, so one that closes late does not take
  // away its successor's.
  if (builderWindowHooks.GhostWindowsSuspended() || !dial || dial != h_for) return;
  h_for = nullptr;
  close_scheduled = 1;
  if (hier_count == 0) RemoveWindowNow();
}

void ToggleHierarchyView() {
  options.hierarchyOpen = options.hierarchyOpen ? 0 : 1;
  if (MenuHandle menu = GetMenuHandle(kWindowsMenu)) CheckItem(menu, kHierarchyItem, options.hierarchyOpen != 0);
  SaveOptions(0);
  if (hierarchy) MoveBy(hierarchy, static_cast<short>(options.hierarchyOpen ? -ScreenHeight() : ScreenHeight()));
}

void ToggleFactorTableView() {
  options.factorTableOpen = options.factorTableOpen ? 0 : 1;
  if (MenuHandle menu = GetMenuHandle(kWindowsMenu)) CheckItem(menu, kFactorTableItem, options.factorTableOpen != 0);
  SaveOptions(0);
  MoveFactorTablePalette(static_cast<short>(options.factorTableOpen ? -ScreenHeight() : ScreenHeight()));
}

// Swaps in another path without touching the window or the editor's callback. Calls nest: each
// pushes the present gRec and secures the module, and each RemoveTempHier undoes the latest one.
void TempInstallHier(EntryRef* ref, HierRec* hrec) {
  installedGRecs.push_back(gRec);
  gRec.hrec = hrec;
  gRec.href = ref;
  gRec.sfTable = StateFuncTable{};
  gRec.sfTable.GroupFunc = HierGroup;
  gRec.sfTable.BlockFunc = HierBlock;
  gRec.sfTable.TrialFunc = HierTrial;
  gRec.sfTable.groupOn = gRec.sfTable.blockOn = gRec.sfTable.trialOn = gRec.sfTable.factorOn = 1;
  gRec.sentTable = &gRec.sfTable;
  SendTable(gRec.sentTable);
  SecureQORX(kFactorModule);
}

void RemoveTempHier() {
  if (installedGRecs.empty()) return;
  gRec = installedGRecs.back();
  installedGRecs.pop_back();
  // The saved record pointed at its own table, which now lives in gRec.
  if (gRec.sentTable) gRec.sentTable = &gRec.sfTable;
  SendTable(gRec.sentTable);
  ReleaseQORX(kFactorModule);
}

void TemporarilyHideHierarchy() {
  if (!hierarchy || temporarily_hidden) return;
  // The next install or the removal of the window clears this again; until then a second call does
  // nothing, so the windows are not moved twice.
  temporarily_hidden = 1;
  if (options.hierarchyOpen) MoveBy(hierarchy, ScreenHeight());
  if (options.factorTableOpen) MoveFactorTablePalette(ScreenHeight());
}

void DoHierachicalSelection(WindowPtr wind, HierRec* in_hrec) {
  if (!wind || !in_hrec || !in_hrec->up) return;
  std::vector<HierLink*> owners;
  std::vector<std::string> names;
  for (HierLink* l = in_hrec->up; l; l = l->next) {
    owners.push_back(l);
    names.push_back(tree::NameOf(l->ref));
  }
  MenuHandle menu = NamesMenu(kOwnersMenuID, names);
  if (!menu) return;
  Point mouse{};
  GetMouse(&mouse);
  {
    PortSwitch scope(wind);
    LocalToGlobal(&mouse);
  }
  Rect frame{};
  GetWindowBounds(wind, kWindowStructureRgn, &frame);
  const short chosen = static_cast<short>(PopUpMenuSelect(menu, frame.top, static_cast<short>(mouse.h + 2), 0) & 0xFFFF);
  DisposeMenu(menu);
  if (chosen > 0 && static_cast<size_t>(chosen) <= owners.size()) {
    HierLink* owner = owners[static_cast<size_t>(chosen - 1)];
    builderWindowHooks.ExternSelectItem(owner->ref, owner->type);
  }
}

bool GetHierarchyWindowSize(short id, short* width, short* height) {
  Handle h = nullptr;
  {
    ResFileScope files(HomeResource);
    h = Get1Resource('hpos', id);
  }
  // On failure `width` and `height` are left alone. The size is two big-endian words: 300 by 200
  // is stored as the bytes 1, 44, 0, 200.
  if (!h || GetHandleSize(h) < 4) return false;
  const auto* p = reinterpret_cast<const UInt8*>(*h);
  *width = static_cast<short>((p[0] << 8) | p[1]);
  *height = static_cast<short>((p[2] << 8) | p[3]);
  return true;
}

void PutHierarchyWindowSize(short id, short width, short height) {
  ResFileScope files(HomeResource);
  // An existing resource is changed in place. A new handle belongs to the resource file once
  // AddResource has succeeded, and is disposed here only when it has not.
  Handle h = Get1Resource('hpos', id);
  const bool made = !h;
  if (made) h = NewHandle(4);
  if (h && GetHandleSize(h) < 4) SetHandleSize(h, 4);
  if (h) {
    auto* p = reinterpret_cast<UInt8*>(*h);
    p[0] = static_cast<UInt8>(width >> 8);
    p[1] = static_cast<UInt8>(width);
    p[2] = static_cast<UInt8>(height >> 8);
    p[3] = static_cast<UInt8>(height);
    if (made) AddResource(h, 'hpos', id, reinterpret_cast<const unsigned char*>(""));
    else ChangedResource(h);
    if (ResError() != noErr) {
      // Without a settings file to hold it the size is not kept.
      if (made) DisposeHandle(h);
    } else {
      WriteResource(h);
      UpdateResFile(HomeResource);
    }
  }
}

// With a `ref`, gives the group next below it and sets `found` to 1, or gives `ref` itself and 0.
// Without one, gives the last of the groups that follow the experiment: for experiment, outer
// group, inner group, block it is the inner group.
EntryRef* HierGroup(EntryRef* ref, SInt16* found, VersionMarker**) {
  if (ref) {
    SInt32 type = 0;
    EntryRef* below = NextBelow(ref, &type);
    const bool group = below && type == hier_Group;
    if (found) *found = group ? 1 : 0;
    return group ? below : ref;
  }
  if (!gRec.hrec) return nullptr;
  if (!gRec.hrec->up) return gRec.hrec->down ? gRec.hrec->down->ref : nullptr;
  std::vector<HierLink*> rows = Rows();
  EntryRef* last = rows.front()->ref;
  for (size_t i = 1; i < rows.size() && rows[i]->type == hier_Group; i++) last = rows[i]->ref;
  return last;
}

// With a `ref`, a positive direction gives the entry below, of whatever kind, and any other the
// entry above if it is a block. Without one, the groups are passed over and the last block of the
// run after them is returned, or the last group or the experiment when there is no block.
EntryRef* HierBlock(EntryRef* ref, SInt16 direction) {
  if (ref) {
    if (direction > 0) return NextBelow(ref, nullptr);
    SInt32 type = 0;
    EntryRef* above = NextAbove(ref, &type);
    return above && IsBlockKind(type) ? above : nullptr;
  }
  if (!gRec.hrec) return nullptr;
  if (!gRec.hrec->up) return gRec.hrec->down ? gRec.hrec->down->ref : nullptr;
  std::vector<HierLink*> rows = Rows();
  size_t i = 1;
  EntryRef* last = rows.front()->ref;
  for (; i < rows.size() && rows[i]->type == hier_Group; i++) last = rows[i]->ref;
  for (; i < rows.size() && IsBlockKind(rows[i]->type); i++) last = rows[i]->ref;
  return last;
}

// There are two ways of asking. With `result` the entry is stored there and -1 returned; without
// it the answer is the entry's index from 0 in `ref`'s trial list, or the list's length when it is
// not in it.
SInt16 HierTrial(EntryRef* ref, EntryRef** result) {
  EntryRef* target = nullptr;
  if (ref) {
    target = NextBelow(ref, nullptr);
  } else if (gRec.hrec) {
    auto isTrial = [](SInt32 t) { return t == hier_TrialType || t == hier_TableTemplate; };
    for (HierLink* l = gRec.hrec->up; l && !target; l = l->next)
      if (isTrial(l->type)) target = l->ref;
    for (HierLink* l = gRec.hrec->down; l && !target; l = l->next)
      if (isTrial(l->type)) target = l->ref;
  }
  if (!target) return 0;
  if (result) {
    *result = target;
    return -1;
  }
  EntryRef* trials = ref ? LocateAttrib(ref, BuilderString(_str_TRIAL_TYPES)) : nullptr;
  if (!trials) return 0;
  std::vector<EntryRef*> refs = tree::ListRefs(trials);
  for (size_t i = 0; i < refs.size(); i++)
    if (ReferenceSameEntry(refs[i], target)) return static_cast<SInt16>(i);
  return static_cast<SInt16>(refs.size());
}

void DoRunWithHierarchy(short count, short fixGroup, short fixBlock, short fixTrial, short fixFactors) {
  if (count == 0) return;
  HierRec* hrec = gRec.hrec;
  const short cells = hrec && hrec->outputDest && hrec->outputs ? hrec->outputs->count : 0;
  // A preview can fix at most one cell, so a larger choice stops it before any switch is touched.
  if (cells > 1) {
    MsgPrint(BuilderString(_SB_ERROR), 0, BuilderString(_msg_BAD_CELL_SEL), ALLOW_OK | OK_DEFAULT, nullptr);
    return;
  }
  preview_mode = 1;
  StateFuncTable& t = gRec.sfTable;
  t.groupOn = static_cast<char>(fixGroup);
  t.blockOn = static_cast<char>(fixBlock);
  t.trialOn = static_cast<char>(fixTrial);
  t.factorOn = static_cast<char>(fixFactors);
  t.tableOn = cells;
  t.tableLabels = cells ? hrec->outputNameList : nullptr;
  // Copied now, as the switches go back to 1 and the cell is cleared after the run. `tableLabels`
  // in the copy still points at the record's own list.
  previewTable = t;
  ExternRunExp(GetCurExpEntry(0), static_cast<short>(-count));
  t.groupOn = t.blockOn = t.trialOn = t.factorOn = 1;
  t.tableOn = 0;
  t.tableLabels = nullptr;
  preview_mode = 0;
  // The run's window changes leave activations the editors need not see.
  EventRecord event{};
  // Takes at most 64 activations, so a steady stream of them cannot hold the loop.
  for (int i = 0; i < 64 && GetNextEvent(activMask, &event); i++) {
  }
}

const StateFuncTable& LastPreviewTable() { return previewTable; }

WindowPtr HierarchyWindow() { return hierarchy; }
WindowPtr HierarchyOwner() { return h_for; }
HierRec* InstalledHierarchy() { return gRec.hrec; }
short HierarchyRowCount() { return static_cast<short>(drawList.size()); }
