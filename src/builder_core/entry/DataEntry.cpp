// The builder data entry and the mirror path of an entry or attribute.
#include "builder_core/entry/DataEntry.h"

#include <string>

#include "builder_core/entry/SBxStrings.h"
#include "foundations/messages/Messages.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/startup/ShellGlobals.h"

namespace {

// The data entry itself, created in the script file when missing.
EntryRef* BuilderDataEntry() {
  std::string name = BuilderString(_str_BUILDER_DATA);
  EntryRef* data = name.empty() ? nullptr : LocateEntry(name.data());
  if (!data && !name.empty()) data = AllocNewEntry(name.data(), 1);
  if (!data) MsgPrint(BuilderString(_SB_ERROR), 10, BuilderString(_msg_BAD_BD), ALLOW_EXIT | EXIT_DEFAULT, LogFP);
  return data;
}

}  // namespace

EntryRef* GetDataEntry(EntryRef* ref) {
  if (!ref) return nullptr;
  char name[kEntryNameBufferSize];
  if (!GetEntryName(name, ref) || !name[0]) return nullptr;
  EntryRef* owner = GetOwnerForReference(ref);
  EntryRef* mirrorOfOwner = owner ? GetDataEntry(owner) : BuilderDataEntry();
  if (!mirrorOfOwner) return nullptr;
  return LocateOrCreateAttrib(mirrorOfOwner, name);
}

EntryRef* LocateDataAttrib(EntryRef* ref, const char* attrib) {
  EntryRef* mirror = GetDataEntry(ref);
  return mirror ? LocateAttrib(mirror, attrib) : nullptr;
}

EntryRef* LocateOrCreateDataAttrib(EntryRef* ref, const char* attrib) {
  EntryRef* mirror = GetDataEntry(ref);
  return mirror ? LocateOrCreateAttrib(mirror, attrib) : nullptr;
}
