// The builder clipboard: the record trees of copied objects, the flavor
// codes they take, and the paste that checks a flavor whole before it
// inserts anything, renames what is taken and takes everything back when
// a step fails.
#include "builder_core/window/BuilderClipboard.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/entry/BuilderWindowHooks.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/ObjectNames.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/hierarchy/Hierarchy.h"
#include "builder_core/hierarchy/TableRedirection.h"
#include "foundations/lists/ListUtils.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "platform/clipboard/Scrap.h"
#include "platform/events/Events.h"
#include "platform/memory/Memory.h"
#include "script/edit/ChangeRecords.h"
#include "script/edit/EditInterface.h"
#include "script/read/ChangeRecording.h"
#include "script/read/EntryStrings.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

namespace {

// ---- Bytes ---------------------------------------------------------------------------------------

void Put16(std::vector<UInt8>* b, size_t at, SInt16 v) {
  (*b)[at] = static_cast<UInt8>(static_cast<UInt16>(v) >> 8);
  (*b)[at + 1] = static_cast<UInt8>(v & 0xFF);
}
// Numbers are stored with the high byte first whatever the machine: 0x01020304 becomes 01 02 03
// 04. The caller must have sized the buffer, since nothing is appended here.
void Put32(std::vector<UInt8>* b, size_t at, SInt32 v) {
  const auto u = static_cast<UInt32>(v);
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<UInt8>(u >> (24 - 8 * i));
}
// The cast restores the sign, which the block-like flags need: the bytes FF FE read as -2.
SInt16 Get16(const UInt8* p) { return static_cast<SInt16>((p[0] << 8) | p[1]); }
SInt32 Get32(const UInt8* p) {
  // Each byte is widened to unsigned before the shift, so a first byte of 0x80 or more does not
  // shift into a sign bit.
  return static_cast<SInt32>((static_cast<UInt32>(p[0]) << 24) | (static_cast<UInt32>(p[1]) << 16) |
                             (static_cast<UInt32>(p[2]) << 8) | p[3]);
}

// ---- Kinds ---------------------------------------------------------------------------------------

// How a record and the records after it are read.
enum class Reader {
  // As a record's own reader this marks an unknown flavor; as the reader of its sub-records it
  // says that none are permitted.
  None,
  Level,       // single level record
  Stimulus,    // single stimulus record
  EventOne,    // single event record
  EventTree,   // event, its stimuli
  FactorTree,  // factor, its level trees
  LevelTree,   // level, its factor trees
  TrialTree,   // trial type, its event trees and factor trees
  Group,       // block-like records, read by their flags
  Block,
  Experiment,
};

// For these readers the record's flags decide what its sub-records are; ShapeOf ignores the flags
// of the others.
bool BlockLike(Reader r) { return r == Reader::Group || r == Reader::Block || r == Reader::Experiment; }

// The kind name a record is inserted as.
const char* KindName(Reader r) {
  // The single and the tree form of a kind share one name, because they differ in what follows the
  // record and not in what is made from it.
  switch (r) {
    case Reader::Level:
    case Reader::LevelTree: return BuilderString(_str_LEVEL);
    case Reader::Stimulus: return BuilderString(_str_STIMULUS);
    case Reader::EventOne:
    case Reader::EventTree: return BuilderString(_str_EVENT);
    case Reader::FactorTree: return BuilderString(_str_FACTOR);
    case Reader::TrialTree: return BuilderString(_str_TRIAL_TYPE);
    case Reader::Group: return BuilderString(_str_GROUP);
    case Reader::Block: return BuilderString(_str_BLOCK);
    case Reader::Experiment: return BuilderString(_str_EXPERIMENT);
    default: return "";
  }
}

// What the records below an owner are: the attribute that lists them and
// their reader; `factors` whether factor trees follow.
struct TreeShape {
  short listSlot = -1;
  Reader sub = Reader::None;
  bool factors = false;
  bool bad = false;  // a block-like record's flags out of range
};

// Copying, checking and pasting all take their layout from here, so a change to a case changes
// what the three agree on. Readers without a case, such as `EventOne`, have neither sub-records
// nor factors.
TreeShape ShapeOf(Reader r, SInt16 flags) {
  TreeShape s;
  switch (r) {
    case Reader::EventTree: s.listSlot = _str_STIMULI, s.sub = Reader::Stimulus; break;
    case Reader::FactorTree: s.listSlot = _str_LEVELS, s.sub = Reader::LevelTree; break;
    case Reader::LevelTree: s.listSlot = _str_FACTORS, s.sub = Reader::FactorTree; break;
    case Reader::TrialTree:
      s.listSlot = _str_EVENTS, s.sub = Reader::EventTree, s.factors = true;
      break;
    case Reader::Group:
    case Reader::Block:
    case Reader::Experiment:
      s.factors = true;
      switch (flags) {
        // Flags 0 mean a block-like object alone. Copier writes them for a shallow copy, together
        // with zero counts, and CheckTree then refuses any record below it.
        case 0: s.factors = false; break;
        case 1: s.listSlot = _str_TRIAL_TYPES, s.sub = Reader::TrialTree; break;
        // Events listed directly under a block-like object are read as single records, while those
        // of a trial type are trees that bring their stimuli.
        case 2: s.listSlot = _str_EVENTS, s.sub = Reader::EventOne; break;
        case -2: s.listSlot = _str_GROUPS, s.sub = Reader::Group; break;
        case -1: s.listSlot = _str_BLOCKS, s.sub = Reader::Block; break;
        // Any value outside -2 to 2, such as 3, makes the record unreadable; CheckTree notes it so
        // that the paste can report it by number.
        default: s.bad = true; break;
      }
      break;
    default: break;
  }
  return s;
}

struct CodeReader {
  SInt32 code;
  Reader reader;
};
// In code order, for the nearest code at or below a flavor's.
const CodeReader kCodes[] = {{kBlockScrap, Reader::Block},     {kEventScrap, Reader::EventTree},
                             {kExperimentScrap, Reader::Experiment}, {kFactorScrap, Reader::FactorTree},
                             {kGroupScrap, Reader::Group},     {kLevelScrap, Reader::Level},
                             {kStimulusScrap, Reader::Stimulus}, {kTrialScrap, Reader::TrialTree}};

Reader ReaderFor(SInt32 type) {
  Reader found = Reader::None;
  // FreeCode may have moved a flavor some steps above its base code, so the last code not above
  // `type` decides. This holds while the table is in ascending order; a type below the first code
  // finds none.
  for (const CodeReader& c : kCodes)
    if (static_cast<UInt32>(c.code) <= static_cast<UInt32>(type)) found = c.reader;
  return found;
}

// ---- Records -------------------------------------------------------------------------------------

struct ClipRecord {
  // Filled by ReadRecord. The two part counts tell how many trees follow this record, sub-objects
  // first and factors after them. With no tokens, `attrName` is empty.
  std::string name;
  std::string text;
  std::string attrName;
  std::vector<std::string> tokens;
  SInt16 subParts = 0, otherParts = 0, flags = 0;
  size_t end = 0;  // where the next record starts
};

// A string of `size` bytes at `p` that holds its NUL.
bool BoundedString(const UInt8* p, size_t size, std::string* out) {
  // The search is limited to `size`, so a field filled to its end without a NUL is refused instead
  // of being read into the next one. Bytes behind the NUL are ignored.
  const void* nul = std::memchr(p, 0, size);
  if (!nul) return false;
  out->assign(reinterpret_cast<const char*>(p), static_cast<const UInt8*>(nul) - p);
  return true;
}

// Only the user attribute lists travel with a record: any other name (a
// path, the object's type) would let a flavor write builder data it may
// not.
bool UserListName(const std::string& name) {
  for (short slot : {_str_FACTOR_ATTRIBS, _str_GROUP_ATTRIBS, _str_BLOCK_ATTRIBS, _str_EXP_ATTRIBS, _str_TRIAL_ATTRIBS})
    if (!name.empty() && strcasecmp(name.c_str(), BuilderString(slot)) == 0) return true;
  return false;
}

// The comma counts as blank, so that in a list such as A, B both names stand alone for
// ReplaceListed.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

// Where the entry's head (its name, bare or quoted) ends with "::"; npos
// when the text is not headed by `name`.
size_t HeadEnd(const std::string& text, const std::string& name) {
  // An empty name would match any text, so it is refused first.
  if (name.empty()) return std::string::npos;
  size_t at = 0;
  if (!text.empty() && text[0] == '"') {
    if (text.size() < name.size() + 2 || strncasecmp(text.c_str() + 1, name.c_str(), name.size()) != 0 ||
        text[name.size() + 1] != '"')
      return std::string::npos;
    // The offset lies behind the closing quote: for the name Go, a quoted head ends at 4 and a
    // bare one at 2. The entry's body begins two characters later, after the colons.
    at = name.size() + 2;
  } else {
    if (strncasecmp(text.c_str(), name.c_str(), name.size()) != 0) return std::string::npos;
    at = name.size();
  }
  if (text.compare(at, 2, "::") != 0) return std::string::npos;
  return at;
}

// One entry: headed by its name, and no later line starting a new entry
// or a directive.
bool OneEntry(const std::string& text, const std::string& name) {
  if (HeadEnd(text, name) == std::string::npos) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    // In a CR LF pair the CR is followed by the LF, which is accepted, and the LF is then tested
    // in its own turn. Blank lines and lines indented by a space or tab continue the entry.
    if (text[i] != '\r' && text[i] != '\n') continue;
    const size_t next = i + 1;
    if (next < text.size() && text[next] != '\r' && text[next] != '\n' && text[next] != ' ' && text[next] != '\t')
      return false;
  }
  return true;
}

bool ReadRecord(const UInt8* bytes, size_t size, size_t at, ClipRecord* rec) {
  // The position is compared with the size first, because the unsigned subtraction would wrap if
  // it lay beyond the end.
  if (at > size || size - at < kClipHeaderSize) return false;
  const UInt8* h = bytes + at;
  if (!BoundedString(h + kClipNameOffset, kClipNameSize, &rec->name) || rec->name.empty()) return false;
  const SInt32 length = Get32(h + kClipLengthOffset);
  const SInt16 count = Get16(h + kClipAttribsCountOffset);
  const SInt32 attribsLength = Get32(h + kClipAttribsLengthOffset);
  rec->subParts = Get16(h + kClipSubPartsOffset);
  rec->otherParts = Get16(h + kClipOtherPartsOffset);
  rec->flags = Get16(h + kClipFlagsOffset);
  // The text length counts its NUL, so even an empty text needs 1. The flags are left out of this
  // test, since -1 and -2 are valid.
  if (length < 1 || count < 0 || attribsLength < 0 || rec->subParts < 0 || rec->otherParts < 0) return false;
  if (count == 0 && attribsLength != 0) return false;
  size_t pos = at + kClipHeaderSize;
  // The length is compared with what is left instead of being added to the position, so a huge
  // value cannot overflow the sum.
  if (size - pos < static_cast<size_t>(length)) return false;
  const UInt8* text = bytes + pos;
  // The first NUL has to be the last byte of the text. One in the middle would make the record's
  // length disagree with the string taken from it.
  if (text[length - 1] != 0 || std::memchr(text, 0, static_cast<size_t>(length)) != text + length - 1) return false;
  rec->text.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(length - 1));
  pos += static_cast<size_t>(length);
  rec->tokens.clear();
  rec->attrName.clear();
  if (count > 0) {
    // The attribute name is required and tested just when tokens follow; a record without tokens
    // leaves it unread.
    if (!BoundedString(h + kClipAttrNameOffset, kClipAttrNameSize, &rec->attrName) || !UserListName(rec->attrName))
      return false;
    if (size - pos < static_cast<size_t>(attribsLength)) return false;
    const UInt8* t = bytes + pos;
    size_t left = static_cast<size_t>(attribsLength);
    // Each token takes its length plus a NUL from what is left. Two tokens a and bc with a
    // declared length of 5 leave 3 and then 0; a missing NUL or leftover bytes make the record
    // invalid.
    for (SInt16 i = 0; i < count; ++i) {
      std::string token;
      if (!BoundedString(t, left, &token)) return false;
      t += token.size() + 1;
      left -= token.size() + 1;
      rec->tokens.push_back(token);
    }
    if (left != 0) return false;
    pos += static_cast<size_t>(attribsLength);
  }
  // The text must be a single entry headed by the record's own name, because pasting replaces that
  // head and inserts what follows it.
  if (!OneEntry(rec->text, rec->name)) return false;
  rec->end = pos;
  return true;
}

// Checks the tree read by `reader` at `*pos`, moving past it.
// What made a check fail that the paste reports apart.
struct CheckNote {
  // Set when a block-like record's flags are out of range, which PasteBuilderEntry reports with
  // the value; other failures leave it false and count as damaged data.
  bool badFlags = false;
  SInt16 flags = 0;
};

bool CheckTree(const UInt8* bytes, size_t size, size_t* pos, Reader reader, int depth, CheckNote* note) {
  // The limit bounds the recursion for nested data; levels from 0 to `kMaxClipDepth` - 1 are
  // accepted, as in Copier::Tree.
  if (depth >= kMaxClipDepth) return false;
  ClipRecord rec;
  if (!ReadRecord(bytes, size, *pos, &rec)) return false;
  *pos = rec.end;
  const TreeShape shape = ShapeOf(reader, rec.flags);
  if (shape.bad) {
    if (note) note->badFlags = true, note->flags = rec.flags;
    return false;
  }
  // Without a reader for sub-records, a nonzero count would send the walk on with no layout, so it
  // is refused here, as are factors where the shape allows none.
  if (shape.sub == Reader::None && rec.subParts != 0) return false;
  if (!shape.factors && rec.otherParts != 0) return false;
  // The order on the clipboard is the record, its sub-objects each with their whole tree, then its
  // factor trees. Paster::Tree walks in the same order, so both must change together.
  for (SInt16 i = 0; i < rec.subParts; ++i)
    if (!CheckTree(bytes, size, pos, shape.sub, depth + 1, note)) return false;
  for (SInt16 i = 0; i < rec.otherParts; ++i)
    if (!CheckTree(bytes, size, pos, Reader::FactorTree, depth + 1, note)) return false;
  return true;
}

// ---- Copying -------------------------------------------------------------------------------------

// The references an object lists under attribute slot `slot`, read
// without touching the script.
std::vector<EntryRef*> Listed(EntryRef* ref, short slot) {
  std::vector<EntryRef*> out;
  EntryRef* list = LocateAttrib(ref, BuilderString(slot));
  if (!list) return out;
  SInt16 count = 0;
  TokenValue* refs = GetRefsWithVersions(list, &count, nullptr);
  // References that are null or no longer valid are left out, so the result may be shorter than
  // the list in the script. The pointers are collected before the token array is freed.
  for (SInt16 i = 0; refs && i < count; ++i)
    if (refs[i].result.ref && ValidRef(refs[i].result.ref)) out.push_back(refs[i].result.ref);
  if (refs) FreeToks(refs, count);
  return out;
}

// 16 megabytes, or 16,777,216 bytes. Tree tests it before it adds a record, so a copy may pass it
// by the last record added.
constexpr size_t kMaxClipBytes = size_t{16} << 20;

class Copier {
 public:
  std::vector<UInt8> buf;

  // Appends one record: the header at its place, then text and tokens.
  // The offset of its header, or npos when the entry text cannot be had.
  size_t Record(EntryRef* ref, short attrListSlot, SInt16 flags) {
    const char* live = GetEntryDefinition(ref);
    char name[kEntryNameBufferSize];
    if (!live || !GetEntryName(name, ref)) return std::string::npos;
    // The stripping works on a copy of the definition, leaving the entry's own text alone.
    std::string stripped = live;
    if (stripLists) StripLists(&stripped);
    const char* text = stripped.c_str();
    std::vector<std::string> tokens;
    std::string attrName;
    if (attrListSlot >= 0) {
      attrName = BuilderString(attrListSlot);
      // The attribute's name has to leave room for its NUL in the header field; a longer one is
      // treated like a missing attribute, and the record carries no tokens.
      EntryRef* attr = attrName.size() < kClipAttrNameSize ? LocateDataAttrib(ref, attrName.c_str()) : nullptr;
      SInt16 n = 0;
      TokenValue* toks = attr ? GetToksWithVersions(attr, &n, nullptr) : nullptr;
      for (SInt16 i = 0; toks && i < n; ++i) tokens.emplace_back(toks[i].result.string ? toks[i].result.string : "");
      if (toks) FreeToks(toks, n);
    }
    // Each token is stored with its NUL, so ab and c take 3 + 2 = 5 bytes, the total that
    // ReadRecord counts down to 0.
    size_t tokensLength = 0;
    for (const std::string& t : tokens) tokensLength += t.size() + 1;
    const size_t textLength = std::strlen(text) + 1;
    // The header is kept as an offset and not as a pointer, because the buffer may move when later
    // records enlarge it.
    const size_t at = buf.size();
    // The new bytes are zero, which supplies the NULs after the name and the attribute name. The
    // two part counts stay 0 until Tree fills them in.
    buf.resize(at + kClipHeaderSize + textLength + tokensLength, 0);
    std::memcpy(&buf[at + kClipNameOffset], name, std::strlen(name));
    Put32(&buf, at + kClipLengthOffset, static_cast<SInt32>(textLength));
    if (!tokens.empty()) std::memcpy(&buf[at + kClipAttrNameOffset], attrName.data(), attrName.size());
    Put16(&buf, at + kClipAttribsCountOffset, static_cast<SInt16>(tokens.size()));
    Put32(&buf, at + kClipAttribsLengthOffset, static_cast<SInt32>(tokensLength));
    Put16(&buf, at + kClipFlagsOffset, flags);
    size_t pos = at + kClipHeaderSize;
    std::memcpy(&buf[pos], text, textLength);
    pos += textLength;
    for (const std::string& t : tokens) {
      std::memcpy(&buf[pos], t.c_str(), t.size() + 1);
      pos += t.size() + 1;
    }
    return at;
  }

  // The tree of `ref` as `reader`; false when its top record cannot be made.
  bool Tree(EntryRef* ref, Reader reader, int depth) {
    // Shared sub-objects are copied at every place they appear, so a
    // script that shares deeply could grow a copy without end.
    if (depth >= kMaxClipDepth || buf.size() > kMaxClipBytes) return false;
    short attrList = -1;
    SInt16 flags = 0;
    // The shape for flags 0 serves the readers that ignore flags; a block-like object gets its
    // real shape below, once its list is known.
    TreeShape shape = ShapeOf(reader, 0);
    switch (reader) {
      case Reader::FactorTree: attrList = _str_FACTOR_ATTRIBS; break;
      case Reader::TrialTree: attrList = _str_TRIAL_ATTRIBS; break;
      case Reader::Group: attrList = _str_GROUP_ATTRIBS; break;
      case Reader::Block: attrList = _str_BLOCK_ATTRIBS; break;
      case Reader::Experiment: attrList = _str_EXP_ATTRIBS; break;
      default: break;
    }
    if (BlockLike(reader)) {
      // The first list attribute found decides, in the order blocks, groups, trial types, events.
      // An object with none of them keeps -1 and is copied as one with an empty block list.
      flags = -1;
      const struct {
        short slot;
        SInt16 flags;
      } lists[] = {{_str_BLOCKS, -1}, {_str_GROUPS, -2}, {_str_TRIAL_TYPES, 1}, {_str_EVENTS, 2}};
      for (const auto& l : lists)
        if (LocateAttrib(ref, BuilderString(l.slot))) {
          flags = l.flags;
          break;
        }
      shape = ShapeOf(reader, flags);
    }
    std::vector<EntryRef*> subs, factors;
    // For a list factor the levels are not collected, so its record goes out with no sub-records.
    if (!shallow && shape.sub != Reader::None && !(reader == Reader::FactorTree && IsListFactor(ref)))
      subs = Listed(ref, shape.listSlot);
    if (!shallow && shape.factors) factors = Listed(ref, _str_FACTORS);
    // The record is added before its sub-objects, giving the order in which the readers expect
    // them. A shallow record gets flags 0, which match its empty counts.
    const size_t at = Record(ref, attrList, shallow ? 0 : flags);
    if (at == std::string::npos) return false;
    SInt16 made = 0, madeFactors = 0;
    for (EntryRef* s : subs) {
      // A level's own factors go along as single records.
      const bool saved = shallow;
      // The flag holds for the factor below the level, which therefore brings neither levels nor
      // factors. It is restored after each one, since the remaining objects depend on the caller's
      // setting.
      if (reader == Reader::LevelTree) shallow = true;
      // A sub-object that fails is skipped and not counted. Its own record was not added in that
      // case, so the counts still match the records in the buffer.
      if (Tree(s, shape.sub, depth + 1)) ++made;
      shallow = saved;
    }
    for (EntryRef* f : factors)
      if (Tree(f, Reader::FactorTree, depth + 1)) ++madeFactors;
    // The counts are known after the recursion and are written back into the header through its
    // offset.
    Put16(&buf, at + kClipSubPartsOffset, made);
    Put16(&buf, at + kClipOtherPartsOffset, madeFactors);
    return true;
  }

  // While set, Tree copies just the object's own record, without the objects it lists.
  // CopyBuilderEntry sets it for a Shift-copy, and Tree sets it for the factors of a level.
  bool shallow = false;
  bool stripLists = false;  // the top record of a Shift-copy

 private:
  // Takes the sub-object and factor list attributes (their lines and the
  // deeper lines under them) out of an entry's text, so that the object
  // alone is copied and the script is not touched.
  static void StripLists(std::string* text) {
    std::vector<std::string> names;
    for (short slot : {_str_BLOCKS, _str_GROUPS, _str_TRIAL_TYPES, _str_EVENTS, _str_FACTORS, _str_LEVELS})
      names.emplace_back(BuilderString(slot));
    std::string out;
    size_t i = 0;
    // Holds the indent of the list line being dropped, or -1 when none is. After a list line at
    // indent 1, lines at indent 2 or more go too, while the next line at indent 1 ends the skip
    // and is tested anew.
    int skipDeeperThan = -1;
    while (i < text->size()) {
      size_t end = text->find_first_of("\r\n", i);
      // The last line may lack a line end, and CR LF is taken as one end so that the LF does not
      // become a line of its own.
      if (end == std::string::npos) end = text->size();
      else if ((*text)[end] == '\r' && end + 1 < text->size() && (*text)[end + 1] == '\n') ++end;
      const std::string line = text->substr(i, end + 1 - i);
      size_t indent = 0;
      while (indent < line.size() && (line[indent] == '\t' || line[indent] == ' ')) ++indent;
      bool drop = false;
      // A blank line ends the skip as well, because it has no content that could belong to the
      // list.
      if (skipDeeperThan >= 0 && static_cast<int>(indent) > skipDeeperThan && indent < line.size() &&
          line[indent] != '\r' && line[indent] != '\n')
        drop = true;
      else
        skipDeeperThan = -1;
      // The first line is the entry's head and is kept whatever it says. The name must be followed
      // directly by a colon, so a longer attribute name that begins alike survives.
      if (!drop && i > 0 && indent > 0)
        for (const std::string& n : names)
          if (!n.empty() && strncasecmp(line.c_str() + indent, n.c_str(), n.size()) == 0 &&
              line.size() > indent + n.size() && line[indent + n.size()] == ':') {
            drop = true;
            skipDeeperThan = static_cast<int>(indent);
            break;
          }
      if (!drop) out += line;
      i = end + 1;
    }
    *text = out;
  }
};

// The first code from `base` upward that the clipboard does not hold.
SInt32 FreeCode(SInt32 base) {
  // With the base code and the next one taken, the result is base + 2. ReaderFor still resolves
  // it, as long as it stays below the next code in the table.
  SInt32 code = base;
  while (GetScrap(nullptr, code, nullptr) > 0) ++code;
  return code;
}

// Takes back the edits of a change record when a cancel unwinds.
void UndoOnCancel(LogicalAddress data) {
  auto* changes = static_cast<ChangesRecord*>(data);
  StopRememberingChanges(*changes);
  UndoChanges(*changes);
}

// ---- Pasting -------------------------------------------------------------------------------------

struct Renamed {
  // One is kept for each object pasted, even if its name did not change, so that a later copy of
  // the same object is recognised. Owners follow their sub-objects in the list.
  ChangeNameRec names;
  Reader reader;
};

class Paster {
 public:
  Paster(const UInt8* bytes, size_t size) : bytes_(bytes), size_(size) {}

  EntryRef* Tree(size_t* pos, Reader reader) {
    ClipRecord rec;
    if (!ReadRecord(bytes_, size_, *pos, &rec)) return nullptr;
    *pos = rec.end;
    const TreeShape shape = ShapeOf(reader, rec.flags);
    if (shape.bad) return nullptr;
    // The sub-objects are made first, and each puts its new name into this copy of the text. The
    // owner's entry is then created with lists that already name the pasted objects.
    std::string text = rec.text;
    // The replacements happen behind the head, so this offset stays valid through all of them.
    const size_t head = HeadEnd(text, rec.name);
    for (SInt16 i = 0; i < rec.subParts; ++i)
      if (!Sub(pos, shape.sub, &text, head, shape.listSlot)) return nullptr;
    for (SInt16 i = 0; i < rec.otherParts; ++i)
      if (!Sub(pos, Reader::FactorTree, &text, head, _str_FACTORS)) return nullptr;
    return Single(rec, text, reader);
  }

  const std::vector<Renamed>& renames() const { return renames_; }
  bool noName = false;

 private:
  // Reads one sub-object and names it in the owner's list attribute.
  bool Sub(size_t* pos, Reader reader, std::string* text, size_t head, short listSlot) {
    ClipRecord next;
    // This first read does not move `*pos`; it is needed for the name the object had when it was
    // copied. Tree reads the same record again and moves past it.
    if (!ReadRecord(bytes_, size_, *pos, &next)) return false;
    EntryRef* pasted = Tree(pos, reader);
    if (!pasted) return false;
    char newName[kEntryNameBufferSize];
    if (!GetEntryName(newName, pasted)) return false;
    const size_t start = AttributeStart(*text, head, BuilderString(listSlot));
    // An owner whose text lacks the list attribute is left as it is, and the sub-object still
    // counts as pasted.
    if (start != std::string::npos) ReplaceListed(text, start, next.name, newName);
    return true;
  }

  // Just after "name:" of the attribute line `name` below the head.
  static size_t AttributeStart(const std::string& text, size_t head, const char* name) {
    if (head == std::string::npos || !*name) return std::string::npos;
    const size_t n = std::strlen(name);
    // The search begins after the two colons of the head and looks at the start of each later
    // line, so the same word inside a value is not taken for the attribute.
    for (size_t i = head + 2; i < text.size(); ++i) {
      if (text[i] != '\r' && text[i] != '\n') continue;
      size_t j = i + 1;
      while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
      // A single colon must follow the name; a double one marks an entry's head and not an
      // attribute.
      if (strncasecmp(text.c_str() + j, name, n) == 0 && j + n < text.size() && text[j + n] == ':' &&
          (j + n + 1 >= text.size() || text[j + n + 1] != ':'))
        return j + n + 1;
    }
    return std::string::npos;
  }

  // The first lone or quoted `oldName` from `start` becomes "newName".
  static void ReplaceListed(std::string* text, size_t start, const std::string& oldName, const char* newName) {
    // The new name is written in quotes because copy names may contain blanks.
    const std::string quoted = std::string("\"") + newName + "\"";
    for (size_t i = start; i + oldName.size() <= text->size(); ++i) {
      if (strncasecmp(text->c_str() + i, oldName.c_str(), oldName.size()) != 0) continue;
      const size_t after = i + oldName.size();
      // The old name must stand alone, so replacing A leaves AB untouched. For A renamed to A2,
      // the list A AB becomes "A2" AB.
      const bool before = i == start || IsBlank((*text)[i - 1]);
      const bool follows = after >= text->size() || IsBlank((*text)[after]);
      const bool inQuotes = i > start && (*text)[i - 1] == '"' && after < text->size() && (*text)[after] == '"';
      if (inQuotes) {
        // The old quotes are replaced along with the name, so the new ones are not doubled.
        text->replace(i - 1, oldName.size() + 2, quoted);
        return;
      }
      if (before && follows) {
        text->replace(i, oldName.size(), quoted);
        return;
      }
    }
  }

  // A name for a new object: the copy's own, or a copy name; the base is
  // cut so that every candidate fits a name.
  bool ChooseName(const std::string& name, std::string* out) {
    auto fits = [](std::string candidate) {
      std::vector<char> buffer(candidate.begin(), candidate.end());
      buffer.push_back(0);
      // The check gets a writable copy, and a name that it alters is refused, so the name chosen
      // is exactly the one that goes into the text.
      return OKNewName(buffer.data()) != 0 && std::strcmp(buffer.data(), candidate.c_str()) == 0;
    };
    if (name.size() < kMaxObjectNameLength && fits(name)) {
      *out = name;
      return true;
    }
    const size_t limit = kMaxObjectNameLength - 1;
    // The first try uses the plain copy name and later ones a number from 2 up, to a limit of
    // `kMaxPasteNameTries`.
    for (int n = 1; n <= kMaxPasteNameTries; ++n) {
      std::string base = name;
      std::string candidate;
      for (;;) {
        char buffer[512];
        if (n == 1)
          std::snprintf(buffer, sizeof buffer, BuilderString(_tem_COPY), base.c_str());
        else
          std::snprintf(buffer, sizeof buffer, BuilderString(_tem_COPY_NUM), base.c_str(), n);
        candidate = buffer;
        if (candidate.size() <= limit || base.empty()) break;
        // The base loses as many characters as the candidate is too long: with 3 over the limit it
        // is cut by 3, trimmed of trailing blanks and formatted again. The minimum keeps the new
        // size from going below zero, and an empty base ends the loop.
        base.resize(base.size() - std::min(base.size(), candidate.size() - limit));
        while (!base.empty() && IsBlank(base.back())) base.pop_back();
      }
      if (candidate.size() <= limit && fits(candidate)) {
        *out = candidate;
        return true;
      }
    }
    return false;
  }

  EntryRef* Single(const ClipRecord& rec, std::string text, Reader reader) {
    // An object shared by several owners was copied at each place. The second and later copies
    // resolve to the entry made for the first, so the pasted objects share it again.
    for (const Renamed& r : renames_)
      if (strcasecmp(r.names.oldName, rec.name.c_str()) == 0) {
        std::vector<char> key(r.names.newName, r.names.newName + std::strlen(r.names.newName) + 1);
        return LocateEntry(key.data());
      }
    std::string newName;
    if (!ChooseName(rec.name, &newName)) {
      // Lets PasteBuilderEntry tell the user that no name was free, instead of reporting damaged
      // data.
      noName = true;
      return nullptr;
    }
    if (strcasecmp(newName.c_str(), rec.name.c_str()) != 0) {
      const size_t head = HeadEnd(text, rec.name);
      if (head == std::string::npos) return nullptr;
      // Everything before the colons is replaced, including quotes around the old name, so the new
      // head is bare and HeadEnd finds it again below.
      text.replace(0, head, newName);
    }
    Renamed r{};
    std::snprintf(r.names.oldName, sizeof r.names.oldName, "%s", rec.name.c_str());
    std::snprintf(r.names.newName, sizeof r.names.newName, "%s", newName.c_str());
    r.reader = reader;
    // Recorded before the entry exists. If a later step fails, the whole paste is given up, so the
    // leftover record is not used.
    renames_.push_back(r);

    // Made through the entry table's allocation, which the change record
    // sees, so a paste that fails later takes the entry back.
    const char* kind = KindName(reader);
    char block[512];
    std::snprintf(block, sizeof block, BuilderString(_tem_DEFINITIONS), kind);
    const size_t head = HeadEnd(text, newName);
    if (head == std::string::npos) return nullptr;
    // The entry is created from its name and its body separately, so the head and its colons are
    // cut off, and trailing line ends go too.
    std::string body = text.substr(head + 2);
    while (!body.empty() && (body.back() == '\r' || body.back() == '\n')) body.pop_back();
    std::vector<char> key(newName.begin(), newName.end());
    key.push_back(0);
    EntryRef* entry = AllocNewEntryInBlockWithDef(key.data(), 1, block, body.data());
    if (!entry) return nullptr;

    if (!rec.tokens.empty()) {
      EntryRef* attr = LocateOrCreateDataAttrib(entry, rec.attrName.c_str());
      if (!attr) return nullptr;
      for (size_t i = 0; i < rec.tokens.size(); ++i) {
        std::string token = rec.tokens[i];
        SetOrAddATok(attr, static_cast<SInt16>(i), token.data());
      }
    }
    // The type is written from the reader and not taken from the flavor, whose token list may name
    // just the user attribute lists.
    EntryRef* type = LocateOrCreateDataAttrib(entry, BuilderString(_str_OBJECT_TYPE));
    if (!type) return nullptr;
    std::string kindText = kind;
    SetOrAddATok(type, 0, kindText.data());

    // A renamed factor keeps the name it was copied under in a data attribute; one that kept its
    // name gets none.
    if (reader == Reader::FactorTree && strcasecmp(newName.c_str(), rec.name.c_str()) != 0) {
      EntryRef* alias = LocateOrCreateDataAttrib(entry, BuilderString(_str_PASTE_ALIAS));
      if (!alias) return nullptr;
      std::string old = rec.name;
      SetOrAddATok(alias, 0, old.data());
    }
    if (reader == Reader::TrialTree && IsGridTrialType(entry)) {
      // A grid trial type names other objects in its cells, so the renames made so far are applied
      // there. Its own events and factors are among them, since they were pasted before it.
      if (EntryRef* cells = LocateAttrib(entry, "CrossingValues"))
        for (auto it = renames_.rbegin(); it != renames_.rend(); ++it) {
          if (strcasecmp(it->names.oldName, it->names.newName) == 0) continue;
          ChangeAttribName(cells, it->names.oldName, it->names.newName);
        }
    }
    return entry;
  }

  const UInt8* bytes_;
  size_t size_;
  std::vector<Renamed> renames_;
};

}  // namespace

SInt32 ClipReaderCode(SInt32 type) {
  // The same search as in ReaderFor, but it returns the table's base code for a moved flavor; 0
  // means that the type lies below the first code.
  SInt32 found = 0;
  for (const CodeReader& c : kCodes)
    if (static_cast<UInt32>(c.code) <= static_cast<UInt32>(type)) found = c.code;
  return found;
}

bool CheckBuilderFlavor(const UInt8* bytes, size_t size, SInt32 code) {
  const Reader reader = ReaderFor(code);
  if (reader == Reader::None || !bytes) return false;
  size_t pos = 0;
  return CheckTree(bytes, size, &pos, reader, 0, nullptr);
}

void BuilderZeroScrap() { ZeroScrap(); }

void CopyBuilderEntry(EntryRef* ref, SInt32 type) {
  Reader reader = Reader::None;
  for (const CodeReader& c : kCodes)
    if (c.code == type) reader = c.reader;
  if (reader == Reader::None || !ref || !ValidRef(ref)) return;
  const bool shift = (GetCurrentKeyModifiers() & shiftKey) != 0;
  // With Shift held, these three kinds are not copied at all, and the clipboard stays as it was.
  if (shift && (reader == Reader::Level || reader == Reader::EventTree || reader == Reader::Stimulus)) return;

  SetUpWatchCursor();
  // Reading an object may make builder data it lacks (mirror attributes);
  // a copy takes all of that back, so the script is as it was.
  ChangesRecord changes = NewChangesRecord();
  StartRememberingChanges(changes);
  // The cancel procedure covers the time until PopCancelProc. After that the normal path undoes
  // the record itself, so the edits are taken back once on either path.
  PushCancelProc(UndoOnCancel, &changes);
  Copier copier;
  copier.shallow = shift;
  bool made = false;
  if (reader == Reader::Level || reader == Reader::Stimulus) {
    // Levels and stimuli go as one record with no token list and flags 0, without passing through
    // Tree.
    made = copier.Record(ref, -1, 0) != std::string::npos;
  } else {
    // A Shift-copy is the object alone, its lists of sub-objects and
    // factors left out of its text, so the pasted object links nothing.
    copier.stripLists = shift;
    made = copier.Tree(ref, reader, 0);
  }
  PopCancelProc();
  StopRememberingChanges(changes);
  UndoChanges(changes);
  // The buffer holds its own bytes, so undoing the changes first does not affect it. A copy whose
  // top record failed puts nothing on the clipboard.
  if (made) PutScrap(static_cast<SInt32>(copier.buf.size()), FreeCode(type), copier.buf.data());
  EndWatchCursor();
}

void CopyTableEntry(EntryRef* ref, HierRec* hrec, SInt32 scrap) {
  if (!ref) return;
  ChangesRecord changes = NewChangesRecord();
  StartRememberingChanges(changes);
  PushCancelProc(UndoOnCancel, &changes);
  char name[kEntryNameBufferSize];
  // The values that the hierarchy gives the table are written into the object's own attributes for
  // a while, so that the copied definition contains them. The loop ends at the first index without
  // an attribute; names without a value are passed over.
  for (short index = 0; GetIndexedTableAttrib(ref, hrec, index, name); ++index) {
    short outFlags = 0;
    EntryRef* value = LocateHierAttrib(ref, name, hrec, 0, &outFlags, nullptr);
    if (!value) continue;
    ZYMList expressions = InitZYMList(0, Cstring, 4);
    GetAllExpressions(value, expressions);
    if (EntryRef* own = LocateOrCreateAttrib(ref, name)) SetAllExpressions(own, expressions);
    KillList(expressions);
  }
  // The copy must be taken while the temporary values are in place; the undo at the end of this
  // method then removes them from the script.
  CopyBuilderEntry(ref, scrap);
  PopCancelProc();
  StopRememberingChanges(changes);
  UndoChanges(changes);
}

EntryRef* PasteBuilderEntry(SInt32 type, const char* /*objType*/) {
  const Reader reader = ReaderFor(type);
  if (reader == Reader::None) return nullptr;
  // The first call, without a handle, asks for the size. The second fills the handle and must
  // report the same size, or nothing is pasted.
  const SInt32 size = GetScrap(nullptr, type, nullptr);
  if (size <= 0) return nullptr;
  Handle data = NewHandle(0);
  if (!data) return nullptr;
  if (GetScrap(data, type, nullptr) != size) {
    DisposeHandle(data);
    return nullptr;
  }
  // `bytes` points straight into the handle's block, which the memory manager may move unless it
  // is locked. The lock has to hold for both the check and the paste.
  HLock(data);
  const auto* bytes = reinterpret_cast<const UInt8*>(*data);
  size_t pos = 0;
  CheckNote note;
  // This walk changes nothing in the script, so damaged data is refused before any change is
  // recorded.
  if (!CheckTree(bytes, static_cast<size_t>(size), &pos, reader, 0, &note)) {
    DisposeHandle(data);
    if (note.badFlags) {
      char text[64];
      std::snprintf(text, sizeof text, "Default not allowed: %hd", static_cast<short>(note.flags));
      AssertFailure(text, __LINE__, "SBxCutAndPaste");
    } else {
      MsgPrint(BuilderString(_SB_ERROR), 0, BuilderString(_msg_PASTE_DAMAGED), 18, nullptr);
    }
    return nullptr;
  }

  SetUpWatchCursor();
  ChangesRecord changes = NewChangesRecord();
  StartRememberingChanges(changes);
  PushCancelProc(UndoOnCancel, &changes);
  Paster paster(bytes, static_cast<size_t>(size));
  // The paste walks the same bytes again from the start, since the check moved `pos` past the
  // tree.
  pos = 0;
  EntryRef* top = paster.Tree(&pos, reader);
  if (top && (reader == Reader::TrialTree || reader == Reader::Group || reader == Reader::Block)) {
    // Trial types, groups and blocks may refer to events by name, so each renamed event is passed
    // on for the pasted top object. This happens while changes are still recorded, so a cancel
    // takes it back too.
    for (const Renamed& r : paster.renames())
      if ((r.reader == Reader::EventTree || r.reader == Reader::EventOne) &&
          strcasecmp(r.names.oldName, r.names.newName) != 0)
        builderWindowHooks.UpdateEventnameReferences(top, r.names.oldName, r.names.newName);
  }
  PopCancelProc();
  StopRememberingChanges(changes);
  if (top) {
    // On success the record is dropped and the new entries stay. On failure the undo removes
    // whatever sub-objects had already been made before the message appears.
    ForgetChanges(changes);
  } else {
    UndoChanges(changes);
    MsgPrint(BuilderString(_SB_ERROR), 0,
             BuilderString(paster.noName ? _msg_PASTE_NO_NAME : _msg_PASTE_DAMAGED), 18, nullptr);
  }
  EndWatchCursor();
  // The handle is released after the last use of `bytes`, which the paster reads throughout its
  // walk.
  DisposeHandle(data);
  return top;
}
