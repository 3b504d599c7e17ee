// The builder clipboard: whole objects of the experiment tree copied to
// the system clipboard as private flavors (one flavor per object, with
// its sub-objects and factors as a pre-order tree of records) and pasted
// back as new entries, renamed where their names are taken, with the
// links inside the pasted tree following the new names.
//
// A record: a 322-byte big-endian header (name[256], length, attrName[50],
// attribsCount, attribsLength, subParts, otherParts, flags), the entry's
// text with its NUL, then attribsCount NUL-terminated tokens.
#pragma once

#include <cstddef>
#include <string>

#include "platform/base/Types.h"

struct EntryRef;
struct HierRec;

// Base flavor codes of the kinds; copies of one kind take the next free
// code upward ('!grp', '!grq', ...).
enum : SInt32 {
  kExperimentScrap = '!exp',
  kGroupScrap = '!grp',
  kBlockScrap = '!blk',
  kFactorScrap = '!fac',
  kLevelScrap = '!lvl',
  kTrialScrap = '!trl',
  kEventScrap = '!evt',
  kStimulusScrap = '!stm',
  kAttribScrap = '!att',  // one attribute definition of a user attribute list
};

// Header layout.
enum : size_t {
  kClipHeaderSize = 322,
  kClipNameOffset = 0,
  kClipNameSize = 256,
  kClipLengthOffset = 256,
  kClipAttrNameOffset = 260,
  kClipAttrNameSize = 50,
  kClipAttribsCountOffset = 310,
  kClipAttribsLengthOffset = 312,
  kClipSubPartsOffset = 316,
  kClipOtherPartsOffset = 318,
  kClipFlagsOffset = 320,
};

// Trees deeper than this are neither copied nor pasted.
constexpr int kMaxClipDepth = 64;
// Candidates tried for a pasted object's new name before the paste gives up.
constexpr int kMaxPasteNameTries = 1000;

// One entry inserted by a paste: its name in the copy and in the script.
struct ChangeNameRec {
  char oldName[256];
  char newName[256];
};

void BuilderZeroScrap();
// Copies `ref` as an object of base code `type` under the first free code.
void CopyBuilderEntry(EntryRef* ref, SInt32 type);
// Copies `ref` with the values it has in the table cells `hrec` chose; the
// script is left as it was.
void CopyTableEntry(EntryRef* ref, HierRec* hrec, SInt32 scrap);
// Pastes flavor `type` into the current script: the top pasted entry, or
// null (nothing inserted) when the flavor is missing, empty or refused.
EntryRef* PasteBuilderEntry(SInt32 type, const char* objType);

// The base code a flavor code is read as (the nearest at or below it), or
// 0 when there is none.
SInt32 ClipReaderCode(SInt32 type);
// Whether `bytes` hold a well-formed record tree for reader code `code`:
// every header within the bytes, names and texts terminated inside,
// counts not negative, at most kMaxClipDepth deep, and every text one
// entry headed by its record's name.
bool CheckBuilderFlavor(const UInt8* bytes, size_t size, SInt32 code);
