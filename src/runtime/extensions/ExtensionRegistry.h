// The extension registry: every pluggable module (devices, the timer, data
// filters, trials builders, table procedures, attribute editors, action
// providers) is named by a registration name or a four-character ID and
// reached only through here. The registry knows every module, loads and
// initialises it on first use, keeps it loaded while somebody holds it and
// releases it again.
//
// Registration order, which decides every lookup of a name or ID given
// more than once: the testing table, the 'QorX' resources of the resource
// chain, the in-code table, then the 'QorX' resources of a project's file.
// Names compare ignoring ASCII case; IDs and groups as exact 32-bit values.
//
// A 'QorX' resource registers a module by its name; its data is never run.
// Only modules resident in the program are bound to it, by name.
//
// Every public operation keeps `Extensions` frozen while it works, so
// record pointers stay valid while modules run, and thaws it on every way
// out, a cancel included.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "runtime/extensions/QORX.h"

// ---- Public operations ------------------------------------------------------

// Builds the registry: the testing table, the resource chain's 'QorX'
// names (read without loading their data), the in-code table; then warns
// about each pair of records with one ID and two names or one name and two
// IDs.
void ReadAvailableQorExtensions();
// Appends the 'QorX' registrations of one open resource file.
void ReadQorExtensionsFromRF(SInt16 resFileID);
// Deinitialises and removes the registrations of a closing resource file;
// 0 when one stayed because it is secured, or failed 'DINI'.
SInt16 CloseQorExtensionsFromRF(SInt16 resFileID);

// Finds the module by name, or by ID when `name` is null, loading and
// initialising it when needed; its ID, or 0.
SInt32 LoadQORX(const char* name, SInt32 ID);
// Loads when needed and holds the module once more; nonzero on success.
SInt16 SecureQORX(SInt32 ID);
// Gives one hold back; 0 with `pe_not_loaded` or `pe_not_secured`.
SInt16 ReleaseQORX(SInt32 ID);
// Deinitialises a loaded module nobody holds; nonzero when it did.
SInt16 PurgeQORX(SInt32 ID);
// Deinitialises every loaded module nobody holds.
void PurgeQORXs();
SInt16 IsQORXUnpurged(SInt32 ID);
SInt16 IsQORXSecured(SInt32 ID);

// Lookups that load nothing.
SInt32 QORXNameToID(const char* name);
// Copies the name into `name` (at least 32 bytes); "" and 0 on failure.
SInt16 QORXIDToName(SInt32 ID, char* name);
SInt16 QORXInGroup(SInt32 ID, SInt32 group);

SInt16 GetQORXError();
// Nothing to do: all code is resident. The shell calls it once.
void LoadQorExtensionSegment();

// ---- Internal operations ----------------------------------------------------

// The lookup under all others. Not loaded: loads with `loadit`; else fails
// with `pe_not_loaded` under `unloadederr`; else answers the record as is.
QORX* LoadQORXProc(const char* name, SInt32 ID, SInt16 loadit, SInt16 unloadederr);
// Loads one record that is not loaded: binds a resource module, then
// initialises; nonzero on success.
SInt16 LoadQORXRecord(QORX* rec);
// Every change of the records of `Extensions` (added, removed, renamed,
// the list killed) calls this, so name lookups see it.
void ForgetQORXNames();
// Record `index` of `Extensions`; valid while the registry is frozen.
QORX* QORXAt(SInt16 index);
SInt16 QORXRecordInGroup(const QORX* rec, SInt32 group);
SInt16 InitializeQORX(QORX* rec);
SInt16 DeinitializeQORX(QORX* rec);
// Index of a loaded record with that code source, or -1.
SInt16 FindLoadedCode(SInt16 source, SInt32 srcID);
// The code of a resource module, shared with a loaded alternative.
LogicalAddress GetQORXCode(SInt32 srcID);
// Binds the main entry of a resource module by its registration name.
SInt16 GetQORXFragment(LogicalAddress code, SInt32 length, const char* name, LogicalAddress* connID,
                       QORXMain* main);
// Appends one record per alternative of `buffer`, the rest of each record
// taken from `templ`; answers the number appended. A malformed alternative
// is refused with a warning and the others are still read.
SInt16 StringToQORXRecords(const char* buffer, const QORX* templ);
// The group codes after an ID (":GRP1,GRP2"), moving `*cursor` past them;
// a zero-ended array from `Malloc`, or null when there are none.
SInt32* GetQORXTypesList(const char** cursor);

// Compare procedures of `Extensions`: by ID (its own), by name ignoring
// ASCII case, and by code source among loaded records.
SInt16 CompareQORXIDs(const void* item, const void* stored);
SInt16 CompareQORXNames(const void* item, const void* stored);
SInt16 LocateCodeSource(const void* item, const void* stored);

// Keeps `Extensions` frozen for a scope: record pointers stay valid.
class FrozenExtensions {
 public:
  FrozenExtensions();
  ~FrozenExtensions();
  FrozenExtensions(const FrozenExtensions&) = delete;
  FrozenExtensions& operator=(const FrozenExtensions&) = delete;

 private:
  ZYMList list_;
};

// ---- For tests ----------------------------------------------------------------

namespace qorx_test {
// Appends a row to the testing table. When the registry exists already,
// its records go in after the testing table's, so they are found first.
void AddTestingQORX(const char* registration, QORXMain main);
// Makes `name` a resident module that 'QorX' registrations of that name
// are bound to, after the built-in ones.
void BindResidentQORX(const char* name, QORXMain main);
void ForgetResidentQORXs();
// Deinitialises every loaded module, forgets the registry, the added rows
// and resident modules, the saved message strings and the error state.
void ResetQORXs();
}  // namespace qorx_test
