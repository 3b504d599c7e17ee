// The rename of events and stimuli and the walk that rewrites every
// reference to a renamed event (see the header).
#include "builder_layout/trial/EventReferences.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/codecs/TimingCodecs.h"
#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/ObjectNames.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/LinkCheck.h"
#include "builder_core/tree/TreeSupport.h"
#include "builder_layout/actions/ActionListWindow.h"
#include "builder_layout/stimuli/StimulusObjects.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "script/values/Evaluator.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuesToText.h"

namespace {

// Set before each walk; compared without regard to ASCII case.
std::string searchForEventName;
std::string replaceWithEventName;

constexpr const char* kCrossingValues = "CrossingValues";
constexpr const char* kFactorTable = "FactorTable";
constexpr const char* kEventActions = "EventActions";
constexpr const char* kTrialActions = "TrialActions";
constexpr const char* kActionList = "ActionList";

bool Searched(const char* text) { return text && stricmp_2(text, searchForEventName.c_str()) == 0; }
bool IsWordOf(const char* text, short slot) { return text && stricmp_2(text, BuilderString(slot)) == 0; }
bool IsTableTemplate(EntryRef* ref) { return LocateAttrib(ref, kFactorTable) != nullptr; }

// A value of the editor `slot`; the application's catalogue gives event
// and onset values a general editor and tells them by the definition's name.
bool EditsAs(const TypeAttribDesc* desc, short slot) {
  if (!desc) return false;
  if (IsWordOf(desc->dcod, slot) || IsWordOf(desc->defName, slot)) return true;
  return slot == _str_EVENTS && IsWordOf(desc->defName, _str_EVENT);
}

// Token `pos` as an owned text: onsets and names are not cut at any length.
bool TokenText(EntryRef* attr, SInt16 pos, std::vector<char>* text) {
  if (!attr || pos < 0 || pos >= CountTokens(attr)) return false;
  const char* tok = GetATokWithInfoAndVersions(attr, pos, nullptr, nullptr);
  if (!tok) return false;
  text->assign(tok, tok + std::strlen(tok) + 1);
  return true;
}

// The whole value of `attr`, its tokens one blank apart: an onset is
// written as several tokens and is not cut at any length.
bool WholeText(EntryRef* attr, std::vector<char>* text) {
  if (!attr || CountTokens(attr) < 1) return false;
  infstr inf = newinfstr(256);
  if (!inf) return false;
  EntriesToStringWithVersions(attr, inf, -1, nullptr);
  const char* p = inftext(inf);
  text->assign(p, p + inflength(inf));
  text->push_back(0);
  tossinfstr(inf);
  return true;
}

// Reads an onset; true when it names the searched event.
bool NamesSearched(std::vector<char>* text, SInt32* start, short* fromStart) {
  char ref[256] = "";
  return ReadOnsetString(text->data(), start, ref, fromStart) && Searched(ref);
}

// An onset naming the searched event is anchored at the replacement
// instead, with the same offset and anchor (no anchor word reads as
// "end of"); written as the one token the codec writes.
void CheckStartRefDefinition(EntryRef* attr) {
  std::vector<char> text;
  SInt32 start = 0;
  short fromStart = 0;
  if (!WholeText(attr, &text) || !NamesSearched(&text, &start, &fromStart)) return;
  WriteOnsetString(0, attr, start, replaceWithEventName.c_str(), fromStart, nullptr);
}

// One onset among the values of a list factor's levels: only its token.
void CheckStartRefToken(EntryRef* attr, SInt16 pos) {
  std::vector<char> text;
  SInt32 start = 0;
  short fromStart = 0;
  if (!TokenText(attr, pos, &text) || !NamesSearched(&text, &start, &fromStart)) return;
  std::string onset = std::to_string(start) + " after " + (fromStart ? "start of " : "end of ") + replaceWithEventName;
  SetATok(attr, pos, onset.data());
}

void CheckEventNameToken(EntryRef* attr, SInt16 pos) {
  std::vector<char> text;
  if (!TokenText(attr, pos, &text) || !Searched(text.data())) return;
  std::string name = replaceWithEventName;
  SetATok(attr, pos, name.data());
}

// One call of an action type: its event-typed parameters.
void CheckSingleAction(EntryRef* call) {
  if (!call) return;
  char name[kEntryNameBufferSize] = "";
  if (!GetEntryName(name, call)) return;
  TypeDesc* type = GetActionRecord(name);
  if (!type) return;
  const SInt16 n = CountTokens(call);
  for (short i = 0; i < type->attribCount && i < n; i++)
    if (EditsAs(&type->attribs[i], _str_EVENTS)) CheckEventNameToken(call, i);
}

// Calls are inline entries; they are read as such so that their tokens are
// the ones written back.
std::vector<EntryRef*> RefsOf(EntryRef* attr) {
  std::vector<EntryRef*> out;
  if (!attr) return out;
  const SInt16 saved = callByValueInline;
  callByValueInline = 1;
  SInt16 count = 0;
  TokenValue* refs = GetRefsWithVersions(attr, &count, nullptr);
  callByValueInline = saved;
  for (SInt16 i = 0; refs && i < count; i++)
    if (refs[i].result.ref && ValidRef(refs[i].result.ref)) out.push_back(refs[i].result.ref);
  if (refs) FreeToks(refs, count);
  return out;
}

void CheckSingleActionList(EntryRef* list) {
  for (EntryRef* call : RefsOf(list)) CheckSingleAction(call);
}

// Triples of condition, "=>" and action list.
void CheckActionDefinition(EntryRef* attr) {
  if (!attr) return;
  const SInt16 n = CountTokens(attr);
  for (SInt16 pos = 2; pos < n; pos += 3) {
    const SInt16 saved = callByValueInline;
    callByValueInline = 1;
    EntryRef* list = GetAReferenceWithInfoAndVersions(attr, pos, nullptr, nullptr);
    callByValueInline = saved;
    if (list && ValidRef(list)) CheckSingleActionList(list);
  }
}

using CellCheck = void (*)(EntryRef* cell);

// Every cell of every object's `attrName` under the table's cell values.
void CheckTableValues(EntryRef* table, const char* attrName, CellCheck check) {
  EntryRef* cells = LocateAttrib(table, kCrossingValues);
  for (SInt16 i = 0; cells; i++) {
    EntryRef* object = LocateIndexedAttrib(cells, i);
    if (!object) break;
    EntryRef* attr = LocateAttrib(object, attrName);
    for (SInt16 k = 0; attr; k++) {
      EntryRef* cell = LocateIndexedAttrib(attr, k);
      if (!cell) break;
      check(cell);
    }
  }
}

// One user attribute by its editor code: token `pos`, or every token when
// `pos` is -1 (onsets and actions always take the whole attribute).
void ActualStandardAttribCheck(EntryRef* attr, const AttribItemDef& def, SInt16 pos) {
  if (!attr || !def.desc) return;
  const char* dcod = def.desc->dcod;
  const SInt16 n = CountTokens(attr);
  if (EditsAs(def.desc, _str_EVENTS)) {
    if (pos >= 0) CheckEventNameToken(attr, pos);
    else
      for (SInt16 i = 0; i < n; i++) CheckEventNameToken(attr, i);
  } else if (EditsAs(def.desc, _str_START_REF)) {
    if (pos >= 0) CheckStartRefDefinition(attr);
    else
      for (SInt16 i = 0; i < n; i++) CheckStartRefToken(attr, i);
  } else if (IsWordOf(dcod, _str_ACTIONS)) {
    CheckActionDefinition(attr);
  } else if (stricmp_2(dcod, kActionList) == 0) {
    CheckSingleActionList(attr);
  }
}

// The object's attributes defined by `defs`: token 0 of each, or with
// `everyToken` (a list factor, one token per level) each token; a
// multiple-valued one holds references to the entries of the values.
void CheckStandardAttribList(EntryRef* ref, const AttribItemDef* defs, short count, bool everyToken) {
  for (short d = 0; d < count; d++) {
    EntryRef* attr = LocateAttrib(ref, defs[d].name);
    if (!attr) continue;
    if (!everyToken) {
      ActualStandardAttribCheck(attr, defs[d], 0);
    } else if (defs[d].desc && defs[d].desc->multiple) {
      for (EntryRef* values : RefsOf(attr)) ActualStandardAttribCheck(values, defs[d], -1);
    } else {
      ActualStandardAttribCheck(attr, defs[d], -1);
    }
  }
}

// A table template's own cells of its user attributes.
void CheckOwnTableCells(EntryRef* table, const AttribItemDef* defs, short count) {
  EntryRef* cells = LocateAttrib(table, kCrossingValues);
  std::string own = tree::NameOf(table);
  EntryRef* object = cells ? LocateAttrib(cells, own.c_str()) : nullptr;
  for (short d = 0; object && d < count; d++) {
    EntryRef* attr = LocateAttrib(object, defs[d].name);
    for (SInt16 k = 0; attr; k++) {
      EntryRef* cell = LocateIndexedAttrib(attr, k);
      if (!cell) break;
      ActualStandardAttribCheck(cell, defs[d], 0);
    }
  }
}

void CheckObject(EntryRef* ref) {
  const bool table = IsTableTemplate(ref);
  CheckStartRefDefinition(LocateAttrib(ref, BuilderString(_str_START_REF)));
  if (table) CheckTableValues(ref, BuilderString(_str_START_REF), CheckStartRefDefinition);
  for (const char* actions : {kEventActions, kTrialActions}) {
    CheckActionDefinition(LocateAttrib(ref, actions));
    if (table) CheckTableValues(ref, actions, CheckActionDefinition);
  }
  if (table)
    if (EntryRef* cells = LocateAttrib(ref, kCrossingValues))
      if (LocateAttrib(cells, searchForEventName.c_str())) {
        std::string from = searchForEventName, to = replaceWithEventName;
        ChangeAttribName(cells, from.data(), to.data());
      }
  for (short slot : {_str_EXP_ATTRIBS, _str_GROUP_ATTRIBS, _str_BLOCK_ATTRIBS, _str_TRIAL_ATTRIBS}) {
    short count = 0;
    AttribItemDef* defs = ReadDefinedAttribsList(ref, BuilderString(slot), &count, nullptr);
    if (!defs) continue;
    CheckStandardAttribList(ref, defs, count, false);
    if (table && slot == _str_TRIAL_ATTRIBS) CheckOwnTableCells(ref, defs, count);
    Free(defs);
  }
}

void SetNames(const char* oldName, const char* newName) {
  searchForEventName = oldName;
  replaceWithEventName = newName;
}

}  // namespace

short CheckForEventReferences(EntryRef*, EntryRef* ref, short next, char* nextType, VersionMarker** vm) {
  if (!ref || !ValidRef(ref)) return 1;
  CheckObject(ref);
  // Level 0 would restart at the experiment: an object of no known kind
  // has nothing below it to walk.
  if (next == chk_Exp) return 1;
  CheckAllLinks(ref, next, nextType, CheckForEventReferences, FactorCheckForEventReferences, vm);
  return 1;
}

short FactorCheckForEventReferences(EntryRef*, EntryRef* ref, short next, char* nextType, VersionMarker** vm) {
  if (!ref || !ValidRef(ref)) return 1;
  short count = 0;
  AttribItemDef* defs = ReadDefinedAttribsList(ref, BuilderString(_str_FACTOR_ATTRIBS), &count, nullptr);
  if (defs) {
    if (IsListFactor(ref)) {
      CheckStandardAttribList(ref, defs, count, true);
    } else {
      for (EntryRef* level : tree::LinkRefs(ref, BuilderString(_str_LEVELS)))
        if (ValidRef(level)) CheckStandardAttribList(level, defs, count, false);
    }
    Free(defs);
  }
  CheckAllLinks(ref, next, nextType, SkipCheckLevels, FactorCheckForEventReferences, vm);
  return 1;
}

short SkipCheckLevels(EntryRef*, EntryRef* ref, short next, char* nextType, VersionMarker** vm) {
  if (!ref || !ValidRef(ref)) return 1;
  CheckAllLinks(ref, next, nextType, CheckForEventReferences, FactorCheckForEventReferences, vm);
  return 1;
}

void UpdateEventnameReferences(EntryRef* startRef, const char* oldName, const char* newName) {
  if (!startRef || !oldName || !newName || !ValidRef(startRef)) return;
  SetNames(oldName, newName);
  char* type = nullptr;
  const short level = GetCheckLevel(startRef, &type);
  CheckForEventReferences(nullptr, startRef, level, type, nullptr);
}

short ChangeEventOrStimulusName(EntryRef* aref, char* oldName, char* newName, short isEvent) {
  if (!aref || !oldName || !newName) return 0;
  if (std::strcmp(oldName, newName) == 0) return 1;
  const short word = isEvent ? _str_EVENT : _str_STIMULUS;
  if (stricmp_2(oldName, newName) != 0 && !OKNewName(newName)) {
    const std::string format = BuilderString(_msg_BAD_NAME);
    std::vector<char> text(format.size() + std::strlen(newName) + std::strlen(BuilderString(word)) + 1);
    std::snprintf(text.data(), text.size(), format.c_str(), newName, BuilderString(word));
    MsgPrint(BuilderString(_SB_ERROR), 0, text.data(), 18, nullptr);
    return 0;
  }
  if (isEvent) {
    SetNames(oldName, newName);
    CheckAllLinks(nullptr, chk_Exp, nullptr, CheckForEventReferences, FactorCheckForEventReferences, nullptr);
  }
  if (EntryRef* links = tree::ExistingDataAttrib(aref, BuilderString(_str_LINKS)))
    MatchAndChangeInEntries(links, BuilderString(isEvent ? _str_EVENTS : _str_STIMULI), oldName, newName, 0);
  // An event's stimuli link back to it by name.
  if (isEvent)
    if (EntryRef* stimuli = LocateAttrib(aref, BuilderString(_str_STIMULI)))
      MatchAndChangeInEntries(stimuli, BuilderString(_str_LINKS), oldName, newName, 1);
  ChangeObjectName(aref, BuilderString(word), oldName, newName);
  return 1;
}

void DoEventNameChanged(EntryRef* ref, char* oldName, char* newName) {
  ChangeEventOrStimulusName(ref, oldName, newName, 1);
}

void DoStimulusNameChanged(EntryRef* ref, char* oldName, char* newName) {
  ChangeEventOrStimulusName(ref, oldName, newName, 0);
}
