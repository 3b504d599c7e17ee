// The criteria window of a group: its rows read from "GroupSpecs" and the
// group's "Criteria", their drawing, asking a value, sizing and idle.
#include "builder_factors/setup/GroupingCriteria.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "builder_factors/forms/FormTokens.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/port/TextTypes.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/text/PascalStrings.h"
#include "script/model/ScriptErrors.h"
#include "script/values/TokenRead.h"
#include "shell/menus/WindowsMenu.h"
#include "shell/services/ExtensionCalls.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/BoxTracking.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/drawing/FittedStrings.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/WindowRedraw.h"
#include "toolkit/windows/RefWindows.h"

using namespace forms;

namespace {

// Shows the criteria of one group as list rows and lets the user change a value. DoCriteriaDialog
// makes a CriteriaData record, registers it in Open() and hangs it on the window; procedures that
// need it later look it up through GetCriteriaData. ReadCriteria packs script values into list
// cells and gathers version markers, and CriteriaListProc unpacks and draws them. A click or an
// opened row ends in DoSelectedCriterion, which changes only the script; CriteriaBackground then
// sees the markers differ and reads the rows again.
constexpr short kRowHeight = 18;
enum : short { cr_List = 1, cr_Icon = 2, cr_NameGuide = 4, cr_ValueGuide = 5, cr_Bottom = 6, cr_Right = 7 };
// Opening and closing must use the same name, or the display data written by one is not found by
// the other.
constexpr const char* kDisplayData = "CriteriaDisplayData";

// The smallest size the user can drag a window to, taken from the dialog's guide items at each
// opening and shared by all criteria windows.
short standard_width = 0, standard_height = 0;

// Criteria windows by record: other windows keep a WindowProcRec first too.
std::vector<CriteriaData*>& Open() {
  static std::vector<CriteriaData*> list;
  return list;
}

// Resource file in the high word, icon number in the low word. The unsigned cast keeps a negative
// number from spreading its sign bits over the file part.
SInt32 AppIcon(short id) { return (static_cast<SInt32>(ApplicationResource) << 16) | static_cast<unsigned short>(id); }

// A row's two texts: "name:" and the value.
bool RowTexts(ListHandle list, short row, std::string* name, std::string* value) {
  // One byte more than is asked for, so that the terminator written at `len` fits even when the
  // cell holds 255 bytes.
  char data[256];
  int16_t len = sizeof data - 1;
  LGetCell(data, &len, Cell{row, 0}, list);
  if (len <= 0) return false;
  data[len] = 0;
  *name = data;
  // Skips the name and its zero byte. For "Age:", 0, "20", 0 the length is 8 and `first` is 5,
  // which gives "20". A cell cut off inside the name has no zero byte of its own, so `first`
  // passes `len` and the value is empty.
  const size_t first = name->size() + 1;
  *value = first < static_cast<size_t>(len) ? std::string(data + first) : std::string();
  return true;
}

// Takes only the left edge from the guide item. Top and bottom follow the row, and the right edge
// follows the cell, so the box widens with the window.
Rect ValueBox(DialogPtr dial, const Rect* cell) {
  Rect r{};
  GetDItemRect(dial, cr_ValueGuide, &r);
  r.top = static_cast<short>(cell->top + 3);
  r.bottom = static_cast<short>(cell->top + 17);
  r.right = static_cast<short>(cell->right - 2);
  return r;
}

Rect NameBox(DialogPtr dial, const Rect* cell) {
  Rect r{};
  GetDItemRect(dial, cr_NameGuide, &r);
  r.top = static_cast<short>(cell->top + 1);
  r.bottom = static_cast<short>(cell->top + 18);
  return r;
}

void UpdateWindowName(WindowPtr wind, short first) {
  CriteriaData* data = GetCriteriaData(wind);
  if (!data) return;
  char name[256] = "", title[300];
  GetEntryName(name, data->group);
  std::snprintf(title, sizeof title, "Criteria for %s", name);
  Str255 p;
  StringToPString(title, p);
  SetWTitle(wind, p);
  // At opening the menu is left alone, since CommonOpenWindow has not yet run for this window.
  if (!first) ChangeWindowMenuName(wind);
}

void DrawGroupIcon(DialogPtr dial, int16_t) {
  struct Place {
    short item, icon;
  };
  // Items 8 and 9 are drawn here too, so this one procedure, set on cr_Icon, paints all three
  // icons and the grow icon.
  for (const Place& p : {Place{cr_Icon, 176}, Place{8, 141}, Place{9, 180}}) {
    Rect box{};
    GetDItemRect(dial, p.item, &box);
    PlotSmallIcon(AppIcon(p.icon), &box);
  }
  DrawGrowIcon(GetDialogWindow(dial));
}

void ResizeCriteria(WindowPtr wind) {
  CriteriaData* data = GetCriteriaData(wind);
  if (!data) return;
  DialogPtr dial = GetDialogFromWindow(wind);
  Rect bottom{}, right{};
  GetDItemRect(dial, cr_Bottom, &bottom);
  GetDItemRect(dial, cr_Right, &right);
  // The guide items mark the edges the layout was last fitted to, so the difference is the change
  // since then. With a window 400 wide and the guide at 360, `dx` is 40; the guide then moves to
  // 400 and a second call finds 0.
  const short dx = static_cast<short>(wind->portRect.right - wind->portRect.left - right.left);
  const short dy = static_cast<short>(wind->portRect.bottom - wind->portRect.top - bottom.top);
  if (dx == 0 && dy == 0) return;
  OffsetDItem(wind, cr_Right, dx, 0, 0);
  OffsetDItem(wind, cr_Bottom, 0, dy, 0);
  OffsetDItem(wind, cr_List, dx, dy, 1);
  if (!data->list) return;
  Rect box{};
  GetDItemRect(dial, cr_List, &box);
  // The scroll strip lies inside the dialog item but outside the list's view, so it is taken off
  // here just as in DoCriteriaDialog.
  const short width = static_cast<short>(box.right - box.left - kListScrollStrip);
  LSize(width, static_cast<short>(box.bottom - box.top), data->list);
  // The single column must be as wide as the view, because ValueBox measures from the cell's right
  // edge.
  LCellSize(Point{kRowHeight, width}, data->list);
}

void RedrawAll(WindowPtr wind) {
  PortSwitch port(wind);
  BeginWindowRedraw(&wind->portRect, 0);
  DrawDialog(GetDialogFromWindow(wind));
  EndWindowRedraw(1);
}

}  // namespace

EntryRef* CompleteCriterion(EntryRef* criteria, const std::string& name) {
  EntryRef* attr = SubOrCreate(criteria, name.c_str());
  if (!attr) return nullptr;
  // Each part is added only when missing, so a criterion that already has its "@" entry and a
  // value passes through unchanged.
  if (!Sub(attr, "@")) AppendToken(SubOrCreate(attr, "@"), name);
  if (TokenCount(attr) == 0) AppendToken(attr, BuilderString(_str_UNKNOWN));
  return attr;
}

// Compares the window's reference value with the registered records before anything reads through
// it, so a window of another kind gives null. So does a record once CloseCriteriaDialog has taken
// it out, which is why callers test the result.
CriteriaData* GetCriteriaData(WindowPtr wind) {
  if (!wind) return nullptr;
  auto* data = reinterpret_cast<CriteriaData*>(GetWRefCon(wind));
  for (CriteriaData* d : Open())
    if (d == data) return d;
  return nullptr;
}

void VertCenterBox(Rect* box, Rect* inside) {
  const short h = static_cast<short>(box->bottom - box->top);
  // Keeps the height and moves only top and bottom. A box 10 high inside 100 to 118 gets top 109 -
  // 5 = 104 and bottom 114.
  box->top = static_cast<short>((inside->top + inside->bottom) / 2 - h / 2);
  box->bottom = static_cast<short>(box->top + h);
}

WindowPtr DoCriteriaDialog(EntryRef* group) {
  if (!group) return nullptr;
  if (WindowPtr open = GetRefWindow(group, kCriteriaWindowCode, 1)) return open;
  DialogPtr dial = OpenADialog(kCriteriaDialogID, 0);
  if (!dial) return nullptr;
  Rect r{};
  GetDItemRect(dial, cr_Right, &r);
  // Read before ResizeCriteria moves the guides; afterwards they would give the current size
  // instead of the smallest one.
  standard_width = r.left;
  GetDItemRect(dial, cr_Bottom, &r);
  standard_height = r.top;
  ReadInDisplayData(dial, group, kDisplayData, 0, 1);
  // Cleared memory matters: ReadCriteria frees `vm` before it sets it, and the procedures test
  // `list` for null.
  auto* data = reinterpret_cast<CriteriaData*>(NewPtrClear(sizeof(CriteriaData)));
  if (!data) {
    CloseADialog(dial, -1);
    return nullptr;
  }
  SetWRefCon(dial, reinterpret_cast<intptr_t>(data));
  // Must come before ResizeCriteria and UpdateWindowName, which find the record through this list
  // and return at once without it.
  Open().push_back(data);
  data->procs.verify = 42;
  data->procs.closeWithConfig = 1;
  data->procs.CloseProc = CloseCriteriaDialog;
  data->procs.EventProc = CriteriaEvent;
  data->procs.ActivateProc = ActivateCriteria;
  data->procs.NeedTimeProc = CriteriaBackground;
  data->procs.ZoomProc = ZoomCriteria;
  data->group = group;
  Rect box{};
  GetDItemRect(dial, cr_List, &box);
  const short width = static_cast<short>(box.right - box.left - kListScrollStrip);
  data->list = CreateList(dial, &box, 0, 1, width, kRowHeight, CriteriaListProc, 0);
  if (data->list) {
    InitListRecord(&data->listRec, data->list, nullptr);
    data->listRec.moveable = 0;
    // CriteriaListProc is given only the list handle and gets back to the window's record through
    // this field.
    data->listRec.data = data;
    // Adds single selection to the flags already set; DoSelectedCriterion and
    // TrackClickInCriteriaList look only at the first selected row.
    SetListSelectionFlags(data->list, static_cast<uint8_t>(GetListSelectionFlags(data->list) | lOnlyOne));
    LinkListInDialog(dial, cr_List, data->list);
  }
  ResizeCriteria(dial);
  ReadCriteria(dial, data, 0);
  UpdateWindowName(dial, 1);
  SetDItemProc(dial, cr_Icon, DrawGroupIcon);
  SetActiveInDialog(dial, cr_List);
  CommonOpenWindow(dial, group, kCriteriaWindowCode, co_UntrashRef);
  return nullptr;
}

void ReadCriteria(WindowPtr wind, CriteriaData* data, short draw) {
  // The markers are rebuilt from nothing on each reading, so they cover just the entries the
  // present rows came from.
  FreeVersionMarkers(data->vm);
  data->vm = nullptr;
  EntryRef* specs = Sub(Entry("SubjectNumAndGroup"), "GroupSpecs");
  short rows = 0;
  if (specs && data->list) {
    // Reading can change the script: a group without "Criteria" gets an empty one, which
    // DoSelectedCriterion later expects to find.
    EntryRef* criteria = SubOrCreate(data->group, "Criteria");
    CountTokensWithVersions(specs, &data->vm);
    const std::vector<std::string> tokens = TokenTexts(specs);
    // With no tokens there is nothing to gather versions from, so the entry itself is watched for
    // the first one.
    if (tokens.empty()) DoAppendOneVersion(&data->vm, specs);
    // Tokens come in pairs and only the first of each pair is used, as the name. An odd last token
    // makes no row: five tokens give two rows.
    rows = static_cast<short>(tokens.size() / 2);
    LDoDraw(false, data->list);
    SetListSize(data->list, rows, 1);
    for (short i = 0; i < rows; ++i) {
      const std::string& name = tokens[static_cast<size_t>(2 * i)];
      EntryRef* attr = Sub(criteria, name.c_str());
      std::string value = BuilderString(_str_UNKNOWN);
      if (!attr) {
        // A criterion not yet made has no version to watch, so its parent is watched instead. The
        // row shows the unknown text without writing it to the script.
        DoAppendOneVersion(&data->vm, criteria);
      } else if (const char* tok = GetATokWithInfoAndVersions(attr, 0, nullptr, &data->vm)) {
        value = tok;
      } else {
        DoAppendOneVersion(&data->vm, attr);
      }
      std::string cell = name + ":";
      cell.push_back(0);
      cell += value;
      cell.push_back(0);
      // RowTexts reads at most 255 bytes. A four-letter name takes 6 bytes with its colon and
      // zero, which leaves 249 for the value; a longer value loses its end in the window only, not
      // in the script.
      if (cell.size() > 255) cell.resize(255);
      LSetCell(cell.data(), static_cast<int16_t>(cell.size()), Cell{i, 0}, data->list);
    }
    LDoDraw(true, data->list);
  } else if (data->list) {
    SetListSize(data->list, 0, 1);
  }
  // Also when the set-up entry is made later.
  if (!specs) DoAppendOneVersion(&data->vm, data->group);
  if (draw) RedrawAll(wind);
}

void CriteriaListProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell lCell, int32_t, int16_t,
                      ListHandle lHandle) {
  if (lMessage != lDrawMsg && lMessage != lHiliteMsg) return;
  ListDialogItemStruct* rec = GetListDialogRecord(lHandle);
  auto* data = rec ? static_cast<CriteriaData*>(rec->data) : nullptr;
  std::string name, value;
  if (!data || !RowTexts(lHandle, lCell.v, &name, &value)) return;
  DialogPtr dial = GetDialogFromWindow((**lHandle).port);
  Rect nameBox = NameBox(dial, lRect);
  if (lMessage == lHiliteMsg) {
    // Inverting twice restores the pixels, so the same step both selects and deselects. Only the
    // name is inverted, and the value box keeps its look.
    InvertRect(&nameBox);
    return;
  }
  EraseRect(lRect);
  TextFont(3);
  TextSize(9);
  Str255 p;
  StringToPString(name.c_str(), p);
  MoveTo(nameBox.left, static_cast<short>(lRect->top + 14));
  DrawWideString(p, static_cast<short>(nameBox.right - nameBox.left), 1);
  // Font and size go back to 0 before the value is drawn, so the small type applies to the name
  // only.
  TextFont(0);
  TextSize(0);
  Rect box = ValueBox(dial, lRect);
  StringToPString(value.c_str(), p);
  DrawClickable(&box, p, 0);
  // The row was just erased, so a selected row needs its inversion applied again, after the text.
  if (lSelect) InvertRect(&nameBox);
}

void DoSelectedCriterion(WindowPtr wind) {
  CriteriaData* data = GetCriteriaData(wind);
  if (!data || !data->list) return;
  Cell c{0, 0};
  std::string name, value;
  if (!LGetSelect(true, &c, data->list) || !RowTexts(data->list, c.v, &name, &value)) return;
  // Takes off the one colon ReadCriteria added; a colon inside the criterion's own name stays.
  if (!name.empty() && name.back() == ':') name.pop_back();
  EntryRef* criteria = Sub(data->group, "Criteria");
  if (!criteria) return;
  // Opened before CompleteCriterion, so that entries it creates and changes made in the dialog
  // undo as one step. EndScriptUndoable runs even when no entry could be made, which keeps the
  // pair balanced.
  StartScriptUndoable(GetDialogFromWindow(wind), "Criteria");
  if (EntryRef* attr = CompleteCriterion(criteria, name)) RunDialog(attr, nullptr);
  EndScriptUndoable();
}

void TrackClickInCriteriaList(WindowPtr wind) {
  CriteriaData* data = GetCriteriaData(wind);
  if (!data || !data->list) return;
  Cell c{0, 0};
  if (!LGetSelect(true, &c, data->list)) return;
  DialogPtr dial = GetDialogFromWindow(wind);
  // GetMouse answers in the current port's coordinates, so the window's port must be set before
  // the point is compared with the value box.
  PortSwitch port(wind);
  Point where{};
  GetMouse(&where);
  Rect cell{};
  LRect(&cell, c, data->list);
  Rect box = ValueBox(dial, &cell);
  // The list has already handled the click, so the selected row is the new one. A press on the
  // name or below the rows misses this box and only affects the selection.
  if (PtInRect(where, &box) && TrackInvertingBox(&box)) DoSelectedCriterion(wind);
}

short CriteriaEvent(WindowPtr wind, EventRecord* event) {
  CriteriaData* data = GetCriteriaData(wind);
  if (!data) return 0;
  if (event->what == activateEvt) {
    ActivateCriteria(wind, (event->modifiers & activeFlag) ? 1 : 0);
    return 1;
  }
  int16_t item = 0;
  if (!SuperKeyFilter(wind, event, &item) || item != cr_List) return 1;
  // Looked up again because handling the event may have closed the window and released the record.
  data = GetCriteriaData(wind);
  if (!data) return 1;
  if (data->listRec.hitFlag & kListHitOpened) {
    // Cleared before the dialog runs, so that one opening of a row is not acted on again at a
    // later event.
    data->listRec.hitFlag = 0;
    DoSelectedCriterion(wind);
  } else if (event->what == mouseDown) {
    TrackClickInCriteriaList(wind);
  }
  return 1;
}

void ActivateCriteria(WindowPtr wind, short on) {
  ActivateDialog(wind, on);
  PortSwitch port(wind);
  // The grow icon looks different in an active and an inactive window, so it is redrawn on both
  // changes.
  DrawGrowIcon(wind);
}

void CriteriaBackground(WindowPtr wind) {
  CriteriaData* data = GetCriteriaData(wind);
  if (!data || ScriptReadSuspended) return;
  // ValidRef comes first so that ObjectStillHere is asked only about a valid reference. Closing
  // releases the record, hence the return before `data` is used again.
  if (!ValidRef(data->group) || !ObjectStillHere(data->group)) {
    CloseCriteriaDialog(wind);
    return;
  }
  if (!SameVersions(data->vm)) ReadCriteria(wind, data, 1);
}

void ZoomCriteria(WindowPtr wind, short part, Point where) {
  if (!GetCriteriaData(wind)) return;
  PortSwitch port(wind);
  if (part == inZoomIn || part == inZoomOut) {
    EraseRect(&wind->portRect);
    ZoomWindow(wind, part, false);
  } else {
    // GrowWindow takes the smallest height and width from the rectangle's top and left, and the
    // largest from its bottom and right.
    const Rect limits{standard_height, standard_width, 32767, 32767};
    const SInt32 size = GrowWindow(wind, where, &limits);
    // The low word is the new width and the high word the new height; 0 means the size did not
    // change.
    if (size) SizeWindow(wind, static_cast<short>(size & 0xFFFF), static_cast<short>(size >> 16), true);
  }
  ResizeCriteria(wind);
  RedrawAll(wind);
}

short CloseCriteriaDialog(WindowPtr wind) {
  CriteriaData* data = GetCriteriaData(wind);
  if (!data) return 1;
  // Kept in a local because the record may be gone by the end of CommonCloseWindow.
  EntryRef* group = data->group;
  // CriteriaBackground also closes the window when its group has gone, and then there is no entry
  // to write the display data to.
  if (ValidRef(group) && ObjectStillHere(group)) WriteOutDisplayData(wind, group, kDisplayData, 0, 1);
  if (data->list) {
    // The link goes before the list, so the dialog is not left pointing at a disposed handle.
    RemoveListLink(data->list);
    LDispose(data->list);
    data->list = nullptr;
  }
  FreeVersionMarkers(data->vm);
  data->vm = nullptr;
  auto& open = Open();
  // Unregistered before CommonCloseWindow gets cc_FreeData, so GetCriteriaData cannot return a
  // released record.
  open.erase(std::remove(open.begin(), open.end(), data), open.end());
  CommonCloseWindow(wind, group, cc_TrashRef | cc_FreeData);
  return 1;
}
