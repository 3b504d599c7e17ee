// The mouse input device "Mouse": its main, masks, life cycle and poll.
#include "runtime/devices/MouseIDEV.h"

#include <cstdio>
#include <strings.h>

#include <cstring>
#include <vector>

#include "foundations/environment/LogFile.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/events/Events.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/time/Clock.h"
#include "runtime/devices/ExpDataFields.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/devices/MouseStimulusHooks.h"
#include "runtime/devices/SharedTokenizer.h"
#include "runtime/devices/SysEnvirons.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/ResidentModules.h"
#include "runtime/timer/Timer.h"

using namespace mouse_strings;

// Turns changes of the mouse into actions: a poll puts button and pointer into slot 0 of a
// two-sample table, compares them with slot 1 and runs the actions of the masks that match the
// change. MakeMouseMask builds a mask from a condition text, and the index it returns is what
// AddMouseMaskAction and DelMouseMaskAction take. MouseConnect makes the mask list, so it comes
// before the first mask; MouseInit makes the sample table, so it comes before the first poll.
// MouseClose gives up only the table, and the masks last until MouseDisconnect.
mouse_states* mouse_state_table = nullptr;
SInt16 mouse_ringsize = 0;
ZYMList MouseMaskList = nullptr;
mouse_states last_mouse_response = {};
SInt16 printPosition = 0;

namespace {

// MousePoll addresses slots 0 and 1 directly, so the table can't be smaller than this.
constexpr SInt16 kRingSize = 2;
constexpr SInt16 kMaskGrowth = 3;
constexpr SInt16 kActionGrowth = 5;
constexpr const char* kSeparators = " \t";

Handle mouseDataTemplate = nullptr;
// Loaded on kQORXInit and freed on kQORXDeinit; stringCount bounds every lookup in it.
char** stringList = nullptr;
short stringCount = 0;
// Tick count after the last poll that saw a change: the mouse is read at
// most once a tick after a change.
UInt32 lastTicks = 0;

// A length-prefixed name: 0x13 is 19, the number of letters after it. The assertion adds the
// length byte and the closing zero.
const unsigned char kTemplateName[] =
    "\x13"
    "Mouse Data Template";
static_assert(sizeof kTemplateName == 1 + 19 + 1);

// Answers an empty string, not null, for a missing list or slot, so callers can read the first
// character unchecked.
const char* MouseString(short slot) {
  if (!stringList || slot < 0 || slot >= stringCount || !stringList[slot]) return "";
  return stringList[slot];
}

// An empty word is refused first, so a slot that did not load matches no token.
bool IsWord(const char* token, short slot) {
  const char* word = MouseString(slot);
  return *word && strcasecmp(token, word) == 0;
}

// Tells only equal (0) from different (1), with no order. The action lists are left out, so a new
// mask with its own empty list still equals an older one with the same bits and port.
SInt16 compareMouseMasks(const void* item, const void* stored) {
  const auto* a = static_cast<const MouseMask*>(item);
  const auto* b = static_cast<const MouseMask*>(stored);
  return a->state_change == b->state_change && a->port == b->port ? 0 : 1;
}

// The range is checked at full width before the cast; 65536 cut to 16 bits would pass for mask 0.
MouseMask* MaskAt(SInt32 mask) {
  if (!MouseMaskList || mask < 0 || mask >= MouseMaskList->count) return nullptr;
  return static_cast<MouseMask*>(GetFromList(MouseMaskList, static_cast<SInt16>(mask)));
}

// Port -1 is no limit and never reaches the hook. A port that does not exist contains no point, so
// its masks stay silent.
bool InPort(SInt16 port, Point where) {
  if (port == -1) return true;
  Rect box{};
  return mouseStimulusHooks.StimPortRect(port, &box) && PtInRect(where, &box);
}

// The table is static because the caller keeps only its address, and the zero code ends it. Each
// procedure must be cast back to its own type before it is called.
CodeFuncPair* MessageTable() {
  static CodeFuncPair table[] = {
      {kIDEVConnect, reinterpret_cast<QORXProc>(MouseConnect)},
      {kIDEVInit, reinterpret_cast<QORXProc>(MouseInit)},
      {kIDEVSuspend, reinterpret_cast<QORXProc>(MouseSuspend)},
      {kIDEVResume, reinterpret_cast<QORXProc>(MouseResume)},
      {kIDEVMakeMask, reinterpret_cast<QORXProc>(MakeMouseMask)},
      {kIDEVAddMaskAction, reinterpret_cast<QORXProc>(AddMouseMaskAction)},
      {kIDEVDelMaskAction, reinterpret_cast<QORXProc>(DelMouseMaskAction)},
      {kIDEVPoll, reinterpret_cast<QORXProc>(MousePoll)},
      {kIDEVFlush, reinterpret_cast<QORXProc>(MouseFlush)},
      {kIDEVClose, reinterpret_cast<QORXProc>(MouseClose)},
      {kIDEVDisconnect, reinterpret_cast<QORXProc>(MouseDisconnect)},
      {kIDEVGetDataString, reinterpret_cast<QORXProc>(GetMouseDataString)},
      {0, nullptr},
  };
  return table;
}

}  // namespace

SInt16 MouseConnect(Ptr, Handle* dataTemplate, Ptr* dataBuffer, SInt16* numFieldsToPrint) {
  SysEnvirons(1, &VelmarEnv.theWorld);
  if (MouseMaskList) {
    // One connection at a time: the masks there stay.
    AssertFailure("!MouseMaskList", __LINE__, __FILE__);
  } else {
    MouseMaskList = InitZYMList(sizeof(MouseMask), structure, kMaskGrowth);
    if (MouseMaskList) MouseMaskList->compare = compareMouseMasks;
  }
  if (!mouseDataTemplate) mouseDataTemplate = GetNamedResource('dfld', kTemplateName);
  if (!mouseDataTemplate) AssertFailure("mouseDataTemplate", __LINE__, __FILE__);
  last_mouse_response = {};
  printPosition = ExpDataFieldsContain("MOUSE_POS") ? 1 : 0;
  // The buffer handed out is last_mouse_response itself, so later polls update what the reader
  // sees. Three fields are button, vertical and horizontal position, as in GetMouseDataString; one
  // is the button alone.
  if (mouseDataTemplate) {
    *dataTemplate = mouseDataTemplate;
    *dataBuffer = reinterpret_cast<Ptr>(&last_mouse_response);
    *numFieldsToPrint = printPosition ? 3 : 1;
  }
  return 1;
}

SInt16 MouseInit() {
  if (!mouse_state_table) {
    mouse_state_table = reinterpret_cast<mouse_states*>(NewPtrClear(kRingSize * sizeof(mouse_states)));
    if (!mouse_state_table) {
      MsgPrint(MouseString(MIE), 0, "Unable to allocate memory for ring buffer{MS3}", ALLOW_CANCEL | CANCEL_DEFAULT,
               LogFP);
      return 1;
    }
  }
  // A table kept from an earlier call still holds old samples. Cleared, slot 1 reads button up at
  // 0,0, so a button already held counts as MOUSE_DOWN in the first poll.
  std::memset(static_cast<void*>(mouse_state_table), 0, kRingSize * sizeof(mouse_states));
  mouse_ringsize = kRingSize;
  // A run's first poll reads the mouse whatever tick it comes in.
  lastTicks = TickCount() - 1;
  return 1;
}

SInt16 MouseSuspend() { return 1; }
SInt16 MouseResume() { return 1; }

// The size goes to 0 together with the pointer, as MousePoll and MouseFlush test both. A second
// call frees nothing.
SInt16 MouseClose() {
  if (mouse_state_table) DisposePtr(reinterpret_cast<Ptr>(mouse_state_table));
  mouse_state_table = nullptr;
  mouse_ringsize = 0;
  return 1;
}

void MouseFlush() {
  if (!mouse_state_table || !mouse_ringsize) {
    AssertFailure("mouse_state_table && mouse_ringsize", __LINE__, __FILE__);
    return;
  }
  std::memset(static_cast<void*>(mouse_state_table), 0, mouse_ringsize * sizeof(mouse_states));
}

SInt16 MouseDisconnect() {
  if (mouseDataTemplate) ReleaseResource(mouseDataTemplate);
  mouseDataTemplate = nullptr;
  if (!MouseMaskList) {
    AssertFailure("MouseMaskList", __LINE__, __FILE__);
    return 0;
  }
  // The action lists go first, since only the mask records point to them. The actions themselves
  // are not freed here.
  for (SInt16 m = 0; m < MouseMaskList->count; ++m)
    if (ZYMList actions = MaskAt(m)->actions) KillList(actions);
  KillList(MouseMaskList);
  MouseMaskList = nullptr;
  return 0;
}

// Words it does not know are skipped. A null or empty condition gives a mask without change bits,
// which no poll can match.
SInt32 MakeMouseMask(const char* condition, Ptr) {
  if (!MouseMaskList) {
    AssertFailure("MouseMaskList", __LINE__, __FILE__);
    return -1;
  }
  // The tokenizer cuts the text in place.
  const size_t length = condition ? std::strlen(condition) : 0;
  std::vector<char> text(condition ? condition : "", (condition ? condition : "") + length + 1);
  // Marks the end of the whole text; once the tokenizer has cut it, strlen stops at the end of a
  // token.
  char* const end = text.data() + length;
  MouseMask mask{0, -1, nullptr};
  for (char* token = SharedToken(text.data(), kSeparators); token; token = SharedToken(nullptr, kSeparators)) {
    if (IsWord(token, AIK)) {
      mask.state_change = MOUSE_DOWN | MOUSE_UP | MOUSE_MOVE;
    } else if (IsWord(token, MCK) || IsWord(token, MCDK)) {
      mask.state_change |= MOUSE_DOWN;
    } else if (IsWord(token, MCUK)) {
      mask.state_change |= MOUSE_UP;
    } else if (IsWord(token, MMK)) {
      mask.state_change |= MOUSE_MOVE;
    } else if (IsWord(token, MIK)) {
      // The rest of the condition describes the port; the word as the last
      // token leaves nothing, the default port.
      char* rest = token + std::strlen(token);
      // Steps over the zero that replaced the separator. With a two-letter word and " 3" the
      // length is 4: rest goes from 2 to 3 and points at "3".
      if (rest < end) ++rest;
      mask.port = mouseStimulusHooks.ReadStimPortString(rest);
      break;
    }
  }
  mask.actions = InitZYMList(sizeof(Ptr), structure, kActionGrowth);
  // The index alone does not tell a new mask from one found, so the count is compared after the
  // add.
  const SInt16 before = MouseMaskList->count;
  const SInt16 index = AddToZYMList(MouseMaskList, &mask, 1);
  // An equal mask was there already: its list serves both.
  if (MouseMaskList->count == before && mask.actions) KillList(mask.actions);
  return index;
}

void AddMouseMaskAction(SInt32 mask, Ptr actionRef, SInt16) {
  MouseMask* m = MaskAt(mask);
  if (!m || !m->actions) return;
  AddToZYMList(m->actions, &actionRef, 1);
}

// The list holds pointers, so the search takes the address of actionRef. An action may call this
// while MousePoll is running it.
void DelMouseMaskAction(SInt32 mask, Ptr actionRef) {
  MouseMask* m = MaskAt(mask);
  if (!m || !m->actions) return;
  const SInt16 at = IsInList(m->actions, &actionRef);
  if (at >= 0) RemoveListItem(m->actions, at);
}

// Answers 1 only when an action ran; a change that no mask waits for still updates the samples and
// gives 0.
SInt16 MousePoll() {
  if (!mouse_ringsize || !mouse_state_table) {
    AssertFailure("mouse_ringsize", __LINE__, __FILE__);
    return 0;
  }
  if (TickCount() == lastTicks) return 0;
  mouse_states& now = mouse_state_table[0];
  const mouse_states& before = mouse_state_table[1];
  const auto pollTime = static_cast<SInt32>(GetMillisecs());
  Point where;
  GetMouse(&where);
  now.where = where;
  now.thebutton = Button() ? 1 : 0;
  now.time = pollTime;

  SInt16 change = 0;
  // The button gives one bit at most and movement adds its own: a press while moving is 1 | 4 = 5.
  if (now.thebutton != before.thebutton) change = now.thebutton ? MOUSE_DOWN : MOUSE_UP;
  if (now.where.v != before.where.v || now.where.h != before.where.h) change |= MOUSE_MOVE;
  // Each change is timed by its own event; the sample by its first.
  const auto buttonTime =
      static_cast<SInt32>(ClockAtMicroseconds(ButtonChangeMicros(), static_cast<UInt32>(pollTime)));
  const auto moveTime = static_cast<SInt32>(ClockAtMicroseconds(MouseMoveMicros(), static_cast<UInt32>(pollTime)));
  if (change & (MOUSE_DOWN | MOUSE_UP))
    now.time = buttonTime;
  else if (change)
    now.time = moveTime;
  // Stored even without a change, so the data record is as fresh as the latest reading.
  last_mouse_response = now;
  if (!change) return 0;

  // Moved up before any action runs, so a poll made from inside an action does not report the same
  // change again.
  mouse_state_table[1] = now;
  // A copy, because `now` refers to the table, which an action could clear or free through
  // MouseFlush or MouseClose.
  const mouse_states sample = now;
  SInt16 reported = 0;
  for (SInt16 m = 0; MouseMaskList && m < MouseMaskList->count; ++m) {
    const MouseMask* mask = MaskAt(m);
    const SInt16 shared = static_cast<SInt16>(mask->state_change & change);
    if (!shared || !InPort(mask->port, sample.where)) continue;
    // Timed by the bits this mask shares: with change 5, a mask for 4 gets the time of the move
    // and a mask for 1 that of the button.
    const SInt32 time = (shared & (MOUSE_DOWN | MOUSE_UP)) ? buttonTime : moveTime;
    // The handler may take an action off the list while it runs.
    for (SInt16 a = 0;;) {
      ZYMList actions = MaskAt(m)->actions;
      if (!actions || a >= actions->count) break;
      const Ptr action = *static_cast<Ptr*>(GetFromList(actions, a));
      DoIDEVMaskAction(action, time);
      reported = 1;
      // Goes on only if the same action is still in its place. If A in A, B, C removes itself, B
      // slides to index 0 and runs next.
      if (a < actions->count && *static_cast<Ptr*>(GetFromList(actions, a)) == action) ++a;
    }
  }
  lastTicks = TickCount();
  return reported;
}

char* GetMouseDataString(Ptr data, const char* delimiter) {
  static char text[256];
  mouse_states rec;
  // Copied out because `data` may not be aligned for the record; null means the latest sample.
  std::memcpy(&rec, data ? data : reinterpret_cast<Ptr>(&last_mouse_response), sizeof rec);
  if (!delimiter) delimiter = "";
  const int button = rec.thebutton;
  const Point where = rec.where;
  // Vertical comes before horizontal: button 1 at v 120, h 300 with a comma gives "1,120,300". The
  // static buffer is overwritten by the next call.
  if (printPosition)
    std::snprintf(text, sizeof text, "%d%s%d%s%d", button, delimiter, where.v, delimiter, where.h);
  else
    std::snprintf(text, sizeof text, "%d", button);
  return text;
}

SInt16 MouseIDEVmain(SInt32 msg, SInt16, void* params, SInt32) {
  switch (msg) {
    case kQORXFunc:
      *static_cast<CodeFuncPair**>(params) = MessageTable();
      return 1;
    case kQORXInit:
      InitAllTables(params);
      // Loaded once, so a repeated kQORXInit does not lose the first list. Until then no condition
      // word is recognised.
      if (!stringList) stringList = CountLoadStringConstantList("MouseIDEV Strings", 0, &stringCount);
      return 1;
    case kQORXDeinit:
      if (stringList) FreeStringConstantList(stringList);
      stringList = nullptr;
      stringCount = 0;
      return 1;
    default:
      return 0;
  }
}
