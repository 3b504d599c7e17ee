// Connecting, dismissing, the trash and the desk.
#include "builder_core/tree/ObjectLinks.h"

#include <cstdio>
#include <string>
#include <vector>

#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/hierarchy/TableRedirection.h"
#include "builder_core/tree/DefinitionTexts.h"
#include "builder_core/tree/LinkCheck.h"
#include "builder_core/tree/TreeSupport.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "platform/menus/MenuBar.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

// Connects objects to owners and separates them again. A link has two sides: the owner's link
// attribute names the item, and the item's own links list names the owner. StandardConnectObject
// writes both, while DismissObject strikes an owner from the item and passes an item without
// owners to Orphaned. Trashing an object dismisses what lies directly below it, which can orphan
// those objects in turn; recovering it verifies them again. orphansToDesk chooses where orphans
// go: 1 means the desk, other values the trash.
short orphansToDesk = 0;

namespace {

constexpr SInt16 kBuildMenuID = 303;
constexpr SInt16 kEmptyTrashItem = 9;
const char kDesk[] = "Desk";
const char kOnDesk[] = "OnDesk";

void EnableEmptyTrash(bool on) {
  if (MenuHandle menu = GetMenuHandle(kBuildMenuID)) {
    if (on)
      EnableItem(menu, kEmptyTrashItem);
    else
      DisableItem(menu, kEmptyTrashItem);
  }
}

// The slot's text is the format string and receives `a` and `b` in that order. A longer message is
// cut at 255 characters.
void Report(short text, const std::string& a, const std::string& b) {
  char message[256];
  std::snprintf(message, sizeof message, BuilderString(text), a.c_str(), b.c_str());
  MsgPrint(BuilderString(_SB_ERROR), 0, message, ALLOW_OK | OK_DEFAULT, nullptr);
}

// The forward link attributes an object can hold.
const short kForwardLinks[] = {_str_GROUPS,  _str_BLOCKS, _str_TRIAL_TYPES, _str_EVENTS,
                               _str_STIMULI, _str_LEVELS, _str_FACTORS};

// Whether `target` is `from` or lies anywhere below it.
bool LiesBelow(EntryRef* target, EntryRef* from) {
  // Works from its own stack instead of recursing. `seen` makes each entry expand once, so shared
  // objects cost little and a stored loop still ends.
  std::vector<EntryType*> seen;
  std::vector<EntryRef*> todo{from};
  while (!todo.empty()) {
    EntryRef* at = todo.back();
    todo.pop_back();
    if (ReferenceSameEntry(at, target)) return true;
    bool known = false;
    for (EntryType* e : seen) known = known || e == at->entry;
    if (known) continue;
    seen.push_back(at->entry);
    for (short slot : kForwardLinks)
      for (EntryRef* r : tree::LinkRefs(at, BuilderString(slot))) todo.push_back(r);
  }
  return false;
}

// The user attribute list a link attribute's objects inherit, or null.
const char* DefinitionListFor(const char* types) {
  if (stricmp_2(types, BuilderString(_str_GROUPS)) == 0) return BuilderString(_str_GROUP_ATTRIBS);
  if (stricmp_2(types, BuilderString(_str_BLOCKS)) == 0) return BuilderString(_str_BLOCK_ATTRIBS);
  if (stricmp_2(types, BuilderString(_str_TRIAL_TYPES)) == 0) return BuilderString(_str_TRIAL_ATTRIBS);
  // Null means that objects of this kind inherit no definitions.
  return nullptr;
}

// Gives `item` every definition of `first` that it lacks.
void InheritDefinitions(EntryRef* first, EntryRef* item, const char* listName) {
  std::vector<tree::Definition> have = tree::ReadDefinitionTexts(item, listName);
  for (const tree::Definition& d : tree::ReadDefinitionTexts(first, listName)) {
    bool lacking = true;
    for (const tree::Definition& h : have) lacking = lacking && stricmp_2(h.name.c_str(), d.name.c_str()) != 0;
    if (!lacking) continue;
    // A missing type or type attribute means the default one.
    std::string type = d.type.empty() ? BuilderString(_str_DEFAULT_TYPE) : d.type;
    std::string tattrib = d.tattrib.empty() ? BuilderString(_str_DEFAULT_ATTRIB) : d.tattrib;
    AddObjAttributeType(item, listName, d.name.c_str(), type.c_str(), tattrib.c_str());
    // Recorded at once, so a name that stands twice in the first object's list is added once.
    have.push_back(d);
  }
}

void Orphaned(EntryRef* ref) {
  if (orphansToDesk == 1) {
    PutObjectOnDesk(ref);
    return;
  }
  // Value 2 trashes this one object and drops to 1 beforehand, so that whatever TrashBuilderEntry
  // orphans below it lands on the desk.
  if (orphansToDesk == 2) orphansToDesk = 1;
  TrashBuilderEntry(ref);
}

}  // namespace

short StandardConnectObject(EntryRef* ref, EntryRef* item, char* types) {
  if (!ref || !item || !types) return 0;
  const std::string owner = tree::NameOf(ref), name = tree::NameOf(item);
  // A link from an object to itself or to one above it would make the
  // tree a loop.
  if (LiesBelow(ref, item)) {
    Report(_msg_LINK_LOOP, name, owner);
    return 0;
  }
  // Made only after the loop test, so a refused link leaves no empty attribute behind.
  EntryRef* attr = LocateOrCreateAttrib(ref, types);
  if (!attr) return 0;
  if (tree::ListHolds(attr, item)) {
    Report(_msg_ALREADY_CONNECTED, name, owner);
    return 0;
  }
  // Comes after both refusals; an item that could not be connected stays on the desk.
  RemoveFromDesk(item);
  tree::AppendToken(attr, name);
  // Weights run parallel to the links, so each new item needs one.
  if (EntryRef* weights = LocateAttrib(attr, BuilderString(_str_WEIGHTS))) tree::AppendToken(weights, "1");
  EntryRef* links = LocateOrCreateDataAttrib(item, BuilderString(_str_LINKS));
  if (!links) return 0;
  // The owner may be listed already, for instance through another of its link attributes.
  if (!tree::ListHolds(links, ref)) tree::AppendToken(links, owner);
  if (const char* listName = DefinitionListFor(types)) {
    std::vector<EntryRef*> linked = tree::ListRefs(attr);
    // With a single item the new one is itself the first, and there is nothing to inherit.
    if (linked.size() > 1) InheritDefinitions(linked[0], item, listName);
  }
  return 1;
}

// Changes the item's side only; the owner's link attribute is left to the caller, as MoveLinksDown
// does with KillAttribType.
void DismissObject(EntryRef* ref, char* link) {
  if (!ref || !link) return;
  EntryRef* owner = LocateEntry(link);
  if (owner && (GetIconNumber(owner, nullptr) & 0xFFFF) == 188 && LocateAttrib(owner, "FactorTable"))
    HierDismissSubref(owner, ref);
  if (EntryRef* links = tree::ExistingDataAttrib(ref, BuilderString(_str_LINKS))) {
    MatchAndChange(links, link, nullptr);
    // An object with other owners stays where it is. One without a links list counts as orphaned.
    if (CountTokens(links) > 0) return;
  }
  Orphaned(ref);
}

short ObjectDeleteSelf(EntryRef* ref, char* forward, short trashIfNoOwners) {
  if (!ref || !forward) return 0;
  EntryRef* links = tree::ExistingDataAttrib(ref, BuilderString(_str_LINKS));
  // Taken before the changes, because each DismissObject below shortens the list.
  std::vector<EntryRef*> owners = tree::ListRefs(links);
  if (owners.empty()) {
    if (trashIfNoOwners) Orphaned(ref);
    return 0;
  }
  std::string name = tree::NameOf(ref);
  MatchAndChangeInEntries(links, forward, name.data(), nullptr, 0);
  for (EntryRef* owner : owners)
    if (LocateAttrib(owner, forward)) {
      std::string ownerName = tree::NameOf(owner);
      DismissObject(ref, ownerName.data());
    }
  return 1;
}

short MoveLinksDown(EntryRef* from, EntryRef* to, char* attrib, ConnectProcedure ConnectProc) {
  if (!from || !to || !attrib) return 0;
  EntryRef* attr = LocateAttrib(from, attrib);
  if (!attr) return 1;
  std::string fromName = tree::NameOf(from);
  for (EntryRef* item : tree::ListRefs(attr)) {
    if (ConnectProc) {
      std::string type = tree::BuilderType(item);
      short result = ConnectProc(to, item, type.data());
      // Connects to the new owner before dismissing from the old one, so the item is never without
      // an owner in between. Another result than 1 stops here: earlier items have moved, the rest
      // stay under `from`.
      if (result != 1) return result;
    } else {
      StandardConnectObject(to, item, attrib);
    }
    DismissObject(item, fromName.data());
  }
  KillAttribType(from, attrib);
  return 1;
}

void TrashBuilderEntry(EntryRef* ref) {
  if (!ref) return;
  EntryRef* trash = LocateDataEntry(const_cast<char*>(BuilderString(_str_TRASH)));
  // Also ends the recursion: dismissing the objects below can lead back to one already in the
  // trash.
  if (!trash || tree::ListHolds(trash, ref)) return;
  tree::AppendToken(trash, tree::NameOf(ref));
  EnableEmptyTrash(true);
  tree::SetFlag(LocateOrCreateDataAttrib(ref, BuilderString(_str_IN_TRASH)), true);
  RemoveFromDesk(ref);
  VerifyOrDismissSubObjects(ref, 0);
}

void RemoveFromTrash(EntryRef* ref) {
  if (!ref) return;
  std::string name = tree::NameOf(ref);
  if (EntryRef* trash = tree::ExistingDataList(BuilderString(_str_TRASH))) MatchAndChange(trash, name.data(), nullptr);
  // A missing flag reads as unset already; writing one would mark every
  // object ever recovered.
  if (EntryRef* flag = tree::ExistingDataAttrib(ref, BuilderString(_str_IN_TRASH))) tree::SetFlag(flag, false);
  // The flag must be cleared first. The verification checks `ref` again, and DoCheckObjectLinks
  // calls this function for a flagged object.
  VerifyOrDismissSubObjects(ref, 1);
}

void PutObjectOnDesk(EntryRef* ref) {
  if (!ref) return;
  // Takes it out of the trash first, so that it is not listed in both places.
  RemoveFromTrash(ref);
  EntryRef* desk = LocateDataEntry(const_cast<char*>(kDesk));
  // Listed once, so that one removal takes it off the desk.
  if (desk && !tree::ListHolds(desk, ref)) tree::AppendToken(desk, tree::NameOf(ref));
  tree::SetFlag(LocateOrCreateDataAttrib(ref, kOnDesk), true);
}

void RemoveFromDesk(EntryRef* ref) {
  if (!ref) return;
  std::string name = tree::NameOf(ref);
  if (EntryRef* desk = tree::ExistingDataList(kDesk)) MatchAndChange(desk, name.data(), nullptr);
  if (EntryRef* flag = tree::ExistingDataAttrib(ref, kOnDesk)) tree::SetFlag(flag, false);
}

void EmptyBuilderTrash() {
  if (EntryRef* trash = tree::ExistingDataList(BuilderString(_str_TRASH))) {
    SetUpWatchCursor();
    // Names and types are copied first, since the type is read from the data entry that the loop
    // below deletes.
    std::vector<std::string> names, types;
    for (EntryRef* r : tree::ListRefs(trash)) {
      names.push_back(tree::NameOf(r));
      types.push_back(tree::BuilderType(r));
    }
    KillAllToksAfter(trash, 0, 1);
    for (size_t i = 0; i < names.size(); i++) {
      if (!types[i].empty())
        if (EntryRef* list = tree::TypeList(types[i])) MatchAndChange(list, names[i].data(), nullptr);
      DeleteEntry(names[i].data());
      DeleteDataEntry(names[i].data());
    }
    EndWatchCursor();
  }
  EnableEmptyTrash(false);
  ClearScriptUndo();
}

void SetTrashItemEnable() {
  EntryRef* trash = tree::ExistingDataList(BuilderString(_str_TRASH));
  EnableEmptyTrash(trash && CountTokens(trash) > 0);
}

short ObjectStillHere(EntryRef* obj) {
  // A missing flag reads as unset, so an object that was never in the trash counts as here.
  if (!obj || !ValidRef(obj)) return 0;
  return tree::FlagSet(tree::ExistingDataAttrib(obj, BuilderString(_str_IN_TRASH))) ? 0 : 1;
}
