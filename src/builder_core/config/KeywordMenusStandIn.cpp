// Stand-in until the keyword menus and event-type lookups land: the data
// types menu from the types' prompts; no event types are catalogued yet,
// so no prompt is replaced.
#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/config/KeywordMenus.h"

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

void EventPromptToType(char*) {}
