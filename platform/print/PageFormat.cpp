// Page formats and print settings: their defaults, the rectangles of a
// page and validation; and the table of live printing objects.
//
// The default page is A4 portrait with margins of 36 points (half an inch)
// on every side, so its adjusted page rectangle lies 36 points inside each
// edge of the sheet.
#include <cmath>
#include <cstring>
#include <map>

#include "platform/print/PrintObjects.h"

const PMPaper kPMPaperA4{595.2755905511812, 841.8897637795276, PMPaperMargins{36, 36, 36, 36}};
const PMPaper kPMPaperLetter{612, 792, PMPaperMargins{36, 36, 36, 36}};

namespace print_detail {
namespace {

// Maps the address a caller holds as its handle to the object behind it. The table does not own
// the objects: PMRelease deletes them. As a local static it is built on first use.
std::map<const void*, Object*>& Live() {
  static std::map<const void*, Object*> live;
  return live;
}

// Needed beside the range checks, because a comparison with NaN is false and a test such as "top <
// 0" would let it through.
bool Finite(const PMRect& r) {
  return std::isfinite(r.top) && std::isfinite(r.left) && std::isfinite(r.bottom) && std::isfinite(r.right);
}

// A sheet that can be printed: from an inch to 200 inches (the largest PDF
// page) on each side, with margins that leave at least a point.
bool ValidPaper(const PMPaper& p) {
  const PMPaperMargins& m = p.margins;
  if (!std::isfinite(p.width) || !std::isfinite(p.height) || !Finite(m)) return false;
  if (p.width < 72 || p.height < 72 || p.width > 14400 || p.height > 14400) return false;
  if (m.top < 0 || m.left < 0 || m.bottom < 0 || m.right < 0) return false;
  // Checked after orientation-free limits on the sheet itself; A4 with its default margins leaves
  // 841.89 - 72 = 769.89 points down and 523.28 across.
  return p.height - m.top - m.bottom >= 1 && p.width - m.left - m.right >= 1;
}

// The edges may touch the bounds, but the rectangle must have area.
bool Inside(const PMRect& r, const PMRect& bounds) {
  return Finite(r) && r.top >= bounds.top && r.left >= bounds.left && r.bottom <= bounds.bottom &&
         r.right <= bounds.right && r.bottom > r.top && r.right > r.left;
}

}  // namespace

// The address is kept apart from the object pointer, since a pointer to a base class need not
// equal the address the caller holds. Registering the same address again replaces the entry.
void Register(Object* object, const void* address) { Live()[address] = object; }

// The caller's pointer is only compared with the table's keys and never read through, so an
// address that is not registered gives null. So does an object of another kind.
Object* Find(const void* address, Kind kind) {
  auto it = Live().find(address);
  return it != Live().end() && it->second->kind == kind ? it->second : nullptr;
}

// The downcast rests on Find having matched the kind.
OpaquePMPageFormat* FindFormat(const void* address) {
  return static_cast<OpaquePMPageFormat*>(Find(address, Kind::kFormat));
}

OpaquePMPrintSettings* FindSettings(const void* address) {
  return static_cast<OpaquePMPrintSettings*>(Find(address, Kind::kSettings));
}

// Takes the entry out without deleting the object; that is left to the caller.
void Forget(const void* address) { Live().erase(address); }

}  // namespace print_detail

using namespace print_detail;

void OpaquePMPageFormat::Reset() {
  paper = kPMPaperA4;
  orientation = kPMPortrait;
  // Without a rectangle of its own, the format's page rectangle follows from the paper and margins
  // each time Geometry is called.
  pageRect.reset();
}

// Works everything out afresh from the paper, which is stored unturned, and the orientation. The
// origin is the corner where the top and left margins meet, so the paper starts at negative
// coordinates: for the default A4 the paper rectangle is (-36, -36, 805.89, 559.28) and the page
// rectangle (0, 0, 769.89, 523.28), as top, left, bottom, right.
Geometry OpaquePMPageFormat::Geometry() const {
  print_detail::Geometry g;
  g.sheet = paper;
  if (orientation == kPMLandscape) {
    // The sheet turned a quarter clockwise: its left edge becomes the top.
    const PMPaperMargins& m = paper.margins;
    // Width and height change places and each margin travels with its edge: left to top, bottom to
    // left, right to bottom, top to right. Letter, 612 by 792, becomes 792 by 612.
    g.sheet = PMPaper{paper.height, paper.width, PMPaperMargins{m.left, m.bottom, m.right, m.top}};
  }
  const PMPaperMargins& m = g.sheet.margins;
  g.paperRect = PMRect{-m.top, -m.left, g.sheet.height - m.top, g.sheet.width - m.left};
  // A rectangle set by the caller is already in the turned sheet's coordinates and is used as it
  // stands.
  g.pageRect = pageRect ? *pageRect
                        : PMRect{0, 0, g.sheet.height - m.top - m.bottom, g.sheet.width - m.left - m.right};
  return g;
}

// The defaults already satisfy PMSessionValidatePrintSettings: from page 1 through all pages, to a
// file.
void OpaquePMPrintSettings::Reset() {
  firstPage = 1;
  lastPage = kPMPrintAllPages;
  jobName = "untitled";
  destination = kPMDestinationFile;
  location.reset();
}

// Objects.

OSStatus PMCreatePrintSettings(PMPrintSettings* printSettings) {
  if (!printSettings) return kPMInvalidParameter;
  auto* s = new OpaquePMPrintSettings;
  s->Reset();
  // From here on the handle is valid: the other calls look it up in the table before they use it.
  Register(s, s);
  *printSettings = s;
  return noErr;
}

OSStatus PMCreatePageFormat(PMPageFormat* pageFormat) {
  if (!pageFormat) return kPMInvalidParameter;
  auto* f = new OpaquePMPageFormat;
  f->Reset();
  Register(f, f);
  *pageFormat = f;
  return noErr;
}

// The kind of the object is not known from the handle, so each kind is tried in turn. Each
// successful retain has to be matched by a PMRelease.
OSStatus PMRetain(PMObject object) {
  for (Kind k : {Kind::kSession, Kind::kSettings, Kind::kFormat})
    if (Object* o = Find(object, k)) {
      ++o->owners;
      return noErr;
    }
  return kPMInvalidObject;
}

OSStatus PMRelease(PMObject object) {
  for (Kind k : {Kind::kSession, Kind::kSettings, Kind::kFormat})
    if (Object* o = Find(object, k)) {
      if (--o->owners == 0) {
        // The entry goes before the object, so the table never points to a deleted one. After the
        // last release the handle gives kPMInvalidObject.
        Forget(object);
        delete o;
      }
      return noErr;
    }
  return kPMInvalidObject;
}

// Page formats.

OSStatus PMGetAdjustedPaperRect(PMPageFormat pageFormat, PMRect* paperRect) {
  // The handle is checked before the result pointer, so a bad handle is the error reported when
  // both are wrong. The other getters keep this order.
  OpaquePMPageFormat* f = FindFormat(pageFormat);
  if (!f) return kPMInvalidPageFormat;
  if (!paperRect) return kPMInvalidParameter;
  *paperRect = f->Geometry().paperRect;
  return noErr;
}

OSStatus PMGetAdjustedPageRect(PMPageFormat pageFormat, PMRect* pageRect) {
  OpaquePMPageFormat* f = FindFormat(pageFormat);
  if (!f) return kPMInvalidPageFormat;
  if (!pageRect) return kPMInvalidParameter;
  *pageRect = f->Geometry().pageRect;
  return noErr;
}

// Accepts a rectangle in the coordinates of the current orientation and cuts it to the sheet, so
// it may reach into the margins but not past the paper. On the default A4, (-50, 0, 900, 500) is
// stored as (-36, 0, 805.89, 500).
OSStatus PMSetAdjustedPageRect(PMPageFormat pageFormat, const PMRect* pageRect) {
  OpaquePMPageFormat* f = FindFormat(pageFormat);
  if (!f) return kPMInvalidPageFormat;
  if (!pageRect) return kPMInvalidParameter;
  if (!Finite(*pageRect) || pageRect->bottom <= pageRect->top || pageRect->right <= pageRect->left)
    return kPMValueOutOfRange;
  const PMRect paper = f->Geometry().paperRect;
  PMRect r{std::max(pageRect->top, paper.top), std::max(pageRect->left, paper.left),
           std::min(pageRect->bottom, paper.bottom), std::min(pageRect->right, paper.right)};
  // A rectangle wholly off the sheet has nothing left after the cut. It is refused, and the one
  // set before stays.
  if (r.bottom <= r.top || r.right <= r.left) return kPMValueOutOfRange;
  f->pageRect = r;
  return noErr;
}

OSStatus PMGetOrientation(PMPageFormat pageFormat, PMOrientation* orientation) {
  OpaquePMPageFormat* f = FindFormat(pageFormat);
  if (!f) return kPMInvalidPageFormat;
  if (!orientation) return kPMInvalidParameter;
  *orientation = f->orientation;
  return noErr;
}

OSStatus PMSetOrientation(PMPageFormat pageFormat, PMOrientation orientation, Boolean) {
  OpaquePMPageFormat* f = FindFormat(pageFormat);
  if (!f) return kPMInvalidPageFormat;
  if (orientation != kPMPortrait && orientation != kPMLandscape) return kPMValueOutOfRange;
  // A rectangle set for the old orientation does not fit the turned sheet, so the change drops it.
  // Setting the same orientation again keeps it.
  if (orientation != f->orientation) f->pageRect.reset();
  f->orientation = orientation;
  return noErr;
}

OSStatus PMGetPageFormatPaper(PMPageFormat pageFormat, PMPaper* paper) {
  OpaquePMPageFormat* f = FindFormat(pageFormat);
  if (!f) return kPMInvalidPageFormat;
  if (!paper) return kPMInvalidParameter;
  *paper = f->paper;
  return noErr;
}

OSStatus PMSetPageFormatPaper(PMPageFormat pageFormat, const PMPaper* paper) {
  OpaquePMPageFormat* f = FindFormat(pageFormat);
  if (!f) return kPMInvalidPageFormat;
  if (!paper) return kPMInvalidParameter;
  if (!ValidPaper(*paper)) return kPMValueOutOfRange;
  f->paper = *paper;
  // Dropped even when the new paper equals the old, so a page rectangle of the caller's own has to
  // be set after the paper.
  f->pageRect.reset();
  return noErr;
}

// Repairs the format in place. Paper and orientation come first, because the page rectangle is
// then judged against the sheet they give; mending either one drops the rectangle, which leaves
// the last test nothing to do.
OSStatus PMSessionValidatePageFormat(PMPrintSession printSession, PMPageFormat pageFormat, Boolean* changed) {
  if (!Find(printSession, Kind::kSession)) return kPMInvalidPrintSession;
  OpaquePMPageFormat* f = FindFormat(pageFormat);
  if (!f) return kPMInvalidPageFormat;
  bool fixed = false;
  if (!ValidPaper(f->paper)) {
    f->paper = kPMPaperA4;
    f->pageRect.reset();
    fixed = true;
  }
  if (f->orientation != kPMPortrait && f->orientation != kPMLandscape) {
    f->orientation = kPMPortrait;
    f->pageRect.reset();
    fixed = true;
  }
  if (f->pageRect && !Inside(*f->pageRect, f->Geometry().paperRect)) {
    f->pageRect.reset();
    fixed = true;
  }
  // The caller may pass null when it does not need to know whether something was repaired.
  if (changed) *changed = fixed;
  return noErr;
}

// Print settings.

OSStatus PMGetFirstPage(PMPrintSettings printSettings, UInt32* first) {
  OpaquePMPrintSettings* s = FindSettings(printSettings);
  if (!s) return kPMInvalidPrintSettings;
  if (!first) return kPMInvalidParameter;
  *first = s->firstPage;
  return noErr;
}

// Takes the number as given, with no check against the last page, so the two can be set in either
// order. PMSessionValidatePrintSettings puts a bad pair right.
OSStatus PMSetFirstPage(PMPrintSettings printSettings, UInt32 first, Boolean) {
  OpaquePMPrintSettings* s = FindSettings(printSettings);
  if (!s) return kPMInvalidPrintSettings;
  s->firstPage = first;
  return noErr;
}

OSStatus PMGetLastPage(PMPrintSettings printSettings, UInt32* last) {
  OpaquePMPrintSettings* s = FindSettings(printSettings);
  if (!s) return kPMInvalidPrintSettings;
  if (!last) return kPMInvalidParameter;
  *last = s->lastPage;
  return noErr;
}

OSStatus PMSetLastPage(PMPrintSettings printSettings, UInt32 last, Boolean) {
  OpaquePMPrintSettings* s = FindSettings(printSettings);
  if (!s) return kPMInvalidPrintSettings;
  s->lastPage = last;
  return noErr;
}

OSStatus PMSetJobName(PMPrintSettings printSettings, ConstStr255Param name) {
  OpaquePMPrintSettings* s = FindSettings(printSettings);
  if (!s) return kPMInvalidPrintSettings;
  if (!name) return kPMInvalidParameter;
  // The first byte of a Pascal string is its length: the bytes 3, J, o, b give "Job". A length of
  // 0 gives an empty job name.
  s->jobName.assign(reinterpret_cast<const char*>(name + 1), name[0]);
  return noErr;
}

OSStatus PMGetJobName(PMPrintSettings printSettings, Str255 name) {
  OpaquePMPrintSettings* s = FindSettings(printSettings);
  if (!s) return kPMInvalidPrintSettings;
  if (!name) return kPMInvalidParameter;
  // The length has to fit in one byte, so a longer name is cut to 255 characters. With the length
  // byte that fills the 256 bytes of a Str255; no closing zero is written.
  const size_t n = std::min<size_t>(s->jobName.size(), 255);
  name[0] = uint8_t(n);
  std::memcpy(name + 1, s->jobName.data(), n);
  return noErr;
}

OSStatus PMSessionValidatePrintSettings(PMPrintSession printSession, PMPrintSettings printSettings,
                                        Boolean* changed) {
  if (!Find(printSession, Kind::kSession)) return kPMInvalidPrintSession;
  OpaquePMPrintSettings* s = FindSettings(printSettings);
  if (!s) return kPMInvalidPrintSettings;
  bool fixed = false;
  // The first page is mended before the last is compared with it: with both at 0, the first
  // becomes 1, the last is then too small and becomes all pages. A range of 5 to 3 becomes 5
  // through all pages.
  if (s->firstPage < 1) {
    s->firstPage = 1;
    fixed = true;
  }
  if (s->lastPage < s->firstPage) {
    s->lastPage = kPMPrintAllPages;
    fixed = true;
  }
  // A file is the one destination accepted; another value is replaced and reported as a change.
  if (s->destination != kPMDestinationFile) {
    s->destination = kPMDestinationFile;
    fixed = true;
  }
  if (changed) *changed = fixed;
  return noErr;
}
