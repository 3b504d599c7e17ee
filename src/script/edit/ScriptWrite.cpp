// Rewriting changed entries: the walk over an entry's parsed tree and its
// old text that copies what did not change and writes what did, the
// token writer, quoting, and the expression actions that ride on the walk.
#include "script/edit/ScriptWrite.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <string>
#include <vector>

#include "foundations/lists/StringUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/messages/Messages.h"
#include "script/edit/ChangeRecords.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/read/ConfigOperators.h"
#include "script/read/ConfigTokenize.h"
#include "script/read/EntryIndex.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryStrings.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"

char undoneDeletionMark[1] = {0};
SInt16 expressionAction = 0;
TokAddrRec* expressionActAddress = nullptr;
ZYMList expressionList = nullptr;
char* expressionWriteBuffer = nullptr;
infstr expressionRead = nullptr;

namespace {

// The editing layer asks for rewrites through this hook.
struct InstallCorrectEntry {
  InstallCorrectEntry() { EntryStringsCorrectEntry = CorrectEntry; }
} installCorrectEntry;

// A cancel in a message of the walk (a quote and a brace in one token)
// unwinds through it. The walk then leaves everything as it found it: the
// old text whole, the marks of the parsed form (token flags, written marks,
// new-attribute marks) as they were, so that the next rewrite still writes
// every change, and no text it was building.
int walkDepth = 0;

struct SavedMark {
  unsigned char* at;
  size_t size;
  unsigned char old[sizeof(SInt32)];
};
std::vector<SavedMark> savedMarks;

// Notes a mark of the parsed form before the walk changes it.
template <typename T>
void Remember(T* at) {
  static_assert(sizeof(T) <= sizeof(SInt32));
  if (walkDepth == 0) return;
  SavedMark mark{reinterpret_cast<unsigned char*>(at), sizeof(T), {}};
  std::memcpy(mark.old, at, sizeof(T));
  savedMarks.push_back(mark);
}

// One level of the walk; the outermost puts the marks back on a cancel.
class WalkLevel {
 public:
  WalkLevel() : unwinding_(std::uncaught_exceptions()) { walkDepth++; }
  ~WalkLevel() {
    if (--walkDepth > 0) return;
    if (std::uncaught_exceptions() > unwinding_)
      for (auto it = savedMarks.rbegin(); it != savedMarks.rend(); ++it) std::memcpy(it->at, it->old, it->size);
    savedMarks.clear();
  }
  WalkLevel(const WalkLevel&) = delete;
  WalkLevel& operator=(const WalkLevel&) = delete;

 private:
  int unwinding_;
};

// A counter raised for a stretch of the walk, lowered however it ends.
class Raised {
 public:
  explicit Raised(int& counter) : counter_(counter) { counter_++; }
  ~Raised() { counter_--; }
  Raised(const Raised&) = delete;
  Raised& operator=(const Raised&) = delete;

 private:
  int& counter_;
};

// The old text cut short at `at` for a stretch of the walk.
class CutText {
 public:
  CutText(char* at, char with) : at_(at), saved_(*at) { *at_ = with; }
  ~CutText() { *at_ = saved_; }
  CutText(const CutText&) = delete;
  CutText& operator=(const CutText&) = delete;

 private:
  char* at_;
  char saved_;
};

// The text a walk made for itself, given back when a cancel unwinds it.
class MadeText {
 public:
  explicit MadeText(infstr* text) : text_(text), unwinding_(std::uncaught_exceptions()) {}
  ~MadeText() {
    if (text_ && *text_ && std::uncaught_exceptions() > unwinding_) {
      tossinfstr(*text_);
      *text_ = nullptr;
    }
  }
  MadeText(const MadeText&) = delete;
  MadeText& operator=(const MadeText&) = delete;

 private:
  infstr* text_;
  int unwinding_;
};

bool IsSep(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r'; }
bool IsSepOrColon(char c) { return IsSep(c) || c == ':'; }

bool EndsInSep(infstr inf) {
  SInt32 n = inflength(inf);
  return n == 0 || IsSep(inftext(inf)[n - 1]);
}

void AppendRun(infstr out, const char* from, const char* to) {
  if (to <= from) return;
  std::string run(from, static_cast<size_t>(to - from));
  infstrcat(out, run.c_str());
}

bool IsBlankOrLineEnd(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The run of blanks, tabs and line ends at the end of `text`.
std::string TrailingBlankRun(const char* text) {
  size_t n = std::strlen(text);
  size_t k = n;
  while (k > 0 && IsBlankOrLineEnd(text[k - 1])) k--;
  return std::string(text + k, n - k);
}

// Removes that run from a built text and gives it.
std::string DropTrailingRun(infstr inf) {
  std::string run = TrailingBlankRun(inftext(inf));
  (*inf)->length -= static_cast<SInt32>(run.size());
  inftext(inf)[(*inf)->length] = 0;
  return run;
}

std::string LineEndsOf(const std::string& run) {
  std::string ends;
  for (char c : run)
    if (c == '\r' || c == '\n') ends += c;
  return ends;
}

void DropTrailingBlanks(infstr inf) {
  while ((*inf)->length > 0 && inftext(inf)[(*inf)->length - 1] == ' ') {
    (*inf)->length--;
    inftext(inf)[(*inf)->length] = 0;
  }
}

// The code of a type word with its compound and distribution marks taken off.
SInt16 BaseCode(SInt16 type) {
  auto code = static_cast<SInt16>(type & kTokenCodeMask & ~kCompoundAssignMark);
  if (code > pDistributeBin) code = static_cast<SInt16>(code - pDistribute);
  return code;
}

// Tokens whose text can be written from their value alone.
bool WrittenFromValue(SInt16 code) {
  return code == tLit || code == tBrackLit || code == tLink || code == tInline || code == tInlineRef;
}

bool CountsAsExpression(SInt16 type) {
  SInt16 code = static_cast<SInt16>(type & kTokenCodeMask);
  return code != tNull && code != tComment && code != tModifier && code != tLabel;
}

EntryType* TargetEntry() {
  if (!expressionAction || !expressionActAddress || !expressionActAddress->from) return nullptr;
  return expressionActAddress->from->entry;
}

// The old text of a literal whose deletion was undone (its placeholder
// carries `undoneDeletionMark`): the literal added back just behind takes
// it as its spelling, and the separators in front of it as its own, so the
// undone text reads as before. Set by `WriteTokens` for one token at a time.
const char* respellSeparators = nullptr;
const char* respellBegin = nullptr;
const char* respellEnd = nullptr;

// While set, a token with no old text of its own is written from its value:
// the contents of an inline entry written into a replaced token have none.
int writeUnmatched = 0;

// Scratch for `GetConfigTok`, which needs room for the rest of the text;
// sized once per run of tokens, since the rest only shrinks along it.
int tokenRunDepth = 0;  // inside a run whose scratch is sized
char* TokenScratch(size_t need) {
  static std::string scratch;
  if (scratch.size() < need + 4) scratch.resize(need + 4);
  return scratch.data();
}

// From `data`, where the next old token begins and ends (`*end` stepped
// back over separators and colons); false when no token follows.
bool FindOldToken(char* data, char** begin, char** end) {
  char* b = data;
  while (*b && IsSepOrColon(*b)) b++;
  *begin = b;
  char* next = GetConfigTok(data, TokenScratch(0));
  if (!next) {
    *end = data + std::strlen(data);
    while (*end > b && IsSepOrColon((*end)[-1])) (*end)--;
    return false;
  }
  char* e = next;
  while (e > b && IsSepOrColon(e[-1])) e--;
  *end = e;
  return true;
}

// True when the old text [begin, end) spells exactly the literal `token`
// of kind `code`: a value set back to what the text says (an undone set)
// keeps the way it was written, quotes or none.
bool OldTextSpells(SInt16 code, const char* token, const char* begin, const char* end) {
  if (!token || end <= begin) return false;
  size_t n = static_cast<size_t>(end - begin);
  size_t len = std::strlen(token);
  char open = code == tLit ? '"' : code == tBrackLit ? '{' : 0;
  char close = code == tLit ? '"' : '}';
  if (!open) return false;
  if (n >= 2 && *begin == open && end[-1] == close)
    return len == n - 2 && std::memcmp(begin + 1, token, len) == 0 && !std::memchr(begin + 1, close, n - 2);
  // A bare word is this literal only where the text read it as one.
  return code == tLit && len == n && std::memcmp(begin, token, n) == 0;
}

// The old text up to the first colon outside a quoted name, the run of
// colons and the run of '>'; sets the record's offset.
char* CopyNameAndColons(EntryType* entry, char* data, infstr out, SInt32 owner_start) {
  char* p = data;
  while (*p && *p != ':') {
    if (*p == '"') {
      p = SkipQuote(p + 1);
      if (*p) p++;
    } else {
      p++;
    }
  }
  while (*p == ':') p++;
  while (*p == '>') p++;
  AppendRun(out, data, p);
  Remember(&entry->offset);
  entry->offset = inflength(out) - owner_start;
  return p;
}

// Writes the current name over the old one, keeping the old quotes and the
// separators in front of it.
char* WriteName(EntryType* entry, char* data, infstr out) {
  char* p = data;
  while (IsSep(*p)) p++;
  AppendRun(out, data, p);
  const char* name = entry->name ? entry->name : "";
  if (*p == '"') {
    infaddchar(out, '"');
    infstrcat(out, name);
    infaddchar(out, '"');
    p = SkipQuote(p + 1);
    if (*p) p++;
    return p;
  }
  std::string copy(name);
  if (entry->owner && NeedQuotes(copy.data(), nullptr, nullptr)) {
    infaddchar(out, '"');
    infstrcat(out, copy.c_str());
    infaddchar(out, '"');
  } else {
    infstrcat(out, name);
  }
  char* colon = p;
  while (*colon && *colon != ':') colon++;
  while (colon > p && IsSep(colon[-1])) colon--;
  return colon;
}

// Where an unchanged (sub)entry's own run of text ends: before the name of
// the next attribute at its depth or above, without trailing separators.
char* EndOfUnchanged(char* data, SInt16 ext) {
  char* colon = SkipTo(data, ':');
  while (*colon && !IsAppropriateColon(colon, ext)) colon = SkipTo(colon + 1, ':');
  char* q = colon;
  if (*colon) {
    while (q > data && IsSep(q[-1])) q--;
    if (q > data && q[-1] == '"') {
      q = q - 1 > data ? SkipBack(q - 2, data, '"', 1) : data;
    } else {
      while (q > data && !IsSepOrColon(q[-1])) q--;
    }
  }
  while (q > data && (IsSep(q[-1]) || q[-1] == 0)) q--;
  return q;
}

// Whether the old text at `data` goes on with the head of `attribute` (its
// name, a colon and `ext` '>' marks). An attribute parsed behind an
// inheritance-on comment carries a positive mark like a new one; only a
// new one is missing from the text.
bool OldTextHoldsAttribute(const char* data, EntryType* attribute, SInt16 ext) {
  const char* name = attribute->name ? attribute->name : "";
  size_t len = std::strlen(name);
  const char* p = data;
  while (IsSep(*p)) p++;
  if (*p == '"') {
    p++;
    if (strincmp_2(p, name, static_cast<SInt32>(len)) != 0 || p[len] != '"') return false;
    p += len + 1;
  } else {
    if (!len || strincmp_2(p, name, static_cast<SInt32>(len)) != 0) return false;
    p += len;
  }
  while (*p == ' ' || *p == '\t') p++;
  if (*p != ':') return false;
  p++;
  for (SInt16 k = 0; k < ext; k++, p++)
    if (*p != '>') return false;
  return *p != '>';
}

// The old text of a new attribute: its line, name, colon and '>' marks,
// and one placeholder per token, so that every token is written from its
// value.
std::string NewAttributeText(EntryType* owner, EntryType* attribute, SInt16 ext) {
  std::string text;
  if (owner->line == -2) {
    text = " ";
  } else {
    text = "\r";
    text.append(static_cast<size_t>(ext + 1), '\t');
  }
  std::string name(attribute->name ? attribute->name : "");
  if (NeedQuotes(name.data(), nullptr, nullptr))
    text += "\"" + name + "\"";
  else
    text += name;
  text += ":";
  text.append(static_cast<size_t>(ext), '>');
  for (SInt16 i = 0; attribute->types && attribute->types[i]; i++) text += " x";
  return text;
}

// Writes the tokens of one (sub)entry (step 3 of the walk).
char* WriteTokens(EntryType* entry, char* data, infstr out) {
  EntryType* target = TargetEntry();
  bool isTarget = target && target == entry;
  SInt16 inComment = 0;
  SInt16 expression = 0;
  // The old texts of the undone deletions just passed, in order: the
  // literals added back behind a run of them take them in the same order.
  struct Deleted {
    char* separators;
    char* begin;
    char* end;
  };
  std::deque<Deleted> deleted;
  TokenScratch(std::strlen(data));
  Raised run(tokenRunDepth);
  for (SInt16 i = 0; entry->types && entry->types[i]; i++) {
    bool counts = CountsAsExpression(entry->types[i]);
    bool act = false;
    if (isTarget) {
      if (expressionAction == expr_READ_ALL || expressionAction == expr_WRITE_ALL)
        act = counts;
      else
        act = i == expressionActAddress->index;
    }
    if (act && expressionAction == expr_WRITE_ALL) {
      if (expressionList && expression < expressionList->count)
        expressionWriteBuffer = static_cast<char*>(GetFromList(expressionList, expression));
      else
        act = false;
    }
    SInt16 word = entry->types[i];
    SInt16 code = BaseCode(word);
    bool literal = code == tLit || code == tBrackLit;
    bool placeholder = code == tNull && (word & kTokenReplacedMark) && !(word & kTokenAddedMark);
    if (literal && (word & kTokenAddedMark) && !act && !writeUnmatched && !deleted.empty()) {
      auto [separators, begin, end] = deleted.front();
      deleted.pop_front();
      if (OldTextSpells(code, entry->tokens[i], begin, end)) {
        respellSeparators = separators;
        respellBegin = begin;
        respellEnd = end;
      }
    } else if (!placeholder) {
      deleted.clear();
    }
    if (placeholder && entry->tokens[i] == undoneDeletionMark && !writeUnmatched) {
      char* begin = nullptr;
      char* end = nullptr;
      FindOldToken(data, &begin, &end);
      deleted.push_back({data, begin, end});
    }
    {
      // Cleared however the token's write ends, a cancel included.
      struct Respelled {
        ~Respelled() { respellSeparators = respellBegin = respellEnd = nullptr; }
      } respelled;
      data = WriteOutTheToken(&entry->types[i], entry->tokens[i], data, out, act ? 1 : 0, &inComment);
    }
    if (act) {
      if (expressionAction == expr_READ_ALL && expressionList) {
        AddToZYMList(expressionList, inftext(expressionRead), 0);
      } else if (expressionAction == expr_WRITE_ALL) {
        TokAddrRec addr{expressionActAddress->from, -1};
        RecordChange(&addr, changeExpression, inftext(expressionRead), expression);
      }
      // A single expression's text stays for the caller to take.
      if (expressionAction == expr_READ_ALL || expressionAction == expr_WRITE_ALL) zeroinf(expressionRead);
    }
    if (counts) expression++;
  }
  return data;
}

}  // namespace

SInt16 IsEntryParent(EntryType* entry, EntryType* parented) {
  for (EntryType* e = parented; e; e = e->owner)
    if (e == entry) return 0;
  return 1;
}

SInt16 IsAppropriateColon(char* temp, SInt16 ext) {
  if (ext <= 0) return 1;
  SInt16 marks = 0;
  for (char* p = temp + 1; *p == '>'; p++) marks++;
  return marks <= ext - 1 ? 1 : 0;
}

char* SkipBack(char* pos, char* minpos, SInt16 target, SInt16 literal) {
  while (pos > minpos && *pos != target) {
    char c = *pos;
    if (target != '"' && c == '}') {
      pos = SkipBack(pos - 1, minpos, '{', literal ? 0 : 1);
    } else if (!literal) {
      if (c == ')')
        pos = SkipBack(pos - 1, minpos, '(', 0);
      else if (c == '"')
        pos = SkipBack(pos - 1, minpos, '"', 1);
      else if (c == ']')
        pos = SkipBack(pos - 1, minpos, '[', 0);
    }
    if (pos > minpos) pos--;
  }
  return pos;
}

SInt16 NeedQuotes(char* token, SInt16* openQuote, SInt16* closeQuote) {
  if (!token || !*token) return 1;
  if (std::strchr(token, '"')) {
    if (openQuote) *openQuote = '{';
    if (closeQuote) *closeQuote = '}';
    if (std::strpbrk(token, "{}")) {
      std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_CAS), token);
      ZYM_MsgPrint("Script Error", 2, err_msg, 18);
      for (char* p = token; *p; p++) {
        if (*p == '{') *p = '[';
        else if (*p == '}') *p = ']';
      }
    }
    return 1;
  }
  if (std::strcmp(token, ";") == 0 || std::strcmp(token, "=>") == 0 || std::strcmp(token, "@>") == 0) return 0;
  // A bare '#' would start a comment and a bare ';' end the token: the
  // value would not read back.
  if (std::strpbrk(token, "#;")) return 1;
  char* p = token;
  while (*p >= '0' && *p <= '9') p++;
  if (p[0] == '%' && p[1] == 0) return 0;
  const char* owner = ScriptKeyword(__OWNER_OP);
  const char* self = ScriptKeyword(__THIS_OP);
  if ((*owner && stricmp_2(token, owner) == 0) || (*self && stricmp_2(token, self) == 0)) return 1;
  for (; *p; p++) {
    char c = *p;
    if (IsSep(c) || c == ':' || c == ']' || c == ')') return 1;
    for (SInt16 row = 0; row < kOperatorCount; row++)
      if (ops1[row] == c && (!ops2[row] || ops2[row] == p[1])) return 1;
  }
  return 0;
}

char* WriteOutTheToken(SInt16* in_type, char* token, char* data, infstr newdata, SInt16 doExpAct,
                       SInt16* in_comment) {
  WalkLevel level;
  if (tokenRunDepth == 0) TokenScratch(std::strlen(data));
  SInt16 word = *in_type;
  SInt16 code = BaseCode(word);
  bool added = (word & kTokenAddedMark) != 0;
  bool replaced = (word & kTokenReplacedMark) != 0;
  auto clearFlags = [&] {
    if (!(*in_type & (kTokenAddedMark | kTokenReplacedMark))) return;
    Remember(in_type);
    *in_type = static_cast<SInt16>(*in_type & ~(kTokenAddedMark | kTokenReplacedMark));
  };

  if (code == tComment) {
    char* p = data;
    while (*p && *p != '#') p++;
    while (*p && *p != '\r' && *p != '\n') p++;
    AppendRun(newdata, data, p);
    *in_comment = 1;
    clearFlags();
    return p;
  }
  bool afterComment = *in_comment != 0;
  *in_comment = 0;
  if (added && code == tNull) {
    clearFlags();
    return data;
  }

  char* begin = data;
  char* end = data;
  if (!added) {
    FindOldToken(data, &begin, &end);
    if (replaced && !writeUnmatched && OldTextSpells(code, token, begin, end)) replaced = false;
    if (replaced || (writeUnmatched && WrittenFromValue(code))) {
      // Skipped with the separators before it; a token of a text made up
      // for it (a new attribute, a fresh inline entry) is written anew.
      replaced = true;
      data = end;
    } else if (code != tNull && code != tInline && code != tInlineRef && code != tListGroup) {
      AppendRun(newdata, data, begin);
      if (doExpAct) {
        infstrcpycnt(expressionRead, begin, static_cast<SInt32>(end - begin));
        if (expressionAction < 0) {
          if (!EndsInSep(newdata)) infaddchar(newdata, ' ');
          infstrcat(newdata, expressionWriteBuffer ? expressionWriteBuffer : "");
          clearFlags();
          return end;
        }
      }
      AppendRun(newdata, begin, end);
      clearFlags();
      return end;
    }
  }

  SInt32 start = inflength(newdata);
  if (code == tNull) {
    // nothing is written
  } else if (added || replaced) {
    if (afterComment) infstrcat(newdata, "\r\t");
    if (doExpAct && expressionAction < 0) {
      const char* buffer = expressionWriteBuffer ? expressionWriteBuffer : "";
      if (!EndsInSep(newdata) && !IsSep(buffer[0])) infaddchar(newdata, ' ');
      infstrcat(newdata, buffer);
      infstrcpy(expressionRead, "_x_");
      if (*data && !IsSep(*data) && !EndsInSep(newdata)) infaddchar(newdata, ' ');
      clearFlags();
      return data;
    }
    if (respellBegin && respellSeparators && respellSeparators < respellBegin && !EndsInSep(newdata))
      AppendRun(newdata, respellSeparators, respellBegin);
    else if (!EndsInSep(newdata))
      infaddchar(newdata, ' ');
    switch (code) {
      case tLit:
      case tBrackLit: {
        SInt16 open = code == tLit ? '"' : '{';
        SInt16 close = code == tLit ? '"' : '}';
        if (respellBegin) {
          AppendRun(newdata, respellBegin, respellEnd);
        } else if (NeedQuotes(token, &open, &close)) {
          infaddchar(newdata, open);
          infstrcat(newdata, token ? token : "");
          infaddchar(newdata, close);
        } else {
          infstrcat(newdata, token);
        }
        break;
      }
      case tLink: {
        auto* ref = reinterpret_cast<EntryRef*>(token);
        std::string name = ref && ref->entry && ref->entry->name ? ref->entry->name : "";
        SInt16 open = '"';
        SInt16 close = '"';
        if (NeedQuotes(name.data(), &open, &close)) {
          infaddchar(newdata, open);
          infstrcat(newdata, name.c_str());
          infaddchar(newdata, close);
        } else {
          infstrcat(newdata, name.c_str());
        }
        break;
      }
      case tInline:
      case tInlineRef: {
        auto* inl = reinterpret_cast<InlineType*>(token);
        if (!inl) break;
        if ((inl->nameType & kTokenCodeMask) != tLit || (inl->name && inl->name[0])) {
          Remember(&inl->nameType);
          inl->nameType = static_cast<SInt16>(inl->nameType | kTokenReplacedMark);
          char empty[1] = {0};
          SInt16 noComment = 0;
          WriteOutTheToken(&inl->nameType, inl->name, empty, newdata, 0, &noComment);
          DropTrailingBlanks(newdata);
        }
        infaddchar(newdata, code == tInline ? '[' : '(');
        if (inl->entry) {
          Remember(&inl->entry->version[2]);
          RaiseTreeVersion(inl->entry);
          char empty[1] = {0};
          char* inner = empty;
          Raised fresh(writeUnmatched);
          CorrectEntryRecurs(inl->entry, &inner, &newdata, 0, 0, 1, 0, inflength(newdata));
        }
        infaddchar(newdata, code == tInline ? ']' : ')');
        break;
      }
      default:
        break;
    }
    if (*data && !IsSep(*data)) infaddchar(newdata, ' ');
  } else {
    // An unchanged inline entry, inline reference or token group: its
    // contents are walked, since they may have changed.
    if (doExpAct && expressionAction < 0) {
      infstrcpycnt(expressionRead, begin, static_cast<SInt32>(end - begin));
      if (!EndsInSep(newdata)) infaddchar(newdata, ' ');
      infstrcat(newdata, expressionWriteBuffer ? expressionWriteBuffer : "");
      if (*end && !IsSep(*end)) infaddchar(newdata, ' ');
      clearFlags();
      return end;
    }
    AppendRun(newdata, data, begin);
    char closing = code == tInline ? ']' : ')';
    char opening = code == tInline ? '[' : '(';
    char* open = end - 1 > begin && end[-1] == closing ? SkipBack(end - 2, begin, opening, 0) : nullptr;
    if (!open || *open != opening) {
      AppendRun(newdata, begin, end);  // not the shape it was parsed from: kept as it stands
    } else {
      EntryType* inner = nullptr;
      if (code == tListGroup) {
        inner = reinterpret_cast<EntryType*>(token);
      } else {
        auto* inl = reinterpret_cast<InlineType*>(token);
        inner = inl ? inl->entry : nullptr;
        if (inl) {
          char* rest = nullptr;
          {
            CutText cut(open, 0);
            SInt16 noComment = 0;
            rest = WriteOutTheToken(&inl->nameType, inl->name, begin, newdata, 0, &noComment);
          }
          AppendRun(newdata, rest, open);
        }
      }
      infaddchar(newdata, opening);
      {
        CutText cut(end - 1, 0);
        char* contents = open + 1;
        if (inner)
          CorrectEntryRecurs(inner, &contents, &newdata, 0, 0, 1, 0, inflength(newdata));
        else
          infstrcat(newdata, contents);
      }
      infaddchar(newdata, closing);
    }
    data = end;
  }
  if (doExpAct && expressionAction > 0) {
    const char* written = inftext(newdata) + start;
    while (*written && IsSep(*written)) written++;
    infstrcpy(expressionRead, written);
  }
  clearFlags();
  return data;
}

SInt16 CorrectEntryRecurs(EntryType* entry, char** inData, infstr* inHere, SInt16 ext, SInt16 skipColons,
                          SInt16 trailSpaces, SInt16 force_entry_name, SInt32 owner_start) {
  WalkLevel level;
  bool made = !*inHere;
  if (made) *inHere = newinfstr(500);
  MadeText own(made ? inHere : nullptr);
  infstr out = *inHere;
  if (!out || !entry) return 1;
  char* data = *inData;
  EntryType* target = TargetEntry();
  bool acted = target && IsEntryParent(entry, target) == 0;
  if (force_entry_name == 0 && !acted && entry->version[1] == entry->version[2] && !writeUnmatched) {
    if (!skipColons) {
      infstrcat(out, data);
      *inData = data + std::strlen(data);
      return 1;
    }
    data = CopyNameAndColons(entry, data, out, owner_start);
    // A whole top-level entry unchanged is its whole text, attributes too.
    char* stop = ext == 0 ? data + std::strlen(data) : EndOfUnchanged(data, ext);
    AppendRun(out, data, stop);
    data = stop;
  } else {
    if (skipColons) {
      if (force_entry_name) data = WriteName(entry, data, out);
      data = CopyNameAndColons(entry, data, out, owner_start);
    } else {
      Remember(&entry->offset);
      entry->offset = inflength(out) - owner_start;
    }
    data = WriteTokens(entry, data, out);
    SInt32 base = owner_start + entry->offset;
    for (EntryType** a = entry->attribs; a && *a; a++) {
      EntryType* attribute = *a;
      if (attribute->line == -3 && writeUnmatched) {
        continue;  // no old text to consume
      } else if (attribute->line == -3) {
        infstr scratch = nullptr;
        CorrectEntryRecurs(attribute, &data, &scratch, static_cast<SInt16>(ext + 1), 1, 1, 0, 0);
        // The line break that ended the deleted text now ends the text
        // before it, so no indentation is left dangling.
        if (scratch) {
          std::string tail = TrailingBlankRun(inftext(scratch));
          DropTrailingRun(out);
          infstrcat(out, tail.c_str());
          tossinfstr(scratch);
        }
      } else if (writeUnmatched || attribute->flags.o.unwritten ||
                 (attribute->line > 0 && !OldTextHoldsAttribute(data, attribute, ext))) {
        // Written in front of the line ends that close the text so far, so
        // that the entry still ends its last line.
        std::string ends;
        if (entry->line != -2) ends = LineEndsOf(DropTrailingRun(out));
        std::string text = NewAttributeText(entry, attribute, ext);
        char* substitute = text.data();
        {
          Raised fresh(writeUnmatched);
          CorrectEntryRecurs(attribute, &substitute, &out, static_cast<SInt16>(ext + 1), 1, 0, 0, base);
        }
        out = *inHere;
        infstrcat(out, ends.c_str());
        Remember(&attribute->line);
        Remember(&attribute->flags.all);
        attribute->line = 0;
        attribute->flags.o.unwritten = 0;
      } else {
        CorrectEntryRecurs(attribute, &data, &out, static_cast<SInt16>(ext + 1), 1, 1, force_entry_name, base);
        out = *inHere;
      }
    }
  }
  if (trailSpaces) {
    char* p = data;
    while (IsSepOrColon(*p)) p++;
    AppendRun(out, data, p);
    data = p;
  }
  // Text of a whole entry that its parsed form does not account for (a
  // head the parser passed over) is kept as it stands.
  if (ext == 0 && *data) {
    infstrcat(out, data);
    data += std::strlen(data);
  }
  *inData = data;
  Remember(&entry->version[1]);
  entry->version[1] = entry->version[2];
  return 1;
}

namespace {

// A hidden entry of the table keeps its text behind its name; a temporary
// entry, also not in the text, keeps only a name and is not in the table.
bool IsHiddenTableEntry(EntryType* entry) {
  if (!EntryTable || !entry->name || tableHashSize <= 0) return false;
  for (EntryTableRec* rec = EntryTable[Hash(entry->name)]; rec; rec = rec->next)
    if (rec->entry == entry) return rec->findable == 0;
  return false;
}

// A copy of the built text in the script's zone.
char* ScriptZoneCopy(infstr text) {
  ExpZoneRec* saved = nullptr;
  bool switched = currentScript && currentScript->zone;
  if (switched) saved = SetCurExpZone(currentScript->zone);
  SInt32 n = inflength(text);
  auto* copy = static_cast<char*>(ExpMalloc(n + 1));
  if (copy) std::memcpy(copy, inftext(text), static_cast<size_t>(n) + 1);
  if (switched) SetCurExpZone(saved);
  return copy;
}

void ScriptZoneFree(char* text) {
  ExpZoneRec* saved = nullptr;
  bool switched = currentScript && currentScript->zone;
  if (switched) saved = SetCurExpZone(currentScript->zone);
  ExpFree(text);
  if (switched) SetCurExpZone(saved);
}

// The slot of a top-level entry of the text, or -1.
SInt16 SlotOfEntry(EntryType* entry) {
  if (!ConfigLocations || entry->line < 1 || entry->line > NumConfigLocations) return -1;
  SInt16 slot = ConfigLocations[entry->line];
  if (slot < 0 || slot >= NumConfigStrings || !IsConfigString(ConfigStrings[slot])) return -1;
  return slot;
}

// Rewrites the config string of a top-level entry of the text; false when
// the new text could not be stored (the old one then stays).
bool RewriteSlot(EntryType* entry, SInt16 slot, SInt16 force_entry_name) {
  char* old = ConfigStrings[slot];
  char* data = old;
  infstr built = nullptr;
  CorrectEntryRecurs(entry, &data, &built, 0, 1, 1, force_entry_name, 0);
  if (!built) return false;
  char* copy = ScriptZoneCopy(built);
  tossinfstr(built);
  if (!copy) return false;
  ScriptZoneFree(old);
  ConfigStrings[slot] = copy;
  EntryIndexReplaced(entry->line);
  configStringsVersion++;
  return true;
}

// Whether the name is a block holding the definition behind it (name,
// NUL, ':', text) and not a plain name, so that the text behind it may be
// read and the name's NUL turned into a colon.
bool HasDefinitionBehindName(char* block) {
  ExpZoneRec* zone = currentScript && currentScript->zone ? currentScript->zone : curExpZone;
  if (!zone || !ExpZoneContains(zone, block)) return false;
  SInt32 size = CheckAllocInExpZone(zone, block, 0);
  size_t len = std::strlen(block);
  return size > 0 && static_cast<size_t>(size) >= len + 2 && block[len + 1] == ':';
}

bool RewriteHidden(EntryType* entry, SInt16 force_entry_name) {
  char* block = entry->name;
  if (!HasDefinitionBehindName(block)) return false;
  size_t len = std::strlen(block);
  infstr built = nullptr;
  {
    CutText definition(block + len, ':');
    char* data = block;
    CorrectEntryRecurs(entry, &data, &built, 0, 1, 1, force_entry_name, 0);
  }
  if (!built) return false;
  char* copy = ScriptZoneCopy(built);
  tossinfstr(built);
  if (!copy) return false;
  if (std::strlen(copy) > len && copy[len] == ':') copy[len] = 0;
  ScriptZoneFree(block);
  entry->name = copy;
  configStringsVersion++;
  return true;
}

}  // namespace

void CorrectEntry(EntryType* entry, SInt16 force_entry_name) {
  if (!entry) return;
  if (force_entry_name != -1 && entry->version[3] == entry->version[2]) return;
  if (force_entry_name == -1) force_entry_name = 0;
  bool done = false;
  if (entry->line == -1) {
    // A temporary entry's name is not a text block: it is never rewritten.
    if (!IsHiddenTableEntry(entry)) return;
    done = RewriteHidden(entry, force_entry_name);
  } else {
    SInt16 slot = SlotOfEntry(entry);
    // A text the script editor replaced is newer than the parsed form.
    if (slot < 0 || (ConfigUpdates && ConfigUpdates[entry->line])) return;
    done = RewriteSlot(entry, slot, force_entry_name);
  }
  if (done) entry->version[3] = entry->version[2];
}

void CorrectAllEntries(CorrectPatchProc PatchProc) {
  if (!EntryTable) return;
  for (SInt16 b = 0; b < tableHashSize; b++) {
    for (EntryTableRec* rec = EntryTable[b]; rec; rec = rec->next) {
      EntryType* entry = rec->entry;
      if (!entry || entry->line <= 0 || entry->version[3] == entry->version[2]) continue;
      if (ConfigUpdates && entry->line <= NumConfigLocations && ConfigUpdates[entry->line]) continue;
      SInt16 slot = SlotOfEntry(entry);
      if (slot < 0 || !RewriteSlot(entry, slot, 0)) continue;
      entry->version[3] = entry->version[2];
      if (PatchProc) PatchProc(entry);
    }
  }
}

void UpdateAllEntries() {
  if (!EntryTable || !ConfigUpdates) return;
  // Names first: a lookup replaces records in the chains being walked.
  std::vector<std::string> names;
  for (SInt16 b = 0; b < tableHashSize; b++)
    for (EntryTableRec* rec = EntryTable[b]; rec; rec = rec->next) {
      EntryType* entry = rec->entry;
      if (entry && entry->name && entry->line > 0 && entry->line <= NumConfigLocations && ConfigUpdates[entry->line])
        names.emplace_back(entry->name);
    }
  for (auto& name : names) LocateEntry(name.data());
}
