// Recording changes: the stack of open change records, the report every
// change makes before it is made, the versions it raises, the tokens no
// record keeps, and the conversions between token indexes and undo
// addresses.
#include "script/read/ChangeRecording.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "foundations/environment/LogFile.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/messages/Messages.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryStrings.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"

ChangesRecord changesStack[kChangesStackSize] = {};
SInt16 changesStackIndex = -1;
SInt16 changeRecordingOn = 1;
SInt16 scriptOperationsFlag = 0;
UInt32 attribsGeneration = 0;
SInt16 (*ChangeRecordingReadExpression)(EntryRef* ref, SInt16 which, infstr out) = nullptr;

namespace {

// A retired token and the zone it was allocated in.
struct RetiredToken {
  ExpZoneRec* zone;
  Ptr data;
  SInt16 info;
};
std::vector<RetiredToken> retiredTokens;

char* CopyText(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  auto* copy = static_cast<char*>(ExpMalloc(static_cast<SInt32>(n + 1)));
  if (copy) std::memcpy(copy, text, n + 1);
  return copy;
}

bool TakesAToken(SInt16 type) {
  return type == changeSetTok || type == changeKillTok || type == changeKillExpr || type == changeSetOp;
}

// The record that receives changes: the innermost stored one. Levels
// opened beyond the stack's slots give their changes to the deepest slot,
// so that they are undone with the action that holds them.
ChangesRecord* InnermostRecord() {
  if (changesStackIndex < 0) return nullptr;
  SInt16 slot = changesStackIndex < kChangesStackSize ? changesStackIndex : kChangesStackSize - 1;
  return changesStack[slot].list ? &changesStack[slot] : nullptr;
}

// The definition text of `ref`'s entry brought up to date, copied.
char* DefinitionCopy(EntryRef* ref) {
  if (!ref || !ref->entry) return nullptr;
  if (EntryStringsCorrectEntry) EntryStringsCorrectEntry(ref->entry, 0);
  return CopyEntryDefinition(ref->entry);
}

bool WholeEntryChange(SInt16 type) {
  return type == changeRenameEntry || type == changeAddAttrib || type == changeDelAttrib ||
         type == changeAllExpressions;
}

// The place of an attribute in its top entry (see `ChangeRecord`), or
// null when it has none.
char* PlaceInTopEntry(EntryType* entry) {
  if (!entry || !entry->owner) return nullptr;
  std::string steps;
  EntryType* e = entry;
  for (; e->owner; e = e->owner) {
    EntryType* owner = e->owner;
    if (!e->name || !owner->attribs || std::strchr(e->name, '\r')) return nullptr;
    int same = 0;
    EntryType** a = owner->attribs;
    for (; *a && *a != e; a++)
      if ((*a)->name && std::strcmp((*a)->name, e->name) == 0) same++;
    if (!*a) return nullptr;  // an inline entry: held by a token, not by a list
    steps = "\r" + std::to_string(same) + " " + e->name + steps;
  }
  if (!e->name || e->line < 1 || std::strchr(e->name, '\r')) return nullptr;
  return CopyText((e->name + steps).c_str());
}

}  // namespace

void IncrementVersion(EntryType* entry) {
  attribsGeneration++;
  if (entry) {
    entry->version[0]++;
    for (EntryType* e = entry; e; e = e->owner) RaiseTreeVersion(e);
  }
  scriptGeneralVersion++;
  if (!disableConfigDirty) configDirty = 1;
}

void RetireToken(Ptr data, SInt16 info) {
  if (!data) return;
  // Only the open script's own zone lives until its close drops the list;
  // a token of any other zone is freed at once as before.
  if (!currentScript || curExpZone != currentScript->zone) {
    ReleaseTokenType(data, info);
    return;
  }
  try {
    retiredTokens.push_back(RetiredToken{curExpZone, data, info});
  } catch (const std::bad_alloc&) {
    ReleaseTokenType(data, info);
  }
}

void ReleaseRetiredTokens() {
  // Taken first: freeing an inline token may edit, and so retire, again.
  std::vector<RetiredToken> tokens;
  tokens.swap(retiredTokens);
  ExpZoneRec* saved = curExpZone;
  for (const RetiredToken& t : tokens) {
    SetCurExpZone(t.zone);
    ReleaseTokenType(t.data, t.info);
  }
  SetCurExpZone(saved);
}

void ForgetRetiredTokens() { std::vector<RetiredToken>().swap(retiredTokens); }

ChangesRecord NewChangesRecord() {
  return ChangesRecord{InitZYMList(sizeof(ChangeRecord), structure + LIST_FLOATING, 2)};
}

void StartRememberingChanges(ChangesRecord changes) {
  if (changesStackIndex >= kChangesStackSize - 1) {
    MsgPrint(ScriptGlobalString(sc_MEMORY_ERROR), 0, ScriptMessage(__cfs_CFD), 0, LogFP);
    ConfigErr = CancelFrameDeep;
    changesStackIndex++;
    return;
  }
  changesStackIndex++;
  changesStack[changesStackIndex] = changes;
}

void StopRememberingChanges(ChangesRecord changes) {
  if (changesStackIndex >= kChangesStackSize) {
    changesStackIndex--;
    return;
  }
  if (changesStackIndex >= 0 && changesStack[changesStackIndex].list == changes.list) {
    changesStack[changesStackIndex] = ChangesRecord{nullptr};
    changesStackIndex--;
    return;
  }
  ConfigErr = BadCancelFrame;
  AssertFailure(ScriptMessage(__cfs_BCF), __LINE__, "ZYMxConfigWrite2");
}

void Address2UndoAddress(TokAddrRec* addr) {
  if (!addr || !addr->from || !addr->from->entry || addr->index == -1) return;
  EntryType* entry = addr->from->entry;
  SInt16 count = 0;
  for (SInt16 i = 0; i <= addr->index; i++) {
    if (!entry->types || entry->types[i] == 0) {
      MsgPrint(ScriptGlobalString(sc_PROGRAM_ERROR), 11, ScriptMessage(__cfs_BUI), 0, LogFP);
      return;
    }
    if (IsValueToken(entry->types[i])) count++;
  }
  if (count == 0) MsgPrint(ScriptGlobalString(sc_PROGRAM_ERROR), 11, ScriptMessage(__cfs_SI), 0, LogFP);
  addr->index = count;
}

SInt16 UndoAddress2Address(TokAddrRec* addr, SInt16 addMode) {
  if (!addr || addr->index == -1) return 0;
  EntryType* entry = addr->from ? addr->from->entry : nullptr;
  SInt16 left = addr->index;
  SInt16 i = 0;
  if (entry && entry->types && left > 0) {
    for (; entry->types[i]; i++) {
      if (IsValueToken(entry->types[i]) && --left == 0) {
        addr->index = i;
        return 1;
      }
    }
  }
  if (addMode == 1 && left > 0) {
    addr->index = i;
    return 1;
  }
  if (addMode == -1) return 0;
  MsgPrint(ScriptGlobalString(sc_PROGRAM_ERROR), 11, ScriptMessage(__cfs_BUI), 0, LogFP);
  return 1;
}

void RecordChange(TokAddrRec* addr, SInt16 type, Ptr data, SInt16 info) {
  attribsGeneration++;
  type = static_cast<SInt16>(type & kTokenCodeMask);
  ChangesRecord* into = changeRecordingOn ? InnermostRecord() : nullptr;
  EntryRef* changed = addr ? addr->from : nullptr;
  if (!into) {
    if (TakesAToken(type) && data) RetireToken(data, info);
  } else {
    ChangeRecord rec{type, {nullptr, -1}, nullptr, info};
    if (addr) {
      rec.addr = *addr;
      if (type == changeAllExpressions && rec.addr.from) rec.addr.from = TopReference(rec.addr.from);
      if (rec.addr.index != -1) Address2UndoAddress(&rec.addr);
    }
    switch (type) {
      case changeSetTok:
      case changeKillTok:
      case changeCreateEntry:
      case changeAddTok:
        rec.data = data;
        break;
      case changeRenameEntry:
        rec.data = rec.addr.from && rec.addr.from->entry ? CopyText(rec.addr.from->entry->name) : nullptr;
        break;
      case changeKillExpr:
      case changeSetOp: {
        // The whole source text, however long, so that an undo gives it
        // back as it was.
        infstr text = newinfstr(256);
        if (text && rec.addr.from && rec.addr.index > 0 && ChangeRecordingReadExpression)
          ChangeRecordingReadExpression(rec.addr.from, static_cast<SInt16>(rec.addr.index - 1), text);
        if (data) RetireToken(data, info);
        rec.data = CopyText(text ? inftext(text) : "");
        if (text) tossinfstr(text);
        break;
      }
      case changeKillEntry:
      case changeExpression:
        rec.data = CopyText(data);
        break;
      case changeAddAttrib:
      case changeDelAttrib:
      case changeAllExpressions:
        rec.data = DefinitionCopy(rec.addr.from);
        break;
      default:
        break;
    }
    if (rec.addr.from && rec.addr.from->b.type == REG_REFERENCE && !WholeEntryChange(type))
      rec.place = PlaceInTopEntry(rec.addr.from->entry);
    if (rec.addr.from) UntrashRef(rec.addr.from);
    ChangesRecord* now = InnermostRecord();  // reading texts may not open records, but be sure
    if (now && AddToZYMList(now->list, &rec, 0) >= 0) {
    } else {
      // Nowhere to keep it: the change stays done, only its undo is lost.
      if (rec.addr.from) TrashRef(rec.addr.from);
      if (rec.place) ExpFree(rec.place);
      if (TakesAToken(type) && type != changeKillExpr && type != changeSetOp && rec.data)
        RetireToken(rec.data, info);
      else if (rec.data && type != changeCreateEntry && type != changeAddTok)
        ExpFree(rec.data);
    }
    if (type == changeAllExpressions) changed = rec.addr.from;
  }
  if (scriptOperationsFlag < OP_ENTRY_CHANGE) scriptOperationsFlag = OP_ENTRY_CHANGE;
  if (changed && changed->entry)
    IncrementVersion(changed->entry);
  else {
    scriptGeneralVersion++;
    if (!disableConfigDirty) configDirty = 1;
  }
}
