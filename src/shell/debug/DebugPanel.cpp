// The debug panel (see the header): the hook's hits, the counters text,
// the fold into the panel and the output of its listings.
#include "shell/debug/DebugPanel.h"

#include <cstdio>
#include <cstdlib>

#include "foundations/lists/ListUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "platform/events/Events.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/textedit/TextEdit.h"
#include "platform/time/Clock.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/values/ValuePools.h"
#include "shell/events/FilesHandedIn.h"
#include "shell/startup/ShellGlobals.h"
#include "shell/startup/Startup.h"
#include "shell/startup/UpperHooks.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/OffscreenRedraw.h"

// Acts on item hits in a message dialog: a modified click on the icon reveals buttons or swaps the
// dialog's items for the panel's, and the panel's buttons purge memory, set a time window or
// produce listings. A listing is gathered in a temporary string by OutputListOfSomthing and passed
// to WriteWindowOutput, which opens the output window or adds to it. The counters text is filled
// before the panel is drawn, because the drawing procedure only reads it. The time window set by
// the buttons stays in force for later block listings.
infstr value_inf = nullptr;
WindowPtr output_data = nullptr;
SInt32 filterMemStart = 0;
// Read as unsigned when the blocks are listed, so -1 becomes 4294967295, the latest tick there is.
SInt32 filterMemEnd = -1;

namespace {

// The button reveal takes Option, the panel Control; with both the
// buttons are revealed.
constexpr EventModifiers kRevealModifier = optionKey;
constexpr EventModifiers kPanelModifier = controlKey;
// Version 7.0 in binary-coded decimal; such words compare in version order as plain numbers.
constexpr short kFirstPanelSystem = 0x0700;
constexpr short kProgramIcon = 128;
constexpr short kPanelFont = 3;
constexpr short kPanelSize = 9;
constexpr SInt16 kOutputSize = 500;
constexpr short kOutputPosition = 7921;  // the "Program Data" window's place
// HalfHeight divides by 200, which is 2 * 10 * 10, so the two must change together or the last
// step no longer reaches the full height.
constexpr short kFoldSteps = 10;
// The message's buttons: OK, Exit, Cancel, Other.
constexpr short kMessageButtons[] = {kMsgItemOK, kMsgItemExit, kMsgItemCancel, kMsgItemExtra};

// Item numbers in the panel's item list, matched against `hit` in SecretPanelEvent; the list and
// these values have to agree.
enum : short {
  kPurgeHeap = 11,
  kTestFile = 12,
  kListLists = 13,
  kListTokens = 14,
  kListMarkers = 15,
  kFormerPatch = 16,
  kListReferences = 17,
  kListSummary = 18,
  kPurgeSegments = 19,
  kListBlocks = 21,
  kAllTime = 22,
  kStartWindow = 23,
  kEndWindow = 24,
};

std::string programData;
// Each transition adds ten entries; TurnIntoPanel empties the list before it starts.
std::vector<short> foldBands;

// The Dialog Manager hides an item by moving it 16384 pixels to the right, so an item at left 20
// sits at 16404 while hidden.
bool IsHidden(DialogPtr dial, short item) {
  Rect r{};
  GetDItemRect(dial, item, &r);
  return r.left > 8191;
}

// Every button the message could offer; Cancel only where a cancel can
// go somewhere, as the message dialog itself decides.
void RevealButtons(DialogPtr dial) {
  for (short item : kMessageButtons) {
    if (!IsHidden(dial, item)) continue;
    if (item == kMsgItemCancel && !CanDoCancel()) continue;
    ShowDialogItem(dial, item);
  }
}

// One step of a fold: `source` squeezed into the band of half-height
// `half` around the middle line, black lines at its edges.
void DrawBand(const BitMap* source, const BitMap* dest, const Rect* full, short half) {
  foldBands.push_back(half);
  const short middle = static_cast<short>((full->top + full->bottom) / 2);
  Rect band = *full;
  band.top = static_cast<short>(middle - half);
  band.bottom = static_cast<short>(middle + half);
  // Clears the full area, not just the band, or a shrinking fold would leave the edges of the
  // larger band before it.
  EraseRect(full);
  if (half > 0) CopyPixelsUnchanged(source, dest, full, &band, nullptr);
  PenNormal();
  MoveTo(full->left, band.top);
  LineTo(static_cast<short>(full->right - 1), band.top);
  // The bottom edge is exclusive, so the line goes one row above it: for a rectangle from 0 to 100
  // and half 10, the band is 40 to 60 and the lines are on rows 40 and 59. With half 0 both lines
  // fall on the middle row.
  MoveTo(full->left, static_cast<short>(band.bottom > band.top ? band.bottom - 1 : band.top));
  LineTo(static_cast<short>(full->right - 1), static_cast<short>(band.bottom > band.top ? band.bottom - 1 : band.top));
}

// Grows with the square of the step, so the fold moves slowly near the middle line and faster near
// the edges. For a height of 120, step 5 gives 25 * 120 / 200 = 15 and step 10 gives 60, half the
// height.
short HalfHeight(const Rect* full, short step) {
  return static_cast<short>(step * step * (full->bottom - full->top) / 200);
}

void TurnIntoPanel(DialogPtr dial) {
  // Loaded before anything is changed, so that without it the message dialog stays as it was.
  Handle items = GetResource('DITL', kDebugPanelItemsID);
  if (!items) return;
  if (value_inf)
    zeroinf(value_inf);
  else
    value_inf = newinfstr(kOutputSize);
  // DebugInfoFillInInfStr appends, which is why a string kept from an earlier panel is emptied
  // first. If there is no string, the panel still opens, with its counters item blank.
  if (value_inf) DebugInfoFillInInfStr(value_inf);

  // Noted now because the old items, and with them their hidden state, are gone after ShortenDITL.
  bool shown[4];
  for (int i = 0; i < 4; ++i) shown[i] = !IsHidden(dial, kMessageButtons[i]);
  PortSwitch port(dial);
  foldBands.clear();
  // Nothing is drawn between these two calls: the old picture is what folds away, so this comes
  // before the items are exchanged.
  OffscreenWindowUtilsStart(nullptr, 1, nullptr, 1, nullptr);
  OffscreenWindowUtilsEnd(0, nullptr, 1, CloseOldPanel);

  ShortenDITL(dial, CountDITL(dial));
  AppendDITL(dial, items, overlayDITL);
  ReleaseResource(items);
  // The panel answers with the buttons the message offered.
  for (int i = 0; i < 4; ++i)
    if (!shown[i]) HideDialogItem(dial, kMessageButtons[i]);
  // Set after the append, since the numbers mean the new items, and before DrawDialog, which needs
  // the procedures to draw them.
  SetDItemProc(dial, kPanelIconItem, UpdateMsgPrintIcon);
  SetDItemProc(dial, kPanelDataItem, FillInPanelData);

  OffscreenWindowUtilsStart(nullptr, 0, nullptr, 1, nullptr);
  DrawDialog(dial);
  OffscreenWindowUtilsEnd(1, nullptr, 1, OpenSecretPanel);
}

void ListBlocks(infstr inf) {
  char line[64];
  // Cast to 32 bits unsigned first: widened directly to a 64-bit long, -1 would print as a
  // twenty-digit number. With no window set the line reads "Current [0-4294967295]:". The heading
  // is written even when there is no zone to list.
  std::snprintf(line, sizeof line, "Current [%lu-%lu]:\r", static_cast<unsigned long>(static_cast<UInt32>(filterMemStart)),
                static_cast<unsigned long>(static_cast<UInt32>(filterMemEnd)));
  infstrcat(inf, line);
  if (curExpZone)
    DumpDebuggingInfoForZone(curExpZone, inf, static_cast<UInt32>(filterMemStart), static_cast<UInt32>(filterMemEnd));
  std::snprintf(line, sizeof line, "Global [%lu-%lu]:\r", static_cast<unsigned long>(static_cast<UInt32>(filterMemStart)),
                static_cast<unsigned long>(static_cast<UInt32>(filterMemEnd)));
  infstrcat(inf, line);
  if (globalPtrZone)
    DumpDebuggingInfoForZone(globalPtrZone, inf, static_cast<UInt32>(filterMemStart),
                             static_cast<UInt32>(filterMemEnd));
}

void ListAllLists(infstr inf) { ShowAllListInfo(inf); }
void ListSummary(infstr inf) { MemorySummary(inf, 1); }

}  // namespace

void ShowValue(infstr inf, const char* label, SInt32 value, short force) {
  if (!value && !force) return;
  char text[64];
  std::snprintf(text, sizeof text, " %s=%ld", label, static_cast<long>(value));
  infstrcat(inf, text);
}

void MemorySummary(infstr, short) {}

// Appends to whatever `inf` holds and leaves it to the caller to empty and free it.
void DebugInfoFillInInfStr(infstr inf) {
  if (!inf) return;
  ShowValue(inf, "mx", static_cast<SInt32>(MaxBlock()), 1);
  ShowValue(inf, "lst", listAllocCount, 1);
  ShowValue(inf, "inf", infAllocCount, 1);
  ShowValue(inf, "ref", refAllocCount, 1);
  ShowValue(inf, "lok", nontrashCounter, 1);
  ShowValue(inf, "ez", expZoneCount, 0);
  // The zones keep no running block counts or peaks, nor the compiled
  // experiment's blocks: "ec", "es", "ecp", "esp", "imsc", "imss" and
  // "gc", "gs" stay 0 and so are not shown.
  infstrcat(inf, "\r");
  ShowValue(inf, "tok", tvAlloc, 1);
  ShowValue(inf, "vm", markAllocCount, 1);
  ShowValue(inf, "inl", inlineAllocCount, 0);
  ShowValue(inf, "inh", infoAllocCount, 0);
  ShowValue(inf, "adr", addrAllocCount, 0);
  ShowValue(inf, "hid", hiddenAllocCount, 0);
  ShowValue(inf, "red", shellBuilderHooks.CountRedirects(), 0);
  ShowValue(inf, "hr", shellBuilderHooks.HierRecCount(), 0);
  ShowValue(inf, "hl", shellBuilderHooks.HierLinkCount(), 0);
  ShowValue(inf, "seg", SegmentsToUnloadCount(), 0);
  MemorySummary(inf, 0);
  infstrcat(inf, "\r\r");
}

void UpdateMsgPrintIcon(DialogPtr dial, short which) {
  Rect r{};
  GetDItemRect(dial, which, &r);
  SInt32 id = kProgramIcon;
  // The high half of the number carries ApplicationResource: 3 gives 3 * 65536 + 128 = 196736.
  // Zero or a negative value leaves the plain 128.
  if (ApplicationResource > 0) id |= static_cast<SInt32>(ApplicationResource) << 16;
  PlotColorIcon(id, nullptr, &r);
  OutlineDefault(dial);
}

void FillInPanelData(DialogPtr dial, short which) {
  if (!value_inf) return;
  Rect r{};
  GetDItemRect(dial, which, &r);
  // TextFont and TextSize act on the current port, so `dial` has to be that port; its settings are
  // put back for the items drawn after this one.
  const short font = dial->txFont, size = dial->txSize;
  TextFont(kPanelFont);
  TextSize(kPanelSize);
  TextBox(inftext(value_inf), inflength(value_inf), &r, teFlushLeft);
  TextFont(font);
  TextSize(size);
}

void OpenSecretPanel(const BitMap* source, const BitMap* dest, const Rect* full) {
  for (short s = 1; s <= kFoldSteps; ++s) DrawBand(source, dest, full, HalfHeight(full, s));
  // The last step shows the whole picture without the edge lines.
  CopyPixelsUnchanged(source, dest, full, full, nullptr);
}

// Starts at step 9, as step 10 would be the full picture already on screen, and ends at 0 with
// just the middle line, from which OpenSecretPanel goes on at step 1.
void CloseOldPanel(const BitMap* source, const BitMap* dest, const Rect* full) {
  for (short s = kFoldSteps - 1; s >= 0; --s) DrawBand(source, dest, full, HalfHeight(full, s));
}

void WriteWindowOutput(infstr inf, DialogPtr dial) {
  if (!inf) return;
  const std::string text(inftext(inf), static_cast<size_t>(inflength(inf)));
  programData += text;
  if (output_data)
    shellEditorHooks.AddEditorMsg(output_data, text.c_str());
  else
    output_data = shellEditorHooks.EditorMsg("Program Data", text.c_str(), CloseOutput, kOutputPosition);
  // Brings the dialog back to the front and draws it at once, without waiting for an update event.
  if (dial) {
    SelectWindow(dial);
    DrawDialog(dial);
  }
}

short CloseOutput(WindowPtr window) {
  // Forgotten before the window is closed, so the next listing opens a new window instead of
  // writing to one that is gone.
  if (window && window == output_data) output_data = nullptr;
  return window ? shellEditorHooks.CloseEditor(window) : 1;
}

// `proc` only fills the string; it is created and freed here, after WriteWindowOutput has copied
// the text. Without memory for it nothing is listed.
void OutputListOfSomthing(DialogPtr dial, void (*proc)(infstr inf)) {
  infstr inf = newinfstr(kOutputSize);
  if (!inf) return;
  proc(inf);
  WriteWindowOutput(inf, dial);
  tossinfstr(inf);
}

void OutputPtrList(DialogPtr dial) { OutputListOfSomthing(dial, ListSummary); }
void OutputZonePtrList(DialogPtr dial) { OutputListOfSomthing(dial, ListBlocks); }

// The numbers are matched without asking whether the panel is showing, so an item added to the
// message dialog must not take one of the panel's numbers.
short SecretPanelEvent(DialogPtr dial, short hit) {
  if (!dial) return hit;
  switch (hit) {
    case kPanelIconItem: {
      const EventModifiers held = GetCurrentKeyModifiers();
      if (held & kRevealModifier)
        RevealButtons(dial);
      else if ((held & kPanelModifier) && VelmarEnv.theWorld.systemVersion >= kFirstPanelSystem)
        TurnIntoPanel(dial);
      break;
    }
    case kPurgeHeap: PurgeMemory(); break;
    case kListLists: OutputListOfSomthing(dial, ListAllLists); break;
    case kListTokens: OutputListOfSomthing(dial, DumpTVAllocation); break;
    case kListMarkers: OutputListOfSomthing(dial, DumpVMAlloc); break;
    case kListReferences: OutputListOfSomthing(dial, MakeReferenceNameList); break;
    case kListSummary: OutputPtrList(dial); break;
    case kPurgeSegments: PurgeSegments(); break;
    case kListBlocks: OutputZonePtrList(dial); break;
    case kAllTime:
      filterMemStart = 0;
      filterMemEnd = -1;
      break;
    case kStartWindow:
      // Opens a window from now with no end, and kEndWindow later closes it while keeping the
      // start: pressed at ticks 6000 and 9000, they limit ListBlocks to 6000 through 9000. At 60
      // ticks a second that is 50 seconds.
      filterMemStart = static_cast<SInt32>(TickCount());
      filterMemEnd = -1;
      break;
    case kEndWindow: filterMemEnd = static_cast<SInt32>(TickCount()); break;
    case kTestFile: TestFileInFromFinder(); break;
    case kFormerPatch:
    default: break;
  }
  return hit;
}

std::string& debugpanel_test::ProgramData() { return programData; }
std::vector<short>& debugpanel_test::FoldBands() { return foldBands; }
// Leaves output_data alone: a window still open goes on receiving output. The counters string is
// set to null once freed, so the next panel makes a new one.
void debugpanel_test::Reset() {
  programData.clear();
  foldBands.clear();
  filterMemStart = 0;
  filterMemEnd = -1;
  if (value_inf) tossinfstr(value_inf);
  value_inf = nullptr;
}
