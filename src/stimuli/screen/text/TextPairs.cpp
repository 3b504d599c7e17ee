// Text stimuli, attribute sets and pairs: the three lists, their compare
// procedures, the default set, finding or making a pair, and the
// reference-number messages 'Oall', 'Ospl', 'Omks' and 'Onsa'.
#include <cstdio>
#include <cstring>

#include "foundations/messages/Messages.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "stimuli/screen/device/Features.h"
#include "stimuli/screen/device/ScreenLists.h"
#include "stimuli/screen/drawing/PaletteSwitching.h"
#include "stimuli/screen/text/TextStimulus.h"

// Keeps each text and each attribute set once and joins them by index into pairs, whose index is
// the stimulus's reference number. Making a stimulus adds the text, then the set, then the pair,
// and each add yields the index of an equal item if there is one. A growing list may move its
// items, so sets and indexes are copied out before anything is added. The lists must exist before
// the first add, which CheckForMatch sees to itself.
ZYMList Text_StimulusList = nullptr, Text_AttributesList = nullptr, TextandAttribsPairList = nullptr;

namespace {

constexpr unsigned short kCancelOnly = ALLOW_CANCEL + CANCEL_DEFAULT;

// Compared field by field, so padding bytes between the fields cannot make equal positions differ.
bool SamePos(const PositionRecord& a, const PositionRecord& b) {
  return a.inX == b.inX && a.inY == b.inY && a.v_pos == b.v_pos && a.h_pos == b.h_pos && a.v_rel == b.v_rel &&
         a.h_rel == b.h_rel && a.v_align == b.v_align && a.h_align == b.h_align;
}

// SCR22 or SCR23 for `count` values, with the entry of `source` when
// given; false when the count is one.
bool RefuseCount(SInt16 count, Ptr source) {
  // One stimulus passes; 2 gives SCR22, and 0 or a negative count gives SCR23.
  char text[128];
  if (count > 1)
    std::snprintf(text, sizeof text, "%s event type takes only one stimulus. {SCR22}", "Text");
  else if (count <= 0)
    std::snprintf(text, sizeof text, "No stimulus specified for %s type event.{SCR23}", "Text");
  else
    return false;
  ScreenODEVError(text, 0, kCancelOnly, source ? GetErrorContext(kErrorContextSource, source, 0) : nullptr);
  return true;
}

// Adds a pair with duplicates refused; an equal pair keeps its place and image.
SInt32 AddPair(SInt16 stim, SInt16 attribs, SInt16 x, SInt16 y) {
  TextandAttribsPair pair{};
  pair.stim = stim;
  pair.attribs = attribs;
  // Minus one is no valid index, so the pair has no mask until LoadTextStimulus stores one.
  pair.mask = -1;
  pair.x = x;
  pair.y = y;
  return AddToZYMList(TextandAttribsPairList, &pair, 1);
}

}  // namespace

void Text_MakeLists() {
  // Case counts, so "Go" and "GO" are two texts with two indexes. Lists that already exist are
  // kept, so repeated calls are harmless.
  if (!Text_StimulusList) Text_StimulusList = InitZYMList(0, Cstring + LIST_CASE_SENSITIVE, 5);
  if (!Text_AttributesList) {
    Text_AttributesList = InitZYMList(sizeof(TextAttributes), structure, 10);
    // Set before any item is added, because the adds that refuse duplicates rely on it to
    // recognise an equal set.
    if (Text_AttributesList) Text_AttributesList->compare = compare_text_attribs;
  }
  if (!TextandAttribsPairList) {
    TextandAttribsPairList = InitZYMList(sizeof(TextandAttribsPair), structure, 10);
    if (TextandAttribsPairList) TextandAttribsPairList->compare = compare_text_pairs;
  }
}

void Text_FreeLists() {
  if (Text_AttributesList) KillList(Text_AttributesList);
  Text_AttributesList = nullptr;
  if (Text_StimulusList) KillList(Text_StimulusList);
  Text_StimulusList = nullptr;
  if (TextandAttribsPairList) {
    // The images and palette switchers are separate allocations held by the pairs, so they are
    // released while the pair list still exists. Unloading needs neither of the two lists killed
    // above.
    for (SInt16 i = 0; i < TextandAttribsPairList->count; ++i) UnloadTextStimulus(i);
    KillList(TextandAttribsPairList);
  }
  TextandAttribsPairList = nullptr;
}

SInt16 compare_text_attribs(const void* item, const void* stored) {
  const auto& a = *static_cast<const TextAttributes*>(item);
  const auto& b = *static_cast<const TextAttributes*>(stored);
  // The label takes part, so a labelled set stays distinct from an unlabelled one with the same
  // values. Returns 0 for equal, as the list's compare procedure.
  const bool same = a.label == b.label && a.port == b.port && SamePos(a.pos, b.pos) && a.font == b.font &&
                    a.size == b.size && a.face == b.face && a.mode == b.mode && a.mask == b.mask &&
                    a.feature == b.feature && a.degradation[0] == b.degradation[0] &&
                    a.degradation[1] == b.degradation[1] && a.default_color == b.default_color &&
                    a.color == b.color && a.flip == b.flip && a.newline == b.newline;
  return same ? 0 : 1;
}

SInt16 compare_text_pairs(const void* item, const void* stored) {
  const auto& a = *static_cast<const TextandAttribsPair*>(item);
  const auto& b = *static_cast<const TextandAttribsPair*>(stored);
  // Texts and sets are unique in their own lists, so two equal indexes mean equal content.
  // Position, mask and image are left out because they are filled in or changed after the pair is
  // made.
  return a.stim == b.stim && a.attribs == b.attribs ? 0 : 1;
}

TextandAttribsPair* TextPair(SInt32 refNum) {
  return ScreenListItem<TextandAttribsPair>(TextandAttribsPairList, refNum);
}

TextAttributes* TextSet(SInt16 index) { return ScreenListItem<TextAttributes>(Text_AttributesList, index); }

const char* TextOfPair(const TextandAttribsPair& pair) {
  const char* text = ScreenListItem<const char>(Text_StimulusList, pair.stim);
  return text ? text : "";
}

void Text_SetUpDefaultAttribs(TextAttributes* attrib_set) {
  *attrib_set = TextAttributes{};
  attrib_set->label = -1;
  PositionRecord& pos = attrib_set->pos;
  pos.inX = pos.inY = 0;
  // Code 3 is half the extent, relation 1 the stimulus port and alignment 3 centring. In a port
  // from 0 to 640 x becomes 320, and a text 100 wide starts at column 270.
  pos.h_pos = pos.v_pos = 3;
  pos.h_rel = pos.v_rel = 1;
  pos.h_align = pos.v_align = 3;
  attrib_set->font = 0;
  attrib_set->size = 12;
  attrib_set->face = 0;
  attrib_set->mode = 1;
  attrib_set->mask = 0;
  attrib_set->feature = 0;
  // Negative values make the image builder skip degradation altogether.
  attrib_set->degradation[0] = attrib_set->degradation[1] = -1.0f;
  attrib_set->color = RGBColor{0, 0, 0};
  // While this is 1 the window's default colour is used and the colour above is ignored.
  attrib_set->default_color = 1;
  attrib_set->flip = NOT_FLIPPED;
  attrib_set->newline = 0;
}

// The set passed in must not lie in the attribute list itself, as it is read again for the
// coordinates after an add that may move that list. The coordinates matter only for a new pair.
SInt32 CheckForMatch(const char* stimulus, const TextAttributes* attrib_set) {
  Text_MakeLists();
  const SInt16 stim = AddToZYMList(Text_StimulusList, stimulus ? stimulus : "", 1);
  const SInt16 attribs = AddToZYMList(Text_AttributesList, attrib_set, 1);
  SInt16 x = 0, y = 0;
  set_text_stim_coordinates(attrib_set, &x, &y);
  return AddPair(stim, attribs, x, y);
}

SInt16 Text_StimAttribAlloc(OAllocParams* params) {
  // A refused count leaves refNum unchanged, yet the answer is still 1.
  if (RefuseCount(params->count, params->attribs)) return 1;
  TextAttributes set;
  Text_SetUpDefaultAttribs(&set);
  // The event's attributes are read over the defaults, so whatever the script leaves out keeps its
  // default value.
  Text_AttribAlloc(params->attribs, &set);
  params->refNum = CheckForMatch(get_stim_value(params->values, 0), &set);
  return 1;
}

void Text_SplitStimRefNum(OSplitStimRefNumParams* params) {
  const TextandAttribsPair* pair = TextPair(params->refNum);
  if (!pair) return;
  if (params->string) std::snprintf(params->string, kStimStringSize, "%s", TextOfPair(*pair));
  // Adds the index of the set, not a copy of it; Text_MakeStimRefNum turns such an index back into
  // a pair. The 0 lets the same index be added more than once.
  if (params->attrib_refs) AddToZYMList(params->attrib_refs, &pair->attribs, 0);
}

void Text_MakeStimRefNum(OMakeStimRefNumParams* params) {
  if (!params->attrib_refs || params->attrib_refs->count < 1) return;
  // Just the first entry is used, since a text stimulus has a single attribute set.
  const SInt16 index = *static_cast<const SInt16*>(GetFromList(params->attrib_refs, 0));
  const TextAttributes* set = TextSet(index);
  if (!set) return;
  const TextAttributes copy = *set;  // the add below may move the list
  params->refNum = CheckForMatch(params->string, &copy);
}

void Text_NewStimOldAttribs(ONewStimOldAttribsParams* params) {
  // Missing content counts as 0 and is reported as no stimulus.
  const SInt16 count = params->content ? params->content->count : 0;
  if (RefuseCount(count, nullptr)) return;
  const TextandAttribsPair* old = TextPair(params->refNum);
  if (!old) return;
  const SInt16 attribs = old->attribs;
  // The set is copied only to work out the start point. The new pair reuses the old set's index,
  // and the old pair stays in the list.
  const TextAttributes set = *TextSet(attribs);
  const SInt16 stim = AddToZYMList(Text_StimulusList, GetFromList(params->content, 0), 1);
  SInt16 x = 0, y = 0;
  set_text_stim_coordinates(&set, &x, &y);
  params->refNum = AddPair(stim, attribs, x, y);
}
