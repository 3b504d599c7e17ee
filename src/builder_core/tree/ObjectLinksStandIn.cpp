// Stand-in until linking, desk and trash land: each call is recorded (tests
// read the record); the menu item for emptying the trash stays off.
#include <string>
#include <vector>

#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/tree/TreeStandIns.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "script/model/ScriptErrors.h"

namespace {
void Note(const std::string& call, EntryRef* ref) {
  const char* name = ref ? BuildExtendedName(ref) : nullptr;
  tree_test::Calls().push_back(call + "(" + (name ? name : "") + ")");
}
}  // namespace

namespace tree_test {
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
}  // namespace tree_test

void RemoveFromTrash(EntryRef* ref) { Note("RemoveFromTrash", ref); }
void PutObjectOnDesk(EntryRef* ref) { Note("PutObjectOnDesk", ref); }
void RemoveFromDesk(EntryRef* ref) { Note("RemoveFromDesk", ref); }
void EmptyBuilderTrash() { Note("EmptyBuilderTrash", nullptr); }
void SetTrashItemEnable() {
  if (MenuHandle build = GetMenuHandle(303)) DisableMenuItem(build, 9);
}
short StandardConnectObject(EntryRef* ref, EntryRef* item, char*) {
  Note("StandardConnectObject", ref);
  return ref && item ? 1 : 0;
}
