// The system's cursors (I-beam, crosshair, plus, watch) and GetCursor, which
// finds a cursor by ID: a 'CURS' resource of the open files first (the
// program's own cursors, or a replacement of a system one), else one of the
// built-in images. The current cursor and its nested hiding are in
// platform/graphics/icons/Cursor.h.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/icons/Cursor.h"

enum : int16_t { iBeamCursor = 1, crossCursor = 2, plusCursor = 3, watchCursor = 4 };

// The cursor with that ID, or null (resNotFound in MemError) when neither
// a resource nor a built-in one has it. The handle belongs to the layer and
// stays valid for the whole run; it holds the record with its hot spot in
// host order (a resource's copied from its bytes at this call).
CursHandle GetCursor(int16_t cursorID);

// The built-in image of a system cursor, or null for other IDs.
const Cursor* SystemCursor(int16_t cursorID);

// Makes the cursor with that ID current; false (and the cursor unchanged)
// when there is none.
bool SetCursorByID(int16_t cursorID);
