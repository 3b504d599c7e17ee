// The screen output device's main: the messages it answers itself, the
// window and port steps it takes before passing a message to the type
// named by `ID`, per-trial port drawing, and the device's error report.
//
// Every output-device message arrives once per connected type, so the
// window steps rely on the window's own guards and on `block_started`.
#include "stimuli/screen/device/ScreenODEV.h"

#include <cstdio>
#include <cstddef>
#include <cstring>

#include "foundations/environment/LogFile.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "script/values/AttribLocation.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/window/ScreenColors.h"
#include "stimuli/screen/device/ScreenTypes.h"
#include "stimuli/screen/window/StimPorts.h"

// Routes the screen device's messages: ScreenODEVmain does the window and port work shared by the
// types, then TypeSwitch passes the message to the type that `ID` names. At the start of a trial,
// the loaded stimuli are counted into the `use_count` of their ports, which decides whether a port
// is drawn or erased; the end of the trial zeroes the counts for the next one. The remaining
// functions report errors, find attribute sets by name and read the pasteboard name delimiter.
SO_status_t ScreenODEV_status{};
SInt16 retVal = 1;
char pboard_name_delimiter = '+';

namespace {

// Asked on connect before the message is passed on, so the shared set-up is done only while no
// type is connected yet.
bool AnyTypeConnected() {
  const SO_status_t& s = ScreenODEV_status;
  return s.PICTconnected || s.Textconnected || s.Docconnected || s.PasteBoardconnected;
}

// Adds one use to the port of an attribute set. Stimuli not loaded, sub-stimuli and indexes
// outside the list count for nothing, so they cannot cause a port to be drawn.
void CountPort(SInt16 attribsIndex, ZYMList attribsList, bool loaded, bool substim, bool fromText) {
  if (!loaded || substim || !attribsList || attribsIndex < 0 || attribsIndex >= attribsList->count) return;
  const void* set = GetFromList(attribsList, attribsIndex);
  // `fromText` must match the list's record type, since `port` is read through that type's layout.
  const SInt16 port = fromText ? static_cast<const TextAttributes*>(set)->port
                               : static_cast<const PICTAttributes*>(set)->port;
  // A port index without a port is passed over.
  if (StimPortType* p = StimPort(port)) ++p->use_count;
}

// `loaded` is supplied by the caller because each pair type marks a loaded stimulus with a
// different field.
template <typename Pair, typename Loaded>
void CountPairs(ZYMList pairs, ZYMList attribs, bool fromText, Loaded loaded) {
  if (!pairs) return;
  for (SInt16 i = 0; i < pairs->count; ++i) {
    const Pair* pair = static_cast<const Pair*>(GetFromList(pairs, i));
    CountPort(pair->attribs, attribs, loaded(*pair), pair->is_substim, fromText);
  }
}

// Every port that a loaded stimulus of the trial shows in is drawn once;
// every other port is erased.
void DrawTrialPorts() {
  // CountPort reads pasteboard sets as PICTAttributes, which gives the right port only while both
  // types hold it at the same offset.
  static_assert(offsetof(PICTAttributes, port) == offsetof(PBoardAttributes, port));
  // Documents share the text type's attribute list, hence `fromText` is true here.
  CountPairs<DocandAttribsPair>(DocandAttribsPairList, Text_AttributesList, true,
                                [](const DocandAttribsPair& p) { return p.te != nullptr; });
  CountPairs<PBoardandAttribsPair>(PBoardandAttribsPairList, PBoard_AttributesList, false,
                                   [](const PBoardandAttribsPair& p) { return p.gWorld != nullptr; });
  CountPairs<PICTandAttribsPair>(PICTandAttribsPairList, PICT_AttributesList, false,
                                 [](const PICTandAttribsPair& p) { return p.gWorld != nullptr; });
  CountPairs<TextandAttribsPair>(TextandAttribsPairList, Text_AttributesList, true,
                                 [](const TextandAttribsPair& p) { return p.bits.baseAddr != nullptr; });
  if (!StimPortList) return;
  // All erasing comes before any drawing, so erasing an unused port cannot wipe a drawn one that
  // overlaps it.
  for (SInt16 i = 0; i < StimPortList->count; ++i)
    if (StimPort(i)->use_count == 0) EraseStimPort(i);
  for (SInt16 i = 0; i < StimPortList->count; ++i)
    if (StimPort(i)->use_count > 0) DrawStimPort(i, nullptr);
}

// CountPort only ever adds, so without this a port used in one trial would still count as used in
// the next.
void ClearPortCounts() {
  if (!StimPortList) return;
  for (SInt16 i = 0; i < StimPortList->count; ++i) StimPort(i)->use_count = 0;
}

void TypeSwitch(SInt32 procRef, SInt16 paramc, void* params, SInt32 ID) {
  switch (ID) {
    // Paragraphs, documents and keys are all handled by the document type.
    case 'PARA':
    case 'DOC ':
    case 'KEYS':
      DocSwitching(procRef, paramc, params, ID);
      return;
    case 'PICT':
      PICTSwitching(procRef, paramc, params, ID);
      return;
    case 'TEXT':
      TextSwitching(procRef, paramc, params, ID);
      return;
    case 'PBRD':
      PasteBoardSwitching(procRef, paramc, params, ID);
      return;
    default:
      break;
  }
  // Unpacks the four characters from the high byte down, so 'PICT' prints as "PICT"; the final 0
  // ends the string.
  const char type[5] = {static_cast<char>(ID >> 24), static_cast<char>(ID >> 16), static_cast<char>(ID >> 8),
                        static_cast<char>(ID), 0};
  char text[64];
  std::snprintf(text, sizeof text, "Not connected for type %4s {SCR98}", type);
  ScreenODEVError(text, 0, ALLOW_CANCEL + CANCEL_DEFAULT, nullptr);
}

}  // namespace

// A case that returns has answered the message here; one that breaks lets it go on to the type.
// `params` is read as the structure belonging to the message, so `odev` may be used only in the
// device cases.
SInt16 ScreenODEVmain(SInt32 procRef, SInt16 paramc, void* params, SInt32 ID) {
  retVal = 1;
  SO_status_t& status = ScreenODEV_status;
  auto* odev = static_cast<ODEVparams*>(params);
  switch (procRef) {
    case kQORXInit:
      InitAllTables(params);
      return 1;
    case kQORXDeinit:
      return 1;
    case kODEVConnect:
      if (!AnyTypeConnected()) {
        // Clears what an earlier connection may have left, before any type sees the message.
        status.lists_written = status.lists_read = status.block_started = 0;
        SetupExpWindow(odev->connect.exp_attribs);
        get_screenodev_attribs(odev->connect.exp_attribs);
      }
      odev->connect.handles_own_dur = 0;
      break;
    case kODEVDisconnect:
      ShutDownExpWindow();
      break;
    case kODEVInit:
      ReadStimPortPICTS();
      InitExpWindow(1);
      break;
    case kODEVClose:
      CloseExpWindow();
      break;
    case kODEVSuspend:
      SuspendExpWindow();
      break;
    case kODEVResume:
      ResumeExpWindow();
      break;
    case kODEVFree:
      ResetColors();
      break;
    case kODEVTrialStart:
      // The message comes once per connected type. Only the first finds `block_started` at 0;
      // without that check, each further type would count and draw the ports again.
      if (!status.block_started && ExperimentWindow.flags.stim_port_mode == TRIAL_PORTS) DrawTrialPorts();
      status.block_started = 1;
      break;
    case kODEVTrialEnd:
      // Likewise only the first trial end clears the counts, and it reopens the guard for the next
      // trial.
      if (status.block_started) ClearPortCounts();
      status.block_started = 0;
      break;
    case kODEVQuickToDisk:
      Screen_QuickWrite(odev->quickToDisk.file);
      return 1;
    case kODEVQuickFromDisk:
      Screen_QuickRead(odev->quickFromDisk.file);
      return 1;
    default:
      // A non-zero answer means the screen procedures handled the message; otherwise it goes on to
      // the type.
      if (RunScreenProc(procRef, static_cast<QORXActionParams*>(params))) return 1;
      break;
  }
  TypeSwitch(procRef, paramc, params, ID);
  return retVal;
}

// A context is set off from the message by a blank line. Text beyond 511 characters is cut.
void ScreenODEVError(const char* msg, SInt16 icon, unsigned short control, const char* context) {
  char text[512];
  if (context)
    std::snprintf(text, sizeof text, "%s\r\r%s", msg, context);
  else
    std::snprintf(text, sizeof text, "%s", msg);
  MsgPrint("Screen Manager Error", icon, text, control, LogFP);
}

// Searches from the end, so of two sets with the same name the later one is found: with matches at
// 0 and 3 the result is 3. Answers -1 when nothing matches or a list is absent.
SInt16 get_named_attribs_index(ZYMList attribs_list, const char* name) {
  if (!attribs_list || !name || !Screen_StringList) return -1;
  for (SInt16 i = static_cast<SInt16>(attribs_list->count - 1); i >= 0; --i) {
    // Relies on each attribute set beginning with its name's index in Screen_StringList; a new set
    // type must keep that field first.
    const SInt16 label = *static_cast<const SInt16*>(GetFromList(attribs_list, i));
    if (label < 0 || label >= Screen_StringList->count) continue;
    if (stricmp_2(static_cast<const char*>(GetFromList(Screen_StringList, label)), name) == 0) return i;
  }
  return -1;
}

void get_screenodev_attribs(Ptr attrib_source) {
  // Set first, so every early return below leaves the default '+'. Only the first character of a
  // value counts: "#x" gives '#'.
  pboard_name_delimiter = '+';
  // The pointer value -1 asks for the default alone, and must be caught before it is used as a
  // source.
  if (attrib_source == reinterpret_cast<Ptr>(-1)) return;
  char lookFor[] = "PBoardNameDelimiter";
  // Without a source, the experiment entry the window's set-up read.
  if (!attrib_source) {
    if (!experimentEntry || !LocateAttrib(experimentEntry, lookFor)) return;
    const char* text = GetAttribTok(experimentEntry, lookFor, 0);
    if (text && text[0]) pboard_name_delimiter = text[0];
    return;
  }
  char value[512];
  if (get_attribs(attrib_source, 0, lookFor, value) && value[0]) pboard_name_delimiter = value[0];
}

void Screen_QuickWrite(FILE*) {}
void Screen_QuickRead(FILE*) {}

namespace screen_test {
// Returns the device's state to its start-up values. StimPortList and Screen_StringList are not
// touched.
void ResetScreenODEV() {
  ScreenODEV_status = SO_status_t{};
  retVal = 1;
  pboard_name_delimiter = '+';
  for (ZYMList* list : {&Text_StimulusList, &Text_AttributesList, &TextandAttribsPairList, &PICT_StimulusList,
                        &PICT_AttributesList, &PICTandAttribsPairList, &Doc_StimulusList, &DocandAttribsPairList,
                        &PBoard_StimulusList, &PBoard_AttributesList, &PBoardandAttribsPairList}) {
    // The pointers are set to null after the lists are freed, since the functions above take null
    // as no list.
    if (*list) KillList(*list);
    *list = nullptr;
  }
}
}  // namespace screen_test
