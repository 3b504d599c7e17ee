// The experiment-tree walk and the link check.
#include "builder_core/tree/LinkCheck.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/DefinitionTexts.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/tree/ObjectLists.h"
#include "builder_core/tree/TreeSupport.h"
#include "builder_core/tree/ValueLinks.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "script/edit/EditInterface.h"
#include "script/read/EntryStrings.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/services/ShellServices.h"

// Walks the experiment's links depth first and repairs the bookkeeping of the objects it meets.
// CheckAllLinks checks an object, puts it on the path and hands it to Walk, which picks the link
// attribute for the level. Items then calls the visitor for the objects in that attribute, and the
// checking visitor re-enters CheckAllLinks one level down. A 0 from a visitor unwinds the whole
// walk. The path, the nesting depth, the cached type-list members and the count of open reference
// frames are file-wide, so walks must nest strictly.
short check_object_links = 1;
short check_attrib_links = 1;
short warnBeforeLinking = 0;
SInt32 linkRepairCount = 0;

namespace {

char* Word(short slot) { return const_cast<char*>(BuilderString(slot)); }

// One object can count several times in a check, since its type-list entry, object type, trash
// flag and back-link each report here on their own.
void Repaired() {
  warnBeforeLinking = 0;
  linkRepairCount++;
}

// The entries the walk is below, outermost first.
std::vector<EntryType*>& WalkPath() {
  static std::vector<EntryType*> path;
  return path;
}

// Compares entries rather than references, so two references to the same entry count as one
// object.
bool OnPath(EntryRef* ref) {
  auto& path = WalkPath();
  return std::find(path.begin(), path.end(), ref->entry) != path.end();
}

// The destructor keeps the path balanced on every return. It pops whatever is last, so these
// objects must end in reverse order of their making.
class OnPathWhile {
 public:
  explicit OnPathWhile(EntryRef* ref) { WalkPath().push_back(ref->entry); }
  ~OnPathWhile() { WalkPath().pop_back(); }
  OnPathWhile(const OnPathWhile&) = delete;
  OnPathWhile& operator=(const OnPathWhile&) = delete;
};

// How deep the walks in progress are nested; the type lists' members are
// read once per outermost walk, not once per object.
int walkDepth = 0;
// The keys are type names and the sets hold object names, both folded to lower case so that
// lookups ignore case.
std::map<std::string, std::set<std::string>> typeListMembers;

std::string Folded(std::string text) {
  // The cast matters: std::tolower is undefined for a negative char, which an accented letter can
  // be.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Clears the cache when the depth goes from 0 to 1 and again from 1 to 0. Nested scopes leave it
// alone, so a walk started inside another one reuses what was read.
class WalkScope {
 public:
  WalkScope() {
    if (walkDepth++ == 0) typeListMembers.clear();
  }
  ~WalkScope() {
    if (--walkDepth == 0) typeListMembers.clear();
  }
  WalkScope(const WalkScope&) = delete;
  WalkScope& operator=(const WalkScope&) = delete;
};

// Puts `ref` into the type list of `type` unless it is there; true when
// it was added, false when it was there. Null when the list cannot be had.
const bool* EnsureInTypeList(EntryRef* ref, char* type) {
  // Static, so that the returned pointers outlive the call; null serves as the third result.
  static const bool kAdded = true, kThere = false;
  const std::string name = tree::NameOf(ref);
  // Outside a walk or batch nothing is cached, because the list may change between calls; it is
  // searched afresh.
  if (walkDepth == 0) {
    EntryRef* list = tree::TypeList(type);
    if (!list) return nullptr;
    if (tree::ListHolds(list, ref)) return &kThere;
    tree::AppendToken(list, name);
    return &kAdded;
  }
  auto at = typeListMembers.find(Folded(type));
  if (at != typeListMembers.end() && at->second.count(Folded(name))) return &kThere;
  EntryRef* list = tree::TypeList(type);
  if (!list) return nullptr;
  // The first object of a type loads the whole list into the set. The insert below then tells
  // whether this object was among the members, and also keeps the set in step with the token
  // appended after it.
  if (at == typeListMembers.end()) {
    at = typeListMembers.try_emplace(Folded(type)).first;
    for (EntryRef* member : tree::ListRefs(list)) at->second.insert(Folded(tree::NameOf(member)));
  }
  if (!at->second.insert(Folded(name)).second) return &kThere;
  tree::AppendToken(list, name);
  return &kAdded;
}

bool Has(EntryRef* ref, short slot) { return LocateAttrib(ref, BuilderString(slot)) != nullptr; }
// A link list emptied by removing its last row stays as an attribute; it
// must not hide the next kind's list (a block's trial types behind an
// empty blocks list).
bool HasItems(EntryRef* ref, short slot) {
  EntryRef* attr = LocateAttrib(ref, BuilderString(slot));
  return attr && CountTokens(attr) > 0;
}

// Declared ahead because Items compares its visitor with this function.
short DoDismissObject(EntryRef* parent, EntryRef* item, short, char*, VersionMarker**);

// Purgeable frames opened around the items of a walk whose visitors are
// this file's own: they keep no reference past their call, so the
// references their checks make go when the items are done, in one purge
// for all of them instead of one per object.
int itemFrames = 0;

// While one is open, itemFrames is above zero and DoCheckObjectLinks opens no frame of its own.
// With `open` false it does nothing at either end.
class ItemFrame {
 public:
  explicit ItemFrame(bool open) : open_(open) {
    if (!open_) return;
    StartPurgeableRefFrame();
    itemFrames++;
  }
  ~ItemFrame() {
    if (!open_) return;
    itemFrames--;
    PurgeCurrentRefFrame();
  }
  ItemFrame(const ItemFrame&) = delete;
  ItemFrame& operator=(const ItemFrame&) = delete;

 private:
  bool open_;
};

// Visits the items of `ref`'s link attribute `slot` as objects of type
// `typeSlot`, each to go on at level `next`.
short Items(EntryRef* ref, short slot, short typeSlot, short next, CheckAllLinksFunc func, VersionMarker** vm) {
  EntryRef* attr = LocateAttrib(ref, BuilderString(slot));
  if (!attr) return 1;
  short n = 0;
  TokenValue* toks = GetBuilderRefsWithVersions(attr, &n, vm);
  std::vector<EntryRef*> items;
  // The references are copied out and the tokens freed before the first visit, so the recursion
  // below holds no token arrays. Tokens that are no references are dropped.
  for (short i = 0; toks && i < n; i++)
    if (toks[i].flags == reference_tok_info && toks[i].result.ref) items.push_back(toks[i].result.ref);
  FreeToks(toks, n);
  // Other visitors might keep a reference past their call, so for them no purgeable frame is
  // opened here.
  ItemFrame frame(func == CallCheckAllLinksBack || func == VerifyFactorFunction || func == DoDismissObject);
  for (EntryRef* item : items) {
    if (OnPath(item)) continue;
    // Back-link and type are put right before the visitor runs, so it sees the item already
    // recorded under this owner.
    if (check_object_links) {
      CheckReverseLink(item, Word(_str_LINKS), ref);
      UpdateObjectType(item, Word(typeSlot));
    }
    if (!func(ref, item, next, Word(typeSlot), vm)) return 0;
  }
  return 1;
}

short Walk(EntryRef* ref, short level, CheckAllLinksFunc doFunc, CheckAllLinksFunc factFunc, VersionMarker** vm) {
  // Without a visitor of their own, factors go to the one for the structure.
  CheckAllLinksFunc fact = factFunc ? factFunc : doFunc;
  auto factors = [&] { return Items(ref, _str_FACTORS, _str_FACTOR, chk_Levels, fact, vm); };
  // The structure below first, then the object's own factors.
  auto thenFactors = [&](short below) { return Walk(ref, below, doFunc, factFunc, vm) ? factors() : 0; };
  // A level whose attribute is missing hands on to the next one, so an owner may skip layers. An
  // experiment with only trial types and no factors goes 1, 2, 3, 4, 6 and there visits the trial
  // types, each to go on at level 7.
  for (;;) {
    switch (level) {
      case chk_ExpFactors:
        if (Has(ref, _str_FACTORS)) return thenFactors(chk_Groups);
        level = chk_Groups;
        break;
      case chk_Groups:
        if (HasItems(ref, _str_GROUPS)) return Items(ref, _str_GROUPS, _str_GROUP, chk_GroupFactors, doFunc, vm);
        level = chk_GroupFactors;
        break;
      case chk_GroupFactors:
      case chk_BlockFactors:
        if (Has(ref, _str_FACTORS)) return thenFactors(chk_Blocks);
        level = chk_Blocks;
        break;
      case chk_Blocks:
        if (HasItems(ref, _str_BLOCKS)) return Items(ref, _str_BLOCKS, _str_BLOCK, chk_BlockFactors, doFunc, vm);
        level = chk_Trials;
        break;
      case chk_Trials:
        if (HasItems(ref, _str_TRIAL_TYPES))
          return Items(ref, _str_TRIAL_TYPES, _str_TRIAL_TYPE, chk_TrialFactors, doFunc, vm);
        level = chk_TrialFactors;
        break;
      case chk_TrialFactors:
        if (Has(ref, _str_FACTORS)) return thenFactors(chk_Events);
        level = chk_Events;
        break;
      case chk_Events:
        // Has is enough here: no other kind follows, so an empty list hides nothing. A missing
        // list gives 1, which lets the walk go on.
        return Has(ref, _str_EVENTS) ? Items(ref, _str_EVENTS, _str_EVENT, chk_Stimuli, doFunc, vm) : 1;
      case chk_Stimuli:
        return Has(ref, _str_STIMULI) ? Items(ref, _str_STIMULI, _str_STIMULUS, chk_EndPath1, doFunc, vm) : 1;
      case chk_Levels:
        // A list factor ends the walk here, even when it carries a levels attribute.
        return !IsListFactor(ref) && Has(ref, _str_LEVELS)
                   ? Items(ref, _str_LEVELS, _str_LEVEL, chk_LevelFactors, doFunc, vm)
                   : 1;
      case chk_LevelFactors:
        return Has(ref, _str_FACTORS) ? factors() : 1;
      default:
        return 1;
    }
  }
}

// Only an added type-list entry or back-link makes the result nonzero. A corrected type or a
// cleared trash flag shows just in linkRepairCount, and a failing attribute check turns the result
// into 0 whatever was repaired, so 0 does not mean that nothing changed.
short DoCheckObjectLinks(EntryRef* ref, char* type, char* attrName, EntryRef* revLink, short checkList,
                         short checkType) {
  // A lone check purges its own references; inside a walk or batch the outer frame does it.
  ItemFrame frame(itemFrames == 0);
  short changed = 0;
  if (checkList && type) {
    const bool* added = EnsureInTypeList(ref, type);
    if (!added) return 0;
    if (*added) {
      Repaired();
      changed = 1;
    }
  }
  if (type && checkType) UpdateObjectType(ref, type);
  if (tree::FlagSet(tree::ExistingDataAttrib(ref, BuilderString(_str_IN_TRASH)))) {
    RemoveFromTrash(ref);
    Repaired();
  }
  // Runs after the trash step, so a recovered factor gets its definitions in the same check.
  if (type && tree::IsWord(type, _str_FACTOR)) CheckFactorAttributeList(ref);
  if (revLink && CheckReverseLink(ref, attrName, revLink)) changed = 1;
  short ok = CheckAttributeLinks(ref, 1, nullptr, nullptr);
  return ok ? changed : 0;
}

// Does not walk on, so it reaches only the direct items of the starting object. Returning 1 lets
// the siblings follow.
short DoDismissObject(EntryRef* parent, EntryRef* item, short, char*, VersionMarker**) {
  std::string name = tree::NameOf(parent);
  DismissObject(item, name.data());
  return 1;
}

// Attributes of a factor's sources that are no user attributes.
bool PassedOver(const std::string& name, bool sourceIsFactor) {
  for (const char* fixed : {"BuilderTempAttrib", "ListFile", "NumberOfColumnsInFile"})
    if (stricmp_2(name.c_str(), fixed) == 0) return true;
  // A list factor's own flag and levels list are structure, while on a level it is the factors
  // link. An attribute named IsList on a level is therefore gathered as a user attribute.
  if (sourceIsFactor) return stricmp_2(name.c_str(), "IsList") == 0 || tree::IsWord(name, _str_LEVELS);
  return tree::IsWord(name, _str_FACTORS);
}

}  // namespace

// Level 0 only finds the experiment and passes it to `doFunc` with level 1; going deeper is up to
// that visitor. From other levels the object itself is checked first and then its items are
// walked. A null reference gives 1, so one dead link does not stop the walk.
short CheckAllLinks(EntryRef* ref, short start, char* thisType, CheckAllLinksFunc doFunc, CheckAllLinksFunc factFunc,
                    VersionMarker** vm) {
  if (!doFunc) return 0;
  WalkScope scope;
  if (start == chk_Exp) {
    EntryRef* experiment = GetCurExpEntry(0);
    if (!experiment) return 0;
    UpdateObjectType(experiment, Word(_str_EXPERIMENT));
    return doFunc(ref, experiment, chk_ExpFactors, Word(_str_EXPERIMENT), vm);
  }
  if (!ref || !ref->entry) return 1;
  // `start > 1` keeps the experiment out of the type lists: it comes with level 1, while a block,
  // for example, comes with level 5.
  if (check_object_links && thisType) DoCheckObjectLinks(ref, thisType, nullptr, nullptr, start > 1, 0);
  // The chain gains this object before the walk, because the link lists below are read with it.
  if (vm) DoAppendOneVersion(vm, ref);
  OnPathWhile onPath(ref);
  return Walk(ref, start, doFunc, factFunc, vm);
}

// Passing itself on as the visitor is what makes the walk recursive. Factors go to
// VerifyFactorFunction instead, which handles their levels itself and does not walk on.
short CallCheckAllLinksBack(EntryRef*, EntryRef* ref, short next, char* nextType, VersionMarker** x) {
  return CheckAllLinks(ref, next, nextType, CallCheckAllLinksBack, VerifyFactorFunction, x);
}

short VerifyFactorFunction(EntryRef*, EntryRef* ref, short, char*, VersionMarker**) {
  // The factor itself too, so that a rebuilt data entry lists it and its
  // levels' attributes get their definitions.
  DoCheckObjectLinks(ref, Word(_str_FACTOR), nullptr, nullptr, 1, 1);
  // A list factor's attributes were already gathered from the factor itself, so there are no
  // levels to check.
  if (IsListFactor(ref)) return 1;
  // A levels list that names the factor itself must not turn it into a level. Results are ignored,
  // so a failing check does not stop the walk.
  for (EntryRef* level : tree::LinkRefs(ref, BuilderString(_str_LEVELS)))
    if (!ReferenceSameEntry(level, ref)) DoCheckObjectLinks(level, Word(_str_LEVEL), Word(_str_LINKS), ref, 1, 1);
  return 1;
}

// `framed_` records whether this batch opened the frame, and must be set before itemFrames rises.
// Raising walkDepth makes EnsureInTypeList use the cache and keeps walks inside the batch from
// clearing it.
LinkCheckBatch::LinkCheckBatch() : framed_(itemFrames == 0) {
  if (walkDepth++ == 0) typeListMembers.clear();
  if (!framed_) return;
  StartPurgeableRefFrame();
  itemFrames++;
}

LinkCheckBatch::~LinkCheckBatch() {
  if (framed_) {
    itemFrames--;
    PurgeCurrentRefFrame();
  }
  if (--walkDepth == 0) typeListMembers.clear();
}

short CheckObjectLinks(EntryRef* ref, char* type, char* attrName, EntryRef* revLink) {
  return DoCheckObjectLinks(ref, type, attrName, revLink, 1, 1);
}

// Gives the level at which the walk inside an object begins, not the one that lists it: a block
// gives 5 (chk_BlockFactors), not 4.
short GetCheckLevel(EntryRef* ref, char** typeOut) {
  static const struct {
    short slot, level;
  } kLevels[] = {{_str_EXPERIMENT, chk_ExpFactors},   {_str_GROUP, chk_GroupFactors}, {_str_BLOCK, chk_BlockFactors},
                 {_str_TRIAL_TYPE, chk_TrialFactors}, {_str_EVENT, chk_Stimuli},      {_str_STIMULUS, chk_EndPath1},
                 {_str_FACTOR, chk_Levels},           {_str_LEVEL, chk_LevelFactors}};
  if (typeOut) *typeOut = nullptr;
  std::string type = tree::BuilderType(ref);
  for (const auto& l : kLevels)
    if (!type.empty() && tree::IsWord(type, l.slot)) {
      if (typeOut) *typeOut = Word(l.slot);
      return l.level;
    }
  return 0;
}

void VerifyOrDismissSubObjects(EntryRef* ref, short mode) {
  char* type = nullptr;
  short level = GetCheckLevel(ref, &type);
  // Level 0 must stop here, since CheckAllLinks would take it as chk_Exp and start at the current
  // experiment.
  if (level == 0) return;
  // Dismissal passes no type, so CheckAllLinks skips the check of `ref` itself. TrashBuilderEntry
  // calls this with the trash flag just set, and that check would take the object out again.
  // Without a factor visitor, factors are dismissed as well.
  if (mode == 1)
    CheckAllLinks(ref, level, type, CallCheckAllLinksBack, VerifyFactorFunction, nullptr);
  else
    CheckAllLinks(ref, level, nullptr, DoDismissObject, nullptr, nullptr);
}

short UpdateObjectType(EntryRef* ref, char* type) {
  EntryRef* attr = LocateOrCreateDataAttrib(ref, BuilderString(_str_OBJECT_TYPE));
  if (!attr || !type) return 0;
  // The count comes first because a newly made attribute has no token to compare. A type differing
  // only in case is left as it is.
  if (CountTokens(attr) > 0 && stricmp_2(tree::FirstToken(attr).c_str(), type) == 0) return 0;
  Repaired();
  SetOrAddATok(attr, 0, type);
  return 1;
}

short CheckReverseLink(EntryRef* ref, char* attrName, EntryRef* revLink) {
  if (!revLink || !attrName) return 0;
  EntryRef* attr = LocateOrCreateDataAttrib(ref, attrName);
  if (!attr || tree::ListHolds(attr, revLink)) return 0;
  Repaired();
  tree::AppendToken(attr, tree::NameOf(revLink));
  return 1;
}

// Called with `shortcut` 1 for an object and with 0 for the attributes nested in it. The outer
// call owns the factor list and the inner ones share it, so it is listed at most once per object.
short CheckAttributeLinks(EntryRef* ref, short shortcut, EntryRef*** factors, short* fcount) {
  EntryRef** ownList = nullptr;
  short ownCount = -1;
  if (shortcut) {
    if (!check_attrib_links) return 1;
    const char* definition = GetEntryDefinition(ref);
    // A cheap text search first: a definition with neither marker holds no value links, so its
    // attributes need no visit.
    if (definition && !stristr(definition, BuilderString(_str_FACTOR_ATTRIB)) &&
        !stristr(definition, BuilderString(_str_LIST_ATTRIB)))
      return 1;
    factors = &ownList;
    fcount = &ownCount;
  }
  short ok = 1;
  for (SInt16 i = 0; ok; i++) {
    EntryRef* attr = LocateIndexedAttrib(ref, i);
    if (!attr) break;
    ok = CheckValueLinksGivenFactors(attr, factors, fcount) && CheckAttributeLinks(attr, 0, factors, fcount);
  }
  // Only the outer call frees the list, and also after a failure, since the loop ends without
  // returning.
  if (shortcut && ownList) FreeObjectList(ownList, ownCount);
  return ok;
}

void CheckFactorAttributeList(EntryRef* factor) {
  tree::ListRefs(tree::ExistingDataAttrib(factor, BuilderString(_str_LINKED_ITEMS)));
  const bool isList = IsListFactor(factor);
  std::vector<EntryRef*> sources =
      isList ? std::vector<EntryRef*>{factor} : tree::LinkRefs(factor, BuilderString(_str_LEVELS));
  if (sources.empty()) return;
  const char* listName = BuilderString(_str_FACTOR_ATTRIBS);
  std::vector<std::string> handled;
  // Starting from the existing definitions and adding each new name keeps them unique: an
  // attribute found on three levels gets one definition, made from the first.
  for (const tree::Definition& d : tree::ReadDefinitionTexts(factor, listName)) handled.push_back(d.name);
  auto known = [&](const std::string& name) {
    return std::any_of(handled.begin(), handled.end(),
                       [&](const std::string& h) { return stricmp_2(h.c_str(), name.c_str()) == 0; });
  };
  for (EntryRef* source : sources)
    for (SInt16 i = 0;; i++) {
      EntryRef* attr = LocateIndexedAttrib(source, i);
      if (!attr) break;
      std::string name = tree::NameOf(attr);
      if (name.empty() || PassedOver(name, isList) || known(name)) continue;
      std::string type = BuilderString(_str_DEFAULT_TYPE), tattrib = BuilderString(_str_DEFAULT_ATTRIB);
      bool found = false;
      // The first descriptor whose attribute name or prompt matches decides the type, so the order
      // of sbOdevs matters. A name found nowhere keeps the defaults.
      for (short t = 0; t < sbOdevCount && !found; t++)
        for (short a = 0; a < sbOdevs[t].attribCount && !found; a++) {
          const TypeAttribDesc& desc = sbOdevs[t].attribs[a];
          if (stricmp_2(desc.attrib, name.c_str()) == 0 || stricmp_2(desc.cprompt, name.c_str()) == 0) {
            type = sbOdevs[t].name;
            tattrib = desc.cprompt;
            found = true;
          }
        }
      AddObjAttributeType(factor, listName, name.c_str(), type.c_str(), tattrib.c_str());
      handled.push_back(name);
    }
}

short CheckLinksCommand() {
  warnBeforeLinking = 1;
  // Must be cleared before the walk, as checks made outside this command count here too.
  linkRepairCount = 0;
  SetUpWatchCursor();
  CheckAllLinks(nullptr, chk_Exp, nullptr, CallCheckAllLinksBack, VerifyFactorFunction, nullptr);
  EndWatchCursor();
  warnBeforeLinking = 0;
  const short text = linkRepairCount > 0 ? _msg_SOME_OBJ_RELINK : _msg_NO_OBJ_RELINK;
  MsgPrint(BuilderString(_SB_ERROR), 1, BuilderString(text), ALLOW_OK | OK_DEFAULT, nullptr);
  return 1;
}
