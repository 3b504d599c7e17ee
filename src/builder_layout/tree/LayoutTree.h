// The graphic layout's model: one item per visible builder object, the
// links between them, their reading from the script, the automatic
// placement of objects without a stored position, the cutting of link
// loops, and the writing of positions into each object's builder data.
//
// Two abstract axes: the level axis (`v`) runs from an owner to what it
// owns, the sibling axis (`h`) across one level. With `displayVert` the
// screen shows them exchanged. Positions are worked out in 32 bits and kept
// saturated to 16.
//
// The item list keeps every item at one address for its whole life (a
// deque grows at its end without moving anything), so item pointers stay
// good between LockLayout and UnlockLayout whatever a read appends. Items
// are indexed by 16 bits: a read takes at most 32,767 objects, the trash
// comes after them.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "builder_core/entry/ObjectKinds.h"
#include "platform/base/Types.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"

struct LayoutItem {
  EntryRef* ref;         // one share held
  Point position;        // v level axis, h sibling axis
  Point positioned;      // per axis: 0 not placed, 2 stored, 1 automatic, -1 tentative (-level while displayVert)
  SInt32 icon;
  std::string name;      // the entry's whole name; drawing cuts it to what fits
  short width;           // name width in Geneva 9 plus 21 (16 for the trash)
  std::vector<SInt16> links;      // the objects this one owns
  std::vector<SInt16> backLinks;  // its owners in the layout
  short selected;        // 0, 1, or -1 tentatively
  short nameInEdit;
  short flag;            // walk mark
  ObjectWindowRec* rec;
  SInt16 index;          // its own place in the list
};

// The items in list order; the trash is always last.
struct LayoutList {
  std::deque<LayoutItem> items;
  std::unordered_map<const void*, SInt16> byEntry;  // first item of each entry
  SInt32 count() const { return static_cast<SInt32>(items.size()); }
  LayoutItem* at(SInt32 i) { return i >= 0 && i < count() ? &items[static_cast<size_t>(i)] : nullptr; }
};

// Most objects one read takes (the item index is 16 bits and the trash
// needs the last one); tests lower it to see the cap.
constexpr SInt32 kMaxLayoutObjects = 32767;
extern SInt32 layout_max_objects;

extern LayoutList* layout;
extern std::vector<SInt16>* layout_roots;
extern LayoutItem* trash;
extern SInt16 trash_item;
extern VersionMarker* layout_vm;
extern VersionMarker* attrib_vm;
extern VersionMarker* trash_vm;
extern SInt32 layout_h_min, layout_h_max, layout_v_min, layout_v_max;
extern SInt32 layout_h_base, layout_v_base, layout_h_pmin, layout_v_pmin;
extern short clean_up_mode;
extern short nonnomadic;
extern short graphic_suspend_redraw;

// A procedure of the tree walks.
using LayoutItemProc = SInt32 (*)(LayoutItem* obj, intptr_t data);

void LockLayout();
void UnlockLayout();
void FreeLayout(short kill);
void ReadLayoutInformation(short first, short checkStruct, short intenseCheck);
void ExternReadLayout();
void ForAll(LayoutItemProc Proc, intptr_t data, short selected, short trashToo, short treeOnce);
void ForAllInObjTree(short prep, LayoutItem* obj, LayoutItemProc Proc, intptr_t data, short selected, short treeOnce);
SInt32 UpdateObjectPositionInScript(LayoutItem* obj, intptr_t clear);
short IsInLayoutObjects(EntryRef* ref);
ObjectWindowRec* FindObjectRecForType(EntryRef* ref, SInt32 icon, char* in_type);
void FillInLayoutLinks(VersionMarker** vm, short check_struct);
void CheckForLinkageLoops(LayoutItem* obj, short* shutUp);
// Clean Up: every object placed afresh, as one undoable step.
void LayoutCleanUp();

// The placement steps.
void SetMinMax(short setTrash);
SInt32 CenterSubTree(LayoutItem* obj, SInt32* h);
SInt32 OpenHorizAtLevel(SInt32 vert, short endOfLast, SInt32 width);
void ShiftTreeRight(LayoutItem* obj, SInt32 hmove, short factors_too);
void FixTreePosition(LayoutItem* obj);
// Bracket the placement of the sibling axis: free slots are then found
// through an index of the placed items by level.
void BeginSlotIndex();
void EndSlotIndex();

// Whether the item is a factor item (its kind's name is the factor word).
bool IsFactorItem(const LayoutItem* obj);
// A 32-bit coordinate kept in a short, saturated to ±32,767.
short SaturateCoordinate(SInt32 value);
