// The records through which values are read out of a script: one delivered
// value (`TokenValue`) with what is known of how it was obtained
// (`TokInfo`) and where its token lives (`TokAddrRec`); the record through
// which the getters and the evaluator exchange one value (`GrabRec`); and
// the process-wide request state both sides share (`gf`, `ssf`).
#pragma once

#include "foundations/lists/ListUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"

struct EntryRef;
struct InheritRec;
struct VersionMarker;

// The address of one token: token `index` of the entry of `from`.
struct TokAddrRec {
  EntryRef* from;
  SInt16 index;
};

// How a value was obtained.
struct TokInfo {
  SInt16 isLiteral;          // straight from a literal token of the script
  InheritRec* refs;          // entries the value was reached through, innermost first
  VersionMarker* versions;   // markers attached to the value, released with it
};

// Kinds of `TokenValue::flags`.
enum : UInt8 {
  string_tok_info = 0,
  number_tok_info = 1,
  reference_tok_info = 2,
};

// One delivered value. Arrays of them come from the token-value pool and
// are released with `FreeToks` only.
struct TokenValue {
  union {
    char* string;
    EntryRef* ref;
    float number;
  } result;
  UInt8 shouldFree;      // `result.string` was allocated for this value
  UInt8 flags;           // string_tok_info, number_tok_info or reference_tok_info
  TokAddrRec* address;   // only when addresses were asked for
  TokInfo info;
};

// One value on its way from the evaluator to a getter.
struct GrabRec {
  float number;          // the value as a number, when `getNumber` is set
  infstr infbuf;         // where a computed value's text is built
  char* result;          // the value's text
  SInt16 isLit;          // `result` is a literal token's own text
  TokAddrRec* address;   // when `getAddress` is set
  EntryRef* from;        // the reference whose token is evaluated
  TokInfo* info;         // where the value's info is built, or null
  ZYMList value;         // collect-all mode: the list being filled
};

// Evaluation state shared by the getters and the evaluator.
struct GeneralFlags {
  UInt8 directReferenceFound;   // the evaluator left an entry in `directReference`
  UInt8 optimizeOn;             // turbo mode
  UInt8 optimizeFlag;
  UInt8 optimizeVersion;        // raised each time turbo mode goes on
  UInt8 collectVersionMarkers;  // markers are being collected into `versionMarkers`
  UInt8 versionsToInfo;
  ZYMList optimizeList;
  SInt16 ListLocked;
  VersionMarker* versionMarkers;
  EntryRef* directReference;
  void* misc;
};

// What the current reader asks for.
struct SaveStateFlags {
  UInt8 specFlag;    // 0 text, 8 reference, 16 reference where found; bits 0x01, 0x02: edit addresses
  UInt8 getNumber;   // deliver floats
  UInt8 getAllFlag;  // collect every value into `GrabRec::value`
  UInt8 getAddress;  // record token addresses
};

// `specFlag` requests.
enum : UInt8 {
  kSpecText = 0,
  kSpecAppendAddress = 0x01,  // record where a new token would go
  kSpecFoundAddress = 0x02,   // record where the found token is
  kSpecReference = 8,
  kSpecReferenceOrText = 16,
};

extern GeneralFlags gf;
extern SaveStateFlags ssfRec;
extern SaveStateFlags* ssf;  // always &ssfRec

// The text result of the single-value text getters: at most 499 characters,
// overwritten by the next such read.
constexpr int kATokStrSize = 500;
extern char ATokStr[kATokStrSize];

// The shared scratch string the getters hand the evaluator (3000 bytes,
// made on first use and kept).
extern infstr grabinf;

// The token address captured for the editing interface.
extern TokAddrRec addTokAddress;
