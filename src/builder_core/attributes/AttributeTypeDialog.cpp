// The attribute type dialog (minimal form, see the header).
#include "builder_core/attributes/AttributeTypeDialog.h"

#include <optional>
#include <string>

#include "builder_core/config/DefinedAttribs.h"
#include "foundations/lists/StringUtils.h"

namespace {

struct Answer {
  std::string name, type, tattrib;
};
std::optional<Answer> next;

short Multiplicity(const Answer& a) {
  AttribItemDef def{};
  FillInAttribDef(&def, a.name.c_str(), a.type.c_str(), a.tattrib.c_str());
  return def.desc && def.desc->multiple ? -1 : 1;
}

}  // namespace

void SetAttribTypeAnswer(const char* name, const char* type, const char* tattrib) {
  if (!name) {
    next.reset();
    return;
  }
  next = Answer{name, type ? type : "", tattrib ? tattrib : ""};
}

short GetAttribType(EntryRef* ref, const char* attribListName, char* result, short flags) {
  if (!next) return 0;
  Answer a = *next;
  next.reset();
  // A fixed name is the one the caller gave.
  if ((flags & attr_STAT_NAME) && result) a.name = result;
  AddObjAttributeType(ref, attribListName, a.name.c_str(), a.type.c_str(), a.tattrib.c_str());
  if (result && !(flags & attr_STAT_NAME)) nstrcpy(result, a.name.c_str(), 256);
  return Multiplicity(a);
}

short ChangeAttribType(EntryRef* ref, const char* attribListName, const char* oldName, char* result, short flags) {
  if (!next) return 0;
  Answer a = *next;
  next.reset();
  if ((flags & attr_STAT_NAME) && result) a.name = result;
  ChangeObjAttributeType(ref, attribListName, oldName, a.name.c_str(), a.type.c_str(), a.tattrib.c_str());
  if (result && !(flags & attr_STAT_NAME)) nstrcpy(result, a.name.c_str(), 256);
  return Multiplicity(a);
}
