// EARLY FORM of the entry table; see EntryTable.h for what it leaves out.
#include "script/EntryTable.h"

#include <cstddef>
#include <cstring>

#include "foundations/ExpZone.h"
#include "foundations/MemoryLayer.h"
#include "foundations/StringUtils.h"
#include "script/ConfigCompile.h"
#include "script/ConfigOperators.h"
#include "script/ConfigTokenize.h"
#include "script/ScriptErrors.h"
#include "script/ScriptStrings.h"

// Keeps the script's entries findable by name and manages the memory of entry records and their
// tokens. A name is hashed to a chain, and lookups walk that chain and wrap the entry found in a
// reference. EntryTable and tableHashSize are shared by these routines and must change together,
// because the size decides which chain a name belongs to. Parsing fills an entry's token arrays,
// and release takes them apart again, with entries and tokens freeing each other recursively.
EntryTableRec** EntryTable = nullptr;
SInt16 tableHashSize = 0;

constexpr SInt32 kMinTableHashSize = 50;
constexpr SInt32 kMaxTableHashSize = 32767;

// For example, 100 strings give 150 chains, 20 give 30 and are raised to 50, and 30000 give 45000
// and are cut to 32767, the largest SInt16.
SInt16 TableHashSizeFor(SInt32 numConfigStrings) {
  SInt64 size = static_cast<SInt64>(numConfigStrings) * 3 / 2;
  if (size < kMinTableHashSize) size = kMinTableHashSize;
  if (size > kMaxTableHashSize) size = kMaxTableHashSize;
  return static_cast<SInt16>(size);
}

SInt16 Hash(const char* name) {
  UInt32 sum = 0;
  for (const char* p = name; *p; p++) {
    char ch = *p;
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    int c = static_cast<signed char>(ch);
    // Remainder and quotient of a negative byte are both negative or zero, so no product is below
    // zero. "ab" folds to 65 and 66, adding 0 * 9 and 1 * 9, which is chain 9 of 50.
    sum += static_cast<UInt32>((c % 13) * (c / 7));
  }
  // Without a table the size is 0, and the modulo below would divide by zero.
  SInt16 size = tableHashSize > 0 ? tableHashSize : static_cast<SInt16>(kMinTableHashSize);
  return static_cast<SInt16>(sum % static_cast<UInt32>(size));
}

SInt16 MakeEntryTable(SInt32 numConfigStrings) {
  ConfigErrPtr = &ConfigErr;
  FillOperatorTables();
  SInt16 size = TableHashSizeFor(numConfigStrings);
  if (EntryTable) Free(EntryTable);
  // The size stays 0 until the new array exists, so a failed Malloc leaves a null table with no
  // chains.
  tableHashSize = 0;
  EntryTable = reinterpret_cast<EntryTableRec**>(Malloc(static_cast<SInt32>(size * sizeof(EntryTableRec*))));
  if (!EntryTable) return 1;
  std::memset(EntryTable, 0, size * sizeof(EntryTableRec*));
  tableHashSize = size;
  return 1;
}

static EntryTableRec* FindFindable(const char* name) {
  if (!EntryTable) return nullptr;
  // A record whose entry is not yet set is passed over, so a new record from GetNewTablePos cannot
  // be found until its caller fills it in.
  for (EntryTableRec* rec = EntryTable[Hash(name)]; rec; rec = rec->next)
    if (rec->findable && rec->entry && rec->entry->name && stricmp_2(rec->entry->name, name) == 0)
      return rec;
  return nullptr;
}

EntryTableRec* GetNewTablePos(const char* name, SInt16 findable) {
  if (!EntryTable) return nullptr;
  if (findable && FindFindable(name)) return nullptr;
  auto* rec = static_cast<EntryTableRec*>(ExpMalloc(sizeof(EntryTableRec)));
  if (!rec) return nullptr;
  rec->entry = nullptr;
  rec->findable = findable;
  rec->next = nullptr;
  // Following the address of each link makes an empty chain and the tail of a long one the same
  // case. Older records stay in front and are found first.
  EntryTableRec** link = &EntryTable[Hash(name)];
  while (*link) link = &(*link)->next;
  *link = rec;
  return rec;
}

// A reference to a text entry, designating itself.
static EntryRef* MakeRegularRef(EntryType* entry) {
  auto* ref = static_cast<EntryRef*>(ExpMalloc(sizeof(EntryRef)));
  if (!ref) return nullptr;
  std::memset(ref, 0, sizeof *ref);
  ref->b.valid = 1;
  ref->b.type = REG_REFERENCE;
  // These flags are copied when the reference is made; later changes to the entry's flags do not
  // reach it.
  ref->b.result = entry->flags.o.result;
  ref->b.xres = entry->flags.o.xres;
  ref->b.labels = entry->flags.o.labels;
  ref->entry = entry;
  ref->This = ref;
  return ref;
}

EntryRef* FindEntry(char* keyword, SInt16 useQuick) {
  if (!keyword || std::strstr(keyword, ">>")) return nullptr;
  EntryTableRec* rec = FindFindable(keyword);
  if (!rec) return nullptr;
  EntryType* entry = rec->entry;
  // Quick callers share one reference per entry, while the others get a new one at each call.
  if (useQuick && entry->quickRef) return entry->quickRef;
  EntryRef* ref = MakeRegularRef(entry);
  if (useQuick) entry->quickRef = ref;
  return ref;
}

EntryRef* LocateEntry(char* keyword) { return FindEntry(keyword, 1); }

void UntrashRef(EntryRef* ref) {
  if (ref) ref->keep++;
}

EntryType* EntryAlloc(const char* name) {
  auto* entry = static_cast<EntryType*>(ExpMalloc(sizeof(EntryType)));
  if (!entry) return nullptr;
  // Clearing leaves the token and attribute arrays null, which lets FreeEntry take a record that
  // was never parsed.
  std::memset(entry, 0, sizeof *entry);
  if (name) {
    size_t len = std::strlen(name);
    entry->name = static_cast<char*>(ExpMalloc(static_cast<SInt32>(len + 1)));
    if (!entry->name) {
      ExpFree(entry);
      return nullptr;
    }
    std::memcpy(entry->name, name, len + 1);
  }
  return entry;
}

// Resets owner and line, so a caller sets its own values afterwards, as MakeNewInlineToken does.
// On failure the record is not freed; that is left to the caller.
EntryType* MakeEntry(EntryType* entry, char* buffer, SInt16 line, SInt16 start_offset) {
  entry->owner = nullptr;
  entry->listInfo = nullptr;
  entry->line = line;
  entry->offset = start_offset;
  entry->flags.all = 0;
  char* tokens = buffer;
  char* attributes = nullptr;
  SInt32 attribOffset = 0;
  BreakOffInterface(&tokens, &attributes, &attribOffset);
  if (!entry->attribs) {
    entry->attribs = static_cast<EntryType**>(ExpMalloc(sizeof(EntryType*)));
    if (!entry->attribs) return nullptr;
    // The closing null is what ends the attribute walk in FreeEntry.
    entry->attribs[0] = nullptr;
  }
  if (!DoTokenList(entry, tokens)) return nullptr;
  return entry;
}

SInt16 contentlen(SInt16* content) {
  SInt16 n = 0;
  if (content)
    while (content[n]) n++;
  return n;
}

// The operand kind that decides how a token's record is released: the
// operator table first, then the function table; -1 when neither has it.
// An infix record reads as two operand elements.
static_assert(offsetof(BinaryOpType, second) == sizeof(UnaryOpType) &&
              sizeof(BinaryOpType) == 2 * sizeof(UnaryOpType));

static int ReleaseKind(SInt16 code) {
  for (SInt16 row = 0; row < kOperatorCount; row++)
    if (opCodes[row] == code) return opType[row];
  for (SInt16 row = 0; row < kFunctionCount; row++)
    if (funcCodes[row] == code) return funcType[row];
  return -1;
}

void ReleaseTokenType(char* token, SInt16 type) {
  SInt16 code = static_cast<SInt16>(type & kTokenCodeMask & ~kCompoundAssignMark);
  // A distributed token is its base code plus pDistribute, so subtracting gives the code that
  // tells what it owns.
  if (code > pDistribute) code = static_cast<SInt16>(code - pDistribute);
  if (!token) return;
  switch (code) {
    case tLit:
    case tBrackLit:
    case tLabel:
      ExpFree(token);
      return;
    case tLitDirect:
    case tNumber:
    case tThis:
    case tOwner:
    case tComment:
    case tModifier:
    case tNull:
    case tTokenList:
      return;
    case tInline:
    case tInlineRef: {
      auto* inl = reinterpret_cast<InlineType*>(token);
      // With 0 the inner record goes but its name field is not freed; the inline's own name is a
      // separate token, released next.
      if (inl->entry) FreeEntry(inl->entry, 0);
      ReleaseTokenType(inl->name, inl->nameType);
      ExpFree(inl);
      return;
    }
    case tListGroup:
      FreeEntry(reinterpret_cast<EntryType*>(token), 1);
      return;
    default:
      break;
  }
  int kind = ReleaseKind(code);
  // With an unknown code the layout of the record is unknown too, so nothing is freed.
  if (kind < 0) return;
  auto* ops = reinterpret_cast<UnaryOpType*>(token);
  if (kind == optype_uno) {
    ReleaseTokenType(ops[0].only, ops[0].onlyType);
  } else if (kind == optype_bin) {
    // A function call of this kind holds a parameter array, which may end
    // before a second operand: never read past its end element.
    ReleaseTokenType(ops[0].only, ops[0].onlyType);
    // A call without parameters holds just the end element, whose type is 0, so ops[1] would lie
    // outside the array.
    if (ops[0].onlyType) ReleaseTokenType(ops[1].only, ops[1].onlyType);
  } else {
    for (UnaryOpType* op = ops; op->onlyType; op++) ReleaseTokenType(op->only, op->onlyType);
  }
  // The record goes last, since the operands are reached through it.
  ExpFree(token);
}

// Neither the table's chains nor quickRef are updated here, and with a negative freeName the kept
// record still holds its old array pointers. The caller must see that none of these are used
// again.
void FreeEntry(EntryType* entry, SInt16 freeName) {
  if (!entry) return;
  if (entry->types) {
    SInt16 n = contentlen(entry->types);
    // The type word tells how to release each token, so the types must outlive this loop.
    for (SInt16 i = 0; i < n; i++) ReleaseTokenType(entry->tokens[i], entry->types[i]);
    ExpFree(entry->types);
  }
  if (entry->tokens) ExpFree(entry->tokens);
  if (entry->attribs) {
    for (EntryType** a = entry->attribs; *a; a++) FreeEntry(*a, 1);
    ExpFree(entry->attribs);
  }
  if (freeName > 0 && entry->name) ExpFree(entry->name);
  if (freeName >= 0) ExpFree(entry);
}
