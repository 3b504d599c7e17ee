// The tab encoding and its bottleneck procedures (see the header).
#include "editor/text/TabEncoding.h"

#include <vector>

#include "platform/graphics/text/TextDrawing.h"

namespace {
// The bottlenecks' buffers, grown to four times a call's bytes and kept.
std::vector<char> tx_draw_buff;
// Kept apart from the drawing buffer, so a measurement made while TabText is drawing cannot
// overwrite or move the bytes being drawn.
std::vector<char> tx_work_buff;

// Column 0 gives 4, column 3 gives 1 and column 5 gives 3. A tab standing on a stop fills a whole
// 4, so the result is never 0.
inline unsigned char TabFor(int32_t column) { return static_cast<unsigned char>(kTabStop - column % kTabStop); }

// Expands into `buff`, growing it when a call needs more than it holds.
int32_t Expand(std::vector<char>& buff, const char* in, int32_t count) {
  // A first pass only counts, so the buffer is large enough before the second pass writes to it.
  const int32_t need = TranslateTabs(nullptr, in, count);
  if (static_cast<int32_t>(buff.size()) < need) buff.resize(static_cast<size_t>(need) * 4);
  return TranslateTabs(buff.data(), in, count);
}
}  // namespace

// The column restarts at 0 after a tab, since a tab ends on a stop and only the distance from the
// last stop matters. In "ab", tab, "c", tab, the first tab becomes 2 and the second 3.
int32_t SpecTab(char* text, int32_t size) {
  int32_t column = 0;
  int32_t out = 0;
  // The byte as read: the text is rewritten behind the reading position.
  unsigned char previous = 0;
  for (int32_t i = 0; i < size; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    const bool crlf = c == '\n' && previous == '\r';
    previous = c;
    if (crlf) continue;  // the LF of CR LF
    if (c == '\t') {
      c = TabFor(column);
      column = 0;
    } else if (c == '\n' || c == '\r') {
      c = '\r';
      column = 0;
    } else {
      ++column;
    }
    text[out++] = static_cast<char>(c);
  }
  return out;
}

void Untab(char* buffer, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (static_cast<unsigned char>(buffer[i]) <= 4) buffer[i] = '\t';
}

// The walk goes back to the start of the line first, because a tab's width depends on all before
// it. Each step back is added to `count`: with `str` 5 bytes into its line and a count of 3, 8
// bytes are walked before a line end may stop it.
short CheckTabs(char* str, char* min, char* maxPtr, int32_t count, int32_t) {
  char* p = str;
  while (p > min && p[-1] != '\r' && p[-1] != '\n') {
    --p;
    ++count;
  }
  short changed = 0;
  int32_t column = 0;
  for (int32_t walked = 0; p < maxPtr && *p != 0; ++p, ++walked) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\r' || c == '\n') {
      // Line ends inside the inserted bytes are passed over; the first one at or after `count`
      // stops the walk, as later lines keep their columns.
      if (walked >= count) break;
      column = 0;
    } else if (c == '\t' || IsTabByte(c)) {
      // Raw tabs are encoded here too. A tab byte 3 that stood at column 1 becomes 2 when one
      // character is inserted before it.
      const unsigned char want = TabFor(column);
      if (c != want) {
        *p = static_cast<char>(want);
        changed = 1;
      }
      column = 0;
    } else {
      ++column;
    }
  }
  return changed;
}

// The output can be longer than the input, so `newTok` must be a separate buffer with room for the
// length a counting call answers.
int32_t TranslateTabs(char* newTok, const char* in, int32_t count) {
  int32_t length = 0;
  for (int32_t i = 0; i < count; ++i) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    if (IsTabByte(c)) {
      for (int k = 0; k < c; ++k)
        if (newTok) newTok[length + k] = ' ';
      length += c;
    } else {
      if (newTok) newTok[length] = static_cast<char>(c);
      ++length;
    }
  }
  return length;
}

void TabText(int16_t count, const void* buffer, Point numer, Point denom) {
  if (count <= 0) return;
  // The length is 32 bits wide because 32767 tab bytes of value 4 expand to 131068 spaces.
  const int32_t n = Expand(tx_draw_buff, static_cast<const char*>(buffer), count);
  // Drawn in pieces the 16-bit call can take.
  for (int32_t at = 0; at < n; at += 32767)
    StdText(static_cast<int16_t>(n - at > 32767 ? 32767 : n - at), tx_draw_buff.data() + at, numer, denom);
}

int16_t TabTxMeas(int16_t count, const void* buffer, Point* numer, Point* denom, FontInfo* font) {
  GrafPtr port;
  GetPort(&port);
  const char* bytes = static_cast<const char*>(buffer);
  // Monaco has one width for all characters, so the column count is enough and nothing is
  // expanded: 10 columns are 60 pixels plain and 70 bold.
  if (port && port->txFont == kMonacoFont) {
    if (count <= 0) return 0;
    const int per = (port->txFace & bold) ? kMonacoBoldWidth : kMonacoWidth;
    int32_t width = TranslateTabs(nullptr, bytes, count) * per;
    if (bytes[count - 1] == '\r') width -= kMonacoWidth;
    // Measuring zero bytes serves only to fill in `font`; the width comes from the count above.
    if (font) StdTxMeas(0, bytes, numer, denom, font);
    return static_cast<int16_t>(width > 32767 ? 32767 : width);
  }
  const int32_t n = Expand(tx_work_buff, bytes, count);
  return StdTxMeas(static_cast<int16_t>(n > 32767 ? 32767 : n), tx_work_buff.data(), numer, denom, font);
}
