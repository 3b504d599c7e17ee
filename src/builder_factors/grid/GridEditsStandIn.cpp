// Stand-in until the grid edits land: OutsiderAddFactorToTable puts the
// factor's name at the end of the set (a new set first when none is named)
// as an external factor, counts it in "Sets" and gives the set's cells a
// wildcard for it.
#include <cstdio>
#include <string>

#include "builder_core/tree/TreeSupport.h"
#include "builder_factors/forms/CrossingInfo.h"
#include "builder_factors/forms/FormTokens.h"
#include "builder_factors/grid/GridEdits.h"
#include "script/values/AttribLocation.h"

namespace {

void Wildcard(EntryRef* ref, char* name, short start, short end, LogicalAddress) {
  AddWildCardForFactor(ref, name, start, end);
}

}  // namespace

short OutsiderAddFactorToTable(EntryRef* ref, EntryRef* factor, char* setName) {
  if (!ref || !factor) return 0;
  char name[256] = "";
  if (setName)
    std::snprintf(name, sizeof name, "%s", setName);
  else if (!GetNewSetName(ref, name))
    return 0;
  EntryRef* table = LocateOrCreateAttrib(ref, "FactorTable");
  if (!table) return 0;
  UpdateCrossingInfo(table, ci_SetNames | ci_FactTypes);
  short start = 0, length = 0;
  const short set = GetSetPosition(table, name, &start, &length, nullptr);
  if (set < 0) return 0;
  GridData g;
  g.ref = ref;
  std::snprintf(g.setName, sizeof g.setName, "%s", name);
  ForAllMatchingAttribsDo(&g, nullptr, nullptr, Wildcard, nullptr);
  const auto at = static_cast<short>(start + length);
  const short end = forms::TokenCount(table);
  forms::InsertToken(table, at < end ? at : static_cast<short>(-1), tree::NameOf(factor));
  EntryRef* types = forms::SubOrCreate(table, "FactTypes");
  forms::InsertToken(types, at < forms::TokenCount(types) ? at : static_cast<short>(-1), "External");
  forms::SetToken(forms::SubOrCreate(table, "Sets"), set, forms::NumberText(length + 1));
  return 1;
}
