// Stand-in until the attributes window lands: the data types menu from the
// types' prompts.
#include "builder_core/attributes/DataTypesMenu.h"

MenuHandle MakeDataTypesMenu(TypeDesc* types) {
  const unsigned char title[] = "\x05Types";
  MenuHandle menu = NewMenu(403, title);
  if (!menu || !types) return menu;
  for (short i = 0; i < types->attribCount && types->attribs; i++) {
    const unsigned char* prompt = reinterpret_cast<const unsigned char*>(types->attribs[i].prompt);
    AppendMenuItemText(menu, prompt);
  }
  return menu;
}
