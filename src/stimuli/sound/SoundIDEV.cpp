// The input face "Sound" ('SNDi'): conditions on the end of a sound (an
// empty condition, bound to its event's sound by its first action) and on
// cue points (a named condition), the actions waiting on them, and the
// poll that reports them as the time queue's items fall due.
//
// The engine road's items fall due at the engine's start time plus the
// item's time; the speech road has no queue and ends its word when the
// speech service is no longer busy. A match is reported with the poll's
// clock reading, not the computed end.
#include <cstring>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/devices/SysEnvirons.h"
#include "runtime/timer/Timer.h"
#include "runtime/trials/EventLookup.h"
#include "stimuli/screen/window/ScreenWorld.h"
#include "stimuli/sound/SoundODEV.h"

ZYMList SoundMaskList = nullptr;
Handle SoundDataTemplate = nullptr;
sound_states LastSoundState{};

namespace {

constexpr const char* kTemplateName = "Sound Data Template";
constexpr SInt16 kMaskGrowth = 3;
constexpr SInt16 kActionGrowth = 3;

SInt16 (*speechBusy)() = SpeechBusy;

SoundMask* Mask(SInt32 index) {
  if (!SoundMaskList || index < 0 || index >= SoundMaskList->count) return nullptr;
  return static_cast<SoundMask*>(GetFromList(SoundMaskList, static_cast<SInt16>(index)));
}

void KillMasks() {
  for (SInt16 i = 0; i < SoundMaskList->count; ++i)
    if (SoundMask* mask = Mask(i); mask->actions) KillList(mask->actions);
  KillList(SoundMaskList);
  SoundMaskList = nullptr;
}

// Equal indices, or two texts equal but for case.
bool NamesMatch(SInt16 a, SInt16 b) {
  if (a == b) return true;
  return a >= 0 && b >= 0 && stricmp_2(Sound_String(a), Sound_String(b)) == 0;
}

// Reports every action of mask `index` at `time`. The mask is fetched
// again after each, since an action may change the lists.
void ReportActions(SInt16 index, SInt32 time) {
  LastSoundState.time = time;
  for (SInt16 k = 0;; ++k) {
    SoundMask* mask = Mask(index);
    if (!mask || !mask->actions || k >= mask->actions->count) return;
    const Ptr action = *static_cast<Ptr*>(GetFromList(mask->actions, k));
    DoIDEVMaskAction(action, time);
  }
}

// Whether the sound of `item` has started and played for the item's time.
bool Due(const SoundTimeItem* item, UInt32 now) {
  if (!Sound_PairList || item->pair < 0 || item->pair >= Sound_PairList->count) return false;
  auto* pair = static_cast<SoundandAttribsPair*>(GetFromList(Sound_PairList, item->pair));
  SInt32 start = 0;
  if (GetSoundStartTime(pair, &start) != 0 || start == 0) return false;
  return static_cast<SInt64>(item->time) + start <= static_cast<SInt64>(now);
}

SInt16 PollQueue() {
  const auto now = static_cast<SInt32>(GetMillisecs());
  SInt16 fired = 0;
  for (SoundTimeItem* item = queueHead; item;) {
    if (!Due(item, static_cast<UInt32>(now))) {
      item = item->next;
      continue;
    }
    for (SInt16 i = 0; SoundMaskList && i < SoundMaskList->count; ++i) {
      const SoundMask* mask = Mask(i);
      if (mask->type != item->type || !NamesMatch(mask->name, item->name)) continue;
      if (!mask->actions || mask->actions->count == 0) continue;
      ReportActions(i, now);
      fired = 1;
    }
    SoundTimeItem* next = item->next;
    removeQueueItem(item);
    item = next;
  }
  return fired;
}

// Only the first mask that names the word fires: the word is then gone.
SInt16 PollSpeech() {
  if (plainTalkInfo.name < 0 || speechBusy() != 0) return 0;
  for (SInt16 i = 0; SoundMaskList && i < SoundMaskList->count; ++i) {
    const SoundMask* mask = Mask(i);
    if (mask->type != END || !NamesMatch(mask->name, plainTalkInfo.name)) continue;
    const auto time = static_cast<SInt32>(GetMillisecs());
    plainTalkInfo.name = -1;
    ReportActions(i, time);
    return 1;
  }
  return 0;
}

SInt16 SoundConnect(Ptr, Handle* dataTemplate, Ptr* dataBuffer, SInt16* numFieldsToPrint) {
  SysEnvirons(1, &theWorld);
  if (SoundMaskList) {
    AssertFailure("!SoundMaskList", __LINE__, __FILE__);
    KillMasks();
  }
  SoundMaskList = InitZYMList(static_cast<SInt16>(sizeof(SoundMask)), structure, kMaskGrowth);
  if (SoundMaskList) SoundMaskList->compare = compareSoundMasks;
  Str255 name;
  StringToPString(kTemplateName, name);
  if (!SoundDataTemplate) SoundDataTemplate = GetNamedResource('dfld', name);
  LastSoundState = {};
  if (dataTemplate) *dataTemplate = SoundDataTemplate;
  if (dataBuffer) *dataBuffer = SoundDataTemplate ? reinterpret_cast<Ptr>(&LastSoundState) : nullptr;
  if (numFieldsToPrint) *numFieldsToPrint = 0;
  Sound_EmptyQueue();
  return 1;
}

SInt16 SoundInit() { return 1; }
// The queue's items keep their times across a pause: nothing to change.
SInt16 SoundSuspend() { return 1; }
SInt16 SoundResume() { return 1; }

// An end condition waiting for its event: never shared, since each binds
// to the sound of its own event.
SInt32 makeDefaultMask() {
  if (!SoundMaskList) return -1;
  SoundMask mask{-1, END, InitZYMList(static_cast<SInt16>(sizeof(Ptr)), structure, kActionGrowth)};
  const SInt16 index = AddToZYMList(SoundMaskList, &mask, 0);
  if (index < 0 && mask.actions) KillList(mask.actions);
  return index;
}

SInt32 MakeSoundMask(const char* string, Ptr) {
  if (!string || !string[0]) return makeDefaultMask();
  if (!SoundMaskList) return -1;
  SoundMask mask{Sound_AddString(string), CUE, InitZYMList(static_cast<SInt16>(sizeof(Ptr)), structure, kActionGrowth)};
  const SInt16 before = SoundMaskList->count;
  const SInt16 index = AddToZYMList(SoundMaskList, &mask, 1);
  if (SoundMaskList->count == before && mask.actions) KillList(mask.actions);
  return index;
}

void AddSoundMaskAction(SInt32 maskRef, Ptr actionRef, SInt16 event) {
  SoundMask* mask = Mask(maskRef);
  if (!mask) return;
  if (mask->name == -1) {
    const SInt16 trial = GetCurTrialNum();
    const SInt32 type = GetIMSEventType(trial, event);
    if (type < 0 || ODEVtypeToQORX(static_cast<SInt16>(type)) != 'SNDo') {
      SoundODEVError("Sound IDEV used with wrong event type", 0, kSoundErrorFlags, nullptr);
      return;
    }
    SoundandAttribsPair* pair = Sound_Pair(GetIMSEventStim(trial, event));
    const Sound_t* stim = pair ? Sound_StimOf(pair) : nullptr;
    if (!stim) return;
    mask = Mask(maskRef);
    mask->name = stim->Label >= 0 ? stim->Label : stim->filename;
  }
  if (mask->actions) AddToZYMList(mask->actions, &actionRef, 1);
}

void DelSoundMaskAction(SInt32 maskRef, Ptr actionRef) {
  SoundMask* mask = Mask(maskRef);
  if (!mask || !mask->actions) return;
  const SInt16 at = IsInList(mask->actions, &actionRef);
  if (at >= 0) RemoveListItem(mask->actions, at);
}

SInt16 SoundPoll() { return use_plaintalk ? PollSpeech() : PollQueue(); }

void SoundFlush() {}
SInt16 SoundClose() { return 1; }

SInt16 SoundDisconnect() {
  if (SoundDataTemplate) ReleaseResource(SoundDataTemplate);
  SoundDataTemplate = nullptr;
  if (!SoundMaskList) {
    AssertFailure("SoundMaskList", __LINE__, __FILE__);
    return 0;
  }
  KillMasks();
  return 0;
}

// The device adds no data fields: its text is always empty.
char* GetSoundDataString(Ptr, const char*) {
  static char text[256];
  text[0] = 0;
  return text;
}

}  // namespace

SInt16 compareSoundMasks(const void* item, const void* stored) {
  const auto* a = static_cast<const SoundMask*>(item);
  const auto* b = static_cast<const SoundMask*>(stored);
  return a->name == b->name && a->type == b->type ? 0 : 1;
}

CodeFuncPair* SoundIDEVTable() {
  static CodeFuncPair jumpTableIDEV[] = {
      {kIDEVConnect, reinterpret_cast<QORXProc>(SoundConnect)},
      {kIDEVInit, reinterpret_cast<QORXProc>(SoundInit)},
      {kIDEVSuspend, reinterpret_cast<QORXProc>(SoundSuspend)},
      {kIDEVResume, reinterpret_cast<QORXProc>(SoundResume)},
      {kIDEVMakeMask, reinterpret_cast<QORXProc>(MakeSoundMask)},
      {kIDEVAddMaskAction, reinterpret_cast<QORXProc>(AddSoundMaskAction)},
      {kIDEVDelMaskAction, reinterpret_cast<QORXProc>(DelSoundMaskAction)},
      {kIDEVPoll, reinterpret_cast<QORXProc>(SoundPoll)},
      {kIDEVFlush, reinterpret_cast<QORXProc>(SoundFlush)},
      {kIDEVClose, reinterpret_cast<QORXProc>(SoundClose)},
      {kIDEVDisconnect, reinterpret_cast<QORXProc>(SoundDisconnect)},
      {kIDEVGetDataString, reinterpret_cast<QORXProc>(GetSoundDataString)},
      {0, nullptr},
  };
  return jumpTableIDEV;
}

namespace sound_test {
void UseSpeechBusy(SInt16 (*busy)()) { speechBusy = busy ? busy : SpeechBusy; }
void ForgetSoundMasks() {
  if (SoundMaskList) KillMasks();
  if (SoundDataTemplate) ReleaseResource(SoundDataTemplate);
  SoundDataTemplate = nullptr;
  speechBusy = SpeechBusy;
}
}  // namespace sound_test
