// Run set-up entries: times, logging, the subject-number entry, grouping
// criteria and item definitions.
#include "builder_factors/setup/SubjectInfoEntries.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_factors/forms/FormTokens.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"

using namespace forms;

// Reads and writes the script entries behind run set-up: what runs or is logged at which time, the
// SubjectNumAndGroup entry with its grouping criteria, and the rows of the item list. A time is an
// index into `prompts`, where 0 is no time; the entry of that name lists what runs then, and the
// one with "Log" in front what is logged. TimeEntry, GetLogEntry and LocateGetSubjNum create their
// entry when it is absent, so asking for one can change the script. GetSubInfoTokenRec gathers a
// row and its times into one record, and AddSubInfoTokenRec writes such a record back.
const char* const prompts[11] = {"Never",      "StartUp",     "ExperimentStartUp", "RunStart",
                                 "PracticeStart", "RunEnd",   "PracticeEnd",       "RunBreak",
                                 "PracticeBreak", "ExperimentClose", "Shutdown"};

// Follows the order of `prompts` without its first name, so sections[i] belongs to time i + 1. The
// null pair marks the end.
const EntryPromptPair sections[11] = {
    {"StartUp", "Open Script or Project:"}, {"ExperimentStartUp", "Open Experiment:"},
    {"RunStart", "Run:"},                   {"PracticeStart", "Practice:"},
    {"RunEnd", "End of Run:"},              {"PracticeEnd", "End of Practice:"},
    {"RunBreak", "Break from Run:"},        {"PracticeBreak", "Break from Practice:"},
    {"ExperimentClose", "Close Experiment:"}, {"Shutdown", "Close Script or Project:"},
    {nullptr, nullptr},
};

namespace {

constexpr const char* kSubjectNumAndGroup = "SubjectNumAndGroup";
constexpr const char* kCounts[] = {"SubjectCount", "RunCount", "GroupRunCount"};


// A question under the header "Subject Info" with the OK button titled
// `ok` (default) and the cancel button titled `cancel`, or the standard
// one when null: 1 for OK.
short Ask(short icon, const std::string& text, const char* ok, const char* cancel) {
  unsigned short flags = ALLOW_OK | OK_DEFAULT | RENAME_OK | ALLOW_CANCEL | NULLIFY_CANCEL;
  if (cancel) flags |= RENAME_CANCEL;
  // The titles are variable arguments and must agree with the RENAME flags: the cancel title, if
  // there is one, comes before the OK title.
  const short answer = cancel ? MsgPrint("Subject Info", icon, text.c_str(), flags, LogFP, cancel, ok)
                              : MsgPrint("Subject Info", icon, text.c_str(), flags, LogFP, ok);
  return answer == MSG_OK ? 1 : 0;
}

std::string WithWord(short msg, const char* word) {
  char text[512];
  // The message serves as a format with a place for one word; the result is cut at 511 characters.
  std::snprintf(text, sizeof text, BuilderString(msg), word);
  return text;
}

// The 0 means that a missing SubjectNumAndGroup entry is made without asking, so even
// GetCriteriaModulo can add it.
EntryRef* GroupSpecs() { return SubOrCreate(LocateGetSubjNum(0, 1), "GroupSpecs"); }

}  // namespace

EntryRef* TimeEntry(short type) {
  // Time 0, "Never", has no entry and gives null, as do numbers past the end of `prompts`.
  if (type < 1 || type > 10) return nullptr;
  EntryRef* entry = Entry(prompts[type]);
  return entry ? entry : NewEntryInBlock(prompts[type], "OtherConfiguration");
}

void AppendUnlisted(EntryRef* list, const char* name) {
  // A null list is ignored, so callers can pass on the result of a failed creation. A name already
  // listed is not added twice.
  if (list && FindToken(list, name) < 0) DeepAppendToken(list, name);
}

short GetWhenOf(char* name, char* prefix) {
  // The result is a menu position, not a time: a name listed in "RunStart", time 3, gives 4, and
  // one found nowhere gives 1. Only times 1 to 6 are searched, and the first match wins.
  for (short t = 1; t <= 6; t++) {
    const std::string entry = std::string(prefix ? prefix : "") + prompts[t];
    if (FindToken(Entry(entry.c_str()), name) >= 0) return static_cast<short>(t + 1);
  }
  return 1;
}

short IsLogged(char* name, EntryRef* item, VersionMarker** vm) {
  // The result is the time itself, or 0 when not logged. Passing `item` only spares the check that
  // an entry of this name exists.
  if (!item && !Entry(name)) return 0;
  for (short t = 1; t <= 6; t++) {
    const std::string logName = std::string("Log") + prompts[t];
    EntryRef* log = Entry(logName.c_str());
    // Each log looked at is marked, including the one that matches, so that a later change to it
    // can be noticed. Logs after the match are not marked.
    if (vm && log) CountTokensWithVersions(log, vm);
    if (FindToken(log, name) >= 0) return t;
  }
  return 0;
}

EntryRef* GetLogEntry(short type) {
  if (type < 1 || type > 10) return nullptr;
  const std::string name = std::string("Log") + prompts[type];
  EntryRef* log = Entry(name.c_str());
  if (!log) log = NewEntryInBlock(name.c_str(), "LogFile");
  if (!log) return nullptr;
  // The log needs its own dialog token and a place in the list of its time: GetLogEntry(3) makes
  // "LogRunStart" and lists it in "RunStart". Repeated calls add nothing more.
  AppendUnlisted(SubOrCreate(log, "Dialog"), "LogInfo");
  AppendUnlisted(TimeEntry(type), name.c_str());
  return log;
}

short StoreInLogFile(char* name) {
  // Appends without looking for the name first, so callers check IsLogged beforehand to avoid
  // listing it twice.
  DeepAppendToken(GetLogEntry(time_RunStart), name);
  return time_RunStart;
}

short KillTokenInList(EntryRef* ref, char* name, short checkMod) {
  if (!ref || !name) return -1;
  // With a step of 2 only the tokens at 0, 2, 4 and so on are compared, which keeps an expression
  // in a pair from being taken for a name. A step below 1 would never advance.
  if (checkMod < 1) checkMod = 1;
  const short n = TokenCount(ref);
  for (short i = 0; i < n; i += checkMod) {
    if (stricmp_2(TokenText(ref, i).c_str(), name) != 0) continue;
    KillToken(ref, i);
    // Only the first match is removed. Its old index is returned so that the caller can deal with
    // what has moved into its place.
    return i;
  }
  return -1;
}

EntryRef* LocateGetSubjNum(short warn, short doCalcSetup) {
  if (EntryRef* found = Entry(kSubjectNumAndGroup)) return found;
  // The sign of warn picks the question: positive for the long one with a "No" button, negative
  // for the short one with the standard cancel button, and 0 for creation without asking. A
  // refusal gives null.
  if (warn > 0 && !Ask(2, BuilderString(_msg_SET_UP_SNG_QUES), "Create", "No")) return nullptr;
  if (warn < 0 && !Ask(1, BuilderString(_msg_SET_UP_SNG_QUES_SHORT), "Create", nullptr)) return nullptr;
  EntryRef* entry = NewEntryInBlock(kSubjectNumAndGroup, "SubjectInfo");
  if (!entry) return nullptr;
  AppendToken(SubOrCreate(entry, "Dialog"), kSubjectNumAndGroup);
  for (const char* count : kCounts) AppendToken(SubOrCreate(entry, count), "1");
  if (doCalcSetup) DeepAppendToken(TimeEntry(time_RunStart), kSubjectNumAndGroup);
  return entry;
}

short InsureStdSubjectNumAndGroup(short optional) {
  const char* word = optional ? "automatically" : "properly";
  char subjectName[] = "SubjectName";
  bool createdNow = false, loggedNow = false;
  bool have = Entry(subjectName) != nullptr;
  // If the user declines, the later steps still run, but there is then no SubjectName to log.
  if (!have && Ask(2, WithWord(_msg_SET_UP_SNAME_QUES, word), "Create", "No")) {
    EntryRef* entry = NewEntryInBlock(subjectName, "SubjectInfo");
    if (entry) {
      // A quoted text, so that the value keeps its blank.
      AppendToken(entry, "x");
      char value[] = "\"SUBJECT NAME\"";
      GetOrSetExpression(entry, 0, value, sizeof value, expr_WRITE_EXPR);
      createdNow = have = true;
    }
  }
  if (have && !IsLogged(subjectName, nullptr, nullptr)) {
    // A SubjectName made just now is logged without a second question. Refusing to log an older
    // one ends an optional request, while a required one goes on.
    if (createdNow || Ask(2, WithWord(_msg_LOG_SN_QUES, word), "Log It", "No")) {
      StoreInLogFile(subjectName);
      loggedNow = true;
    } else if (optional) {
      return 1;
    }
  }
  // The question is put only for an optional request that has not logged anything in this call;
  // otherwise the entry is made without asking.
  EntryRef* sng = LocateGetSubjNum(optional && !loggedNow ? 1 : 0, 1);
  // With optional set this still reports success, so 0 means that a required entry could not be
  // had.
  if (!sng) return optional;
  // An entry that was found rather than made may lack some counts; only the missing ones are
  // added.
  for (const char* count : kCounts)
    if (!Sub(sng, count)) AppendToken(AddAttribType(sng, count, 1), "1");
  return 1;
}

short MakeGroupCriteria(char* name, short checkLog) {
  std::string quoted;
  // Tested before anything is changed, because the expression below refers to the item by its
  // quoted name.
  if (!QuoteName(name, &quoted)) {
    MsgPrint(BuilderString(_SB_ERROR), 0, BuilderString(_msg_NAME_CANT_BE_QUOTED), ALLOW_OK | OK_DEFAULT, LogFP);
    return -1;
  }
  EntryRef* specs = GroupSpecs();
  if (!specs) return -1;
  AppendToken(specs, name);
  // The "x" holds the place until the expression overwrites it. With two tokens in the list
  // before, the name goes to 2 and the expression to 3, which is the position returned.
  AppendToken(specs, "x");
  const short pos = static_cast<short>(TokenCount(specs) - 1);
  std::string expr = "@" + quoted;
  GetOrSetExpression(specs, pos, expr.data(), static_cast<SInt16>(expr.size() + 1), expr_WRITE_EXPR);
  if (checkLog && !IsLogged(name, nullptr, nullptr)) StoreInLogFile(name);
  return pos;
}

void RemoveGroupCriteria(char* name) {
  EntryRef* specs = GroupSpecs();
  const short at = KillTokenInList(specs, name, 2);
  // Once the name is removed, its expression has moved into the same place: a name at 2 had its
  // expression at 3, which is now at 2. The test covers a name that stood last.
  if (at >= 0 && at < TokenCount(specs)) {
    char x[] = "x";
    GetOrSetExpression(specs, at, x, 2, expr_WRITE_EXPR);
    KillATok(specs, at, 1);
  }
  if (EntryRef* modulo = Sub(specs, "Modulo")) KillAttribType(modulo, name);
}

short GetCriteriaModulo(char* name) {
  EntryRef* modulo = Sub(GroupSpecs(), "Modulo");
  EntryRef* mine = modulo ? LocateAttrib(modulo, name) : nullptr;
  if (!mine || TokenCount(mine) == 0) return 0;
  const std::string token = TokenText(mine, 0);
  short value = 0;
  // A number is returned as it is, the groups word as -1, and a missing or unreadable modulo as 0.
  // SetCriteriaModulo writes the same three cases.
  if (ReadShortNumber(token, &value)) return value;
  if (stricmp_2(token.c_str(), BuilderString(_str_GROUPS)) == 0) return -1;
  return 0;
}

void SetCriteriaModulo(char* name, short mod) {
  EntryRef* specs = GroupSpecs();
  // Zero is kept as the absence of the attribute, not as a stored number.
  if (mod == 0) {
    if (EntryRef* modulo = Sub(specs, "Modulo")) KillAttribType(modulo, name);
    return;
  }
  EntryRef* mine = SubOrCreate(SubOrCreate(specs, "Modulo"), name);
  SetToken(mine, 0, mod == -1 ? std::string(BuilderString(_str_GROUPS)) : NumberText(mod));
}

void RenameCriteria(char* oldName, char* newName) {
  EntryRef* exp = GetCurExpEntry(-1);
  EntryRef* groups = Sub(exp, BuilderString(_str_GROUPS));
  if (!groups || !oldName) return;
  for (const std::string& group : TokenTexts(groups)) {
    EntryRef* criteria = Sub(Entry(group.c_str()), "Criteria");
    if (!criteria) continue;
    EntryRef* old = LocateAttrib(criteria, oldName);
    if (!old) continue;
    // A null newName removes the criterion from each group that has it instead of renaming it.
    if (newName) {
      if (EntryRef* at = LocateAttrib(old, "@")) SetToken(at, 0, newName);
      ChangeAttribName(criteria, oldName, newName);
    } else {
      KillAttribType(criteria, oldName);
    }
  }
}

short GetSubInfoTokenRec(EntryRef* items, short which, SubInfoTokenRec* info) {
  if (!items || !info || which < 0) return 0;
  const short p = static_cast<short>(4 * which);
  // A row is name, type set, type and a separator, and the last row may lack the separator. Row 2
  // starts at token 8 and therefore needs at least 11 tokens.
  if (TokenCount(items) < p + 3) return 0;
  *info = SubInfoTokenRec{};
  nstrcpy(info->name, TokenText(items, p).c_str(), sizeof info->name);
  nstrcpy(info->dcod, TokenText(items, static_cast<short>(p + 1)).c_str(), sizeof info->dcod);
  nstrcpy(info->type, TokenText(items, static_cast<short>(p + 2)).c_str(), sizeof info->type);
  EntryRef* entry = Entry(info->name);
  // On this return the name, type set and type are already filled in, so callers must go by the
  // result and not by the record.
  if (!entry) return 0;
  nstrcpy(info->value, ValueText(entry, 0).c_str(), sizeof info->value);
  info->curType = 0;
  // The type is kept as a position counting from 1; it stays 0 when no data type has this prompt.
  for (short i = 0; i < dataTypes.attribCount && dataTypes.attribs && !info->curType; i++)
    if (stricmp_2(dataTypes.attribs[i].cprompt, info->type) == 0) info->curType = static_cast<short>(i + 1);
  char empty[] = "", log[] = "Log";
  // The empty prefix searches the times themselves and "Log" searches the logs, both giving menu
  // positions.
  info->curPrompt = GetWhenOf(info->name, empty);
  info->curRecord = GetWhenOf(info->name, log);
  info->storeInProject = 0;
  info->storeInConsole = FindToken(Entry("Console"), info->name) >= 0 ? 1 : 0;
  return 1;
}

void AddSubInfoTokenRec(EntryRef* items, short where, SubInfoTokenRec* info) {
  if (!items || !info || where < 0) return;
  const short p = static_cast<short>(4 * where);
  const short n = TokenCount(items);
  if (p < n) {
    // In front of an existing row the separator goes in first, and the new tokens are then put
    // before it, so it ends up between the two rows.
    InsertToken(items, p, ";");
  } else if (p >= 2 && p - 2 < n && TokenText(items, static_cast<short>(n - 1)) != ";") {
    // After the last row; a list whose last row was deleted ends in its
    // separator already.
    InsertToken(items, static_cast<short>(p - 1), ";");
  }
  // Inserting at one place in reverse leaves name, type set, type in order.
  for (const char* token : {static_cast<const char*>(info->type), static_cast<const char*>(info->dcod),
                            static_cast<const char*>(info->name)}) {
    // For row 1 after a list of three tokens, the separator has gone in at 3 and p is 4. The type
    // is appended at 4, then the type set and the name are each inserted at 4, pushing it back.
    if (p < TokenCount(items)) {
      InsertToken(items, p, token);
    } else {
      AppendToken(items, token);
    }
  }
  // Position 1 means no time and adds nothing. This only adds to lists, so a time the item had
  // before must already have been removed.
  if (info->curRecord >= 2) AppendUnlisted(GetLogEntry(static_cast<short>(info->curRecord - 1)), info->name);
  if (info->curPrompt >= 2) AppendUnlisted(TimeEntry(static_cast<short>(info->curPrompt - 1)), info->name);
  if (info->storeInConsole) {
    EntryRef* console = Entry("Console");
    if (!console) console = NewEntryInBlock("Console", "InterfaceDefinition");
    AppendUnlisted(console, info->name);
  }
}
