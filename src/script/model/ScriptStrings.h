// The keyword and message texts of the script engine, read from the
// string-constant lists. A list that is not loaded reads as empty texts, and
// an empty keyword never matches anything.
#pragma once

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/StringConstants.h"

// A slot that the list does not have (a replaced resource may hold fewer
// texts) reads as empty too.
inline const char* ScriptConstant(short list, short slot) {
  const char* text = ConstantString(list, slot, "");
  return text ? text : "";
}

inline const char* ScriptKeyword(short slot) { return ScriptConstant(ZYM_SCRIPT_KEYWORDS, slot); }
inline const char* ScriptMessage(short slot) { return ScriptConstant(ZYM_SCRIPT_MESSAGES, slot); }
inline const char* ScriptGlobalString(short slot) { return ScriptConstant(GLOBAL_STRINGS, slot); }

// Whether `text` begins with keyword `slot` (an empty keyword never does).
inline bool StartsWithKeyword(const char* text, short slot) {
  const char* kw = ScriptKeyword(slot);
  return *kw && startsWith(text, kw);
}
