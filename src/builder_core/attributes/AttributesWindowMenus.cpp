// Building the type pop-ups from the designer catalogue.
#include "builder_core/attributes/AttributesWindowMenus.h"

#include "platform/menus/MenuBar.h"

namespace {

// Builds the type pop-ups by appending catalogue prompts, which are length-prefixed, to a fresh
// menu. The event and action menu may skip types and disables those without an attribute of the
// wanted kind, while the data type menu takes each attribute's prompt in order.
bool Listed(const TypeDesc& t, short mha) {
  return mha <= 0 || t.attribCount > 0 || (t.prompt[0] > 0 && t.prompt[1] == '(');
}

MenuHandle EmptyMenu() {
  static const unsigned char kEmpty[] = {0};
  return NewMenu(kTypesMenuID, kEmpty);
}

}  // namespace

short HasMultOrSingType(const TypeDesc* type, short multiple) {
  if (!type) return 0;
  // Both sides are reduced to yes or no, so any nonzero mark matches any nonzero request.
  for (short i = 0; i < type->attribCount; ++i)
    if ((type->attribs[i].multiple != 0) == (multiple != 0)) return 1;
  return 0;
}

MenuHandle MakeEventTypesMenu(short mha, short specialFlags) {
  MenuHandle m = EmptyMenu();
  if (!m) return nullptr;
  const bool actions = specialFlags & et_Actions;
  TypeDesc* types = actions ? sbActions : sbOdevs;
  const short count = actions ? sbActionCount : sbOdevCount;
  for (short i = 0; types && i < count; ++i) {
    const TypeDesc& t = types[i];
    if (actions ? t.attribCount == 0 : !Listed(t, mha)) continue;
    AppendMenuItemText(m, reinterpret_cast<const unsigned char*>(t.prompt));
    // Skipped types shift the numbering: with type 1 left out, type 2 becomes item 2, so the
    // number is taken from the menu.
    const short item = static_cast<short>(CountMenuItems(m));
    if (((specialFlags & et_Multiple) && !HasMultOrSingType(&t, 1)) ||
        ((specialFlags & et_Single) && !HasMultOrSingType(&t, 0)))
      DisableMenuItem(m, item);
  }
  return m;
}

MenuHandle MakeDataTypesMenu(TypeDesc* dataTypes) {
  MenuHandle m = EmptyMenu();
  // Missing data types give an empty menu, not null.
  if (!m || !dataTypes) return m;
  for (short i = 0; i < dataTypes->attribCount; ++i)
    AppendMenuItemText(m, reinterpret_cast<const unsigned char*>(dataTypes->attribs[i].prompt));
  return m;
}
