// Browsing folders in the file dialogs.
#include "platform/navigation/FolderBrowser.h"

#include "platform/text/PascalStrings.h"

namespace {

// A folder's own designation: its name, its real ID and its parent's.
bool Describe(SInt16 vRefNum, SInt32 dirID, FolderStep* step, SInt32* parentID) {
  FSSpec spec;
  // With a null name the spec designates the directory itself, so spec.parID is the ID of the
  // folder that encloses it.
  if (FSMakeFSSpec(vRefNum, dirID, nullptr, &spec) != noErr) return false;
  CatInfo info;
  if (FSpGetCatInfo(&spec, &info) != noErr || !info.isFolder) return false;
  step->name = PStringToString(spec.name);
  step->vRefNum = spec.vRefNum;
  // The ID comes from the catalog, not from the argument, so dirID_ ends up holding the folder's
  // real ID.
  step->dirID = info.dirID;
  *parentID = spec.parID;
  return true;
}

// Type-ahead ignores case and accents only: "b" reaches "B".
int CompareFolded(std::string_view name, std::string_view word) {
  Str255 a, b;
  StringToPString(name, a);
  StringToPString(word, b);
  return RelString(a, b, false, false);
}

}  // namespace

// Everything that can fail runs before the first member is assigned, and the listing goes into a
// local vector. An early return therefore leaves folder, items and selection as they were.
OSErr FolderBrowser::Show(SInt16 vRefNum, SInt32 dirID) {
  FolderStep step;
  SInt32 parent = 0;
  if (!Describe(vRefNum, dirID, &step, &parent)) return dirNFErr;
  std::vector<ChooserItem> items;
  if (OSErr err = ListFolder(step.vRefNum, step.dirID, judge_, &items); err != noErr) return err;
  items_ = std::move(items);
  selected_ = -1;
  vRefNum_ = step.vRefNum;
  dirID_ = step.dirID;
  parentID_ = parent;
  name_ = step.name;
  return noErr;
}

OSErr FolderBrowser::Reload() {
  // Copied, not referenced: Show replaces items_, and a pointer to the selected item would dangle.
  const std::string kept = SelectedItem() ? SelectedItem()->name : std::string();
  if (OSErr err = Show(vRefNum_, dirID_); err != noErr) return err;
  // Select refuses a dimmed item, so if the kept name is gone or now dimmed, nothing stays
  // selected.
  for (size_t i = 0; i < items_.size(); ++i)
    if (!kept.empty() && items_[i].name == kept) Select(static_cast<int>(i));
  return noErr;
}

bool FolderBrowser::OpenSelected() {
  const ChooserItem* item = SelectedItem();
  if (!item || !item->isFolder) return false;
  return Show(item->spec.vRefNum, item->dirID) == noErr;
}

bool FolderBrowser::Up() {
  // A volume's root has fsRtParID as its parent; 0 is the value before any folder has been shown.
  if (parentID_ == fsRtParID || parentID_ == 0) return false;
  // Saved first because Show overwrites dirID_; the loop below needs it to find the folder just
  // left.
  const SInt32 left = dirID_;
  if (Show(vRefNum_, parentID_) != noErr) return false;
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].isFolder && items_[i].dirID == left) Select(static_cast<int>(i));
  return true;
}

const ChooserItem* FolderBrowser::SelectedItem() const {
  return selected_ >= 0 ? &items_[static_cast<size_t>(selected_)] : nullptr;
}

bool FolderBrowser::Select(int index) {
  if (index < -1 || index >= static_cast<int>(items_.size())) return false;
  // This check keeps dimmed items from being selected; -1 skips it and clears the selection.
  if (index >= 0 && !items_[static_cast<size_t>(index)].enabled) return false;
  selected_ = index;
  return true;
}

bool FolderBrowser::Step(int delta) {
  if (delta == 0) return false;
  const int count = static_cast<int>(items_.size());
  int at = selected_;
  int moved = 0;
  int last = selected_;
  const int direction = delta > 0 ? 1 : -1;
  // With nothing selected, start just outside the list, so the first move lands on item 0 going
  // down or on count - 1 going up.
  if (at < 0) at = direction > 0 ? -1 : count;
  while (moved < (delta > 0 ? delta : -delta)) {
    at += direction;
    if (at < 0 || at >= count) break;
    // Dimmed items are passed over without being counted. With items enabled, dimmed, enabled and
    // item 0 selected, a delta of 1 reaches item 2; a delta of 5 also stops there, since last
    // keeps the furthest enabled item found.
    if (!items_[static_cast<size_t>(at)].enabled) continue;
    last = at;
    ++moved;
  }
  if (last == selected_) return false;
  selected_ = last;
  return true;
}

bool FolderBrowser::SelectTyped(std::string_view word) {
  // Relies on items_ being sorted by name with case ignored first. Among Apple, Banana and Cherry,
  // "b" selects Banana, and "z" finds nothing at or after it and falls back to Cherry. Without an
  // enabled item the result is false.
  int lastEnabled = -1;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i].enabled) continue;
    lastEnabled = static_cast<int>(i);
    if (CompareFolded(items_[i].name, word) >= 0) return Select(lastEnabled);
  }
  return lastEnabled >= 0 && Select(lastEnabled);
}

std::vector<FolderStep> FolderBrowser::EnclosingFolders() const {
  std::vector<FolderStep> steps;
  if (name_.empty() && dirID_ == 0) return steps;
  steps.push_back({name_, vRefNum_, dirID_});
  SInt32 parent = parentID_;
  // Bounded, so a folder table that loops cannot hang the dialog.
  while (parent != fsRtParID && parent != 0 && steps.size() < 256) {
    FolderStep step;
    SInt32 next = 0;
    // A parent that can't be described ends the list early; the steps found so far are still
    // returned.
    if (!Describe(vRefNum_, parent, &step, &next)) break;
    steps.push_back(step);
    parent = next;
  }
  return steps;
}
