// Dialog and alert templates ('DLOG', 'ALRT') and item lists ('DITL'), with
// the icons, pictures and controls their items name, in a resource file
// taken from the input. Every dialog is made, drawn, has its items read,
// hidden, shown and edited; every item list is made into a dialog of its
// own and appended to another; every alert runs until a filter answers it.
#include <cstring>

#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/windows/Window.h"
#include "support/FuzzSupport.h"

namespace {

// Answers the alert's first item after a few events, so that an alert
// with no button still ends.
int g_filterCalls = 0;
Boolean EndSoon(DialogPtr, EventRecord*, int16_t* itemHit) {
  if (++g_filterCalls < 4) return false;
  *itemHit = 1;
  return true;
}

void Exercise(DialogPtr d) {
  // The screen is small: bring the items onto it so they are drawn.
  MoveWindow(d, 4, 24, false);
  DrawDialog(d);
  const int16_t count = CountDITL(d);
  for (int16_t i = 0; i <= count + 1 && i < 64; ++i) {
    int16_t type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(d, i, &type, &h, &box);
    if (i < 1 || i > count) continue;
    const int16_t kind = static_cast<int16_t>(type & ~itemDisable);
    if (kind == statText || kind == editText) {
      Str255 text;
      GetDialogItemText(h, text);
      SetDialogItemText(h, text);
    }
    HideDialogItem(d, i);
    ShowDialogItem(d, i);
  }
  DrawDialog(d);
}

Handle Copy(Handle resource) {
  if (!resource || !*resource) return nullptr;
  Handle h = resource;
  return HandToHand(&h) == noErr ? h : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::UseDesktop();
  fuzz::OpenedResources file(data, size);
  if (!file.IsOpen()) return 0;
  static const unsigned char kParams[][8] = {"\x03one", "\x02^1", "\x00", "\x05^0^3^"};
  ParamText(kParams[0], kParams[1], kParams[2], kParams[3]);

  int made = 0;
  for (SInt16 id : file.IDs('DLOG')) {
    if (++made > 4) break;
    if (DialogPtr d = GetNewDialog(id, nullptr, kFirstWindowOfClass)) {
      Exercise(d);
      DisposeDialog(d);
    }
  }
  made = 0;
  for (SInt16 id : file.IDs('DITL')) {
    if (++made > 4) break;
    Handle items = Copy(Get1Resource('DITL', id));
    if (!items) continue;
    const Rect bounds{40, 20, 200, 300};
    static const unsigned char kTitle[] = "\x01T";
    DialogPtr d = NewColorDialog(nullptr, &bounds, kTitle, true, 1, kFirstWindowOfClass, false, 0, items);
    if (!d) {
      DisposeHandle(items);
      continue;
    }
    Exercise(d);
    if (Handle more = Copy(Get1Resource('DITL', id))) {
      AppendDITL(d, more, appendDITLBottom);
      DisposeHandle(more);
      Exercise(d);
      ShortenDITL(d, static_cast<int16_t>(CountDITL(d) / 2));
      Exercise(d);
    }
    DisposeDialog(d);
  }
  made = 0;
  for (SInt16 id : file.IDs('ALRT')) {
    if (++made > 4) break;
    g_filterCalls = 0;
    ResetAlertStage();
    (void)Alert(id, EndSoon);
    g_filterCalls = 0;
    (void)NoteAlert(id, EndSoon);
    FlushEvents(everyEvent, 0);
  }
  return 0;
}
