// Building a script-described dialog on its template and running it: the
// template found by name, the parts' items appended, reflected tokens
// handed out, the window made, shown and then run modally or left open as
// a modeless window.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundations/environment/LogFile.h"
#include "foundations/environment/RunEnvironment.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/controls/Control.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResFileScope.h"
#include "platform/resources/Resources.h"
#include "platform/screen/Screen.h"
#include "platform/text/PascalStrings.h"
#include "platform/windows/Window.h"
#include "script/edit/EditInterface.h"
#include "script/values/TokenRead.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/WindowPosition.h"
#include "toolkit/kernel/DialogKernal.h"
#include "toolkit/kernel/KernalAttributes.h"
#include "toolkit/kernel/KernalHooks.h"
#include "toolkit/kernel/KernalState.h"
#include "toolkit/kernel/PartKinds.h"

// Builds a dialog from a named template plus the parts described in the script, then runs it.
// DialogKernalMain finds the template and lets SetUpStuff prepare the parts, make the window and
// show it; RunModal then loops until OK or Cancel, or StartAsync registers the window and returns
// at once. The parts work on the copied item list before the window exists and on the dialog
// afterwards. From then on a KernalInfo ties the parts to the window, and freeing it frees them
// too.
UserItemUPP g_OutlineDefaultItemProcUPP = OutlineDefaultItemProc;

namespace {

constexpr const char* kKernalHeader = "Custom";
constexpr unsigned short kOKOnly = ALLOW_OK | OK_DEFAULT;
constexpr SInt16 kAsyncHeight = 8;  // no button row shows
constexpr SInt16 kDefaultX = -1;    // centred
constexpr SInt16 kDefaultY = 50;
constexpr SInt16 kFirstMovableModalSystem = 0x0700;

void (*builtHook)(DialogPtr) = nullptr;

// The format must hold exactly one %s. The text is built in the shared err_msg, which the next
// report overwrites.
void Report(const char* format, const char* name) {
  std::snprintf(err_msg, sizeof err_msg, format, name);
  MsgPrint(kKernalHeader, 0, err_msg, kOKOnly, LogFP);
}

ItemSet* SetAt(ZYMList sets, SInt16 i) { return static_cast<ItemSet*>(GetFromList(sets, i)); }

// An item list opens with a big-endian word holding the count less one: bytes 00 02 mean 3 items,
// and FF FF wraps round to 0. A null, purged or too short handle counts as empty.
SInt16 CountItems(Handle items) {
  if (!items || !*items || GetHandleSize(items) < 2) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(*items);
  return static_cast<SInt16>(((p[0] << 8) | p[1]) + 1);
}

// The 'DLOG' named `name` in any open file, found without loading it, and
// a private copy of its 'DITL' from the same file. False when either is
// missing or damaged.
bool FindKernalTemplate(const char* name, KernalTemplate* out) {
  Str255 pname;
  CopyCStringToPascal(name, pname);
  const Boolean load = GetResLoad();
  SetResLoad(false);
  Handle dlog = GetNamedResource('DLOG', pname);
  // The load setting is global to the Resource Manager, so it is put back before the result is
  // tested; returning first on a miss would leave loading off for the whole program.
  SetResLoad(load);
  if (!dlog) return false;
  const SInt16 home = HomeResFile(dlog);
  LoadResource(dlog);
  if (!ReadDialogTemplate(dlog, &out->dlog)) return false;
  Handle ditl = nullptr;
  {
    ResFileScope files(home);
    ditl = Get1Resource('DITL', out->dlog.itemsID);
  }
  if (!ditl || !*ditl) return false;
  Handle items = ditl;
  // HandToHand replaces the handle with one to a fresh copy. Items are appended to that copy, so
  // the resource itself stays as it was for the next run.
  if (HandToHand(&items) != noErr) return false;
  out->items = items;
  out->fixedCount = CountItems(items);
  return true;
}

bool AnyPartHas(ZYMList sets, const char* name) {
  for (SInt16 i = 0; i < sets->count; ++i)
    if (HasKernalAttrib(SetAt(sets, i)->read, name)) return true;
  return false;
}

// The dialog's "Position" decides where every part's value lies; a
// negative one counts as none.
void PreSetUpPositions(ItemSet* set, EntryRef* def, SInt16 parts) {
  SInt16 position = 0;
  const bool given = KernalNumber(def, "Position", 0, &position) && position >= 0;
  set->just_one = given ? 1 : 0;
  set->global_offset = given ? position : 0;
  SInt16 own = 0;
  // A part's own "Position" counts from 1 and matters only when there are several parts. With a
  // dialog "Position" of 4, a part giving 3 gets local_position 2, while a part giving none, or 0,
  // gets 4.
  if (parts >= 2 && KernalNumber(set->read, "Position", 0, &own) && own >= 1)
    set->local_position = static_cast<SInt16>(own - 1);
  else
    set->local_position = set->global_offset;
}

bool PreSetUpStuff(ZYMList sets, EntryRef* def, KernalTemplate* tmpl) {
  for (SInt16 i = 0; i < sets->count; ++i) {
    ItemSet* set = SetAt(sets, i);
    PreSetUpPositions(set, def, sets->count);
    set->reflect = KernalFlag(set->read, "Reflect") ? 1 : 0;
    const PartKind* kind = KindOfPart(set->type);
    if (!kind) {
      char number[16];
      std::snprintf(number, sizeof number, "%hd", set->type);
      Report("The dialog part kind %s is not available.", number);
      return false;
    }
    if (!kind->preSetUp(set, tmpl)) return false;
    // A reflecting part's old tokens go once its kind has prepared it, so that ReflectTokens
    // starts from a cleared entry instead of appending behind them.
    if (set->reflect) KillAllToksAfter(set->entry, 0, 1);
  }
  return true;
}

// Each token of the definition's own value goes to the first reflecting
// part that takes it; a token no part takes is dropped.
void ReflectTokens(ZYMList sets, EntryRef* def) {
  SInt16 count = 0;
  TokenValue* values = GetToksWithVersions(def, &count, nullptr);
  for (SInt16 t = 0; values && t < count; ++t) {
    // Copied because AddATok is given a writable buffer; a token without a string is offered as
    // empty text.
    std::string text = values[t].result.string ? values[t].result.string : "";
    for (SInt16 i = 0; i < sets->count; ++i) {
      ItemSet* set = SetAt(sets, i);
      // The parts' order decides: if the first reflecting part refuses a token and the second
      // takes it, a third is not asked. KindOfPart needs no null check here, since PreSetUpStuff
      // has already turned away unknown kinds.
      if (!set->reflect || !KindOfPart(set->type)->acceptToken(set, text.c_str())) continue;
      AddATok(set->entry, -1, 0, text.data());
      break;
    }
  }
  if (values) FreeToks(values, count);
}

bool AnyPart(ZYMList sets, bool (*test)(const ItemSet*)) {
  for (SInt16 i = 0; i < sets->count; ++i)
    if (test(SetAt(sets, i))) return true;
  return false;
}

// Dialog items are numbered from 1. The disable bit is masked off, so a disabled edit field counts
// as well.
bool DialogHasAnEditText(DialogPtr dial) {
  for (SInt16 i = 1; i <= CountDITL(dial); ++i)
    if ((GetDItemType(dial, i) & ~itemDisable) == editText) return true;
  return false;
}

// Builds and shows the dialog; null when the build failed, after its
// message. The template's item list is the dialog's or is disposed of.
DialogPtr SetUpStuff(StdDCODParams* params, KernalTemplate* tmpl, ZYMList sets, EntryRef* write, bool async,
                     bool defaults) {
  EntryRef* def = params->entry;
  // A modeless dialog without defaults starts only 8 high, so a top of 100 gives a bottom of 108.
  // This comes before PreSetUpStuff because the parts are handed the template and must find the
  // reduced height there.
  if (async && !defaults) tmpl->dlog.boundsRect.bottom = static_cast<SInt16>(tmpl->dlog.boundsRect.top + kAsyncHeight);
  if (!PreSetUpStuff(sets, def, tmpl)) {
    DisposeHandle(tmpl->items);
    return nullptr;
  }
  // Added while the item list is still a plain handle; its draw procedure can be set only once the
  // dialog exists.
  const SInt16 border = SetUpStandardBorder(tmpl);
  if (AnyPart(sets, [](const ItemSet* s) { return s->reflect != 0; })) ReflectTokens(sets, def);
  // Runs after the reflected tokens are handed out and before the size attributes are read, so
  // what "SetUp" does can still affect both.
  for (SInt16 i = 0; i < sets->count; ++i) EvaluateKernalAttrib(SetAt(sets, i)->read, "SetUp");

  Rect& bounds = tmpl->dlog.boundsRect;
  SInt16 extent = 0;
  // Replaces the height the parts have arrived at: with a top of 40, a "DLOGHeight" of 200 puts
  // the bottom at 240. A missing or unreadable attribute leaves the bounds alone.
  if (KernalNumber(def, "DLOGHeight", 0, &extent)) bounds.bottom = static_cast<SInt16>(bounds.top + extent);
  if (KernalNumber(def, "DLOGWidth", 0, &extent)) bounds.right = static_cast<SInt16>(bounds.left + extent);

  // The movable modal frame is used from system 7.0 on; older systems and modeless dialogs get a
  // plain document window.
  const bool document = async || VelmarEnv.theWorld.systemVersion < kFirstMovableModalSystem;
  Str255 title;
  CopyCStringToPascal(params->title, title);
  // Made invisible, so that the parts can be set up and the window placed before anything shows.
  DialogPtr dial = NewColorDialog(nullptr, &bounds, title, false, document ? noGrowDocProc : movableDBoxProc,
                                  kFirstWindowOfClass, async, 0, tmpl->items);
  if (!dial) {
    DisposeHandle(tmpl->items);
    Report("The dialog \"%s\" could not be made.", params->title ? params->title : "");
    return nullptr;
  }
  SetPort(dial);
  // From here a cancel during set-up disposes of the dialog. Every way out of this function must
  // pop the procedure again; RunModal pushes its own afterwards.
  PushCancelProc(DisposeOfDialog, dial);
  if (border) SetDItemProc(dial, border, g_OutlineDefaultItemProcUPP);
  if (async) {
    HideDItem(dial, kKernalOK);
    HideDItem(dial, kKernalCancel);
    if (!defaults) HideDItem(dial, kKernalDefaults);
  } else {
    EnableDItem(dial, kKernalDefaults, defaults ? 1 : 0);
  }

  auto* info = static_cast<KernalInfo*>(ExpMalloc(sizeof(KernalInfo)));
  // Only the window is closed here. The parts still belong to DialogKernalMain, which frees them
  // when it gets null.
  if (!info) {
    PopCancelProc();
    CloseKernalDialog(dial);
    return nullptr;
  }
  info->sets = sets;
  info->entry = def;
  info->write = write;
  Pstrcpy(info->title, title);
  // Remembered because the parts and this record must be freed with the zone of the build current,
  // and another one may be current by then.
  info->zone = curExpZone;
  NoteKernalInfo(info);
  // Attached before the parts are set up, so that code reached from their setUp can already get
  // from the dialog to its record.
  SetWRefCon(dial, reinterpret_cast<intptr_t>(info));
  for (SInt16 i = 0; i < sets->count; ++i) {
    ItemSet* set = SetAt(sets, i);
    KindOfPart(set->type)->setUp(set, dial);
  }

  SInt16 x = kDefaultX, y = kDefaultY;
  // KernalNumber leaves its output alone on failure, so a missing coordinate keeps its default.
  KernalNumber(def, "DLOGX", 0, &x);
  KernalNumber(def, "DLOGY", 0, &y);
  PopCancelProc();
  CenterDial(dial, x, y);
  ShowWindow(dial);
  // Complete before the first event arrives.
  SetPort(dial);
  DrawDialog(dial);
  QDFlushPortBuffer(dial, nullptr);
  return dial;
}

// Leaves the dialog open as a modeless window with procedures of its own.
bool StartAsync(DialogPtr dial, ZYMList sets) {
  // The record belongs to the open window from here on; AsyncStdClose frees it after the window is
  // deregistered.
  auto* rec = reinterpret_cast<WindowProcRec*>(Malloc(sizeof(WindowProcRec)));
  if (!rec) return false;
  *rec = WindowProcRec{};
  rec->verify = kVerifyModalDialog;
  rec->autoEdit = 1;
  const bool fields = AnyPart(sets, [](const ItemSet* s) { return s->type == _FIELDS_; });
  // The text handle is set only when a fields part exists and the dialog really has an edit item;
  // static texts alone leave it null.
  if (fields && DialogHasAnEditText(dial)) rec->text = reinterpret_cast<Handle>(GetDialogTextEditHandle(dial));
  rec->EventProc = StdDialogEvents;
  rec->CloseProc = AsyncStdClose;
  rec->ActivateProc = ActivateDialog;
  // Idle turns come in through this procedure, which closes the window once the entries behind it
  // are no longer valid.
  rec->NeedTimeProc = DoCheckAllValues;
  RegisterWindow(dial, rec);
  kernalHooks.AddWindowToMenu(dial);
  return true;
}

SInt16 RunModal(DialogPtr dial) {
  PushCancelProc(DisposeOfDialog, dial);
  int16_t hit = 0;
  // A hit of 0 from the modal call is an idle turn and runs the checks. DoItemHit also turns a
  // refused OK into 0, so an OK with a bad field keeps the loop going, while an accepted one ends
  // it with result 1.
  do {
    ZYMModalDialog(FilterKernalEvents, &hit);
    if (hit)
      hit = DoItemHit(dial, hit);
    else
      CheckAllValues(dial);
  } while (hit != kKernalOK && hit != kKernalCancel);
  PopCancelProc();
  return hit == kKernalOK ? 1 : 0;
}

}  // namespace

// Returns 1 for OK, 0 for Cancel or a failed build, and -1 when a modeless window stays open. Past
// the argument check the call owns ItemSets: they are freed on each failure and after a modal run,
// and otherwise live until the modeless window closes. The caller must not touch them afterwards.
SInt16 DialogKernalMain(StdDCODParams* params, const char* dialogID, ZYMList ItemSets, EntryRef* write) {
  if (!params || !ItemSets) return 0;
  EntryRef* def = params->entry;
  PortSwitch port;
  saveLastVerticalPos = -1;
  char name[256];
  // The definition's "DLOG" attribute wins over the caller's dialogID, and the built-in template
  // name is the last resort.
  if (!KernalAttribText(def, "DLOG", 0, name, sizeof name))
    nstrcpy(name, dialogID ? dialogID : kCustomTemplateName, sizeof name);
  KernalTemplate tmpl{};
  if (!FindKernalTemplate(name, &tmpl)) {
    Report("The dialog template \"%s\" was not found.", name);
    FreeItemSets(ItemSets, curExpZone);
    return 0;
  }

  SetUpWatchCursor();
  // Settled before the build, because it decides both the Defaults button and the starting height
  // of a modeless dialog.
  const bool defaults = AnyPartHas(ItemSets, "Default") || AnyPartHas(ItemSets, "Defaults");
  const bool async = KernalFlag(def, "Async");
  DialogPtr dial = SetUpStuff(params, &tmpl, ItemSets, write, async, defaults);
  EndWatchCursor();
  if (!dial) {
    FreeItemSets(ItemSets, curExpZone);
    return 0;
  }
  if (builtHook) builtHook(dial);

  KernalInfo* info = GetKernalInfo(dial);
  SInt16 result = -1;
  if (async) {
    if (!StartAsync(dial, ItemSets)) {
      // The record goes before the window, here as in the modal case, because it was reached
      // through the dialog.
      FreeAllStructures(info);
      CloseKernalDialog(dial);
      result = 0;
    }
  } else {
    result = RunModal(dial);
    FreeAllStructures(info);
    CloseKernalDialog(dial);
  }
  return result;
}

void DisposeOfDialog(LogicalAddress info) {
  auto dial = static_cast<DialogPtr>(info);
  // The window may already be gone when the cancel procedure runs; then nothing is left to do for
  // it.
  if (!IsValidWindowPtr(dial)) return;
  // Nothing returns to the caller after a cancel, so the parts go too.
  FreeAllStructures(GetKernalInfo(dial));
  CloseKernalDialog(dial);
}

namespace kernal_test {

// The hook runs once for each dialog built, after it is shown and before the modal loop or the
// modeless registration. Null turns it off.
void SetBuiltHook(void (*hook)(DialogPtr dial)) { builtHook = hook; }

}  // namespace kernal_test
