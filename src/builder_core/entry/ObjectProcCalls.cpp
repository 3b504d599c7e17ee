// The record of the object procedures' minimal forms.
#include "builder_core/entry/ObjectProcCalls.h"

#include "script/model/ScriptErrors.h"

namespace builder_test {
std::vector<std::string>& ObjectProcCalls() {
  static std::vector<std::string> calls;
  return calls;
}
void NoteObjectProc(const char* call, EntryRef* ref) {
  const char* name = ref ? BuildExtendedName(ref) : nullptr;
  ObjectProcCalls().push_back(std::string(call) + "(" + (name ? name : "") + ")");
}
}  // namespace builder_test
