// Which stimulus types an event accepts, the check of an imported stimulus,
// and the opening of an event's stimuli window: an object list on the
// event's stimuli attribute whose procedures are the stimuli window's.
#include "builder_layout/stimuli/StimuliDialog.h"

#include <cstdio>
#include <cstring>

#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/hierarchy/TableRedirection.h"
#include "builder_core/tree/TreeSupport.h"
#include "builder_core/choosers/ObjectChooser.h"
#include "builder_layout/stimuli/StimulusObjects.h"
#include "builder_layout/trial/StimuliWindow.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "platform/controls/Control.h"
#include "platform/text/PascalStrings.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

// Does nothing when the item has no control. The text is converted first because the control takes
// a length-prefixed Pascal string.
void SetButtonTitle(DialogPtr dial, short item, const char* text) {
  if (auto control = reinterpret_cast<ControlHandle>(GetDItemCtl(dial, item))) {
    Str255 p;
    CopyCStringToPascal(text, p);
    SetControlTitle(control, p);
  }
}

// The list's open procedure, with the list's data as the hierarchy.
void OpenChosenStimulus(EntryRef* ref, HierRec* hrec, LogicalAddress data, Cell, WindowPtr) {
  DoOpenStimulusAttribs(ref, hrec, static_cast<HierRec*>(data));
}

}  // namespace

std::string StimulusTypeName(EntryRef* ref, short slot) {
  EntryRef* attr = ref ? LocateAttrib(ref, BuilderString(slot)) : nullptr;
  // Tokens are counted before one is read. A missing attribute, one without tokens and an empty
  // first token all end at the default type name below.
  const char* tok = attr && CountTokens(attr) > 0 ? GetATokWithInfoAndVersions(attr, 0, nullptr, nullptr) : nullptr;
  return tok && *tok ? tok : BuilderString(_str_DEFAULT_TYPE);
}

TypeDesc* GetEventTypeDescriptor(EntryRef* event) {
  if (!event) return nullptr;
  const std::string type = StimulusTypeName(event, _str_EVENT_TYPE);
  // Names match in any case. Without a loaded type table the loop ends at once and the result is
  // null, just as for an unknown name.
  for (short i = 0; sbOdevs && i < sbOdevCount; i++)
    if (stricmp_2(sbOdevs[i].name, type.c_str()) == 0) return &sbOdevs[i];
  return nullptr;
}

short TypeAcceptsStimulus(const TypeDesc* desc, const char* stimType) {
  if (!desc || !stimType || !*stimType) return 0;
  // The flags field may be full to its last byte.
  const std::string flags(desc->flags, strnlen(desc->flags, sizeof desc->flags));
  // The plus signs at both ends force a whole-name match: in the flags "+Text+Picture+", "Text" is
  // sought as "+Text+" and found, while "Tex" becomes "+Tex+" and is not.
  const std::string fragment = std::string("+") + stimType + "+";
  return stristr(flags.c_str(), fragment.c_str()) ? 1 : 0;
}

short GrayOutNotSubstim(EntryRef* event, MenuHandle menu) {
  if (!menu) return 0;
  const TypeDesc* desc = GetEventTypeDescriptor(event);
  const short items = CountMenuItems(menu);
  short first = 0;
  for (short i = 1; i <= items; i++) {
    // Menu items count from 1 and the type table from 0, so item 3 is tested against sbOdevs[2].
    // Items past the table, and all items when the event has no designer type, count as not
    // accepted.
    const bool accepted = desc && i <= sbOdevCount && TypeAcceptsStimulus(desc, sbOdevs[i - 1].name);
    if (!accepted) DisableMenuItem(menu, i);
    else if (!first && IsMenuItemEnabled(menu, i)) first = i;
  }
  return first;
}

short CheckCorrectSubstim(EntryRef* event, EntryRef* stim) {
  // A stimulus without a type attribute is checked under the default type's name, so it passes
  // only if the event lists that type.
  const std::string type = StimulusTypeName(stim, _str_STIM_TYPE);
  if (TypeAcceptsStimulus(GetEventTypeDescriptor(event), type.c_str())) return 1;
  char text[256];
  std::snprintf(text, sizeof text, BuilderString(_msg_EVENT_NO_ACCEPT_TYPE), tree::NameOf(event).c_str(),
                type.c_str());
  MsgPrint(BuilderString(_SB_ERROR), 0, text, ALLOW_OK | OK_DEFAULT, nullptr);
  return 0;
}

// The result answers "may it be added?": AddNewStimulus goes on at 1 and drops the imported
// stimulus at 0.
short CheckStimAlreadyHere(EntryRef* event, EntryRef* stimulus, HierRec* hrec) {
  EntryRef* stimuli = LocateAttrib(event, BuilderString(_str_STIMULI));
  if (!stimuli || !tree::ListHolds(stimuli, stimulus)) return 1;
  if (hrec) {
    short outFlags = 0;
    // The write is a bracket: the cell's attribute is located for writing, its token is set, and
    // EndWriteHierAttrib closes it with the same stimulus, attribute name and hierarchy.
    if (EntryRef* use = LocateHierAttrib(stimulus, kUseStimulus, hrec, HIER_WRITE, &outFlags, nullptr)) {
      std::string on = TrueFlagWord();
      SetOrAddATok(use, 0, on.data());
      EndWriteHierAttrib(use, stimulus, kUseStimulus, hrec, nullptr);
    }
  }
  return 0;
}

// Takes over `hrec` on every path. The early exits toss it, and otherwise it goes to the window,
// so a caller must not toss it after the call.
void DoStimuliDialogWithHier(EntryRef* attrib, HierRec* hrec) {
  EntryRef* event = attrib && ValidRef(attrib) ? GetOwnerForReference(attrib) : nullptr;
  if (!event) {
    TossHierarchy(hrec);
    return;
  }
  char title[300];
  std::snprintf(title, sizeof title, "Stimuli for %s", tree::NameOf(event).c_str());
  Str255 ptitle;
  CopyCStringToPascal(title, ptitle);
  WindowPtr wind = OpenObjectList(attrib, ptitle, kStimulusScrap, OpenChosenStimulus, hrec, 0, ol_InMenu,
                                  StimulusObjectFilter);
  ObjectListRecord* r = GetObjectListRecord(wind);
  if (!r) {
    TossHierarchy(hrec);
    return;
  }
  DialogPtr dial = GetDialogFromWindow(wind);
  for (short item : {kStimuliOpen, kStimuliDelete, kStimuliNew}) VisDItem(dial, item, 1);
  VisDItem(dial, kObjectListHeader, 0);
  SetButtonTitle(dial, kStimuliNew, "New");
  SetButtonTitle(dial, kStimuliDelete, "Delete");
  // The window opens as a plain object list, and its procedures are then replaced by those of the
  // stimuli window. They need the StimulusWindowData stored below.
  r->rec.EventProc = StimuliDialogEvent;
  r->rec.CloseProc = CloseStimuliDialog;
  r->rec.EditProc = StimulusWindowEdit;
  r->rec.ActivateProc = ActivateStimuliDialog;
  r->rec.NeedTimeProc = StimuliListBackground;
  r->rec.readOnly = 0;
  // The window data outlives this call, so a share of the event and of the attribute is taken for
  // it. The hierarchy is handed over as it is.
  auto* data = new StimulusWindowData{event, attrib, 0, hrec};
  UntrashRef(event);
  UntrashRef(attrib);
  r->rec.data = reinterpret_cast<intptr_t>(data);
  if (hrec) InstallRedirectionProc(hrec, NewStimulusRedirect, dial, 0);
  // Delete needs a selected row; a negative index means that there is none.
  EnableDItem(dial, kStimuliDelete, SelectedObjectIndex(wind) >= 0 ? 1 : 0);
  ShowWindow(wind);
  SelectWindow(wind);
}
