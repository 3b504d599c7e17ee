// The tool table, the special cursor, and the create, transform and remove
// tools of the graphic layout (see the header).
#include "builder_layout/edit/LayoutTools.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_layout/edit/LayoutClicks.h"
#include "builder_layout/palette/ToolPalette.h"
#include "builder_layout/window/LayoutDrawing.h"
#include "builder_layout/window/LayoutWindow.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/port/Port.h"
#include "script/edit/EditInterface.h"
#include "script/edit/ScriptWrite.h"
#include "script/read/EntryRefs.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/startup/ShellGlobals.h"

namespace {

// Carries out the palette's tools on the layout. DoSpecialCursor looks at the active tool and
// snips, transforms the object hit or creates a new one at the point; GraphicDragIntoHere feeds it
// tools dropped from the palette. Creating writes the object and its position into the script,
// then reads the layout again to get an item for it. Removal works on entry refs taken from the
// items beforehand. After a create or transform, AfterTool picks the next tool unless Shift was
// down at the click.
constexpr const char* kFactorTable = "FactorTable";

// The arrow shows until the mouse moves again; the tool stays.
void KeepTool() {
  MentovaInitCursor();
  if (p) p->special_cursor_on = 0;
}

// After a tool's click: Shift keeps the tool, else `next` is chosen.
void AfterTool(short next) {
  KeepTool();
  if (!(layout_click_modifiers & shiftKey)) SetTool(next);
}

// The (tool - 14)-th event type shown on the palette.
TypeDesc* EventTypeOfTool(short tool) {
  // Counts from 1 over the types that have a known icon: tool 15 gives the first such type and
  // tool 16 the second. Types with the unknown icon use up no number.
  short n = static_cast<short>(tool - 14);
  for (short i = 0; i < sbOdevCount; i++) {
    if ((sbOdevs[i].iconID & 0xFFFF) == kUnknownObjectIcon) continue;
    if (--n == 0) return &sbOdevs[i];
  }
  return nullptr;
}

// Writes the text as token 0 through a local copy, which cuts it to 255 characters.
void SetToken(EntryRef* attr, const char* text) {
  if (!attr) return;
  char copy[256];
  std::snprintf(copy, sizeof copy, "%s", text);
  SetOrAddATok(attr, 0, copy);
}

EntryRef* CreateEvent(short tool) {
  TypeDesc* type = EventTypeOfTool(tool);
  if (!type) return nullptr;
  EntryRef* ref = CreateNewObject(BuilderString(_str_EVENT));
  if (!ref) return nullptr;
  SetToken(LocateOrCreateAttrib(ref, BuilderString(_str_EVENT_TYPE)), type->name);
  EntryRef* duration = LocateOrCreateAttrib(ref, BuilderString(_str_DURATION));
  // Token 0 first gets a placeholder; the type's own duration expression is then written at the
  // same index.
  SetToken(duration, "x");
  char expr[sizeof type->duration + 1];
  std::snprintf(expr, sizeof expr, "%s", type->duration);
  if (duration) GetOrSetExpression(duration, 0, expr, static_cast<SInt16>(sizeof expr), expr_WRITE_EXPR);
  return ref;
}

// The tool gives an icon, and the first kind with that icon is created. A tool beyond the standard
// table looks for icon 0.
EntryRef* CreateOfKind(short tool) {
  const short icon = tool < kStandardIconCount ? standardIcons[tool].icon : 0;
  ObjectWindowRec* rec = nullptr;
  for (ObjectWindowRec* row = objProcRecs; row->type; row++)
    if (row->icon == icon) {
      rec = row;
      break;
    }
  if (!rec) return nullptr;
  char name[256], prompt[256];
  std::snprintf(name, sizeof name, "%s", BuilderString(rec->name));
  std::snprintf(prompt, sizeof prompt, "%s", BuilderString(rec->prompt));
  // A kind's own creator takes precedence over the general one, and its InitProc runs on the
  // result of either.
  EntryRef* ref = rec->CreateProc ? rec->CreateProc(icon, name, prompt)
                                  : CreateNewTypedObject(name, prompt, nullptr, nullptr, nullptr, 0);
  if (ref && rec->InitProc) rec->InitProc(ref);
  return ref;
}

void CreateAt(short tool, Point where) {
  EntryRef* ref = tool >= kFirstEventTool ? CreateEvent(tool) : CreateOfKind(tool);
  if (!ref) return;
  SetUpWatchCursor();
  PutObjectOnDesk(ref);
  SInt32 x = XInvPos(where.h), y = YInvPos(where.v);
  // A vertical display swaps the axes, so they are swapped back before saving: a click that maps
  // to 30, 200 is stored as 200, 30.
  if (options.displayVert) std::swap(x, y);
  if (EntryRef* pos = LocateOrCreateDataAttrib(ref, BuilderString(_str_LAYOUT_POS))) {
    char h[16], v[16];
    std::snprintf(h, sizeof h, "%d", SaturateCoordinate(x));
    std::snprintf(v, sizeof v, "%d", SaturateCoordinate(y));
    SetOrAddATok(pos, 0, h);
    SetOrAddATok(pos, 1, v);
  }
  // The old selection is cleared before the layout is read again. The new object has no item until
  // that read, so it can be selected only afterwards.
  SelectAllObjects(0, 1);
  ReadLayoutInformation(0, 0, 0);
  // The new object is the last one on the desk, just before the trash.
  if (layout && trash_item > 0) SelectObject(layout->at(trash_item - 1), 11);
  EndWatchCursor();
  AfterTool(options.switchToConnect ? kConnectTool : kArrowTool);
  // Names the undo step only now that an object exists; a drop from the palette opens its step
  // without a name.
  DefineScriptUndo("Create");
}

SInt32 CollectSelected(LayoutItem* obj, intptr_t data) {
  if (obj->index != trash_item) reinterpret_cast<std::vector<LayoutItem*>*>(data)->push_back(obj);
  return 1;
}

void RemoveObject(EntryRef* ref, ObjectWindowRec* rec, EntryRef* from) {
  // Removing one object can take others with it, so a ref that is no longer valid is passed over.
  if (!ref || !ValidRef(ref)) return;
  // A setting made beforehand is respected, but it holds for one removal, as it is cleared at the
  // end.
  if (!orphansToDesk) orphansToDesk = 2;
  char plural[256];
  std::snprintf(plural, sizeof plural, "%s", rec ? BuilderString(rec->plural) : "");
  // The kind's own procedure comes first. Otherwise, with an owner given, the object's name is
  // taken up in the owner's list and the object is dismissed from that owner; with none, the
  // object itself is deleted.
  if (rec && rec->TrashProc) {
    rec->TrashProc(ref, from);
  } else if (from) {
    char name[kEntryNameBufferSize], owner[kEntryNameBufferSize];
    if (GetEntryName(name, ref)) MatchAndChange(LocateAttrib(from, plural), name, nullptr);
    if (GetEntryName(owner, from)) DismissObject(ref, owner);
  } else {
    ObjectDeleteSelf(ref, plural, 1);
  }
  orphansToDesk = 0;
}

}  // namespace

void SetTool(short tool) {
  if (!p) return;
  p->palette_active = tool;
  if (graphic) UpdateIconBar(graphic, kLayoutToolBarItem, 0, -1, -1, -1, p, 1);
}

void LayoutToolCursorOff() {
  if (!p || !p->special_cursor_on) return;
  MentovaInitCursor();
  p->special_cursor_on = 0;
}

short DoSpecialCursor(LayoutItem* hit, Point where) {
  // A null hit means an empty spot, where creating and snipping still work; a click on the trash
  // does nothing.
  if (!p || (hit && hit->index == trash_item)) return 1;
  const short tool = p->palette_active;
  if (tool == kScissorsTool) DoScissorsSnip(where);
  else if (tool == kTransformTool) {
    if (hit) DoTransformOperation(hit);
  } else if (tool >= kFirstCreateTool && tool != kFirstEventTool - 1) {
    CreateAt(tool, where);
  }
  return 1;
}

// Each call reports the layout area as the drop target, but only a released drag acts. The result
// is the tool to go on with.
short GraphicDragIntoHere(Rect* box, DialogPtr, short tool, short released) {
  if (box) *box = LayoutArea();
  if (released && graphic) {
    // The mouse must be read in the layout window's port, since its position is used in that
    // window's coordinates.
    PortSwitch port(reinterpret_cast<GrafPtr>(GetWindowPort(GetDialogWindow(graphic))));
    Point mouse;
    GetMouse(&mouse);
    // A drag has no layout click behind it, so the modifiers are stored here for AfterTool to
    // test.
    layout_click_modifiers = static_cast<short>(GetCurrentKeyModifiers());
    LockLayout();
    StartScriptUndoable(graphic, nullptr);
    if (p) p->palette_active = tool;
    DoSpecialCursor(nullptr, mouse);
    EndScriptUndoable();
    UnlockLayout();
  }
  return static_cast<short>(options.switchToConnect ? kConnectTool : kArrowTool);
}

void DoTransformOperation(LayoutItem* obj) {
  if (!obj || !obj->ref) return;
  const short icon = static_cast<short>(obj->icon & 0xFFFF);
  // The factor table decides the direction: a trial type gains one, while a table template that
  // has one loses it. Other objects only bring up a message.
  EntryRef* table = icon == kTableTemplateIcon ? LocateAttrib(obj->ref, kFactorTable) : nullptr;
  if (icon == kTrialTypeIcon) {
    LocateOrCreateAttrib(obj->ref, kFactorTable);
  } else if (table) {
    // An empty table is dropped without asking. Any answer but OK leaves the object, the tool and
    // the undo name as they were.
    if (CountTokens(table) > 0 &&
        MsgPrint(BuilderString(_SB_ERROR), 7, BuilderString(_msg_WARN_TRANSFORM),
                 ALLOW_OK | ALLOW_CANCEL | OK_DEFAULT | RENAME_OK | NULLIFY_CANCEL, LogFP, "Transform") != MSG_OK)
      return;
    KillAttribType(obj->ref, kFactorTable);
  } else {
    MsgPrint(BuilderString(_SB_ERROR), 2, BuilderString(_msg_TRANSFORM_USE), ALLOW_OK | OK_DEFAULT, LogFP);
    AfterTool(kArrowTool);
    return;
  }
  DefineScriptUndo("Transform");
  graphic_need_update = 1;
  AfterTool(kArrowTool);
}

void RemoveSelectedItems() {
  std::vector<LayoutItem*> chosen;
  ForAll(CollectSelected, reinterpret_cast<intptr_t>(&chosen), 1, 0, 0);
  // Taken apart from the items first: a kind's trash procedure may read the
  // layout again.
  struct Removal {
    EntryRef* ref;
    ObjectWindowRec* rec;
  };
  std::vector<Removal> removals;
  for (LayoutItem* obj : chosen)
    if (obj->ref) {
      // The share keeps each ref usable until the whole batch is done, even if an earlier removal
      // deletes its entry.
      UntrashRef(obj->ref);
      removals.push_back(Removal{obj->ref, obj->rec});
    }
  SetUpWatchCursor();
  for (const Removal& r : removals) RemoveObject(r.ref, r.rec, nullptr);
  // Shares are given back in a second loop, so no ref is released while RemoveObject may still
  // have to test it.
  for (const Removal& r : removals) TrashRef(r.ref);
  EndWatchCursor();
}

void RemoveSelectedTree(LayoutItem* obj, EntryRef* from) {
  if (obj) RemoveObject(obj->ref, obj->rec, from);
}
