// Stand-in until the link check lands: the walk of the levels without any
// repair, and the level of an object from its recorded builder type (read
// without creating mirrors). An entry already on the walk's path is passed
// over, so a stored loop is walked once.
#include "builder_core/tree/LinkCheck.h"

#include <cstdio>
#include <vector>

#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/SBxStrings.h"
#include "foundations/lists/StringUtils.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/services/ShellServices.h"

short check_object_links = 1;
short check_attrib_links = 1;

namespace {

std::vector<EntryRef*> walkPath;

bool OnPath(EntryRef* ref) {
  for (EntryRef* r : walkPath)
    if (ReferenceSameEntry(r, ref)) return true;
  return false;
}

// Visits the items of `ref`'s link attribute `slot`; -1 when it has none.
short WalkItems(EntryRef* ref, short slot, short next, short typeSlot, CheckAllLinksFunc doFunc,
                CheckAllLinksFunc factFunc, VersionMarker** vm) {
  EntryRef* attr = LocateAttrib(ref, BuilderString(slot));
  if (!attr) return -1;
  SInt16 count = 0;
  TokenValue* items = GetBuilderRefsWithVersions(attr, &count, vm);
  short result = 1;
  static char types[32][64];
  char* type = types[typeSlot & 31];
  std::snprintf(type, 64, "%s", BuilderString(typeSlot));
  walkPath.push_back(ref);
  for (SInt16 i = 0; items && i < count && result; i++) {
    EntryRef* item = items[i].result.ref;
    if (!item || OnPath(item)) continue;
    CheckAllLinksFunc f = (typeSlot == _str_FACTOR && factFunc) ? factFunc : doFunc;
    result = f ? f(ref, item, next, type, vm) : 1;
  }
  walkPath.pop_back();
  FreeToks(items, count);
  return result;
}

short Factors(EntryRef* ref, CheckAllLinksFunc doFunc, CheckAllLinksFunc factFunc, VersionMarker** vm) {
  const short r = WalkItems(ref, _str_FACTORS, chk_Levels, _str_FACTOR, doFunc, factFunc, vm);
  return r < 0 ? 1 : r;
}

}  // namespace

short CheckAllLinks(EntryRef* ref, short start, char* thisType, CheckAllLinksFunc doFunc, CheckAllLinksFunc factFunc,
                    VersionMarker** vm) {
  (void)thisType;
  if (start == chk_Exp) {
    EntryRef* exp = GetCurExpEntry(0);
    if (!exp) return 0;
    static char word[64];
    std::snprintf(word, sizeof word, "%s", BuilderString(_str_EXPERIMENT));
    return doFunc ? doFunc(ref, exp, chk_ExpFactors, word, vm) : 1;
  }
  if (!ref) return 1;
  DoAppendOneVersion(vm, ref);
  short r = 0;
  switch (start) {
    case chk_ExpFactors:
    case chk_GroupFactors:
    case chk_BlockFactors:
    case chk_TrialFactors:
    {
      // A block's own walk is a group's: its blocks, else its trial types.
      const short next = static_cast<short>(start == chk_BlockFactors ? short{chk_Blocks} : start + 1);
      if (!CheckAllLinks(ref, next, nullptr, doFunc, factFunc, vm)) return 0;
      return LocateAttrib(ref, BuilderString(_str_FACTORS)) ? Factors(ref, doFunc, factFunc, vm) : 1;
    }
    case chk_Groups:
      r = WalkItems(ref, _str_GROUPS, chk_GroupFactors, _str_GROUP, doFunc, factFunc, vm);
      return r < 0 ? CheckAllLinks(ref, chk_GroupFactors, nullptr, doFunc, factFunc, vm) : r;
    case chk_Blocks:
      r = WalkItems(ref, _str_BLOCKS, chk_BlockFactors, _str_BLOCK, doFunc, factFunc, vm);
      return r < 0 ? CheckAllLinks(ref, chk_Trials, nullptr, doFunc, factFunc, vm) : r;
    case chk_Trials:
      r = WalkItems(ref, _str_TRIAL_TYPES, chk_TrialFactors, _str_TRIAL_TYPE, doFunc, factFunc, vm);
      return r < 0 ? CheckAllLinks(ref, chk_TrialFactors, nullptr, doFunc, factFunc, vm) : r;
    case chk_Events:
      r = WalkItems(ref, _str_EVENTS, chk_Stimuli, _str_EVENT, doFunc, factFunc, vm);
      return r < 0 ? 1 : r;
    case chk_Stimuli:
      r = WalkItems(ref, _str_STIMULI, chk_EndPath1, _str_STIMULUS, doFunc, factFunc, vm);
      return r < 0 ? 1 : r;
    case chk_Levels:
      r = WalkItems(ref, _str_LEVELS, chk_LevelFactors, _str_LEVEL, doFunc, factFunc, vm);
      return r < 0 ? 1 : r;
    case chk_LevelFactors:
      return Factors(ref, doFunc, factFunc, vm);
    default:
      return 1;
  }
}

short GetCheckLevel(EntryRef* ref, char** typeOut) {
  static char type[64];
  if (typeOut) *typeOut = nullptr;
  char name[256];
  if (!ref || !GetEntryName(name, ref) || !name[0]) return 0;
  char data[64];
  std::snprintf(data, sizeof data, "%s", BuilderString(_str_BUILDER_DATA));
  EntryRef* entry = LocateEntry(data);
  EntryRef* mirror = entry ? LocateAttrib(entry, name) : nullptr;
  EntryRef* attr = mirror ? LocateAttrib(mirror, BuilderString(_str_OBJECT_TYPE)) : nullptr;
  const char* tok = attr ? GetATokWithInfoAndVersions(attr, 0, nullptr, nullptr) : nullptr;
  if (!tok) return 0;
  const struct {
    short slot, level;
  } levels[] = {{_str_EXPERIMENT, 1}, {_str_GROUP, 3},  {_str_BLOCK, 5},   {_str_TRIAL_TYPE, 7},
                {_str_EVENT, 9},      {_str_STIMULUS, 10}, {_str_FACTOR, 11}, {_str_LEVEL, 12}};
  for (auto& l : levels)
    if (stricmp_2(tok, BuilderString(l.slot)) == 0) {
      std::snprintf(type, sizeof type, "%s", BuilderString(l.slot));
      if (typeOut) *typeOut = type;
      return l.level;
    }
  return 0;
}
