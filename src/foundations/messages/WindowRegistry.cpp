// The registry: a list of (window, record) pairs searched by window.
#include "foundations/messages/WindowRegistry.h"

#include "foundations/lists/ListUtils.h"

namespace {

// Maps windows to the records their owners registered, in one list that the first registration
// creates. Lookup and removal find their pair through the same search, which compares windows
// only; a window without a pair gives null or leaves the list as it is.
struct WindowPair {
  WindowPtr window;
  WindowProcRec* rec;
};

ZYMList windowList = nullptr;

// Matches a searched window pointer against a stored pair.
SInt16 MatchWindow(const void* item, const void* stored) {
  return static_cast<const WindowPair*>(item)->window == static_cast<const WindowPair*>(stored)->window
             ? 0
             : 1;
}

SInt16 FindPair(WindowPtr wind) {
  if (!windowList) return -1;
  const WindowPair key{wind, nullptr};
  return IsInList(windowList, &key);
}

}  // namespace

void RegisterWindow(WindowPtr wind, WindowProcRec* rec) {
  if (!windowList) {
    windowList = InitZYMList(static_cast<SInt16>(sizeof(WindowPair)), structure + LIST_ZERO_NEW, 64);
    // Without a list the registration is dropped; the next one tries again to make it.
    if (!windowList) return;
    windowList->compare = MatchWindow;
  }
  const WindowPair pair{wind, rec};
  AddToZYMList(windowList, &pair, 0);
}

WindowProcRec* WindowProcs(WindowPtr wind) {
  const SInt16 index = FindPair(wind);
  if (index < 0) return nullptr;
  return static_cast<WindowPair*>(GetFromList(windowList, index))->rec;
}

void DeregisterWindow(WindowPtr wind) {
  const SInt16 index = FindPair(wind);
  if (index >= 0) RemoveListItem(windowList, index);
}
