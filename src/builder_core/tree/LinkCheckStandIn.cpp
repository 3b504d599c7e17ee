// Stand-in until the builder core's link check lands: the walk of the
// experiment's tree by its link attributes, repairing nothing.
#include "builder_core/tree/LinkCheck.h"

#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/SBxStrings.h"
#include "foundations/lists/StringUtils.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/services/ShellServices.h"

// Visits the experiment's tree through its link attributes and writes nothing itself.
// CheckAllLinks starts at the current experiment or a given object and calls Walk, which chooses
// the attribute for the level and lets WalkItems call the visitor. CallCheckAllLinksBack, used as
// visitor, calls CheckAllLinks again one level down. A 0 from a visitor is passed back up and ends
// the walk.
short check_object_links = 1;
short check_attrib_links = 1;

namespace {

char* Word(short s) { return const_cast<char*>(BuilderString(s)); }

// Visits the items of `ref`'s link attribute `attr` as `type`, next level `next`.
short WalkItems(EntryRef* ref, short attr, short next, short type, CheckAllLinksFunc func, VersionMarker** vm) {
  EntryRef* list = LocateAttrib(ref, Word(attr));
  if (!list) return 1;
  short count = 0;
  TokenValue* items = GetBuilderRefsWithVersions(list, &count, vm);
  short go = 1;
  // A 0 ends the loop but not the function, so the tokens are still freed. They must last until
  // then, as each reference is read from them.
  for (short i = 0; go && i < count; i++) go = func(ref, items[i].result.ref, next, Word(type), vm);
  FreeToks(items, count);
  return go;
}

short WalkFactors(EntryRef* ref, CheckAllLinksFunc doFunc, CheckAllLinksFunc factFunc, VersionMarker** vm) {
  return WalkItems(ref, _str_FACTORS, chk_Levels, _str_FACTOR, factFunc ? factFunc : doFunc, vm);
}

bool Has(EntryRef* ref, short attr) { return LocateAttrib(ref, Word(attr)) != nullptr; }

short Walk(EntryRef* ref, short level, CheckAllLinksFunc doFunc, CheckAllLinksFunc factFunc, VersionMarker** vm) {
  switch (level) {
    case chk_ExpFactors:
    case chk_GroupFactors:
    case chk_BlockFactors:
    case chk_TrialFactors: {
      // Groups and blocks both go on at chk_Blocks, so a block may hold blocks; one without them
      // goes on to its trial types.
      const short inner = level == chk_ExpFactors ? chk_Groups : level == chk_TrialFactors ? chk_Events : chk_Blocks;
      if (!Walk(ref, inner, doFunc, factFunc, vm)) return 0;
      return WalkFactors(ref, doFunc, factFunc, vm);
    }
    case chk_Groups:
      // Goes straight to blocks, past chk_GroupFactors: the factors of this object are visited by
      // the case that called for its groups.
      if (!Has(ref, _str_GROUPS)) return Walk(ref, chk_Blocks, doFunc, factFunc, vm);
      return WalkItems(ref, _str_GROUPS, chk_GroupFactors, _str_GROUP, doFunc, vm);
    case chk_Blocks:
      if (!Has(ref, _str_BLOCKS)) return Walk(ref, chk_Trials, doFunc, factFunc, vm);
      return WalkItems(ref, _str_BLOCKS, chk_BlockFactors, _str_BLOCK, doFunc, vm);
    case chk_Trials:
      if (!Has(ref, _str_TRIAL_TYPES)) return Walk(ref, chk_Events, doFunc, factFunc, vm);
      return WalkItems(ref, _str_TRIAL_TYPES, chk_TrialFactors, _str_TRIAL_TYPE, doFunc, vm);
    case chk_Events:
      return WalkItems(ref, _str_EVENTS, chk_Stimuli, _str_EVENT, doFunc, vm);
    case chk_Stimuli:
      return WalkItems(ref, _str_STIMULI, chk_EndPath1, _str_STIMULUS, doFunc, vm);
    case chk_Levels: {
      const char* isList = GetAttribTok(ref, "IsList", 0);
      // Only 0 and FALSE mean no; another value, such as 1, makes it a list factor and its levels
      // are not visited. Without the attribute they are.
      if (isList && stricmp_2(isList, "0") && stricmp_2(isList, "FALSE")) return 1;
      return WalkItems(ref, _str_LEVELS, chk_LevelFactors, _str_LEVEL, doFunc, vm);
    }
    case chk_LevelFactors:
      return WalkFactors(ref, doFunc, factFunc, vm);
    default:
      return 1;
  }
}

}  // namespace

short CheckAllLinks(EntryRef* ref, short start, char*, CheckAllLinksFunc doFunc, CheckAllLinksFunc factFunc,
                    VersionMarker** vm) {
  if (start == chk_Exp) {
    EntryRef* exp = GetCurExpEntry(-1);
    return exp ? doFunc(ref, exp, chk_ExpFactors, Word(_str_EXPERIMENT), vm) : 0;
  }
  if (vm) *vm = AppendOneVersion(*vm, ref);
  return Walk(ref, start, doFunc, factFunc, vm);
}

short CallCheckAllLinksBack(EntryRef*, EntryRef* ref, short next, char* nextType, VersionMarker** x) {
  // Passes itself for factors too, so they are walked on into their levels.
  return CheckAllLinks(ref, next, nextType, CallCheckAllLinksBack, CallCheckAllLinksBack, x);
}

short GetCheckLevel(EntryRef* ref, char** typeOut) {
  // The numbers are the chk_ levels at which the walk inside each type begins, such as 3 for
  // chk_GroupFactors.
  static const short types[][2] = {{_str_EXPERIMENT, 1}, {_str_GROUP, 3},  {_str_BLOCK, 5},  {_str_TRIAL_TYPE, 7},
                                   {_str_EVENT, 9},      {_str_STIMULUS, 10}, {_str_FACTOR, 11}, {_str_LEVEL, 12}};
  const char* type = GetDataAttribTokWithVersions(ref, Word(_str_OBJECT_TYPE), 0, nullptr);
  for (auto& t : types)
    if (type && !stricmp_2(type, BuilderString(t[0]))) {
      if (typeOut) *typeOut = Word(t[0]);
      return t[1];
    }
  if (typeOut) *typeOut = nullptr;
  return 0;
}
