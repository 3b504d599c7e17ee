// The standard dialog set: the attribute editors "Custom", "Standard",
// "Field", "Buttons", "Checkboxes", "ItemList" and "PopUp", which show a
// dialog described by script attributes through the dialog kernel. "Custom"
// builds a part for each entry its "Parts" names; the others build one part
// of their own kind on the edited entry.
//
// The shell's dialog runner calls it with 'DCOD' on the entry to edit, or
// first asks with 'SMSG' for a code of a dialog description kept in the
// run-time's message store and then sends that code. The module keeps no
// state between calls; a modeless dialog's parts live with its window.
#include <cctype>
#include <cstring>

#include "foundations/lists/ListUtils.h"
#include "foundations/lists/StringUtils.h"
#include "platform/windows/Window.h"
#include "runtime/extensions/DCODParams.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/QORX.h"
#include "runtime/extensions/ResidentModules.h"
#include "runtime/extensions/StandardDialogSet.h"
#include "script/read/EntryRefs.h"
#include "script/values/TokenRead.h"
#include "toolkit/kernel/DialogKernal.h"
#include "toolkit/kernel/KernalAttributes.h"
#include "toolkit/kernel/KernalHooks.h"
#include "toolkit/windows/RefWindows.h"

namespace {

// Every module ID keeps its dialog descriptions under this one.
constexpr SInt32 kStoreID = 'CUST';

// "ReadFromMain" and "WriteToMain": off only when missing, "FALSE" in any
// case or "0"; unlike flags, the false word of the string constants
// counts as on.
bool MainFlag(EntryRef* part, const char* name) {
  EntryRef* attrib = KernalAttrib(part, name);
  const char* token = attrib ? GetATokWithInfoAndVersions(attrib, 0, nullptr, nullptr) : nullptr;
  return token && stricmp_2(token, "FALSE") != 0 && std::strcmp(token, "0") != 0;
}

SInt16 KindOfModule(SInt32 id) {
  switch (id) {
    case 'BUTN':
      return _BUTTONS_;
    case 'CHKB':
      return _CHECKBOXES_;
    case 'ITML':
      return _LIST_;
    case 'POPU':
      return _POPUP_;
    default:
      return _FIELDS_;
  }
}

// Adds a part with a share of each of its references; false when memory
// is short.
bool AddPart(ZYMList sets, SInt16 type, EntryRef* readVal, EntryRef* entry, EntryRef* read) {
  auto* set = static_cast<ItemSet*>(NewItem(sets));
  if (!set) return false;
  set->type = type;
  set->readVal = readVal;
  set->entry = entry;
  set->read = read;
  for (EntryRef* ref : {readVal, entry, read})
    if (ref) UntrashRef(ref);
  return true;
}

ZYMList NewSets() { return InitZYMList(sizeof(ItemSet), structure + LIST_ZERO_NEW, 4); }

// Runs the dialog of `def` on the edited entry `params->entry`; the answer
// goes into `params->returnValue`.
void RunStandardDialog(DCODParams* params, SInt32 type, EntryRef* def) {
  EntryRef* edited = params->entry;
  if (!DoInSpecialDef(def, edited, "RunBefore")) {
    params->returnValue = 0;
    return;
  }
  ZYMList sets = nullptr;
  if (type == 'CUST') {
    sets = GetCustomSets(def, edited);
  } else if ((sets = NewSets()) != nullptr && !AddPart(sets, KindOfModule(type), edited, edited, def)) {
    KillList(sets);
    sets = nullptr;
  }
  if (!sets) {
    params->returnValue = 0;
    return;
  }
  StdDCODParams call{params->title, def, 0};
  const SInt16 result = DialogKernalMain(&call, kCustomTemplateName, sets, edited);
  DoInSpecialDef(def, edited, "RunAfter");
  // A second request for this entry and module brings the window forward.
  if (result == -1 && FrontWindow()) RegisterRefWindow(edited, FrontWindow(), type);
  params->returnValue = result;
}

// 'DCOD', or a stored code with its description `stored`.
SInt16 DoStandardDialog(DCODParams* params, SInt32 type, const char* stored) {
  if (!params) return 0;
  EntryRef* edited = params->entry;
  if (!edited || !ValidRef(edited)) {
    params->returnValue = 0;
    return 1;
  }
  if (GetRefWindow(edited, type, 1)) return 1;
  EntryRef* def = edited;
  EntryRef* temp = nullptr;
  if (stored) {
    char text[256];
    nstrcpy(text, stored, sizeof text);
    temp = MakeTempEntry(text, edited);
    // A description that makes no entry leaves the edited one to serve.
    if (temp) {
      UntrashRef(temp);
      def = temp;
    }
  }
  RunStandardDialog(params, type, def);
  if (temp) TrashRef(temp);
  return 1;
}

}  // namespace

SInt16 StandardTypeToId(const char* partType) {
  if (!partType) return _FIELDS_;
  switch (std::toupper(static_cast<unsigned char>(partType[0]))) {
    case 'B':
      return _BUTTONS_;
    case 'C':
      return _CHECKBOXES_;
    case 'L':
      return _LIST_;
    case 'P':
      return _POPUP_;
    default:
      return _FIELDS_;
  }
}

ZYMList GetCustomSets(EntryRef* def, EntryRef* edited) {
  ZYMList sets = NewSets();
  if (!sets) return nullptr;
  EntryRef* parts = KernalAttrib(def, "Parts");
  if (!parts) parts = def;
  const SInt16 count = CountTokens(parts);
  for (SInt16 i = 0; i < count; ++i) {
    EntryRef* part = GetAReferenceWithInfoAndVersions(parts, i, nullptr, nullptr);
    if (!part) break;
    char partType[256];
    const SInt16 type =
        KernalAttribText(part, "PartType", 0, partType, sizeof partType) ? StandardTypeToId(partType) : SInt16{_FIELDS_};
    EntryRef* readVal = MainFlag(part, "ReadFromMain") ? def : part;
    EntryRef* entry = edited;
    if (!MainFlag(part, "WriteToMain")) {
      entry = KernalAttrib(part, "OutputValue");
      if (!entry) entry = part;
    }
    if (!AddPart(sets, type, readVal, entry, part)) break;
  }
  return sets;
}

SInt16 DoInSpecialDef(EntryRef* def, EntryRef* edited, const char* name) {
  EntryRef* list = KernalAttrib(def, name);
  // The dialog runner runs the edited entry's own list itself.
  if (!list || HasKernalAttrib(edited, name)) return 1;
  return kernalHooks.DlogList(list);
}

SInt16 StandardDialogSetMain(SInt32 msg, SInt16, void* data, SInt32 type) {
  switch (msg) {
    case kQORXInit:
      InitAllTables(data);
      return 1;
    case kQORXDeinit:
      return 1;
    case kQORXFunc:
      // No code table: every message comes to the main.
      return 0;
    case kQORXStringMessage:
      SaveMessageAndMakeCode(static_cast<GetMsgCodeStruct*>(data), kStoreID);
      return 1;
    case kQORXDialogCode:
      return DoStandardDialog(static_cast<DCODParams*>(data), type, nullptr);
    default: {
      char stored[256];
      if (!LoadMessageString(msg, kStoreID, stored)) return 0;
      return DoStandardDialog(static_cast<DCODParams*>(data), type, stored);
    }
  }
}
