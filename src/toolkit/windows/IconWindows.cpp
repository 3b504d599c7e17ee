// Iconifying and restoring windows: the icon windows' records, procedures
// and places along the bottom of the screen, and the remembered places of
// icons the user dragged.
#include "toolkit/windows/IconWindows.h"

#include <cstring>

#include "foundations/environment/ResourceFiles.h"
#include "foundations/environment/RunEnvironment.h"
#include "foundations/lists/ListUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "platform/events/Events.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/graphics/text/TextDrawing.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/windows/WindowHooks.h"
#include "toolkit/windows/WindowPrepare.h"

// Hides a window behind a small icon window and brings it back. IconifyWindow builds a record that
// starts with the procedure table registered for the icon window, so DrawIcon, IconEvent and
// IconClose serve it and find the record again through RecordOf. The list of open icons decides
// whether a window counts as an icon, so it must hold the window before the reference value is
// read as a record. DeiconifyWindow shows the real window, stores a dragged icon's place and has
// DisposeIconWindow undo the rest.
infstr iconified = nullptr;
ZYMListStruct* windowMemory = nullptr;

namespace {

constexpr short kIconHeight = 100;
constexpr short kPlaceStep = 8;
constexpr short kRowStep = 50;
constexpr short kIconTop = 42;
constexpr short kSmallIcon = 16;
constexpr unsigned char kReturn = 13, kEnter = 3, kDownArrow = 31;

// An icon family of the application's resource file (the current chain
// while that file is not open).
SInt32 AppIcon(short id) {
  // File number in the high half, ID in the low: file 3 and ID 129 give 196737. The UInt16 cast
  // keeps a negative ID from spilling into the file half.
  const SInt32 file = ApplicationResource > 0 ? SInt32{ApplicationResource} : 0;
  return static_cast<SInt32>((static_cast<UInt32>(file) << 16) | static_cast<UInt16>(id));
}

// Answers 0 for a match, as a comparison does. Only `real` counts, so a search key can leave the
// place at zero.
SInt16 SameReal(const void* item, const void* stored) {
  return static_cast<const WindowMemRec*>(item)->real == static_cast<const WindowMemRec*>(stored)->real ? 0 : 1;
}

bool MakeRegistries() {
  if (!iconified) iconified = newinfstr(100);
  if (!windowMemory) {
    windowMemory = InitZYMList(sizeof(WindowMemRec), structure, 4);
    if (windowMemory) windowMemory->compare = SameReal;
  }
  return iconified && windowMemory;
}

// The length is in bytes: with 8-byte pointers, 24 bytes are 3 icons. Zero before first use keeps
// the loops over IconAt from touching a null list.
SInt32 IconCount() { return iconified ? inflength(iconified) / static_cast<SInt32>(sizeof(WindowPtr)) : 0; }

// Copied bytewise because the text need not be aligned for a pointer. `i` is not checked and must
// lie below IconCount().
WindowPtr IconAt(SInt32 i) {
  WindowPtr w = nullptr;
  std::memcpy(&w, inftext(iconified) + i * sizeof(WindowPtr), sizeof w);
  return w;
}

// Adds the whole pointer or nothing: a partial one left behind would shift every later entry off
// its boundary.
bool AppendIcon(WindowPtr w) {
  const SInt32 start = inflength(iconified);
  unsigned char bytes[sizeof w];
  std::memcpy(bytes, &w, sizeof w);
  for (unsigned char b : bytes) {
    if (!infaddchar(iconified, b)) {
      infrmveseg(iconified, start, inflength(iconified) - start);
      return false;
    }
  }
  return true;
}

// Runs from the end so that a removal does not move entries still to be visited.
void ForgetIcon(WindowPtr w) {
  for (SInt32 i = IconCount() - 1; i >= 0; --i)
    if (IconAt(i) == w) infrmveseg(iconified, i * static_cast<SInt32>(sizeof(WindowPtr)), sizeof(WindowPtr));
}

bool IsIconWindow(WindowPtr w) {
  if (!IsValidWindowPtr(w)) return false;
  for (SInt32 i = 0; i < IconCount(); ++i)
    if (IconAt(i) == w) return true;
  return false;
}

// Membership is tested first, since another window's reference value is not an IconifyRecord.
IconifyRecord* RecordOf(WindowPtr w) {
  return IsIconWindow(w) ? reinterpret_cast<IconifyRecord*>(GetWRefCon(w)) : nullptr;
}

// The screen recorded at start-up, or the main screen before that.
Rect ScreenRect() {
  if (!EmptyRect(&VelmarEnv.screen)) return VelmarEnv.screen;
  return qd.screenBits.bounds;
}

Rect Outline(WindowPtr w) {
  const IconGeometry g = IconWindowGeometry(w);
  Rect r;
  UnionRect(&g.content, &g.tab, &r);
  return r;
}

Point ContentTopLeft(WindowPtr w) {
  const IconGeometry g = IconWindowGeometry(w);
  return Point{g.content.top, g.content.left};
}

// Tests a candidate outline against the other icons. With y = 550, tops from 543 to 557 count as
// the same row; outlines that merely touch at an edge count as overlapping.
bool PlaceTaken(WindowPtr self, short x, short y, short w) {
  const short xEnd = static_cast<short>(x + w);
  for (SInt32 i = 0; i < IconCount(); ++i) {
    WindowPtr other = IconAt(i);
    if (other == self || !IsValidWindowPtr(other)) continue;
    const Rect r = Outline(other);
    if (r.top <= y - kPlaceStep || r.top >= y + kPlaceStep) continue;
    const bool leftIn = r.left >= x && r.left <= xEnd;
    const bool rightIn = r.right >= x && r.right <= xEnd;
    const bool spanIn = r.left <= x && r.right >= xEnd;
    if (leftIn || rightIn || spanIn) return true;
  }
  return false;
}

// Moves a new icon window to the first free place along the bottom of the
// screen, rows going up as they fill.
void FindFreePlace(WindowPtr icon) {
  // On a screen 800 wide and 600 high with an outline of 64, x tries 8, 16 and so on up to 736 at
  // y = 550, then starts again at 8 with y = 500.
  const Rect screen = ScreenRect();
  const Rect outline = Outline(icon);
  const short w = static_cast<short>(outline.right - outline.left);
  const short contentOffset = static_cast<short>(ContentTopLeft(icon).h - outline.left);
  short x = static_cast<short>(screen.left + kPlaceStep);
  short y = static_cast<short>(screen.bottom - kRowStep);
  while (PlaceTaken(icon, x, y, w)) {
    x = static_cast<short>(x + kPlaceStep);
    if (x > screen.right - w) {
      y = static_cast<short>(y - kRowStep);
      x = static_cast<short>(screen.left + kPlaceStep);
    }
    if (y < screen.top - kRowStep) break;  // a screen full of icons: keep the last row's start
  }
  // The search works with the outline's left edge but MoveWindow places the content, so the
  // distance between the two is added back.
  MoveWindow(icon, static_cast<short>(x + contentOffset), y, false);
}

// Calls one of the real window's procedures with its port current.
template <typename Call>
void Bracketed(WindowPtr real, Call call) {
  // Nothing here uses `real` after the call, as the restore needs only `prep`; the procedure may
  // therefore close its window.
  WindowSetSegUnload(real);
  PrepareStruct prep{};
  PrepareWindA4(real, &prep);
  call();
  RestoreWindA4(&prep);
}

void DisposeIconWindow(WindowPtr wind) {
  // Fetched before ForgetIcon, after which RecordOf answers null. The record is freed last because
  // the registered procedure table lies inside it.
  IconifyRecord* rec = RecordOf(wind);
  DeregisterWindow(wind);
  ForgetIcon(wind);
  DisposeWindow(wind);
  if (rec) Free(rec);
}

void DrawIcon(WindowPtr wind) {
  IconifyRecord* rec = RecordOf(wind);
  if (!rec) return;
  RgnHandle clip = NewRgn();
  GetClip(clip);
  const Rect& port = wind->portRect;
  // Centres the icon: a port 64 wide starting at 0 puts it from 24 to 40.
  const short left = static_cast<short>(port.left + (port.right - port.left - kSmallIcon) / 2);
  const short top = static_cast<short>(port.top + kIconTop);
  const Rect dest{top, left, static_cast<short>(top + kSmallIcon), static_cast<short>(left + kSmallIcon)};
  PlotSmallIcon(rec->icon, &dest);
  SetClip(clip);
  DisposeRgn(clip);
}

// With a last click at tick 1000 and a double-click time of 30, a click up to tick 1030 opens the
// icon. Down Arrow counts only with Command.
bool OpensIcon(const EventRecord* e, const IconifyRecord* rec) {
  if (e->what == keyDown || e->what == autoKey) {
    const auto ch = static_cast<unsigned char>(e->message & charCodeMask);
    return ch == kReturn || ch == kEnter || (ch == kDownArrow && (e->modifiers & cmdKey));
  }
  // A first click has no earlier one to pair with.
  return e->what == mouseDown && rec->lastHit != 0 && e->when - rec->lastHit <= GetDblTime();
}

short IconEvent(WindowPtr wind, EventRecord* e) {
  IconifyRecord* rec = RecordOf(wind);
  if (!rec || !e) return 1;
  if (OpensIcon(e, rec)) {
    if ((e->modifiers & optionKey) && rec->icon == AppIcon(kAboutIconFamily))
      windowHooks.DoAboutEasterEggs();
    else
      DeiconifyWindow(wind);
    // DeiconifyWindow has freed `rec` and disposed of `wind`, so neither may be used past this
    // point.
    return 1;
  }
  if (e->what != mouseDown) return 1;
  // Zero means no click yet, so a click at tick 0 is stored as 1.
  rec->lastHit = e->when ? e->when : 1;
  Rect limit = ScreenRect();
  limit.left = static_cast<short>(limit.left + 5);
  limit.right = static_cast<short>(limit.right - 5);
  limit.bottom = static_cast<short>(limit.bottom - 5);
  limit.top = static_cast<short>(limit.top + 25);
  const Point before = ContentTopLeft(wind);
  DragWindow(wind, e->where, &limit);
  const Point after = ContentTopLeft(wind);
  // DragWindow returns when the drag is over; a plain click leaves the place unchanged and does
  // not mark the icon as moved.
  if (before.h != after.h || before.v != after.v) rec->moved = 1;
  return 1;
}

short IconClose(WindowPtr wind) {
  IconifyRecord* rec = RecordOf(wind);
  if (rec && IsValidWindowPtr(rec->real)) {
    WindowProcRec* real = WindowProcs(rec->real);
    if (real && real->CloseProc) {
      short agreed = 0;
      // Copied out because a CloseProc that calls CheckWindowDeiconify frees `rec` and disposes of
      // `wind`, which is also why `wind` is checked again below. A zero answer from the CloseProc
      // keeps the icon.
      WindowPtr realWind = rec->real;
      Bracketed(realWind, [&] { agreed = real->CloseProc(realWind); });
      if (!agreed) return 0;
    }
  }
  if (IsValidWindowPtr(wind)) DisposeIconWindow(wind);
  return 1;
}

// The real window's title width in the current port's font; a short
// title does not widen the icon.
short TitleWidth(ConstStr255Param title) {
  short sum = 0;
  for (int i = 1; i <= title[0]; ++i) sum = static_cast<short>(sum + CharWidth(title[i]));
  // A sum of 99 gives 0, while 100 is passed on as it is.
  return sum < 100 ? 0 : sum;
}

}  // namespace

short CanIconifyWindow(WindowPtr wind) { return IsIconWindow(wind) ? 0 : 1; }

void IconifyWindow(WindowPtr real, SInt32 icon) {
  if (!IsValidWindowPtr(real) || IsIconWindow(real)) return;
  if (!MakeRegistries()) return;
  Str255 title;
  GetWTitle(real, title);
  GrafPtr current = nullptr;
  GetPort(&current);
  if (!current) SetPort(real);  // the title is measured in some port's font
  const short width = IconContentWidth(TitleWidth(title));
  SetPort(current);
  auto* rec = reinterpret_cast<IconifyRecord*>(Malloc(sizeof(IconifyRecord)));
  if (!rec) return;
  // Procedures not set below stay null, which callers read as absent.
  std::memset(rec, 0, sizeof *rec);

  // Must come before HideWindow: ActivateFrontWindow looks up the front window itself and would
  // otherwise deactivate the next one.
  if (real == FrontWindow()) ActivateFrontWindow(0);
  HideWindow(real);
  HiliteWindow(real, false);

  RegisterWindowDefProc(kIconWindowDefID, IconWindowDefProc);
  const Rect screen = ScreenRect();
  // Created invisible just below the screen, then moved to its place before it is shown.
  const Rect bounds{screen.bottom, screen.left, static_cast<short>(screen.bottom + kIconHeight),
                    static_cast<short>(screen.left + width)};
  WindowPtr wind = NewCWindow(nullptr, &bounds, title, false, static_cast<int16_t>(kIconWindowDefID * 16),
                              kFirstWindowOfClass, false, 0);
  const WindowProcRec* realProcs = WindowProcs(real);
  rec->rec.verify = kVerifyIconified;
  rec->rec.closeWithConfig = realProcs ? realProcs->closeWithConfig : 0;
  rec->rec.UpdateProc = DrawIcon;
  rec->rec.EventProc = IconEvent;
  rec->rec.CloseProc = IconClose;
  rec->real = real;
  rec->icon = icon ? icon : AppIcon(kDefaultIconFamily);
  rec->lastHit = 0;
  if (wind) {
    SetWRefCon(wind, reinterpret_cast<intptr_t>(rec));
    RegisterWindow(wind, &rec->rec);
  }
  // AppendIcon comes last, so on failure the window is not listed. DisposeIconWindow would then
  // find no record to free, hence the cleanup by hand.
  if (!wind || WindowProcs(wind) != &rec->rec || !AppendIcon(wind)) {
    // An icon that could not be made whole would hide the window for
    // good: the real window comes back instead.
    if (wind) {
      DeregisterWindow(wind);
      DisposeWindow(wind);
    }
    Free(rec);
    ShowWindow(real);
    return;
  }

  WindowMemRec key{real, 0, 0};
  const SInt16 remembered = IsInList(windowMemory, &key);
  if (remembered >= 0) {
    const auto* place = static_cast<const WindowMemRec*>(GetFromList(windowMemory, remembered));
    MoveWindow(wind, place->left, place->top, false);
    RemoveListItem(windowMemory, remembered);
    // The remembered place is used up here; marking the icon as moved makes DeiconifyWindow store
    // its place again.
    rec->moved = 1;
  } else {
    FindFreePlace(wind);
    rec->moved = 0;
  }
  ShowWindow(wind);
}

void DeiconifyWindow(WindowPtr wind) {
  IconifyRecord* rec = RecordOf(wind);
  if (!rec) return;
  WindowPtr real = rec->real;
  if (IsValidWindowPtr(real)) {
    // The icon window marks the position in the window order, so it has to exist until this is
    // done.
    SendBehind(real, wind);
    ShowWindow(real);
    WindowProcRec* procs = WindowProcs(real);
    if (procs && procs->NeedTimeProc) Bracketed(real, [&] { procs->NeedTimeProc(real); });
    // An icon that was never dragged stores nothing and gets a free place next time. The position
    // is read while the icon window still exists.
    if (rec->moved && MakeRegistries()) {
      const Point at = ContentTopLeft(wind);
      WindowMemRec place{real, at.v, at.h};
      AddToZYMList(windowMemory, &place, 0);
    }
  }
  DisposeIconWindow(wind);
}

void CheckWindowDeiconify(WindowPtr real) {
  if (!real) return;
  // From the end, so the latest icon wins.
  for (SInt32 i = IconCount() - 1; i >= 0; --i) {
    WindowPtr icon = IconAt(i);
    IconifyRecord* rec = RecordOf(icon);
    if (rec && rec->real == real) {
      DeiconifyWindow(icon);
      return;
    }
  }
}
