// The crossing information of factor lists and factor tables: the
// sub-attributes of a factors attribute F ("Sets", "Types", "SetNames",
// "Indices", "AccessTypes", "BaseCellWeights", "FactTypes" and the Latin
// partition lists "<set>_LatinSets") that say how consecutive factors form
// sets and how each set is crossed, accessed and indexed. Owns their
// codecs, the routine that keeps them consistent with F's factor tokens,
// and the set arithmetic of the factor-list window, its set dialogs and the
// factor-table grid. The trials builders read the same forms.
//
// Everything lives in the script; callers open the undoable steps.
#pragma once

#include "platform/menus/Menu.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"

struct ListWindowData;

// Crossing-type codes (items of menu 407).
enum : short {
  cross_Norm = 1,
  cross_Between = 2,
  cross_Latin = 3,
  cross_List = 4,
  cross_Use = 5,
  cross_UseReset = 6,
  cross_Static = 7,
  cross_NormBlock = 9,
  cross_BetweenBlock = 10,
  cross_LatinBlock = 11,
  cross_Omit = 13,
};

// Access-type codes (items of menu 415).
enum : short {
  access_Random = 1,
  access_CycleRandom = 2,
  access_RRandom = 3,
  access_BlockRandom = 4,
  access_Sequential = 5,
  access_LeastUsedRandom = 6,
  access_Factor = 8,
};

// Set-index types (items of menu 416).
enum : short {
  indexby_SubjectInGroup = 1,
  indexby_RunOfSubject = 2,
  indexby_RunInGroup = 3,
  indexby_Subject = 4,
  indexby_Run = 5,
  indexby_Group = 6,
  indexby________1 = 7,
  indexby_Custom = 8,
  indexby________2 = 9,
  indexby_Default = 10,
};

// Flags of `UpdateCrossingInfo`: the optional sub-attributes made when missing.
enum : short {
  ci_Types = 1,
  ci_SetNames = 2,
  ci_Indices = 4,
  ci_FactTypes = 8,
  ci_AccessTypes = 0x10,
  ci_BaseCellWeights = 0x20,
  ci_EmptySet = 0x40,  // one empty set "0" when there are no factors and no sets
};

constexpr short kCrossingTypesMenuID = 407;
constexpr short kTableAccessMenuID = 415;
constexpr short kSetIndexMenuID = 416;

extern MenuHandle tableAccesMenu;
extern MenuHandle setTypes;

// The windows that follow the choice of a crossing type: the Latin-square
// partitions window and the set-index dialog (tests may put others here).
extern void (*gLatinPartitionsHook)(EntryRef* list, short set);
extern void (*gSetIndexDialogHook)(EntryRef* indices, short which);

// Brings F's crossing information in line with its factors; the number of sets.
short UpdateCrossingInfo(EntryRef* ref, short flags);
short ChangeSetCountFor(EntryRef* ref, short itemPos, short direction);
short DecrementSetFor(EntryRef* ref, short itemPos);
short IncrementSetFor(EntryRef* ref, short itemPos);
// Deletes the factor names of F that name no entry, each from its set: the
// set shrinks, or goes with its per-set tokens when it held only that
// factor. The repair joins the current step when made outside one.
void DropMissingFactors(EntryRef* ref);
// The set of the factor at `itemPos` (a negative value is set -1-itemPos),
// -1 past the sets; the set's name into `setName` (64 bytes) when given.
short GetItemSet(EntryRef* ref, short itemPos, char* setName);
short GetSetPosition(EntryRef* ref, char* setName, short* setStart, short* setLength, VersionMarker** vm);
void DeleteFactorSet(EntryRef* ref, short which, short setNamesUsed);
// Drops set `which`'s token from every per-set list F has ("Sets", "Types",
// "SetNames", "Indices", "AccessTypes", "BaseCellWeights", "SetScopes") and
// its Latin attribute, so that the later sets keep their own tokens. The
// set's factors are the caller's.
void RemoveSetFromLists(EntryRef* ref, short which);
void SetCrossingType(EntryRef* list, short set, short cross_type);
void SetCrossingTypeIndex(EntryRef* list, short which, short type);
void UpdateSetNumbers(ListWindowData* data);
void UpdateSetTypes(ListWindowData* data);

// Codecs.
short CrossingTypeFromString(const char* string);
void StringFromCrossingType(char* buffer, short type);
short StringToTableAcessType(const char* string);
void TableAcessTypeToString(char* result, short type);
MenuHandle GetTableAccessTypeMenu();

short ReadSetIndexType(EntryRef* ref, short pos);
short WriteSetIndexType(EntryRef* ref, short pos, short index);
short InsureSubjectInfoEntry(char* name);

void ValidateLatin(EntryRef* latin, EntryRef* ref);

// The name of set `set`'s Latin attribute in `F` ("<name>_LatinSets").
void LatinAttribName(EntryRef* ref, short set, char* name);
