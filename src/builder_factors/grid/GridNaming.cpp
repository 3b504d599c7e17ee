// The grid's name prompt and name checks (see the header).
#include "builder_factors/grid/GridNaming.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "builder_core/entry/ObjectNames.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_factors/forms/FormTokens.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/port/Port.h"
#include "script/edit/EditInterface.h"
#include "foundations/lists/StringUtils.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogPopups.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"

namespace {

// The weight field as a decimal; an unreadable text keeps the value.
void ReadWeight(DialogPtr dial, short* value) {
  char text[256];
  GetDItemCText(dial, gnd_Weight, text);
  short read = 0;
  if (forms::ReadShortNumber(text, &read)) *value = read;
}

void NameUsed(const char* name) {
  // The 600 bytes hold the message text with a name of up to 255 characters put in; anything
  // longer is cut by snprintf instead of running over.
  char text[600];
  std::snprintf(text, sizeof text, BuilderString(_msg_GRID_NAME_USED), name);
  MsgPrint(BuilderString(_SB_ERROR), 0, text, ALLOW_OK | OK_DEFAULT, nullptr);
}

}  // namespace

short GetAGridString(char* result, const char* tlabel, GridStringProc CheckProc, GridStringProc ButtonProc,
                     short flags, MenuHandle menu, short* menu_value, short* check_value, LogicalAddress data) {
  // A check procedure of -1 counts as none, like null: OK then accepts whatever text stands in the
  // field.
  if (CheckProc == reinterpret_cast<GridStringProc>(intptr_t{-1})) CheckProc = nullptr;
  DialogPtr dial = OpenADialog(kGridNameDialogID, 0);
  if (!dial) return 0;
  PortSwitch port(dial);
  // The pop-up and the weight field share `*menu_value`, and a menu does not switch the weight
  // off. A caller that passes a menu therefore has to set nif_NO_WEIGHT too, or `take` would put
  // the weight over the chosen item.
  const bool withMenu = menu && menu_value && !(flags & nif_NO_MENU);
  const bool withList = check_value && !(flags & nif_NO_LIST);
  const bool withWeight = menu_value && !(flags & nif_NO_WEIGHT);
  // The dialog is given a pointer to this local record, so it has to be detached again before the
  // function returns.
  DialogPopupRec popup{menu, static_cast<int16_t>(withMenu ? *menu_value : 0)};
  if (withMenu) {
    SetDialogPopupRec(dial, &popup);
    SetDItemProc(dial, gnd_Menu, DialogPopupDrawProc);
  } else {
    VisDItem(dial, gnd_MenuLabel, 0);
    VisDItem(dial, gnd_Menu, 0);
  }
  if (withList)
    SetDItemValue(dial, gnd_List, *check_value ? 1 : 0);
  else
    VisDItem(dial, gnd_List, 0);
  if (withWeight) {
    SetDItemCText(dial, gnd_Weight, forms::NumberText(*menu_value).c_str());
  } else {
    VisDItem(dial, gnd_WeightLabel, 0);
    VisDItem(dial, gnd_Weight, 0);
  }
  if ((flags & nif_NO_ANOTHER) || !ButtonProc) VisDItem(dial, gnd_Another, 0);
  if (flags & nif_NO_DONE) VisDItem(dial, gnd_Done, 0);
  SetDItemProc(dial, gnd_Default, OutlineDefaultItemProc);
  SetDItemCText(dial, gnd_Prompt, tlabel);
  SetDItemCText(dial, gnd_Name, result);
  SetActiveInDialog(dial, gnd_Name);
  FullSelection(dial, gnd_Name);

  // Command-S and -O confirm, -period and -W cancel, -A is Another, -D Done.
  static const unsigned char kMap[] = {'#', 's', gnd_OK, 'o', gnd_OK, '.', gnd_Cancel, 'w', gnd_Cancel,
                                       'a', gnd_Another, 'd', gnd_Done, 0};
  // `keyMapping` is global, so the former map is put back after the loop; no return may be added
  // in between without restoring it.
  const unsigned char* savedMap = keyMapping;
  keyMapping = kMap;
  // Callers may pass no check value. The procedures then get this local one, so they can read and
  // write it freely; `withList` was settled before, so the box stays hidden.
  short localCheck = 0;
  if (!check_value) check_value = &localCheck;
  // The text and the menu value as they stand, before a check or a button.
  auto take = [&] {
    GetDItemCText(dial, gnd_Name, result);
    if (withMenu) *menu_value = popup.current;
    if (withWeight) ReadWeight(dial, menu_value);
  };
  auto reselect = [&] {
    SetActiveInDialog(dial, gnd_Name);
    FullSelection(dial, gnd_Name);
  };
  ShowWindow(dial);
  int16_t hit = 0;
  do {
    ZYMModalDialog(KeyFilter, &hit);
    switch (hit) {
      case gnd_OK:
        take();
        // The check sees the values just taken and may change them through the same pointers. A
        // refusal sets `hit` to 0, which keeps the loop running with the name selected for
        // retyping.
        if (CheckProc && !CheckProc(result, data, menu_value, check_value)) {
          hit = 0;
          reselect();
        }
        break;
      case gnd_Menu:
        if (withMenu) {
          if (short chosen = DialogPopupClick(dial, gnd_Menu)) popup.current = chosen;
        }
        break;
      case gnd_List:
        if (withList) {
          *check_value = *check_value ? 0 : 1;
          SetDItemValue(dial, gnd_List, *check_value);
        }
        break;
      case gnd_Another:
        // The key map names Another even when its item is hidden, so the condition for offering it
        // is tested again here.
        if ((flags & nif_NO_ANOTHER) || !ButtonProc) break;
        take();
        // On -1 the button has used the name and left the next proposal in `result`, so the fields
        // are loaded anew and several names can be entered in one run. On any other answer the
        // user's text stays as typed.
        if (ButtonProc(result, data, menu_value, check_value) == -1) {
          SetDItemCText(dial, gnd_Name, result);
          if (withWeight) SetDItemCText(dial, gnd_Weight, forms::NumberText(*menu_value).c_str());
          reselect();
        }
        hit = 0;
        break;
      case gnd_Weight:
        if (withWeight) ReadWeight(dial, menu_value);
        break;
      default: break;
    }
  } while (hit != gnd_OK && hit != gnd_Cancel && !(hit == gnd_Done && !(flags & nif_NO_DONE)));
  keyMapping = savedMap;
  if (withMenu) {
    *menu_value = popup.current;
    SetDialogPopupRec(dial, nullptr);
  }
  CloseADialog(dial, kGridNameDialogID);
  return hit == gnd_OK ? 1 : hit == gnd_Done ? -1 : 0;
}

short AttribAlready(char* name, LogicalAddress data, short*, short*) {
  auto* aa = static_cast<AARec*>(data);
  if (!name || !aa) return 1;
  // The current name is tested before the structure, since the structure may already list it:
  // changing "size" to "Size" has to pass although a sub-attribute of that name exists.
  if (aa->curName && stricmp_2(name, aa->curName) == 0) return 1;
  if (!aa->ref || !forms::Sub(aa->ref, name)) return 1;
  NameUsed(name);
  return 0;
}

short AttribOrEntryAlready(char* name, LogicalAddress data, short* access, short* entry) {
  if (entry && *entry) {
    char probe[256];
    // The entry-name check gets a copy, so `name` stays as typed whatever the check does to its
    // argument.
    std::snprintf(probe, sizeof probe, "%s", name);
    if (OKNewName(probe)) return AttribAlready(name, data, access, entry);
    MsgPrint(BuilderString(_SB_ERROR), 0, BuilderString(_msg_SIMPLE_BAD_NAME), ALLOW_OK | OK_DEFAULT, nullptr);
    return 0;
  }
  return AttribAlready(name, data, access, entry);
}

short IsAlreadyInTokenList(const char* name, TokenValue* toks, short count) {
  // A null list or a token without a string matches nothing, so an empty list answers 0.
  for (short i = 0; toks && i < count; i++)
    if (toks[i].result.string && stricmp_2(toks[i].result.string, name) == 0) return 1;
  return 0;
}

void GenerateValidFactorName(EntryRef* ref, char* name) {
  // Gaps are filled: with Factor1 and Factor3 present the result is Factor2. The counter is a
  // short, so the search stops when it turns negative after 32767, leaving the last name tried. A
  // null `ref` gives Factor1.
  for (short n = 1; n > 0; n++) {
    std::snprintf(name, 256, "Factor%hd", n);
    if (!ref || !forms::Sub(ref, name)) return;
  }
}

void GenerateLevelName(TokenValue* toks, short count, char* name) {
  // Works as in GenerateValidFactorName, but against tokens and ignoring case, so a level called
  // "level1" makes the first proposal Level2.
  for (short n = 1; n > 0; n++) {
    std::snprintf(name, 256, "Level%hd", n);
    if (!IsAlreadyInTokenList(name, toks, count)) return;
  }
}

short RenameSomething(char* name, char* oldname, EntryRef* ref, short pos, const char* obj_type,
                      GridStringProc validProc, short flags, LogicalAddress vdata, MenuHandle menu, short* mdata,
                      short* ldata) {
  char prompt[300];
  std::snprintf(prompt, sizeof prompt, "%s Name:", obj_type);
  // `name` is the editing copy and `oldname` is needed unchanged afterwards, so the two must be
  // different buffers.
  std::snprintf(name, 256, "%s", oldname);
  if (!GetAGridString(name, prompt, validProc, nullptr, static_cast<short>(flags | nif_NO_ANOTHER | nif_NO_DONE),
                      menu, mdata, ldata, vdata))
    return 0;
  // This comparison minds case, unlike the name checks, so a change of case alone still counts as
  // a rename.
  if (std::strcmp(name, oldname) == 0) return -1;
  if (!ref) return 1;
  // The token is replaced only if position `pos` exists and still holds the old name; a wrong or
  // negative position leaves the list alone, while the sub-attribute below is renamed all the
  // same.
  if (pos >= 0 && pos < forms::TokenCount(ref) && stricmp_2(forms::TokenText(ref, pos).c_str(), oldname) == 0)
    forms::SetToken(ref, pos, name);
  if (forms::Sub(ref, oldname)) ChangeAttribName(ref, oldname, name);
  return 1;
}
