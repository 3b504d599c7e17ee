// Expression texts and names: reading and replacing the source text of an
// entry's value tokens (straight from the current text, or through the
// writer's walk over the entry), finding attribute heads in entry texts,
// and giving entries and attributes new names.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundations/lists/StringUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/messages/Messages.h"
#include "script/edit/ChangeRecords.h"
#include "script/edit/EditInterface.h"
#include "script/edit/ScriptWrite.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/read/ConfigTokenize.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryStrings.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"

namespace {

// The string list `CopyEntry` reuses between calls.
ZYMList copyList = nullptr;

bool IsSep(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r'; }

void CantWrite(const char* msg_tmpl, EntryRef* ref) {
  ConfigErr = CantSetTok;
  if (flagMask[0] & kQuietCantSetToken) return;
  std::snprintf(err_msg, sizeof err_msg, msg_tmpl, BuildErrorName(ref));
  ZYM_MsgPrint("Script Error", 2, err_msg, 0);
}

SInt16 TokenCount(EntryType* entry) { return entry && entry->types ? contentlen(entry->types) : 0; }

// The live config string of a top-level entry of the text, or null.
char* EntryIndexString(EntryType* top) {
  if (!ConfigLocations || top->line < 1 || top->line > NumConfigLocations) return nullptr;
  SInt16 slot = ConfigLocations[top->line];
  if (slot < 0 || slot >= NumConfigStrings || !IsConfigString(ConfigStrings[slot])) return nullptr;
  return ConfigStrings[slot];
}

// Whether the first `upTo` tokens of `entry` are all values, so that the
// config tokens of its text line up with its expressions.
bool OnlyValuesUpTo(EntryType* entry, SInt16 upTo) {
  if (upTo > TokenCount(entry)) return false;
  for (SInt16 i = 0; i < upTo; i++)
    if (!IsValueToken(entry->types[i])) return false;
  return true;
}

// Reads expressions 0 to `which` straight from the current text; false
// when the text cannot be used.
bool ReadFromText(EntryRef* ref, EntryType* top, SInt16 which, SInt16 action, ZYMList list) {
  char* string = EntryIndexString(top);
  if (!string) return false;
  if (!OnlyValuesUpTo(ref->entry, static_cast<SInt16>(which + 1))) return false;
  char* text = ReadDownToEntry(ref->entry, string);
  if (!text) return false;
  std::vector<char> token(std::strlen(text) + 5);
  char* at = text;
  for (SInt16 i = 0; i <= which; i++) {
    token[0] = 0;
    at = at ? GetConfigTok(at, token.data()) : nullptr;
    if (!at && !token[0]) return false;
    if (action == expr_READ_ALL && list) AddToZYMList(list, token.data(), 0);
  }
  if (action == expr_READ_EXPR) infstrcpy(expressionRead, token.data());
  return true;
}

// The replacement text of a hidden entry's name block: the new name, its
// NUL, then the block's ':' and text; null for any other entry.
char* HiddenBlockWithName(EntryType* entry, const char* newName) {
  if (entry->line != -1 || !entry->name) return nullptr;
  char* copy = CopyEntryDefinition(entry);
  if (!copy) return nullptr;
  size_t oldLength = std::strlen(copy);
  char* block = nullptr;
  if (copy[oldLength + 1] == ':') {
    const char* rest = copy + oldLength + 1;
    size_t nameLength = std::strlen(newName);
    size_t restLength = std::strlen(rest);
    block = static_cast<char*>(ExpMalloc(static_cast<SInt32>(nameLength + 1 + restLength + 1)));
    if (block) {
      std::memcpy(block, newName, nameLength + 1);
      std::memcpy(block + nameLength + 1, rest, restLength + 1);
    }
  }
  ExpFree(copy);
  return block;
}

}  // namespace

// Does `action` on expression `which` of `ref`'s entry; for reads the
// text is left in `expressionRead`. 1 when the expression exists.
static SInt16 ExpressionActionFor(EntryRef* ref, SInt16 which, void* expr, SInt16 action) {
  if (!ValidRef(ref) || !ref->entry) return 0;
  if (action < 0) {
    if (IsByValueInline(ref)) {
      CantWrite(ScriptMessage(__cfs_EKTI), ref);
      return 0;
    }
    if (ref->b.type == FILE_LIST_REFERENCE) {
      CantWrite("Can't set an expression of a file reference: %200s", ref);
      return 0;
    }
  }
  if (which < 0) return 0;
  TokAddrRec address{ref, static_cast<SInt16>(which + 1)};
  if (!UndoAddress2Address(&address, -1)) return 0;
  EntryType* top = TopEntry(ref->entry);
  if (!top) return 0;
  CorrectEntry(top, 0);
  if (!expressionRead) expressionRead = newinfstr(256);
  if (!expressionRead) return 0;
  zeroinf(expressionRead);
  auto* list = static_cast<ZYMList>(expr);
  if (action > 0 && ref->b.type != INLINE_REFERENCE && top->version[2] == top->version[3] && top->line > 0) {
    SInt16 last = action == expr_READ_ALL ? static_cast<SInt16>(CountExpressions(ref) - 1) : which;
    if (last < 0 || ReadFromText(ref, top, last, action, list)) return 1;
    zeroinf(expressionRead);
  }
  if (ref->b.type == FILE_LIST_REFERENCE) {
    // A read: the file's words stand as they are.
    SInt16 n = TokenCount(top);
    if (action == expr_READ_EXPR) {
      if (which >= n) return 0;
      infstrcpy(expressionRead, top->tokens[which] ? top->tokens[which] : "");
    } else if (list) {
      for (SInt16 i = 0; i < n; i++) AddToZYMList(list, top->tokens[i] ? top->tokens[i] : "", 0);
    }
    return 1;
  }
  SInt16 savedAction = expressionAction;
  TokAddrRec* savedAddress = expressionActAddress;
  ZYMList savedList = expressionList;
  char* savedBuffer = expressionWriteBuffer;
  if (action == expr_WRITE_EXPR) expressionWriteBuffer = static_cast<char*>(expr);
  if (action == expr_WRITE_ALL) {
    TokAddrRec whole{ref, -1};
    RecordChange(&whole, changeAllExpressions, nullptr, 0);
  }
  if (action == expr_WRITE_ALL || action == expr_READ_ALL) expressionList = list;
  expressionAction = action;
  expressionActAddress = &address;
  auto restore = [&] {
    expressionAction = savedAction;
    expressionActAddress = savedAddress;
    expressionList = savedList;
    expressionWriteBuffer = savedBuffer;
  };
  try {
    CorrectEntry(top, -1);
  } catch (...) {
    // A cancel from a message of the writer: the hand-over must not point
    // at this frame any longer.
    restore();
    throw;
  }
  restore();
  if (action == expr_WRITE_EXPR) {
    TokAddrRec whole{ref, -1};
    RecordChange(&whole, changeExpression, inftext(expressionRead), which);
  }
  if (action < 0) {
    if (top->line > 0 && ConfigUpdates && top->line <= NumConfigLocations)
      ConfigUpdates[top->line] = 2;
    else if (top->line == -1)
      RemakeHiddenEntry(top);
  }
  return 1;
}

SInt16 GetOrSetExpression(EntryRef* ref, SInt16 which, char* expr, SInt16 buflen, SInt16 action) {
  if (!ExpressionActionFor(ref, which, expr, action)) return 0;
  if (action == expr_READ_EXPR && expr && buflen > 0) nstrcpy(expr, inftext(expressionRead), buflen);
  if (action == expr_READ_ALL || action == expr_WRITE_ALL) return 1;
  return expr ? static_cast<SInt16>(static_cast<unsigned char>(expr[0])) : 0;
}

SInt16 ReadExpressionText(EntryRef* ref, SInt16 which, infstr out) {
  if (!out) return 0;
  zeroinf(out);
  if (!ExpressionActionFor(ref, which, nullptr, expr_READ_EXPR)) return 0;
  infstrcpy(out, inftext(expressionRead));
  return 1;
}

SInt16 GetAllExpressions(EntryRef* ref, ZYMList strings) {
  if (!strings) return 0;
  ExpressionActionFor(ref, 0, strings, expr_READ_ALL);
  return strings->count;
}

void SetAllExpressions(EntryRef* ref, ZYMList strings) {
  if (!ValidateRef(ref)) return;
  SInt16 n = strings ? strings->count : 0;
  SInt16 have = CountExpressions(ref);
  // The whole text first, before the deletions and placeholders below: an
  // undo puts it back as it was written, and those edits go with it.
  if (have != n) {
    TokAddrRec whole{ref, -1};
    RecordChange(&whole, changeAllExpressions, nullptr, 0);
  }
  if (have > n) KillAllToksAfter(ref, n, 1);
  while (have < n) {
    AddATok(ref, -1, 0, const_cast<char*>("x"));
    SInt16 now = CountExpressions(ref);
    if (now <= have) return;  // refused: the texts would land on other expressions
    have = now;
  }
  if (n > 0) ExpressionActionFor(ref, 0, strings, expr_WRITE_ALL);
}

void CopyEntry(EntryRef* to, EntryRef* from) {
  if (!copyList) copyList = InitZYMList(0, Cstring, 10);
  if (!copyList) return;
  ZeroList(copyList);
  FreezeList(copyList);
  GetAllExpressions(from, copyList);
  SetAllExpressions(to, copyList);
  ThawList(copyList);
  ZeroList(copyList);
}

SInt16 LookForAttributeStart(char* text, SInt16 start, char* name, SInt16 depth) {
  if (!text) return 0;
  const char* want = name ? name : "";
  size_t nameLength = std::strlen(want);
  SInt32 pos = start;
  bool quoted = false;
  while (text[pos]) {
    bool found = quoted;
    quoted = false;
    if (!found && nameLength && startsWith(text + pos, want) && (pos == 0 || IsSep(text[pos - 1]))) {
      found = true;
      pos += static_cast<SInt32>(nameLength);
    }
    if (found) {
      while (IsSep(text[pos])) pos++;
      if (text[pos] != ':') continue;
      char next = text[pos + 1];
      if (depth == 0) {
        if (next == ':') return static_cast<SInt16>(pos + 2);
      } else if (depth < 0) {
        if (next == '[') return static_cast<SInt16>(pos + 2);
      } else if (depth == 1) {
        return static_cast<SInt16>(pos + 1);
      } else {
        SInt32 marks = 0;
        while (marks < depth - 1 && text[pos + 1 + marks] == '>') marks++;
        if (marks == depth - 1) return static_cast<SInt16>(pos + 1 + marks);
        pos += marks;
      }
      pos++;
      continue;
    }
    if (text[pos] == '"' && nameLength && std::strncmp(text + pos + 1, want, nameLength) == 0 &&
        text[pos + 1 + nameLength] == '"') {
      pos += static_cast<SInt32>(nameLength) + 2;
      quoted = true;
      continue;
    }
    char* next = StandardSkip(text + pos);
    SInt32 to = static_cast<SInt32>(next - text);
    pos = to > pos ? to : pos + 1;
  }
  return static_cast<SInt16>(pos);
}

char* ReadDownToEntry(EntryType* entry, char* text) {
  if (!entry || !text) return nullptr;
  if (!entry->owner) return text + entry->offset;
  if (entry->line == -2) {
    if (!entry->name) return nullptr;
    return text + LookForAttributeStart(text, 0, entry->name, -1);
  }
  char* ownerStart = ReadDownToEntry(entry->owner, text);
  return ownerStart ? ownerStart + entry->offset : nullptr;
}

void ChangeEntryName(EntryRef* ref, char* newName) {
  if (!ValidateRef(ref) || !ref->entry || !newName) return;
  if (IsByValueInline(ref)) {
    std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_ENTI), BuildErrorName(ref));
    ZYM_MsgPrint("Script Error", 2, err_msg, 0);
    return;
  }
  EntryType* entry = ref->entry;
  EntryType* top = TopEntry(entry);
  if (!top) return;
  // A hidden entry's text rides in its name block: brought up to date
  // first, it goes over to the new name as it stands.
  if (entry == top && entry->line == -1) CorrectEntry(top, 0);
  EntryRef* topRef = TopReference(ref);
  TokAddrRec whole{topRef, -1};
  RecordChange(&whole, topRef == ref ? changeRenameEntry : changeDelAttrib, nullptr, 0);
  char* hidden = entry == top ? HiddenBlockWithName(entry, newName) : nullptr;
  char* renamed = hidden ? hidden : DuplicateString(newName);
  if (!renamed) return;
  char* oldName = entry->name;
  entry->name = renamed;
  IncrementVersion(entry);
  CorrectEntry(top, 1);
  scriptGeneralVersion++;
  configStringsVersion++;
  if (entry == top) CorrctHash(entry, oldName ? oldName : "");
  if (oldName) ExpFree(oldName);
}

void ChangeAttribName(EntryRef* ref, char* oldName, char* newName) {
  EntryRef* attrib = LocateAttrib(ref, oldName);
  if (attrib) ChangeEntryName(attrib, newName);
}
