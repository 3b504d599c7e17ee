// The experiment's "DataFields" attribute as one text.
#include "runtime/devices/ExpDataFields.h"

#include "foundations/lists/StringUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "foundations/messages/ErrorRecovery.h"
#include "runtime/experiment/BuilderManager.h"
#include "script/values/AttribLocation.h"
#include "script/values/ValuesToText.h"

namespace {

constexpr SInt16 kTextStep = 256;

void TossText(LogicalAddress inf) { tossinfstr(static_cast<infstr>(inf)); }

}  // namespace

bool ExpDataFieldsContain(const char* word) {
  EntryRef* exp = ExperimentEntry();
  EntryRef* fields = exp ? LocateAttrib(exp, "DataFields") : nullptr;
  if (!fields) return false;
  // Growable: a long field list must not hide a name at its end.
  infstr text = newinfstr(kTextStep);
  if (!text) return false;
  PushCancelProc(TossText, text);
  EntriesToStringWithVersions(fields, text, 1, nullptr);
  const bool found = stristr(static_cast<const char*>(inftext(text)), word) != nullptr;
  PopCancelProc();
  tossinfstr(text);
  return found;
}
