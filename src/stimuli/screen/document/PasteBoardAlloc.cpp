// Paste boards, their attribute sets and pairs: the lists, the board's own
// attributes (prefixed "PBoard" so they do not clash with its parts'),
// allocation of every part through its own type, and the names and new
// contents of boards. Equal boards, sets and pairs are kept once.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "stimuli/screen/device/ScreenParsers.h"
#include "stimuli/screen/device/ScreenLists.h"
#include "stimuli/screen/document/PBoardStim.h"
#include "stimuli/screen/drawing/ImageEffects.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/window/StimPorts.h"

// A board's reference number is its index in PBoardandAttribsPairList. Each pair holds an index
// into each of the other two lists, so several pairs can share one board or one attribute set.
ZYMList PBoard_StimulusList = nullptr, PBoard_AttributesList = nullptr, PBoardandAttribsPairList = nullptr;
// Holds the parts gathered so far for the board being allocated. A nested allocation replaces it
// with its own list and puts this one back when it ends.
ZYMList subStimSpecList = nullptr;

const CustomProcType PBoard_func_table[] = {{"", 0, 0, 0, ""}};

namespace {

constexpr size_t kValueSize = 512;
constexpr unsigned short kCancelOnly = ALLOW_CANCEL + CANCEL_DEFAULT;

bool Attrib(Ptr source, const char* name, char* value) {
  value[0] = 0;
  // The buffer is emptied before the lookup, so a caller holds a terminated string even when the
  // attribute is not there.
  return get_attribs(source, 0, const_cast<char*>(name), value) != 0;
}

// Only the text is folded to lower case, so `word` must be given in lower case: "Horizontal"
// contains "horizontal", but nothing contains "Horizontal". An empty text contains nothing.
bool Contains(const char* text, const char* word) {
  const size_t n = std::strlen(word);
  for (const char* p = text; *p; ++p) {
    size_t i = 0;
    while (i < n && p[i] && std::tolower(static_cast<unsigned char>(p[i])) == word[i]) ++i;
    if (i == n) return true;
  }
  return false;
}

// What one allocation holds, given back when it is abandoned. A nested
// board allocates inside its outer board's allocation, so each has its own.
struct AllocState {
  Ptr values = nullptr;
  Ptr source = nullptr;
  SInt16 savedPort = 0;
  ZYMList outerSpecs = nullptr;  // the outer board's list while this one is built
  // True only while the allocation is under way; it makes AllocAbandoned do nothing once the
  // board's own code has taken the list back.
  bool active = false;
};

// Runs after each part and again from the cancel procedure. The pointers are nulled so that a
// cancel between two parts does not release the same lists twice.
void ReleasePart(AllocState* state) {
  if (state->values) done_with_stim_values(state->values);
  if (state->source) done_with_source_list(state->source);
  state->values = state->source = nullptr;
}

// The cancel procedure of an allocation.
void AllocAbandoned(LogicalAddress info) {
  auto* state = static_cast<AllocState*>(info);
  if (!state->active) return;
  state->active = false;
  ReleasePart(state);
  SetDefaultPort(state->savedPort);
  // The half-built list goes first, then the outer one is put back, so that an outer board
  // abandoned afterwards finds its own list here and not the dead one.
  if (subStimSpecList) KillList(subStimSpecList);
  subStimSpecList = state->outerSpecs;
}

// The type index of the part whose attributes are `source`; -1 after a
// report.
SInt32 PartType(Ptr source) {
  char name[kValueSize];
  // "StimType" wins and "Qor_EventType" is only the fallback. There the value "PasteBoard" is not
  // taken as a part's type, so a board nested as a part has to be named through "StimType".
  const bool named = Attrib(source, "StimType", name) ||
                     (Attrib(source, "Qor_EventType", name) && stricmp_2(name, "PasteBoard") != 0);
  if (!named) {
    ScreenODEVError("Unable to determine PasteBoard sub-stimulus type.{SCR24}", 0, kCancelOnly,
                    GetErrorContext(kErrorContextSource, source, SInt16{0}));
    return -1;
  }
  const SInt32 type = ODEVNameToRef(name);
  if (type < 0) {
    // Composing or naming the part would need a type that does not exist.
    char text[kValueSize + 64];
    // The name is cut to 255 characters, which leaves room in `text` for the whole sentence and
    // the {SCR24} code behind it.
    std::snprintf(text, sizeof text, "Unable to determine PasteBoard sub-stimulus type \"%.255s\".{SCR24}", name);
    ScreenODEVError(text, 0, kCancelOnly, GetErrorContext(kErrorContextSource, source, SInt16{0}));
  }
  return type;
}

// Gives ListToArray an allocator whose blocks IMSFree can release; AddBoard and PBoard_FreeLists
// both rely on that.
Ptr ZoneMalloc(SInt32 size) { return IMSMalloc(size); }

// The board of `specs` in the zone, with the pair of it and `set`.
SInt16 AddBoard(ZYMList specs, SInt16 set) {
  PBoardStim stim{0, nullptr};
  // A null or empty list is a valid board with no parts and a null array. All such boards compare
  // equal and share one entry.
  if (specs && specs->count > 0) {
    stim.subStims = static_cast<PBoardSubStimSpec*>(ListToArray(specs, ZoneMalloc));
    if (!stim.subStims) return -1;
    stim.numSubStims = specs->count;
  }
  // The count taken beforehand shows whether the board was new. With three boards stored, `before`
  // is 3: a new board gets index 3 and its entry keeps the array, while one equal to board 1
  // returns 1 and the array just made is freed.
  const SInt16 before = PBoard_StimulusList->count;
  const SInt16 index = AddToZYMList(PBoard_StimulusList, &stim, 1);
  // An equal board was there already: the new array is not needed.
  if (index >= 0 && index < before && stim.subStims) IMSFree(stim.subStims);
  return AddScreenPair<PBoardandAttribsPair>(PBoardandAttribsPairList, index, set);
}

}  // namespace

// Each list is made only when missing, so calling this again keeps the existing boards and their
// reference numbers.
void PBoard_MakeLists() {
  if (!PBoard_StimulusList) {
    PBoard_StimulusList = InitZYMList(sizeof(PBoardStim), structure, 10);
    // A board holds a pointer to its parts, so equal boards differ in their bytes; the comparison
    // has to follow the pointer to find them.
    if (PBoard_StimulusList) PBoard_StimulusList->compare = compare_PBoards;
  }
  if (!PBoard_AttributesList) PBoard_AttributesList = InitZYMList(sizeof(PBoardAttributes), structure, 10);
  if (!PBoardandAttribsPairList) {
    PBoardandAttribsPairList = InitZYMList(sizeof(PBoardandAttribsPair), structure, 10);
    // A pair also carries run-time state such as its world, which must not count when looking for
    // an equal pair.
    if (PBoardandAttribsPairList) PBoardandAttribsPairList->compare = compare_PBoard_pairs;
  }
}

void PBoard_FreeLists() {
  if (PBoardandAttribsPairList) {
    // The pairs go first, because unloading one still looks up its board and attribute set in the
    // other two lists.
    for (SInt16 i = 0; i < PBoardandAttribsPairList->count; ++i) UnloadPBoardStimulus(i);
    KillList(PBoardandAttribsPairList);
    PBoardandAttribsPairList = nullptr;
  }
  if (PBoard_AttributesList) KillList(PBoard_AttributesList);
  PBoard_AttributesList = nullptr;
  if (PBoard_StimulusList) {
    for (SInt16 i = static_cast<SInt16>(PBoard_StimulusList->count - 1); i >= 0; --i) {
      auto* stim = static_cast<PBoardStim*>(GetFromList(PBoard_StimulusList, i));
      // The entry owns its array of parts, and KillList is told nothing about it, so the arrays
      // are freed before the list.
      if (stim->subStims) IMSFree(stim->subStims);
      stim->subStims = nullptr;
    }
    KillList(PBoard_StimulusList);
    PBoard_StimulusList = nullptr;
  }
}

SInt16 compare_PBoards(const void* pb1, const void* pb2) {
  const auto* a = static_cast<const PBoardStim*>(pb1);
  const auto* b = static_cast<const PBoardStim*>(pb2);
  // Comparing the counts first keeps the loop inside both arrays. Order matters: the same parts in
  // another order make a different board, since later parts are drawn over earlier ones. The
  // result says only equal (0) or not (1), so it cannot be used for sorting.
  if (a->numSubStims != b->numSubStims) return 1;
  for (SInt16 i = 0; i < a->numSubStims; ++i)
    if (a->subStims[i].refNum != b->subStims[i].refNum || a->subStims[i].type != b->subStims[i].type) return 1;
  return 0;
}

SInt16 compare_PBoard_pairs(const void* pair1, const void* pair2) {
  const auto* a = static_cast<const PBoardandAttribsPair*>(pair1);
  const auto* b = static_cast<const PBoardandAttribsPair*>(pair2);
  return static_cast<SInt16>(a->stim == b->stim && a->attribs == b->attribs ? 0 : 1);
}

PBoardandAttribsPair* PBoardPair(SInt32 refNum) {
  return ScreenListItem<PBoardandAttribsPair>(PBoardandAttribsPairList, refNum);
}

PBoardAttributes* PBoardSet(const PBoardandAttribsPair* pair) {
  // A null pair is passed through as null, so this can be chained onto PBoardPair and the result
  // tested once.
  return pair ? ScreenListItem<PBoardAttributes>(PBoard_AttributesList, pair->attribs) : nullptr;
}

PBoardStim* PBoardStimOf(const PBoardandAttribsPair* pair) {
  return pair ? ScreenListItem<PBoardStim>(PBoard_StimulusList, pair->stim) : nullptr;
}

void PBoard_SetUpDefaultAttribs(PBoardStim* stim, PBoardAttributes* attrib_set) {
  stim->numSubStims = 0;
  stim->subStims = nullptr;
  std::memset(attrib_set, 0, sizeof *attrib_set);
  attrib_set->label = -1;
  // Negative on both sides means no degradation: LoadPBoardStimulus degrades only when at least
  // one of them is 0 or more.
  attrib_set->degradation.fore = attrib_set->degradation.back = -1.0f;
  // While an outer board is allocating its parts the default port is that board's, so a nested
  // board starts from it.
  attrib_set->port = GetDefaultPort();
  attrib_set->depth = Qor_colorDepth;
}

// Returns the index of an existing set when the label is already known, otherwise -1 with
// `attribs` filled in for the caller to add.
SInt16 PBoard_AttribAlloc(Ptr attribList, PBoardAttributes* attribs) {
  char value[kValueSize];
  if (Attrib(attribList, "AttributeSetLabel", value)) {
    const SInt16 named = get_named_attribs_index(PBoard_AttributesList, value);
    if (named >= 0) {
      // A known label brings its whole stored set, and the other attributes in the source are not
      // read.
      std::memcpy(attribs, GetFromList(PBoard_AttributesList, named), sizeof *attribs);
      return named;
    }
    if (!Screen_StringList) Screen_StringList = InitZYMList(0, Cstring + LIST_CASE_SENSITIVE, 5);
    attribs->label = Screen_StringList ? AddToZYMList(Screen_StringList, value, 1) : SInt16{-1};
  }
  if (Attrib(attribList, "PBoardMode", value)) {
    // The field is signed but the mode is read as an unsigned byte. DrawPBoardStimulus converts it
    // back the same way, so a mode of 200, stored as -56, is 200 again when used.
    UInt8 mode = static_cast<UInt8>(attribs->mode);
    ReadStyleMode(value, &mode);
    attribs->mode = static_cast<SInt8>(mode);
  }
  if (Attrib(attribList, "Degradation", value))
    std::sscanf(value, "%f %f", &attribs->degradation.fore, &attribs->degradation.back);
  if (Attrib(attribList, "PBoardDepth", value)) SetDepthVar(&attribs->depth, value);
  if (Attrib(attribList, "PBoardFlip", value)) {
    // Starting from 0 lets the two words combine: a value naming both sets both bits, and one
    // naming neither means no flip.
    attribs->flip = 0;
    if (Contains(value, "horizontal")) attribs->flip = static_cast<SInt16>(attribs->flip + FLIP_HORIZONTAL);
    if (Contains(value, "vertical")) attribs->flip = static_cast<SInt16>(attribs->flip + FLIP_VERTICAL);
  }
  attribs->port = GetStimPortFromScript(attribList, "PBoardPort");
  return -1;
}

// Allocates the parts one by one through their own types, then stores the board, its set and their
// pair. It may be entered again from AllocODEVitem when a part is itself a board.
SInt16 PBoard_StimAttribAlloc(ODEVparams* param) {
  OAllocParams& alloc = param->alloc;
  PBoardStim stim;
  PBoardAttributes set;
  PBoard_SetUpDefaultAttribs(&stim, &set);
  const SInt16 named = PBoard_AttribAlloc(alloc.attribs, &set);

  AllocState state;
  state.savedPort = GetDefaultPort();
  state.outerSpecs = subStimSpecList;
  // The state is complete before the cancel procedure is pushed, because from then on a cancel may
  // read any of it.
  state.active = true;
  subStimSpecList = InitZYMList(sizeof(PBoardSubStimSpec), structure, 10);
  PushCancelProc(AllocAbandoned, &state);
  // A part that names no port of its own is placed in the board's.
  SetDefaultPort(set.port);
  for (SInt16 i = 0; i < alloc.count; ++i) {
    // Both lists are kept in `state` and not in locals, so a cancel during the part's allocation
    // can release them.
    state.values = append_value_to_list(alloc.values, i, nullptr);
    state.source = append_source_to_list(alloc.attribs, i, nullptr);
    const SInt32 type = PartType(state.source);
    if (type >= 0) {
      // If this part is a nested board, its allocation has restored subStimSpecList by the time it
      // returns, so the spec lands in this board's list.
      PBoardSubStimSpec spec{AllocODEVitem(state.values, state.source, 1, type), type};
      if (subStimSpecList) AddToZYMList(subStimSpecList, &spec, 0);
    }
    ReleasePart(&state);
  }
  SetDefaultPort(state.savedPort);
  // The finished list is taken over before the outer one is restored. The cancel procedure must be
  // popped before returning, since it points at `state` on this stack frame.
  ZYMList specs = subStimSpecList;
  subStimSpecList = state.outerSpecs;
  state.active = false;
  PopCancelProc();

  const SInt16 setIndex = named >= 0 ? named : AddToZYMList(PBoard_AttributesList, &set, 1);
  const SInt16 ref = AddBoard(specs, setIndex);
  if (specs) KillList(specs);
  // The reference number is written only when the pair was made; the return value is 1 either way.
  if (ref >= 0) alloc.refNum = ref;
  return 1;
}

SInt16 PBoard_AddStimAndAttribs(const PBoardStim* stimulus, const PBoardAttributes* attrib_set) {
  if (!PBoard_StimulusList || !PBoard_AttributesList || !PBoardandAttribsPairList) return -1;
  // The entry takes the `subStims` pointer as it is, and PBoard_FreeLists later passes it to
  // IMSFree, so the array must come from IMSMalloc and outlive the caller.
  const SInt16 stim = AddToZYMList(PBoard_StimulusList, stimulus, 1);
  const SInt16 set = AddToZYMList(PBoard_AttributesList, attrib_set, 1);
  return AddScreenPair<PBoardandAttribsPair>(PBoardandAttribsPairList, stim, set);
}

// Joins the parts' texts into one name and collects the attribute references: the board's own set
// first, then what each part adds, in part order.
SInt16 PBoard_SplitStimRefNum(ODEVparams* param) {
  OSplitStimRefNumParams& split = param->splitStimRefNum;
  const PBoardandAttribsPair* pair = PBoardPair(split.refNum);
  const PBoardStim* found = PBoardStimOf(pair);
  if (!found || !split.string) return 0;
  const SInt16 set = pair->attribs;
  // Copied because the parts' own types run below and may change the lists that `found` and `pair`
  // point into.
  const PBoardStim board = *found;
  if (split.attrib_refs) AddToZYMList(split.attrib_refs, &set, 0);
  char name[kStimStringSize * 2] = "";
  size_t used = 0;
  for (SInt16 i = 0; i < board.numSubStims; ++i) {
    char buffer[kStimStringSize] = "";
    const PBoardSubStimSpec spec = board.subStims[i];
    const char* part = SplitStimRefNum(spec.type, spec.refNum, split.attrib_refs, buffer);
    if (!part) continue;
    const bool last = i == board.numSubStims - 1;
    const int n = std::snprintf(name + used, sizeof name - used, last ? "%s" : "%s%c", part, pboard_name_delimiter);
    // snprintf returns the length it wanted, not what it wrote, so `used` is held at the last
    // byte. In a 512-byte buffer with 400 used, a 201-character piece would give 601; `used`
    // becomes 511 and the size left stays 1, never wrapping below zero.
    if (n > 0) used = used + static_cast<size_t>(n) < sizeof name ? used + static_cast<size_t>(n) : sizeof name - 1;
  }
  // Cut to 255 characters.
  const size_t n = std::strlen(name) < kStimStringSize - 1 ? std::strlen(name) : kStimStringSize - 1;
  std::memcpy(split.string, name, n);
  split.string[n] = 0;
  return 1;
}

SInt16 PBoard_MakeStimRefNum(ODEVparams*) { return 1; }

// Makes a board with the same part types and attribute set but new contents, one string for each
// part in order. The old board stays as it was and only the reference number in `param` changes.
SInt16 PBoard_NewStimOldAttribs(ODEVparams* param) {
  ONewStimOldAttribsParams& nsa = param->newStimOldAttribs;
  const PBoardandAttribsPair* old = PBoardPair(nsa.refNum);
  const PBoardStim* found = PBoardStimOf(old);
  if (!found) return 0;
  const SInt16 set = old->attribs;
  const PBoardStim board = *found;
  // Null content counts as no strings, which fits only a board without parts.
  const SInt16 strings = nsa.content ? nsa.content->count : SInt16{0};
  if (strings != board.numSubStims) {
    AssertFailure("ListSize(param->newStimOldAttribs.content) == oldStim->numSubStims", __LINE__, __FILE__);
    // Going on makes nothing: no string past the list's end is read.
    return 0;
  }
  ZYMList specs = InitZYMList(sizeof(PBoardSubStimSpec), structure, 10);
  if (!specs) return 0;
  for (SInt16 i = 0; i < board.numSubStims; ++i) {
    // Each part's type is handed a list holding just its own string, not the board's whole
    // content.
    ZYMList one = InitZYMList(0, Cstring, 1);
    if (!one) continue;
    AddToZYMList(one, GetFromList(nsa.content, i), 0);
    const PBoardSubStimSpec spec{NewStimOldAttribs(board.subStims[i].type, board.subStims[i].refNum, one),
                                 board.subStims[i].type};
    KillList(one);
    AddToZYMList(specs, &spec, 0);
  }
  const SInt16 ref = AddBoard(specs, set);
  KillList(specs);
  if (ref < 0) return 0;
  nsa.refNum = ref;
  return 1;
}

SInt16 PBoard_string_to_proc_ref(GetMsgCodeStruct* params) {
  return screen_type_string_to_proc_ref(PBoard_func_table, params);
}

SInt16 PBoard_get_proc_params(GetQORXActionParamParams* params) {
  if (!find_custom_proc_by_num(PBoard_func_table, params->proc)) {
    // Cleared so the caller does not go on with parameters left from an earlier query.
    params->return_params = nullptr;
    return 0;
  }
  return screen_type_get_proc_params(PBoard_func_table, params);
}
