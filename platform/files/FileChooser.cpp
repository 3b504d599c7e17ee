// The chooser in use (the navigation dialogs unless another is installed)
// and the scripted chooser of the tests.
#include "platform/files/FileChooser.h"

#include <algorithm>

#include "platform/files/FileResolve.h"
#include "platform/navigation/NavigationChooser.h"

namespace {

// Held without ownership: the installer must keep the chooser alive until it is replaced. Null is
// a valid state that sends each call to the navigation chooser.
FileChooser* g_installed = nullptr;

}  // namespace

FileChooser& CurrentFileChooser() { return g_installed ? *g_installed : NavigationFileChooser(); }

void SetFileChooser(FileChooser* chooser) { g_installed = chooser; }

// Resolving first hides a missing item and lets a folder through before its Finder information is
// read, so the filter reached from here sees files only.
bool ChooserShows(const ChooseFileRequest& request, const FSSpec& item) {
  files_detail::Target t;
  if (files_detail::ResolveExisting(item, &t) != noErr) return false;
  if (t.isFolder) return true;
  FInfo info;
  if (FSpGetFInfo(&item, &info) != noErr) return false;
  return ChooserShowsFile(request, item, info);
}

bool ChooserShowsFile(const ChooseFileRequest& request, const FSSpec& file, const FInfo& info) {
  if (request.filter) return request.filter(file, info, false);
  return request.types.empty() ||
         std::find(request.types.begin(), request.types.end(), info.fdType) != request.types.end();
}

void ScriptedFileChooser::QueueChoice(const FSSpec& file) { answers_.push_back({false, file}); }
void ScriptedFileChooser::QueueSave(const FSSpec& file) { answers_.push_back({false, file}); }
void ScriptedFileChooser::QueueCancel() { answers_.push_back({true, FSSpec{}}); }

// Takes one answer per call. An empty queue and a queued cancel both give false, so the three
// requests turn either into userCanceledErr.
bool ScriptedFileChooser::Next(Answer* answer) {
  if (answers_.empty()) return false;
  *answer = answers_.front();
  answers_.pop_front();
  return !answer->cancel;
}

OSErr ScriptedFileChooser::ChooseOneFile(const ChooseFileRequest& request, FSSpec* chosen) {
  openRequests.push_back(request);
  Answer answer;
  if (!Next(&answer)) return userCanceledErr;
  files_detail::Target t;
  // The folder test is needed as well, because ChooserShows answers true for folders.
  if (files_detail::ResolveExisting(answer.file, &t) != noErr || t.isFolder ||
      !ChooserShows(request, answer.file)) {
    return userCanceledErr;
  }
  *chosen = answer.file;
  return noErr;
}

OSErr ScriptedFileChooser::DesignateFile(const SaveFileRequest& request, SaveFileReply* reply) {
  saveRequests.push_back(request);
  Answer answer;
  if (!Next(&answer)) return userCanceledErr;
  // ResolveSpec, unlike ResolveExisting, accepts a name not yet on disk, which is a normal save;
  // t.exists then tells the caller whether a file would be replaced.
  files_detail::Target t;
  // A save dialog designates a name in an existing folder, never a folder.
  if (files_detail::ResolveSpec(answer.file, &t) != noErr || t.isFolder || t.isVolumeRoot) {
    return userCanceledErr;
  }
  reply->file = answer.file;
  reply->replacing = t.exists;
  return noErr;
}

OSErr ScriptedFileChooser::ChooseFolder(const ChooseFolderRequest& request, FSSpec* chosen) {
  folderRequests.push_back(request);
  Answer answer;
  if (!Next(&answer)) return userCanceledErr;
  files_detail::Target t;
  if (files_detail::ResolveExisting(answer.file, &t) != noErr || !t.isFolder) return userCanceledErr;
  *chosen = answer.file;
  return noErr;
}

// The previous chooser is read before the body overwrites g_installed. Nested scopes must end in
// reverse order, or an inner one would reinstall a chooser whose scope has already ended.
ScopedFileChooser::ScopedFileChooser(FileChooser* chooser) : previous_(g_installed) {
  SetFileChooser(chooser);
}

ScopedFileChooser::~ScopedFileChooser() { SetFileChooser(previous_); }
