// Reading and releasing an attribute's values for the factor windows.
#include "builder_factors/factor/FactorTokens.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "foundations/memory/InfiniteString.h"
#include "script/edit/EditInterface.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"

namespace factor_window {

// Reads an entry's values into one owned array, hands them out as text, and reads or writes single
// expressions of an entry. Read releases what was held before, so one object can be used again,
// and a null entry leaves it empty. g_bSkipTvAlloc is global, so its old value is put back on both
// the normal and the throwing path. Release and Text rely on count_ being 0 whenever values_ is
// null.
void FactorTokens::Read(EntryRef* ref, VersionMarker** vm) {
  Release();
  if (!ref) return;
  const Boolean saved = g_bSkipTvAlloc;
  g_bSkipTvAlloc = 1;
  SInt16 n = 0;
  TokenValue* values = nullptr;
  try {
    values = GetToksWithVersions(ref, &n, vm);
  } catch (...) {
    g_bSkipTvAlloc = saved;
    throw;
  }
  g_bSkipTvAlloc = saved;
  values_ = values;
  count_ = values ? n : 0;
  // The engine takes the array from the heap while the flag is set.
  heap_ = true;
}

void FactorTokens::Release() {
  if (values_) {
    // The items go before the block, since FreeTokItems still needs the array that holds them.
    FreeTokItems(values_, count_);
    if (heap_) std::free(TVHeapBlock(values_));
    else TVFree(values_);
  }
  values_ = nullptr;
  count_ = 0;
  heap_ = false;
}

std::string FactorTokens::Text(short i) const {
  if (!Has(i)) return "";
  const TokenValue& v = values_[i];
  if (v.flags == number_tok_info) {
    char text[32];
    // %g keeps six significant digits: 0.5 gives "0.5", 1234567 gives "1.23457e+06".
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v.result.number));
    return text;
  }
  if (v.flags != string_tok_info || !v.result.string) return "";
  return v.result.string;
}

std::string ExpressionText(EntryRef* ref, short which) {
  infstr inf = newinfstr(256);
  if (!inf) return "";
  std::string text;
  if (ReadExpressionText(ref, which, inf)) text.assign(inftext(inf), static_cast<size_t>(inflength(inf)));
  tossinfstr(inf);
  return text;
}

void WriteExpression(EntryRef* ref, short which, const std::string& text) {
  std::string buffer = text;
  GetOrSetExpression(ref, which, buffer.data(), static_cast<SInt16>(std::min<size_t>(buffer.size() + 1, 32767)),
                     expr_WRITE_EXPR);
}

}  // namespace factor_window
