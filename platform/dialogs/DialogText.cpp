// Edit fields: the dialog's one text-edit record serves the field with the
// focus. Focusing a field loads its text into the record; every change the
// dialog makes (typing, clicks, edit commands) is copied back into the
// field's own text handle, and reads of that handle take the record's text
// first, so a caller that edits the record directly is still seen.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogState.h"
#include "platform/memory/Memory.h"
#include "platform/windows/Window.h"

// The text-edit service is switched on here once it is built in.
#if defined(MENTOVA_DIALOGS_WITH_TEXTEDIT)
#include "platform/textedit/TextEdit.h"

namespace dialogs_internal {

namespace {

TEHandle EnsureRecord(DialogPtr d, const Rect& r) {
  DialogPeek p = Peek(d);
  if (!p->textH) {
    DialogPortScope scope(d);
    Rect dest = r, view = r;
    p->textH = TENew(&dest, &view);
  }
  return p->textH;
}

void LoadRecord(DialogPtr d, const DialogItem& item) {
  TEHandle te = Peek(d)->textH;
  std::string text = ItemText(item);
  DialogPortScope scope(d);
  TESetText(text.data(), static_cast<int32_t>(text.size()), te);
}

}  // namespace

void FocusField(DialogPtr d, int16_t itemNo, bool selectAll) {
  if (!IsKnownDialog(d)) return;
  DialogPeek p = Peek(d);
  int16_t old = static_cast<int16_t>(p->editField + 1);
  SyncFocusedText(d);
  DialogItem* item = ItemAt(d, itemNo);
  if (!item || BaseType(item->type) != editText) itemNo = 0;
  if (old == itemNo) {
    if (itemNo && selectAll) {
      DialogPortScope scope(d);
      TESetSelect(0, 32767, p->textH);
    }
    return;
  }
  if (p->textH) {
    DialogPortScope scope(d);
    TEDeactivate(p->textH);
  }
  p->editField = static_cast<int16_t>(itemNo - 1);
  // The old field now draws from its own text, without caret or selection.
  if (old) DrawItem(d, old);
  if (!itemNo) return;
  if (!EnsureRecord(d, item->rect)) {
    p->editField = -1;
    return;
  }
  DialogPortScope scope(d);
  TEHandle te = p->textH;
  (**te).destRect = item->rect;
  (**te).viewRect = item->rect;
  LoadRecord(d, *item);
  if (selectAll) {
    TESetSelect(0, 32767, te);
  } else {
    TESetSelect(0, 0, te);
  }
  if (reinterpret_cast<WindowPeek>(d)->hilited) TEActivate(te);
  DrawItem(d, itemNo);
}

void SyncFocusedText(DialogPtr d) {
  if (!IsKnownDialog(d)) return;
  DialogPeek p = Peek(d);
  if (p->editField < 0 || !p->textH) return;
  DialogItem* item = ItemAt(d, static_cast<int16_t>(p->editField + 1));
  if (!item || !item->handle) return;
  TEHandle te = p->textH;
  Handle text = (**te).hText;
  Size length = (**te).teLength;
  if (!text) return;
  SetHandleSize(item->handle, length);
  if (MemError() != noErr) return;
  if (length) std::memcpy(*item->handle, *text, static_cast<size_t>(length));
}

void ReloadFocusedText(DialogPtr d) {
  if (!IsKnownDialog(d)) return;
  DialogPeek p = Peek(d);
  DialogItem* item = ItemAt(d, static_cast<int16_t>(p->editField + 1));
  if (!item || !p->textH) return;
  LoadRecord(d, *item);
  DialogPortScope scope(d);
  TESetSelect(32767, 32767, p->textH);
}

void DrawFieldText(DialogPtr d, int16_t itemNo, const Rect& r) {
  DialogPeek p = Peek(d);
  if (p->textH && p->editField + 1 == itemNo) {
    Rect area = r;
    TEUpdate(&area, p->textH);
    return;
  }
  DialogItem* item = ItemAt(d, itemNo);
  if (item) DrawWrappedText(ItemText(*item), r);
}

void ClickInField(DialogPtr d, Point local, bool extend) {
  DialogPeek p = Peek(d);
  if (!p->textH || p->editField < 0) return;
  DialogPortScope scope(d);
  TEClick(local, extend, p->textH);
  SyncFocusedText(d);
}

void KeyIntoField(DialogPtr d, unsigned char ch) {
  DialogPeek p = Peek(d);
  if (!p->textH || p->editField < 0) return;
  DialogPortScope scope(d);
  TEKey(static_cast<int16_t>(ch), p->textH);
  SyncFocusedText(d);
}

void ActivateText(DialogPtr d, bool active) {
  DialogPeek p = Peek(d);
  if (!p->textH || p->editField < 0) return;
  DialogPortScope scope(d);
  if (active) TEActivate(p->textH); else TEDeactivate(p->textH);
}

void IdleText(DialogPtr d) {
  DialogPeek p = Peek(d);
  if (!p->textH || p->editField < 0) return;
  DialogPortScope scope(d);
  TEIdle(p->textH);
}

void DisposeText(DialogPtr d) {
  DialogPeek p = Peek(d);
  if (!p->textH) return;
  TEDispose(p->textH);
  p->textH = nullptr;
  p->editField = -1;
}

void EditField(DialogPtr d, EditCommand command) {
  if (!IsKnownDialog(d)) return;
  DialogPeek p = Peek(d);
  if (!p->textH || p->editField < 0) return;
  DialogPortScope scope(d);
  switch (command) {
    case EditCommand::kCut: TECut(p->textH); break;
    case EditCommand::kCopy: TECopy(p->textH); break;
    case EditCommand::kPaste: TEPaste(p->textH); break;
    case EditCommand::kClear: TEDelete(p->textH); break;
  }
  SyncFocusedText(d);
}

}  // namespace dialogs_internal

#else
#include "platform/graphics/Drawing.h"

namespace dialogs_internal {

// Until the text-edit service is built in, a field keeps its selection in
// the dialog's state and edits its own text handle directly.

namespace {

DialogItem* Focused(DialogPtr d) {
  return ItemAt(d, static_cast<int16_t>(Peek(d)->editField + 1));
}

void Redraw(DialogPtr d) {
  int16_t itemNo = static_cast<int16_t>(Peek(d)->editField + 1);
  DialogItem* item = ItemAt(d, itemNo);
  if (!item || IsHidden(*item)) return;
  DialogPortScope scope(d);
  Rect r = item->rect;
  EraseRect(&r);
  DrawItem(d, itemNo);
}

void Replace(DialogPtr d, const std::string& with) {
  DialogState* st = Peek(d)->state;
  DialogItem* item = Focused(d);
  if (!item) return;
  std::string text = ItemText(*item);
  size_t a = std::min<size_t>(static_cast<size_t>(st->selStart), text.size());
  size_t b = std::min<size_t>(static_cast<size_t>(st->selEnd), text.size());
  if (b < a) std::swap(a, b);
  if (text.size() - (b - a) + with.size() > 32767) return;
  text.replace(a, b - a, with);
  SetItemText(*item, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  st->selStart = st->selEnd = static_cast<int16_t>(a + with.size());
  Redraw(d);
}

}  // namespace

void FocusField(DialogPtr d, int16_t itemNo, bool selectAll) {
  if (!IsKnownDialog(d)) return;
  DialogPeek p = Peek(d);
  DialogItem* item = ItemAt(d, itemNo);
  if (!item || BaseType(item->type) != editText) itemNo = 0;
  p->editField = static_cast<int16_t>(itemNo - 1);
  if (!itemNo) return;
  int16_t length = static_cast<int16_t>(ItemText(*item).size());
  p->state->selStart = 0;
  p->state->selEnd = selectAll ? length : 0;
}

void SyncFocusedText(DialogPtr) {}

void ReloadFocusedText(DialogPtr d) {
  DialogItem* item = Focused(d);
  if (!item) return;
  auto length = static_cast<int16_t>(ItemText(*item).size());
  Peek(d)->state->selStart = Peek(d)->state->selEnd = length;
}

void DrawFieldText(DialogPtr d, int16_t itemNo, const Rect& r) {
  DialogItem* item = ItemAt(d, itemNo);
  if (item) DrawWrappedText(ItemText(*item), r);
}

void ClickInField(DialogPtr d, Point, bool) { ReloadFocusedText(d); }

void KeyIntoField(DialogPtr d, unsigned char ch) {
  DialogState* st = Peek(d)->state;
  if (ch == 8) {
    if (st->selStart == st->selEnd && st->selStart > 0) --st->selStart;
    Replace(d, std::string());
  } else if (ch >= 32 || ch == '\r') {
    Replace(d, std::string(1, static_cast<char>(ch)));
  }
}

void ActivateText(DialogPtr, bool) {}
void IdleText(DialogPtr) {}

void DisposeText(DialogPtr d) { Peek(d)->editField = -1; }

void EditField(DialogPtr d, EditCommand command) {
  if (!IsKnownDialog(d) || !Focused(d)) return;
  // Without the text-edit service there is no clipboard to cut to or paste
  // from; only clearing is done.
  if (command == EditCommand::kClear) Replace(d, std::string());
}

}  // namespace dialogs_internal
#endif
