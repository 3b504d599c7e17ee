// Rows of the attributes window, read from the script.
#include "builder_core/attributes/AttributesWindowItems.h"

#include <cstdio>
#include <cstring>

#include "builder_core/config/AttributeValues.h"
#include "foundations/memory/MemoryLayer.h"
#include "platform/text/PascalStrings.h"
#include "script/values/AttribLocation.h"

namespace {

// Fills one row record of the attributes window, from a user attribute definition or from a
// configured attribute, and reads its status and display value. Both fillers zero the record, set
// its description, name, prompt, position and object, and end in the same read, which takes those
// fields as input and so must come last.
void SetPrompt(AttribItemRec* item, const char* text) {
  const size_t n = std::strlen(text) > sizeof item->prompt - 1 ? sizeof item->prompt - 1 : std::strlen(text);
  item->prompt[0] = static_cast<unsigned char>(n);
  std::memcpy(item->prompt + 1, text, n);
}

void ReadValue(AttribItemRec* item, HierRec* hrec) {
  // The display starts as the description's default name.
  StringToPString(item->desc ? item->desc->defName : "", item->value);
  item->status = GetAttributeValue(item->name, item->value, item->object, item->ref, item->pos, hrec, &item->vm);
}

}  // namespace

void AttribDefToAttribItem(EntryRef* ref, AttribItemDef* adef, AttribItemRec* item, const char* prefix, short,
                           short pos, HierRec* hrec, short getAttrib) {
  std::memset(item, 0, sizeof *item);
  item->object = ref;
  item->desc = adef->desc;
  // The name carries the set's prefix because the value is looked up by it; the prompt below shows
  // the definition's name without the prefix.
  std::snprintf(item->name, sizeof item->name, "%s%s", prefix ? prefix : "", adef->name);
  SetPrompt(item, adef->name);
  item->pos = pos;
  item->ref = getAttrib ? nullptr : LocateAttrib(ref, item->name);
  ReadValue(item, hrec);
}

void TypeAttribDescToAttribItem(EntryRef* ref, TypeAttribDesc* desc, AttribItemRec* item, short pos, short isAction,
                                HierRec* hrec) {
  std::memset(item, 0, sizeof *item);
  item->desc = desc;
  // The prompt is kept length-prefixed in the catalogue.
  const size_t n = static_cast<unsigned char>(desc->prompt[0]);
  item->prompt[0] = static_cast<unsigned char>(n > sizeof item->prompt - 1 ? sizeof item->prompt - 1 : n);
  // The count is the length byte just clamped, so an overlong catalogue prompt is cut and cannot
  // run past the row's buffer.
  std::memcpy(item->prompt + 1, desc->prompt + 1, item->prompt[0]);
  std::snprintf(item->name, sizeof item->name, "%s", desc->attrib);
  item->pos = pos;
  if (isAction) {
    item->ref = ref;
    item->object = GetOwnerForReference(ref);
  } else {
    // For an ordinary object `ref` stays null from the clearing above.
    item->object = ref;
  }
  ReadValue(item, isAction ? nullptr : hrec);
}

void FreeAttribItems(AttribItemRec* items, short count) {
  if (!items) return;
  // The markers hang off the rows, so they go before the array that points to them.
  for (short i = 0; i < count; ++i)
    if (items[i].vm) FreeVersionMarkers(items[i].vm);
  Free(items);
}
