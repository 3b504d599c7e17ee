// Shadow records: making one, keeping it and the hierarchy's destination
// in step on the idle pass, following a redirection, and the editor's end.
#include "builder_core/values/ShadowResults.h"

#include <cstdio>
#include <cstring>

#include "builder_core/hierarchy/TableRedirection.h"
#include "foundations/memory/ExpZone.h"
#include "script/edit/EditInterface.h"
#include "script/read/ScriptFiles.h"
#include "script/values/ValuesToText.h"
#include "shell/events/BackgroundTasks.h"

namespace {

// Collects the markers of what the hierarchy designates now.
void RebuildDest(ShadowRecord* s) {
  // The old markers are freed before new ones are collected. When the hierarchy designates
  // nothing, `destVm` stays null, and the idle pass then skips its comparison with the
  // destination.
  if (s->destVm) FreeVersionMarkers(s->destVm);
  s->destVm = nullptr;
  short flags = 0;
  if (EntryRef* dest = LocateHierAttrib(s->ref, s->attrName, s->hrec, 0, &flags, nullptr)) {
    // The text is dropped on return; the call is made for the markers it leaves in `destVm`.
    char buffer[20];
    EntriesToBufferWithVersions(dest, buffer, 0, sizeof buffer, &s->destVm);
  }
}

}  // namespace

SInt32 MakeShadowRecord(EntryRef* ref, const char* attrName, EntryRef* attribute, HierRec* hrec,
                        ShadowRecord** shadow) {
  *shadow = nullptr;
  auto* s = static_cast<ShadowRecord*>(ExpMalloc(sizeof(ShadowRecord)));
  if (!s) return -1;
  // Zeroing makes `destVm` null, which the later code reads as no markers collected yet.
  std::memset(s, 0, sizeof *s);
  std::snprintf(s->attrName, sizeof s->attrName, "%s", attrName);
  s->hrec = ExtendHier(nullptr, hrec);
  s->attrib = s->hrec ? MakeRedirectionEntry(ref, attrName, s->hrec) : nullptr;
  if (!s->attrib) {
    TossHierarchy(s->hrec);
    ExpFree(s);
    return -1;
  }
  CopyEntry(s->attrib, attribute);
  // This share on the object is given back by TrashRef in RemoveShadowBackground, so the two must
  // stay paired.
  UntrashRef(ref);
  s->ref = ref;
  // Unless the entry's version happens to be -1, the first idle pass sees a difference, writes the
  // initial content through the hierarchy and collects the first markers.
  s->topVersion = -1;
  s->enable = 1;
  const SInt32 refnum = AddBackgroundTask(ShadowHierResults, s, nullptr, -1);
  InstallRedirectionProc(s->hrec, RedirectShadowOutput, s, 0);
  *shadow = s;
  return refnum;
}

short ShadowHierResults(void* shadow, void*) {
  auto* s = static_cast<ShadowRecord*>(shadow);
  if (!s || !s->enable || !s->attrib || !ValidRef(s->attrib)) return 1;
  // The editor's side is tested first, so when both the shadow and the destination have changed
  // since the last pass, the editor's content wins.
  if (GetEntryVersion(s->attrib) != s->topVersion) {
    // The editor wrote into the shadow: the chosen cells get it.
    EndWriteHierAttrib(s->attrib, s->ref, s->attrName, s->hrec, nullptr);
    s->topVersion = GetEntryVersion(s->attrib);
    RebuildDest(s);
  } else if (s->destVm && !SameVersions(s->destVm)) {
    short flags = 0;
    EntryRef* dest = LocateHierAttrib(s->ref, s->attrName, s->hrec, 0, &flags, nullptr);
    if (flags & HIER_VARIOUS) {
      InvalidateRedirection(s->ref, s->attrName, s->hrec);
    } else {
      if (dest) CopyEntry(s->attrib, dest);
      // The version is read again after the copy. Otherwise the next pass would take the copy for
      // a write by the editor and send it back to the cells.
      s->topVersion = GetEntryVersion(s->attrib);
      RebuildDest(s);
    }
  }
  return 1;
}

void RedirectShadowOutput(LogicalAddress shadow, HierRec*) {
  auto* s = static_cast<ShadowRecord*>(shadow);
  if (!s || !s->attrib || !ValidRef(s->attrib)) return;
  short flags = 0;
  if (EntryRef* dest = LocateHierAttrib(s->ref, s->attrName, s->hrec, 0, &flags, nullptr)) {
    CopyEntry(s->attrib, dest);
    s->enable = 1;
  } else {
    EmptyContentLine(s->attrib);
    InvalidateRedirection(s->ref, s->attrName, s->hrec);
    // With `enable` at 0 the idle pass returns at once, so the emptied shadow is not written into
    // the cells. A later move to a place that has a value sets it to 1 again.
    s->enable = 0;
  }
  // The markers belong to the former destination. With `destVm` null, the call below can act just
  // through its write branch, which rebuilds the markers if the copy changed the entry's version.
  if (s->destVm) FreeVersionMarkers(s->destVm);
  s->destVm = nullptr;
  ShadowHierResults(s, nullptr);
}

void RemoveShadowBackground(LogicalAddress refnum, SInt16) {
  // `refnum` is the task's number carried in a pointer-sized argument, not an address; the record
  // is fetched from the task's data.
  const auto task = static_cast<SInt32>(reinterpret_cast<intptr_t>(refnum));
  void* data = nullptr;
  if (!GetBackgroundTaskInfo(task, nullptr, &data, nullptr) || !data) return;
  auto* s = static_cast<ShadowRecord*>(data);
  // One last pass carries over what the editor wrote since the previous idle pass. It needs the
  // entry, the object and the hierarchy, so it has to precede the releases below.
  ShadowHierResults(s, nullptr);
  RemoveRedirectionProc(s->hrec);
  FreeRedirectionEntry(s->attrib);
  TrashRef(s->ref);
  TossHierarchy(s->hrec);
  if (s->destVm) FreeVersionMarkers(s->destVm);
  ExpFree(s);
  RemoveBackgroundTask(task);
}
