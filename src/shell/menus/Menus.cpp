// The menu bar's set-up and clearing, the link records and the menu-making
// helpers. The script's own menus are filled in ScriptMenus.cpp.
#include "shell/menus/Menus.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/menus/HelpMenu.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "shell/menus/MenuEnabling.h"
#include "shell/menus/WindowsMenu.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/Options.h"
#include "shell/startup/ShellGlobals.h"
#include "shell/startup/Startup.h"
#include "shell/startup/UpperHooks.h"

ZYMList menuLinks = nullptr;
SInt16 menuIDs[kMaxRecordedMenus] = {};
SInt16 numMenus = 0;
SInt16 hierId = kFirstSubmenuID - 1;
SInt16 firstScriptMenu = 0;
MenuHandle builderMenu = nullptr;
SInt16 veryFirstTime = 1;
SInt16 currentIsFactor = 0;

namespace {

// The application's own menus taken out of the list by `ClearMenus`: the
// platform makes a new menu at every load, so these are handed back by the
// next set-up instead of being loaded again (and they keep their state).
// Never destroyed: the menus live for the process, also past the end of
// static destruction.
std::map<SInt16, MenuHandle>& Parked() {
  static auto* parked = new std::map<SInt16, MenuHandle>;
  return *parked;
}

// Every menu made here and not disposed of, so that menus in the bar at the
// end of the process are still held by someone.
std::set<MenuHandle>& Alive() {
  static auto* alive = new std::set<MenuHandle>;
  return *alive;
}

void Dispose(MenuHandle menu) {
  Alive().erase(menu);
  DisposeMenu(menu);
}

void Park(SInt16 id, MenuHandle menu) {
  MenuHandle& slot = Parked()[id];
  if (slot && slot != menu) Dispose(slot);
  slot = menu;
}

// The menu `id` in the menu list or parked, taken off the parked list.
MenuHandle Reuse(SInt16 id) {
  if (MenuHandle menu = GetMenuHandle(id)) return menu;
  auto it = Parked().find(id);
  if (it == Parked().end()) return nullptr;
  MenuHandle menu = it->second;
  Parked().erase(it);
  return menu;
}

void Record(SInt16 id) {
  if (numMenus < kMaxRecordedMenus) menuIDs[numMenus++] = id;
}

void FreeItemLinks(ZYMList items) {
  if (!items) return;
  for (SInt16 i = 0; i < items->count; ++i) {
    auto* item = static_cast<ItemLinkStruct*>(GetFromList(items, i));
    if (item->ref) TrashRef(item->ref);
    if (item->vm) FreeVersionMarkers(item->vm);
  }
  KillList(items);
}

// Appends `menu` (loaded or made, recorded or not) at the end of the bar.
void AppendToBar(MenuHandle menu) {
  if (menu) InsertMenu(menu, 0);
}

void InsertSubmenu(MenuHandle menu) {
  if (menu) InsertMenu(menu, hierMenu);
}

// The Apple menu: the about item with the version, help, bug report.
MenuHandle MakeAppleMenu() {
  if (MenuHandle menu = Reuse(kAppleMenu)) {
    Record(kAppleMenu);
    return menu;
  }
  static const char kLogo[] = {static_cast<char>(appleMark), 0};
  MenuHandle menu = MyNewMenu(kAppleMenu, kLogo, 1);
  if (!menu) return nullptr;
  char version[64] = "";
  GetVersionNumber(version);
  char about[256];
  std::snprintf(about, sizeof about, ConstantString(SHELL_MENU_NAMES, __smn_abtqor, "%s"), version);
  MyAppendMenu(menu, about, 0);
  MyAppendMenu(menu, ConstantString(SHELL_MENU_NAMES, __smn_apphelp, ""), 0);
  MyAppendMenu(menu, ConstantString(SHELL_MENU_NAMES, __smn_br, ""), 0);
  AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\x02(-"));
  // The system has no desk accessories to add here.
  return menu;
}

EntryRef* ScriptEntry(short keywordSlot) {
  if (!CurrentInChange) return nullptr;
  char name[256];
  std::snprintf(name, sizeof name, "%s", ConstantString(ZYM_SHELL_KEYWORDS, keywordSlot, ""));
  if (!name[0]) return nullptr;
  EntryRef* entry = nullptr;
  {
    QuietReads quiet(kQuietEntryNotFound);
    entry = LocateEntry(name);
  }
  return entry;
}

// The keyword menus the editor inserts, once per process.
void SetUpKeywordMenus() {
  for (SInt16 id = kFirstKeywordMenu; id <= kLastKeywordMenu; ++id) {
    if (GetMenuHandle(id)) continue;
    MenuHandle menu = GetMenu(id);
    if (menu) Alive().insert(menu);
    InsertSubmenu(menu);
  }
  shellBuilderHooks.SetUpForMenuFillIn();
  struct Fill {
    SInt16 id;
    const Hook<void(MenuHandle)>& fill;
  };
  const ShellBuilderHooks& b = shellBuilderHooks;
  for (const Fill& f : {Fill{234, b.FillInExperimentKeywords}, Fill{235, b.FillInActionKeywords},
                        Fill{236, b.FillInStateKeywords}}) {
    if (GetMenuHandle(f.id)) continue;
    MenuHandle menu = MyNewMenu(f.id, "", 0);
    if (!menu) continue;
    f.fill(menu);
    InsertSubmenu(menu);
  }
  shellBuilderHooks.DoneWithMenuFillIn();
  MenuHandle help = nullptr;
  if (HMGetHelpMenu(&help, nullptr) == noErr && help) {
    Alive().insert(help);
    MyAppendMenu(help, ConstantString(SHELL_MENU_NAMES, __smn_apphelp, ""), 0);
  }
}

}  // namespace

MenuHandle MyNewMenu(SInt16 id, const char* title, SInt16 mbar) {
  Str255 text;
  CopyCStringToPascal(title ? title : "", text);
  MenuHandle menu = NewMenu(id, text);
  if (menu) Alive().insert(menu);
  if (menu && mbar) Record(id);
  return menu;
}

MenuHandle MyGetMenu(SInt16 id, SInt16 mbar) {
  MenuHandle menu = Reuse(id);
  if (!menu) menu = GetMenu(id);
  if (menu) Alive().insert(menu);
  if (menu && mbar) Record(id);
  return menu;
}

void LinkMenu(SInt16 id, EntryRef* ref, ZYMList items, SInt16 disposeable) {
  if (!menuLinks) menuLinks = InitZYMList(sizeof(MenuLinkStruct), structure, 1);
  if (!menuLinks) return;
  MenuLinkStruct link{id, disposeable, ref, items, -1, nullptr};
  if (AddToZYMList(menuLinks, &link, 0) < 0) {
    FreeItemLinks(items);
    return;
  }
  if (ref) UntrashRef(ref);
}

void LinkItem(ZYMList itemLinks, EntryRef* ref) {
  if (!itemLinks) return;
  ItemLinkStruct item{ref, static_cast<SInt16>(itemLinks->count + 1), -1, nullptr};
  if (AddToZYMList(itemLinks, &item, 0) >= 0 && ref) UntrashRef(ref);
}

MenuLinkStruct* FindMenuLink(SInt16 id) {
  if (!menuLinks) return nullptr;
  for (SInt16 i = 0; i < menuLinks->count; ++i) {
    auto* link = static_cast<MenuLinkStruct*>(GetFromList(menuLinks, i));
    if (link->id == id) return link;
  }
  return nullptr;
}

void UnlinkMenu(SInt16 id) {
  SInt16 index = -1;
  for (SInt16 i = 0; menuLinks && i < menuLinks->count; ++i)
    if (static_cast<MenuLinkStruct*>(GetFromList(menuLinks, i))->id == id) index = i;
  if (index < 0) {
    MsgPrint(GlobalString(sc_PROGRAM_ERROR), 11, ConstantString(ZYM_SHELL_MESSAGES, __sgm_badunk, ""),
             ALLOW_OK | OK_DEFAULT, LogFP);
    return;
  }
  MenuLinkStruct link = *static_cast<MenuLinkStruct*>(GetFromList(menuLinks, index));
  RemoveListItem(menuLinks, index);
  FreeItemLinks(link.items);
  if (link.ref) TrashRef(link.ref);
  if (link.vm) FreeVersionMarkers(link.vm);
}

void MyAppendMenu(MenuHandle menu, const char* text, SInt16 key) {
  if (!menu) return;
  Str255 item;
  CopyCStringToPascal(text ? text : "", item);
  // An empty text would add no item at all; a blank keeps the numbering.
  if (!item[0]) {
    item[0] = 1;
    item[1] = ' ';
  }
  AppendMenuItemText(menu, item);
  if (key) SetItemCmd(menu, CountMenuItems(menu), key);
}

void ClearMenus() {
  ModalizeMenus(0);
  while (menuLinks && menuLinks->count > 0) {
    const MenuLinkStruct link = *static_cast<MenuLinkStruct*>(GetFromList(menuLinks, menuLinks->count - 1));
    MenuHandle menu = GetMenuHandle(link.id);
    if (menu) {
      DeleteMenu(link.id);
      // The custom options menu is made anew at every set-up.
      if (link.shouldDispose || link.id == kCustomOptionsMenu)
        Dispose(menu);
      else
        Park(link.id, menu);
    }
    if (link.id == kBuilderMenu) builderMenu = nullptr;
    UnlinkMenu(link.id);
  }
  DrawMenuBar();
  numMenus = 0;
}

void SetUpMenus() {
  if (HomeResource >= 0) GetOptions(HomeResource, 0);
  if (menuLinks && menuLinks->count) ClearMenus();
  if (menuLinks) KillList(menuLinks);
  menuLinks = InitZYMList(sizeof(MenuLinkStruct), structure, 1);
  numMenus = 0;

  MenuHandle apple = MakeAppleMenu();
  AppendToBar(apple);
  if (apple) {
    SetItemCmd(apple, kAppleHelpItem, hMenuCmd);
    SetItemMark(apple, kAppleHelpItem, kHelpMenu);
    LinkMenu(kAppleMenu, nullptr, nullptr, 0);
  }
  if (MenuHandle help = MyGetMenu(kHelpMenu, 0)) {
    InsertSubmenu(help);
    LinkMenu(kHelpMenu, nullptr, nullptr, 0);
  }
  for (SInt16 id : {kFileMenu, kEditMenu, kRunMenu, kUtilitiesMenu}) {
    if (MenuHandle menu = MyGetMenu(id, 1)) {
      AppendToBar(menu);
      LinkMenu(id, nullptr, nullptr, 0);
    }
  }
  CheckScriptType();
  builderMenu = MyGetMenu(kBuilderMenu, 1);
  if (builderMenu) {
    LinkMenu(kBuilderMenu, nullptr, nullptr, 0);
    // Out of the bar it stays parked, so it is always held somewhere.
    if (options.designModeOn)
      AppendToBar(builderMenu);
    else
      Park(kBuilderMenu, builderMenu);
  }
  if (MenuHandle objects = MyGetMenu(kBuilderObjectsMenu, 1)) {
    LinkMenu(kBuilderObjectsMenu, nullptr, nullptr, 0);
    InsertSubmenu(objects);
  }
  firstScriptMenu = 0;
  if (EntryRef* bar = ScriptEntry(__sgc_me)) SetUpMenuBar(bar);
  if (MenuHandle windows = MyGetMenu(kWindowsMenu, 1)) {
    AppendToBar(windows);
    LinkMenu(kWindowsMenu, nullptr, nullptr, 0);
    SyncWindowItems();
  }
  MenuHandle optionsMenu = MyGetMenu(kOptionsMenu, 0);
  if (optionsMenu) {
    InsertSubmenu(optionsMenu);
    LinkMenu(kOptionsMenu, nullptr, nullptr, 0);
  }
  EntryRef* custom = ScriptEntry(__sgc_op);
  MenuHandle customMenu = custom ? MyNewMenu(kCustomOptionsMenu, ConstantString(SHELL_MENU_NAMES, __smn_cuso, ""), 0)
                                 : nullptr;
  if (customMenu) {
    if (optionsMenu) EnableMenuItem(optionsMenu, CustomOptionsSubMenu);
    ZYMList items = BuildThisMenu(customMenu, custom, kCustomOptionsMenu);
    LinkMenu(kCustomOptionsMenu, custom, items, 0);
    InsertSubmenu(customMenu);
  } else if (optionsMenu) {
    DisableMenuItem(optionsMenu, CustomOptionsSubMenu);
  }
  if (MenuHandle tools = MyGetMenu(kToolsMenu, 0)) {
    InsertSubmenu(tools);
    LinkMenu(kToolsMenu, nullptr, nullptr, 0);
  }
  if (veryFirstTime) SetUpKeywordMenus();
  veryFirstTime = 0;
  SetAllMenusEnable();
  if (CurrentInChange) {
    lastCheckGenVersion = -1;
    CheckMenusEnabled();
  }
  DrawMenuBar();
}

void CheckScriptType() {
  currentIsFactor = 0;
  if (loadedState == none_loaded || !CurrentInChange) return;
  EntryRef* exp = GetCurExpEntry(-1);
  if (!exp) return;
  const char* format = nullptr;
  {
    QuietReads quiet(kQuietAttribNotFound);
    format = GetAttribTok(exp, ConstantString(ZYM_SHELL_KEYWORDS, __sgc_format, ""), 0);
  }
  const char* factor = ConstantString(ZYM_SHELL_KEYWORDS, __sgc_factr, "");
  if (format && *factor && strcasecmp(format, factor) == 0) currentIsFactor = 1;
}

SInt16 DirtyMenus() {
  if (MenuHandle file = GetMenuHandle(kFileMenu)) {
    if (ConfigHere) EnableMenuItem(file, Save);
    EnableMenuItem(file, SaveAs);
  }
  return 1;
}

SInt16 UndirtyMenus() {
  if (MenuHandle file = GetMenuHandle(kFileMenu)) DisableMenuItem(file, Save);
  return 0;
}

namespace shell_test {

void ResetMenus() {
  if (menuLinks) {
    ClearMenus();
    KillList(menuLinks);
    menuLinks = nullptr;
  }
  for (auto& [id, menu] : Parked()) Dispose(menu);
  Parked().clear();
  // The menus set up once per process go too, so the next set-up is a first.
  for (SInt16 id = kFirstKeywordMenu; id <= kLastKeywordMenu; ++id)
    if (MenuHandle menu = GetMenuHandle(id)) Dispose(menu);
  if (MenuHandle help = GetMenuHandle(kSystemHelpMenu)) Dispose(help);
  veryFirstTime = 1;
  ResetWindowsMenu();
  numMenus = 0;
  hierId = kFirstSubmenuID - 1;
  firstScriptMenu = 0;
  builderMenu = nullptr;
  currentIsFactor = 0;
}

}  // namespace shell_test
