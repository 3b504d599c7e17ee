// Parsing an entry text into an `EntryType` tree: the entry's own tokens,
// then its attribute lines, each attribute again with tokens and deeper
// attribute lines (one '>' behind the colon per level), with the
// inheritance marks that '@' inheritance reads.
#include <cstdio>
#include <cstring>

#include "foundations/lists/StringUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/messages/Messages.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/read/ChangeRecording.h"
#include "script/read/ConfigCompile.h"
#include "script/read/ConfigTokenize.h"
#include "script/read/EntryTable.h"

namespace {

bool IsNameEnd(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ':'; }

// A colon marks an attribute at depth `ext` when the character ext + 1
// places behind it is not '>' (a text that ends sooner has none there).
bool IsMarkAt(const char* colon, SInt16 ext) {
  for (SInt16 k = 1; k <= ext; k++)
    if (!colon[k]) return true;
  return colon[ext + 1] != '>';
}

// The next attribute mark at depth `ext` from `p`, or the text's NUL.
// Quoted strings and bracket groups are stepped over; inheritance comments
// set `*mark` when it is given.
char* NextMark(char* p, SInt16 ext, SInt16* mark) {
  while (*(p = PassToColonOrGroup(p))) {
    if (*p == ':' && IsMarkAt(p, ext)) return p;
    if (*p == '#' && mark) {
      if (StartsWithKeyword(p, __NHIER))
        *mark = 0;
      else if (StartsWithKeyword(p, __NNOHIER))
        *mark = -1;
    }
    p = StandardSkip(p);
  }
  return p;
}

void ReportAttribMark(EntryType* entry, SInt16 slot) {
  char name[kErrNameSize];
  std::snprintf(name, sizeof name, "%s", BuildEntryErrorName(entry));
  std::snprintf(err_msg, sizeof err_msg, ScriptMessage(slot), name);
  const char* header = slot == __cfs_NEA ? ScriptGlobalString(sc_PROGRAM_ERROR) : ScriptMessage(__cfs_SYNtX);
  char head[256];
  std::snprintf(head, sizeof head, "%s", header);
  ZYM_MsgPrint(head, 2, err_msg, 0);
}

// Behind a mark's colon: further colons, the level's '>' characters and
// any further '>'. Answers where the attribute's text begins; reports the
// faults when `entry` is given.
char* SkipMarkTail(char* colon, SInt16 ext, EntryType* report) {
  char* q = colon + 1;
  while (*q == ':') {
    if (report) ReportAttribMark(report, __cfs_UES);
    q++;
  }
  for (SInt16 k = 0; k < ext; k++) {
    if (*q == '>')
      q++;
    else if (report)
      ReportAttribMark(report, __cfs_NEA);
  }
  while (*q == '>') {
    if (report) ReportAttribMark(report, __cfs_UEA);
    q++;
  }
  return q;
}

// The attribute's name between `p` and its colon, cut in place.
char* CutName(char* p, char* colon) {
  while (p < colon && IsNameEnd(*p)) p++;
  if (*p == '"' && p < colon) {
    char* close = SkipQuote(p + 1);
    if (close > colon || !*close) close = colon;
    *close = 0;
    return p + 1;
  }
  char* e = p;
  while (e < colon && !IsNameEnd(*e)) e++;
  *e = 0;
  return p;
}

}  // namespace

EntryType* EntryAlloc(const char* name) {
  size_t size = entryAllocSize == kEntryAllocHidden ? sizeof(HiddenEntryType) : sizeof(EntryType);
  auto* entry = static_cast<EntryType*>(ExpMalloc(static_cast<SInt32>(size)));
  if (!entry) return nullptr;
  std::memset(entry, 0, size);
  attribsGeneration++;
  if (name) {
    size_t len = std::strlen(name);
    entry->name = static_cast<char*>(ExpMalloc(static_cast<SInt32>(len + 1)));
    if (!entry->name) {
      ExpFree(entry);
      return nullptr;
    }
    std::memcpy(entry->name, name, len + 1);
  }
  return entry;
}

EntryType* MakeEntry(EntryType* entry, char* buffer, SInt16 line, SInt32 start_offset) {
  attribsGeneration++;
  LiteralKeywordScope keywords;  // for all its records
  entry->owner = nullptr;
  entry->listInfo = nullptr;
  entry->line = line;
  entry->offset = start_offset;
  entry->flags.all = 0;
  char* tokens = buffer;
  char* attributes = nullptr;
  SInt32 attribOffset = 0;
  BreakOffInterface(&tokens, &attributes, &attribOffset);
  if (!DoTokenList(entry, tokens)) return nullptr;
  SInt16 mark = 0;
  SInt16 n = contentlen(entry->types);
  if (n > 0 && (entry->types[n - 1] & kTokenCodeMask) == tModifier) {
    auto value = reinterpret_cast<intptr_t>(entry->tokens[n - 1]);
    if (value == kModifierNoHier)
      mark = -1;
    else if (value == kModifierHier)
      mark = n;
  }
  char empty[1] = {0};
  if (!DoAttribList(entry, attributes ? attributes : empty, mark, 0, attribOffset)) return nullptr;
  return entry;
}

SInt16 DoAttribList(EntryType* entry, char* text, SInt16 mark, SInt16 ext, SInt32 start_offset) {
  // Counting pass: the marks, with the faults of their colons reported.
  SInt16 count = 0;
  bool hierComment = false;
  for (char* p = PassToColonOrGroup(text); *p; p = PassToColonOrGroup(p)) {
    if (*p == '#' && StartsWithKeyword(p, __NHIER)) hierComment = true;
    if (*p == ':' && IsMarkAt(p, ext)) {
      if (count < kListMaxCount) count++;
      p = SkipMarkTail(p, ext, entry);
      continue;
    }
    p = StandardSkip(p);
  }
  if (mark == 0 && hierComment) mark = -1;

  if (entry->attribs) ExpFree(entry->attribs);
  auto bytes = static_cast<SInt32>((count + 1) * sizeof(EntryType*));
  entry->attribs = static_cast<EntryType**>(ExpMalloc(bytes));
  if (!entry->attribs) return 0;
  std::memset(entry->attribs, 0, static_cast<size_t>(bytes));

  char* nameStart = text;
  char* colon = NextMark(text, ext, nullptr);
  for (SInt16 i = 0; i < count && *colon; i++) {
    char* valueStart = SkipMarkTail(colon, ext, nullptr);
    char* name = CutName(nameStart, colon);
    const char* result = ScriptKeyword(__RESULT);
    const char* extResult = ScriptKeyword(__EXT_RESULT);
    if (*result && stricmp_2(name, result) == 0) entry->flags.o.result = 1;
    if (*extResult && stricmp_2(name, extResult) == 0) entry->flags.o.xres = 1;
    EntryType* attribute = EntryAlloc(name);
    if (!attribute) return 0;
    entry->attribs[i] = attribute;
    attribute->owner = entry;
    attribute->line = mark;
    attribute->offset = static_cast<SInt32>(valueStart - text) + start_offset;

    char* next = NextMark(valueStart, ext, &mark);
    char* cut = nullptr;
    char saved = 0;
    char empty[1] = {0};
    char* value = valueStart;
    if (*next) {
      cut = BackUpOverAttribute(next, valueStart - 1);
      saved = *cut;
      *cut = 0;
      if (cut < valueStart) value = empty;
    }
    char* subAttributes = nullptr;
    SInt32 subOffset = 0;
    BreakOffInterface(&value, &subAttributes, &subOffset);
    bool ok = DoTokenList(attribute, value) &&
              DoAttribList(attribute, subAttributes ? subAttributes : empty, mark, static_cast<SInt16>(ext + 1),
                           subOffset);
    if (cut) *cut = saved;
    if (!ok) return 0;
    if (!cut) break;
    nameStart = cut + 1;
    colon = next;
  }
  return 1;
}
