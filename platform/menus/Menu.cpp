// The menu record: making and disposing of menus, parsing 'MENU' data,
// adding items with or without metacharacters, and the item settings.
#include "platform/menus/Menu.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/graphics/text/FontMap.h"
#include "platform/memory/Memory.h"
#include "platform/menus/MenuInternal.h"
#include "platform/resources/Resources.h"
#include "platform/text/MacRoman.h"
#include "platform/text/PascalStrings.h"

using namespace menus_internal;

namespace {

// Reads the big-endian fields of a 'MENU' resource, refusing any field or
// string that runs past the data.
class MenuReader {
 public:
  // The reader keeps only the pointer, so `data` must stay in place until parsing ends.
  MenuReader(const UInt8* data, Size size) : data_(data), size_(size) {}

  // The position moves on only after a successful read. The bytes 01 02 give 0x0102, or 258.
  bool Word(SInt16* out) {
    if (at_ + 2 > size_) return false;
    *out = static_cast<SInt16>((data_[at_] << 8) | data_[at_ + 1]);
    at_ += 2;
    return true;
  }
  bool Long(UInt32* out) {
    if (at_ + 4 > size_) return false;
    *out = (static_cast<UInt32>(data_[at_]) << 24) | (static_cast<UInt32>(data_[at_ + 1]) << 16) |
           (static_cast<UInt32>(data_[at_ + 2]) << 8) | data_[at_ + 3];
    at_ += 4;
    return true;
  }
  bool Byte(UInt8* out) {
    if (at_ >= size_) return false;
    *out = data_[at_++];
    return true;
  }
  // Copies `len` raw bytes, so the string does not depend on the resource data afterwards.
  bool Text(UInt8 len, std::string* out) {
    if (at_ + len > size_) return false;
    out->assign(reinterpret_cast<const char*>(data_ + at_), len);
    at_ += len;
    return true;
  }
  // If the text is cut short, the length byte has already been consumed; the parser gives up on
  // the whole menu then, so nothing rewinds.
  bool PString(std::string* out) {
    UInt8 len;
    return Byte(&len) && Text(len, out);
  }

 private:
  const UInt8* data_;
  Size size_;
  Size at_ = 0;
};

// The largest SInt16, so item numbers and counts fit the calls' parameters. As an `afterItem` it
// also means "at the end", since InsertItems clamps it to the item count.
constexpr size_t kMaxItems = 0x7FFF;

// The record in a block of the memory service, so that the handle is a
// real one (its state can be asked for, it counts as live memory).
MenuHandle MakeMenu(MenuInfo&& info) {
  Handle h = NewHandle(static_cast<Size>(sizeof(MenuInfo)));
  if (!h) return nullptr;
  // The block is raw bytes until this placement new builds the record in it. DisposeMenu runs the
  // matching destructor before it frees the block.
  new (*h) MenuInfo(std::move(info));
  return reinterpret_cast<MenuHandle>(h);
}

// The enabled state of every item, in order; insertion and deletion shift
// the flag bits with the items.
std::vector<bool> ItemStates(const MenuInfo& m) {
  std::vector<bool> states;
  for (size_t i = 0; i < m.items.size(); ++i)
    states.push_back(ItemEnabled(m, static_cast<SInt16>(i + 1)));
  return states;
}

// Item 0 changes only the menu's own bit. Items 1 to 31 change their flag bit and, when the item
// exists, its record; later items have only the record. Item 3, for example, is bit 0x8.
void SetItemState(MenuInfo& m, size_t item, bool on) {
  // Shifting a 32-bit value by 32 or more is undefined, so higher numbers must not get here.
  if (item <= 31) {
    UInt32 bit = UInt32{1} << item;
    m.enableFlags = on ? (m.enableFlags | bit) : (m.enableFlags & ~bit);
  }
  if (item >= 1 && item <= m.items.size()) m.items[item - 1].enabled = on;
}

void PutItemStates(MenuInfo& m, const std::vector<bool>& states) {
  // Keeps the menu's own bit and clears the rest, so bits past the last item end up 0. A new
  // menu's 0xFFFFFFFF becomes 1, and two enabled items then make it 7.
  m.enableFlags &= 1;
  for (size_t i = 0; i < states.size(); ++i) SetItemState(m, i + 1, states[i]);
}

std::string FromPascal(ConstStr255Param s) {
  // The length is in the first byte; null gives an empty string.
  if (!s) return {};
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// Inserts items after `afterItem` (clamped to the menu), keeping the flags
// of the items that move.
void InsertItems(MenuHandle menu, std::vector<std::pair<MenuItemRecord, bool>> items,
                 SInt16 afterItem) {
  MenuInfo* m = Rec(menu);
  if (!m || items.empty()) return;
  // All or nothing: when the total would pass the limit, none of the new items is added.
  if (m->items.size() + items.size() > kMaxItems) return;
  // A negative position means before the first item and one past the end means after the last:
  // with 3 items, 5 becomes 3.
  size_t at = afterItem < 0 ? 0 : std::min<size_t>(static_cast<size_t>(afterItem), m->items.size());
  // Read before the items shift, because a state is found by item number. An item pushed from 31
  // to 32 moves from a flag bit to its record, and PutItemStates writes it to the right place.
  std::vector<bool> states = ItemStates(*m);
  for (size_t i = 0; i < items.size(); ++i) {
    m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at + i), items[i].first);
    states.insert(states.begin() + static_cast<std::ptrdiff_t>(at + i), items[i].second);
  }
  PutItemStates(*m, states);
  CalcMenuSize(menu);
}

// One item of AppendMenu's string, with its metacharacters taken out.
std::pair<MenuItemRecord, bool> ParseItem(const std::string& piece) {
  MenuItemRecord item;
  bool enabled = true;
  // "(-" is the usual way of writing a dividing line.
  const size_t lead = piece.find_first_not_of('(');
  // Leading parentheses are skipped for this test, so "-", "(-" and "(-x" all give the same line
  // and the rest of the text is dropped. A piece of nothing but parentheses goes on to the loop
  // and gives a disabled item with no text.
  if (lead != std::string::npos && piece[lead] == '-') {
    item.text = "-";
    item.divider = true;
    return {item, false};
  }
  // Metacharacters count anywhere in the piece: "(Save/S" gives the text "Save", key 'S',
  // disabled.
  for (size_t i = 0; i < piece.size(); ++i) {
    char c = piece[i];
    // A metacharacter that ends the piece has no argument: it is dropped and sets nothing.
    bool hasArg = i + 1 < piece.size();
    UInt8 arg = hasArg ? static_cast<UInt8>(piece[i + 1]) : 0;
    switch (c) {
      case '^':
        // The digit's value is stored: "^3" gives icon 3. Other characters are not refused, so
        // "^A" gives 65 - 48 = 17.
        if (hasArg) item.icon = static_cast<UInt8>(arg - '0');
        i += hasArg;
        break;
      case '!':
        if (hasArg) item.mark = arg;
        i += hasArg;
        break;
      case '/':
        if (hasArg) item.keyEquivalent = arg;
        // Steps over the argument so that it is not read as text or as a metacharacter itself:
        // "/(" sets the key '(' and leaves the item enabled.
        i += hasArg;
        break;
      case '<':
        if (hasArg) {
          // Letters count in either case and several styles add up, as in "<B<I". An unknown
          // letter is swallowed without effect.
          switch (MacRomanToUpper(arg)) {
            case 'B': item.style |= bold; break;
            case 'I': item.style |= italic; break;
            case 'U': item.style |= underline; break;
            case 'O': item.style |= outline; break;
            case 'S': item.style |= shadow; break;
            case 'C': item.style |= condense; break;
            case 'E': item.style |= extend; break;
            default: break;
          }
        }
        i += hasArg;
        break;
      case '(':
        enabled = false;
        break;
      default:
        item.text += c;
    }
  }
  return {item, enabled};
}

std::vector<std::pair<MenuItemRecord, bool>> ParseItems(ConstStr255Param data) {
  std::vector<std::pair<MenuItemRecord, bool>> out;
  std::string all = FromPascal(data);
  size_t start = 0;
  // For "Cut;Copy" the pieces start at 0 and 4, then `start` becomes 9, past the size of 8, and
  // the loop ends. A separator at the very end leaves an empty piece, which is skipped.
  while (start <= all.size()) {
    size_t end = all.find_first_of(";\r", start);
    if (end == std::string::npos) end = all.size();
    std::string piece = all.substr(start, end - start);
    if (!piece.empty()) out.push_back(ParseItem(piece));
    start = end + 1;
  }
  return out;
}

// Compares lower-case character codes, so "alpha" sorts before "Beta", which plain byte order
// would reverse.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return MacRomanToLower(static_cast<UInt8>(x)) < MacRomanToLower(static_cast<UInt8>(y));
  });
}

}  // namespace

namespace menus_internal {

// Turns a 1-based item number into its record; null for item 0, a number out of range or no menu.
// The pointer goes stale once items are inserted or deleted.
MenuItemRecord* ItemOf(MenuHandle menu, SInt16 item) {
  MenuInfo* m = Rec(menu);
  if (!m || item < 1 || static_cast<size_t>(item) > m->items.size()) return nullptr;
  return &m->items[static_cast<size_t>(item) - 1];
}

bool ItemEnabled(const MenuInfo& m, SInt16 item) {
  if (item < 0) return false;
  // Up to 31 the flag bit alone decides, even for a number that has no item, and item 0 gives the
  // menu's own state. The menu's state is not mixed into an item's.
  if (item <= 31) return (m.enableFlags >> item) & 1;
  return static_cast<size_t>(item) <= m.items.size() && m.items[static_cast<size_t>(item) - 1].enabled;
}

bool MenuEnabled(const MenuInfo& m) { return m.enableFlags & 1; }

}  // namespace menus_internal

MenuHandle NewMenu(SInt16 menuID, ConstStr255Param menuTitle) {
  MenuInfo info;
  info.menuID = menuID;
  // Turns on the menu and every flag bit; the bits are rewritten to match the real items when the
  // first ones are inserted.
  info.enableFlags = 0xFFFFFFFF;
  info.title = FromPascal(menuTitle);
  MenuHandle menu = MakeMenu(std::move(info));
  if (menu) CalcMenuSize(menu);
  return menu;
}

MenuHandle NewMenuFromResourceData(const UInt8* data, Size size) {
  if (!data) return nullptr;
  MenuReader in(data, size);
  // The record is built locally and gets its block only once all the data has parsed, so the early
  // returns have nothing to free.
  MenuInfo info;
  SInt16 filler;
  // The reads must stay in the order of the layout; the filler is read only to step over its two
  // bytes.
  if (!in.Word(&info.menuID) || !in.Word(&info.menuWidth) || !in.Word(&info.menuHeight) ||
      !in.Word(&info.procID) || !in.Word(&filler) || !in.Long(&info.enableFlags) ||
      !in.PString(&info.title))
    return nullptr;
  for (;;) {
    UInt8 len;
    if (!in.Byte(&len)) return nullptr;  // the end mark is missing
    if (len == 0) break;
    // The record's `enabled` keeps its default of true: items 1 to 31 take their state from
    // enableFlags, and later ones start enabled.
    MenuItemRecord item;
    if (!in.Text(len, &item.text)) return nullptr;
    if (!in.Byte(&item.icon) || !in.Byte(&item.keyEquivalent) || !in.Byte(&item.mark) ||
        !in.Byte(&item.style))
      return nullptr;
    // The text has at least one character here, as a length of 0 has ended the loop.
    item.divider = item.text[0] == '-';
    info.items.push_back(std::move(item));
    if (info.items.size() > kMaxItems) return nullptr;
  }
  MenuHandle menu = MakeMenu(std::move(info));
  // The stored size is often 0 (left to the menu service); work it out.
  if (menu) CalcMenuSize(menu);
  return menu;
}

MenuHandle GetMenu(SInt16 resourceID) {
  Handle h = GetResource('MENU', resourceID);
  if (!h) return nullptr;
  // The handle may come back empty, for instance while resource loading is turned off, so the data
  // is asked for explicitly.
  if (!*h) LoadResource(h);
  if (!*h) return nullptr;
  // Parsing copies the bytes out before anything else allocates.
  std::vector<UInt8> bytes(reinterpret_cast<const UInt8*>(*h),
                           reinterpret_cast<const UInt8*>(*h) + GetHandleSize(h));
  return NewMenuFromResourceData(bytes.data(), static_cast<Size>(bytes.size()));
}

void DisposeMenu(MenuHandle menu) {
  if (!menu) return;
  // The order matters: the menu leaves the list while its record is still whole, then the
  // destructor frees the title and items, which DisposeHandle would not do, and the block goes
  // last.
  ForgetMenu(menu);
  if (*menu) (*menu)->~MenuInfo();
  DisposeHandle(reinterpret_cast<Handle>(menu));
}

void AppendMenu(MenuHandle menu, ConstStr255Param data) {
  InsertItems(menu, ParseItems(data), kMaxItems);
}

void InsertMenuItem(MenuHandle menu, ConstStr255Param itemString, SInt16 afterItem) {
  InsertItems(menu, ParseItems(itemString), afterItem);
}

void AppendMenuItemText(MenuHandle menu, ConstStr255Param text) {
  InsertMenuItemText(menu, text, kMaxItems);
}

void InsertMenuItemText(MenuHandle menu, ConstStr255Param text, SInt16 afterItem) {
  MenuItemRecord item;
  item.text = FromPascal(text);
  // Bypasses ParseItems, so ';' does not split the text, "-" makes no dividing line, and an empty
  // text still adds an item.
  InsertItems(menu, {{item, true}}, afterItem);
}

void DeleteMenuItem(MenuHandle menu, SInt16 item) {
  MenuInfo* m = Rec(menu);
  // Item 0 is refused here, so the whole menu cannot be deleted this way.
  if (!m || !ItemOf(menu, item)) return;
  // As in InsertItems, the states are taken before the numbers shift: deleting an item moves item
  // 32 to 31, which then needs a flag bit.
  std::vector<bool> states = ItemStates(*m);
  m->items.erase(m->items.begin() + (item - 1));
  states.erase(states.begin() + (item - 1));
  PutItemStates(*m, states);
  CalcMenuSize(menu);
}

void InsertResMenu(MenuHandle menu, ResType theType, SInt16 afterItem) {
  if (!Rec(menu)) return;
  std::vector<std::string> names;
  Boolean load = GetResLoad();
  // Only the names are wanted, so loading is switched off to avoid reading each resource's data.
  // The caller's setting is put back after the loop.
  SetResLoad(false);
  SInt16 count = CountResources(theType);
  for (SInt16 i = 1; i <= count; ++i) {
    Handle h = GetIndResource(theType, i);
    if (!h) continue;
    SInt16 id = 0;
    ResType type = 0;
    Str255 name;
    name[0] = 0;
    GetResInfo(h, &id, &type, name);
    std::string text = FromPascal(name);
    // Resources without a name are left out too.
    if (text.empty() || text[0] == '.' || text[0] == '%') continue;
    names.push_back(text);
  }
  SetResLoad(load);
  // The fonts are the font map's, not resources of a file.
  if (theType == 'FOND')
    for (const std::string& font : InstalledFontNames()) names.push_back(font);
  std::sort(names.begin(), names.end(), LessIgnoringCase);
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::vector<std::pair<MenuItemRecord, bool>> items;
  for (const std::string& n : names) {
    MenuItemRecord item;
    // The name is taken literally, so a '/' or ';' in it stays part of the text.
    item.text = n;
    items.push_back({item, true});
  }
  InsertItems(menu, std::move(items), afterItem);
}

void AppendResMenu(MenuHandle menu, ResType theType) { InsertResMenu(menu, theType, kMaxItems); }

void EnableMenuItem(MenuHandle menu, SInt16 item) {
  MenuInfo* m = Rec(menu);
  // Numbers 0 to 31 have a flag bit and are accepted even when no such item exists; above 31 the
  // item must exist.
  if (!m || item < 0 || (item > 0 && !ItemOf(menu, item) && item > 31)) return;
  SetItemState(*m, static_cast<size_t>(item), true);
}

void DisableMenuItem(MenuHandle menu, SInt16 item) {
  MenuInfo* m = Rec(menu);
  if (!m || item < 0 || (item > 0 && !ItemOf(menu, item) && item > 31)) return;
  // Disabling item 0 clears only the menu's bit; the items keep their own states for when the menu
  // is enabled again.
  SetItemState(*m, static_cast<size_t>(item), false);
}

Boolean IsMenuItemEnabled(MenuHandle menu, SInt16 item) {
  MenuInfo* m = Rec(menu);
  // Reports the item's own state, so an item can be enabled in a disabled menu; ask for item 0 as
  // well to know both.
  return m && ItemEnabled(*m, item);
}

SInt16 CountMenuItems(MenuHandle menu) {
  MenuInfo* m = Rec(menu);
  return m ? static_cast<SInt16>(m->items.size()) : 0;
}

void GetMenuItemText(MenuHandle menu, SInt16 item, Str255 itemString) {
  itemString[0] = 0;
  const MenuItemRecord* rec = ItemOf(menu, item);
  if (rec) StringToPString(rec->text, itemString);
}

void SetMenuItemText(MenuHandle menu, SInt16 item, ConstStr255Param itemString) {
  MenuItemRecord* rec = ItemOf(menu, item);
  if (!rec) return;
  // The enabled state is not touched, so a disabled dividing line stays disabled after it becomes
  // a plain item.
  rec->text = FromPascal(itemString);
  rec->divider = false;
  CalcMenuSize(menu);
}

SInt16 GetMenuID(MenuHandle menu) { return Rec(menu) ? (*menu)->menuID : 0; }

void SetMenuID(MenuHandle menu, SInt16 menuID) {
  if (Rec(menu)) (*menu)->menuID = menuID;
}

void GetMenuTitle(MenuHandle menu, Str255 title) {
  title[0] = 0;
  if (Rec(menu)) StringToPString((*menu)->title, title);
}

void SetMenuTitle(MenuHandle menu, ConstStr255Param title) {
  if (Rec(menu)) (*menu)->title = FromPascal(title);
}

void CheckMenuItem(MenuHandle menu, SInt16 item, Boolean checked) {
  // Unchecking clears whatever mark was there, not just a check mark.
  SetItemMark(menu, item, checked ? checkMark : noMark);
}

void SetItemMark(MenuHandle menu, SInt16 item, SInt16 markChar) {
  if (MenuItemRecord* rec = ItemOf(menu, item)) {
    // Only the low byte is kept: 0x0112 is stored as 0x12. The style, key and icon setters do the
    // same.
    rec->mark = static_cast<UInt8>(markChar);
    CalcMenuSize(menu);
  }
}

void GetItemMark(MenuHandle menu, SInt16 item, SInt16* markChar) {
  const MenuItemRecord* rec = ItemOf(menu, item);
  // A missing item reads as 0, the same as an item without a mark.
  if (markChar) *markChar = rec ? rec->mark : 0;
}

void SetItemStyle(MenuHandle menu, SInt16 item, SInt16 chStyle) {
  if (MenuItemRecord* rec = ItemOf(menu, item)) {
    rec->style = static_cast<UInt8>(chStyle);
    CalcMenuSize(menu);
  }
}

void GetItemStyle(MenuHandle menu, SInt16 item, Style* chStyle) {
  const MenuItemRecord* rec = ItemOf(menu, item);
  if (chStyle) *chStyle = rec ? rec->style : 0;
}

void SetItemCmd(MenuHandle menu, SInt16 item, SInt16 cmdChar) {
  if (MenuItemRecord* rec = ItemOf(menu, item)) {
    rec->keyEquivalent = static_cast<UInt8>(cmdChar);
    CalcMenuSize(menu);
  }
}

void GetItemCmd(MenuHandle menu, SInt16 item, SInt16* cmdChar) {
  const MenuItemRecord* rec = ItemOf(menu, item);
  if (cmdChar) *cmdChar = rec ? rec->keyEquivalent : 0;
}

void SetItemIcon(MenuHandle menu, SInt16 item, SInt16 iconIndex) {
  if (MenuItemRecord* rec = ItemOf(menu, item)) {
    rec->icon = static_cast<UInt8>(iconIndex);
    CalcMenuSize(menu);
  }
}

void GetItemIcon(MenuHandle menu, SInt16 item, SInt16* iconIndex) {
  const MenuItemRecord* rec = ItemOf(menu, item);
  if (iconIndex) *iconIndex = rec ? rec->icon : 0;
}

SInt16 GetItemSubmenuID(MenuHandle menu, SInt16 item) {
  const MenuItemRecord* rec = ItemOf(menu, item);
  // The ID comes from the one-byte mark, so a submenu reached this way has an ID from 1 to 255.
  return rec && rec->keyEquivalent == hMenuCmd ? rec->mark : 0;
}
