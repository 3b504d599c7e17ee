// Renaming factors and levels, their links and the list-factor set-up.
#include "builder_factors/factorlist/FactorNaming.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/attributes/AttributesWindow.h"
#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/ObjectNames.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/tree/TreeSupport.h"
#include "builder_core/tree/ValueLinks.h"
#include "builder_factors/forms/CrossingInfo.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "script/edit/EditInterface.h"
#include "script/edit/ScriptWrite.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

// The builder string is the format: the name fills its first slot, the word for the kind of thing
// its second. The buffer is sized from the text and the name plus 64 bytes for the word, and
// snprintf cuts a longer message instead of writing past the end.
void BadName(const char* name, short word) {
  const std::string text = BuilderString(_msg_BAD_NAME);
  std::vector<char> message(text.size() + std::strlen(name) + 64);
  std::snprintf(message.data(), message.size(), text.c_str(), name, BuilderString(word));
  MsgPrint(BuilderString(_SB_ERROR), 0, message.data(), 18, nullptr);
}

// The position of the token `name` in `list` (ASCII case ignored), or -1.
short TokenPosition(EntryRef* list, const char* name) {
  // A null list counts as empty, so an attribute that was not found can be passed straight in and
  // gives -1. With duplicate names the first position wins.
  const short n = list ? CountTokens(list) : 0;
  for (short i = 0; i < n; i++) {
    const char* tok = GetATokWithInfoAndVersions(list, i, nullptr, nullptr);
    if (tok && stricmp_2(tok, name) == 0) return i;
  }
  return -1;
}

// The Latin partitions of the set holding the factor at `pos` of `list`
// name it too; without this the next balancing would drop the new name
// into a partition of its own.
void RenameInLatinSet(EntryRef* list, short pos, const char* oldName, const char* newName) {
  // The set is found by position, not by name, so this works although both callers have already
  // put the new name into the list. A position of -1 from TokenPosition is accepted and changes
  // nothing.
  if (!list || pos < 0) return;
  const short set = GetItemSet(list, pos, nullptr);
  if (set < 0) return;
  char latinName[256];
  LatinAttribName(list, set, latinName);
  EntryRef* latin = LocateAttrib(list, latinName);
  // Token by token: the separators name no entry and must stay.
  const short n = latin ? CountTokens(latin) : 0;
  for (short i = 0; i < n; i++) {
    const char* tok = GetATokWithInfoAndVersions(latin, i, nullptr, nullptr);
    // The loop goes on after a match, so a name that stands in several partitions is changed in
    // each of them.
    if (!tok || stricmp_2(tok, oldName) != 0) continue;
    std::string to = newName;
    SetOrAddATok(latin, i, to.data());
  }
}

bool Is(const char* text, short slot) { return text && stricmp_2(text, BuilderString(slot)) == 0; }

}  // namespace

// Renames factor-table columns in the objects that `ref_ref` refers to. The table and its
// "FactTypes" attribute run in parallel, so the position of the old name also picks its kind. With
// columns A and B, renaming B gives position 1, and token 1 of "FactTypes" decides. The last
// parameter is unused.
void QualifiedMatchAndChangeInEntries(EntryRef* ref_ref, const char* attribName, const char* oldName,
                                      const char* newName, short) {
  if (!ref_ref) return;
  short n = 0;
  TokenValue* refs = GetBuilderRefsWithVersions(ref_ref, &n, nullptr);
  for (short i = 0; refs && i < n; i++) {
    EntryRef* table = refs[i].result.ref ? LocateAttrib(refs[i].result.ref, attribName) : nullptr;
    EntryRef* factTypes = table ? LocateAttrib(table, "FactTypes") : nullptr;
    if (!factTypes) continue;
    const short k = TokenPosition(table, oldName);
    if (k < 0) continue;
    // Only a column that stands for a factor entry outside the table.
    const char* kind = GetATokWithInfoAndVersions(factTypes, k, nullptr, nullptr);
    if (!kind || !startsWith(kind, "Ext")) continue;
    std::string to = newName;
    SetOrAddATok(table, k, to.data());
    RenameInLatinSet(table, k, oldName, newName);
  }
  // The token array belongs to this function and is freed after the loop, which still reads
  // references out of it.
  if (refs) FreeToks(refs, n);
}

// Follows the links outward before touching the factor: first the factor lists that name it with
// their Latin partitions, then factor tables, its levels, its linked items, and the entry's own
// name last. It opens no undoable step, so the caller has to wrap it in one.
void RenameFactor(EntryRef* ref, char* oldName, char* newName) {
  if (!ref || !oldName || !newName) return;
  if (EntryRef* links = tree::ExistingDataAttrib(ref, BuilderString(_str_LINKS))) {
    MatchAndChangeInEntries(links, BuilderString(_str_FACTORS), oldName, newName, 0);
    for (EntryRef* owner : tree::ListRefs(links)) {
      EntryRef* list = LocateAttrib(owner, BuilderString(_str_FACTORS));
      // The list has just been changed, so the position is looked up under the new name. An owner
      // without a factor list gives a null list and is passed over.
      RenameInLatinSet(list, TokenPosition(list, newName), oldName, newName);
    }
    QualifiedMatchAndChangeInEntries(links, "FactorTable", oldName, newName, 0);
  }
  // List factors have no linked levels to visit; ConnectToFactor refuses to link one to them.
  if (!IsListFactor(ref))
    if (EntryRef* levels = LocateAttrib(ref, BuilderString(_str_LEVELS)))
      MatchAndChangeInEntries(levels, BuilderString(_str_LINKS), oldName, newName, 1);
  if (EntryRef* items = tree::ExistingDataAttrib(ref, BuilderString(_str_LINKED_ITEMS)))
    for (EntryRef* item : tree::ListRefs(items)) ChangeLinkedItemName(item, oldName, newName);
  ChangeObjectName(ref, BuilderString(_str_FACTOR), oldName, newName);
}

// Returns 0 for an unchanged or refused name and 1 after a rename. `oldName` is also an output and
// needs room for 256 bytes; `buffer` may be null and receives the text as typed, even when the
// name is then refused.
short GeneralChangeFactorName(DialogPtr dialog, char* buffer, char* oldName, short item, EntryRef* ref) {
  if (!dialog || !oldName || !ref) return 0;
  Str255 typed;
  GetDItemText(dialog, item, typed);
  std::vector<char> name(typed + 1, typed + 1 + typed[0]);
  name.push_back(0);
  if (buffer) nstrcpy(buffer, name.data(), 256);
  if (std::strcmp(name.data(), oldName) == 0) return 0;
  // OKNewName trims its argument; the check works on a copy.
  std::vector<char> checked = name;
  // A change of case alone, such as "probe" to "Probe", skips the name check and keeps the typed
  // text. Other names must pass, and the trimmed copy is the one used.
  if (stricmp_2(name.data(), oldName) != 0 && !OKNewName(checked.data())) {
    BadName(name.data(), _str_LIST);
    return 0;
  }
  if (stricmp_2(name.data(), oldName) != 0) name = checked;
  std::vector<char> old(oldName, oldName + std::strlen(oldName) + 1);
  // One step spans the factor and its references, so a single undo takes back the whole rename.
  StartScriptUndoable(dialog, "Rename");
  RenameFactor(ref, old.data(), name.data());
  EndScriptUndoable();
  // Read back from the entry, so the caller's copy holds the name the factor really has now and
  // the next comparison starts from it.
  nstrcpy(oldName, tree::NameOf(ref).c_str(), 256);
  return 1;
}

short ChangeLevelName(EntryRef* ref, char* oldName, char* newName) {
  if (!ref || !oldName || !newName) return 0;
  // The check trims `newName` in place, so the links and the entry below both get the trimmed
  // name. Unlike the factor rename, a change of case alone is checked too.
  if (!OKNewName(newName)) {
    BadName(newName, _str_LEVEL);
    return 0;
  }
  if (EntryRef* links = tree::ExistingDataAttrib(ref, BuilderString(_str_LINKS)))
    MatchAndChangeInEntries(links, BuilderString(_str_LEVELS), oldName, newName, 0);
  ChangeObjectName(ref, BuilderString(_str_LEVEL), oldName, newName);
  return 1;
}

// Fits ChangeLevelName to the callback the attributes window takes. The result is dropped, so a
// refusal reaches the user through BadName's message.
void ChangeLevelNameProc(EntryRef* ref, char* oldName, char* newName) { ChangeLevelName(ref, oldName, newName); }

void OpenLevelAttribs(EntryRef* level, HierRec*, SInt32) {
  if (!level) return;
  // The fields of a level are defined by its factor. With several linked factors the first one
  // supplies them; a level without a factor opens no window.
  const std::vector<EntryRef*> factors = tree::ListRefs(tree::ExistingDataAttrib(level, BuilderString(_str_LINKS)));
  if (factors.empty()) return;
  EntryRef* fields = LocateOrCreateDataAttrib(factors.front(), BuilderString(_str_FACTOR_ATTRIBS));
  OpenGeneralAttribsWindow(level, kLevelIcon, ChangeLevelNameProc, 0, fields, nullptr, nullptr);
}

// Accepts a level and nothing else; -1 means the connection was refused before anything was
// written. ConnectToLevel is the mirror image, taking a factor.
short ConnectToFactor(EntryRef* ref, EntryRef* connect, char* type) {
  if (!ref || !connect || IsListFactor(ref) || !Is(type, _str_LEVEL)) return -1;
  std::string levels = BuilderString(_str_LEVELS);
  return StandardConnectObject(ref, connect, levels.data());
}

short ConnectToLevel(EntryRef* ref, EntryRef* connect, char* type) {
  if (!ref || !connect || !Is(type, _str_FACTOR)) return -1;
  std::string factors = BuilderString(_str_FACTORS);
  return StandardConnectObject(ref, connect, factors.data());
}

void InitListFactor(EntryRef* ref) {
  if (EntryRef* flag = ref ? LocateOrCreateAttrib(ref, "IsList") : nullptr) {
    std::string word = GlobalString(sc_TRUE_WORD);
    SetOrAddATok(flag, 0, word.data());
  }
}

// Marks the entry as a list factor and gives it a list attribute, either through the dialog or
// with default type and value. A result of 0 means a null entry or a declined dialog; in the
// latter case "IsList" is already set.
short InitSingleListFactor(EntryRef* ref, short linkThis, short extra_flags) {
  if (!ref) return 0;
  InitListFactor(ref);
  const char* fieldList = BuilderString(_str_FACTOR_ATTRIBS);
  if (options.askObjName) {
    char name[256];
    nstrcpy(name, BuilderString(_str_LIST), sizeof name);
    if (!GetAttribType(ref, fieldList, name, static_cast<short>(extra_flags + 18))) return 0;
  } else {
    AddObjAttributeType(ref, fieldList, BuilderString(_str_LIST), BuilderString(_str_DEFAULT_TYPE),
                        BuilderString(_str_DEFAULT_ATTRIB));
  }
  EntryRef* list = LocateOrCreateAttrib(ref, BuilderString(_str_LIST));
  if (list && linkThis) {
    // The placeholder creates token 0, which the expression THIS->, followed by the levels
    // attribute's name, then takes over.
    char placeholder[] = "x";
    AddATok(list, 0, 0, placeholder);
    char expr[256];
    std::snprintf(expr, sizeof expr, "THIS->%s", BuilderString(_str_LEVELS));
    GetOrSetExpression(list, 0, expr, sizeof expr, expr_WRITE_EXPR);
  }
  return 1;
}

short InitSingListFactor(EntryRef* ref) { return InitSingleListFactor(ref, 0, 0); }
