// Values to text at the five levels of detail; see ValuesToText.h.
#include "script/values/ValuesToText.h"

#include <cstdio>
#include <cstring>

#include "foundations/lists/ListUtils.h"
#include "foundations/lists/StringUtils.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ZYMxConfigProto.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/values/TokenRead.h"

namespace {

// References written with their own values nest at most this deep, so an
// entry that reaches itself cannot recurse without end.
constexpr int kMaxValueNesting = 16;
// Kept outside the functions because the recursion passes through
// `TokenValuesToInfStrWithVersions`, which has no depth parameter.
int valueNesting = 0;

// An empty string needs quotes because without them only the blank behind it would remain.
bool NeedsValueQuotes(const char* text) {
  if (!text[0]) return true;
  return std::strpbrk(text, " \t,\n\r") != nullptr;
}

void AppendReferenceName(infstr inf, EntryRef* ref) {
  char name[kEntryNameBufferSize];
  if (GetEntryName(name, ref)) infstrcat(inf, name);
}

// name[values] with the referenced entry's own values at the same level.
void AppendReferenceValues(infstr inf, EntryRef* ref, SInt16 prettiness, VersionMarker** vm) {
  // Values 1 and `b c` of entry `a` at level 2 give `a[1.000000 "b c" ] `. For an invalid
  // reference, or beyond the nesting limit, the brackets are still written but stay empty.
  AppendReferenceName(inf, ref);
  infaddchar(inf, '[');
  if (valueNesting < kMaxValueNesting && ValidRef(ref)) {
    SInt16 n = 0;
    TokenValue* values = GetToksAndRefsWithVersions(ref, &n, vm);
    valueNesting++;
    if (values && n > 0) TokenValuesToInfStrWithVersions(values, n, inf, prettiness, vm);
    valueNesting--;
    if (values) FreeToks(values, n);
  }
  infstrcat(inf, "] ");
}

void AppendReferenceExpressions(infstr inf, EntryRef* ref, VersionMarker** vm) {
  AppendReferenceName(inf, ref);
  infaddchar(inf, '[');
  // Appending may put a new root on the marker tree, so the result must be stored back for the
  // caller.
  if (vm) *vm = AppendOneVersion(*vm, ref);
  ExpressionsToInfStr(ref, inf);
  infstrcat(inf, "] ");
}

}  // namespace

SInt16 TokenValuesToInfStrWithVersions(TokenValue* tokens, SInt16 count, infstr inf, SInt16 prettiness,
                                       VersionMarker** vm) {
  if (!tokens || !inf) return 1;
  // A lone `b c` comes out bare at level 1, but at level 0 it goes through the loop and becomes
  // `"b c" ` with quotes and a blank.
  if (count == 1 && prettiness > 0 && tokens[0].flags == string_tok_info) {
    infstrcat(inf, tokens[0].result.string ? tokens[0].result.string : "");
    return 1;
  }
  for (SInt16 i = 0; i < count; i++) {
    TokenValue& t = tokens[i];
    const char* text = "";
    char number[64];
    bool reference = false;
    switch (t.flags) {
      case number_tok_info:
        // Six decimals are written, so 2.5 becomes `2.500000`, and 0.0000001 becomes `0.000000`.
        std::snprintf(number, sizeof number, "%Lf", static_cast<long double>(t.result.number));
        text = number;
        break;
      case reference_tok_info:
        if (prettiness == 2) {
          AppendReferenceValues(inf, t.result.ref, prettiness, vm);
          // The helper has already written the closing bracket and the blank, so the common ending
          // below must be skipped.
          continue;
        }
        if (prettiness > 2) {
          AppendReferenceExpressions(inf, t.result.ref, vm);
          continue;
        }
        infstrcat(inf, "^{");
        text = BuildErrorName(t.result.ref);
        // The name is appended after the switch, so the closing brace has to wait until then.
        reference = true;
        break;
      default:
        text = t.result.string ? t.result.string : "";
        // Below level 0 the string falls through to the common ending, which adds the blank
        // without quotes.
        if (prettiness >= 0 && NeedsValueQuotes(text)) {
          infaddchar(inf, '"');
          infstrcat(inf, text);
          infstrcat(inf, "\" ");
          continue;
        }
        break;
    }
    infstrcat(inf, text ? text : "");
    if (reference) infaddchar(inf, '}');
    infaddchar(inf, ' ');
  }
  return 1;
}

SInt16 TokenValuesToInfStr(TokenValue* tokens, SInt16 count, infstr inf, SInt16 prettiness) {
  return TokenValuesToInfStrWithVersions(tokens, count, inf, prettiness, nullptr);
}

SInt16 EntriesToStringWithVersions(EntryRef* ref, infstr inf, SInt16 prettiness, VersionMarker** versions) {
  SInt16 n = 0;
  // From level 2 up the array is fetched together with its references, which the conversion then
  // expands.
  TokenValue* values = prettiness < 2 ? GetToksWithVersions(ref, &n, versions)
                                      : GetToksAndRefsWithVersions(ref, &n, versions);
  SInt16 result = TokenValuesToInfStrWithVersions(values, n, inf, prettiness, versions);
  if (values) FreeToks(values, n);
  return result;
}

SInt16 EntriesToBufferWithVersions(EntryRef* ref, char* buffer, SInt16 pretty, SInt32 bufsize,
                                   VersionMarker** versions) {
  if (!buffer || bufsize <= 0) return 1;
  infstr inf = newinfstr(500);
  if (!inf) {
    // The buffer holds a valid empty string even when no working string could be made.
    buffer[0] = 0;
    return 1;
  }
  EntriesToStringWithVersions(ref, inf, pretty, versions);
  nstrcpy(buffer, inftext(inf), bufsize);
  tossinfstr(inf);
  return 1;
}

char* AllTokOneStr(char* keyword, char* buffer, SInt32 maxlen) {
  // Cleared first, so that an error left by an earlier call is not taken for a failure of this
  // one.
  ConfigErr = 0;
  EntryRef* entry = FindEntry(keyword, 1);
  if (!entry) {
    // The buffer is left unwritten here, so the caller must test the result before reading it.
    ConfigErr = RefFailed;
    return nullptr;
  }
  EntriesToBufferWithVersions(entry, buffer, 0, maxlen, nullptr);
  return buffer;
}

void ExpressionsToInfStr(EntryRef* ref, infstr inf) {
  if (!inf) return;
  ZYMList texts = InitZYMList(0, Cstring + LIST_CASE_SENSITIVE, 10);
  if (!texts) return;
  GetAllExpressions(ref, texts);
  SInt16 n = texts->count;
  for (SInt16 i = 0; i < n; i++) {
    // The blank goes in front of each text but the first, so none trails at the end.
    if (i) infaddchar(inf, ' ');
    const char* text = static_cast<const char*>(GetFromList(texts, i));
    infstrcat(inf, text ? text : "");
  }
  KillList(texts);
}

SInt32 ExpressionsToString(EntryRef* ref, char* buffer, SInt32 size) {
  if (!buffer || size <= 0) return 0;
  // The size is capped before the cast because an `SInt16` cannot hold more than 32767.
  infstr inf = newinfstr(static_cast<SInt16>(size > 30000 ? 30000 : size));
  if (!inf) {
    buffer[0] = 0;
    return 0;
  }
  ExpressionsToInfStr(ref, inf);
  SInt32 length = inflength(inf);
  SInt32 copied = nstrcpy(buffer, inftext(inf), size);
  tossinfstr(inf);
  // One byte is kept for the terminator: with `size` 10, a text of 9 characters fits and gives the
  // copied count, while one of 10 is cut and gives 10. A result equal to `size` therefore signals
  // a cut.
  return length > size - 1 ? size : copied;
}
