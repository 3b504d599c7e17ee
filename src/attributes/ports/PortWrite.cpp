// Writing the script form of ports and points.
#include "attributes/ports/PortWrite.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "attributes/AttributeHooks.h"
#include "attributes/ports/PortRead.h"
#include "attributes/ports/PortTokens.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Cursors.h"
#include "script/edit/EditInterface.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

namespace {

// Turns the editor's ports and points in memory back into script entries. WriteToScript empties
// the list of port names, then walks the ports: WriteBoxEntryToScript settles a port's name,
// writes its tokens and attributes and lists it again, and WritePortPoints renames and lists its
// points before WritePointsToScript fills their entries. That order matters, because the last step
// finds entries by the entryName the step before may just have changed. Names and original names
// are Pascal strings between calls and C strings only while one of these functions works on them.
EntryRef* Entry(const char* name) {
  std::string copy(name);
  return LocateEntry(copy.data());
}

EntryRef* CreateIn(const char* name, const char* block) {
  std::string n(name), b(block);
  return AllocNewEntryInBlock(n.data(), 1, b.data());
}

void WriteDisplay(EntryRef* ref, short display) {
  if (EntryRef* data = attributeHooks.LocateOrCreateDataAttrib(ref, "Display"))
    SetOrAppendLiteral(data, 0, display ? "TRUE" : "FALSE");
}

// The result points into a static string, so it holds only until the next call. The fixed words
// serve when ShapeItemText has no text for the shape.
const char* ShapeText(short shape) {
  static std::string text;
  text = ShapeItemText(shape);
  if (text.empty()) text = shape == round_shape ? "round" : shape == ellip_shape ? "oval" : "rect";
  return text.c_str();
}

// Whether `name` names an entry other than `own`.
bool NameTakenByOther(const char* name, EntryRef* own) {
  // With a null `own`, every entry found under the name counts as taken.
  EntryRef* found = Entry(name);
  return found && !(own && ReferenceSameEntry(found, own));
}

// A point's new name made free: "_pt" appended while the name is taken;
// when the name cannot grow within the field, its end gives way to
// "_pt" and a number.
void FreePointName(char* name, EntryRef* own) {
  // With "A" and "A_pt" both taken, "A" becomes "A_pt_pt". The length test keeps one byte of the
  // field for the terminating zero.
  std::string candidate = name;
  while (NameTakenByOther(candidate.c_str(), own)) {
    if (candidate.size() + 3 <= kPortNameSize - 1) {
      candidate += "_pt";
      continue;
    }
    // The name is cut by just as much as the suffix needs, so the result still fits; the outer
    // loop then finds it free and ends.
    for (int n = 2;; n++) {
      const std::string suffix = "_pt" + std::to_string(n);
      std::string numbered = candidate.substr(0, kPortNameSize - 1 - suffix.size()) + suffix;
      if (!NameTakenByOther(numbered.c_str(), own)) {
        candidate = numbered;
        break;
      }
    }
  }
  CopyPortName(name, candidate.c_str());
}

// `entryName` must change together with the entry, since later lookups go through it.
void RenameEntry(EntryRef* e, char* entryName, const char* name) {
  KillAttribType(e, "Name");
  std::string copy(name);
  ChangeEntryName(e, copy.data());
  CopyPortName(entryName, name);
}

void WritePortPoints(EntryRef* target, GBBox* gbbox) {
  GBPoint* first = gbbox->points ? gbbox->points->next : nullptr;
  // The attribute is created only when there is a point to list; without one, an existing list is
  // merely emptied at the end.
  EntryRef* list = first ? LocateOrCreateAttrib(target, "Points") : LocateAttrib(target, "Points");
  short written = 0;
  for (GBPoint* p = first; p; p = p->next) {
    PtoCstr(p->name);
    PtoCstr(p->origName);
    if (!p->notEntry && std::strcmp(p->name, p->origName) != 0) {
      EntryRef* own = Entry(p->entryName);
      FreePointName(p->name, own);
      // A point without an entry just takes the new name here; WritePointsToScript creates the
      // entry under it.
      if (own) RenameEntry(own, p->entryName, p->name);
      else CopyPortName(p->entryName, p->name);
      CopyPortName(p->origName, p->name);
    }
    // `written` counts listed points only, so tokens stay contiguous: of three points with the
    // middle one not an entry, the others become tokens 0 and 1.
    if (!p->notEntry && list) SetOrAppendLiteral(list, written++, p->entryName);
    CtoPstr(p->name);
    CtoPstr(p->origName);
  }
  if (list) KillAllToksAfter(list, written, 1);
}

}  // namespace

EntryRef* LocateOrCreatePortNames() {
  EntryRef* names = Entry(kPortNames);
  return names ? names : CreateIn(kPortNames, kPortDefinitions);
}

// Returns null when no entry can be found or made. Both names are turned back into Pascal strings
// on that path too.
EntryRef* WriteBoxEntryToScript(EntryRef*, GBBox* gbbox) {
  EntryRef* portNames = LocateOrCreatePortNames();
  PtoCstr(gbbox->name);
  PtoCstr(gbbox->origName);
  EntryRef* target = nullptr;
  if (std::strcmp(gbbox->name, gbbox->origName) != 0) {
    if (portNames) SetNamedTok(portNames, gbbox->origName, gbbox->name);
    // When set, `notEntry` is itself the place to write, so a new name goes into its "Name"
    // attribute instead of renaming an entry.
    if (gbbox->notEntry) {
      target = gbbox->notEntry;
      if (EntryRef* name = LocateOrCreateAttrib(target, "Name")) SetOrAppendLiteral(name, 0, gbbox->name);
    } else if (EntryRef* e = Entry(gbbox->entryName)) {
      RenameEntry(e, gbbox->entryName, gbbox->name);
      target = Entry(gbbox->entryName);
    }
    // From here on the new name is the original one, so a second write sees no rename.
    CopyPortName(gbbox->origName, gbbox->name);
  } else if (gbbox->notEntry) {
    target = gbbox->notEntry;
  } else {
    // A port shown under its "Name" goes back to the entry it came from.
    target = Entry(gbbox->entryName);
    if (!target) target = Entry(gbbox->name);
  }
  if (!target) target = CreateIn(gbbox->name, kPortDefinitions);
  if (!target) {
    CtoPstr(gbbox->name);
    CtoPstr(gbbox->origName);
    return nullptr;
  }
  if (!gbbox->notEntry && portNames) {
    // The list gets the entry's own name, asked from the entry, because the port may be shown
    // under a different "Name". A name already listed is not added twice.
    char own[kEntryNameBufferSize];
    GetEntryName(own, target);
    if (!IsInListOfToksWithVersions(portNames, own, nullptr)) SetOrAppendLiteral(portNames, CountTokens(portNames), own);
  }

  WriteNumberOrPos(target, 0, gbbox->where.h, gbbox->horiz_p, 1);
  WriteNumberOrPos(target, 1, gbbox->width, gbbox->widthPer ? percentage : pa_none, 1);
  WriteNumberOrPos(target, 2, gbbox->where.v, gbbox->vert_p, 0);
  WriteNumberOrPos(target, 3, gbbox->height, gbbox->heightPer ? percentage : pa_none, 0);
  WriteNumberOrPos(target, 4, gbbox->thickness, pa_none, 1);

  // A rectangle is written only over an existing "Shape", so a plain port gains no attribute while
  // a former oval is still corrected.
  if (gbbox->shape != rect_shape || LocateAttrib(target, "Shape"))
    if (EntryRef* shape = LocateOrCreateAttrib(target, "Shape")) SetOrAppendLiteral(shape, 0, ShapeText(gbbox->shape));
  WriteWindowPos(target, gbbox->windowPos);
  if (GBPoint* hot = gbbox->hotspot) {
    // An automatic alignment point never creates the attribute, and empties one that exists; its
    // window position is still kept there.
    EntryRef* align = hot->auto_hp ? LocateAttrib(target, "AlignmentPoint") : LocateOrCreateAttrib(target, "AlignmentPoint");
    if (align && hot->auto_hp) KillAllToksAfter(align, 0, 1);
    if (align && !hot->auto_hp) {
      WriteNumberOrPos(align, 0, hot->where.h, hot->horiz_p, 1);
      WriteNumberOrPos(align, 1, hot->where.v, hot->vert_p, 0);
    }
    if (align) WriteWindowPos(align, hot->windowPos);
  }
  WriteDisplay(target, gbbox->display);
  WritePortPoints(target, gbbox);
  CtoPstr(gbbox->name);
  CtoPstr(gbbox->origName);
  return target;
}

void WritePointsToScript(EntryRef*, GBBox*, GBPoint* points) {
  for (GBPoint* p = points; p; p = p->next) {
    EntryRef* target = p->notEntry ? p->notEntry : Entry(p->entryName);
    if (!target) target = CreateIn(p->entryName, kPositionDefinitions);
    if (!target) continue;
    // Tokens 0 to 2 describe the horizontal side and 3 to 5 the vertical: place, what it is
    // relative to, alignment. Alignment is a mode alone, so its number is 0.
    WriteNumberOrPos(target, 0, p->where.h, p->horiz_p, 1);
    SetOrAppendLiteral(target, 1, p->relToBox_h ? "Port" : "Screen");
    WriteNumberOrPos(target, 2, 0, p->horiz_a, 1);
    WriteNumberOrPos(target, 3, p->where.v, p->vert_p, 0);
    SetOrAppendLiteral(target, 4, p->relToBox_v ? "Port" : "Screen");
    WriteNumberOrPos(target, 5, 0, p->vert_a, 0);
    WriteWindowPos(target, p->windowPos);
    WriteDisplay(target, p->display);
  }
}

void WriteToScript(EntryRef* entry, GBBox* gbbox, const char*) {
  EntryRef* portNames = LocateOrCreatePortNames();
  SetUpWatchCursor();
  // Starting from an empty list drops deleted ports; those still present are added again in the
  // order of the walk.
  if (portNames) KillAllToksAfter(portNames, 0, 1);
  for (GBBox* b = gbbox; b; b = b->next)
    if (EntryRef* written = WriteBoxEntryToScript(entry, b)) WritePointsToScript(written, b, b->points ? b->points->next : nullptr);

  const char* format = nullptr;
  const char* name = nullptr;
  if (point_mode) {
    if (curPoint && !curPoint->notEntry) {
      format = "PointName(\"%s\")";
      name = curPoint->entryName;
    }
  } else {
    GBBox* box = curBox ? curBox : screenPort;
    if (box && !box->notEntry) {
      format = "PortName(\"%s\")";
      name = box->entryName;
    }
  }
  // Runs after the ports are written, so `name` is the entry name after any rename. With nothing
  // current to name, the attribute keeps its value.
  if (entry && format) {
    KillAllToksAfter(entry, 0, 1);
    char changeMe[] = "CHANGE_ME";
    // The placeholder gives the emptied attribute a token 0 to carry the expression.
    AddATok(entry, -1, 0, changeMe);
    // The longer format adds 13 characters around the name, so 16 spare bytes cover it and the
    // terminating zero.
    char expr[kPortNameSize + 16];
    std::snprintf(expr, sizeof expr, format, name);
    GetOrSetExpression(entry, 0, expr, static_cast<SInt16>(std::strlen(expr) + 1), -1);
  }
  EndWatchCursor();
}
