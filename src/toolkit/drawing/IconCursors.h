// Cursors made from small icons. An icon cursor is a handle: one of
// exactly 68 bytes holds a black-and-white cursor record, any other is a
// colour cursor; the calls below tell them apart by that size alone.
#pragma once

#include "platform/base/Types.h"

constexpr Size kIconCursorBytes = 68;
// The application's colour cursor that colour icon cursors are made from.
constexpr SInt16 kIconCursorTemplateID = 128;
constexpr Size kIconCursorHotSpotBytes = 4;  // 'iCRS': vertical, horizontal

// Builds a cursor from the small icon family `extID` and stores its handle
// in `*cursor`: the one-bit icon and mask (a black square without them),
// the hot spot from the 'iCRS' of the same ID ((0, 0) without it), and the
// colour member that suits the deepest screen when there is one. Null when
// memory is short.
void SmallIcon2Cursor(SInt32 extID, Handle* cursor);
// Makes the icon cursor current.
void UseIconCursor(Handle cursor);
// Releases an icon cursor; null is ignored.
void DisposeIconCursor(Handle cursor);
