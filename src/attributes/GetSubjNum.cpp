// Subject and run numbers from the LOG file ("GetSubjNum"): reads the
// whole LOG to find the current subject's numbers and, asked through
// 'SN&G', the experiment's and the group's counts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "attributes/AttributeModules.h"
#include "attributes/EditorFrame.h"
#include "attributes/LogLines.h"
#include "attributes/SubjectNumbers.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "runtime/experiment/BuilderManager.h"
#include "script/edit/EditInterface.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuesToText.h"
#include "shell/startup/ShellGlobals.h"

namespace {

constexpr const char* kHeader = "Get Subject Number";
constexpr SInt32 kNameSize = 256;

// Set by subect_name_comp in its first mode and compared by its second. It outlives a call, so a
// missing or empty SubjectName entry leaves the previous name in force.
char curr_name[kNameSize] = "";
bool alreadyWarned = false;
// When to warn about a known subject: 0 at its first matching LOG line, 1 after a run of this
// experiment, 2 and 3 when an ExperimentLoaded or Application line follows its entry, 4 not at
// all.
SInt16 restrict_alert = 0;

void ShowWarning() {
  // The text alone nearly fills the shared message buffer, so it gets its own.
  char text[512];
  std::snprintf(text, sizeof text,
                "A subject by the name of \"%s\" has already been run in this experiment. If this is another run of "
                "the same subject, click on \"OK\". Otherwise, click on \"Cancel\" and modify the name of the current "
                "subject.",
                curr_name);
  MsgPrint(kHeader, -1, text, 0, nullptr);
}

// Passes a null parent through as null, so lookups can be chained: Modulo is sought under
// GroupSpecs without first checking that GroupSpecs exists.
EntryRef* QuietAttrib(EntryRef* ref, const char* keyword) {
  if (!ref) return nullptr;
  EntryRef* found = nullptr;
  {
    QuietReads quiet(kQuietAttribNotFound);
    found = LocateAttrib(ref, keyword);
  }
  return found;
}

EntryRef* QuietEntry(const char* name) {
  char copy[kNameSize];
  nstrcpy_(copy, name, kNameSize);
  EntryRef* found = nullptr;
  {
    QuietReads quiet(kQuietEntryNotFound);
    found = LocateEntry(copy);
  }
  return found;
}

// A token without a string becomes an empty one instead of being dropped, because GroupSpecs is
// paired by position and a gap would shift the later names and values.
std::vector<std::string> Tokens(EntryRef* ref) {
  std::vector<std::string> out;
  if (!ref) return out;
  SInt16 n = 0;
  TokenValue* toks = GetToksWithVersions(ref, &n, nullptr);
  for (SInt16 i = 0; toks && i < n; ++i) out.emplace_back(toks[i].result.string ? toks[i].result.string : "");
  if (toks) FreeToks(toks, n);
  return out;
}

std::string FirstToken(EntryRef* ref) {
  const char* tok = ref ? GetATokWithInfoAndVersions(ref, 0, nullptr, nullptr) : nullptr;
  return tok ? std::string(tok) : std::string();
}

bool HasPrefix(const std::string& text, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return text.size() >= n && strincmp_2(text.c_str(), prefix, static_cast<SInt32>(n)) == 0;
}

// With alsoEntry the number also goes to a separate entry of the same name, provided one exists;
// that entry is not created here.
void WriteNumber(EntryRef* entry, const char* name, SInt16 value, bool alsoEntry) {
  char text[16];
  std::snprintf(text, sizeof text, "%hd", value);
  if (EntryRef* attr = LocateOrCreateAttrib(entry, name)) SetOrAddATok(attr, 0, text);
  if (alsoEntry)
    if (EntryRef* same = QuietEntry(name)) SetOrAddATok(same, 0, text);
}

// Collects options and group specs, reads the LOG once from its start, then chooses the numbers
// and writes them as attributes of the entry. Within a subject's block the scan remembers numbers
// and matching specs, and an ExperimentRun line uses what was gathered before it. The result is 1
// even on an error, meaning the call was handled; success is told by returnValue.
SInt16 GetSubjNumRun(DCODParams* params, bool counts) {
  EntryRef* entry = params->entry;
  // The run counts start at one to include the run about to begin; the subject counts start at
  // zero and gain a new subject after the scan.
  SInt16 SubjNum = 1, RunNum = 1, run_count = 1, run_in_group_count = 1;
  SInt16 subj_in_exp_count = 0, subj_in_group_count = 0, max_subject_num = 0, max_subject_num_pos = 0;
  restrict_alert = 0;
  SetUpWatchCursor();
  if (!LogFP) {
    MsgPrint(kHeader, 0, "There is no open log file.", 18, nullptr);
    EndWatchCursor();
    params->returnValue = 0;
    return 1;
  }

  EntryRef* experiment = ExperimentEntry();
  char expName[kNameSize] = "";
  if (experiment) GetEntryName(expName, experiment);
  std::string curr_experiment = expName;
  bool useHighest = false, oneExperimentPerEntry = false;
  for (const std::string& option : Tokens(QuietAttrib(entry, "Options"))) {
    if (stricmp_2(option.c_str(), "USE_HIGHEST") == 0) useHighest = true;
    if (stricmp_2(option.c_str(), "RESTRICT_ALERT") == 0) restrict_alert = 1;
    if (stricmp_2(option.c_str(), "ONE_EXPERIMENT_PER_ENTRY") == 0) oneExperimentPerEntry = true;
    if (stricmp_2(option.c_str(), "VERSION_SENSITIVE") == 0) {
      EntryRef* version = QuietAttrib(experiment, "Version");
      const std::string v = version ? FirstToken(version) : std::string();
      // Must equal the name field of an ExperimentRun line: "Demo" with version 1.2 is sought as
      // "Demo (1.2)", and without a version as "Demo (NULL)".
      curr_experiment = std::string(expName) + " (" + (version && !v.empty() ? v : "NULL") + ")";
    }
  }

  if (EntryRef* subject = QuietEntry("SubjectName")) {
    char text[kNameSize];
    EntriesToBufferWithVersions(subject, text, 0, kNameSize, nullptr);
    // Has to come before the scan, whose comparisons use the name stored here.
    if (text[0]) subect_name_comp(text, nullptr, nullptr, nullptr);
  }

  EntryRef* groupSpecs = QuietAttrib(entry, "GroupSpecs");
  const std::vector<std::string> specs = Tokens(groupSpecs);
  // Specs alternate name and value, so an odd count leaves a name without its value and ends the
  // call before anything is written.
  if (specs.size() % 2) {
    MsgPrint(kHeader, 2, "A reference is missing a value on the parameters line.", 36, LogFP);
    EndWatchCursor();
    params->returnValue = 0;
    return 1;
  }
  struct Pair {
    std::string name, value;
    bool matchable;
    SInt16 modulus;
  };
  std::vector<Pair> pairs;
  SInt16 match_specs = 0;
  EntryRef* modulo = QuietAttrib(groupSpecs, "Modulo");
  for (size_t i = 0; i + 1 < specs.size(); i += 2) {
    // SubjectNumber and RunNumber are results of this call, so they are kept out of match_specs
    // and do not decide group membership.
    Pair p{specs[i], specs[i + 1], MatchableSpec(specs[i].c_str()) != 0, 0};
    if (p.matchable) {
      ++match_specs;
      const std::string mod = FirstToken(QuietAttrib(modulo, p.name.c_str()));
      // "Groups" takes the number of tokens in the experiment's Groups attribute as modulus. A
      // false or missing setting leaves 0, which means values are compared as text.
      if (stricmp_2(mod.c_str(), "Groups") == 0)
        p.modulus = static_cast<SInt16>(Tokens(QuietAttrib(experiment, "Groups")).size());
      else if (!mod.empty() && !IsFalseToken(mod.c_str()))
        p.modulus = ReadShort(mod);
    }
    pairs.push_back(p);
  }

  const std::string restriction = FirstToken(QuietAttrib(entry, "RestrictAlert"));
  if (QuietAttrib(entry, "RestrictAlert") && !restriction.empty()) {
    // This attribute overrides the RESTRICT_ALERT option; a text that fits none of the cases keeps
    // the option's setting.
    if (IsFalseToken(restriction.c_str())) restrict_alert = 0;
    else if (HasPrefix(restriction, "Exp")) restrict_alert = 1;
    else if (HasPrefix(restriction, "Script")) restrict_alert = 2;
    else if (HasPrefix(restriction, "App")) restrict_alert = 3;
    else if (HasPrefix(restriction, "Never")) restrict_alert = 4;
  }

  std::rewind(LogFP);
  SubjectList subjects;
  bool fast_forward = true, subject_found_recently = false, is_our_subject = false;
  bool subj_num_set = false, run_num_set = false, our_subject_was_run_before = false, do_subject_alert = false;
  bool SubjNumSet = false, positional_set = false;
  SInt16 first_find = 0, num_matches = 0, last_subject_num = 0, curr_run_num = 0, positional_subject_num = 0;
  std::string line;
  while (ReadLogLine(LogFP, line)) {
    // Comment and message blocks are free text, never the LOG's own lines.
    if (line.compare(0, 3, "\t\t\t") == 0) continue;
    // Keywords count only where a writer puts them: in the first field.
    const std::string key = LogField(line, 0);
    const bool startsSubject = key.find("SubjectName::") != std::string::npos;
    if (fast_forward && !startsSubject) continue;
    if (startsSubject) {
      fast_forward = false;
      is_our_subject = subect_name_comp(nullptr, line.c_str(), &subjects, &first_find) != 0;
      subject_found_recently = is_our_subject;
      // Matches and numbers belong to one subject's block; carried over, they would credit this
      // subject with the previous one's group or number.
      num_matches = 0;
      subj_num_set = run_num_set = false;
    } else if (key.find("SubjectNumber:") != std::string::npos) {
      last_subject_num = ReadShort(LogField(line, 1));
      subj_num_set = true;
    } else if (key.find("RunNumber:") != std::string::npos) {
      curr_run_num = ReadShort(LogField(line, 1));
      run_num_set = true;
    } else if (key.find("ExperimentRun") != std::string::npos) {
      if (stricmp_2(LogField(line, 1).c_str(), curr_experiment.c_str()) != 0) {
        // Skips the rest of this block, up to the next SubjectName line.
        if (oneExperimentPerEntry) fast_forward = true;
        continue;
      }
      ++run_count;
      if (first_find) ++subj_in_exp_count;
      // Runs outside the group count for the experiment but go no further. Without matchable specs
      // both sides are 0, so each run of the experiment belongs to the group.
      if (num_matches != match_specs) continue;
      if (first_find) ++subj_in_group_count;
      if (subj_num_set && last_subject_num > max_subject_num) {
        max_subject_num = last_subject_num;
        // Keeps the subject's place beside the highest number, as the base for numbering subjects
        // whose blocks record none.
        max_subject_num_pos = subj_in_group_count;
      }
      ++run_in_group_count;
      if (!is_our_subject) continue;
      our_subject_was_run_before = true;
      if (restrict_alert == 1) do_subject_alert = true;
      if (subj_num_set) {
        SubjNum = last_subject_num;
        SubjNumSet = true;
      } else if (first_find) {
        // Counts on from the highest number by place: if number 12 was seen at place 3, an
        // unnumbered subject at place 5 gets 5 - 3 + 12 = 14.
        positional_subject_num = static_cast<SInt16>(subj_in_group_count - max_subject_num_pos + max_subject_num);
        positional_set = true;
      }
      // Later runs overwrite earlier ones. A recorded run number 3 gives 4; two runs without
      // numbers step from 1 to 3.
      RunNum = run_num_set ? static_cast<SInt16>(curr_run_num + 1) : static_cast<SInt16>(RunNum + 1);
    } else if (key.find("Application::") != std::string::npos) {
      if (restrict_alert == 3 && subject_found_recently) {
        do_subject_alert = true;
        subject_found_recently = false;
      }
    } else if (key.find("ExperimentLoaded:") != std::string::npos) {
      if (restrict_alert == 2 && subject_found_recently) {
        do_subject_alert = true;
        subject_found_recently = false;
      }
    } else if (num_matches < match_specs) {
      for (const Pair& p : pairs) {
        if (!p.matchable || key.find(p.name) == std::string::npos) continue;
        const std::string value = LogField(line, 1);
        // With modulus 4, a logged 7 matches a wanted 3, since both leave 3. The test for 0 also
        // keeps the remainder from dividing by zero.
        const bool same = p.modulus == 0 ? stricmp_2(value.c_str(), p.value.c_str()) == 0
                                         : ReadShort(value) % p.modulus == ReadShort(p.value) % p.modulus;
        if (same) ++num_matches;
        // A line speaks for one spec at most: the first whose name occurs in the key, whether or
        // not its value agrees.
        break;
      }
    }
  }

  // A subject with no earlier run in this group joins both counts now; an empty name adds nobody.
  if (!our_subject_was_run_before && curr_name[0]) {
    ++subj_in_group_count;
    ++subj_in_exp_count;
  }
  // A number recorded in the LOG wins, then the place unless USE_HIGHEST is set, then the larger
  // of the group count and the highest number plus one: a count of 5 gives 8 when the highest is
  // 7, but 5 when it is 2.
  if (!SubjNumSet) {
    // A returning subject whose name first appeared outside a run of the
    // group has no place recorded; it is numbered as a new one would be.
    if (!useHighest && our_subject_was_run_before && positional_set)
      SubjNum = positional_subject_num;
    else
      SubjNum = subj_in_group_count > max_subject_num + 1 ? subj_in_group_count
                                                          : static_cast<SInt16>(max_subject_num + 1);
  }
  // For settings 2 and 3, a subject whose entry has no later load or launch line is still in the
  // current session, so the alert is dropped.
  if (restrict_alert == 4 || ((restrict_alert == 2 || restrict_alert == 3) && subject_found_recently))
    do_subject_alert = false;
  if (restrict_alert != 0 && do_subject_alert) ShowWarning();

  WriteNumber(entry, "SubjectNumber", SubjNum, false);
  WriteNumber(entry, "RunNumber", RunNum, false);
  if (counts) {
    WriteNumber(entry, "SubjectCount", subj_in_exp_count, true);
    WriteNumber(entry, "RunCount", run_count, true);
    WriteNumber(entry, "GroupRunCount", run_in_group_count, true);
  }
  char trueText[] = "TRUE";
  SetOrAddATok(entry, 0, trueText);
  // The scan moved the shared file position; this returns it to the end, where further lines
  // belong.
  std::fseek(LogFP, 0, SEEK_END);
  EndWatchCursor();
  params->returnValue = 1;
  return 1;
}

SInt16 RunForDCOD(DCODParams* params, const char*) { return GetSubjNumRun(params, false); }

}  // namespace

SInt16 MatchableSpec(const char* string) {
  return stricmp_2(string, "SubjectNumber") == 0 || stricmp_2(string, "RunNumber") == 0 ? 0 : 1;
}

// Works in two modes. With new_name it stores the current name, re-arms the warning and ignores
// the other arguments. Otherwise it reads the name from comp_line, for which subjects must not be
// null, and sets first to 1 if the name was not yet in that list.
SInt16 subect_name_comp(const char* new_name, const char* comp_line, SubjectList* subjects, SInt16* first) {
  if (new_name) {
    nstrcpy_(curr_name, LogField(new_name, 0).c_str(), kNameSize);
    alreadyWarned = false;
    return 0;
  }
  const std::string name = LogField(comp_line ? comp_line : "", 1);
  bool seen = false;
  for (const std::string& s : *subjects)
    if (stricmp_2(s.c_str(), name.c_str()) == 0) seen = true;
  if (!seen) subjects->push_back(name);
  if (first) *first = seen ? 0 : 1;
  // An empty current name matches nobody, even a line whose name field is empty.
  const bool ours = curr_name[0] && stricmp_2(name.c_str(), curr_name) == 0;
  if (ours && restrict_alert == 0 && !alreadyWarned) {
    alreadyWarned = true;
    ShowWarning();
  }
  return ours ? 1 : 0;
}

bool IsFalseToken(const char* text) {
  return std::strcmp(text, "0") == 0 || stricmp_2(text, GlobalString(sc_FALSE_WORD)) == 0;
}

// Reads leading digits and ignores what follows: "12abc" gives 12, while "abc" and an empty text
// give 0.
SInt16 ReadShort(const std::string& text) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str()) return 0;
  return static_cast<SInt16>(v);
}

SInt16 GetSubjNumMain(SInt32 msg, SInt16, void* data, SInt32) {
  // Caught before the shared frame, which would answer 0 to this message; it is the one route that
  // also writes the counts.
  if (msg == 'SN&G') return GetSubjNumRun(static_cast<DCODParams*>(data), true);
  return EditorFrameMain(msg, data, 'GSN ', false, RunForDCOD);
}
