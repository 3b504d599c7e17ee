// Reading a text attribute set from an event's attributes: the named
// set, "Style" and the single attributes, later ones over earlier ones.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/text/FontMap.h"
#include "platform/text/PascalStrings.h"
#include "runtime/experiment/BuilderManager.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/device/Features.h"
#include "stimuli/screen/drawing/ImageEffects.h"
#include "stimuli/screen/device/ScreenParsers.h"
#include "stimuli/screen/window/StimPorts.h"
#include "stimuli/screen/text/TextStimulus.h"

namespace {

// Fills a TextAttributes record from the attributes of an event. Text_AttribAlloc fetches one
// value after another into a single buffer and passes it to a parser, while ReadStyleFromScript
// splits a style string and sets several members at once. Most attributes the event lacks leave
// the record alone, so the caller passes one that already holds defaults, and the order of the
// reads decides which value stands.
constexpr size_t kValueSize = 512;

// The value of `name`, or false when the event does not give it.
bool Attrib(Ptr source, const char* name, char* value) {
  value[0] = 0;
  return get_attribs(source, 0, const_cast<char*>(name), value) != 0;
}

// Up to five blank-separated fields; a field in double quotes keeps its blanks.
std::vector<std::string> StyleFields(const char* style) {
  // For example, "Times New Roman" 24 bold, with the name in quotes, gives three fields.
  std::vector<std::string> fields;
  const char* p = style;
  while (*p && fields.size() < 5) {
    while (*p == ' ' || *p == '\t') ++p;
    // Without this, trailing blanks would add an empty field.
    if (!*p) break;
    std::string field;
    if (*p == '"') {
      ++p;
      while (*p && *p != '"') field += *p++;
      // An unclosed quote runs to the end of the string, where there is nothing to step over.
      if (*p == '"') ++p;
    } else {
      while (*p && *p != ' ' && *p != '\t') field += *p++;
    }
    fields.push_back(field);
  }
  return fields;
}

SInt16 FontNumber(const char* name) {
  Str255 pname;
  c2pstrcpy(pname, name);
  // Text_AttribAlloc takes a number of 0 or less as no font chosen yet.
  int16_t num = 0;
  GetFNum(pname, &num);
  return num;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `word` stands anywhere in `text`, ASCII letters in any case.
bool Contains(const char* text, const char* word) {
  // Tries a match at each position without regard to word limits, so "mask" is found in
  // "Unmasked".
  for (const char* p = text; *p; ++p) {
    size_t i = 0;
    while (word[i] && p[i] && Lower(p[i]) == Lower(word[i])) ++i;
    if (!word[i]) return true;
  }
  return false;
}

}  // namespace

void ReadStyleFromScript(const char* style, TextAttributes* attribs) {
  const std::vector<std::string> f = StyleFields(style ? style : "");
  attribs->font = f.size() > 0 ? FontNumber(f[0].c_str()) : 0;
  // A missing or non-numeric second field leaves 12; "Arial 18" gives 18. Font and size are thus
  // set even by an empty style, while the colour changes only with a fifth field.
  attribs->size = 12;
  if (f.size() > 1) std::sscanf(f[1].c_str(), "%hd", &attribs->size);
  ReadStyleFace(f.size() > 2 ? f[2].c_str() : nullptr, &attribs->face);
  ReadStyleMode(f.size() > 3 ? f[3].c_str() : nullptr, &attribs->mode);
  if (f.size() > 4) attribs->default_color = static_cast<UInt16>(ReadStyleColor(f[4].c_str(), &attribs->color));
}

SInt16 Text_AttribAlloc(Ptr attribList, TextAttributes* attribs) {
  char value[kValueSize];
  attribs->label = -1;
  if (Attrib(attribList, "AttributeSetLabel", value)) {
    const SInt16 named = get_named_attribs_index(Text_AttributesList, value);
    if (named >= 0) {
      *attribs = *TextSet(named);
      // A known label returns here, so the event's other attributes, its port included, are not
      // read.
      return named;
    }
    if (!Screen_StringList) Screen_StringList = InitZYMList(0, Cstring + LIST_CASE_SENSITIVE, 5);
    attribs->label = AddToZYMList(Screen_StringList, value, 1);
  }
  if (Attrib(attribList, "Style", value)) ReadStyleFromScript(value, attribs);
  if (Attrib(attribList, "Position", value)) {
    ReadPosition(value, &attribs->pos, 0, 0);
    ReadPosition(value, &attribs->pos, 0, 1);
  }
  if (Attrib(attribList, "X", value)) ReadPosition(value, &attribs->pos, 1, 0);
  if (Attrib(attribList, "Y", value)) ReadPosition(value, &attribs->pos, 1, 1);
  // A positive font number from Style or the caller wins over Font, whereas Size below replaces
  // the earlier size.
  if (attribs->font <= 0 && Attrib(attribList, "Font", value)) attribs->font = FontNumber(value);
  if (Attrib(attribList, "Size", value)) std::sscanf(value, "%hd", &attribs->size);
  if (Attrib(attribList, "Face", value)) ReadStyleFace(value, &attribs->face);
  if (Attrib(attribList, "Mode", value)) ReadStyleMode(value, &attribs->mode);
  if (Attrib(attribList, "Mask", value)) {
    // The blank in the format skips leading white space, so a value of blanks alone leaves the
    // mask unchanged.
    char c = 0;
    if (std::sscanf(value, " %c", &c) == 1) attribs->mask = static_cast<UInt8>(c);
  }
  if (Attrib(attribList, "Feature", value)) read_features(value, &attribs->feature);
  // Read after Feature, so the bit joins whatever features are set by then; clearTextStim tests
  // it.
  if (Attrib(attribList, "ClearType", value) && Contains(value, "MASK"))
    attribs->feature = static_cast<SInt16>(attribs->feature | CLEAR_MASKED);
  // A single number changes only the first degradation.
  if (Attrib(attribList, "Degradation", value))
    std::sscanf(value, "%f %f", &attribs->degradation[0], &attribs->degradation[1]);
  if (Attrib(attribList, "Color", value))
    attribs->default_color = static_cast<UInt16>(ReadStyleColor(value, &attribs->color));
  if (Attrib(attribList, "Flip", value)) {
    // Both words may be given and their values add up, so flip must come in without these bits.
    if (Contains(value, "horizontal")) attribs->flip = static_cast<SInt16>(attribs->flip + FLIP_HORIZONTAL);
    if (Contains(value, "vertical")) attribs->flip = static_cast<SInt16>(attribs->flip + FLIP_VERTICAL);
  }
  attribs->port = GetStimPortFromScript(attribList, "Port");
  return -1;
}
