// The file choosers: open one file (with a list of types to show), save
// (with a prompt and a default name) and choose a folder. Each answers a
// designation, or userCanceledErr when the user cancels.
//
// The dialogs themselves are the navigation dialogs (platform/navigation),
// in use unless another chooser is installed with SetFileChooser. Tests
// install a ScriptedFileChooser and queue the answers; one with nothing
// queued cancels every request.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/files/FileSpec.h"
#include "platform/files/FinderInfo.h"

struct ChooseFileRequest {
  std::string prompt;              // Mac Roman
  std::vector<OSType> types;       // files shown; empty shows every file
  // Decides instead of the type list when set: whether an item is shown.
  std::function<bool(const FSSpec& item, const FInfo& info, bool isFolder)> filter;
  std::optional<FSSpec> defaultLocation;  // a folder to start in
};

struct SaveFileRequest {
  std::string prompt;       // Mac Roman
  std::string defaultName;  // Mac Roman, may be empty
  OSType fileType = 0;
  OSType creator = 0;
  std::optional<FSSpec> defaultLocation;
  // Whether choosing an existing file asks "replace?" first; a caller that
  // asks its own question about the existing file turns it off.
  bool confirmReplacement = true;
};

struct ChooseFolderRequest {
  std::string prompt;  // Mac Roman
  std::optional<FSSpec> defaultLocation;
};

struct SaveFileReply {
  FSSpec file;
  bool replacing = false;  // the designated file exists already
};

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  virtual OSErr ChooseOneFile(const ChooseFileRequest& request, FSSpec* chosen) = 0;
  virtual OSErr DesignateFile(const SaveFileRequest& request, SaveFileReply* reply) = 0;
  // A chooser without a folder dialog cancels.
  virtual OSErr ChooseFolder(const ChooseFolderRequest&, FSSpec*) { return userCanceledErr; }
};

// The chooser in use (never null) and the one to install (null: the
// navigation dialogs).
FileChooser& CurrentFileChooser();
void SetFileChooser(FileChooser* chooser);

// Whether the open chooser shows an item for this request: folders always,
// files by the request's filter, else by its type list.
bool ChooserShows(const ChooseFileRequest& request, const FSSpec& item);
// The same for a file whose Finder information is at hand.
bool ChooserShowsFile(const ChooseFileRequest& request, const FSSpec& file, const FInfo& info);

// A chooser that answers from a queue, for tests. An answer the real dialog
// could not give (a file the request would not show, one that does not
// exist, a file offered to the folder dialog) is refused as a cancel; so is
// a request with the queue empty.
class ScriptedFileChooser : public FileChooser {
 public:
  void QueueChoice(const FSSpec& file);
  void QueueSave(const FSSpec& file);
  void QueueCancel();

  OSErr ChooseOneFile(const ChooseFileRequest& request, FSSpec* chosen) override;
  OSErr DesignateFile(const SaveFileRequest& request, SaveFileReply* reply) override;
  OSErr ChooseFolder(const ChooseFolderRequest& request, FSSpec* chosen) override;

  // What the chooser was asked, oldest first.
  std::vector<ChooseFileRequest> openRequests;
  std::vector<SaveFileRequest> saveRequests;
  std::vector<ChooseFolderRequest> folderRequests;
  size_t Pending() const { return answers_.size(); }

 private:
  struct Answer {
    bool cancel = false;
    FSSpec file;
  };
  bool Next(Answer* answer);
  std::deque<Answer> answers_;
};

// Installs a chooser for the life of a scope and puts the previous one back.
class ScopedFileChooser {
 public:
  explicit ScopedFileChooser(FileChooser* chooser);
  ~ScopedFileChooser();
  ScopedFileChooser(const ScopedFileChooser&) = delete;
  ScopedFileChooser& operator=(const ScopedFileChooser&) = delete;

 private:
  FileChooser* previous_;
};
