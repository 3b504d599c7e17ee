// Printing an editor window's text: re-laid out at the page width, tab
// bytes shown as their spaces, page after page until every line is out;
// the window's own text, view and clip come back unchanged.
#include <cstring>
#include <vector>

#include "editor/text/TabEncoding.h"
#include "editor/view/EditorView.h"
#include "editor/windows/EditorWindows.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/memory/Memory.h"
#include "toolkit/print/MentovaPrint.h"

namespace {
// Room above the text for the page header.
constexpr int16_t kPageHeaderRoom = 24;
}  // namespace

// The text is deactivated so that no selection or caret is drawn on the pages, and activated again
// when the print call returns. MentovaPrint gets DoPrintEditorWindow as its callback, with the
// window as its data.
void PrintEditorWindow(WindowPtr wind) {
  EditorRec* rec = EditorOf(wind);
  MTEHandle te = EditorText(wind);
  if (!rec || !te) return;
  MTEDeactivate(te);
  MentovaPrint(DoPrintEditorWindow, wind, rec->file.name);
  MTEActivate(te);
}

// Borrows the window's own text record for the pages: it saves what it will change, lays the text
// out for paper, draws it page by page, then puts all of it back. It reads the print globals, so
// they must be set before it runs.
short DoPrintEditorWindow(void* data) {
  WindowPtr wind = static_cast<WindowPtr>(data);
  EditorRec* rec = EditorOf(wind);
  MTEHandle te = EditorText(wind);
  if (!rec || !te) return 1;
  const PMRect page = g_PrintRect;

  PortSwitch port(wind);
  RgnHandle savedClip = NewRgn();
  if (savedClip) GetClip(savedClip);
  Rect none{0, 0, 0, 0};
  // With an empty clip, nothing done to the text below shows in the window.
  ClipRect(&none);

  const int32_t length = MTELength(te);
  const int32_t selStart = MTESelStart(te), selEnd = MTESelEnd(te);
  std::vector<char> original(static_cast<size_t>(length));
  if (length) std::memcpy(original.data(), *reinterpret_cast<Handle>(MTEGetText(te)), static_cast<size_t>(length));
  Rect savedView;
  MTEGetView(&savedView, te);
  MTERect savedDest;
  MTEGetDest(&savedDest, te);
  const GrafPtr textPort = MTEGetPort(te);
  const short crOnly = MTEGetNewline(te);
  // Help text keeps its styles: it is printed without the tab, font and line-break changes, and
  // the restoring below skips the same steps.
  const bool styled = rec->type == E_HELP;

  if (!styled) {
    PrintingMessage("Converting tabs\xC9");
    std::vector<char> working(static_cast<size_t>(TranslateTabs(nullptr, original.data(), length)));
    TranslateTabs(working.data(), original.data(), length);
    MTESetText(working.data(), static_cast<int32_t>(working.size()), te);
    MTESetTextInfo(kMonacoFont, 9, bold, kEditorTextMode, kEditorLine, 9, te);
  }
  Rect view{static_cast<int16_t>(page.top + kPageHeaderRoom), static_cast<int16_t>(page.left),
            static_cast<int16_t>(page.bottom), static_cast<int16_t>(page.right)};
  MTERect dest;
  ShortToLongBox(&dest, &view);
  MTESetView(&view, te);
  MTESetDest(&dest, te);
  // Long lines now break at the page width instead of running off the paper.
  if (!styled) MTESetNewline(te, 0);
  // The line table must be rebuilt for the new width before the lines are counted for `total`.
  MTECalText(te);

  // Only whole lines count. A page from 0 to 734 leaves 710 pixels under the header room, which is
  // 59 lines of 12.
  const int32_t viewLines = (view.bottom - view.top) / kEditorLine;
  const int32_t total = MTENLines(te);
  int32_t printed = 0;
  // Without a line of room `printed` would never grow, so the loop does not start.
  for (short pageNo = 1; printed < total && viewLines > 0; ++pageNo) {
    if (!StartPrintPage(rec->file.name, pageNo, g_PrintSession, g_Port)) break;
    // The text points at the printer's port only while it draws; it goes back before the page
    // ends, so leaving the loop finds it in its own port.
    MTESetPort(g_Port, te);
    TextFont(kMonacoFont);
    TextFace(bold);
    TextSize(9);
    MTEUpdate(&view, te);
    MTESetPort(textPort, te);
    if (EndPrintPage(g_PrintSession)) break;
    // Moved, not scrolled: nothing is drawn between pages.
    dest.top -= viewLines * kEditorLine;
    dest.bottom -= viewLines * kEditorLine;
    MTESetDest(&dest, te);
    // With 59 lines a page and 130 in all, this runs 59, 118, 177, which makes three pages.
    printed += viewLines;
  }

  SetPort(wind);
  MTESetPort(textPort, te);
  MTESetView(&savedView, te);
  MTESetDest(&savedDest, te);
  if (!styled) {
    MTESetTextInfo(kMonacoFont, 9, normal, kEditorTextMode, kEditorLine, 9, te);
    MTESetText(original.data(), length, te);
    MTESetNewline(te, crOnly);
  }
  MTECalText(te);
  // The selection comes after the text and its line table, since the saved positions only fit the
  // original bytes.
  MTESetSelect(selStart, selEnd, te);
  if (savedClip) {
    SetClip(savedClip);
    DisposeRgn(savedClip);
  }
  return 1;
}
