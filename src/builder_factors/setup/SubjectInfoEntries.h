// The run set-up entries: the time entries that the shell runs at fixed
// moments, their log entries, "Console", the experiment's "DataHeader",
// the subject-number entry "SubjectNumAndGroup" with its grouping criteria,
// the subject-information item definitions (the builder data attribute
// "SubjectInfo") and the item dialog "Create Subject Info".
//
// Nothing is kept here: every call reads the script and writes its change
// straight into it; callers open the undoable steps.
#pragma once

#include "platform/dialogs/Dialog.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"

struct AttribWindow;

struct EntryPromptPair {
  const char* entry;
  const char* prompt;
};

// The eleven time names, "Never" (no time) first.
extern const char* const prompts[11];
// The ten time entries with their headings, then a null row.
extern const EntryPromptPair sections[11];

// Time indexes.
enum : short {
  time_Never = 0,
  time_StartUp = 1,
  time_ExperimentStartUp = 2,
  time_RunStart = 3,
  time_PracticeStart = 4,
  time_RunEnd = 5,
  time_PracticeEnd = 6,
  time_RunBreak = 7,
};

// One item as the item dialog reads it.
struct SubInfoTokenRec {
  char name[256];
  char dcod[64];
  char type[64];
  char value[256];
  short curType;     // 1-based data type whose prompt is `type`, 0 none
  short curPrompt;   // menu 769 item: when the item is asked
  short curRecord;   // menu 769 item: when the item is logged
  short storeInProject;
  short storeInConsole;
};

constexpr short kTimesMenuID = 769;
constexpr short kDataTypesMenuID = 403;

// The time entry of time `type`, created in "OtherConfiguration" when missing.
EntryRef* TimeEntry(short type);
// Appends `name` (deep) to `list` unless a token already names it.
void AppendUnlisted(EntryRef* list, const char* name);

short GetWhenOf(char* name, char* prefix);
short IsLogged(char* name, EntryRef* item, VersionMarker** vm);
EntryRef* GetLogEntry(short type);
short StoreInLogFile(char* name);
short KillTokenInList(EntryRef* ref, char* name, short checkMod);
EntryRef* LocateGetSubjNum(short warn, short doCalcSetup);
short InsureStdSubjectNumAndGroup(short optional);

short MakeGroupCriteria(char* name, short checkLog);
void RemoveGroupCriteria(char* name);
short GetCriteriaModulo(char* name);
void SetCriteriaModulo(char* name, short mod);
void RenameCriteria(char* oldName, char* newName);

short GetSubInfoTokenRec(EntryRef* items, short which, SubInfoTokenRec* info);
void AddSubInfoTokenRec(EntryRef* items, short where, SubInfoTokenRec* info);

short GetOrChangeSubjectInfoType(AttribWindow* attrWind, EntryRef* ref, char* attribListName, char* changeAttr,
                                 char* name_out, short whichOne, short checkKeyName);
short GetSubjectInfoType(EntryRef* ref, char* attribListName, char* result, short checkKey);
