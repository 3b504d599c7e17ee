// The status pair's menus, the status-to-items tables both ways, and the
// drawing and tracking of a pair in a dialog.
#include "builder_core/values/StatusMenus.h"

#include "builder_core/config/AttributeValues.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/menus/MenuBar.h"
#include "shell/menus/Menus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/drawing/PopUpMenus.h"

// All three handles start null and are filled on first need, so code that uses them directly must
// load them first or accept null.
MenuHandle statusMenu = nullptr;
MenuHandle varyByMenu = nullptr;
MenuHandle externalMenu = nullptr;

namespace {

MenuHandle Loaded(MenuHandle* menu, short id) {
  // A failed load leaves the handle null, and the next call tries again.
  if (!*menu) *menu = GetMenu(id);
  return *menu;
}

void LoadSubmenus() {
  // StatusToMenuNumbers and SpecialClickStatusPair call this before they use the two submenu
  // handles.
  Loaded(&varyByMenu, kVaryByMenuID);
  Loaded(&externalMenu, kExternalMenuID);
}

}  // namespace

bool LoadStatusMenu() { return Loaded(&statusMenu, kStatusMenuID) != nullptr; }

void CopyMenuItemTo(MenuHandle src, short pos, MenuHandle dest) {
  // Item numbers start at 1. A null menu or a position outside 1 to the item count leaves `dest`
  // unchanged.
  if (!src || !dest || pos < 1 || pos > CountMenuItems(src)) return;
  Str255 text;
  GetMenuItemText(src, pos, text);
  AppendMenuItemText(dest, text);
  // The item was appended, so its number equals the new item count; the attributes below are set
  // by that number.
  const short at = static_cast<short>(CountMenuItems(dest));
  SInt16 mark = 0, key = 0;
  Style style = normal;
  GetItemMark(src, pos, &mark);
  GetItemStyle(src, pos, &style);
  GetItemCmd(src, pos, &key);
  // The key goes first: a hierarchical key keeps its submenu in the mark.
  SetItemCmd(dest, at, key);
  SetItemMark(dest, at, mark);
  SetItemStyle(dest, at, style);
}

void AppendAttributeStuffToMenu(MenuHandle menu, short useDef) {
  if (!menu || !LoadStatusMenu()) return;
  // A length-prefixed string of two characters: "(" disables the item and "-" draws it as a
  // separator line.
  static const unsigned char kSeparator[] = {2, '(', '-'};
  AppendMenu(menu, kSeparator);
  const short count = static_cast<short>(CountMenuItems(statusMenu));
  // With `useDef`, item 1 is left out and the separator takes its place, which keeps the numbering
  // aligned: in a menu of 3 items the separator is item 4 and status item 2 becomes item 5, which
  // is 3 + 2. Without `useDef`, status item 3 becomes item 5, so the matching offset is 2.
  for (short i = useDef ? sm_default : sm_varyby; i <= count; ++i) CopyMenuItemTo(statusMenu, i, menu);
}

void StatusToMenuNumbers(short status, short offset, short* one, short* two, MenuHandle* twomenu) {
  // Codes without a case below, such as `getTagStatus`, keep these values: the "other" item and no
  // second menu.
  short first = sm_other, second = 0;
  MenuHandle sub = nullptr;
  if (status <= offset) {
    *one = status;
    *two = 0;
    *twomenu = nullptr;
    return;
  }
  LoadSubmenus();
  // The offset is taken off to choose the case and added back to the first item alone. With offset
  // 3, a value of 3 + `factorStatus` gives first item 6 (3 + `sm_varyby`) and second item 1.
  switch (status - offset) {
    case assignedStatus: first = sm_assigned; break;
    case defaultStatus: first = sm_default; break;
    case factorStatus: first = sm_varyby, second = vary_factor, sub = varyByMenu; break;
    // `listStatus` shares its items with `runmodeStatus`, and MenuNumbersToStatus turns that pair
    // into `runmodeStatus`. The mapping therefore does not round-trip for `listStatus`.
    case listStatus: first = sm_varyby, second = vary_runmode, sub = varyByMenu; break;
    case groupStatus: first = sm_varyby, second = vary_group, sub = varyByMenu; break;
    case blockStatus: first = sm_varyby, second = vary_block, sub = varyByMenu; break;
    case conditionStatus: first = sm_varyby, second = vary_condition, sub = varyByMenu; break;
    case runmodeStatus: first = sm_varyby, second = vary_runmode, sub = varyByMenu; break;
    case linkedStatus: first = sm_external, second = ext_linked, sub = externalMenu; break;
    case accessStatus: first = sm_external, second = ext_access, sub = externalMenu; break;
    case getCurrentStatus: first = sm_external, second = ext_current, sub = externalMenu; break;
    case variousStatus: first = sm_various; break;
    default: break;
  }
  *one = static_cast<short>(first + offset);
  *two = second;
  *twomenu = sub;
}

short MenuNumbersToStatus(short one, short offset, short two) {
  if (one <= offset) return one;
  short status;
  switch (one - offset) {
    case sm_assigned: status = assignedStatus; break;
    case sm_default: status = defaultStatus; break;
    case sm_varyby:
      // A second item that matches none of the four tests, 0 included, falls through to
      // `runmodeStatus`.
      status = two == vary_factor      ? factorStatus
               : two == vary_group     ? groupStatus
               : two == vary_block     ? blockStatus
               : two == vary_condition ? conditionStatus
                                       : runmodeStatus;
      break;
    case sm_various: status = variousStatus; break;
    case sm_other: status = getTagStatus; break;
    // This branch serves `sm_external` and any number without a case; a second item other than the
    // first two external ones gives `getCurrentStatus`.
    default: status = two == ext_linked ? linkedStatus : two == ext_access ? accessStatus : getCurrentStatus; break;
  }
  return static_cast<short>(status + offset);
}

void SpecialDrawStatusMenuPair(DialogPtr dial, MenuHandle sMenu, short offset, short oneitem, short twoitem,
                               short status) {
  if (!dial) return;
  short one = 0, two = 0;
  MenuHandle twomenu = nullptr;
  StatusToMenuNumbers(status, offset, &one, &two, &twomenu);
  DrawPopUpMenu(dial, sMenu, oneitem, one);
  if (twomenu) {
    DrawPopUpMenu(dial, twomenu, twoitem, two);
    return;
  }
  // This status has no second pop-up, so the item's rectangle is erased to remove one drawn for an
  // earlier status. EraseRect paints in the current port, which is why the dialog's port is
  // switched in first.
  PortSwitch port(dial);
  Rect r{};
  GetDItemRect(dial, twoitem, &r);
  EraseRect(&r);
}

void DrawStatusMenuPair(DialogPtr dial, short oneitem, short twoitem, short status) {
  SpecialDrawStatusMenuPair(dial, statusMenu, 0, oneitem, twoitem, status);
}

short SpecialClickStatusPair(DialogPtr dial, MenuHandle sMenu, short offset, short oneitem, short twoitem,
                             short clickInFirst, short status) {
  short one = 0, two = 0;
  MenuHandle twomenu = nullptr;
  StatusToMenuNumbers(status, offset, &one, &two, &twomenu);
  // A click on the second place means nothing while the status has no second menu.
  if (!clickInFirst && !twomenu) return 0;
  LoadSubmenus();
  // The submenus must be in the menu list as hierarchical menus before tracking starts, or the
  // first pop-up's hierarchical items would have nothing to open.
  if (varyByMenu) InsertMenu(varyByMenu, hierMenu);
  if (externalMenu) InsertMenu(externalMenu, hierMenu);

  bool chosen = false, changed = false;
  if (clickInFirst) {
    if (!sMenu) return 0;
    InsertMenu(sMenu, hierMenu);
    const SInt32 choice = ClickPopUpMenu(dial, sMenu, oneitem, kHierarchicalPopUp, one);
    // The menu is removed by ID, not by handle, which is one reason `sMenu` has to carry the ID
    // 404; the comparison with the chosen menu's ID below is another.
    DeleteMenu(kStatusMenuID);
    // The choice packs the menu's ID in the high word and the item in the low word; a zero in
    // either means that nothing was chosen.
    const short menuID = static_cast<short>(choice >> 16), item = static_cast<short>(choice & 0xFFFF);
    if (menuID && item) {
      chosen = true;
      short newOne;
      // A choice from a submenu gives the second item directly, and the submenu's ID tells which
      // first item it hangs under. With offset 3, item 2 of the vary-by menu gives 6 and 2.
      if (menuID != kStatusMenuID) {
        if (item != two) two = item, changed = true;
        newOne = static_cast<short>(offset + (menuID == kVaryByMenuID ? sm_varyby : sm_external));
      } else if (item <= offset) {
        // The caller's own item sets `one` as well, so the comparison below finds no difference;
        // `changed` is set here to have the pair redrawn even when the same item is chosen again.
        newOne = one = item;
        changed = true;
      } else {
        // A status item taken directly starts at the first entry of its submenu. If it is the
        // current first item, `changed` stays false, so the old status is returned and this 1 has
        // no effect.
        two = 1;
        newOne = item;
      }
      if (newOne != one) one = newOne, changed = true;
    }
  } else {
    const SInt32 choice = ClickPopUpMenu(dial, twomenu, twoitem, 0, two);
    const short item = static_cast<short>(choice & 0xFFFF);
    if ((choice >> 16) && item) {
      chosen = true;
      if (item != two) two = item, changed = true;
    }
  }
  if (!changed) return chosen ? status : 0;
  const short value = MenuNumbersToStatus(one, offset, two);
  SpecialDrawStatusMenuPair(dial, sMenu ? sMenu : statusMenu, offset, oneitem, twoitem, value);
  return value;
}

short ClickStatusPair(DialogPtr dial, short oneitem, short twoitem, short clickInFirst, short status) {
  return SpecialClickStatusPair(dial, statusMenu, 0, oneitem, twoitem, clickInFirst, status);
}
