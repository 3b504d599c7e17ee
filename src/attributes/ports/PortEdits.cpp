// New points and deletions.
#include "attributes/ports/PortEdits.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "attributes/AttributeHooks.h"
#include "attributes/ports/ControlsWindow.h"
#include "attributes/ports/PortDrawing.h"
#include "attributes/ports/PortRead.h"
#include "attributes/ports/PortTokens.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "script/read/EntryTable.h"

namespace {

void Refuse(const char* text) { MsgPrint("Positions", 0, text, ALLOW_OK | OK_DEFAULT, nullptr); }

// A negative h or v leaves that axis untouched, which is how the cross shape keeps one axis of a
// point centred.
void SetPercent(GBPoint* p, short h, short v) {
  if (!p) return;
  if (h >= 0) {
    p->horiz_p = percentage;
    p->where.h = h;
  }
  if (v >= 0) {
    p->vert_p = percentage;
    p->where.v = v;
  }
}

// Rows count from 0 in list order. The -1 for a port that is not in the list is what lets
// DeleteBox refuse it.
short RowOf(GBBox* list, GBBox* box) {
  short row = 0;
  for (GBBox* b = list; b; b = b->next, row++)
    if (b == box) return row;
  return -1;
}

}  // namespace

// The walk to the end starts at the alignment point, so a port without one gets no points. If
// memory runs out partway, the points made so far stay linked and the first of them is returned.
GBPoint* AddPoints(GBBox* gbbox, short count, const char* name) {
  if (!gbbox || !gbbox->points || count <= 0) return nullptr;
  GBPoint* last = gbbox->points;
  while (last->next) last = last->next;
  GBPoint* first = nullptr;
  // The number carries on from point to point within one call and starts at 1 again in the next
  // call, where OKNewName skips the names already in use.
  short number = 1;
  for (short i = 0; i < count; i++) {
    char text[kPortNameSize];
    if (name) {
      CopyPortName(text, name);
    } else {
      // Names an entry, a reserved word or a catalogue type take the next number.
      for (;; number++) {
        std::snprintf(text, sizeof text, "New Position %hd", number);
        if (attributeHooks.OKNewName(text) || number == 32767) break;
      }
      number++;
    }
    GBPoint* p = NewGBPoint(gbbox);
    if (!p) break;
    p->horiz_p = p->vert_p = pa_center;
    CopyPortName(p->entryName, text);
    CopyPortName(p->name, text);
    CopyPortName(p->origName, text);
    // Just the two display names become length-prefixed; entryName stays NUL-terminated because
    // the entry calls and stricmp_2 read it directly.
    CtoPstr(p->name);
    CtoPstr(p->origName);
    std::string entry(text);
    char block[] = "PositionDefinitions";
    AllocNewEntryInBlock(entry.data(), 1, block);
    last->next = p;
    last = p;
    if (!first) first = p;
  }
  return first;
}

// The count matters for the circle alone and in_name for the single point alone. A type without a
// case, such as new_no_points, gives null.
GBPoint* AddPointsToBox(GBBox* gbbox, short type, short inset, short count, const char* in_name) {
  switch (type) {
    case new_one_point: return AddPoints(gbbox, 1, in_name);
    case new_square:
    case new_cross: {
      // The first of the five stays at the centre set by AddPoints; the other four are placed
      // below. The test on p in the loops covers a chain cut short by lack of memory.
      GBPoint* first = AddPoints(gbbox, 5, nullptr);
      if (!first) return nullptr;
      // With an inset of 20, far is 80 and the corners run 20,20, then 80,20, then 80,80, then
      // 20,80.
      const short far = static_cast<short>(100 - inset);
      GBPoint* p = first->next;
      if (type == new_square) {
        const short hs[] = {inset, far, far, inset};
        const short vs[] = {inset, inset, far, far};
        for (int i = 0; i < 4 && p; i++, p = p->next) SetPercent(p, hs[i], vs[i]);
      } else {
        const short hs[] = {-1, far, -1, inset};
        const short vs[] = {inset, -1, far, -1};
        for (int i = 0; i < 4 && p; i++, p = p->next) SetPercent(p, hs[i], vs[i]);
      }
      return first;
    }
    case new_circle: {
      // Without points on the circle only its centre is made.
      const short around = count > 0 ? count : 0;
      GBPoint* first = AddPoints(gbbox, static_cast<short>(around + 1), nullptr);
      if (!first) return nullptr;
      // The radius is in percent of the port: an inset of 10 gives 40, so the first point on the
      // circle lies at 90,50. Later ones go clockwise, since v grows downward.
      const double r = 50 - inset;
      GBPoint* p = first->next;
      for (short i = 0; i < around && p; i++, p = p->next) {
        const double a = i * 6.28318 / around;
        SetPercent(p, static_cast<short>(r * std::cos(a) + 50), static_cast<short>(r * std::sin(a) + 50));
      }
      return first;
    }
    default: return nullptr;
  }
}

// The search looks at the successor of prev, so the alignment point at the head is never matched
// and yields 0.
short DeletePoint(GBPoint* points, GBPoint* del) {
  if (!points || !del) return 0;
  if (del->notEntry) {
    Refuse("You cannot delete that point.");
    return 0;
  }
  // Row 0 is the first point after the alignment point, the same numbering FindIthPoint uses.
  short row = 0;
  for (GBPoint* prev = points; prev->next; prev = prev->next, row++) {
    if (prev->next != del) continue;
    prev->next = del->next;
    std::string entry(del->entryName);
    DeleteEntry(entry.data());
    // The window must go while the record still exists, because del->wind is the pointer to it
    // used here.
    if (del->wind) DisposeWindow(del->wind);
    del->wind = nullptr;
    if (curPoint == del) curPoint = nullptr;
    Free(del);
    if (pointsList) LDelRow(1, row, pointsList);
    return 1;
  }
  return 0;
}

short BoxCanBeDeleted(GBBox* del) {
  if (!del) return 0;
  if (del->notEntry) {
    Refuse("You cannot delete that port.");
    return 0;
  }
  if (stricmp_2(del->entryName, kEntireScreen) == 0) {
    Refuse("You cannot delete the default port.");
    return 0;
  }
  return 1;
}

short DeleteBox(GBBox** list, GBBox* del) {
  if (!list || !BoxCanBeDeleted(del)) return 0;
  // The row has to be taken before unlinking; afterwards RowOf would return -1 and the list row
  // could not be removed.
  const short row = RowOf(*list, del);
  if (row < 0) return 0;
  // Walking the links rather than the records lets removal of the first port update *list without
  // a special case.
  for (GBBox** link = list; *link; link = &(*link)->next)
    if (*link == del) {
      *link = del->next;
      break;
    }
  std::string entry(del->entryName);
  DeleteEntry(entry.data());
  if (curBox == del) curBox = nullptr;
  if (screenPort == del) screenPort = nullptr;
  // KillStructure frees along next, so without this cut the ports after the deleted one would be
  // freed too.
  del->next = nullptr;
  KillStructure(del);
  if (portsList) LDelRow(1, row, portsList);
  return 1;
}

void DeleteSelectedItems(short points_only) {
  for (GBBox* b = boxes; b;) {
    GBBox* next = b->next;
    if (b->selected) {
      if (points_only) {
        for (GBPoint* p = b->points ? b->points->next : nullptr; p;) {
          GBPoint* after = p->next;
          if (p->selected) DeletePoint(b->points, p);
          p = after;
        }
      } else if (BoxCanBeDeleted(b)) {
        // The points go first because DeletePoint also removes their script entries, while
        // KillStructure just frees the records. A refused point ends the loop, which would
        // otherwise retry it forever.
        while (b->points && b->points->next)
          if (!DeletePoint(b->points, b->points->next)) break;
        DeleteBox(&boxes, b);
      }
    }
    b = next;
  }
  DrawArea(1);
  CorrectPortsAndPointsMenu();
}
