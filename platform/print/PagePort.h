// The port of a printed page: an off-screen colour port over the sheet
// whose drawing procedures are replaced by ones that draw into the page of
// the PDF document, one unit a point. Lines, shapes, regions, polygons,
// text, copied bits and pictures (drawn through these same procedures)
// land on the page as vector drawing and text with the screen's fonts and
// metrics; the port's own pixels are never drawn into.
#pragma once

#include <memory>

#include "platform/graphics/port/Port.h"
#include "platform/print/Printing.h"

typedef struct _cairo cairo_t;

class PagePort {
 public:
  // A port over `paper` (the format's coordinates) drawing into cr, or into
  // nothing when cr is null. Null with *err set when memory is short.
  static std::unique_ptr<PagePort> Create(cairo_t* cr, const PMRect& paper, OSErr* err);
  ~PagePort();
  PagePort(const PagePort&) = delete;
  PagePort& operator=(const PagePort&) = delete;

  GrafPtr Port() const { return port_; }
  // Stops drawing on the page: the port's procedures fall back to the
  // standard ones, which draw into its own unseen pixels.
  void Detach();

 private:
  PagePort() = default;
  GrafPtr port_ = nullptr;
  QDProcs procs_{};
};
