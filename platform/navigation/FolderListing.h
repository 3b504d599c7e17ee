// What the file dialogs show of one folder: its items with their kind and
// Finder type, whether the dialog lets each be chosen, in the order a
// person reads a list of names (case and accents ignored first).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"
#include "platform/files/Catalog.h"
#include "platform/files/FileSpec.h"

struct ChooserItem {
  FSSpec spec;          // the item itself
  std::string name;     // Mac Roman, as on disk
  bool isFolder = false;
  SInt32 dirID = 0;     // a folder's own ID
  OSType type = 0;      // a file's Finder type
  bool enabled = true;  // may be chosen; a dimmed item is only shown
};

// How a dialog shows an item of a folder.
enum class ItemShow { kHidden, kDimmed, kShown };
using ItemJudge = std::function<ItemShow(const FSSpec& item, const CatInfo& info)>;

// The items of the folder (`vRefNum`, `dirID`) the judge does not hide,
// sorted by name. Invisible items (a name beginning with '.', the Finder's
// invisible flag) are never listed. dirNFErr or nsvErr when there is no
// such folder.
OSErr ListFolder(SInt16 vRefNum, SInt32 dirID, const ItemJudge& judge, std::vector<ChooserItem>* items);

// The list's order of two Mac Roman names: case and accents ignored, then
// counted, so the order is total.
int CompareChooserNames(std::string_view a, std::string_view b);
