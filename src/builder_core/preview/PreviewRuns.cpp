// Whether an object can be previewed (the run itself is the hierarchy
// window's, which holds the path and the table it goes by).
#include "builder_core/preview/PreviewRuns.h"

#include <string>

#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLists.h"
#include "script/values/AttribLocation.h"
#include "shell/services/ShellServices.h"

short ObjectCanBePreviewed(EntryRef* ref) {
  EntryRef* experiment = GetCurExpEntry(0);
  if (!experiment || !ref) return 0;
  std::string word = BuilderString(_str_EXPERIMENT);
  short count = 0;
  EntryRef** list = GetObjectList(word.data(), word.data(), ref, &count, 0);
  short found = 0;
  for (short i = 0; list && i < count; i++)
    if (ReferenceSameEntry(list[i], experiment)) found = 1;
  FreeObjectList(list, count);
  return found;
}
