// The event queue, the registered sources and the reading calls.
//
// One mutex guards the queue and the input state, so a back end may post
// from another thread; sources are polled without it held.
#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/events/EventSource.h"
#include "platform/events/Events.h"
#include "platform/events/EventsDetail.h"
#include "platform/time/Clock.h"

using clock_detail::kUnitsPerMicro;
using clock_detail::kUnitsPerTick;

namespace {

std::mutex g_queueMutex;
std::deque<EventRecord> g_queue;
EventMask g_sysEvtMask = everyEvent & ~keyUpMask;
PendingWindowEventProc g_windowEvents = nullptr;

// The thread that started the process reads the events.
const std::thread::id g_eventThread = std::this_thread::get_id();

std::mutex g_sourcesMutex;
std::vector<EventSource*> g_sources;

std::vector<EventSource*> Sources() {
  std::lock_guard lock(g_sourcesMutex);
  return g_sources;
}

void PollSources() { events_detail::PollEventSources(); }

std::optional<UInt64> NextDueUnits() {
  std::optional<UInt64> next;
  for (EventSource* source : Sources()) {
    std::optional<UInt64> due = source->NextDueUnits();
    if (due && (!next || *due < *next)) next = due;
  }
  return next;
}

// Ticks and microseconds from one reading, so the two never disagree.
void FillNow(EventRecord* event) {
  UInt64 units = clock_detail::NowUnits();
  event->when = static_cast<UInt32>(units / kUnitsPerTick);
  event->whenMicros = units / kUnitsPerMicro;
  event->where = events_detail::MouseLocation();
  event->modifiers = CurrentEventModifiers();
}

void MakeNull(EventRecord* event) {
  *event = EventRecord{};
  FillNow(event);
}

bool TakeFromQueue(EventMask mask, EventRecord* event, bool remove) {
  std::lock_guard lock(g_queueMutex);
  auto it = std::find_if(g_queue.begin(), g_queue.end(),
                         [mask](const EventRecord& e) { return (EventMaskOf(e.what) & mask) != 0; });
  if (it == g_queue.end()) return false;
  *event = *it;
  if (remove) g_queue.erase(it);
  return true;
}

bool AskWindowLayer(EventKind what, EventMask mask, EventRecord* event, bool remove) {
  PendingWindowEventProc proc;
  {
    std::lock_guard lock(g_queueMutex);
    proc = g_windowEvents;
  }
  if (!proc || !(mask & EventMaskOf(what))) return false;
  EventRecord candidate;
  FillNow(&candidate);
  candidate.what = what;
  if (!proc(what, &candidate, remove)) return false;
  *event = candidate;
  return true;
}

// One look at everything, in the order of the original machine.
bool NextEvent(EventMask mask, EventRecord* event, bool remove, bool windowEvents) {
  PollSources();
  EventRecord found;
  bool got = (windowEvents && AskWindowLayer(activateEvt, mask, &found, remove)) ||
             TakeFromQueue(mask, &found, remove) ||
             (windowEvents && AskWindowLayer(updateEvt, mask, &found, remove));
  if (got) {
    *event = found;
  } else {
    MakeNull(event);
  }
  return got;
}

// Waits for input until `endUnits` on the clock: under the virtual clock it
// moves the clock to the next scheduled input or to the end.
void WaitUntil(UInt64 endUnits) {
  UInt64 now = clock_detail::NowUnits();
  UInt64 until = endUnits;
  // Input due already but not delivered (the queue is full, say) must not
  // stop the sleep, or the loop would spin.
  if (std::optional<UInt64> due = NextDueUnits(); due && *due > now) until = std::min(until, *due);
  if (clock_test::IsVirtual()) {
    clock_detail::AdvanceVirtualTo(until);
    return;
  }
  if (until <= now) return;
  UInt64 micros = (until - now + kUnitsPerMicro - 1) / kUnitsPerMicro;
  for (EventSource* source : Sources())
    if (source->Wait(micros)) return;
  std::this_thread::sleep_for(std::chrono::microseconds(micros));
}

}  // namespace

EventMask EventMaskOf(EventKind what) {
  if (what == kHighLevelEvent) return highLevelEventMask;
  return what < 16 ? static_cast<EventMask>(1u << what) : 0;
}

OSErr PostEventRecord(const EventRecord& event) {
  std::lock_guard lock(g_queueMutex);
  if (!(EventMaskOf(event.what) & g_sysEvtMask) || event.what == nullEvent) return evtNotEnb;
  const bool high = event.what == kHighLevelEvent;
  const auto same = [high](const EventRecord& e) { return (e.what == kHighLevelEvent) == high; };
  if (std::count_if(g_queue.begin(), g_queue.end(), same) >= (high ? kHighLevelEventCapacity : kEventQueueCapacity)) {
    // Events from other programs are refused rather than pushing out the
    // user's own keys and clicks; the user's own drop their oldest.
    if (high) return evtQueueFull;
    g_queue.erase(std::find_if(g_queue.begin(), g_queue.end(), same));
  }
  g_queue.push_back(event);
  return noErr;
}

OSErr PostEvent(EventKind eventNum, UInt32 eventMsg) {
  EventRecord event;
  FillNow(&event);
  event.what = eventNum;
  event.message = eventMsg;
  return PostEventRecord(event);
}

OSErr PostEventAt(EventKind eventNum, UInt32 eventMsg, UInt64 whenMicros) {
  EventRecord event;
  FillNow(&event);
  event.what = eventNum;
  event.message = eventMsg;
  event.when = TicksAtMicroseconds(whenMicros);
  event.whenMicros = whenMicros;
  return PostEventRecord(event);
}

int EventQueueLength() {
  std::lock_guard lock(g_queueMutex);
  return static_cast<int>(g_queue.size());
}

int HighLevelEventRoom() {
  std::lock_guard lock(g_queueMutex);
  const auto waiting = std::count_if(g_queue.begin(), g_queue.end(),
                                     [](const EventRecord& e) { return e.what == kHighLevelEvent; });
  return kHighLevelEventCapacity - static_cast<int>(waiting);
}

void SetEventMask(EventMask mask) {
  std::lock_guard lock(g_queueMutex);
  g_sysEvtMask = mask;
}

EventMask GetEventMask() {
  std::lock_guard lock(g_queueMutex);
  return g_sysEvtMask;
}

Boolean GetNextEvent(EventMask eventMask, EventRecord* theEvent) {
  return WaitNextEvent(eventMask, theEvent, 0, nullptr);
}

Boolean WaitNextEvent(EventMask eventMask, EventRecord* theEvent, UInt32 sleep, void* mouseRgn) {
  (void)mouseRgn;
  EventRecord scratch;
  EventRecord* event = theEvent ? theEvent : &scratch;
  UInt64 endUnits = clock_detail::NowUnits() + UInt64{sleep} * kUnitsPerTick;
  for (;;) {
    if (NextEvent(eventMask, event, true, true)) return true;
    if (clock_detail::NowUnits() >= endUnits) return false;
    WaitUntil(endUnits);
  }
}

Boolean EventAvail(EventMask eventMask, EventRecord* theEvent) {
  EventRecord scratch;
  return NextEvent(eventMask, theEvent ? theEvent : &scratch, false, true);
}

Boolean GetOSEvent(EventMask mask, EventRecord* theEvent) {
  EventRecord scratch;
  return NextEvent(mask, theEvent ? theEvent : &scratch, true, false);
}

Boolean OSEventAvail(EventMask mask, EventRecord* theEvent) {
  EventRecord scratch;
  return NextEvent(mask, theEvent ? theEvent : &scratch, false, false);
}

void FlushEvents(EventMask whichMask, EventMask stopMask) {
  PollSources();
  std::lock_guard lock(g_queueMutex);
  for (auto it = g_queue.begin(); it != g_queue.end();) {
    EventMask bit = EventMaskOf(it->what);
    if (bit & stopMask) break;
    it = (bit & whichMask) ? g_queue.erase(it) : it + 1;
  }
}

void SetPendingWindowEventProc(PendingWindowEventProc proc) {
  std::lock_guard lock(g_queueMutex);
  g_windowEvents = proc;
}

bool events_detail::OnEventThread() { return std::this_thread::get_id() == g_eventThread; }

void events_detail::PollEventSources() {
  // Sources are polled on the event thread only: a device thread reading
  // the key map sees what the event thread last delivered.
  if (!OnEventThread()) return;
  // A source reading the input state while it delivers must not deliver
  // the events behind the one it is on.
  static bool polling = false;
  if (polling) return;
  {
    struct Polling {
      Polling() { polling = true; }
      ~Polling() { polling = false; }
    } scope;
    for (EventSource* source : Sources()) source->Poll();
  }
  PresentWhatWasDrawn();
}

void AddEventSource(EventSource* source) {
  if (!source) return;
  std::lock_guard lock(g_sourcesMutex);
  if (std::find(g_sources.begin(), g_sources.end(), source) == g_sources.end()) g_sources.push_back(source);
}

void RemoveEventSource(EventSource* source) {
  std::lock_guard lock(g_sourcesMutex);
  g_sources.erase(std::remove(g_sources.begin(), g_sources.end(), source), g_sources.end());
}

Boolean StillDown() {
  for (int pass = 0;; ++pass) {
    PollSources();
    EventRecord up;
    if (!Button() || TakeFromQueue(mUpMask, &up, false)) return false;
    // Under the virtual clock a tracking loop would wait for ever on
    // scheduled input: move the clock to it once per call.
    std::optional<UInt64> due = NextDueUnits();
    if (pass > 0 || !clock_test::IsVirtual() || !due || *due <= clock_detail::NowUnits()) return true;
    clock_detail::AdvanceVirtualTo(*due);
  }
}

Boolean WaitMouseUp() {
  if (StillDown()) return true;
  EventRecord up;
  TakeFromQueue(mUpMask, &up, true);
  return false;
}

void ResetEventState() {
  {
    std::lock_guard lock(g_queueMutex);
    g_queue.clear();
    g_sysEvtMask = everyEvent & ~keyUpMask;
    g_windowEvents = nullptr;
  }
  events_detail::ResetInputState();
}
