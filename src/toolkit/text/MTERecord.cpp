// The text engine's record and registry: creating and disposing records,
// telling them from system text-edit handles, the text store, the drawing
// bracket, the accessors, and the rectangle conversions.
#include <cstddef>
#include <cstring>
#include <string>

#include "foundations/environment/LogFile.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "toolkit/text/MTEInternal.h"

// Keeps the engine's records in one array of handles and uses membership in it to decide whether a
// handle is the engine's own or a system text-edit handle to pass on. MTENew enters a record only
// once it is complete, and MTEDispose takes it out before freeing its memory. MTEOf searches the
// array, while MTEOfFast first compares with last_mte, which therefore has to be cleared on every
// dispose. New text goes through SizeMTEText, which may move the store, and then to MTECalText for
// layout. SetUpState and RestoreState bracket drawing, and the second needs the port that the
// first made current.
MTEHandle* MTEs = nullptr;
int16_t MTEcount = 0;
MTEHandle last_mte = nullptr;

namespace {

// Entries `MTEs` has room for; it grows one entry at a time and never shrinks.
int16_t registryRoom = 0;

// MTEcount is a 16-bit count, so one more record would overflow it.
constexpr int16_t kMaxRecords = 32767;

// The block size of a record whose table holds `entries` line starts.
Size RecordSize(int32_t entries) {
  const Size size = static_cast<Size>(offsetof(MTERec, lineStarts)) + static_cast<Size>(entries) * 4;
  // The declared one-entry table and any tail padding are part of sizeof, so a small table never
  // makes the block shorter than the struct itself.
  return size < static_cast<Size>(sizeof(MTERec)) ? static_cast<Size>(sizeof(MTERec)) : size;
}

// Makes room for one more registry entry; false when memory is short.
bool GrowRegistry() {
  if (MTEcount >= kMaxRecords) return false;
  if (MTEcount < registryRoom) return true;
  const SInt32 bytes = static_cast<SInt32>((registryRoom + 1) * sizeof(MTEHandle));
  Ptr grown = MTEs ? Realloc(reinterpret_cast<Ptr>(MTEs), bytes) : Malloc(bytes);
  // MTEs and registryRoom change only after the block is obtained, so a failure leaves both as
  // they were.
  if (!grown) return false;
  MTEs = reinterpret_cast<MTEHandle*>(grown);
  ++registryRoom;
  return true;
}

int16_t Pin16(int32_t v) {
  if (v > 32767) return 32767;
  // The lower limit is -32767, so -40000 and -32768 both give -32767 and a pinned value can be
  // negated within 16 bits.
  if (v < -32767) return -32767;
  return static_cast<int16_t>(v);
}

}  // namespace

int16_t MTEPin(int32_t v) { return Pin16(v); }

short HandleIsMTE(Handle h) {
  if (!h || !MTEs) return 0;
  // Only handle values are compared and h is not dereferenced, so a handle of another kind can be
  // asked about.
  for (int i = MTEcount - 1; i >= 0; --i)
    if (reinterpret_cast<Handle>(MTEs[i]) == h) return 1;
  return 0;
}

MTEPtr MTEOf(MTEHandle h) { return HandleIsMTE(reinterpret_cast<Handle>(h)) ? *h : nullptr; }

MTEPtr MTEOfFast(MTEHandle h) {
  // A hit skips the search. It holds only because MTEDispose clears last_mte; otherwise a disposed
  // handle would be dereferenced here.
  if (h && h == last_mte) return *h;
  if (!HandleIsMTE(reinterpret_cast<Handle>(h))) return nullptr;
  last_mte = h;
  return *h;
}

MTEHandle MTENew(const Rect* dest, const Rect* view) {
  // Registry room comes first, so that adding the entry at the end cannot fail once the record is
  // built.
  if (!dest || !view || !GrowRegistry()) return nullptr;
  auto h = reinterpret_cast<MTEHandle>(MallocHandle(RecordSize(2), 0));
  if (!h) return nullptr;
  Handle text = MallocHandle(1, 0);
  if (!text) {
    FreeHandle(reinterpret_cast<Handle>(h));
    return nullptr;
  }
  text[0][0] = 0;

  GrafPtr port = nullptr;
  GetPort(&port);
  FontInfo info{};
  if (port) GetFontInfo(&info);

  MTERec& r = **h;
  std::memset(static_cast<void*>(&r), 0, static_cast<size_t>(RecordSize(2)));
  ShortToLongBox(&r.destRect, dest);
  // Text starts 3 pixels right of the rectangle passed in: left 10 is stored as 13. MTESetDest
  // adds no such inset, so a rectangle read with MTEGetDest can be set again unchanged.
  r.destRect.left += 3;
  r.viewRect = *view;
  r.selRect.left = r.destRect.left;
  r.selRect.right = view->right;
  // With ascent 12, descent 3 and leading 1 a line is 16 high; without a current port it is 0.
  r.lineHeight = static_cast<int16_t>(info.ascent + info.descent + info.leading);
  r.fontAscent = info.ascent;
  if (port) {
    r.txFont = port->txFont;
    r.txFace = port->txFace;
    r.txSize = port->txSize;
    r.txMode = port->txMode;
  }
  r.inPort = port;
  r.active = 1;
  r.hText = text;
  r.caretAtStart = 1;
  r.nLines = 1;
  MTELineStartsOf(r)[0] = 0;
  MTELineStartsOf(r)[1] = 1;

  MTEs[MTEcount++] = h;
  return h;
}

void MTEDispose(MTEHandle h) {
  if (!HandleIsMTE(reinterpret_cast<Handle>(h))) {
    if (h) TEDispose(SystemTE(h));
    return;
  }
  int i = MTEcount - 1;
  while (MTEs[i] != h) --i;
  // Closing the gap by shifting keeps the remaining handles in creation order.
  for (; i + 1 < MTEcount; ++i) MTEs[i] = MTEs[i + 1];
  --MTEcount;
  last_mte = nullptr;
  FreeHandle((**h).hText);
  FreeHandle(reinterpret_cast<Handle>(h));
}

void MTEMemoryMessage() {
  MsgPrint(GlobalString(sc_MEMORY_ERROR), 10, "Out of memory for editing.", ALLOW_EXIT + EXIT_DEFAULT,
           LogFP);
}

bool SizeMTEText(int32_t length, int16_t how, MTEHandle h) {
  int64_t want = length;
  // Extending counts from the current length: 10 bytes held and 5 more make 15, and 16 are needed
  // with the NUL. The sum is 64-bit, so it cannot wrap before the check.
  if (how == mte_EXTEND_SIZE) want += (**h).teLength;
  // A store beyond what a 32-bit length can count cannot be had either.
  if (want < 0 || want >= INT32_MAX) {
    MTEMemoryMessage();
    return false;
  }
  const Size need = static_cast<Size>(want + 1);
  // The store is never shrunk here, and teLength is left for the caller to set.
  if (GetHandleSize((**h).hText) >= need) return true;
  Handle grown = ResizeHandle((**h).hText, need);
  if (!grown) {
    MTEMemoryMessage();
    return false;
  }
  (**h).hText = grown;
  return true;
}

// The record's block holds `entries` line starts; false (the block as it
// was) when it cannot grow. A block that cannot shrink stays larger.
bool MTESizeLineTable(MTEHandle h, int32_t entries) {
  // The handle stays the same, so the registry entry holds, but the block may move: fetch pointers
  // and references into the record again afterwards.
  SetHandleSize(reinterpret_cast<Handle>(h), RecordSize(entries));
  if (MemError() == noErr) return true;
  return GetHandleSize(reinterpret_cast<Handle>(h)) >= RecordSize(entries);
}

int32_t MTELineTableRoom(MTEHandle h) {
  // This is capacity, which can exceed the nLines + 1 entries in use when the block could not
  // shrink.
  const Size bytes = GetHandleSize(reinterpret_cast<Handle>(h)) - static_cast<Size>(offsetof(MTERec, lineStarts));
  return static_cast<int32_t>(bytes / 4);
}

void SetUpState(MTEGrafState* state, MTEHandle h, const Rect* area) {
  GetPort(&state->port);
  GrafPtr port = (**h).inPort ? (**h).inPort : state->port;
  state->clip = nullptr;
  state->font = state->mode = state->face = state->size = 0;
  if (!port) return;
  SetPort(port);
  state->font = port->txFont;
  state->mode = port->txMode;
  state->face = port->txFace;
  state->size = port->txSize;
  const MTERec& r = **h;
  TextFont(r.txFont);
  TextFace(r.txFace);
  TextSize(r.txSize);
  TextMode(r.txMode);
  if (!area) return;
  RgnHandle saved = NewRgn();
  RgnHandle narrowed = NewRgn();
  if (saved && narrowed) {
    GetClip(saved);
    RectRgn(narrowed, area);
    SectRgn(narrowed, saved, narrowed);
    SetClip(narrowed);
    state->clip = saved;
    // The old clip now belongs to the state and RestoreState disposes it; clearing the local keeps
    // it from being freed below.
    saved = nullptr;
  }
  if (saved) DisposeRgn(saved);
  if (narrowed) DisposeRgn(narrowed);
}

void RestoreState(MTEGrafState* state) {
  GrafPtr port = nullptr;
  // The settings go back to whatever port is current, so it must still be the one SetUpState
  // chose; the earlier port is made current only at the end.
  GetPort(&port);
  if (!port) return;
  TextFont(state->font);
  TextFace(state->face);
  TextSize(state->size);
  TextMode(state->mode);
  if (state->clip) {
    SetClip(state->clip);
    DisposeRgn(state->clip);
    state->clip = nullptr;
  }
  SetPort(state->port);
}

void MTESetText(const void* text, int32_t length, MTEHandle h) {
  if (!HandleIsMTE(reinterpret_cast<Handle>(h))) {
    if (h) TESetText(text, length, SystemTE(h));
    return;
  }
  if (length < 0 || !text) length = 0;
  // Bytes from the store itself would move with it.
  std::string copy;
  const char* store = *(**h).hText;
  const char* from = static_cast<const char*>(text);
  if (length > 0 && from >= store && from < store + GetHandleSize((**h).hText)) {
    copy.assign(from, static_cast<size_t>(length));
    from = copy.data();
  }
  if (!SizeMTEText(length, mte_SET_SIZE, h)) return;
  MTERec& r = **h;
  if (length > 0) std::memmove(*r.hText, from, static_cast<size_t>(length));
  (*r.hText)[length] = 0;
  r.teLength = length;
  MTECalText(h);
}

Handle MTEGetText(MTEHandle h) {
  if (MTEPtr r = MTEOfFast(h)) return r->hText;
  return h ? TEGetText(SystemTE(h)) : nullptr;
}

int32_t MTELength(MTEHandle h) {
  if (MTEPtr r = MTEOf(h)) return r->teLength;
  return h ? (**SystemTE(h)).teLength : 0;
}

int32_t MTENLines(MTEHandle h) {
  if (MTEPtr r = MTEOfFast(h)) return r->nLines;
  return h ? (**SystemTE(h)).nLines : 0;
}

int32_t MTELineStarts(MTEHandle h, int32_t line) {
  if (line < 0) line = 0;
  if (MTEPtr r = MTEOfFast(h)) {
    // The table has nLines + 1 entries, so nLines is a valid index and gives teLength + 1.
    if (line > r->nLines) line = r->nLines;
    return MTELineStartsOf(*r)[line];
  }
  if (!h) return 0;
  const TERec& te = **SystemTE(h);
  if (line > te.nLines) line = te.nLines;
  return te.lineStarts[line];
}

int32_t MTESelStart(MTEHandle h) {
  if (MTEPtr r = MTEOfFast(h)) return r->selStart;
  return h ? (**SystemTE(h)).selStart : 0;
}

int32_t MTESelEnd(MTEHandle h) {
  if (MTEPtr r = MTEOfFast(h)) return r->selEnd;
  return h ? (**SystemTE(h)).selEnd : 0;
}

void MTEGetView(Rect* view, MTEHandle h) {
  if (!view || !h) return;
  if (MTEPtr r = MTEOf(h))
    *view = r->viewRect;
  else
    *view = (**SystemTE(h)).viewRect;
}

void MTESetView(const Rect* view, MTEHandle h) {
  if (!view || !h) return;
  if (MTEPtr r = MTEOf(h)) {
    r->viewRect = *view;
    // The selection band runs to the view's right edge, so it follows the view; its left edge
    // likewise follows destRect in MTESetDest.
    r->selRect.right = view->right;
  } else {
    (**SystemTE(h)).viewRect = *view;
  }
}

void MTEGetDest(MTERect* dest, MTEHandle h) {
  if (!dest || !h) return;
  if (MTEPtr r = MTEOf(h))
    *dest = r->destRect;
  else
    ShortToLongBox(dest, &(**SystemTE(h)).destRect);
}

void MTESetDest(const MTERect* dest, MTEHandle h) {
  if (!dest || !h) return;
  if (MTEPtr r = MTEOf(h)) {
    r->destRect = *dest;
    r->selRect.left = dest->left;
  } else {
    LongToShortBox(&(**SystemTE(h)).destRect, dest);
  }
}

void MTESetTextInfo(int16_t font, int16_t size, int16_t face, int16_t mode, int16_t height,
                    int16_t ascent, MTEHandle h) {
  if (!h) return;
  if (MTEPtr r = MTEOf(h)) {
    r->txFont = font;
    r->txSize = size;
    r->txFace = static_cast<Style>(face & 0xFF);
    r->txMode = mode;
    r->lineHeight = height;
    r->fontAscent = ascent;
    return;
  }
  TERec& te = **SystemTE(h);
  // A styled record keeps its fonts in its runs.
  if (te.txSize > 0) {
    te.txFont = font;
    te.txSize = size;
    te.txFace = static_cast<Style>(face & 0xFF);
    te.txMode = mode;
  }
  te.lineHeight = height;
  te.fontAscent = ascent;
}

short MTEGetNewline(MTEHandle h) {
  if (MTEPtr r = MTEOf(h)) return r->crOnly;
  return h ? (**SystemTE(h)).crOnly : 0;
}

void MTESetNewline(MTEHandle h, short crOnly) {
  if (MTEPtr r = MTEOf(h))
    r->crOnly = crOnly;
  else if (h)
    (**SystemTE(h)).crOnly = crOnly;
}

GrafPtr MTEGetPort(MTEHandle h) {
  if (MTEPtr r = MTEOf(h)) return r->inPort;
  return h ? (**SystemTE(h)).inPort : nullptr;
}

void MTESetPort(GrafPtr port, MTEHandle h) {
  if (MTEPtr r = MTEOf(h))
    r->inPort = port;
  else if (h)
    (**SystemTE(h)).inPort = port;
}

short MTEGetActive(MTEHandle h) {
  if (MTEPtr r = MTEOf(h)) return r->active;
  return h ? (**SystemTE(h)).active : 0;
}

void MTESetClikLoop(TEClickLoopProcPtr clikLoop, MTEHandle h) {
  if (MTEPtr r = MTEOf(h))
    r->clikLoop = clikLoop;
  else if (h)
    TESetClickLoop(clikLoop, SystemTE(h));
}

void MTESetClikStuff(MTEHandle h, short value) {
  // The record keeps the opposite sense: 0 is stored as 1, and 5 as 0.
  if (MTEPtr r = MTEOf(h))
    r->caretAtStart = value == 0 ? 1 : 0;
  else if (h)
    (**SystemTE(h)).clikStuff = value;
}

void ShortToLongBox(MTERect* out, const Rect* in) {
  if (!out || !in) return;
  *out = MTERect{in->top, in->left, in->bottom, in->right};
}

short LongToShortBox(Rect* out, const MTERect* in) {
  if (!out || !in) return 0;
  *out = Rect{Pin16(in->top), Pin16(in->left), Pin16(in->bottom), Pin16(in->right)};
  // The clamped rectangle is written either way. Top 40000 and bottom 40100 both become 32767 and
  // answer 0, while top -50 and bottom 60000 can answer 1, with bottom cut to 32767.
  if (in->left > 32767 || in->right < -32767 || in->top > 32767 || in->bottom < -32767) return 0;
  return 1;
}
