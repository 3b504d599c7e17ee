// The live script window: while interactive editing is on, the current
// script's editor window shows the script engine's string table in order;
// what the user types goes into the table at once, and entries changed
// elsewhere (dialogs, the builder, the evaluator) are written back into the
// window. Owns `scriptWind`, the line map `entryLinesHand` and the counters
// the window last agreed with.
//
// Line and slot numbers of the map are 32-bit, so scripts past 32,767
// lines keep the window and the table in step.
#pragma once

#include <cstdint>

#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "platform/graphics/port/Port.h"
#include "platform/menus/Menu.h"

struct EntryType;

// The live script window, or null.
extern WindowPtr scriptWind;
// One start line per slot of the script's own strings (int32_t each).
extern Handle entryLinesHand;
extern int16_t se_configStringsVersion;
extern int16_t se_scriptGeneralVersion;
// Set when an entry's text was rewritten in the window during this idle pass.
extern int16_t sometingCorrected;

// Rebuilds the line map and installs the live window's procedures; only
// while `scriptWind` is open.
void SetUpSE();
// Called by every `SetUpSE`, so that tests can see the engine's requests.
extern void (*SetUpSEProbe)();

// Writes the new text of one changed entry into the live window.
void SECorrectEntry(EntryType* entry);

// Puts the whole script (top-level strings, include blocks as their line)
// into the window's text: 1.
short LoadInCurScript(WindowPtr wind);
// The live window's text changed: `line` holds the character before the
// change, `endline` is where the changed range ended before it, `finalend`
// where the new text ends now.
void SETextChanged(WindowPtr wind, int32_t line, int32_t endline, int32_t finalend);
// Refills the live window from the script: 1, or 0 without a live window.
short ResetSE();
void SEBackground(WindowPtr wind);
void SetSEDirtiness();
short SEClose(WindowPtr wind);
// Option-click on the title: the pop-up of included files; 1 when handled.
short SEOptionTitleBar(WindowPtr wind, short modifiers);

// The slot whose string holds window line `line`.
int32_t LineToConfigString(int32_t line);
// 0: an include line, a "#>" line or more than one entry; 1: one entry;
// 2: no entry.
short IsValidEntry(const char* text);
// 1 when `a`'s name equals `b`'s up to the colon, ASCII case ignored.
short NamedTheSame(const char* a, const char* b);
// Removes one string or one include block: the number of slots removed.
int32_t DisposeStringItem(int32_t slot, infstr scratch);
// Appends the file name of an include line (the text after its keyword).
void AddIncludeToMenu(const char* temp, MenuHandle menu);
