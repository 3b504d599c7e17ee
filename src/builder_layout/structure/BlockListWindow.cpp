// The block-list window: opening and closing, reading the owner and its
// blocks, the rows and their drawing, adding, removing, copying and
// reordering blocks, the access type, the count, scale and name commits,
// and the idle re-read.
#include "builder_layout/structure/BlockListWindow.h"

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
#include "builder_core/tree/LinkCheck.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/tree/TreeSupport.h"
#include "builder_core/window/BuilderClipboard.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "builder_layout/structure/BlockWindow.h"
#include "builder_layout/structure/ExperimentWindow.h"
#include "builder_layout/structure/StructureObjects.h"
#include "builder_layout/structure/StructureSupport.h"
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
#include "platform/time/DateTime.h"
#include "platform/windows/Window.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/menus/Menus.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/TextUndo.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/windows/RefWindows.h"

namespace {

using namespace structure_windows;

// Registers and finds the window together with the owner's reference. OpenBlockListWindow must use
// the same code for the search and for the opening, or a second window would open on the same
// owner.
constexpr SInt32 kGroupWindowCode = '!grp';
constexpr short kRowHeight = 18;
constexpr short kListFont = 3;
constexpr short kListFontSize = 9;
// Leaves space for the icon, which starts 3 pixels in and is 16 wide: it ends at 19, and 4 pixels
// of gap give 23.
constexpr short kNameLeft = 23;
constexpr short kSecondColumn = 180;
constexpr short kEditNewItem = 17;
constexpr short kEditGetItem = 18;
// Positions of the two items that ActivateBlockWindow appends to the Build menu. They hold only
// while the menu has exactly ten items before the append.
constexpr short kSeparatorItem = 11;
constexpr short kNewSuperItem = 12;

// The windows whose reference constant may be read as a BlockListRecord. OpenBlockListWindow adds
// a window once its record is attached, and CloseBlockListWindow takes it out before the record is
// freed.
std::vector<WindowPtr> openBlockLists;

EntryRef* Attr(EntryRef* ref, short slot) { return ref ? LocateAttrib(ref, BuilderString(slot)) : nullptr; }

// The first token as a number: 1 when it does not start with one.
short NumberOf(EntryRef* attr, VersionMarker** vm) {
  const char* tok = GetATokWithInfoAndVersions(attr, 0, nullptr, vm);
  if (!tok) return 1;
  char* end = nullptr;
  // Parsing stops at the first character that is not part of the number, so "12 x" reads as 12. An
  // `end` still at the start tells "no number" from a real 0, which is kept.
  const long value = std::strtol(tok, &end, 10);
  return end == tok ? 1 : static_cast<short>(value);
}

// Any type other than the experiment and group icons counts as a block.
short KindWord(short type) {
  if (type == kExperimentIcon) return _str_EXPERIMENT;
  if (type == kGroupIcon) return _str_GROUP;
  return _str_BLOCK;
}

// The builder string is used as the format, so it may hold at most two placeholders, both for
// strings. Longer results are cut at 511 characters.
void Message(short text, const char* a = "", const char* b = "") {
  char message[512];
  std::snprintf(message, sizeof message, BuilderString(text), a, b);
  MsgPrint(BuilderString(_SB_ERROR), 0, message, ALLOW_OK | OK_DEFAULT, nullptr);
}

short RowCount(ListHandle list) { return list ? (**list).dataBounds.bottom : 0; }

// The rows come out in ascending order, which RemoveSelectedBlocks needs for its backward walk.
std::vector<short> SelectedRows(ListHandle list) {
  std::vector<short> rows;
  for (short r = 0; r < RowCount(list); r++) {
    Cell c{r, 0};
    // With false as its first argument LGetSelect tests just this cell; with true it would search
    // onward and move `c`.
    if (LGetSelect(false, &c, list)) rows.push_back(r);
  }
  return rows;
}

// The blocks of the owner's attribute, in row order (no shares taken).
std::vector<EntryRef*> OwnerBlocks(EntryRef* owner) { return tree::LinkRefs(owner, BuilderString(_str_BLOCKS)); }

// Whether `block` is `owner` or holds it at any depth: adding it would
// close a loop.
bool HoldsOwner(EntryRef* block, EntryRef* owner) {
  // Walks down through the blocks with its own stack instead of recursion, starting at `block`
  // itself, so that adding an owner to itself is found in the first round.
  std::vector<EntryRef*> todo{block};
  std::vector<EntryType*> seen;
  while (!todo.empty()) {
    EntryRef* at = todo.back();
    todo.pop_back();
    if (ReferenceSameEntry(at, owner)) return true;
    // Each entry is expanded once. Without this a loop already in the script would keep the walk
    // going forever, and a block shared by several parents would be walked again for each.
    if (std::find(seen.begin(), seen.end(), at->entry) != seen.end()) continue;
    seen.push_back(at->entry);
    for (EntryRef* r : OwnerBlocks(at)) todo.push_back(r);
  }
  return false;
}

void BlockListProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell, int32_t lDataOffset, int16_t lDataLen,
                   ListHandle lHandle) {
  if (lMessage == lHiliteMsg) {
    InvertRect(lRect);
    return;
  }
  // A cell that has not been given its full BlockInfoStruct is left undrawn.
  if (lMessage != lDrawMsg || lDataLen < static_cast<int16_t>(sizeof(BlockInfoStruct))) return;
  BlockInfoStruct info{};
  // Copied out because the cells lie in a relocatable handle, and at an offset that need not suit
  // the struct's alignment.
  std::memcpy(&info, *(**lHandle).cells + lDataOffset, sizeof info);
  GrafPtr port = nullptr;
  GetPort(&port);
  // The list passes no window, so the current port stands for it. Whoever causes drawing must have
  // made the dialog the port; for any other port the row is drawn as anonymous.
  BlockListRecord* r = GetBlockListRecord(reinterpret_cast<WindowPtr>(port));
  const bool anonymous = !r || !r->blocks;
  EraseRect(lRect);
  Rect box{};
  box.top = static_cast<short>(lRect->top + (kRowHeight - 16) / 2);
  box.bottom = static_cast<short>(box.top + 16);
  box.left = static_cast<short>(lRect->left + 3);
  box.right = static_cast<short>(box.left + 16);
  const short icon = !anonymous && info.super ? kSuperBlockIcon : kBlockIcon;
  PlotSmallIcon((static_cast<SInt32>(ApplicationResource) << 16) | icon, &box);
  TextFont(kListFont);
  TextSize(kListFontSize);
  const short baseline = static_cast<short>(lRect->bottom - 4);
  // The name is a Pascal string by now: MakeBlockListString puts its length in the first byte,
  // which is read unsigned so that lengths over 127 stay positive.
  std::string name = anonymous ? BuilderString(_pstr_ANONYMOUS_BLOCK)
                               : std::string(info.name + 1, static_cast<unsigned char>(info.name[0]));
  if (anonymous) TextFace(italic);
  short shown = static_cast<short>(std::min<size_t>(name.size(), 255));
  // The name may fill 180 - 23 - 4 = 153 pixels. The loop below drops characters from its end
  // until it fits, so that it does not run into the second column.
  const short room = static_cast<short>(kSecondColumn - kNameLeft - 4);
  while (shown > 0 && TextWidth(name.data(), 0, shown) > room) shown--;
  MoveTo(static_cast<short>(lRect->left + kNameLeft), baseline);
  DrawText(name.data(), 0, shown);
  TextFace(0);
  std::string second;
  // A duration of -1 means that the row shows its count instead. A scalable block that is no super
  // block, with a count of 20, reads "Trial Count: 20".
  if (info.duration != -1) {
    char value[64];
    std::snprintf(value, sizeof value, "%ld secs", static_cast<long>(info.duration));
    second = std::string(BuilderString(_str_DURATION)) + ": " + value;
  } else {
    const char* label = info.scalable ? (info.super ? BuilderString(_str_CYCLES) : "Trial Count")
                                      : (info.super ? BuilderString(_str_FIXED_CYCLES) : "Fixed Trial Count");
    second = std::string(label) + ": " + std::to_string(info.count);
  }
  MoveTo(static_cast<short>(lRect->left + kSecondColumn), baseline);
  DrawText(second.data(), 0, static_cast<short>(std::min<size_t>(second.size(), 255)));
  // The port is shared with the rest of the dialog, so the font and size go back to their defaults
  // after each row.
  TextFont(0);
  TextSize(0);
  // The erase above also wiped the highlight, so a selected row is inverted again once it is
  // drawn.
  if (lSelect) InvertRect(lRect);
}

void DrawExpPopupMenu(DialogPtr dial, int16_t which) {
  BlockListRecord* r = GetBlockListRecord(dial);
  if (!r || !r->blocks) return;
  Str255 title{};
  // The title starts out zeroed, so a missing menu draws an empty item rather than stray bytes.
  if (MenuHandle menu = AccessMenu()) GetMenuItemText(menu, r->blockAccessType, title);
  DrawPullDownItem(dial, which, std::string(reinterpret_cast<const char*>(title + 1), title[0]).c_str());
}

void DrawKindIcon(DialogPtr dial, int16_t which) {
  BlockListRecord* r = GetBlockListRecord(dial);
  if (!r) return;
  Rect box{};
  GetDItemRect(dial, which, &box);
  // The upper 16 bits name the resource file and the lower 16 the icon. The unsigned cast keeps a
  // negative type from spreading its sign into the upper half.
  PlotLargeIcon((static_cast<SInt32>(ApplicationResource) << 16) | static_cast<UInt16>(r->type), &box);
}

void CheckBlockListMenuEnables(WindowPtr wind) {
  BlockListRecord* r = GetBlockListRecord(wind);
  if (!r || !r->active) return;
  EnableDItem(GetDialogFromWindow(wind), bl_Open, SelectedRows(r->expListH).empty() ? 0 : 1);
}

// Commits the typed but unwritten name, count and scale, except in the field `hit`, where the user
// is still typing; 0 commits all three. The record is looked up again before each commit, because
// the one before may have closed the window.
void CheckStandardWaitingStuff(WindowPtr wind, short hit) {
  DialogPtr dial = GetDialogFromWindow(wind);
  BlockListRecord* r = GetBlockListRecord(wind);
  if (r && r->nameChanged && hit != bl_Name) ChangeBlockListName(dial);
  if ((r = GetBlockListRecord(wind)) && r->cyclesChanged && hit != bl_Count) ChangeBlockListCycles(dial);
  if ((r = GetBlockListRecord(wind)) && r->scaleChanged && hit != bl_Scale) ChangeBlockListScale(dial);
}

void SetEditItems(short slot) {
  MenuHandle edit = GetMenuHandle(kEditMenu);
  if (!edit) return;
  SetMenuItemText(edit, kEditNewItem, BuildNewOrGetMenuItem(1, BuilderString(slot)));
  SetMenuItemText(edit, kEditGetItem, BuildNewOrGetMenuItem(0, BuilderString(slot)));
}

short HandleBlockListWindowMenus(short item) {
  WindowPtr wind = FrontWindow();
  BlockListRecord* r = GetBlockListRecord(wind);
  if (!r) return 0;
  CheckStandardWaitingStuff(wind, 0);
  // The commits above may have closed the window, so the record is fetched again before its owner
  // is used.
  if ((r = GetBlockListRecord(wind)) && item == kNewSuperItem) AddBlockToBlockList(wind, r->ref, 1, 1);
  CheckBlockListMenuEnables(wind);
  return 1;
}

// Closing goes through the window's own close procedure where there is one, so a replaced
// procedure is respected.
void CloseThis(WindowPtr wind) {
  WindowProcRec* procs = WindowProcs(wind);
  if (procs && procs->CloseProc) procs->CloseProc(wind);
  else CloseBlockListWindow(wind);
}

void Background(WindowPtr wind) { BlockListBackground(GetDialogFromWindow(wind)); }

// The rows hold shares in one of two forms: one for each block in `blocks`, or a single one on the
// owner in `nonBlockRef`. Both fields are null afterwards, so a second call releases nothing
// twice.
void ReleaseRows(BlockListRecord* r) {
  if (r->blocks) {
    FreeExpBlocks(r->blocks);
    KillList(r->blocks);
    r->blocks = nullptr;
  } else if (r->nonBlockRef) {
    TrashRef(r->nonBlockRef);
  }
  r->nonBlockRef = nullptr;
}

void DoExpPopUpMenu(WindowPtr wind) {
  BlockListRecord* r = GetBlockListRecord(wind);
  MenuHandle menu = AccessMenu();
  if (!r || !menu) return;
  // The menu is in the menu list only while it pops up: DeleteMenu takes it out at the end, and
  // item 3 is disabled for the same span. An early return between the two would leave both changes
  // behind.
  InsertMenu(menu, -1);
  DisableItem(menu, 3);
  for (short i = 1; i <= CountMenuItems(menu); i++) CheckItem(menu, i, i == r->blockAccessType);
  const short choice = DoPullDownMenu(GetDialogFromWindow(wind), menu, bl_Access);
  // A choice of 0 means that nothing was picked. Picking the current type again is skipped too, so
  // it neither writes to the script nor drops the undo step.
  if (choice > 0 && choice != r->blockAccessType) {
    r->blockAccessType = choice;
    InvalDItem(GetDialogFromWindow(wind), bl_Access);
    if (EntryRef* blocks = Attr(r->ref, _str_BLOCKS)) {
      // No step: the older one must not be undone over the change.
      ForgetOldUndo();
      WriteAccessType(blocks, choice);
      RereadRelevantData(GetDialogFromWindow(wind), 0, -2);
    }
  }
  EnableItem(menu, 3);
  DeleteMenu(kAccessMenuID);
}

}  // namespace

// Also serves as the test whether a window is still open: the pointer is looked up in the list
// before anything is read through it, so a closed window gives null. Callers fetch the record
// again after each call that could close the window.
BlockListRecord* GetBlockListRecord(WindowPtr wind) {
  if (!wind || std::find(openBlockLists.begin(), openBlockLists.end(), wind) == openBlockLists.end()) return nullptr;
  return reinterpret_cast<BlockListRecord*>(GetWRefCon(wind));
}

// Gives back the shares only. The list itself stays allocated, and its pointers must not be used
// again; ReleaseRows kills it right after.
void FreeExpBlocks(ZYMList blocks) {
  if (!blocks) return;
  for (SInt16 i = 0; i < blocks->count; i++) TrashRef(*static_cast<EntryRef**>(GetFromList(blocks, i)));
}

// `actualBlock` is 1 for a row that shows a listed block and 0 for the single row that stands for
// the owner. The versions of what is read go to `vm`, so a later change of it is noticed.
void MakeBlockListString(short position, EntryRef* block, short actualBlock, ListHandle list, VersionMarker** vm) {
  BlockInfoStruct info{};
  ReadBlockInformation(block, &info, actualBlock, vm);
  const size_t n = std::min<size_t>(std::strlen(info.name), 255);
  // Turns the C string into a Pascal string in place. The ranges overlap, hence memmove: "Trial"
  // moves to bytes 1 to 5 and byte 0 becomes 5.
  std::memmove(info.name + 1, info.name, n);
  info.name[0] = static_cast<char>(n);
  LSetCell(&info, sizeof info, Cell{position, 0}, list);
}

// This window does not write through a hierarchy. `hrec` is tossed on every path except the one
// that passes it on to the block window, so the caller gives it up in any case.
void OpenBlockListWindow(EntryRef* ref, HierRec* hrec, SInt32 type) {
  if (!ref) {
    TossHierarchy(hrec);
    return;
  }
  if (GetRefWindow(ref, kGroupWindowCode, 1)) {
    TossHierarchy(hrec);
    return;
  }
  // An owner without a blocks attribute has no list to show and gets the block window instead.
  if (!Attr(ref, _str_BLOCKS)) {
    OpenBlockWindow(ref, hrec, type);
    return;
  }
  TossHierarchy(hrec);
  DialogPtr dial = OpenADialog(kBlockListDialogID, 0);
  if (!dial) return;
  PortSwitch port(dial);
  SetDialogDefaultItem(dial, bl_Open);
  EnableDItem(dial, bl_Open, 0);
  if (type == kExperimentIcon || type == kGroupIcon) {
    VisDItem(dial, bl_Fixed, 0);
    VisDItem(dial, bl_Scalable, 0);
  }
  if (type != kGroupIcon) VisDItem(dial, bl_Criteria, 0);
  // The frame frees the record with DisposePtr at closing.
  auto* r = reinterpret_cast<BlockListRecord*>(NewPtrClear(sizeof(BlockListRecord)));
  if (!r) {
    CloseADialog(dial, -1);
    return;
  }
  SetWRefCon(dial, reinterpret_cast<intptr_t>(r));
  // Must come before the first read and before any drawing: until the window is listed,
  // GetBlockListRecord returns null and RereadRelevantData does nothing.
  openBlockLists.push_back(dial);
  r->ref = ref;
  r->type = static_cast<short>(type);
  r->blockAccessType = 1;
  r->procs.verify = 42;
  r->procs.autoEdit = 1;
  r->procs.hasLists = 1;
  r->procs.closeWithConfig = 1;
  r->procs.EventProc = BlockListEvent;
  r->procs.CloseProc = CloseBlockListWindow;
  r->procs.NeedTimeProc = Background;
  r->procs.ActivateProc = ActivateBlockWindow;
  r->procs.EditProc = BlockListEdit;
  r->procs.pasteType = kBlockScrap;
  r->procs.icon = (static_cast<SInt32>(ApplicationResource) << 16) | static_cast<UInt16>(type);
  SetDItemProc(dial, bl_Access, DrawExpPopupMenu);
  SetDItemProc(dial, bl_Icon, DrawKindIcon);
  // Set to the current name so that the first read sees no rename; the title and the name field
  // are filled by the next call instead.
  nstrcpy(r->oldName, tree::NameOf(ref).c_str(), sizeof r->oldName);
  StandardUpdateWindowName(dial, ref, BuilderString(KindWord(r->type)), 1, bl_Name, "");
  // A zero result here means that the owner was no longer valid and the window has already been
  // closed, so `dial` must not be touched again.
  if (!RereadRelevantData(dial, 0, -2)) return;
  CommonOpenWindow(dial, ref, kGroupWindowCode, co_UntrashRef);
}

short CloseBlockListWindow(WindowPtr wind) {
  BlockListRecord* r = GetBlockListRecord(wind);
  if (!r) return 1;
  // Both branches write pending edits to the script: deactivation commits them itself and also
  // takes this window's items out of the menus.
  if (r->active) ActivateBlockWindow(wind, 0);
  else CheckStandardWaitingStuff(wind, 0);
  r = GetBlockListRecord(wind);
  FreeVersionMarkers(r->vm);
  r->vm = nullptr;
  if (r->expListH) {
    // Unlinked before it is disposed of, so that the dialog does not keep a link to a dead list.
    RemoveListLink(r->expListH);
    LDispose(r->expListH);
    r->expListH = nullptr;
  }
  ReleaseRows(r);
  // From here on lookups find no record, so anything run by the closing below treats the window as
  // gone. `r` itself stays valid until CommonCloseWindow frees it.
  std::erase(openBlockLists, wind);
  CommonCloseWindow(wind, r->ref, cc_TrashRef | cc_FreeData);
  return 1;
}

// Rebuilds the whole window from the script and returns 0 when the window is gone. `newCellSelect`
// of -2 keeps the selection, -1 clears it, and 0 or more selects just that row if it exists.
// `draw` repaints the dialog at once.
short RereadRelevantData(DialogPtr dial, short draw, short newCellSelect) {
  BlockListRecord* r = GetBlockListRecord(dial);
  if (!r) return 0;
  // The version list is built anew along with the reading below. BlockListBackground compares it
  // with the script to decide when to read again, so each attribute shown has to be recorded in
  // it.
  FreeVersionMarkers(r->vm);
  r->vm = nullptr;
  if (!ValidRef(r->ref)) {
    CloseThis(dial);
    return 0;
  }
  DoWatchCursor();
  PortSwitch port(dial);
  const std::string name = tree::NameOf(r->ref);
  // The title and name field are rewritten only when the script's name differs from the one last
  // shown, which leaves them alone on an ordinary reread.
  if (name != r->oldName) {
    StandardUpdateWindowName(dial, r->ref, BuilderString(KindWord(r->type)), 0, bl_Name, "");
    nstrcpy(r->oldName, name.c_str(), sizeof r->oldName);
  }
  std::string kind = BuilderString(KindWord(r->type));
  CheckObjectLinks(r->ref, kind.data(), nullptr, nullptr);

  r->cycles = 1;
  r->fixedCycles = 0;
  bool found = false;
  // The first of the four attributes that holds a token wins, in this order. With an empty cycles
  // attribute and a fixed cycles attribute of "4", the count is 4 and fixed. With no token in any
  // of them it stays 1 and scalable.
  for (short slot : {_str_CYCLES, _str_BLOCK_COUNT, _str_FIXED_CYCLES, _str_TRIAL_COUNT}) {
    EntryRef* attr = Attr(r->ref, slot);
    if (found || !attr) continue;
    if (CountTokensWithVersions(attr, &r->vm) == 0) continue;
    found = true;
    r->cycles = NumberOf(attr, &r->vm);
    r->fixedCycles = (slot == _str_FIXED_CYCLES || slot == _str_TRIAL_COUNT) ? 1 : 0;
  }
  r->scale = 1;
  for (short slot : {_str_SCALE_BLOCKS, _str_BLOCK_MULT}) {
    EntryRef* attr = Attr(r->ref, slot);
    if (!attr || CountTokensWithVersions(attr, &r->vm) == 0) continue;
    r->scale = NumberOf(attr, &r->vm);
    break;
  }
  SetItemText(dial, bl_Count, std::to_string(r->cycles));
  SetItemText(dial, bl_Scale, std::to_string(r->scale));
  SetDItemValue(dial, bl_Fixed, r->fixedCycles ? 1 : 0);
  SetDItemValue(dial, bl_Scalable, r->fixedCycles ? 0 : 1);

  // The old rows give up their shares before new ones are taken. This also leaves `blocks` null,
  // which from here on means "no blocks listed".
  ReleaseRows(r);
  EntryRef* attr = Attr(r->ref, _str_BLOCKS);
  std::vector<EntryRef*> blocks;
  if (attr) {
    short n = 0;
    // Tokens that do not resolve to a reference get no row. If none resolves, the window shows the
    // owner as its single row.
    TokenValue* refs = GetBuilderRefsWithVersions(attr, &n, &r->vm);
    for (short i = 0; refs && i < n; i++)
      if (refs[i].flags == reference_tok_info && refs[i].result.ref) blocks.push_back(refs[i].result.ref);
    if (!blocks.empty()) {
      r->blockAccessType = ReadAccessType(attr, 1, &r->vm);
      r->blocks = InitZYMList(sizeof(EntryRef*), structure, 8);
      std::string type = BuilderString(_str_BLOCK), links = BuilderString(_str_LINKS);
      // The type list is read once for all rows.
      LinkCheckBatch batch;
      for (EntryRef* block : blocks) {
        CheckObjectLinks(block, type.data(), links.data(), r->ref);
        // Each row takes its own share before FreeToks below lets go of the tokens, so the block
        // stays valid for as long as it is listed.
        UntrashRef(block);
        AddToZYMList(r->blocks, &block, 0);
      }
    }
    if (refs) FreeToks(refs, n);
  }
  VisDItem(dial, bl_AccessLabel, r->blocks ? 1 : 0);
  VisDItem(dial, bl_Access, r->blocks ? 1 : 0);
  // Without block rows the attribute is still recorded, so that adding the first block makes the
  // versions differ and brings on a reread.
  if (!r->blocks && attr) DoAppendOneVersion(&r->vm, attr);
  DoAppendOneVersion(&r->vm, r->ref);

  const short rows = r->blocks ? r->blocks->count : 1;
  // The list is created on the first read only; later reads resize it, which keeps the link to the
  // dialog and the scrolling set up here.
  if (r->expListH) {
    SetListSizeAndSelectNew(r->expListH, rows, 1);
  } else {
    Rect box{};
    GetDItemRect(dial, bl_List, &box);
    box.right = static_cast<short>(box.right - 15);
    r->expListH = CreateList(dial, &box, rows, 1, static_cast<short>(box.right - box.left), kRowHeight, BlockListProc, 0);
    InitListRecord(&r->expListRec, r->expListH, nullptr);
    r->expListRec.moveable = 1;
    // Added to the flags already set: at most one row can be selected at a time.
    SetListSelectionFlags(r->expListH, static_cast<uint8_t>(GetListSelectionFlags(r->expListH) | lOnlyOne));
    LinkListInDialog(dial, bl_List, r->expListH);
  }
  // Drawing is off while the cells are filled, or every LSetCell and LSetSelect would paint a
  // half-built row. It must be turned on again before the repaint below.
  LDoDraw(false, r->expListH);
  if (newCellSelect >= -1)
    for (short i = 0; i < rows; i++) LSetSelect(false, Cell{i, 0}, r->expListH);
  if (newCellSelect >= 0 && newCellSelect < rows) LSetSelect(true, Cell{newCellSelect, 0}, r->expListH);
  if (r->blocks) {
    for (short i = 0; i < rows; i++)
      MakeBlockListString(i, *static_cast<EntryRef**>(GetFromList(r->blocks, i)), 1, r->expListH, &r->vm);
  } else {
    MakeBlockListString(0, r->ref, 0, r->expListH, &r->vm);
    // The owner's single row holds a share of its own, which ReleaseRows gives back at the next
    // read or at closing.
    r->nonBlockRef = r->ref;
    UntrashRef(r->nonBlockRef);
  }
  LDoDraw(true, r->expListH);
  if (draw) {
    Rect box{};
    GetDItemRect(dial, bl_List, &box);
    EraseRect(&box);
    DrawDialog(dial);
    CheckBlockListMenuEnables(dial);
  }
  MentovaInitCursor();
  return 1;
}

void ActivateBlockWindow(WindowPtr wind, short active) {
  BlockListRecord* r = GetBlockListRecord(wind);
  if (!r) return;
  // Pending edits are committed on activation as well as on deactivation, so typed text does not
  // wait for the idle time when the user changes windows.
  CheckStandardWaitingStuff(wind, 0);
  if (!(r = GetBlockListRecord(wind))) return;
  MenuHandle build = GetMenuHandle(kBuildMenuID);
  if (active) {
    // A repeated activation must not append the menu items a second time, since deactivation
    // removes one pair only.
    if (!r->active) {
      r->active = 1;
      if (build) {
        AppendMenu(build, reinterpret_cast<const unsigned char*>("\x02" "(-"));
        AppendMenu(build, BuildNewOrGetMenuItem(1, BuilderString(_str_SUPER_BLOCK)));
      }
      SetEditItems(_str_BLOCK);
    }
    CheckBlockListMenuEnables(wind);
    BuilderMenuItemHandler = HandleBlockListWindowMenus;
    return;
  }
  if (r->active) {
    r->active = 0;
    if (build && CountMenuItems(build) >= kNewSuperItem) {
      // The higher position goes first: deleting item 11 first would move item 12 down to 11, and
      // the second call would miss it.
      DeleteMenuItem(build, kNewSuperItem);
      DeleteMenuItem(build, kSeparatorItem);
    }
    SetEditItems(_str_OBJECT);
  }
  // Cleared only while it is still this window's handler, since another window may have installed
  // its own by now.
  if (BuilderMenuItemHandler == HandleBlockListWindowMenus) BuilderMenuItemHandler = nullptr;
  ForgetOldUndo();
}

short BlockListEvent(WindowPtr wind, EventRecord* event) {
  BlockListRecord* r = GetBlockListRecord(wind);
  if (!r) return 1;
  short item = 0;
  if (!SuperKeyFilter(wind, event, &item) || item == 0) return 1;
  // The hit item is passed on so that a key typed in the count field commits a waiting name or
  // scale but not the count itself.
  CheckStandardWaitingStuff(wind, item);
  if (!(r = GetBlockListRecord(wind))) return 1;
  DialogPtr dial = GetDialogFromWindow(wind);
  switch (item) {
    // The time of the last keystroke doubles as the "unsaved" mark. BlockListBackground commits
    // the name once the typing has paused, and any other item hit commits it at once.
    case bl_Name: r->nameChanged = ClockSeconds(); break;
    case bl_List:
      if (r->expListRec.hitFlag & kListHitOpened) {
        // Cleared before the window is opened, because with the Option key held that call also
        // closes this window and frees `r`.
        r->expListRec.hitFlag = 0;
        OpenSelectedBlockWindow(dial);
      } else if (r->expListRec.hitFlag & kListHitMoved) {
        r->expListRec.hitFlag = 0;
        StartScriptUndoable(dial, "Move");
        RearrangeBlockOrder(dial, r->expListRec.itemMoved, r->expListRec.toBefore);
        EndScriptUndoable();
      } else {
        CheckBlockListMenuEnables(wind);
      }
      break;
    case bl_Access: DoExpPopUpMenu(wind); break;
    case bl_Open: OpenSelectedBlockWindow(dial); break;
    case bl_Attributes:
      if (r->type == kExperimentIcon) DoExperimentAttributes(r->ref, nullptr);
      else if (r->type == kGroupIcon) DoGroupAttributes(r->ref, nullptr);
      else DoBlockAttributes(r->ref, nullptr);
      break;
    case bl_Count: r->cyclesChanged = ClockSeconds(); break;
    case bl_Fixed:
    case bl_Scalable: {
      const short fixed = item == bl_Fixed ? 1 : 0;
      // A click on the button that is already on changes nothing and makes no undo step.
      if (fixed != r->fixedCycles) {
        r->fixedCycles = fixed;
        SetDItemValue(dial, bl_Fixed, fixed);
        SetDItemValue(dial, bl_Scalable, fixed ? 0 : 1);
        StartScriptUndoable(dial, "Scaling");
        ChangeBlScalableness(dial);
        EndScriptUndoable();
      }
      break;
    }
    case bl_Scale: r->scaleChanged = ClockSeconds(); break;
    case bl_New: AddBlockToBlockList(wind, r->ref, 1, 0); break;
    case bl_Factors: builderWindowHooks.OpenFactorList(r->ref, nullptr); break;
    case bl_Criteria: builderWindowHooks.DoCriteriaDialog(r->ref); break;
    default: break;
  }
  return 1;
}

void BlockListEdit(WindowPtr wind, short code, intptr_t) {
  BlockListRecord* r = GetBlockListRecord(wind);
  if (!r) return;
  DialogPtr dial = GetDialogFromWindow(wind);
  switch (code) {
    case edit_Cut:
      CutSelection(
          dial,
          [&] {
            BuilderZeroScrap();
            CopySelectedBlocks(r->ref, r->expListH);
          },
          [&] { RemoveSelectedBlocks(r->ref, r->expListH); });
      break;
    case edit_Copy:
      BuilderZeroScrap();
      CopySelectedBlocks(r->ref, r->expListH);
      break;
    case edit_Paste: AddBlockToBlockList(wind, r->ref, -1, 0); break;
    case edit_Clear:
      StartScriptUndoable(dial, "Clear");
      RemoveSelectedBlocks(r->ref, r->expListH);
      EndScriptUndoable();
      break;
    // Duplicating is a copy followed by a paste, so it replaces what was on the clipboard.
    case edit_Duplicate:
      BuilderZeroScrap();
      CopySelectedBlocks(r->ref, r->expListH);
      AddBlockToBlockList(wind, r->ref, -1, 0);
      break;
    case edit_Undo: DoScriptUndo(dial); break;
    case edit_Changed: {
      // The edit code does not say which field changed, so the item with the keyboard focus is
      // taken as the one to mark.
      const short active = GetDialogKeyboardFocusItem(dial);
      if (active == bl_Count) r->cyclesChanged = ClockSeconds();
      else if (active == bl_Scale) r->scaleChanged = ClockSeconds();
      else if (active == bl_Name) r->nameChanged = ClockSeconds();
      break;
    }
    case edit_Import: AddBlockToBlockList(wind, r->ref, 0, 0); break;
    case edit_New: AddBlockToBlockList(wind, r->ref, 1, 0); break;
    default: break;
  }
}

void BlockListBackground(DialogPtr dial) {
  BlockListRecord* r = GetBlockListRecord(dial);
  // While script reading is suspended nothing is checked or committed; the time marks stay set for
  // a later call.
  if (!r || ScriptReadSuspended) return;
  // The window closes itself when its owner has gone or has lost its blocks attribute.
  if (!ObjectStillHere(r->ref) || !Attr(r->ref, _str_BLOCKS)) {
    CloseThis(dial);
    return;
  }
  // Whole seconds since the last keystroke: a nameChangePause of 2 commits after 6. Each further
  // key sets the mark again and so starts the wait over.
  const UInt32 pause = static_cast<UInt32>(options.nameChangePause + 4);
  const UInt32 now = ClockSeconds();
  if (r->nameChanged && now - r->nameChanged >= pause) ChangeBlockListName(dial);
  if ((r = GetBlockListRecord(dial)) && r->cyclesChanged && now - r->cyclesChanged >= pause)
    ChangeBlockListCycles(dial);
  if ((r = GetBlockListRecord(dial)) && r->scaleChanged && now - r->scaleChanged >= pause)
    ChangeBlockListScale(dial);
  // Picks up changes made anywhere, including this window's own adding, which writes only to the
  // script and leaves the rows to this reread.
  if ((r = GetBlockListRecord(dial)) && !SameVersions(r->vm)) {
    PortSwitch port(dial);
    RereadRelevantData(dial, 1, -2);
  }
}

// `create` is 1 for a new block, -1 for a pasted one and anything else for an import. `super`
// matters only for a new block.
void AddBlockToBlockList(WindowPtr wind, EntryRef* owner, short create, short super) {
  if (!owner) return;
  // A blocks attribute made here is part of the step.
  StartScriptUndoable(GetDialogFromWindow(wind), "Create");
  if (!LocateOrCreateAttrib(owner, BuilderString(_str_BLOCKS))) {
    CancelScriptUndoable();
    return;
  }
  EntryRef* block = nullptr;
  if (create == 1) {
    block = CreateNewObject(BuilderString(_str_BLOCK));
    if (block && super) InitSuperBlock(block);
  } else if (create == -1) {
    block = PasteBuilderEntry(kBlockScrap, BuilderString(_str_BLOCK));
  } else {
    block = ImportObject(BuilderString(_str_BLOCK));
  }
  // Checked before the block is listed, so a refused block is not written to the owner's
  // attribute. A cancelled or failed creation gives null and also falls through to the end of the
  // step.
  if (block && HoldsOwner(block, owner)) {
    // The owner itself, or a block holding it, would make a loop.
    Message(_msg_BLOCK_CONT_SELF, tree::NameOf(block).c_str(), tree::NameOf(owner).c_str());
  } else if (block) {
    std::string name = tree::NameOf(block);
    AddATok(Attr(owner, _str_BLOCKS), -1, 1, name.data());
    if (EntryRef* links = LocateOrCreateDataAttrib(block, BuilderString(_str_LINKS))) {
      std::string ownerName = tree::NameOf(owner);
      // The owner is recorded once in the block's links, even when the owner lists the block
      // several times.
      if (!tree::ListHolds(links, owner)) AddATok(links, -1, 1, ownerName.data());
    }
  }
  EndScriptUndoable();
}

// Opens no undo step itself, so the caller has to supply one, as the Clear command does.
void RemoveSelectedBlocks(EntryRef* owner, ListHandle list) {
  if (!owner || !list) return;
  std::vector<short> rows = SelectedRows(list);
  const std::string ownerName = tree::NameOf(owner);
  // From the last row to the first, so that the rows still to come keep their positions. Taking
  // row 1 before row 3 would turn row 3 into row 2.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const short row = *it;
    EntryRef* attr = Attr(owner, _str_BLOCKS);
    if (!attr) break;
    std::vector<EntryRef*> blocks = OwnerBlocks(owner);
    if (row >= static_cast<short>(blocks.size())) continue;
    EntryRef* block = blocks[row];
    // Held through the removal, because the block is still examined and perhaps dismissed after
    // its token is gone.
    UntrashRef(block);
    KillATok(attr, row, 1);
    // The weights hang on the blocks attribute and run parallel to it, so the same position is
    // removed from both. The weights may be shorter, hence the count check.
    if (EntryRef* weights = LocateAttrib(attr, BuilderString(_str_WEIGHTS)))
      if (row < CountTokens(weights)) KillATok(weights, row, 1);
    // A block listed twice stays linked through its other row.
    if (ValidRef(block) && !tree::ListHolds(Attr(owner, _str_BLOCKS), block)) {
      std::string name = ownerName;
      DismissObject(block, name.data());
    }
    TrashRef(block);
    LDelRow(1, row, list);
  }
}

void CopySelectedBlocks(EntryRef* owner, ListHandle list) {
  std::vector<EntryRef*> blocks = OwnerBlocks(owner);
  // The list may lag behind the script until the next reread, so each row is checked against the
  // blocks found now.
  for (short row : SelectedRows(list))
    if (row < static_cast<short>(blocks.size())) CopyBuilderEntry(blocks[row], kBlockScrap);
}

void RearrangeBlockOrder(DialogPtr dial, short which, short where) {
  BlockListRecord* r = GetBlockListRecord(dial);
  if (!r) return;
  EntryRef* attr = Attr(r->ref, _str_BLOCKS);
  const short count = attr ? CountTokens(attr) : 0;
  if (which < 0 || which >= count || where < 0) return;
  const char* tok = GetATokWithInfoAndVersions(attr, which, nullptr, nullptr);
  if (!tok) return;
  // Copied because the token it points to is removed next.
  std::string text = tok;
  KillATok(attr, which, 1);
  const short left = CountTokens(attr);
  // `where` counts positions after the removal. With A B C D, moving 0 to 2 leaves B C D and gives
  // B C A D; moving 0 to 3 meets `left` of 3 and appends, giving B C D A. The reread then selects
  // the moved row.
  AddATok(attr, where >= left ? -1 : where, 1, text.data());
  RereadRelevantData(dial, 1, std::min<short>(where, left));
}

void OpenSelectedBlockWindow(DialogPtr dial) {
  BlockListRecord* r = GetBlockListRecord(dial);
  if (!r) return;
  std::vector<EntryRef*> targets;
  for (short row : SelectedRows(r->expListH)) {
    if (r->blocks && row < r->blocks->count) targets.push_back(*static_cast<EntryRef**>(GetFromList(r->blocks, row)));
    else if (!r->blocks) targets.push_back(r->ref);
  }
  // Each target is held before the first window opens, since opening one could lead to a reread
  // that releases the rows.
  for (EntryRef* t : targets) UntrashRef(t);
  for (EntryRef* t : targets) OpenBlockWindow(t, nullptr, kBlockIcon);
  for (EntryRef* t : targets) TrashRef(t);
  // Holding Option closes the list after opening the selection. The record is looked up first, in
  // case the window has already gone.
  if ((GetCurrentKeyModifiers() & optionKey) && GetBlockListRecord(dial)) CloseThis(dial);
}

void ChangeBlockListName(DialogPtr dial) {
  BlockListRecord* r = GetBlockListRecord(dial);
  if (!r) return;
  // Cleared before the checks, so that a refused name brings up its message once and not again at
  // each idle call.
  r->nameChanged = 0;
  if (r->type == kExperimentIcon) {
    ChangeExperimentName(dial, bl_Name, r->ref, nullptr);
    nstrcpy(r->oldName, tree::NameOf(r->ref).c_str(), sizeof r->oldName);
    return;
  }
  std::string typed = ItemText(dial, bl_Name);
  const std::string name = tree::NameOf(r->ref);
  if (typed == name) return;
  char newName[256];
  nstrcpy(newName, typed.c_str(), sizeof newName);
  // A change of case alone, such as "block" to "Block", skips the check of the new name, because
  // it is still the object's own name.
  if (stricmp_2(newName, name.c_str()) != 0 && !OKNewName(newName)) {
    Message(_msg_BAD_NAME, typed.c_str(), BuilderString(r->type == kGroupIcon ? _str_GROUP : _str_BLOCK));
    return;
  }
  char oldName[256];
  nstrcpy(oldName, name.c_str(), sizeof oldName);
  // Its own step: an older step undone over the renamed script would
  // corrupt it.
  StartScriptUndoable(dial, "Rename");
  if (r->type == kGroupIcon) RenameGroup(r->ref, oldName, newName);
  else RenameSuperBlock(r->ref, oldName, newName);
  EndScriptUndoable();
  // Brought up to date here so that the next reread does not take this rename for one made
  // elsewhere.
  nstrcpy(r->oldName, tree::NameOf(r->ref).c_str(), sizeof r->oldName);
  StandardUpdateWindowName(dial, r->ref, BuilderString(KindWord(r->type)), 0, 0, "");
}

namespace {

// Writes the number typed in `item` as the first token of `attr`: a text
// not starting with a number is 1, an empty one keeps `*value`.
void CommitNumber(DialogPtr dial, short item, EntryRef* attr, short* value) {
  const std::string text = ItemText(dial, item);
  if (!text.empty()) {
    char* end = nullptr;
    // "7 trials" is written back as 7 and "trials" as 1. The result also goes to `*value`, which
    // keeps the window's record in step with the script.
    const long n = std::strtol(text.c_str(), &end, 10);
    *value = end == text.c_str() ? 1 : static_cast<short>(n);
  }
  std::string out = std::to_string(*value);
  if (attr) SetOrAddATok(attr, 0, out.data());
}

}  // namespace

void ChangeBlockListCycles(DialogPtr dial) {
  BlockListRecord* r = GetBlockListRecord(dial);
  if (!r) return;
  const short first = r->fixedCycles ? _str_FIXED_CYCLES : _str_CYCLES;
  const short second = r->fixedCycles ? _str_TRIAL_COUNT : _str_BLOCK_COUNT;
  // A count already stored under either name is reused, so that the owner does not end up with
  // both attributes.
  EntryRef* attr = Attr(r->ref, first);
  if (!attr) attr = Attr(r->ref, second);
  StartScriptUndoable(dial, "Count");
  // Created inside the step, so that Undo also removes an attribute that was made just for this
  // number.
  if (!attr) attr = LocateOrCreateAttrib(r->ref, BuilderString(first));
  CommitNumber(dial, bl_Count, attr, &r->cycles);
  EndScriptUndoable();
  r->cyclesChanged = 0;
}

void ChangeBlockListScale(DialogPtr dial) {
  BlockListRecord* r = GetBlockListRecord(dial);
  if (!r) return;
  // The same order as in RereadRelevantData, so the number is written to the attribute that a
  // reread looks at first.
  EntryRef* attr = Attr(r->ref, _str_SCALE_BLOCKS);
  if (!attr) attr = Attr(r->ref, _str_BLOCK_MULT);
  StartScriptUndoable(dial, "Scale");
  if (!attr) attr = LocateOrCreateAttrib(r->ref, BuilderString(_str_SCALE_BLOCKS));
  CommitNumber(dial, bl_Scale, attr, &r->scale);
  EndScriptUndoable();
  r->scaleChanged = 0;
}

// Works from `fixedCycles`, which the caller must have set to the new state already.
void ChangeBlScalableness(DialogPtr dial) {
  BlockListRecord* r = GetBlockListRecord(dial);
  if (!r) return;
  std::string target = BuilderString(r->fixedCycles ? _str_FIXED_CYCLES : _str_CYCLES);
  EntryRef* attr = nullptr;
  for (short slot : {_str_CYCLES, _str_FIXED_CYCLES, _str_BLOCK_COUNT, _str_TRIAL_COUNT})
    if (!attr) attr = Attr(r->ref, slot);
  // Renaming keeps the stored number: a trial count of 20 switched to fixed becomes fixed cycles
  // of 20. Only the first attribute found is renamed.
  if (attr) ChangeEntryName(attr, target.data());
  else attr = LocateOrCreateAttrib(r->ref, target.c_str());
  // Looked up afresh under the new name instead of relying on the reference from before the
  // rename.
  attr = LocateAttrib(r->ref, target.c_str());
  // An empty attribute gets a count of 1, the same number that a reread assumes when no count is
  // stored.
  if (attr && CountTokens(attr) == 0) {
    char one[] = "1";
    AddATok(attr, -1, 0, one);
  }
}
