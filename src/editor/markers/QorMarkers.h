// The markers pop-up of an editor window's header: one row per marker line
// ("#>" and a name) and per entry ("name::") of the text, sorted on demand,
// and the sort switch; choosing a row selects it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Types.h"
#include "platform/menus/Menu.h"
#include "platform/windows/Window.h"

constexpr SInt16 kMarkersMenu = 399;
constexpr int kMarkerNameRoom = 100;

struct QorMarkerRecord {
  char name[kMarkerNameRoom];  // NUL-terminated, at most 99 characters
  int32_t pos;                 // where the row's selection begins
  int32_t len;                 // its length: a long marker name still selects to its end
  int8_t mark;                 // '>' a marker line, 0 an entry
};

// The rows of `text` in text order.
std::vector<QorMarkerRecord> FindQorMarkers(const char* text, int32_t length);
// Marker lines before entries, by name without regard to case.
int CompareQorMarkers(const QorMarkerRecord* a, const QorMarkerRecord* b);
// Menu 399 for the rows (none while `shift`): rows, a separator, the sort switch.
MenuHandle QorMarkerMenu(const std::vector<QorMarkerRecord>& rows, bool shift);
// A click at `where` in the header's marker box.
void DoQorMarker(WindowPtr wind, Point where);
