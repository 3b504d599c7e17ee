// The menu list and the bar: inserting and removing menus, copies of the
// list, 'MBAR' resources, and drawing and highlighting the bar's titles.
#include <algorithm>
#include <cstring>

#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/text/FontMap.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/menus/MenuBar.h"
#include "platform/menus/HelpMenu.h"
#include "platform/menus/MenuInternal.h"
#include "platform/resources/Resources.h"
#include "platform/screen/Screen.h"
#include "platform/windows/Window.h"

using namespace menus_internal;

namespace {

// The layout of a list handed out by GetMenuBar: a tag, the two counts,
// then the menus of the bar and of the submenu list.
constexpr UInt32 kListTag = 'mLst';
// The menu handles follow the header directly, barCount for the bar and then hierCount for the
// submenus. With 3 bar menus and 2 submenus the block is sizeof(ListHeader) + 5 *
// sizeof(MenuHandle) bytes, the exact size ReadList insists on.
struct ListHeader {
  UInt32 tag;
  SInt16 barCount;
  SInt16 hierCount;
};

// Copies the handles and not the menus they lead to, so a list is of use only while those menus
// exist. Null if the block can't be allocated.
Handle MakeList(const std::vector<MenuHandle>& bar, const std::vector<MenuHandle>& hier) {
  size_t bytes = sizeof(ListHeader) + (bar.size() + hier.size()) * sizeof(MenuHandle);
  Handle h = NewHandle(static_cast<Size>(bytes));
  if (!h) return nullptr;
  ListHeader head{kListTag, static_cast<SInt16>(bar.size()), static_cast<SInt16>(hier.size())};
  std::memcpy(*h, &head, sizeof head);
  char* at = *h + sizeof head;
  for (const auto* list : {&bar, &hier}) {
    // An empty vector may give a null data pointer, which memcpy must not be handed even for zero
    // bytes.
    if (!list->empty()) std::memcpy(at, list->data(), list->size() * sizeof(MenuHandle));
    at += list->size() * sizeof(MenuHandle);
  }
  return h;
}

// Fills the two vectors only once the tag, the counts and the size have passed, so a rejected
// handle leaves them as they were.
bool ReadList(Handle h, std::vector<MenuHandle>* bar, std::vector<MenuHandle>* hier) {
  if (!h || !*h) return false;
  Size size = GetHandleSize(h);
  ListHeader head;
  if (size < static_cast<Size>(sizeof head)) return false;
  std::memcpy(&head, *h, sizeof head);
  if (head.tag != kListTag || head.barCount < 0 || head.hierCount < 0) return false;
  size_t count = static_cast<size_t>(head.barCount) + static_cast<size_t>(head.hierCount);
  if (static_cast<size_t>(size) != sizeof head + count * sizeof(MenuHandle)) return false;
  std::vector<MenuHandle> all(count);
  if (count) std::memcpy(all.data(), *h + sizeof head, count * sizeof(MenuHandle));
  bar->assign(all.begin(), all.begin() + head.barCount);
  hier->assign(all.begin() + head.barCount, all.end());
  return true;
}

bool HasID(const std::vector<MenuHandle>& list, SInt16 id) {
  return std::any_of(list.begin(), list.end(),
                     [id](MenuHandle m) { return Rec(m) && (*m)->menuID == id; });
}

Rect BarRect() {
  Rect screen = ScreenRect();
  return Rect{screen.top, screen.left, static_cast<SInt16>(screen.top + kBarHeight), screen.right};
}

// The title's text width; the logo title draws as a small picture.
SInt16 TitleWidth(const MenuInfo& m) {
  if (m.title == std::string(1, static_cast<char>(appleMark))) return 12;
  // Measures in the current port's font, so callers make MenuPort current first. DrawTitle caps
  // the text at the same 255 characters, which keeps drawing and layout in step.
  return TextWidth(m.title.data(), 0, static_cast<SInt16>(std::min<size_t>(m.title.size(), 255)));
}

// The result also indexes TitleRects, which has one entry for each menu in the bar; -1 if the ID
// is not there.
int BarIndexOf(SInt16 id) {
  const auto& bar = ML().bar;
  for (size_t i = 0; i < bar.size(); ++i)
    if (Rec(bar[i]) && (*bar[i])->menuID == id) return static_cast<int>(i);
  return -1;
}

void DrawLogo(const Rect& box, bool hilited) {
  // A small round fruit with a stalk, in the title's colour.
  SInt16 midH = static_cast<SInt16>((box.left + box.right) / 2);
  // A 10 by 10 oval centred in the title: a box from 10 to 36 has its middle at 23, so the body
  // runs from 18 to 28.
  Rect body{static_cast<SInt16>(box.top + 6), static_cast<SInt16>(midH - 5),
            static_cast<SInt16>(box.top + 16), static_cast<SInt16>(midH + 5)};
  RGBColor ink = hilited ? RGBColor{0xFFFF, 0xFFFF, 0xFFFF} : RGBColor{0, 0, 0};
  RGBForeColor(&ink);
  PaintOval(&body);
  MoveTo(midH, static_cast<SInt16>(box.top + 6));
  LineTo(static_cast<SInt16>(midH + 2), static_cast<SInt16>(box.top + 3));
}

}  // namespace

namespace menus_internal {

MenuListState& ML() {
  static MenuListState state;
  return state;
}

// Compares handles, not IDs: a different menu with the same ID doesn't count.
bool InMenuList(MenuHandle menu) {
  const MenuListState& s = ML();
  return std::find(s.bar.begin(), s.bar.end(), menu) != s.bar.end() ||
         std::find(s.hier.begin(), s.hier.end(), menu) != s.hier.end();
}

void ForgetMenu(MenuHandle menu) {
  MenuListState& s = ML();
  bool inBar = std::find(s.bar.begin(), s.bar.end(), menu) != s.bar.end();
  // The highlight goes with its menu; left set, it would make DrawMenuBar draw a later menu with
  // the same ID as highlighted. Nothing is redrawn here.
  if (inBar && Rec(menu) && s.hilited == (*menu)->menuID) s.hilited = 0;
  s.bar.erase(std::remove(s.bar.begin(), s.bar.end(), menu), s.bar.end());
  s.hier.erase(std::remove(s.hier.begin(), s.hier.end(), menu), s.hier.end());
}

Rect ScreenRect() {
  GDHandle main = GetMainDevice();
  return main ? (**main).gdRect : Rect{0, 0, 768, 1024};
}

// One port serves the bar and the panels, and each call resets it, so no caller may count on a
// clip or colour set before an earlier call. Callers declare a PortSwitch first, because SetPort
// below replaces the current port.
GrafPtr MenuPort() {
  static GrafPort port{};
  static bool opened = false;
  // Taken again each time from the main screen, whose pixels may have been
  // replaced since, and never from an off-screen world made current.
  GDHandle savedDevice = GetGDevice();
  SetGDevice(GetMainDevice());
  // OpenCPort allocates the port's own structures, so it runs once; later calls only set the
  // existing port back to its defaults.
  if (!opened) {
    OpenCPort(&port);
    opened = true;
  } else {
    InitCPort(&port);
  }
  SetGDevice(savedDevice);
  SetPort(&port);
  PenNormal();
  TextFont(systemFont);
  TextSize(12);
  TextFace(normal);
  TextMode(srcOr);
  RGBColor black{0, 0, 0};
  RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&black);
  RGBBackColor(&white);
  return &port;
}

void ShowRect(const Rect& r) {
  // Without a back end there is nothing to show; the drawing stays in the screen's pixels.
  if (CurrentScreenBackend() == ScreenBackendKind::kNone) return;
  FlushScreenRect(&r);
}

// MenuPort must be current, since the widths come from its font. For a bar at left 0 with texts 30
// and 40 wide, the titles span 10 to 54 and 54 to 108.
std::vector<Rect> TitleRects() {
  std::vector<Rect> rects;
  Rect bar = BarRect();
  SInt16 x = static_cast<SInt16>(bar.left + kBarFirstTitle);
  for (MenuHandle m : ML().bar) {
    // An entry without a record still gets a rectangle, of no width, so that indexes match the
    // bar.
    SInt16 w = Rec(m) ? static_cast<SInt16>(TitleWidth(**m) + 2 * kTitlePad) : 0;
    rects.push_back(Rect{bar.top, x, static_cast<SInt16>(bar.bottom - 1), static_cast<SInt16>(x + w)});
    // The cap stops a very long bar from wrapping x round to a negative position.
    x = static_cast<SInt16>(std::min<int>(x + w, 0x3FFF));
  }
  return rects;
}

// Expects MenuPort to be current and the clip set by the caller; leaves the foreground black.
void DrawTitle(size_t index, bool hilited) {
  const auto& bar = ML().bar;
  if (index >= bar.size() || !Rec(bar[index])) return;
  const MenuInfo& m = **bar[index];
  Rect box = TitleRects()[index];
  RGBColor black{0, 0, 0};
  RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBColor gray{0x8888, 0x8888, 0x8888};
  RGBForeColor(&black);
  if (hilited) {
    PaintRect(&box);
  } else {
    EraseRect(&box);
  }
  if (m.title == std::string(1, static_cast<char>(appleMark))) {
    DrawLogo(box, hilited);
  } else {
    // The highlight wins over the disabled state: white on the box painted black above, otherwise
    // black or gray.
    RGBForeColor(hilited ? &white : MenuEnabled(m) ? &black : &gray);
    MoveTo(static_cast<SInt16>(box.left + kTitlePad), static_cast<SInt16>(box.top + 14));
    DrawText(m.title.data(), 0, static_cast<SInt16>(std::min<size_t>(m.title.size(), 255)));
  }
  RGBForeColor(&black);
}

}  // namespace menus_internal

void InsertMenu(MenuHandle theMenu, SInt16 beforeID) {
  MenuInfo* m = Rec(theMenu);
  if (!m) return;
  MenuListState& s = ML();
  // IDs stay unique across both lists, since GetMenuHandle finds a menu by ID alone. Inserting a
  // second menu with a listed ID does nothing.
  if (HasID(s.bar, m->menuID) || HasID(s.hier, m->menuID)) return;
  if (beforeID == hierMenu) {
    s.hier.push_back(theMenu);
    return;
  }
  // An ID that isn't in the bar leaves this at the end, so the menu is appended.
  auto at = std::find_if(s.bar.begin(), s.bar.end(),
                         [beforeID](MenuHandle x) { return Rec(x) && (*x)->menuID == beforeID; });
  // With 128, 129 and the Help menu in the bar, inserting 130 before 0 gives 128, 129, 130, Help.
  if (beforeID == 0) {
    // The system's Help menu stays at the bar's end.
    at = std::find_if(s.bar.begin(), s.bar.end(),
                      [](MenuHandle x) { return Rec(x) && (*x)->menuID == kHMHelpMenuID; });
  }
  s.bar.insert(at, theMenu);
}

// Only takes the menu out of the lists: its handle is not disposed of and the bar is not redrawn.
void DeleteMenu(SInt16 menuID) {
  if (MenuHandle m = GetMenuHandle(menuID)) ForgetMenu(m);
}

MenuHandle GetMenuHandle(SInt16 menuID) {
  for (const auto* list : {&ML().bar, &ML().hier})
    for (MenuHandle m : *list)
      if (Rec(m) && (*m)->menuID == menuID) return m;
  return nullptr;
}

void ClearMenuBar() {
  MenuListState& s = ML();
  s.bar.clear();
  s.hier.clear();
  s.hilited = 0;
}

void DrawMenuBar() {
  if (!IsMenuBarVisible()) return;
  PortSwitch keep;
  MenuPort();
  Rect bar = BarRect();
  EraseRect(&bar);
  // The line under the bar must be drawn before the clip is set, which leaves its row out. For a
  // bar from 0 to 20 the line is on row 19 and the titles keep to rows 0 to 18.
  MoveTo(bar.left, static_cast<SInt16>(bar.bottom - 1));
  LineTo(static_cast<SInt16>(bar.right - 1), static_cast<SInt16>(bar.bottom - 1));
  // Titles past the screen's right edge are cut off there.
  Rect titles{bar.top, bar.left, static_cast<SInt16>(bar.bottom - 1), bar.right};
  ClipRect(&titles);
  for (size_t i = 0; i < ML().bar.size(); ++i)
    DrawTitle(i, Rec(ML().bar[i]) && (*ML().bar[i])->menuID == ML().hilited);
  ShowRect(bar);
}

void InvalMenuBar() { DrawMenuBar(); }

void HiliteMenu(SInt16 menuID) {
  MenuListState& s = ML();
  if (menuID == s.hilited) return;
  // Looked up before s.hilited changes, or the old title could no longer be found and would stay
  // inverted.
  int before = BarIndexOf(s.hilited);
  int now = BarIndexOf(menuID);
  // An ID outside the bar, 0 included, just removes the highlight. The state is kept even while
  // the bar is hidden, so DrawMenuBar can show it later.
  s.hilited = now >= 0 ? menuID : 0;
  if (!IsMenuBarVisible()) return;
  PortSwitch keep;
  MenuPort();
  Rect bar = BarRect();
  Rect titles{bar.top, bar.left, static_cast<SInt16>(bar.bottom - 1), bar.right};
  ClipRect(&titles);
  if (before >= 0) DrawTitle(static_cast<size_t>(before), false);
  if (now >= 0) DrawTitle(static_cast<size_t>(now), true);
  ShowRect(bar);
}

void FlashMenuBar(SInt16 menuID) {
  if (!IsMenuBarVisible()) return;
  PortSwitch keep;
  MenuPort();
  Rect box = BarRect();
  if (menuID != 0) {
    int i = BarIndexOf(menuID);
    if (i < 0) return;
    box = TitleRects()[static_cast<size_t>(i)];
  }
  // Inverting twice restores the pixels, so a second call with the same ID undoes the first. ID 0
  // inverts the whole bar.
  InvertRect(&box);
  ShowRect(BarRect());
}

void SetMenuFlash(SInt16 count) { ML().flashCount = count < 0 ? 0 : count; }

Handle GetMenuBar() { return MakeList(ML().bar, ML().hier); }

// Copies the handles out, so the caller still owns the list. A handle that isn't a valid list
// changes nothing, and the new bar appears only at the next DrawMenuBar.
void SetMenuBar(Handle menuList) {
  std::vector<MenuHandle> bar, hier;
  if (!ReadList(menuList, &bar, &hier)) return;
  MenuListState& s = ML();
  s.bar = std::move(bar);
  s.hier = std::move(hier);
  if (BarIndexOf(s.hilited) < 0) s.hilited = 0;
}

Handle GetNewMBar(SInt16 menuBarID) {
  Handle res = GetResource('MBAR', menuBarID);
  if (!res) return nullptr;
  if (!*res) LoadResource(res);
  if (!*res) return nullptr;
  Size size = GetHandleSize(res);
  if (size < 2) return nullptr;
  // Works from a copy, so nothing GetMenu does in the loop can move the bytes being read.
  std::vector<UInt8> bytes(reinterpret_cast<UInt8*>(*res), reinterpret_cast<UInt8*>(*res) + size);
  // A big-endian count, then that many big-endian IDs: 0, 2, 0, 128, 0, 129 names menus 128 and
  // 129. A count of 3 needs at least 8 bytes.
  SInt16 count = static_cast<SInt16>((bytes[0] << 8) | bytes[1]);
  if (count < 0 || 2 + 2 * static_cast<Size>(count) > size) return nullptr;
  std::vector<MenuHandle> bar;
  for (SInt16 i = 0; i < count; ++i) {
    SInt16 id = static_cast<SInt16>((bytes[2 + 2 * i] << 8) | bytes[3 + 2 * i]);
    if (HasID(bar, id)) continue;
    if (MenuHandle m = GetMenu(id)) bar.push_back(m);
  }
  // The list isn't installed until SetMenuBar gets it. Its submenu part is empty, so installing it
  // drops the submenus now listed.
  return MakeList(bar, {});
}

void DisposeMenuBar(Handle menuList) {
  // Frees the list's block alone; the menus named in it live on.
  if (menuList) DisposeHandle(menuList);
}

Boolean GetMenuTitleRect(SInt16 menuID, Rect* titleRect) {
  int i = BarIndexOf(menuID);
  // On failure the caller's rectangle is left untouched.
  if (i < 0 || !titleRect) return false;
  PortSwitch keep;
  MenuPort();  // titles are measured in the bar's font
  *titleRect = TitleRects()[static_cast<size_t>(i)];
  return true;
}
