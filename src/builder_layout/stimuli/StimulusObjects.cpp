// The event and stimulus kinds' object procedures: connecting, adding and
// removing an event's stimuli, and opening the attributes window of an
// event or stimulus.
#include "builder_layout/stimuli/StimulusObjects.h"

#include <string>

#include "builder_core/attributes/AttributesWindow.h"
#include "builder_core/attributes/AttributesWindowMenus.h"
#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/config/KeywordMenus.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/hierarchy/TableRedirection.h"
#include "builder_core/tree/LinkCheck.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/tree/TreeSupport.h"
#include "builder_core/window/BuilderClipboard.h"
#include "builder_core/choosers/ObjectChooser.h"
#include "builder_layout/stimuli/StimuliDialog.h"
#include "builder_layout/trial/StimuliWindow.h"
#include "foundations/lists/StringUtils.h"
#include "platform/menus/Menu.h"
#include "platform/system/Beep.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

namespace {

std::string Word(short slot) { return BuilderString(slot); }

bool IsWord(const char* text, short slot) { return text && stricmp_2(text, BuilderString(slot)) == 0; }

// Whether the token reads as off: the false word in any case, or "0".
bool IsOff(EntryRef* attr) {
  if (!attr || CountTokens(attr) < 1) return false;
  const char* tok = GetATokWithInfoAndVersions(attr, 0, nullptr, nullptr);
  return tok && !IsFlagTokenSet(tok);
}

void SetWord(EntryRef* attr, const char* word) {
  if (!attr) return;
  std::string copy = word;
  SetOrAddATok(attr, 0, copy.data());
}

// Writes `word` into the stimulus's "UseStimulus" of the cells `hrec`
// edits.
void WriteUseInCells(EntryRef* stim, HierRec* hrec, const char* word) {
  short outFlags = 0;
  EntryRef* use = LocateHierAttrib(stim, kUseStimulus, hrec, HIER_WRITE, &outFlags, nullptr);
  if (!use) return;
  SetWord(use, word);
  EndWriteHierAttrib(use, stim, kUseStimulus, hrec, nullptr);
}

// Off in the stimulus's own value and in every cell of the table that
// has one.
bool OffEverywhere(EntryRef* stim, HierRec* hrec) {
  if (!IsOff(LocateAttrib(stim, kUseStimulus))) return false;
  for (short i = 0;; i++) {
    EntryRef* cell = GetIndexedTableAttribValue(stim, kUseStimulus, hrec, i);
    if (!cell) return true;
    if (!IsOff(cell)) return false;
  }
}

}  // namespace

short ConnectToEvent(EntryRef* ref, EntryRef* connect, char* type) {
  if (!ref || !connect || !type || ReferenceSameEntry(ref, connect)) return -1;
  const bool loose =
      IsWord(type, _str_EVENT) && tree::ListRefs(tree::ExistingDataAttrib(connect, BuilderString(_str_LINKS))).empty();
  if (!loose && !IsWord(type, _str_STIMULUS)) return -1;
  // An event with a plain stimulus value and no stimuli list takes none.
  if (LocateAttrib(ref, BuilderString(_str_STIMULUS)) && !LocateAttrib(ref, BuilderString(_str_STIMULI))) return -1;
  const TypeDesc* desc = GetEventTypeDescriptor(ref);
  if (!desc) return -1;
  const std::string connectType = StimulusTypeName(connect, loose ? _str_EVENT_TYPE : _str_STIM_TYPE);
  if (!TypeAcceptsStimulus(desc, connectType.c_str())) return -1;
  // Looked up before it is made, so that a refusal writes nothing.
  EntryRef* stimuli = LocateAttrib(ref, BuilderString(_str_STIMULI));
  if (stimuli && tree::ListHolds(stimuli, connect)) return -1;
  if (!stimuli) stimuli = LocateOrCreateAttrib(ref, BuilderString(_str_STIMULI));
  if (!stimuli) return -1;
  std::string name = tree::NameOf(connect);
  AddATok(stimuli, -1, 1, name.data());
  std::string stimulusWord = Word(_str_STIMULUS);
  if (loose) {
    std::string eventType = Word(_str_EVENT_TYPE), stimType = Word(_str_STIM_TYPE);
    ChangeAttribName(connect, eventType.data(), stimType.data());
    ChangeObjectType(connect, stimulusWord.c_str());
  }
  // The stimulus records its owner, as every other connection does.
  RemoveFromDesk(connect);
  std::string links = Word(_str_LINKS);
  CheckObjectLinks(connect, stimulusWord.data(), links.data(), ref);
  return 1;
}

short ConnectToStimulus(EntryRef*, EntryRef*, char*) { return -1; }

void InitStimulusType(EntryRef* ref, SInt32 type) {
  if (!ref || type < 1 || type > sbOdevCount) return;
  SetWord(LocateOrCreateAttrib(ref, BuilderString(_str_STIM_TYPE)), sbOdevs[type - 1].name);
}

void AddNewStimulus(WindowPtr wind, EntryRef* ref, EntryRef* event, short create, HierRec* hrec) {
  if (!ref || !event) return;
  const std::string stimulusWord = Word(_str_STIMULUS);
  // One step from the first write on: making the stimulus's entry and
  // switching an imported one on again are part of what Undo takes back.
  StartScriptUndoable(GetDialogFromWindow(wind), "Create");
  EntryRef* stim = nullptr;
  MenuHandle menu = nullptr;
  if (create == 1) {
    menu = MakeEventTypesMenu(0, 0);
    // An event that accepts no type gets no stimulus it could not present.
    if (const short first = GrayOutNotSubstim(event, menu))
      stim = CreateNewTypedObject(stimulusWord.c_str(), stimulusWord.c_str(), menu, "Stimulus Type:",
                                  InitStimulusType, first);
    else
      SysBeep(10);
  } else if (create < 0) {
    stim = PasteBuilderEntry(kStimulusScrap, stimulusWord.c_str());
  } else {
    stim = ImportObject(stimulusWord.c_str());
    if (stim && (!CheckCorrectSubstim(event, stim) || !CheckStimAlreadyHere(event, stim, hrec))) stim = nullptr;
  }
  if (stim) {
    std::string name = tree::NameOf(stim);
    AddATok(ref, -1, 1, name.data());
    if (!LocateAttrib(stim, BuilderString(_str_STIM_TYPE)))
      SetWord(LocateOrCreateAttrib(stim, BuilderString(_str_STIM_TYPE)), BuilderString(_str_DEFAULT_TYPE));
    if (hrec && !HierWritingToDefault(hrec)) {
      // Used only in the cells being edited.
      SetWord(LocateOrCreateAttrib(stim, kUseStimulus), FalseFlagWord());
      WriteUseInCells(stim, hrec, TrueFlagWord());
    }
    std::string links = Word(_str_LINKS);
    std::string type = stimulusWord;
    CheckObjectLinks(stim, type.data(), links.data(), event);
  }
  EndScriptUndoable();
  if (menu) DisposeMenu(menu);
}

void DeleteSelectedStimulus(EntryRef* event, EntryRef* attrib, DialogPtr dial, HierRec* hrec) {
  WindowPtr wind = GetDialogWindow(dial);
  const short row = SelectedObjectIndex(wind);
  const short index = row < 0 ? -1 : ObjectListPositionToIndex(wind, row);
  if (index < 0 || !attrib || !event) return;
  // Reading the references drops dangling names, so `index` is the
  // token's position in the attribute.
  short count = 0;
  TokenValue* refs = GetBuilderRefsWithVersions(attrib, &count, nullptr);
  EntryRef* stim = refs && index < count && ValidRef(refs[index].result.ref) ? refs[index].result.ref : nullptr;
  if (stim) UntrashRef(stim);
  if (refs) FreeToks(refs, count);
  if (!stim) return;
  StartScriptUndoable(dial, "Delete");
  bool remove = true;
  if (hrec && !HierWritingToDefault(hrec)) {
    WriteUseInCells(stim, hrec, FalseFlagWord());
    remove = OffEverywhere(stim, hrec);
  }
  if (remove) {
    KillATok(attrib, index, 0);
    // A stimulus the list still names keeps this owner.
    if (!tree::ListHolds(attrib, stim)) {
      std::string owner = tree::NameOf(event);
      DismissObject(stim, owner.data());
    }
  }
  EndScriptUndoable();
  TrashRef(stim);
}

void OpenStimulusAttribs(EntryRef* ref, HierRec* hrec) {
  if (!ref || !ValidRef(ref)) {
    TossHierarchy(hrec);
    return;
  }
  const bool isEvent = tree::IsWord(tree::BuilderType(ref), _str_EVENT);
  const std::string type = StimulusTypeName(ref, isEvent ? _str_EVENT_TYPE : _str_STIM_TYPE);
  const short item = EventTypeToMenuItem(type.c_str());
  if (hrec && HierWritingToDefault(hrec)) UpdateRedirectionEntry(hrec, kTableTemplateIcon);
  OpenEventAttribsWindow(ref, item, isEvent ? 0 : 1, isEvent ? DoEventNameChanged : DoStimulusNameChanged,
                         isEvent ? "Event Attribs" : "Stimulus Attribs", hrec);
}

void DoOpenStimulusAttribs(EntryRef* ref, HierRec*, HierRec* realHrec) {
  OpenStimulusAttribs(ref, realHrec ? ExtendHier(nullptr, realHrec) : nullptr);
}
