// The serial Button Box's input device and timer, and the start and stop
// its three roles share.
#include "hardware/bbox/BboxIDEV.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "hardware/bbox/BBoxLibrary.h"
#include "hardware/bbox/BBoxMain.h"
#include "platform/resources/Resources.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/devices/SysEnvirons.h"
#include "shell/startup/ShellGlobals.h"

BBoxStatusType BBoxStatusRec;
ZYMList BBoxMaskList = nullptr;
bbox_states last_bbox_response = {0, 0};
UInt32 Millisecs = 0;

namespace {

constexpr SInt16 kMaskListGrowth = 3;
constexpr SInt16 kActionListGrowth = 5;
constexpr SInt16 kSerialDevSize = 500;
constexpr SInt16 kErrorListGrowth = 5;

Handle bboxDataTemplate = nullptr;

const unsigned char kTemplateName[] =
    "\x12"
    "BBox Data Template";
static_assert(sizeof kTemplateName == 1 + 18 + 1);

BBoxMask* MaskAt(SInt32 maskRef) {
  if (!BBoxMaskList || maskRef < 0 || maskRef >= BBoxMaskList->count) return nullptr;
  return static_cast<BBoxMask*>(GetFromList(BBoxMaskList, static_cast<SInt16>(maskRef)));
}

SInt16 ActionIndex(ZYMList actions, Ptr actionRef) {
  for (SInt16 i = 0; actions && i < actions->count; ++i)
    if (*static_cast<Ptr*>(GetFromList(actions, i)) == actionRef) return i;
  return -1;
}

bool Has(const char* text, short keyword) {
  const char* word = BBoxString(keyword, nullptr);
  return word && *word && std::strstr(text, word);
}

SInt16 Exclusive(short one, SInt16 oneValue, short two, SInt16 twoValue, const char* text) {
  const char* a = BBoxString(one, nullptr);
  const char* b = BBoxString(two, nullptr);
  if (!a || !*a || !b || !*b) return 0;
  return search_exclusive(a, oneValue, b, twoValue, text);
}

}  // namespace

SInt16 compareBBoxMasks(const void* item, const void* stored) {
  return static_cast<const BBoxMask*>(item)->state == static_cast<const BBoxMask*>(stored)->state ? 0 : 1;
}

// ---- Input device ------------------------------------------------------------------------

SInt16 BBoxIDEVConnect(Ptr attribRef, Handle* dataTemplate, Ptr* dataBuffer, SInt16* numFieldsToPrint) {
  SysEnvirons(2, &VelmarEnv.theWorld);
  if (BBoxMaskList) AssertFailure("!BBoxMaskList", __LINE__, __FILE__);
  if (!BBoxMaskList) {
    BBoxMaskList = InitZYMList(sizeof(BBoxMask), structure, kMaskListGrowth);
    if (BBoxMaskList) BBoxMaskList->compare = compareBBoxMasks;
  }
  if (!bboxDataTemplate) bboxDataTemplate = GetNamedResource('dfld', kTemplateName);
  if (!bboxDataTemplate) AssertFailure("bboxDataTemplate", __LINE__, __FILE__);
  last_bbox_response = {0, 0};
  if (bboxDataTemplate) {
    *dataTemplate = bboxDataTemplate;
    *dataBuffer = reinterpret_cast<Ptr>(&last_bbox_response);
    *numFieldsToPrint = 1;
  }
  BBoxStatusRec.inited.store(false);
  GetBBoxExpAttribs(attribRef);
  return 1;
}

SInt16 BBoxMaskWord(const char* string) {
  char text[256];
  nstrcpy(text, string ? string : "", sizeof text);
  strupr(text);
  UInt16 mask = 0;
  if (Has(text, BABK)) {
    mask = 0xFFFF;
  } else {
    mask |= static_cast<UInt16>(Exclusive(AIK, 0x00FF, BAUK, static_cast<SInt16>(0xFF00), text));
    const struct {
      short both, press, release;
      UInt16 line;
    } buttons[] = {{BB1BK, BB1K, BB1UK, 0x01}, {BB2BK, BB2K, BB2UK, 0x02}, {BB3BK, BB3K, BB3UK, 0x04}};
    for (const auto& b : buttons) {
      if (Has(text, b.both))
        mask |= static_cast<UInt16>(b.line | b.line << 8);
      else
        mask |= static_cast<UInt16>(
            Exclusive(b.press, static_cast<SInt16>(b.line), b.release, static_cast<SInt16>(b.line << 8), text));
    }
    if (Has(text, BVBK))
      mask |= 0x4040;
    else
      mask |= static_cast<UInt16>(Exclusive(BVK, 0x0040, BVEK, 0x4000, text));
    for (int n = 1; n <= 8; ++n) {
      char on[8], off[12], both[12];
      std::snprintf(on, sizeof on, "LINE%d", n);
      std::snprintf(off, sizeof off, "LINE%d_OFF", n);
      std::snprintf(both, sizeof both, "LINE%d_BOTH", n);
      const UInt16 pressBit = static_cast<UInt16>(1u << (n - 1));
      const UInt16 releaseBit = static_cast<UInt16>(1u << (n + 7));
      // The setup dialog writes "LINEn_BOTH" for both transitions.
      if (std::strstr(text, both))
        mask |= static_cast<UInt16>(pressBit | releaseBit);
      else
        mask |= static_cast<UInt16>(
            search_exclusive(on, static_cast<SInt16>(pressBit), off, static_cast<SInt16>(releaseBit), text));
    }
  }
  if (Has(text, FLBK)) mask |= 0x0100;
  if (Has(text, FLAK)) mask |= 0x0200;
  for (char* token = std::strtok(text, " \t"); token; token = std::strtok(nullptr, " \t"))
    if (isint(token)) mask = static_cast<UInt16>(mask | std::atoi(token));
  return static_cast<SInt16>(mask);
}

SInt32 MakeBBoxMask(const char* string, Ptr) {
  if (!BBoxMaskList) return -1;
  BBoxMask mask{BBoxMaskWord(string), InitZYMList(sizeof(Ptr), structure, kActionListGrowth)};
  const SInt16 before = BBoxMaskList->count;
  const SInt16 index = AddToZYMList(BBoxMaskList, &mask, 1);
  // An equal mask was there already: its list serves both.
  if (BBoxMaskList->count == before && mask.actions) KillList(mask.actions);
  return index;
}

void AddBBoxMaskAction(SInt32 maskRef, Ptr actionRef, SInt16) {
  BBoxMask* mask = MaskAt(maskRef);
  if (!mask || !mask->actions || ActionIndex(mask->actions, actionRef) >= 0) return;
  AddToZYMList(mask->actions, &actionRef, 0);
}

void DelBBoxMaskAction(SInt32 maskRef, Ptr actionRef) {
  BBoxMask* mask = MaskAt(maskRef);
  if (!mask) return;
  const SInt16 at = ActionIndex(mask->actions, actionRef);
  if (at >= 0) RemoveListItem(mask->actions, at);
}

SInt16 BBoxPoll() {
  bbox_states event;
  if (!GetBBoxEvent(0, &event)) return 0;
  last_bbox_response = event;
  SInt16 handed = 0;
  // Records are fetched again after each hand-over: an action may change
  // the lists.
  for (SInt16 m = 0; BBoxMaskList && m < BBoxMaskList->count; ++m) {
    const BBoxMask* mask = MaskAt(m);
    if (!mask || !(mask->state & event.state)) continue;
    for (SInt16 a = 0;; ++a) {
      mask = MaskAt(m);
      if (!mask || !mask->actions || a >= mask->actions->count) break;
      const Ptr action = *static_cast<Ptr*>(GetFromList(mask->actions, a));
      DoIDEVMaskAction(action, static_cast<SInt32>(event.time));
      handed = 1;
    }
  }
  return handed;
}

void BBoxFlush() { FlushBBoxEvents(); }

SInt16 BBoxIDEVDisconnect() {
  if (BBoxStatusRec.inited.load()) AssertFailure("!BBoxStatusRec.inited", __LINE__, __FILE__);
  if (!BBoxMaskList) AssertFailure("BBoxMaskList", __LINE__, __FILE__);
  for (SInt16 m = 0; BBoxMaskList && m < BBoxMaskList->count; ++m) {
    BBoxMask* mask = MaskAt(m);
    if (mask->actions) KillList(mask->actions);
  }
  if (BBoxMaskList) KillList(BBoxMaskList);
  BBoxMaskList = nullptr;
  if (bboxDataTemplate) ReleaseResource(bboxDataTemplate);
  bboxDataTemplate = nullptr;
  return 1;
}

char* GetBBoxDataString(Ptr data, const char*) {
  static char text[256];
  bbox_states event = last_bbox_response;
  if (data) std::memcpy(&event, data, sizeof event);
  std::snprintf(text, sizeof text, "%d", static_cast<int>(event.state));
  return text;
}

SInt16 BBoxIDEVNullProc() { return 1; }

// ---- Timer ---------------------------------------------------------------------------------

void ConnectBBoxTimer(Ptr, SInt32* resolution, UInt32** msecs) {
  SysEnvirons(2, &VelmarEnv.theWorld);
  *resolution = 1000;
  *msecs = &Millisecs;
  BBoxStatusRec.timrConnected.store(true, std::memory_order_release);
}

void DisconnectBBoxTimer() { BBoxStatusRec.timrConnected.store(false, std::memory_order_release); }

void BBoxTimerStart() { BBoxInitAndStartTimer(); }

void BBoxTimerStop() { BBoxCloseAndStopTimer(); }

// ---- Start and stop ---------------------------------------------------------------------------

SInt16 BBoxInitAndStartTimer() {
  if (BBoxStatusRec.inited.load()) return 1;
  if (!SerialErrorList) SerialErrorList = InitZYMList(sizeof(SerErrRec), structure, kErrorListGrowth);
  bbox.port = bboxPort;
  if (UseBBoxRingBuffer(1) != 0) AssertFailure("!UseBBoxRingBuffer(TRUE)", __LINE__, __FILE__);
  PushCancelProc(ExEndWithA4, nullptr);
  char path[kSerialDevSize];
  GetBBoxSerialDev(path, sizeof path);
  if (ExInit(path[0] ? path : nullptr) != 0)
    MsgPrint(BBoxString(BE, "Button Box"), 0,
             BBoxString(BIE, "The Button Box could not be started: the experiment runs without it.{BB3}"),
             kBBoxReportFlags, LogFP);
  PopCancelProc();
  ExOutput(static_cast<SInt16>(BBoxInitValue & 0xFF), ASSERT_MODE);
  ExOutput(static_cast<SInt16>((BBoxInitValue >> 8) & 0xFF), DEASSERT_MODE);
  BBoxStatusRec.inited.store(true);
  return 1;
}

SInt16 BBoxCloseAndStopTimer() {
  if (!BBoxStatusRec.inited.load()) return 1;
  ExOutput(7, COPY_MODE);
  ExEnd();
  if (SerialErrorList) {
    write_serial_errors();
    KillList(SerialErrorList);
    SerialErrorList = nullptr;
  }
  BBoxStatusRec.inited.store(false);
  return 1;
}
