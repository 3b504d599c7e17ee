// The attributes window's rows, their drawing, the window's icons and
// pop-ups, and its layout after a size change.
#include "builder_core/attributes/AttributesWindowLayout.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "builder_core/attributes/AttributesWindowItems.h"
#include "builder_core/attributes/AttributesWindowSets.h"
#include "builder_core/config/AttributeValues.h"
#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/config/KeywordMenus.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/values/StatusMenus.h"
#include "foundations/memory/MemoryLayer.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/port/TextTypes.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/windows/Window.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/drawing/FittedStrings.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/PopUpMenus.h"

// Builds the window's rows from the type descriptions or the user attribute list, draws them with
// the icons and pop-ups, and lays the items out again after a size change. MakeItemsList settles
// type, set and mode, then fills the array that the list procedure draws from. The status pair and
// value box are single dialog items shared by the rows, so they are moved to a row's cell before
// that row is drawn. Value boxes, icons, pop-ups and resizing find their record through the list
// of open windows and do nothing for a window that is not registered.
short attribsFastRedraw = 0;
short attribsStdHeight = 0, attribsStdWidth = 0;

namespace {

constexpr short kPromptWidth = 95;

bool IsEventWindow(const AttribWindow* aw) { return aw->objType == 0 && !aw->actionish; }

AttribWindow* ListOwner(ListHandle list) {
  ListDialogItemStruct* rec = GetListDialogRecord(list);
  return rec ? static_cast<AttribWindow*>(rec->data) : nullptr;
}

SInt32 IconOf(SInt32 icon) {
  // An id with nothing in its upper 16 bits gets ApplicationResource there: 130 becomes
  // ApplicationResource in the high half and 130 in the low half. An id that already has a high
  // half passes unchanged.
  return (icon & 0xFFFF0000) ? icon : (static_cast<SInt32>(ApplicationResource) << 16) | (icon & 0xFFFF);
}

// The event or stimulus type read from the object, as a type index.
short ReadEventType(AttribWindow* aw) {
  EntryRef* attr = LocateAttrib(aw->ref, BuilderString(aw->stimulus ? _str_STIM_TYPE : _str_EVENT_TYPE));
  char name[256];
  // The default type name stands unless the attribute exists and yields a token.
  std::strcpy(name, BuilderString(_str_DEFAULT_TYPE));
  if (attr) {
    const char* tok = GetATokWithInfoAndVersions(attr, 0, nullptr, &aw->vm);
    if (tok) std::snprintf(name, sizeof name, "%s", tok);
    else DoAppendOneVersion(&aw->vm, attr);
  }
  // Menu items count from 1 and types from 0, so item 3 gives type 2; a name without a menu item
  // falls back to type 0.
  const short item = EventTypeToMenuItem(name);
  return static_cast<short>(item > 0 ? item - 1 : 0);
}

void DrawPrompt(const AttribItemRec& item, const Rect* cell, Boolean selected) {
  Rect box{};
  MySetBox(&box, static_cast<short>(cell->top + 4), static_cast<short>(cell->left + 5), kPromptWidth, 16);
  unsigned char text[64];
  // At most 57 characters are taken: with the length byte and the colon and space that makes 60
  // bytes, which fits the 64 of `text`.
  const short n = item.prompt[0] > 57 ? 57 : item.prompt[0];
  std::memcpy(text + 1, item.prompt + 1, static_cast<size_t>(n));
  text[n + 1] = ':';
  text[n + 2] = ' ';
  text[0] = static_cast<unsigned char>(n + 2);
  TextFont(3);
  TextSize(9);
  // Only a prompt too wide for its box is condensed; the clip below cuts off whatever still sticks
  // out.
  if (StringWidth(text) > kPromptWidth) TextFace(condense);
  EraseRect(&box);
  ClipRect(&box);
  MoveTo(box.left, static_cast<short>(box.bottom - 4));
  DrawString(text);
  // The clip is opened wide again and the font, size and face are reset, or the next drawing in
  // this port would inherit them.
  Rect all{-32767, -32767, 32767, 32767};
  ClipRect(&all);
  TextFace(0);
  TextFont(0);
  TextSize(0);
  // The box was erased above, so a single inversion gives the highlight whatever was drawn there
  // before.
  if (selected) InvertRect(&box);
}

}  // namespace

namespace {

// Other builder windows keep a WindowProcRec first too, so a window is
// known as an attributes window only by being listed here.
std::vector<AttribWindow*>& OpenRecords() {
  static std::vector<AttribWindow*> list;
  return list;
}

}  // namespace

void RegisterAttribWindow(AttribWindow* aw) { OpenRecords().push_back(aw); }

void ForgetAttribWindow(AttribWindow* aw) {
  auto& list = OpenRecords();
  list.erase(std::remove(list.begin(), list.end(), aw), list.end());
}

AttribWindow* GetAttribWindow(WindowPtr wind) {
  if (!wind) return nullptr;
  // The reference value is only compared as a pointer until it matches a listed record, because
  // another kind of window may keep a different structure there.
  auto* aw = reinterpret_cast<AttribWindow*>(GetWRefCon(wind));
  for (AttribWindow* open : OpenRecords())
    if (open == aw && aw->wind == wind) return aw;
  return nullptr;
}

short CurrentSetNumber(const AttribWindow* aw) {
  return aw->setList && aw->srec.setMenu ? SetNumber(&aw->srec, aw->srec.curSet)
                                         : static_cast<short>(kSetOwnAttributes);
}

void MakeItemsList(AttribWindow* aw) {
  aw->hOpen = options.hierarchyOpen ? 1 : 0;
  // Only event and stimulus windows read their type from the script here; the others keep the type
  // already in the record.
  if (IsEventWindow(aw)) aw->type = static_cast<signed char>(ReadEventType(aw));
  const TypeDesc* current = aw->types && aw->type >= 0 ? &aw->types[aw->type] : nullptr;
  aw->iconId = current ? current->iconID : 0;
  if (IsEventWindow(aw) && aw->iconId) aw->rec.icon = IconOf(aw->iconId);
  const short set = CurrentSetNumber(aw);
  // User attributes are shown in a window without sets that is not for an action, and for set
  // numbers up to kFirstPrefixSet; otherwise the rows come from type descriptions.
  aw->otherMode = ((!aw->setList && !aw->actionish) || set <= kFirstPrefixSet) ? 1 : 0;

  AttribItemDef* defs = nullptr;
  TypeAttribDesc* descs = nullptr;
  short count = 0;
  if (aw->otherMode) {
    if (aw->alistRef) defs = ReadDefinedAttribsList(aw->alistRef, nullptr, &count, &aw->vm);
  } else if (set == kSetOwnAttributes) {
    if (current) {
      descs = current->attribs;
      count = aw->actionish ? aw->typeCount : current->attribCount;
      // The count never exceeds the description's own: a `typeCount` of 5 over 3 attributes gives
      // 3 rows, so `descs` is not read past its end.
      if (count > current->attribCount) count = current->attribCount;
    }
  } else if (TypeDesc* setTypes = SetTypeDesc(set)) {
    descs = setTypes[0].attribs;
    count = setTypes[0].attribCount;
  }
  if (count < 0) count = 0;

  // Once the list exists its own bounds tell the earlier row count; on the first build there is no
  // list yet and the record's count serves.
  const short before = aw->list ? (**aw->list).dataBounds.bottom : aw->itemCount;
  const bool changed = count != before || aw->type != aw->oldType;
  aw->items = count ? reinterpret_cast<AttribItemRec*>(Malloc(static_cast<SInt32>(count * sizeof(AttribItemRec))))
                    : nullptr;
  // A failed allocation becomes an empty window, keeping `itemCount` in step with `items`.
  if (!aw->items) count = 0;
  aw->itemCount = count;
  if (aw->list) {
    // Drawing stays off until the rows are filled, since resizing the list could otherwise draw
    // from records not yet set.
    LDoDraw(false, aw->list);
    SetListSize(aw->list, count, 1);
    if (changed) LScroll(0, -32767, aw->list);
  }
  const char* prefix = aw->otherMode ? SetPrefix(set) : "";
  for (short i = 0; i < count; ++i) {
    if (aw->otherMode)
      AttribDefToAttribItem(aw->ref, &defs[i], &aw->items[i], prefix, 0, -1, aw->hrec, 1);
    else
      TypeAttribDescToAttribItem(aw->ref, &descs[i], &aw->items[i],
                                 static_cast<short>(aw->actionish ? aw->startPos + i : -1), aw->actionish, aw->hrec);
  }
  // Only the definitions read for this call are freed; `descs` points into the type descriptions,
  // which the window goes on using.
  if (defs) Free(reinterpret_cast<Ptr>(defs));
  aw->oldType = aw->type;
  if (aw->list) LDoDraw(true, aw->list);
  DoAppendOneVersion(&aw->vm, aw->ref);
}

void MySetBox(Rect* box, short top, short left, short width, short height) {
  box->top = top;
  box->left = left;
  box->bottom = static_cast<short>(top + height);
  box->right = static_cast<short>(left + width);
}

bool AttribRowRect(const AttribWindow* aw, short row, Rect* cell) {
  // Without a list, rows or a valid index the function answers before `cell` is written, so
  // callers must test the result.
  if (!aw->list || !aw->items || row < 0 || row >= aw->itemCount) return false;
  LRect(cell, Cell{row, 0}, aw->list);
  const Rect view = (**aw->list).rView;
  // A partly visible row counts: in a view from 0 to 100 a cell from 96 to 118 passes, and one
  // starting at 100 does not.
  return cell->bottom > view.top && cell->top < view.bottom && cell->right > cell->left;
}

void PlaceStatusPair(DialogPtr dial, const Rect* cell) {
  for (short item : {aw_StatusOne, aw_StatusTwo}) {
    Rect r{};
    GetDItemRect(dial, item, &r);
    const short h = static_cast<short>(r.bottom - r.top);
    r.top = static_cast<short>(cell->top + 3);
    // Only the vertical place changes; the item keeps its height and its left and right edges.
    r.bottom = static_cast<short>(r.top + h);
    SetDItemRect(dial, item, &r);
  }
}

void AttribValueBox(DialogPtr dial, const Rect* cell, short status, Rect* box) {
  Rect edge{};
  // A status with a submenu needs the second status item, so the value starts at aw_ValueLeft;
  // otherwise the value takes over the second item's place.
  GetDItemRect(dial, StatusHasSubMenu(status) ? aw_ValueLeft : aw_StatusTwo, &edge);
  box->left = edge.left;
  box->top = static_cast<short>(cell->top + 6);
  box->bottom = static_cast<short>(box->top + 14);
  box->right = static_cast<short>(cell->right - 3);
}

void AttribsListProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell lCell, int32_t, int16_t,
                     ListHandle lHandle) {
  if (attribsFastRedraw) return;
  AttribWindow* aw = ListOwner(lHandle);
  // A cell with no row behind it is blanked when drawn and ignored for other messages.
  if (!aw || !aw->items || lCell.v < 0 || lCell.v >= aw->itemCount) {
    if (lMessage == lDrawMsg) EraseRect(lRect);
    return;
  }
  const AttribItemRec& item = aw->items[lCell.v];
  if (lMessage == lHiliteMsg) {
    Rect box{};
    MySetBox(&box, static_cast<short>(lRect->top + 4), static_cast<short>(lRect->left + 5), kPromptWidth, 16);
    // This is the box DrawPrompt inverts for a selected row, so inverting it again takes the
    // highlight off; the two sizes must stay equal.
    InvertRect(&box);
    return;
  }
  if (lMessage != lDrawMsg) return;
  DialogPtr dial = GetDialogFromWindow(aw->wind);
  EraseRect(lRect);
  DrawPrompt(item, lRect, lSelect);
  // The pair must be moved first, because the drawing that follows works from the two dialog
  // items.
  PlaceStatusPair(dial, lRect);
  DrawStatusMenuPair(dial, aw_StatusOne, aw_StatusTwo, item.status);
  DrawValueClickable(dial, lCell.v);
}

void DrawValueClickable(DialogPtr dial, short which) {
  AttribWindow* aw = GetAttribWindow(GetDialogWindow(dial));
  Rect cell{};
  if (!aw || !AttribRowRect(aw, which, &cell)) return;
  const AttribItemRec& item = aw->items[which];
  Rect box{};
  AttribValueBox(dial, &cell, item.status, &box);
  // The item is moved even for a status that shows no value, so it does not stay behind at another
  // row.
  SetDItemRect(dial, aw_ValueBox, &box);
  if (item.status == defaultStatus || item.status == variousStatus) return;
  PortSwitch port(dial);
  ClipRect(&box);
  // A value that is not assigned to the object itself is drawn in italics.
  DrawClickable(&box, item.value, item.status == assignedStatus ? 0 : italic);
  Rect all{-32767, -32767, 32767, 32767};
  ClipRect(&all);
}

void UpdateAttribsStuff(DialogPtr dial, int16_t) {
  if (attribsFastRedraw) return;
  AttribWindow* aw = GetAttribWindow(GetDialogWindow(dial));
  if (!aw) return;
  // General windows show the object's large icon and a small type icon beside it; event windows
  // show the type's icon in the large place.
  const bool general = !IsEventWindow(aw) && !aw->actionish && aw->setList;
  Rect box{};
  if (general || aw->actionish || !aw->setList) {
    GetDItemRect(dial, aw_Icon, &box);
    // Hiding an item shifts it beyond kHiddenLeftEdge, so the left edge tells whether the icon
    // should be drawn.
    if (box.left < kHiddenLeftEdge) PlotLargeIcon(IconOf(aw->rec.icon ? aw->rec.icon : aw->objType), &box);
  }
  DrawGrowIcon(aw->wind);
  if (!aw->setList) return;
  GetDItemRect(dial, general ? aw_TypeIcon : aw_Icon, &box);
  if (box.left < kHiddenLeftEdge && aw->iconId) {
    if (general) PlotSmallIcon(IconOf(aw->iconId), &box);
    else PlotLargeIcon(IconOf(aw->iconId), &box);
  }
  const short typeItem = general ? aw_TypeMenu : aw_EvTypeMenu;
  // `type` counts from 0 and pop-up items from 1, hence the added 1.
  if (aw->typesMenu && IsShownDItem(dial, typeItem)) DrawPopUpMenu(dial, aw->typesMenu, typeItem, aw->type + 1);
  if (aw->srec.setMenu && IsShownDItem(dial, aw->setPos))
    DrawPopUpMenu(dial, aw->srec.setMenu, aw->setPos, aw->srec.curSet);
}

void UpdateAttribsWind(DialogPtr dial) {
  if (!dial) return;
  PortSwitch port(dial);
  DrawDialog(dial);
}

void AttribsWindowResize(WindowPtr wind) {
  AttribWindow* aw = GetAttribWindow(wind);
  if (!aw) return;
  DialogPtr dial = GetDialogFromWindow(wind);
  const short height = static_cast<short>(wind->portRect.bottom - wind->portRect.top);
  const short width = static_cast<short>(wind->portRect.right - wind->portRect.left);
  Rect bottom{}, right{};
  GetDItemRect(dial, aw_BottomAnchor, &bottom);
  GetDItemRect(dial, aw_RightAnchor, &right);
  // The anchors record the size last laid out: an anchor top of 300 in a window now 340 high gives
  // a `dv` of 40. Moving the anchors by the same amounts makes the next call measure from here.
  const short dv = static_cast<short>(height - bottom.top), dh = static_cast<short>(width - right.left);
  if (dv == 0 && dh == 0) return;
  OffsetDItem(wind, aw_BottomAnchor, 0, dv, 0);
  OffsetDItem(wind, aw_RightAnchor, dh, 0, 0);
  OffsetDItem(wind, aw_List, dh, dv, 1);
  if (!aw->list) return;
  Rect box{};
  // The list's box is read back after the move, so list and cells take their sizes from the new
  // rectangle.
  GetDItemRect(dial, aw_List, &box);
  const short listWidth = static_cast<short>(box.right - box.left - kListScrollStrip);
  LDoDraw(false, aw->list);
  LSize(listWidth, static_cast<short>(box.bottom - box.top), aw->list);
  LCellSize(Point{kAttribRowHeight, listWidth}, aw->list);
  LDoDraw(true, aw->list);
}

void AttribsZoom(WindowPtr wind, short part, Point where) {
  if (!GetAttribWindow(wind)) return;
  PortSwitch port(wind);
  if (part == inZoomIn || part == inZoomOut) {
    ZoomWindow(wind, part, false);
  } else {
    // For growing, the top and left of `limits` are the least height and width, not a position.
    const Rect limits{attribsStdHeight, attribsStdWidth, 32767, 32767};
    const SInt32 size = GrowWindow(wind, where, &limits);
    // The result packs the width in the low word and the height in the high word; 0 means the size
    // did not change.
    if (size) SizeWindow(wind, static_cast<short>(size & 0xFFFF), static_cast<short>(size >> 16), true);
  }
  EraseRect(&wind->portRect);
  AttribsWindowResize(wind);
  InvalRect(&wind->portRect);
}

void SelectListItem(short which, ListHandle list) {
  if (!list) return;
  Cell c{0, 0};
  if (LGetSelect(true, &c, list)) {
    // The row is already selected, so the list is left untouched. A negative `which` gets past
    // this and only clears the selection.
    if (c.v == which) return;
    LSetSelect(false, c, list);
  }
  if (which >= 0) LSetSelect(true, Cell{which, 0}, list);
}
