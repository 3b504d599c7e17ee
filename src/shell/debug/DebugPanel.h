// The debug panel hidden in every message dialog: the dialog hands each
// item hit to `SecretPanelEvent` first. An Option-click on the icon shows
// every button the message could have (Cancel only where cancelling is
// possible); a Control-click folds the dialog into the panel of 'DITL' 127,
// which shows the program's allocation counters and has buttons that list
// lists, token values, version markers, references and memory blocks into
// the "Program Data" message window; the test-file button (12) hands in
// a file as the Finder would.
#pragma once

#include <string>
#include <vector>

#include "foundations/memory/InfiniteString.h"
#include "platform/dialogs/Dialog.h"
#include "platform/graphics/pixels/PixMap.h"
#include "platform/windows/Window.h"

constexpr short kDebugPanelItemsID = 127;
// The icon item of the message dialog and of the panel.
constexpr short kPanelIconItem = 4;
constexpr short kPanelDataItem = 5;

extern infstr value_inf;       // the counters text the panel shows, or null
extern WindowPtr output_data;  // the "Program Data" window, or null
extern SInt32 filterMemStart;  // tick where the memory listing's window starts
extern SInt32 filterMemEnd;    // tick where it ends; -1 none

// The message dialog's hook: acts on `hit` and answers it unchanged.
short SecretPanelEvent(DialogPtr dial, short hit);

// Appends the counters: the always-shown ones and those that are nonzero,
// " label=value" each, the first line ended by "\r", then the memory
// summary and "\r\r".
void DebugInfoFillInInfStr(infstr inf);
// Appends " label=value" when `value` is nonzero or `force` is.
void ShowValue(infstr inf, const char* label, SInt32 value, short force);
// Adds nothing on this machine: there is no 24- or 32-bit heap summary.
void MemorySummary(infstr inf, short ptr_list);

// The panel's user items: the program's icon with the default button's
// outline (4) and the counters text (5).
void UpdateMsgPrintIcon(DialogPtr dial, short which);
void FillInPanelData(DialogPtr dial, short which);

// The transitions: the new picture unfolds from the middle line, the old
// one folds onto it, ten steps each.
void OpenSecretPanel(const BitMap* source, const BitMap* dest, const Rect* full);
void CloseOldPanel(const BitMap* source, const BitMap* dest, const Rect* full);

// Output to "Program Data".
void WriteWindowOutput(infstr inf, DialogPtr dial);
short CloseOutput(WindowPtr window);
void OutputListOfSomthing(DialogPtr dial, void (*proc)(infstr inf));
void OutputPtrList(DialogPtr dial);
void OutputZonePtrList(DialogPtr dial);

namespace debugpanel_test {
// Everything written to "Program Data" since the last reset.
std::string& ProgramData();
// The half-heights of the bands of the last fold and unfold, in order.
std::vector<short>& FoldBands();
void Reset();
}  // namespace debugpanel_test
