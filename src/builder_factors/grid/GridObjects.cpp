// The table-template kind's initialisation (see the header).
#include "builder_factors/grid/GridObjects.h"

#include "script/values/AttribLocation.h"

void InitGridTrial(EntryRef* ref) {
  if (ref) LocateOrCreateAttrib(ref, "FactorTable");
}
