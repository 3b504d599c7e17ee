// The keyboard device's masks: condition texts to code lists, the actions
// attached to them, and the text of its data record.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "runtime/devices/KeyIDEV.h"

using namespace key_strings;

namespace {

constexpr SInt16 kActionGrowth = 3;
constexpr size_t kDataStringSize = 4302;

// The number after a keyword: one separator may stand between them, and
// the number ends the search inside the token. False when there is none;
// `*from` is where it was looked for.
bool NumberAfter(const char* keywordEnd, long* n, const char** from) {
  const char* at = keywordEnd;
  // Skipping the separator keeps strtol from reading it as a sign: "-27" after the keyword gives
  // 27, and so does "27".
  if (*at && !std::isdigit(static_cast<unsigned char>(*at))) ++at;
  *from = at;
  char* end = nullptr;
  *n = std::strtol(at, &end, 10);
  return end != at;
}

// The precision of 250 keeps a long token from pushing the rest of the message out of the buffer.
// The constant false lets TokenCode return the call directly.
bool Refuse(const char* from) {
  char text[300];
  std::snprintf(text, sizeof text, "\"%.250s\" is not a valid ASCII value.{K5}", from);
  KeyCancelMessage(text);
  return false;
}

bool HasName(const char* token, short slot) {
  const char* name = KeyString(slot, "");
  return *name && stristr(token, name);
}

// One token's code; false after the message.
bool TokenCode(const char* token, SInt16* code) {
  // Modifier words add up as bits, and the rest of the token supplies the character. The keywords
  // with a number are tried first because they leave these bits out.
  SInt16 bits = 0;
  if (HasName(token, CMKN)) bits |= KEY_CMD;
  if (HasName(token, OKN)) bits |= KEY_OPTION;
  if (HasName(token, CTKN)) bits |= KEY_CONTROL;
  if (stristr(token, "SHIFT")) bits |= KEY_SHIFT;
  if (stristr(token, "CAPS")) bits |= KEY_CAPS;
  long n = 0;
  const char* from = nullptr;
  if (const char* at = stristr(token, "ASCII")) {
    if (!NumberAfter(at + 5, &n, &from) || n < 1 || n > 255) return Refuse(from);
    // A character value stands alone: the modifier words drop out.
    *code = static_cast<SInt16>(n);
    return true;
  }
  if (const char* at = stristr(token, "CODE")) {
    // The top bit marks a raw key code: CODE-36 becomes 0x8024. Limiting `n` to 15 bits keeps it
    // clear of that mark, and Matches masks the mark off again.
    if (!NumberAfter(at + 4, &n, &from) || n < 0 || n > 0x7FFF) return Refuse(from);
    *code = static_cast<SInt16>(kRawKeyCode | n);
    return true;
  }
  SInt8 c = 0;
  // Named keys must be tried before the last character is taken, or RETURN would mean n. Otherwise
  // the last character is the key, so SHIFT-a gives 0x200 + 97 = 609, just what map_keys builds.
  // It is lowered because Shift is kept as a bit, not as a capital. The token must not be empty,
  // which ParseKeyCondition sees to.
  if (HasName(token, SBN))
    c = ' ';
  else if (stristr(token, "RETURN"))
    c = '\r';
  else
    c = static_cast<SInt8>(std::tolower(static_cast<unsigned char>(token[std::strlen(token) - 1])));
  // Signed, as a key's own character value is.
  *code = static_cast<SInt16>(bits + c);
  return true;
}

KeyMask* MaskAt(SInt32 mask) {
  // This also turns away the -1 that MakeKeyMask returns for a refused condition.
  if (!MaskStructList || mask < 0 || mask >= MaskStructList->count) return nullptr;
  return static_cast<KeyMask*>(GetFromList(MaskStructList, static_cast<SInt16>(mask)));
}

// Appends `s` when the whole of it fits.
void Append(char* buffer, size_t* used, const char* s) {
  const size_t n = std::strlen(s);
  // A piece that does not fit is left out whole, so the text stays terminated; a shorter piece
  // after it may still go in.
  if (*used + n >= kDataStringSize) return;
  std::memcpy(buffer + *used, s, n + 1);
  *used += n;
}

bool Printable(unsigned char c) { return c >= 32 && c != 127; }

}  // namespace

bool ParseKeyCondition(const char* condition, std::vector<SInt16>* codes) {
  codes->clear();
  const std::string text = condition ? condition : "";
  const char* any = KeyString(AIK, "");
  // The any-key name counts wherever it stands in the text, and the other tokens are then not
  // looked at.
  if (*any && stristr(text.c_str(), any)) {
    codes->push_back(static_cast<SInt16>(kAnyKeyCode));
    return true;
  }
  for (size_t start = text.find_first_not_of(" \t"); start != std::string::npos;
       start = text.find_first_not_of(" \t", start)) {
    // For the last token the search finds no blank and gives npos, which the minimum turns into
    // the end of the text.
    const size_t end = std::min(text.find_first_of(" \t", start), text.size());
    const std::string token = text.substr(start, end - start);
    SInt16 code = 0;
    // One bad token refuses the whole condition. `codes` then still holds the tokens before it, so
    // callers must go by the result.
    if (!TokenCode(token.c_str(), &code)) return false;
    codes->push_back(code);
    start = end;
  }
  return true;
}

SInt32 MakeKeyMask(const char* condition, Ptr) {
  if (!MaskStructList || !MaskArrayList) {
    AssertFailure("MaskStructList && MaskArrayList", __LINE__, __FILE__);
    return -1;
  }
  std::vector<SInt16> codes;
  if (!ParseKeyCondition(condition, &codes)) return -1;
  const auto bytes = static_cast<SInt16>(codes.size() * sizeof(SInt16));
  // An equal code list gives back its existing index, and that is what lets the mask comparison
  // find a repeated condition.
  KeyMask mask{AddBlockToZYMList(MaskArrayList, codes.data(), bytes, 1), nullptr};
  if (mask.maskArray < 0) return -1;
  mask.actionRefs = InitZYMList(sizeof(Ptr), structure, kActionGrowth);
  // The count tells whether the mask was really added: if it has not grown, the index belongs to
  // an older mask with its own action list.
  const SInt16 before = MaskStructList->count;
  const SInt16 index = AddToZYMList(MaskStructList, &mask, 1);
  // An equal mask was there already: its list serves both.
  if (MaskStructList->count == before && mask.actionRefs) KillList(mask.actionRefs);
  return index;
}

void AddKeyMaskAction(SInt32 mask, Ptr actionRef, SInt16) {
  KeyMask* m = MaskAt(mask);
  // An unknown mask is passed over silently here, while DelKeyMaskAction raises an assertion for
  // it.
  if (!m || !m->actionRefs) return;
  AddToZYMList(m->actionRefs, &actionRef, 1);
}

void DelKeyMaskAction(SInt32 mask, Ptr actionRef) {
  KeyMask* m = MaskAt(mask);
  if (!m || !m->actionRefs) {
    AssertFailure("mask->actionRefs", __LINE__, __FILE__);
    return;
  }
  const SInt16 which = IsInList(m->actionRefs, &actionRef);
  if (which < 0) {
    AssertFailure("(which=IsInList(mask->actionRefs,&actionRef)) > -1", __LINE__, __FILE__);
    return;
  }
  // May run from inside an action: Report checks the list again after each call and copes with the
  // shift.
  RemoveListItem(m->actionRefs, which);
}

// The text lives in a static buffer that the next call overwrites, so a caller who needs it longer
// must copy it. Null `data` means the live record.
char* GetKeyDataString(Ptr data, const char* delimiter) {
  static char text[kDataStringSize];
  KeyDataRec rec;
  std::memcpy(&rec, data ? data : reinterpret_cast<Ptr>(&keyData), sizeof rec);
  // Ends the sequence whatever the copied record holds, since the loop below runs until a NUL.
  rec.seqBuf[kKeySeqMax] = 0;
  text[0] = 0;
  size_t used = 0;
  if (!rec.keys[0]) Append(text, &used, "[N/A]");
  // The index is tested before the entry is read, so a list without its closing 0 stops after 21
  // entries.
  for (SInt16 i = 0; i <= kKeysPerPoll && rec.keys[i]; ++i) {
    const SInt16 v = rec.keys[i];
    Append(text, &used, "[");
    for (auto [bit, slot] : {std::pair{KEY_CMD, CMKN}, std::pair{KEY_OPTION, OKN}, std::pair{KEY_CONTROL, CTKN}}) {
      if (!(v & bit)) continue;
      Append(text, &used, KeyString(slot, ""));
      Append(text, &used, "-");
    }
    // Drops the modifier bits and the release mark: 225 gives 97, printed as [a]_UP.
    const int c = v & 0x7F;
    const char* prefix = (v & KEY_SHIFT) ? "SHIFT-" : "";
    char part[32];
    if (c == ' ' || c == '\t' || c == '\r') {
      std::snprintf(part, sizeof part, "%s%s", prefix, c == ' ' ? "SPACE" : c == '\t' ? "TAB" : "RETURN");
    } else if (std::isprint(c)) {
      // For a printing character Shift and Caps Lock show as a capital, so 609 prints as [A]. The
      // SHIFT- prefix is left to keys that have no capital form.
      part[0] = static_cast<char>((v & (KEY_SHIFT | KEY_CAPS)) ? std::toupper(c) : c);
      part[1] = 0;
    } else {
      std::snprintf(part, sizeof part, "%sASCII-%d", prefix, c);
    }
    Append(text, &used, part);
    Append(text, &used, "]");
    if (v & KEY_RELEASED) Append(text, &used, "_UP");
  }
  if (!printSequence) return text;
  Append(text, &used, delimiter ? delimiter : "");
  for (const char* s = rec.seqBuf; *s; ++s) {
    const auto c = static_cast<unsigned char>(*s);
    char part[16];
    // Tabs, returns and other control characters are spelled out so they cannot break up the
    // output line: 27 becomes <A27>.
    if (c == '\t')
      std::strcpy(part, "<tab>");
    else if (c == '\r')
      std::strcpy(part, "<ret>");
    else if (!Printable(c))
      std::snprintf(part, sizeof part, "<A%d>", c);
    else
      std::snprintf(part, sizeof part, "%c", c);
    Append(text, &used, part);
  }
  return text;
}
