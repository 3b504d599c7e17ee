// Document, paragraph and key-sequence stimuli, their attribute sets and
// pairs: the lists, the default set, allocation and the reference-number
// services. Equal stimuli and pairs are kept once, so events showing the
// same text alike share a reference number and one styled record.
#include <cstdio>
#include <cstring>

#include "foundations/environment/LogFile.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/text/FontMap.h"
#include "platform/text/PascalStrings.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "stimuli/screen/device/Features.h"
#include "stimuli/screen/device/ScreenLists.h"
#include "stimuli/screen/device/ScreenParsers.h"
#include "stimuli/screen/document/DocStim.h"
#include "stimuli/screen/text/TextStimulus.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/window/StimPorts.h"

// Turns an event's values and attributes into a reference number, which is an index into the pair
// list. A stimulus goes into one list and its attribute set into another, and the pair joins their
// two indexes. The look-ups go the other way, from reference number to pair and then to stimulus
// or set, and give null for a null pair. Doc_MakeLists has to run before anything is added. The
// pairs also hold the styled records, so they are unloaded before their list is killed.
ZYMList Doc_StimulusList = nullptr, DocandAttribsPairList = nullptr;

namespace {

constexpr size_t kValueSize = 512;
constexpr unsigned short kCancelOnly = ALLOW_CANCEL + CANCEL_DEFAULT;
constexpr char kTooMany[] = "%s event type takes only one stimulus. {SCR22}";
constexpr char kNone[] = "No stimulus specified for %s type event.{SCR23}";
constexpr char kTypes[] = "Document/Paragraph/KeySeq";
constexpr char kUnknownSubtype[] = "Unknown Document subtype ID. {SCR98}";

// The value is emptied first, so an attribute that is absent leaves "" and not the previous
// attribute's text, since callers reuse one buffer.
bool Attrib(Ptr source, const char* name, char* value) {
  value[0] = 0;
  return get_attribs(source, 0, const_cast<char*>(name), value) != 0;
}

void Refuse(const char* format, const char* context) {
  std::snprintf(err_msg, sizeof err_msg, format, kTypes);
  ScreenODEVError(err_msg, 0, kCancelOnly, context);
}

// The list is made on first use. With no list or a null text the result is -1, which AddStim later
// refuses.
SInt16 AddName(const char* text) {
  if (!Screen_StringList) Screen_StringList = InitZYMList(0, Cstring + LIST_CASE_SENSITIVE, 5);
  return Screen_StringList && text ? AddToZYMList(Screen_StringList, text, 1) : SInt16{-1};
}

SInt16 FontNumber(const char* name) {
  // GetFNum takes a Pascal string, length byte first, so the C name is converted before the
  // look-up.
  Str255 pname;
  c2pstrcpy(pname, name);
  int16_t num = 0;
  GetFNum(pname, &num);
  return num;
}

// Fills the stimulus for `ID` from `text`: a document's file, the others'
// text flag. False after a report.
bool MakeStim(SInt32 ID, const char* text, DocStim* stim, const char* context, bool fromAlloc) {
  // The label is set for every type: DocLabel reads it back as a document's file name or as the
  // text to show.
  stim->label = AddName(text);
  switch (ID) {
    case kDocumentType: {
      const OSErr err = fromAlloc ? StrToFileRec(&stim->file, text) : Str2FileRec(&stim->file, text);
      // A name in the default folder may not exist yet; loading reports it.
      if (err != noErr && err != fnfErr) {
        std::snprintf(err_msg, sizeof err_msg, "Unable to find file: %s {SCR01}", text);
        ScreenODEVError(err_msg, 0, kCancelOnly, context);
        return false;
      }
      stim->label_as_text = 0;
      return true;
    }
    case kParagraphType:
    case kKeySequenceType:
      stim->label_as_text = 1;
      return true;
    default:
      // Only the route of the report differs here: allocation has an error context to pass on, the
      // reference-number services do not. Both return false.
      if (fromAlloc)
        ScreenODEVError(kUnknownSubtype, 11, ALLOW_EXIT + ALLOW_OK + ALLOW_CANCEL + OK_DEFAULT, context);
      else
        MsgPrint("Program Error", 11, kUnknownSubtype, ALLOW_EXIT + ALLOW_OK + ALLOW_CANCEL + OK_DEFAULT, LogFP);
      return false;
  }
}

SInt16 AddPairTo(SInt16 stim, SInt16 attribs) {
  return AddScreenPair<DocandAttribsPair>(DocandAttribsPairList, stim, attribs);
}

// A negative label means AddName failed; such a stimulus is kept out of the list, and -1 goes on
// to the pair step.
SInt16 AddStim(const DocStim* stim) {
  return Doc_StimulusList && stim->label >= 0 ? AddToZYMList(Doc_StimulusList, stim, 1) : SInt16{-1};
}

void NewStim(DocStim* stim) {
  std::memset(stim, 0, sizeof *stim);
  // Zero would be a valid index into Screen_StringList, so "no label" has to be -1 after the
  // memset.
  stim->label = -1;
  stim->file.vRefNum = -1;
}

}  // namespace

const CustomProcType Doc_func_table[] = {{"", 0, 0, 0, ""}};

void Doc_MakeLists() {
  // Each list is tested on its own, so repeated calls are harmless and a Text_AttributesList that
  // already exists is kept with its contents.
  if (!DocandAttribsPairList) {
    DocandAttribsPairList = InitZYMList(sizeof(DocandAttribsPair), structure, 10);
    if (DocandAttribsPairList) DocandAttribsPairList->compare = compare_doc_pairs;
  }
  if (!Doc_StimulusList) {
    Doc_StimulusList = InitZYMList(sizeof(DocStim), structure, 10);
    if (Doc_StimulusList) Doc_StimulusList->compare = compare_docs;
  }
  if (!Text_AttributesList) {
    Text_AttributesList = InitZYMList(sizeof(TextAttributes), structure, 10);
    if (Text_AttributesList) Text_AttributesList->compare = compare_text_attribs;
  }
}

void Doc_FreeLists() {
  if (DocandAttribsPairList) {
    // Unloading finds each record through DocPair, so it must come before KillList. The signed
    // index starts at -1 for an empty list and the loop is skipped.
    for (SInt16 i = static_cast<SInt16>(DocandAttribsPairList->count - 1); i >= 0; --i) UnloadDocStimulus(i);
    KillList(DocandAttribsPairList);
    DocandAttribsPairList = nullptr;
  }
  if (Doc_StimulusList) KillList(Doc_StimulusList);
  Doc_StimulusList = nullptr;
  if (Text_AttributesList) KillList(Text_AttributesList);
  Text_AttributesList = nullptr;
  if (keySeqList) clean_up_keyseqs();
}

// A paragraph never shares a document's record, nor the reverse: the
// same string is a file name for one and the text for the other.
SInt16 compare_docs(const void* d1, const void* d2) {
  const auto* a = static_cast<const DocStim*>(d1);
  const auto* b = static_cast<const DocStim*>(d2);
  // The result is 1 whichever way round the two are passed, so it tells "different" and gives no
  // sort order.
  if (a->label_as_text != b->label_as_text) return 1;
  const int c = std::strcmp(DocLabel(a), DocLabel(b));
  // strcmp may return any int; cutting that to 16 bits could turn a difference such as 65536 into
  // 0, which means equal, so only the sign is kept.
  return static_cast<SInt16>(c < 0 ? -1 : c > 0 ? 1 : 0);
}

// The loaded record `te` is left out of the comparison, so a new pair still matches an equal one
// that is already loaded.
SInt16 compare_doc_pairs(const void* p1, const void* p2) {
  const auto* a = static_cast<const DocandAttribsPair*>(p1);
  const auto* b = static_cast<const DocandAttribsPair*>(p2);
  return static_cast<SInt16>(a->stim == b->stim && a->attribs == b->attribs ? 0 : 1);
}

DocandAttribsPair* DocPair(SInt32 refNum) { return ScreenListItem<DocandAttribsPair>(DocandAttribsPairList, refNum); }

DocStim* DocStimOf(const DocandAttribsPair* pair) {
  return pair ? ScreenListItem<DocStim>(Doc_StimulusList, pair->stim) : nullptr;
}

TextAttributes* DocSet(const DocandAttribsPair* pair) {
  return pair ? ScreenListItem<TextAttributes>(Text_AttributesList, pair->attribs) : nullptr;
}

// Any label outside the list gives "", so callers can pass the result straight to strcmp or
// strlen.
const char* DocLabel(const DocStim* stim) {
  if (!stim || stim->label < 0 || !Screen_StringList || stim->label >= Screen_StringList->count) return "";
  return static_cast<const char*>(GetFromList(Screen_StringList, stim->label));
}

void Doc_SetUpDefaultAttribs(DocStim* doc, TextAttributes* attrib_set) {
  NewStim(doc);
  // The text type's defaults go in first; the three lines after it then replace mode, mask and
  // port for documents.
  Text_SetUpDefaultAttribs(attrib_set);
  attrib_set->mode = 0;
  attrib_set->mask = ' ';
  attrib_set->port = GetDefaultPort();
}

SInt16 Doc_AttribAlloc(Ptr attribList, TextAttributes* attribs) {
  char value[kValueSize];
  if (Attrib(attribList, "AttributeSetLabel", value)) {
    const SInt16 named = get_named_attribs_index(Text_AttributesList, value);
    // A label already in the list brings its whole set, and the event's other attributes are not
    // read. Otherwise the label is stored and the set is filled in below.
    if (named >= 0) {
      *attribs = *static_cast<TextAttributes*>(GetFromList(Text_AttributesList, named));
      return named;
    }
    attribs->label = AddName(value);
  }
  // Style is read before the single attributes, so a Font, Size or Face given as well is written
  // later and wins.
  if (Attrib(attribList, "Style", value)) ReadStyleFromScript(value, attribs);
  if (Attrib(attribList, "X", value)) ReadPosition(value, &attribs->pos, -1, 0);
  if (Attrib(attribList, "Y", value)) ReadPosition(value, &attribs->pos, -1, 1);
  if (Attrib(attribList, "Font", value)) attribs->font = FontNumber(value);
  // 16 bits, as the text type keeps it: 144 stays 144.
  if (Attrib(attribList, "Size", value)) std::sscanf(value, "%hd", &attribs->size);
  if (Attrib(attribList, "Face", value)) ReadStyleFace(value, &attribs->face);
  if (Attrib(attribList, "Mode", value)) ReadStyleMode(value, &attribs->mode);
  // The blank in " %c" skips leading white space: "  *" gives '*', while a value of blanks alone
  // matches nothing and leaves the mask as it was.
  if (Attrib(attribList, "Mask", value)) {
    char c = 0;
    if (std::sscanf(value, " %c", &c) == 1) attribs->mask = static_cast<UInt8>(c);
  }
  if (Attrib(attribList, "Feature", value)) read_features(value, &attribs->feature);
  if (Attrib(attribList, "Degradation", value))
    std::sscanf(value, "%f %f", &attribs->degradation[0], &attribs->degradation[1]);
  if (Attrib(attribList, "Color", value))
    attribs->default_color = static_cast<UInt16>(ReadStyleColor(value, &attribs->color));
  // Unlike the attributes above, the port is assigned without a test, so this result replaces the
  // default port.
  attribs->port = GetStimPortFromScript(attribList, "Port");
  return -1;
}

SInt16 Doc_StimAttribAlloc(SInt32 ID, ODEVparams* param) {
  OAllocParams& alloc = param->alloc;
  const char* context = GetErrorContext(kErrorContextSource, alloc.attribs, SInt16{0});
  // A count of 0 passes for 'KEYS', which may start with no text, but is refused for 'DOC ' and
  // 'PARA'. A count of 2 is refused for all three.
  if (alloc.count > 1 || (alloc.count < 1 && ID != kKeySequenceType)) {
    Refuse(alloc.count > 1 ? kTooMany : kNone, context);
    return 0;
  }
  DocStim stim;
  TextAttributes set;
  Doc_SetUpDefaultAttribs(&stim, &set);
  const char* text = alloc.count == 1 ? get_stim_value(alloc.values, 0) : "";
  if (!text) {
    Refuse(kNone, context);
    return 0;
  }
  if (!MakeStim(ID, text, &stim, context, true)) return 0;
  // The returned index is not needed: `set` now holds a reused set's contents too, and is added by
  // value below.
  Doc_AttribAlloc(alloc.attribs, &set);
  const SInt16 ref = Doc_AddStimAndAttribs(&stim, &set);
  if (ref < 0) return 0;
  alloc.refNum = ref;
  return 1;
}

SInt16 Doc_AddStimAndAttribs(const DocStim* stimulus, const TextAttributes* attrib_set) {
  if (!Doc_StimulusList || !Text_AttributesList) return -1;
  const SInt16 stim = AddStim(stimulus);
  const SInt16 set = AddToZYMList(Text_AttributesList, attrib_set, 1);
  return AddPairTo(stim, set);
}

// Gives back what Doc_MakeStimRefNum takes, the stimulus string and the index of its attribute
// set. The string is cut to fit kStimStringSize.
SInt16 Doc_SplitStimRefNum(ODEVparams* param) {
  OSplitStimRefNumParams& split = param->splitStimRefNum;
  const DocandAttribsPair* pair = DocPair(split.refNum);
  if (!pair || !split.string) return 0;
  std::snprintf(split.string, kStimStringSize, "%s", DocLabel(DocStimOf(pair)));
  if (split.attrib_refs) AddToZYMList(split.attrib_refs, &pair->attribs, 0);
  return 1;
}

SInt16 Doc_MakeStimRefNum(SInt32 ID, ODEVparams* param) {
  OMakeStimRefNumParams& make = param->makeStimRefNum;
  if (!make.attrib_refs || make.attrib_refs->count < 1 || !make.string) return 0;
  // The lists must exist before the range check below reads Text_AttributesList->count.
  Doc_MakeLists();
  const SInt16 set = *static_cast<const SInt16*>(GetFromList(make.attrib_refs, 0));
  if (set < 0 || set >= Text_AttributesList->count) return 0;
  DocStim stim;
  NewStim(&stim);
  if (!MakeStim(ID, make.string, &stim, nullptr, false)) return 0;
  const SInt16 ref = AddPairTo(AddStim(&stim), set);
  if (ref < 0) return 0;
  make.refNum = ref;
  return 1;
}

SInt16 Doc_NewStimOldAttribs(SInt32 ID, ODEVparams* param) {
  ONewStimOldAttribsParams& nsa = param->newStimOldAttribs;
  const SInt16 count = nsa.content ? nsa.content->count : SInt16{0};
  if (count > 1 || (count < 1 && ID != kKeySequenceType)) {
    Refuse(count > 1 ? kTooMany : kNone, nullptr);
    return 0;
  }
  const DocandAttribsPair* old = DocPair(nsa.refNum);
  if (!old) return 0;
  // The index is copied out before anything is added, because adding a pair may move the list's
  // items and leave `old` pointing at the former place.
  const SInt16 set = old->attribs;
  const char* text = count == 1 ? static_cast<const char*>(GetFromList(nsa.content, 0)) : "";
  DocStim stim;
  NewStim(&stim);
  if (!MakeStim(ID, text, &stim, nullptr, false)) return 0;
  const SInt16 ref = AddPairTo(AddStim(&stim), set);
  if (ref < 0) return 0;
  // Written only on success, so after a refusal the caller still holds the old reference number.
  nsa.refNum = ref;
  return 1;
}

SInt16 Doc_string_to_proc_ref(GetMsgCodeStruct* params) {
  return screen_type_string_to_proc_ref(Doc_func_table, params);
}

SInt16 Doc_get_proc_params(GetQORXActionParamParams* params) {
  if (!find_custom_proc_by_num(Doc_func_table, params->proc)) {
    // Cleared so that a caller does not take a leftover pointer for the parameters of an unknown
    // procedure.
    params->return_params = nullptr;
    return 0;
  }
  return screen_type_get_proc_params(Doc_func_table, params);
}
