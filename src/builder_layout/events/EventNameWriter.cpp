// Reading one event's summary for the trial window, and the 'EVTS' editor
// that writes chosen event names into an attribute.
#include "builder_layout/events/EventNameWriter.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/config/KeywordMenus.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/hierarchy/Hierarchy.h"
#include "builder_core/tree/ObjectLists.h"
#include "builder_core/values/RelatedAttribs.h"
#include "builder_core/values/ValueChanges.h"
#include "builder_core/choosers/ObjectChooser.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "foundations/messages/StringConstants.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuesToText.h"
#include "shell/startup/ShellGlobals.h"

namespace {

// A single byte in Mac Roman, so it adds just one to the length count.
constexpr unsigned char kEllipsis = 0xC9;
// Shown characters of the direct value before the ellipsis.
constexpr size_t kValueKeep = 38;

// Cuts by bytes and ends the text with a NUL whenever `size` is not zero; a null source gives an
// empty text. With size 5, "Stimulus" becomes "Stim".
void CopyCut(char* to, const char* from, size_t size) {
  if (!size) return;
  const size_t n = from ? std::min(std::strlen(from), size - 1) : 0;
  if (n) std::memcpy(to, from, n);
  to[n] = 0;
}

// The direct value as a length-prefixed text of at most 39 characters.
void SetValueText(unsigned char* value, const char* text) {
  // 38 characters are copied whole with length 38. 39 or more become the first 38 plus the
  // ellipsis, with length 39. The target needs 40 bytes including the length byte, and no NUL is
  // written.
  size_t n = std::strlen(text);
  if (n > kValueKeep) {
    std::memcpy(value + 1, text, kValueKeep);
    value[kValueKeep + 1] = kEllipsis;
    value[0] = static_cast<unsigned char>(kValueKeep + 1);
    return;
  }
  std::memcpy(value + 1, text, n);
  value[0] = static_cast<unsigned char>(n);
}

// Menu items count from 1 and the catalogue from 0, so item 1 is sbOdevs[0]. A type outside the
// catalogue gives null, which ReadEventData shows as icon 0.
TypeDesc* EventTypeDesc(const char* type) {
  if (!sbOdevs || sbOdevCount <= 0) return nullptr;
  const short item = EventTypeToMenuItem(type);
  return (item >= 1 && item <= sbOdevCount) ? &sbOdevs[item - 1] : nullptr;
}

// Finds the attribute whose prompt matches the type's `direct` text and looks it up through the
// hierarchy, so an inherited value can show as well. A type flagged '!' keeps an empty value,
// while a missing type or attribute shows the unknown text.
void ReadDirectValue(SBEventData* evt, TypeDesc* type) {
  evt->value[0] = 0;
  if (type && type->flags[0] == '!') return;
  const char* attribName = nullptr;
  for (short i = 0; type && i < type->attribCount && !attribName; i++)
    if (stricmp_2(type->attribs[i].cprompt, type->direct) == 0) attribName = type->attribs[i].attrib;
  short outFlags = 0;
  EntryRef* attr = attribName ? LocateHierAttrib(evt->ref, attribName, evt->hrec, 0, &outFlags, &evt->vm) : nullptr;
  if (!attr) {
    SetValueText(evt->value, BuilderString(_str_UNKNOWN));
    return;
  }
  // One more than shown, so a cut text is told from one that just fits.
  char text[kValueKeep + 3] = {0};
  // Both branches must leave version markers, or a change of the value would go unnoticed. The
  // first call records them itself; the second needs AppendOneExprVersion.
  if (options.hierarchyOpen) {
    EntriesToBufferWithVersions(attr, text, 1, sizeof text, &evt->vm);
  } else {
    ExpressionsToString(attr, text, sizeof text);
    evt->vm = AppendOneExprVersion(evt->vm, attr);
  }
  SetValueText(evt->value, text);
}

// The defaults set first are what an event without an onset keeps: start 0 and no link. Unlike the
// direct value, the onset is looked up without inheritance.
void ReadOnset(SBEventData* evt) {
  evt->start = 0;
  evt->linkName[0] = 0;
  evt->linkBefore = 0;
  const char* onsetName = BuilderString(_str_START_REF);
  short outFlags = 0;
  EntryRef* onset = LocateHierAttrib(evt->ref, onsetName, evt->hrec, HIER_NO_INHERIT, &outFlags, &evt->vm);
  char text[256] = {0};
  if (onset) EntriesToBufferWithVersions(onset, text, -1, sizeof text, &evt->vm);
  bool empty = true;
  for (const char* p = text; *p && empty; p++) empty = *p == ' ' || *p == '\t';
  if (empty) {
    // A blank onset may still have an attribute of the event's own. Its version is recorded so
    // that filling it in later is noticed.
    if (EntryRef* own = LocateAttrib(evt->ref, onsetName)) DoAppendOneVersion(&evt->vm, own);
    return;
  }
  ReadOnsetString(text, &evt->start, evt->linkName, &evt->linkBefore);
}

// The state of one run of the 'EVTS' chooser; the chooser's filter has no
// data of its own.
struct WriterState {
  // Owned by the run: WriteEventName frees the list itself, as this struct has no destructor.
  EntryRef** connected = nullptr;
  short connectedCount = 0;
  std::vector<std::string> current;  // shown names to preselect
  EntryRef* base = nullptr;          // preselected when `current` is empty
};
// Points to a local of WriteEventName and is set only while its chooser runs.
WriterState* writer = nullptr;

// Returns 0 to leave an event out, 1 to offer it, and adds filter_SELECT to preselect it. Being
// connected is decided by entry, but preselection goes by shown name without regard to case, so
// two events with the same name are both preselected.
short ConnectedEventFilter(EntryRef* value, LogicalAddress, WindowPtr, short, VersionMarker**, SInt32*, LineDrawProc*) {
  if (!writer || !value) return 0;
  bool connected = false;
  for (short i = 0; i < writer->connectedCount && !connected; i++)
    connected = ReferenceSameEntry(writer->connected[i], value);
  if (!connected) return 0;
  if (writer->current.empty()) return (writer->base && ReferenceSameEntry(writer->base, value)) ? 1 | filter_SELECT : 1;
  char name[70];
  GetEventShownName(value, name, sizeof name, nullptr);
  for (const std::string& c : writer->current)
    if (stricmp_2(c.c_str(), name) == 0) return 1 | filter_SELECT;
  return 1;
}

// The shown name of a token: its event's for a reference, else its text.
std::string TokenName(const TokenValue& tok) {
  if (tok.flags == reference_tok_info) {
    char name[70];
    GetEventShownName(tok.result.ref, name, sizeof name, nullptr);
    return name;
  }
  return tok.result.string ? tok.result.string : "";
}

}  // namespace

// The first value of the name attribute wins if it is not empty, otherwise the entry's own name is
// used. The attribute's version is recorded even when it holds nothing, so a name given later is
// noticed. `vm` may be null.
void GetEventShownName(EntryRef* event, char* name, size_t size, VersionMarker** vm) {
  if (!size) return;
  name[0] = 0;
  if (!event) return;
  if (EntryRef* attr = LocateAttrib(event, BuilderString(_str_EVENT_NAME))) {
    if (vm) DoAppendOneVersion(vm, attr);
    const char* tok = CountTokens(attr) > 0 ? GetATokWithInfoAndVersions(attr, 0, nullptr, vm) : nullptr;
    if (tok && *tok) {
      CopyCut(name, tok, size);
      return;
    }
  }
  char entryName[kEntryNameBufferSize] = {0};
  CopyCut(name, GetEntryName(entryName, event) ? entryName : "", size);
}

// Gives back all the record holds, but evt->ref keeps its value because ReadEventData reads it
// next and takes a new share. After this call the pointer no longer stands for a share.
void FreeEventData(SBEventData* evt) {
  if (!evt) return;
  ReleaseVersionMarkers(&evt->vm);
  TossHierarchy(evt->hrec);
  evt->hrec = nullptr;
  FreeDurationInputs(evt->durInputList, evt->durListCount);
  evt->durInputList = nullptr;
  evt->durListCount = 0;
  if (evt->ref) TrashRef(evt->ref);
}

void ReadEventData(SBEventData* evt, short freeOld, HierRec* in_hrec) {
  // Pass freeOld only for a record filled before; in a fresh one these pointers hold nothing that
  // can be freed.
  if (freeOld) FreeEventData(evt);
  EntryRef* ref = evt->ref;
  evt->vm = nullptr;
  evt->hrec = nullptr;
  evt->durInputList = nullptr;
  evt->durListCount = 0;
  evt->name[0] = 0;
  evt->value[0] = 0;
  evt->linkName[0] = 0;
  evt->durationString[0] = 0;
  if (!ref) return;
  // A record of its own: the caller's path stays the caller's.
  evt->hrec = GetHierarchy(ref, in_hrec, 0, &evt->vm);
  // The share that FreeEventData gives back.
  UntrashRef(ref);

  const char* typeName = nullptr;
  std::string typeText;
  if (EntryRef* typeAttr = LocateAttrib(ref, BuilderString(_str_EVENT_TYPE))) {
    DoAppendOneVersion(&evt->vm, typeAttr);
    if (const char* t = CountTokens(typeAttr) > 0 ? GetATokWithInfoAndVersions(typeAttr, 0, nullptr, &evt->vm) : nullptr)
      typeText = t;
  }
  // typeName may point into typeText, so that string must live as long as the name is in use.
  typeName = typeText.empty() ? BuilderString(_str_DEFAULT_TYPE) : typeText.c_str();
  evt->typeMenuPos = EventTypeToMenuItem(typeName);
  TypeDesc* type = EventTypeDesc(typeName);
  evt->iconId = type ? type->iconID : 0;

  GetEventShownName(ref, evt->name, sizeof evt->name, &evt->vm);
  ReadDirectValue(evt, type);

  char duration[256] = {0};
  evt->duration = ReadEvtDuration(1, ref, duration, &evt->curDurMenu, &evt->durationType, &evt->durInputList,
                                  &evt->durListCount, evt->hrec, &evt->maxDur, &evt->durDef, &evt->vm, -1);
  // The codec fills a larger buffer, and only what fits the record's field is kept.
  CopyCut(evt->durationString, duration, sizeof evt->durationString);
  ReadOnset(evt);
  // The event's own version is added to those of its attributes, so a change to the event itself
  // also counts.
  DoAppendOneVersion(&evt->vm, ref);
}

short WriteEventName(EntryRef* ref, char* msg) {
  if (!ref) return 0;
  const bool listMode = msg && stristr(msg, "list");
  short index = 0;  // the number format reads 16 bits
  // `msg` names the value to replace, counted from 0: "2" means the third. Null, text that is not
  // a number and negative numbers all fall back to the first.
  if (!listMode && (!msg || std::sscanf(msg, GlobalString(sc_NUMBER_READ), &index) != 1 || index < 0)) index = 0;

  WriterState state;
  state.base = GetHierarchyBase(ref);
  std::string events = BuilderString(_str_EVENTS), event = BuilderString(_str_EVENT);
  state.connected = GetObjectListViaMainTree(events.data(), event.data(), state.base, &state.connectedCount, 0);

  SInt16 count = 0;
  TokenValue* toks = GetToksAndRefsWithVersions(ref, &count, nullptr);
  if (toks && count > 0) {
    if (listMode) {
      for (SInt16 i = 0; i < count; i++) state.current.push_back(TokenName(toks[i]));
    } else if (index < count) {
      // Only the value about to be replaced is preselected. If it is unknown or past the end,
      // `current` stays empty and the filter preselects the base event instead.
      const TokenValue& tok = toks[index];
      const bool usable = tok.flags == reference_tok_info ||
                          (tok.result.string && std::strcmp(tok.result.string, BuilderString(_str_UNKNOWN)) != 0);
      if (usable) state.current.push_back(TokenName(tok));
    }
  }
  if (toks) FreeToks(toks, count);

  infstr chosen = listMode ? newinfstr(64) : nullptr;
  // The earlier pointer is put back after the chooser, so a run started inside another leaves the
  // outer one its state.
  WriterState* saved = writer;
  writer = &state;
  EntryRef* one = ImportObjectsWithFilter(event.c_str(), ConnectedEventFilter, chosen);
  writer = saved;

  short result = 0;
  if (listMode && chosen) {
    // `chosen` holds raw entry pointers one after another, so 24 bytes are three events where a
    // pointer takes 8. They are copied out with memcpy because a text buffer promises no
    // alignment.
    const SInt32 n = inflength(chosen) / static_cast<SInt32>(sizeof(EntryRef*));
    for (SInt32 i = 0; i < n; i++) {
      EntryRef* r = nullptr;
      std::memcpy(&r, inftext(chosen) + i * sizeof r, sizeof r);
      char name[70];
      GetEventShownName(r, name, sizeof name, nullptr);
      SetOrAddATok(ref, static_cast<SInt16>(i), name);
    }
    // With five old names and three chosen, values 0 to 2 are overwritten and the last two removed
    // here. If nothing was chosen the attribute stays as it was and the result is 0.
    if (n > 0) {
      KillAllToksAfter(ref, static_cast<SInt16>(n), 0);
      result = 1;
    }
  } else if (one) {
    char name[70];
    GetEventShownName(one, name, sizeof name, nullptr);
    SetOrAddATok(ref, static_cast<SInt16>(index), name);
    result = 1;
  }
  if (chosen) tossinfstr(chosen);
  FreeObjectList(state.connected, state.connectedCount);
  return result;
}
