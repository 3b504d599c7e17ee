// Key maps: the per-dialog key equivalents in front of the universal
// filter, and the form of it that also ends a modal loop when idle.
#include "platform/controls/Control.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"

const unsigned char* keyMapping = nullptr;
const unsigned char** keyMappingPtr = &keyMapping;

namespace {

constexpr unsigned char kEnterChar = 3;
constexpr unsigned char kReturnChar = 13;
constexpr unsigned char kEscapeChar = 27;
constexpr unsigned char kEscapeKey = 53;

bool IsInactiveControl(DialogPtr dial, short item) {
  if (!(GetDItemType(dial, item) & ctrlItem)) return false;
  auto c = reinterpret_cast<ControlHandle>(GetDItemCtl(dial, item));
  return c && GetControlHilite(c) == kInactiveHilite;
}

}  // namespace

Boolean KeyFilter(DialogPtr dial, EventRecord* event, int16_t* hit) {
  if (!dial || !event) return false;
  const unsigned char* map = keyMapping;
  if (!map) return SuperKeyFilter(GetDialogWindow(dial), event, hit);
  const bool commandOnly = map[0] == '#' || map[0] == '*';
  const bool thenSuper = map[0] == '*';
  const unsigned char* pairs = commandOnly ? map + 1 : map;

  int16_t unused = 0;
  if (!hit) hit = &unused;
  auto ch = static_cast<unsigned char>(event->message & charCodeMask);
  // Escape presses what period does: Cancel, in a map that answers plain
  // keys. A Command-only map leaves plain keys, Escape too, to its dialog.
  if (!commandOnly && event->what == keyDown && ch == kEscapeChar &&
      ((event->message & keyCodeMask) >> 8) == kEscapeKey)
    ch = '.';
  if (!commandOnly && event->what == keyDown && (ch == kReturnChar || ch == kEnterChar)) {
    const short item = GetDialogDefaultItem(dial);
    *hit = item;
    if (item <= 0 || IsInactiveControl(dial, item)) return false;
    FakeClick(dial, item);
    return true;
  }
  if (event->what == keyDown && (!commandOnly || (event->modifiers & cmdKey))) {
    // A key byte without its item ends the map, so a map cut short is not
    // read beyond its end.
    for (const unsigned char* p = pairs; p[0] && p[1]; p += 2) {
      if (p[0] != ch) continue;
      *hit = p[1];
      if (IsShownDItem(dial, p[1]) && !IsInactiveControl(dial, p[1])) {
        FakeClick(dial, p[1]);
        return true;
      }
    }
  }
  return thenSuper ? SuperKeyFilter(GetDialogWindow(dial), event, hit) : false;
}

Boolean KeyFilterWithNulls(WindowPtr wind, EventRecord* event, int16_t* hit) {
  if (!event) return false;
  if (KeyFilter(GetDialogFromWindow(wind), event, hit)) return true;
  if (event->what != nullEvent) return false;
  if (hit) *hit = 0;
  return true;
}
