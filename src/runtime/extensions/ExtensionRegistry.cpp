// The registry's lookups and the life of a module: loading (binding a
// resource module to its resident main), initialising, holding, releasing
// and purging.
#include "runtime/extensions/ExtensionRegistry.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundations/hooks/Hook.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/messages/InterfaceHelpers.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "runtime/extensions/ExtensionGlobals.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/RegistrationTables.h"

FrozenExtensions::FrozenExtensions() : list_(Extensions) { FreezeList(list_); }

FrozenExtensions::~FrozenExtensions() { ThawList(list_); }

SInt16 CompareQORXIDs(const void* item, const void* stored) {
  return static_cast<const QORX*>(item)->ID == static_cast<const QORX*>(stored)->ID ? 0 : 1;
}

SInt16 CompareQORXNames(const void* item, const void* stored) {
  return stricmp_2(static_cast<const QORX*>(item)->name, static_cast<const QORX*>(stored)->name) ? 1 : 0;
}

SInt16 LocateCodeSource(const void* item, const void* stored) {
  const auto* key = static_cast<const QORX*>(item);
  const auto* rec = static_cast<const QORX*>(stored);
  return rec->secured >= 0 && rec->source == key->source && rec->srcID == key->srcID ? 0 : 1;
}

QORX* QORXAt(SInt16 index) { return static_cast<QORX*>(GetFromList(Extensions, index)); }

namespace {

struct BoundResident {
  std::string name;
  QORXMain main;
};
std::vector<BoundResident> testResidents;

// One search with another comparison, the ID comparison put back after.
SInt16 FindWith(ZYMCompareProc compare, const QORX* key) {
  if (!Extensions) return -1;
  Extensions->compare = compare;
  SInt16 index = IsInList(Extensions, key);
  Extensions->compare = CompareQORXIDs;
  return index;
}

// Name lookups run many times per trial; a scan with a folding compare of
// every registration was too slow. The map holds each folded name's first
// record, as the scan finds it; every change of `Extensions` forgets it and
// the next lookup builds it again. The list and its count are kept as well,
// so a change that did not say so is still noticed.
struct NameMap {
  bool valid = false;
  ZYMList list = nullptr;
  SInt16 count = 0;
  std::unordered_map<std::string, SInt16> first;
};
NameMap names;

// Folds 'a'..'z' onto 'A'..'Z' only, as the names' compare does.
std::string FoldedName(const char* name) {
  std::string key(name);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return key;
}

void BuildNameMap() {
  names.first.clear();
  names.list = Extensions;
  names.count = Extensions ? Extensions->count : 0;
  for (SInt16 i = 0; i < names.count; ++i) names.first.try_emplace(FoldedName(QORXAt(i)->name), i);
  names.valid = true;
}

QORX* FindByName(const char* name) {
  // No record holds a longer name; cutting it could match a wrong one.
  if (!Extensions || std::strlen(name) >= sizeof(QORX::name)) return nullptr;
  if (!names.valid || names.list != Extensions || names.count != Extensions->count) BuildNameMap();
  const auto found = names.first.find(FoldedName(name));
  return found == names.first.end() ? nullptr : QORXAt(found->second);
}

QORX* FindByID(SInt32 ID) {
  QORX key{};
  key.ID = ID;
  SInt16 index = FindWith(CompareQORXIDs, &key);
  return index < 0 ? nullptr : QORXAt(index);
}

// A resource module lets go of its code; the data goes only when no other
// loaded alternative shares it.
void ReleaseQORXCode(QORX* rec) {
  if (rec->code && FindLoadedCode(RSRC, rec->srcID) < 0) {
    Handle code = static_cast<Handle>(rec->code);
    HUnlock(code);
    DisposeHandle(code);
  }
  rec->code = nullptr;
  rec->main = nullptr;
  rec->connID = nullptr;
}

// Marks a record not loaded again when a cancel leaves its 'INIT' unanswered.
struct PendingInit {
  QORX* rec;
  bool done = false;
  ~PendingInit() {
    if (done) return;
    rec->secured = -1;
    if (rec->source == RSRC) ReleaseQORXCode(rec);
    rec->funcs = nullptr;
  }
};

bool InGroup(const QORX* rec, SInt32 group) {
  if (!rec->groups) return false;
  for (const SInt32* g = rec->groups; *g; ++g)
    if (*g == group) return true;
  return false;
}

}  // namespace

void ForgetQORXNames() {
  names.valid = false;
  names.list = nullptr;
  names.first.clear();
}

SInt16 FindLoadedCode(SInt16 source, SInt32 srcID) {
  QORX key{};
  key.source = source;
  key.srcID = srcID;
  return FindWith(LocateCodeSource, &key);
}

LogicalAddress GetQORXCode(SInt32 srcID) {
  SInt16 shared = FindLoadedCode(RSRC, srcID);
  if (shared >= 0) return QORXAt(shared)->code;
  Handle code = GetExtResource('QorX', srcID);
  if (!code) {
    FatalError(GlobalString(sc_MEMORY_ERROR), "Out of memory: Unable to load QORX.");
    return nullptr;
  }
  DetachResource(code);
  MoveHHi(code);
  HLock(code);
  return code;
}

// The registration's data is never run: only a module resident in the
// program is bound, by its exact name.
SInt16 GetQORXFragment(LogicalAddress, SInt32, const char* name, LogicalAddress* connID, QORXMain* main) {
  *connID = nullptr;
  *main = nullptr;
  for (const QORXResidentMain* r = ResidentQORXMains; r->name; ++r) {
    if (std::strcmp(r->name, name) == 0) {
      if (!r->main) HookNotSet(r->name);
      *main = r->main;
      return pe_no_error;
    }
  }
  for (const BoundResident& r : testResidents) {
    if (r.name == name) {
      *main = r.main;
      return pe_no_error;
    }
  }
  return pe_frag_err;
}

SInt16 InitializeQORX(QORX* rec) {
  QORXerror = pe_no_error;
  rec->funcs = nullptr;
  PendingInit pending{rec};
  if (FindLoadedCode(rec->source, rec->srcID) < 0) {
    rec->secured = 0;
    InitializeStruct init{};
    // Sent to this record itself: another record may have the same ID.
    if (!CallQORXCode(rec, kQORXInit, 1, &init, 0, 0)) {
      if (QORXerror == pe_no_error || QORXerror == pe_bad_message) QORXerror = pe_init_fail;
      return 0;  // `pending` marks it not loaded
    }
  }
  rec->secured = 0;
  pending.done = true;
  if (!CallQORXCode(rec, kQORXFunc, 0, &rec->funcs, 0, 0)) rec->funcs = nullptr;
  rec->secured = 0;
  QORXerror = pe_no_error;
  return 1;
}

SInt16 DeinitializeQORX(QORX* rec) {
  QORXerror = pe_no_error;
  rec->secured = -1;
  SInt16 result = 1;
  if (FindLoadedCode(rec->source, rec->srcID) < 0) {
    if (!CallQORXCode(rec, kQORXDeinit, 0, nullptr, 0, 0)) {
      QORXerror = pe_deinit_fail;
      result = 0;
    }
  }
  // Not loaded any more, answered or not: nothing may reach its table or
  // its data through this record now.
  if (rec->source == RSRC) ReleaseQORXCode(rec);
  rec->funcs = nullptr;
  rec->secured = -1;
  return result;
}

SInt16 LoadQORXRecord(QORX* rec) {
  if (rec->source == RSRC) {
    LogicalAddress code = GetQORXCode(rec->srcID);
    if (!code) {
      QORXerror = pe_memory_err;
      return 0;
    }
    rec->code = code;
    QORXMain main = nullptr;
    LogicalAddress connID = nullptr;
    SInt16 err = GetQORXFragment(code, GetHandleSize(static_cast<Handle>(code)), rec->name, &connID, &main);
    if (err != pe_no_error) {
      ReleaseQORXCode(rec);
      QORXerror = err;
      return 0;
    }
    rec->main = main;
    rec->connID = connID;
  }
  return InitializeQORX(rec);
}

QORX* LoadQORXProc(const char* name, SInt32 ID, SInt16 loadit, SInt16 unloadederr) {
  QORXerror = pe_no_error;
  QORX* rec = nullptr;
  if (name) {
    rec = FindByName(name);
  } else if (ID) {
    rec = FindByID(ID);
  }
  if (!rec) {
    QORXerror = pe_unknown;
    return nullptr;
  }
  if (rec->secured >= 0) return rec;
  if (loadit) return LoadQORXRecord(rec) ? rec : nullptr;
  if (unloadederr) {
    QORXerror = pe_not_loaded;
    return nullptr;
  }
  return rec;
}

SInt32 LoadQORX(const char* name, SInt32 ID) {
  FrozenExtensions frozen;
  QORX* rec = LoadQORXProc(name, ID, 1, 0);
  return rec ? rec->ID : 0;
}

SInt16 SecureQORX(SInt32 ID) {
  FrozenExtensions frozen;
  QORX* rec = LoadQORXProc(nullptr, ID, 1, 0);
  if (!rec) return 0;
  ++rec->secured;
  return 1;
}

SInt16 ReleaseQORX(SInt32 ID) {
  FrozenExtensions frozen;
  QORX* rec = LoadQORXProc(nullptr, ID, 0, 1);
  if (!rec) return 0;
  if (!rec->code || rec->secured <= 0) {
    QORXerror = pe_not_secured;
    return 0;
  }
  --rec->secured;
  return 1;
}

SInt16 PurgeQORX(SInt32 ID) {
  FrozenExtensions frozen;
  QORX* rec = LoadQORXProc(nullptr, ID, 0, 1);
  if (!rec || rec->secured != 0) return 0;
  return DeinitializeQORX(rec);
}

void PurgeQORXs() {
  if (!Extensions) return;
  FrozenExtensions frozen;
  for (SInt16 i = 0; i < Extensions->count; ++i) {
    QORX* rec = QORXAt(i);
    if (rec->secured == 0) DeinitializeQORX(rec);
  }
}

SInt16 IsQORXUnpurged(SInt32 ID) {
  FrozenExtensions frozen;
  return LoadQORXProc(nullptr, ID, 0, 1) ? 1 : 0;
}

SInt16 IsQORXSecured(SInt32 ID) {
  FrozenExtensions frozen;
  QORX* rec = LoadQORXProc(nullptr, ID, 0, 1);
  return rec && rec->secured > 0 ? 1 : 0;
}

SInt32 QORXNameToID(const char* name) {
  if (!name) {
    QORXerror = pe_unknown;
    return 0;
  }
  FrozenExtensions frozen;
  QORX* rec = LoadQORXProc(name, 0, 0, 0);
  return rec ? rec->ID : 0;
}

SInt16 QORXIDToName(SInt32 ID, char* name) {
  FrozenExtensions frozen;
  QORX* rec = LoadQORXProc(nullptr, ID, 0, 0);
  if (!name) return rec ? 1 : 0;
  if (!rec) {
    name[0] = 0;
    return 0;
  }
  std::strcpy(name, rec->name);
  return 1;
}

SInt16 QORXInGroup(SInt32 ID, SInt32 group) {
  FrozenExtensions frozen;
  QORX* rec = LoadQORXProc(nullptr, ID, 0, 0);
  return rec && InGroup(rec, group) ? 1 : 0;
}

SInt16 QORXRecordInGroup(const QORX* rec, SInt32 group) { return InGroup(rec, group) ? 1 : 0; }

SInt16 GetQORXError() { return QORXerror; }

void LoadQorExtensionSegment() {}

void qorx_test::BindResidentQORX(const char* name, QORXMain main) { testResidents.push_back({name, main}); }

void qorx_test::ForgetResidentQORXs() { testResidents.clear(); }
