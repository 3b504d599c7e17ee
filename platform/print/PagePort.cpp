// The page port's life: an off-screen world at one bit over the sheet
// (its pixels are never drawn into, so the smallest depth serves) with the
// page's procedures installed.
#include "platform/print/PagePort.h"

#include <cmath>

#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/print/PageDrawing.h"

namespace print_detail {
namespace {
Page* g_page = nullptr;
}  // namespace

Page* CurrentPage() { return g_page && g_page->port == qd.thePort ? g_page : nullptr; }
void SetCurrentPage(Page* page) { g_page = page; }

}  // namespace print_detail

namespace {

using namespace print_detail;

// The page of each page port, kept beside it (one page is open at a time).
struct PortPage {
  PagePort* owner = nullptr;
  Page page;
};
PortPage g_open;

}  // namespace

std::unique_ptr<PagePort> PagePort::Create(cairo_t* cr, const PMRect& paper, OSErr* err) {
  const Rect bounds{PinToPlane(int32_t(std::floor(paper.top))), PinToPlane(int32_t(std::floor(paper.left))),
                    PinToPlane(int32_t(std::ceil(paper.bottom))), PinToPlane(int32_t(std::ceil(paper.right)))};
  std::unique_ptr<PagePort> page(new PagePort);
  GWorldPtr world = nullptr;
  const QDErr made = NewGWorld(&world, 1, &bounds, nullptr, nullptr, 0);
  if (made != noErr || !world) {
    *err = made != noErr ? made : OSErr(memFullErr);
    return nullptr;
  }
  page->port_ = world;
  SetStdCProcs(&page->procs_);
  page->procs_.textProc = PageText;
  page->procs_.lineProc = PageLine;
  page->procs_.rectProc = PageRect;
  page->procs_.rRectProc = PageRRect;
  page->procs_.ovalProc = PageOval;
  page->procs_.arcProc = PageArc;
  page->procs_.polyProc = PagePoly;
  page->procs_.rgnProc = PageRgn;
  page->procs_.bitsProc = PageBits;
  page->procs_.commentProc = PageComment;
  world->grafProcs = &page->procs_;

  g_open.owner = page.get();
  g_open.page = Page{cr, world, bounds.left - paper.left, bounds.top - paper.top};
  SetCurrentPage(&g_open.page);
  *err = noErr;
  return page;
}

void PagePort::Detach() {
  if (g_open.owner != this) return;
  SetCurrentPage(nullptr);
  g_open = PortPage{};
}

PagePort::~PagePort() {
  Detach();
  if (port_) DisposeGWorld(port_);
}
