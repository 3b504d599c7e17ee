// Opening a factor in the window of its kind.
#include "builder_factors/factor/TypedFactorWindows.h"

#include "builder_core/entry/ObjectKinds.h"
#include "builder_factors/factor/FactorWindow.h"

void OpenTypedFactor(EntryRef* factor, HierRec* hrec) {
  if (GetListFactorType(factor) == kFileFactorKindIcon) OpenFileFactor(factor, hrec, 0);
  else OpenFactor(factor, hrec, 0);
}
