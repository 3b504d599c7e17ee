// The hierarchy window's state, its opening and removal, putting it away,
// its rows, the sizes kept in 'hpos', the table handed to the factor
// trials builder and the procedures that walk the installed path.
#include "builder_core/preview/HierarchyWindow.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/preview/PreviewRuns.h"
#include "builder_core/tree/TreeSupport.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/events/Events.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/resources/Resources.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/menus/Menus.h"
#include "shell/run/StartingRuns.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/Options.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/drawing/IconFamilies.h"
#include "trials/factor/module/FactorState.h"

using factor::StateFuncTable;

namespace {

constexpr short kHierarchyItem = 5;
constexpr short kFactorTableItem = 6;
constexpr short kRowHeight = 22;
constexpr SInt32 kFactorModule = 'FACT';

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
short hier_count = 0;
short close_scheduled = 0;
short temporarily_hidden = 0;
short preview_mode = 0;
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

void SendTable(StateFuncTable* table) {
  SendQORXInGroup(kFactorModule, 0, 1, 'fLSF', 0, table);
}

// The path's rows: owners from the experiment down, then the object and its
// chosen sub-objects.
std::vector<HierLink*> Rows() {
  std::vector<HierLink*> rows;
  if (!gRec.hrec) return rows;
  for (HierLink* l = gRec.hrec->up; l; l = l->next) rows.push_back(l);
  std::reverse(rows.begin(), rows.end());
  for (HierLink* l = gRec.hrec->down; l; l = l->next) rows.push_back(l);
  return rows;
}

void DrawHierInformation(DialogPtr dial, int16_t which) {
  if (!options.hierarchyOpen) return;
  Rect box{};
  GetDItemRect(dial, which, &box);
  EraseRect(&box);
  short top = box.top;
  TextFont(3);
  TextSize(9);
  for (HierLink* l : Rows()) {
    Rect icon{static_cast<short>(top + 3), static_cast<short>(box.left + 4), static_cast<short>(top + 19),
              static_cast<short>(box.left + 20)};
    PlotSmallIcon((static_cast<SInt32>(ApplicationResource) << 16) | static_cast<UInt16>(l->type), &icon);
    const std::string name = tree::NameOf(l->ref);
    MoveTo(static_cast<short>(icon.right + 6), static_cast<short>(top + kRowHeight - 5));
    DrawText(name.data(), 0, static_cast<short>(std::min<size_t>(name.size(), 255)));
    top = static_cast<short>(top + kRowHeight);
  }
  TextFont(0);
  TextSize(0);
}

void RemoveWindowNow() {
  close_scheduled = 0;
  if (!hierarchy) return;
  if (!options.hierarchyOpen || temporarily_hidden) MoveBy(hierarchy, static_cast<short>(-ScreenHeight()));
  HideWindow(hierarchy);
  PutHierarchyWindowSize(kHierarchyPosID, static_cast<short>(hierarchy->portRect.right - hierarchy->portRect.left),
                         static_cast<short>(hierarchy->portRect.bottom - hierarchy->portRect.top));
  DeregisterWindow(hierarchy);
  CloseADialog(GetDialogFromWindow(hierarchy), -1);
  hierarchy = nullptr;
  temporarily_hidden = 0;
  WindowsItem(kHierarchyItem, false, false);
  WindowsItem(kFactorTableItem, false, false);
  gRec.sentTable = nullptr;
  gRec.hrec = nullptr;
  gRec.href = nullptr;
  SendTable(nullptr);
  ReleaseQORX(kFactorModule);
}

short CloseHierarchyWindow(WindowPtr) {
  ToggleHierarchyView();
  return 1;
}

void HierachyBackground(WindowPtr) {
  if (close_scheduled) RemoveWindowNow();
}

short HierarchyEvent(WindowPtr, EventRecord*) { return 1; }

// Until the builder's floating ghost windows exist, the window stands just
// behind the editor that installed the path: showing it must not take that
// editor's activation.
void OpenWindow(WindowPtr editor) {
  DialogPtr dial = OpenADialog(kHierarchyDialogID, 0);
  if (!dial) return;
  hierarchy = dial;
  short width = 0, height = 0;
  if (GetHierarchyWindowSize(kHierarchyPosID, &width, &height)) SizeWindow(dial, width, height, false);
  // Moved first: the item changes below draw, and a put-away window must
  // not touch the editors' pixels.
  if (!options.hierarchyOpen) MoveBy(dial, ScreenHeight());
  Rect item{0, 0, static_cast<short>(dial->portRect.bottom), static_cast<short>(dial->portRect.right - 15)};
  SetDItemRect(dial, 1, &item);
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

void CloseHierarchy() {
  if (hier_count > 0) hier_count--;
  if (hier_count == 0 && hierarchy) RemoveWindowNow();
  if (hier_count == 0) h_for = nullptr;
}

void InstallHierarchy(EntryRef* ref, HierRec* hrec, WindowPtr dial, HierarchyChangeProc ChangeProc) {
  if (hierarchy) {
    if (temporarily_hidden && options.hierarchyOpen) MoveBy(hierarchy, static_cast<short>(-ScreenHeight()));
  } else {
    OpenWindow(dial);
  }
  temporarily_hidden = 0;
  const bool table = HierTableInPath(hrec) != nullptr;
  WindowsItem(kHierarchyItem, hierarchy != nullptr, options.hierarchyOpen != 0);
  WindowsItem(kFactorTableItem, table, options.factorTableOpen != 0);
  h_for = dial;
  gRec.hrec = hrec;
  gRec.href = ref;
  UpdateHierProc = ChangeProc;
  if (hierarchy && options.hierarchyOpen) InvalWindowRect(hierarchy, &hierarchy->portRect);
  gRec.sfTable = StateFuncTable{};
  gRec.sfTable.GroupFunc = HierGroup;
  gRec.sfTable.BlockFunc = HierBlock;
  gRec.sfTable.TrialFunc = HierTrial;
  gRec.sfTable.groupOn = gRec.sfTable.blockOn = gRec.sfTable.trialOn = gRec.sfTable.factorOn = 1;
  close_scheduled = 0;
  const bool first = gRec.sentTable == nullptr;
  gRec.sentTable = &gRec.sfTable;
  SendTable(gRec.sentTable);
  if (first) SecureQORX(kFactorModule);
}

void RemoveHierarchy(WindowPtr dial) {
  if (!dial || dial != h_for) return;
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
}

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
  temporarily_hidden = 1;
  if (options.hierarchyOpen) MoveBy(hierarchy, ScreenHeight());
}

bool GetHierarchyWindowSize(short id, short* width, short* height) {
  const SInt16 saved = CurResFile();
  UseResFile(HomeResource);
  Handle h = Get1Resource('hpos', id);
  UseResFile(saved);
  if (!h || GetHandleSize(h) < 4) return false;
  const auto* p = reinterpret_cast<const UInt8*>(*h);
  *width = static_cast<short>((p[0] << 8) | p[1]);
  *height = static_cast<short>((p[2] << 8) | p[3]);
  return true;
}

void PutHierarchyWindowSize(short id, short width, short height) {
  const SInt16 saved = CurResFile();
  UseResFile(HomeResource);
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
  UseResFile(saved);
}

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
  previewTable = t;
  ExternRunExp(GetCurExpEntry(0), static_cast<short>(-count));
  t.groupOn = t.blockOn = t.trialOn = t.factorOn = 1;
  t.tableOn = 0;
  t.tableLabels = nullptr;
  preview_mode = 0;
  // The run's window changes leave activations the editors need not see.
  EventRecord event{};
  for (int i = 0; i < 64 && GetNextEvent(activMask, &event); i++) {
  }
}

const StateFuncTable& LastPreviewTable() { return previewTable; }

WindowPtr HierarchyWindow() { return hierarchy; }
WindowPtr HierarchyOwner() { return h_for; }
HierRec* InstalledHierarchy() { return gRec.hrec; }
