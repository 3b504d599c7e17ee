// The entry list dialog ("EntryList", 'ENTL'): a list of script entries,
// one row each with its display name and current value, from which the
// user opens any listed entry's own dialog. It edits nothing itself; the
// rows follow the listed entries through their version markers while the
// dialog is open.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "attributes/AttributeModules.h"
#include "attributes/EditorFrame.h"
#include "attributes/lists/ListsCommon.h"
#include "attributes/lists/ListsEditors.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/lists/List.h"
#include "platform/text/PascalStrings.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuesToText.h"
#include "shell/services/ExtensionCalls.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/WindowPosition.h"
#include "toolkit/drawing/ColorDepth.h"
#include "toolkit/drawing/WindowRedraw.h"

namespace {

constexpr const char* kTemplateName = "EntryList";
constexpr const char* kHeader = "EntryList";
enum : short { kOK = 1, kCancel = 2, kList = 3, kDefaultItem = 4 };
// Cell bytes: enabled, always 1, the text's length, the text.
enum : int { kCellEnabled = 0, kCellOne = 1, kCellLength = 2, kCellText = 3 };
constexpr size_t kMaxRowText = 255;

// Command-O OK; Command-C and Command-period Cancel.
const unsigned char kKeyMap[] = {'#', 'o', kOK, 'O', kOK, 'c', kCancel, 'C', kCancel, '.', kCancel, 0};

// The dialog's record. The window's reference value is 32 bits and holds
// no pointer, so the one open dialog's record is kept here.
struct EntryListRec {
  WindowProcRec procRec{};
  EntryRef* ref = nullptr;
  VersionMarker* vm = nullptr;
  TokenValue* toks = nullptr;
  SInt16 count = 0;
  ListHandle list = nullptr;
  ListDialogItemStruct listRec{};
  DialogPtr dial = nullptr;
};
EntryListRec* openList = nullptr;

struct QuietMisses : QuietReads {
  QuietMisses() : QuietReads(kQuietAttribNotFound) {}
};

std::vector<char> Writable(const char* s) { return std::vector<char>(s, s + std::strlen(s) + 1); }

// The entry token i names: its reference, the entry of its name, or none
// for a separator (a text beginning with "-") and a name of no entry.
EntryRef* RowEntry(EntryListRec* rec, SInt16 i, bool report) {
  const TokenValue& t = rec->toks[i];
  if (t.flags == reference_tok_info) return t.result.ref;
  const char* name = t.result.string;
  if (!name || name[0] == '-') return nullptr;
  std::vector<char> key = Writable(name);
  EntryRef* entry = LocateEntry(key.data());
  if (!entry && report) {
    std::snprintf(err_msg, sizeof err_msg, "The entry \"%s\" was not found.", name);
    MsgPrint(kHeader, 2, err_msg, 18, LogFP);
  }
  return entry;
}

void SetRowCell(EntryListRec* rec, SInt16 row, bool enabled, const std::string& text) {
  const std::string cut = text.substr(0, kMaxRowText);
  std::vector<UInt8> cell(kCellText + cut.size());
  cell[kCellEnabled] = enabled ? 1 : 0;
  cell[kCellOne] = 1;
  cell[kCellLength] = static_cast<UInt8>(cut.size());
  std::memcpy(cell.data() + kCellText, cut.data(), cut.size());
  LSetCell(cell.data(), static_cast<int16_t>(cell.size()), Cell{row, 0}, rec->list);
}

// Type-ahead reads the row's text behind its three header bytes.
int16_t EntryListCompare(Ptr cell, Ptr typed, int16_t cellLen, int16_t typedLen) {
  if (cellLen <= kCellText) return 1;
  return StandardListCompare(cell + kCellText, typed, static_cast<int16_t>(cellLen - kCellText), typedLen);
}

// The tokens and markers of the rows, released.
void FreeInformation(EntryListRec* rec) {
  if (rec->toks) FreeToks(rec->toks, rec->count);
  rec->toks = nullptr;
  rec->count = 0;
  ReleaseVersionMarkers(&rec->vm);
  rec->vm = nullptr;
}

// Fills the rows from the source tokens, gathering the markers of all
// that they show.
void ReadInListInfo(EntryListRec* rec) {
  FreeInformation(rec);
  EntryRef* source = rec->ref;
  {
    QuietMisses quiet;
    if (EntryRef* attr = LocateAttrib(rec->ref, "EntryList")) source = attr;
  }
  SInt16 count = 0;
  rec->toks = GetToksAndRefsWithVersions(source, &count, &rec->vm);
  rec->count = rec->toks ? count : 0;

  LSetDrawingMode(false, rec->list);
  ListBounds bounds{};
  GetListDataBounds(rec->list, &bounds);
  const SInt16 rows = bounds.bottom;
  if (rows > rec->count) LDelRow(static_cast<int16_t>(rows - rec->count), rec->count, rec->list);
  if (rows < rec->count) LAddRow(static_cast<int16_t>(rec->count - rows), rows, rec->list);

  for (SInt16 i = 0; i < rec->count; ++i) {
    EntryRef* entry = RowEntry(rec, i, true);
    if (!entry) {
      SetRowCell(rec, i, false, "-");
      continue;
    }
    std::string name;
    {
      QuietMisses quiet;
      const char* item = GetAttribTokWithVersions(entry, "ItemName", 0, &rec->vm);
      name = item ? item : lists_detail::NameOf(entry);
    }
    char value[256];
    EntriesToBufferWithVersions(entry, value, 1, sizeof value, &rec->vm);
    bool enabled = true;
    {
      QuietMisses quiet;
      if (EntryRef* attr = LocateAttrib(entry, "Enabled")) {
        const char* first = GetATokWithInfoAndVersions(attr, 0, nullptr, &rec->vm);
        if (first)
          enabled = !lists_detail::IsFalseWord(first);
        else
          rec->vm = AppendOneVersion(rec->vm, attr);
      }
    }
    SetRowCell(rec, i, enabled, name + " :  " + value);
  }
  LSetDrawingMode(true, rec->list);
}

// Fills the rows again when anything they show has changed.
void CheckEntryValueUpdates(WindowPtr) {
  EntryListRec* rec = openList;
  if (!rec || SameVersions(rec->vm)) return;
  ReadInListInfo(rec);
  UpdateDialogList(rec->dial, kList);
}

// The dialog's filter: the rows kept current, then the key filter.
Boolean CheckVersionMarker(WindowPtr wind, EventRecord* event, int16_t* hit) {
  CheckEntryValueUpdates(wind);
  return KeyFilter(GetDialogFromWindow(wind), event, hit);
}

// Runs the dialog of the selected row's entry.
void RunTheDialog(EntryListRec* rec) {
  Cell cell{0, 0};
  if (!LGetSelect(true, &cell, rec->list) || cell.v >= rec->count) return;
  EntryRef* entry = RowEntry(rec, cell.v, false);
  if (!entry) return;
  LActivate(false, rec->list);
  RunDialog(entry, nullptr);
  LActivate(true, rec->list);
}

// The list's drawing: disabled rows grey, separators a line across the
// middle, other rows their text; a selected enabled row inverted.
void EntryListDrawProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell, int32_t lDataOffset, int16_t lDataLen,
                       ListHandle lHandle) {
  if (lMessage != lDrawMsg && lMessage != lHiliteMsg) return;
  if (lDataLen < kCellText) {
    EraseRect(lRect);
    return;
  }
  const auto* data = reinterpret_cast<const UInt8*>(*(**lHandle).cells + lDataOffset);
  const bool enabled = data[kCellEnabled] != 0;
  const int length = std::min<int>(data[kCellLength], lDataLen - kCellText);
  const bool separator = !enabled && length == 1 && data[kCellText] == '-';
  BeginWindowRedraw(lRect, separator ? 1 : 0);
  if (separator) EraseRect(lRect);
  short real = 1;
  if (!enabled) real = SetColorGrayForBox(lRect);
  if (separator) {
    const short mid = static_cast<short>((lRect->top + lRect->bottom) / 2);
    MoveTo(lRect->left, mid);
    LineTo(static_cast<short>(lRect->right - 1), mid);
  } else {
    FontInfo fi;
    GetFontInfo(&fi);
    MoveTo(static_cast<short>(lRect->left + 5), static_cast<short>(lRect->top + fi.ascent));
    DrawText(reinterpret_cast<const char*>(data + kCellText), 0, static_cast<short>(length));
  }
  if (!enabled && !real) {
    // No grey colour: the grey pattern clears half the pixels.
    PenMode(patBic);
    PaintRect(lRect);
    PenNormal();
  }
  if (!enabled) ResetColor(real);
  if (lSelect && enabled) InvertRect(lRect);
  ForeColor(blackColor);
  EndWindowRedraw(1);
}

// Closes the dialog, on every way out.
void CloseOnCancel(LogicalAddress data) {
  auto* rec = static_cast<EntryListRec*>(data);
  FreeInformation(rec);
  openList = nullptr;
  if (rec->list) {
    RemoveListLink(rec->list);
    LDispose(rec->list);
    rec->list = nullptr;
  }
  if (rec->dial) CloseNamedDialog(rec->dial, kTemplateName);
  rec->dial = nullptr;
}

SInt16 ValListRun(DCODParams* params, const char*) {
  DialogPtr dial = OpenNamedDialog(kTemplateName, 0);
  if (!dial) {
    params->returnValue = 0;
    return 1;
  }
  EntryListRec rec;
  rec.ref = params->entry;
  rec.dial = dial;
  PushCancelProc(CloseOnCancel, &rec);
  Rect box{};
  GetDItemRect(dial, kList, &box);
  rec.list = CreateList(dial, &box, 0, 1, 0, 0, EntryListDrawProc, 0);
  InitListRecord(&rec.listRec, rec.list, nullptr);
  rec.listRec.moveable = 0;
  rec.listRec.CompareProc = EntryListCompare;
  (*rec.list)->selFlags = lOnlyOne | lNoNilHilite;
  LSetDrawingMode(false, rec.list);
  LinkListInDialog(dial, kList, rec.list);
  openList = &rec;
  ReadInListInfo(&rec);

  rec.procRec.verify = 42;
  rec.procRec.NeedTimeProc = CheckEntryValueUpdates;
  // Item 1 carries the default outline and answers Return and Enter;
  // item 4 is the place of the outline the dialog once drew itself.
  SetDItemProc(dial, kDefaultItem, OutlineDefaultItemProc);
  SetDialogDefaultItem(dial, kOK);
  if (params->title) {
    Str255 title;
    StringToPString(std::string(params->title).substr(0, 255), title);
    SetWTitle(dial, title);
  }
  CenterDial(dial, -1, 50);
  ShowWindow(dial);
  keyMapping = kKeyMap;
  lists_detail::NoteItem(dial, 0);

  short hit = 0;
  do {
    hit = 0;
    ZYMModalDialog(CheckVersionMarker, &hit);
    if (hit == kList && (rec.listRec.hitFlag & kListHitOpened)) {
      rec.listRec.hitFlag = 0;
      RunTheDialog(&rec);
    }
    if (hit) lists_detail::NoteItem(dial, hit);
  } while (hit != kOK && hit != kCancel);

  PopCancelProc();
  CloseOnCancel(&rec);
  params->returnValue = hit == kOK ? 1 : 0;
  return 1;
}

}  // namespace

SInt16 ValListMain(SInt32 msg, SInt16, void* data, SInt32) {
  return EditorFrameMain(msg, data, 'ENTL', false, ValListRun);
}
