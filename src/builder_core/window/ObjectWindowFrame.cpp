// The common object window frame: opening and closing in a fixed order so
// every registration made at open is undone at close, display data in the
// script, titles and pull-down items.
#include "builder_core/window/ObjectWindowFrame.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "builder_core/entry/DataEntry.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/events/Events.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "script/edit/EditInterface.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/menus/WindowsMenu.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/WindowPosition.h"
#include "toolkit/windows/RefWindows.h"
#include "toolkit/windows/ZoomDisplay.h"

namespace {

// Edits of display data are no edits of the experiment: the script is not
// marked as changed while they run.
struct QuietEdits {
  // A counter rather than a flag lets quiet scopes nest, and the destructor lowers it again on
  // every way out, early returns included.
  QuietEdits() { ++disableConfigDirty; }
  ~QuietEdits() { --disableConfigDirty; }
  QuietEdits(const QuietEdits&) = delete;
  QuietEdits& operator=(const QuietEdits&) = delete;
};

// Both lookups create the attribute when it is absent, so asking for display data can itself add
// an entry to the script.
EntryRef* DisplayAttrib(EntryRef* ref, const char* attrib, short dataAttr) {
  if (!ref || !attrib) return nullptr;
  return dataAttr ? LocateOrCreateDataAttrib(ref, attrib) : LocateOrCreateAttrib(ref, attrib);
}

// Writes with the same format string ReadNumberTok scans with, so a stored number reads back as
// the same short.
void SetNumberTok(EntryRef* attr, SInt16 which, short value) {
  char text[32];
  std::snprintf(text, sizeof text, GlobalString(sc_NUMBER_READ), value);
  SetOrAddATok(attr, which, text);
}

// Token `which` read as a short number; false when absent or no number.
bool ReadNumberTok(EntryRef* attr, SInt16 which, short* out) {
  // On failure `out` is left untouched, which lets callers preset a default and ignore the result.
  if (which >= CountTokens(attr)) return false;
  const char* text = GetATokWithInfoAndVersions(attr, which, nullptr, nullptr);
  short value = 0;
  if (!text || std::sscanf(text, GlobalString(sc_NUMBER_READ), &value) != 1) return false;
  *out = value;
  return true;
}

// The length byte of a Str255 holds at most 255, so longer titles are cut before the conversion.
void SetPTitle(WindowPtr wind, const std::string& title) {
  Str255 p;
  c2pstrcpy(p, title.substr(0, 255).c_str());
  SetWTitle(wind, p);
}

}  // namespace

// Null, "0" and the false word in any letter case count as unset; any other token, "2" for
// instance, counts as set.
bool FlagTokenSet(const char* token) {
  if (!token) return false;
  if (std::strcmp(token, "0") == 0) return false;
  return strcasecmp(token, GlobalString(sc_FALSE_WORD)) != 0;
}

// The window's refCon must already hold its WindowProcRec, because RegisterWindow is handed that
// pointer whatever the flags say.
void CommonOpenWindow(WindowPtr wind, EntryRef* ref, SInt32 type, short flags) {
  if (flags & co_UntrashRef) UntrashRef(ref);
  if (!(flags & co_NoShowWindow)) ZoomDisplay(ZOOM_AND_SHOW, wind, ref, kDesignZoomTag);
  if (!(flags & co_NoRegister)) RegisterRefWindow(ref, wind, type);
  if (!(flags & co_NoMenu)) AddWindowToMenu(wind);
  RegisterWindow(wind, reinterpret_cast<WindowProcRec*>(GetWRefCon(wind)));
}

void CommonCloseWindow(WindowPtr wind, EntryRef* ref, short flags) {
  if (!(flags & cc_NoRegister)) RefWindowClosed(wind);
  // Runs before the TrashRef below, while the entry can still serve the zoom. The check covers an
  // entry that is null or no longer valid by closing time.
  if (ref && ValidRef(ref)) ZoomDisplay(HIDE_AND_ZOOM, wind, ref, kDesignZoomTag);
  if (!(flags & cc_NoMenu)) RemoveWindowFromMenu(wind);
  if (flags & cc_TrashRef) TrashRef(ref);
  if (flags & cc_FreeData) {
    DisposePtr(reinterpret_cast<Ptr>(GetWRefCon(wind)));
    // Cleared so that the deregistering and closing below cannot find a pointer to the freed
    // block.
    SetWRefCon(wind, 0);
  }
  DeregisterWindow(wind);
  CloseADialog(GetDialogFromWindow(wind), -1);
}

// Tokens 0 to 3 hold left, top, width and height, and the zoom state goes in a "Zoomed"
// sub-attribute. A box with left 40, top 60, right 340, bottom 260 is stored as 40, 60, 300, 200.
// With posOnly only the first two are written.
EntryRef* WriteOutDisplayData(WindowPtr dial, EntryRef* ref, const char* attrib, short posOnly, short dataAttr) {
  QuietEdits quiet;
  EntryRef* attr = DisplayAttrib(ref, attrib, dataAttr);
  if (!attr) return nullptr;
  Rect box{};
  short zoomed = 0;
  GetWindowPosition(dial, &box, &zoomed);
  SetNumberTok(attr, 0, box.left);
  SetNumberTok(attr, 1, box.top);
  if (!posOnly) {
    SetNumberTok(attr, 2, static_cast<short>(box.right - box.left));
    SetNumberTok(attr, 3, static_cast<short>(box.bottom - box.top));
    EntryRef* zoom = LocateOrCreateAttrib(attr, "Zoomed");
    if (zoom) {
      char word[64];
      std::snprintf(word, sizeof word, "%s", GlobalString(zoomed ? sc_TRUE_WORD : sc_FALSE_WORD));
      SetOrAddATok(zoom, 0, word);
    }
  }
  return attr;
}

EntryRef* ReadInDisplayData(WindowPtr dial, EntryRef* ref, const char* attrib, short posOnly, short dataAttr) {
  EntryRef* attr = DisplayAttrib(ref, attrib, dataAttr);
  if (!attr) {
    CenterDial(GetDialogFromWindow(dial), -1, -1);
    return nullptr;
  }
  Rect box{};
  short zoomed = 0;
  GetWindowPosition(dial, &box, &zoomed);
  // The window's present place and size are the defaults, so a missing or unreadable token leaves
  // that value as it is.
  short left = box.left, top = box.top;
  short width = static_cast<short>(box.right - box.left), height = static_cast<short>(box.bottom - box.top);
  // The present zoom state is dropped: only a stored "Zoomed" token can make the window open
  // zoomed.
  zoomed = 0;
  // The left token alone decides whether a position was stored; without it the window is centered,
  // whatever the other tokens hold.
  const bool found = ReadNumberTok(attr, 0, &left);
  ReadNumberTok(attr, 1, &top);
  if (!posOnly) {
    ReadNumberTok(attr, 2, &width);
    ReadNumberTok(attr, 3, &height);
    EntryRef* zoom = LocateAttrib(attr, "Zoomed");
    if (zoom && CountTokens(zoom) > 0) zoomed = FlagTokenSet(GetATokWithInfoAndVersions(zoom, 0, nullptr, nullptr));
  }
  if (found)
    SetWindowPosition(dial, left, top, width, height, zoomed);
  else
    CenterDial(GetDialogFromWindow(dial), -1, -1);
  return attr;
}

void StandardUpdateWindowName(WindowPtr wind, EntryRef* ref, const char* tstr, short first, short textID,
                              const char* tag) {
  char name[kEntryNameBufferSize];
  if (!GetEntryName(name, ref)) return;
  const std::string prefix = tag ? tag : "";
  std::string title;
  // The kind word is left out when the name already contains it, ignoring case: with "Stimulus",
  // the name "Probe1" gives "Stimulus: Probe1", but "stimulus2" stays "stimulus2".
  if (!tstr || strcasestr(name, tstr))
    title = prefix + name;
  else
    title = prefix + tstr + ": " + name;
  SetPTitle(wind, title);
  if (!first) ChangeWindowMenuName(wind);
  if (textID) {
    DialogPtr dial = GetDialogFromWindow(wind);
    Str255 p;
    c2pstrcpy(p, name);
    SetDItemText(dial, textID, p);
    FullSelection(wind, textID);
  }
}

// The title is taken as a pattern for its first "%s" only: any other
// percent sign in it stays as it is, so a title cannot act as a format.
void SetWindowTitle(WindowPtr wind, const char* str) {
  Str255 p;
  GetWTitle(wind, p);
  // A Pascal string keeps its length in byte 0 and its text from byte 1.
  std::string title(reinterpret_cast<const char*>(p + 1), p[0]);
  const size_t at = title.find("%s");
  if (at != std::string::npos) title.replace(at, 2, str ? str : "");
  SetPTitle(wind, title);
}

void DrawPullDownItem(DialogPtr dial, short which, const char* title) {
  // StringWidth and the drawing calls work on the current port, so the switch to the dialog comes
  // before measuring.
  PortSwitch port(dial);
  Str255 text;
  c2pstrcpy(text, title ? title : "");
  const short width = StringWidth(text);
  Rect box{};
  GetDItemRect(dial, which, &box);
  // The 24 extra pixels hold a 3 pixel left margin, a 4 pixel gap, the 12 pixel triangle and 5
  // pixels to its right. A title 60 wide at left 10 gives right 94.
  box.right = static_cast<short>(box.left + width + 24);
  box.bottom = static_cast<short>(box.top + 16);
  SetDItemRect(dial, which, &box);

  const short baseline = static_cast<short>(box.bottom - 4);
  MoveTo(static_cast<short>(box.left + 3), baseline);
  DrawString(text);
  const short titleEnd = static_cast<short>(box.left + 3 + width);

  Rect frame = box;
  // Pulls the frame in by one pixel, leaving the last column and row of the box for the gray
  // shadow lines.
  frame.right = static_cast<short>(frame.right - 1);
  frame.bottom = static_cast<short>(frame.bottom - 1);
  FrameRect(&frame);
  PenPat(&qd.gray);
  MoveTo(static_cast<short>(box.left + 2), static_cast<short>(box.bottom - 1));
  LineTo(static_cast<short>(box.right - 1), static_cast<short>(box.bottom - 1));
  LineTo(static_cast<short>(box.right - 1), static_cast<short>(box.top + 2));
  // The pen pattern persists in the port, so it goes back to black for the triangle and for later
  // drawing.
  PenPat(&qd.black);

  // The triangle row by row: 12 wide at the top, 2 narrower each row.
  const short top = static_cast<short>(baseline - 6);
  for (short row = 0; row < 6; ++row) {
    const short from = static_cast<short>(titleEnd + 4 + row);
    MoveTo(from, static_cast<short>(top + row));
    // LineTo includes its end point: row 0 spans 11 steps and paints 12 pixels, row 5 spans 1 and
    // paints 2.
    LineTo(static_cast<short>(from + 11 - 2 * row), static_cast<short>(top + row));
  }
}

// Returns the chosen item number, the low word of PopUpMenuSelect's result, or 0 when nothing was
// chosen or there is no menu.
short DoPullDownMenu(DialogPtr dial, MenuHandle menu, short which) {
  PortSwitch port(dial);
  Rect box{};
  GetDItemRect(dial, which, &box);
  // Matches the frame drawn by DrawPullDownItem, then goes one pixel further in so the outline is
  // not inverted.
  box.right = static_cast<short>(box.right - 1);
  box.bottom = static_cast<short>(box.bottom - 1);
  InsetRect(&box, 1, 1);
  InvertRect(&box);
  short chosen = 0;
  if (menu) {
    // A Point lists v before h. The 2 undoes the shrinking above, putting the menu's top at the
    // item's original bottom edge.
    Point corner{static_cast<short>(box.bottom + 2), box.left};
    LocalToGlobal(&corner);
    chosen = static_cast<short>(PopUpMenuSelect(menu, corner.v, corner.h, 0) & 0xFFFF);
  } else {
    // Without a menu the item just stays highlighted until the mouse button is released.
    while (WaitMouseUp()) {
    }
  }
  // Inverting the same pixels twice restores them, so `box` must not change between the two calls.
  InvertRect(&box);
  return chosen;
}

SInt32 WindWidth(WindowPtr wind) { return wind->portRect.right - wind->portRect.left; }
SInt32 WindHeight(WindowPtr wind) { return wind->portRect.bottom - wind->portRect.top; }
