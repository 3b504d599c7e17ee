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
#include "hardware/bbox/BBoxMasks.h"
#include "platform/resources/Resources.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/devices/SysEnvirons.h"
#include "shell/startup/ShellGlobals.h"

// Turns condition texts into 16-bit masks, matches the box's events against them, and starts and
// stops the box for the roles that share it. Connect makes the mask list and hands out the address
// of last_bbox_response; masks and actions are then added, and each poll copies one event into
// that record before handing it to the matching actions. The inited flag makes start and stop
// harmless to repeat, so the roles need not know of each other. Disconnect expects the box to be
// stopped already, then frees the masks and the template.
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

// A length-prefixed name: 0x12 is 18, the number of characters. The literal is split because the B
// of BBox is a hex digit and would otherwise be read as part of the escape.
const unsigned char kTemplateName[] =
    "\x12"
    "BBox Data Template";
static_assert(sizeof kTemplateName == 1 + 18 + 1);

bool Has(const char* text, short keyword) { return bbox_masks::Has(BBoxString, text, keyword); }

UInt16 Exclusive(short one, UInt16 oneValue, short two, UInt16 twoValue, const char* text) {
  return bbox_masks::Exclusive(BBoxString, one, oneValue, two, twoValue, text);
}

}  // namespace

// Answers 0 for equal words and 1 for all others, so it can find a mask but gives no order to sort
// by.
SInt16 compareBBoxMasks(const void* item, const void* stored) {
  return static_cast<const BBoxMask*>(item)->state == static_cast<const BBoxMask*>(stored)->state ? 0 : 1;
}

// ---- Input device ------------------------------------------------------------------------

SInt16 BBoxIDEVConnect(Ptr attribRef, Handle* dataTemplate, Ptr* dataBuffer, SInt16* numFieldsToPrint) {
  SysEnvirons(2, &VelmarEnv.theWorld);
  // A list still present means a connect without its disconnect; should the assertion return, the
  // old list is kept and not replaced.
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
  // Cleared here so that the next start does its work whatever the flag held before.
  BBoxStatusRec.inited.store(false);
  GetBBoxExpAttribs(attribRef);
  return 1;
}

SInt16 BBoxMaskWord(const char* string) {
  char text[256];
  nstrcpy(text, string ? string : "", sizeof text);
  strupr(text);
  UInt16 mask = 0;
  // Every bit is set already, so the separate keywords need no search.
  if (Has(text, BABK)) {
    mask = 0xFFFF;
  } else {
    mask |= Exclusive(AIK, 0x00FF, BAUK, 0xFF00, text);
    const struct {
      short both, press, release;
      UInt16 line;
    } buttons[] = {{BB1BK, BB1K, BB1UK, 0x01}, {BB2BK, BB2K, BB2UK, 0x02}, {BB3BK, BB3K, BB3UK, 0x04}};
    // The word for both transitions is tried first and sets a pair of bits eight apart: for the
    // second button 0x02 and 0x0200, together 0x0202.
    for (const auto& b : buttons) {
      if (Has(text, b.both))
        mask |= static_cast<UInt16>(b.line | b.line << 8);
      else
        mask |= Exclusive(b.press, b.line, b.release, static_cast<UInt16>(b.line << 8), text);
    }
    if (Has(text, BVBK))
      mask |= 0x4040;
    else
      mask |= Exclusive(BVK, 0x0040, BVEK, 0x4000, text);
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
  // This must come last, since strtok cuts the text up with null characters and the searches above
  // need it whole. Numbers are combined with the keywords, not put in their place: a token "3"
  // adds bits 0 and 1.
  for (char* token = std::strtok(text, " \t"); token; token = std::strtok(nullptr, " \t"))
    if (isint(token)) mask = static_cast<UInt16>(mask | std::atoi(token));
  return static_cast<SInt16>(mask);
}

SInt32 MakeBBoxMask(const char* string, Ptr) {
  return bbox_masks::AddMask<BBoxMask>(BBoxMaskList, BBoxMaskWord(string), kActionListGrowth);
}

void AddBBoxMaskAction(SInt32 maskRef, Ptr actionRef, SInt16) {
  bbox_masks::AddAction<BBoxMask>(BBoxMaskList, maskRef, actionRef);
}

void DelBBoxMaskAction(SInt32 maskRef, Ptr actionRef) {
  bbox_masks::DeleteAction<BBoxMask>(BBoxMaskList, maskRef, actionRef);
}

// Takes at most one event a call, so a burst is worked off over several polls. The record is set
// before the hand-over, so an action that reads it finds its own event.
SInt16 BBoxPoll() {
  bbox_states event;
  if (!GetBBoxEvent(0, &event)) return 0;
  last_bbox_response = event;
  return bbox_masks::HandToActions<BBoxMask>(BBoxMaskList, event.state, static_cast<SInt32>(event.time));
}

void BBoxFlush() { FlushBBoxEvents(); }

SInt16 BBoxIDEVDisconnect() {
  if (BBoxStatusRec.inited.load()) AssertFailure("!BBoxStatusRec.inited", __LINE__, __FILE__);
  if (!BBoxMaskList) AssertFailure("BBoxMaskList", __LINE__, __FILE__);
  bbox_masks::KillMasks<BBoxMask>(&BBoxMaskList);
  if (bboxDataTemplate) ReleaseResource(bboxDataTemplate);
  // Nulled so that the next connect fetches the resource again.
  bboxDataTemplate = nullptr;
  return 1;
}

// The text lies in one static buffer and lasts until the next call. The event is copied out
// bytewise because `data` need not be aligned for the packed record; null means the event last
// polled. Only the state is written, not the time.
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
  // The first role to arrive starts the box; the others find it running.
  if (BBoxStatusRec.inited.load()) return 1;
  if (!SerialErrorList) SerialErrorList = InitZYMList(sizeof(SerErrRec), structure, kErrorListGrowth);
  bbox.port = bboxPort;
  if (UseBBoxRingBuffer(1) != 0) AssertFailure("!UseBBoxRingBuffer(TRUE)", __LINE__, __FILE__);
  // The cancel procedure covers ExInit alone; the push and the pop below must stay paired.
  PushCancelProc(ExEndWithA4, nullptr);
  char path[kSerialDevSize];
  GetBBoxSerialDev(path, sizeof path);
  // An empty path is passed on as null. A failure is reported but not returned: inited is still
  // set below, so the later stop runs in full.
  if (ExInit(path[0] ? path : nullptr) != 0)
    MsgPrint(BBoxString(BE, "Button Box"), 0,
             BBoxString(BIE, "The Button Box could not be started: the experiment runs without it.{BB3}"),
             kBBoxReportFlags, LogFP);
  PopCancelProc();
  // The low byte names the lines to assert, the high byte those to deassert: 0x0305 asserts 0x05
  // and deasserts 0x03.
  ExOutput(static_cast<SInt16>(BBoxInitValue & 0xFF), ASSERT_MODE);
  ExOutput(static_cast<SInt16>((BBoxInitValue >> 8) & 0xFF), DEASSERT_MODE);
  BBoxStatusRec.inited.store(true);
  return 1;
}

SInt16 BBoxCloseAndStopTimer() {
  // Starts are not counted, so the first role to stop closes the box for all of them.
  if (!BBoxStatusRec.inited.load()) return 1;
  ExOutput(7, COPY_MODE);
  ExEnd();
  // The errors are written out before their list is destroyed; the null lets the next start make a
  // new one.
  if (SerialErrorList) {
    write_serial_errors();
    KillList(SerialErrorList);
    SerialErrorList = nullptr;
  }
  BBoxStatusRec.inited.store(false);
  return 1;
}
