// What the table reader, the cell names and the accesses share.
#include "trials/tables/TableSupport.h"

#include <cstdio>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/StringConstants.h"
#include "runtime/extensions/ExtensionMessages.h"

namespace factor {

bool TableFlag(const char* token, bool absent) {
  if (!token) return absent;
  if (!std::strcmp(token, "0")) return false;
  // A token is compared with the false word when it begins with f or F; anything else but "0" is
  // true at once, so "no" and "00" both count as true.
  if (token[0] != 'f' && token[0] != 'F') return true;
  const char* word = GlobalString(sc_FALSE_WORD);
  if (!word || !word[0]) word = "FALSE";
  return stricmp_2(token, word) != 0;
}

const char* ValueText(const TokenValue& value, char* buffer) {
  // Emptied first, so a reference, or a string value whose pointer is null, passes both branches
  // and still returns a terminated "".
  buffer[0] = 0;
  if (value.flags == number_tok_info)
    std::snprintf(buffer, 256, "%g", static_cast<double>(value.result.number));
  else if (value.flags == string_tok_info && value.result.string)
    std::snprintf(buffer, 256, "%s", value.result.string);
  return buffer;
}

SInt32 SendToOrder(Table* t, SInt32 msg, void* block) {
  if (!t->order) return 0;
  // Both messages handle an order's block. When the table asks for standard cleaning they go to
  // kRandomOrder, while other messages still reach the table's own order.
  const bool cleaning = msg == kOrderDuplicate || msg == kOrderDispose;
  const SInt32 id = cleaning && t->orderFlags.flag.justStdClean ? kRandomOrder : t->order;
  return SendQORXInGroup(id, 0, 1, msg, 0, block);
}

}  // namespace factor
