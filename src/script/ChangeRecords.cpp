// Change reports: counters and versions. No change record is ever open
// yet, so nothing is stored.
#include "script/ChangeRecords.h"

#include "script/EntryTable.h"
#include "script/ScriptFiles.h"

namespace {

// The entry and every owner up to its top entry now differ from what
// caches saw.
void MarkEntryChanged(EntryType* entry) {
  entry->version[0]++;
  for (EntryType* e = entry; e; e = e->owner) e->version[2]++;
}

}  // namespace

void RecordChange(TokAddrRec* addr, SInt16 type, Ptr data, SInt16 info) {
  type = static_cast<SInt16>(type & kTokenCodeMask);
  switch (type) {
    case changeSetTok:
    case changeKillTok:
    case changeKillExpr:
    case changeSetOp:
      if (data) ReleaseTokenType(data, info);
      break;
    default:
      break;
  }
  if (addr && addr->from && addr->from->entry) MarkEntryChanged(addr->from->entry);
  scriptGeneralVersion++;
  if (!disableConfigDirty) configDirty = 1;
}
