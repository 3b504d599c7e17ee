// Stand-in until the factor windows land: a new file list factor is made a
// list factor with an empty "ListFile" attribute, so that it reads as one.
#include "builder_factors/factor/FileFactorWindow.h"

#include "builder_factors/factorlist/FactorNaming.h"
#include "script/values/AttribLocation.h"

void InitFileSingListFactor(EntryRef* ref) {
  if (!ref) return;
  InitListFactor(ref);
  LocateOrCreateAttrib(ref, "ListFile");
}
