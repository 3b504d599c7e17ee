// The operator and function tables and the lookups built on them.
#include "script/read/ConfigOperators.h"

#include "foundations/lists/StringUtils.h"
#include "script/read/FoldedNames.h"

// Rows 0 to 41; see the header for how the order is used.
const char ops1[kOperatorCount + 1] = "([.@@@^?->..~`<==><>|&{**|*//%+--$$=!!$?f`";

// A zero fits whatever follows, so for rows sharing a first character the two-character forms must
// stand before the single one. For '*' the walk tries row 23 "**", row 24 "*!" and then row 26
// "*"; with row 26 first, the other two could not match.
const char ops2[kOperatorCount] = {
    0,   0,   '*', '>', '+', 0,   0,   0,   '>', '>', '.', 0,   0, 0,
    '=', '>', '=', '=', 0,   0,   '|', '&', 0,   '*', '!', 0,   0, '/',
    0,   0,   0,   '$', 0,   '+', '-', 0,   '=', 0,   0,   0,   '^', 0,
};

// Rows 26 to 34, from "*" to "$-", may take a trailing '='. The tokenizer copies it together with
// the operator, so "+=" stays in one piece.
const char mods[kOperatorCount] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, '=', '=', '=', '=', '=', '=', '=', '=', '=', 0, 0, 0, 0, 0, 0, 0,
};

// In a + b * c the 24 of "+" is below the 29 of "*", so the text splits at "+". Brackets add 100,
// which lifts even the 9 of "~" above the 99 that is the highest level outside them. Comparisons
// at 13 bind more loosely than "||" and "&&" at 33, so a == b || c splits at "==".
const SInt16 opOrd[kOperatorCount] = {
    54, 54, 36, 99, 52, 52, 53, 49, 40, 40, 20, 36, 9,  42, 13, 99, 13, 13, 13, 13, 33,
    33, 56, 38, 38, 38, 29, 29, 29, 29, 24, 24, 24, 24, 24, 10, 13, 34, 33, 49, 52, 99,
};

const SInt16 opCodes[kOperatorCount] = {
    tInlineRef, tInline,  tRef,       tLit,     tLitDirect, tRef,   tDirect,     tListGetOp,
    tAttribRef, tAttribDir, tDotDot,  tItem,    tDup,       tLabelRef, tLessEq,  tLit,
    tEqual,     tGreaterEq, tLess,    tGreater, tOr,        tAnd,   tBrackLit,   tApply,
    tMultApply, tMap,     tMult,      tIntDiv,  tDiv,       tMod,   tAdd,        tStripfront,
    tSub,       tStrcat,  tStripend,  tSetOp,   tNotEqual,  tNot,   tLength,     tSelectOp,
    tFileRef,   tLabel,
};

// The tokenizer treats a row as infix only when it is `optype_bin`, with ".*" as the one
// exception, and `optype_uno` puts a row into `prefixRows`. Changing a kind therefore also changes
// how text is cut into tokens.
const char opType[kOperatorCount] = {
    optype_more, optype_more, optype_uno, optype_uno, optype_uno, optype_uno, optype_uno,
    optype_uno,  optype_bin,  optype_bin, optype_bin, optype_bin, optype_bin, optype_bin,
    optype_bin,  optype_uno,  optype_bin, optype_bin, optype_bin, optype_bin, optype_bin,
    optype_bin,  optype_bkt,  optype_bin, optype_bin, optype_bin, optype_bin, optype_bin,
    optype_bin,  optype_bin,  optype_bin, optype_bin, optype_bin, optype_bin, optype_bin,
    optype_bin,  optype_bin,  optype_uno, optype_uno, optype_uno, optype_uno, optype_uno,
};

// Grouped by first letter in ascending order; `FindFunctionRow` stops at
// the first group past the name's letter.
const char* const funcs[kFunctionCount + 1] = {
    "Access",     "Arctan",          "AppendTok",     "AddAttrib",     "And",
    "Column",     "Cos",             "CurrentIndex",  "Cross",         "Div",
    "Date",       "DeleteTok",       "DeleteAllToks", "Diag",          "Do",
    "DoDialog",   "DoFunction",      "EntryName",     "Exp",           "Evaluate",
    "FileRef",    "GetCurrent",      "GetToks",       "GCD",           "GetPrevCurrent",
    "Inherited",  "If",              "Iterate",       "ListSize",      "ListWeight",
    "LCM",        "Log",             "Map",           "MappedCross",   "Next",
    "NthChar",    "Null",            "Or",            "Product",       "PrevCurrentIndex",
    "Power",      "ResetList",       "Row",           "ResetAll",      "Run",
    "Random",     "RandSeed",        "Sin",           "Strcat",        "Sum",
    "SetCurrent", "Shuffle",         "StripFrontChars", "StripEndChars", "Strlen",
    "Sublist",    "Time",            "Tan",           "ValidRef",      nullptr,
};

// Parallel to `funcs`: a name inserted there needs its code and its kind at the same index here
// and in `funcType`.
const SInt16 funcCodes[kFunctionCount] = {
    tListAccess, tArctan,     tAppend,     tAddAttrib,     tAndFunc,
    tColumn,     tCos,        tListIndex,  tCross,         tIntDiv,
    tDate,       tDelete,     tDeleteAll,  tDiag,          tRunDCOD,
    tRunDCOD,    tRunDCOD,    tName,       tExp,           tEval,
    tFileRef,    tListGet,    tRefFunc,    tGCD,           tGetPrevCurrent,
    tInherited,  tIf,         tIterate,    tListSize,      tWeightedSize,
    tLCM,        tLog,        tMap,        tMapCross,      tSelect,
    tNthChar,    tNullOp,     tOrFunc,     tProd,          tGetPrevCurrentIndex,
    tPow,        tResetList,  tRow,        tResetAll,      tRunDCOD,
    tRand,       tRandSeed,   tSin,        tMultCat,       tSum,
    tSetCurrent, tShuffle,    tStripfront, tStripend,      tLength,
    tSublist,    tTime,       tTan,        tValidRef,
};

// Names that share a code must share a kind, because `opToType` keeps one kind per code and the
// last row written wins. Rows 14, 15, 16 and 44 all give `tRunDCOD`, and all are `optype_more`.
const char funcType[kFunctionCount] = {
    optype_dist, optype_dist, optype_more, optype_more, optype_more,
    optype_more, optype_dist, optype_dist, optype_more, optype_bin,
    optype_dist, optype_more, optype_dist, optype_more, optype_more,
    optype_more, optype_more, optype_dist, optype_dist, optype_dist,
    optype_dist, optype_dist, optype_dist, optype_more, optype_more,
    optype_more, optype_more, optype_more, optype_dist, optype_dist,
    optype_more, optype_dist, optype_more, optype_more, optype_dist,
    optype_bin,  optype_bkt,  optype_more, optype_more, optype_more,
    optype_bin,  optype_dist, optype_more, optype_more, optype_more,
    optype_dist, optype_dist, optype_dist, optype_more, optype_more,
    optype_more, optype_more, optype_bin,  optype_bin,  optype_dist,
    optype_more, optype_dist, optype_dist, optype_dist,
};

// Indexed by token code, not by table row; a code found in neither table stays zero.
char opToType[kOpTypesCount];
char symbolChar[128];
SInt8 firstRowOf[128];
SInt8 nextRowOf[kOperatorCount];
SInt8 prefixRows[kOperatorCount];
SInt16 prefixRowCount = 0;

// Row numbers are stored as SInt8, and -1 is reserved as the end mark.
static_assert(kOperatorCount <= 127, "rows fit the row orders");

void FillOperatorTables() {
  for (SInt8& row : firstRowOf) row = -1;
  SInt8 lastRowOf[128] = {};
  // Without this reset a second call would append behind the existing entries and run past the end
  // of `prefixRows`.
  prefixRowCount = 0;
  for (SInt16 row = 0; row < kOperatorCount; row++) {
    auto c = static_cast<unsigned char>(ops1[row]);
    opToType[opCodes[row]] = opType[row];
    symbolChar[c] = 1;
    nextRowOf[row] = -1;
    // Builds one chain per character in ascending row order: '-' gives 8, 31, 32, then -1.
    // `lastRowOf` is read only once the character has a first row, so its initial zeros are never
    // taken for row 0.
    if (firstRowOf[c] < 0)
      firstRowOf[c] = static_cast<SInt8>(row);
    else
      nextRowOf[lastRowOf[c]] = static_cast<SInt8>(row);
    lastRowOf[c] = static_cast<SInt8>(row);
    if (opType[row] == optype_uno) prefixRows[prefixRowCount++] = static_cast<SInt8>(row);
  }
  // Must run after the operator loop, so that the function's kind replaces the operator's where
  // both use a code: `tMap` changes from `optype_bin` to `optype_more`.
  for (SInt16 row = 0; row < kFunctionCount; row++) opToType[funcCodes[row]] = funcType[row];
}

namespace {
// Fills the tables before any other code of the program runs.
struct TablesAtStart {
  TablesAtStart() { FillOperatorTables(); }
} tablesAtStart;
}  // namespace

bool IsMultiValued(SInt16 type) {
  // The type word can carry bits outside the mask; they must go before the code is compared.
  SInt16 code = static_cast<SInt16>(type & kTokenCodeMask);
  switch (code) {
    case tRef: case tInlineRef: case tDotDot: case tListGroup:
    case tDup: case tAttribRef: case tRunDCOD: case tEval:
      return true;
    default:
      // The numeric order of the codes matters here: a code placed above `pDistribute` counts as
      // multi-valued without being listed.
      return code > pDistribute;
  }
}

namespace {

// The first row of each first letter (folded), -1 for none: the walk over
// the rows passes every earlier group without a match and stops at the
// first later one, so it may as well start at the name's own group.
struct FunctionGroups {
  SInt16 first[128];
  FunctionGroups() {
    for (SInt16& row : first) row = -1;
    // Running backwards leaves the lowest row of each letter in place; for D, rows 16 down to 9
    // are written and 9 remains.
    for (SInt16 row = kFunctionCount - 1; row >= 0; row--)
      first[static_cast<unsigned char>(FoldedNameChar(funcs[row][0])) & 127] = row;
  }
};

}  // namespace

// Looking up "strlen" starts at row 47, the first S name, drops rows such as "Sin" on the second
// letter, compares the "St" names in full and returns 54. Null, empty and unknown names give -1.
SInt16 FindFunctionRow(const char* name) {
  if (!name || !*name) return -1;
  static const FunctionGroups groups;
  char first = FoldedNameChar(name[0]);
  // `first` has 128 entries, so a non-ASCII letter must be turned away before it is used as an
  // index.
  if (static_cast<unsigned char>(first) >= 128) return -1;
  for (SInt16 row = groups.first[static_cast<unsigned char>(first)]; row >= 0 && funcs[row]; row++) {
    char rowFirst = FoldedNameChar(funcs[row][0]);
    if (rowFirst != first) break;
    // Every function name has a second letter; most rows differ there.
    if (FoldedNameChar(funcs[row][1]) != FoldedNameChar(name[1])) continue;
    if (stricmp_2(funcs[row], name) == 0) return row;
  }
  return -1;
}
