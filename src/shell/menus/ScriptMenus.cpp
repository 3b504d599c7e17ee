// The menus a script defines: one menu per entry that the menu-bar entry
// names, each item standing for an entry of its tokens, submenus for
// entries with a submenu attribute. Submenu IDs are handed out from a
// fixed range so that rebuilding never reaches the keyword menus.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/menus/MenuBar.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/model/ZYMxConfigProto.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/menus/Menus.h"
#include "shell/startup/ShellGlobals.h"

namespace {

constexpr unsigned char kEllipsis = 0xC9;

// The entries whose submenus are being filled, outermost first: a submenu
// naming one of them again would never end.
std::vector<EntryRef*>& Building() {
  static std::vector<EntryRef*> building;
  return building;
}

bool BeingBuilt(EntryRef* entry) {
  for (EntryRef* e : Building())
    if (ReferenceSameEntry(e, entry)) return true;
  return false;
}

const char* ShellKeyword(short slot) { return ConstantString(ZYM_SHELL_KEYWORDS, slot, ""); }

// The first token of `entry`'s attribute of keyword slot `slot` into
// `out`; false when there is none.
bool FirstAttribToken(EntryRef* entry, short slot, char* out, size_t size) {
  out[0] = 0;
  const char* keyword = ShellKeyword(slot);
  if (!*keyword) return false;
  const char* text = GetAttribTok(entry, keyword, 0);
  if (!text) return false;
  std::snprintf(out, size, "%s", text);
  return true;
}

bool HasAttrib(EntryRef* entry, short slot) {
  const char* keyword = ShellKeyword(slot);
  return *keyword && LocateAttrib(entry, keyword) != nullptr;
}

// A menu's title: the menu-name attribute's first token, else the name.
void MenuTitle(EntryRef* entry, char* out, size_t size) {
  if (FirstAttribToken(entry, __sgc_mn, out, size)) return;
  char name[kEntryNameBufferSize];
  std::snprintf(out, size, "%s", GetEntryName(name, entry) ? name : "");
}

bool IdInUse(SInt16 id) { return GetMenuHandle(id) != nullptr || FindMenuLink(id) != nullptr; }

// The next free submenu ID after the last one given, wrapping within the
// range; 0 when every one is in use.
SInt16 NextSubmenuID() {
  constexpr int span = kLastSubmenuID - kFirstSubmenuID + 1;
  for (int step = 1; step <= span; ++step) {
    int id = hierId + step;
    if (id > kLastSubmenuID) id -= span;
    if (id < kFirstSubmenuID) id = kFirstSubmenuID + (id - kFirstSubmenuID + span) % span;
    if (!IdInUse(static_cast<SInt16>(id))) {
      hierId = static_cast<SInt16>(id);
      return hierId;
    }
  }
  return 0;
}

void ReportShell(short slot, const char* title) {
  char text[512];
  std::snprintf(text, sizeof text, ConstantString(ZYM_SHELL_MESSAGES, slot, "%s"), title);
  MsgPrint(ConstantString(ZYM_SCRIPT_MESSAGES, 0, ""), 7, text, NORMAL_OPTIONS, LogFP);
}

// Adds the submenu of `entry` as the next item of `menu`: false when
// nothing was added.
bool AddSubmenu(MenuHandle menu, EntryRef* entry, ZYMList items) {
  char title[256];
  MenuTitle(entry, title, sizeof title);
  if (!title[0]) return false;
  if (BeingBuilt(entry)) {
    ReportShell(__sgm_mnloop, title);
    return false;
  }
  const SInt16 id = NextSubmenuID();
  if (!id) {
    ReportShell(__sgm_nosubid, title);
    return false;
  }
  MenuHandle sub = MyNewMenu(id, title, 0);
  if (!sub) return false;
  MyAppendMenu(menu, title, hMenuCmd);
  SetItemMark(menu, CountMenuItems(menu), id);
  InsertMenu(sub, hierMenu);
  EntryRef* subAttrib = LocateAttrib(entry, ShellKeyword(__sgc_sm));
  Building().push_back(entry);
  ZYMList subItems = subAttrib ? BuildThisMenu(sub, subAttrib, id) : nullptr;
  Building().pop_back();
  LinkMenu(id, entry, subItems, 1);
  LinkItem(items, nullptr);
  return true;
}

void AddEntryItem(MenuHandle menu, EntryRef* entry, ZYMList items) {
  char text[260];
  if (!FirstAttribToken(entry, __sgc_in, text, 256)) {
    const char* name = BuildExtendedName(entry);
    std::snprintf(text, 256, "%s", name ? name : "");
  }
  char dialog[256];
  if (FirstAttribToken(entry, __sgc_dial, dialog, sizeof dialog) || !HasAttrib(entry, __sgc_fn)) {
    const size_t n = std::strlen(text);
    text[n] = static_cast<char>(kEllipsis);
    text[n + 1] = 0;
  }
  char key[256];
  const SInt16 cmd = FirstAttribToken(entry, __sgc_ky, key, sizeof key) ? static_cast<UInt8>(key[0]) : 0;
  LinkItem(items, entry);
  MyAppendMenu(menu, text, cmd);
}

}  // namespace

ZYMList BuildThisMenu(MenuHandle menu, EntryRef* ref, SInt16 /*thisId*/) {
  QuietReads quiet(kQuietEntryNotFound | kQuietAttribNotFound);
  ZYMList items = InitZYMList(sizeof(ItemLinkStruct), structure, 1);
  for (SInt16 which = 0; items && menu; ++which) {
    EntryRef* entry = GetAReferenceWithInfoAndVersions(ref, which, nullptr, nullptr);
    if (entry) {
      if (HasAttrib(entry, __sgc_sm))
        AddSubmenu(menu, entry, items);
      else
        AddEntryItem(menu, entry, items);
      continue;
    }
    if (ConfigErr != RefFailed) break;
    char token[256];
    const char* text = GetATokWithInfoAndVersions(ref, which, nullptr, nullptr);
    std::snprintf(token, sizeof token, "%s", text ? text : "");
    if (token[0] == '-') {
      AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\x02(-"));
      DisableMenuItem(menu, CountMenuItems(menu));
      LinkItem(items, nullptr);
    } else {
      char message[512];
      std::snprintf(message, sizeof message, ConstantString(ZYM_SHELL_MESSAGES, __sgm_mnf, "%s"), token);
      MsgPrint(ConstantString(ZYM_SCRIPT_MESSAGES, 0, ""), 7, message, NORMAL_OPTIONS, LogFP);
    }
  }
  return items;
}

void SetUpMenuBar(EntryRef* menuEntry) {
  QuietReads quiet(kQuietEntryNotFound | kQuietAttribNotFound);
  SInt16 nextId = kFirstScriptMenuID - 1;
  for (SInt16 which = 0;; ++which) {
    EntryRef* entry = GetAReferenceWithInfoAndVersions(menuEntry, which, nullptr, nullptr);
    if (!entry) {
      if (ConfigErr == RefFailed) continue;
      break;
    }
    char title[256];
    MenuTitle(entry, title, sizeof title);
    if (!title[0]) continue;
    const SInt16 id = ++nextId;
    MenuHandle menu = MyNewMenu(id, title, 1);
    if (!menu) break;
    if (!firstScriptMenu) firstScriptMenu = id;
    InsertMenu(menu, 0);
    Building().push_back(entry);
    ZYMList items = BuildThisMenu(menu, entry, id);
    Building().pop_back();
    LinkMenu(id, entry, items, 1);
  }
}
