// Reading and writing editor texts (see the header).
#include "editor/text/EditorFiles.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "editor/text/TabEncoding.h"
#include "editor/windows/EditorWindows.h"
#include "foundations/files/FileChoosers.h"
#include "foundations/files/SafeSave.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/files/Catalog.h"
#include "platform/files/ForkIO.h"
#include "platform/memory/Memory.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "script/model/ScriptErrors.h"
#include "shell/menus/Menus.h"
#include "shell/menus/WindowsMenu.h"
#include "shell/startup/ShellGlobals.h"

namespace {
// Flags of the editor's save messages: OK only, into the LOG too.
constexpr unsigned short kSaveMessageFlags = 18;

// The arguments must fit the message text. With a `name`, the text needs one %s and `value` is
// ignored; with a null `name`, it needs one %d, filled from `value` cut to int.
void ReadError(short slot, const char* fallback, long long value, const char* name) {
  char text[512];
  if (name)
    std::snprintf(text, sizeof text, EditorShellText(slot, fallback), name);
  else
    std::snprintf(text, sizeof text, EditorShellText(slot, fallback), static_cast<int>(value));
  ZYM_MsgPrint(EditorShellText(__sgm_ed, "Editor"), 0, text, 0);
}

// Carries the bytes through the untyped pointer SafeSaveFile hands to WriteText. It only points at
// them, so the copy made in SaveEditorFile has to live until that call returns.
struct SaveData {
  const char* bytes;
  int32_t count;
};

OSErr WriteText(FILE* f, void* data) {
  auto* save = static_cast<SaveData*>(data);
  return SafeSaveWrite(f, save->bytes, static_cast<size_t>(save->count));
}

// Asks where to save; 0 when cancelled.
short AskDestination(EditorRec* rec, short how, FileRec* out) {
  Str255 prompt, name;
  CopyCStringToPascal(how == SAVE_COPY ? "Save A Copy As" : EditorShellText(__sgm_sfa, "Save the text as:"), prompt);
  CopyCStringToPascal(rec->file.name, name);
  NavReplyRecord reply;
  if (!PutFile(prompt, &reply, name, 0)) return 0;
  FSSpec spec;
  if (NavGetFileSpec(&spec, &reply) != noErr || FSSpecToFileRec(&spec, out) != noErr) return 0;
  return 1;
}
}  // namespace

short LoadInFile(WindowPtr wind, int32_t start, int32_t count, int32_t* len) {
  EditorRec* rec = EditorOf(wind);
  MTEHandle te = EditorText(wind);
  if (!rec || !te) return 0;
  bool readOnlyFile = false;
  FSSpec spec;
  OSErr err = FileRecToFSSpec(&rec->file, &spec);
  SInt16 ref = 0;
  if (err == noErr) err = FSpOpenDF(&spec, fsRdWrShPerm, &ref);
  // A file the user may only read opens for reading, in a window that
  // cannot change it.
  if (err == permErr || err == wPrErr) {
    err = FSpOpenDF(&spec, fsRdPerm, &ref);
    if (err == noErr) readOnlyFile = true;
  }
  // A text never saved (no volume) has nothing to read yet; any other
  // missing file is reported and never made.
  if ((err == fnfErr || err == dirNFErr) && rec->file.vRefNum == kPlainPathVRefNum && start == 0) {
    MTESetText(nullptr, 0, te);
    if (len) *len = 0;
    return 1;
  }
  if (err == fnfErr || err == dirNFErr) {
    ReadError(__sgm_autonf, "\"%.200s\" can't be found.", 0, rec->file.name);
    return 0;
  }
  if (err != noErr) {
    ReadError(__sgm_edofile, "Unable to open \"%.200s\".", 0, rec->file.name);
    return 0;
  }
  SInt32 length = 0;
  err = GetEOF(ref, &length);
  Ptr buffer = nullptr;
  SInt32 got = 0;
  if (err == noErr) {
    // A start past the end gives 0, not a negative count: of a 100-byte file, start 40 leaves 60
    // bytes to read and start 120 leaves none.
    if (count == 0) count = length - start > 0 ? length - start : 0;
    // At least one byte is asked for, so an empty file still gets a buffer and a null answer can
    // be treated as a failure.
    buffer = NewPtr(count > 0 ? count : 1);
    if (!buffer) {
      // The file is still open here, so the failure travels through `err` to the common exit
      // instead of returning at once.
      err = 42;
    } else {
      err = SetFPos(ref, fsFromStart, start);
      // FSRead takes the wanted count in `got` and leaves there the count it really read; the
      // steps below go by `got`, not `count`.
      got = count;
      if (err == noErr && count) err = FSRead(ref, &got, buffer);
      // Meeting the end of the file only means a short read, and the bytes that did arrive are
      // used.
      if (err == eofErr) err = noErr;
    }
  }
  // Closed before `err` is looked at, so the failed and the successful path both release the file.
  FSClose(ref);
  if (err != noErr) {
    if (buffer) DisposePtr(buffer);
    ReadError(__sgm_errof, "Error %d reading the file.", err, nullptr);
    return 0;
  }
  // Bytes 0-4 would be read as tab bytes and saved as tabs: the text is
  // shown, but cannot be changed or saved.
  bool control = false;
  // This scan has to come before SpecTab, which writes bytes 1-4 itself for real tabs; after it
  // the two could no longer be told apart.
  for (SInt32 i = 0; i < got && !control; ++i) control = static_cast<unsigned char>(buffer[i]) <= 4;
  // `n` can be smaller than `got`, because each CR LF shrinks to one CR.
  const int32_t n = SpecTab(buffer, got);
  MTESetText(buffer, n, te);
  DisposePtr(buffer);
  if (readOnlyFile && !EditorReadOnlyType(rec->type)) {
    rec->type = E_READ_ONLY;
    if (WindowProcRec* procs = WindowProcs(wind)) procs->readOnly = 1;
  }
  // A window already of a read-only type, perhaps through the step above, keeps its type and gets
  // no message.
  if (control && !EditorReadOnlyType(rec->type)) {
    rec->type = E_READ_ONLY;
    if (WindowProcRec* procs = WindowProcs(wind)) procs->readOnly = 1;
    char text[512];
    std::snprintf(text, sizeof text,
                  EditorShellText(__sgm_ctlbytes, "\"%.200s\" holds control bytes; it is opened read-only."),
                  rec->file.name);
    MsgPrint(EditorShellText(__sgm_ed, "Editor"), 2, text, NORMAL_OPTIONS, LogFP);
  }
  // This is the length of the whole file, not of the part read or of the encoded text: 100 bytes
  // read from 40 on still answer 100.
  if (len) *len = length;
  return 1;
}

short SaveEditorFile(WindowPtr wind, short how) {
  EditorRec* rec = EditorOf(wind);
  MTEHandle te = EditorText(wind);
  if (!rec || !te) return 0;
  // With volume reference 0 there is no file to write back to, so a plain save turns into one that
  // asks for a place.
  if (how == REGULAR && rec->file.vRefNum == 0) how = SAVE_AS;
  // The choice goes into a copy: a cancelled dialog or a failed write leaves the window's own file
  // record as it was, and only a successful SAVE_AS takes the new one over.
  FileRec dest = rec->file;
  if (how != REGULAR && !AskDestination(rec, how, &dest)) return 0;

  const int32_t length = MTELength(te);
  Handle text = reinterpret_cast<Handle>(MTEGetText(te));
  // Untab works in place, so it gets a copy; run on the window's own text it would replace the tab
  // bytes that drawing and measuring depend on.
  std::vector<char> copy(static_cast<size_t>(length));
  if (length) std::memcpy(copy.data(), *text, static_cast<size_t>(length));
  // Only tabs are turned back. Line ends are handed on as the CRs the editor holds.
  Untab(copy.data(), length);
  SaveData data{copy.data(), length};
  // Every destination goes through the safe save: an existing file keeps
  // its bytes until the new ones are all written.
  const OSErr err = SafeSaveFile(&dest, 'TEXT', 'vlmr', WriteText, &data);
  if (err != noErr) {
    char msg[256];
    std::snprintf(msg, sizeof msg, EditorShellText(__sgm_esavef, "Error %d saving the file."), static_cast<int>(err));
    MsgPrint(EditorShellText(__sgm_ed, "Editor"), 0, msg, kSaveMessageFlags, LogFP);
    return 0;
  }
  // A copy changes nothing in the window: its file, its title and its unsaved state stay, so the
  // text still counts as changed if it was.
  if (how == SAVE_COPY) return 1;
  if (how == SAVE_AS) {
    rec->file = dest;
    Str255 title;
    CopyCStringToPascal(dest.name, title);
    SetWTitle(wind, title);
    ChangeWindowMenuName(wind);
    if (rec->useButton) {
      Str255 use;
      CopyCStringToPascal(EditorShellText(__sgm_ldassc, "Load as Script"), use);
      SetControlTitle(rec->useButton, use);
    }
    // The text now belongs to another file, so it stops counting as the current script, and the
    // button above again offers to load it.
    rec->isCurScript = 0;
  }
  rec->fileDirty = 0;
  if (!rec->noSaveMenuPatch)
    if (MenuHandle file = GetMenuHandle(kFileMenu)) DisableMenuItem(file, Save);
  if (rec->saveButton) HiliteControl(rec->saveButton, kControlInactive);
  return 1;
}
