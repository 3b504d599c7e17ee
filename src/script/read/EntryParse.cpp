// Parsing an entry text into an `EntryType` tree: the entry's own tokens,
// then its attribute lines, each attribute again with tokens and deeper
// attribute lines (one '>' behind the colon per level), with the
// inheritance marks that '@' inheritance reads.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "foundations/lists/StringUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/read/ChangeRecording.h"
#include "script/read/ConfigCompile.h"
#include "script/read/ConfigTokenize.h"
#include "script/read/EntryTable.h"
#include "script/read/FoldedNames.h"

namespace {

bool IsNameEnd(char c) { return IsTokenSeparator(c); }

// A colon marks an attribute at depth `ext` when the character ext + 1
// places behind it is not '>' (a text that ends sooner has none there).
bool IsMarkAt(const char* colon, SInt16 ext) {
  for (SInt16 k = 1; k <= ext; k++)
    if (!colon[k]) return true;
  return colon[ext + 1] != '>';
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

// The attribute's name between `p` and its colon, cut in place; its
// length in `*len`.
char* CutName(char* p, char* colon, size_t* len) {
  while (p < colon && IsNameEnd(*p)) p++;
  if (*p == '"' && p < colon) {
    char* close = SkipQuote(p + 1);
    if (close > colon || !*close) close = colon;
    *close = 0;
    *len = static_cast<size_t>(close - (p + 1));
    return p + 1;
  }
  char* e = p;
  while (e < colon && !IsNameEnd(*e)) e++;
  *e = 0;
  *len = static_cast<size_t>(e - p);
  return p;
}

// Whether `name` is the keyword `word` (letters folded); most names differ
// from it in their first letter already.
bool IsKeywordName(const char* name, const char* word) {
  return *word && FoldedNameChar(*name) == FoldedNameChar(*word) && stricmp_2(name, word) == 0;
}

// `EntryAlloc` of a name whose length is known.
EntryType* EntryAllocNamed(const char* name, size_t len) {
  size_t size = entryAllocSize == kEntryAllocHidden ? sizeof(HiddenEntryType) : sizeof(EntryType);
  auto* entry = static_cast<EntryType*>(ExpMalloc(static_cast<SInt32>(size)));
  if (!entry) return nullptr;
  std::memset(entry, 0, size);
  attribsGeneration++;
  if (name) {
    entry->name = static_cast<char*>(ExpMalloc(static_cast<SInt32>(len + 1)));
    if (!entry->name) {
      ExpFree(entry);
      return nullptr;
    }
    std::memcpy(entry->name, name, len);
    entry->name[len] = 0;
  }
  return entry;
}

}  // namespace

EntryType* EntryAlloc(const char* name) { return EntryAllocNamed(name, name ? std::strlen(name) : 0); }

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

namespace {

// What the one walk over an attribute text finds at each mark: where its
// colon is and where its value begins, the inheritance comment that last
// stands behind it before the next mark (or `kNoMarkChange`), and whether
// a colon that marks nothing at this depth stands there too (only then can
// the value hold deeper attributes).
constexpr SInt16 kNoMarkChange = 1;
struct MarkPlace {
  char* colon;
  char* valueStart;
  SInt16 markAfter;
  bool colonAfter;
};

// Most attribute texts have a handful of marks; more go to a block of the
// memory layer, released on every way out.
constexpr size_t kLocalMarks = 16;
class MarkPlaces {
 public:
  MarkPlaces() = default;
  ~MarkPlaces() {
    if (block_) Free(block_);
  }
  MarkPlaces(const MarkPlaces&) = delete;
  MarkPlaces& operator=(const MarkPlaces&) = delete;

  // Room for one more; false when the memory layer refused it.
  bool Add(const MarkPlace& place) {
    if (count_ == capacity_ && !Grow()) return false;
    places_[count_++] = place;
    return true;
  }
  MarkPlace& back() { return places_[count_ - 1]; }
  MarkPlace& operator[](size_t i) { return places_[i]; }
  size_t size() const { return count_; }

 private:
  bool Grow() {
    size_t capacity = capacity_ * 4;
    auto* block = reinterpret_cast<MarkPlace*>(Malloc(static_cast<SInt32>(capacity * sizeof(MarkPlace))));
    if (!block) return false;
    std::memcpy(static_cast<void*>(block), places_, count_ * sizeof(MarkPlace));
    if (block_) Free(block_);
    block_ = reinterpret_cast<char*>(block);
    places_ = block;
    capacity_ = capacity;
    return true;
  }

  MarkPlace local_[kLocalMarks];
  MarkPlace* places_ = local_;
  char* block_ = nullptr;
  size_t count_ = 0;
  size_t capacity_ = kLocalMarks;
};

// What `DoAttribList` makes of an empty text: an empty list of attributes.
SInt16 NoAttributes(EntryType* entry) {
  if (entry->attribs) ExpFree(entry->attribs);
  entry->attribs = static_cast<EntryType**>(ExpMalloc(static_cast<SInt32>(sizeof(EntryType*))));
  if (!entry->attribs) return 0;
  entry->attribs[0] = nullptr;
  return 1;
}

}  // namespace

SInt16 DoAttribList(EntryType* entry, char* text, SInt16 mark, SInt16 ext, SInt32 start_offset) {
  // One walk over the text: the marks, with the faults of their colons
  // reported, and what stands between them. The text is cut up only
  // after it, and only in front of the mark at hand, so the places hold.
  MarkPlaces places;
  SInt16 count = 0;
  bool hierComment = false;
  char* p = PassToColonOrGroup(text);
  for (; *p; p = PassToColonOrGroup(p)) {
    if (*p == '#' && places.size() > 0) {
      if (StartsWithKeyword(p, __NHIER)) {
        hierComment = true;
        places.back().markAfter = 0;
      } else if (StartsWithKeyword(p, __NNOHIER)) {
        places.back().markAfter = -1;
      }
    } else if (*p == '#' && StartsWithKeyword(p, __NHIER)) {
      hierComment = true;
    }
    if (*p == ':' && IsMarkAt(p, ext)) {
      char* colon = p;
      p = SkipMarkTail(p, ext, entry);
      // Only the marks that become attributes and the one behind the last
      // are wanted.
      if (places.size() <= static_cast<size_t>(kListMaxCount) && !places.Add(MarkPlace{colon, p, kNoMarkChange, false}))
        return 0;
      if (count < kListMaxCount) count++;
      continue;
    }
    if (*p == ':' && places.size() > 0) places.back().colonAfter = true;
    p = StandardSkip(p);
  }
  char* end = p;
  if (mark == 0 && hierComment) mark = -1;

  if (entry->attribs) ExpFree(entry->attribs);
  auto bytes = static_cast<SInt32>((count + 1) * sizeof(EntryType*));
  entry->attribs = static_cast<EntryType**>(ExpMalloc(bytes));
  if (!entry->attribs) return 0;
  std::memset(entry->attribs, 0, static_cast<size_t>(bytes));
  if (count == 0) return 1;

  const char* result = ScriptKeyword(__RESULT);
  const char* extResult = ScriptKeyword(__EXT_RESULT);
  char* nameStart = text;
  for (SInt16 i = 0; i < count; i++) {
    const MarkPlace& at = places[static_cast<size_t>(i)];
    char* colon = at.colon;
    char* valueStart = at.valueStart;
    size_t nameLen = 0;
    char* name = CutName(nameStart, colon, &nameLen);
    if (IsKeywordName(name, result)) entry->flags.o.result = 1;
    if (IsKeywordName(name, extResult)) entry->flags.o.xres = 1;
    EntryType* attribute = EntryAllocNamed(name, nameLen);
    if (!attribute) return 0;
    entry->attribs[i] = attribute;
    attribute->owner = entry;
    attribute->line = mark;
    attribute->offset = static_cast<SInt32>(valueStart - text) + start_offset;

    if (at.markAfter != kNoMarkChange) mark = at.markAfter;
    bool last = static_cast<size_t>(i) + 1 >= places.size();
    char* next = last ? end : places[static_cast<size_t>(i) + 1].colon;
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
    // Without a colon behind the mark there are no deeper attributes to
    // break off.
    if (at.colonAfter) BreakOffInterface(&value, &subAttributes, &subOffset);
    bool ok = DoTokenList(attribute, value) &&
              (subAttributes && *subAttributes
                   ? DoAttribList(attribute, subAttributes, mark, static_cast<SInt16>(ext + 1), subOffset)
                   : NoAttributes(attribute));
    if (cut) *cut = saved;
    if (!ok) return 0;
    if (!cut) break;
    nameStart = cut + 1;
  }
  return 1;
}
