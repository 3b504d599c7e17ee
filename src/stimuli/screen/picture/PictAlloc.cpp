// Picture attribute sets, allocation and the reference-number services:
// equal pictures, sets and pairs are kept once, so events that show the
// same picture alike share a reference number and one off-screen world.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/device/Features.h"
#include "stimuli/screen/device/ScreenLists.h"
#include "stimuli/screen/drawing/ImageEffects.h"
#include "stimuli/screen/picture/PictStim.h"
#include "stimuli/screen/device/ScreenParsers.h"
#include "stimuli/screen/window/StimPorts.h"

namespace {

// Turns script attributes and picture names into reference numbers, each standing for a pair of
// list indexes: one for the picture, one for its attribute set. PICT_MakeLists must run before
// PICT_StimAttribAlloc, which fills a set from defaults and script text and adds the pair.
// PICT_MakeStimRefNum and PICT_NewStimOldAttribs pair a name with a set already kept, and
// PICT_SplitStimRefNum goes the other way. These services return 1 on success and 0 when refused,
// and write a new number only on success.
constexpr size_t kValueSize = 512;
constexpr char kTooMany[] = "%s event type takes only one stimulus. {SCR22}";
constexpr char kNone[] = "No stimulus specified for %s type event.{SCR23}";

// Whether `text` holds `word` in any case.
bool Contains(const char* text, const char* word) {
  const size_t n = std::strlen(word);
  // Only `text` is folded to lower case, so `word` must be given in lower case.
  for (const char* p = text; *p; ++p) {
    size_t i = 0;
    while (i < n && p[i] && std::tolower(static_cast<unsigned char>(p[i])) == word[i]) ++i;
    if (i == n) return true;
  }
  return false;
}

// `value` is emptied first, so an attribute that is not there leaves no text from an earlier call
// in the shared buffer.
bool Attrib(Ptr source, const char* name, char* value) {
  value[0] = 0;
  return get_attribs(source, 0, const_cast<char*>(name), value) != 0;
}

void Refuse(const char* format, const char* context) {
  std::snprintf(err_msg, sizeof err_msg, format, "PICT");
  ScreenODEVError(err_msg, 0, 36, context);
}

SInt16 AddName(const char* name) {
  return Screen_StringList && name ? AddToZYMList(Screen_StringList, name, 1) : -1;
}

SInt16 AddPair(SInt16 stim, SInt16 attribs) {
  return AddScreenPair<PICTandAttribsPair>(PICTandAttribsPairList, stim, attribs);
}

SInt16 AddStim(const char* name) {
  if (!PICT_StimulusList) return -1;
  PICTStim stim{AddName(name), nullptr};
  return stim.label < 0 ? SInt16{-1} : AddToZYMList(PICT_StimulusList, &stim, 1);
}

}  // namespace

void PICT_MakeLists() {
  if (!PICT_StimulusList) {
    PICT_StimulusList = InitZYMList(sizeof(PICTStim), structure, 10);
    // Comparing by name ignores `pict`, so an entry whose `pict` is set still equals a new one
    // whose `pict` is null.
    if (PICT_StimulusList) PICT_StimulusList->compare = PICTcompare;
  }
  if (!PICT_AttributesList) PICT_AttributesList = InitZYMList(sizeof(PICTAttributes), structure, 10);
  if (!PICTandAttribsPairList) PICTandAttribsPairList = InitZYMList(sizeof(PICTandAttribsPair), structure, 10);
}

// A missing name equals only another missing name. Against a real name the result is 1 in either
// order, so it then tells that the two differ, not which comes first.
SInt16 PICTcompare(const void* p1, const void* p2) {
  const char* a = PICTName(static_cast<const PICTStim*>(p1));
  const char* b = PICTName(static_cast<const PICTStim*>(p2));
  if (!a || !b) return static_cast<SInt16>(a == b ? 0 : 1);
  const int c = std::strcmp(a, b);
  return static_cast<SInt16>(c < 0 ? -1 : c > 0 ? 1 : 0);
}

const char* PICTName(const PICTStim* stim) {
  if (!stim || stim->label < 0 || !Screen_StringList || stim->label >= Screen_StringList->count) return nullptr;
  return static_cast<const char*>(GetFromList(Screen_StringList, stim->label));
}

PICTandAttribsPair* PICTPair(SInt32 refNum) {
  return ScreenListItem<PICTandAttribsPair>(PICTandAttribsPairList, refNum);
}

PICTAttributes* PICTSet(const PICTandAttribsPair* pair) {
  return pair ? ScreenListItem<PICTAttributes>(PICT_AttributesList, pair->attribs) : nullptr;
}

PICTStim* PICTStimOf(const PICTandAttribsPair* pair) {
  return pair ? ScreenListItem<PICTStim>(PICT_StimulusList, pair->stim) : nullptr;
}

void PICT_SetUpDefaultAttribs(PICTStim* stim, PICTAttributes* attrib_set) {
  std::memset(stim, 0, sizeof *stim);
  stim->label = -1;
  stim->pict = nullptr;
  // Clearing the whole set, padding included, gives sets with equal fields equal bytes.
  std::memset(attrib_set, 0, sizeof *attrib_set);
  attrib_set->label = -1;
  attrib_set->port = GetDefaultPort();
  attrib_set->depth = Qor_colorDepth;
  // -1 lies outside the range of a probability, so a degradation that was not given differs from a
  // given 0.
  attrib_set->degradation.fore = -1.0f;
  attrib_set->degradation.back = -1.0f;
}

// Apart from the port, only fields the script names are written, so `attribs` must hold defaults
// beforehand. Returns the index of the kept set when the label is known, and -1 for a set the
// caller has still to add.
SInt16 PICT_AttribAlloc(Ptr attribList, PICTAttributes* attribs) {
  char value[kValueSize];
  if (Attrib(attribList, "AttributeSetLabel", value)) {
    const SInt16 named = get_named_attribs_index(PICT_AttributesList, value);
    if (named >= 0) {
      // A known label brings the whole kept set, and other attributes written beside it are not
      // read.
      std::memcpy(attribs, GetFromList(PICT_AttributesList, named), sizeof *attribs);
      return named;
    }
    attribs->label = AddName(value);
  }
  if (Attrib(attribList, "Mode", value)) {
    UInt8 mode = static_cast<UInt8>(attribs->mode);
    ReadStyleMode(value, &mode);
    attribs->mode = static_cast<SInt8>(mode);
  }
  if (Attrib(attribList, "Feature", value)) read_features(value, &attribs->feature);
  // One number alone sets `fore` and leaves `back` as it was.
  if (Attrib(attribList, "Degradation", value))
    std::sscanf(value, "%f %f", &attribs->degradation.fore, &attribs->degradation.back);
  if (Attrib(attribList, "Depth", value)) SetDepthVar(&attribs->depth, value);
  if (Attrib(attribList, "Flip", value)) {
    // Cleared first, so the text replaces an earlier flip: "Horizontal Vertical" gives 2 + 1 = 3,
    // and text with neither word gives 0.
    attribs->flip = 0;
    if (Contains(value, "horizontal")) attribs->flip = static_cast<SInt16>(attribs->flip + FLIP_HORIZONTAL);
    if (Contains(value, "vertical")) attribs->flip = static_cast<SInt16>(attribs->flip + FLIP_VERTICAL);
  }
  attribs->port = GetStimPortFromScript(attribList, "Port");
  return -1;
}

SInt16 PICT_StimAttribAlloc(ODEVparams* params) {
  OAllocParams& alloc = params->alloc;
  if (alloc.count != 1) {
    Refuse(alloc.count > 1 ? kTooMany : kNone, GetErrorContext(kErrorContextSource, alloc.attribs, SInt16{0}));
    return 0;
  }
  PICTStim stim;
  PICTAttributes set;
  PICT_SetUpDefaultAttribs(&stim, &set);
  // The returned index can be ignored: a known set has been copied into `set`, and adding an equal
  // set finds the kept one.
  PICT_AttribAlloc(alloc.attribs, &set);
  const char* name = get_stim_value(alloc.values, 0);
  if (!name) {
    Refuse(kNone, GetErrorContext(kErrorContextSource, alloc.attribs, SInt16{0}));
    return 0;
  }
  stim.label = AddName(name);
  const SInt16 ref = PICT_AddStimAndAttribs(&stim, &set);
  if (ref < 0) return 0;
  alloc.refNum = ref;
  return 1;
}

SInt16 PICT_AddStimAndAttribs(const PICTStim* stimulus, const PICTAttributes* attrib_set) {
  if (!PICT_StimulusList || !PICT_AttributesList) return -1;
  const SInt16 stim = stimulus->label < 0 ? SInt16{-1} : AddToZYMList(PICT_StimulusList, stimulus, 1);
  const SInt16 set = AddToZYMList(PICT_AttributesList, attrib_set, 1);
  return AddPair(stim, set);
}

SInt16 PICT_SplitStimRefNum(ODEVparams* params) {
  OSplitStimRefNumParams& split = params->splitStimRefNum;
  const PICTandAttribsPair* pair = PICTPair(split.refNum);
  if (!pair || !split.string) return 0;
  const char* name = PICTName(PICTStimOf(pair));
  // `split.string` must have room for 256 bytes; a longer name is cut to 255 characters.
  std::snprintf(split.string, 256, "%s", name ? name : "");
  if (split.attrib_refs) AddToZYMList(split.attrib_refs, &pair->attribs, 0);
  return 1;
}

// A reference number from a set index and a name; refused without either.
SInt16 PICT_MakeStimRefNum(ODEVparams* params) {
  OMakeStimRefNumParams& make = params->makeStimRefNum;
  if (!make.attrib_refs || make.attrib_refs->count < 1 || !make.string) return 0;
  // The lists have to be made before the count of attribute sets is read below.
  PICT_MakeLists();
  const SInt16 set = *static_cast<const SInt16*>(GetFromList(make.attrib_refs, 0));
  if (set < 0 || set >= PICT_AttributesList->count) return 0;
  const SInt16 ref = AddPair(AddStim(make.string), set);
  if (ref < 0) return 0;
  make.refNum = ref;
  return 1;
}

SInt16 PICT_NewStimOldAttribs(ODEVparams* params) {
  ONewStimOldAttribsParams& nsa = params->newStimOldAttribs;
  const SInt16 count = nsa.content ? nsa.content->count : SInt16{0};
  if (count != 1) {
    Refuse(count > 1 ? kTooMany : kNone, nullptr);
    return 0;
  }
  const PICTandAttribsPair* old = PICTPair(nsa.refNum);
  if (!old) return 0;
  // `old` points into the pair list that AddPair adds to, so the index is copied out first.
  const SInt16 set = old->attribs;
  const SInt16 ref = AddPair(AddStim(static_cast<const char*>(GetFromList(nsa.content, 0))), set);
  if (ref < 0) return 0;
  // `refNum` brings in the old pair's number and takes out the new one; the old pair stays in the
  // list.
  nsa.refNum = ref;
  return 1;
}
