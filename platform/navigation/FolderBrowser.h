// The folder a file dialog shows and its selection: opening folders, going
// up, the folders that enclose it, stepping the selection and type-ahead.
// Dimmed items are shown but never selected.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/navigation/FolderListing.h"

struct FolderStep {
  std::string name;  // Mac Roman; a volume's root has the volume's name
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
};

class FolderBrowser {
 public:
  explicit FolderBrowser(ItemJudge judge) : judge_(std::move(judge)) {}

  // Shows the folder with nothing selected. On an error (no such folder,
  // no permission to read it) what was shown stays.
  OSErr Show(SInt16 vRefNum, SInt32 dirID);
  // Reads the folder again, keeping the selected name selected.
  OSErr Reload();
  // Opens the selected folder; false when nothing or a file is selected.
  bool OpenSelected();
  // Shows the enclosing folder with the one left selected; false at the
  // root of a volume.
  bool Up();

  const std::vector<ChooserItem>& Items() const { return items_; }
  int Selected() const { return selected_; }  // -1: none
  const ChooserItem* SelectedItem() const;
  // Selects item `index` (-1: none); false for one out of range or dimmed.
  bool Select(int index);
  // Moves the selection by `delta` enabled items; from none, down starts at
  // the first and up at the last. False when nothing changed.
  bool Step(int delta);
  // Selects the first enabled item whose name sorts at or after `word`, or
  // the last enabled one when none does.
  bool SelectTyped(std::string_view word);

  SInt16 VRefNum() const { return vRefNum_; }
  SInt32 DirID() const { return dirID_; }  // the real ID, never 0
  const std::string& FolderName() const { return name_; }
  // The folder shown first, then each enclosing one up to its volume's root.
  std::vector<FolderStep> EnclosingFolders() const;

 private:
  ItemJudge judge_;
  std::vector<ChooserItem> items_;
  int selected_ = -1;
  SInt16 vRefNum_ = 0;
  SInt32 dirID_ = 0;
  SInt32 parentID_ = 0;
  std::string name_;
};
