// The help reader: the help file (a chapter menu, MENU 100; one 'TEXT'
// page per chapter, optionally styled by the 'styl' of the same ID; an
// index 'indx' 128 of phrases pointing into the pages), numbered help
// windows showing chapters, the index page, and the search by index
// phrase, by part of a phrase and in the pages' full text with Next and
// Previous through the hits. Pages are only shown: nothing in a page is
// run or opened.
//
// Owns `HelpResource`, `chapterMenu`, `Index`, `helpWindows` and
// `SearchString`.
#pragma once

#include <cstdint>

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/menus/Menu.h"
#include "platform/windows/Window.h"

constexpr short kHelpFindDialogID = 129;
constexpr short kChapterMenuID = 100;
constexpr short kHelpIndexID = 128;
// Help window n keeps its place under 99 + n.
constexpr short kHelpPositionBase = 99;
// The stored index record: phrase, then chapter, start and end as 16 bits.
constexpr SInt32 kIndexArchiveSize = 66;
constexpr int kPhraseRoom = 60;

// One index phrase; 32-bit in memory, 16-bit in the archive.
struct IndexRec {
  char phrase[kPhraseRoom];  // NUL-terminated, at most 59 characters
  SInt32 section;            // the chapter's item in MENU 100
  SInt32 startPos;
  SInt32 endPos;
};

// One hit of a search.
struct ReferenceRec {
  SInt8 exact;  // 1 an index phrase equal to the text, 0 one holding it, -1 a page's text
  SInt32 section;
  SInt32 startPos;
  SInt32 endPos;
};

struct HelpWindowRec {
  WindowPtr wind;
  SInt16 number;      // the number in its title
  SInt16 section;     // the chapter shown; 0 none yet
  SInt16 nextsPos;    // the hit shown
  SInt16 nextsCount;
  ReferenceRec* nextsList;  // the last search's hits when there were two or more
};

extern SInt16 HelpResource;   // the open help file; 0 none
extern MenuHandle chapterMenu;
extern ZYMList Index;         // of IndexRec
extern ZYMList helpWindows;   // of HelpWindowRec
extern unsigned char SearchString[256];

short OpenHelpResource();
// Opens the help file and its chapter menu once; 1 when help is available.
short DoHelpInit();
// With `skipDialog` the first chapter in a new window; else the find dialog.
void OpenHelp(short skipDialog);
// 1 Find (the text in `text`), 0 Cancel, -1 the first page.
short DoHelpFindDialog(char* text, short allowAnyPage);
// Shows chapter `which` in `wind` (null: a new help window); the window.
WindowPtr OpenAPage(short which, WindowPtr wind);
short LoadInStyle(const char* name, WindowPtr wind);
void DisplayIndex(WindowPtr wind);
// Loads 'indx' 128 into `Index`; 0 when there is none.
short LoadIndex();
void PerformHelpFind(const char* lookFor, WindowPtr wind);
// Same chapter and ranges that overlap or touch.
bool ReferenceSamePlace(const ReferenceRec& one, const ReferenceRec& two);
// True when `one` comes first: higher `exact`, then lower chapter, then lower start.
bool ReferenceOrder(const ReferenceRec& one, const ReferenceRec& two);
short CloseHelpWindow(WindowPtr wind);
WindowPtr FindFrontHelpWindow();
HelpWindowRec* HelpWindowOf(WindowPtr wind);

// The calls of a help window's header and keys.
void HelpFindPrev(WindowPtr wind);
void HelpFindNext(WindowPtr wind);
void DoHelpOnSelection(WindowPtr wind);
void ChapterMenuSelect(WindowPtr wind, Point where);
void DrawHelpTitle(WindowPtr wind);
void DoHelpKey(WindowPtr wind, EventRecord* event);

namespace help_test {
// Sees every item hit of the find dialog before it is acted on.
void SetDialogHook(void (*hook)(DialogPtr dial, short hit));
// Closes the help file and forgets the menu, the index and every help window.
void Reset();
}  // namespace help_test
