// Dialog lists (entries whose tokens name further entries whose dialogs
// run in turn) and the dialogs behind script-defined menu items.
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ZYMxConfigProto.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/services/DialogRunner.h"
#include "shell/services/ExtensionCalls.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"

namespace {

constexpr SInt32 kTextSize = 256;
constexpr unsigned char kRefsAsNoText = 0x10;

const char* Keyword(short slot, const char* fallback) { return ConstantString(ZYM_SHELL_KEYWORDS, slot, fallback); }

void ListAlert(const char* text, short icon, unsigned short flags) {
  MsgPrint(ConstantString(ZYM_SHELL_MESSAGES, __sgm_dial, "Dialog"), icon, text, flags, LogFP);
}

// The fail message of `first`, else of `second`, when either has one.
void ShowFailMessage(EntryRef* first, EntryRef* second) {
  const char* key = Keyword(__sgc_runfailm, "FailMessage");
  for (EntryRef* ref : {first, second}) {
    if (!ref) continue;
    char text[kTextSize] = "";
    bool found = false;
    {
      // Having no fail message is normal, so the lookup must not report a missing attribute.
      QuietReads quiet(kQuietAttribNotFound);
      found = AttribsToBuffer(ref, key, text, kTextSize) != nullptr;
    }
    // The writer ends every value with a blank.
    for (size_t n = std::strlen(text); n && (text[n - 1] == ' ' || text[n - 1] == '\r'); --n) text[n - 1] = 0;
    // A value of blanks only counts as missing, which gives `second` its turn.
    found = found && text[0];
    if (found) {
      ListAlert(text, 0, 18);
      return;
    }
  }
}

// Restores the dirty switch and the flag bit on every way out.
struct ListGuard {
  // Saved when the guard is built, so the guard has to exist before `DlogList` sets the switch to
  // 1.
  SInt16 dirty = disableConfigDirty;
  QuietReads refsAsNoText{kRefsAsNoText};
  ~ListGuard() { disableConfigDirty = dirty; }
};

}  // namespace

// Walks the owner's tokens in order and answers 0 as soon as the false word turns up or a dialog
// returns 0. Every other end answers 1, including a null owner, so a list that isn't there never
// holds up its caller.
SInt16 DlogList(EntryRef* owner) {
  if (!owner) return 1;
  ListGuard guard;
  if (AttribIsTrue(owner, Keyword(__sgc_nodir, "NoDirty"))) disableConfigDirty = 1;
  // The list stands for its owner, so an owner named in its own list is caught too.
  RunningDialogMark ownerMark(owner);
  for (SInt16 i = 0;; ++i) {
    // Cleared before each read, because a null token has two meanings: `DirAccess` set by this
    // read says the token is a reference to be fetched as such, anything else says the list has
    // ended.
    ConfigErr = 0;
    const char* tok = GetATokWithInfoAndVersions(owner, i, nullptr, nullptr);
    EntryRef* entry = nullptr;
    if (!tok) {
      if (ConfigErr != DirAccess) return 1;
      entry = GetAReferenceWithInfoAndVersions(owner, i, nullptr, nullptr);
      if (!entry) return 1;
    } else {
      char text[kTextSize];
      nstrcpy(text, tok, kTextSize);
      // The two words act as constants in the list. With the true word, an entry A and the false
      // word, A's dialog runs and the list then fails at the third token, even if A was accepted.
      if (stricmp_2(text, GlobalString(sc_TRUE_WORD)) == 0) continue;
      if (stricmp_2(text, GlobalString(sc_FALSE_WORD)) == 0) {
        ShowFailMessage(owner, nullptr);
        return 0;
      }
      // An empty token is not looked up; it gets the same alert as an unknown name.
      entry = text[0] ? LocateEntry(text) : nullptr;
      if (!entry) {
        char message[512];
        std::snprintf(message, sizeof message,
                      ConstantString(ZYM_SHELL_MESSAGES, __sgm_texn, "The dialog list names \"%.100s\", which is no entry."),
                      text);
        ListAlert(message, 7, 22);
        // An unknown name ends the list but not the caller's work: `RunBefore` sees 1 and its
        // dialog still opens.
        return 1;
      }
    }
    // Stops endless recursion: if A's before list names A, A is still marked as running when the
    // list reaches it, so it is skipped and the next token is tried.
    if (DialogIsRunning(entry)) {
      char name[kTextSize] = "";
      GetEntryName(name, entry);
      char message[512];
      std::snprintf(message, sizeof message,
                    ConstantString(ZYM_SHELL_MESSAGES, __sgm_dlgrun,
                                   "The dialog of \"%.100s\" is running already; the list passes over it."),
                    name);
      ListAlert(message, 0, 18);
      continue;
    }
    const SInt16 result = RunDialog(entry, nullptr);
    // Only 0 stops the list; negative results let it go on just as positive ones do.
    if (result == 0) {
      // The entry's own message comes first, the list owner's is the fallback.
      ShowFailMessage(entry, owner);
      return 0;
    }
  }
}

SInt16 DoDlogList(const char* name) {
  char copy[kTextSize];
  // Turns a null name into an empty one and cuts a long name to 255 characters.
  std::snprintf(copy, sizeof copy, "%s", name ? name : "");
  EntryRef* entry = nullptr;
  {
    QuietReads quiet(kQuietEntryNotFound);
    entry = copy[0] ? LocateEntry(copy) : nullptr;
  }
  // An unknown name answers 1, as if an empty list had run.
  if (!entry) return 1;
  return DlogList(entry);
}

// Finds the entry by the item's text alone, then by menu title and item text joined with a dot.
// Answers 0 when reading is suspended or the menu or entry isn't found.
SInt16 RunMenuDialog(SInt16 menuid, SInt16 which) {
  if (ScriptReadSuspended) return 0;
  MenuHandle menu = GetMenuHandle(menuid);
  if (!menu) return 0;
  Str255 item;
  GetMenuItemText(menu, which, item);
  char name[kTextSize];
  size_t len = item[0];
  // One trailing 0xC9 byte is not part of the entry name: an item of 5 bytes ending in it is
  // looked up by its first 4. At the full length of 255 the terminator still fits, at index 255.
  if (len && item[len] == 0xC9) --len;
  std::memcpy(name, item + 1, len);
  name[len] = 0;
  EntryRef* entry = nullptr;
  {
    QuietReads quiet(kQuietEntryNotFound);
    entry = name[0] ? LocateEntry(name) : nullptr;
    // For an item `Size` in a menu `Plot` the second try is `Plot.Size`.
    if (!entry) {
      Str255 title;
      GetMenuTitle(menu, title);
      char full[2 * kTextSize + 2];
      // The title is a Pascal string without a terminator, so its length byte limits the copy. The
      // longest result is 255 + 1 + 255 characters and a terminator, 512 bytes, which fits into
      // 514.
      std::snprintf(full, sizeof full, "%.*s.%s", static_cast<int>(title[0]),
                    reinterpret_cast<const char*>(title + 1), name);
      char bounded[kTextSize];
      nstrcpy(bounded, full, kTextSize);
      entry = LocateEntry(bounded);
    }
  }
  if (!entry) return 0;
  return RunDialog(entry, nullptr);
}
