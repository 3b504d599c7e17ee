// Stand-in until the user-defined attribute lists land: appending and
// removing a definition group of a list, and describing a definition of
// the data types (the one type set known so far).
#include <string>
#include <vector>

#include "builder_core/config/DefinedAttribs.h"
#include "foundations/lists/StringUtils.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

namespace {

EntryRef* ListOf(EntryRef* ref, const char* listName) {
  return listName && *listName ? LocateOrCreateAttrib(ref, listName) : ref;
}

void Append(EntryRef* list, const char* text) {
  std::string copy = text ? text : "";
  AddATok(list, -1, 0, copy.data());
}

}  // namespace

void AddObjAttributeType(EntryRef* ref, const char* attribListName, const char* name, const char* type,
                         const char* tattrib) {
  EntryRef* list = ref ? ListOf(ref, attribListName) : nullptr;
  if (!list) return;
  const SInt16 n = CountExpressions(list);
  if (n > 0) {
    char last[256] = {0};
    GetOrSetExpression(list, static_cast<SInt16>(n - 1), last, sizeof last, 1);
    if (std::string(last) != ";") Append(list, ";");
  }
  Append(list, name);
  Append(list, type);
  Append(list, tattrib);
}

void DeleteAttribListItem(EntryRef* ref, const char* listName, const char*, short which) {
  EntryRef* list = ref ? ListOf(ref, listName) : nullptr;
  if (!list || which < 0) return;
  const SInt16 n = CountExpressions(list);
  const SInt16 start = static_cast<SInt16>(4 * which);
  if (start >= n) return;
  // The group and the separator after it, or before it for the last group.
  SInt16 first = start, count = 3;
  if (start + 3 < n) {
    count = 4;
  } else if (start > 0) {
    first = static_cast<SInt16>(start - 1);
    count = 4;
  }
  for (SInt16 i = 0; i < count && first < CountExpressions(list); i++) KillATok(list, first, 1);
}

short FillInAttribDef(AttribItemDef* adef, const char* name, const char* type, const char* typePrompt) {
  if (!adef || !type || stricmp_2(type, "DataTypes") != 0) return 0;
  *adef = AttribItemDef{};
  if (name) nstrcpy(adef->name, name, sizeof adef->name);
  adef->types = &dataTypes;
  adef->tattrib = -1;
  adef->pos = -1;
  for (short i = 0; i < dataTypes.attribCount && dataTypes.attribs; i++) {
    if (typePrompt && stricmp_2(dataTypes.attribs[i].cprompt, typePrompt) == 0) {
      adef->tattrib = i;
      adef->desc = &dataTypes.attribs[i];
      return 1;
    }
  }
  return 0;
}
