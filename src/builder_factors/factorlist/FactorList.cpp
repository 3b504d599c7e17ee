// Creating, initialising, removing and adding factors.
#include "builder_factors/factorlist/FactorList.h"

#include <string>
#include <vector>

#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/tree/TreeSupport.h"
#include "builder_factors/factor/FileFactorWindow.h"
#include "builder_factors/factorlist/FactorListWindow.h"
#include "builder_factors/factorlist/FactorNaming.h"
#include "builder_factors/forms/CrossingInfo.h"
#include "foundations/lists/StringUtils.h"
#include "platform/menus/Menu.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

namespace {

// The token position of `factor` among the references of `list`, or -1.
short PositionIn(EntryRef* list, EntryRef* factor) {
  const std::vector<EntryRef*> refs = tree::ListRefs(list);
  for (size_t i = 0; i < refs.size(); i++)
    if (ReferenceSameEntry(refs[i], factor)) return static_cast<short>(i);
  return -1;
}

// The position of the token `name` in `list` (ASCII case ignored), or -1.
short TokenPosition(EntryRef* list, const std::string& name) {
  const short n = list ? CountTokens(list) : 0;
  for (short i = 0; i < n; i++) {
    const char* tok = GetATokWithInfoAndVersions(list, i, nullptr, nullptr);
    if (tok && stricmp_2(tok, name.c_str()) == 0) return i;
  }
  return -1;
}

// Takes the factor out of one owner's factor list and then out of its "FactorTable". The name is
// read before DismissObject runs, because the table is searched by that name rather than by
// reference. A factor not found in the list ends the work before the table is looked at.
void RemoveFromOwner(EntryRef* factor, EntryRef* owner) {
  const std::string name = tree::NameOf(factor);
  EntryRef* list = LocateAttrib(owner, BuilderString(_str_FACTORS));
  const short p = list ? PositionIn(list, factor) : -1;
  if (p < 0) return;
  // The token is removed by name here only when DecrementSetFor returns 0; the table below follows
  // the same pattern with KillATok.
  if (!DecrementSetFor(list, p)) MatchAndChange(list, name.c_str(), nullptr);
  std::string ownerName = tree::NameOf(owner);
  DismissObject(factor, ownerName.data());
  UpdateCrossingInfo(list, 0);
  EntryRef* table = LocateAttrib(owner, "FactorTable");
  const short q = TokenPosition(table, name);
  if (q < 0) return;
  if (!DecrementSetFor(table, q)) {
    KillATok(table, q, 1);
    // "FactTypes" runs parallel to the table's tokens, so the same index goes from both; the list
    // may be shorter, hence the count test.
    if (EntryRef* factTypes = LocateAttrib(table, "FactTypes"))
      if (q < CountTokens(factTypes)) KillATok(factTypes, q, 1);
  }
  UpdateCrossingInfo(table, 0);
}

}  // namespace

// The sign of the argument tells an icon from a list type: -ft_File asks for a file list factor,
// while kFileListFactorIcon reaches the same type through TranslateIconType.
EntryRef* CreateFactorObject(short create) {
  const short type = create > 0 ? TranslateIconType(create) : static_cast<short>(-create);
  if (!factorTypes) factorTypes = GetMenu(kFactorKindMenuID);
  return CreateNewTypedObject(BuilderString(_str_FACTOR), BuilderString(_str_LIST), factorTypes, "List Type:",
                              InitListType, type);
}

// Passed to CreateNewTypedObject as its initialiser. Types without a case, such as ft_Free, write
// nothing.
void InitListType(EntryRef* ref, SInt32 type) {
  if (!ref) return;
  switch (type) {
    case ft_Compact: InitListFactor(ref); break;
    case ft_File: InitFileSingListFactor(ref); break;
    case ft_Single: InitSingListFactor(ref); break;
    default: break;
  }
}

void RemoveFactor(EntryRef* ref, EntryRef* from) {
  if (!ref || !ValidRef(ref)) return;
  if (from) {
    RemoveFromOwner(ref, from);
    return;
  }
  // Holds the factor until the final TrashRef, since each removal may dismiss it.
  UntrashRef(ref);
  EntryRef* links = LocateDataAttrib(ref, BuilderString(_str_LINKS));
  // The owners are copied out and held before the first removal, because dismissing the factor can
  // change the links being walked.
  std::vector<EntryRef*> owners = tree::ListRefs(links);
  for (EntryRef* owner : owners) UntrashRef(owner);
  for (EntryRef* owner : owners) RemoveFromOwner(ref, owner);
  for (EntryRef* owner : owners) TrashRef(owner);
  TrashBuilderEntry(ref);
  TrashRef(ref);
}

short AddFactorToObject(EntryRef* ref, EntryRef* factor) {
  if (!ref || !factor) return 1;
  std::string factors = BuilderString(_str_FACTORS);
  const short kind = GetListFactorType(factor);
  if (kind != kListFactorWithListIcon && kind != kFileListFactorIcon) {
    StandardConnectObject(ref, factor, factors.data());
    return 1;
  }
  EntryRef* list = LocateOrCreateAttrib(ref, factors.c_str());
  // The value returned before linking is the set index that receives cross_List afterwards, so
  // this must precede StandardConnectObject. The list is located again after linking, and the last
  // update brings the crossing attributes in line.
  const short s = list ? UpdateCrossingInfo(list, ci_Types) : 0;
  StandardConnectObject(ref, factor, factors.data());
  if ((list = LocateAttrib(ref, factors.c_str()))) {
    SetCrossingType(list, s, cross_List);
    UpdateCrossingInfo(list, 0);
  }
  return 1;
}
