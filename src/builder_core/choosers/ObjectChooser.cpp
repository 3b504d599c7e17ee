// The object chooser window (dialog 719): its record, the rows built from
// the list attribute (through the opener's filter), their drawing, the
// modal and modeless event handling, choosing, copying and the idle
// re-read.
#include "builder_core/choosers/ObjectChooser.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/window/BuilderClipboard.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "platform/controls/Control.h"
#include "platform/graphics/port/Port.h"
#include "platform/memory/Memory.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/resources/Resources.h"
#include "platform/windows/Window.h"
#include "script/model/ScriptErrors.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/menus/WindowsMenu.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/WindowPosition.h"
#include "toolkit/drawing/ColorDepth.h"
#include "toolkit/drawing/DrawingHelpers.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/windows/RefWindows.h"
#include "toolkit/windows/ZoomDisplay.h"

namespace {

// Shows the values a script reference lists, either as a modal dialog or as a modeless window that
// follows the script. OpenObjectList hangs a record on the window, ReadInObjectList turns the
// values into rows, and DoSelectedObject hands chosen rows to the opener's SelectProc. Rows keep a
// name and an icon but no reference, so later steps read the values again and find theirs through
// the row mapping. A SelectProc may close the chooser, so the record is looked up again after it
// has run. CloseObjectList releases everything for both forms.
constexpr short kRowHeight = 18;
constexpr short kHeaderHeight = 38;
constexpr short kMinHeight = 36;
constexpr short kMaxHeight = 32000;
constexpr UInt8 kTrashedByte = 1;
constexpr UInt8 kSeparatorByte = 2;
constexpr int kCellTextLimit = 99;
constexpr short kListFont = 3;
constexpr short kListFontSize = 9;
// A DLOG resource begins with an 8-byte rectangle; the window definition ID follows as two bytes,
// high byte first.
constexpr short kDLOGProcOffset = 8;

// Command-O confirms; Command-C and Command-period cancel; other keys go to
// the general handling.
const unsigned char kModalKeys[] = {'*', 'o', kObjectListOK, 'O', kObjectListOK, 'c', kObjectListCancel,
                                    'C', kObjectListCancel, '.', kObjectListCancel, 0};

// The open choosers' windows: callers replace the record's procedures,
// so a chooser is known by its window, not by its procedures.
std::vector<WindowPtr> openChoosers;

ObjectListRecord* Rec(WindowPtr wind) { return GetObjectListRecord(wind); }

bool IsTrashList(const ObjectListRecord* r) { return r->topIcon == kTrashIcon; }

// High byte first whatever the host's byte order; GetBig32 reads it back. 0x12345678 is stored as
// 12 34 56 78.
void PutBig32(std::string* out, UInt32 v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<char>((v >> shift) & 0xFF));
}
UInt32 GetBig32(const UInt8* p) {
  return (static_cast<UInt32>(p[0]) << 24) | (static_cast<UInt32>(p[1]) << 16) | (static_cast<UInt32>(p[2]) << 8) | p[3];
}

// The row bytes of one value: trash mark, name, backslash, padding, icon.
std::string ObjectRow(bool trashed, const char* name, SInt32 icon) {
  // "Cat" with icon 5 gives `Cat\` and 00 00 00 05, 8 bytes. "Cats" reaches 5 bytes with its
  // backslash, gets one zero as padding and ends at 10. The icon is thus in the last four bytes,
  // at an even offset, which DrawRow relies on.
  std::string row;
  if (trashed) row.push_back(static_cast<char>(kTrashedByte));
  row += name ? name : "";
  row.push_back('\\');
  if (row.size() & 1) row.push_back('\0');
  PutBig32(&row, static_cast<UInt32>(icon));
  return row;
}

// A separator row: its marks and the drawing procedure's address (a host
// pointer, so 2 + 8 bytes here).
std::string SeparatorRow(LineDrawProc proc) {
  std::string row;
  row.push_back(static_cast<char>(kSeparatorByte));
  row.push_back('\0');
  char bytes[sizeof proc];
  // Copied as raw bytes, and copied out the same way in DrawRow, since cell data need not be
  // aligned for a pointer. A null procedure is stored too and makes DrawRow draw its plain gray
  // line.
  std::memcpy(bytes, &proc, sizeof proc);
  row.append(bytes, sizeof proc);
  return row;
}

std::string CellBytes(ListHandle list, short row) {
  char buffer[512];
  short len = sizeof buffer;
  LGetCell(buffer, &len, Cell{row, 0}, list);
  return std::string(buffer, static_cast<size_t>(std::max<short>(len, 0)));
}

bool IsTrashed(EntryRef* ref) {
  // A missing flag attribute, or one without tokens, counts as not trashed.
  EntryRef* flag = LocateDataAttrib(ref, BuilderString(_str_IN_TRASH));
  return flag && CountTokens(flag) > 0 && FlagTokenSet(GetATokWithInfoAndVersions(flag, 0, nullptr, nullptr));
}

// The icon of a row when neither the filter nor the kind gives one.
SInt32 TopIconFor(const ObjectListRecord* r, EntryRef* ref) {
  // The low word is the icon ID and two IDs depend on the value: 181 becomes 185 if the value has
  // the attribute named by _str_BLOCKS, and 183 is replaced by what GetListFactorType answers. The
  // high word is then set to ApplicationResource.
  short icon = static_cast<short>(r->topIcon & 0xFFFF);
  if (icon == 181 && LocateAttrib(ref, BuilderString(_str_BLOCKS))) icon = 185;
  if (icon == 183) icon = GetListFactorType(ref);
  return (static_cast<SInt32>(ApplicationResource) << 16) | icon;
}

// Type-ahead compares the name, past the trash mark.
int16_t CompareRowName(Ptr a, Ptr b, int16_t lena, int16_t lenb) {
  if (lena > 0 && static_cast<UInt8>(a[0]) == kTrashedByte) {
    ++a;
    --lena;
  }
  // A separator row holds a procedure address, so it answers 1 without its bytes being compared as
  // text.
  if (lena > 0 && static_cast<UInt8>(a[0]) == kSeparatorByte) return 1;
  return StandardListCompare(a, b, lena, lenb);
}

void DrawRow(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell lCell, int32_t lDataOffset, int16_t lDataLen,
             ListHandle lHandle) {
  // Inverting a second time restores the row, so one branch serves both selecting and deselecting.
  if (lMessage == lHiliteMsg) {
    InvertRect(lRect);
    return;
  }
  if (lMessage != lDrawMsg) return;
  WindowPtr wind = reinterpret_cast<WindowPtr>(GetListPort(lHandle));
  ObjectListRecord* r = Rec(wind);
  EraseRect(lRect);
  // Points into the list's own cell storage, so it holds only while the cells stay unchanged.
  const auto* bytes = reinterpret_cast<const UInt8*>(*(**lHandle).cells + lDataOffset);
  const int len = std::min<int>(lDataLen, kCellTextLimit + 1 + 6);
  if (len >= 2 && bytes[0] == kSeparatorByte) {
    // The opener's procedure draws the separator if one was stored and the chooser is still known;
    // otherwise a gray line runs across the middle of the row.
    LineDrawProc proc = nullptr;
    if (lDataLen >= static_cast<int>(2 + sizeof proc)) std::memcpy(&proc, bytes + 2, sizeof proc);
    if (proc && r) {
      proc(lRect, lCell, r->data, wind);
    } else {
      const short mid = static_cast<short>((lRect->top + lRect->bottom) / 2);
      const short state = SetColorGrayForBox(lRect);
      PenPat(&qd.gray);
      MoveTo(static_cast<short>(lRect->left + 2), mid);
      LineTo(static_cast<short>(lRect->right - 3), mid);
      PenPat(&qd.black);
      ResetColor(state);
    }
    return;
  }
  // Backslash and icon alone take five bytes, so anything shorter is no object row. The test also
  // keeps the offsets below from going negative.
  if (len < 5) return;
  const bool trashList = r && IsTrashList(r);
  int at = 0;
  const bool trashed = bytes[0] == kTrashedByte;
  if (trashed) at = 1;
  // Searches back from the icon, so padding is skipped and a backslash inside the name does no
  // harm. For the 10 bytes of "Cats", nameEnd starts at 6, steps over the padding to 5 and stops
  // at the backslash, giving a length of 5 - 1 - 0 = 4.
  int nameEnd = len - 4;
  while (nameEnd > at && bytes[nameEnd - 1] != '\\') --nameEnd;
  const int nameLen = std::min(std::max(nameEnd - 1 - at, 0), kCellTextLimit);
  const SInt32 icon = static_cast<SInt32>(GetBig32(bytes + lDataLen - 4));

  Rect box{};
  box.top = static_cast<short>(lRect->top + (kRowHeight - 16) / 2);
  box.bottom = static_cast<short>(box.top + 16);
  box.left = static_cast<short>(lRect->left + 3);
  box.right = static_cast<short>(box.left + 16);
  // An ordinary list has two icon columns, the trash mark and then the value's icon 18 pixels
  // further right. In the trash list the mark would say nothing, so there is one column and the
  // name starts at 25 instead of 43.
  if (trashed && !trashList) PlotSmallIcon((static_cast<SInt32>(ApplicationResource) << 16) | kTrashIcon, &box);
  if (!trashList) OffsetRect(&box, 18, 0);
  if (icon) PlotSmallIcon(icon, &box);
  TextFont(kListFont);
  TextSize(kListFontSize);
  MoveTo(static_cast<short>(lRect->left + (trashList ? 25 : 43)), static_cast<short>(lRect->bottom - 4));
  DrawText(bytes + at, 0, static_cast<short>(nameLen));
  TextFont(0);
  TextSize(0);
  // Comes last, because the row was erased and drawn in its plain state.
  if (lSelect) InvertRect(lRect);
}

void DrawHeader(DialogPtr dial, int16_t which) {
  ObjectListRecord* r = Rec(dial);
  if (!r) return;
  Rect box{};
  GetDItemRect(dial, which, &box);
  EraseRect(&box);
  Str255 title;
  GetWTitle(dial, title);
  std::string text;
  short h = box.left;
  // The trash list shows its icon and the window title. Otherwise the text from
  // SetObjectWindowString wins, and without one the title is used with an ending that depends on
  // the kind of chooser.
  if (IsTrashList(r)) {
    Rect icon{box.top, box.left, static_cast<short>(box.top + 16), static_cast<short>(box.left + 16)};
    PlotSmallIcon((static_cast<SInt32>(ApplicationResource) << 16) | kTrashIcon, &icon);
    h = static_cast<short>(box.left + 20);
    text.assign(reinterpret_cast<const char*>(title + 1), title[0]);
  } else if (r->topString[0]) {
    text.assign(reinterpret_cast<const char*>(r->topString + 1), r->topString[0]);
  } else {
    text.assign(reinterpret_cast<const char*>(title + 1), title[0]);
    text += r->modal ? ":" : " in the script:";
  }
  MoveTo(h, static_cast<short>(box.top + 12));
  DrawText(text.data(), 0, static_cast<short>(std::min<size_t>(text.size(), 255)));
}

// Closes the dialog of a modal chooser when a cancel unwinds through it.
void CloseOnCancel(LogicalAddress data) { CloseObjectList(static_cast<WindowPtr>(data)); }

// Opens dialog 719, for a modal chooser in the movable-modal frame.
DialogPtr OpenChooserDialog(bool modal) {
  Handle dlog = GetResource('DLOG', kObjectChooserDialogID);
  short savedProc = 0;
  // The window kind comes from the resource, so for a modal chooser the copy in memory is altered
  // while the dialog opens and then put back. Without that, the next modeless chooser would open
  // in the modal frame.
  if (modal && dlog && GetHandleSize(dlog) > kDLOGProcOffset + 1) {
    auto* p = reinterpret_cast<UInt8*>(*dlog) + kDLOGProcOffset;
    savedProc = static_cast<short>((p[0] << 8) | p[1]);
    p[0] = 0;
    p[1] = movableDBoxProc;
  }
  DialogPtr dial = OpenADialog(kObjectChooserDialogID, 0);
  if (modal && dlog) {
    // The handle is dereferenced again, since opening the dialog may have moved its block.
    auto* p = reinterpret_cast<UInt8*>(*dlog) + kDLOGProcOffset;
    p[0] = static_cast<UInt8>(savedProc >> 8);
    p[1] = static_cast<UInt8>(savedProc & 0xFF);
  }
  return dial;
}

void SetDisplayDataOf(ObjectListRecord* r, WindowPtr wind, bool write) {
  // Reading and writing share this choice of flag and attribute name, so a window finds its
  // display data where it was stored.
  const short dataAttr = IsDataAttrib(r->ref) ? 0 : 1;
  const char* name = BuilderString(_str_DISPLAY_DATA);
  if (write)
    WriteOutDisplayData(wind, r->ref, name, 0, dataAttr);
  else
    ReadInDisplayData(wind, r->ref, name, 0, dataAttr);
}

}  // namespace

// Adds the low 16 bits of `scrap`, taken as signed, so choosers on one reference with different
// scrap types get different codes: 3 gives 0x6F65.
SInt32 ObjectListWindowCode(SInt32 scrap) { return 0x6F62 + static_cast<SInt16>(scrap & 0xFFFF); }

ObjectListRecord* GetObjectListRecord(WindowPtr wind) {
  // The window is looked for in the open choosers before its reference value is read, as other
  // windows may keep something else there. CloseObjectList removes it from the list, so a null
  // answer also tells callers that the chooser is gone.
  if (!wind || std::find(openChoosers.begin(), openChoosers.end(), wind) == openChoosers.end()) return nullptr;
  return reinterpret_cast<ObjectListRecord*>(GetWRefCon(wind));
}

WindowPtr OpenObjectList(EntryRef* ref, StringPtr name, SInt32 scrap, ObjectSelProc SelectProc, LogicalAddress data,
                         SInt32 icon, short flags, ObjectListFilterProc FilterProc) {
  // Every request opens a new chooser: callers set the window up as a
  // new one (procedures, data, button titles), so an open one is never
  // brought forward in its place.
  const bool modal = (flags & ol_Modal) != 0;
  DialogPtr dial = OpenChooserDialog(modal);
  if (!dial) return nullptr;
  PortSwitch port(dial);

  // Owned by the window until CloseObjectList deletes it. Both the reference value and
  // openChoosers must be set before anything below looks the record up by window.
  auto* r = new ObjectListRecord{};
  SetWRefCon(dial, reinterpret_cast<intptr_t>(r));
  openChoosers.push_back(dial);
  r->ref = ref;
  // Paired with the TrashRef in CloseObjectList.
  UntrashRef(ref);
  r->SelectProc = SelectProc;
  r->data = data;
  // Icon -1 asks for the attribute's plain strings instead of entry references. There are then no
  // entries to copy or zoom from, and SelectProc receives null for the object.
  r->tokenMode = icon == -1 ? 1 : 0;
  r->topIcon = r->tokenMode ? 0 : icon;
  // With no icon given, or in the trash list, each value shows the icon of its own kind; otherwise
  // the rows share the opener's icon.
  r->useIcon = (r->topIcon == 0 || r->topIcon == kTrashIcon) ? 1 : 0;
  r->modal = modal ? 1 : 0;
  r->scrap = scrap;
  r->topString[0] = 0;

  Rect box{};
  GetDItemRect(dial, kObjectListList, &box);
  // A first box, good enough to create the list; ObjectListResize sets the final one below.
  box.top = kHeaderHeight;
  box.bottom = static_cast<short>(box.bottom - 15);
  if (modal) box.left = static_cast<short>(box.left + 3);
  r->list = CreateList(dial, &box, 0, 1, static_cast<short>(box.right - box.left - kListScrollStrip), kRowHeight,
                       DrawRow, 0);
  InitListRecord(&r->listRec, r->list, nullptr);
  r->listRec.moveable = 0;
  r->listRec.CompareProc = CompareRowName;
  (*r->list)->selFlags = (flags & ol_Multiple) ? 0 : lOnlyOne;
  LinkListInDialog(dial, kObjectListList, r->list);

  r->rec.verify = 42;
  r->rec.autoEdit = 1;
  r->rec.readOnly = 1;
  r->rec.hasLists = 1;
  r->rec.closeWithConfig = 1;
  r->rec.UpdateProc = UpdateObjectList;
  r->rec.EventProc = ObjectListEvent;
  r->rec.CloseProc = CloseObjectList;
  r->rec.NeedTimeProc = ObjectListBackground;
  r->rec.ZoomProc = ZoomObjectListWindow;
  r->rec.ActivateProc = ActivateObjectList;
  r->rec.EditProc = EditObjectList;
  r->rec.pasteType = scrap;
  r->rec.icon = r->topIcon;

  // Off until DoObjButtonCheck finds a selected row.
  EnableDItem(dial, kObjectListOK, 0);
  if (flags & ol_HideOK) VisDItem(dial, kObjectListOK, 0);
  if (flags & ol_HideCancel) VisDItem(dial, kObjectListCancel, 0);
  VisDItem(dial, kObjectListSpare, 0);
  SetDialogDefaultItem(dial, kObjectListDefault);
  SetDItemProc(dial, kObjectListHeader, DrawHeader);
  if (name) SetWTitle(dial, name);
  // Kept for the idle pass, which rebuilds the rows with the same filter.
  r->FilterProc = FilterProc;

  // Fills without drawing and lets the filter preselect rows, which later fills don't do.
  ReadInObjectList(dial, 0, 1, FilterProc);

  if (modal) {
    CenterDial(dial, -1, -1);
  } else {
    SetDisplayDataOf(r, dial, false);
    Rect standard{};
    GetWindowBounds(dial, kWindowContentRgn, &standard);
    // Zooming keeps the width and uses the screen's height: on a screen from 0 to 768 the window
    // runs from 40 to 764.
    standard.top = static_cast<short>(VelmarEnv.screen.top + 40);
    standard.bottom = static_cast<short>(VelmarEnv.screen.bottom - 4);
    SetWindowStandardState(dial, &standard);
  }
  ObjectListResize(dial, modal ? 1 : 0);
  SetActiveInDialog(dial, kObjectListList);
  InstallZoomClient(dial, ZoomFromObjectList);

  // A modeless chooser is handed back here; its events and idle time then arrive through the
  // procedures in `rec`. A modal one runs its own loop below.
  if (!modal) {
    RegisterWindow(dial, &r->rec);
    RegisterRefWindow(ref, dial, ObjectListWindowCode(scrap));
    if (flags & ol_InMenu) AddWindowToMenu(dial);
    return dial;
  }

  ShowWindow(dial);
  SelectWindow(dial);
  // If a cancel unwinds through the loop, this closes the dialog and frees the record.
  PushCancelProc(CloseOnCancel, dial);
  keyMapping = kModalKeys;
  short hit = 0;
  for (;;) {
    hit = 0;
    ZYMModalDialog(ObjectListEventProc, &hit);
    DoObjButtonCheck(dial);
    if (hit == kObjectListOK || hit == kObjectListCancel) break;
    // Opening a row counts as OK.
    if (r->listRec.hitFlag & kListHitOpened) {
      r->listRec.hitFlag = 0;
      hit = kObjectListOK;
      break;
    }
  }
  keyMapping = nullptr;
  // Must come before CloseObjectList, since it reads the selection and calls SelectProc from the
  // record.
  if (hit != kObjectListCancel) DoSelectedObject(dial);
  PopCancelProc();
  CloseObjectList(dial);
  // -1 just says that something was confirmed. The dialog is already closed, so callers may
  // compare the answer with null but must not use it as a window.
  return hit == kObjectListCancel ? nullptr : reinterpret_cast<WindowPtr>(intptr_t{-1});
}

void SetObjectWindowString(WindowPtr wind, const char* string) {
  ObjectListRecord* r = Rec(wind);
  if (!r) return;
  // Cut to 99 characters after the length byte. A null or empty string clears the text, and
  // DrawHeader goes back to the window title.
  const size_t n = std::min<size_t>(string ? std::strlen(string) : 0, 99);
  r->topString[0] = static_cast<unsigned char>(n);
  if (n) std::memcpy(r->topString + 1, string, n);
}

short CloseObjectList(WindowPtr wind) {
  ObjectListRecord* r = Rec(wind);
  // A second call for the same window finds no record and does nothing.
  if (!r) return 1;
  // The display data goes into the script, so the reference must still be valid, and the window
  // must still be open to be measured.
  if (!r->modal && r->ref && ValidRef(r->ref)) SetDisplayDataOf(r, wind, true);
  if (r->list) {
    RemoveListLink(r->list);
    LDispose(r->list);
    r->list = nullptr;
  }
  FreeVersionMarkers(r->vm);
  r->vm = nullptr;
  r->mapping.reset();
  TrashRef(r->ref);
  RemoveZoomClient(wind);
  // The registered `rec` is part of the record, so the window is deregistered before the record is
  // deleted.
  if (!r->modal) DeregisterWindow(wind);
  // Copied because the steps after the delete still need it.
  const bool modal = r->modal != 0;
  delete r;
  SetWRefCon(wind, 0);
  std::erase(openChoosers, wind);
  if (!modal) {
    RefWindowClosed(wind);
    RemoveWindowFromMenu(wind);
  }
  CloseADialog(GetDialogFromWindow(wind), -1);
  return 1;
}

void UpdateObjectList(WindowPtr wind) {
  ObjectListRecord* r = Rec(wind);
  PortSwitch port(wind);
  if (r && !r->modal) StandardGrowIcon(wind, r->active);
  UpdateDialog(GetDialogFromWindow(wind), wind->visRgn);
}

void ZoomObjectListWindow(WindowPtr wind, short part, Point where) {
  ObjectListRecord* r = Rec(wind);
  if (!r) return;
  PortSwitch port(wind);
  if (part == inZoomIn || part == inZoomOut) {
    EraseRect(&wind->portRect);
    ZoomWindow(wind, part, false);
  } else if (part == 0) {
    const short width = static_cast<short>(WindWidth(wind));
    // The left and right limits pin the width, so dragging changes the height alone. The new
    // height is the high word of the result, and 0 means the size did not change.
    const Rect limits{kMinHeight, width, kMaxHeight, static_cast<short>(width + 1)};
    const SInt32 size = GrowWindow(wind, where, &limits);
    if (size) SizeWindow(wind, width, static_cast<short>(size >> 16), true);
  }
  ObjectListResize(wind, r->modal);
  InvalWindowRect(wind, &wind->portRect);
}

void ObjectListResize(WindowPtr wind, short modal) {
  ObjectListRecord* r = Rec(wind);
  if (!r || !r->list) return;
  const Rect& port = wind->portRect;
  Rect box{};
  box.top = kHeaderHeight;
  if (modal) {
    box.left = static_cast<short>(port.left + 2);
    box.right = static_cast<short>(port.right - 4);
    box.bottom = static_cast<short>(port.bottom - 14);
  } else {
    box.left = static_cast<short>(port.left - 1);
    box.right = port.right;
    box.bottom = port.bottom;
  }
  // The dialog item, the list's view and the cell width have to change together, or clicks,
  // drawing and scrolling would work with different boxes.
  SetDItemRect(GetDialogFromWindow(wind), kObjectListList, &box);
  // The list's view excludes the scroll bar, so its strip is taken off the width. The single
  // column then fills the view.
  const short viewWidth = static_cast<short>(box.right - box.left - kListScrollStrip);
  const short viewHeight = static_cast<short>(box.bottom - box.top);
  (**r->list).rView.top = box.top;
  (**r->list).rView.left = box.left;
  LSize(viewWidth, viewHeight, r->list);
  LCellSize(Point{kRowHeight, viewWidth}, r->list);
}

void DoObjButtonCheck(WindowPtr wind) {
  ObjectListRecord* r = Rec(wind);
  if (!r) return;
  // LGetSelect searches forward from this cell, so it has to start at the first row.
  Cell c{0, 0};
  EnableDItem(GetDialogFromWindow(wind), kObjectListOK, LGetSelect(true, &c, r->list) ? 1 : 0);
}

short ObjectListPositionToIndex(WindowPtr wind, short pos) {
  ObjectListRecord* r = Rec(wind);
  // Without a filter, rows and values correspond one to one. With one, if value 0 is followed by a
  // line and value 3 is the next kept, the mapping is 0, -1, 3: row 2 gives 3 and row 1 gives -1
  // for the separator.
  if (!r || !r->mapping) return pos;
  if (pos < 0 || pos >= static_cast<short>(r->mapping->size())) return -1;
  return (*r->mapping)[static_cast<size_t>(pos)];
}

short SelectedObjectIndex(WindowPtr wind) {
  ObjectListRecord* r = Rec(wind);
  if (!r) return -1;
  Cell c{0, 0};
  // This is the row, not the value's index; with a filter it still has to go through
  // ObjectListPositionToIndex.
  return LGetSelect(true, &c, r->list) ? c.v : -1;
}

ListHandle GetObjectListListHandle(WindowPtr wind) {
  ObjectListRecord* r = Rec(wind);
  return r ? r->list : nullptr;
}

short ObjectListEvent(WindowPtr wind, EventRecord* event) {
  short hit = 0;
  ObjectListEventProc(wind, event, &hit);
  return 1;
}

void ActivateObjectList(WindowPtr wind, short on) {
  ObjectListRecord* r = Rec(wind);
  if (!r) return;
  r->active = on ? 1 : 0;
  ActivateDialog(wind, on);
  if (!r->modal) {
    PortSwitch port(wind);
    StandardGrowIcon(wind, on);
  }
}

Boolean ObjectListEventProc(WindowPtr wind, EventRecord* event, short* hit) {
  // Idle events and events outside the window are answered false, which leaves them to the caller.
  if (event->what == nullEvent || EventOutsideWindow(wind, event)) return false;
  ObjectListRecord* r = Rec(wind);
  if (!r) return false;
  // The modal loop in OpenObjectList acts on `hit`, so here the event is just translated.
  if (r->modal) {
    *hit = 0;
    KeyFilter(GetDialogFromWindow(wind), event, hit);
    return true;
  }
  short item = 0;
  if (!SuperKeyFilter(wind, event, &item)) item = 0;
  *hit = item;
  if (item == kObjectListOK) {
    // Option held with OK closes the chooser once the choice has been made.
    const bool option = (event->modifiers & optionKey) != 0;
    DoSelectedObject(wind);
    if (option) {
      // The window's own close procedure: callers may have replaced it.
      WindowProcRec* procs = WindowProcs(wind);
      if (procs && procs->CloseProc)
        procs->CloseProc(wind);
      else
        CloseObjectList(wind);
      return true;
    }
  } else if (item == kObjectListList && (r->listRec.hitFlag & kListHitOpened)) {
    // Cleared before the choice is handled, as the record may no longer exist afterwards.
    r->listRec.hitFlag = 0;
    DoSelectedObject(wind);
    if (!Rec(wind)) return true;  // the select procedure closed the chooser
  }
  if (Rec(wind)) DoObjButtonCheck(wind);
  return true;
}

void EditObjectList(WindowPtr wind, short code, intptr_t data) {
  ObjectListRecord* r = Rec(wind);
  // Copy is the one command handled, and plain strings have no entry to copy.
  if (!r || code != edit_Copy || r->tokenMode) return;
  const short row = SelectedObjectIndex(wind);
  if (row < 0) return;
  const short index = ObjectListPositionToIndex(wind, row);
  if (index < 0) return;
  short count = 0;
  // The values are read afresh, so the index is checked against the new count: the script may have
  // changed since the rows were built. With `data` the entry goes into that hierarchy record,
  // without it to the builder's clipboard.
  TokenValue* refs = GetBuilderRefsWithVersions(r->ref, &count, nullptr);
  if (refs && index < count && refs[index].result.ref && ValidRef(refs[index].result.ref)) {
    if (data)
      CopyTableEntry(refs[index].result.ref, reinterpret_cast<HierRec*>(data), r->scrap);
    else
      CopyBuilderEntry(refs[index].result.ref, r->scrap);
  }
  if (refs) FreeToks(refs, count);
}

void ReadInObjectList(WindowPtr wind, short drawIt, short firstTime, ObjectListFilterProc FilterProc) {
  ObjectListRecord* r = Rec(wind);
  if (!r) return;
  FreeVersionMarkers(r->vm);
  r->vm = nullptr;
  r->mapping.reset();

  short count = 0;
  TokenValue* values =
      r->tokenMode ? GetToksWithVersions(r->ref, &count, &r->vm) : GetBuilderRefsWithVersions(r->ref, &count, &r->vm);
  if (!values || count <= 0) {
    if (values) FreeToks(values, count);
    values = nullptr;
    count = 0;
    FreeVersionMarkers(r->vm);
    // With no values there would be no version to watch, so the list's own reference is recorded
    // and the idle pass can still notice a change to it.
    r->vm = AppendOneVersion(nullptr, r->ref);
  }
  // The mapping exists only with a filter; its absence tells ObjectListPositionToIndex that rows
  // equal values.
  if (FilterProc) r->mapping.emplace();
  SetUpWatchCursor();
  if (drawIt) LSetDrawingMode(false, r->list);
  // A value makes at most two rows, its own and a separator, so 10 values get room for 20. The
  // surplus is cut off after the loop, and 32000 keeps the count within a short.
  const short room = static_cast<short>(std::min(2 * count, 32000));
  SetListSize(r->list, room, 1);
  // Old selections are cleared because rows may now stand for other values; a refill therefore
  // ends with nothing selected.
  for (short row = 0; row < room; ++row) LSetSelect(false, Cell{row, 0}, r->list);
  EnableListItem(1, -1, r->list);

  short row = 0;
  for (short i = 0; i < count; ++i) {
    EntryRef* value = r->tokenMode ? nullptr : values[i].result.ref;
    // Without a filter each value gets a plain row. A filter that answers 0 leaves its value out,
    // and no mapping entry is made for it.
    short bits = 1;
    SInt32 filterIcon = 0;
    LineDrawProc proc = nullptr;
    if (FilterProc) {
      bits = FilterProc(value, r->data, wind, i, &r->vm, &filterIcon, &proc);
      if (!bits) continue;
    }
    // With filter_ADD_LINE the separator takes the value's place; the two "after" flags put it
    // below the value's row. Of the three, filter_ADD_LINE_AFTER also disables the separator.
    const bool lineOnly = (bits & filter_ADD_LINE) != 0;
    const bool lineAfter = (bits & (filter_ADD_LINE_AFTER | filter_ADD_ENABLE_AFTER | filter_ADD_LINE)) != 0;
    if (!lineOnly) {
      if (r->mapping) r->mapping->push_back(i);
      if (firstTime && (bits & filter_SELECT)) LSetSelect(true, Cell{row, 0}, r->list);
    }
    // One mapping entry is added for each row, separators included, or every later row would lead
    // to the wrong value.
    if (lineAfter && r->mapping) r->mapping->push_back(-1);
    if (!lineOnly) {
      std::string bytes;
      if (r->tokenMode) {
        bytes = ObjectRow(false, values[i].result.string, (bits & filter_SET_ICON) ? filterIcon : 0);
      } else {
        char name[kEntryNameBufferSize];
        if (!GetEntryName(name, value)) name[0] = 0;
        SInt32 icon = 0;
        if (bits & filter_SET_ICON)
          icon = filterIcon;
        else if (r->useIcon)
          icon = GetIconNumber(value, &r->vm);
        else
          icon = TopIconFor(r, value);
        bytes = ObjectRow(IsTrashed(value), name, icon);
        // Each shown value is recorded as well as the list, so a change to one of them makes the
        // idle pass rebuild the rows.
        r->vm = AppendOneVersion(r->vm, value);
      }
      LSetCell(bytes.data(), static_cast<short>(bytes.size()), Cell{row, 0}, r->list);
      if (bits & filter_ITEM_DISABLE) EnableListItem(0, row, r->list);
      ++row;
    }
    if (lineAfter) {
      const std::string bytes = SeparatorRow(proc);
      LSetCell(bytes.data(), static_cast<short>(bytes.size()), Cell{row, 0}, r->list);
      if (bits & filter_ADD_LINE_AFTER) EnableListItem(0, row, r->list);
      ++row;
    }
  }
  SetListSize(r->list, row, 1);
  if (values) FreeToks(values, count);
  if (drawIt) {
    LSetDrawingMode(true, r->list);
    UpdateDialogList(GetDialogFromWindow(wind), kObjectListList);
  }
  EndWatchCursor();
}

void SetObjectListNeedReread(WindowPtr wind) {
  if (ObjectListRecord* r = Rec(wind)) r->forceObjectReread = 1;
}

void ObjectListBackground(WindowPtr wind) {
  ObjectListRecord* r = Rec(wind);
  if (!r || r->modal || ScriptReadSuspended) return;
  // When the object has gone from the script the chooser closes, through the window's current
  // close procedure because the opener may have put in its own.
  if (!ObjectStillHere(r->ref)) {
    WindowProcRec* procs = WindowProcs(wind);
    if (procs && procs->CloseProc)
      procs->CloseProc(wind);
    else
      CloseObjectList(wind);
    return;
  }
  // Rebuilds only when a recorded version differs or SetObjectListNeedReread asked for it, so an
  // ordinary idle pass leaves the selection and scrolling alone.
  if (!SameVersions(r->vm) || r->forceObjectReread) {
    ReadInObjectList(wind, 1, 0, r->FilterProc);
    DoObjButtonCheck(wind);
    r->forceObjectReread = 0;
  }
}

void DoSelectedObject(WindowPtr wind) {
  ObjectListRecord* r = Rec(wind);
  if (!r || !r->SelectProc) {
    if (r) DoObjButtonCheck(wind);
    return;
  }
  short count = 0;
  TokenValue* refs = r->tokenMode ? nullptr : GetBuilderRefsWithVersions(r->ref, &count, nullptr);
  Cell cell{0, 0};
  // The selected rows are gathered before the first call, because SelectProc may change the
  // selection or close the chooser.
  std::vector<short> rows;
  while (LGetSelect(true, &cell, r->list)) {
    rows.push_back(cell.v);
    cell.v = static_cast<short>(cell.v + 1);
  }
  for (short row : rows) {
    const std::string bytes = CellBytes(r->list, row);
    if (!bytes.empty() && static_cast<UInt8>(bytes[0]) == kSeparatorByte) continue;
    // In an ordinary modeless chooser, a trashed object brings up a message and ends the whole
    // run, so selected rows after it are not handled either. Modal choosers and the trash list let
    // such objects through.
    if (!r->modal && !IsTrashList(r) && !r->tokenMode && !bytes.empty() &&
        static_cast<UInt8>(bytes[0]) == kTrashedByte) {
      MsgPrint(BuilderString(_SB_ERROR), 0, BuilderString(_msg_CANT_EDIT_TRASH), 18, nullptr);
      break;
    }
    EntryRef* object = nullptr;
    if (!r->tokenMode) {
      const short index = ObjectListPositionToIndex(wind, row);
      if (index < 0 || !refs || index >= count) continue;
      object = refs[index].result.ref;
    }
    // For plain strings `object` is null, and the cell tells the procedure which row was meant.
    r->SelectProc(object, nullptr, r->data, Cell{row, 0}, wind);
    if (!Rec(wind)) break;  // the select procedure closed the chooser
  }
  // The values belong to this call and not to the record, so they are freed even if the chooser
  // has closed.
  if (refs) FreeToks(refs, count);
  if (Rec(wind)) DoObjButtonCheck(wind);
}

short ZoomFromObjectList(WindowPtr wind, Rect* box, EntryRef* ref, SInt32) {
  ObjectListRecord* r = Rec(wind);
  if (!r || r->tokenMode || IsTrashList(r) || !ref) return 0;
  short count = 0;
  TokenValue* refs = GetBuilderRefsWithVersions(r->ref, &count, nullptr);
  short found = 0;
  // The lower bound of the list's data is its number of rows, separators included; those map to -1
  // and are passed over.
  const short rows = (**r->list).dataBounds.bottom;
  for (short row = 0; row < rows && !found; ++row) {
    const short index = ObjectListPositionToIndex(wind, row);
    if (index < 0 || index >= count) continue;
    if (ReferenceSameEntry(refs[index].result.ref, ref)) {
      // Fills `box` with the row's rectangle in the window's coordinates; when no row shows the
      // entry, `box` is left alone and the answer is 0.
      LRect(box, Cell{row, 0}, r->list);
      found = 1;
    }
  }
  if (refs) FreeToks(refs, count);
  return found;
}
