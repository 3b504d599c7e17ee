// An owned array of an attribute's values as the factor windows read
// them: taken from the general heap (so a long factor does not fill the
// script's token-value pool) and released, items and block, by its one
// owner whichever way the script engine allocated it.
#pragma once

#include <string>

#include "script/model/TokenValue.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"

namespace factor_window {

class FactorTokens {
 public:
  FactorTokens() = default;
  FactorTokens(const FactorTokens&) = delete;
  FactorTokens& operator=(const FactorTokens&) = delete;
  ~FactorTokens() { Release(); }

  // Reads every value of `ref` (null: none); what was read goes into `vm`.
  void Read(EntryRef* ref, VersionMarker** vm);
  void Release();

  short Count() const { return count_; }
  // Value `i` as text; "" past the end or for a reference.
  std::string Text(short i) const;
  bool Has(short i) const { return values_ && i >= 0 && i < count_; }

 private:
  TokenValue* values_ = nullptr;
  short count_ = 0;
  bool heap_ = false;  // from the general heap rather than the pool
};

// Expression `which` of `ref` as written, whatever its length; writing one
// puts the whole text back as that expression.
std::string ExpressionText(EntryRef* ref, short which);
void WriteExpression(EntryRef* ref, short which, const std::string& text);

}  // namespace factor_window
