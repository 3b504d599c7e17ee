// The file chooser's three requests turned into the navigation dialogs:
// what each list shows and where it starts.
#include "platform/navigation/NavigationChooser.h"

#include "platform/navigation/ChooserDialog.h"

ItemJudge OpenDialogJudge(const ChooseFileRequest& request) {
  // The request is captured by copy, so the judge stays valid however long it is kept.
  return [request](const FSSpec& item, const CatInfo& info) {
    // Folders skip the request's test, as the files it accepts may lie further down.
    if (info.isFolder) return ItemShow::kShown;
    return ChooserShowsFile(request, item, info.finderInfo) ? ItemShow::kShown : ItemShow::kHidden;
  };
}

ItemJudge FolderDialogJudge() {
  // Dimmed rather than hidden: the files are visible in the list, but FolderBrowser::Select
  // refuses them.
  return [](const FSSpec&, const CatInfo& info) { return info.isFolder ? ItemShow::kShown : ItemShow::kDimmed; };
}

namespace {

// Holds no state of its own; each request fills a fresh ChooserSetup, so nothing carries over here
// from one dialog to the next.
class NavigationChooser : public FileChooser {
 public:
  OSErr ChooseOneFile(const ChooseFileRequest& request, FSSpec* chosen) override {
    ChooserSetup setup;
    setup.kind = ChooserKind::kOpen;
    setup.prompt = request.prompt;
    setup.startAt = request.defaultLocation;
    setup.judge = OpenDialogJudge(request);
    ChooserAnswer answer;
    const OSErr err = RunChooserDialog(setup, &answer);
    // The caller's spec is written only on success and is untouched when the dialog returns an
    // error.
    if (err == noErr) *chosen = answer.chosen;
    return err;
  }

  OSErr DesignateFile(const SaveFileRequest& request, SaveFileReply* reply) override {
    ChooserSetup setup;
    setup.kind = ChooserKind::kSave;
    setup.prompt = request.prompt;
    setup.defaultName = request.defaultName;
    setup.startAt = request.defaultLocation;
    // Existing files can't be picked from the list, so replacing one goes through the typed name.
    setup.judge = FolderDialogJudge();
    setup.confirmReplacement = request.confirmReplacement;
    ChooserAnswer answer;
    const OSErr err = RunChooserDialog(setup, &answer);
    // Returning before the reply is filled keeps file and replacing together: both are set or
    // neither is.
    if (err != noErr) return err;
    reply->file = answer.chosen;
    reply->replacing = answer.replacing;
    return noErr;
  }

  OSErr ChooseFolder(const ChooseFolderRequest& request, FSSpec* chosen) override {
    ChooserSetup setup;
    setup.kind = ChooserKind::kFolder;
    setup.prompt = request.prompt;
    setup.startAt = request.defaultLocation;
    setup.judge = FolderDialogJudge();
    ChooserAnswer answer;
    const OSErr err = RunChooserDialog(setup, &answer);
    if (err == noErr) *chosen = answer.chosen;
    return err;
  }
};

}  // namespace

FileChooser& NavigationFileChooser() {
  // One chooser is shared by all callers and built on the first call, so the reference stays good
  // until the program exits.
  static NavigationChooser chooser;
  return chooser;
}
