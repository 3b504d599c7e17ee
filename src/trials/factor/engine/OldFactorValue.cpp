// The old engine's value of a factor attribute at the factor's current
// level, for the script function Factor: read from the level entry, or for
// a list factor from the factor's own attribute at the level's position.
#include <cstdio>

#include "script/lists/ListAccess.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "trials/factor/module/FactorBuilder.h"
#include "trials/factor/design/FactorLevels.h"
#include "trials/factor/module/FactorScript.h"
#include "trials/factor/module/FactorStrings.h"
#include "trials/factor/engine/OldFactorEngine.h"

namespace factor {

namespace {

// The list flag picks both the noun and the message code: "factor" with FACT16, or "level" with
// FACT17.
void ReportMissingAttrib(const char* name, EntryRef* holder, bool list, EntryRef* source) {
  char holderName[256];
  char text[800];
  std::snprintf(text, sizeof text,
                FactorText(fs_NO_VALUE_ATTRIB, "The \"%s\" attribute of the \"%s\" %s was not found (in %s).{FACT%s}"),
                name, NameOf(holder, holderName),
                list ? FactorText(fs_FACTOR_WORD, "factor") : FactorText(fs_LEVEL_WORD, "level"),
                ExtendedNameOf(source), list ? "16" : "17");
  FactorError(text);
}

// The value `which` of `attr` as a one-value array, text or reference.
TokenValue* OneValue(EntryRef* attr, SInt16 which) {
  // The call reports through kind whether it found text or a reference. Kind 2 is wrapped as a
  // reference token and everything else as a string, so the caller receives a token array either
  // way.
  SInt16 kind = -1;
  void* value = GetATokOrRefWithInfoAndVersions(attr, which, &kind, nullptr, nullptr);
  if (!value) return nullptr;
  return kind == 2 ? ExpandTokenValueList(nullptr, 0, value, reference_tok_info, nullptr)
                   : ExpandTokenValueList(nullptr, 0, value, string_tok_info, nullptr);
}

}  // namespace

// Finds the levels attribute, the current position and the entry holding the value, then reads
// attribute `name` from that entry. Returns 1 with a non-empty array that the caller must free, or
// 0 with null and a count of 0.
SInt16 OldReadCurrentFactorValue(Factorization* rec, SInt16 position, const char* name, TokenValue** values,
                                 SInt16* count, EntryRef* source, EntryRef* factorEntry) {
  *values = nullptr;
  *count = 0;
  // While a block structure is loaded the level comes from the record. Otherwise rec and position
  // are not used, and the level comes from the current index of factorEntry's "Levels".
  const bool building = factorBlockStruct != nullptr;
  EntryRef* levels = nullptr;
  EntryRef* holder = nullptr;
  SInt16 levelPos = 0;
  bool list = false;
  bool pushed = false;

  if (building) {
    if (!rec || position < 0 || position >= rec->factCount || !rec->currentLevels) return 0;
    levels = rec->factEntries[position];
    // currentLevels counts from 1, so level 3 is read at position 2.
    levelPos = static_cast<SInt16>(rec->currentLevels[position] - 1);
    list = rec->factorLists && rec->factorLists[position];
    if (list) {
      // A list factor keeps its values on the factor entry, so that entry is the holder and
      // levelPos picks the value later.
      holder = GetOwnerForReference(levels);
    } else {
      {
        QuietReads quiet;
        holder = GetAReferenceWithInfoAndVersions(levels, levelPos, nullptr, nullptr);
      }
      if (!holder || !holder->entry) {
        char text[400];
        std::snprintf(text, sizeof text, FactorText(fs_NO_CURRENT_LEVEL, "Error getting current level of %s.{FACT15}"),
                      ExtendedNameOf(levels));
        FactorError(text);
        return 0;
      }
      // Non-zero means that the nested factors of this level were put on the stack, and the exits
      // below must take them off again.
      pushed = SetUpNestedFactors(levels, levelPos) != 0;
    }
  } else {
    if (!factorEntry) return 0;
    QuietReads quiet;
    list = !IsFalseToken(Token(Attrib(factorEntry, "IsList"), 0));
    levels = Attrib(factorEntry, "Levels");
    if (!levels) return 0;
    levelPos = static_cast<SInt16>(GetCurrentIndex(levels) - 1);
    // No error is reported in this branch; a missing level just gives 0.
    holder = list ? factorEntry : GetAReferenceWithInfoAndVersions(levels, levelPos, nullptr, nullptr);
    if (!holder || !holder->entry) return 0;
  }

  SInt16 result = 0;
  EntryRef* attr = nullptr;
  {
    QuietReads quiet;
    attr = Attrib(holder, name);
  }
  if (!attr) {
    // Popped before the report, because FactorError lets the user cancel and control may not
    // return to this function.
    if (pushed) PopNestedFactorStack();
    ReportMissingAttrib(name, holder, list, source);
    return 0;
  }
  if (!list) {
    *values = GetToksAndRefsWithVersions(attr, count, nullptr);
  } else if (!IsFalseToken(Token(Attrib(attr, "Multiple"), 0))) {
    // With "Multiple" on, the value at this position refers to an attribute, and all values of
    // that attribute are returned instead of one.
    EntryRef* target = nullptr;
    {
      QuietReads quiet;
      target = GetAReferenceWithInfoAndVersions(attr, levelPos, nullptr, nullptr);
    }
    if (!target || !target->entry) {
      // A missing target is reported only while a block structure is loaded; otherwise the result
      // is 0 without a message.
      if (building) {
        char text[400];
        std::snprintf(text, sizeof text,
                      FactorText(fs_NO_VALUE_REFERENCE, "Error getting value reference (%hd of %s).{FACT18}"), levelPos,
                      ExtendedNameOf(attr));
        FactorError(text);
      }
    } else {
      *values = GetToksAndRefsWithVersions(target, count, nullptr);
    }
  } else if (TokenValue* one = OneValue(attr, levelPos)) {
    *values = one;
    *count = 1;
  }
  if (*values && *count > 0) {
    result = 1;
  } else if (*values) {
    // An empty array counts as no value. It is freed here because a caller that gets 0 is handed
    // nothing to free.
    FreeToks(*values, *count);
    *values = nullptr;
    *count = 0;
  }
  if (pushed) PopNestedFactorStack();
  return result;
}

}  // namespace factor
