// Adding a factor to an object (minimal form, see the header).
#include "builder_factors/factorlist/FactorList.h"

#include <string>

#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"

short AddFactorToObject(EntryRef* ref, EntryRef* factor) {
  std::string factors = BuilderString(_str_FACTORS);
  StandardConnectObject(ref, factor, factors.data());
  return 1;
}
