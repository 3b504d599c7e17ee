// Pop-up items: the registry of dialogs' pop-up records and choosing from
// a pop-up menu placed in a dialog item.
#include "toolkit/dialogs/DialogPopups.h"

#include <algorithm>
#include <vector>

#include "platform/menus/MenuBar.h"
#include "toolkit/drawing/PopUpMenus.h"

namespace {

// Keeps one caller-owned pop-up record per dialog, found by the dialog's address, and handles a
// choice from its menu. SetDialogPopupRec registers, replaces or forgets the record; the draw and
// click procedures look it up and do nothing without one. A click passes the record's current
// field on to StandardPopupClick, which updates it.
struct PopupLink {
  DialogPtr dial;
  DialogPopupRec* rec;
};
std::vector<PopupLink> popupRecs;

}  // namespace

void SetDialogPopupRec(DialogPtr dial, DialogPopupRec* rec) {
  auto it = std::find_if(popupRecs.begin(), popupRecs.end(), [&](const PopupLink& l) { return l.dial == dial; });
  if (it != popupRecs.end()) {
    if (rec)
      it->rec = rec;
    else
      popupRecs.erase(it);
  } else if (rec) {
    popupRecs.push_back({dial, rec});
  }
}

DialogPopupRec* GetDialogPopupRec(DialogPtr dial) {
  for (const PopupLink& l : popupRecs)
    if (l.dial == dial) return l.rec;
  return nullptr;
}

void DialogPopupDrawProc(DialogPtr dial, int16_t which) {
  if (DialogPopupRec* rec = GetDialogPopupRec(dial)) DrawPopUpMenu(dial, rec->menu, which, rec->current);
}

short DialogPopupClick(DialogPtr dial, short which) {
  DialogPopupRec* rec = GetDialogPopupRec(dial);
  return rec ? StandardPopupClick(dial, rec->menu, which, &rec->current) : 0;
}

short StandardPopupClick(DialogPtr dial, MenuHandle menu, short which, int16_t* current) {
  if (!menu || !current) return 0;
  InsertMenu(menu, hierMenu);
  const SInt32 choice = ClickPopUpMenu(dial, menu, which, 0, *current);
  DeleteMenu((**menu).menuID);
  // Only the low 16 bits name the item, so 0x00800003 means item 3. No choice, or the current item
  // again, answers 0 and redraws nothing.
  const auto item = static_cast<short>(choice & 0xFFFF);
  if (item == 0 || item == *current) return 0;
  *current = item;
  DrawPopUpMenu(dial, menu, which, item);
  return item;
}
