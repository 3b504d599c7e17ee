// Stand-in until the builder core's object kinds land: the table's rows
// without procedures, and icons from the object's builder type alone.
#include "builder_core/entry/ObjectKinds.h"

#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/SBxStrings.h"
#include "foundations/lists/StringUtils.h"
#include "script/values/AttribLocation.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"

// Backs two services of the builder core: a table of kind rows that is plain data, and an icon
// choice made from an object's own attributes. In the table, rows pair a kind code with builder
// string slots, a clipboard flavor, flags and an icon, while windows and procedures start null.
// Several rows share `otherInScript`, so the type alone doesn't identify a row and the icon has to
// be matched too. The row of type 0 ends the table. GetIconNumber doesn't read the table; it tests
// the current experiment first, then the recorded type, and falls back to 179.
ObjectWindowRec objProcRecs[] = {
    {groupsInScript, 3, 3, 4, '!grp', 1, 180, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 1, 1, 0, 1, 180},
    {blocksInScript, 5, 5, 7, '!blk', 1, 181, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 1, 1, 1, 1, 0},
    {factorsInScript, 8, 10, 9, '!fac', 1, 183, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, 0, 0, 0, 0},
    {levelsInScript, 22, 22, 23, '!lvl', 1, 184, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 1, 1, 0, 1, 0},
    {trialTypesInScript, 24, 24, 25, '!trl', 1, 182, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 1, 1, 1, 1, 0},
    {otherInScript, 24, 26, 25, '!trl', 0, 188, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 1, 1, 1, 1, 0},
    {eventsInScript, 28, 28, 29, '!evt', 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 1, 0, 1, 0, 0},
    {trashInScript, 34, 34, 0, 0, 0, 178, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0},
    {stimuliInScript, 30, 30, 31, '!stm', 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 1, 0, 1, 0, 0},
    {otherInScript, 2, 2, 0, '!exp', 0, 129, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 1, 1, 0, 1, 0},
    {otherInScript, 5, 5, 7, '!blk', 0, 185, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 1, 1, 1, 1, 0},
    {otherInScript, 8, 10, 9, '!fac', 0, 187, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, 0, 0, 1, 0},
    {otherInScript, 8, 10, 9, '!fac', 0, 195, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, 0, 0, 1, 0},
    {otherInScript, 8, 10, 9, '!fac', 0, 194, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, 0, 0, 1, 0},
    {otherInScript, 87, 87, 87, '?\?\?\?', 0, 179, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0},
};

// The type attribute is read through `vm`, and a missing type makes the `is` tests fail, which
// leaves 179. Blocks and trial types need a second look: a block that has the attribute named by
// `_str_BLOCKS` gets 185 instead of 181, and a trial type with a FactorTable gets 188 instead of
// 182.
SInt32 GetIconNumber(EntryRef* ref, VersionMarker** vm) {
  const char* type = GetDataAttribTokWithVersions(ref, const_cast<char*>(BuilderString(_str_OBJECT_TYPE)), 0, vm);
  short icon = 179;
  auto is = [&](short s) { return type && !stricmp_2(type, BuilderString(s)); };
  EntryRef* exp = GetCurExpEntry(-1);
  if (exp && ReferenceSameEntry(exp, ref)) icon = 129;
  else if (is(_str_GROUP)) icon = 180;
  else if (is(_str_BLOCK)) icon = LocateAttrib(ref, BuilderString(_str_BLOCKS)) ? 185 : 181;
  else if (is(_str_TRIAL_TYPE)) icon = LocateAttrib(ref, "FactorTable") ? 188 : 182;
  else if (is(_str_FACTOR)) icon = 183;
  else if (is(_str_LEVEL)) icon = 184;
  // Packs two numbers into one: with ApplicationResource 3 and icon 181 the result is 3 * 65536 +
  // 181 = 196789. NewHierLink masks with 0xFFFF to get 181 back.
  return (SInt32(ApplicationResource) << 16) | icon;
}
short (*BuilderMenuItemHandler)(short which) = nullptr;
