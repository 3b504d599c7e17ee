// Building the registry: parsing registration strings into records,
// reading the built-in tables and the 'QorX' names of resource files,
// warning about duplicates, and taking a closing file's records out again.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "foundations/hooks/Hook.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "platform/resources/ResFileScope.h"
#include "platform/resources/Resources.h"
#include "runtime/extensions/ExtensionGlobals.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "runtime/extensions/RegistrationTables.h"

namespace {

constexpr SInt16 kRegistryGrowth = 20;
constexpr ResType kQorXType = 'QorX';
constexpr const char* kWarningHeader = "QORX Warning";
constexpr short kWarningIcon = 7;
constexpr unsigned short kWarningFlags = ALLOW_EXIT | ALLOW_OK | OK_DEFAULT;

// Rows the tests add to the testing table, after the built-in ones.
struct AddedRow {
  // `entry.name` points into this string, so a row must stay at its address once filled: copying
  // or moving it would leave that pointer on the old text.
  std::string name;
  QORXTestingEntry entry;
};
// A deque keeps its elements in place when rows are appended; records also hold the address of a
// row's `proc`, which a growing vector would invalidate.
std::deque<AddedRow> addedTestingRows;

bool MakeExtensions() {
  // Made on first need, so a reader may run before or after the others. `FindWith` puts this same
  // ID comparison back after a search by name or code.
  if (!Extensions) {
    Extensions = InitZYMList(sizeof(QORX), structure + LIST_FLOATING, kRegistryGrowth);
    if (Extensions) Extensions->compare = CompareQORXIDs;
  }
  return Extensions != nullptr;
}

// The first character lands in the top byte: "TIME" gives 0x54494D45. Going through UInt8 keeps a
// character above 127 from sign-extending over the other bytes.
SInt32 FourCharAt(const char* p) {
  return static_cast<SInt32>((static_cast<UInt32>(static_cast<UInt8>(p[0])) << 24) |
                             (static_cast<UInt32>(static_cast<UInt8>(p[1])) << 16) |
                             (static_cast<UInt32>(static_cast<UInt8>(p[2])) << 8) |
                             static_cast<UInt32>(static_cast<UInt8>(p[3])));
}

// `out` needs five bytes, four characters and the terminator.
void FourCharText(SInt32 code, char* out) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((static_cast<UInt32>(code) >> (24 - 8 * i)) & 0xFF);
  out[4] = 0;
}

// Shows the text formatted into `err_msg`.
void Warn() { MsgPrint(kWarningHeader, kWarningIcon, err_msg, kWarningFlags, nullptr); }

// An alternative that has no name, no "(" or fewer than four ID characters.
void WarnMalformed(const char* start, const char* end) {
  // The alternative ends inside a longer string, so it is copied to get a terminator for `%s`.
  std::string text(start, static_cast<size_t>(end - start));
  std::snprintf(err_msg, sizeof err_msg,
                "\"%.100s\" is not a valid QORX registration: it needs a name, \"(\" and a four-character ID.",
                text.c_str());
  Warn();
}

// Puts one record at `insertAt`, or at the end when it is negative.
bool PlaceRecord(const QORX& rec, SInt16 insertAt) {
  // On success the list's copy owns the `groups` array; on failure it still belongs to the caller.
  // An insertion shifts the later records, so the indexes kept for name lookups must be forgotten.
  void* slot = insertAt < 0 ? NewItem(Extensions) : InsertItem(Extensions, insertAt);
  if (!slot) return false;
  std::memcpy(slot, &rec, sizeof rec);
  ForgetQORXNames();
  return true;
}

// Turns "Foo(ABCD:GRP1)/Bar(EFGH)" into two records sharing the template's source and `srcID`: Foo
// with groups {GRP1, 0}, then Bar with null groups, and answers 2. A negative `insertAt` appends.
SInt16 ParseRegistration(const char* buffer, const QORX* templ, SInt16 insertAt) {
  if (!buffer || !MakeExtensions()) return 0;
  SInt16 added = 0;
  const char* p = buffer;
  while (*p) {
    if (*p == '/') ++p;
    const char* start = p;
    const char* open = p;
    while (*open && *open != '(' && *open != '/') ++open;
    if (open == start && *open != '(') {
      p = open;  // nothing between two "/", or a "/" at the end
      continue;
    }
    // Text without a "(" or a "(" without a name. The scan runs on to the next "/" so that the
    // warning quotes the whole alternative and reading resumes after it.
    if (*open != '(' || open == start) {
      const char* end = open;
      while (*end && *end != '/') ++end;
      WarnMalformed(start, end);
      p = end;
      continue;
    }
    const char* id = open + 1;
    // Fewer than four characters means the string ended inside the ID, so no alternative can
    // follow and the loop stops. `strnlen` keeps the check from reading past the terminator.
    if (strnlen(id, 4) < 4) {
      WarnMalformed(start, id + strnlen(id, 4));
      break;
    }
    QORX rec = *templ;
    // A longer name is cut to 31 characters, leaving room for the terminator.
    size_t length = std::min(static_cast<size_t>(open - start), sizeof rec.name - 1);
    std::memcpy(rec.name, start, length);
    rec.name[length] = 0;
    rec.ID = FourCharAt(id);
    const char* cursor = id + 4;
    rec.groups = GetQORXTypesList(&cursor);
    // The test keeps the cursor on the terminator when the string ends right after the ID or
    // groups; stepping past it would send the loop beyond the string.
    if (*cursor) ++cursor;  // the ")"
    // Adding the count so far keeps the alternatives in string order: with `insertAt` 4 they go to
    // 4, 5, 6.
    if (!PlaceRecord(rec, insertAt < 0 ? insertAt : static_cast<SInt16>(insertAt + added))) {
      if (rec.groups) Free(rec.groups);
      break;
    }
    ++added;
    p = cursor;
  }
  return added;
}

// Every row of one table, each with the template of its source.
void ReadTable(const QORXTestingEntry* rows, SInt16 source, SInt16 firstIndex) {
  for (SInt16 i = 0; rows[i].name; ++i) {
    if (!rows[i].proc) HookNotSet(rows[i].name);
    QORX templ{};
    templ.source = source;
    templ.srcID = firstIndex + i;
    templ.code = const_cast<QORXMain*>(&rows[i].proc);
    // A table module has its main from the start, so loading it skips the binding and goes
    // straight to 'INIT'. With `secured` at -1 that waits until first use.
    templ.main = rows[i].proc;
    templ.secured = -1;
    StringToQORXRecords(rows[i].name, &templ);
  }
}

// Added rows are numbered on from here. Both kinds have source TEST_TABLE, and `FindLoadedCode`
// tells modules apart by source and `srcID`, so a repeated index would make two modules look like
// one.
SInt16 BuiltInTestingRows() {
  SInt16 n = 0;
  while (TestingQORXs[n].name) ++n;
  return n;
}

void ReadAddedRow(const AddedRow& row, SInt16 index, SInt16 insertAt) {
  QORX templ{};
  templ.source = TEST_TABLE;
  templ.srcID = index;
  templ.code = const_cast<QORXMain*>(&row.entry.proc);
  templ.main = row.entry.proc;
  templ.secured = -1;
  ParseRegistration(row.entry.name, &templ, insertAt);
}

// Resource loading stays off only while names are read.
struct NamesOnly {
  NamesOnly() { SetResLoad(false); }
  ~NamesOnly() { SetResLoad(true); }
};

// A registration read from a resource: its name and where it lives.
struct ResourceRegistration {
  std::string name;
  SInt32 srcID;
};

// The empty handle that a look with loading off made is let go again; a
// resource that someone loaded keeps its handle.
ResourceRegistration NameOf(Handle resource, SInt16 resFile) {
  // The name and ID must be read before the handle is released. A null master pointer marks a
  // handle without data.
  SInt16 id = 0;
  ResType type = 0;
  Str255 name{};
  GetResInfo(resource, &id, &type, name);
  if (!*resource) ReleaseResource(resource);
  // `name` is a Pascal string, its length in byte 0. File 2 with ID 128 packs to 0x00020080; the
  // UInt16 casts keep a negative ID from spilling into the file half.
  return {std::string(reinterpret_cast<const char*>(name + 1), name[0]),
          static_cast<SInt32>((static_cast<UInt32>(static_cast<UInt16>(resFile)) << 16) | static_cast<UInt16>(id))};
}

// Parsed only once loading is on again: a warning's dialog needs its
// resources.
void ReadRegistrations(const std::vector<ResourceRegistration>& found) {
  for (const ResourceRegistration& r : found) {
    // `code` and `main` stay null until `LoadQORXRecord` binds the module.
    QORX templ{};
    templ.source = RSRC;
    templ.srcID = r.srcID;
    templ.secured = -1;
    StringToQORXRecords(r.name.c_str(), &templ);
  }
}

void WarnAboutDuplicates() {
  FrozenExtensions frozen;
  for (SInt16 i = 0; i < Extensions->count; ++i) {
    // Starting at `i + 1` compares a pair once. Records equal in both name and ID pass silently,
    // and lookups take the first.
    for (SInt16 j = static_cast<SInt16>(i + 1); j < Extensions->count; ++j) {
      const QORX* a = QORXAt(i);
      const QORX* b = QORXAt(j);
      bool sameName = stricmp_2(a->name, b->name) == 0;
      if (a->ID == b->ID && !sameName) {
        std::snprintf(err_msg, sizeof err_msg, "\"%s\" and \"%s\" have the same QORX ID.", a->name, b->name);
        Warn();
      } else if (sameName && a->ID != b->ID) {
        char one[5], two[5];
        FourCharText(a->ID, one);
        FourCharText(b->ID, two);
        std::snprintf(err_msg, sizeof err_msg, "\"%s\" has been assigned two QORX IDs: '%4.4s' and '%4.4s'.",
                      a->name, one, two);
        Warn();
      }
    }
  }
}

// Undoes the packing of `NameOf`: 0x00020080 gives 2.
SInt16 HomeFileOf(SInt32 srcID) { return static_cast<SInt16>(static_cast<UInt32>(srcID) >> 16); }

// Later records move down by one, so indexes and record pointers taken before the call no longer
// hold.
void ForgetRecord(SInt16 index) {
  {
    FrozenExtensions frozen;
    QORX* rec = QORXAt(index);
    if (rec->groups) Free(rec->groups);  // a record without groups has none to free
    rec->groups = nullptr;
  }
  RemoveListItem(Extensions, index);
  ForgetQORXNames();
}

}  // namespace

SInt16 StringToQORXRecords(const char* buffer, const QORX* templ) { return ParseRegistration(buffer, templ, -1); }

// For ":GRP1,GRP2)" the cursor moves five characters per code and stops at ")", giving {GRP1,
// GRP2, 0}. ":" and "," are interchangeable.
SInt32* GetQORXTypesList(const char** cursor) {
  std::vector<SInt32> groups;
  const char* p = *cursor;
  while (*p == ':' || *p == ',') {
    size_t n = strnlen(p + 1, 4);
    if (n < 4) {  // the string ends inside the code
      // Lands on the terminator; codes already read are kept.
      p += 1 + n;
      break;
    }
    groups.push_back(FourCharAt(p + 1));
    p += 5;
  }
  *cursor = p;
  if (groups.empty()) return nullptr;
  auto* list = reinterpret_cast<SInt32*>(Malloc(static_cast<SInt32>((groups.size() + 1) * sizeof(SInt32))));
  // The cursor has already moved, so parsing goes on and the record simply has no groups.
  if (!list) return nullptr;
  std::memcpy(list, groups.data(), groups.size() * sizeof(SInt32));
  list[groups.size()] = 0;
  return list;
}

void ReadAvailableQorExtensions() {
  if (!MakeExtensions()) return;
  ReadTable(TestingQORXs, TEST_TABLE, 0);
  // Added rows get the same indexes here as `AddTestingQORX` gives them when the registry already
  // exists.
  SInt16 index = BuiltInTestingRows();
  for (const AddedRow& row : addedTestingRows) ReadAddedRow(row, index++, -1);

  std::vector<ResourceRegistration> found;
  SInt16 count = CountResources(kQorXType);
  {
    NamesOnly namesOnly;
    for (SInt16 i = 1; i <= count; ++i) {
      Handle resource = GetIndResource(kQorXType, i);
      if (resource) found.push_back(NameOf(resource, HomeResFile(resource)));
    }
  }
  ReadRegistrations(found);

  ReadTable(InCodeQORXs, PERM_TABLE, 0);
  WarnAboutDuplicates();
}

// The records go to the end of the list, so on a shared name or ID the earlier registration still
// wins.
void ReadQorExtensionsFromRF(SInt16 resFileID) {
  if (!MakeExtensions()) return;
  std::vector<ResourceRegistration> found;
  {
    ResFileScope files(resFileID);
    if (ResError() != noErr) return;  // not an open file: nothing to read
    SInt16 count = Count1Resources(kQorXType);
    // Declared after `files`, so loading is switched on again before that scope ends.
    NamesOnly namesOnly;
    for (SInt16 i = 1; i <= count; ++i) {
      Handle resource = Get1IndResource(kQorXType, i);
      if (resource) found.push_back(NameOf(resource, resFileID));
    }
  }
  ReadRegistrations(found);
}

SInt16 CloseQorExtensionsFromRF(SInt16 resFileID) {
  if (!Extensions) return 1;
  SInt16 result = 1;
  SInt16 i = 0;
  while (i < Extensions->count) {
    bool remove = false;
    {
      FrozenExtensions frozen;
      QORX* rec = QORXAt(i);
      if (rec->source == RSRC && HomeFileOf(rec->srcID) == resFileID) {
        // `DeinitializeQORX` leaves `secured` at -1 even when 'DINI' fails, so such a record makes
        // the result 0 but can still be removed below.
        if (rec->secured == 0 && !DeinitializeQORX(rec)) result = 0;
        if (rec->secured >= 0) {
          result = 0;  // still held
        } else if (Extensions->lock > 1) {
          result = 0;  // a call is under way: its records must stay where they are
        } else {
          remove = true;
        }
      }
    }
    if (remove) {
      // Done after the scope has thawed the list. `i` stays, because the next record has moved
      // into this slot.
      ForgetRecord(i);
    } else {
      ++i;
    }
  }
  return result;
}

void qorx_test::AddTestingQORX(const char* registration, QORXMain main) {
  AddedRow& row = addedTestingRows.emplace_back();
  row.name = registration;
  // Must point at the stored string, not at `registration`, which may not outlive the call.
  row.entry = {row.name.c_str(), main};
  if (!Extensions) return;
  // Ends as the index after the last testing record, or 0 when there is none.
  SInt16 after = 0;
  {
    FrozenExtensions frozen;
    for (SInt16 i = 0; i < Extensions->count; ++i)
      if (QORXAt(i)->source == TEST_TABLE) after = static_cast<SInt16>(i + 1);
  }
  // The new row is already counted, hence the -1: with 5 built-in rows the first added one gets
  // index 5.
  ReadAddedRow(row, static_cast<SInt16>(BuiltInTestingRows() + addedTestingRows.size() - 1), after);
}

void qorx_test::ResetQORXs() {
  if (Extensions) {
    {
      FrozenExtensions frozen;
      for (SInt16 i = 0; i < Extensions->count; ++i) {
        QORX* rec = QORXAt(i);
        if (rec->secured < 0) continue;
        rec->secured = 0;
        DeinitializeQORX(rec);
      }
      // A separate pass, so that a module answering 'DINI' above still finds the groups of every
      // record intact.
      for (SInt16 i = 0; i < Extensions->count; ++i)
        if (QORXAt(i)->groups) Free(QORXAt(i)->groups);  // most records have no groups
    }
    KillList(Extensions);
    Extensions = nullptr;
    ForgetQORXNames();
  }
  // Cleared after the list is gone, since its records point into these rows.
  addedTestingRows.clear();
  ForgetResidentQORXs();
  if (QORXmessages) KillList(QORXmessages);
  QORXmessages = nullptr;
  QORXerror = pe_no_error;
  g_sArgCount = 0;
}
