// The sound device's main: the output messages, the input face's table
// for 'SNDi', connecting, and the device's error report.
#include "stimuli/sound/SoundODEV.h"

#include <cstring>

#include "foundations/environment/LogFile.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/devices/SysEnvirons.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "stimuli/screen/device/ScreenODEV.h"
#include "stimuli/screen/window/ScreenWorld.h"
#include "stimuli/sound/SoundStuff.h"

// Answers the run-time's messages for the output device and its input face. SoundODEVmain picks
// the case by message number and hands the matching member of the parameter block to a helper here
// or in the other sound sources; the ID matters only for the function table and table set-up.
// Connect fills the globals below and makes the lists, so it has to run before messages that use
// them. Unload releases one pair, while Free releases the remaining ones and then the lists.
Boolean use_plaintalk = false;
Boolean useSys6 = false;
Boolean sound_debug = false;
SInt32 SndMgrVersion = 0;

namespace {

// The sound device offers no script procedures: only the end row.
const CustomProcType Sound_func_table[] = {{"", 0, 0, 0, nullptr}};

// The table is static because the caller keeps only its address; the row with code 0 ends it.
CodeFuncPair* OutputTable() {
  static CodeFuncPair table[] = {
      {kODEVPlay, reinterpret_cast<QORXProc>(playSoundStim)},
      {kODEVClear, reinterpret_cast<QORXProc>(clearSoundStim)},
      {0, nullptr},
  };
  return table;
}

const CustomProcType* find_sound_custom_proc_by_name(const char* name) {
  // The loop stops at the first row whose name begins with a zero byte, so a table needs such a
  // row at its end.
  for (const CustomProcType* p = Sound_func_table; p->name[0]; ++p)
    if (stricmp_2(p->name, name) == 0) return p;
  return nullptr;
}

SInt16 Sound_string_to_proc_ref(GetMsgCodeStruct* params) {
  const CustomProcType* p = params ? find_sound_custom_proc_by_name(params->string) : nullptr;
  if (!p) return 0;
  params->msgCode = p->procRef;
  return 1;
}

// Clears use_plaintalk before the early returns, so a connect without attributes or without Flags
// cannot inherit the speech road from an earlier one.
void get_sound_attribs(Ptr exp_attribs) {
  use_plaintalk = false;
  if (!exp_attribs) return;
  char lookFor[] = "Flags";
  char flags[512];
  if (!get_attribs(exp_attribs, 0, lookFor, flags)) return;
  // Each option is found as a substring, so several can share the Flags text in any order.
  sound_debug = stristr(flags, "ODEV_DEBUG_MODE_ON") != nullptr;
  use_plaintalk = stristr(flags, "USE_PLAINTALK") != nullptr;
}

void Connect(OConnectParams* connect) {
  // Static because default_dur still points at this text after Connect has returned.
  static char defaultDuration[] = "sound[]";
  connect->default_dur = defaultDuration;
  connect->handles_own_dur = 0;
  SndMgrVersion = soundmgr_version();
  if (SysEnvirons(1, &theWorld) != noErr)
    SoundODEVError("Environment error while connecting {SND98}", 0, kSoundErrorFlags, nullptr);
  // Has to precede the use_plaintalk test below, which decides whether speech is set up.
  get_sound_attribs(connect->exp_attribs);
  Sound_MakeLists();
  ConnectIDEV("Sound", WARN);
  useSys6 = useSystem6() != 0;
  if (use_plaintalk) init_PlainTalk();
  SoundPreset_AUDBufFrameSz(256);
  SoundStuff_Open();
}

void Init() {
  if (!sound_debug || !LogFP) return;
  // The high 16 bits print as the major number and the low 16 as the minor: a version of 1 shows
  // as v0.1.
  std::fprintf(LogFP, "\t\t\t--- Sound ODEV v%s Initialized on Sound Mgr v%hd.%hd ---\r", "2.0",
               static_cast<SInt16>(SndMgrVersion >> 16), static_cast<SInt16>(SndMgrVersion & 0xFFFF));
}

void Unload(SInt32 refNum) {
  SoundandAttribsPair* pair = Sound_Pair(refNum);
  if (!pair) return;
  const SoundAttributes* set = Sound_SetOf(pair);
  // A pair without a set is released at once; one whose set has keep_sound stays loaded until
  // Free.
  if (!set || !set->keep_sound) SoundCleanUp(pair);
}

void Free() {
  // Ignores keep_sound, since nothing outlives the device. An empty list starts at -1 and skips
  // the loop.
  if (Sound_PairList)
    for (SInt16 i = static_cast<SInt16>(Sound_PairList->count - 1); i >= 0; --i)
      SoundCleanUp(static_cast<SoundandAttribsPair*>(GetFromList(Sound_PairList, i)));
  // The lists go only after the loop, which still fetches its pairs from them.
  Sound_KillLists();
  close_ResFiles();
}

}  // namespace

SInt32 soundmgr_version() { return 1; }

SInt16 SoundODEVmain(SInt32 msg, SInt16, void* params, SInt32 ID) {
  auto* odev = static_cast<ODEVparams*>(params);
  switch (msg) {
    case kQORXFunc:
      *static_cast<CodeFuncPair**>(params) = ID == 'SNDi' ? SoundIDEVTable() : OutputTable();
      return 1;
    case kQORXInit:
      if (ID == 'SNDi') InitAllTables(params);
      return 1;
    // These messages need no work but are acknowledged with 1, unlike unknown ones, which get 0.
    case kQORXDeinit:
    case kODEVSuspend:
    case kODEVResume:
    case kODEVTrialStart:
    case kODEVTrialEnd:
    case kODEVReadableFromDisk:
    case kODEVDisconnect:
      return 1;
    case kODEVConnect:
      Connect(&odev->connect);
      return 1;
    case kODEVInit:
      Init();
      return 1;
    case kODEVAlloc:
      Sound_StimAttribAlloc(odev);
      return 1;
    case kODEVLoad:
      LoadSound(odev->load.refNum, odev->load.dur);
      return 1;
    case kODEVUnload:
      Unload(odev->unload.refNum);
      return 1;
    case kODEVFree:
      Free();
      return 1;
    case kODEVClose:
      SoundStuff_Close();
      CloseSound(1);
      return 1;
    case kODEVSplitStimRefNum:
      Sound_SplitStimRefNum(odev);
      return 1;
    case kODEVMakeStimRefNum:
      Sound_MakeStimRefNum(odev);
      return 1;
    case kODEVNewStimOldAttribs:
      Sound_NewStimOldAttribs(odev);
      return 1;
    case kODEVReadableToDisk:
      WriteAttributeSets(odev->readableToDisk.file);
      return 1;
    case kODEVQuickToDisk:
      Sound_QuickWrite(odev->quickToDisk.file);
      return 1;
    case kODEVQuickFromDisk:
      Sound_QuickRead(odev->quickFromDisk.file);
      return 1;
    // The answer travels in msgCode; the result stays 0 even when a name was found.
    case kQORXStringMessage:
      Sound_string_to_proc_ref(static_cast<GetMsgCodeStruct*>(params));
      return 0;
    default:
      return 0;
  }
}

void SoundODEVError(const char* msg, SInt16 icon, unsigned short control, const char* context) {
  // snprintf cuts longer messages to 255 characters and a terminator.
  char text[256];
  if (context)
    std::snprintf(text, sizeof text, "%s\r\r%s", msg, context);
  else
    std::snprintf(text, sizeof text, "%s", msg);
  MsgPrint("Sound Manager Error", icon, text, control, LogFP);
}
