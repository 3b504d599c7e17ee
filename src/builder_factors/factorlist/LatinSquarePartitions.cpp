// The Latin-square partitions window: opening it on a set, the row icons,
// reordering by dragging, its button and closing.
#include "builder_factors/factorlist/LatinSquarePartitions.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_factors/forms/CrossingInfo.h"
#include "foundations/lists/StringUtils.h"
#include "platform/controls/Control.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/text/PascalStrings.h"
#include "platform/windows/Window.h"
#include "script/edit/EditInterface.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/windows/RefWindows.h"

namespace {

// Cut from the attribute name to get the set name for the window title.
constexpr const char* kLatinSuffix = "_LatinSets";

// Returns a copy, so the text outlives later token reads and edits. A null attribute or a missing
// token gives an empty string.
std::string Token(EntryRef* attr, short i, VersionMarker** vm) {
  const char* tok = attr ? GetATokWithInfoAndVersions(attr, i, nullptr, vm) : nullptr;
  return tok ? tok : "";
}

short IconAt(LatinSquarePartitionsRec* rec, short i) {
  // The store holds one two-byte code per row. With three rows it is 6 bytes long: row 2 ends at
  // byte 6 and is read, row 3 would end at 8 and gives 0, which the filter treats as "look up the
  // factor's own icon".
  if (!rec || !rec->icons || i < 0 || (i + 1) * static_cast<SInt32>(sizeof(short)) > inflength(rec->icons))
    return 0;
  short v = 0;
  std::memcpy(&v, inftext(rec->icons) + i * sizeof(short), sizeof v);
  return v;
}

LatinSquarePartitionsRec* RecOf(LogicalAddress data) { return static_cast<LatinSquarePartitionsRec*>(data); }

void SetButtonTitle(DialogPtr dial, short item, const char* title) {
  Str255 p;
  p[0] = static_cast<unsigned char>(std::strlen(title));
  std::memcpy(p + 1, title, p[0]);
  if (Handle h = GetDItemCtl(dial, item)) SetControlTitle(reinterpret_cast<ControlHandle>(h), p);
}

}  // namespace

// The filter procedure is what marks an object list as this window, so lists opened with another
// filter give null. The result is also null once closing has cleared the data.
LatinSquarePartitionsRec* GetLatinSquarePartitionsRec(WindowPtr wind) {
  ObjectListRecord* r = GetObjectListRecord(wind);
  if (!r || r->FilterProc != LatinSquarePartitionsFilter) return nullptr;
  return RecOf(r->data);
}

// Sets up the record first, then turns a general object list into the partitions window. The
// record belongs to this function until the window has opened; after that
// CloseLatinSquarePartitions frees it.
void OpenLatinSquareConfigure(EntryRef* ref, short set) {
  if (!ref || set < 0) return;
  UpdateCrossingInfo(ref, 0);
  auto* rec = new LatinSquarePartitionsRec{};
  rec->ref = ref;
  rec->set = set;
  LatinAttribName(ref, set, rec->setListName);
  rec->latin = LocateOrCreateAttrib(ref, rec->setListName);
  if (!rec->latin) {
    delete rec;
    return;
  }
  // A window already open on this set is used instead. No references have been taken yet, so
  // deleting the record is enough.
  if (GetRefWindow(rec->latin, ObjectListWindowCode(set), 1)) {
    delete rec;
    return;
  }
  ValidateLatin(rec->latin, ref);
  // Must exist before the list opens: ResetLatinSquareInfo does nothing without it, and the rows
  // would lose their icons and separators.
  rec->icons = newinfstr(16);
  std::string setName = rec->setListName;
  // "Colour_LatinSets" has 16 characters and the suffix 10, leaving "Colour".
  if (setName.size() >= std::strlen(kLatinSuffix)) setName.resize(setName.size() - std::strlen(kLatinSuffix));
  const std::string title = "Latin Square: " + setName;
  Str255 p;
  StringToPString(title, p);
  // The window holds both entries while it is open. The failure path below and the close procedure
  // each give them back.
  UntrashRef(rec->ref);
  UntrashRef(rec->latin);
  WindowPtr wind = OpenObjectList(rec->latin, p, set, ChangeLatinSqPartitions, rec, -1, ol_InMenu,
                                  LatinSquarePartitionsFilter);
  ObjectListRecord* r = GetObjectListRecord(wind);
  if (!r) {
    TrashRef(rec->ref);
    TrashRef(rec->latin);
    tossinfstr(rec->icons);
    delete rec;
    return;
  }
  DialogPtr dial = GetDialogFromWindow(wind);
  SetObjectWindowString(wind, "Latin Square Partitions:");
  Rect ok{}, button{};
  GetDItemRect(dial, kObjectListOK, &ok);
  GetDItemRect(dial, kObjectListCancel, &button);
  // The OK button is hidden and the second button takes over its place and size as "Choose..".
  VisDItem(dial, kObjectListOK, 0);
  // The button's control moves with it.
  OffsetDItem(wind, kObjectListCancel, static_cast<short>(ok.left - button.left), static_cast<short>(ok.top - button.top),
              0);
  // The first call moved the button, this one stretches it by the difference in size: an OK button
  // 80 wide and a button 70 wide add 10 to the right edge.
  OffsetDItem(wind, kObjectListCancel, static_cast<short>((ok.right - ok.left) - (button.right - button.left)),
              static_cast<short>((ok.bottom - ok.top) - (button.bottom - button.top)), 1);
  SetButtonTitle(dial, kObjectListCancel, "Choose..");
  r->rec.data = reinterpret_cast<intptr_t>(rec);
  // The record is released here, so this procedure has to replace the list's own.
  r->rec.CloseProc = CloseLatinSquarePartitions;
  r->rec.EventProc = LatinSquarePartitionsEvent;
  r->listRec.moveable = 1;
  ShowWindow(wind);
  SelectWindow(wind);
}

// Rebuilds the icon codes, one per token of the partition list: -1 for a separator, 0 for an
// external column, otherwise the member icon. "A ; B" with B external gives the member icon, -1
// and 0.
void ResetLatinSquareInfo(LatinSquarePartitionsRec* rec, VersionMarker** vm) {
  if (!rec || !rec->latin || !rec->icons) return;
  // Validation can change the tokens, so it comes before they are counted.
  ValidateLatin(rec->latin, rec->ref);
  zeroinf(rec->icons);
  EntryRef* factTypes = LocateAttrib(rec->ref, "FactTypes");
  const short factors = CountTokensWithVersions(rec->ref, vm);
  const short kinds = factTypes ? CountTokensWithVersions(factTypes, vm) : 0;
  const short n = CountTokensWithVersions(rec->latin, vm);
  for (short i = 0; i < n; i++) {
    const std::string name = Token(rec->latin, i, vm);
    short icon = kLatinMemberIcon;
    if (name == ";") {
      icon = -1;
    } else {
      for (short k = 0; k < factors; k++) {
        // The first column with the name decides. A name found in no column keeps the member icon.
        if (stricmp_2(Token(rec->ref, k, vm).c_str(), name.c_str()) != 0) continue;
        // An external column of a factor table is a factor entry of its own.
        if (k < kinds && startsWith(Token(factTypes, k, vm).c_str(), "Ext")) icon = 0;
        break;
      }
    }
    infaddint(rec->icons, icon);
  }
}

short LatinSquarePartitionsFilter(EntryRef*, LogicalAddress data, WindowPtr, short index, VersionMarker** vm,
                                  SInt32* icon, LineDrawProc* proc) {
  LatinSquarePartitionsRec* rec = RecOf(data);
  if (!rec) return 1;
  // Row 0 starts a new pass and refreshes the codes that the later rows read, so a reading has to
  // begin there.
  if (index == 0) ResetLatinSquareInfo(rec, vm);
  const short code = IconAt(rec, index);
  if (code == -1) {
    *proc = LatinSquarePartitionsDrawLine;
    return filter_ADD_LINE;
  }
  // The resource goes in the high 16 bits and the icon number in the low 16. The unsigned cast
  // keeps a negative number from spreading its sign bits over the high half.
  if (code != 0) {
    *icon = (static_cast<SInt32>(ApplicationResource) << 16) | static_cast<UInt16>(code);
    return 1 | filter_SET_ICON;
  }
  std::string name = Token(rec->latin, index, vm);
  EntryRef* factor = LocateEntry(name.data());
  *icon = factor ? GetIconNumber(factor, vm)
                 : (static_cast<SInt32>(ApplicationResource) << 16) | static_cast<UInt16>(kFactorIcon);
  return 1 | filter_SET_ICON;
}

void LatinSquarePartitionsDrawLine(Rect* box, Cell, LogicalAddress, WindowPtr) {
  if (!box) return;
  const short mid = static_cast<short>((box->top + box->bottom) / 2);
  PenPat(&qd.gray);
  MoveTo(box->left, mid);
  LineTo(static_cast<short>(box->right - 1), mid);
  // The pen belongs to the port, so it is set back to black for whatever is drawn next.
  PenPat(&qd.black);
}

void ChangeLatinSqPartitions(EntryRef*, HierRec*, LogicalAddress data, Cell, WindowPtr wind) {
  LatinSquarePartitionsRec* rec = RecOf(data);
  ObjectListRecord* r = GetObjectListRecord(wind);
  if (!rec || !r || !(r->listRec.hitFlag & kListHitMoved)) return;
  // Cleared before the move, because both the list's callback and the event procedure can arrive
  // here; the second call then finds nothing to do.
  r->listRec.hitFlag = static_cast<int16_t>(r->listRec.hitFlag & ~kListHitMoved);
  // Every token is one row: names as rows, separators as lines.
  const short from = r->listRec.itemMoved, to = r->listRec.toBefore;
  const short n = CountTokens(rec->latin);
  if (from < 0 || from >= n || to < 0 || from == to) return;
  // The text is copied out before its token is deleted.
  std::string text = Token(rec->latin, from, nullptr);
  StartScriptUndoable(GetDialogFromWindow(wind), "Move");
  KillATok(rec->latin, from, 1);
  const short left = CountTokens(rec->latin);
  // The target counts in the shortened list. With "A ; B", moving row 0 to 2 leaves two tokens, so
  // A goes to the end and the result is "; B A".
  AddATok(rec->latin, to >= left ? -1 : to, 1, text.data());
  // Done inside the same undoable step, so undo takes back the move together with what validation
  // changed.
  ValidateLatin(rec->latin, rec->ref);
  EndScriptUndoable();
  LSetSelect(false, Cell{from, 0}, r->list);
  ReadInObjectList(wind, 1, 0, r->FilterProc);
  const short rows = (**r->list).dataBounds.bottom;
  // Validation may have left fewer rows than before, so the selection is held to the last one.
  const short target = std::min<short>(to, static_cast<short>(rows - 1));
  if (target >= 0) LSetSelect(true, Cell{target, 0}, r->list);
}

short LatinSquarePartitionsEvent(WindowPtr wind, EventRecord* event) {
  LatinSquarePartitionsRec* rec = GetLatinSquarePartitionsRec(wind);
  int16_t hit = 0;
  ObjectListEventProc(wind, event, &hit);
  // Handling the event may have closed the window and freed `rec`, so the list record is fetched
  // again and `rec` is not used without it.
  ObjectListRecord* r = GetObjectListRecord(wind);
  if (!rec || !r) return 1;
  if (r->listRec.hitFlag & kListHitMoved) ChangeLatinSqPartitions(nullptr, nullptr, rec, Cell{0, 0}, wind);
  if (hit == kObjectListCancel && GetObjectListRecord(wind)) SetCrossingTypeIndex(rec->ref, rec->set, 0);
  return 1;
}

short CloseLatinSquarePartitions(WindowPtr wind) {
  // Our record goes first, while the window can still be identified. Clearing the data afterwards
  // makes a further lookup return null, so the record is not freed twice.
  if (LatinSquarePartitionsRec* rec = GetLatinSquarePartitionsRec(wind)) {
    TrashRef(rec->ref);
    TrashRef(rec->latin);
    if (rec->icons) tossinfstr(rec->icons);
    delete rec;
    if (ObjectListRecord* r = GetObjectListRecord(wind)) r->data = nullptr;
  }
  return CloseObjectList(wind);
}
