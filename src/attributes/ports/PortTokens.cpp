// Token codecs of ports and points, and the name helpers.
#include "attributes/ports/PortTokens.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "attributes/AttributeHooks.h"
#include "foundations/lists/StringUtils.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

namespace {

// Translates between the text of script tokens and the numbers, modes and names kept in port and
// point records. Decoding falls back to the caller's defaults, and encoding writes words whose
// first letter is enough to read them back. Names are cut out of a token's expression into the one
// shared `portNameBuffer`, so a later extraction overwrites an earlier result. Token writes go
// through a single helper that replaces or appends, which makes the order of writes matter.
const char kPosWindowPos[] = "PosWindowPos";

// A decimal number at the start of `text` (after blanks), clamped to 16
// bits; false when there is none.
bool ReadShort(const char* text, short* value) {
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '-' || *text == '+') negative = *text++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
  long long n = 0;
  // Stops adding digits past 32768, so a long number cannot overflow: "99999" ends as 32767 and
  // "-40000" as -32768.
  for (; std::isdigit(static_cast<unsigned char>(*text)); ++text)
    if (n <= 32768) n = n * 10 + (*text - '0');
  if (negative) n = -n;
  if (n > 32767) n = 32767;
  if (n < -32768) n = -32768;
  *value = static_cast<short>(n);
  return true;
}

// strchr also finds the terminating null, so the test of `c` keeps an empty token from counting as
// a word.
bool IsWordStart(char c) { return std::strchr("CcLlTtRrBb", c) && c; }

}  // namespace

// A word is known by its first letter and sets only `*pos`, leaving `*where` as the caller had it.
// "50%" gives 50 and `percentage`, "-20" gives -20 and `pa_none`.
short FigureNumberOrPos(const char* string, short* where, short* pos, short defWhere, short defPos) {
  if (!string) {
    if (pos) *pos = defPos;
    if (where) *where = defWhere;
    return 0;
  }
  if (pos && string[0]) {
    switch (string[0]) {
      case 'C': case 'c': *pos = pa_center; return 1;
      case 'L': case 'l': case 'T': case 't': *pos = pa_left; return 1;
      case 'R': case 'r': case 'B': case 'b': *pos = pa_right; return 1;
      default: break;
    }
  }
  if (!where) {
    if (pos) *pos = defPos;
    return 1;
  }
  short value = 0;
  if (!ReadShort(string, &value)) {
    // Neither a word nor a number: the default stands.
    *where = defWhere;
    if (pos) *pos = defPos;
    return 1;
  }
  *where = value;
  if (pos) *pos = std::strchr(string, '%') ? percentage : pa_none;
  return 1;
}

short FigureSize(const char* string, short* size, short* percent, short defSize, short defPercent) {
  // Caught here because the call below would turn a word into a position mode. Both pointers must
  // be valid for a word.
  if (string && IsWordStart(string[0])) {
    *size = defSize;
    *percent = defPercent;
    return 1;
  }
  return FigureNumberOrPos(string, size, percent, defSize, defPercent);
}

void WriteNumberOrPos(EntryRef* entry, short which, short where, short pos, short isHoriz) {
  char text[16];
  switch (pos) {
    case pa_none: std::snprintf(text, sizeof text, "%hd", where); break;
    case pa_center: std::snprintf(text, sizeof text, "Center"); break;
    // Left and Top share one mode, as do Right and Bottom; `isHoriz` only picks the word.
    case pa_left: std::snprintf(text, sizeof text, "%s", isHoriz ? "Left" : "Top"); break;
    case pa_right: std::snprintf(text, sizeof text, "%s", isHoriz ? "Right" : "Bottom"); break;
    case percentage: std::snprintf(text, sizeof text, "%hd%%", where); break;
    default: return;
  }
  SetOrAppendLiteral(entry, which, text);
}

void ReadWindowPos(EntryRef* ref, Point* pt) {
  // Each coordinate stays -1 by itself when its token is missing or not a number.
  pt->h = pt->v = -1;
  EntryRef* data = attributeHooks.LocateDataAttrib(ref, kPosWindowPos);
  if (!data) return;
  short value = 0;
  const char* left = GetATokWithInfoAndVersions(data, 0, nullptr, nullptr);
  if (left && ReadShort(left, &value)) pt->h = value;
  const char* top = GetATokWithInfoAndVersions(data, 1, nullptr, nullptr);
  if (top && ReadShort(top, &value)) pt->v = value;
}

void WriteWindowPos(EntryRef* ref, Point pt) {
  // Leaves before LocateOrCreateDataAttrib, so an unset position creates no data.
  if (pt.h == -1 && pt.v == -1) return;
  EntryRef* data = attributeHooks.LocateOrCreateDataAttrib(ref, kPosWindowPos);
  if (!data) return;
  char text[16];
  std::snprintf(text, sizeof text, "%hd", pt.h);
  // Left goes first: in empty data the helper appends, and top written first would land in token
  // 0.
  SetOrAppendLiteral(data, 0, text);
  std::snprintf(text, sizeof text, "%hd", pt.v);
  SetOrAppendLiteral(data, 1, text);
}

char* ExtractName(EntryRef* entry, const char* string, short* format) {
  if (format) *format = 1;
  if (!entry) return nullptr;
  char expr[1024];
  if (!GetOrSetExpression(entry, 0, expr, sizeof expr - 1, 1)) return nullptr;
  expr[sizeof expr - 1] = 0;
  const char* at = expr;
  while (*at == ' ' || *at == '\t') ++at;
  if (!startsWith(at, string)) {
    if (format) *format = 0;
    CopyPortName(portNameBuffer, BuildExtendedName(entry));
    return portNameBuffer;
  }
  at += std::strlen(string);
  while (*at == ' ' || *at == '\t') ++at;
  // `PortName("Main")` gives Main: a quoted name runs to the next quote, a bare one to the
  // parenthesis, and without an end mark to the end of the text.
  const char* end;
  if (*at == '"') {
    ++at;
    end = std::strchr(at, '"');
  } else {
    end = std::strchr(at, ')');
  }
  if (!end) end = at + std::strlen(at);
  CopyPortName(portNameBuffer, std::string(at, static_cast<size_t>(end - at)).c_str());
  return portNameBuffer;
}

char* ExtractPortName(EntryRef* entry, short* format) { return ExtractName(entry, "PortName(", format); }
char* ExtractPointName(EntryRef* entry, short* format) { return ExtractName(entry, "PointName(", format); }

short SetNamedTok(EntryRef* entry, const char* name, const char* newName) {
  // The search counts from 1, with 0 or less for not found, while SetATok counts from 0.
  const short at = IsInListOfToksWithVersions(entry, name, nullptr);
  if (at <= 0) return 0;
  std::string copy(newName);
  SetATok(entry, static_cast<short>(at - 1), copy.data());
  return at;
}

bool TokenIsTrue(const char* text) {
  // A missing token counts as true.
  if (!text) return true;
  return stricmp_2(text, "FALSE") != 0 && std::strcmp(text, "0") != 0;
}

const char* AttribToken(EntryRef* ref, const char* name, short which) {
  EntryRef* attr = ref ? LocateAttrib(ref, name) : nullptr;
  return attr ? GetATokWithInfoAndVersions(attr, which, nullptr, nullptr) : nullptr;
}

void SetOrAppendLiteral(EntryRef* ref, short which, const char* text) {
  if (!ref) return;
  std::string copy(text);
  // An index past the end appends just one token, so `which` 5 on a list of 2 does not land at 5.
  if (which < CountTokens(ref)) {
    SetATok(ref, which, copy.data());
    return;
  }
  AddATok(ref, -1, 0, copy.data());
}

void CopyPortName(char* to, const char* from) { nstrcpy(to, from ? from : "", kPortNameSize); }
