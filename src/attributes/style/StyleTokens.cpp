// Reading a style from the script into the editor's record and writing it
// back, by the placement rules of the five parts; the style menus.
#include "attributes/style/StyleTokens.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "attributes/AttributeHooks.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/text/FontMap.h"
#include "platform/text/PascalStrings.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "stimuli/screen/device/ScreenParsers.h"

namespace {

// Translates between the script text of a style's five parts and the numeric record that
// `sty::rec` points at. Reading starts in `StyReadStyleFromScript`: `StyReadInfo` decides which
// token holds a part and `ApplyPart` turns its text into numbers. Writing runs the other way, with
// `WriteStyleToScript` forming each text and `StyleWriteInfo` choosing where it goes. Font, mode
// and colour names are matched against the texts of the shared menus, so `StyLoadMenus` has to
// run, and `rec` has to be set, before a style is read or written.
EntryRef* RelatedThroughBuilder(EntryRef* attribRef, const char* relatedType) {
  return attributeHooks.LocateRelatedAttrib(attribRef, relatedType);
}

}  // namespace

namespace sty {
MenuHandle fonts = nullptr;
MenuHandle sizes = nullptr;
MenuHandle modes = nullptr;
MenuHandle colors = nullptr;
AttribsRec* rec = nullptr;
RelatedAttribProc relatedAttrib = RelatedThroughBuilder;
}  // namespace sty

using sty::rec;

namespace {

constexpr short kPartCount = 5;
// The index is a part's token number in a whole style, and index plus `setFont` is its `dmode`
// code: "Face" is token 2 and 2 + 2 = 4 = `setFace`. The order must therefore match both the
// tokens and the enum.
const char* const kPartNames[kPartCount] = {"Font", "Size", "Face", "Mode", "Color"};
// A word's index is its bit number in the face, so the order is part of the format.
const char* const kFaceWords[8] = {"Bold ", "Italic ", "Underline ", "Outline ",
                                   "Shadow ", "Condense ", "Extend ", "Invert "};

struct NamedColor {
  const char* name;
  UInt16 red, green, blue;
  short item;
};
constexpr NamedColor kColorNames[] = {
    {"red", 65535, 0, 0, redItem},          {"green", 0, 65535, 0, greenItem},
    {"blue", 0, 0, 65535, blueItem},        {"cyan", 0, 65535, 65535, cyanItem},
    {"magenta", 65535, 0, 65535, magentaItem}, {"yellow", 65535, 65535, 0, yellowItem},
    {"white", 65535, 65535, 65535, whiteItem}, {"black", 0, 0, 0, blackItem},
};

// A leading decimal number (blanks skipped) clamped to `lo`..`hi`, so text
// beyond 16 bits never wraps; `*end` is where reading stopped.
bool LeadingNumber(const char* text, long lo, long hi, long* out, const char** end = nullptr) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  const char* digits = p;
  if (*digits == '-' || *digits == '+') ++digits;
  // Refuses empty text, a lone sign and words before `strtol` runs, so callers can fall back to
  // looking up a name.
  if (!std::isdigit(static_cast<unsigned char>(*digits))) return false;
  char* stop = nullptr;
  // `strtol` saturates on huge input, so the clamp below still sees the right sign: "70000" with a
  // limit of 65535 gives 65535.
  long v = std::strtol(p, &stop, 10);
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  *out = v;
  if (end) *end = stop;
  return true;
}

std::string ItemText(MenuHandle menu, short item) {
  Str255 s;
  s[0] = 0;
  if (menu) GetMenuItemText(menu, item, s);
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// The owner: the entry that holds E, or E when E is an entry.
EntryRef* Owner(EntryRef* entry) {
  EntryRef* owner = GetThisForReference(entry);
  return owner ? owner : entry;
}

// Token `which` of `ref` as text in `out`, or null.
char* TokenInto(EntryRef* ref, short which, VersionMarker** vers, char* out) {
  if (!ref) return nullptr;
  const char* v = GetATokWithInfoAndVersions(ref, which, nullptr, vers);
  if (!v) return nullptr;
  // `out` must have room for 256 bytes, whatever the caller's buffer is.
  nstrcpy(out, v, 256);
  return out;
}

// The named attribute of a part for a single-part run: the owner's, or
// with the builder flag the builder's related one.
EntryRef* PartAttrib(EntryRef* entry, const char* attrib, short builder) {
  if (builder) return sty::relatedAttrib(entry, attrib);
  return LocateAttrib(Owner(entry), attrib);
}

// A font or mode name that no menu item matches, or a size that is no number, leaves the field
// alone, so the value set earlier stands. Face and colour are overwritten whatever the text says.
void ApplyPart(short part, const char* text) {
  StimulusStyle& s = rec->style;
  long n = 0;
  switch (part) {
    case 0: {
      const short count = sty::fonts ? CountMenuItems(sty::fonts) : 0;
      for (short i = 1; i <= count; ++i) {
        const std::string name = ItemText(sty::fonts, i);
        if (stricmp_2(name.c_str(), text) == 0) {
          s.whichFont = i;
          Str255 p;
          p[0] = static_cast<unsigned char>(name.size());
          std::memcpy(p + 1, name.data(), name.size());
          // The menu position says nothing about the font number, so the number is looked up by
          // name and both are kept.
          GetFNum(p, &s.font);
          break;
        }
      }
      break;
    }
    case 1:
      if (LeadingNumber(text, -32768, 32767, &n)) s.size = static_cast<short>(n);
      break;
    case 2: {
      UInt8 face = 0;
      if (std::isdigit(static_cast<unsigned char>(text[0]))) {
        // A number beyond one byte would wrap in the face reader.
        if (LeadingNumber(text, 0, 255, &n)) face = static_cast<UInt8>(n);
      } else {
        ReadStyleFace(text, &face);
      }
      // The cast extends the sign: 128 is stored as -128. Testing the low eight bits still finds
      // the same faces.
      s.face = static_cast<SInt8>(face);
      break;
    }
    case 3: {
      if (LeadingNumber(text, -32768, 32767, &n)) {
        s.mode = static_cast<short>(n);
        break;
      }
      const short count = sty::modes ? CountMenuItems(sty::modes) : 0;
      for (short i = 1; i <= count; ++i)
        if (stricmp_2(ItemText(sty::modes, i).c_str(), text) == 0) {
          // Modes count from 0 and menu items from 1, so the ninth item is mode 8; writing adds
          // the 1 back.
          s.mode = static_cast<short>(i - 1);
          break;
        }
      break;
    }
    case 4:
      StyReadStyleColor(text, &s.color, &s.colorItem);
      break;
    default:
      break;
  }
}

void ReadWholeFrom(EntryRef* ref, VersionMarker** versions) {
  char buf[256];
  for (short i = 0; i < kPartCount; ++i)
    if (TokenInto(ref, i, versions, buf)) ApplyPart(i, buf);
}

void SetSample(const char* text) {
  CopyCStringToPascal(text, rec->style.sample);
}

// Tries the sources in order and stops at the first that has a token: the builder's related
// "Stimulus", or else "Sample" and then "Stimulus"; next, with `readAttr`, token 0 of the holder.
// The literal "Stimulus" is the last resort, so the sample is set on every path.
void ReadSample(EntryRef* entry, short readAttr, short builder, VersionMarker** versions) {
  const bool whole = rec->dmode == setStyle;
  EntryRef* r = entry;
  if (whole && readAttr) {
    r = LocateAttrib(entry, "Style");
    if (!r) {
      SetSample("Stimulus");
      return;
    }
  }
  char buf[256];
  if (builder) {
    EntryRef* stim = sty::relatedAttrib(r, "Stimulus");
    if (stim && TokenInto(stim, 0, versions, buf)) return SetSample(buf);
  } else {
    // A whole style is searched for sample attributes itself; a single part is searched through
    // its owner, where its sibling attributes are.
    EntryRef* where = whole ? r : Owner(entry);
    for (const char* name : {"Sample", "Stimulus"}) {
      EntryRef* a = LocateAttrib(where, name);
      if (a && TokenInto(a, 0, versions, buf)) return SetSample(buf);
    }
  }
  if (readAttr) {
    EntryRef* holder = GetThisForReference(r);
    if (holder && TokenInto(holder, 0, versions, buf)) return SetSample(buf);
  }
  SetSample("Stimulus");
}

void SetDefaults() {
  StimulusStyle& s = rec->style;
  // Item 1 stands in when the menu has no "Chicago"; with an empty menu the name is empty too and
  // the font number stays 0.
  s.whichFont = 1;
  const short count = sty::fonts ? CountMenuItems(sty::fonts) : 0;
  for (short i = 1; i <= count; ++i)
    if (stricmp_2(ItemText(sty::fonts, i).c_str(), "Chicago") == 0) {
      s.whichFont = i;
      break;
    }
  const std::string name = ItemText(sty::fonts, s.whichFont);
  Str255 p;
  p[0] = static_cast<unsigned char>(name.size());
  std::memcpy(p + 1, name.data(), name.size());
  s.font = 0;
  if (!name.empty()) GetFNum(p, &s.font);
  s.size = 12;
  s.face = 0;
  s.mode = 8;
  s.colorItem = defaultItem;
  s.color = RGBColor{};
}

}  // namespace

// Tries numbers first and colour names second. Text that is neither leaves zero components with
// `defaultItem`.
void StyReadStyleColor(const char* string, RGBColor* color, short* menu) {
  *color = RGBColor{};
  *menu = defaultItem;
  if (!string) return;
  long v[3] = {};
  int n = 0;
  const char* p = string;
  while (n < 3 && LeadingNumber(p, -32768, 65535, &v[n], &p)) ++n;
  if (n > 0) {
    // Signed and unsigned 16-bit texts both give the same bit pattern.
    UInt16* parts[3] = {&color->red, &color->green, &color->blue};
    // The cast makes "-1" and "65535" the same component, 65535.
    for (int i = 0; i < n; ++i) *parts[i] = static_cast<UInt16>(v[i]);
    // Only a full triple counts as a defined colour; "65535 0" sets red and green but keeps
    // `defaultItem`.
    if (n == 3) *menu = defineItem;
    return;
  }
  for (const NamedColor& c : kColorNames)
    if (stricmp_2(string, c.name) == 0) {
      *color = RGBColor{c.red, c.green, c.blue};
      *menu = c.item;
      return;
    }
}

// Uses `rec` without a null test, so it must be set first. With `dmode` `setSize`, `readAttr` 0
// and `position` 2, the size comes from token 2 of `ref`, while the font comes from token 0 of the
// attribute "Font".
char* StyReadInfo(EntryRef* ref, short pos, const char* attrib, short readAttr, short id, short builder,
                  VersionMarker** vers, char* out) {
  if (rec->dmode == setStyle) return TokenInto(ref, pos, vers, out);
  if (!readAttr && id == rec->dmode) return TokenInto(ref, rec->position, vers, out);
  return TokenInto(PartAttrib(ref, attrib, builder), 0, vers, out);
}

// With `all` zero, parts without a token keep their present values and the sample is not touched.
// The order gives precedence: defaults, then the whole style, then the single parts.
void StyReadStyleFromScript(EntryRef* entry, short realReadAttr, short builder, VersionMarker** versions, short all) {
  if (!rec || !entry) return;
  if (all) SetDefaults();
  if (rec->dmode != setStyle) {
    // Parts not kept on their own start from the whole style, when there is one.
    if (EntryRef* style = LocateAttrib(entry, "Style")) ReadWholeFrom(style, versions);
  }
  EntryRef* from = entry;
  bool readParts = true;
  if (rec->dmode == setStyle && realReadAttr) {
    from = LocateAttrib(entry, "Style");
    // Without a "Style" attribute there is nothing to read, and after a full read the defaults
    // stand.
    readParts = from != nullptr;
  }
  if (readParts) {
    char buf[256];
    for (short i = 0; i < kPartCount; ++i)
      if (StyReadInfo(from, i, kPartNames[i], realReadAttr, static_cast<short>(i + setFont), builder, versions, buf))
        ApplyPart(i, buf);
  }
  if (all) ReadSample(entry, realReadAttr, builder, versions);
}

// `buffer` needs 61 bytes for all eight words and the closing zero. Face 3 gives "Bold Italic ".
void WriteStyleFace(short face, char* buffer) {
  buffer[0] = 0;
  for (int bit = 0; bit < 8; ++bit)
    if (face & (1 << bit)) std::strcat(buffer, kFaceWords[bit]);
}

void StyleWriteInfo(EntryRef* ref, short which, char* info, const char* attrib, short id, short writeAttr,
                    short addAttrib) {
  if (!ref) return;
  if (rec->dmode == setStyle) {
    SetOrAddATok(ref, which, info);
    return;
  }
  if (!writeAttr && id == rec->dmode) {
    SetOrAddATok(ref, rec->position, info);
    return;
  }
  EntryRef* owner = Owner(ref);
  EntryRef* a = LocateAttrib(owner, attrib);
  // Only the part being edited may be created. The others are written just where their attribute
  // exists, so editing a size does not add a "Font".
  if (!a && addAttrib && id == rec->dmode) a = AddAttribType(owner, attrib, 1);
  if (a) SetOrAddATok(a, 0, info);
}

void WriteStyleToScript(EntryRef* entry, short writeAttr, short addAttribs) {
  if (!rec || !entry) return;
  EntryRef* to = entry;
  if (rec->dmode == setStyle && writeAttr) {
    to = LocateAttrib(entry, "Style");
    if (!to && addAttribs) to = AddAttribType(entry, "Style", 1);
    // Without a "Style" attribute, and without leave to add one, nothing is written.
    if (!to) return;
  }
  const StimulusStyle& s = rec->style;
  char text[256];
  for (short i = 0; i < kPartCount; ++i) {
    switch (i) {
      case 0:
        nstrcpy(text, ItemText(sty::fonts, s.whichFont).c_str(), sizeof text);
        break;
      case 1:
        std::snprintf(text, sizeof text, "%hd", s.size);
        break;
      case 2:
        WriteStyleFace(s.face, text);
        break;
      case 3:
        nstrcpy(text, ItemText(sty::modes, static_cast<short>(s.mode + 1)).c_str(), sizeof text);
        break;
      default:
        // Components are written as signed 16-bit numbers, so 65535 becomes -1, which reading
        // turns back into 65535. Other colours are written as their menu text.
        if (s.colorItem == defineItem)
          std::snprintf(text, sizeof text, "%hd %hd %hd", static_cast<SInt16>(s.color.red),
                        static_cast<SInt16>(s.color.green), static_cast<SInt16>(s.color.blue));
        else
          nstrcpy(text, ItemText(sty::colors, s.colorItem).c_str(), sizeof text);
        break;
    }
    StyleWriteInfo(to, i, text, kPartNames[i], static_cast<short>(i + setFont), writeAttr, addAttribs);
  }
}

void StyLoadMenus() {
  if (!sty::colors) sty::colors = GetMenu(kColorsMenuID);
  if (!sty::modes) sty::modes = GetMenu(kModesMenuID);
  if (!sty::fonts) {
    sty::fonts = GetMenu(kFontsMenuID);
    if (!sty::fonts) {
      Str255 title = {4, 'F', 'o', 'n', 't'};
      sty::fonts = NewMenu(kFontsMenuID, title);
    }
    // Runs only for a menu just made, so a repeated call does not list the fonts twice.
    if (sty::fonts) AppendResMenu(sty::fonts, 'FOND');
  }
  sty::sizes = nullptr;
}

// Clearing each handle makes a second call harmless and lets `StyLoadMenus` build the menus again.
void StyReleaseMenus() {
  for (MenuHandle* m : {&sty::fonts, &sty::sizes, &sty::modes, &sty::colors}) {
    if (*m) DisposeMenu(*m);
    *m = nullptr;
  }
}
