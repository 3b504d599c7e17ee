// Reading the layout tree from the script, its walks and its lock, and the
// stored positions (see the header).
#include "builder_layout/tree/LayoutTree.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/LinkCheck.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_layout/edit/LayoutNameEdit.h"
#include "builder_layout/edit/LayoutTools.h"
#include "builder_layout/window/GraphicLayoutOpen.h"
#include "builder_layout/window/LayoutDrawing.h"
#include "builder_layout/window/LayoutWindow.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/graphics/port/Port.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/read/FoldedNames.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/startup/ShellGlobals.h"

// Rebuilds the layout's item list from the script's object links, places the objects, and writes
// their positions back. A read empties the list and walks the links with DoAnyLayoutItem and
// DoFactorLayoutItem as callbacks, which append an item for an entry not yet listed. Desk objects
// the walk did not reach then become further roots. FillInLayoutLinks follows: it connects owners
// and owned by index, fills in missing coordinates, and appends the trash last. What was read is
// recorded in the chains layout_vm and attrib_vm. The mirror index must exist while items are read
// and is dropped when the read ends.
LayoutList* layout = nullptr;
std::vector<SInt16>* layout_roots = nullptr;
LayoutItem* trash = nullptr;
// -1 while the list holds no trash, as during the link walk; no item index equals it, so
// comparisons with it are then false.
SInt16 trash_item = -1;
VersionMarker* layout_vm = nullptr;
VersionMarker* attrib_vm = nullptr;
VersionMarker* trash_vm = nullptr;
SInt32 layout_h_min = 0, layout_h_max = 0, layout_v_min = 0, layout_v_max = 0;
SInt32 layout_h_base = 0, layout_v_base = 0, layout_h_pmin = 0, layout_v_pmin = 0;
SInt32 layout_max_objects = kMaxLayoutObjects;
short clean_up_mode = 0;
short nonnomadic = 0;
short graphic_suspend_redraw = 0;

namespace {

// Set once the current read has said that it left objects out.
bool capReported = false;

char* Word(short s) { return const_cast<char*>(BuilderString(s)); }
bool SameWord(const char* text, short s) { return text && !stricmp_2(text, BuilderString(s)); }

// The builder data mirrors of the script's entries by folded name, taken
// once per read: looking each up in the data entry costs a scan of all of
// them, several times per object.
std::unordered_map<std::string, EntryRef*>* mirrors = nullptr;

std::string Folded(const char* name) {
  std::string out = name ? name : "";
  for (char& c : out) c = FoldedNameChar(c);
  return out;
}

// Rebuilds the index from nothing. Without builder data the map stays empty but not null, so
// MirrorOf still uses it to remember what GetDataEntry returns. Of two attributes whose folded
// names are equal, emplace keeps the first.
void IndexMirrors() {
  delete mirrors;
  mirrors = new std::unordered_map<std::string, EntryRef*>;
  std::string dataName = BuilderString(_str_BUILDER_DATA);
  EntryRef* data = dataName.empty() ? nullptr : LocateEntry(dataName.data());
  if (!data || !data->entry || !data->entry->attribs) return;
  for (EntryType** a = data->entry->attribs; *a; a++)
    if ((*a)->name) mirrors->emplace(Folded((*a)->name), MakeEntryRef(*a, data->This, data, REG_REFERENCE));
}

void ForgetMirrors() {
  delete mirrors;
  mirrors = nullptr;
}

// The object's mirror in the builder data, made when missing.
EntryRef* MirrorOf(EntryRef* ref) {
  if (!ref || !ref->entry) return nullptr;
  // The key is the entry's own name alone, so an entry with an owner could collide with another of
  // the same name and goes to GetDataEntry instead.
  if (!mirrors || ref->entry->owner) return GetDataEntry(ref);
  std::string key = Folded(ref->entry->name);
  // An indexed reference that is no longer valid falls through to GetDataEntry, and the assignment
  // below then replaces it in the index.
  if (auto it = mirrors->find(key); it != mirrors->end() && ValidRef(it->second)) return it->second;
  EntryRef* made = GetDataEntry(ref);
  if (made) (*mirrors)[key] = made;
  return made;
}

// Token `which` of the object's data attribute `name`, recording what was
// read (the mirror when the attribute is missing) in `vm`.
const char* DataToken(EntryRef* ref, short name, short which, VersionMarker** vm) {
  EntryRef* mirror = MirrorOf(ref);
  if (!mirror) return nullptr;
  EntryRef* attr = LocateAttrib(mirror, Word(name));
  if (!attr) {
    if (vm) *vm = AppendOneVersion(*vm, mirror);
    return nullptr;
  }
  return GetATokWithInfoAndVersions(attr, which, nullptr, vm);
}

// The object's icon as GetIconNumber gives it, its type read through the
// mirror index and recorded in `vm` as that reading records it.
SInt32 LayoutIconNumber(EntryRef* ref, VersionMarker** vm) {
  EntryRef* mirror = MirrorOf(ref);
  if (!mirror) return GetIconNumberOfType(ref, nullptr, vm);
  EntryRef* attr = LocateAttrib(mirror, Word(_str_OBJECT_TYPE));
  if (vm) *vm = AppendOneVersion(*vm, attr ? attr : mirror);
  // The token lives in the script, which the icon's reading leaves alone.
  return GetIconNumberOfType(ref, attr ? GetATokWithInfoAndVersions(attr, 0, nullptr, nullptr) : nullptr, vm);
}

// While set, position writes leave `attrib_vm` alone and say so here; the
// chain is then recorded afresh once, rather than searched per write.
bool batchWrites = false;
// Set only when a token really changed, so a batch that writes nothing leaves the recorded chain
// as it is.
bool wroteInBatch = false;

// `second` after `first`, without the duplicate search of the script
// engine's append, whose cost grows with the chain: a read records a few
// records per object into chains of many thousands. A repeated record
// only costs one more comparison.
VersionMarker* JoinChains(VersionMarker* first, VersionMarker* second) {
  if (!second) return first;
  if (!first) return second;
  VersionMarker* join = MarkerMalloc();
  // This path frees `second` after the append. Callers must therefore go on with the returned
  // chain and not with the pointer they passed in.
  if (!join) {
    VersionMarker* both = AppendVersionMarkers(first, second);
    FreeVersionMarkers(second);
    return both;
  }
  // A join record carries the whole second chain in `ref`, cast to another type, with `keep` at
  // -1, and `next` leads on to the first chain. Neither chain is walked, so the cost is constant.
  // Code that follows a chain must recognise a join before treating `ref` as an entry reference.
  join->ref = reinterpret_cast<EntryRef*>(second);
  join->accessed = 0;
  join->expression = 0;
  join->version = 0;
  join->keep = -1;
  join->next = first;
  return join;
}

// Token `which` of the item's stored position, recording what was read in
// `vm`; "\x01" when missing.
std::string PositionToken(LayoutItem* obj, bool isTrash, short which, VersionMarker** vm) {
  const char* tok = nullptr;
  // The trash keeps its position in an attribute of its own entry, while an object's position lies
  // in its mirror in the builder data.
  if (isTrash) {
    EntryRef* attr = LocateAttrib(obj->ref, Word(_str_LAYOUT_POS));
    if (!attr) {
      *vm = AppendOneVersion(*vm, obj->ref);
      return std::string("\x01", 1);
    }
    tok = GetATokWithInfoAndVersions(attr, which, nullptr, vm);
  } else {
    tok = DataToken(obj->ref, _str_LAYOUT_POS, which, vm);
  }
  return tok ? std::string(tok) : std::string("\x01", 1);
}
// An empty token is not missing; it gets past this test and is then turned down by ReadCoordinate.
bool Missing(const std::string& tok) { return tok.size() == 1 && tok[0] == 1; }

// A stored coordinate: a decimal integer, saturated.
bool ReadCoordinate(const std::string& tok, short* out) {
  const char* p = tok.c_str();
  while (*p == ' ' || *p == '\t') p++;
  char* end = nullptr;
  errno = 0;
  // The value is clamped while still 64 bits wide, so narrowing cannot wrap it: "40000" gives
  // 32767 and "-40000" gives -32767. Text after the digits is ignored, so "12x" reads as 12.
  const long long v = std::strtoll(p, &end, 10);
  // Without any digits `out` keeps its old value, and the caller leaves the axis marked as not
  // placed.
  if (end == p) return false;
  *out = SaturateCoordinate(v > 32767 ? 32767 : v < -32767 ? -32767 : static_cast<SInt32>(v));
  return true;
}

// Reads the item's stored position (outside Clean Up).
void GetLayoutObjPosition(LayoutItem* obj, bool isTrash) {
  obj->positioned = Point{0, 0};
  // During Clean Up both axes stay at 0, so the automatic placement takes every object, whatever
  // the script has stored.
  if (clean_up_mode) return;
  VersionMarker* local = nullptr;
  const std::string h = PositionToken(obj, isTrash, 0, &local);
  // A first token of "Auto" leaves both axes unplaced, and the second token is not even read.
  if (!Missing(h) && stricmp_2(h.c_str(), "Auto")) {
    // The axes are judged separately: with tokens "100" and "abc", h is stored (2) and v stays 0,
    // so only the level is worked out automatically.
    obj->positioned.h = ReadCoordinate(h, &obj->position.h) ? 2 : 0;
    const std::string v = PositionToken(obj, isTrash, 1, &local);
    if (!Missing(v)) obj->positioned.v = ReadCoordinate(v, &obj->position.v) ? 2 : 0;
  }
  attrib_vm = JoinChains(attrib_vm, local);
}

// Records the item's icon and stored position as a read does.
void RecordItemVersions(LayoutItem* obj, bool isTrash) {
  // The values read here are thrown away; the calls serve only to record versions in `local`.
  VersionMarker* local = nullptr;
  if (!isTrash) LayoutIconNumber(obj->ref, &local);
  PositionToken(obj, isTrash, 0, &local);
  PositionToken(obj, isTrash, 1, &local);
  attrib_vm = JoinChains(attrib_vm, local);
}

// Writes every item's position in one batch, then records the chain anew.
void WriteAllPositions() {
  // Within a read the index already exists and must outlive this call; LayoutCleanUp comes here
  // without one, so it is built and dropped again here.
  const bool indexed = mirrors != nullptr;
  if (!indexed) IndexMirrors();
  batchWrites = true;
  wroteInBatch = false;
  ForAll(UpdateObjectPositionInScript, 0, -2, 0, 0);
  batchWrites = false;
  if (wroteInBatch) {
    // The writes changed versions that the old chain had recorded, so the chain is released and
    // built again from all items, the trash included.
    ReleaseVersionMarkers(&attrib_vm);
    for (LayoutItem& item : layout->items) RecordItemVersions(&item, item.index == trash_item);
  }
  if (!indexed) ForgetMirrors();
}

void FillInLayoutItem(LayoutItem* obj, EntryRef* ref, char* type) {
  // Takes the share that FreeLayout gives back with TrashRef.
  UntrashRef(ref);
  obj->ref = ref;
  char name[kEntryNameBufferSize];
  obj->name = GetEntryName(name, ref) ? name : "";
  obj->width = LayoutNameWidth(obj->name.c_str(), 21);
  VersionMarker* local = nullptr;
  obj->icon = LayoutIconNumber(ref, &local);
  attrib_vm = JoinChains(attrib_vm, local);
  GetLayoutObjPosition(obj, false);
  obj->rec = FindObjectRecForType(ref, obj->icon, type);
}

LayoutItem* AppendItem() {
  layout->items.emplace_back();
  LayoutItem* obj = &layout->items.back();
  *obj = LayoutItem{};
  // With the object limit of 32767, objects take indexes 0 to 32766 and the trash at most 32767,
  // which still fits 16 bits.
  obj->index = static_cast<SInt16>(layout->items.size() - 1);
  return obj;
}

short DoAnyLayoutItemOf(EntryRef* parent, EntryRef* item, short next, char* nextType, VersionMarker** vm,
                        bool factorLink);
// This wrapper and the next have the signature CheckAllLinks calls back, which has no room for
// `factorLink`.
short DoAnyLayoutItem(EntryRef* parent, EntryRef* item, short next, char* nextType, VersionMarker** vm) {
  return DoAnyLayoutItemOf(parent, item, next, nextType, vm, false);
}
short DoFactorLayoutItem(EntryRef* parent, EntryRef* item, short next, char* nextType, VersionMarker** vm) {
  return DoAnyLayoutItemOf(parent, item, next, nextType, vm, true);
}

short DoAnyLayoutItemOf(EntryRef* parent, EntryRef* item, short next, char* nextType, VersionMarker** vm,
                        bool factorLink) {
  // An object with several owners gets one item, and a link leading back to a listed object ends
  // the descent here.
  if (layout->byEntry.count(item->entry)) return 1;
  // No chain is passed because FillInLayoutItem records the type through LayoutIconNumber.
  const char* stored = DataToken(item, _str_OBJECT_TYPE, 0, nullptr);
  std::string type = stored ? stored : BuilderString(_str_UNKNOWN);
  // A hidden event gets no item, but while either link check is on its links are still followed.
  // An object reached through a factor link skips this test and is judged by the next one.
  if (!factorLink && SameWord(type.c_str(), _str_EVENT) && !options.eventsDisplayed) {
    if (check_object_links || check_attrib_links) return CallCheckAllLinksBack(parent, item, next, nextType, vm);
    return 1;
  }
  if ((factorLink || SameWord(type.c_str(), _str_FACTOR) || SameWord(type.c_str(), _str_TABLE)) &&
      !options.showFactors)
    return 1;
  if (layout->byEntry.count(item->entry)) return 1;
  // The smaller limit applies, so raising layout_max_objects cannot overflow the index. The
  // message appears once per read, since ReadLayoutInformation resets capReported.
  if (layout->count() >= std::min(layout_max_objects, kMaxLayoutObjects)) {
    if (!capReported) {
      capReported = true;
      MsgPrint(BuilderString(_SB_ERROR), 2, "The layout shows only the first 32767 objects.", ALLOW_OK | OK_DEFAULT,
               LogFP);
    }
    return 1;
  }
  LayoutItem* obj = AppendItem();
  // The entry must be registered before CheckAllLinks descends, or a loop in the links would
  // append the same object again and again.
  layout->byEntry.emplace(item->entry, obj->index);
  FillInLayoutItem(obj, item, type.data());
  VersionMarker* local = nullptr;
  const short go = CheckAllLinks(item, next, nextType, DoAnyLayoutItem, DoFactorLayoutItem, &local);
  *vm = JoinChains(*vm, local);
  return go;
}

// ForAll's visit of one tree.
void Visit(LayoutItem* obj, LayoutItemProc Proc, intptr_t data, short selected, short treeOnce) {
  // The mark makes an object with several owners count once and ends the walk on a loop.
  if (obj->flag) return;
  obj->flag = 1;
  // -2 accepts any item; another value must equal the item's `selected`. An item that does not
  // match is still passed through to what it owns.
  if (selected == -2 || obj->selected == selected) {
    Proc(obj, data);
    // With treeOnce the walk stops below an item it has handled, leaving the rest of that subtree
    // to Proc.
    if (treeOnce) return;
  }
  for (size_t i = 0; i < obj->links.size(); i++)
    if (LayoutItem* child = layout->at(obj->links[i])) Visit(child, Proc, data, selected, treeOnce);
}

std::string NumberText(short value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}

// Marks the attribute's (and its owner's) new version as seen.
void NoteOwnWrite(EntryRef* attr, EntryRef* mirror) {
  for (EntryRef* ref : {attr, mirror}) {
    if (!ref) continue;
    // An attribute not yet in the chain is appended, while the mirror is only brought up to date
    // if it is already recorded.
    if (!UpdateVersionMarker(attrib_vm, ref) && ref == attr) attrib_vm = AppendOneVersion(attrib_vm, ref);
  }
}

}  // namespace

short SaturateCoordinate(SInt32 value) {
  // The lower bound is -32767 rather than -32768, so a saturated value can be negated without
  // leaving the range of a short.
  return static_cast<short>(value > 32767 ? 32767 : value < -32767 ? -32767 : value);
}

bool IsFactorItem(const LayoutItem* obj) { return obj && obj->rec && obj->rec->name == _str_FACTOR; }

void LockLayout() {
  if (!layout) return;
  ++nonnomadic;
  if (trash_item >= 0) trash = layout->at(trash_item);
}

void UnlockLayout() {
  // LockLayout counts nothing while there is no layout, so an unlock may arrive at zero and must
  // not take the count below it.
  if (nonnomadic > 0) --nonnomadic;
}

// With `kill` 0 the list is emptied for reuse, or created if there is none; otherwise it is
// deleted. Emptying does not touch layout_roots, so the reader clears that itself.
void FreeLayout(short kill) {
  if (layout) {
    for (LayoutItem& obj : layout->items) {
      if (obj.ref) TrashRef(obj.ref);
      obj.ref = nullptr;
    }
    layout->items.clear();
    layout->byEntry.clear();
    trash = nullptr;
    trash_item = -1;
    if (kill) {
      delete layout;
      delete layout_roots;
      layout = nullptr;
      layout_roots = nullptr;
    }
  } else if (!kill) {
    layout = new LayoutList;
    layout_roots = new std::vector<SInt16>;
  }
}

void ForAllInObjTree(short prep, LayoutItem* obj, LayoutItemProc Proc, intptr_t data, short selected, short treeOnce) {
  if (!layout || !obj) return;
  // With `prep` 0 the marks of an earlier call stay, so a series of calls visits an item shared by
  // several trees once.
  if (prep)
    for (LayoutItem& item : layout->items) item.flag = 0;
  Visit(obj, Proc, data, selected, treeOnce);
}

void ForAll(LayoutItemProc Proc, intptr_t data, short selected, short trashToo, short treeOnce) {
  if (!layout) return;
  // The marks are saved and put back at the end, so a walk started from within another walk does
  // not disturb it.
  std::vector<short> saved;
  saved.reserve(layout->items.size());
  for (LayoutItem& item : layout->items) {
    saved.push_back(item.flag);
    item.flag = 0;
  }
  for (SInt16 root : *layout_roots)
    if (LayoutItem* obj = layout->at(root); obj && obj->index != trash_item) Visit(obj, Proc, data, selected, treeOnce);
  // The trash is not reached through the roots; it is handled here, and only when asked for.
  if (trashToo && trash_item >= 0) {
    LayoutItem* t = layout->at(trash_item);
    if (t && (selected == -2 || t->selected == selected)) Proc(t, data);
  }
  for (size_t i = 0; i < saved.size() && i < layout->items.size(); i++) layout->items[i].flag = saved[i];
}

SInt32 UpdateObjectPositionInScript(LayoutItem* obj, intptr_t) {
  const bool isTrash = obj->index == trash_item;
  EntryRef* mirror = isTrash ? nullptr : MirrorOf(obj->ref);
  EntryRef* attr = isTrash ? LocateOrCreateAttrib(obj->ref, Word(_str_LAYOUT_POS))
                   : mirror ? LocateOrCreateAttrib(mirror, Word(_str_LAYOUT_POS)) : nullptr;
  if (!attr) return 0;
  const std::string want[2] = {NumberText(obj->position.h), NumberText(obj->position.v)};
  bool wrote = false;
  for (short i = 0; i < 2; i++) {
    const char* have = GetATokWithInfoAndVersions(attr, i, nullptr, nullptr);
    // A token that already has the wanted text is left alone, so an unmoved object gets no new
    // version. The comparison is of text: a stored "+5" is rewritten as "5".
    if (have && want[i] == have) continue;
    std::string text = want[i];
    SetOrAddATok(attr, i, text.data());
    wrote = true;
  }
  if (wrote && batchWrites) wroteInBatch = true;
  else if (wrote) NoteOwnWrite(attr, mirror);
  // Both tokens now stand in the script, so both axes count as stored even if nothing had to be
  // written.
  obj->positioned = Point{2, 2};
  return 1;
}

short IsInLayoutObjects(EntryRef* ref) {
  if (!layout || !ref) return 0;
  return layout->byEntry.count(ref->entry) ? 1 : 0;
}

ObjectWindowRec* FindObjectRecForType(EntryRef* ref, SInt32 icon, char* in_type) {
  std::string type;
  if (in_type) {
    type = in_type;
  } else if (const char* t = GetDataAttribTokWithVersions(ref, Word(_str_OBJECT_TYPE), 0, nullptr)) {
    type = t;
  }
  ObjectWindowRec* placeholder = nullptr;
  // Events and stimuli are looked up by name, all other types by the low 16 bits of the icon
  // number.
  const bool byName = SameWord(type.c_str(), _str_EVENT) || SameWord(type.c_str(), _str_STIMULUS);
  for (ObjectWindowRec* row = objProcRecs; row->type; row++) {
    if (row->icon == 179) placeholder = row;
    if (byName ? !stricmp_2(BuilderString(row->name), type.c_str()) : row->icon == static_cast<short>(icon & 0xFFFF))
      return row;
  }
  // No row fits: the user is told, and the caller gets the row noted as placeholder, or null if
  // the table had none.
  char* name = BuildExtendedName(ref);
  char text[sizeof err_msg];
  std::snprintf(text, sizeof text, BuilderString(_msg_UNKNOWN_OBJ), name ? name : "");
  MsgPrint(BuilderString(_SB_ERROR), 2, text, ALLOW_OK | OK_DEFAULT, LogFP);
  return placeholder;
}

void ReadLayoutInformation(short first, short checkStruct, short intenseCheck) {
  // Ended before the list is emptied, since the items are about to be replaced.
  EndNameEditting(0);
  graphic_suspend_redraw++;
  std::vector<EntryRef*> chosen;
  if (layout)
    for (LayoutItem& obj : layout->items)
      if (obj.selected && obj.ref && ValidRef(obj.ref)) {
        // The extra share keeps the reference alive when FreeLayout gives up the item's own. The
        // selection is kept by reference because the new read may give an object another index;
        // the share is returned once the selection is restored.
        UntrashRef(obj.ref);
        chosen.push_back(obj.ref);
      }
  FreeLayout(0);
  layout_roots->clear();
  ReleaseVersionMarkers(&layout_vm);
  ReleaseVersionMarkers(&attrib_vm);
  SetUpWatchCursor();
  capReported = false;
  IndexMirrors();

  // The first item the walk appends gets index 0. If it appends none, layout->at(0) gives null and
  // the walks pass over this root.
  layout_roots->push_back(0);
  // The callbacks consult these global flags, so they stay set until FillInLayoutLinks is done and
  // are then restored.
  const short savedObject = check_object_links, savedAttrib = check_attrib_links;
  check_object_links = checkStruct;
  check_attrib_links = intenseCheck;
  CheckAllLinks(nullptr, chk_Exp, nullptr, DoAnyLayoutItem, DoFactorLayoutItem, &layout_vm);

  char desk[] = "Desk";
  if (EntryRef* deskList = LocateDataEntry(desk)) {
    short count = 0;
    TokenValue* items = GetBuilderRefsWithVersions(deskList, &count, &layout_vm);
    std::vector<EntryRef*> onDesk;
    for (short i = 0; i < count; i++) {
      // Each reference is held before FreeToks releases the token list. Working from this copy
      // also lets RemoveFromDesk change the desk during the loop below.
      UntrashRef(items[i].result.ref);
      onDesk.push_back(items[i].result.ref);
    }
    FreeToks(items, count);
    for (EntryRef* ref : onDesk) {
      // An object already in the layout through a link no longer belongs on the desk.
      if (IsInLayoutObjects(ref)) {
        RemoveFromDesk(ref);
      } else {
        // The count before the call is the index the next item will get. If it was 5 and has
        // grown, item 5 becomes a root; if the object was left out, no root is added.
        const SInt32 n = layout->count();
        char* type = nullptr;
        const short level = GetCheckLevel(ref, &type);
        DoAnyLayoutItem(nullptr, ref, level, type, &layout_vm);
        if (layout->count() > n) layout_roots->push_back(static_cast<SInt16>(n));
      }
      TrashRef(ref);
    }
  }
  // Must run before ForgetMirrors, since it looks up mirrors for every object.
  FillInLayoutLinks(&layout_vm, checkStruct);
  check_object_links = savedObject;
  check_attrib_links = savedAttrib;
  ForgetMirrors();

  for (EntryRef* ref : chosen) {
    // Objects no longer in the layout simply drop out of the selection.
    if (auto it = layout->byEntry.find(ref->entry); it != layout->byEntry.end()) layout->at(it->second)->selected = 1;
    TrashRef(ref);
  }
  if (first) {
    layout_h_base = layout_h_pmin = layout_h_min;
    layout_v_base = layout_v_pmin = layout_v_min;
  }
  ResetLayoutScrollBars();
  EndWatchCursor();
  graphic_suspend_redraw--;
  PlotLayoutItems(-2);
}

void ExternReadLayout() {
  builder_test::NoteExternReadLayout();
  if (!graphic) return;
  SetPort(GetWindowPort(graphic));
  ReadLayoutInformation(0, 0, 0);
}

void FillInLayoutLinks(VersionMarker** vm, short check_struct) {
  if (!layout || layout->items.empty()) return;
  const bool vert = options.displayVert != 0;
  bool writeBack = false;
  short deepest = 1;
  const SInt16 count = static_cast<SInt16>(layout->count());  // objects only: the trash comes later
  for (SInt16 i = 0; i < count; i++) {
    LayoutItem* obj = layout->at(i);
    if (obj->positioned.v == 0 || obj->positioned.h != 0) writeBack = true;
    EntryRef* mirror = MirrorOf(obj->ref);
    EntryRef* links = mirror ? LocateAttrib(mirror, Word(_str_LINKS)) : nullptr;
    short n = 0;
    TokenValue* owners = nullptr;
    VersionMarker* local = nullptr;
    if (links) owners = GetBuilderRefsWithVersions(links, &n, &local);
    else if (mirror) local = AppendOneVersion(local, mirror);
    *vm = JoinChains(*vm, local);
    for (short k = 0; k < n; k++) {
      // Owners that were left out of the layout, such as hidden events, get no link.
      auto it = layout->byEntry.find(owners[k].result.ref->entry);
      if (it == layout->byEntry.end()) continue;
      LayoutItem* owner = layout->at(it->second);
      obj->backLinks.push_back(owner->index);
      // The first owner already placed decides the level. An owner at v 40 puts the object at 80,
      // or a factor at 40 as well; with displayVert an owner at 0 with width 60 puts it at 70.
      if (obj->positioned.v == 0 && owner->positioned.v != 0) {
        const SInt32 step = IsFactorItem(obj) ? 0 : vert ? owner->width + 10 : 40;
        obj->position.v = SaturateCoordinate(owner->position.v + step);
        obj->positioned.v = 1;
        // A negative mark holds the level number until the widths of all levels are known: an
        // owner at -1 gives -2, and a factor stays at -1. `deepest` sizes the tables used below.
        if (vert && owner->positioned.v < 0) {
          obj->positioned.v = static_cast<short>(IsFactorItem(obj) ? owner->positioned.v : owner->positioned.v - 1);
          if (-obj->positioned.v > deepest) deepest = static_cast<short>(-obj->positioned.v);
        }
      }
      owner->links.push_back(i);
    }
    FreeToks(owners, n);
    // No owner was placed before this object came up, so it starts at the first level.
    if (obj->positioned.v == 0) {
      obj->position.v = 0;
      obj->positioned.v = vert ? -1 : 1;
    }
  }

  // One variable serves all roots, so a change made by CheckForLinkageLoops carries over to the
  // trees that follow.
  short shutUp = check_struct ? 0 : 1;
  for (SInt16 root : *layout_roots) {
    for (LayoutItem& item : layout->items) item.flag = 0;
    if (LayoutItem* obj = layout->at(root)) CheckForLinkageLoops(obj, &shutUp);
  }
  for (LayoutItem& item : layout->items) item.flag = 0;

  BeginSlotIndex();
  // With -2 and treeOnce, CenterSubTree is called for roots only, each time with a fresh `h` of 0.
  ForAll([](LayoutItem* obj, intptr_t) -> SInt32 {
    SInt32 h = 0;
    return CenterSubTree(obj, &h);
  }, 0, -2, 0, 1);
  EndSlotIndex();

  if (vert) {
    std::vector<SInt32> widest(static_cast<size_t>(deepest) + 1, 0), start(static_cast<size_t>(deepest) + 1, 0);
    for (LayoutItem& item : layout->items)
      if (item.positioned.v < 0 && -item.positioned.v <= deepest)
        widest[static_cast<size_t>(-item.positioned.v)] =
            std::max<SInt32>(widest[static_cast<size_t>(-item.positioned.v)], item.width);
    // Each level starts 8 past the widest name of the level before. With widths 50 and 70, level 2
    // starts at 58 and level 3 at 58 + 70 + 8 = 136.
    for (short L = 2; L <= deepest; L++) start[L] = start[L - 1] + widest[L - 1] + 8;
    for (LayoutItem& item : layout->items)
      if (item.positioned.v < 0 && -item.positioned.v <= deepest) {
        // Replaces the provisional value taken from the owner's own width, so all objects of a
        // level line up.
        item.position.v = SaturateCoordinate(start[static_cast<size_t>(-item.positioned.v)]);
        item.positioned.v = 1;
      }
  }

  // Appended only now, so the loops above meet objects alone and the trash is the last item.
  LayoutItem* t = AppendItem();
  t->ref = LocateDataEntry(Word(_str_TRASH));
  if (t->ref) UntrashRef(t->ref);
  t->width = 16;
  trash_item = t->index;
  trash = t;
  UpdateTrashIcon(0);
  if (!options.fixedTrashCan && t->ref) GetLayoutObjPosition(t, true);
  SetMinMax(!options.fixedTrashCan);
  // A movable trash without a full stored position gets extra room in the layout's extent, 26 on
  // either axis.
  if (!options.fixedTrashCan && (t->positioned.h != 2 || t->positioned.v != 2)) {
    layout_v_max += 26;
    layout_h_max += 16 + 10;
  }
  // Comes last because the positions must be final, and because the chain recorded afresh takes in
  // the trash too.
  if (writeBack) WriteAllPositions();
}

void LayoutCleanUp() {
  if (!layout) return;
  StartScriptUndoable(graphic ? GetDialogFromWindow(graphic) : nullptr, "Clean Up");
  SetUpWatchCursor();
  // Stays set through both reads, so each ignores stored positions and places every object anew.
  clean_up_mode = 1;
  ReadLayoutInformation(0, 0, 0);
  WriteAllPositions();
  layout_h_off = layout_v_off = 0;
  ReadLayoutInformation(0, 0, 0);
  clean_up_mode = 0;
  EndWatchCursor();
  EndScriptUndoable();
  LayoutToolCursorOff();
}
