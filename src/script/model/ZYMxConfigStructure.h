// The records of a parsed script: entries and attributes (`EntryType` and
// its hidden and inline variants), the compiled token words with the
// operand records they point to, the token-type codes, the entry-table
// record and the entry reference.
//
// A compiled token is a pair (token word, type word). The type word's low
// 13 bits are the code below; the token word is a pointer-sized slot whose
// meaning depends on the code (a text, an operand record, a float for
// `tNumber`, a small integer for `tModifier`). Everything here lives in
// the script's memory zone.
#pragma once

#include <cstddef>
#include <cstring>

#include "foundations/files/FileRec.h"
#include "platform/base/Types.h"

struct ChangesRecord;
struct EntryRef;
struct ExpZoneRec;
struct ListInfoType;
struct TokenValue;

// Token-type codes. 'g' names only bound ranges of codes that are treated
// alike; they are never the code of a token. 'p' names are offsets.
enum : SInt16 {
  gSimpleStart, gLiteralStart, tLit, tBrackLit, tNumber, tPi, tEmptyString, gLiteralEnd,
  gNoParamsStart, tLitDirect, tLink, tThis, tOwner, tInline, gNoParamsEnd,
  gListOfNumbersStart, gSingMathStart, tSin, tCos, tTan, tArctan, tExp, tLog, tRand, tPlaces,
  gSingMathEnd, gDoubleMathStart, tAdd, tSub, tMult, tDiv, tIntDiv, tPow, tMod, gDoubleMathEnd,
  gListMathStart, tSum, tProd, tGCD, tLCM, gListMathEnd, gListOfNumbersEnd,
  gListOfStringsStart, gSingleStart, tLength, tDate, tTime, gReturnRefStart, tFileRef, tDirect,
  gReturnRefEnd, gBooleanStart, tNot, tLess, tGreater, tLessEq, tGreaterEq, tEqual, tNotEqual,
  tAnd, tAndFunc, tOr, tOrFunc, tValidRef, gBooleanEnd, gSingleEnd,
  gDoubleStart, gSecNumStart, tStripfront, tStripend, tNthChar, gSecNumEnd, tStrcat, gDoubleEnd,
  gStringListStart, tMultCat, gStringListEnd, gListOfStringsEnd,
  gListOfListsStart, gListSingleStart, tSelect, tSelectOp, tListGet, tListGetOp, tListAccess,
  tListIndex, tWeightedSize, gListSingleEnd, gNoInitListStart, tName, tListSize, gNoInitListEnd,
  gListOfListsEnd,
  gSelfHandlingStart, gSelfReturnRefStart, tAttribDir, tInherited, tMap, tSublist, tColumn, tRow,
  tDiag, gSelfReturnrefEnd, tIf, tItem, tSetOp, tAssign, tGetPrevCurrent, tGetPrevCurrentIndex,
  gSelfHandlingEnd, gSimpleEnd,
  gComplexStart, gListOfRefsStart, tRef, tRefFunc, gReturnNilStart, tIterate, tDeleteAll,
  tShuffle, gListOfRefsEnd, tResetList, tCross, tMapCross, tResetAll, tNullOp, tRandSeed,
  gGetUnknownStart, tSetCurrent, tAppend, tDelete, tAddAttrib, gGetUnknownEnd, gReturnNilEnd,
  tRunDCOD, tAttribRef, tLabelRef, tInlineRef, tEval, tDup, tListGroup, tApply, tMultApply,
  tTokenList, tDotDot, gComplexEnd,
  tComment, tModifier, tLabel, tNull, tOptimized,
  pDistribute, pDistributeBin, kOpTypesCount
};
static_assert(tLit == 2 && tInline == 13 && tSum == 36 && tMultCat == 75 && tItem == 104 &&
              tRef == 113 && tDotDot == 143 && tLabel == 147 && pDistribute == 150 &&
              kOpTypesCount == 152);

// Bits of a type word beside the code.
constexpr SInt16 kTokenCodeMask = 0x1FFF;       // the code; above 150 a distributed form
constexpr SInt16 kCompoundAssignMark = 0x1000;  // "+=" and friends, inside the code mask
constexpr SInt16 kTokenAddedMark = 0x2000;      // added by an edit, no text yet
constexpr SInt16 kTokenReplacedMark = 0x4000;   // value replaced or deleted by an edit

// Operand kinds of the operator and function tables.
enum : char {
  optype_bkt = 0,   // a bracket: '{'
  optype_uno = 1,   // prefix or postfix, one operand
  optype_bin = 2,   // infix, two operands
  optype_more = 3,  // any number of parameters; also '(' and '['
  optype_dist = 4,  // built-in functions distributed over several values
};

// Values of a `tModifier` token word.
enum : SInt16 {
  kModifierNoHier = 1,  // the inheritance-off comment
  kModifierHier = 2,    // the inheritance-on comment
};

// The entry flags, most significant bit first. The bit fields are
// declared from the low bit up because that is how this compiler lays
// them out; `all` then reads 0x8000 for `result`.
union EntryFlags {
  UInt16 all;
  struct {
    UInt16 free2 : 8;
    UInt16 free1 : 4;
    UInt16 unwritten : 1;  // 0x1000: an attribute made in memory, not yet in the text
    UInt16 labels : 1;  // 0x2000: a label token stands among the own tokens
    UInt16 xres : 1;    // 0x4000: an extension computes the value
    UInt16 result : 1;  // 0x8000: a result attribute stands for the value
  } o;
};
static_assert(sizeof(EntryFlags) == 2);

enum : UInt16 {
  kEntryFlagResult = 0x8000,
  kEntryFlagXres = 0x4000,
  kEntryFlagLabels = 0x2000,
  kEntryFlagUnwritten = 0x1000,
};

// One entry or one attribute. What a lookup and a version check read
// (name, owner, line, flags, versions, cached reference, list state) comes
// first, so that in a large script, where few records are in any cache,
// each check waits for one line of the record rather than two.
struct EntryType {
  char* name;              // zone copy; null for an anonymous entry
  EntryType* owner;        // record whose attribs (or token) hold this one
  SInt16 line;             // entry index; -1 not in the text; -2 anonymous; attribute: inheritance mark
  EntryFlags flags;
  char version[4];         // own, last written, tree, string rebuilt
  EntryRef* quickRef;      // cached reference of a text entry, until a purge reclaims it or its frame ends
  ListInfoType* listInfo;  // selection state when used as a list
  char** tokens;           // token words, parallel to `types`
  SInt16* types;           // type words, ended by a 0 word
  EntryType** attribs;     // ended by null; null only before parsing
  SInt32 offset;           // where the own text begins
};
static_assert(offsetof(EntryType, listInfo) + sizeof(ListInfoType*) <= 40 && sizeof(EntryType) == 72);

// Raises a record's tree version. The counter is 8 bits and wraps, so it
// steps over the versions last written and last rebuilt: landing on either
// would make an edited record look unchanged to the writer, and the edit
// would be missing from the saved file.
inline void RaiseTreeVersion(EntryType* e) {
  do e->version[2]++;
  while (e->version[2] == e->version[1] || e->version[2] == e->version[3]);
}

struct HiddenEntryType {
  EntryType entry;
  SInt16 keep;
};

// An inline entry made by evaluation, taken from a pool of fixed blocks.
struct InlineEntryType {
  EntryType entry;
  EntryType* source;
  char inlineName[20];
  UInt16 keep;          // references sharing it
  SInt16 types[2];      // one type word and the closing 0
  char* tokensPtr;      // the single token word, pointing at `count`
  SInt16 count;         // with `tokens`: the datum of one tTokenList token
  TokenValue* tokens;
};

// Operand records. Each operand is a token word and a type word, so a
// compiled token is a tree whose leaves are literals.
//
// A record is either an operator's, which holds its one or two operands
// and nothing behind them, or a parameter list, ended by an element of
// type 0. Some codes are compiled both ways ('|' and "Map", '$' and
// "Strlen", "f^" and "FileRef"), so the record says which it is: the
// compiler sets `operands` of an operator's record to the number it
// holds; in a parameter list every element has 0 there. The field sits in
// what would otherwise be padding, so no record grows.
struct UnaryOpType {
  char* only;
  SInt16 onlyType;
  SInt16 operands = 0;
};

struct BinaryOpType {
  char* first;
  SInt16 firstType;
  SInt16 operands = 0;
  char* second;
  SInt16 secondType;
};

struct SublistOpType {
  char* first;
  SInt16 firstType;
  SInt16 operands = 0;
  char* second;
  SInt16 secondType;
  SInt16 last;
};

// The operand record of "f^": begins like `UnaryOpType`; the two fields
// behind it belong to the data-file lookup.
struct FileRefOpType {
  char* only;
  SInt16 onlyType;
  SInt16 operands = 0;
  SInt32 cached;      // left unset by the compiler
  SInt16 fileIndex;   // -1 from the compiler
};

static_assert(sizeof(UnaryOpType) == 16 && sizeof(BinaryOpType) == 2 * sizeof(UnaryOpType) &&
              offsetof(BinaryOpType, second) == sizeof(UnaryOpType));
static_assert(offsetof(BinaryOpType, operands) == offsetof(UnaryOpType, operands) &&
              offsetof(FileRefOpType, operands) == offsetof(UnaryOpType, operands));

// How many operand elements a list-taking code's record holds: an
// operator's record its `operands`, a parameter list every element up to
// its end.
inline SInt16 RecordParameters(const UnaryOpType* record) {
  if (record[0].operands > 0) return record[0].operands;
  SInt16 n = 0;
  while (record[n].onlyType != 0) n++;
  return n;
}

struct InlineType {
  char* name;
  SInt16 nameType;
  EntryType* entry;       // anonymous entry parsed from the bracket's inside
  EntryType* lastLinked;  // null until the evaluator links it
  SInt16 inUse;
};

// One record of a chain of the entry table.
struct EntryTableRec {
  EntryType* entry;
  SInt16 findable;  // 1 for entries of the text, 0 for hidden entries
  EntryTableRec* next;
};

// Reference kinds.
enum : UInt16 {
  REG_REFERENCE = 0,
  INLINE_REFERENCE = 1,
  LIST_REFERENCE = 2,
  FILE_LIST_REFERENCE = 3,
  HIDDEN_REFERENCE = 4,
};

// A view of a list through a list reference.
struct ListDefStruct {
  SInt16 count;
  SInt16 offset;
  SInt8 access;
  SInt8 accessMod;
  SInt16 stepSize;
};

// An owner-counted reference to an entry or attribute. The bit group is
// most significant bit first, declared from the low bit up as above.
struct EntryRef {
  union {
    UInt16 comb;
    struct {
      UInt16 carried : 1;
      UInt16 timeStamp : 4;
      UInt16 labels : 1;
      UInt16 xres : 1;
      UInt16 result : 1;
      UInt16 type : 4;
      UInt16 valid : 1;
      UInt16 refset : 1;
      UInt16 referenced : 1;
      UInt16 free : 1;
    } b;
  };
  UInt16 keep;
  // Inline references only: whether the entry is a by-value copy that goes
  // with the reference, and the share count to restore. They sit in the
  // room before `entry` rather than beside `carry`, so that the record
  // takes 40 bytes instead of 48: each purge walks the whole pool.
  SInt8 dispose;
  UInt16 restoreKeep;
  EntryType* entry;
  EntryRef* This;
  EntryRef* owner;
  union {
    struct {
      EntryRef* carry;
    } inline_entry;
    ListDefStruct listDef;
  } special;
};
static_assert(sizeof(EntryRef) == 40);

// Whether the reference is an inline one whose entry is a by-value copy
// that goes with it.
inline bool IsByValueInline(const EntryRef* ref) {
  return ref && ref->b.type == INLINE_REFERENCE && ref->dispose;
}

// One open script; the config-string globals are saved here while another
// script is current.
struct ScriptRec {
  ExpZoneRec* zone;
  FileRec file;
  char** ConfigStrings;
  SInt16 NumConfigStrings;
  SInt16 NumConfigLocations;
  SInt16* ConfigLocations;
  char* ConfigUpdates;
  SInt16 numCancelFrames;
  ChangesRecord* frames;
  // Saved with the arrays they describe: the spare slots and the script
  // file's own part belong to one script's arrays.
  SInt16 OpenEntries;
  SInt16 OpenLocations;
  SInt16 scriptStringCount;
};

// The token word of a `tNumber` holds a float in its first 32 bits.
inline char* NumberTokenWord(float value) {
  char* word = nullptr;
  std::memcpy(&word, &value, sizeof value);
  return word;
}
inline float TokenWordNumber(char* word) {
  float value;
  std::memcpy(&value, &word, sizeof value);
  return value;
}

// Kinds of change reported to the undo layer.
enum : SInt16 {
  changeSetTok = 1,
  changeKillTok = 2,
  changeRenameEntry = 3,
  changeKillExpr = 4,
  changeKillEntry = 5,
  changeCreateEntry = 6,
  changeAddTok = 7,
  changeAddAttrib = 8,
  changeDelAttrib = 9,
  changeExpression = 10,
  changeSetOp = 11,
  changeAllExpressions = 12,
};
