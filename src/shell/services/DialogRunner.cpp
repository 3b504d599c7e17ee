// Running one entry's dialog: the module call as one undoable unit, the
// before and after lists, the alerts, the condition and modeless ends.
#include "shell/services/DialogRunner.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/graphics/port/Port.h"
#include "runtime/extensions/DCODParams.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "script/edit/ChangeRecords.h"
#include "script/edit/EditInterface.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/read/ChangeRecording.h"
#include "script/read/EntryRefs.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/about/AboutBox.h"
#include "shell/services/AsyncEditors.h"
#include "shell/services/ExtensionCalls.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"
#include "shell/startup/UpperHooks.h"

namespace {

constexpr SInt32 kTextSize = 256;

const char* Keyword(short slot, const char* fallback) { return ConstantString(ZYM_SHELL_KEYWORDS, slot, fallback); }
const char* ShellMessage(short slot, const char* fallback) {
  return ConstantString(ZYM_SHELL_MESSAGES, slot, fallback);
}

// The first token of attribute `keyword` into `out`, quietly; false when absent or empty.
bool AttribText(EntryRef* ref, const char* keyword, char* out) {
  out[0] = 0;
  const char* tok = nullptr;
  {
    QuietReads quiet(kQuietAttribNotFound);
    tok = LocateAttrib(ref, keyword) ? GetAttribTok(ref, keyword, 0) : nullptr;
  }
  if (!tok) return false;
  nstrcpy(out, tok, kTextSize);
  return true;
}

// The whole value of a message attribute, quietly; false when absent or empty.
bool MessageText(EntryRef* ref, const char* keyword, char* out) {
  out[0] = 0;
  const char* text = nullptr;
  {
    QuietReads quiet(kQuietAttribNotFound);
    text = AttribsToBuffer(ref, keyword, out, kTextSize);
  }
  // The writer ends every value with a blank.
  for (size_t n = std::strlen(out); n && (out[n - 1] == ' ' || out[n - 1] == '\r'); --n) out[n - 1] = 0;
  return text && out[0];
}

// The false word is matched only against values beginning with f or F.
bool IsFalseText(const char* text) {
  // Only the exact text "0" counts as the number; "00" is a true value.
  if (std::strcmp(text, "0") == 0) return true;
  return (text[0] == 'f' || text[0] == 'F') && stricmp_2(text, GlobalString(sc_FALSE_WORD)) == 0;
}

// Windowless editors ask nothing of the user, so repeating them cannot meet a failing condition.
bool IsWindowlessModule(SInt32 id) {
  return id == 'GSN ' || id == 'SN&G' || id == 'LOGI' || id == 'MFN ';
}

void DialogAlert(const char* text, short icon, unsigned short flags) {
  MsgPrint(ShellMessage(__sgm_dial, "Dialog"), icon, text, flags, LogFP);
}

// The built-in check toggle: flips the attribute (when present) and the first token.
void ToggleCheck(EntryRef* ref) {
  const char* chKey = Keyword(__sgc_ch, "Check");
  char old[kTextSize];
  // The attribute decides the old state when it has a value, otherwise the first token does; an
  // entry with neither is left alone.
  const bool hasAttrib = AttribText(ref, chKey, old);
  if (!hasAttrib) {
    const char* tok = GetATokWithInfoAndVersions(ref, 0, nullptr, nullptr);
    if (!tok) return;
    nstrcpy(old, tok, kTextSize);
  }
  char word[kTextSize];
  // Whatever is neither "0" nor the false word counts as true and so becomes the false word.
  const bool wasFalse = std::strcmp(old, "0") == 0 || stricmp_2(old, GlobalString(sc_FALSE_WORD)) == 0;
  nstrcpy(word, GlobalString(wasFalse ? sc_TRUE_WORD : sc_FALSE_WORD), kTextSize);
  // Both places get the same word, so they agree afterwards even if they differed before. With the
  // attribute at "0" and the token at the true word, both end as the true word.
  if (hasAttrib) SetAttribTok(ref, chKey, 0, word);
  SetATok(ref, 0, word);
}

// Before-list and opening alert; false when the list was cancelled.
bool RunBefore(EntryRef* ref) {
  EntryRef* before = nullptr;
  {
    QuietReads quiet(kQuietAttribNotFound);
    before = LocateAttrib(ref, Keyword(__sgc_rb, "RunBefore"));
  }
  // A missing before list passes; only a list that answers 0 cancels the dialog, and then the
  // opening alert is not shown either.
  if (before && !DlogList(before)) return false;
  char text[kTextSize];
  if (AttribIsTrue(ref, Keyword(__sgc_oa, "OpenAlert")) && MessageText(ref, Keyword(__sgc_oam, "OpenAlertMessage"), text))
    DialogAlert(text, 2, 18);
  return true;
}

// The entry's condition fails: its first token is the false word or "0".
bool ConditionFails(EntryRef* ref) {
  char text[kTextSize];
  // An entry without the attribute has no condition and can't fail.
  return AttribText(ref, Keyword(__sgc_rn, "Range"), text) && IsFalseText(text);
}

// Restores `disableConfigDirty` on every way out.
struct DirtyGuard {
  SInt16 saved = disableConfigDirty;
  ~DirtyGuard() { disableConfigDirty = saved; }
};

// Works as a stack: each mark pushes its entry and pops the last one, so marks must end in the
// reverse order of their creation, as local objects do.
std::vector<EntryRef*> runningDialogs;

}  // namespace

bool DialogIsRunning(EntryRef* entry) {
  // Compares the entries referred to and not the pointers, so a second reference to a running
  // entry is recognised too.
  for (EntryRef* r : runningDialogs)
    if (ReferenceSameEntry(r, entry)) return true;
  return false;
}

RunningDialogMark::RunningDialogMark(EntryRef* entry) { runningDialogs.push_back(entry); }
RunningDialogMark::~RunningDialogMark() { runningDialogs.pop_back(); }

// A missing or empty attribute is false, as are "0" and the false word; any other text is true.
bool AttribIsTrue(EntryRef* ref, const char* keyword) {
  char text[kTextSize];
  return AttribText(ref, keyword, text) && !IsFalseText(text);
}

// Loads the module, finds the code for the message and sends it with the entry and a title.
// Answers the module's return value, or 0 when loading, the message lookup or the send fails, so
// the caller handles these like a cancel.
SInt16 CallTheDCOD(EntryRef* theEntry, const char* name, const char* msg, SInt32* ID) {
  if (msg && !*msg) msg = nullptr;
  if (stricmp_2(name, "") == 0) {
    // No module is called here: the entry's tokens are read and freed again, and `ID` keeps the
    // caller's value.
    SInt16 count = 0;
    TokenValue* toks = GetToksWithVersions(theEntry, &count, nullptr);
    if (toks) FreeToks(toks, count);
    return 1;
  }
  char title[kTextSize];
  // The title comes from the title attribute, then from the instructions, and at last from the
  // entry's name.
  if (!AttribText(theEntry, Keyword(__sgc_ti, "Title"), title) &&
      !AttribText(theEntry, Keyword(__sgc_in, "Instructions"), title))
    GetEntryName(title, theEntry);

  const SInt32 module = LoadQORX(name, 0);
  if (!module) {
    char text[512];
    if (GetQORXError() == pe_unknown)
      std::snprintf(text, sizeof text, ShellMessage(__sgm_dcod, "The dialog module \"%.100s\" can't be found."), name);
    else
      std::snprintf(text, sizeof text, ShellMessage(__sgm_dcode, "Error %d loading the dialog module \"%.100s\"."),
                    static_cast<int>(GetQORXError()), name);
    DialogAlert(text, 0, 0);
    return 0;
  }
  // Handed out before the message is looked up, so the caller has the module's id even if that
  // lookup fails.
  if (ID) *ID = module;
  // This code is sent when there is no message; otherwise the lookup replaces it with the
  // message's own code.
  SInt32 code = 'DCOD';
  if (msg && !GetQORXInGroupMessageCode(module, 0, msg, &code)) {
    char text[512];
    std::snprintf(text, sizeof text,
                  ShellMessage(__sgm_unkd, "The dialog module \"%.100s\" doesn't know the message \"%.100s\"."), name,
                  msg);
    DialogAlert(text, 0, 0);
    return 0;
  }
  DCODParams params{title, theEntry, 0};
  UntrashRef(theEntry);
  // The shelter is closed once on either path, with the state that tells a completed call from an
  // escaped one. An escape becomes 0, which makes the caller undo what the module had changed so
  // far.
  InitShelter();
  try {
    if (!SendQORXInGroup(module, 0, 1, code, 0, &params)) params.returnValue = 0;
    KillShelter(SHELTER_COMPLETED);
  } catch (const ShelterEscape&) {
    KillShelter(SHELTER_CANCELED);
    params.returnValue = 0;
  }
  // Reached after a completed and an escaped call alike, so it pairs with `UntrashRef` above.
  TrashRef(theEntry);
  return params.returnValue;
}

// Answers 0 for a cancel or failure, -1 or -2 when the editor stays open without being modal, and
// another nonzero value when it is done. The order matters: before list, recorded call with its
// repeats, closing alert and after list, then keeping or undoing the changes, and the callback
// last.
SInt16 RunDCODCommandWithCallback(EntryRef* ref, const char* dialog, const char* message, DialogCallBack CallBack,
                                  LogicalAddress data) {
  if (ScriptReadSuspended) {
    MsgPrint(Keyword(__sgc_me, "Menus"), 0, ShellMessage(__sgm_scrdis, "Reading the script is suspended."), 19, LogFP);
    return 0;
  }
  // The comparisons and the test of the first character below need a string, not null.
  if (!dialog) dialog = "";
  RunningDialogMark running(ref);
  // Must come before the switch is set below, as it saves the value to return to.
  DirtyGuard dirty;
  GrafPtr savedPort = nullptr;
  GetPort(&savedPort);
  if (options.interactiveScroll && ref) shellEditorHooks.SECorrectEntry(ref->entry);
  if (AttribIsTrue(ref, Keyword(__sgc_nodir, "NoDirty"))) disableConfigDirty = 1;
  if (!RunBefore(ref)) return 0;

  ChangesRecord changes = NewChangesRecord();
  // Recording starts after the first before list, so a cancel here does not take that list's
  // changes back through this record. The before lists of repeats fall inside it.
  StartRememberingChanges(changes);
  const bool isCheck = stricmp_2(dialog, Keyword(__sgc_ch, "Check")) == 0;
  SInt16 result = 0;
  SInt32 id = 0;
  // A failing condition repeats the whole call; the record spans every repeat, so
  // a final cancel takes all of them back.
  for (;;) {
    Handle watch = PauseWatchCursor();
    // The check is built in and loads no module, so `id` stays 0.
    if (isCheck) {
      ToggleCheck(ref);
      result = 1;
    } else {
      result = CallTheDCOD(ref, dialog, message, &id);
    }
    RestartWatchCursor(watch);
    // A cancel needs no check, and a negative result means the editor is still open, so only
    // positive results are held against the condition.
    if (result <= 0 || !ConditionFails(ref)) break;
    char text[kTextSize];
    if (!MessageText(ref, Keyword(__sgc_rfm, "RangeMessage"), text))
      nstrcpy(text, ShellMessage(__sgm_rng, "The values don't meet the entry's requirement."), kTextSize);
    ZYM_MsgPrint("Script Error", 2, text, 0);
    // Repeating makes sense only if the user can enter something else. A check toggled again would
    // just flip back to the value it had. These cases end as 0, and the changes are undone below.
    if (isCheck || !*dialog || IsWindowlessModule(id)) {
      result = 0;
      break;
    }
    // Read again, because the call just made may have changed the attribute.
    if (AttribIsTrue(ref, Keyword(__sgc_nodir, "NoDirty"))) disableConfigDirty = 1;
    if (!RunBefore(ref)) {
      result = 0;
      break;
    }
  }

  char text[kTextSize];
  // Shown for every 0 that reaches this point: a cancel, a module that failed, or a condition that
  // was not met.
  if (result == 0 && MessageText(ref, Keyword(__sgc_runfailm, "FailMessage"), text))
    ZYM_MsgPrint("Script Error", 2, text, 0);
  if (splash) UpdateSplash(splash, 0);
  if (result != 0) {
    if (AttribIsTrue(ref, Keyword(__sgc_ca, "CloseAlert")) && MessageText(ref, Keyword(__sgc_cam, "CloseAlertMessage"), text))
      DialogAlert(text, 2, 18);
    EntryRef* after = nullptr;
    {
      QuietReads quiet(kQuietAttribNotFound);
      after = LocateAttrib(ref, Keyword(__sgc_ra, "RunAfter"));
    }
    // The result is ignored, so cancelling a dialog of the after list does not undo this one. The
    // list runs while changes are still being recorded.
    if (after) DlogList(after);
  }
  // Recording ends before the undo, so the undo's own edits don't enter the record being played
  // back.
  StopRememberingChanges(changes);
  if (result != 0)
    ForgetChanges(changes);
  else
    UndoChanges(changes);
  // The module or the alerts may have left another port current.
  SetPort(savedPort);

  if (result == -1 || result == -2) {
    // The editor's window is taken to be the frontmost one, so it has to be fetched before
    // `HideWindow` can bring another window forward.
    WindowPtr front = FrontWindow();
    AddAsyncDialog(front, id, CallBack, data);
    // With -2 the editor stays registered but out of sight; its record still ends through
    // `RemoveWindowFromAsyncList`.
    if (result == -2 && front) HideWindow(front);
  } else if (CallBack) {
    // A finished dialog reports its result at once. For an open editor the callback waits in the
    // record and gets 1 when the window closes.
    CallBack(data, result);
  }
  return result;
}

SInt16 RunDCODCommand(EntryRef* ref, const char* dialog, const char* message) {
  return RunDCODCommandWithCallback(ref, dialog, message, nullptr, nullptr);
}
