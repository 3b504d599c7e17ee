// One compiler per resource type, each writing its type's classic layout
// field by field, big-endian.
#include "TypeCompilers.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace rescomp {

namespace {

// Appends to a vector it does not own, which must outlive it. Nothing here checks a range: a value
// wider than its field loses its high bits, so the compilers check their numbers and text lengths
// before they write.
class Bytes {
 public:
  explicit Bytes(std::vector<uint8_t>* out) : out_(out) {}
  void U8(uint32_t v) { out_->push_back(static_cast<uint8_t>(v)); }
  // High byte first, whatever the host's byte order: 0x1234 goes out as 12 34. U8 drops the bits
  // above the low eight, so no masking is needed here.
  void U16(uint32_t v) {
    U8(v >> 8);
    U8(v);
  }
  void U32(uint32_t v) {
    U16(v >> 16);
    U16(v & 0xFFFF);
  }
  // The field order is top, left, bottom, right. The cast to uint16_t keeps the two's complement
  // bits of a negative coordinate, so -1 is written as FF FF.
  void RectOf(const Rect& r) {
    U16(static_cast<uint16_t>(r.top));
    U16(static_cast<uint16_t>(r.left));
    U16(static_cast<uint16_t>(r.bottom));
    U16(static_cast<uint16_t>(r.right));
  }
  void Raw(const std::string& s) { out_->insert(out_->end(), s.begin(), s.end()); }
  // One length byte, then the text. The text must be at most 255 bytes or the length byte would
  // wrap; Str's default limit keeps to that for its callers.
  void PString(const std::string& s) {
    U8(static_cast<uint32_t>(s.size()));
    Raw(s);
  }
  // Evenness is measured on the whole vector, not on what this object wrote, so the padding is
  // right only when the resource's own data began at an even size.
  void PadEven() {
    if (out_->size() % 2) U8(0);
  }
  size_t Size() const { return out_->size(); }

 private:
  std::vector<uint8_t>* out_;
};

using Tokens = std::vector<Token>;

// Always returns false, so that a caller can report and give up in one return statement.
bool Fail(BodyContext& ctx, int line, const std::string& message) {
  ctx.diag.Error(line, message);
  return false;
}

// Counts the values after the keyword, so the line must have at least one token. Callers put it
// first in an && or || chain: the indexing of t[1] and later tokens that follows relies on it
// having passed.
bool Arity(BodyContext& ctx, const Line& l, size_t lo, size_t hi) {
  const size_t n = l.tokens.size() - 1;
  if (n >= lo && n <= hi) return true;
  return Fail(ctx, l.number, "'" + l.tokens[0].text + "' takes " +
                                 (lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi)) +
                                 " values");
}

// Both limits are inclusive. ParseNumber is given the diagnostics, so callers return false on
// failure without a message of their own.
bool Number(BodyContext& ctx, const Token& t, int64_t lo, int64_t hi, int64_t* v) {
  return ParseNumber(t, lo, hi, ctx.diag, v);
}

// Leaves *v alone on failure. The range check comes before the narrowing cast, so no value is cut.
bool Short(BodyContext& ctx, const Token& t, int16_t* v) {
  int64_t n;
  if (!Number(ctx, t, -32768, 32767, &n)) return false;
  *v = static_cast<int16_t>(n);
  return true;
}

// Takes only the bare words: a quoted "true" is refused, and so are 1 and 0.
bool Bool(BodyContext& ctx, const Token& t, bool* v) {
  if (t.kind == Token::kBare && (t.text == "true" || t.text == "false")) {
    *v = t.text == "true";
    return true;
  }
  return Fail(ctx, t.line, "expected true or false, found '" + t.text + "'");
}

// The limit counts bytes. Its default of 255 is the most a PString length byte can hold; callers
// that write the text some other way pass a larger one.
bool Str(BodyContext& ctx, const Token& t, std::string* s, size_t max = 255) {
  if (t.kind != Token::kString) return Fail(ctx, t.line, "expected a quoted text, found '" + t.text + "'");
  if (t.text.size() > max) return Fail(ctx, t.line, "text longer than " + std::to_string(max) + " bytes");
  *s = t.text;
  return true;
}

// Four numbers from `first`: top, left, bottom, right.
bool RectAt(BodyContext& ctx, const Tokens& t, size_t first, Rect* r) {
  // Compares without subtracting, since t.size() is unsigned. On success tokens first to first + 3
  // exist, but t[0] must exist in any case for the message.
  if (t.size() < first + 4) return Fail(ctx, t[0].line, "a rectangle needs top left bottom right");
  // Stops at the first bad number, which may leave r partly filled; callers give up on false and
  // do not use it.
  return Short(ctx, t[first], &r->top) && Short(ctx, t[first + 1], &r->left) &&
         Short(ctx, t[first + 2], &r->bottom) && Short(ctx, t[first + 3], &r->right);
}

// Hands back a pointer into the line's own tokens, without a copy, so it is valid only while the
// body lives. CompileColorIcon relies on this when it keeps its blocks until all lines are read.
bool Block(BodyContext& ctx, const Line& l, const Token** block) {
  if (l.tokens.size() != 2 || l.tokens[1].kind != Token::kBlock)
    return Fail(ctx, l.number, "'" + l.tokens[0].text + "' takes a <<END block");
  *block = &l.tokens[1];
  return true;
}

// The rows of a block, trimmed, blank lines skipped.
std::vector<std::string> Rows(const Token& block) {
  std::vector<std::string> rows;
  std::istringstream in(block.text);
  std::string row;
  while (std::getline(in, row)) {
    // The carriage return is trimmed too, so descriptions with CR LF ends give the same rows. For
    // "  XX..\r" the first kept index is 2 and the last 5, which leaves the four characters
    // "XX..".
    const size_t a = row.find_first_not_of(" \t\r");
    if (a == std::string::npos) continue;
    rows.push_back(row.substr(a, row.find_last_not_of(" \t\r") - a + 1));
  }
  return rows;
}

// A picture of set ('X' or '@') and clear ('.') pixels, `w` by `h`, as rows
// of bits rounded to whole 16-bit words.
bool Bitmap(BodyContext& ctx, const Token& block, int w, int h, std::vector<uint8_t>* bits) {
  const std::vector<std::string> rows = Rows(block);
  if (static_cast<int>(rows.size()) != h)
    return Fail(ctx, block.line, "expected " + std::to_string(h) + " rows, found " + std::to_string(rows.size()));
  // Rounds up to 16-bit words: a width of 16 gives 31 / 16 * 2 = 2 bytes, a width of 20 gives 35 /
  // 16 * 2 = 4.
  const int rowBytes = (w + 15) / 16 * 2;
  // Starts from all clear, since the loop only sets bits. It also replaces earlier contents, so a
  // block given twice counts the last time, and a caller's default survives only when no block is
  // given.
  bits->assign(static_cast<size_t>(rowBytes * h), 0);
  for (int y = 0; y < h; ++y) {
    if (static_cast<int>(rows[y].size()) != w)
      return Fail(ctx, block.line, "row " + std::to_string(y + 1) + " is not " + std::to_string(w) + " pixels wide");
    for (int x = 0; x < w; ++x) {
      const char c = rows[y][x];
      // The leftmost pixel is the high bit of its byte: x = 10 falls in byte 1 with mask 0x80 >> 2
      // = 0x20.
      if (c == 'X' || c == '@') {
        (*bits)[y * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      } else if (c != '.') {
        return Fail(ctx, block.line, std::string("pixel '") + c + "': use '.' for clear, 'X' or '@' for set");
      }
    }
  }
  return true;
}

// Appends to data byte by byte, so a line that fails can leave its earlier bytes behind; callers
// must give up on false.
bool HexLine(BodyContext& ctx, const Line& l, std::vector<uint8_t>* data) {
  // The tokens are joined before they are paired, so digits may be grouped freely: "A9F 4" and "A9
  // F4" give the same two bytes.
  std::string digits;
  for (size_t i = 1; i < l.tokens.size(); ++i) {
    if (l.tokens[i].kind != Token::kBare) return Fail(ctx, l.number, "hex digits are written bare");
    digits += l.tokens[i].text;
  }
  if (digits.size() % 2) return Fail(ctx, l.number, "an odd number of hex digits");
  for (size_t i = 0; i < digits.size(); i += 2) {
    const std::string pair = digits.substr(i, 2);
    char* end = nullptr;
    const unsigned long v = std::strtoul(pair.c_str(), &end, 16);
    // strtoul by itself accepts a sign, leading space or 0x prefix, so "+5" would pass as 5. *end
    // catches a pair that stops being hex part way.
    if (*end || pair.find_first_of("+-xX ") != std::string::npos)
      return Fail(ctx, l.number, "'" + pair + "' is not a hex byte");
    data->push_back(static_cast<uint8_t>(v));
  }
  return true;
}

// The bytes of a file named relative to the description's folder. Paths
// stay inside the resources tree: no absolute path, no "..".
bool ReadIncluded(BodyContext& ctx, const Line& l, std::string* bytes) {
  std::string rel;
  // The path is not written with a length byte, so it may be longer than the usual 255 bytes.
  if (!Arity(ctx, l, 1, 1) || !Str(ctx, l.tokens[1], &rel, 4096)) return false;
  // The slashes put around the path let one search find ".." as its first, middle or last part,
  // while a name such as "a..b" is still allowed.
  if (rel.empty() || rel[0] == '/' || ("/" + rel + "/").find("/../") != std::string::npos)
    return Fail(ctx, l.number, "a file is named relative to its description, without '..'");
  // Opened as binary, so that the bytes arrive unchanged on every platform; only CompileText
  // converts them afterwards.
  std::ifstream in(ctx.baseDir + "/" + rel, std::ios::binary);
  if (!in) return Fail(ctx, l.number, "cannot read " + rel);
  bytes->assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

// Text lines end in CR in the program, whichever end the source had.
std::string ToCRLineEnds(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Drops the CR of a CR LF pair, because its LF becomes the CR in the next round. A lone CR is
    // kept, so "a\r\nb\nc\rd" becomes "a\rb\rc\rd".
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    out += s[i] == '\n' ? '\r' : s[i];
  }
  return out;
}

// For a keyword the type does not know; the line must have at least one token.
bool Unknown(BodyContext& ctx, const Line& l) {
  return Fail(ctx, l.number, "'" + l.tokens[0].text + "' does not belong in this resource");
}

// ---- the types ----

bool CompileStrList(const std::vector<Line>& body, BodyContext& ctx, std::vector<uint8_t>* data) {
  Bytes out(data);
  std::vector<std::string> items;
  for (const Line& l : body) {
    for (const Token& t : l.tokens) {
      std::string s;
      if (!Str(ctx, t, &s)) return false;
      items.push_back(s);
    }
  }
  // The count is kept within a signed 16-bit number, although the field itself could hold more.
  if (items.size() > 0x7FFF) return Fail(ctx, ctx.line, "too many strings");
  out.U16(static_cast<uint32_t>(items.size()));
  for (const std::string& s : items) out.PString(s);
  return true;
}

bool CompileStr(const std::vector<Line>& body, BodyContext& ctx, std::vector<uint8_t>* data) {
  if (body.size() != 1 || body[0].tokens.size() != 1) return Fail(ctx, ctx.line, "'STR ' holds one quoted text");
  std::string s;
  if (!Str(ctx, body[0].tokens[0], &s)) return false;
  Bytes(data).PString(s);
  return true;
}

// Joins its lines in order. Quoted texts are added exactly as their tokens hold them, with no line
// end between them; blocks and files are converted to Mac Roman first and then given CR line ends.
bool CompileText(const std::vector<Line>& body, BodyContext& ctx, std::vector<uint8_t>* data) {
  std::string text;
  for (const Line& l : body) {
    const Token& first = l.tokens[0];
    // Tested by kind before any keyword, so a quoted "file" is text and not a file line.
    if (first.kind == Token::kString) {
      for (const Token& t : l.tokens) {
        std::string s;
        if (!Str(ctx, t, &s, 0x7FFF)) return false;
        text += s;
      }
    } else if (first.text == "text") {
      const Token* block;
      std::string mac;
      if (!Block(ctx, l, &block) || !ToMacRoman(block->text, block->line, ctx.diag, &mac)) return false;
      // The added CR ends the block's last line, so whatever follows starts on a new one. A file
      // gets no such addition.
      text += ToCRLineEnds(mac) + "\r";
    } else if (first.text == "file") {
      std::string utf8, mac;
      if (!ReadIncluded(ctx, l, &utf8) || !ToMacRoman(utf8, l.number, ctx.diag, &mac)) return false;
      text += ToCRLineEnds(mac);
    } else {
      return Unknown(ctx, l);
    }
  }
  // Readers take a text resource's size as a 16-bit count.
  if (text.size() > 0x7FFF) return Fail(ctx, ctx.line, "a 'TEXT' resource holds at most 32767 bytes");
  // Written without a length: a text resource's size is the resource's own size.
  Bytes(data).Raw(text);
  return true;
}

// Reads all settings into locals and writes only once every line has passed, so lines may come in
// any order and a repeated one replaces the earlier. Only bounds and items are required.
bool CompileDlog(const std::vector<Line>& body, BodyContext& ctx, std::vector<uint8_t>* data) {
  Rect bounds;
  int16_t proc = 1, items = 0;
  int64_t refCon = 0;
  bool visible = true, goAway = false, haveBounds = false, haveItems = false, havePosition = false;
  uint16_t position = 0;
  std::string title;
  static const std::map<std::string, uint16_t> kPositions = {
      {"noAutoCenter", 0x0000},
      {"centerMainScreen", 0x280A},
      {"alertPositionMainScreen", 0x300A},
      {"staggerMainScreen", 0x380A},
  };
  for (const Line& l : body) {
    const Tokens& t = l.tokens;
    const std::string& k = t[0].text;
    bool ok = true;
    if (k == "bounds") {
      ok = Arity(ctx, l, 4, 4) && RectAt(ctx, t, 1, &bounds);
      haveBounds = true;
    } else if (k == "proc") {
      ok = Arity(ctx, l, 1, 1) && Short(ctx, t[1], &proc);
    } else if (k == "visible") {
      ok = Arity(ctx, l, 1, 1) && Bool(ctx, t[1], &visible);
    } else if (k == "goAway") {
      ok = Arity(ctx, l, 1, 1) && Bool(ctx, t[1], &goAway);
    } else if (k == "refCon") {
      // The range spans both signed and unsigned 32-bit numbers, so -1 and 0xFFFFFFFF are two ways
      // to write the same four bytes.
      ok = Arity(ctx, l, 1, 1) && Number(ctx, t[1], INT32_MIN, UINT32_MAX, &refCon);
    } else if (k == "items") {
      ok = Arity(ctx, l, 1, 1) && Short(ctx, t[1], &items);
      haveItems = true;
    } else if (k == "title") {
      ok = Arity(ctx, l, 1, 1) && Str(ctx, t[1], &title);
    } else if (k == "position") {
      ok = Arity(ctx, l, 1, 1);
      int64_t v = 0;
      // This lookup runs even when Arity has failed, hence the test of the size before t[1] is
      // read.
      auto named = kPositions.find(t.size() > 1 ? t[1].text : "");
      // Only a bare word is looked up by name; anything else must be a number from 0 to 0xFFFF.
      if (ok && t[1].kind == Token::kBare && named != kPositions.end()) {
        position = named->second;
      } else if (ok && Number(ctx, t[1], 0, 0xFFFF, &v)) {
        position = static_cast<uint16_t>(v);
      } else {
        ok = false;
      }
      havePosition = true;
    } else {
      return Unknown(ctx, l);
    }
    if (!ok) return false;
  }
  if (!haveBounds || !haveItems) return Fail(ctx, ctx.line, "a 'DLOG' needs its bounds and its items");
  Bytes out(data);
  out.RectOf(bounds);
  out.U16(static_cast<uint16_t>(proc));
  out.U8(visible);
  // A filler byte after each of the two flags keeps the fields that follow on even offsets.
  out.U8(0);
  out.U8(goAway);
  out.U8(0);
  out.U32(static_cast<uint32_t>(refCon));
  out.U16(static_cast<uint16_t>(items));
  out.PString(title);
  // The position is an optional tail, and both it and its padding are left out when not given. The
  // fixed fields take 20 bytes, so the title "Hi" ends at 23 and a position would start at 24.
  if (havePosition) {
    out.PadEven();
    out.U16(position);
  }
  return true;
}

// Each line is one item: number, kind, four rectangle numbers, the kind's text or resource ID if
// it has one, and perhaps "disabled". Items are written as they are read, so a failure leaves
// partial data behind.
bool CompileDitl(const std::vector<Line>& body, BodyContext& ctx, std::vector<uint8_t>* data) {
  // What an item carries after its rectangle: nothing, a text, or the ID of another resource.
  enum DataKind { kNone, kText, kResID };
  struct Kind {
    uint8_t code;
    DataKind data;
  };
  static const std::map<std::string, Kind> kKinds = {
      {"user", {0, kNone}},      {"button", {4, kText}}, {"checkbox", {5, kText}}, {"radio", {6, kText}},
      {"control", {7, kResID}},  {"static", {8, kText}}, {"edit", {16, kText}},    {"icon", {32, kResID}},
      {"picture", {64, kResID}},
  };
  if (body.empty()) return Fail(ctx, ctx.line, "a 'DITL' needs at least one item");
  Bytes out(data);
  // The list stores its count less one, which is why an empty body is refused above. The item
  // numbers, limited to 0x7FFF and checked in sequence, keep the count in range.
  out.U16(static_cast<uint32_t>(body.size() - 1));
  int expected = 1;
  for (const Line& l : body) {
    const Tokens& t = l.tokens;
    int64_t n;
    if (!Number(ctx, t[0], 1, 0x7FFF, &n)) return false;
    // Items are known by their place in the list, so the written number must be that place: the
    // first line is 1, with no gaps or repeats. This catches an item inserted without renumbering
    // the rest.
    if (n != expected) return Fail(ctx, l.number, "item " + std::to_string(expected) + " expected here");
    ++expected;
    auto kind = kKinds.find(t.size() > 1 ? t[1].text : "");
    if (t.size() < 2 || kind == kKinds.end()) return Fail(ctx, l.number, "unknown item kind");
    Rect r;
    if (!RectAt(ctx, t, 2, &r)) return false;
    // Tokens 0 to 5 are the number, the kind and the rectangle. From here next points at the first
    // token not yet used, and any left over at the end are an error.
    size_t next = 6;
    std::string text;
    int16_t resID = 0;
    if (kind->second.data == kText) {
      if (next >= t.size() || !Str(ctx, t[next], &text)) return Fail(ctx, l.number, "this item needs its text");
      ++next;
    } else if (kind->second.data == kResID) {
      if (next >= t.size() || !Short(ctx, t[next], &resID)) return false;
      ++next;
    }
    bool disabled = false;
    if (next < t.size() && t[next].kind == Token::kBare && t[next].text == "disabled") {
      disabled = true;
      ++next;
    }
    if (next != t.size()) return Fail(ctx, l.number, "'" + t[next].text + "' does not belong here");
    // Room for the handle or pointer that is filled in when the dialog is in memory.
    out.U32(0);
    out.RectOf(r);
    // The high bit marks a disabled item: a static text is 8, a disabled one 0x88.
    out.U8(kind->second.code | (disabled ? 0x80 : 0));
    if (kind->second.data == kText) {
      out.PString(text);
    } else if (kind->second.data == kResID) {
      // The length byte for the two-byte resource ID that follows.
      out.U8(2);
      out.U16(static_cast<uint16_t>(resID));
    } else {
      out.U8(0);
    }
    // Each item starts at an even offset. An item takes 14 bytes before its text, so "OK" ends at
    // 16 and needs nothing, while "Yes" ends at 17 and gets a zero byte.
    out.PadEven();
  }
  return true;
}

// Items are gathered before anything is written, because the enable flags stand ahead of the title
// and the item list.
bool CompileMenu(const std::vector<Line>& body, BodyContext& ctx, std::vector<uint8_t>* data) {
  struct Item {
    std::string text;
    uint8_t icon = 0, key = 0, mark = 0, style = 0;
    bool enabled = true;
  };
  std::string title;
  int16_t proc = 0;
  bool menuEnabled = true, haveTitle = false;
  std::vector<Item> items;
  static const std::map<std::string, uint8_t> kStyles = {
      {"bold", 1}, {"italic", 2}, {"underline", 4}, {"outline", 8}, {"shadow", 16}, {"condense", 32}, {"extend", 64}};
  for (const Line& l : body) {
    const Tokens& t = l.tokens;
    const std::string& k = t[0].text;
    if (k == "title") {
      if (!Arity(ctx, l, 1, 1)) return false;
      // Only the bare word has this meaning; a quoted "apple" is an ordinary title.
      if (t[1].kind == Token::kBare && t[1].text == "apple") {
        title = "\x14";  // the menu titled by the maker's logo
      } else if (!Str(ctx, t[1], &title)) {
        return false;
      }
      haveTitle = true;
    } else if (k == "proc") {
      if (!Arity(ctx, l, 1, 1) || !Short(ctx, t[1], &proc)) return false;
    } else if (k == "disabled") {
      if (!Arity(ctx, l, 0, 0)) return false;
      menuEnabled = false;
    } else if (k == "separator") {
      if (!Arity(ctx, l, 0, 0)) return false;
      // A separator is a disabled item with the text "-". It takes an item number like the others,
      // so it also uses up an enable bit.
      items.push_back({"-", 0, 0, 0, 0, false});
    } else if (k == "item") {
      Item item;
      if (t.size() < 2 || !Str(ctx, t[1], &item.text)) return false;
      // Options are read left to right, and all but "disabled" take the next token as their value.
      // A repeated option replaces the earlier one, except "style", which adds to it.
      for (size_t i = 2; i < t.size(); ++i) {
        const std::string& opt = t[i].text;
        int64_t v = 0;
        if (opt == "disabled") {
          item.enabled = false;
          continue;
        }
        if (i + 1 >= t.size()) return Fail(ctx, l.number, "'" + opt + "' needs a value");
        const Token& val = t[++i];
        if (opt == "key") {
          if (val.text.size() != 1)
            return Fail(ctx, l.number, "a key is one character");
          item.key = static_cast<uint8_t>(val.text[0]);
        } else if (opt == "mark") {
          if (val.kind == Token::kBare && val.text == "check") {
            item.mark = 0x12;
          } else if (val.kind == Token::kString && val.text.size() == 1) {
            item.mark = static_cast<uint8_t>(val.text[0]);
          } else if (Number(ctx, val, 0, 255, &v)) {
            item.mark = static_cast<uint8_t>(v);
          } else {
            return false;
          }
        } else if (opt == "icon") {
          if (!Number(ctx, val, 0, 255, &v)) return false;
          item.icon = static_cast<uint8_t>(v);
        } else if (opt == "style") {
          auto s = kStyles.find(val.text);
          if (val.kind == Token::kBare && s != kStyles.end()) {
            // Styles are bits, so "style bold style italic" gives 1 | 2 = 3.
            item.style |= s->second;
          } else if (Number(ctx, val, 0, 127, &v)) {
            item.style |= static_cast<uint8_t>(v);
          } else {
            return false;
          }
        } else if (opt == "submenu") {
          // A hierarchical item: the key 0x1B and the submenu's ID as mark.
          if (!Number(ctx, val, 0, 255, &v)) return false;
          item.key = 0x1B;
          item.mark = static_cast<uint8_t>(v);
        } else {
          return Fail(ctx, l.number, "unknown item option '" + opt + "'");
        }
      }
      items.push_back(item);
    } else {
      return Unknown(ctx, l);
    }
  }
  if (!haveTitle) return Fail(ctx, ctx.line, "a 'MENU' needs its title");
  // Bit 0 enables the menu, bit n item n; items past 31 are always enabled.
  uint32_t flags = menuEnabled ? 1 : 0;
  // Items count from 1 in the flags, so index 30 takes bit 31, the last there is; the limit also
  // keeps the shift in range. Three items with the middle one disabled, in an enabled menu, give 1
  // | 2 | 8 = 0xB.
  for (size_t i = 0; i < items.size() && i + 1 <= 31; ++i) {
    if (items[i].enabled) flags |= 1u << (i + 1);
  }
  Bytes out(data);
  out.U16(static_cast<uint16_t>(ctx.id));
  out.U16(0);  // width and height are worked out when the menu is drawn
  out.U16(0);
  out.U16(static_cast<uint16_t>(proc));
  out.U16(0);
  out.U32(flags);
  out.PString(title);
  for (const Item& item : items) {
    out.PString(item.text);
    out.U8(item.icon);
    out.U8(item.key);
    out.U8(item.mark);
    out.U8(item.style);
  }
  // A zero where the next item's length byte would be ends the list; there is no item count.
  out.U8(0);
  return true;
}

// Writes 32 bytes of image, 32 of mask, then the hot spot, vertical first, as in the description.
// Without a hotspot line it is the top left pixel.
bool CompileCursor(const std::vector<Line>& body, BodyContext& ctx, std::vector<uint8_t>* data) {
  std::vector<uint8_t> image, mask;
  int16_t v = 0, h = 0;
  bool haveMask = false;
  for (const Line& l : body) {
    const std::string& k = l.tokens[0].text;
    const Token* block;
    if (k == "data" || k == "mask") {
      if (!Block(ctx, l, &block) || !Bitmap(ctx, *block, 16, 16, k == "data" ? &image : &mask)) return false;
      haveMask |= k == "mask";
    } else if (k == "hotspot") {
      if (!Arity(ctx, l, 2, 2) || !Short(ctx, l.tokens[1], &v) || !Short(ctx, l.tokens[2], &h)) return false;
      if (v < 0 || v > 15 || h < 0 || h > 15) return Fail(ctx, l.number, "the hot spot lies inside the 16 by 16 image");
    } else {
      return Unknown(ctx, l);
    }
  }
  if (image.empty()) return Fail(ctx, ctx.line, "a 'CURS' needs its data");
  // With the image as its own mask, the set pixels are drawn and the clear ones let the screen
  // show through.
  if (!haveMask) mask = image;
  Bytes out(data);
  for (uint8_t b : image) out.U8(b);
  for (uint8_t b : mask) out.U8(b);
  out.U16(static_cast<uint16_t>(v));
  out.U16(static_cast<uint16_t>(h));
  return true;
}

// Writes the icon and then its mask, 32 rows of 4 bytes each, so always 256 bytes in all.
bool CompileIconList(const std::vector<Line>& body, BodyContext& ctx, std::vector<uint8_t>* data) {
  std::vector<uint8_t> icon, mask;
  for (const Line& l : body) {
    const std::string& k = l.tokens[0].text;
    const Token* block;
    if (k != "icon" && k != "mask") return Unknown(ctx, l);
    // A Bitmap that succeeds always leaves 128 bytes, so the empty() tests below mean "no such
    // line was given".
    if (!Block(ctx, l, &block) || !Bitmap(ctx, *block, 32, 32, k == "icon" ? &icon : &mask)) return false;
  }
  if (icon.empty()) return Fail(ctx, ctx.line, "an 'ICN#' needs its icon");
  if (mask.empty()) mask = icon;
  Bytes out(data);
  for (uint8_t b : icon) out.U8(b);
  for (uint8_t b : mask) out.U8(b);
  return true;
}

// Reads every line first and draws afterwards, since the pixels need the whole palette and the
// depth, and these may come in any order. The size is taken from the pixels block; a mask or
// bitmap must match it.
bool CompileColorIcon(const std::vector<Line>& body, BodyContext& ctx, std::vector<uint8_t>* data) {
  struct Color {
    char key;
    uint16_t r, g, b;
  };
  std::vector<Color> palette;
  const Token* pixels = nullptr;
  const Token* maskBlock = nullptr;
  const Token* bitmapBlock = nullptr;
  // Zero means no depth line was given; the smallest depth that holds the palette is then chosen.
  int64_t depth = 0;
  for (const Line& l : body) {
    const Tokens& t = l.tokens;
    const std::string& k = t[0].text;
    if (k == "color") {
      if (!Arity(ctx, l, 2, 2)) return false;
      const std::string& key = t[1].text;
      const std::string& rgb = t[2].text;
      if (key.size() != 1) return Fail(ctx, l.number, "a colour is named by one character");
      if (rgb.size() != 6 || rgb.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return Fail(ctx, l.number, "a colour is written RRGGBB in hex");
      const unsigned long v = std::strtoul(rgb.c_str(), nullptr, 16);
      // Keys must be unique, because the pixel rows find their colour by this one character. Case
      // matters: 'a' and 'A' are two colours.
      for (const Color& c : palette) {
        if (c.key == key[0]) return Fail(ctx, l.number, "colour '" + key + "' is named twice");
      }
      // Spreads 8 bits over 16 so that the ends of the range meet: 0x80 becomes 0x8080 and 0xFF
      // becomes 0xFFFF, full intensity, where a plain shift would stop at 0xFF00.
      auto wide = [](unsigned long byte) { return static_cast<uint16_t>((byte & 0xFF) * 0x101); };
      palette.push_back({key[0], wide(v >> 16), wide(v >> 8), wide(v)});
    } else if (k == "depth") {
      if (!Arity(ctx, l, 1, 1) || !Number(ctx, t[1], 1, 8, &depth)) return false;
      if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return Fail(ctx, l.number, "the depth is 1, 2, 4 or 8");
    } else if (k == "pixels") {
      if (!Block(ctx, l, &pixels)) return false;
    } else if (k == "mask") {
      if (!Block(ctx, l, &maskBlock)) return false;
    } else if (k == "bitmap") {
      if (!Block(ctx, l, &bitmapBlock)) return false;
    } else {
      return Unknown(ctx, l);
    }
  }
  if (!pixels || palette.empty()) return Fail(ctx, ctx.line, "a 'cicn' needs colours and pixels");
  const std::vector<std::string> rows = Rows(*pixels);
  const int h = static_cast<int>(rows.size());
  // The first row sets the width. With no rows it is 0, so the check below refuses an empty block
  // as well.
  const int w = h ? static_cast<int>(rows[0].size()) : 0;
  if (w == 0 || w > 256 || h > 256) return Fail(ctx, pixels->line, "an icon is 1 to 256 pixels on a side");
  // The smallest depth whose indexes cover the palette: 3 colours need 2 bits, 5 need 4, 17 need
  // 8. A larger depth may be asked for, a smaller one is refused.
  const int needed = palette.size() <= 2 ? 1 : palette.size() <= 4 ? 2 : palette.size() <= 16 ? 4 : 8;
  if (palette.size() > 256) return Fail(ctx, ctx.line, "at most 256 colours");
  if (depth == 0) depth = needed;
  if (depth < needed) return Fail(ctx, ctx.line, "too many colours for depth " + std::to_string(depth));
  // Rounded up to 16-bit words, as in Bitmap, but counting depth bits a pixel: 20 pixels at depth
  // 4 are 80 bits, so 95 / 16 * 2 = 10 bytes. At most this is 256, well clear of the flag bit
  // added to it below.
  const int pixRowBytes = (w * static_cast<int>(depth) + 15) / 16 * 2;
  const int bitRowBytes = (w + 15) / 16 * 2;
  std::vector<uint8_t> pix(static_cast<size_t>(pixRowBytes * h), 0);
  std::vector<uint8_t> dark(static_cast<size_t>(bitRowBytes * h), 0);
  for (int y = 0; y < h; ++y) {
    if (static_cast<int>(rows[y].size()) != w)
      return Fail(ctx, pixels->line, "row " + std::to_string(y + 1) + " is not " + std::to_string(w) + " pixels wide");
    for (int x = 0; x < w; ++x) {
      int index = -1;
      for (size_t c = 0; c < palette.size(); ++c) {
        if (palette[c].key == rows[y][x]) index = static_cast<int>(c);
      }
      if (index < 0) return Fail(ctx, pixels->line, std::string("pixel '") + rows[y][x] + "' is no colour");
      const int bit = x * static_cast<int>(depth);
      // Pixels are packed from the high bits down. At depth 2, x = 5 starts at bit 10, which is
      // byte 1 with a shift of 8 - 2 - 2 = 4. The depths allowed all divide 8, so a pixel never
      // crosses a byte.
      pix[y * pixRowBytes + bit / 8] |= static_cast<uint8_t>(index << (8 - depth - bit % 8));
      const Color& c = palette[index];
      // Brightness in thousandths, weighted for the eye, against half of full scale. Grey 7F7F7F
      // widens to 0x7F7F and counts as dark, 808080 to 0x8080 and does not; pure red is dark, pure
      // green is not.
      if (299L * c.r + 587L * c.g + 114L * c.b < 1000L * 0x8000)
        dark[y * bitRowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  // Without a mask line every pixel of the icon is opaque.
  std::vector<uint8_t> mask(static_cast<size_t>(bitRowBytes * h), 0xFF);
  if (maskBlock && !Bitmap(ctx, *maskBlock, w, h, &mask)) return false;
  // Without a one-bit image of its own, the dark pixels stand for the icon.
  std::vector<uint8_t> bits = dark;
  if (bitmapBlock && !Bitmap(ctx, *bitmapBlock, w, h, &bits)) return false;
  // Clears one-bit pixels that lie outside the mask, whether drawn by hand or derived. Both arrays
  // have the same size, since Bitmap rounds its rows the same way.
  for (size_t i = 0; i < bits.size(); ++i) bits[i] &= mask[i];

  Bytes out(data);
  const Rect bounds{0, 0, static_cast<int16_t>(h), static_cast<int16_t>(w)};
  out.U32(0);  // pixel map: base address
  // The high bit of the row bytes tells a pixel map from a one-bit bit map; the two maps further
  // down leave it clear.
  out.U16(0x8000 | pixRowBytes);
  out.RectOf(bounds);
  out.U16(0);            // version
  out.U16(0);            // pack type
  out.U32(0);            // pack size
  out.U32(0x00480000);   // 72 dpi
  out.U32(0x00480000);
  out.U16(0);            // indexed pixels
  out.U16(static_cast<uint32_t>(depth));
  out.U16(1);            // one component
  out.U16(static_cast<uint32_t>(depth));
  out.U32(0);            // plane bytes
  out.U32(0);            // colour table handle
  out.U32(0);            // reserved
  out.U32(0);            // mask bit map
  out.U16(static_cast<uint32_t>(bitRowBytes));
  out.RectOf(bounds);
  out.U32(0);            // one-bit bit map
  out.U16(static_cast<uint32_t>(bitRowBytes));
  out.RectOf(bounds);
  out.U32(0);            // icon data handle
  // The data follows the 82 bytes of headers in a fixed order: mask, one-bit image, colour table,
  // then pixels. Readers find each part from the sizes before it, so the order must not change.
  for (uint8_t b : mask) out.U8(b);
  for (uint8_t b : bits) out.U8(b);
  out.U32(0);            // colour table: seed, flags, entries less one
  out.U16(0);
  out.U16(static_cast<uint32_t>(palette.size() - 1));
  for (size_t c = 0; c < palette.size(); ++c) {
    // Each entry carries its own index, the value the pixels hold, followed by its colour. The
    // palette keeps the order of the color lines, so the first one is index 0.
    out.U16(static_cast<uint32_t>(c));
    out.U16(palette[c].r);
    out.U16(palette[c].g);
    out.U16(palette[c].b);
  }
  for (uint8_t b : pix) out.U8(b);
  return true;
}

// Builds up one run of unsigned 8-bit samples from the tone, silence and hex lines in order, then
// writes it behind a fixed header.
bool CompileSound(const std::vector<Line>& body, BodyContext& ctx, std::vector<uint8_t>* data) {
  int64_t rate = 22050, base = 60;
  std::vector<uint8_t> samples;
  for (const Line& l : body) {
    const Tokens& t = l.tokens;
    const std::string& k = t[0].text;
    int64_t hz = 0, ms = 0, amplitude = 100;
    if (k == "rate") {
      // Tones and silences use the rate read so far, while the header gets the last one, so a rate
      // line belongs before them. The upper limit lets the rate fit the 16 whole bits of its
      // header field.
      if (!Arity(ctx, l, 1, 1) || !Number(ctx, t[1], 1000, 65535, &rate)) return false;
    } else if (k == "base") {
      if (!Arity(ctx, l, 1, 1) || !Number(ctx, t[1], 0, 127, &base)) return false;
    } else if (k == "tone") {
      if (!Arity(ctx, l, 2, 3) || !Number(ctx, t[1], 1, 20000, &hz) || !Number(ctx, t[2], 1, 60000, &ms) ||
          (t.size() > 3 && !Number(ctx, t[3], 0, 127, &amplitude)))
        return false;
      // 100 ms at 22050 Hz is 2205 samples. A fraction is dropped, but the least rate and length
      // still give one sample.
      const int64_t n = rate * ms / 1000;
      for (int64_t i = 0; i < n; ++i) {
        const double s = std::sin(2.0 * 3.14159265358979323846 * static_cast<double>(hz * i) / static_cast<double>(rate));
        // Silence is 128 and the amplitude at most 127, so a sample stays within 1 to 255 and
        // cannot wrap. Each tone starts again at phase zero.
        samples.push_back(static_cast<uint8_t>(128 + std::lround(s * static_cast<double>(amplitude))));
      }
    } else if (k == "silence") {
      if (!Arity(ctx, l, 1, 1) || !Number(ctx, t[1], 1, 60000, &ms)) return false;
      samples.insert(samples.end(), static_cast<size_t>(rate * ms / 1000), 0x80);
    } else if (k == "hex") {
      if (!HexLine(ctx, l, &samples)) return false;
    } else {
      return Unknown(ctx, l);
    }
  }
  if (samples.empty()) return Fail(ctx, ctx.line, "a 'snd ' needs its samples");
  Bytes out(data);
  out.U16(1);            // format 1
  out.U16(1);            // one synthesizer:
  out.U16(5);            //   sampled sound,
  out.U32(0x80);         //   mono
  out.U16(1);            // one command:
  out.U16(0x8051);       //   play the buffer at the offset that follows
  out.U16(0);
  // Counted from the start of the resource: the fields up to and including this one take 2 + 2 + 2
  // + 4 + 2 + 2 + 2 + 4 = 20 bytes. Adding a field above means changing it.
  out.U32(20);           //   the sound header, right after this
  out.U32(0);            // sample pointer: the samples follow the header
  out.U32(static_cast<uint32_t>(samples.size()));
  // A 16.16 fixed-point number: 22050 is written as 56 22 00 00.
  out.U32(static_cast<uint32_t>(rate) << 16);
  out.U32(0);            // no loop
  out.U32(0);
  out.U8(0);             // standard header
  out.U8(static_cast<uint32_t>(base));
  for (uint8_t b : samples) out.U8(b);
  return true;
}

// A record template: the field count, then per field its name and its
// type's name, each ended by a zero byte, and its array count (0 for a
// plain field).
bool CompileRecordTemplate(const std::vector<Line>& body, BodyContext& ctx, std::vector<uint8_t>* data) {
  Bytes out(data);
  // The fields go to a buffer of their own, because their count comes first and is known only at
  // the end.
  std::vector<uint8_t> fields;
  Bytes rows(&fields);
  int count = 0;
  for (const Line& l : body) {
    if (l.tokens[0].text != "field" || l.tokens[0].kind != Token::kBare) return Unknown(ctx, l);
    if (!Arity(ctx, l, 2, 3)) return false;
    std::string name, type;
    if (!Str(ctx, l.tokens[1], &name) || !Str(ctx, l.tokens[2], &type)) return false;
    // The names are ended by a zero byte, so one inside a name would cut it short and shift all
    // that follows; std::string itself allows it.
    if (name.empty() || type.empty() || name.find('\0') != std::string::npos || type.find('\0') != std::string::npos)
      return Fail(ctx, l.number, "a field's name and type are texts without zero bytes");
    int64_t arrayCount = 0;
    if (l.tokens.size() == 4 && !Number(ctx, l.tokens[3], 0, 0x7FFFFFFF, &arrayCount)) return false;
    rows.Raw(name);
    rows.U8(0);
    rows.Raw(type);
    rows.U8(0);
    // Fields are packed without padding: the name "ab" with the type "long" takes 3 + 5 + 4 = 12
    // bytes.
    rows.U32(static_cast<uint32_t>(arrayCount));
    if (++count > 0x7FFF) return Fail(ctx, l.number, "too many fields");
  }
  out.U16(static_cast<uint32_t>(count));
  data->insert(data->end(), fields.begin(), fields.end());
  return true;
}

// For types without a compiler of their own. Lines append their bytes in order with no padding or
// count between them, and an empty body gives an empty resource.
bool CompileRaw(const std::vector<Line>& body, BodyContext& ctx, std::vector<uint8_t>* data) {
  for (const Line& l : body) {
    const std::string& k = l.tokens[0].text;
    if (k == "hex") {
      if (!HexLine(ctx, l, data)) return false;
    } else if (k == "file") {
      std::string bytes;
      if (!ReadIncluded(ctx, l, &bytes)) return false;
      // The file's bytes go in unchanged, with neither the Mac Roman nor the line end conversion
      // that CompileText makes.
      data->insert(data->end(), bytes.begin(), bytes.end());
    } else if (k == "pstring") {
      // Records of length-prefixed texts, such as the designer catalogue's.
      for (size_t i = 1; i < l.tokens.size(); ++i) {
        std::string s;
        if (!Str(ctx, l.tokens[i], &s)) return false;
        Bytes(data).PString(s);
      }
    } else if (k == "short") {
      for (size_t i = 1; i < l.tokens.size(); ++i) {
        int64_t v;
        // Accepts signed and unsigned spellings alike: -1 and 65535 both write FF FF.
        if (!Number(ctx, l.tokens[i], -32768, 65535, &v)) return false;
        Bytes(data).U16(static_cast<uint32_t>(v));
      }
    } else {
      return Fail(ctx, l.number, "this type takes 'hex', 'file', 'pstring' and 'short' lines");
    }
  }
  return true;
}

}  // namespace

// On false, data may already hold part of the resource, since some compilers write as they read;
// the caller must discard it. It should come in empty, because the compilers append and pad by its
// total size.
bool CompileBody(ResType type, const std::vector<Line>& body, BodyContext& ctx, std::vector<uint8_t>* data) {
  using Compiler = bool (*)(const std::vector<Line>&, BodyContext&, std::vector<uint8_t>*);
  static const std::map<ResType, Compiler> kCompilers = {
      {'STR#', CompileStrList}, {'STR ', CompileStr},       {'TEXT', CompileText},
      {'DLOG', CompileDlog},    {'DITL', CompileDitl},      {'MENU', CompileMenu},
      {'CURS', CompileCursor},  {'ICN#', CompileIconList},  {'cicn', CompileColorIcon},
      {'snd ', CompileSound},   {'dfld', CompileRecordTemplate},
  };
  // A type not in the table is no error: it is compiled by CompileRaw from bytes spelled out in
  // the description.
  auto it = kCompilers.find(type);
  return (it == kCompilers.end() ? CompileRaw : it->second)(body, ctx, data);
}

}  // namespace rescomp
