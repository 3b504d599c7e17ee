// The entry-link dialogs: the entry browser, which walks the script's
// entries and their attributes level by level and shows the selected one's
// value, and the list-part dialog, which makes a sublist, a column or a
// row of an entry. Both answer the argument text of a value form
// (length-prefixed, at most 255 characters).
#pragma once

#include "foundations/memory/InfiniteString.h"
#include "platform/dialogs/Dialog.h"
#include "platform/lists/List.h"
#include "platform/menus/Menu.h"
#include "script/model/ZYMxConfigStructure.h"

enum : short { kEntryLinkDialogID = 735, kListPartDialogID = 736, kListPartMenuID = 408 };
enum : short { type_sublist = 1, type_column, type_row };

// The entry browser's record.
struct LinkRec {
  MenuHandle menu;  // the path: "Global", then the owners down to the shown level
  infstr inf;       // the value shown for the current entry
};

// The list-part dialog's record.
struct GetListRec {
  MenuHandle menu;  // part types, menu 408
  short current;    // type_sublist, type_column or type_row
  char value[256];  // the entry text
};

// The browser with the list-part button: 1 (or the list-part dialog's
// answer) with `in_name` replaced, 0 when cancelled.
short GetLinkToEntry(unsigned char* in_name);
// The 'ENTN' editor: the browser on the attribute's first token; on OK the
// chosen text becomes that token: 1, else 0.
short GetAndWriteEntryName(EntryRef* ref);
// The list-part dialog: 1 with `in_name` the part's text, the browser's
// answer when the whole entry is taken, 0 when cancelled.
short GetListName(unsigned char* in_name);
short DoGetLinkToEntry(unsigned char* in_name, short allowSublist);

// The rows beside `ref`: its owner's attribute names in script order, or
// the global entries sorted when it has no owner; `ref`'s row selected.
void FillInListForReference(ListHandle list, EntryRef* ref);
void UpdateValueBox(DialogPtr dial, LinkRec* rec);
void DrawLinkMenuItem(DialogPtr dial, short item);
void DrawGetListStuff(DialogPtr dial, short item);
void ShowStuffForType(DialogPtr dial, short type);
