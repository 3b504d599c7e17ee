// Reading a folder for the file dialogs: the catalog's items, the judge's
// verdict on each, and the name order of the list.
#include "platform/navigation/FolderListing.h"

#include <algorithm>

#include "platform/files/FinderInfo.h"
#include "platform/text/PascalStrings.h"

namespace {

bool Invisible(const std::string& name, const CatInfo& info) {
  return (!name.empty() && name[0] == '.') || (!info.isFolder && (info.finderInfo.fdFlags & kIsInvisible));
}

}  // namespace

int CompareChooserNames(std::string_view a, std::string_view b) {
  Str255 pa, pb;
  StringToPString(a, pa);
  StringToPString(b, pb);
  if (SInt16 folded = RelString(pa, pb, false, false)) return folded;
  if (SInt16 exact = RelString(pa, pb, true, true)) return exact;
  return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

OSErr ListFolder(SInt16 vRefNum, SInt32 dirID, const ItemJudge& judge, std::vector<ChooserItem>* items) {
  items->clear();
  std::string path;
  if (OSErr err = GetFolderPOSIXPath(vRefNum, dirID, &path); err != noErr) return err;
  for (SInt16 index = 1; index < 32767; ++index) {
    FSSpec spec;
    if (GetIndexedItem(vRefNum, dirID, index, &spec) != noErr) break;
    CatInfo info;
    // An item that went between the listing and the look is left out.
    if (FSpGetCatInfo(&spec, &info) != noErr) continue;
    ChooserItem item;
    item.spec = spec;
    item.name = PStringToString(spec.name);
    if (Invisible(item.name, info)) continue;
    const ItemShow show = judge ? judge(spec, info) : ItemShow::kShown;
    if (show == ItemShow::kHidden) continue;
    item.isFolder = info.isFolder;
    item.dirID = info.dirID;
    item.type = info.isFolder ? 0 : info.finderInfo.fdType;
    item.enabled = show == ItemShow::kShown;
    items->push_back(std::move(item));
  }
  std::stable_sort(items->begin(), items->end(), [](const ChooserItem& a, const ChooserItem& b) {
    return CompareChooserNames(a.name, b.name) < 0;
  });
  return noErr;
}
