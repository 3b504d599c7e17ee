// Subject numbers and the group choice ("SubjectNumAndGroup"): asks
// GetSubjNum for the numbers, then marks as current the first experiment
// group whose criteria match the subject's information.
#include <cstdio>
#include <string>
#include <vector>

#include "attributes/AttributeModules.h"
#include "attributes/EditorFrame.h"
#include "attributes/SubjectNumbers.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "script/edit/EditInterface.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/startup/ShellGlobals.h"

namespace {

constexpr const char* kHeader = "Subject Number And Group";

EntryRef* QuietAttrib(EntryRef* ref, const char* keyword) {
  // Lets lookups be chained: without "Modulo", the later search in it gives null too, which
  // FirstToken turns into false.
  if (!ref) return nullptr;
  EntryRef* found = nullptr;
  {
    QuietReads quiet(kQuietAttribNotFound);
    found = LocateAttrib(ref, keyword);
  }
  return found;
}

// Present and empty, or a true first token.
bool EmptyOrTrue(EntryRef* attr) {
  // Callers test `attr` for null first, because a missing attribute means yes for
  // "CalculateNumbers" and "AutoGroup" but no for "Notify".
  const char* tok = GetATokWithInfoAndVersions(attr, 0, nullptr, nullptr);
  return !tok || !IsFalseToken(tok);
}

bool FirstToken(EntryRef* ref, std::string& out) {
  const char* tok = ref ? GetATokWithInfoAndVersions(ref, 0, nullptr, nullptr) : nullptr;
  if (!tok) return false;
  out = tok;
  return true;
}

SInt16 SubjNumGroupRun(DCODParams* params, SInt16 vers) {
  EntryRef* entry = params->entry;
  EntryRef* calculate = QuietAttrib(entry, "CalculateNumbers");
  if (!calculate || EmptyOrTrue(calculate)) {
    if (!SendQORXInGroup('GSN ', 0, 0, 'SN&G', vers, params)) return 0;
  } else {
    // No message goes out on this path, so the result is set here.
    params->returnValue = 1;
  }
  EntryRef* autoGroup = QuietAttrib(entry, "AutoGroup");
  EntryRef* groupSpecs = QuietAttrib(entry, "GroupSpecs");
  // The numbers are settled by now, so having no groups to choose from still counts as handled.
  if ((autoGroup && !EmptyOrTrue(autoGroup)) || !groupSpecs) return 1;
  EntryRef* experiment = ExperimentEntry();
  if (!experiment) return 0;
  EntryRef* groups = QuietAttrib(experiment, "Groups");
  if (!groups) return 1;

  std::vector<std::string> specs;
  SInt16 n = 0;
  TokenValue* toks = GetToksWithVersions(groupSpecs, &n, nullptr);
  // Names stand at even places and values at odd ones; a null string is kept as an empty one so
  // that later pairs do not shift.
  for (SInt16 i = 0; toks && i < n; ++i) specs.emplace_back(toks[i].result.string ? toks[i].result.string : "");
  if (toks) FreeToks(toks, n);
  // An unpaired last name has no value to match and is left out.
  if (specs.size() % 2) specs.pop_back();
  EntryRef* modulo = QuietAttrib(groupSpecs, "Modulo");

  SInt16 groupCount = 0;
  TokenValue* refs = GetToksOrRefsWithVersions(groups, &groupCount, nullptr, 8);
  SInt16 chosen = 0;
  // `chosen` is the one-based place of the group, 0 while none has matched; setting it ends the
  // loop, so the first match wins.
  for (SInt16 g = 0; refs && g < groupCount && !chosen; ++g) {
    if (refs[g].flags != reference_tok_info || !refs[g].result.ref) continue;
    EntryRef* criteria = QuietAttrib(refs[g].result.ref, "Criteria");
    if (!criteria) continue;
    // Every pair must match. With no pairs the loop below does not run, and the first group that
    // has "Criteria" is taken.
    bool all = true;
    for (size_t i = 0; all && i + 1 < specs.size(); i += 2) {
      std::string criterion;
      if (!FirstToken(QuietAttrib(criteria, specs[i].c_str()), criterion)) {
        all = false;
        break;
      }
      const std::string& value = specs[i + 1];
      if (stricmp_2(criterion.c_str(), value.c_str()) == 0) continue;
      std::string mod;
      SInt16 modulus = 0;
      // Texts that differ can still match by remainder, if "Modulo" holds a value for this name.
      // The word "Groups" stands for the number of tokens in "Groups", including those skipped
      // above.
      if (FirstToken(QuietAttrib(modulo, specs[i].c_str()), mod) && !IsFalseToken(mod.c_str()))
        modulus = stricmp_2(mod.c_str(), "Groups") == 0 ? groupCount : ReadShort(mod);
      // With modulus 3, criterion "1" matches value "7", as both leave 1. A modulus of 0, also the
      // result of a missing, false or non-numeric one, fails the group and is tested first to
      // avoid dividing by zero.
      all = modulus != 0 && ReadShort(criterion) % modulus == ReadShort(value) % modulus;
    }
    if (!all) continue;
    // Skipped tokens count too: if the second of three is no reference, the third is still stored
    // as "3".
    chosen = static_cast<SInt16>(g + 1);
    char position[16];
    std::snprintf(position, sizeof position, "%hd", chosen);
    if (EntryRef* current = LocateOrCreateAttrib(groups, "Current")) SetOrAddATok(current, 0, position);
    EntryRef* notify = QuietAttrib(entry, "Notify");
    if (notify && EmptyOrTrue(notify)) {
      char name[256] = "";
      GetEntryName(name, refs[g].result.ref);
      char text[400];
      std::snprintf(text, sizeof text, "The subject has been placed into the group \"%s\".", name);
      MsgPrint(kHeader, 1, text, 22, LogFP);
    }
  }
  // Freed only after the loop, which reads the group's reference up to the notice.
  if (refs) FreeToks(refs, groupCount);
  if (!chosen)
    MsgPrint(kHeader, 7,
             "No group was found macthing the current subject info criteria. The current group was unchanged.", 38,
             LogFP);
  return 1;
}

// The registry's data specifier is passed on to GetSubjNum.
SInt16 lastVers = 0;
SInt16 RunForDCOD(DCODParams* params, const char*) { return SubjNumGroupRun(params, lastVers); }

}  // namespace

SInt16 SubjNumGroupMain(SInt32 msg, SInt16 vers, void* data, SInt32) {
  // Must be set before the frame is called, since RunForDCOD gets no such argument and reads it
  // from here.
  lastVers = vers;
  return EditorFrameMain(msg, data, 'SN&G', false, RunForDCOD);
}
