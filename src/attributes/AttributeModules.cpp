// The attribute editors' mains, bound by their registrations' first names.
#include "attributes/AttributeModules.h"

#include "runtime/extensions/RegistrationTables.h"

// Fills the registration table with the editors' entry points. The strings are the lookup keys and
// often differ from the function names, as "EntryList" does from ValListMain, so renaming a
// function must leave its string alone.
void InstallAttributeModules() {
  SetBuiltInQORXMain("MouseState", MouseMain);
  SetBuiltInQORXMain("Editor", EditorMain);
  SetBuiltInQORXMain("EntryList", ValListMain);
  SetBuiltInQORXMain("FileLists", FilesMain);
  SetBuiltInQORXMain("GetSubjNum", GetSubjNumMain);
  SetBuiltInQORXMain("KeyState", KeyboardMain);
  SetBuiltInQORXMain("LogInfo", LogInfoMain);
  SetBuiltInQORXMain("MakeFileName", MakeFileNameMain);
  SetBuiltInQORXMain("Picture", PictureMain);
  SetBuiltInQORXMain("Positions", PositionsMain);
  SetBuiltInQORXMain("Style", StyleMain);
  SetBuiltInQORXMain("SubjectNumAndGroup", SubjNumGroupMain);
  SetBuiltInQORXMain("Variables", VarDCODMain);
}
