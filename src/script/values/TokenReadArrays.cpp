// Value arrays of the token read interface: growing an array by one value
// and releasing what values own.
#include <cstring>

#include "foundations/memory/ExpZone.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"

TokenValue* ExpandTokenValueList(TokenValue* toks, SInt16 curCount, void* data, SInt16 type, TokInfo* info) {
  if (curCount < 0) curCount = 0;
  TokenValue* grown = TVAlloc(static_cast<SInt32>(curCount + 1) * static_cast<SInt32>(sizeof(TokenValue)));
  if (!grown) return nullptr;  // the zone layer reported it; the old array stays the caller's
  if (toks) {
    if (curCount > 0)
      std::memcpy(static_cast<void*>(grown), toks, static_cast<size_t>(curCount) * sizeof(TokenValue));
    TVFree(toks);
  }
  TokenValue& v = grown[curCount];
  std::memset(static_cast<void*>(&v), 0, sizeof v);
  v.flags = static_cast<UInt8>(type);
  if (type == string_tok_info) {
    const char* text = data ? static_cast<const char*>(data) : "";
    size_t len = std::strlen(text);
    auto* copy = static_cast<char*>(ExpMalloc(static_cast<SInt32>(len + 1)));
    if (copy) {
      std::memcpy(copy, text, len + 1);
      v.shouldFree = 1;
    }
    v.result.string = copy;
  } else if (type == number_tok_info) {
    // A number travels in the pointer-sized slot like a `tNumber` token word.
    std::memcpy(&v.result.number, &data, sizeof v.result.number);
  } else {
    v.result.ref = static_cast<EntryRef*>(data);
  }
  if (info) {
    v.info = *info;
    UntrashInherit(v.info.refs);
    UntrashVersionMarkers(v.info.versions);
  }
  return grown;
}

void FreeTokInfo(TokInfo* info) {
  if (!info) return;
  FreeInherit(info->refs);
  if (info->versions) FreeVersionMarkers(info->versions);
}

void FreeTokItems(TokenValue* tokens, SInt16 count) {
  if (!tokens) return;
  for (SInt16 i = 0; i < count; i++) {
    TokenValue& v = tokens[i];
    if (v.flags == string_tok_info && v.shouldFree && v.result.string) ExpFree(v.result.string);
    if (v.info.refs || v.info.versions) FreeTokInfo(&v.info);
    if (v.address) TokAddrFree(v.address);
  }
}

void FreeToks(TokenValue* tokens, SInt16 count) {
  if (!tokens) return;
  FreeTokItems(tokens, count);
  TVFree(tokens);
}
