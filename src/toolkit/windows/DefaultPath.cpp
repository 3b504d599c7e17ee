// The choice of the default folder.
#include "toolkit/windows/DefaultPath.h"

#include "foundations/environment/DefaultFolder.h"
#include "foundations/environment/LoadedState.h"
#include "foundations/environment/ResourceFiles.h"
#include "foundations/environment/UserOptions.h"
#include "platform/files/FileSpec.h"
#include "platform/navigation/ChooserPlaces.h"

// Picks one folder by the load state and the path option, stores it as the default volume and
// folder ID, and hands it to the file system. scriptDefaultDirID is read but not set here, so it
// must be right before SetDefaultPath is called, which sets only the volume.
SInt16 scriptDefaultVRefNum = 0;
SInt32 scriptDefaultDirID = 0;

namespace {

void UseFolder(SInt16 vRefNum, SInt32 dirID) {
  defaultVRefNum = vRefNum;
  if (dirID != 0) defaultProjectDir = dirID;
}

}  // namespace

void SetDefaultPath(SInt16 num, SInt16, DialogPtr) {
  scriptDefaultVRefNum = num;
  // The file dialogs offer the script's folder among their places.
  SetChooserScriptFolder(scriptDefaultDirID != 0 ? num : 0, scriptDefaultDirID);
  const short option = options.defPathNames;
  if (loadedState != project_loaded) {
    if (scriptDefaultVRefNum != 0)
      UseFolder(scriptDefaultVRefNum, scriptDefaultDirID);
    else
      UseFolder(AppVRefNum, AppDirID);
  } else if (scriptDefaultVRefNum != 0 && option == PATH_SP) {
    UseFolder(scriptDefaultVRefNum, scriptDefaultDirID);
  } else if (projectVRefNum != 0 && (option == PATH_SP || option == PATH_PS)) {
    UseFolder(projectVRefNum, projectDirID);
  } else if (option == PATH_QOR) {
    UseFolder(AppVRefNum, AppDirID);
  } else {
    // Also reached under PATH_SP or PATH_PS when the volumes they would use are 0.
    defaultVRefNum = 0;
    defaultProjectDir = 0;
  }
  // With no folder chosen the file system's default stays as it was.
  if (defaultVRefNum != 0) HSetVol(nullptr, defaultVRefNum, defaultProjectDir);
}
