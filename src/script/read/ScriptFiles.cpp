// Open scripts: the config-string globals of the current script, opening a
// script into a zone of its own, closing it, switching between open
// scripts, and reading the script file with the auto-appended scripts into
// the config strings.
//
// When no script is current the globals hold no arrays: a script that
// closes or fails to open never leaves pointers into its closed zone.
#include <climits>
#include <cstring>

#include "foundations/memory/ExpZone.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/read/EntryIndex.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryStrings.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/values/ValuePools.h"

char** ConfigStrings = nullptr;
SInt16 NumConfigStrings = 0;
SInt16 OpenEntries = 0;
SInt16* ConfigLocations = nullptr;
SInt16 NumConfigLocations = 0;
SInt16 OpenLocations = 0;
char* ConfigUpdates = nullptr;
SInt16 scriptStringCount = 0;
SInt16 ConfigHere = 0;
SInt16 configDirty = 0;
FileRec ConfigFile = {};
ScriptRec* currentScript = nullptr;

SInt16 scriptGeneralVersion = 0;
SInt16 configStringsVersion = 0;
SInt16 disableConfigDirty = 0;

ZYMList autoAppendList = nullptr;

namespace {

constexpr SInt16 kResultSize = 500;

void ClearScriptGlobals() {
  ConfigStrings = nullptr;
  NumConfigStrings = 0;
  OpenEntries = 0;
  ConfigLocations = nullptr;
  NumConfigLocations = 0;
  OpenLocations = 0;
  ConfigUpdates = nullptr;
  scriptStringCount = 0;
  EntryIndexForget();
  EntryStringsForget();
}

SInt32 GetConfigInShelter(Ptr) { return GetConfig(); }

// What an open has made so far, taken back when a cancel (a memory
// failure, say) leaves the open before its reading started.
struct OpeningScript {
  ScriptRec* previous;
  ExpZoneRec* previousZone;
  ExpZoneRec* zone;
};

void GiveUpOpen(const OpeningScript& o) {
  ChangeScript(o.previous);
  CloseExpZone(o.zone);
  currentScript = o.previous;
  if (o.previous) {
    SetCurExpZone(o.previous->zone);
  } else {
    ClearScriptGlobals();
    SetCurExpZone(o.previousZone);
  }
}

void GiveUpOpenProc(LogicalAddress info) { GiveUpOpen(*reinterpret_cast<OpeningScript*>(info)); }

void TossResult(LogicalAddress info) { tossinfstr(reinterpret_cast<infstr>(info)); }

void ThawAutoAppends(LogicalAddress info) { ThawList(reinterpret_cast<ZYMList>(info)); }

}  // namespace

void ChangeScript(ScriptRec* script) {
  if (script == currentScript) return;
  if (currentScript) {
    currentScript->ConfigStrings = ConfigStrings;
    currentScript->NumConfigStrings = NumConfigStrings;
    currentScript->ConfigLocations = ConfigLocations;
    currentScript->ConfigUpdates = ConfigUpdates;
    currentScript->NumConfigLocations = NumConfigLocations;
    currentScript->OpenEntries = OpenEntries;
    currentScript->OpenLocations = OpenLocations;
    currentScript->scriptStringCount = scriptStringCount;
    // The file may have been renamed (saved under another name) meanwhile.
    currentScript->file = ConfigFile;
  }
  if (!script) return;
  EntryIndexForget();
  EntryStringsForget();
  currentScript = script;
  ConfigStrings = script->ConfigStrings;
  NumConfigStrings = script->NumConfigStrings;
  ConfigLocations = script->ConfigLocations;
  ConfigUpdates = script->ConfigUpdates;
  NumConfigLocations = script->NumConfigLocations;
  OpenEntries = script->OpenEntries;
  OpenLocations = script->OpenLocations;
  scriptStringCount = script->scriptStringCount;
  ConfigFile = script->file;
  SetCurExpZone(script->zone);
}

ScriptRec* OpenScript(FileRec* in_pFile, SInt32 zoneSize) {
  OpeningScript opening{currentScript, curExpZone, nullptr};
  FileRec file = *in_pFile;  // the caller's record may be `ConfigFile` itself

  opening.zone = NewExpZone(zoneSize);
  if (!opening.zone) return nullptr;
  PushCancelProc(GiveUpOpenProc, &opening);
  SetCurExpZone(opening.zone);
  InitExpZone(opening.zone);
  auto* script = reinterpret_cast<ScriptRec*>(ExpMalloc(sizeof(ScriptRec)));
  if (!script) {
    PopCancelProc();
    GiveUpOpen(opening);
    return nullptr;
  }
  std::memset(script, 0, sizeof *script);
  script->zone = opening.zone;
  script->file = file;
  script->numCancelFrames = -1;
  ChangeScript(script);
  InitMiscZones();

  if (ShelterProc(GetConfigInShelter, nullptr)) {
    MakeEntryTable(NumConfigStrings);
    PopCancelProc();
    return script;
  }
  PopCancelProc();
  GiveUpOpen(opening);
  return nullptr;
}

void CloseScript(ScriptRec* script) {
  if (!script) return;
  CloseMiscZones();
  ExpZoneRec* zone = script->zone;
  // Undo frames live in the zone unless they were made elsewhere.
  if (script->numCancelFrames >= 0 && script->frames && !ExpZoneContains(zone, script->frames))
    Free(script->frames);
  bool wasCurrent = script == currentScript;
  ExpZoneFree(zone, script);
  CloseExpZone(zone);
  PurgeAllRefs();
  if (wasCurrent) {
    currentScript = nullptr;
    ClearScriptGlobals();
  }
}

SInt16 GetConfig() {
  ConfigStrings = LoadConfigStrings(&NumConfigStrings);
  if (!ConfigStrings) return 0;
  NumConfigLocations = NumConfigStrings;
  ConfigLocations = reinterpret_cast<SInt16*>(ExpMalloc((NumConfigLocations + 1) * SInt32{sizeof(SInt16)}));
  ConfigUpdates = reinterpret_cast<char*>(ExpMalloc(NumConfigLocations + 1));
  if (!ConfigLocations || !ConfigUpdates) return 0;
  ConfigLocations[0] = -1;  // entry indexes start at 1
  ConfigUpdates[0] = 0;
  for (SInt16 i = 0; i < NumConfigLocations; i++) {
    ConfigLocations[i + 1] = i;
    ConfigUpdates[i + 1] = 0;
  }
  OpenLocations = OpenEntries = 0;
  configDirty = 0;
  EntryStringsForget();
  return 1;
}

char** LoadConfigStrings(SInt16* in_pNumConfigStrings) {
  infstr result = newinfstr(kResultSize);
  if (!result) return nullptr;
  PushCancelProc(TossResult, result);
  noAutoAppends = 0;
  if (!CLoadFromFile(&ConfigFile, result)) {
    PopCancelProc();
    tossinfstr(result);
    return nullptr;
  }
  SInt32 count = ArrayCount(result);
  scriptStringCount = static_cast<SInt16>(count - 1 <= SHRT_MAX ? count - 1 : SHRT_MAX);

  if (autoAppendList && !noAutoAppends) {
    FreezeList(autoAppendList);
    PushCancelProc(ThawAutoAppends, autoAppendList);
    for (SInt16 i = 0; i < autoAppendList->count; i++) {
      auto* item = reinterpret_cast<FileRec*>(GetFromList(autoAppendList, i));
      if (!item) continue;
      FileRec file = *item;
      CLoadFromFile(&file, result);  // a script that cannot be read is reported and skipped
    }
    PopCancelProc();
    ThawList(autoAppendList);
  }

  count = ArrayCount(result);
  // Every count of the config strings is 16 bits.
  if (count - 1 > SHRT_MAX) {
    std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_TMCS), ConfigFile.name);
    ZYM_MsgPrint("Script Error", 2, err_msg, 0);
    PopCancelProc();
    tossinfstr(result);
    return nullptr;
  }
  *in_pNumConfigStrings = static_cast<SInt16>(count - 1);
  ConfigHere = 1;
  auto* strings = reinterpret_cast<char**>(ExpMalloc(count * SInt32{sizeof(char*)}));
  if (strings) std::memcpy(strings, inftext(result), static_cast<size_t>(count) * sizeof(char*));
  scriptGeneralVersion = 0;
  PopCancelProc();
  tossinfstr(result);
  return strings;
}

void LoadConfigFileSegment() {}

void CleanExpString() {}
