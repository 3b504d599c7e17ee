// Making and disposing of edit records, their text and selection, and the
// settings callers change: hooks, features and justification.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/memory/Memory.h"
#include "platform/textedit/TEInternal.h"

using namespace te_detail;

void TEInit() {}

TEHandle TENew(const Rect* destRect, const Rect* viewRect) {
  if (!destRect || !viewRect) return nullptr;
  // The cleared block leaves the fields not set below at zero, so `styles` is null and the first
  // Layout treats the record as plain.
  auto te = reinterpret_cast<TEHandle>(NewHandleClear(sizeof(TERec)));
  if (!te) return nullptr;
  Handle text = NewHandle(0);
  if (!text) {
    DisposeHandle(reinterpret_cast<Handle>(te));
    return nullptr;
  }
  TERec& r = **te;
  r.destRect = *destRect;
  r.viewRect = *viewRect;
  r.hText = text;
  r.active = 1;
  r.clickLoc = -1;
  GrafPtr port = nullptr;
  GetPort(&port);
  // The port current at creation is kept; PortScope goes back to it whichever port is current
  // later.
  r.inPort = port;
  if (port) {
    r.txFont = port->txFont;
    r.txFace = port->txFace;
    r.txMode = port->txMode;
    r.txSize = port->txSize;
  }
  r.nLines = 1;
  Layout(r);
  return te;
}

TEHandle TEStyleNew(const Rect* destRect, const Rect* viewRect) {
  TEHandle te = TENew(destRect, viewRect);
  if (!te) return nullptr;
  auto* styles = new (std::nothrow) TEStyleRec;
  if (!styles) {
    TEDispose(te);
    return nullptr;
  }
  TERec& r = **te;
  // The run must be in place before the styles are attached, since the lookups expect at least
  // one. RecordStyle also has to read txSize before it becomes -1 below.
  styles->runs.push_back(TERun{0, RecordStyle(r)});
  r.styles = styles;
  // A styled record keeps its styles in the runs, not in these.
  r.txSize = -1;
  // TENew laid the record out as plain; this second pass builds the tables per line.
  Layout(r);
  return te;
}

TEHandle TEStylNew(const Rect* destRect, const Rect* viewRect) {
  return TEStyleNew(destRect, viewRect);
}

void TEDispose(TEHandle te) {
  if (!te) return;
  // The record holds the pointers to its styles and its text, so it is released last.
  delete (**te).styles;
  DisposeHandle((**te).hText);
  DisposeHandle(reinterpret_cast<Handle>(te));
}

void TESetText(const void* text, int32_t length, TEHandle te) {
  if (!te) return;
  TERec& r = **te;
  length = std::clamp<int32_t>(length, 0, kTEMaxLength);
  if (!text) length = 0;
  // The bytes may lie in this record's own text, which the resize moves.
  std::string copy(static_cast<const char*>(text), static_cast<size_t>(length));
  // The handle only grows here. teLength, not the handle's size, tells how much of it is text.
  if (GetHandleSize(r.hText) < length) {
    SetHandleSize(r.hText, length);
    // Leaves the old text, runs and selection as they were.
    if (MemError() != noErr) return;
  }
  if (length) std::memcpy(*r.hText, copy.data(), copy.size());
  if (r.styles) {
    // The whole new text takes the style of the old text's first byte.
    TextStyle first = r.styles->runs.front().style;
    r.styles->runs.assign(1, TERun{0, first});
    r.styles->haveNullStyle = false;
  }
  r.teLength = static_cast<int16_t>(length);
  r.selStart = r.selEnd = r.teLength;
  // Nothing is drawn, so no caret stands on the screen.
  r.caretState = 0;
  r.clikStuff = 0;
  Layout(r);
}

// Hands out the record's own handle, not a copy; its size may exceed teLength.
CharsHandle TEGetText(TEHandle te) { return te ? (**te).hText : nullptr; }

void te_detail::SetSelection(TERec& te, int32_t a, int32_t b) {
  a = std::clamp<int32_t>(a, 0, te.teLength);
  b = std::clamp<int32_t>(b, 0, te.teLength);
  if (a > b) std::swap(a, b);
  // Done before the early return, so a pending style is dropped even when the selection stays the
  // same.
  if (te.styles) te.styles->haveNullStyle = false;
  // An unchanged caret in an active record still goes on when caretState is 0, so that it gets
  // shown.
  if (a == te.selStart && b == te.selEnd && (a != b || te.caretState || !te.active)) return;
  // The old highlight has to go while selStart and selEnd still describe it.
  HideSelection(te);
  te.selStart = static_cast<int16_t>(a);
  te.selEnd = static_cast<int16_t>(b);
  ShowSelection(te);
}

void TESetSelect(int32_t selStart, int32_t selEnd, TEHandle te) {
  if (!te) return;
  (**te).clikStuff = 0;
  SetSelection(**te, selStart, selEnd);
}

void TESetClickLoop(TEClickLoopProcPtr clickLoop, TEHandle te) {
  if (te) (**te).clickLoop = clickLoop;
}

void TESetWordBreak(WordBreakProcPtr wordBreak, TEHandle te) {
  // Existing line breaks stay until the next Layout.
  if (te) (**te).wordBreak = wordBreak;
}

void TEAutoView(Boolean fAuto, TEHandle te) {
  TEFeatureFlag(teFAutoScroll, fAuto ? teBitSet : teBitClear, te);
}

int16_t TEFeatureFlag(int16_t feature, int16_t action, TEHandle te) {
  if (!te || feature < 0 || feature > 15) return 0;
  TERec& r = **te;
  int16_t bit = static_cast<int16_t>(1 << feature);
  // Answers the state before the change; an action other than set or clear only asks. Feature 3 is
  // the bit of value 8.
  int16_t was = (r.features & bit) ? teBitSet : teBitClear;
  if (action == teBitSet) r.features = static_cast<int16_t>(r.features | bit);
  if (action == teBitClear) r.features = static_cast<int16_t>(r.features & ~bit);
  return was;
}

void TESetAlignment(int16_t just, TEHandle te) {
  // Layout does not use the justification, so the line starts stay valid. LineLeft reads it afresh
  // on each call; nothing is redrawn here.
  if (te) (**te).just = just;
}

void TESetJust(int16_t just, TEHandle te) { TESetAlignment(just, te); }
