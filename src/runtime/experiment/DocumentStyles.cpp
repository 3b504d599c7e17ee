// Applying and removing the inline style markers of a styled record.

#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Region.h"
#include "runtime/experiment/DocumentStyles.h"

namespace {

// Adds `face` over [from, to). The toggle adds a face the range lacks; a
// range never holds a span of the same face already, as one closes before
// the next opens, so it never takes one away.
void AddFace(TEHandle te, SInt16 from, SInt16 to, Style face) {
  if (from >= to) return;
  TESetSelect(from, to, te);
  TextStyle style;
  style.tsFace = face;
  TESetStyle(doFace + doToggle, &style, false, te);
}

char CharAt(TEHandle te, SInt16 at) { return (*(**te).hText)[at]; }

}  // namespace

void DocumentStyles(TEHandle te) {
  if (!te || !*te || !(**te).hText) return;
  RgnHandle saved = NewRgn();
  RgnHandle empty = NewRgn();
  if (!saved || !empty) {
    if (saved) DisposeRgn(saved);
    if (empty) DisposeRgn(empty);
    return;
  }
  GetClip(saved);
  SetClip(empty);
  SInt16 boldAt = -1, italicAt = -1;
  for (SInt16 i = 0; i < (**te).teLength; ) {
    if (CharAt(te, i) != '@' || i + 1 >= (**te).teLength) {
      ++i;
      continue;
    }
    bool marker = false;
    switch (CharAt(te, static_cast<SInt16>(i + 1))) {
      case 'b':
        if (boldAt < 0) boldAt = i, marker = true;
        break;
      case 'i':
        if (italicAt < 0) italicAt = i, marker = true;
        break;
      case 'e':
        if (boldAt >= 0) {
          AddFace(te, boldAt, i, bold);
          boldAt = -1;
          marker = true;
        }
        if (italicAt >= 0) {
          AddFace(te, italicAt, i, italic);
          italicAt = -1;
          marker = true;
        }
        break;
      default:
        break;
    }
    if (!marker) {
      ++i;
      continue;
    }
    // The walk goes on at the character that moves into the marker's place.
    TESetSelect(i, i + 2, te);
    TEDelete(te);
  }
  SetClip(saved);
  DisposeRgn(saved);
  DisposeRgn(empty);
}
