// The keyword menus of the script editor and their submenus.
#include "builder_core/config/KeywordMenus.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "builder_core/config/CatalogueFields.h"
#include "builder_core/entry/SBxStrings.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/messages/InterfaceHelpers.h"
#include "foundations/messages/Messages.h"
#include "platform/menus/MenuBar.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "script/read/EntryRefs.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"
#include "shell/startup/ShellGlobals.h"

// Builds the script editor's keyword menus from the designer catalogue and attaches submenus of
// attribute values to them. The FillIn functions walk the catalogue's tables and pass attribute
// lists to DoAttributeListToMenu, which finds or creates the submenus of each definition.
// Identifiers are handed out from the shared `subMenuAdditionIndex`, and `tmnuInsertions`
// remembers the identifiers found for each definition so that attributes sharing it share its
// submenus. SetUpForMenuFillIn must run before the filling and DoneWithMenuFillIn after it. The
// last two functions match event types and prompts to one-based table positions.
short subMenuAdditionIndex = 101;
ZYMList tmnuInsertions = nullptr;

namespace {

// Identifiers are handed out below this value, so 215 is the last one possible.
constexpr short kFirstShellMenuID = 216;

// Takes the text as it is, whereas AppendMenu would read characters such as "/", "!" or "(" as
// marks.
void AppendLiteral(MenuHandle menu, const std::string& text) {
  Str255 p;
  StringToPString(text, p);
  AppendMenuItemText(menu, p);
}

// The parent item of a submenu: its title, then the marks that attach the
// submenu ("!" and the identifier, "/" and hMenuCmd); the title's own
// marks (the keyword lists' "<I") take effect.
void AppendSubmenuItem(MenuHandle into, MenuHandle sub) {
  Str255 title;
  GetMenuTitle(sub, title);
  std::string text(reinterpret_cast<const char*>(title + 1), title[0]);
  // A Pascal string holds 255 characters and four are added below, which leaves 251 for the title.
  text = text.substr(0, 251);
  text += '!';
  text += static_cast<char>(GetMenuID(sub));
  text += '/';
  text += static_cast<char>(hMenuCmd);
  Str255 p;
  StringToPString(text, p);
  AppendMenu(into, p);
}

TmnuRec* FindInsertion(const char* defName) {
  if (!tmnuInsertions) return nullptr;
  for (SInt16 i = 0; i < tmnuInsertions->count; i++) {
    auto* rec = static_cast<TmnuRec*>(GetFromList(tmnuInsertions, i));
    if (stricmp_2(rec->name, defName) == 0) return rec;
  }
  return nullptr;
}

}  // namespace

short GetExtensionSubmenuID() {
  // Identifiers already in the menu list are passed over for good, as the index never goes back.
  while (subMenuAdditionIndex < kFirstShellMenuID) {
    const short id = subMenuAdditionIndex++;
    // The shell's script submenus come from the same range.
    if (!GetMenuHandle(id)) return id;
  }
  // The index stops at 216 when the range runs out. Moving it to 217 after the message means that
  // later calls return 0 without showing it again.
  if (subMenuAdditionIndex == kFirstShellMenuID) {
    MsgPrint(BuilderString(_SB_ERROR), 2, BuilderString(_msg_TOO_MANY_UTIL_SUBS), ALLOW_EXIT + ALLOW_OK + OK_DEFAULT,
             LogFP);
    subMenuAdditionIndex = kFirstShellMenuID + 1;
  }
  return 0;
}

MenuHandle CreateNewTextSubmenu(short* id) {
  *id = GetExtensionSubmenuID();
  // A null result with `*id` 0 means that no identifier was left; with another value, the menu
  // could not be made and the identifier is used up.
  if (!*id) return nullptr;
  MenuHandle menu = NewMenu(*id, reinterpret_cast<ConstStr255Param>("\0"));
  if (menu) InsertMenu(menu, hierMenu);
  return menu;
}

// Reads `msg` as a script entry, finds the attribute `attr` in it and turns each of its tokens
// into a menu item. Returns null when the attribute is missing or has no tokens, so no empty menu
// is installed.
MenuHandle MakeKeywordListFrom(const char* msg, const char* attr, const char* prompt, short id) {
  if (!msg || !attr) return nullptr;
  // The menus are made at start-up, before any script gives the reader
  // its zones.
  InitMiscZones();
  ExpZoneRec* scratch = nullptr;
  // A zone that is already current is used and left alone; only the scratch zone made here is
  // closed again, on each way out.
  if (!curExpZone) {
    scratch = NewExpZone(20000);
    if (!scratch) return nullptr;
    SetCurExpZone(scratch);
  }
  std::string text(msg);
  EntryRef* temp = MakeTempEntry(text.data(), nullptr);
  if (!temp) {
    if (scratch) {
      SetCurExpZone(nullptr);
      CloseExpZone(scratch);
    }
    return nullptr;
  }
  UntrashRef(temp);
  MenuHandle menu = nullptr;
  SInt16 count = 0;
  EntryRef* list = LocateAttrib(temp, attr);
  TokenValue* toks = list ? GetToksWithVersions(list, &count, nullptr) : nullptr;
  if (toks && count > 0) {
    char title[256];
    // The "<I" in the title takes effect only later, when AppendSubmenuItem passes the title
    // through AppendMenu and the parent item turns italic.
    std::snprintf(title, sizeof title, "    <I%s", prompt ? prompt : "");
    Str255 p;
    StringToPString(title, p);
    menu = NewMenu(id, p);
    for (SInt16 i = 0; menu && i < count; i++)
      AppendLiteral(menu, toks[i].result.string ? toks[i].result.string : "");
    if (menu) InsertMenu(menu, hierMenu);
  }
  // The tokens and the entry are given up while the zone is still current; closing the zone has to
  // come last.
  if (toks) FreeToks(toks, count);
  TrashRef(temp);
  if (scratch) {
    SetCurExpZone(nullptr);
    CloseExpZone(scratch);
  }
  return menu;
}

short InsertExtensionsubmenu(ResType type, const char* name, MenuHandle into, short* start, short* end) {
  *start = *end = 0;
  Str255 pname;
  StringToPString(name, pname);
  Handle h = GetNamedResource(type, pname);
  if (!h) return 0;
  CatalogueFields f(ResourceBytes(h));
  ReleaseResource(h);
  // Each identifier is used up, whether or not its menu exists.
  auto install = [&](const std::string& menuName) {
    // With three names of which the second has no menu, identifiers 101 to 103 are used, `*start`
    // is 101 and `*end` 103. Users of the range must therefore check that each menu exists.
    const short id = GetExtensionSubmenuID();
    if (!id) return false;
    MenuHandle menu = GetNamedMenu(menuName.c_str());
    if (menu) {
      // The identifier is set before the menu is inserted, because the menu list is searched by
      // it.
      SetMenuID(menu, id);
      InsertMenu(menu, hierMenu);
      if (into) AppendSubmenuItem(into, menu);
      if (!*start) *start = id;
      *end = id;
    }
    return true;
  };
  const short n = f.Short();
  // A count of 0 stands for a single menu with the resource's own name. Otherwise `n` pairs of
  // texts follow, of which only the first is used.
  if (n == 0 && !f.Failed()) {
    install(name);
  } else {
    for (short i = 0; i < n; i++) {
      const std::string menuName = f.AnyText();
      (void)f.AnyText();
      if (f.Failed() || !install(menuName)) break;
    }
  }
  return *start;
}

TmnuRec* ReadAttributeSubmenuDef(TypeAttribDesc* desc, const char* prompt) {
  TmnuRec rec{};
  nstrcpy(rec.name, desc->defName, sizeof rec.name);
  InsertExtensionsubmenu('tmnu', desc->defName, nullptr, &rec.start, &rec.end);
  // Without a 'tmnu' menu, the choices of buttons and checkboxes are taken from the attribute's
  // own message, where `dcod` also names the attribute that lists them.
  if (!rec.start && (stricmp_2(desc->dcod, "Buttons") == 0 || stricmp_2(desc->dcod, "Checkboxes") == 0)) {
    const short id = GetExtensionSubmenuID();
    if (id && MakeKeywordListFrom(desc->message, desc->dcod, prompt, id)) rec.start = rec.end = id;
  }
  if (!tmnuInsertions) return nullptr;
  // A definition without submenus is recorded too, with `start` 0, so it is not looked up again
  // for the next attribute that uses it.
  const SInt16 at = AddToZYMList(tmnuInsertions, &rec, 0);
  return at < 0 ? nullptr : static_cast<TmnuRec*>(GetFromList(tmnuInsertions, at));
}

short DoAttributeListToMenu(TypeAttribDesc* attribs, short count, MenuHandle menu, short writeName) {
  for (short i = 0; i < count; i++) {
    TypeAttribDesc* a = &attribs[i];
    if (writeName) AppendLiteral(menu, std::string(a->attrib) + ":");
    TmnuRec* rec = FindInsertion(a->defName);
    if (!rec) rec = ReadAttributeSubmenuDef(a, a->cprompt);
    if (!rec || !rec->start) continue;
    // Copied out: adding to the list may move its items.
    const short first = rec->start, last = rec->end;
    for (short id = first; id <= last; id++)
      if (MenuHandle sub = GetMenuHandle(id)) AppendSubmenuItem(menu, sub);
  }
  // This is the number of attributes, not of items added; callers use it to decide whether a
  // separator is needed.
  return count;
}

void SetUpForMenuFillIn() {
  if (!tmnuInsertions) tmnuInsertions = InitZYMList(sizeof(TmnuRec), structure, 10);
}

void DoneWithMenuFillIn() {
  if (tmnuInsertions) KillList(tmnuInsertions);
  tmnuInsertions = nullptr;
}

void FillInExperimentKeywords(MenuHandle menu) {
  // A length of 2 and "(-", which AppendMenu turns into a disabled dividing line.
  static const unsigned char kSeparator[] = "\x02(-";
  if (DoAttributeListToMenu(expAttribTypes.attribs, expAttribTypes.attribCount, menu, 1) > 0)
    AppendMenu(menu, kSeparator);
  if (DoAttributeListToMenu(trialAttribTypes.attribs, trialAttribTypes.attribCount, menu, 1) > 0)
    AppendMenu(menu, kSeparator);
  if (DoAttributeListToMenu(eventAttribTypes.attribs, eventAttribTypes.attribCount, menu, 1) > 0) {
    AppendLiteral(menu, "EventType:");
    AppendMenu(menu, kSeparator);
  }
  for (short i = 0; sbOdevs && i < sbOdevCount; i++) {
    short id = 0;
    MenuHandle sub = CreateNewTextSubmenu(&id);
    if (!sub) continue;
    Str255 title;
    StringToPString(std::string(sbOdevs[i].name) + " Attribs", title);
    // The title must be set before AppendSubmenuItem, which copies it into the parent item. The
    // submenu can be filled afterwards, since the item refers to it by identifier.
    SetMenuTitle(sub, title);
    AppendSubmenuItem(menu, sub);
    DoAttributeListToMenu(sbOdevs[i].attribs, sbOdevs[i].attribCount, sub, 1);
  }
}

void FillInActionKeywords(MenuHandle menu) {
  for (short i = 0; sbActions && i < sbActionCount; i++) {
    const TypeDesc& act = sbActions[i];
    std::string text = std::string(act.name) + "[";
    // An action "Show" with the prompts "Item" and "Time" becomes "Show[Item, Time]". The names
    // are thus in the item already, so the call below passes 0 for `writeName`.
    for (short k = 0; k < act.attribCount; k++) text += (k ? ", " : "") + std::string(act.attribs[k].cprompt);
    text += "]";
    AppendLiteral(menu, text.substr(0, 255));
    DoAttributeListToMenu(act.attribs, act.attribCount, menu, 0);
  }
}

void FillInStateKeywords(MenuHandle menu) {
  for (short i = 0; sbIdevs && i < sbIdevCount; i++) {
    AppendLiteral(menu, std::string(sbIdevs[i].name) + "[]");
    // The range is not used here, but InsertExtensionsubmenu writes through both pointers, so they
    // cannot be null.
    short start = 0, end = 0;
    InsertExtensionsubmenu('imnu', sbIdevs[i].name, menu, &start, &end);
  }
}

short EventTypeToMenuItem(const char* type) {
  for (short i = 0; type && sbOdevs && i < sbOdevCount; i++)
    if (stricmp_2(sbOdevs[i].name, type) == 0) return static_cast<short>(i + 1);
  // An unknown or null type selects the first item, so the result does not tell a failed search
  // from a match at position 1.
  return 1;
}

// `buffer` comes in as a length-prefixed prompt and, on a match, goes out as the plain, terminated
// type name, so it needs room for the longest name. With no match it is unchanged and the result
// is 0.
short EventPromptToType(char* buffer) {
  for (short i = 0; sbOdevs && i < sbOdevCount; i++) {
    const auto* prompt = reinterpret_cast<const unsigned char*>(sbOdevs[i].prompt);
    if (EqualString(reinterpret_cast<const unsigned char*>(buffer), prompt, true, false)) {
      std::strcpy(buffer, sbOdevs[i].name);
      return static_cast<short>(i + 1);
    }
  }
  return 0;
}
