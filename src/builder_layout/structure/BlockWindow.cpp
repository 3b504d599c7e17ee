// The block window: opening and closing, reading the block from the script,
// the rows and their drawing, the count and duration fields, the weights
// edited in place, adding, removing, copying and reordering trial types,
// the access-type pop-up, renaming, and the idle re-read.
#include "builder_layout/structure/BlockWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/codecs/TimingCodecs.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/BuilderWindowHooks.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/EditCut.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/ObjectNames.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/preview/HierarchyWindow.h"
#include "builder_core/preview/PreviewRuns.h"
#include "builder_core/tree/LinkCheck.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/tree/TreeSupport.h"
#include "builder_core/window/BuilderClipboard.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "builder_layout/structure/BlockListWindow.h"
#include "builder_layout/structure/ExperimentWindow.h"
#include "builder_layout/structure/StructureObjects.h"
#include "builder_layout/structure/StructureSupport.h"
#include "builder_layout/trial/TrialObjects.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/time/Clock.h"
#include "platform/time/DateTime.h"
#include "platform/windows/Window.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/menus/Menus.h"
#include "shell/menus/WindowsMenu.h"
#include "shell/startup/ShellGlobals.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/TextUndo.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/windows/RefWindows.h"

namespace {

using namespace structure_windows;

// Keeps a dialog in step with one block of the script. Opening builds a BlockWindowData, registers
// the window and calls RereadBlockData, which fills the fields and list from the script and notes
// the versions it read. Field edits are first stamped with the clock and written later, when
// another item is hit, the window changes activation, a menu is used or the idle pause runs out.
// List edits go to the script at once. BlockBackground compares the noted versions and re-reads
// after a change, so several writers leave the display to it. Since a callback may close the
// window, code looks the record up again through GetBlockWindowData.
constexpr SInt32 kBlockWindowCode = '!blk';
constexpr short kRowHeight = 18;
constexpr short kListFont = 3;
constexpr short kListFontSize = 9;
constexpr short kNameLeft = 25;
constexpr short kWeightLeft = 170;
constexpr short kTrialIcon = 182;
constexpr short kGridIcon = 188;
constexpr short kEditNewItem = 17;
constexpr short kEditGetItem = 18;
// The Build menu keeps this many leading items when the window's menus are taken down; BlockMenus
// deletes whatever follows them.
constexpr short kBuildFixedItems = 10;
// Names two places: the live attribute that puts a block in duration mode, and the data attribute
// where BlockToggleDurationExistence keeps the value while the block runs by count.
const char kBlockDuration[] = "BlockDuration";
const char kDefaultDuration[] = "60";

// The register GetBlockWindowData checks before it trusts a window's reference value. A window
// must be in here before RereadBlockData can work on it, and must leave before its record is
// freed.
std::vector<WindowPtr> openBlockWindows;

// Seconds of the clock (never 0, which marks "nothing pending").
DialogPtr Dial(WindowPtr wind) { return GetDialogFromWindow(wind); }

// Text without leading digits gives 0 rather than an error, and anything after the number is
// ignored: "12 s" reads as 12, "abc" as 0.
SInt32 ReadLong(const std::string& text) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  return end == text.c_str() ? 0 : static_cast<SInt32>(value);
}

// A null entry gives null, so lookups can be chained without a test at every step.
EntryRef* Attr(EntryRef* ref, const char* name) { return ref ? LocateAttrib(ref, name) : nullptr; }
EntryRef* Attr(EntryRef* ref, short slot) { return Attr(ref, BuilderString(slot)); }

EntryRef* TrialTypes(BlockWindowData* d) { return Attr(d->ref, _str_TRIAL_TYPES); }

void Message(short text, const char* a = "", const char* b = "") {
  char message[512];
  std::snprintf(message, sizeof message, BuilderString(text), a, b);
  MsgPrint(BuilderString(_SB_ERROR), 0, message, ALLOW_OK | OK_DEFAULT, nullptr);
}

// Icons other than the experiment's and the group's fall through to the block word, so the result
// can go straight into a window title.
short KindWord(short icon) {
  if (icon == kExperimentIcon) return _str_EXPERIMENT;
  if (icon == kGroupIcon) return _str_GROUP;
  return _str_BLOCK;
}

// The mode has no flag of its own: a duration of -1 means the block runs by count, and another
// value, 0 included, means it runs by duration.
bool ByDuration(BlockWindowData* d) { return d->info.duration != -1; }

// The row's cell text: name, backslash, weight, then "g" or "x".
std::string CellText(ListHandle list, short row) {
  char buffer[512];
  short len = sizeof buffer;
  LGetCell(buffer, &len, Cell{row, 0}, list);
  return std::string(buffer, std::max<short>(len, 0));
}

// Takes what lies between the last backslash and the final letter. For "Go\12x" the size is 6 and
// the slash is at 2, so 6 - 2 - 2 = 2 characters are taken from position 3: "12". A cell without a
// backslash, or with nothing after it, counts as weight 1. The search runs from the right so that
// a backslash in the name does no harm.
std::string WeightOf(const std::string& cell) {
  const size_t slash = cell.rfind('\\');
  if (slash == std::string::npos || cell.size() < slash + 2) return "1";
  return cell.substr(slash + 1, cell.size() - slash - 2);
}

short RowCount(ListHandle list) { return list ? (**list).dataBounds.bottom : 0; }

// Rows come back in ascending order, which DeleteSelectedTrial relies on when it walks them
// backwards. A null list gives no rows.
std::vector<short> SelectedRows(ListHandle list) {
  std::vector<short> rows;
  for (short r = 0; r < RowCount(list); r++) {
    Cell c{r, 0};
    if (LGetSelect(false, &c, list)) rows.push_back(r);
  }
  return rows;
}

// Draws a row: icon, the name cut to end before the weight column, and the
// weight, so a long name never hides the weight.
void TrialTypeListProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell, int32_t lDataOffset, int16_t lDataLen,
                       ListHandle lHandle) {
  // Highlighting inverts the row already drawn, so this message must return before the erase
  // below.
  if (lMessage == lHiliteMsg) {
    InvertRect(lRect);
    return;
  }
  if (lMessage != lDrawMsg || lDataLen <= 0) return;
  EraseRect(lRect);
  // The cells of a list share one block of memory, so the row's text is found by offset and length
  // and has no terminating null.
  const std::string cell(*(**lHandle).cells + lDataOffset, lDataLen);
  const size_t slash = cell.rfind('\\');
  const std::string name = slash == std::string::npos ? cell : cell.substr(0, slash);
  const std::string weight = WeightOf(cell);
  // The last letter of the cell, put there by RereadBlockData, picks the icon: "g" for a grid
  // trial type, otherwise the plain trial icon.
  const bool grid = !cell.empty() && cell.back() == 'g';
  Rect box{};
  box.top = static_cast<short>(lRect->top + (kRowHeight - 16) / 2);
  box.bottom = static_cast<short>(box.top + 16);
  box.left = static_cast<short>(lRect->left + 3);
  box.right = static_cast<short>(box.left + 16);
  PlotSmallIcon((static_cast<SInt32>(ApplicationResource) << 16) | (grid ? kGridIcon : kTrialIcon), &box);
  TextFont(kListFont);
  TextSize(kListFontSize);
  // The name may use 170 - 25 - 4 = 141 pixels; the loop below drops characters from its end until
  // it fits.
  const short room = static_cast<short>(kWeightLeft - kNameLeft - 4);
  short shown = static_cast<short>(std::min<size_t>(name.size(), 255));
  while (shown > 0 && TextWidth(name.data(), 0, shown) > room) shown--;
  const short baseline = static_cast<short>(lRect->bottom - 4);
  MoveTo(static_cast<short>(lRect->left + kNameLeft), baseline);
  DrawText(name.data(), 0, shown);
  MoveTo(static_cast<short>(lRect->left + kWeightLeft), baseline);
  DrawText(weight.data(), 0, static_cast<short>(std::min<size_t>(weight.size(), 255)));
  // The port is shared with the rest of the dialog, so the font and size go back to the defaults
  // before leaving.
  TextFont(0);
  TextSize(0);
  if (lSelect) InvertRect(lRect);
}

// Draws more than its own item: the access title, the large icon and the grey doubles of hidden
// fields are painted here in one pass. That is why OpenBlockWindow gives the icon and the grey
// boxes the empty NoDraw procedure.
void DrawCondAccessMenu(DialogPtr dial, int16_t which) {
  BlockWindowData* d = GetBlockWindowData(dial);
  if (!d) return;
  MenuHandle menu = AccessMenu();
  Str255 title{};
  if (menu) GetMenuItemText(menu, d->condAccessOrder, title);
  // The menu text is a Pascal string: its first byte is the length and the characters start at the
  // second.
  DrawPullDownItem(dial, which, std::string(reinterpret_cast<const char*>(title + 1), title[0]).c_str());
  Rect box{};
  GetDItemRect(dial, blk_Icon, &box);
  PlotLargeIcon((static_cast<SInt32>(ApplicationResource) << 16) | static_cast<UInt16>(d->icon), &box);
  if (!IsShownDItem(dial, blk_Count)) DrawGrayTextBox(dial, blk_GrayCount, blk_Count);
  if (!IsShownDItem(dial, blk_Duration)) DrawGrayTextBox(dial, blk_GrayDuration, blk_Duration);
  if (!IsShownDItem(dial, blk_Secs)) DrawGrayTextBox(dial, blk_GraySecs, blk_Secs);
}

void NoDraw(DialogPtr, int16_t) {}

void CheckBlockMenuEnables(WindowPtr wind) {
  BlockWindowData* d = GetBlockWindowData(wind);
  // An inactive window leaves its Open button alone; BlockMenus calls this again on activation,
  // after the active flag is set.
  if (!d || !d->active) return;
  EnableDItem(Dial(wind), blk_Open, SelectedRows(d->list).empty() ? 0 : 1);
}

void SetEditItems(short slot) {
  MenuHandle edit = GetMenuHandle(kEditMenu);
  if (!edit) return;
  const char* word = BuilderString(slot);
  SetMenuItemText(edit, kEditNewItem, BuildNewOrGetMenuItem(1, word));
  SetMenuItemText(edit, kEditGetItem, BuildNewOrGetMenuItem(0, word));
}

// Writes a stamped name first, then a stamped count or duration. The record is fetched again
// between the two because renaming runs a re-read and other windows' code.
void CommitPending(WindowPtr wind) {
  BlockWindowData* d = GetBlockWindowData(wind);
  if (!d) return;
  if (d->nameHasChanged) ChangeBlockName(wind);
  if ((d = GetBlockWindowData(wind)) && d->needsCountUpdate) ChangeBlockCount(wind);
}

// Installed as the builder's menu handler while a block window is active. It accepts the weight
// being edited and writes the pending fields, so that a menu command works on a script that
// matches the screen. It returns 0 when the front window is not a block window.
short HandleBlockWindowMenus(short) {
  WindowPtr wind = FrontWindow();
  if (!GetBlockWindowData(wind)) return 0;
  EndPortEdit(wind, 1);
  CommitPending(wind);
  CheckBlockMenuEnables(wind);
  return 1;
}

void BlockMenus(WindowPtr wind, bool on) {
  if (on) {
    SetEditItems(_str_TRIAL);
    CheckBlockMenuEnables(wind);
    BuilderMenuItemHandler = HandleBlockWindowMenus;
    return;
  }
  // Items are deleted from the end until the fixed ones remain, so the loop needs no index that
  // shifts as the menu shrinks.
  if (MenuHandle build = GetMenuHandle(kBuildMenuID))
    while (CountMenuItems(build) > kBuildFixedItems) DeleteMenuItem(build, CountMenuItems(build));
  // The handler is cleared only if it is still this window's; one installed by another window in
  // the meantime stays in place.
  if (BuilderMenuItemHandler == HandleBlockWindowMenus) BuilderMenuItemHandler = nullptr;
  SetEditItems(_str_OBJECT);
}

// Shows the fields of one mode and the greyed doubles of the other's.
void ShowMode(WindowPtr wind, BlockWindowData* d) {
  // Both the radio buttons and the visible fields follow from d->info, so ReadBlockInformation
  // must have run first. The field of the unused mode gets a stand-by text: count "1" in duration
  // mode, the default duration in count mode.
  DialogPtr dial = Dial(wind);
  const bool duration = ByDuration(d);
  SetDItemValue(dial, blk_ByCount, duration ? 0 : 1);
  SetDItemValue(dial, blk_ByDuration, duration ? 1 : 0);
  EnableDItem(dial, blk_Fixed, duration ? 0 : 1);
  EnableDItem(dial, blk_Scalable, duration ? 0 : 1);
  for (short item : {blk_Count, blk_GrayDuration, blk_GraySecs}) VisDItem(dial, item, duration ? 0 : 1);
  for (short item : {blk_GrayCount, blk_Duration, blk_Secs}) VisDItem(dial, item, duration ? 1 : 0);
  if (duration) {
    SetItemText(wind, blk_Duration, std::to_string(d->info.duration));
    SetItemText(wind, blk_Count, "1");
  } else {
    SetItemText(wind, blk_Count, std::to_string(d->info.count));
    SetDItemValue(dial, blk_Scalable, d->info.scalable ? 1 : 0);
    SetDItemValue(dial, blk_Fixed, d->info.scalable ? 0 : 1);
    SetItemText(wind, blk_Duration, kDefaultDuration);
  }
}

// Called on the first read only; later reads resize the list that exists. The list is linked to
// its dialog item here, so both closing paths must call RemoveListLink before LDispose.
void MakeList(WindowPtr wind, BlockWindowData* d, short rows) {
  Rect box{};
  GetDItemRect(Dial(wind), blk_List, &box);
  box.right = static_cast<short>(box.right - 15);
  d->list = CreateList(wind, &box, rows, 1, static_cast<short>(box.right - box.left), kRowHeight, TrialTypeListProc,
                       0);
  InitListRecord(&d->listRec, d->list, nullptr);
  d->listRec.moveable = 1;
  // Added to the flags already set: a click selects one row at a time. A selection made by program
  // does not clear the others, which is why RearrangeListItems deselects the old row itself.
  SetListSelectionFlags(d->list, static_cast<uint8_t>(GetListSelectionFlags(d->list) | lOnlyOne));
  LinkListInDialog(Dial(wind), blk_List, d->list);
}

// Goes through the window's registered close procedure if it has one, and otherwise calls
// CloseBlockWindow directly. After this call the caller's record pointer must not be used.
void CloseThis(WindowPtr wind) {
  WindowProcRec* procs = WindowProcs(wind);
  if (procs && procs->CloseProc) procs->CloseProc(wind);
  else CloseBlockWindow(wind);
}

}  // namespace

BlockWindowData* GetBlockWindowData(WindowPtr wind) {
  // The reference value of a window of another kind points to some other record, so membership in
  // the register is tested before the cast. This also makes a repeated call the test for whether
  // the window is still open.
  if (!wind || std::find(openBlockWindows.begin(), openBlockWindows.end(), wind) == openBlockWindows.end())
    return nullptr;
  return reinterpret_cast<BlockWindowData*>(GetWRefCon(wind));
}

// Fills the record for one block and, if vm is given, notes what was read so that a later change
// can be detected. With actualBlock 0 or a null block, the result is a placeholder row: name "-",
// count 1, scalable.
void ReadBlockInformation(EntryRef* block, BlockInfoStruct* out, short actualBlock, VersionMarker** vm) {
  if (!out) return;
  *out = BlockInfoStruct{};
  std::strcpy(out->name, "-");
  out->count = 1;
  out->scalable = 1;
  if (!actualBlock || !block) return;
  nstrcpy(out->name, tree::NameOf(block).c_str(), sizeof out->name);
  // Set before the lookup because -1 is what ByDuration takes as "no duration attribute"; the
  // cleared record holds another value at this point for real blocks.
  out->duration = -1;
  if (EntryRef* duration = Attr(block, kBlockDuration)) {
    const char* tok = GetATokWithInfoAndVersions(duration, 0, nullptr, vm);
    out->duration = tok ? ReadLong(tok) : 0;
    // A duration fixes the count: 1 for a nonzero duration, 0 for a zero or unreadable one. The
    // count attributes are then not looked at.
    out->count = out->duration ? 1 : 0;
    out->scalable = 0;
  } else {
    EntryRef* count = nullptr;
    // The first attribute found wins: the two scalable names are tried before the two fixed ones,
    // and the null test on count stops the later lookups. With none present, the defaults of count
    // 1 and scalable stay.
    for (short slot : {_str_CYCLES, _str_BLOCK_COUNT})
      if (!count && (count = Attr(block, slot))) out->scalable = 1;
    for (short slot : {_str_FIXED_CYCLES, _str_TRIAL_COUNT})
      if (!count && (count = Attr(block, slot))) out->scalable = 0;
    if (count) {
      if (const char* tok = GetATokWithInfoAndVersions(count, 0, nullptr, vm))
        out->count = static_cast<short>(ReadLong(tok));
      else if (vm)
        DoAppendOneVersion(vm, count);
    }
  }
  out->super = Attr(block, _str_BLOCKS) ? 1 : 0;
  if (vm) DoAppendOneVersion(vm, block);
}

// Returns the number of the first count attribute present, scalable or fixed. A missing attribute,
// as in a block run by duration, or text that isn't a number gives 1, unlike ReadLong's 0; a
// written 0 stays 0. The Preview button passes the result to DoRunWithHierarchy.
short TotalBlockTrialCount(EntryRef* block) {
  for (short slot : {_str_CYCLES, _str_FIXED_CYCLES, _str_BLOCK_COUNT, _str_TRIAL_COUNT}) {
    EntryRef* attr = Attr(block, slot);
    if (!attr) continue;
    const char* tok = GetATokWithInfoAndVersions(attr, 0, nullptr, nullptr);
    char* end = nullptr;
    const long value = tok ? std::strtol(tok, &end, 10) : 0;
    return tok && end != tok ? static_cast<short>(value) : 1;
  }
  return 1;
}

// Switches a block between its two modes by removing or adding the duration attribute. The value
// is parked in a data attribute of the same name, so a user who changes 90 to count mode and back
// finds 90 again rather than the default 60.
void BlockToggleDurationExistence(EntryRef* block) {
  if (!block) return;
  if (EntryRef* duration = Attr(block, kBlockDuration)) {
    if (const char* tok = GetATokWithInfoAndVersions(duration, 0, nullptr, nullptr)) {
      // Copied before the script is edited, since the token text belongs to the script and
      // creating an attribute may move it.
      std::string saved = tok;
      if (EntryRef* keep = LocateOrCreateDataAttrib(block, kBlockDuration)) SetOrAddATok(keep, 0, saved.data());
    }
    KillAttribType(block, kBlockDuration);
    return;
  }
  std::string value = kDefaultDuration;
  if (EntryRef* keep = tree::ExistingDataAttrib(block, kBlockDuration))
    if (const char* tok = GetATokWithInfoAndVersions(keep, 0, nullptr, nullptr)) value = tok;
  if (EntryRef* duration = AddAttribType(block, kBlockDuration, 1)) AddATok(duration, -1, 0, value.data());
}

// Chooses the window that suits the object and opens it. The hierarchy record passed in belongs to
// this function: each path either tosses it, hands it on to another window or keeps it in the new
// record. A caller must not use it afterwards.
void OpenBlockWindow(EntryRef* ref, HierRec* hrec, SInt32) {
  if (!ref) {
    TossHierarchy(hrec);
    return;
  }
  // If the block already has a window, no second one is made and the hierarchy passed in is
  // dropped.
  if (GetRefWindow(ref, kBlockWindowCode, 1)) {
    TossHierarchy(hrec);
    return;
  }
  // The presence of a blocks attribute, not the kind of object, decides that this is a super-block
  // and belongs in the list window.
  if (Attr(ref, _str_BLOCKS)) {
    OpenBlockListWindow(ref, hrec, kSuperBlockIcon);
    return;
  }
  // An entry with events but no trial types is treated as a trial, and the trial dialog takes over
  // the hierarchy.
  if (!Attr(ref, _str_TRIAL_TYPES) && Attr(ref, _str_EVENTS)) {
    DoTrialDialog(ref, hrec);
    return;
  }
  // The window needs this attribute to live: BlockBackground closes it as soon as the trial types
  // are missing.
  if (!Attr(ref, _str_TRIAL_TYPES)) AddAttribType(ref, BuilderString(_str_TRIAL_TYPES), 1);
  DialogPtr dial = OpenADialog(kBlockDialogID, 0);
  if (!dial) {
    TossHierarchy(hrec);
    return;
  }
  PortSwitch port(dial);
  ReadInDisplayData(dial, ref, BuilderString(_str_BLOCK_DISPLAY_DATA), 1, 1);
  // The frame frees the record with DisposePtr at closing.
  auto* d = reinterpret_cast<BlockWindowData*>(NewPtrClear(sizeof(BlockWindowData)));
  if (!d) {
    CloseADialog(dial, -1);
    TossHierarchy(hrec);
    return;
  }
  SetWRefCon(dial, reinterpret_cast<intptr_t>(d));
  // Must come before RereadBlockData below, which finds its record through this register and would
  // otherwise return 0.
  openBlockWindows.push_back(dial);
  d->ref = ref;
  d->wind = dial;
  d->icon = static_cast<short>(GetIconNumber(ref, nullptr) & 0xFFFF);
  // Menu positions count from 1, so this is the first access type until the script has been read.
  d->condAccessOrder = 1;
  d->hrec = hrec ? hrec : GetHierarchy(ref, nullptr, 0, nullptr);
  // Paired with CloseHierarchy, which both the failure path below and CloseBlockWindow call once.
  SetUpHierarchy();
  d->rec.verify = 42;
  d->rec.autoEdit = 1;
  d->rec.hasLists = 1;
  d->rec.closeWithConfig = 1;
  d->rec.EventProc = BlockEvent;
  d->rec.CloseProc = CloseBlockWindow;
  d->rec.NeedTimeProc = BlockBackground;
  d->rec.ActivateProc = BlockActivate;
  d->rec.EditProc = BlockEdit;
  d->rec.pasteType = kTrialScrap;
  d->rec.icon = d->icon;
  // When the first read fails, everything made so far is undone by hand, because CloseBlockWindow
  // ends in CommonCloseWindow and its counterpart CommonOpenWindow has not run yet. The window
  // leaves the register and loses its reference value before the record is freed, so nothing can
  // reach the freed memory while the dialog closes.
  if (!RereadBlockData(dial, 0)) {
    CloseHierarchy();
    TossHierarchy(d->hrec);
    if (d->list) {
      RemoveListLink(d->list);
      LDispose(d->list);
    }
    FreeVersionMarkers(d->vm);
    std::erase(openBlockWindows, static_cast<WindowPtr>(dial));
    SetWRefCon(dial, 0);
    DisposePtr(reinterpret_cast<Ptr>(d));
    CloseADialog(dial, -1);
    return;
  }
  // Set only after the first read. Until then it is empty, which keeps RereadBlockData from taking
  // the name for a rename and updating a title that has not been set up.
  nstrcpy(d->oldName, tree::NameOf(ref).c_str(), sizeof d->oldName);
  VisDItem(dial, blk_Hidden, 0);
  StandardUpdateWindowName(dial, ref, BuilderString(KindWord(d->icon)), 1, blk_Name, "");
  SetDItemProc(dial, blk_Access, DrawCondAccessMenu);
  // These items are painted by DrawCondAccessMenu, so their own drawing is switched off.
  SetDItemProc(dial, blk_Icon, NoDraw);
  for (short item : {blk_GrayCount, blk_GrayDuration, blk_GraySecs, blk_WeightFrame}) SetDItemProc(dial, item, NoDraw);
  VisDItem(dial, blk_WeightFrame, 0);
  VisDItem(dial, blk_Weight, 0);
  // A group can't be switched to a duration, while the criteria button is left to groups alone.
  if (d->icon == kGroupIcon) EnableDItem(dial, blk_ByDuration, 0);
  else VisDItem(dial, blk_Criteria, 0);
  if (!ObjectCanBePreviewed(ref)) VisDItem(dial, blk_Preview, 0);
  SetDialogDefaultItem(dial, blk_Open);
  CommonOpenWindow(dial, ref, kBlockWindowCode, co_UntrashRef);
}

// Takes the window down in an order that matters: display data is written while the reference is
// valid, pending edits are committed while the record is registered, and the register entry goes
// before CommonCloseWindow frees the record. A window that isn't registered returns 1 as already
// closed.
short CloseBlockWindow(WindowPtr wind) {
  BlockWindowData* d = GetBlockWindowData(wind);
  if (!d) return 1;
  if (ValidRef(d->ref)) WriteOutDisplayData(wind, d->ref, BuilderString(_str_BLOCK_DISPLAY_DATA), 1, 1);
  // Deactivating writes pending edits, removes the menus and gives up the hierarchy. An inactive
  // window went through this when it lost activation.
  if (d->active) BlockActivate(wind, 0);
  CloseHierarchy();
  if (d->list) {
    RemoveListLink(d->list);
    LDispose(d->list);
    d->list = nullptr;
  }
  FreeVersionMarkers(d->vm);
  d->vm = nullptr;
  TossHierarchy(d->hrec);
  d->hrec = nullptr;
  std::erase(openBlockWindows, wind);
  CommonCloseWindow(wind, d->ref, cc_TrashRef | cc_FreeData);
  return 1;
}

// Rebuilds the whole display from the script and returns 0 if the window or its object is gone.
// The version markers are thrown away and collected anew by the reads that follow, so a read that
// leaves out &d->vm would let later changes pass unnoticed. With draw set, the dialog is redrawn
// here; otherwise the caller refreshes what it changed.
short RereadBlockData(WindowPtr wind, short draw) {
  BlockWindowData* d = GetBlockWindowData(wind);
  if (!d) return 0;
  // An open weight edit is dropped, not accepted: its row may no longer exist once the list is
  // refilled, and accepting it would write to the script in the middle of a read.
  EndPortEdit(wind, 0);
  if (!ValidRef(d->ref)) return 0;
  DoWatchCursor();
  PortSwitch port(wind);
  FreeVersionMarkers(d->vm);
  d->vm = nullptr;
  d->hrec = GetHierarchy(d->ref, d->hrec, 1, &d->vm);
  // GetHierarchy may have returned another record, so an active window hands over the current one
  // again.
  if (d->active) InstallHierarchy(d->ref, d->hrec, wind, DoRereadBlockData);
  const std::string name = tree::NameOf(d->ref);
  // Catches a rename made elsewhere. ChangeBlockName updates oldName itself before re-reading, so
  // its own renames skip this branch.
  if (d->oldName[0] && name != d->oldName) {
    StandardUpdateWindowName(wind, d->ref, BuilderString(KindWord(d->icon)), 0, blk_Name, "");
    nstrcpy(d->oldName, name.c_str(), sizeof d->oldName);
  }
  ReadBlockInformation(d->ref, &d->info, 1, &d->vm);
  ShowMode(wind, d);
  DialogPtr dial = Dial(wind);
  EnableDItem(dial, blk_Count, ByDuration(d) ? 0 : 1);
  EnableDItem(dial, blk_Duration, ByDuration(d) ? 1 : 0);

  EntryRef* trials = TrialTypes(d);
  short count = 0;
  TokenValue* refs = trials ? GetBuilderRefsWithVersions(trials, &count, &d->vm) : nullptr;
  // With no tokens there is nothing to note versions for, so the attribute itself is noted; the
  // first trial type added elsewhere then shows up as a change.
  if (trials && count == 0) DoAppendOneVersion(&d->vm, trials);
  if (trials) d->condAccessOrder = ReadAccessType(trials, 1, &d->vm);
  EntryRef* weights = trials ? LocateAttrib(trials, BuilderString(_str_WEIGHTS)) : nullptr;
  std::vector<std::string> weightToks;
  if (weights) {
    const short n = CountTokensWithVersions(weights, &d->vm);
    for (short i = 0; i < n; i++) {
      const char* tok = GetATokWithInfoAndVersions(weights, i, nullptr, &d->vm);
      // An unreadable weight becomes "1", which keeps the positions in this vector equal to the
      // rows.
      weightToks.emplace_back(tok ? tok : "1");
    }
    if (n == 0) DoAppendOneVersion(&d->vm, weights);
  }

  if (draw) {
    Rect box{};
    GetDItemRect(dial, blk_List, &box);
    EraseRect(&box);
  }
  if (d->list) {
    // Drawing stays off while the rows are resized and filled, and comes back on once the cells
    // are complete.
    LDoDraw(false, d->list);
    SetListSize(d->list, count, 1);
  } else {
    MakeList(wind, d, count);
    LDoDraw(false, d->list);
  }
  std::string type = BuilderString(_str_TRIAL_TYPE), links = BuilderString(_str_LINKS);
  {
    // The type list is read once for all rows.
    LinkCheckBatch batch;
    for (short i = 0; i < count; i++) {
      EntryRef* trial = refs[i].result.ref;
      CheckObjectLinks(trial, type.data(), links.data(), d->ref);
      std::string weight = "1";
      // The weight list may be shorter than the trial types. With three trial types and the
      // weights 2 and 5, the rows show 2, 5 and 1.
      if (i < static_cast<short>(weightToks.size())) weight = weightToks[i];
      // Builds the format that WeightOf, EndPortEdit and the row drawing take apart again: a trial
      // "Go" with weight 3 becomes "Go\3x", a grid trial type "Go\3g".
      std::string cell = tree::NameOf(trial) + "\\" + weight + (IsGridTrialType(trial) ? "g" : "x");
      LSetCell(cell.data(), static_cast<short>(cell.size()), Cell{i, 0}, d->list);
    }
  }
  if (refs) FreeToks(refs, count);
  LDoDraw(true, d->list);
  if (draw) DrawDialog(dial);
  if (d->active) {
    // Taken down and put up again so that the menus and the Open button match the new rows and no
    // items pile up.
    BlockMenus(wind, false);
    BlockMenus(wind, true);
  }
  DoAppendOneVersion(&d->vm, d->ref);
  MentovaInitCursor();
  return 1;
}

// The callback given to InstallHierarchy. The old record is tossed only if a different one
// arrives; tossing it when both are the same would free the record about to be used.
void DoRereadBlockData(WindowPtr wind, HierRec* hrec) {
  BlockWindowData* d = GetBlockWindowData(wind);
  if (!d) return;
  if (hrec != d->hrec) {
    TossHierarchy(d->hrec);
    d->hrec = hrec;
  }
  RereadBlockData(wind, 1);
}

void BlockActivate(WindowPtr wind, short active) {
  BlockWindowData* d = GetBlockWindowData(wind);
  if (!d) return;
  EndPortEdit(wind, 1);
  CommitPending(wind);
  // Committing comes first, even when the state does not change, and can run code that closes the
  // window, hence the second lookup. Repeated calls with the same state stop here, so menus and
  // hierarchy are not installed twice.
  if (!(d = GetBlockWindowData(wind)) || (d->active != 0) == (active != 0)) return;
  d->active = active ? 1 : 0;
  BlockMenus(wind, active != 0);
  if (active) {
    InstallHierarchy(d->ref, d->hrec, wind, DoRereadBlockData);
  } else {
    RemoveHierarchy(wind);
    // The remembered undo step is dropped when the window goes inactive, so it can't be applied
    // after work done elsewhere.
    ForgetOldUndo();
  }
}

// Handles an open weight edit first, then lets SuperKeyFilter turn the event into an item number,
// commits pending fields the item does not concern, and finally acts on the item. It returns 1 on
// each path.
short BlockEvent(WindowPtr wind, EventRecord* event) {
  BlockWindowData* d = GetBlockWindowData(wind);
  if (!d) return 1;
  const char key = static_cast<char>(event->message & charCodeMask);
  if (d->portEdit) {
    if (event->what == mouseDown) {
      Point where = event->where;
      PortSwitch port(wind);
      GlobalToLocal(&where);
      Rect frame{};
      GetDItemRect(Dial(wind), blk_WeightFrame, &frame);
      // A click outside the edited weight accepts it and then carries on as a normal click; the
      // three keys below accept it and are used up.
      if (!PtInRect(where, &frame)) EndPortEdit(wind, 1);
    } else if ((event->what == keyDown || event->what == autoKey) && (key == 13 || key == 3 || key == 9)) {
      EndPortEdit(wind, 1);
      return 1;
    }
  }
  if (event->what == keyDown && (event->modifiers & cmdKey) && key == 29) {
    CheckForPortEdit(wind, d, event, 0);
    return 1;
  }
  short item = 0;
  if (!SuperKeyFilter(wind, event, &item) || item == 0) return 1;
  // Commands such as Open or New read the name from the script, so a typed name is written before
  // another item acts. Typing on in the same field just renews the stamp.
  if (item != blk_Name && d->nameHasChanged) ChangeBlockName(wind);
  if (!(d = GetBlockWindowData(wind))) return 1;
  if (item != blk_Count && item != blk_Duration && d->needsCountUpdate) ChangeBlockCount(wind);
  DialogPtr dial = Dial(wind);
  switch (item) {
    case blk_Name: d->nameHasChanged = ClockSeconds(); break;
    case blk_Open: DoSelectedTrial(wind); break;
    case blk_ByCount:
    case blk_ByDuration: {
      const bool wantsDuration = item == blk_ByDuration;
      // A click on the mode that is already set must do nothing, since the toggle below would
      // switch to the other one.
      if (wantsDuration != ByDuration(d)) {
        SetDItemValue(dial, wantsDuration ? blk_ByCount : blk_ByDuration, 0);
        SetDItemValue(dial, item, 1);
        // No step: the older one must not be undone over the change.
        ForgetOldUndo();
        BlockToggleDurationExistence(d->ref);
        RereadBlockData(wind, 1);
      }
      break;
    }
    case blk_Count:
    case blk_Duration: CheckNeedCountUpdate(wind); break;
    case blk_Fixed:
    case blk_Scalable:
      StartScriptUndoable(dial, "Scaleable");
      ChangeScalableness(wind, item == blk_Scalable);
      EndScriptUndoable();
      break;
    case blk_List:
      // The list leaves a flag for a double-click or a drag. It is cleared before acting, so the
      // same gesture isn't handled again on the next event; a plain click may start a weight edit.
      if (d->listRec.hitFlag & kListHitOpened) {
        d->listRec.hitFlag = 0;
        DoSelectedTrial(wind);
      } else if (d->listRec.hitFlag & kListHitMoved) {
        d->listRec.hitFlag = 0;
        StartScriptUndoable(dial, "Move");
        RearrangeListItems(wind, d->listRec.itemMoved, d->listRec.toBefore);
        EndScriptUndoable();
      } else {
        CheckForPortEdit(wind, d, event, 1);
      }
      CheckBlockMenuEnables(wind);
      break;
    case blk_Attributes:
      if (d->icon == kExperimentIcon) DoExperimentAttributes(d->ref, nullptr);
      else if (d->icon == kGroupIcon) DoGroupAttributes(d->ref, nullptr);
      else DoBlockAttributes(d->ref, nullptr);
      break;
    case blk_Access:
      StartScriptUndoable(dial, "AccessType");
      DoTrialPopUpMenu(wind);
      EndScriptUndoable();
      break;
    case blk_Factors: builderWindowHooks.OpenFactorList(d->ref, d->hrec); break;
    case blk_New: CreateNewBlockTrial(wind, 1); break;
    case blk_Preview:
      if (ObjectCanBePreviewed(d->ref)) {
        // The run count comes from the script, so a count still pending was written above before
        // this line is reached.
        DoRunWithHierarchy(TotalBlockTrialCount(d->ref), 1, 1, 0, 0);
      } else {
        Message(_msg_CANT_PREVIEW_BLK);
        VisDItem(dial, blk_Preview, 0);
      }
      break;
    case blk_Criteria: builderWindowHooks.DoCriteriaDialog(d->ref); break;
    default: break;
  }
  return 1;
}

void BlockEdit(WindowPtr wind, short code, intptr_t) {
  BlockWindowData* d = GetBlockWindowData(wind);
  if (!d) return;
  DialogPtr dial = Dial(wind);
  switch (code) {
    case edit_Cut:
      // Passes copying and deleting as two actions, so CutSelection decides how they are combined.
      CutSelection(dial, [&] { CopySelectedTrial(wind); }, [&] { DeleteSelectedTrial(wind); });
      break;
    case edit_Copy: CopySelectedTrial(wind); break;
    case edit_Paste: CreateNewBlockTrial(wind, -1); break;
    case edit_Clear:
      StartScriptUndoable(dial, "Clear");
      DeleteSelectedTrial(wind);
      EndScriptUndoable();
      break;
    case edit_Duplicate:
      CopySelectedTrial(wind);
      CreateNewBlockTrial(wind, -1);
      break;
    case edit_Undo: DoScriptUndo(dial); break;
    // The text was changed by an edit command and not by a key, so the field with the focus is
    // stamped here as BlockEvent does for typing.
    case edit_Changed: {
      const short active = GetDialogKeyboardFocusItem(dial);
      if (active == blk_Name) d->nameHasChanged = ClockSeconds();
      else if (active == blk_Count || active == blk_Duration) CheckNeedCountUpdate(wind);
      break;
    }
    case edit_Import: CreateNewBlockTrial(wind, 0); break;
    case edit_New: CreateNewBlockTrial(wind, 1); break;
    default: break;
  }
}

// The idle task: closes the window if its object or trial types are gone, re-reads after a change
// in the script, and writes fields that have been left alone long enough. It does nothing while
// script reading is suspended, when the script can't be relied on to be whole.
void BlockBackground(WindowPtr wind) {
  BlockWindowData* d = GetBlockWindowData(wind);
  if (!d || ScriptReadSuspended) return;
  if (!ObjectStillHere(d->ref) || !TrialTypes(d)) {
    CloseThis(wind);
    return;
  }
  if (!SameVersions(d->vm)) {
    // The builder records trashing in its own data; ObjectStillHere reads it.
    if (!ObjectStillHere(d->ref)) {
      CloseThis(wind);
      return;
    }
    RereadBlockData(wind, 1);
  }
  // Four seconds are added to the user's setting: with a setting of 2, a name is written 6 seconds
  // after the last change to it.
  const UInt32 pause = static_cast<UInt32>(options.nameChangePause + 4);
  const UInt32 now = static_cast<UInt32>(ClockSeconds());
  if (d->nameHasChanged && now - static_cast<UInt32>(d->nameHasChanged) >= pause) ChangeBlockName(wind);
  if ((d = GetBlockWindowData(wind)) && d->needsCountUpdate &&
      now - static_cast<UInt32>(d->needsCountUpdate) >= pause)
    ChangeBlockCount(wind);
}

// Compares numbers rather than text, so a field that still reads as the same value is not stamped:
// "010" against 10 leaves nothing pending.
void CheckNeedCountUpdate(WindowPtr wind) {
  BlockWindowData* d = GetBlockWindowData(wind);
  if (!d) return;
  if (ByDuration(d)) {
    if (ReadLong(ItemText(wind, blk_Duration)) != d->info.duration) d->needsCountUpdate = ClockSeconds();
  } else if (ReadLong(ItemText(wind, blk_Count)) != d->info.count) {
    d->needsCountUpdate = ClockSeconds();
  }
}

void ChangeBlockCount(WindowPtr wind) {
  BlockWindowData* d = GetBlockWindowData(wind);
  if (!d) return;
  // Cleared before the write, so the idle task and CommitPending don't write the same edit twice.
  d->needsCountUpdate = 0;
  StartScriptUndoable(Dial(wind), "Count");
  EntryRef* attr = nullptr;
  std::string text;
  if (ByDuration(d)) {
    text = ItemText(wind, blk_Duration);
    attr = LocateOrCreateAttrib(d->ref, kBlockDuration);
  } else {
    text = ItemText(wind, blk_Count);
    const short preferred = d->info.scalable ? _str_BLOCK_COUNT : _str_TRIAL_COUNT;
    const short plain = d->info.scalable ? _str_CYCLES : _str_FIXED_CYCLES;
    // An existing attribute under the preferred name is reused; otherwise the plain name is found
    // or created. Which pair applies depends on d->info.scalable, so that must be current.
    attr = Attr(d->ref, preferred);
    if (!attr) attr = LocateOrCreateAttrib(d->ref, BuilderString(plain));
  }
  if (attr) SetOrAddATok(attr, 0, text.data());
  EndScriptUndoable();
}

// Renames the count attribute instead of rewriting it, so its value is kept: a fixed count of 4
// becomes a scalable count of 4. Whichever name it had, it ends up under the cycles or the
// fixed-cycles name.
void ChangeScalableness(WindowPtr wind, short scalable) {
  BlockWindowData* d = GetBlockWindowData(wind);
  if (!d || scalable == d->info.scalable) return;
  EntryRef* attr = nullptr;
  if (scalable) {
    attr = Attr(d->ref, _str_FIXED_CYCLES);
    if (!attr) attr = Attr(d->ref, _str_TRIAL_COUNT);
  } else {
    attr = Attr(d->ref, _str_CYCLES);
    if (!attr) attr = Attr(d->ref, _str_BLOCK_COUNT);
  }
  // Set before the fallback below, because ChangeBlockCount picks the attribute by this field when
  // the block has none to rename.
  d->info.scalable = scalable;
  if (attr) {
    std::string name = BuilderString(scalable ? _str_CYCLES : _str_FIXED_CYCLES);
    ChangeEntryName(attr, name.data());
  } else {
    ChangeBlockCount(wind);
  }
  SetDItemValue(Dial(wind), blk_Scalable, scalable ? 1 : 0);
  SetDItemValue(Dial(wind), blk_Fixed, scalable ? 0 : 1);
}

// Adds a trial type to the end of the list: create 1 makes a new one, -1 pastes from the
// clipboard, and other values import one. The trial type also gets this block in its links, so the
// connection is recorded on both sides.
void CreateNewBlockTrial(WindowPtr wind, short create) {
  BlockWindowData* d = GetBlockWindowData(wind);
  if (!d) return;
  // A trial-types attribute made here is part of the step.
  StartScriptUndoable(Dial(wind), "Create");
  EntryRef* trials = LocateOrCreateAttrib(d->ref, BuilderString(_str_TRIAL_TYPES));
  if (!trials) {
    CancelScriptUndoable();
    return;
  }
  EntryRef* trial = nullptr;
  if (create == 1) trial = CreateNewObject(BuilderString(_str_TRIAL_TYPE));
  else if (create == -1) trial = PasteBuilderEntry(kTrialScrap, BuilderString(_str_TRIAL_TYPE));
  else trial = ImportObject(BuilderString(_str_TRIAL_TYPE));
  if (!trial) {
    EndScriptUndoable();
    return;
  }
  // The references may have moved with the new entry.
  trials = TrialTypes(d);
  std::string name = tree::NameOf(trial);
  AddATok(trials, -1, 1, name.data());
  if (EntryRef* weights = LocateAttrib(trials, BuilderString(_str_WEIGHTS))) {
    char one[] = "1";
    AddATok(weights, -1, 1, one);
  }
  if (EntryRef* links = LocateOrCreateDataAttrib(trial, BuilderString(_str_LINKS))) {
    std::string block = tree::NameOf(d->ref);
    // An object that was pasted or imported may already name this block, so the link is added only
    // if it is not there.
    if (!tree::ListHolds(links, d->ref)) AddATok(links, -1, 1, block.data());
  }
  EndScriptUndoable();
  // Creating the object can run other windows' code, so the window may be gone; the script change
  // is complete by now either way.
  if (!GetBlockWindowData(wind)) return;
  RereadBlockData(wind, 1);
  PortSwitch port(wind);
  RefreshPort();
}

void DeleteSelectedTrial(WindowPtr wind) {
  BlockWindowData* d = GetBlockWindowData(wind);
  if (!d) return;
  // Collected up front because the loop deletes list rows as it goes.
  std::vector<short> rows = SelectedRows(d->list);
  const std::string block = tree::NameOf(d->ref);
  // From the bottom, so the positions above stay what the rows show.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const short row = *it;
    EntryRef* trials = TrialTypes(d);
    if (!trials) break;
    short count = 0;
    TokenValue* refs = GetBuilderRefsWithVersions(trials, &count, nullptr);
    EntryRef* trial = refs && row < count ? refs[row].result.ref : nullptr;
    // Holds a share of the trial type while its token list is freed and its row removed; TrashRef
    // at the end of the loop gives it back.
    if (trial) UntrashRef(trial);
    if (refs) FreeToks(refs, count);
    KillATok(trials, row, 1);
    if (EntryRef* weights = LocateAttrib(trials, BuilderString(_str_WEIGHTS)))
      if (row < CountTokens(weights)) KillATok(weights, row, 1);
    // A trial type listed twice stays linked through its other row.
    if (trial && ValidRef(trial) && !tree::ListHolds(TrialTypes(d), trial)) {
      std::string owner = block;
      DismissObject(trial, owner.data());
    }
    if (trial) TrashRef(trial);
    // The list row goes together with its script token, so rows and positions still agree for the
    // next, higher row.
    LDelRow(1, row, d->list);
  }
}

void CopySelectedTrial(WindowPtr wind) {
  BlockWindowData* d = GetBlockWindowData(wind);
  if (!d) return;
  std::vector<short> rows = SelectedRows(d->list);
  if (rows.empty()) return;
  // Emptied only after the selection test, so a copy with nothing selected leaves the clipboard as
  // it was.
  BuilderZeroScrap();
  short count = 0;
  TokenValue* refs = GetBuilderRefsWithVersions(TrialTypes(d), &count, nullptr);
  for (short row : rows)
    if (refs && row < count) CopyBuilderEntry(refs[row].result.ref, kTrialScrap);
  if (refs) FreeToks(refs, count);
}

// Moves a trial type and its weight from one row to another. Here `where` counts in the list after
// the row has been taken out: with A, B, C, D, moving 0 to 2 first leaves B, C, D and then gives
// B, C, A, D.
void RearrangeListItems(WindowPtr wind, short which, short where) {
  BlockWindowData* d = GetBlockWindowData(wind);
  if (!d) return;
  EntryRef* trials = TrialTypes(d);
  const short count = trials ? CountTokens(trials) : 0;
  if (which < 0 || which >= count || where < 0) return;
  // Rows without a weight show 1: write those first, so the moved row's
  // weight is the one it showed.
  EntryRef* weights = LocateAttrib(trials, BuilderString(_str_WEIGHTS));
  if (weights) {
    char one[] = "1";
    while (CountTokens(weights) < count) AddATok(weights, -1, 0, one);
  }
  auto move = [&](EntryRef* attr) {
    const char* tok = GetATokWithInfoAndVersions(attr, which, nullptr, nullptr);
    if (!tok) return;
    // The text must be copied first, since KillATok removes the token it belongs to.
    std::string text = tok;
    KillATok(attr, which, 1);
    const short left = CountTokens(attr);
    // A target at or past the shortened list's end becomes -1, which appends.
    AddATok(attr, where >= left ? -1 : where, 0, text.data());
  };
  move(trials);
  // The attributes are looked up again, since moving the trial types has edited the entry they
  // hang from.
  if (weights) move(LocateAttrib(TrialTypes(d), BuilderString(_str_WEIGHTS)));
  RereadBlockData(wind, 0);
  if (!(d = GetBlockWindowData(wind))) return;
  const short last = static_cast<short>(RowCount(d->list) - 1);
  LSetSelect(false, Cell{which, 0}, d->list);
  // The selection follows the moved row, held to the last row for a target past the end.
  LSetSelect(true, Cell{std::min(where, last), 0}, d->list);
  UpdateDialogList(Dial(wind), blk_List);
}

void DoSelectedTrial(WindowPtr wind) {
  BlockWindowData* d = GetBlockWindowData(wind);
  if (!d) return;
  std::vector<short> rows = SelectedRows(d->list);
  if (rows.empty()) return;
  short count = 0;
  TokenValue* refs = GetBuilderRefsWithVersions(TrialTypes(d), &count, nullptr);
  EntryRef* trial = refs && rows[0] < count ? refs[rows[0]].result.ref : nullptr;
  // The token list owns the reference found in it, so a share is taken before the list is freed
  // and given back once the dialog call returns.
  if (trial) UntrashRef(trial);
  if (refs) FreeToks(refs, count);
  if (!trial) return;
  // The trial gets its own hierarchy, extended from this block's, and the dialog opened below
  // takes it.
  HierRec* hrec = ExtendHier(d->ref, d->hrec);
  if (IsGridTrialType(trial)) builderWindowHooks.OpenGridDialog(trial, hrec);
  else DoTrialDialog(trial, hrec);
  TrashRef(trial);
  // Opening with the option key held closes this window behind the new one.
  if ((GetCurrentKeyModifiers() & optionKey) && GetBlockWindowData(wind)) CloseThis(wind);
}

// Writes the weights of the whole list and not just the edited one. In a block without weights, a
// new weight for row 2 needs tokens for rows 0 and 1 before it, and these get the 1 they show.
// Tokens beyond the rows are then cut off.
void WriteNewWeights(WindowPtr wind) {
  BlockWindowData* d = GetBlockWindowData(wind);
  if (!d) return;
  EntryRef* trials = TrialTypes(d);
  if (!trials) return;
  EntryRef* weights = LocateOrCreateAttrib(trials, BuilderString(_str_WEIGHTS));
  if (!weights) return;
  const short rows = RowCount(d->list);
  for (short i = 0; i < rows; i++) {
    std::string weight = WeightOf(CellText(d->list, i));
    SetOrAddATok(weights, i, weight.data());
  }
  KillAllToksAfter(weights, rows, 0);
}

// Starts editing the weight of the first selected row in place. A click counts only inside that
// row's weight column; the keyboard route passes checkClick 0 and skips this test.
void CheckForPortEdit(WindowPtr wind, BlockWindowData* data, EventRecord* event, short checkClick) {
  if (!data || !data->list) return;
  std::vector<short> rows = SelectedRows(data->list);
  if (rows.empty()) return;
  const short row = rows[0];
  Rect view{};
  GetListViewBounds(data->list, &view);
  if (checkClick) {
    PortSwitch port(wind);
    Point where = event->where;
    GlobalToLocal(&where);
    Rect cell{};
    LRect(&cell, Cell{row, 0}, data->list);
    if (!PtInRect(where, &cell)) return;
    if (where.h <= view.left + kWeightColumn || where.h >= view.right) return;
  }
  Rect cell{};
  LRect(&cell, Cell{row, 0}, data->list);
  // A selected row scrolled out of view can't be edited, since the field would lie outside the
  // list.
  if (cell.bottom <= view.top || cell.top >= view.bottom) return;
  DialogPtr dial = Dial(wind);
  PortSwitch port(wind);
  Rect edit{static_cast<short>(cell.top + 1), static_cast<short>(cell.left + kWeightColumn),
            static_cast<short>(cell.bottom - 1), static_cast<short>(cell.right - 2)};
  Rect frame{static_cast<short>(edit.top - 2), static_cast<short>(edit.left - 2), static_cast<short>(edit.bottom + 2),
             static_cast<short>(edit.right + 2)};
  // The two dialog items are moved onto the row; the frame stands 2 pixels outside the field on
  // each side.
  SetDItemRect(dial, blk_Weight, &edit);
  SetDItemRect(dial, blk_WeightFrame, &frame);
  EraseRect(&cell);
  SetItemText(wind, blk_Weight, WeightOf(CellText(data->list, row)));
  EnableDItem(dial, blk_Weight, 1);
  SetActiveInDialog(dial, blk_Weight);
  FullSelection(wind, blk_Weight);
  data->portEdit = static_cast<char>(row + 1);
  FrameRect(&frame);
  DrawDialog(dial);
}

// Closes the weight edit, taking over the typed text if acceptInput is set and dropping it
// otherwise. Without an open edit it returns at once, so callers need not test first.
void EndPortEdit(WindowPtr wind, short acceptInput) {
  BlockWindowData* d = GetBlockWindowData(wind);
  if (!d || !d->portEdit) return;
  DialogPtr dial = Dial(wind);
  // The row is stored plus one because 0 means no edit is open; a stored 3 is row 2.
  const short row = static_cast<short>(d->portEdit - 1);
  // Read before the field is hidden. The edit is then marked as closed before the script is
  // written, so code reached from there finds no edit open.
  const std::string typed = ItemText(wind, blk_Weight);
  VisDItem(dial, blk_Weight, 0);
  VisDItem(dial, blk_WeightFrame, 0);
  SetActiveInDialog(dial, blk_List);
  d->portEdit = 0;
  if (acceptInput && row < RowCount(d->list)) {
    std::string cell = CellText(d->list, row);
    const size_t slash = cell.rfind('\\');
    const char letter = cell.empty() ? 'x' : cell.back();
    // Only the weight is replaced: for "Go\3x" and a typed 5 the cell becomes "Go\5x", with the
    // name and the icon letter kept. WriteNewWeights then reads the value back from the cell.
    cell = (slash == std::string::npos ? cell : cell.substr(0, slash)) + "\\" + typed + letter;
    LSetCell(cell.data(), static_cast<short>(cell.size()), Cell{row, 0}, d->list);
    WriteNewWeights(wind);
  }
  ForgetOldUndo();
  PortSwitch port(wind);
  Rect box{};
  GetDItemRect(dial, blk_List, &box);
  // Grown by 4 pixels to wipe the edit frame too, which can reach past the list's edge.
  InsetRect(&box, -4, -4);
  EraseRect(&box);
  UpdateDialogList(dial, blk_List);
}

void DoTrialPopUpMenu(WindowPtr wind) {
  BlockWindowData* d = GetBlockWindowData(wind);
  if (!d) return;
  MenuHandle menu = AccessMenu();
  if (!menu) return;
  // The -1 puts the menu among the pop-ups instead of into the menu bar; it is taken out again
  // right after the choice, before the early return.
  InsertMenu(menu, -1);
  for (short i = 1; i <= CountMenuItems(menu); i++) CheckItem(menu, i, i == d->condAccessOrder);
  const short choice = DoPullDownMenu(Dial(wind), menu, blk_Access);
  DeleteMenu(kAccessMenuID);
  // No choice, or the type already set, leaves the script untouched.
  if (choice <= 0 || choice == d->condAccessOrder) return;
  d->condAccessOrder = choice;
  if (EntryRef* trials = LocateOrCreateAttrib(d->ref, BuilderString(_str_TRIAL_TYPES))) WriteAccessType(trials, choice);
  RereadBlockData(wind, 0);
  InvalDItem(Dial(wind), blk_Access);
}

void ChangeBlockName(WindowPtr wind) {
  BlockWindowData* d = GetBlockWindowData(wind);
  if (!d) return;
  // Cleared first, so a rejected name brings up its message once and not again at each idle pass.
  d->nameHasChanged = 0;
  DialogPtr dial = Dial(wind);
  if (d->icon == kExperimentIcon) {
    ChangeExperimentName(dial, blk_Name, d->ref, nullptr);
    nstrcpy(d->oldName, tree::NameOf(d->ref).c_str(), sizeof d->oldName);
    return;
  }
  std::string typed = ItemText(wind, blk_Name);
  const std::string name = tree::NameOf(d->ref);
  if (typed == name) return;
  char newName[256];
  nstrcpy(newName, typed.c_str(), sizeof newName);
  // A name that stricmp_2 finds equal to the present one skips the check, as it would otherwise
  // collide with the block's own name.
  if (stricmp_2(newName, name.c_str()) != 0 && !OKNewName(newName)) {
    Message(_msg_BAD_NAME, typed.c_str(), BuilderString(_str_BLOCK));
    return;
  }
  char oldName[256];
  // Renaming changes the entry's name, so the old one is copied for the routines that must find
  // and replace it.
  nstrcpy(oldName, name.c_str(), sizeof oldName);
  // Its own step: an older step undone over the renamed script would
  // corrupt it.
  StartScriptUndoable(dial, "Rename");
  if (d->icon == kGroupIcon) RenameGroup(d->ref, oldName, newName);
  else ExtChangeBlockName(d->ref, oldName, newName);
  EndScriptUndoable();
  // Read back from the script, so it holds the name as stored, and set before the re-read so that
  // this doesn't see a foreign rename.
  nstrcpy(d->oldName, tree::NameOf(d->ref).c_str(), sizeof d->oldName);
  StandardUpdateWindowName(wind, d->ref, BuilderString(KindWord(d->icon)), 0, 0, "");
  RereadBlockData(wind, 0);
}
