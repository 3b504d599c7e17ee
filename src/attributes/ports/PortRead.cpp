// Reading the script form of ports and points (see PortModel.h for the
// records); the editor's globals live here.
#include "attributes/ports/PortRead.h"

#include <cstring>
#include <string>

#include "attributes/AttributeHooks.h"
#include "attributes/ports/PortTokens.h"
#include "attributes/ports/PortWrite.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

// The list owns the records, while screenPort and curBox point into it after ReadFromScript. Code
// that frees a port must clear those pointers, as DeleteBox does.
GBBox* boxes = nullptr;
GBBox* screenPort = nullptr;
GBBox* curBox = nullptr;
GBPoint* curPoint = nullptr;
short point_mode = 0;
short regMode = 0;
short entry_locked = 0;
short swidth = 0;
short sheight = 0;
Rect GBScreenRect = {0, 0, 0, 0};
short useColor = 0;
char portNameBuffer[kPortNameSize] = {0};
WindowPtr area = nullptr;
ListHandle portsList = nullptr;
ListHandle pointsList = nullptr;
MenuHandle shapeMenu = nullptr;

namespace {

// "Display" of the builder data: shown unless a token other than "TRUE".
short ReadDisplay(EntryRef* ref) {
  EntryRef* data = attributeHooks.LocateDataAttrib(ref, "Display");
  const char* text = data ? GetATokWithInfoAndVersions(data, 0, nullptr, nullptr) : nullptr;
  return !text || stricmp_2(text, "TRUE") == 0;
}

// The script text is compared with the titles in the shape menu, so the menu items must stay in
// the order of the shape constants. A missing token, menu or match gives the rectangle.
short ReadShape(EntryRef* ref) {
  const char* text = AttribToken(ref, "Shape", 0);
  if (!text) return rect_shape;
  // The copy keeps the comparison independent of how long the token pointer stays valid during the
  // menu calls.
  const std::string shape = text;
  for (short item = rect_shape; item <= ellip_shape; item++) {
    const std::string menuText = ShapeItemText(item);
    if (!menuText.empty() && stricmp_2(menuText.c_str(), shape.c_str()) == 0) return item;
  }
  return rect_shape;
}

bool LockedTrue(EntryRef* ref) {
  if (!LocateAttrib(ref, "Locked")) return false;
  return TokenIsTrue(AttribToken(ref, "Locked", 0));
}

// Reads token `which` of `ref` and hands the text (or null) to `use`.
template <typename Use>
void WithToken(EntryRef* ref, short which, Use use) {
  const char* text = GetATokWithInfoAndVersions(ref, which, nullptr, nullptr);
  // Null is passed on as null, not as empty text, because some callbacks treat a missing token
  // differently from an empty one.
  const std::string copy = text ? text : "";
  use(text ? copy.c_str() : nullptr);
}

void SetPascalNames(char* name, char* origName, const char* text) {
  CopyPortName(name, text);
  CopyPortName(origName, text);
  CtoPstr(name);
  CtoPstr(origName);
}

// The port's modes serve as defaults here, so ReadPort must have read the port's position first.
void ReadAlignmentPoint(GBBox* box, EntryRef* ref) {
  GBPoint* hot = NewGBPoint(box);
  box->points = box->hotspot = hot;
  if (!hot) return;  // out of memory, reported: the port has no points
  EntryRef* attr = LocateAttrib(ref, "AlignmentPoint");
  const bool hasTokens = attr && CountTokens(attr) > 0;
  if (hasTokens) {
    bool both = false;
    WithToken(attr, 0, [&](const char* t) { FigureNumberOrPos(t, &hot->where.h, &hot->horiz_p, 0, box->horiz_p); });
    WithToken(attr, 1, [&](const char* t) {
      // The point counts as placed by hand when the second token exists; with the first alone it
      // still follows the port.
      both = t != nullptr;
      FigureNumberOrPos(t, &hot->where.v, &hot->vert_p, 0, box->vert_p);
    });
    hot->auto_hp = both ? 0 : 1;
    ReadWindowPos(attr, &hot->windowPos);
  } else {
    // Missing, or emptied when the point went back to following the port.
    auto follow = [](short mode) -> short { return mode == pa_none || mode == percentage ? short{pa_center} : mode; };
    hot->auto_hp = 1;
    // A port at the right of the screen gets its alignment point at its own right edge, so a port
    // 320 wide on a 640 screen starts at 640 - 320 = 320. Pixel and percent positions name no
    // edge, so they give the centre.
    hot->horiz_p = follow(box->horiz_p);
    hot->vert_p = follow(box->vert_p);
    hot->windowPos = {-1, -1};
    if (attr) ReadWindowPos(attr, &hot->windowPos);
  }
  SetPascalNames(hot->name, hot->origName, kAlignmentPointName);
  hot->relToBox_h = hot->relToBox_v = 1;
  hot->locked = 1;
}

// The test of text[0] is needed because strchr also finds the terminating NUL; without it an empty
// token would count as measured in the port.
bool MeasuredInPort(const char* text) { return !text || (text[0] && std::strchr("PpBb", text[0]) != nullptr); }

// Tokens 0 to 2 hold the horizontal position, its reference and the label alignment; tokens 3 to 5
// hold the same for the vertical axis.
GBPoint* ReadPoint(GBBox* box, EntryRef* ref, bool inlinePoint) {
  GBPoint* p = NewGBPoint(box);
  if (!p) return nullptr;
  // For a point written in the attribute itself, the reference is kept and untrashed here, and
  // KillWindPoints trashes it again when the record is freed.
  p->notEntry = inlinePoint ? ref : nullptr;
  if (inlinePoint) UntrashRef(ref);
  ReadWindowPos(ref, &p->windowPos);
  p->locked = point_mode ? 1 : LockedTrue(ref);
  WithToken(ref, 0, [&](const char* t) { FigureNumberOrPos(t, &p->where.h, &p->horiz_p, 0, pa_center); });
  WithToken(ref, 1, [&](const char* t) { p->relToBox_h = MeasuredInPort(t); });
  // Label alignment is a mode without a distance, so no place for pixels is passed.
  WithToken(ref, 2, [&](const char* t) { FigureNumberOrPos(t, nullptr, &p->horiz_a, 0, 1); });
  WithToken(ref, 3, [&](const char* t) { FigureNumberOrPos(t, &p->where.v, &p->vert_p, 0, pa_center); });
  WithToken(ref, 4, [&](const char* t) { p->relToBox_v = MeasuredInPort(t); });
  WithToken(ref, 5, [&](const char* t) { FigureNumberOrPos(t, nullptr, &p->vert_a, 0, 1); });
  CopyPortName(p->entryName, BuildExtendedName(ref));
  char own[kEntryNameBufferSize];
  GetEntryName(own, ref);
  SetPascalNames(p->name, p->origName, own);
  p->display = ReadDisplay(ref);
  return p;
}

// The first record must exist; ReadPoints makes sure of it by returning early for a port without
// an alignment point.
void Append(GBPoint* first, GBPoint* p) {
  while (first->next) first = first->next;
  first->next = p;
}

void ReadPoints(GBBox* box, EntryRef* ref, EntryRef* origEntry, bool isCurrent) {
  // The screen port gets its Points attribute created if need be, whereas other ports are just
  // looked up.
  EntryRef* list = stricmp_2(box->entryName, kEntireScreen) == 0 ? LocateOrCreateAttrib(ref, "Points")
                                                                   : LocateAttrib(ref, "Points");
  const bool current = point_mode && isCurrent;
  if (!box->points || (!list && !current)) return;
  SInt16 n = 0;
  TokenValue* refs = list ? GetRefsWithVersions(list, &n, nullptr) : nullptr;
  bool inlineLast = false;
  if (current) {
    short format = 1;
    ExtractPointName(origEntry, &format);
    // A format of 0 marks a point held in the attribute itself. It is appended as the last
    // reference, which is how the loop below recognises it.
    if (!format) {
      refs = ExpandTokenValueList(refs, n, origEntry, 2, nullptr);
      n++;
      inlineLast = true;
    }
  }
  for (SInt16 i = 0; i < n; i++) {
    EntryRef* pointRef = refs[i].result.ref;
    if (!pointRef) continue;
    if (GBPoint* p = ReadPoint(box, pointRef, inlineLast && i == n - 1)) Append(box->points, p);
  }
  if (refs) FreeToks(refs, n);
}

// The alignment point is read last because it depends on the position modes set here. A failure
// there still returns the port, but without points.
GBBox* ReadPort(EntryRef* ref, bool inlinePort) {
  GBBox* box = NewGBBox();
  if (!box) return nullptr;
  WithToken(ref, 0, [&](const char* t) { FigureNumberOrPos(t, &box->where.h, &box->horiz_p, 0, pa_center); });
  WithToken(ref, 1, [&](const char* t) { FigureSize(t, &box->width, &box->widthPer, 100, 0); });
  WithToken(ref, 2, [&](const char* t) { FigureNumberOrPos(t, &box->where.v, &box->vert_p, 0, pa_center); });
  WithToken(ref, 3, [&](const char* t) { FigureSize(t, &box->height, &box->heightPer, 100, 0); });
  WithToken(ref, 4, [&](const char* t) { FigureNumberOrPos(t, &box->thickness, nullptr, 1, 0); });
  box->display = ReadDisplay(ref);
  box->shape = ReadShape(ref);
  CopyPortName(box->entryName, BuildExtendedName(ref));
  std::string name;
  if (const char* given = AttribToken(ref, "Name", 0)) name = given;
  // The Name attribute wins, then the entry's own name, then a fixed text, so the display name is
  // never empty.
  if (name.empty()) {
    char own[kEntryNameBufferSize];
    GetEntryName(own, ref);
    name = own;
  }
  if (name.empty()) name = "No Name";
  SetPascalNames(box->name, box->origName, name.c_str());
  ReadWindowPos(ref, &box->windowPos);
  // In point mode the ports are locked and fixed whatever the script says, and ReadPoint locks the
  // points likewise.
  box->locked = point_mode ? 1 : LockedTrue(ref);
  box->fixed = static_cast<char>(point_mode);
  box->notEntry = inlinePort ? ref : nullptr;
  if (inlinePort) UntrashRef(ref);
  ReadAlignmentPoint(box, ref);
  return box;
}

void FreeOne(GBBox* box) {
  if (!box) return;
  // Cutting the link limits KillStructure to this one record.
  box->next = nullptr;
  KillStructure(box);
}

}  // namespace

std::string ShapeItemText(short item) {
  // The menu is fetched on first use and kept, so later calls reuse the handle.
  if (!shapeMenu) shapeMenu = GetMenu(kShapeMenuID);
  if (!shapeMenu || item < 1 || item > CountMItems(shapeMenu)) return "";
  Str255 text = {0};
  GetMenuItemText(shapeMenu, item, text);
  // The first byte of a Str255 is its length, and the text starts after it.
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

GBBox* NewGBBox() {
  auto* box = reinterpret_cast<GBBox*>(Malloc(sizeof(GBBox)));
  // Clearing gives null pointers, zero flags and pa_none modes, so callers set just what differs.
  if (box) std::memset(static_cast<void*>(box), 0, sizeof *box);
  return box;
}

// The defaults are a shown point, measured in its port, with a centred label and no stored window
// position. The position modes stay pa_none, which is why AddPoints sets them to the centre.
GBPoint* NewGBPoint(GBBox* owner) {
  auto* p = reinterpret_cast<GBPoint*>(Malloc(sizeof(GBPoint)));
  if (!p) return nullptr;
  std::memset(static_cast<void*>(p), 0, sizeof *p);
  p->owner = owner;
  p->windowPos = {-1, -1};
  p->display = 1;
  p->horiz_a = p->vert_a = 1;
  p->relToBox_h = p->relToBox_v = 1;
  return p;
}

// A merge value of 1 means the record belongs to no list yet and the caller must link or free it.
// It is also 1 when memory runs out, so the pointer needs its own check.
GBBox* LocateOrCreateScreenPort(GBBox* boxes_in, short* merge_in_list) {
  for (GBBox* b = boxes_in; b; b = b->next)
    if (stricmp_2(b->entryName, kEntireScreen) == 0) {
      if (merge_in_list) *merge_in_list = 0;
      return b;
    }
  if (merge_in_list) *merge_in_list = 1;
  GBBox* box = NewGBBox();
  if (!box) return nullptr;
  CopyPortName(box->entryName, kEntireScreen);
  SetPascalNames(box->name, box->origName, kEntireScreen);
  box->thickness = 1;
  box->width = box->height = 100;
  box->widthPer = box->heightPer = percentage;
  box->horiz_p = box->vert_p = pa_center;
  box->shape = rect_shape;
  box->locked = box->fixed = 1;
  box->display = 1;
  box->windowPos = {-1, -1};
  GBPoint* hot = NewGBPoint(box);
  box->points = box->hotspot = hot;
  if (!hot) return box;
  SetPascalNames(hot->name, hot->origName, kAlignmentPointName);
  hot->auto_hp = 1;
  hot->horiz_p = hot->vert_p = pa_center;
  hot->locked = hot->fixed = 1;
  return box;
}

// The steps build on one another: the mode flags decide how ports are read, the screen entry must
// exist before it can join the port names, and the finished list is needed to find the current
// port.
GBBox* ReadFromScript(EntryRef* origEntry, const char* message) {
  entry_locked = origEntry && LockedTrue(origEntry);
  // Point mode needs an entry without a Locked attribute as well as the word in the message.
  point_mode = origEntry && !LocateAttrib(origEntry, "Locked") && message && stristr(message, "PointMode");

  std::string screenName = kEntireScreen;
  // This is noted before the entry is written below, since afterwards the lookup could no longer
  // tell a new entry from an old one.
  const bool screenExisted = LocateEntry(screenName.data()) != nullptr;
  short merge = 0;
  // With a null list this builds a default port, used as the source for the script entry and freed
  // after the ports are read.
  GBBox* fallback = LocateOrCreateScreenPort(nullptr, &merge);
  if (!screenExisted && fallback) WriteBoxEntryToScript(origEntry, fallback);

  EntryRef* portNames = LocateOrCreatePortNames();
  EntryRef* screenEntry = LocateEntry(screenName.data());
  // Once listed, the screen port is read back by the loop below like the other ports.
  if (portNames && screenEntry && !IsInListOfRefsWithVersions(portNames, screenEntry, nullptr)) {
    std::string token = kEntireScreen;
    AddATok(portNames, 0, 0, token.data());
  }

  SInt16 n = 0;
  TokenValue* refs = portNames ? GetRefsWithVersions(portNames, &n, nullptr) : nullptr;
  // In point mode the edited attribute names a point, so the port comes from the related Port
  // attribute.
  EntryRef* portAttr = point_mode ? attributeHooks.LocateRelatedAttrib(origEntry, "Port") : origEntry;
  std::string current = kEntireScreen;
  bool inlinePort = false;
  if (portAttr) {
    short format = 1;
    if (const char* name = ExtractPortName(portAttr, &format)) current = name;
    // A format of 0 marks a port held in the attribute itself. It has to be the last reference,
    // because the loop tests for i == n - 1.
    if (!format) {
      refs = ExpandTokenValueList(refs, n, portAttr, 2, nullptr);
      n++;
      inlinePort = true;
    }
  }

  GBBox* list = nullptr;
  GBBox** tail = &list;
  for (SInt16 i = 0; i < n; i++) {
    EntryRef* ref = refs[i].result.ref;
    if (!ref) continue;
    GBBox* box = ReadPort(ref, inlinePort && i == n - 1);
    if (!box) continue;
    // The name comparison tells ReadPoints which port receives a point held in the edited
    // attribute.
    ReadPoints(box, ref, origEntry, stricmp_2(box->entryName, current.c_str()) == 0);
    *tail = box;
    // Keeping the tail link preserves the order of the port names without walking the list for
    // each port.
    tail = &box->next;
  }
  if (refs) FreeToks(refs, n);

  FreeOne(fallback);
  // If the loop read the screen port, it is found and merge is 0. Otherwise a default is made and
  // linked below: in front when its entry was new at the start, at the end when the entry already
  // existed.
  screenPort = LocateOrCreateScreenPort(list, &merge);
  if (screenPort && merge && !screenExisted) {
    screenPort->next = list;
    list = screenPort;
  } else if (screenPort && merge) {
    // Made but not listed: kept apart, freed with the list's end.
    GBBox* last = list;
    while (last && last->next) last = last->next;
    if (last) last->next = screenPort;
    else list = screenPort;
  }
  if (screenPort) screenPort->fixed = screenPort->locked = 1;
  // The global must be set before GetcurBox, because FindGBBox searches it rather than the local
  // list.
  boxes = list;
  curBox = GetcurBox(origEntry);
  return list;
}

// Without a port name the screen port is looked up instead. A name that matches no listed port
// gives null, so callers must check.
GBBox* GetcurBox(EntryRef* entry) {
  EntryRef* portAttr = entry ? (point_mode ? attributeHooks.LocateRelatedAttrib(entry, "Port") : entry) : nullptr;
  std::string name = kEntireScreen;
  if (portAttr)
    if (const char* extracted = ExtractPortName(portAttr, nullptr)) name = extracted;
  GBBox* box = FindGBBox(name.c_str());
  if (box) box->cur = 1;
  return box;
}

GBPoint* GetcurPoint(GBBox* owner, EntryRef* entry) {
  if (!owner || !entry) return nullptr;
  const char* extracted = ExtractPointName(entry, nullptr);
  if (!extracted) return nullptr;
  const std::string name = extracted;
  // The search skips the alignment point, which therefore can never be the current point.
  for (GBPoint* p = owner->points ? owner->points->next : nullptr; p; p = p->next)
    if (stricmp_2(p->entryName, name.c_str()) == 0) return p;
  return nullptr;
}

GBBox* FindGBBox(const char* name) {
  for (GBBox* b = boxes; b; b = b->next)
    if (stricmp_2(b->entryName, name) == 0) return b;
  return nullptr;
}

GBBox* FindIthBox(short i) {
  GBBox* b = boxes;
  for (; b && i > 0; i--) b = b->next;
  // A negative index skips the loop and leaves b at the first port, so it is turned into null
  // here.
  return i < 0 ? nullptr : b;
}

// Index 0 is the first point after the alignment point; an index past the end gives null.
GBPoint* FindIthPoint(GBBox* box, short i) {
  if (!box || i < 0) return nullptr;
  GBPoint* p = box->points ? box->points->next : nullptr;
  for (; p && i > 0; i--) p = p->next;
  return p;
}

void KillWindPoints(GBPoint* point) {
  while (point) {
    GBPoint* next = point->next;
    if (point->wind) DisposeWindow(point->wind);
    if (point->notEntry) TrashRef(point->notEntry);
    Free(point);
    point = next;
  }
}

// This frees the whole chain from the given port on, with windows and held references. The hotspot
// is the first record in points, so it is freed there and must not be freed separately.
void KillStructure(GBBox* kill_boxes) {
  while (kill_boxes) {
    GBBox* next = kill_boxes->next;
    if (kill_boxes->wind) DisposeWindow(kill_boxes->wind);
    if (kill_boxes->notEntry) TrashRef(kill_boxes->notEntry);
    KillWindPoints(kill_boxes->points);
    Free(kill_boxes);
    kill_boxes = next;
  }
}
