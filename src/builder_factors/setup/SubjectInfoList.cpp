// The subject information list's rows, drawing, marks and item removal.
#include "builder_factors/setup/SubjectInfoList.h"

#include <cstring>
#include <string>

#include "builder_core/attributes/AttributesWindowItems.h"
#include "builder_core/attributes/AttributesWindowLayout.h"
#include "builder_core/attributes/AttributesWindowValues.h"
#include "builder_core/config/AttributeValues.h"
#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_factors/forms/FormTokens.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/port/TextTypes.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/text/PascalStrings.h"
#include "platform/windows/Window.h"
#include "script/read/EntryTable.h"
#include "script/values/TokenRead.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/drawing/CheckMarkTracking.h"
#include "toolkit/drawing/FittedStrings.h"

using namespace forms;

namespace {

// The definition list is flat, so the name for row r is token 4 * r: row 0 starts at token 0 and
// row 2 at token 8.
constexpr short kDefinitionTokens = 4;  // name, type set, type, ";"

// The window's own list wins. Without a window, or when it has no list, the data entry
// "SubjectInfo" is read, so the mark calls also work from the script alone.
EntryRef* Definitions(AttribWindow* aw) { return aw && aw->alistRef ? aw->alistRef : LocateDataEntry("SubjectInfo"); }

// The item named by definition row `row` now (the window's row may be
// older than a change the item dialog just made); "" when there is none.
std::string RowName(short row, AttribWindow* aw) {
  // Rows are turned into names at the moment of use. Callers test for an empty name before they
  // change the script.
  return row >= 0 ? TokenText(Definitions(aw), static_cast<short>(kDefinitionTokens * row)) : "";
}

AttribItemRec* Row(AttribWindow* aw, short row) {
  // Null stands for no window, no rows or a row out of range. The mark calls then skip the cached
  // row but still change the script.
  return aw && aw->items && row >= 0 && row < aw->itemCount ? &aw->items[row] : nullptr;
}

EntryRef* DataHeader(bool create) {
  // With `create` false a missing header stays missing, so a mere question about an item leaves
  // the script unchanged.
  EntryRef* exp = GetCurExpEntry(-1);
  if (!exp) return nullptr;
  return create ? SubOrCreate(exp, "DataHeader") : Sub(exp, "DataHeader");
}

EntryRef* ExistingGroupSpecs() { return Sub(Entry("SubjectNumAndGroup"), "GroupSpecs"); }

// Token positions count from 0, so a name in first place gives 0 and the test must be >= 0.
bool InDataHeader(const char* name) { return FindToken(DataHeader(false), name) >= 0; }
bool IsCriterion(const char* name) { return FindToken(ExistingGroupSpecs(), name) >= 0; }

// `item`'s rectangle with its top moved to `top`, its height kept.
Rect MovedItem(DialogPtr dial, short item, short top) {
  // The dialog's guide items supply a column's left, right and height, and the row supplies only
  // the top. A guide from 10 to 26 moved to top 50 becomes 50 to 66.
  Rect r{};
  GetDItemRect(dial, item, &r);
  const short h = static_cast<short>(r.bottom - r.top);
  r.top = top;
  r.bottom = static_cast<short>(top + h);
  return r;
}

// Only the left and right edges come from the guide. For a cell whose top is 100 the prompt box
// runs from 104 to 120.
Rect PromptBox(DialogPtr dial, const Rect* cell) {
  Rect r = MovedItem(dial, si_PromptGuide, static_cast<short>(cell->top + 4));
  r.bottom = static_cast<short>(r.top + 16);
  return r;
}

// For a cell whose top is 100 the value box runs from 106 to 120, so it ends level with the prompt
// box. Its right edge follows the cell, not the guide.
Rect ValueBox(DialogPtr dial, const Rect* cell) {
  Rect r = MovedItem(dial, si_ValueGuide, static_cast<short>(cell->top + 6));
  r.bottom = static_cast<short>(r.top + 14);
  r.right = static_cast<short>(cell->right - 3);
  return r;
}

// A mark is drawn in its box less `trim` pixels on the right.
void ShowMark(AttribWindow* aw, Rect* box, short trim, short on) {
  // A null box is how callers ask for the change without drawing. The trims they pass (5 for data
  // and log, 2 for group) equal those in SubInfoListProc, so a toggled mark lands exactly where a
  // full row draw puts it.
  if (!aw || !box) return;
  PortSwitch port(aw->wind);
  Rect r = *box;
  r.right = static_cast<short>(r.right - trim);
  DrawCheckMark(&r, on);
}

AttribWindow* WindowOf(DialogPtr dial) { return GetAttribWindow(GetDialogWindow(dial)); }

void DrawPromptText(const AttribItemRec& item, const Rect* box) {
  TextFont(3);
  TextSize(9);
  EraseRect(box);
  MoveTo(box->left, static_cast<short>(box->bottom - 4));
  DrawWideString(item.prompt, static_cast<short>(box->right - box->left), 1);
  // DrawString takes a Pascal string: the 1 is its length byte.
  unsigned char colon[] = {1, ':'};
  DrawString(colon);
  TextFont(0);
  TextSize(0);
}

// Each vertical line stands 2 pixels left of a column's guide item. The foreground colour is put
// back at the end because later drawing in the same port would otherwise turn gray.
void GraySeparators(DialogPtr dial, const Rect* cell) {
  RGBColor saved{}, gray{0x8000, 0x8000, 0x8000};
  GetForeColor(&saved);
  RGBForeColor(&gray);
  for (short item : {si_DataMark, si_LogMark, si_GroupMark, si_ValueGuide}) {
    Rect r{};
    GetDItemRect(dial, item, &r);
    const short x = static_cast<short>(r.left - 2);
    MoveTo(x, cell->top);
    // A rectangle's bottom and right lie just outside it, so the lines stop one pixel short to
    // stay within this row's cell.
    LineTo(x, static_cast<short>(cell->bottom - 1));
  }
  MoveTo(cell->left, static_cast<short>(cell->bottom - 1));
  LineTo(static_cast<short>(cell->right - 1), static_cast<short>(cell->bottom - 1));
  RGBForeColor(&saved);
}

}  // namespace

// Reads the definitions, allocates one row for each, resizes the list, then fills the rows from
// the script. The version markers gathered in `attrib->vm` on the way cover the entries that the
// marks depend on, not just the definitions.
short MakeItemsListFromEntries(AttribWindow* attrib) {
  attrib->hOpen = options.hierarchyOpen ? 1 : 0;
  attrib->oldType = attrib->type;
  short count = 0;
  AttribItemDef* defs = attrib->alistRef ? ReadDefinedAttribsList(attrib->alistRef, nullptr, &count, &attrib->vm)
                                         : nullptr;
  // A negative count is treated as none, since it is multiplied into the allocation size below.
  if (count < 0) count = 0;
  attrib->items = count ? reinterpret_cast<AttribItemRec*>(Malloc(static_cast<SInt32>(count * sizeof(AttribItemRec))))
                        : nullptr;
  // A failed allocation is shown as an empty list, so neither the loop below nor Row ever indexes
  // a null array.
  if (!attrib->items) count = 0;
  // The old row count has to be taken before `itemCount` and the list's bounds are overwritten, as
  // it decides below whether to scroll.
  const short before = attrib->list ? (**attrib->list).dataBounds.bottom : attrib->itemCount;
  attrib->itemCount = count;
  if (attrib->list) {
    // Drawing stays off until the rows are filled, because the drawing procedure reads `items`
    // directly.
    LDoDraw(false, attrib->list);
    SetListSize(attrib->list, count, 1);
    // A changed row count scrolls back to the top; with the same count the user's scroll position
    // is kept.
    if (count != before || attrib->type != attrib->oldType) LScroll(0, -32767, attrib->list);
  }
  EntryRef* exp = attrib->ref;
  EntryRef* header = SubOrCreate(exp, "DataHeader");
  EntryRef* specs = SubOrCreate(LocateGetSubjNum(0, 1), "GroupSpecs");
  for (short i = 0; i < count; ++i) {
    AttribItemRec* item = &attrib->items[i];
    AttribDefToAttribItem(exp, &defs[i], item, "", i, -1, attrib->hrec, 1);
    // The value shown is the item entry's own.
    item->ref = Entry(item->name);
    if (item->ref) {
      // The markers from the first reading are freed and the pointer cleared before
      // GetAttributeValue gets its address, so that it doesn't build on released memory.
      FreeVersionMarkers(item->vm);
      item->vm = nullptr;
      // `value` is a Pascal string. It starts as the definition's default name, or empty without a
      // definition, before the lookup.
      StringToPString(item->desc ? item->desc->defName : "", item->value);
      item->status = GetAttributeValue(item->name, item->value, exp, item->ref, -1, attrib->hrec, &item->vm);
    }
    if (header) CountTokensWithVersions(header, &attrib->vm);
    item->storeInData = FindToken(header, item->name) >= 0 ? 1 : 0;
    // Unlike the other two marks this one holds a time index, 0 for not logged. LogOff uses it to
    // pick the log entry, so it must not be reduced to 0 or 1.
    item->storeInLog = IsLogged(item->name, item->ref, &attrib->vm);
    if (specs) CountTokensWithVersions(specs, &attrib->vm);
    item->groupIt = FindToken(specs, item->name) >= 0 ? 1 : 0;
  }
  if (defs) Free(reinterpret_cast<Ptr>(defs));
  if (attrib->list) LDoDraw(true, attrib->list);
  DoAppendOneVersion(&attrib->vm, exp);
  return 1;
}

void SubInfoListProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell lCell, int32_t, int16_t,
                     ListHandle lHandle) {
  if (lMessage != lDrawMsg && lMessage != lHiliteMsg) return;
  ListDialogItemStruct* rec = GetListDialogRecord(lHandle);
  auto* aw = rec ? static_cast<AttribWindow*>(rec->data) : nullptr;
  AttribItemRec* item = Row(aw, lCell.v);
  if (!item) {
    // A cell without a row behind it is blanked, so that nothing of an earlier row remains.
    if (lMessage == lDrawMsg) EraseRect(lRect);
    return;
  }
  DialogPtr dial = GetDialogFromWindow(aw->wind);
  Rect prompt = PromptBox(dial, lRect);
  if (lMessage == lHiliteMsg) {
    // Inverting twice restores the pixels, so the same call selects and deselects. Only the prompt
    // is highlighted, never the marks or the value.
    InvertRect(&prompt);
    return;
  }
  EraseRect(lRect);
  DrawPromptText(*item, &prompt);
  if (lSelect) InvertRect(&prompt);
  const short markTop = static_cast<short>(lRect->top + 3);
  Rect data = MovedItem(dial, si_DataMark, markTop), log = MovedItem(dial, si_LogMark, markTop),
       group = MovedItem(dial, si_GroupMark, markTop);
  data.right = static_cast<short>(data.right - 5);
  log.right = static_cast<short>(log.right - 5);
  group.right = static_cast<short>(group.right - 2);
  DrawCheckMark(&data, item->storeInData ? 1 : 0);
  DrawCheckMark(&log, item->storeInLog ? 1 : 0);
  DrawCheckMark(&group, item->groupIt ? 1 : 0);
  Rect value = ValueBox(dial, lRect);
  SetDItemRect(dial, aw_ValueBox, &value);
  // A value at its default is left blank. An assigned one is drawn plain and one with another
  // status in italics.
  if (item->status != defaultStatus) {
    ClipRect(&value);
    DrawClickable(&value, item->value, item->status == assignedStatus ? 0 : italic);
    // The clip is opened up again because the separators drawn next lie outside the value box.
    Rect all{-32767, -32767, 32767, 32767};
    ClipRect(&all);
  }
  GraySeparators(dial, lRect);
}

// Finds the row under the mouse, then tests its parts in turn: group, data, log, value, prompt. A
// mark is toggled only if the tracking call reports success.
short AltClickInListBox(DialogPtr dial, Point where, EventModifiers modifiers) {
  AttribWindow* aw = WindowOf(dial);
  if (!aw) return 0;
  for (short row = 0; row < aw->itemCount; ++row) {
    Rect cell{};
    if (!AttribRowRect(aw, row, &cell) || !PtInRect(where, &cell)) continue;
    // The offset must match the one in SubInfoListProc, or clicks would miss the drawn marks. The
    // boxes are left untrimmed here, so the clickable area is slightly wider than the mark.
    const short markTop = static_cast<short>(cell.top + 3);
    Rect group = MovedItem(dial, si_GroupMark, markTop), data = MovedItem(dial, si_DataMark, markTop),
         log = MovedItem(dial, si_LogMark, markTop);
    if (PtInRect(where, &group)) {
      if (ManualCheckMarkTracking(&group, nullptr)) DoGroupByClick(dial, row, &group);
      return 0;
    }
    if (PtInRect(where, &data)) {
      if (ManualCheckMarkTracking(&data, nullptr)) DoDataFileClick(dial, row, &data);
      return 0;
    }
    if (PtInRect(where, &log)) {
      if (ManualCheckMarkTracking(&log, nullptr)) DoLogFileClick(dial, row, &log);
      return 0;
    }
    Rect value = ValueBox(dial, &cell);
    // A default value isn't drawn, so a click in its place isn't taken as a value click.
    if (aw->items[row].status != defaultStatus && PtInRect(where, &value)) {
      SelectListItem(row, aw->list);
      // All rows share one value item, and drawing leaves it at the row drawn last. It is moved to
      // the clicked row before the click is handled.
      SetDItemRect(dial, aw_ValueBox, &value);
      DoValueClick(aw, row, 1);
      return 0;
    }
    Rect prompt = PromptBox(dial, &cell);
    if ((modifiers & optionKey) && PtInRect(where, &prompt)) {
      char name[320];
      // The call below takes a writable name, so it gets a copy and not the row's own text.
      nstrcpy(name, aw->items[row].name, sizeof name);
      // The change is one step, as every other change of the list.
      StartScriptUndoable(dial, "Prompt Change");
      GetOrChangeSubjectInfoType(aw, aw->alistRef, nullptr, name, nullptr, row, 1);
      EndScriptUndoable();
    }
    return 0;
  }
  return 0;
}

// A missing row returns before the step is opened. Since GroupOn may log the item as well, one
// undo takes back both changes.
void DoGroupByClick(DialogPtr dial, short row, Rect* box) {
  AttribWindow* aw = WindowOf(dial);
  AttribItemRec* item = Row(aw, row);
  if (!item) return;
  StartScriptUndoable(dial, "Group");
  if (item->groupIt) GroupOff(row, aw, box);
  else GroupOn(row, aw, box);
  EndScriptUndoable();
}

void DoDataFileClick(DialogPtr dial, short row, Rect* box) {
  AttribWindow* aw = WindowOf(dial);
  AttribItemRec* item = Row(aw, row);
  if (!item) return;
  StartScriptUndoable(dial, "Data File");
  if (item->storeInData) StoreOff(row, aw, box);
  else StoreOn(row, aw, box);
  EndScriptUndoable();
}

// LogOff may also end the grouping; both changes then fall into this one step.
void DoLogFileClick(DialogPtr dial, short row, Rect* box) {
  AttribWindow* aw = WindowOf(dial);
  AttribItemRec* item = Row(aw, row);
  if (!item) return;
  StartScriptUndoable(dial, "Log");
  if (item->storeInLog) LogOff(row, aw, box);
  else LogOn(row, aw, box);
  EndScriptUndoable();
}

void GroupOn(short row, AttribWindow* aw, Rect* box) {
  std::string name = RowName(row, aw);
  if (name.empty()) return;
  const short pos = MakeGroupCriteria(name.data(), 0);
  if (AttribItemRec* item = Row(aw, row)) item->groupIt = pos;
  ShowMark(aw, box, 2, pos >= 0 ? 1 : 0);
  // A criterion is always logged; the script says whether it is now (the
  // row may still show what the item dialog just took away).
  if (pos >= 0 && !IsLogged(name.data(), nullptr, nullptr)) {
    Rect logBox{};
    Rect* lb = nullptr;
    if (aw && box) {
      // The group box's top is reused, so the log mark is drawn in the same row.
      logBox = MovedItem(GetDialogFromWindow(aw->wind), si_LogMark, box->top);
      lb = &logBox;
    }
    // LogOn never calls back into grouping, so the two can't loop.
    LogOn(row, aw, lb);
  }
}

// The item stays logged: grouping requires logging, but not the other way round.
void GroupOff(short row, AttribWindow* aw, Rect* box) {
  std::string name = RowName(row, aw);
  if (name.empty()) return;
  RemoveGroupCriteria(name.data());
  if (AttribItemRec* item = Row(aw, row)) item->groupIt = 0;
  ShowMark(aw, box, 2, 0);
}

void StoreOn(short row, AttribWindow* aw, Rect* box) {
  std::string name = RowName(row, aw);
  EntryRef* header = DataHeader(true);
  if (name.empty() || !header) return;
  // The name is appended without a check for an earlier listing, so the caller must know that the
  // item isn't stored yet. DoDataFileClick goes by the row's mark.
  DeepAppendToken(header, name);
  // The count after an append serves only as a nonzero "on" value.
  if (AttribItemRec* item = Row(aw, row)) item->storeInData = TokenCount(header);
  ShowMark(aw, box, 5, 1);
}

void StoreOff(short row, AttribWindow* aw, Rect* box) {
  std::string name = RowName(row, aw);
  if (name.empty()) return;
  KillTokenInList(DataHeader(false), name.data(), 1);
  if (AttribItemRec* item = Row(aw, row)) item->storeInData = 0;
  ShowMark(aw, box, 5, 0);
}

void LogOn(short row, AttribWindow* aw, Rect* box) {
  std::string name = RowName(row, aw);
  if (name.empty()) return;
  const short at = StoreInLogFile(name.data());
  // The result is kept as the time index that LogOff later uses to find the log entry.
  if (AttribItemRec* item = Row(aw, row)) item->storeInLog = at;
  ShowMark(aw, box, 5, 1);
}

void LogOff(short row, AttribWindow* aw, Rect* box) {
  std::string name = RowName(row, aw);
  if (name.empty()) return;
  AttribItemRec* item = Row(aw, row);
  // The item leaves the log entry of the time it is logged at, which need
  // not be "RunStart".
  short at = item && item->storeInLog ? item->storeInLog : IsLogged(name.data(), nullptr, nullptr);
  // When neither the row nor the script gives a time, run start is assumed.
  if (at < 1) at = time_RunStart;
  const std::string logName = std::string("Log") + prompts[at];
  // The entry is looked up first, so GetLogEntry is called only for a log that exists.
  if (Entry(logName.c_str())) KillTokenInList(GetLogEntry(at), name.data(), 1);
  if (item) item->storeInLog = 0;
  ShowMark(aw, box, 5, 0);
  // A criterion has to be logged, so an item that leaves the log also stops being one. Without a
  // row the script is asked.
  const bool criterion = item ? item->groupIt != 0 : IsCriterion(name.c_str());
  if (criterion) {
    Rect groupBox{};
    Rect* gb = nullptr;
    if (aw && box) {
      groupBox = MovedItem(GetDialogFromWindow(aw->wind), si_GroupMark, box->top);
      gb = &groupBox;
    }
    GroupOff(row, aw, gb);
  }
}

// The definition must go last: the mark calls find the item's name through its definition row, and
// once that is deleted `which` would point at the next item.
void KillSubInfoTokenRec(AttribWindow* attrWind, EntryRef* items, short which, SubInfoTokenRec* sinfo,
                         short killCriteria, short killEntry) {
  if (!items || !sinfo) return;
  KillTokenInList(Entry("Console"), sinfo->name, 1);
  // Menu items count from 1 and item 1 is "Never", so 0 and 1 name no entry. A `curRecord` of 4
  // gives prompts[3], the run start.
  if (sinfo->curRecord > 1) {
    const std::string log = std::string("Log") + prompts[sinfo->curRecord - 1];
    KillTokenInList(Entry(log.c_str()), sinfo->name, 1);
  }
  if (sinfo->curPrompt > 1) KillTokenInList(Entry(prompts[sinfo->curPrompt - 1]), sinfo->name, 1);
  // Without a window the marks are read from the script.
  AttribItemRec* item = Row(attrWind, which);
  // All three marks are read before the first is taken away, because LogOff can change the group
  // mark too.
  const bool grouped = item ? item->groupIt != 0 : IsCriterion(sinfo->name);
  const bool logged = item ? item->storeInLog != 0 : IsLogged(sinfo->name, nullptr, nullptr) != 0;
  const bool stored = item ? item->storeInData != 0 : InDataHeader(sinfo->name);
  if (grouped) GroupOff(which, attrWind, nullptr);
  if (logged) LogOff(which, attrWind, nullptr);
  if (stored) StoreOff(which, attrWind, nullptr);
  if (killEntry && Entry(sinfo->name)) DeleteEntry(sinfo->name);
  // A null new name asks for the criteria to be removed instead of renamed.
  if (killCriteria) RenameCriteria(sinfo->name, nullptr);
  DeleteAttribListItem(items, nullptr, sinfo->name, which);
}
