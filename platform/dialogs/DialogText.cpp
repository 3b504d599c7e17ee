// Edit fields: the dialog's one text-edit record serves the field with the
// focus. Focusing a field loads its text into the record; every change the
// dialog makes (typing, clicks, edit commands) is copied back into the
// field's own text handle, and reads of that handle take the record's text
// first, so a caller that edits the record directly is still seen. A field
// holds at most kMaxFieldText bytes: typing or pasting beyond is refused
// with a beep, since the Pascal-string calls would cut anything longer.
#include <cstring>
#include <string>

#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogState.h"
#include "platform/memory/Memory.h"
#include "platform/system/Beep.h"
#include "platform/textedit/TextEdit.h"
#include "platform/windows/Window.h"

namespace dialogs_internal {

namespace {

TEHandle EnsureRecord(DialogPtr d, const Rect& r) {
  DialogPeek p = Peek(d);
  if (!p->textH) {
    PortSwitch scope(d);
    Rect dest = r, view = r;
    p->textH = TENew(&dest, &view);
  }
  return p->textH;
}

void LoadRecord(DialogPtr d, const DialogItem& item) {
  TEHandle te = Peek(d)->textH;
  std::string text = ItemText(item);
  PortSwitch scope(d);
  TESetText(text.data(), static_cast<int32_t>(text.size()), te);
}

// Keys that insert nothing into a field: backspace, the arrows and
// forward delete.
bool InsertsNothing(unsigned char ch) { return ch == 8 || (ch >= 28 && ch <= 31) || ch == 127; }

// Whether replacing the selection by `inserted` bytes keeps the field
// within its room; beeps when it would not.
bool FitsInField(TEHandle te, int32_t inserted) {
  const TERec& r = **te;
  const int32_t after = r.teLength - (r.selEnd - r.selStart) + inserted;
  if (after <= kMaxFieldText) return true;
  SysBeep(1);
  return false;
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
      PortSwitch scope(d);
      TESetSelect(0, 32767, p->textH);
    }
    return;
  }
  if (p->textH) {
    PortSwitch scope(d);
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
  PortSwitch scope(d);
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
  PortSwitch scope(d);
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
  PortSwitch scope(d);
  TEClick(local, extend, p->textH);
  SyncFocusedText(d);
}

void KeyIntoField(DialogPtr d, unsigned char ch) {
  DialogPeek p = Peek(d);
  if (!p->textH || p->editField < 0) return;
  if (!InsertsNothing(ch) && !FitsInField(p->textH, 1)) return;
  PortSwitch scope(d);
  TEKey(static_cast<int16_t>(ch), p->textH);
  SyncFocusedText(d);
}

void ActivateText(DialogPtr d, bool active) {
  DialogPeek p = Peek(d);
  if (!p->textH || p->editField < 0) return;
  PortSwitch scope(d);
  if (active) TEActivate(p->textH); else TEDeactivate(p->textH);
}

void IdleText(DialogPtr d) {
  DialogPeek p = Peek(d);
  if (!p->textH || p->editField < 0) return;
  PortSwitch scope(d);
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
  PortSwitch scope(d);
  switch (command) {
    case EditCommand::kCut: TECut(p->textH); break;
    case EditCommand::kCopy: TECopy(p->textH); break;
    case EditCommand::kPaste:
      if (!FitsInField(p->textH, TEGetScrapLength())) return;
      TEPaste(p->textH);
      break;
    case EditCommand::kClear: TEDelete(p->textH); break;
  }
  SyncFocusedText(d);
}

}  // namespace dialogs_internal

using namespace dialogs_internal;

void SelectDialogItemText(DialogPtr theDialog, int16_t itemNo, int16_t strtSel, int16_t endSel) {
  if (itemNo == 0) {
    if (IsKnownDialog(theDialog)) FocusField(theDialog, 0, false);
    return;
  }
  DialogItem* item = ItemAt(theDialog, itemNo);
  if (!item || BaseType(item->type) != editText) return;
  FocusField(theDialog, itemNo, false);
  DialogPeek p = Peek(theDialog);
  if (!p->textH || p->editField + 1 != itemNo) return;
  PortSwitch scope(theDialog);
  TESetSelect(strtSel, endSel, p->textH);
}

