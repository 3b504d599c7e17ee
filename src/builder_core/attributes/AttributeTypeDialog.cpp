// The attribute type dialog: its three pop-ups, the name that follows the
// chosen attribute until the user types, and the checks on OK.
#include "builder_core/attributes/AttributeTypeDialog.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>

#include "builder_core/attributes/AttributesWindowMenus.h"
#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/config/KeywordMenus.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/values/StatusMenus.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/drawing/PopUpMenus.h"

namespace {

// Runs a modal dialog that adds an attribute type to a list or changes an existing one. The
// choices form a chain: the set decides the type menu, the type decides the attribute menu, and a
// change at one level rebuilds what lies below it before the name and the pop-ups are refreshed.
// `GetOrChangeAttribType` prepares that state, runs the event loop and stores the result on OK;
// two thin wrappers turn flag bits into its arguments. The state is held in the `ga_` variables,
// which the drawing procedure also reads, so a second dialog must not be opened while one is
// running.
enum : short { kOK = 1, kCancel = 2, kTypeLabel = 4, kTypePop = 5, kAttribLabel = 6, kAttribPop = 7, kName = 10,
               kStaticName = 11, kSetPop = 13, kActionLabel = 14, kParamLabel = 15 };
const unsigned char kKeys[] = {'#', '.', kCancel, 'c', kCancel, 'o', kOK, 0};

// The dialog's state; one dialog at a time.
MenuHandle ga_sets = nullptr, ga_types = nullptr, ga_attribs = nullptr;
// Menu items counted from 1, with 0 for no choice. The set codes are also the item numbers of
// `ga_sets`, since a tracked item is used directly as a set.
short ga_curSets = 0, ga_curTypes = 0, ga_curAttribs = 0;
// Points into one of the type tables and is not owned here; null when the set offers no type.
TypeDesc* ga_type = nullptr;
// Once set, the name no longer follows the chosen attribute for the rest of this dialog.
bool ga_typed = false;
DialogPtr ga_dial = nullptr;

// Null for `stimTSet` and `actionTSet`, whose type is picked from a menu instead.
TypeDesc* SingleSet(short set) {
  switch (set) {
    case eventTSet: return &eventAttribTypes;
    case actTSet: return &actAttribTypes;
    case trialTSet: return &trialAttribTypes;
    case expTSet: return &expAttribTypes;
    default: return nullptr;
  }
}

std::string ItemText(MenuHandle m, short item) {
  Str255 text = {0};
  // The range test makes item 0, meaning no choice, give an empty text.
  if (m && item >= 1 && item <= CountMenuItems(m)) GetMenuItemText(m, item, text);
  return PStringToString(text);
}

// The first match wins; 0 means no match or no menu, the same value the `ga_cur` variables use for
// no choice.
short ItemNamed(MenuHandle m, const std::string& text) {
  for (short i = 1; m && i <= CountMenuItems(m); ++i)
    if (stricmp_2(ItemText(m, i).c_str(), text.c_str()) == 0) return i;
  return 0;
}

// `multType` has three values throughout: 1 admits only multiple attributes, -1 only single ones,
// and 0 both.
short TypesFlags(short set, short multType) {
  const short f = multType == 1 ? et_Multiple : multType == -1 ? et_Single : 0;
  return static_cast<short>(set == actionTSet ? f | et_Actions : f);
}

void MakeAttribs(short multType) {
  if (ga_attribs) DisposeMenu(ga_attribs);
  ga_attribs = ga_type ? MakeAttribsMenuForType(ga_type, multType) : nullptr;
  // Becomes 0 when there is no type or when every attribute is disabled; OK then does nothing.
  ga_curAttribs = FirstActiveInMenu(ga_attribs);
}

// A new set: its type pop-up with the first enabled type, or its one type.
void MakeSet(short set, short multType) {
  ga_curSets = set;
  if (ga_types) DisposeMenu(ga_types);
  ga_types = nullptr;
  ga_curTypes = 0;
  if (set == stimTSet || set == actionTSet) {
    ga_types = MakeEventTypesMenu(1, TypesFlags(set, multType));
    ga_curTypes = FirstActiveInMenu(ga_types);
    // The menu position is turned into a table entry by counting, so `FindNthTypeDesc` must count
    // the same entries that `MakeEventTypesMenu` lists.
    ga_type = ga_curTypes ? FindNthTypeDesc(set == actionTSet ? sbActions : sbOdevs, ga_curTypes) : nullptr;
  } else {
    ga_type = SingleSet(set);
  }
  // Has to come last, because the attribute menu is built from the `ga_type` chosen above.
  MakeAttribs(multType);
}

// Actions get their own pair of labels in place of the type and attribute ones. The sets with a
// single type show only the attribute label.
void ShowLabels(DialogPtr dial) {
  VisDItem(dial, kTypeLabel, ga_curSets == stimTSet);
  VisDItem(dial, kAttribLabel, ga_curSets != actionTSet);
  VisDItem(dial, kActionLabel, ga_curSets == actionTSet);
  VisDItem(dial, kParamLabel, ga_curSets == actionTSet);
}

void FollowName(DialogPtr dial, bool follows) {
  if (!follows || ga_typed) return;
  Str255 text;
  StringToPString(ItemText(ga_attribs, ga_curAttribs), text);
  SetDItemText(dial, kName, text);
  // Selects the whole name, so the first key typed replaces the suggestion.
  SelectDialogItemText(dial, kName, 0, 32767);
}

// Tracks one pop-up; the chosen item or 0.
short Track(DialogPtr dial, MenuHandle m, short item, short current) {
  if (!m) return 0;
  // The menu must be in the menu list while it pops up; `hierMenu` puts it there without adding a
  // title to the menu bar. `DeleteMenu` takes it out again but does not dispose of it.
  InsertMenu(m, hierMenu);
  const SInt32 choice = ClickPopUpMenu(dial, m, item, 0, current);
  DeleteMenu((**m).menuID);
  // The low word is the item, 0 when the mouse was released outside the menu; callers treat 0 as
  // no change.
  return static_cast<short>(choice & 0xFFFF);
}

std::string NameText(DialogPtr dial) {
  Str255 text;
  GetDItemText(dial, kName, text);
  return PStringToString(text);
}

// Looks through the attributes of every type in `sbOdevs`; actions and the sets with a single type
// are not considered.
bool IsStandardEventAttrib(const std::string& name) {
  for (short t = 0; t < sbOdevCount; ++t)
    for (short a = 0; a < sbOdevs[t].attribCount; ++a)
      if (stricmp_2(sbOdevs[t].attribs[a].attrib, name.c_str()) == 0) return true;
  return false;
}

// The checks of OK: true when the name may be taken.
bool NameAccepted(const std::string& name, bool editable, const char* oldName, AttribItemDef* defs, short count,
                  short checkKeyName) {
  // Must come before the duplicate check: the old name is still in `defs`, so keeping it in a
  // rename would otherwise be refused as already used.
  if (oldName && stricmp_2(oldName, name.c_str()) == 0) return true;
  // A fixed name skips this test, since the user could not change it in the dialog.
  if (editable && stricmp_2(name.c_str(), BuilderString(_str_LIST)) == 0) {
    MsgPrint(BuilderString(_SB_ERROR), 0, BuilderString(_msg_SIMPLE_BAD_NAME), ALLOW_OK | OK_DEFAULT, nullptr);
    return false;
  }
  if (name.empty()) {
    MsgPrint(GlobalString(sc_WARNING), 2, BuilderString(_msg_SIMPLE_BAD_NAME), ALLOW_OK | OK_DEFAULT, nullptr);
    return false;
  }
  bool ok = true;
  for (short i = 0; i < count && ok; ++i)
    if (stricmp_2(defs[i].name, name.c_str()) == 0) {
      std::snprintf(err_msg, sizeof err_msg, BuilderString(_msg_NAME_USED), name.c_str());
      MsgPrint(BuilderString(_SB_ERROR), 0, err_msg, ALLOW_OK | OK_DEFAULT, nullptr);
      ok = false;
    }
  if (checkKeyName && IsStandardEventAttrib(name)) {
    std::snprintf(err_msg, sizeof err_msg, BuilderString(_msg_STD_ATTRIB_NAME), name.c_str());
    // Unlike a duplicate, a standard name is only a warning: OK lets it through and any other
    // answer refuses it.
    if (MsgPrint(GlobalString(sc_WARNING), 2, err_msg, ALLOW_OK | ALLOW_CANCEL | CANCEL_DEFAULT | NULLIFY_CANCEL,
                 nullptr) != MSG_OK)
      ok = false;
  }
  return ok;
}

// Serves as the normal end, the end after a failed open and the cancel procedure. Clearing each
// variable lets it run with only part of the state set up, or twice.
void CloseTypeDialog(void*) {
  for (MenuHandle* m : {&ga_sets, &ga_types, &ga_attribs}) {
    if (*m) DisposeMenu(*m);
    *m = nullptr;
  }
  if (ga_dial) CloseADialog(ga_dial, kAttribTypeDialogID);
  ga_dial = nullptr;
}

void MenusProc(DialogPtr dial, int16_t item) { DrawGAMenus(dial, item); }

}  // namespace

// Disabled attributes stay in the menu, so item n is always `attribs[n - 1]`; the code for OK
// relies on this to find the chosen entry. With `multType` -1, for example, a multiple attribute
// is shown but cannot be picked. A null `types` gives an empty menu.
MenuHandle MakeAttribsMenuForType(TypeDesc* types, short multType) {
  static const unsigned char kEmpty[] = {0};
  MenuHandle m = NewMenu(kStatusMenuID, kEmpty);
  if (!m || !types) return m;
  for (short i = 0; i < types->attribCount; ++i) {
    const TypeAttribDesc& a = types->attribs[i];
    // The prompt is a Pascal string, and this call takes its characters literally, so punctuation
    // in it does not act as a menu command.
    AppendMenuItemText(m, reinterpret_cast<const unsigned char*>(a.prompt));
    const bool enabled = multType == 0 || (multType == 1 && a.multiple) || (multType == -1 && !a.multiple);
    if (!enabled) DisableMenuItem(m, static_cast<short>(i + 1));
  }
  return m;
}

TypeDesc* FindNthTypeDesc(TypeDesc* types, short n) {
  // The table is recognised by its address to get its length, so only `sbActions` and `sbOdevs`
  // may be passed.
  const bool actions = types == sbActions;
  const short count = actions ? sbActionCount : sbOdevCount;
  for (short i = 0, seen = 0; types && i < count; ++i) {
    const TypeDesc& t = types[i];
    // A type without attributes is skipped, unless it is in `sbOdevs` and its prompt starts with
    // "(", which still takes a menu position. With attribute counts 3, 0 and 2 and plain prompts,
    // n = 2 gives the third entry.
    const bool listed = t.attribCount > 0 || (!actions && t.prompt[0] > 0 && t.prompt[1] == '(');
    if (listed && ++seen == n) return &types[i];
  }
  return nullptr;
}

short FirstActiveInMenu(MenuHandle menu) {
  for (short i = 1; menu && i <= CountMenuItems(menu); ++i)
    if (IsMenuItemEnabled(menu, i)) return i;
  return 0;
}

// Ignores the item number and draws all three pop-ups, because a choice in one can change the
// others.
void DrawGAMenus(DialogPtr dial, short) {
  SetPort(dial);
  if (ga_sets) DrawPopUpMenu(dial, ga_sets, kSetPop, ga_curSets);
  Rect box{};
  for (auto [menu, item, current] : {std::tuple{ga_types, kTypePop, ga_curTypes},
                                     std::tuple{ga_attribs, kAttribPop, ga_curAttribs}}) {
    if (menu) {
      DrawPopUpMenu(dial, menu, item, current);
    } else {
      // Without a menu the area is wiped, so the type pop-up does not linger after a switch from
      // `stimTSet` to `eventTSet`.
      GetDItemRect(dial, item, &box);
      EraseRect(&box);
    }
  }
}

// Returns 0 when cancelled or when the dialog cannot open, -1 when the chosen attribute is
// multiple, and 1 otherwise. With `statName`, `name_out` supplies the fixed name; without it, it
// receives the new one and needs 256 bytes. A `changeAttr` that is not in the list is handled as a
// new attribute, though the title still says "Rename".
short GetOrChangeAttribType(EntryRef* ref, const char* attribListName, const char* changeAttr, char* name_out,
                            short multType, short checkKeyName, short statName, short isAField) {
  ga_sets = GetMenu(kAttribSetsMenuID);
  short count = 0;
  AttribItemDef* defs = ReadDefinedAttribsList(ref, attribListName, &count, nullptr);
  AttribItemDef* old = nullptr;
  for (short i = 0; changeAttr && i < count && !old; ++i)
    if (stricmp_2(defs[i].name, changeAttr) == 0) old = &defs[i];
  ga_typed = false;
  if (old) {
    // The set is not stored but worked out from the table the definition points to; any table not
    // named here, or none, counts as `actionTSet`.
    const short set = old->types == sbOdevs                 ? stimTSet
                      : old->types == &eventAttribTypes     ? eventTSet
                      : old->types == &actAttribTypes       ? actTSet
                      : old->types == &trialAttribTypes     ? trialTSet
                      : old->types == &expAttribTypes       ? expTSet
                                                            : actionTSet;
    ga_curSets = set;
    ga_types = set == stimTSet || set == actionTSet ? MakeEventTypesMenu(1, TypesFlags(set, multType)) : nullptr;
    ga_type = old->types ? &old->types[old->type] : SingleSet(set);
    if (set == actionTSet && old->types != sbActions) ga_type = old->types ? &old->types[old->type] : nullptr;
    // Found by prompt, because the table index and the menu position differ as soon as the table
    // has an entry the menu leaves out.
    ga_curTypes = ga_types && ga_type ? ItemNamed(ga_types, PStringToString(reinterpret_cast<unsigned char*>(ga_type->prompt))) : 0;
    if (ga_attribs) DisposeMenu(ga_attribs);
    ga_attribs = ga_type ? MakeAttribsMenuForType(ga_type, multType) : nullptr;
    // When the prompt is not in the menu this is 0, and OK has no effect until an attribute is
    // picked.
    ga_curAttribs = old->desc ? ItemNamed(ga_attribs, old->desc->cprompt) : FirstActiveInMenu(ga_attribs);
  } else {
    MakeSet(stimTSet, multType);
  }

  DialogPtr dial = OpenADialog(kAttribTypeDialogID, 0);
  if (!dial) {
    // The menus already exist at this point and still have to be released.
    CloseTypeDialog(nullptr);
    if (defs) Free(defs);
    return 0;
  }
  // Set before the cancel procedure is pushed, since `CloseTypeDialog` closes the window through
  // this variable.
  ga_dial = dial;
  PushCancelProc(CloseTypeDialog, nullptr);
  SetPort(dial);
  SetDItemProc(dial, kTypePop, MenusProc);
  Str255 text;
  // Copied at the start, so OK uses the name as it was passed in.
  const std::string fixed = statName && name_out ? name_out : "";
  StringToPString(statName ? fixed : old ? std::string(old->name) : ItemText(ga_attribs, ga_curAttribs), text);
  if (statName) {
    SetDItemText(dial, kStaticName, text);
    HideDItem(dial, kName);
  } else {
    SetDItemText(dial, kName, text);
    HideDItem(dial, kStaticName);
    SelectDialogItemText(dial, kName, 0, 32767);
  }
  ShowLabels(dial);
  const std::string title = std::string(changeAttr ? "Rename" : "New") + " " +
                            (isAField ? "Field" : BuilderString(_str_ATTRIBUTE));
  StringToPString(title, text);
  SetWTitle(dial, text);
  SetDialogDefaultItem(dial, kOK);
  ShowWindow(dial);

  // The name follows the attribute while it is neither fixed, nor the old
  // one of a rename, nor typed.
  const bool follows = !statName && !old;
  const std::string before = statName ? "" : NameText(dial);
  short result = 0;
  int16_t hit = 0;
  for (;;) {
    keyMapping = kKeys;
    hit = 0;
    ZYMModalDialog(KeyFilter, &hit);
    if (hit == kCancel) break;
    if (hit == kName) {
      // The flag is kept once set, even if the user types the opening text again.
      ga_typed = ga_typed || NameText(dial) != before;
    } else if (hit == kSetPop) {
      const short set = Track(dial, ga_sets, kSetPop, ga_curSets);
      // Picking the current set again changes nothing, so the chosen type and attribute are not
      // reset.
      if (set > 0 && set != ga_curSets) {
        MakeSet(set, multType);
        ShowLabels(dial);
        FollowName(dial, follows);
      }
      DrawGAMenus(dial, kTypePop);
    } else if (hit == kTypePop && ga_types) {
      const short type = Track(dial, ga_types, kTypePop, ga_curTypes);
      if (type > 0 && type != ga_curTypes) {
        ga_curTypes = type;
        ga_type = FindNthTypeDesc(ga_curSets == actionTSet ? sbActions : sbOdevs, type);
        // The attribute menu must be rebuilt before `FollowName`, which takes the new name from
        // it.
        MakeAttribs(multType);
        FollowName(dial, follows);
      }
      DrawGAMenus(dial, kTypePop);
    } else if (hit == kAttribPop && ga_attribs) {
      const short item = Track(dial, ga_attribs, kAttribPop, ga_curAttribs);
      if (item > 0 && item != ga_curAttribs) {
        ga_curAttribs = item;
        FollowName(dial, follows);
      }
      DrawGAMenus(dial, kTypePop);
    } else if (hit == kOK) {
      const std::string name = statName ? fixed : NameText(dial);
      // Without a type and an attribute there is nothing to store, so the dialog stays open.
      if (!ga_type || !ga_curAttribs) continue;
      if (!NameAccepted(name, !statName, old ? old->name : nullptr, defs, count, checkKeyName)) {
        // A message may have been shown over the dialog, so its port is made current again before
        // the loop goes on.
        SetPort(dial);
        continue;
      }
      std::string type;
      if (ga_curSets == stimTSet) {
        // The prompt the type item shows names the event type.
        char buffer[256];
        // The conversion works on a copy, which keeps the prompt in the shared type table as it
        // is. If it fails, the type's own name is used.
        std::memcpy(buffer, ga_type->prompt, sizeof ga_type->prompt);
        type = EventPromptToType(buffer) ? buffer : ga_type->name;
      } else if (ga_curSets == actionTSet) {
        type = ga_type->name;
      } else {
        const short word = ga_curSets == eventTSet ? _str_EVENT
                           : ga_curSets == actTSet ? _str_ACTION
                           : ga_curSets == trialTSet ? _str_TRIAL_TYPE
                                                     : _str_EXPERIMENT;
        type = BuilderString(word);
      }
      const std::string tattrib = ItemText(ga_attribs, ga_curAttribs);
      if (old)
        ChangeObjAttributeType(ref, attribListName, old->name, name.c_str(), type.c_str(), tattrib.c_str());
      else
        AddObjAttributeType(ref, attribListName, name.c_str(), type.c_str(), tattrib.c_str());
      // A fixed name is not copied back, as the caller supplied it.
      if (name_out && !statName) nstrcpy(name_out, name.c_str(), 256);
      const TypeAttribDesc& desc = ga_type->attribs[ga_curAttribs - 1];
      result = desc.multiple ? -1 : 1;
      break;
    }
  }
  // Popped before the dialog is closed, so a later cancel cannot run `CloseTypeDialog` for this
  // run again.
  PopCancelProc();
  CloseTypeDialog(nullptr);
  if (defs) Free(defs);
  return result;
}

// A null `changeAttr` makes this an addition. Only `attr_NO_MULT` limits the choice here;
// `attr_FORCE_MULT` is not looked at.
short GetAttribType(EntryRef* ref, const char* attribListName, char* result, short flags) {
  return GetOrChangeAttribType(ref, attribListName, nullptr, result, (flags & attr_NO_MULT) ? -1 : 0,
                               flags & attr_CHECK_KEY, flags & attr_STAT_NAME, flags & attr_IS_FIELD);
}

short ChangeAttribType(EntryRef* ref, const char* attribListName, const char* oldName, char* result, short flags) {
  // `attr_NO_MULT` wins when both flags are set.
  const short mult = (flags & attr_NO_MULT) ? -1 : (flags & attr_FORCE_MULT) ? 1 : 0;
  return GetOrChangeAttribType(ref, attribListName, oldName, result, mult, flags & attr_CHECK_KEY,
                               flags & attr_STAT_NAME, flags & attr_IS_FIELD);
}
