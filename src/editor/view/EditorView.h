// An editor window's view: whole 12-pixel lines of its text, the
// destination rectangle that scrolls it and the two scroll bars kept in
// agreement; paging, scroll-bar tracking, keeping the selection in view,
// scrolling while a selection is dragged, the layout after a size
// change, zoom and grow, redrawing and printing.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"
#include "platform/controls/Control.h"
#include "platform/textedit/TextEdit.h"
#include "platform/windows/Window.h"

void Pages(WindowPtr wind, int16_t code, short moveCursor, short shift);
void ResetScrolls(WindowPtr wind, short redrawOptional, short needRgn);
void ScrollEffect(WindowPtr wind);
void ScrollBar(ControlHandle cntrl, int16_t part);
void DoAScroll(WindowPtr wind, Point where);
// The click loop of every editor text (a TEClickLoopProcPtr); always true.
Boolean MyClick(TEHandle te);
short SetEditorView(WindowPtr wind, short middle, short useStart);
void ResetItemsAfterResize(WindowPtr wind, short saveRight, short saveBottom);
void ZoomEditorWindow(WindowPtr wind, short which, Point where);
void GrowEditorWindow(WindowPtr wind, Point where);
void RedrawTextEdit(WindowPtr wind, short recalc, const Rect* in_box);
void PrintEditorWindow(WindowPtr wind);
short DoPrintEditorWindow(void* wind);

// The text view of a window of content W by H with header height h:
// (2, h + 2) to (W - 17, h + 2 + v), v the height left cut to whole lines.
void EditorViewRect(int16_t width, int16_t height, int16_t header, Rect* view);
// The view lines V and text lines N of a window.
int32_t ViewLines(WindowPtr wind);
int32_t TextLines(WindowPtr wind);
