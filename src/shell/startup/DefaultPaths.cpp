// The script folder's path.
#include "shell/startup/DefaultPaths.h"

#include <cstring>
#include <string>

#include "foundations/files/FileRec.h"
#include "platform/files/Files.h"

OSErr SetDefaultURL(const FileRec* rec) {
  g_ScriptPath[0] = 0;
  FSSpec file;
  OSErr err = FileRecToFSSpec(rec, &file);
  if (err != noErr) return err;
  if (file.vRefNum == kPlainPathVRefNum) {  // find the volume and folder of a plain path
    std::string posix;
    err = FSpGetPOSIXPath(&file, &posix);
    if (err == noErr || err == fnfErr) err = FSPathMakeFSSpec(posix, &file);
    if (err != noErr && err != fnfErr) return err;
  }
  // The holding folder itself, designated by its ID.
  FSSpec folder;
  err = FSMakeFSSpec(file.vRefNum, file.parID, nullptr, &folder);
  if (err != noErr) return err;
  std::string path;
  err = FSSpecToColonPath(&folder, &path);
  if (err != noErr) return err;
  if (!path.empty() && path.back() == ':') path.pop_back();  // a volume root
  if (path.size() >= sizeof g_ScriptPath) return bdNamErr;
  std::memcpy(g_ScriptPath, path.c_str(), path.size() + 1);
  return noErr;
}
