// Rebuilding a text whose script value follows a run-time variable: once
// a variable has changed, the running event's "Stimulus" is taken again
// and shown with the old attribute set.
#include <cstring>

#include "runtime/trials/EventActions.h"
#include "runtime/trials/EventLookup.h"
#include "runtime/trials/TrialAccess.h"
#include "runtime/variables/EMVariables.h"
#include "runtime/variables/VarWriteBack.h"
#include "script/edit/EditInterface.h"
#include "script/lists/ListAccess.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "stimuli/screen/text/TextStimulus.h"

namespace {

// Whether an at sign stands outside the double-quoted parts of `expr`.
bool RefersToVariable(const char* expr) {
  for (const char* p = expr; *p; ++p) {
    if (*p == '"') {
      ++p;
      while (*p && *p != '"') ++p;
      if (!*p) return false;
    } else if (*p == '@') {
      return true;
    }
  }
  return false;
}

// The "Stimulus" attribute of the event whose stimulus is being shown.
EntryRef* RunningStimulusAttrib() {
  const SInt16 event = g_EventNum;
  TrialType* trial = event >= 0 && TrialList ? trial_access::CurrentTrial() : nullptr;
  if (!trial) return nullptr;
  char* name = EventName(trial, event);
  if (!name || !name[0]) return nullptr;
  EntryRef* entry = LocateEntry(name);
  return entry ? LocateAttrib(entry, "Stimulus") : nullptr;
}

}  // namespace

void UpdateEMStimulus(SInt32* in_plrefNum) {
  if (!g_VariableChangeExists) return;
  EntryRef* attrib = RunningStimulusAttrib();
  if (!attrib) return;
  char expr[257] = {0};
  GetOrSetExpression(attrib, 0, expr, 256, 1);
  expr[256] = 0;
  if (!RefersToVariable(expr)) return;
  if (!EM_Variables || !VarTableInfo(EM_Variables) || !VarTableInfo(EM_Variables)->changed) return;
  // The value comes from the script, which may not hold the last
  // assignments yet.
  FlushVarWriteBack();
  const char* value = GetCurrentToken(attrib);
  const TextandAttribsPair* pair = TextPair(*in_plrefNum);
  if (!value || !pair) return;
  const TextAttributes set = *TextSet(pair->attribs);
  UnloadTextStimulus(*in_plrefNum);
  *in_plrefNum = CheckForMatch(value, &set);
  LoadTextStimulus(*in_plrefNum);
}
