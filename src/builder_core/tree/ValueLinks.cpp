// Scanning attribute expressions for factor references and keeping their
// records.
#include "builder_core/tree/ValueLinks.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/LinkCheck.h"
#include "builder_core/tree/ObjectLists.h"
#include "builder_core/tree/TreeSupport.h"
#include "foundations/lists/ListUtils.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "platform/time/DateTime.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/read/ConfigTokenize.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

namespace {

// When the unknown-factor question was last answered "Yes"; 0 never.
UInt32 lastYesSeconds = 0;
// Kept beside the time so that no value of the clock has to mean "never".
bool answeredYes = false;

// Commas count as blanks, so skipping separators also passes from one argument to the next.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r'; }

// The length of the function prefix with its "(" at `at`, else 0.
size_t PrefixAt(const std::string& text, size_t at) {
  // The word must be followed directly by "(", and the result covers both: a word of 12 letters
  // gives 13, the distance from its start to the first argument.
  for (short slot : {_str_FACTOR_ATTRIB, _str_LIST_ATTRIB}) {
    const char* word = BuilderString(slot);
    size_t n = std::strlen(word);
    if (n && at + n < text.size() && strncasecmp(text.c_str() + at, word, n) == 0 && text[at + n] == '(') return n + 1;
  }
  return 0;
}

// The expression keeps its old text, so this message is the only sign that a reference was not
// updated.
void ReportTooLong(LinkCheckStruct* data) {
  char message[256];
  std::snprintf(message, sizeof message,
                "A factor reference in %s was left as it was: the expression would pass %zu characters.",
                data && data->ref ? BuildExtendedName(data->ref) : "?", kExpressionBufferSize);
  MsgPrint(BuilderString(_SB_ERROR), 0, message, ALLOW_OK | OK_DEFAULT, nullptr);
}

// Follows the scanner's convention for answers: 1 means put `output` in place of the name, 0 means
// leave it.
short DoAttribChangeName(const char* name, std::string& output, LinkCheckStruct* data) {
  if (stricmp_2(name, data->name) != 0) return 0;
  output = data->newName;
  return 1;
}

// The object that owns the scanned attribute.
EntryRef* OwningObject(LinkCheckStruct* data) { return GetThisForReference(data->ref); }

// The factor of the list named `name` (or whose paste alias is `name`,
// then `newName` gets its entry name).
EntryRef* IsFactorInList(const char* name, EntryRef** factors, short count, std::string* newName) {
  // Entry names are tried on the whole list before any alias, so a factor really called `name`
  // wins over another whose alias is the same.
  for (short i = 0; i < count; i++)
    if (stricmp_2(tree::NameOf(factors[i]).c_str(), name) == 0) return factors[i];
  for (short i = 0; i < count; i++) {
    EntryRef* alias = tree::ExistingDataAttrib(factors[i], BuilderString(_str_PASTE_ALIAS));
    if (alias && stricmp_2(tree::FirstToken(alias).c_str(), name) == 0) {
      // Filled only for an alias match; the caller takes a filled `newName` as the sign to rewrite
      // the expression.
      if (newName) *newName = tree::NameOf(factors[i]);
      return factors[i];
    }
  }
  return nullptr;
}

// Asks what to do with a call naming a factor the object lacks: -1 remove
// it, 0 keep it.
short AskUnknownFactor(const char* name, LinkCheckStruct* data) {
  UInt32 now = 0;
  GetDateTime(&now);
  // Within the quiet time after a "Yes", calls are kept without asking. The difference is
  // unsigned, so a clock set back gives a huge value and the question is asked again.
  if (answeredYes && now - lastYesSeconds <= kUnknownFactorQuietSeconds) return 0;
  char message[256];
  std::string extended = BuildExtendedName(data->ref);
  std::snprintf(message, sizeof message, BuilderString(_msg_UNKNWON_FACTOR), name, extended.c_str());
  const unsigned short flags =
      ALLOW_OK | ALLOW_CANCEL | ALLOW_EXTRA | RENAME_OK | RENAME_CANCEL | RENAME_EXTRA | EXTRA_DEFAULT | NULLIFY_CANCEL;
  short answer = MsgPrint(BuilderString(_SB_ERROR), 5, message, flags, nullptr, "No", "Yes", "Ignore");
  // The buttons are relabelled: OK reads "No" and removes the call, Cancel reads "Yes", keeps it
  // and starts the quiet time. "Ignore" keeps just this call, and the next one is asked about
  // again.
  if (answer == MSG_OK) return -1;
  if (answer == MSG_CANCEL) {
    answeredYes = true;
    lastYesSeconds = now;
  }
  return 0;
}

// `readMode` picks the work: 0 renames, 1 records the link between attribute and factor, -1 undoes
// the record.
short DoAttribLinkageVerify(const char* name, std::string& output, LinkCheckStruct* data) {
  if (stricmp_2(name, BuilderString(_str_UNKNOWN)) == 0) return 0;
  if (data->readMode == 0) return DoAttribChangeName(name, output, data);
  EntryRef* object = OwningObject(data);
  if (!object) return 0;
  // A negative count means not gathered yet. The list is fetched at the first reference met and
  // reused for the rest of the scan; a count of 0 is a finished, empty list.
  if (data->fcount < 0) {
    data->factors = GetObjectList(const_cast<char*>(BuilderString(_str_FACTORS)),
                                  const_cast<char*>(BuilderString(_str_FACTOR)), object, &data->fcount, 1);
  }
  short result = 0;
  EntryRef* factor = nullptr;
  std::string factorName = name;
  // Removal looks the factor up by name alone, so it neither depends on the object's factor list
  // nor asks about unknown names.
  if (data->readMode < 0) {
    factor = LocateEntry(factorName.data());
  } else {
    std::string renamed;
    factor = IsFactorInList(name, data->factors, data->fcount, &renamed);
    if (!factor) return AskUnknownFactor(name, data);
    // The call used the factor's paste alias; answering 1 makes the scanner write the real name in
    // its place.
    if (!renamed.empty()) {
      output = renamed;
      factorName = renamed;
      result = 1;
    }
  }
  // Returns `result` rather than 0, so a rename found above still reaches the expression.
  if (!factor || !ValidRef(factor)) return result;
  factorName = tree::NameOf(factor);
  std::string extended = BuildExtendedName(data->ref);
  // The link is recorded on both sides: the factor lists the attribute that uses it, and below the
  // owning object lists the factor.
  if (EntryRef* linked = LocateOrCreateDataAttrib(factor, BuilderString(_str_LINKED_ITEMS))) {
    if (data->readMode < 0) {
      MatchAndChange(linked, extended.data(), nullptr);
    } else if (!tree::ListHolds(linked, data->ref)) {
      // Added only when missing, so scanning the same attribute again neither repeats the entry
      // nor sets `warnBeforeLinking`.
      tree::AppendToken(linked, extended);
      warnBeforeLinking = 1;
    }
  }
  if (EntryRef* links = LocateOrCreateDataAttrib(object, BuilderString(_str_FACTOR_LINKS))) {
    if (data->readMode < 0) {
      MatchAndChange(links, factorName.data(), nullptr);
    } else if (!tree::ListHolds(links, factor)) {
      tree::AppendToken(links, factorName);
      warnBeforeLinking = 1;
    }
  }
  return result;
}

// Runs the scanner over each expression of the attribute and writes back
// the ones that changed.
void LookForAllReferences(EntryRef* ref, short attribMode, ReferenceProc Proc, LinkCheckStruct* data) {
  // All expressions are copied out before the first is scanned, so `Proc` and the write-backs
  // can't disturb the list being read, and a text is free to grow.
  ZYMList list = InitZYMList(0, Cstring, 4);
  SInt16 count = GetAllExpressions(ref, list);
  std::vector<std::string> texts;
  for (SInt16 i = 0; i < count && i < list->count; i++) texts.emplace_back(static_cast<char*>(GetFromList(list, i)));
  KillList(list);
  for (size_t i = 0; i < texts.size(); i++) {
    if (!LookForFactorOrAttribReferences(texts[i], Proc, data, attribMode)) continue;
    // The index must stay that of the expression read, which is why unchanged texts are skipped,
    // not removed. The length includes the closing zero.
    GetOrSetExpression(ref, static_cast<SInt16>(i), texts[i].data(), static_cast<SInt16>(texts[i].size() + 1), -1);
  }
}

// With both `factors` and `fcount` the caller owns the factor list and can pass it to the next
// scan; it should start with a count of -1 to have it gathered. Otherwise a list gathered here is
// freed here.
void Scan(EntryRef* ref, short mode, EntryRef*** factors, short* fcount) {
  if (!ref || CountExpressions(ref) == 0) return;
  LinkCheckStruct data{ref,     mode,   factors ? *factors : nullptr, static_cast<short>(fcount ? *fcount : -1),
                       nullptr, nullptr};
  LookForAllReferences(ref, 0, DoAttribLinkageVerify, &data);
  // Written back even if nothing was gathered; the count is then still the one passed in.
  if (factors && fcount) {
    *factors = data.factors;
    *fcount = data.fcount;
  } else if (data.fcount > 0) {
    FreeObjectList(data.factors, data.fcount);
  }
}

// Runs in mode 0 with a procedure that only compares names, so no factor list is gathered and no
// link record is touched.
void Rename(EntryRef* ref, short attribMode, char* oldName, char* newName) {
  if (!ref || !oldName || !newName) return;
  LinkCheckStruct data{ref, 0, nullptr, -1, oldName, newName};
  LookForAllReferences(ref, attribMode, DoAttribChangeName, &data);
}

}  // namespace

// `Proc` decides on each call found: 1 replaces the name, 0 leaves it, anything else removes the
// whole call. True means `text` changed and must be stored.
bool LookForFactorOrAttribReferences(std::string& text, ReferenceProc Proc, LinkCheckStruct* data, short attribMode) {
  bool changed = false;
  size_t at = 0;
  while (at < text.size()) {
    char c = text[at];
    // Quoted text is stepped over whole, so a call written inside a string isn't taken for one. An
    // unclosed quote ends the scan.
    if (c == '"') {
      size_t close = text.find('"', at + 1);
      at = close == std::string::npos ? text.size() : close + 1;
      continue;
    }
    if (c == '{') {
      // Text in braces is skipped as well. The extra 1 steps over the closing brace, but not past
      // the end when there is none.
      char* close = SkipCurlies(text.data() + at + 1);
      at = static_cast<size_t>(close - text.data()) + (*close ? 1 : 0);
      continue;
    }
    size_t prefix = PrefixAt(text, at);
    if (!prefix) {
      at++;
      continue;
    }
    const size_t start = at;
    size_t arg = at + prefix;
    while (arg < text.size() && IsSeparator(text[arg])) arg++;
    // Mode 1 is after the second argument, the attribute name, so the first is read and dropped.
    // The buffer can hold all the remaining text, whatever the token's length.
    if (attribMode == 1 && arg < text.size()) {
      std::vector<char> token(text.size() - arg + 8);
      char* next = GetConfigTok(text.data() + arg, token.data());
      arg = next ? static_cast<size_t>(next - text.data()) : text.size();
    }
    const bool quoted = arg < text.size() && text[arg] == '"';
    size_t nameStart = quoted ? arg + 1 : arg;
    size_t nameEnd = nameStart;
    // A quoted name runs to its closing quote and may hold blanks; an unquoted one stops at a
    // separator or ")".
    if (quoted) {
      nameEnd = text.find('"', nameStart);
      if (nameEnd == std::string::npos) nameEnd = text.size();
    } else {
      while (nameEnd < text.size() && !IsSeparator(text[nameEnd]) && text[nameEnd] != ')') nameEnd++;
    }
    std::string name = text.substr(nameStart, nameEnd - nameStart);
    std::string output;
    short result = Proc(name.c_str(), output, data);
    if (result == 1) {
      // An unquoted name gains quotes, so a new name with blanks stays one argument: (Size)
      // becomes ("Body Width"). A quoted one is replaced between its existing quotes.
      std::string replacement = quoted ? output : "\"" + output + "\"";
      size_t from = quoted ? nameStart : arg, length = quoted ? nameEnd - nameStart : nameEnd - arg;
      // Tests the length the text would have. One less than `kExpressionBufferSize` still passes,
      // which leaves room for the closing zero.
      if (text.size() - length + replacement.size() >= kExpressionBufferSize) {
        ReportTooLong(data);
      } else {
        text.replace(from, length, replacement);
        changed = true;
      }
      // Goes on from the argument; a replaced name now starts with a quote there and is skipped as
      // a string, so the new name isn't examined again.
      at = arg;
      continue;
    }
    if (result != 0) {
      // Starts behind the closing quote, so the search for ")" doesn't begin inside the name.
      size_t after = quoted && nameEnd < text.size() ? nameEnd + 1 : nameEnd;
      char* close = SkipTo(text.data() + after, ')');
      // Without a closing parenthesis the call's extent is unknown, so it is left in place.
      if (*close == ')') {
        // Removes from the function word through ")". In "1 F(a)" the call starts at 2 and closes
        // at 5, so 4 characters go.
        text.erase(start, static_cast<size_t>(close - text.data()) + 1 - start);
        changed = true;
        // Resume where the call was, so a call right behind it is found.
        at = start;
        continue;
      }
    }
    // Only the function prefix has been passed, so a call used as an unquoted argument is still
    // found.
    at = arg;
  }
  return changed;
}

// May ask the user about unknown factors and may rewrite or remove calls in the attribute. The
// result is 1 in every case.
short CheckValueLinksGivenFactors(EntryRef* ref, EntryRef*** factors, short* fcount) {
  Scan(ref, 1, factors, fcount);
  return 1;
}

// Leaves the expressions' text alone and only undoes the link records. It passes no factor list,
// as this mode finds factors by name.
short RemoveValueLinks(EntryRef* ref) {
  Scan(ref, -1, nullptr, nullptr);
  return 1;
}

// Any other status leaves the links in place.
void CheckNeedRemoveValueLinks(EntryRef* ref, short status, HierRec*) {
  if (status == factorStatus) RemoveValueLinks(ref);
}

// Compares the first argument of each call; the attribute version below compares the second. Names
// match ignoring case, and a null name makes the call do nothing.
void ChangeLinkedItemName(EntryRef* ref, char* oldName, char* newName) { Rename(ref, 0, oldName, newName); }

void ChangeLinkedAttribName(EntryRef* ref, char* oldName, char* newName) { Rename(ref, 1, oldName, newName); }

namespace builder_test {
// Ends the quiet time, so the next unknown factor is asked about whatever was answered before.
void ForgetUnknownFactorAnswer() {
  answeredYes = false;
  lastYesSeconds = 0;
}
}  // namespace builder_test
