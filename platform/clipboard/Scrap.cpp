// The scrap's flavors, its count, the classic scrap handle InfoScrap shows,
// and keeping 'TEXT' in step with the desktop's clipboard.
#include "platform/clipboard/Scrap.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/clipboard/DesktopClipboard.h"
#include "platform/memory/Memory.h"

namespace {

struct Flavor {
  ResType type;
  std::string bytes;
};

struct ScrapState {
  std::vector<Flavor> flavors;
  int16_t count = 0;
  Handle handle = nullptr;  // the classic layout, rebuilt when asked
  bool handleStale = true;
  // The desktop's text when we last looked or wrote, so a change made by
  // another program can be told from our own.
  std::string desktopSeen;
  bool desktopKnown = false;
  ScrapStuff stuff{};
};

ScrapState& State() {
  static ScrapState s;
  return s;
}

DesktopClipboard* g_desktopOverride = nullptr;

DesktopClipboard* Desktop() { return g_desktopOverride ? g_desktopOverride : SdlDesktopClipboard(); }

Flavor* Find(ResType type) {
  for (Flavor& f : State().flavors)
    if (f.type == type) return &f;
  return nullptr;
}

void StartNewScrap() {
  ScrapState& s = State();
  s.flavors.clear();
  s.count = static_cast<int16_t>(s.count + 1);
  s.handleStale = true;
}

// Takes the desktop's text when another program changed it since we last
// looked.
void PullFromDesktop() {
  DesktopClipboard* d = Desktop();
  if (!d) return;
  std::optional<std::string> now = d->Read();
  if (!now) return;
  ScrapState& s = State();
  if (s.desktopKnown && *now == s.desktopSeen) return;
  bool first = !s.desktopKnown;
  s.desktopSeen = *now;
  s.desktopKnown = true;
  // At the first look an empty desktop clipboard says nothing new.
  if (first && now->empty()) return;
  StartNewScrap();
  if (!now->empty()) s.flavors.push_back({'TEXT', DesktopTextToScrap(*now)});
}

void PushToDesktop(const std::string& macRoman) {
  DesktopClipboard* d = Desktop();
  if (!d) return;
  ScrapState& s = State();
  d->Write(ScrapTextToDesktop(macRoman));
  // Read back what the desktop keeps, which may differ in small ways from
  // what was written.
  std::optional<std::string> now = d->Read();
  if (!now) return;
  s.desktopSeen = *now;
  s.desktopKnown = true;
}

void PutBE32(char* p, uint32_t v) {
  p[0] = static_cast<char>(v >> 24);
  p[1] = static_cast<char>(v >> 16);
  p[2] = static_cast<char>(v >> 8);
  p[3] = static_cast<char>(v);
}

// Where flavor i's bytes start in the classic layout.
int32_t DataOffset(size_t index) {
  int32_t off = 0;
  const auto& flavors = State().flavors;
  for (size_t i = 0; i < index; ++i) {
    int32_t len = static_cast<int32_t>(flavors[i].bytes.size());
    off += 8 + len + (len & 1);
  }
  return off + 8;
}

void RebuildHandle() {
  ScrapState& s = State();
  if (!s.handleStale && s.handle) return;
  int32_t total = s.flavors.empty() ? 0 : DataOffset(s.flavors.size()) - 8;
  if (!s.handle) s.handle = NewHandle(0);
  if (!s.handle) return;
  SetHandleSize(s.handle, total);
  if (MemError() != noErr) return;
  char* p = *s.handle;
  for (const Flavor& f : s.flavors) {
    int32_t len = static_cast<int32_t>(f.bytes.size());
    PutBE32(p, f.type);
    PutBE32(p + 4, static_cast<uint32_t>(len));
    if (len) std::memcpy(p + 8, f.bytes.data(), static_cast<size_t>(len));
    if (len & 1) p[8 + len] = 0;
    p += 8 + len + (len & 1);
  }
  s.handleStale = false;
}

}  // namespace

void SetDesktopClipboard(DesktopClipboard* clipboard) {
  g_desktopOverride = clipboard;
  State().desktopKnown = false;
}

PScrapStuff InfoScrap() {
  PullFromDesktop();
  ScrapState& s = State();
  RebuildHandle();
  s.stuff.scrapSize = s.handle ? GetHandleSize(s.handle) : 0;
  s.stuff.scrapHandle = s.handle;
  s.stuff.scrapCount = s.count;
  s.stuff.scrapState = 1;
  s.stuff.scrapName = nullptr;
  return &s.stuff;
}

int16_t GetScrapCount() {
  PullFromDesktop();
  return State().count;
}

OSErr ZeroScrap() {
  // What the desktop holds now is not news after this.
  if (DesktopClipboard* d = Desktop()) {
    if (std::optional<std::string> now = d->Read()) {
      State().desktopSeen = *now;
      State().desktopKnown = true;
    }
  }
  StartNewScrap();
  return noErr;
}

OSErr ClearCurrentScrap() { return ZeroScrap(); }

OSErr PutScrap(int32_t length, ResType theType, const void* source) {
  if (length < 0 || (length > 0 && !source)) return paramErr;
  ScrapState& s = State();
  std::string bytes;
  try {
    bytes.assign(static_cast<const char*>(source), static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  if (Flavor* f = Find(theType))
    f->bytes = std::move(bytes);
  else
    s.flavors.push_back({theType, std::move(bytes)});
  s.handleStale = true;
  if (theType == 'TEXT') PushToDesktop(Find('TEXT')->bytes);
  return noErr;
}

int32_t GetScrap(Handle destination, ResType theType, int32_t* offset) {
  PullFromDesktop();
  ScrapState& s = State();
  for (size_t i = 0; i < s.flavors.size(); ++i) {
    const Flavor& f = s.flavors[i];
    if (f.type != theType) continue;
    int32_t len = static_cast<int32_t>(f.bytes.size());
    if (destination) {
      SetHandleSize(destination, len);
      if (MemError() != noErr) return memFullErr;
      if (len) std::memcpy(*destination, f.bytes.data(), static_cast<size_t>(len));
    }
    if (offset) *offset = DataOffset(i);
    return len;
  }
  return noTypeErr;
}

OSErr LoadScrap() { return noErr; }
OSErr UnloadScrap() { return noErr; }
