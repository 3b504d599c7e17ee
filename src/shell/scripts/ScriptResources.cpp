// The script's resource files (see the header).
#include "shell/scripts/ScriptResources.h"

#include <cstdio>

#include "foundations/files/FileRec.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "script/read/EntryTable.h"
#include "script/values/TokenRead.h"
#include "shell/startup/ShellGlobals.h"

// Opens the resource files that a script's entry names and closes them again, with the extension
// modules in a file coming and going with it. A set-up finds the entry by its keyword, closes what
// an earlier one left open and keeps the new list in a shared global. Closing lets go of a file's
// modules before the file itself.
ZYMList ResFileList = nullptr;

namespace {

constexpr unsigned short kReportFlags = ALLOW_OK + OK_DEFAULT;

}  // namespace

void OpenResourcesForScript() {
  char keyword[256];
  nstrcpy(keyword, ConstantString(ZYM_SHELL_KEYWORDS, __sgc_res, ""), sizeof keyword);
  EntryRef* entry = keyword[0] ? LocateEntry(keyword) : nullptr;
  if (!entry) return;
  // A list still open (a set-up without a close between) is not lost.
  CloseResFileList(ResFileList);
  ResFileList = OpenResFileList(entry);
}

ZYMList OpenResFileList(EntryRef* entry) {
  ZYMList list = InitZYMList(sizeof(SInt16), structure, 4);
  if (!list) return nullptr;
  const SInt16 count = CountTokens(entry);
  for (SInt16 i = 0; i < count; ++i) {
    const char* token = GetATokWithInfoAndVersions(entry, i, nullptr, nullptr);
    if (!token) continue;
    FileRec file{};
    if (Str2FileRec(&file, token) != noErr) continue;
    // The whole designation: a file of the same name elsewhere on the
    // volume is not the one the script means.
    FSSpec spec;
    // Stays -1 when the designation gives no file spec, so that case and a failed open reach the
    // same report.
    SInt16 ref = -1;
    if (FileRecToFSSpec(&file, &spec) == noErr) ref = FSpOpenResFile(&spec, fsCurPerm);
    if (ref <= 0) {
      char text[512];
      std::snprintf(text, sizeof text,
                    ConstantString(ZYM_SHELL_MESSAGES, __sgm_rnoo, "The resource file \"%.200s\" can't be opened."),
                    token);
      MsgPrint(GlobalString(sc_FILE_ERROR), 2, text, kReportFlags, LogFP);
      continue;
    }
    // A file named twice may come back with the number it already has; a second entry would
    // register its modules and close it twice.
    if (IsInList(list, &ref) >= 0) continue;
    AddToZYMList(list, &ref, 1);
    ReadQorExtensionsFromRF(ref);
  }
  return list;
}

void CloseResFileList(ZYMList list) {
  if (!list) return;
  // Cleared before the list is freed, so the global is not left pointing at freed memory.
  if (list == ResFileList) ResFileList = nullptr;
  for (SInt16 i = 0; i < list->count; ++i) {
    const SInt16 ref = *static_cast<SInt16*>(GetFromList(list, i));
    if (CloseQorExtensionsFromRF(ref)) {
      CloseResFile(ref);
    } else {
      MsgPrint(GlobalString(sc_FILE_ERROR), 2,
               ConstantString(ZYM_SHELL_MESSAGES, __sgm_ssor, "A module of a resource file is still in use."),
               kReportFlags, LogFP);
    }
  }
  KillList(list);
}
