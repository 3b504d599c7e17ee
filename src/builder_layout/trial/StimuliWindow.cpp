// The stimuli window's procedures: its buttons, Edit menu, activation, idle
// pass and closing, and the filter that hides the stimuli switched off in
// the edited cells. The window itself opens in DoStimuliDialogWithHier.
#include "builder_layout/trial/StimuliWindow.h"

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/hierarchy/TableRedirection.h"
#include "builder_layout/stimuli/StimuliDialog.h"
#include "builder_layout/stimuli/StimulusObjects.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "script/values/TokenRead.h"
#include "shell/menus/Menus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/TextUndo.h"

namespace {

// Delete is offered only while a row is selected.
void CheckDeleteEnable(WindowPtr wind) {
  // A window without an object-list record is left alone, so the calls below can count on a list
  // to ask for its selection.
  if (!GetObjectListRecord(wind)) return;
  DoObjButtonCheck(wind);
  // The selected index is 0 or more for a row and negative for none. This comes after the general
  // button check so that its answer for Delete is the one that stands.
  EnableDItem(GetDialogFromWindow(wind), kStimuliDelete, SelectedObjectIndex(wind) >= 0 ? 1 : 0);
}

// `create` is handed on unchanged: the callers here pass 1 for a new stimulus, 0 for an import and
// -1 for a paste or duplicate.
void Add(WindowPtr wind, short create) {
  StimulusWindowData* d = GetStimulusWindowData(wind);
  if (d) AddNewStimulus(wind, d->attrib, d->ref, create, d->hrec);
}

void Delete(WindowPtr wind) {
  StimulusWindowData* d = GetStimulusWindowData(wind);
  if (d) DeleteSelectedStimulus(d->ref, d->attrib, GetDialogFromWindow(wind), d->hrec);
}

// Both items are reworded or neither is: an Edit menu too short to hold the import item is left as
// it is.
void SetEditItems(short slot) {
  MenuHandle edit = GetMenuHandle(kEditMenu);
  if (!edit || CountMenuItems(edit) < EditImportItem) return;
  SetMenuItemText(edit, EditNewItem, BuildNewOrGetMenuItem(1, BuilderString(slot)));
  SetMenuItemText(edit, EditImportItem, BuildNewOrGetMenuItem(0, BuilderString(slot)));
}

}  // namespace

// The record's `data` is untyped, so the close procedure serves as the window's type mark: the
// cast holds only where CloseStimuliDialog is installed. A stimuli window given another close
// procedure would get null here, and its commands would do nothing.
StimulusWindowData* GetStimulusWindowData(WindowPtr wind) {
  ObjectListRecord* r = GetObjectListRecord(wind);
  if (!r || r->rec.CloseProc != CloseStimuliDialog) return nullptr;
  return reinterpret_cast<StimulusWindowData*>(r->rec.data);
}

void DoStimuliDialog(EntryRef* attrib) { DoStimuliDialogWithHier(attrib, nullptr); }

short StimuliDialogEvent(WindowPtr wind, EventRecord* event) {
  DialogPtr dial = GetDialogFromWindow(wind);
  bool handled = false;
  if (event->what == mouseDown && GetStimulusWindowData(wind)) {
    // Only this copy is converted to local coordinates; the filter and the list below still
    // receive the event with its global point.
    Point where = event->where;
    {
      // GlobalToLocal works on the current port, so the window's port must be set first.
      PortSwitch port(wind);
      GlobalToLocal(&where);
    }
    for (short item : {kStimuliNew, kStimuliDelete}) {
      Rect box{};
      GetDItemRect(dial, item, &box);
      if (!PtInRect(where, &box)) continue;
      // Set before the press is tracked: a press that starts on a button and ends elsewhere does
      // nothing, and is not passed to the list either.
      handled = true;
      short hit = 0;
      if (!SuperKeyFilter(wind, event, &hit) || hit != item) break;
      if (item == kStimuliNew) Add(wind, 1);
      else Delete(wind);
      break;
    }
  }
  if (!handled) ObjectListEvent(wind, event);
  CheckDeleteEnable(wind);
  return 1;
}

void StimulusWindowEdit(WindowPtr wind, short code, intptr_t data) {
  StimulusWindowData* d = GetStimulusWindowData(wind);
  if (!d) return;
  // A copy carries the edited cells' values only when the window writes
  // into cells.
  const intptr_t copyData = HierWritingToGrid(d->hrec) ? reinterpret_cast<intptr_t>(d->hrec) : 0;
  switch (code) {
    // The copy must come first, since the deletion takes away the selected stimulus it reads.
    case edit_Cut:
      EditObjectList(wind, edit_Copy, copyData);
      Delete(wind);
      break;
    case edit_Clear: Delete(wind); break;
    // A duplicate is a copy followed by the same call that Paste makes.
    case edit_Duplicate:
      EditObjectList(wind, edit_Copy, copyData);
      Add(wind, -1);
      break;
    case edit_Paste: Add(wind, -1); break;
    case edit_Undo: DoScriptUndo(GetDialogFromWindow(wind)); break;
    case edit_Import: Add(wind, 0); break;
    case edit_New: Add(wind, 1); break;
    case edit_Copy: EditObjectList(wind, code, copyData); break;
    // Other commands keep the caller's `data`; only the copying ones get the hierarchy.
    default: EditObjectList(wind, code, data); break;
  }
  CheckDeleteEnable(wind);
}

void ActivateStimuliDialog(WindowPtr wind, short on) {
  StimulusWindowData* d = GetStimulusWindowData(wind);
  if (!d) return;
  SetEditItems(on ? _str_STIMULUS : _str_OBJECT);
  // Only this window's own step is forgotten: the program's one step may
  // belong to another window.
  if (!on && (CanScriptUndo(GetDialogFromWindow(wind), nullptr) || CanTextUndo(GetDialogFromWindow(wind), nullptr)))
    ForgetOldUndo();
  d->active = on ? 1 : 0;
  ActivateObjectList(wind, on);
}

void StimuliListBackground(WindowPtr wind) {
  if (!GetStimulusWindowData(wind)) return;
  // Repeated on the idle pass, so the button follows selection changes that did not come through
  // StimuliDialogEvent.
  EnableDItem(GetDialogFromWindow(wind), kStimuliDelete, SelectedObjectIndex(wind) >= 0 ? 1 : 0);
  ObjectListBackground(wind);
}

// `data` must be the window itself, not its StimulusWindowData.
void NewStimulusRedirect(LogicalAddress data, HierRec*) {
  SetObjectListNeedReread(reinterpret_cast<WindowPtr>(data));
}

short CloseStimuliDialog(WindowPtr wind) {
  ObjectListRecord* r = GetObjectListRecord(wind);
  if (!r) return 1;
  auto* d = reinterpret_cast<StimulusWindowData*>(r->rec.data);
  // Cleared before anything is freed, so that GetStimulusWindowData answers null if a window
  // procedure is called during the teardown.
  r->rec.data = 0;
  if (d) {
    TrashRef(d->ref);
    TrashRef(d->attrib);
    if (d->hrec) {
      // The redirection is taken off while the hierarchy still exists; after TossHierarchy the
      // pointer may not be used.
      RemoveRedirectionProc(d->hrec);
      TossHierarchy(d->hrec);
    }
    delete d;
  }
  // The list's data was the hierarchy just freed.
  r->data = nullptr;
  // The list closes last, when its record no longer points to freed data.
  return CloseObjectList(wind);
}

short StimulusObjectFilter(EntryRef* stim, LogicalAddress data, WindowPtr, short, VersionMarker** vm, SInt32*,
                           LineDrawProc*) {
  auto* hrec = static_cast<HierRec*>(data);
  // Without a hierarchy there are no cells to ask, so the stimulus is shown.
  if (!hrec || !stim) return 1;
  short outFlags = 0;
  EntryRef* use = LocateHierAttrib(stim, kUseStimulus, hrec, 0, &outFlags, vm);
  if (!use) return 1;
  // The attribute's version goes into the caller's list along with those of the lookup, because
  // the row's visibility depends on its value.
  if (vm) DoAppendOneVersion(vm, use);
  const char* tok = CountTokens(use) > 0 ? GetATokWithInfoAndVersions(use, 0, nullptr, vm) : nullptr;
  // Only a token that is present and reads as off hides the row. A missing attribute or an empty
  // value leaves the stimulus shown.
  return tok && !IsFlagTokenSet(tok) ? 0 : 1;
}
