// Finding a related attribute through the owner, its builder type, its
// hierarchy and its type's user attribute definitions.
#include "builder_core/values/RelatedAttribs.h"

#include <cstdio>
#include <string>

#include "builder_core/entry/DataEntry.h"
#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/hierarchy/Hierarchy.h"
#include "builder_core/hierarchy/TableRedirection.h"
#include "builder_core/entry/SBxStrings.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

namespace {

// Token 0 of the builder data attribute `attrib` of `ref`, or "".
std::string DataToken(EntryRef* ref, short attrib) {
  // A missing attribute and a missing token both come back as "", so the callers need just one
  // test for emptiness.
  EntryRef* data = LocateDataAttrib(ref, BuilderString(attrib));
  const char* text = data ? GetATokWithInfoAndVersions(data, 0, nullptr, nullptr) : nullptr;
  return text ? text : "";
}

// The object's attribute named by the first user attribute definition of
// `type` that plays `relatedType`, else the one named `relatedType`.
EntryRef* FromDefinitions(EntryRef* object, EntryRef* listOwner, const std::string& type, const char* relatedType) {
  char listName[300];
  // The list is found by name: the type text with "Attribs" appended, so a type X reads the list
  // XAttribs from `listOwner`. Text beyond 299 characters is cut by the buffer size.
  std::snprintf(listName, sizeof listName, "%sAttribs", type.c_str());
  short count = 0;
  AttribItemDef* defs = ReadDefinedAttribsList(listOwner, listName, &count, nullptr);
  const AttribItemDef* named = nullptr;
  // The definition that bears the role's name itself is looked up first, because it narrows the
  // search below: when it exists, a candidate must agree with it in both `types` and `type`.
  // Without it, the first definition whose descriptor plays the role is taken.
  for (short i = 0; i < count && !named; i++)
    if (stricmp_2(defs[i].name, relatedType) == 0) named = &defs[i];
  const AttribItemDef* candidate = nullptr;
  for (short i = 0; i < count && !candidate; i++) {
    const AttribItemDef& d = defs[i];
    if (!d.desc || stricmp_2(d.desc->attrib, relatedType) != 0) continue;
    if (named && (d.types != named->types || d.type != named->type)) continue;
    candidate = &d;
  }
  // `candidate` points into `defs`, so the attribute has to be located before the list is freed.
  EntryRef* result = LocateAttrib(object, candidate ? candidate->name : relatedType);
  if (defs) Free(defs);
  return result;
}

}  // namespace

EntryRef* LocateRelatedAttrib(EntryRef* attribRef, const char* relatedType) {
  if (!attribRef || !relatedType) return nullptr;
  HierRec* hrec = nullptr;
  // `hrec` stays null for a plain attribute and is handed to the hierarchy lookup further down, so
  // that a redirection entry is resolved through the hierarchy it was made with.
  EntryRef* redirected = IsRedirectionEntry(attribRef, nullptr, &hrec);
  EntryRef* object = redirected ? redirected : GetOwnerForReference(attribRef);
  if (!object) return nullptr;
  // The object's own attribute answers at once for a plain attribute. For a redirection entry this
  // shortcut is skipped, so the hierarchy is asked before the object's own value.
  if (!redirected)
    if (EntryRef* own = LocateAttrib(object, relatedType)) return own;

  std::string type = DataToken(object, _str_OBJECT_TYPE);
  if (type.empty()) return nullptr;
  const bool isLevel = stricmp_2(type.c_str(), BuilderString(_str_LEVEL)) == 0;
  EntryRef* listOwner = object;
  if (isLevel) {
    // A level takes its definitions from its factor, the first reference in its links attribute.
    // Both the list's owner and the type text switch to the factor, while the attribute itself is
    // still searched for on the level. A level without that reference yields null.
    EntryRef* links = LocateDataAttrib(object, BuilderString(_str_LINKS));
    EntryRef* factor = links ? GetAReferenceWithInfoAndVersions(links, 0, nullptr, nullptr) : nullptr;
    if (!factor) return nullptr;
    listOwner = factor;
    type = DataToken(factor, _str_OBJECT_TYPE);
    if (type.empty()) return nullptr;
  } else if (stricmp_2(type.c_str(), BuilderString(_str_FACTOR)) != 0) {
    // Levels and factors do not reach this lookup; they go straight to the definitions. For the
    // other types a miss here is not final, since the definitions are tried next.
    if (EntryRef* found = LocateHierAttrib(object, relatedType, hrec, 0, nullptr, nullptr)) return found;
  }
  return FromDefinitions(object, listOwner, type, relatedType);
}
