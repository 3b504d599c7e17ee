// The automatic placement of the layout tree: free slots on a level,
// subtrees centred over their children, shifts of subtrees, the loop check
// and the extent of what is placed.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "builder_core/entry/SBxStrings.h"
#include "builder_layout/tree/LayoutTree.h"
#include "foundations/messages/Messages.h"
#include "shell/startup/ShellGlobals.h"

namespace {

bool Vert() { return options.displayVert != 0; }
// An item's own extent on the sibling axis.
SInt32 OwnExtent(const LayoutItem* obj) { return Vert() ? 30 : obj->width; }

}  // namespace

namespace {

// While the sibling axis is placed in the normal display: the placed items
// (`positioned.h` not 0) by level coordinate, with their starts and ends,
// so that a free slot is found among the few levels that share one rather
// than among all items. The vertical display's levels depend on each
// item's width and are searched item by item.
struct SlotIndex {
  struct Level {
    std::multiset<SInt32> starts, ends;
  };
  std::map<SInt32, Level> levels;
  void Add(const LayoutItem* o) {
    Level& l = levels[o->position.v];
    l.starts.insert(o->position.h);
    l.ends.insert(SInt32(o->position.h) + o->width + 10);
  }
  void Remove(const LayoutItem* o) {
    auto it = levels.find(o->position.v);
    if (it == levels.end()) return;
    if (auto s = it->second.starts.find(o->position.h); s != it->second.starts.end()) it->second.starts.erase(s);
    if (auto e = it->second.ends.find(SInt32(o->position.h) + o->width + 10); e != it->second.ends.end())
      it->second.ends.erase(e);
  }
};
SlotIndex* slots = nullptr;

// Sets an item's sibling coordinate and its placement mark, keeping the
// index of placed items in step.
void PlaceH(LayoutItem* o, SInt32 h, short mark) {
  if (slots && o->positioned.h != 0) slots->Remove(o);
  o->position.h = SaturateCoordinate(h);
  o->positioned.h = mark;
  if (slots && o->positioned.h != 0) slots->Add(o);
}
void MarkH(LayoutItem* o, short mark) { PlaceH(o, o->position.h, mark); }

}  // namespace

void BeginSlotIndex() {
  delete slots;
  slots = nullptr;
  if (Vert() || !layout) return;
  slots = new SlotIndex;
  for (LayoutItem& item : layout->items)
    if (item.positioned.h != 0) slots->Add(&item);
}

void EndSlotIndex() {
  delete slots;
  slots = nullptr;
}

SInt32 OpenHorizAtLevel(SInt32 vert, short endOfLast, SInt32 width) {
  SInt32 result = 0;
  const bool v = Vert();
  if (slots && !v) {
    for (auto it = slots->levels.lower_bound(vert - 38); it != slots->levels.end() && it->first <= vert + 38; ++it) {
      const std::multiset<SInt32>& values = endOfLast ? it->second.ends : it->second.starts;
      if (!values.empty()) result = std::max(result, *values.rbegin());
    }
    return result;
  }
  for (LayoutItem& item : layout->items) {
    if (item.positioned.h == 0) continue;
    const SInt32 d = vert - item.position.v;
    const SInt32 e1 = v ? item.width - 1 : 39;
    const SInt32 e2 = v ? width - 1 : 39;
    if (!((d >= 0 && d < e1) || (d < 0 && -d < e2))) continue;
    const SInt32 end = endOfLast ? item.position.h + (v ? 30 : item.width + 10) : item.position.h;
    result = std::max(result, end);
  }
  return result;
}

void FixTreePosition(LayoutItem* obj) {
  for (SInt16 i : obj->links)
    if (LayoutItem* child = layout->at(i); child && child->positioned.h == -1) MarkH(child, 1);
}

// Moves the subtree below `obj` by `hmove` (each child at least to the next
// free slot of its level); a child that moved takes its own subtree along
// by the same distance (new - old), so a parent's move reaches every
// automatically placed level below it. Stored coordinates stay.
void ShiftTreeRight(LayoutItem* obj, SInt32 hmove, short factors_too) {
  auto counts = [&](LayoutItem* child) { return child && (factors_too || !IsFactorItem(child)); };
  for (SInt16 i : obj->links) {
    LayoutItem* child = layout->at(i);
    if (!counts(child)) continue;
    if (child->positioned.h == -1 || (factors_too && child->positioned.h == 1)) MarkH(child, 0);
  }
  for (size_t k = 0; k < obj->links.size(); k++) {
    LayoutItem* child = layout->at(obj->links[k]);
    if (!counts(child) || child->positioned.h != 0) continue;
    const SInt32 old = child->position.h;
    const SInt32 want = std::max(OpenHorizAtLevel(child->position.v, 1, child->width), old + hmove);
    PlaceH(child, want, 1);
    if (child->position.h != old) ShiftTreeRight(child, child->position.h - old, 1);
  }
}

SInt32 CenterSubTree(LayoutItem* obj, SInt32* h) {
  if (obj->links.empty()) {
    if (obj->positioned.h == 0) {
      PlaceH(obj, OpenHorizAtLevel(obj->position.v, 1, obj->width), -1);
    }
    *h = obj->position.h;
    return OwnExtent(obj);
  }
  bool placed = false;
  SInt32 minH = 0, maxEnd = 0, lastE = 0;
  for (size_t k = 0; k < obj->links.size(); k++) {
    LayoutItem* child = layout->at(obj->links[k]);
    if (!child || IsFactorItem(child) || child->position.v <= obj->position.v) continue;
    SInt32 ch = 0;
    const SInt32 e = CenterSubTree(child, &ch);
    if (!placed || ch < minH) minH = ch;
    if (!placed || ch + e > maxEnd) {
      maxEnd = ch + e;
      lastE = e;
    }
    placed = true;
  }
  const SInt32 span = placed ? maxEnd - minH - lastE : 0;
  const SInt32 centre = placed ? minH + span / 2 : 0;
  if (obj->positioned.h < 1) {
    const SInt32 slot = OpenHorizAtLevel(obj->position.v, 1, obj->width);
    if (centre < slot) {
      PlaceH(obj, slot, obj->positioned.h);
      ShiftTreeRight(obj, slot - centre, 0);
    } else {
      PlaceH(obj, centre, obj->positioned.h);
      FixTreePosition(obj);
    }
    MarkH(obj, -1);
  } else {
    ShiftTreeRight(obj, obj->position.h - centre, 0);
  }
  *h = obj->position.h;
  for (size_t k = 0; k < obj->links.size(); k++) {
    LayoutItem* child = layout->at(obj->links[k]);
    if (!child || !IsFactorItem(child)) continue;
    SInt32 ignored = 0;
    CenterSubTree(child, &ignored);
  }
  return std::max(OwnExtent(obj), (span + lastE) / 2);
}

// Cuts, in the layout only, each link that closes a loop on the current
// path; the first is reported unless `*shutUp`, and "Shut Up" silences the
// rest of the read.
void CheckForLinkageLoops(LayoutItem* obj, short* shutUp) {
  obj->flag = 1;
  for (size_t k = 0; k < obj->links.size();) {
    LayoutItem* linked = layout->at(obj->links[k]);
    if (!linked) {
      k++;
      continue;
    }
    if (linked->flag) {
      if (!*shutUp) {
        char text[sizeof err_msg];
        std::snprintf(text, sizeof text, BuilderString(_msg_CIRCULAR_LINK), obj->name.c_str(), linked->name.c_str());
        if (MsgPrint(BuilderString(_SB_ERROR), 2, text, ALLOW_OK | OK_DEFAULT | ALLOW_EXTRA | RENAME_EXTRA, LogFP,
                     "Shut Up") == MSG_EXTRA)
          *shutUp = 1;
      }
      obj->links.erase(obj->links.begin() + static_cast<std::ptrdiff_t>(k));
      continue;
    }
    CheckForLinkageLoops(linked, shutUp);
    linked->flag = 0;
    k++;
  }
}

void SetMinMax(short setTrash) {
  if (!layout || layout->items.empty()) return;
  const bool v = Vert();
  LayoutItem* first = layout->at(0);
  auto sibExt = [&](const LayoutItem* o) -> SInt32 { return v ? 16 : o->width; };
  auto levExt = [&](const LayoutItem* o) -> SInt32 { return v ? o->width : 16; };
  SInt32 hmin = first->position.h, hmax = first->position.h + sibExt(first);
  SInt32 vmin = first->position.v, vmax = first->position.v + levExt(first);
  const SInt32 last = layout->count() - 1;
  for (SInt32 i = 1; i < last; i++) {
    LayoutItem* o = layout->at(i);
    if (!o->positioned.h || !o->positioned.v) continue;
    hmin = std::min<SInt32>(hmin, o->position.h);
    hmax = std::max<SInt32>(hmax, o->position.h + sibExt(o));
    vmin = std::min<SInt32>(vmin, o->position.v);
    vmax = std::max<SInt32>(vmax, o->position.v + levExt(o));
  }
  if (setTrash && last > 0) {
    LayoutItem* t = layout->at(last);
    if (!t->positioned.h || !t->positioned.v) {
      t->position.h = SaturateCoordinate(hmax + (v ? 8 : 10));
      t->position.v = SaturateCoordinate(vmax);
    }
  }
  if (v) {
    std::swap(hmin, vmin);
    std::swap(hmax, vmax);
  }
  layout_h_min = hmin;
  layout_h_max = hmax + 10;
  layout_v_min = vmin;
  layout_v_max = vmax + 10;
  layout_h_pmin = std::min(layout_h_base, layout_h_min);
  layout_v_pmin = std::min(layout_v_base, layout_v_min);
}
