// Inside the navigation dialogs: one dialog's session. The browser is the
// truth about folder and selection; the two lists only show it, so every
// change goes through the browser and then Refill or ShowSelection.
// ChooserDialog.cpp builds, draws and runs a session; ChooserInput.cpp
// takes its clicks and keys and decides when it has its answer.
#pragma once

#include <string>
#include <vector>

#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/lists/List.h"
#include "platform/navigation/ChooserDialog.h"
#include "platform/navigation/ChooserPlaces.h"
#include "platform/navigation/FolderBrowser.h"
#include "platform/navigation/TypeAhead.h"

namespace navigation_internal {

class ChooserSession {
 public:
  explicit ChooserSession(const ChooserSetup& setup);
  ~ChooserSession();
  ChooserSession(const ChooserSession&) = delete;
  ChooserSession& operator=(const ChooserSession&) = delete;

  DialogPtr Dialog() const { return dialog_; }
  const std::string& Message() const { return message_; }
  const std::string& Folder() const { return browser_.FolderName(); }
  OSErr Run(ChooserAnswer* answer);

  // The user items' draw procedure and the modal filter.
  static void DrawItem(DialogPtr d, int16_t item);
  static Boolean FilterOf(DialogPtr d, EventRecord* e, int16_t* itemHit);

 private:
  // ChooserDialog.cpp
  bool Build();
  void StartFolder();
  bool Show(SInt16 vRefNum, SInt32 dirID);
  void Refill();
  void ShowSelection();
  void Redraw(int16_t item);
  void DrawOwn(int16_t item);
  void Say(const std::string& text);
  void SetListFocus(bool on);
  std::string TypedName() const;

  // ChooserInput.cpp
  Boolean Filter(EventRecord* e, int16_t* itemHit);
  bool Key(const EventRecord& e);
  bool ClickFiles(Point local, const EventRecord& e);
  void ClickPlaces(Point local);
  void ClickPopup();
  bool OpenSelected();
  void Up();
  void Desktop();
  bool Accept();
  bool AcceptName();

  ChooserSetup setup_;
  FolderBrowser browser_;
  std::vector<ChooserPlace> placeList_;
  TypeAhead typeAhead_;
  DialogPtr dialog_ = nullptr;
  ListHandle files_ = nullptr;
  ListHandle places_ = nullptr;
  bool listFocus_;  // the keyboard goes to the list, not the name field
  std::string message_;
  int clickRow_ = -1;  // the last click in the file list, for double clicks
  UInt32 clickTick_ = 0;
  ChooserAnswer answer_;
};

// The session of a dialog on screen, or null.
ChooserSession* SessionOf(DialogPtr d);

}  // namespace navigation_internal
