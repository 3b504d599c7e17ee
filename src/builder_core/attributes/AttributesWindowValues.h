// Editing values in the attributes window: a row's status through its
// pop-up pair, its value through the attribute's editor or typed into the
// row, renaming the object, and the window's events, commands, activation
// and idle pass, which keep it current while the script changes.
#pragma once

#include "builder_core/attributes/AttributesWindow.h"

short AttribsEvent(WindowPtr wind, EventRecord* event);
// Command-= sets the selected row to a literal; 1 for "=" always.
short AttribsCommand(short commandChar, WindowPtr wind, SInt32 command, EventRecord* event);
void ActivateAttribs(WindowPtr wind, short on);
void AttribsBackground(WindowPtr wind);
// The full rebuild; also the hierarchy's change and redirection procedure.
void ResetAttributeStuff(WindowPtr wind, HierRec* hrec);
// The redirection procedure's form of ResetAttributeStuff (data the window).
void RedirectAttribsWindow(LogicalAddress data, HierRec* hrec);
short ClickInListBox(DialogPtr dial, Point where, EventModifiers modifiers);
void DoValueClick(AttribWindow* aw, short which, short trackClick);
// Row `which`'s value through its editor or link dialog: the result of
// HandleChangeAttributeValue.
short HandleAttribChangeValue(AttribWindow* aw, short which, short viaMenu);
// A new status for row `which`: `preordainedStatus` (nonzero) or the one
// chosen in its pop-up pair.
void DoStatusClick(AttribWindow* aw, short which, short clickInFirst, short preordainedStatus);
// Opens the typing field over row `which` (statuses 1 and 2 only).
void DoDirectEditText(AttribWindow* aw, short which);
// Writes the typed text and closes the field; nothing when none is open.
void EndDirectEdit(AttribWindow* aw);
// A double-click on the selected row.
void AttribListItemSelect(DialogPtr dial);
// Applies a name typed into item 2.
void DoAttribRefNameChanged(AttribWindow* aw);
// The selected row, -1 for none.
short SelectedAttribRow(const AttribWindow* aw);
