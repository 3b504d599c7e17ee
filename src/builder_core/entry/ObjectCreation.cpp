// Creating, naming, renaming, retyping and importing builder objects, and
// the one-line text dialog.
#include "builder_core/entry/ObjectCreation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/ObjectNames.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/port/Port.h"
#include "platform/text/PascalStrings.h"
#include "script/edit/EditInterface.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogPopups.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"

// Builder objects are script entries whose names also stand in type lists, links and a mirror in
// the data entry, so the code here keeps those places in step. Creation asks for a name through
// the one-line dialog, makes the entry, records its type and then lists it. Renaming goes the
// other way: the lists, links and mirror change first and the entry last, because lookups still
// need the old name until then. Importing collects existing entries through a chooser, or by typed
// name when no list can be had, and takes them out of the trash or off the desk.
short g_bFirstTable = 0;

namespace {

enum : short {
  kOK = 1,
  kCancel = 2,
  kText = 3,
  kPrompt = 4,
  kPopupLabel = 6,
  kPopup = 7,
  kCheckBox = 8,
  kExtraButton = 9,
};

// The result is cut at 511 characters. The format must hold exactly one %s, as the prompts and
// templates passed here are expected to.
std::string Format(const char* format, const char* text) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, text);
  return buffer;
}

// The 300 bytes match the limit CreateListName writes to, so both sizes must change together.
std::string TypeList(const char* type) {
  char name[300];
  CreateListName(name, type);
  return name;
}

bool DataFlag(EntryRef* ref, const char* attrib) {
  return IsFlagTokenSet(GetDataAttribTokWithVersions(ref, attrib, 0, nullptr));
}

// A new experiment: a name already naming an entry has its own message;
// any other name must make a sound entry name, or it could break the script.
short CheckNewExperimentName(char* text, LogicalAddress, SInt32*) {
  // An empty name skips the lookup and is left to CheckNewEntryName, so the "already exists"
  // message appears just for a name that finds an entry.
  std::string name = text;
  if (!name.empty() && LocateEntry(name.data())) {
    MsgPrint(BuilderString(_SB_ERROR), 0, BuilderString(_msg_ENTRY_WNAME_EXISTS), ALLOW_OK | OK_DEFAULT, nullptr);
    return 0;
  }
  return CheckNewEntryName(text);
}

// Carries the chooser's picks back to ImportObjectsWithFilter. A non-null list collects each pick;
// otherwise result keeps the latest one.
struct ImportState {
  infstr list;
  EntryRef* result;
};

// The pointer goes in as raw bytes because the string grows one character at a time. With 8-byte
// pointers each reference adds 8 characters, and these may include zeros, so the list must be
// measured with inflength, not as C text.
void AppendRef(infstr list, EntryRef* ref) {
  unsigned char bytes[sizeof ref];
  std::memcpy(bytes, &ref, sizeof ref);
  for (unsigned char b : bytes) infaddchar(list, b);
}

// The index counts references, not bytes: with 8-byte pointers, i = 2 reads bytes 16 to 23.
// Copying the bytes out avoids any need for the text to be aligned for a pointer. The caller keeps
// i within the length.
EntryRef* RefAt(infstr list, SInt32 i) {
  EntryRef* ref = nullptr;
  std::memcpy(&ref, inftext(list) + i * sizeof ref, sizeof ref);
  return ref;
}

void ImportChosen(EntryRef* ref, HierRec*, LogicalAddress data, Cell, WindowPtr) {
  auto* state = static_cast<ImportState*>(data);
  if (state->list) AppendRef(state->list, ref);
  else state->result = ref;
}

// An object flagged as both trashed and on the desk is only taken from the trash, as the desk is
// tested second.
void TakeOutOfTrashOrDesk(EntryRef* ref) {
  if (DataFlag(ref, BuilderString(_str_IN_TRASH))) RemoveFromTrash(ref);
  else if (DataFlag(ref, "OnDesk")) RemoveFromDesk(ref);
}

// The literal tokens of `list` that spell `oldName` take `newName`. Read
// from the tokens themselves, nothing evaluated: a kind's rename may have
// written the new name already, which names nothing until the entry itself
// is renamed, and a computed value may ask the user for a file.
void RenameTokens(EntryRef* list, const char* oldName, const char* newName) {
  EntryType* entry = list && list->entry ? list->entry : nullptr;
  if (!entry || !entry->types) return;
  // The types array ends with a zero, which is what stops the loop; tokens runs parallel to it.
  for (SInt16 i = 0; entry->types[i]; i++) {
    // The type word carries more than the code, so it is masked before being compared with the
    // literal codes.
    const SInt16 code = static_cast<SInt16>(entry->types[i] & kTokenCodeMask);
    // Tokens that already spell the new name exactly are passed over, so a list the kind's own
    // rename has updated is not edited twice. The exact comparison still lets a rename that
    // changes nothing but letter case go through.
    if ((code != tLit && code != tBrackLit) || !entry->tokens[i] || stricmp_2(entry->tokens[i], oldName) != 0 ||
        std::strcmp(entry->tokens[i], newName) == 0)
      continue;
    std::string to = newName;
    TokAddrRec at{list, i};
    // The token gets its own duplicate because the local string ends with this pass. A bracketed
    // literal is written back as a plain one.
    SpecSetATok(&at, DuplicateString(to.data()), tLit, nullptr);
  }
}

// Every builder object's forward links that name the object take the new
// name, those of owners that no back-link reaches included (a trashed
// owner keeps naming what it held): a list left with the old name would
// lose it at its next reading.
void RenameInEveryLink(EntryRef* ref, const char* oldName, const char* newName) {
  std::string dataName = BuilderString(_str_BUILDER_DATA);
  // Objects commonly lack several of the link attributes, and a mirror may have no entry, so
  // misses are expected here and must not raise messages.
  QuietReads quiet(kQuietEntryNotFound | kQuietAttribNotFound);
  EntryRef* data = dataName.empty() ? nullptr : LocateEntry(dataName.data());
  const short links[] = {_str_GROUPS, _str_BLOCKS, _str_TRIAL_TYPES, _str_EVENTS, _str_STIMULI, _str_LEVELS, _str_FACTORS};
  // The data entry holds a mirror, named like it, for every object.
  for (SInt16 i = 0; data; i++) {
    // Mirrors are numbered from 0 without gaps as far as this loop goes: the first index that
    // finds nothing ends the walk.
    EntryRef* mirror = LocateIndexedAttrib(data, i);
    if (!mirror) break;
    char name[kEntryNameBufferSize];
    if (!GetEntryName(name, mirror)) continue;
    EntryRef* object = LocateEntry(name);
    // A mirror whose entry is gone has no links to correct, and the renamed object itself is
    // skipped.
    if (!object || ReferenceSameEntry(object, ref)) continue;
    for (short slot : links)
      if (EntryRef* list = LocateAttrib(object, BuilderString(slot))) RenameTokens(list, oldName, newName);
  }
}

}  // namespace

short CheckNewEntryName(char* result) {
  if (OKNewName(result)) return 1;
  MsgPrint(BuilderString(_SB_ERROR), 0, BuilderString(_msg_SIMPLE_BAD_NAME), ALLOW_OK | OK_DEFAULT, nullptr);
  return 0;
}

short GetAString(char* result, const char* tlabel, ValidStringProc CheckProc, HitButtonProc ButtonProc,
                 MenuHandle menu, SInt32* check_value, const char* label, const char* blabel, LogicalAddress data) {
  // The dialog serves two layouts: with a menu, items 6 and 7 show a labelled popup and the check
  // box is hidden; without one, the popup items are hidden and the check box appears if label is
  // given. In both cases the choice travels through check_value.
  DialogPtr dial = OpenADialog(kOneLineDialogID, 0);
  if (!dial) return 0;
  PortSwitch port(dial);
  SInt32 localCheck = 0;
  // Callers that don't care about the choice may pass null; a local then stands in, so the code
  // below can write through the pointer freely.
  if (!check_value) check_value = &localCheck;
  // The popup record lives on this stack frame while the dialog points to it, so it must be
  // detached before the function returns.
  DialogPopupRec popup{menu, static_cast<int16_t>(menu ? *check_value : 0)};
  if (menu) {
    SetDItemCText(dial, kPopupLabel, label);
    SetDialogPopupRec(dial, &popup);
    SetDItemProc(dial, kPopup, DialogPopupDrawProc);
    VisDItem(dial, kCheckBox, 0);
  } else {
    VisDItem(dial, kPopupLabel, 0);
    VisDItem(dial, kPopup, 0);
    if (label) {
      SetDItemCText(dial, kCheckBox, label);
      SetDItemValue(dial, kCheckBox, *check_value ? 1 : 0);
    } else {
      VisDItem(dial, kCheckBox, 0);
    }
  }
  if (!ButtonProc) VisDItem(dial, kExtraButton, 0);
  else if (blabel) SetDItemCText(dial, kExtraButton, blabel);
  SetDItemCText(dial, kPrompt, tlabel);
  SetDItemCText(dial, kText, result);
  SetActiveInDialog(dial, kText);
  FullSelection(dial, kText);
  // Judged once, from the proposal; what the user types later does not change it. "1" gives 1,
  // while "2" or "Block1" gives 0.
  g_bFirstTable = isint(result) && std::atoi(result) == 1 ? 1 : 0;

  // Command-S and -O confirm, Command-period and -W cancel.
  unsigned char map[12] = {'#', 's', kOK, 'o', kOK, '.', kCancel, 'w', kCancel, 0, 0, 0};
  if (ButtonProc && blabel && blabel[0]) {
    // Adding 32 turns an ASCII capital into its small letter, so a button titled "Delete" answers
    // to 'd' (68 + 32 = 100). The label must therefore begin with a capital. The last byte of map
    // stays 0 to end the table.
    map[9] = static_cast<unsigned char>(blabel[0] + 32);
    map[10] = kExtraButton;
  }
  // The key table is global and map is local, so the earlier table has to be put back before
  // returning.
  const unsigned char* savedMap = keyMapping;
  keyMapping = map;
  ShowWindow(dial);
  int16_t hit = 0;
  do {
    ZYMModalDialog(KeyFilter, &hit);
    switch (hit) {
      case kOK: {
        GetDItemCText(dial, kText, result);
        // The popup's choice is stored before the check runs, so CheckProc sees the value it goes
        // with.
        if (menu) *check_value = popup.current;
        // kCheckNewEntryName is a marker with the value -1 and not a real function, so it must be
        // recognised here and never called.
        const short ok = !CheckProc                      ? 1
                         : CheckProc == kCheckNewEntryName ? CheckNewEntryName(result)
                                                           : CheckProc(result, data, check_value);
        if (!ok) {
          // A refused name keeps the dialog open: 0 is neither OK nor Cancel, and the text is
          // reselected for retyping.
          hit = 0;
          SetActiveInDialog(dial, kText);
          FullSelection(dial, kText);
        }
        break;
      }
      case kExtraButton:
        GetDItemCText(dial, kText, result);
        if (menu) *check_value = popup.current;
        // The action's result replaces the hit, so it decides what happens next: 1 closes the
        // dialog as confirmed without running CheckProc, 2 cancels it, and other values keep it
        // open.
        hit = ButtonProc(result, data, check_value);
        if (hit == -1) {
          SetDItemCText(dial, kText, result);
          FullSelection(dial, kText);
        }
        break;
      case kPopup:
        if (menu) {
          if (short chosen = DialogPopupClick(dial, kPopup)) popup.current = chosen;
        }
        hit = 0;
        break;
      case kCheckBox:
        *check_value = *check_value ? 0 : 1;
        SetDItemValue(dial, kCheckBox, static_cast<short>(*check_value));
        break;
      default: break;
    }
  } while (hit != kOK && hit != kCancel);
  keyMapping = savedMap;
  // Detaches the record on the stack before the dialog is closed.
  if (menu) SetDialogPopupRec(dial, nullptr);
  CloseADialog(dial, kOneLineDialogID);
  if (menu) *check_value = popup.current;
  return hit == kOK ? 1 : 0;
}

// Each method chooses the proposal, the prompt and the check; the dialog then does the rest. The
// result buffer must hold 256 bytes.
short GetNewObjectName(char* result, char*, const char* nameType, short method, MenuHandle menu, const char* label,
                       SInt32* data) {
  std::string prompt = Format("New %s Name:", nameType);
  ValidStringProc check = nullptr;
  switch (method) {
    case new_obj_new:
      std::snprintf(result, 256, "New %s", nameType);
      check = CheckNewExperimentName;
      break;
    // An import names something that exists already, so no new-name check is set; the caller looks
    // the entry up.
    case import_obj: std::snprintf(result, 256, "New %s", nameType); break;
    case new_obj_default: {
      // Tries the type name with 1, 2, 3 and so on until OKNewName accepts one: if Block1 and
      // Block2 are refused, Block3 is proposed.
      for (short counter = 1; counter > 0; counter++) {
        char proposal[256];
        std::snprintf(proposal, sizeof proposal, "%s%hd", nameType, counter);
        // OKNewName takes a writable buffer, so it works on a copy and the proposal stays as
        // formatted.
        char probe[256];
        std::memcpy(probe, proposal, sizeof probe);
        if (OKNewName(probe)) {
          std::memcpy(result, proposal, sizeof proposal);
          break;
        }
      }
      // With asking turned off the proposal is final. The -1 is nonzero, so CreateNewTypedObject
      // goes on as if confirmed, while callers that test for 1 can tell the two apart.
      if (!options.askObjName) return -1;
      check = kCheckNewEntryName;
      break;
    }
    // The result buffer is left alone, so the dialog opens on whatever text the caller put there.
    case rename_obj:
      prompt = Format("Rename %s", nameType);
      check = kCheckNewEntryName;
      break;
    default: break;
  }
  return GetAString(result, prompt.c_str(), check, nullptr, menu, data, label, nullptr, nullptr);
}

EntryRef* CreateNewNamedObject(char* buffer, const char* type, NewObjectInitProc InitProc, SInt32 data) {
  std::string block = Format(BuilderString(_tem_DEFINITIONS), type);
  // The type list is found before anything is created, so a failure here leaves no entry that no
  // list names.
  EntryRef* list = LocateDataEntry(TypeList(type).c_str());
  if (!list) return nullptr;
  EntryRef* ref = AllocNewEntryInBlock(buffer, 1, block.data());
  if (!ref) return nullptr;
  if (EntryRef* typeAttrib = LocateOrCreateDataAttrib(ref, BuilderString(_str_OBJECT_TYPE))) {
    std::string text = type;
    SetOrAddATok(typeAttrib, 0, text.data());
  }
  // InitProc runs once the type is recorded but before the name joins the type list, so it must
  // not expect to find the object there.
  if (InitProc) InitProc(ref, data);
  AddATok(list, -1, 1, buffer);
  return ref;
}

EntryRef* CreateNewTypedObject(const char* type, const char* nameType, MenuHandle menu, const char* label,
                               NewObjectInitProc InitProc, SInt32 data) {
  char name[256] = {0};
  // The dialog writes the popup or check box choice into data, so InitProc receives what the user
  // chose, or the caller's value unchanged when no question is asked.
  if (!GetNewObjectName(name, nullptr, nameType, new_obj_default, menu, label, &data)) return nullptr;
  return CreateNewNamedObject(name, type, InitProc, data);
}

EntryRef* CreateNewObject(const char* type) { return CreateNewTypedObject(type, type, nullptr, nullptr, nullptr, 0); }

// The entry's own name changes last. Until then ref, the mirrors and the links can all still be
// matched by the old name.
void ChangeObjectName(EntryRef* ref, const char* type, const char* oldName, const char* newName) {
  SInt16 n = 0;
  EntryRef* links = LocateDataAttrib(ref, BuilderString(_str_FACTOR_LINKS));
  // The count comes back through n, and the token array is this function's to free, with the same
  // count.
  TokenValue* factors = GetBuilderRefsWithVersions(links, &n, nullptr);
  for (SInt16 i = 0; factors && i < n; i++)
    MatchAndChangeStartsWith(LocateDataAttrib(factors[i].result.ref, BuilderString(_str_LINKED_ITEMS)), oldName,
                             newName, 1);
  FreeToks(factors, n);
  EntryRef* list = LocateDataEntry(TypeList(type).c_str());
  if (!list) return;
  MatchAndChange(list, oldName, newName);
  if (DataFlag(ref, BuilderString(_str_IN_TRASH)))
    MatchAndChange(LocateDataEntry(BuilderString(_str_TRASH)), oldName, newName);
  if (DataFlag(ref, "OnDesk")) MatchAndChange(LocateDataEntry("Desk"), oldName, newName);
  RenameInEveryLink(ref, oldName, newName);
  ChangeDataEntryName(oldName, newName);
  std::string to = newName;
  ChangeEntryName(ref, to.data());
}

void ChangeObjectType(EntryRef* ref, const char* newType) {
  char name[kEntryNameBufferSize];
  if (!GetEntryName(name, ref)) return;
  const char* old = GetDataAttribTokWithVersions(ref, BuilderString(_str_OBJECT_TYPE), 0, nullptr);
  if (old) {
    // The type is copied out of the token before the lists are edited, so its use does not depend
    // on the token's storage.
    const std::string oldType = old;
    // A null new name takes the object's name out of the old list instead of replacing it.
    MatchAndChange(LocateDataEntry(TypeList(oldType.c_str()).c_str()), name, nullptr);
  }
  EntryRef* list = LocateDataEntry(TypeList(newType).c_str());
  if (!list) return;
  // The test keeps the name from being listed twice when the object is already in the new type's
  // list.
  if (!IsInListOfRefsWithVersions(list, ref, nullptr)) AddATok(list, -1, 1, name);
}

StringPtr BuildNewOrGetMenuItem(short isnew, const char* object) {
  static unsigned char item[50];
  char text[50];
  // The longest text is 3 + 1 + 40 + 1 = 45 characters, which fits 50 bytes with either a closing
  // zero or a leading length byte. The object's name is cut at 40 to keep this true.
  std::snprintf(text, sizeof text, "%s %.40s\xC9", isnew ? "New" : "Get", object ? object : "");
  CopyCStringToPascal(text, item);
  return item;
}

EntryRef* ImportObjectsWithFilter(const char* type, ObjectListFilterProc Filter, infstr list) {
  ImportState state{list, nullptr};
  if (EntryRef* typeList = LocateDataEntry(TypeList(type).c_str())) {
    const std::string title = Format("Get %s", type);
    Str255 name = {0};
    StringToPString(title, name);
    // The modal flag matters beyond looks: the chooser is given the address of state, which lives
    // only until this function returns.
    const short flags = static_cast<short>(ol_Modal | (list ? ol_Multiple : 0));
    if (!OpenObjectList(typeList, name, 0, ImportChosen, &state, 0, flags, Filter)) return nullptr;
  } else {
    char entryName[256] = {0};
    // Only an explicit confirmation counts, so 0 and -1 both end the import.
    if (GetNewObjectName(entryName, nullptr, type, import_obj, nullptr, nullptr, nullptr) != 1) return nullptr;
    EntryRef* found = LocateEntry(entryName);
    if (!found) {
      MsgPrint(BuilderString(_SB_ERROR), 0, BuilderString(_msg_ENTRY_NF), ALLOW_OK | OK_DEFAULT, LogFP, entryName);
      return nullptr;
    }
    if (list) AppendRef(list, found);
    else state.result = found;
  }
  if (list) {
    // The length is in bytes, so 24 bytes of 8-byte pointers are 3 references. It covers the whole
    // string, so the caller's list must hold nothing but references.
    const SInt32 count = inflength(list) / static_cast<SInt32>(sizeof(EntryRef*));
    for (SInt32 i = 0; i < count; i++) TakeOutOfTrashOrDesk(RefAt(list, i));
    // Confirming without a choice leaves the count at 0 and returns null, just as cancelling does.
    return count ? RefAt(list, 0) : nullptr;
  }
  if (state.result) TakeOutOfTrashOrDesk(state.result);
  return state.result;
}

EntryRef* ImportObjectWithFilter(const char* type, ObjectListFilterProc Filter) {
  return ImportObjectsWithFilter(type, Filter, nullptr);
}

EntryRef* ImportObject(const char* type) { return ImportObjectWithFilter(type, nullptr); }
