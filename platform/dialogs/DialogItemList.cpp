// Dialog item lists: reading the template format, building the items
// (controls, texts, icons, pictures, user items), appending and removing
// lists, getting and setting items, hiding and showing them, and item
// texts with the parameter texts.
//
// Template format, big-endian: the item count less one (16 bits), then per
// item 4 reserved bytes, the rectangle, the type byte, a length byte and
// that many bytes of data (a title, a text, or a 2-byte resource ID),
// padded to an even length.
#include <cstring>
#include <set>

#include "platform/controls/Control.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogState.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/icons/ColorIcon.h"
#include "platform/graphics/pictures/Picture.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "platform/windows/Window.h"

namespace dialogs_internal {

namespace {

// An item as read from the template, before any control or handle is made for it, so a malformed
// list can be turned down with nothing to undo.
struct ParsedItem {
  Rect rect;
  int16_t type;
  std::string data;
};

int16_t Read16(const uint8_t* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }

// Reads every item or none: a count or a length running past the end, or
// more items than a list can number, makes the list malformed.
bool ParseTemplate(Handle ditl, std::vector<ParsedItem>* out) {
  if (!ditl || !*ditl) return false;
  Size size = GetHandleSize(ditl);
  if (size < 2) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(*ditl);
  // The stored number is the count less one: FF FF reads as -1 and gives an empty list, while 7F
  // FF would give 32768 items and is refused.
  int32_t count = Read16(p) + 1;
  if (count < 0 || count > 0x7FFF) return false;
  Size at = 2;
  for (int32_t i = 0; i < count; ++i) {
    // Fourteen bytes are fixed in each item: 4 reserved, 8 of rectangle, the type and the length.
    // They must be there before the length byte is read.
    if (at + 14 > size) return false;
    ParsedItem item;
    const uint8_t* q = p + at + 4;
    item.rect = Rect{Read16(q), Read16(q + 2), Read16(q + 4), Read16(q + 6)};
    item.type = q[8];
    uint8_t len = q[9];
    if (at + 14 + len > size) return false;
    item.data.assign(reinterpret_cast<const char*>(q + 10), len);
    at += 14 + len;
    // A 5-byte text at offset 2 ends at 21, so the next item starts at 22. The last item may lack
    // its padding, since the offset is not used after the loop.
    if (at & 1) ++at;
    // If a later item is malformed, the ones already read stay in `out`, so the caller must go by
    // the result and not by the list.
    out->push_back(std::move(item));
  }
  return true;
}

int16_t ResIDOf(const std::string& data) {
  if (data.size() < 2) return 0;
  return Read16(reinterpret_cast<const uint8_t*>(data.data()));
}

// The handle's size is the text's only length. Null is left to mean failure, which MakeItem
// reports as short memory.
Handle NewTextHandle(const std::string& text) {
  Handle h = NewHandle(static_cast<Size>(text.size()));
  if (h && !text.empty()) std::memcpy(*h, text.data(), text.size());
  return h;
}

// Makes the item's handle; false when memory was short.
bool MakeItem(DialogPtr d, const ParsedItem& parsed, DialogItem* item) {
  item->type = parsed.type;
  item->rect = parsed.rect;
  int16_t base = BaseType(parsed.type);
  // Types 4 to 7 are controls: bit 2 marks them and the low two bits give the kind, so 5 is a
  // check box and 7 a control from a resource.
  if (base & ctrlItem) {
    int16_t kind = static_cast<int16_t>(base & 3);
    ControlHandle c = nullptr;
    if (kind == resCtrl) {
      item->resID = ResIDOf(parsed.data);
      c = GetNewControl(item->resID, d);
      // The item's rectangle places the control.
      if (c) {
        // The control counts as invisible while its rectangle is replaced, then gets its earlier
        // state back as 255 or 0.
        bool shown = (**c).contrlVis != 0;
        (**c).contrlVis = 0;
        (**c).contrlRect = parsed.rect;
        (**c).contrlVis = shown ? 255 : 0;
      }
    } else {
      Str255 title;
      StringToPString(parsed.data, title);
      int16_t proc = kind == btnCtrl ? pushButProc : (kind == chkCtrl ? checkBoxProc : radioButProc);
      Rect r = parsed.rect;
      // Made invisible and then shown without drawing, so nothing appears until the dialog itself
      // is drawn.
      c = NewControl(d, &r, title, false, 0, 0, 1, proc, 0);
      if (c) SetControlVisibility(c, true, false);
    }
    if (!c) return false;
    item->handle = reinterpret_cast<Handle>(c);
  } else if (base == statText || base == editText) {
    // An edit text takes the parameters once, here, because from then on it is the user's to
    // change. A static text keeps its ^0 to ^3 for DrawItem to replace.
    std::string text = base == editText ? SubstituteParams(parsed.data) : parsed.data;
    item->handle = NewTextHandle(text);
    if (!item->handle) return false;
    item->ownsText = true;
  } else if (base == iconItem) {
    item->resID = ResIDOf(parsed.data);
    CIconHandle ci = nullptr;
    // A colour icon with the same ID wins over the plain one; the plain icon is used when there is
    // none or it cannot be built.
    Handle cicn = GetResource('cicn', item->resID);
    if (cicn && *cicn) {
      ci = NewCIconFromBytes(reinterpret_cast<const uint8_t*>(*cicn),
                             static_cast<size_t>(GetHandleSize(cicn)));
    }
    if (ci) {
      item->handle = reinterpret_cast<Handle>(ci);
      item->colorIcon = true;
    } else {
      item->handle = GetResource('ICON', item->resID);
    }
  } else if (base == picItem) {
    item->resID = ResIDOf(parsed.data);
    item->handle = reinterpret_cast<Handle>(GetPicture(item->resID));
  }
  // A missing icon or picture is no failure: the item stays in the list with a null handle and
  // DrawItem draws nothing for it.
  return true;
}

// Frees only what MakeItem made for this item. Plain icons and pictures came from resources, and a
// user item's handle is really a procedure address, so neither may be disposed of here.
void FreeItem(DialogItem& item) {
  if (IsControlItem(item) && item.handle) {
    DisposeControl(ControlOf(item));
  } else if (item.ownsText && item.handle) {
    DisposeHandle(item.handle);
  } else if (item.colorIcon && item.handle) {
    DisposeCIcon(reinterpret_cast<CIconHandle>(item.handle));
  }
  item.handle = nullptr;
}

void Put16(std::vector<uint8_t>& out, int16_t v) {
  out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
  out.push_back(static_cast<uint8_t>(v & 0xFF));
}

}  // namespace

// The cast relies on the window record being the first field of DialogRecord. It checks nothing,
// so callers test IsKnownDialog first or already hold a known dialog.
DialogPeek Peek(DialogPtr d) { return reinterpret_cast<DialogPeek>(d); }

// The pointer goes into the item vector, so it must be fetched again after anything that may add
// or remove items.
DialogItem* ItemAt(DialogPtr d, int16_t itemNo) {
  if (!IsKnownDialog(d) || itemNo < 1) return nullptr;
  auto& items = Peek(d)->state->items;
  if (static_cast<size_t>(itemNo) > items.size()) return nullptr;
  return &items[itemNo - 1];
}

int16_t BaseType(int16_t type) { return static_cast<int16_t>(type & ~itemDisable); }

// Hidden items are told apart by position alone: a left edge of 20 becomes 16404 when hidden.
// Shown items must therefore keep their left edge at 8191 or less, and a hidden one is recognised
// as long as its edge was -8192 or more.
bool IsHidden(const DialogItem& item) { return item.rect.left > 8191; }

bool IsEnabled(const DialogItem& item) { return !(item.type & itemDisable); }

bool IsControlItem(const DialogItem& item) { return (BaseType(item.type) & ctrlItem) != 0; }

ControlHandle ControlOf(const DialogItem& item) {
  return IsControlItem(item) ? reinterpret_cast<ControlHandle>(item.handle) : nullptr;
}

// Adds the whole list or nothing. The template is parsed in full first, then each item is made and
// appended; a failure takes the list back to its old length. MemError() tells the outcome:
// paramErr for a bad list, memFullErr when an item could not be made.
bool BuildItems(DialogPtr d, Handle ditl, int16_t dh, int16_t dv) {
  std::vector<ParsedItem> parsed;
  if (!ParseTemplate(ditl, &parsed)) {
    LMSetMemErr(paramErr);
    return false;
  }
  auto& items = Peek(d)->state->items;
  // Item numbers are 16-bit, so the old and new items together must stay within 32767.
  if (items.size() + parsed.size() > 0x7FFF) {
    LMSetMemErr(paramErr);
    return false;
  }
  size_t first = items.size();
  for (ParsedItem& p : parsed) {
    OffsetRect(&p.rect, dh, dv);
    DialogItem item;
    if (!MakeItem(d, p, &item)) {
      // The failed item is not in the list yet, so DisposeItemsFrom would miss it.
      FreeItem(item);
      DisposeItemsFrom(d, first);
      // Set after the disposals, so that they cannot replace the error code.
      LMSetMemErr(memFullErr);
      return false;
    }
    items.push_back(item);
  }
  LMSetMemErr(noErr);
  return true;
}

// Works from the end, so the items before `first` keep their numbers; 0 empties the list.
void DisposeItemsFrom(DialogPtr d, size_t first) {
  auto& items = Peek(d)->state->items;
  while (items.size() > first) {
    FreeItem(items.back());
    items.pop_back();
  }
}

// Rebuilds the dialog's template bytes from the live items, so that `items` in the record matches
// the list after AppendDITL or ShortenDITL has changed it.
void SyncTemplate(DialogPtr d) {
  DialogPeek p = Peek(d);
  auto& items = p->state->items;
  // Must come before the loop, which reads the edit texts from their handles.
  SyncFocusedText(d);
  std::vector<uint8_t> out;
  // An empty list writes -1, which ParseTemplate reads back as no items.
  Put16(out, static_cast<int16_t>(items.size() - 1));
  for (const DialogItem& item : items) {
    out.insert(out.end(), 4, 0);
    Put16(out, item.rect.top);
    Put16(out, item.rect.left);
    Put16(out, item.rect.bottom);
    Put16(out, item.rect.right);
    out.push_back(static_cast<uint8_t>(item.type));
    std::string data;
    int16_t base = BaseType(item.type);
    // Titles come from the control record, so a title changed since creation is kept. Resource
    // controls store their ID instead, in the branch below.
    if (IsControlItem(item) && (base & 3) != resCtrl && item.handle) {
      const unsigned char* t = (**ControlOf(item)).contrlTitle;
      data.assign(reinterpret_cast<const char*>(t + 1), t[0]);
    } else if (base == statText || base == editText) {
      data = ItemText(item);
      // The length has a single byte in the template, so a longer static text is cut here; the
      // item's own handle keeps all of it.
      if (data.size() > 255) data.resize(255);
    } else if (base == iconItem || base == picItem || (IsControlItem(item) && (base & 3) == resCtrl)) {
      data.push_back(static_cast<char>(static_cast<uint16_t>(item.resID) >> 8));
      data.push_back(static_cast<char>(item.resID & 0xFF));
    }
    out.push_back(static_cast<uint8_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (out.size() & 1) out.push_back(0);
  }
  if (!p->items) p->items = NewHandle(0);
  if (!p->items) return;
  SetHandleSize(p->items, static_cast<Size>(out.size()));
  if (MemError() == noErr) std::memcpy(*p->items, out.data(), out.size());
}

// The box around the first `count` items, all zero when there are none. Hidden items count at the
// place they would be shown.
Rect ItemsBounds(DialogPtr d, size_t count) {
  Rect box{0, 0, 0, 0};
  bool any = false;
  auto& items = Peek(d)->state->items;
  for (size_t i = 0; i < count && i < items.size(); ++i) {
    Rect r = items[i].rect;
    if (IsHidden(items[i])) OffsetRect(&r, -kHiddenItemOffset, 0);
    // The first rectangle starts the box; a union with the zero box would pull in the corner at
    // (0, 0).
    if (!any) {
      box = r;
      any = true;
    } else {
      UnionRect(&box, &r, &box);
    }
  }
  return box;
}

std::string ItemText(const DialogItem& item) {
  if (!item.handle || !*item.handle) return {};
  return std::string(*item.handle, static_cast<size_t>(GetHandleSize(item.handle)));
}

// Resizing comes first, so when memory is short the old text stays whole.
void SetItemText(DialogItem& item, const unsigned char* bytes, size_t length) {
  if (!item.handle) return;
  SetHandleSize(item.handle, static_cast<Size>(length));
  if (MemError() != noErr) return;
  if (length) std::memcpy(*item.handle, bytes, length);
}

// One set of texts shared by every dialog, made on first use.
std::array<std::string, 4>& ParamTexts() {
  static std::array<std::string, 4> params;
  return params;
}

std::string SubstituteParams(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  const auto& params = ParamTexts();
  for (size_t i = 0; i < text.size(); ++i) {
    // Only ^0 to ^3 are replaced: with "disk" as the second parameter, "Eject ^1?" becomes "Eject
    // disk?", while "^7" or a ^ at the very end stays as typed.
    if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
      // The parameter's own text is taken as it is: a "^1" inside it stays.
      out += params[static_cast<size_t>(text[i + 1] - '0')];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

void EraseItemArea(DialogPtr d, const DialogItem& item) {
  PortSwitch scope(d);
  Rect r = item.rect;
  // A hidden item's area is the place it had when shown.
  if (IsHidden(item)) OffsetRect(&r, -kHiddenItemOffset, 0);
  if (BaseType(item.type) == editText) InsetRect(&r, -4, -4);
  // The default button's outline lies outside its rectangle.
  if (IsControlItem(item)) InsetRect(&r, -4, -4);
  EraseRect(&r);
  // Marking the area for update lets other items that overlap it be drawn again.
  InvalRect(&r);
}

}  // namespace dialogs_internal

using namespace dialogs_internal;

void GetDialogItem(DialogPtr theDialog, int16_t itemNo, int16_t* itemType, Handle* item,
                   Rect* box) {
  DialogItem* it = ItemAt(theDialog, itemNo);
  if (!it) return;
  // The caller may read the text straight from the handle, so the focused field's typing has to be
  // in it first.
  if (BaseType(it->type) == editText) SyncFocusedText(theDialog);
  if (itemType) *itemType = it->type;
  if (item) *item = it->handle;
  if (box) *box = it->rect;
}

void SetDialogItem(DialogPtr theDialog, int16_t itemNo, int16_t itemType, Handle item,
                   const Rect* box) {
  DialogItem* it = ItemAt(theDialog, itemNo);
  if (!it) return;
  // Handing back the handle that GetDialogItem gave, as when only the rectangle changes, leaves
  // the ownership and icon flags alone.
  if (item != it->handle) {
    // A handle given by the caller stays the caller's.
    if (it->ownsText && item) it->ownsText = false;
    it->colorIcon = false;
    it->handle = item;
  }
  it->type = itemType;
  if (box) it->rect = *box;
}

void HideDialogItem(DialogPtr theDialog, int16_t itemNo) {
  DialogItem* it = ItemAt(theDialog, itemNo);
  if (!it || IsHidden(*it)) return;
  // Erased while the rectangle is still in place; the control is then hidden without drawing
  // because its pixels are already gone.
  EraseItemArea(theDialog, *it);
  it->rect.left = static_cast<int16_t>(it->rect.left + kHiddenItemOffset);
  it->rect.right = static_cast<int16_t>(it->rect.right + kHiddenItemOffset);
  if (ControlHandle c = ControlOf(*it)) SetControlVisibility(c, false, false);
  if (BaseType(it->type) == editText && GetDialogKeyboardFocusItem(theDialog) == itemNo) {
    // A hidden field must not keep taking the typing.
    FocusField(theDialog, NextEditField(theDialog, itemNo, 1), true);
  }
}

void ShowDialogItem(DialogPtr theDialog, int16_t itemNo) {
  DialogItem* it = ItemAt(theDialog, itemNo);
  if (!it || !IsHidden(*it)) return;
  it->rect.left = static_cast<int16_t>(it->rect.left - kHiddenItemOffset);
  it->rect.right = static_cast<int16_t>(it->rect.right - kHiddenItemOffset);
  // The control is made visible without drawing, and DrawItem then draws it along with any default
  // outline.
  if (ControlHandle c = ControlOf(*it)) SetControlVisibility(c, true, false);
  DrawItem(theDialog, itemNo);
  // A field that comes back takes the focus only when no other field has it.
  if (BaseType(it->type) == editText && GetDialogKeyboardFocusItem(theDialog) == 0) {
    FocusField(theDialog, itemNo, true);
  }
}

int16_t FindDialogItem(DialogPtr theDialog, Point thePt) {
  if (!IsKnownDialog(theDialog)) return -1;
  auto& items = Peek(theDialog)->state->items;
  // The first match in list order wins, so where items overlap the lower number gets the click.
  // Disabled items are found too; ClickInDialog decides whether they report a hit.
  for (size_t i = 0; i < items.size(); ++i) {
    if (!IsHidden(items[i]) && PtInRect(thePt, &items[i].rect)) return static_cast<int16_t>(i);
  }
  return -1;
}

void GetDialogItemText(Handle item, Str255 text) {
  if (!text) return;
  text[0] = 0;
  if (!item) return;
  DialogPtr d;
  int16_t itemNo;
  // Only a text that belongs to a dialog needs bringing up to date; any other handle is simply
  // copied.
  if (FindTextOwner(item, &d, &itemNo)) SyncFocusedText(d);
  Size n = GetHandleSize(item);
  if (n > 255) n = 255;
  text[0] = static_cast<unsigned char>(n);
  if (n > 0) std::memcpy(text + 1, *item, static_cast<size_t>(n));
}

void SetDialogItemText(Handle item, ConstStr255Param text) {
  if (!item || !text) return;
  DialogPtr d;
  int16_t itemNo;
  bool owned = FindTextOwner(item, &d, &itemNo);
  // The Pascal length byte becomes the handle's size and is not stored in it.
  SetHandleSize(item, text[0]);
  if (MemError() != noErr) return;
  if (text[0]) std::memcpy(*item, text + 1, text[0]);
  if (!owned) return;
  // The focused field is reloaded before the redraw below, so that the new text is what gets
  // drawn.
  if (GetDialogKeyboardFocusItem(d) == itemNo) ReloadFocusedText(d);
  DialogItem* it = ItemAt(d, itemNo);
  if (!IsHidden(*it)) {
    EraseItemArea(d, *it);
    DrawItem(d, itemNo);
  }
}

void AppendDITL(DialogPtr theDialog, Handle theHandle, DITLMethod method) {
  if (!IsKnownDialog(theDialog) || !theHandle) return;
  DialogPeek p = Peek(theDialog);
  size_t before = p->state->items.size();
  Rect port = theDialog->portRect;
  int16_t dh = 0, dv = 0;
  if (method == appendDITLRight) {
    // In a port 400 wide, a new item with left edge 10 lands at 410.
    dh = static_cast<int16_t>(port.right - port.left);
  } else if (method == appendDITLBottom) {
    dv = static_cast<int16_t>(port.bottom - port.top);
  } else if (method < 0) {
    // Relative to an item: the new list's origin is that item's top-left.
    DialogItem* anchor = ItemAt(theDialog, static_cast<int16_t>(-method));
    // With no such item the offset stays 0, so the new items are placed as with overlayDITL.
    if (anchor) {
      dh = anchor->rect.left;
      dv = anchor->rect.top;
    }
  }
  dh = static_cast<int16_t>(dh + port.left);
  dv = static_cast<int16_t>(dv + port.top);
  // On failure the list, the window and the template are all as they were.
  if (!BuildItems(theDialog, theHandle, dh, dv)) return;
  // The window grows to hold the new items.
  Rect all = ItemsBounds(theDialog, p->state->items.size());
  int16_t width = static_cast<int16_t>(port.right - port.left);
  int16_t height = static_cast<int16_t>(port.bottom - port.top);
  // The four extra pixels leave room for an edit frame or button outline at the new edge: items
  // reaching 520 ask for a width of 524.
  int16_t needW = static_cast<int16_t>(all.right - port.left + (method == appendDITLRight ? 4 : 0));
  int16_t needH = static_cast<int16_t>(all.bottom - port.top + (method == appendDITLBottom ? 4 : 0));
  // Each side only grows, and overlaid items never change the window's size.
  if (method != overlayDITL && (needW > width || needH > height)) {
    SizeWindow(theDialog, needW > width ? needW : width, needH > height ? needH : height, true);
  }
  auto& items = p->state->items;
  for (size_t i = before; i < items.size(); ++i) {
    // The first new edit field takes the focus if none had it; the later ones then find it taken.
    if (BaseType(items[i].type) == editText && GetDialogKeyboardFocusItem(theDialog) == 0) {
      FocusField(theDialog, static_cast<int16_t>(i + 1), true);
    }
    PortSwitch scope(theDialog);
    Rect r = items[i].rect;
    InsetRect(&r, -4, -4);
    InvalRect(&r);
  }
  // Last, once the new items are in the list.
  SyncTemplate(theDialog);
}

void ShortenDITL(DialogPtr theDialog, int16_t numberItems) {
  if (!IsKnownDialog(theDialog) || numberItems <= 0) return;
  auto& items = Peek(theDialog)->state->items;
  // Removing 3 of 8 items keeps numbers 1 to 5; asking for as many as there are, or more, removes
  // them all.
  size_t keep = static_cast<size_t>(numberItems) >= items.size() ? 0 : items.size() - numberItems;
  int16_t focus = GetDialogKeyboardFocusItem(theDialog);
  // The focus must leave the field before its text handle is freed below.
  if (focus > static_cast<int16_t>(keep)) FocusField(theDialog, 0, false);
  // Erasing needs the rectangles, so it comes before the items go.
  for (size_t i = keep; i < items.size(); ++i) EraseItemArea(theDialog, items[i]);
  DisposeItemsFrom(theDialog, keep);
  // A default or cancel number past the end would name an item that no longer exists, or a
  // different one appended later.
  if (Peek(theDialog)->aDefItem > static_cast<int16_t>(keep)) Peek(theDialog)->aDefItem = 0;
  if (Peek(theDialog)->state->cancelItem > static_cast<int16_t>(keep)) {
    Peek(theDialog)->state->cancelItem = 0;
  }
  if (GetDialogKeyboardFocusItem(theDialog) == 0) {
    // Starting from item 0 looks for an edit field from the top of what is left.
    FocusField(theDialog, NextEditField(theDialog, 0, 1), true);
  }
  SyncTemplate(theDialog);
}

int16_t CountDITL(DialogPtr theDialog) {
  if (!IsKnownDialog(theDialog)) return 0;
  return static_cast<int16_t>(Peek(theDialog)->state->items.size());
}

void ParamText(ConstStr255Param param0, ConstStr255Param param1, ConstStr255Param param2,
               ConstStr255Param param3) {
  ConstStr255Param given[4] = {param0, param1, param2, param3};
  auto& params = ParamTexts();
  for (size_t i = 0; i < 4; ++i) {
    // An empty string is not the same as null: it clears the parameter.
    if (given[i]) params[i].assign(reinterpret_cast<const char*>(given[i] + 1), given[i][0]);
  }
}

void GetParamText(StringPtr param0, StringPtr param1, StringPtr param2, StringPtr param3) {
  StringPtr out[4] = {param0, param1, param2, param3};
  auto& params = ParamTexts();
  for (size_t i = 0; i < 4; ++i) {
    if (out[i]) StringToPString(params[i], out[i]);
  }
}

// Writes the same layout that ParseTemplate reads.
void AppendTemplateItem(std::vector<uint8_t>* list, uint8_t type, const Rect& r, const std::string& data) {
  list->insert(list->end(), 4, 0);
  for (int16_t v : {r.top, r.left, r.bottom, r.right}) {
    list->push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    list->push_back(static_cast<uint8_t>(v & 0xFF));
  }
  list->push_back(type);
  // The length takes one byte, so `data` must be no longer than 255 bytes.
  list->push_back(static_cast<uint8_t>(data.size()));
  list->insert(list->end(), data.begin(), data.end());
  // The fixed part is 14 bytes, so the data's length alone decides the padding: 5 bytes of data
  // make an item of 20.
  if (data.size() & 1) list->push_back(0);
}
