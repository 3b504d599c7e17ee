// Stand-in until the attribute value forms land: a literal default only.
#include <cstring>
#include <string>

#include "builder_core/config/AttributeValues.h"
#include "builder_core/entry/SBxStrings.h"
#include "script/edit/EditInterface.h"
#include "script/values/TokenRead.h"

// Writes a literal default into one token of an attribute, whatever the status asked for.
void InitializeStatus(EntryRef* attrib, short, short position, char* defval, void*) {
  if (!attrib || position < 0) return;
  if (defval && std::strcmp(defval, "\\") == 0) return;
  std::string value = defval && *defval ? defval : BuilderString(_str_UNKNOWN);
  // Earlier places must exist before the default can be appended at its own: with 1 expression and
  // position 3, two fillers go in and the default becomes the fourth.
  while (CountExpressions(attrib) < position) {
    char fill[] = "x";
    AddATok(attrib, -1, 0, fill);
  }
  if (CountExpressions(attrib) > position) {
    SetATok(attrib, position, value.data());
  } else {
    AddATok(attrib, -1, 0, value.data());
  }
}
