// What the table reader, the cell names and the accesses share: arrays in
// the current zone, weight arithmetic held at the ends of its range
// (scripts choose the weights, so products must not wrap), flag tokens,
// the texts of values and the sends to order procedures.
#pragma once

#include <climits>
#include <cstring>

#include "foundations/memory/ExpZone.h"
#include "platform/base/Types.h"
#include "script/model/TokenValue.h"
#include "trials/tables/Table.h"

namespace factor {

// A zeroed array of `n` items from the current zone; none when memory
// fails (the zone reports it).
template <typename T>
T* NewTableArray(SInt64 n) {
  if (n < 1) n = 1;
  const SInt64 bytes = n * static_cast<SInt64>(sizeof(T));
  auto* block = static_cast<T*>(ExpMalloc(bytes > INT32_MAX ? -1 : static_cast<SInt32>(bytes)));
  if (block) std::memset(static_cast<void*>(block), 0, static_cast<size_t>(bytes));
  return block;
}

template <typename T>
void FreeTableArray(T*& block) {
  if (block) ExpFree(block);
  block = nullptr;
}

inline WeightT HoldWeight(SInt64 v) {
  return static_cast<WeightT>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}
inline WeightT MulWeight(WeightT a, WeightT b) { return HoldWeight(static_cast<SInt64>(a) * b); }
inline WeightT AddWeight(WeightT a, WeightT b) { return HoldWeight(static_cast<SInt64>(a) + b); }

// A flag token: false when it is "0" or the false word in any case, true
// otherwise; `absent` when there is no token.
bool TableFlag(const char* token, bool absent);

// The text of a value into `buffer` (256 bytes); "" for a reference.
const char* ValueText(const TokenValue& value, char* buffer);

// Sends `msg` to the table's order procedure ('stdr' for copies and
// releases when it asks so); the answering ID, or 0.
SInt32 SendToOrder(Table* t, SInt32 msg, void* block);

}  // namespace factor
