// The markers pop-up (see the header).
#include "editor/markers/QorMarkers.h"

#include <algorithm>
#include <cstring>

#include "editor/view/EditorView.h"
#include "editor/windows/EditorWindows.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/StringConstants.h"
#include "platform/events/Events.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "shell/menus/Menus.h"
#include "shell/startup/Options.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/text/MentovaTextEdit.h"

namespace {
// Scans the window's text for markers and entries, lists them in a pop-up and selects the row
// chosen. DoQorMarker drives it: FindQorMarkers builds the rows in text order, CompareQorMarkers
// may reorder them, and QorMarkerMenu makes one item per row in that order. An item number is
// therefore the row's index plus one, and the rows must not change between building the menu and
// using the choice. With Shift down the scan is skipped and the menu holds just the sort switch.
constexpr UInt8 kShiftKeyCode = 56, kOptionKeyCode = 58;
// The header's marker box (its place in DoHeaderClick).
constexpr Rect kMarkerBox{2, 74, 17, 89};

bool Blank(unsigned char c) { return c == ' ' || c == '\t' || (c >= 1 && c <= 4) || c == ','; }
bool LineEnd(unsigned char c) { return c == '\r' || c == '\n'; }

// Stops at a return, not at a line feed. The result may equal length, where there is no character
// to read.
int32_t EndOfLine(const char* t, int32_t i, int32_t length) {
  while (i < length && t[i] != '\r') ++i;
  return i;
}

void Name(QorMarkerRecord* row, const char* t, int32_t from, int32_t to) {
  const int32_t n = std::min<int32_t>(to - from, kMarkerNameRoom - 1);
  std::memcpy(row->name, t + from, static_cast<size_t>(n));
  row->name[n] = 0;
}

int Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
}  // namespace

std::vector<QorMarkerRecord> FindQorMarkers(const char* t, int32_t length) {
  std::vector<QorMarkerRecord> rows;
  int32_t i = 0;
  while (i < length) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (c == '#') {
      const int32_t lineEnd = EndOfLine(t, i, length);
      // For "#> Setup" at offset 0 the name runs from 3 to 8, giving pos 0 and len 8, so the
      // selection includes the "#>". "#>#" is an ordinary comment. Either way the rest of the line
      // is skipped, so a "::" in it makes no row.
      if (i + 1 < length && t[i + 1] == '>' && !(i + 2 < length && t[i + 2] == '#')) {
        int32_t from = i + 2;
        while (from < lineEnd && (Blank(static_cast<unsigned char>(t[from])) || t[from] == '\n')) ++from;
        int32_t to = lineEnd;
        while (to > from && (Blank(static_cast<unsigned char>(t[to - 1])) || LineEnd(static_cast<unsigned char>(t[to - 1]))))
          --to;
        if (to > from) {
          QorMarkerRecord row{};
          Name(&row, t, from, to);
          row.pos = i;
          row.len = to - i;
          row.mark = '>';
          rows.push_back(row);
        }
      }
      i = lineEnd;  // a marker's or a comment's rest of line
      continue;
    }
    if (c == ':' && i + 1 < length && t[i + 1] == ':') {
      int32_t k = i;
      while (k > 0 && (Blank(static_cast<unsigned char>(t[k - 1])) || LineEnd(static_cast<unsigned char>(t[k - 1]))))
        --k;
      int32_t from = 0, to = k;
      // For "My Task":: at offset 0 the closing quote ends the name at 8 and the backward scan
      // stops at 1, just inside the opening quote: pos 1, len 7. Without quotes the name is the
      // line up to the colons, inner blanks included.
      if (k > 0 && t[k - 1] == '"') {
        to = k - 1;
        from = to;
        while (from > 0 && t[from - 1] != '"') --from;
      } else {
        from = k;
        while (from > 0 && !LineEnd(static_cast<unsigned char>(t[from - 1]))) --from;
        while (from < to && (Blank(static_cast<unsigned char>(t[from])) || LineEnd(static_cast<unsigned char>(t[from]))))
          ++from;
        while (to > from && t[to - 1] == ' ') --to;
      }
      if (to > from) {
        QorMarkerRecord row{};
        Name(&row, t, from, to);
        row.pos = from;
        row.len = to - from;
        row.mark = 0;
        rows.push_back(row);
      }
      i += 2;
      continue;
    }
    ++i;
  }
  return rows;
}

int CompareQorMarkers(const QorMarkerRecord* a, const QorMarkerRecord* b) {
  // '>' is greater than 0, so the larger mark has to come first.
  if (a->mark != b->mark) return a->mark > b->mark ? -1 : 1;
  for (int i = 0;; ++i) {
    const int x = Upper(static_cast<unsigned char>(a->name[i])), y = Upper(static_cast<unsigned char>(b->name[i]));
    if (x != y) return x < y ? -1 : 1;
    // Both names ended together. A name that is the beginning of a longer one has already sorted
    // before it, its NUL being the smaller value.
    if (!x) return 0;
  }
}

MenuHandle QorMarkerMenu(const std::vector<QorMarkerRecord>& rows, bool shift) {
  Str255 title;
  const char* empty = GlobalString(sc_EMPTY_STRING);
  CopyCStringToPascal(empty, title);
  MenuHandle menu = NewMenu(kMarkersMenu, title);
  if (!menu) return nullptr;
  SInt16 item = 0;
  for (const QorMarkerRecord& row : rows) {
    MyAppendMenu(menu, row.name, 0);
    ++item;
    if (row.mark) SetItemMark(menu, item, row.mark);
  }
  if (!shift) {
    // The Menu Manager reads "(-" as a disabled dividing line. It takes an item number: with three
    // rows the line is item 4 and the switch item 5.
    const unsigned char line[] = {2, '(', '-'};
    AppendMenu(menu, line);
  }
  MyAppendMenu(menu, ConstantString(SHELL_MENU_NAMES, __smn_alp, "Sort Alphabetically"), 0);
  CheckItem(menu, CountMenuItems(menu), options.sortAlphab != 0);
  return menu;
}

void DoQorMarker(WindowPtr wind, Point) {
  MTEHandle te = EditorText(wind);
  if (!te) return;
  PortSwitch port(wind);
  Rect box = kMarkerBox;
  InsetRect(&box, 1, 1);
  // A second inversion restores the pixels, so every return from here on must invert the box
  // again.
  InvertRect(&box);
  KeyMap keys;
  GetKeys(keys);
  const bool shift = IsKeyDownInMap(keys, kShiftKeyCode), option = IsKeyDownInMap(keys, kOptionKeyCode);

  SetUpWatchCursor();
  std::vector<QorMarkerRecord> rows;
  if (!shift) rows = FindQorMarkers(*reinterpret_cast<Handle>(MTEGetText(te)), MTELength(te));
  // Option reverses the setting for this click without changing it. The stable sort keeps equal
  // names in text order.
  if ((options.sortAlphab != 0) != option)
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QorMarkerRecord& a, const QorMarkerRecord& b) { return CompareQorMarkers(&a, &b) < 0; });
  MenuHandle menu = QorMarkerMenu(rows, shift);
  EndWatchCursor();
  if (!menu) {
    InvertRect(&box);
    return;
  }
  InsertMenu(menu, hierMenu);
  // The inset box is 3, 75, 16, 88, so the corner is v 17, h 76 before the conversion to the
  // global coordinates that the pop-up takes.
  Point corner{static_cast<int16_t>(box.bottom + 1), static_cast<int16_t>(box.left + 1)};
  LocalToGlobal(&corner);
  const SInt32 choice = PopUpMenuSelect(menu, corner.v, corner.h, 0);
  const SInt16 item = static_cast<SInt16>(choice & 0xFFFF);
  // Counted while the menu still exists. DeleteMenu then comes before DisposeMenu, so the menu
  // list never holds a disposed handle.
  const SInt16 last = CountMenuItems(menu);
  DeleteMenu(kMarkersMenu);
  DisposeMenu(menu);
  InvertRect(&box);
  if (choice == 0 || item <= 0) return;
  // The switch is the last item in both forms of the menu; with Shift it is also item 1. The
  // dividing line passes neither this test nor the next.
  if (item == last) {
    options.sortAlphab = !options.sortAlphab;
    SaveOptions(0);
  } else if (item <= static_cast<SInt16>(rows.size())) {
    const QorMarkerRecord& row = rows[static_cast<size_t>(item - 1)];
    MTESetSelect(row.pos, row.pos + row.len, te);
    SetEditorView(wind, 1, 1);
  }
}
