// The menu record and its parsing from 'MENU' resource data.
#include "platform/menus/Menu.h"

#include <cstring>

#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"

namespace {

// Reads the big-endian fields of a 'MENU' resource, refusing any field or
// string that runs past the data.
class MenuReader {
 public:
  MenuReader(const UInt8* data, Size size) : data_(data), size_(size) {}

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
  bool Text(UInt8 len, std::string* out) {
    if (at_ + len > size_) return false;
    out->assign(reinterpret_cast<const char*>(data_ + at_), len);
    at_ += len;
    return true;
  }
  bool PString(std::string* out) {
    UInt8 len;
    return Byte(&len) && Text(len, out);
  }

 private:
  const UInt8* data_;
  Size size_;
  Size at_ = 0;
};

MenuItemRecord* ItemOf(MenuHandle menu, SInt16 item) {
  if (!menu || !*menu || item < 1 || item > static_cast<SInt16>((*menu)->items.size()))
    return nullptr;
  return &(*menu)->items[item - 1];
}

}  // namespace

MenuHandle NewMenuFromResourceData(const UInt8* data, Size size) {
  if (!data) return nullptr;
  MenuReader in(data, size);
  MenuInfo info;
  SInt16 filler;
  if (!in.Word(&info.menuID) || !in.Word(&info.menuWidth) || !in.Word(&info.menuHeight) ||
      !in.Word(&info.procID) || !in.Word(&filler) || !in.Long(&info.enableFlags) ||
      !in.PString(&info.title))
    return nullptr;
  for (;;) {
    UInt8 len;
    if (!in.Byte(&len)) return nullptr;  // the end mark is missing
    if (len == 0) break;
    MenuItemRecord item;
    if (!in.Text(len, &item.text)) return nullptr;
    if (!in.Byte(&item.icon) || !in.Byte(&item.keyEquivalent) || !in.Byte(&item.mark) ||
        !in.Byte(&item.style))
      return nullptr;
    info.items.push_back(std::move(item));
    if (info.items.size() > 0x7FFF) return nullptr;
  }
  return new MenuPtr(new MenuInfo(std::move(info)));
}

MenuHandle GetMenu(SInt16 resourceID) {
  Handle h = GetResource('MENU', resourceID);
  if (!h) return nullptr;
  if (!*h) LoadResource(h);
  if (!*h) return nullptr;
  // Parsing allocates no handle memory, so the block cannot move meanwhile.
  return NewMenuFromResourceData(reinterpret_cast<const UInt8*>(*h), GetHandleSize(h));
}

void DisposeMenu(MenuHandle menu) {
  if (!menu) return;
  delete *menu;
  delete menu;
}

void EnableMenuItem(MenuHandle menu, SInt16 item) {
  if (!menu || !*menu || item < 0 || item > 31) return;
  (*menu)->enableFlags |= UInt32{1} << item;
}

void DisableMenuItem(MenuHandle menu, SInt16 item) {
  if (!menu || !*menu || item < 0 || item > 31) return;
  (*menu)->enableFlags &= ~(UInt32{1} << item);
}

Boolean IsMenuItemEnabled(MenuHandle menu, SInt16 item) {
  if (!menu || !*menu || item < 0) return false;
  if (item > 31) return true;
  return ((*menu)->enableFlags >> item) & 1;
}

SInt16 CountMenuItems(MenuHandle menu) {
  if (!menu || !*menu) return 0;
  return static_cast<SInt16>((*menu)->items.size());
}

void GetMenuItemText(MenuHandle menu, SInt16 item, Str255 itemString) {
  itemString[0] = 0;
  const MenuItemRecord* rec = ItemOf(menu, item);
  if (!rec) return;
  size_t len = rec->text.size() > 255 ? 255 : rec->text.size();
  itemString[0] = static_cast<UInt8>(len);
  std::memcpy(itemString + 1, rec->text.data(), len);
}

SInt16 GetMenuID(MenuHandle menu) { return menu && *menu ? (*menu)->menuID : 0; }
