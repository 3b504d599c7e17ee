// Stand-in until the builder's window frame lands: showing and registering
// the window with the record in its reference constant, closing it, and
// its place and size as four tokens.
#include "builder_core/window/ObjectWindowFrame.h"

#include <cstdio>
#include <cstdlib>

#include "builder_core/entry/DataEntry.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/dialogs/Dialog.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

// Opens and closes an object window together with its script entry and its place in the window
// registry, and keeps its position and size as tokens of one attribute. The window's reference
// constant must be set before the open, which hands it to the registry. Writing and reading both
// go through Attrib, which may create the attribute, so even a read can add to the script.
void CommonOpenWindow(WindowPtr wind, EntryRef* ref, SInt32, short flags) {
  if ((flags & co_UntrashRef) && ref) UntrashRef(ref);
  if (!(flags & co_NoShowWindow)) ShowWindow(wind);
  RegisterWindow(wind, reinterpret_cast<WindowProcRec*>(GetWRefCon(wind)));
}

void CommonCloseWindow(WindowPtr wind, EntryRef* ref, short flags) {
  if ((flags & cc_TrashRef) && ref) TrashRef(ref);
  DeregisterWindow(wind);
  // Last, since the deregistering above still needs a live window.
  DisposeDialog(GetDialogFromWindow(wind));
}

namespace {
EntryRef* Attrib(EntryRef* ref, char* attrib, short dataAttr) {
  if (!ref) return nullptr;
  return dataAttr ? LocateOrCreateDataAttrib(ref, attrib) : LocateOrCreateAttrib(ref, attrib);
}
}  // namespace

EntryRef* WriteOutDisplayData(WindowPtr dial, EntryRef* ref, char* attrib, short posOnly, short dataAttr) {
  EntryRef* attr = Attrib(ref, attrib, dataAttr);
  if (!attr) return nullptr;
  Rect r{};
  GetWindowBounds(dial, kWindowContentRgn, &r);
  // Bounds of left 40, top 60, right 340, bottom 260 become 40, 60, 300, 200: extents, not far
  // edges.
  const int values[4] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  for (short i = 0; i < (posOnly ? 2 : 4); i++) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", values[i]);
    // A token that already holds the number is not rewritten, so an unmoved window edits nothing.
    const char* have = GetATokWithInfoAndVersions(attr, i, nullptr, nullptr);
    if (!have || std::atoi(have) != values[i]) SetOrAddATok(attr, i, text);
  }
  return attr;
}

EntryRef* ReadInDisplayData(WindowPtr dial, EntryRef* ref, char* attrib, short posOnly, short dataAttr) {
  EntryRef* attr = Attrib(ref, attrib, dataAttr);
  if (!attr) return nullptr;
  int values[4] = {0, 0, 0, 0};
  short found = 0;
  for (short i = 0; i < (posOnly ? 2 : 4); i++)
    if (const char* tok = GetATokWithInfoAndVersions(attr, i, nullptr, nullptr)) values[i] = std::atoi(tok), found++;
  if (found >= 2) MoveWindow(dial, static_cast<short>(values[0]), static_cast<short>(values[1]), false);
  // With posOnly the count stops at 2, so the size is left alone.
  if (found == 4 && values[2] > 0 && values[3] > 0)
    SizeWindow(dial, static_cast<short>(values[2]), static_cast<short>(values[3]), true);
  return attr;
}
