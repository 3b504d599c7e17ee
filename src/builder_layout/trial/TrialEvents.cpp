// The trial type's event writes: each goes straight into the script and,
// where the caller asks, the window re-reads what it wrote, so it never
// shows a value the script does not hold.
#include "builder_layout/trial/TrialEvents.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "builder_core/attributes/AttributesWindow.h"
#include "builder_core/attributes/AttributesWindowMenus.h"
#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/config/KeywordMenus.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/entry/ObjectNames.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/hierarchy/TableRedirection.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/tree/TreeSupport.h"
#include "builder_core/window/BuilderClipboard.h"
#include "builder_layout/stimuli/StimulusObjects.h"
#include "builder_layout/structure/StructureObjects.h"
#include "builder_layout/trial/EventListBox.h"
#include "builder_layout/trial/TrialObjects.h"
#include "builder_layout/trial/TrialTiming.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/events/Events.h"
#include "platform/system/Beep.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

namespace {

// As the first token of an event's onset, this marks the event as left out at that place in the
// hierarchy. Adding an event clears it where the event should appear, and deleting sets it.
constexpr const char* kOmit = "OMIT";

// The type last given to a new event by its initialiser.
short rememberCreatedType = 0;

const char* Onset() { return BuilderString(_str_START_REF); }

// Only the first token is looked at, in either case. A missing or empty attribute does not count
// as omitted.
bool IsOmit(EntryRef* attr) {
  if (!attr || CountTokens(attr) < 1) return false;
  const char* tok = GetATokWithInfoAndVersions(attr, 0, nullptr, nullptr);
  return tok && strcasecmp(tok, kOmit) == 0;
}

void SetOmit(EntryRef* attr) {
  if (!attr) return;
  char omit[] = "OMIT";
  SetOrAddATok(attr, 0, omit);
  // Index 1 keeps the word just written and removes what followed it, whereas DropTokens passes 0
  // to empty the attribute.
  if (CountTokens(attr) > 1) KillAllToksAfter(attr, 1, 1);
}

void DropTokens(EntryRef* attr) {
  if (attr && CountTokens(attr) > 0) KillAllToksAfter(attr, 0, 1);
}

void SetNumber(EntryRef* attr, SInt16 which, int value) {
  char text[32];
  // GetEventPos scans positions into a `short` with this same format string, so the value is
  // narrowed to match it.
  std::snprintf(text, sizeof text, GlobalString(sc_NUMBER_READ), static_cast<short>(value));
  SetOrAddATok(attr, which, text);
}

std::string NameOf(EntryRef* ref) { return tree::NameOf(ref); }

// The builder message `slot` with its "%s" places filled in order from
// `args`; other text is copied as it stands, so a message text never acts
// as a format.
void Message(short slot, std::initializer_list<const char*> args, short icon) {
  // Placeholders without an argument become empty text and spare arguments are ignored, so a
  // message whose wording has fewer or more places still prints.
  std::string text;
  auto next = args.begin();
  for (const char* p = BuilderString(slot); *p; p++) {
    if (p[0] == '%' && p[1] == 's') {
      text += next != args.end() && *next ? *next : "";
      if (next != args.end()) ++next;
      p++;
    } else {
      text += *p;
    }
  }
  MsgPrint(BuilderString(_SB_ERROR), icon, text.c_str(), ALLOW_OK | OK_DEFAULT, nullptr);
}

bool ModifierHeld() { return (GetCurrentKeyModifiers() & (shiftKey | optionKey | controlKey | cmdKey)) != 0; }

}  // namespace

// Builds the name of the attribute holding an event's position in one trial type. Reading and
// writing both go through here, and must, or a stored position would not be found again.
std::string MakePosName(const char* name) {
  const char* format = BuilderString(_tem_POSITION);
  const std::string trial = name ? name : "";
  std::string out;
  // The template has one string placeholder; the name is never cut.
  if (const char* at = std::strstr(format, "%s")) {
    out.assign(format, at);
    out += trial;
    out += at + 2;
  } else {
    out = std::string(format) + trial;
  }
  // Separators become underscores so the result stays a single word: a template of "Pos %s" with
  // "My Trial" would give "Pos_My_Trial".
  for (char& c : out)
    if (c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r') c = '_';
  return out;
}

// Passed to CreateNewTypedObject as its initialiser. Types count from 1, so type 3 takes its name
// from `sbOdevs[2]`. The type is remembered even when it is out of range, which is why
// AddEventToTrial checks it again.
void InitEventType(EntryRef* ref, SInt32 type) {
  rememberCreatedType = static_cast<short>(type);
  if (!ref || type < 1 || type > sbOdevCount) return;
  if (EntryRef* attr = LocateOrCreateAttrib(ref, BuilderString(_str_EVENT_TYPE)))
    SetOrAddATok(attr, 0, sbOdevs[type - 1].name);
}

// Besides answering, this brings an omitted event back: if the trial type already lists it, an
// OMIT at the current place in the hierarchy is removed, and any other onset is kept.
short CheckEventAlreadyHere(EntryRef* trial, EntryRef* event, HierRec* hrec) {
  EntryRef* list = LocateAttrib(trial, BuilderString(_str_EVENTS));
  if (!list || !tree::ListHolds(list, event)) return 0;
  short outFlags = 0;
  EntryRef* onset = LocateHierAttrib(event, Onset(), hrec, HIER_WRITE, &outFlags, nullptr);
  if (IsOmit(onset)) DropTokens(onset);
  // Closes the write opened by LocateHierAttrib with HIER_WRITE, even when no token was dropped.
  if (onset) EndWriteHierAttrib(onset, event, Onset(), hrec, nullptr);
  return 1;
}

// Writes only the event's side of the link; AddEventToTrial adds the event to the trial type's own
// list. The trial's name is appended only if absent, so linking twice leaves one entry. Returns 0
// when an attribute cannot be made.
short LinkEventToTrial(EntryRef* event, EntryRef* trial, short h, short v, short usePos) {
  EntryRef* links = LocateOrCreateDataAttrib(event, BuilderString(_str_LINKS));
  if (!links) return 0;
  const std::string trialName = NameOf(trial);
  if (!tree::ListHolds(links, trial)) tree::AppendToken(links, trialName);
  if (!usePos) return 1;
  EntryRef* pos = LocateOrCreateDataAttrib(event, MakePosName(trialName.c_str()).c_str());
  if (!pos) return 0;
  SetNumber(pos, 0, h);
  SetNumber(pos, 1, v);
  return 1;
}

void GetEventPos(const char* attrib, EntryRef* event, Point* pt, short* inited, VersionMarker** vm) {
  *pt = Point{0, 0};
  *inited = 0;
  // An absent attribute leaves `inited` at 0 with the point at 0,0. An attribute that exists but
  // is empty gives the same point with `inited` at 1.
  EntryRef* pos = LocateDataAttrib(event, attrib);
  if (!pos) {
    // The mirror's version notices a position written later.
    if (EntryRef* mirror = GetDataEntry(event)) DoAppendOneVersion(vm, mirror);
    return;
  }
  *inited = 1;
  const short n = CountTokensWithVersions(pos, vm);
  // With no tokens there are no token versions to record, so the attribute's own version is kept
  // to reveal a later write.
  if (n == 0) DoAppendOneVersion(vm, pos);
  short value = 0;
  for (short i = 0; i < n && i < 2; i++) {
    const char* tok = GetATokWithInfoAndVersions(pos, i, nullptr, vm);
    // Reset for each token so an unreadable one reads as 0 instead of repeating the one before:
    // "12 x" gives h 12 and v 0.
    value = 0;
    if (tok) std::sscanf(tok, GlobalString(sc_NUMBER_READ), &value);
    if (i == 0) pt->h = value;
    else pt->v = value;
  }
}

void ReadTempEventInfo(TrialWindow* temp, short i, short freeOld) {
  DoWatchCursor();
  EventItem& item = temp->event[i];
  // The extended hierarchy is made for this one read and released straight after it.
  HierRec* hier = ExtendHier(temp->ref, temp->hrec);
  ReadEventData(&item.e, freeOld, hier);
  TossHierarchy(hier);
  item.output = item.e.iconId != kNoOutputIcon;
  GetEventPos(MakePosName(temp->name.c_str()).c_str(), item.e.ref, &item.position, &item.posInited, &item.e.vm);
  // The name may have changed with the read, so a width measured for the old one no longer
  // applies.
  item.nameWidth = 0;
}

void UpdatePositionInEntry(TrialWindow* temp, short which) {
  EventItem& item = temp->event[which];
  if (!ValidRef(item.e.ref)) return;
  if (EntryRef* pos = LocateOrCreateDataAttrib(item.e.ref, MakePosName(temp->name.c_str()).c_str())) {
    SetNumber(pos, 0, item.position.h);
    SetNumber(pos, 1, item.position.v);
  }
  // Reading the event back replaces its link data with what the script holds, so the links have to
  // be resolved again afterwards. The start and duration writers follow the same order.
  ReadTempEventInfo(temp, which, 1);
  SetAllLinkReferences(temp);
}

void UpdateStartInEntry(TrialWindow* temp, short which, short markUpdated) {
  EventItem& item = temp->event[which];
  if (ValidRef(item.e.ref)) {
    std::string relTo;
    short fromStart = 0;
    // Three outcomes are written: a valid reference gives that event's name, so 3 names
    // `event[2]`; `sr_None` gives "NONE"; anything else leaves the name empty.
    if (item.linkStartRef > 0 && item.linkStartRef <= temp->count) {
      relTo = temp->event[item.linkStartRef - 1].e.name;
      fromStart = item.curLinkStart == sr_StartOf;
    } else if (item.curLinkStart == sr_None) {
      relTo = "NONE";
    }
    WriteOnsetString(1, item.e.ref, item.e.start, relTo.c_str(), fromStart, temp->hrec);
    // With 0 the script is written but the event is not re-read and links are not resolved again.
    // ClickOnTimeline relies on this while it links several selected events in one loop.
    if (markUpdated) {
      ReadTempEventInfo(temp, which, 1);
      SetAllLinkReferences(temp);
    }
  }
  ShowAppropriateStuff(temp->wind, which, 1, 0);
}

void UpdateDurationInEntry(TrialWindow* temp, short which, short markUpdated) {
  EventItem& item = temp->event[which];
  if (ValidRef(item.e.ref)) {
    // A negative `maxDur` means no maximum, while 0 is a real limit that forces the duration to 0.
    if (item.e.maxDur >= 0) item.e.duration = std::min(item.e.duration, item.e.maxDur);
    WriteEvtDuration(1, item.e.ref, item.e.duration, item.e.durationType, item.e.durInputList, item.e.durListCount,
                     item.e.maxDur, item.e.hrec, -1);
    if (markUpdated) {
      ReadTempEventInfo(temp, which, 1);
      SetAllLinkReferences(temp);
    }
    // Runs after the re-read, so events sharing this one's response get the duration now held, not
    // the one first asked for.
    AdjustConnectedDurations(temp, which);
  }
  ShowAppropriateStuff(temp->wind, which, 1, 0);
}

// Returns the event's position plus 1, the form `linkStartRef` uses, and 0 for a null or unknown
// name. Case is ignored and the first of several equal names wins.
int LocateRefByName(TrialWindow* temp, const char* name) {
  for (short i = 0; name && i < temp->count; i++)
    if (ValidRef(temp->event[i].e.ref) && strcasecmp(temp->event[i].e.name, name) == 0) return i + 1;
  return 0;
}

// Turns each event's link name into an event number and link kind. Call it after anything that
// re-reads events, since the numbers depend on the current names and order.
void SetAllLinkReferences(TrialWindow* temp) {
  for (short i = 0; i < temp->count; i++) {
    EventItem& item = temp->event[i];
    item.nostart = 0;
    item.unscheduled = 0;
    item.loopCheck = 0;
    const char* link = item.e.linkName;
    if (!link[0] && i > 0) {
      // An unnamed link means the end of the event before. `i` needs no adjustment because
      // references count from 1: for `event[3]` the value 3 refers to `event[2]`. The first event
      // has no predecessor and falls through to the trial's start.
      item.linkStartRef = i;
      item.curLinkStart = sr_EndOf;
    } else if (strcasecmp(link, "NONE") == 0) {
      item.linkStartRef = 0;
      item.curLinkStart = sr_None;
      item.nostart = 1;
      item.unscheduled = 1;
    } else if (!link[0] || strcasecmp(link, "START") == 0) {
      item.linkStartRef = 0;
      item.curLinkStart = sr_Start;
    } else {
      item.linkStartRef = static_cast<short>(LocateRefByName(temp, link));
      item.curLinkStart = item.e.linkBefore ? sr_StartOf : sr_EndOf;
      // A name that matches no event makes the event count from the trial's start, while
      // `linkName` keeps the text that was read.
      if (!item.linkStartRef) item.curLinkStart = sr_Start;
      const bool toTrialEnd = item.linkStartRef && item.curLinkStart == sr_EndOf &&
                              temp->event[item.linkStartRef - 1].e.durationType == d_trial_end;
      // The referenced event lasts until the trial ends, so its end is itself worked out from the
      // other events. A start counting from it draws a warning.
      if (toTrialEnd) {
        // Once per event and link: re-resolving must not repeat it.
        const std::string key = std::string(item.e.name) + '\n' + link;
        if (std::find(temp->trialEndWarned.begin(), temp->trialEndWarned.end(), key) == temp->trialEndWarned.end()) {
          temp->trialEndWarned.push_back(key);
          Message(_msg_LINKED_TO_TRIAL_END, {item.e.name}, 5);
        }
      }
    }
  }
  // Kept out of the loop above because an event can be linked to one later in the list, whose own
  // link must be resolved first.
  for (short i = 0; i < temp->count; i++) GetEvtStart(temp, i);
}

// Two events start together if they share link and offset, or if one is linked to the other's
// start with an offset of 0.
short SameStartTime(TrialWindow* temp, short a, short b) {
  const EventItem& x = temp->event[a];
  const EventItem& y = temp->event[b];
  if (x.linkStartRef == y.linkStartRef && x.curLinkStart == y.curLinkStart && x.e.start == y.e.start) return 1;
  auto startsAtOther = [](const EventItem& one, short other) {
    // `other` is an array index and the reference counts from 1, hence the added 1.
    return one.linkStartRef == other + 1 && one.curLinkStart == sr_StartOf && one.e.start == 0;
  };
  return startsAtOther(x, b) || startsAtOther(y, a);
}

// Durations are tied only when both events wait for input with the same devices and masks. The
// order of the devices does not matter.
short SameDurations(TrialWindow* temp, short a, short b) {
  const SBEventData& x = temp->event[a].e;
  const SBEventData& y = temp->event[b].e;
  if (x.durationType != d_input_mask || y.durationType != d_input_mask) return 0;
  if (x.durListCount != y.durListCount) return 0;
  for (short i = 0; i < x.durListCount; i++) {
    const InDevMaskListRec* match = nullptr;
    for (short j = 0; j < y.durListCount && !match; j++)
      if (y.durInputList[j].dev == x.durInputList[i].dev) match = &y.durInputList[j];
    if (!match) return 0;
    const unsigned char* m1 = x.durInputList[i].mask;
    const unsigned char* m2 = match->mask;
    // Masks are Pascal strings, so the length bytes are compared first and then that many
    // characters, ignoring case.
    if (m1[0] != m2[0] || strncasecmp(reinterpret_cast<const char*>(m1 + 1), reinterpret_cast<const char*>(m2 + 1), m1[0]))
      return 0;
  }
  return 1;
}

// Changes the loaded durations only; nothing is written to the script for the other events.
void AdjustConnectedDurations(TrialWindow* temp, short a) {
  for (short i = 0; i < temp->count; i++)
    if (i != a && SameStartTime(temp, a, i) && SameDurations(temp, a, i))
      temp->event[i].e.duration = temp->event[a].e.duration;
}

// The order of the passes matters: durations are capped, then shared ones made equal, then the end
// is found from them, and only then are the events that last until the end given a length.
void FigureTrialEndTime(TrialWindow* temp) {
  temp->trial_end = 0;
  for (short i = 0; i < temp->count; i++) {
    SBEventData& e = temp->event[i].e;
    if (e.maxDur >= 0) e.duration = std::min(e.duration, e.maxDur);
  }
  for (short i = 0; i < temp->count; i++)
    for (short j = static_cast<short>(i + 1); j < temp->count; j++)
      if (SameStartTime(temp, i, j) && SameDurations(temp, i, j)) {
        // Events ended by the same response stop together, so 2000 and 1500 both become 1500.
        const SInt32 shorter = std::min(temp->event[i].e.duration, temp->event[j].e.duration);
        temp->event[i].e.duration = temp->event[j].e.duration = shorter;
      }
  for (short i = 0; i < temp->count; i++) {
    int64_t end = GetEvtStart(temp, i);
    // An event lasting to the trial's end adds only its start. Counting its old duration would
    // hold the trial at its previous length.
    if (temp->event[i].e.durationType != d_trial_end) end += temp->event[i].e.duration;
    // The sum is made in 64 bits and limited afterwards, so a late start plus a long duration
    // cannot wrap to a negative end.
    temp->trial_end = static_cast<SInt32>(std::clamp<int64_t>(std::max<int64_t>(temp->trial_end, end), 0, INT32_MAX));
  }
  // Fills in what was left out above: if the other events end at 2000, an event starting at 300
  // gets 1700.
  for (short i = 0; i < temp->count; i++)
    if (temp->event[i].e.durationType == d_trial_end) temp->event[i].e.duration = temp->trial_end - GetEvtStart(temp, i);
}

// `create` picks the source: 1 or 2 makes a new event, 0 imports an existing one, and a negative
// number pastes from the scrap. All of them then share the linking steps at the end.
void AddEventToTrial(WindowPtr wind, short create, Point* position, short defType) {
  TrialWindow* temp = GetTrialWindow(wind);
  if (!temp) return;
  // Each return below has to close this step with EndScriptUndoable.
  StartScriptUndoable(wind, "Create");
  EntryRef* list = LocateOrCreateAttrib(temp->ref, BuilderString(_str_EVENTS));
  if (!list) {
    EndScriptUndoable();
    return;
  }
  const std::string eventWord = BuilderString(_str_EVENT);
  EntryRef* event = nullptr;
  if (create < 0) {
    // Maps -1 to the first scrap entry and -2 to the second. The call near the end goes one lower
    // each time.
    event = PasteBuilderEntry(kEventScrap + (-create - 1), eventWord.c_str());
  } else if (create == 0) {
    event = ImportObject(eventWord.c_str());
    // The event is already listed, so clearing its OMIT is enough and appending it again would
    // duplicate it.
    if (event && CheckEventAlreadyHere(temp->ref, event, temp->hrec)) {
      EndScriptUndoable();
      return;
    }
  } else if (create == 1 || create == 2) {
    MenuHandle menu = MakeEventTypesMenu(0, 0);
    const short type = defType ? defType : EventTypeToMenuItem(BuilderString(_str_DEFAULT_TYPE));
    if (type) {
      // Set before creation so the duration chosen below has a type; InitEventType replaces it
      // with the type it is given.
      rememberCreatedType = type;
      event = CreateNewTypedObject(eventWord.c_str(), eventWord.c_str(), menu, "Event Type:", InitEventType, type);
    }
    if (menu) DisposeMenu(menu);
  }
  if (!event) {
    EndScriptUndoable();
    return;
  }
  const bool grid = HierWritingToGrid(temp->hrec) != 0;
  if (create > 0) {
    if (EntryRef* duration = LocateOrCreateAttrib(event, BuilderString(_str_DURATION))) {
      char placeholder[] = "x";
      // Gives an empty attribute a first token, which the expression call then replaces with the
      // type's default duration.
      if (CountTokens(duration) == 0) AddATok(duration, -1, 0, placeholder);
      if (rememberCreatedType >= 1 && rememberCreatedType <= sbOdevCount) {
        char text[sizeof sbOdevs[0].duration];
        std::snprintf(text, sizeof text, "%s", sbOdevs[rememberCreatedType - 1].duration);
        GetOrSetExpression(duration, 0, text, static_cast<SInt16>(sizeof text), -1);
      }
    }
    if (grid) {
      // With OMIT as the general value and the cells at this place emptied, a new event in a table
      // is left out elsewhere but not here.
      SetOmit(HierGetWildAttrib(event, Onset(), temp->hrec, 1));
      short outFlags = 0;
      EntryRef* cells = LocateHierAttrib(event, Onset(), temp->hrec, HIER_WRITE, &outFlags, nullptr);
      DropTokens(cells);
      if (cells) EndWriteHierAttrib(cells, event, Onset(), temp->hrec, nullptr);
    }
  } else if (grid) {
    short outFlags = 0;
    EntryRef* cells = LocateHierAttrib(event, Onset(), temp->hrec, HIER_WRITE, &outFlags, nullptr);
    // A pasted or imported event may bring an onset of its own, so only an OMIT is cleared here,
    // where a new event's cells are emptied outright.
    if (IsOmit(cells)) DropTokens(cells);
    if (cells) EndWriteHierAttrib(cells, event, Onset(), temp->hrec, nullptr);
    SetOmit(HierGetWildAttrib(event, Onset(), temp->hrec, 1));
  }
  LinkEventToTrial(event, temp->ref, position ? position->h : 0, position ? position->v : 0, position != nullptr);
  // The other half of the link made by LinkEventToTrial; both sides are needed for the trial type
  // and the event to refer to each other.
  tree::AppendToken(list, NameOf(event));
  // Pastes the next scrap entry, without a position, until one yields no event. Calls below -1
  // skip the window reset, so it happens once, in the outermost call, after all the pasted events
  // are in.
  if (create < 0) AddEventToTrial(wind, static_cast<short>(create - 1), nullptr, 0);
  // New events get their place inside this step, so one undo takes both.
  if ((temp = GetTrialWindow(wind)) && create >= -1) ResetTrialInfo(wind);
  EndScriptUndoable();
}

void DoPaletteSelectedEvent(DialogPtr dial) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp) return;
  for (short i = 0; i < temp->count; i++) {
    const EventItem& item = temp->event[i];
    if (!item.selected || !ValidRef(item.e.ref)) continue;
    OpenEventAttribsWindow(item.e.ref, item.e.typeMenuPos, 0, DoEventNameChanged, "Event Attribs",
                           ExtendHier(temp->ref, temp->hrec));
    // Opening the window can run code that closes or replaces the trial window, so the pointer is
    // fetched again before the loop goes on.
    if (!(temp = GetTrialWindow(dial))) return;
  }
  if (ModifierHeld()) TrialClose(dial);
}

void DeleteSelectedEvents(DialogPtr dial) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp) return;
  EntryRef* list = LocateAttrib(temp->ref, BuilderString(_str_EVENTS));
  if (!list) {
    SysBeep(10);
    return;
  }
  std::string trialName = NameOf(temp->ref);
  const bool gridCells = IsGridTrialType(temp->ref) && HierWritingToGrid(temp->hrec);
  short removed = 0;
  for (short i = 0; i < temp->count; i++) {
    const EventItem& item = temp->event[i];
    if (!item.selected || !ValidRef(item.e.ref)) continue;
    // In a table, deleting first marks the event OMIT at the current place only. It leaves the
    // trial type's list once the general value and every cell say OMIT.
    if (gridCells) {
      short outFlags = 0;
      EntryRef* cells = LocateHierAttrib(item.e.ref, Onset(), temp->hrec, HIER_WRITE, &outFlags, nullptr);
      SetOmit(cells);
      if (cells) EndWriteHierAttrib(cells, item.e.ref, Onset(), temp->hrec, nullptr);
      bool everywhere = IsOmit(HierGetWildAttrib(item.e.ref, Onset(), temp->hrec, 0));
      // Walks the cells until there are none left or one is found that still uses the event.
      for (short c = 0; everywhere; c++) {
        EntryRef* cell = GetIndexedTableAttribValue(item.e.ref, Onset(), temp->hrec, c);
        if (!cell) break;
        everywhere = IsOmit(cell);
      }
      if (!everywhere) continue;
    }
    // `place` was taken before any removal, so it is lowered by the number already removed:
    // deleting places 2 and 4 kills token 2, then token 3. This needs the events to be stored in
    // list order.
    KillATok(list, static_cast<SInt16>(item.place - removed), 1);
    DismissObject(item.e.ref, trialName.data());
    removed++;
  }
}

void CopySelectedEvents(DialogPtr dial) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp) return;
  if (!LocateAttrib(temp->ref, BuilderString(_str_EVENTS))) {
    SysBeep(10);
    return;
  }
  // Emptied only after the checks above, so a copy that cannot start leaves the earlier scrap as
  // it was.
  BuilderZeroScrap();
  // When edits go to the event's own values the entry is copied directly; otherwise the copy is
  // made through the hierarchy.
  const bool own = HierWritingToDefault(temp->hrec) != 0;
  for (short i = 0; i < temp->count; i++) {
    const EventItem& item = temp->event[i];
    if (!item.selected || !ValidRef(item.e.ref)) continue;
    if (own) CopyBuilderEntry(item.e.ref, kEventScrap);
    else CopyTableEntry(item.e.ref, temp->hrec, kEventScrap);
  }
}

void ReallyAndTrulyPerfromTrialNameChanged(DialogPtr dial, char* newName) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp || !newName) return;
  // Cleared before any early return, so a refused or unchanged name does not leave the change
  // pending.
  temp->hasNameChanged = 0;
  if (temp->name == newName) return;
  // A change of case only, such as "Trial1" to "trial1", skips the new-name check.
  if (strcasecmp(temp->name.c_str(), newName) != 0 && !OKNewName(newName)) {
    Message(_msg_BAD_NAME, {newName, BuilderString(_str_TRIAL_TYPE)}, 0);
    return;
  }
  // The rename calls take a writable buffer, and a copy also stays valid if the window's data is
  // replaced during the rename.
  std::string oldName = temp->name;
  StartScriptUndoable(dial, "Rename");
  // The window's icon tells which kind of object it shows, and each kind has its own rename
  // routine.
  switch (temp->icon) {
    case 129: RenameExperiment(temp->ref, oldName.data(), newName); break;
    case 180: RenameGroup(temp->ref, oldName.data(), newName); break;
    case 181: ExtChangeBlockName(temp->ref, oldName.data(), newName); break;
    default: RenameTrial(temp->ref, oldName.data(), newName); break;
  }
  EndScriptUndoable();
  // Fetched again because the rename may have closed or rebuilt the window; the stored name is
  // updated only if it is still there.
  if ((temp = GetTrialWindow(dial))) temp->name = newName;
}
