// Gathering object lists along the link attributes, and the reference
// forms. Every gathering keeps the entries on its path, so a stored loop
// of links is gathered once and never recursed into.
#include "builder_core/tree/ObjectLists.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/TreeSupport.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "script/values/AttribLocation.h"
#include "shell/services/ShellServices.h"

namespace {

using Refs = std::vector<EntryRef*>;

// Null accepts each reference. The filter is consulted only for references read from an object's
// own `objects` attribute; an object that is listed because its type matches is added without
// asking it.
ListFilterFunc objectListFilterProc = nullptr;

// The entries a gathering passes through, innermost last.
std::vector<EntryType*>& GatherPath() {
  // One path serves nested gatherings too: a gathering started halfway through a climb to the
  // owners sees the entries that climb has already passed.
  static std::vector<EntryType*> path;
  return path;
}

// Keeps `ref`'s entry on the gathering path while it lives, also when a
// cancel unwinds through the gathering.
class OnGatherPath {
 public:
  // Reads `ref->entry` without a test, so callers first check that both `ref` and its entry are
  // there.
  explicit OnGatherPath(EntryRef* ref) { GatherPath().push_back(ref->entry); }
  // Pops whatever is innermost, so guards must end in reverse order of creation, as locals do.
  // Copying is deleted because a copy would pop a second time.
  ~OnGatherPath() { GatherPath().pop_back(); }
  OnGatherPath(const OnGatherPath&) = delete;
  OnGatherPath& operator=(const OnGatherPath&) = delete;
};

// Compares entries, not references, so two references to the same entry count as one stop on the
// path.
bool OnPath(EntryRef* ref) {
  auto& path = GatherPath();
  return std::find(path.begin(), path.end(), ref->entry) != path.end();
}

// A null on either side is never a match, while in `Differs` null `objects` differs from each
// link, so no link is held back. `link` itself must not be null there; callers test it first.
bool Same(const char* a, const char* b) { return a && b && stricmp_2(a, b) == 0; }
bool Differs(const char* objects, const char* link) { return !objects || stricmp_2(objects, link) != 0; }

// Duplicates are judged by the entry referred to, so different pointers to the same entry match.
bool Holds(const Refs& list, EntryRef* ref) {
  return std::any_of(list.begin(), list.end(), [&](EntryRef* r) { return ReferenceSameEntry(r, ref); });
}

// Declared ahead because it and the merge below call each other: each link followed leads to a
// gathering from the object at its end.
void DirectedGetObjectList(const char* objects, const char* object, EntryRef* ref, short direction, short intersect,
                           Refs& out);

// Merges the objects gathered from each of `items` into `out`.
void DoListMergeOrIntersect(const Refs& items, Refs& out, const char* objects, const char* object, short direction,
                            short intersect, bool sameOK) {
  // `direction` and `intersect` are passed on unchanged to the gathering from each item.
  if (items.empty()) return;
  // `out` may already hold finds from an earlier link of the same object. Only what lies past
  // `before` belongs to this call and may be cut by the intersection.
  const size_t before = out.size();
  // The type of the first item stands for the whole list. When it is the type asked for, the items
  // themselves are the result. Only the walk up the backward links passes `sameOK` as true.
  if (sameOK && object && Same(tree::BuilderType(items[0]).c_str(), object)) {
    out.insert(out.end(), items.begin(), items.end());
    // A block may hold blocks, so blocks go on below.
    if (!tree::IsWord(object, _str_BLOCK)) return;
  }
  // The first item's finds are the starting set that the later items add to or cut down.
  Refs first;
  DirectedGetObjectList(objects, object, items[0], direction, intersect, first);
  out.insert(out.end(), first.begin(), first.end());
  for (size_t i = 1; i < items.size(); i++) {
    Refs more;
    DirectedGetObjectList(objects, object, items[i], direction, intersect, more);
    // Rebuilt for each item, since the round before may have grown or shrunk this call's part of
    // `out`.
    Refs added(out.begin() + static_cast<long>(before), out.end());
    // With finds {A, B} from the first item and {B, C} from the second, merging gives A, B, C and
    // intersecting gives B.
    if (!intersect) {
      for (EntryRef* r : more)
        if (!Holds(added, r)) {
          out.push_back(r);
          added.push_back(r);
        }
    } else {
      Refs kept;
      for (EntryRef* r : added)
        if (Holds(more, r)) kept.push_back(r);
      // Drops this call's part and puts back the entries also found from this item; finds made
      // before the call stay.
      out.resize(before);
      out.insert(out.end(), kept.begin(), kept.end());
    }
  }
}

// How one kind of object is walked: `forward` is an attribute of the object itself leading down,
// `backward` a builder data attribute leading up, and either may be null. `getHere` reads the
// object's own `objects` attribute, and `forwardSameOK` lets `forward` be followed even when it is
// the very list asked for.
struct GatherRule {
  const char* forward;
  const char* backward;
  bool hasFactors;
  bool getHere;
  bool forwardSameOK;
};

// A start with direction 0 looks both ways. After a step up (-1) the walk goes on up and reads
// each owner's own lists but doesn't go down again; after a step down (1) it only goes on down.
void GetListIntersect(const char* objects, const char* object, EntryRef* ref, const GatherRule& g, short direction,
                      short intersect, Refs& out) {
  if (g.backward && Differs(objects, g.backward) && direction <= 0)
    DoListMergeOrIntersect(tree::ListRefs(tree::ExistingDataAttrib(ref, g.backward)), out, objects, object, -1,
                           intersect, true);
  // Done in either direction, so an owner reached on the way up still contributes the objects it
  // lists itself.
  if (g.getHere && objects)
    for (EntryRef* r : tree::LinkRefs(ref, objects))
      if (!objectListFilterProc || objectListFilterProc(r)) out.push_back(r);
  // With `forwardSameOK`, asking a group for its blocks lists them in the step above and then goes
  // into each one, so blocks within blocks are found too.
  if (g.forward && (Differs(objects, g.forward) || g.forwardSameOK) && direction >= 0)
    DoListMergeOrIntersect(tree::LinkRefs(ref, g.forward), out, objects, object, 1, intersect, false);
  // Factors hang off the object but are entered with direction 1, so the walk goes from a factor
  // to its levels and not back to the factor's owners.
  const char* factors = BuilderString(_str_FACTORS);
  if (g.hasFactors && Differs(objects, factors) && direction <= 0)
    DoListMergeOrIntersect(tree::ListRefs(tree::ExistingDataAttrib(ref, factors)), out, objects, object, 1, intersect,
                           false);
}

void DirectedGetObjectList(const char* objects, const char* object, EntryRef* ref, short direction, short intersect,
                           Refs& out) {
  // Each of these returns leaves `out` as it was, so a missing entry, a loop or an object without
  // a builder type simply adds nothing.
  if (!ref || !ref->entry) return;
  if (OnPath(ref)) return;
  const std::string type = tree::BuilderType(ref);
  if (type.empty()) return;
  // Only the starting object has direction 0. A block asked for type block yields just itself,
  // without a look at its links; factors are exempt and are walked instead.
  if (direction == 0 && object && Same(type.c_str(), object) && !tree::IsWord(object, _str_FACTOR)) {
    out.push_back(ref);
    return;
  }
  // Must come after the `OnPath` test, or each object would find itself on the path and stop at
  // once.
  OnGatherPath onPath(ref);
  const char* links = BuilderString(_str_LINKS);
  auto has = [&](short slot) { return LocateAttrib(ref, BuilderString(slot)) != nullptr; };
  auto gather = [&](const GatherRule& g) { GetListIntersect(objects, object, ref, g, direction, intersect, out); };
  // Each kind hands over to the next when its own link attribute is missing.
  int stage = tree::IsWord(type, _str_EXPERIMENT)                                  ? 0
              : (tree::IsWord(type, _str_GROUP) || tree::IsWord(type, _str_BLOCK)) ? 1
              : tree::IsWord(type, _str_TRIAL_TYPE)                                ? 3
              : (tree::IsWord(type, _str_LEVEL) || tree::IsWord(type, _str_EVENT) || tree::IsWord(type, _str_STIMULUS))
                  ? 4
              : tree::IsWord(type, _str_FACTOR) ? 5
                                                : -1;
  // Going up, `forward` isn't followed, so the attribute need not exist. Otherwise an experiment
  // with neither group attribute is walked like a group, and failing blocks, by its trial types:
  // stage 0, 1, 2. It has no `backward` link, so the climb ends here.
  if (stage == 0) {
    if (direction == -1 || has(_str_GROUPS))
      gather({BuilderString(_str_GROUPS), nullptr, true, true, true});
    else if (has(_str_GROUP))
      gather({BuilderString(_str_GROUP), nullptr, true, true, false});
    else
      stage = 1;
  }
  if (stage == 1) {
    if (direction == -1 || has(_str_BLOCKS))
      gather({BuilderString(_str_BLOCKS), links, true, true, true});
    else
      stage = 2;
  }
  // Reached only from stage 1; a trial type starts at stage 3.
  if (stage == 2) {
    if (has(_str_TRIAL_TYPES))
      gather({BuilderString(_str_TRIAL_TYPES), links, true, true, false});
    else
      stage = 3;
  }
  // The last fallback needs no test, because a missing events attribute reads as an empty list.
  if (stage == 3) gather({BuilderString(_str_EVENTS), links, true, true, false});
  // Levels, events and stimuli have nothing below them to walk, only their own lists and their
  // owners.
  if (stage == 4) gather({nullptr, links, false, true, false});
  // A list factor has no levels to go down into, so only its owners are followed. No factors are
  // looked for under a factor.
  if (stage == 5) gather({IsListFactor(ref) ? nullptr : BuilderString(_str_LEVELS), links, false, false, false});
}

// A list holding one share per reference; null when empty.
EntryRef** ToObjectList(const Refs& refs, short* count) {
  *count = 0;
  // Empty input and a failed allocation look the same to the caller: null with a count of 0.
  if (refs.empty()) return nullptr;
  auto** list = reinterpret_cast<EntryRef**>(Malloc(static_cast<SInt32>(refs.size() * sizeof(EntryRef*))));
  if (!list) return nullptr;
  for (EntryRef* r : refs) {
    // The share taken here is given back by `FreeObjectList`, so a list must be released through
    // that function and not by `Free` alone.
    UntrashRef(r);
    list[(*count)++] = r;
  }
  return list;
}

// Copies the pointers without taking shares; the result is good only while `list` still holds its
// own.
Refs FromObjectList(EntryRef** list, short count) { return list ? Refs(list, list + count) : Refs{}; }

// Consumes both input lists. {A, B} and {B, C} join to A, B, C or intersect to B; the union puts
// what only `one` has first, then all of `two`.
EntryRef** JoinObjectLists(EntryRef** one, EntryRef** two, short onelen, short twolen, short* reslen, bool intersect) {
  Refs a = FromObjectList(one, onelen), b = FromObjectList(two, twolen), out;
  if (intersect) {
    for (EntryRef* r : a)
      if (Holds(b, r)) out.push_back(r);
  } else {
    for (EntryRef* r : a)
      if (!Holds(b, r)) out.push_back(r);
    out.insert(out.end(), b.begin(), b.end());
  }
  // The result takes its shares before the inputs give up theirs, so an entry's reference is held
  // throughout.
  EntryRef** result = ToObjectList(out, reslen);
  FreeObjectList(one, onelen);
  FreeObjectList(two, twolen);
  return result;
}

// Climbs from an object below the trial types through its owners until it meets a trial type or
// higher, gathers from there, and joins what the owners yield.
EntryRef** ViaMainTree(char* objects, char* object, EntryRef* ref, short* count, short intersect) {
  *count = 0;
  if (!ref || !ref->entry) return nullptr;
  const std::string type = tree::BuilderType(ref);
  if (tree::IsWord(type, _str_EXPERIMENT) || tree::IsWord(type, _str_GROUP) || tree::IsWord(type, _str_BLOCK) ||
      tree::IsWord(type, _str_TRIAL_TYPE))
    return GetObjectList(objects, object, ref, count, intersect);
  if (OnPath(ref)) return nullptr;
  // Also keeps the gatherings started from the owners from going back down into this object.
  OnGatherPath onPath(ref);
  EntryRef** result = nullptr;
  // Tells the first owner apart from an empty result. Without it, an intersection that had become
  // empty would start afresh with the next owner's list.
  bool first = true;
  for (EntryRef* owner : tree::ListRefs(tree::ExistingDataAttrib(ref, BuilderString(_str_LINKS)))) {
    short n = 0;
    EntryRef** more = ViaMainTree(objects, object, owner, &n, intersect);
    if (first) {
      result = more;
      *count = n;
      first = false;
    } else {
      short len = 0;
      // Both joins free `result` and `more`, so only the new list is left to release.
      result = intersect ? IntersectObjectLists(result, more, *count, n, &len)
                         : UnionObjectLists(result, more, *count, n, &len);
      *count = len;
    }
  }
  return result;
}

// Formats with a single %s ignore `b`. The text is cut to fit the buffer.
bool EqualsFormatted(const char* expr, const char* format, const char* a, const char* b = nullptr) {
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return stricmp_2(expr, buffer) == 0;
}

}  // namespace

// The caller owns the returned list and releases it with `FreeObjectList`, passing the count given
// here.
EntryRef** GetObjectList(char* objects, char* object, EntryRef* ref, short* count, short intersect) {
  Refs found, out;
  DirectedGetObjectList(objects, object, ref, 0, intersect, found);
  // An object reached along two paths (an owner's own list and a merge
  // from below it) is listed once.
  for (EntryRef* r : found)
    if (!Holds(out, r)) out.push_back(r);
  return ToObjectList(out, count);
}

EntryRef** GetFilteredObjectList(char* objects, char* object, EntryRef* ref, short* count, short intersect,
                                 ListFilterFunc Proc) {
  // Takes the old filter before the new one is set and puts it back on any way out, so filtered
  // gatherings can nest and a cancel leaves no filter behind.
  struct Restore {
    ListFilterFunc saved = objectListFilterProc;
    ~Restore() { objectListFilterProc = saved; }
  } restore;
  objectListFilterProc = Proc;
  return GetObjectList(objects, object, ref, count, intersect);
}

// For an object below the trial types, `intersect` here decides how the lists of its several
// owners are combined.
EntryRef** GetObjectListViaMainTree(char* objects, char* object, EntryRef* ref, short* in_count, short intersect) {
  return ViaMainTree(objects, object, ref, in_count, intersect);
}

// Both input lists are freed, so the caller must not use or free them afterwards.
EntryRef** UnionObjectLists(EntryRef** one, EntryRef** two, short onelen, short twolen, short* reslen) {
  return JoinObjectLists(one, two, onelen, twolen, reslen, false);
}

// Frees both inputs as the union does, also when nothing is common and the result is null.
EntryRef** IntersectObjectLists(EntryRef** one, EntryRef** two, short onelen, short twolen, short* reslen) {
  return JoinObjectLists(one, two, onelen, twolen, reslen, true);
}

// Searches from the current experiment down and merges, so `ref` serves only to give the type and
// may itself be among the results.
EntryRef** GetConnectedObjectsOfSameType(EntryRef* ref, short* count) {
  *count = 0;
  std::string type = tree::BuilderType(ref);
  EntryRef* experiment = GetCurExpEntry(0);
  if (type.empty() || !experiment) return nullptr;
  char plural[256];
  GetPluralType(plural, type.data());
  return GetObjectList(plural, type.data(), experiment, count, 0);
}

// Null is accepted, matching the empty result of the gatherings. `count` must be the one returned
// with the list, or shares are lost or given back twice.
void FreeObjectList(EntryRef** refs, short count) {
  if (!refs) return;
  for (short i = 0; i < count; i++) TrashRef(refs[i]);
  Free(refs);
}

// The expression must equal a form as a whole. For reference Font, "@font" and "GetToks(Font)"
// match, and @"Font" only with `canQuote`.
short ReferenceForm(char* expr, char* reference, short canQuote) {
  if (!expr || !reference) return 0;
  if (EqualsFormatted(expr, "@%s", reference) || EqualsFormatted(expr, "GetToks(%s)", reference)) return 1;
  if (canQuote && (EqualsFormatted(expr, "@\"%s\"", reference) || EqualsFormatted(expr, "GetToks(\"%s\")", reference)))
    return 1;
  return 0;
}

// `canQuoteFirst` allows the forms in which `ref` has quotes of its own. Callers pass 0 when `ref`
// is a path that already contains quotes.
short AttributeRefForm(char* expr, char* ref, char* attrib, short canQuoteFirst) {
  if (!expr || !ref || !attrib) return 0;
  if (EqualsFormatted(expr, "%s->%s", ref, attrib)) return 1;
  if (canQuoteFirst &&
      (EqualsFormatted(expr, "\"%s\"->\"%s\"", ref, attrib) || EqualsFormatted(expr, "\"%s\"->%s", ref, attrib)))
    return 1;
  if (EqualsFormatted(expr, "%s->\"%s\"", ref, attrib)) return 1;
  auto path = [&](const char* format) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format, ref, attrib);
    return std::string(buffer);
  };
  std::string plain = path("%s>>%s");
  // The path form is treated as one name: with Text and Font this accepts @Text>>Font and, quoted
  // as a whole, @"Text>>Font".
  if (ReferenceForm(expr, plain.data(), 1)) return 1;
  if (canQuoteFirst) {
    std::string both = path("\"%s\">>\"%s\""), first = path("\"%s\">>%s");
    // The parts carry their own quotes here, so quoting the whole path again is switched off.
    if (ReferenceForm(expr, both.data(), 0) || ReferenceForm(expr, first.data(), 0)) return 1;
  }
  std::string second = path("%s>>\"%s\"");
  return ReferenceForm(expr, second.data(), 0);
}

// Folds entry and attribute into one path and lets that stand as the entry: Text, Font and Size
// are tested as Text>>Font with attribute Size, so Text>>Font->Size matches.
short AttribAttribRefForm(char* expr, char* ref, char* attrib, char* low) {
  if (!expr || !ref || !attrib || !low) return 0;
  auto path = [&](const char* format) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format, ref, attrib);
    return std::string(buffer);
  };
  std::string plain = path("%s>>%s");
  if (AttributeRefForm(expr, plain.data(), low, 1)) return 1;
  // These paths have a quoted part already, hence the 0 that forbids quotes around the whole.
  for (const char* format : {"\"%s\">>\"%s\"", "\"%s\">>%s", "%s>>\"%s\""}) {
    std::string quoted = path(format);
    if (AttributeRefForm(expr, quoted.data(), low, 0)) return 1;
  }
  return 0;
}
