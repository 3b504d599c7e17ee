// The subject information list: its rows made from the item definitions
// and the set-up entries, their drawing, clicks on a row's three marks
// (data header, log, group), and the removal of an item with its listings.
//
// A mark call takes the row, the window record (null: the script alone is
// read and written, as the item dialog does when no window is open) and
// the box the mark is drawn in (null: nothing is drawn).
#pragma once

#include "builder_core/attributes/AttributesWindow.h"
#include "builder_factors/setup/SubjectInfoEntries.h"

// Items of "SubjectInfo" beyond those of the attributes window.
enum : short {
  si_PromptGuide = 16,
  si_DataMark = 17,
  si_LogMark = 18,
  si_ValueGuide = 19,
  si_GroupMark = 30,
  si_DataFile = 31,
  si_Reprompt = 32,
  si_Reconfigure = 33,
  si_Grouping = 36,
  si_Times = 37,
};

// Rebuilds the rows and the list's row count; 1.
short MakeItemsListFromEntries(AttribWindow* attrib);
// The list's drawing procedure (draw and highlight only).
void SubInfoListProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell lCell, int32_t lDataOffset,
                     int16_t lDataLen, ListHandle lHandle);
// Marks, the value and (with Option) the prompt; 0, so that the list's own
// click handling follows.
short AltClickInListBox(DialogPtr dial, Point where, EventModifiers modifiers);

// Each toggle is one undoable step.
void DoGroupByClick(DialogPtr dial, short row, Rect* box);
void DoDataFileClick(DialogPtr dial, short row, Rect* box);
void DoLogFileClick(DialogPtr dial, short row, Rect* box);

void GroupOn(short row, AttribWindow* aw, Rect* box);
void GroupOff(short row, AttribWindow* aw, Rect* box);
void StoreOn(short row, AttribWindow* aw, Rect* box);
void StoreOff(short row, AttribWindow* aw, Rect* box);
void LogOn(short row, AttribWindow* aw, Rect* box);
void LogOff(short row, AttribWindow* aw, Rect* box);

// Removes item `which`'s listings ("Console", its log and time entries, the
// data header, the log, its criterion), with `killCriteria` its criteria in
// every group, with `killEntry` its entry, and its definition.
void KillSubInfoTokenRec(AttribWindow* attrWind, EntryRef* items, short which, SubInfoTokenRec* sinfo,
                         short killCriteria, short killEntry);
