// Editor window places and clipping (see the header).
#include "editor/markers/EditorPositions.h"

#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResFileScope.h"
#include "platform/resources/Resources.h"
#include "shell/startup/ShellGlobals.h"

namespace {
// A window's frame is kept as an 8-byte resource under its position number and comes back only if
// it passes the tests against the main screen. Reader and writer share the byte helpers, so their
// field order must stay the same. The clip pair is separate: what SetRectClip returns goes to
// RestoreClip once, with the same port current, and is disposed of there.
constexpr Size kEposSize = 8;

// High byte first: 0x01, 0x2C gives 300, and 0xFF, 0xF6 gives -10 through the cast to a signed
// value.
int16_t ReadBE(const unsigned char* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }
void WriteBE(unsigned char* p, int16_t v) {
  p[0] = static_cast<unsigned char>((static_cast<uint16_t>(v) >> 8) & 0xFF);
  p[1] = static_cast<unsigned char>(static_cast<uint16_t>(v) & 0xFF);
}
}  // namespace

short GetEditorWindowPos(short posRecID, Rect* frame) {
  Handle h = GetResource(kEditorPosType, posRecID);
  if (!h || !*h || GetHandleSize(h) < kEposSize) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(*h);
  const Rect r{ReadBE(p), ReadBE(p + 2), ReadBE(p + 4), ReadBE(p + 6)};
  GDHandle main = GetMainDevice();
  const Rect bounds = main ? (*main)->gdRect : Rect{0, 0, 768, 1024};
  const int16_t width = static_cast<int16_t>(bounds.right - bounds.left);
  const int16_t height = static_cast<int16_t>(bounds.bottom - bounds.top);
  // Below the menu bar and not beyond the screen, or the editor's own place.
  if (r.left > width || r.top > height || r.top <= 9 || r.right <= 1) return 0;
  *frame = r;
  return 1;
}

void PutEditorWindowPos(WindowPtr wind, short posRecID) {
  if (!options.rememWindows || !wind || HomeResource <= 0) return;
  Rect r{};
  GetWindowUserState(wind, &r);
  ResFileScope files(HomeResource);
  // Get1Resource searches the current resource file alone, so a record of the same number
  // elsewhere in the chain is not the one changed.
  Handle h = Get1Resource(kEditorPosType, posRecID);
  bool added = false;
  if (!h) {
    h = NewHandle(kEposSize);
    if (!h) return;
    added = true;
  } else if (GetHandleSize(h) != kEposSize) {
    SetHandleSize(h, kEposSize);
  }
  // Taken after the resize, which may move the block.
  auto* p = reinterpret_cast<unsigned char*>(*h);
  WriteBE(p, r.top);
  WriteBE(p + 2, r.left);
  WriteBE(p + 4, r.bottom);
  WriteBE(p + 6, r.right);
  if (added) {
    const unsigned char empty[1] = {0};
    AddResource(h, kEditorPosType, posRecID, empty);
  } else {
    ChangedResource(h);
  }
  WriteResource(h);
  UpdateResFile(HomeResource);
}

RgnHandle SetRectClip(const Rect* box) {
  RgnHandle saved = NewRgn();
  if (saved) GetClip(saved);
  ClipRect(box);
  return saved;
}

void RestoreClip(RgnHandle rgn) {
  if (!rgn) return;
  SetClip(rgn);
  DisposeRgn(rgn);
}
