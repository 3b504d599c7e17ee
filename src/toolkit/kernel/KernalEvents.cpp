// The running script-described dialog: Command-keys, item hits, the checks
// after every change and before OK, Defaults, the references' validity,
// and freeing the parts when the dialog goes.
#include <string>
#include <vector>

#include "foundations/environment/LoadedState.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/controls/Control.h"
#include "script/edit/EditInterface.h"
#include "script/read/EntryRefs.h"
#include "script/values/TokenRead.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/kernel/DialogKernal.h"
#include "toolkit/kernel/FieldParts.h"
#include "toolkit/kernel/KernalAttributes.h"
#include "toolkit/kernel/KernalState.h"
#include "toolkit/kernel/PartKinds.h"

namespace {

// Handles a dialog while it is open. Command-keys become item hits, a hit goes through DoItemHit
// to the part that owns the item, and the part's new value is stored before all parts are checked
// again. Idle turns run the same checks, so whatever they do must bear endless repetition. Nearly
// every step first asks whether the script is still loaded, since the parts' records live and die
// with it. FreeAllStructures ends the cycle and leaves the record unusable.
constexpr const char* kKernalHeader = "Custom";
constexpr unsigned char kCommandPeriod = '.';

bool ScriptLoaded() { return loadedState == script_loaded; }

ItemSet* SetAt(ZYMList sets, SInt16 i) { return static_cast<ItemSet*>(GetFromList(sets, i)); }

unsigned char Folded(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c; }

// "ReflectOut" overrides "Reflect" in both directions: when present and off it keeps a reflecting
// part out of the result, and when absent "Reflect" decides.
bool ReflectsOut(ItemSet* set) {
  return HasKernalAttrib(set->read, "ReflectOut") ? KernalFlag(set->read, "ReflectOut") : set->reflect != 0;
}

// The texts are copied, so they outlive FreeToks. A token without a string becomes an empty text,
// which keeps the number and order of tokens intact for the comparison in WriteReflected.
std::vector<std::string> Texts(EntryRef* ref) {
  std::vector<std::string> out;
  SInt16 count = 0;
  TokenValue* values = GetToksWithVersions(ref, &count, nullptr);
  for (SInt16 i = 0; values && i < count; ++i) out.emplace_back(values[i].result.string ? values[i].result.string : "");
  if (values) FreeToks(values, count);
  return out;
}

// The reflected values go into `write` in part order. An unchanged value
// is left alone, so that idle checks do not mark the script changed.
void WriteReflected(KernalInfo* info) {
  if (!info->write) return;
  std::vector<std::string> all;
  for (SInt16 i = 0; i < info->sets->count; ++i) {
    ItemSet* set = SetAt(info->sets, i);
    if (!ReflectsOut(set)) continue;
    for (std::string& text : Texts(set->entry)) all.push_back(std::move(text));
  }
  // All texts are gathered before anything is killed. The comparison covers order as well: "a",
  // "b" against "b", "a" counts as a change and rewrites the whole value.
  if (Texts(info->write) == all) return;
  KillAllToksAfter(info->write, 0, 1);
  for (std::string& text : all) AddATok(info->write, -1, 0, text.data());
}

bool RefIsValid(EntryRef* ref) { return ref && ValidRef(ref); }

}  // namespace

// True means the key is used up and `hit` names its item; the modal loop then treats it like a
// click. Other events, and Command-keys no item answers to, go on to normal handling.
Boolean FilterKernalEvents(WindowPtr window, EventRecord* event, int16_t* hit) {
  if (!event || event->what != keyDown || !(event->modifiers & cmdKey)) return false;
  DialogPtr dial = GetDialogFromWindow(window);
  const SInt16 item = CommandKeyEqivalent(dial, static_cast<unsigned char>(event->message & charCodeMask));
  if (!item) return false;
  if (hit) *hit = item;
  return true;
}

// Command-period cancels before anything else is looked at, so it works even without a script or a
// record.
SInt16 CommandKeyEqivalent(DialogPtr dial, unsigned char key) {
  if (key == kCommandPeriod) return kKernalCancel;
  // Without a script the parts' titles mean nothing; the key is not taken.
  if (!ScriptLoaded()) return 0;
  KernalInfo* info = GetKernalInfo(dial);
  if (!info) return 0;
  for (SInt16 s = 0; s < info->sets->count; ++s) {
    ItemSet* set = SetAt(info->sets, s);
    for (SInt16 i = 0; set->itemIds && i < set->itemCount; ++i) {
      const SInt16 item = set->itemIds[i];
      if (!(GetDItemType(dial, item) & ctrlItem)) continue;
      auto control = reinterpret_cast<ControlHandle>(GetDItemCtl(dial, item));
      // An inactive control is passed over rather than ending the search, so a later active one
      // with the same initial can still answer.
      if (!control || GetControlHilite(control) == kInactiveHilite) continue;
      Str255 title;
      GetControlTitle(control, title);
      // Only the first character of the title counts, with a to z folded to capitals: Command-a
      // and Command-A both pick "Apply". When titles share an initial, the first in part and item
      // order wins.
      if (title[0] == 0 || Folded(title[1]) != Folded(key)) continue;
      FakeClick(dial, item);
      return item;
    }
  }
  return 0;
}

// The result is the hit the caller should act on. A refused OK comes back as 0, which keeps both
// the modal loop and the modeless window open.
SInt16 DoItemHit(DialogPtr dial, SInt16 hit) {
  switch (hit) {
    case kKernalOK:
      return CheckStuffValidity(dial) ? hit : 0;
    case kKernalDefaults:
      DoAllDefaults(dial);
      return hit;
    default:
      // Any other item may be a part's, even the fourth when the template
      // has only three; the others belong to no part and do nothing.
      if (hit > kKernalDefaults) StoreBasedOnEvent(dial, hit);
      return hit;
  }
}

void StoreBasedOnEvent(DialogPtr dial, SInt16 hit) {
  SInt16 which = 0;
  ItemSet* set = FindSetForItem(dial, hit, &which);
  if (!set) return;
  // The part stores its value first, so that the checks which follow already see it in every other
  // part.
  KindOfPart(set->type)->output(set, dial, which);
  CheckAllValues(dial);
}

void CheckAllValues(DialogPtr dial) {
  if (!ScriptLoaded()) return;
  KernalInfo* info = GetKernalInfo(dial);
  if (!info) return;
  bool reflects = false;
  for (SInt16 i = 0; i < info->sets->count; ++i) {
    ItemSet* set = SetAt(info->sets, i);
    // All parts are checked before the reflected values are gathered, and "TakeDown" is evaluated
    // last, so that it sees the finished result. It runs again on every idle turn, not just when
    // the dialog closes.
    KindOfPart(set->type)->check(set, dial);
    reflects = reflects || set->reflect;
  }
  if (reflects) WriteReflected(info);
  for (SInt16 i = 0; i < info->sets->count; ++i) EvaluateKernalAttrib(SetAt(info->sets, i)->read, "TakeDown");
}

// Stops at the first part that fails, so the user sees one message at a time. Without a script or
// a record there is nothing to check, and OK passes.
SInt16 CheckStuffValidity(DialogPtr dial) {
  if (!ScriptLoaded()) return 1;
  KernalInfo* info = GetKernalInfo(dial);
  if (!info) return 1;
  for (SInt16 i = 0; i < info->sets->count; ++i) {
    ItemSet* set = SetAt(info->sets, i);
    if (set->type == _FIELDS_ && !CheckFieldsValidity(set, dial)) return 0;
    // "Range" is a condition, not a pair of limits: a part passes when it has none or when its
    // first token reads as on. With the token "0" the message below appears and OK is refused.
    if (!HasKernalAttrib(set->read, "Range") || KernalFlag(set->read, "Range")) continue;
    char message[256];
    if (!KernalAttribText(set->read, ConstantString(ZYM_SHELL_KEYWORDS, __sgc_rfm, "RangeMessage"), 0, message,
                          sizeof message))
      nstrcpy(message, ConstantString(ZYM_SHELL_MESSAGES, __sgm_rng, "The value is out of range."), sizeof message);
    MsgPrint(kKernalHeader, 0, message, ALLOW_OK | OK_DEFAULT, nullptr);
    return 0;
  }
  return 1;
}

void DoAllDefaults(DialogPtr dial) {
  if (!ScriptLoaded()) return;
  KernalInfo* info = GetKernalInfo(dial);
  if (!info) return;
  for (SInt16 i = 0; i < info->sets->count; ++i) {
    ItemSet* set = SetAt(info->sets, i);
    // The parts are not checked against each other here; the next idle turn does that through
    // CheckAllValues.
    KindOfPart(set->type)->defaults(set, dial);
  }
}

// Both entry and read must be present and valid, while readVal may be null. Without a script the
// references cannot be tested, so the answer is 1 and the other functions rely on their own test
// for a loaded script.
SInt16 ValidateAllRefs(KernalInfo* info) {
  if (!ScriptLoaded() || !info) return 1;
  for (SInt16 i = 0; i < info->sets->count; ++i) {
    ItemSet* set = SetAt(info->sets, i);
    if (!RefIsValid(set->entry) || !RefIsValid(set->read)) return 0;
    if (set->readVal && !ValidRef(set->readVal)) return 0;
  }
  return 1;
}

void FreeItemSets(ZYMList sets, ExpZoneRec* zone) {
  if (!sets) return;
  // Without the script its zone, and the records in it, are gone already;
  // only the list itself is left.
  if (ScriptLoaded()) {
    // ExpFree works on the current zone, so the zone of the build is made current for the loop and
    // the caller's is restored after it.
    ExpZoneRec* saved = SetCurExpZone(zone);
    for (SInt16 i = 0; i < sets->count; ++i) {
      ItemSet* set = SetAt(sets, i);
      // The kind can be null here, because a build that stopped at an unknown kind frees its parts
      // through this function too. For the same reason some parts may never have been prepared.
      if (const PartKind* kind = KindOfPart(set->type)) kind->free(set);
      if (set->itemIds) ExpFree(set->itemIds);
      set->itemIds = nullptr;
      // The list owns these references, so each part must hold its own; whoever built the list
      // must not release them again.
      for (EntryRef* ref : {set->entry, set->read, set->readVal})
        if (ref) TrashRef(ref);
    }
    SetCurExpZone(saved);
  }
  KillList(sets);
}

void FreeAllStructures(KernalInfo* info) {
  if (!info) return;
  // Forgotten first, so that no lookup can hand out the record while its parts are being freed.
  ForgetKernalInfo(info);
  // The record was allocated in the same zone as its parts, so that zone is made current once more
  // to free it. Callers must drop their pointer to it afterwards.
  ExpZoneRec* zone = info->zone;
  FreeItemSets(info->sets, zone);
  if (!ScriptLoaded()) return;
  ExpZoneRec* saved = SetCurExpZone(zone);
  ExpFree(info);
  SetCurExpZone(saved);
}
