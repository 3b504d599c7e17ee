// The script procedures every screen type offers: their table, names to
// codes, the parameter cells made while trials are built, running them,
// and the port of an event that they act on.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/trials/EventLookup.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/window/MouseLines.h"
#include "stimuli/screen/window/ScreenColors.h"
#include "stimuli/screen/device/ScreenODEV.h"
#include "stimuli/screen/device/ScreenTypes.h"
#include "stimuli/screen/window/StimPorts.h"

// Links the names of the shared screen procedures to their codes, prepares their parameters and
// runs them. While trials are built, a name becomes a code and the parameter texts become cells in
// the experiment's zone; at run time `RunScreenProc` reads those cells back. The first letter of a
// row's parameter string decides whether a call is resolved to a port, through the event's pair
// and attribute set, or to a text. The lookups stop at the row with the empty name, so that row
// must stay last.
const CustomProcType Screen_func_table[] = {
    {"ClearScreen", kScreenClearScreen, 1, 0, ""},
    {"DrawAllPortBorders", kScreenDrawAllPortBorders, 1, 0, ""},
    {"DrawPortBorder", kScreenDrawPortBorder, 1, 1, "e"},
    {"RemovePortBorder", kScreenRemovePortBorder, 1, 1, "e"},
    {"ClearPort", kScreenClearPort, 1, 1, "e"},
    {"ShowDoc", kScreenShowDoc, 1, 1, "s"},
    {"SetDefaultColor", kScreenSetDefaultColor, 1, 1, "s"},
    {"SetBackColor", kScreenSetBackColor, 1, 1, "s"},
    {"ReverseVideo", kScreenReverseVideo, 1, 0, ""},
    {"HTrackMouse", kScreenHTrackMouse, 1, 1, "e"},
    {"VTrackMouse", kScreenVTrackMouse, 1, 1, "e"},
    {"", 0, 0, 0, ""},
};

namespace {

constexpr unsigned short kCancelOnly = ALLOW_CANCEL + CANCEL_DEFAULT;

// A null table finds nothing, which lets a type without procedures of its own fall through to the
// shared ones.
const CustomProcType* ByName(const CustomProcType* table, const char* name) {
  if (!table || !name) return nullptr;
  for (const CustomProcType* row = table; row->name[0]; ++row)
    if (stricmp_2(row->name, name) == 0) return row;
  return nullptr;
}

const CustomProcType* ByNum(const CustomProcType* table, SInt32 code) {
  if (!table) return nullptr;
  for (const CustomProcType* row = table; row->name[0]; ++row)
    if (row->procRef == code) return row;
  return nullptr;
}

// A parameter refused while trials are built: the report offers Cancel
// only, and the build is cancelled even where the report came back.
void RefuseParameter(const char* text, SInt16 trial, SInt16 event) {
  ScreenODEVError(text, 0, kCancelOnly, GetErrorContext(kErrorContextEvent, static_cast<int>(trial),
                                                        static_cast<int>(event)));
}

void CancelBuild() {
  if (CanDoCancel()) DoCancelStack();
}

// The value gets a block of its own, and the reader must cast it back to the same type: EventSpec
// for 'e', SInt16 for 's'. A null result looks just like a parameter that was not given.
template <typename T>
Ptr Cell(T value) {
  T* block = reinterpret_cast<T*>(IMSMalloc(static_cast<SInt32>(sizeof(T))));
  if (block) *block = value;
  return reinterpret_cast<Ptr>(block);
}

// The event an 'e' procedure acts on: its cell, else the event that put
// up the action. False for a cell whose name was refused.
bool EventOfCall(const QORXActionParams* params, SInt16* trial, SInt16* event) {
  // A null cell means the parameter was left out, so the call falls back to the action's own event
  // below.
  if (params->paramc > 0 && params->params && params->params[0]) {
    const EventSpec spec = *reinterpret_cast<const EventSpec*>(params->params[0]);
    *trial = spec.trial;
    *event = spec.event;
    // A refused name was stored as a negative event. Trial and event are filled in even then, so
    // callers must go by the result.
    return spec.event >= 0;
  }
  *trial = params->trial;
  *event = params->putUpByEvent;
  return true;
}

// The text of an 's' procedure; null when its cell is missing, so no
// procedure reads string 0 in its place.
char* TextOfCall(const QORXActionParams* params) {
  if (params->paramc <= 0 || !params->params || !params->params[0]) return nullptr;
  // The cell holds the index of the string, not its characters; the text is fetched at each call.
  return GetParamString(*reinterpret_cast<const SInt16*>(params->params[0]));
}

}  // namespace

const CustomProcType* find_screen_custom_proc_by_name(const char* name) { return ByName(Screen_func_table, name); }
const CustomProcType* find_screen_custom_proc_by_num(SInt32 code) { return ByNum(Screen_func_table, code); }

// A type can replace a shared procedure by using the same code in its own table.
const CustomProcType* find_custom_proc_by_num(const CustomProcType* own, SInt32 code) {
  const CustomProcType* row = ByNum(own, code);
  return row ? row : find_screen_custom_proc_by_num(code);
}

// On 0 `msgCode` is left as it was.
SInt16 Screen_string_to_proc_ref(GetMsgCodeStruct* params) {
  const CustomProcType* row = find_screen_custom_proc_by_name(params->string);
  if (!row) return 0;
  params->msgCode = row->procRef;
  return 1;
}

SInt16 screen_type_string_to_proc_ref(const CustomProcType* own, GetMsgCodeStruct* params) {
  if (const CustomProcType* row = ByName(own, params->string)) {
    params->msgCode = row->procRef;
    return 1;
  }
  return Screen_string_to_proc_ref(params);
}

Ptr* screen_get_proc_params(SInt16* num_strings, const SInt16* param_indices, const CustomProcType* proc,
                            SInt16 trial_num, SInt16 event_num) {
  // Room for one cell more than the procedure takes; the spare stays null.
  auto* cells = reinterpret_cast<Ptr*>(IMSMalloc(static_cast<SInt32>((proc->paramc + 1) * sizeof(Ptr))));
  if (!cells) return nullptr;
  // Cleared before the loop, because parameters that are skipped there leave their cell as it is.
  for (SInt16 i = 0; i <= proc->paramc; ++i) cells[i] = nullptr;
  bool refused = false;
  for (SInt16 i = 0; i < proc->paramc; ++i) {
    const char letter = proc->params[i];
    // Parameters beyond the number given count as missing: with one string for two parameters, the
    // second has no text.
    const char* text = param_indices && i < *num_strings ? GetParamString(param_indices[i]) : nullptr;
    // The word "null" is treated like a missing parameter. An 's' refuses it, while an 'e' keeps
    // its null cell and later acts on the event that put up the action.
    if (!text || stricmp_2(text, "null") == 0) {
      if (letter == 's') {
        char msg[256];
        std::snprintf(msg, sizeof msg, "\"%s\" needs a parameter.{SCR21}", proc->name);
        RefuseParameter(msg, trial_num, event_num);
        // Noted here and acted on after the loop, so the remaining parameters are still examined.
        refused = true;
      }
      continue;
    }
    switch (letter) {
      case 'd':
        if (!isint(text)) {
          char msg[256];
          std::snprintf(msg, sizeof msg, "%.180s in \"%s\" should be an integer.{SCR21}", text, proc->name);
          RefuseParameter(msg, trial_num, event_num);
        }
        cells[i] = Cell(static_cast<SInt16>(std::atoi(text)));
        break;
      case 'e': {
        // The event is looked up in the trial being built, and that trial is stored beside it for
        // the call.
        EventSpec spec{0, trial_num};
        // "3" is taken as event 3, while a text that is no integer is looked up as an event name.
        // A typed negative number is refused like an unknown name.
        spec.event = isint(text) ? static_cast<SInt16>(std::atoi(text)) : GetExpEventNum(text, trial_num);
        // A name the lookup refused keeps -1, which no call runs with.
        if (spec.event < 0) refused = true;
        cells[i] = Cell(spec);
        break;
      }
      case 'c':
        cells[i] = Cell(static_cast<char>(0));
        break;
      default:
        // Covers 's': the string's index is kept. `param_indices` cannot be null here, since
        // `text` came from it.
        cells[i] = Cell(param_indices[i]);
        break;
    }
  }
  *num_strings = proc->paramc;
  // The refused cells stay empty or hold -1, so a call still made runs nothing.
  if (refused) CancelBuild();
  // Handed back even after a refusal, with the count already set to the procedure's own.
  return cells;
}

SInt16 screen_type_get_proc_params(const CustomProcType* own, GetQORXActionParamParams* params) {
  const CustomProcType* proc = find_custom_proc_by_num(own, params->proc);
  if (!proc) return 0;
  SInt16 none = 0;
  // Without a count from the caller no strings are taken as given, and the count that comes back
  // is dropped.
  SInt16* count = params->paramc ? params->paramc : &none;
  params->return_params = screen_get_proc_params(count, params->params, proc, params->trial, params->event);
  return params->return_params ? 1 : 0;
}

// 1 means that the code belongs to the shared table, not that something was drawn: a refused event
// or a missing text also gives 1, and nothing is run.
SInt16 RunScreenProc(SInt32 procRef, QORXActionParams* params) {
  const CustomProcType* proc = find_screen_custom_proc_by_num(procRef);
  if (!proc || !params) return 0;
  SInt16 trial = 0, event = 0;
  SInt16 port = -1;
  // A procedure without parameters has an empty string here, so its first character matches
  // neither letter and no cell is read.
  if (proc->params[0] == 'e') {
    if (!EventOfCall(params, &trial, &event)) return 1;
    // Resolved once, before the switch, for the border, clearing and mouse cases alike.
    port = get_event_stim_port(trial, event);
  }
  char* text = nullptr;
  if (proc->params[0] == 's' && !(text = TextOfCall(params))) return 1;
  switch (procRef) {
    case kScreenClearScreen:
      ClearExpWindow();
      break;
    case kScreenDrawAllPortBorders:
      // Runs from the last port to the first, so port 0 is drawn last. An empty list starts at -1
      // and draws nothing.
      if (StimPortList)
        for (SInt16 i = static_cast<SInt16>(StimPortList->count - 1); i >= 0; --i) DrawStimPort(i, nullptr);
      break;
    case kScreenDrawPortBorder:
      DrawStimPort(port, nullptr);
      break;
    case kScreenRemovePortBorder:
      EraseStimPort(port);
      break;
    case kScreenClearPort:
      EmptyStimPort(port);
      break;
    case kScreenShowDoc:
      ShowDoc(text);
      break;
    case kScreenSetDefaultColor:
      SetDefaultColor(text);
      break;
    case kScreenSetBackColor:
      SetBackColor(text);
      break;
    case kScreenReverseVideo:
      InvertScreen();
      break;
    case kScreenHTrackMouse:
      HTrackMouse(port);
      break;
    case kScreenVTrackMouse:
      VTrackMouse(port);
      break;
    // Reached when a row is added to the table without a case for its code.
    default:
      return 0;
  }
  return 1;
}

namespace {

template <typename Pair>
const Pair* PairAt(ZYMList pairs, SInt32 refNum) {
  // Tested at 32 bits before the number is narrowed: 65536 would otherwise turn into 0 and pick
  // the first pair.
  if (!pairs || refNum < 0 || refNum >= pairs->count) return nullptr;
  return static_cast<const Pair*>(GetFromList(pairs, static_cast<SInt16>(refNum)));
}

// The port of attribute set `index`; every set begins with its label and
// then its port.
SInt16 PortOfSet(ZYMList sets, SInt16 index) {
  if (!sets || index < 0 || index >= sets->count) return -1;
  // TextAttributes is used here for picture and paste-board sets too. Moving `port` in any of
  // those structs would make this read another field.
  return static_cast<const TextAttributes*>(GetFromList(sets, index))->port;
}

}  // namespace

// Goes from the event's reference number to a pair, from the pair to its attribute set, and from
// there to the port: reference 3 whose pair has `attribs` 2 gives the port of set 2. An index
// outside its list gives -1 without a report; a type not listed below is reported.
SInt16 get_event_stim_port(SInt16 trial, SInt16 event) {
  const SInt32 refNum = GetIMSEventStim(trial, event);
  const SInt32 type = GetIMSEventType(trial, event);
  // A negative type is not looked up; its ID 0 leads to the report at the end.
  const SInt32 ID = type >= 0 ? ODEVtypeToQORX(static_cast<SInt16>(type)) : 0;
  switch (ID) {
    case 'PBRD': {
      const auto* pair = PairAt<PBoardandAttribsPair>(PBoardandAttribsPairList, refNum);
      return pair ? PortOfSet(PBoard_AttributesList, pair->attribs) : -1;
    }
    case 'PICT': {
      const auto* pair = PairAt<PICTandAttribsPair>(PICTandAttribsPairList, refNum);
      return pair ? PortOfSet(PICT_AttributesList, pair->attribs) : -1;
    }
    case 'TEXT': {
      const auto* pair = PairAt<TextandAttribsPair>(TextandAttribsPairList, refNum);
      return pair ? PortOfSet(Text_AttributesList, pair->attribs) : -1;
    }
    case 'DOC ':
    case 'PARA': {
      // Document pairs have a list of their own, but their `attribs` counts in the text sets.
      const auto* pair = PairAt<DocandAttribsPair>(DocandAttribsPairList, refNum);
      return pair ? PortOfSet(Text_AttributesList, pair->attribs) : -1;
    }
    default:
      break;
  }
  // Unpacks the four characters, high byte first, and ends them with a zero. ID 0 makes an empty
  // string, which %4s pads to four blanks.
  const char code[5] = {static_cast<char>(ID >> 24), static_cast<char>(ID >> 16), static_cast<char>(ID >> 8),
                        static_cast<char>(ID), 0};
  char text[64];
  std::snprintf(text, sizeof text, "Not connected for type %4s {SCR98}", code);
  ScreenODEVError(text, 0, kCancelOnly,
                  GetErrorContext(kErrorContextEvent, static_cast<int>(trial), static_cast<int>(event)));
  return -1;
}
