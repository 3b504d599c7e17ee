// Creating a project file (see the header).
#include "shell/scripts/ProjectCreation.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "foundations/files/FileChoosers.h"
#include "foundations/files/SafeSave.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/files/FileSpec.h"
#include "platform/files/FinderInfo.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResFileScope.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "script/model/ScriptErrors.h"
#include "shell/scripts/ScriptsAndProjects.h"
#include "shell/startup/ShellGlobals.h"

namespace {

// Builds a new project as a resource file under a scratch name, reads it back as plain bytes and
// hands these to the safe save, which puts them at the target. `CreateProject` drives this from
// the file dialog and opens the result. The scratch file is removed whether or not building it
// worked, and the target is not written before the bytes are complete.
constexpr OSType kCreator = 'vlmr';
// The id must match the one `NewSetCurExp` writes and `RememberedPosition` reads.
constexpr SInt16 kCurrentID = 401;

void ReportNotOpened(const FileRec* file) {
  char text[512];
  std::snprintf(text, sizeof text,
                ConstantString(ZYM_SHELL_MESSAGES, __sgm_prcno, "Unable to open the project \"%.200s\" (volume %d)."),
                file->name, file->vRefNum);
  MsgPrint(GlobalString(sc_FILE_ERROR), 0, text, NORMAL_OPTIONS, LogFP);
}

// Copies because a handle that already is a resource of one file cannot be added to another. Once
// added, the copy belongs to the resource file; on failure it is freed here. False with `ResError`
// at noErr means that memory ran out.
bool AddCopy(Handle source, ResType type, SInt16 id, const char* name) {
  const Size size = GetHandleSize(source);
  Handle copy = NewHandle(size);
  if (!copy) return false;
  if (size) BlockMoveData(*source, *copy, size);
  Str255 pname;
  c2pstrcpy(pname, name);
  AddResource(copy, type, id, pname);
  if (ResError() != noErr) {
    DisposeHandle(copy);
    return false;
  }
  return true;
}

// Builds the project's resources in the file at `path`.
OSErr BuildResources(const std::string& path, const FileRec* target) {
  CreateResFilePath(path.c_str());
  if (ResError() != noErr) return ResError();
  ResFileScope files;
  const SInt16 ref = OpenResFilePath(path.c_str(), fsRdWrPerm);
  if (ref <= 0) {
    ReportNotOpened(target);
    const OSErr err = ResError();
    // Never answers noErr here, or the caller would go on to read an unfinished file.
    return err != noErr ? err : static_cast<OSErr>(fnOpnErr);
  }
  // Opening made the new file current, so the search for the default options goes back to the file
  // that was current before. `UseResFile(ref)` then directs the additions to the new file.
  UseResFile(files.saved());
  Handle defaults = GetAResource('OPTN', 128);
  UseResFile(ref);
  OSErr err = noErr;
  // Missing defaults are no error; the project is then made without 'OPTN' 0.
  if (defaults && !AddCopy(defaults, 'OPTN', 0, "Options")) {
    err = ResError();
    if (err == noErr) err = memFullErr;
  }
  if (defaults) ReleaseResource(defaults);
  if (err == noErr) {
    // Two zero bytes are position 0, the first experiment.
    Handle current = NewHandleClear(2);
    Str255 name;
    c2pstrcpy(name, "Current Experiment In Menu");
    AddResource(current, 'CUR#', kCurrentID, name);
    err = ResError();
    if (err != noErr) DisposeHandle(current);
  }
  if (err == noErr) {
    // Written out before closing so that a write error still reaches `err`.
    UpdateResFile(ref);
    err = ResError();
  }
  CloseResFile(ref);
  return err;
}

OSErr CopyBytes(FILE* f, void* data) {
  const std::string& bytes = *static_cast<const std::string*>(data);
  // Written in pieces so that a short write is caught where it happens.
  constexpr size_t kPiece = 128;
  // 300 bytes go out as 128, 128 and 44.
  for (size_t at = 0; at < bytes.size(); at += kPiece) {
    const size_t n = bytes.size() - at < kPiece ? bytes.size() - at : kPiece;
    if (OSErr err = SafeSaveWrite(f, bytes.data() + at, n); err != noErr) return err;
  }
  return noErr;
}

}  // namespace

OSErr WriteNewProjectFile(const FileRec* file) {
  FSSpec spec;
  // fnfErr is expected, since a new project's file usually does not exist yet.
  if (OSErr err = FileRecToFSSpec(file, &spec); err != noErr && err != fnfErr) return err;
  std::string path;
  // A file not made yet still has its path.
  if (OSErr err = FSpGetPOSIXPath(&spec, &path); err != noErr && !(err == fnfErr && !path.empty())) return err;
  const size_t slash = path.rfind('/');
  // Keeps the slash: "/a/b" gives "/a/". Without a slash the scratch file goes to the working
  // directory.
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string scratch = folder + ".new project " + std::to_string(getpid());
  std::remove(scratch.c_str());
  OSErr err = BuildResources(scratch, file);
  std::string bytes;
  if (err == noErr) {
    std::ifstream in(scratch, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    // A scratch file that cannot be read also ends up here, so an empty result never replaces the
    // target.
    if (bytes.empty()) err = ioErr;
  }
  std::remove(scratch.c_str());
  if (err != noErr) return err;
  return SafeSaveFile(file, kProjectFileType, kCreator, CopyBytes, &bytes);
}

short CreateProject() {
  NavReplyRecord reply{};
  Str255 prompt;
  c2pstrcpy(prompt, "");
  if (!PutFile(prompt, &reply, prompt, 1)) return -1;
  FSSpec spec;
  if (NavGetFileSpec(&spec, &reply) != noErr) return -1;
  // Closed only after a file was chosen, so cancelling the dialog leaves the loaded script or
  // project open.
  if (loadedState != none_loaded && !CloseScriptOrProject(0)) return 0;
  FileRec file{};
  if (FSSpecToFileRec(&spec, &file) != noErr) return 0;
  if (WriteNewProjectFile(&file) != noErr) return 0;
  OpenAProject(&file);
  return 1;
}
