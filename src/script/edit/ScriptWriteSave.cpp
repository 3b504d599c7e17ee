// Saving the config strings: the script file and every included file that
// is written back, each through a safe save, walking the slots block by
// block. A file whose write failed keeps its old content, and the script
// stays in need of saving.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundations/environment/LogFile.h"
#include "foundations/files/SafeSave.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "script/edit/ScriptWrite.h"
#include "script/model/ScriptStrings.h"
#include "script/read/ScriptFiles.h"

namespace {

constexpr OSType kScriptFileType = 'TEXT';
constexpr OSType kScriptCreator = 'vlmr';

// One file being written; undone by its cancel procedure when a message
// about it is answered with Cancel.
struct FileWrite {
  FileRec* file;
  FILE* stream;
  bool begun;
};

void AbandonFileWrite(LogicalAddress info) {
  auto* w = static_cast<FileWrite*>(info);
  if (w->stream) SafeSaveClose(w->stream);
  w->stream = nullptr;
  if (w->begun) EndSafeSaveFile(w->file, 0, kScriptFileType, kScriptCreator);
  w->begun = false;
}

void ReportFileError(SInt16 format, const FileRec* file) {
  char text[512];
  std::snprintf(text, sizeof text, ScriptMessage(format), file ? file->name : "");
  MsgPrint(ScriptGlobalString(sc_FILE_ERROR), 0, text, 22, LogFP);
}

bool WriteString(FILE* f, const char* s) { return SafeSaveWrite(f, s, std::strlen(s)) == noErr; }

// The walk of one file's slots, of the `limit` slots before the final
// null; `*anyFailed` is set when this file or one it writes back was not
// written.
SInt16 WalkFile(FileRec* fileRec, char** strings, SInt32 limit, SInt16 writeit, bool* anyFailed) {
  FileWrite w{fileRec, nullptr, false};
  bool error = false;
  if (writeit) {
    if (BeginSafeSaveFile(fileRec) == noErr) {
      w.begun = true;
      w.stream = Fopen(fileRec, "w");
    }
    PushCancelProc(AbandonFileWrite, &w);
    if (!w.stream) {
      error = true;
      ReportFileError(__cfs_ETS, fileRec);
    }
  }
  const char* writeBackKeyword = ScriptKeyword(__NINCLUDE);
  SInt32 i = 0;
  while (i < limit && strings[i]) {
    char* s = strings[i];
    if (!IsConfigString(s)) {
      i++;
      continue;
    }
    bool writing = w.stream && !error;
    if (s[0] == '#' && IsIncludeLine(s)) {
      if (writing && !WriteString(w.stream, s)) {
        error = true;
        ReportFileError(__cfs_ESF, fileRec);
      }
      char* slot = i + 1 < limit ? strings[i + 1] : kFailedIncludeMark;
      if (IsConfigString(slot) || i + 2 > limit) {  // an include line without its block
        i++;
        continue;
      }
      bool writeBack = slot == nullptr && *writeBackKeyword && startsWith(s, writeBackKeyword);
      i += 2;
      FileRec sub{};
      SInt16 walked = 0;
      bool named = writeBack && FigureIncludeFile(&sub, s) == noErr;
      // A file read from a name that no longer leads anywhere is not saved.
      if (writeBack && !named) *anyFailed = true;
      if (named)
        walked = WalkFile(&sub, strings + i, limit - i, 1, anyFailed);
      else
        walked = WalkFile(nullptr, strings + i, limit - i, 0, anyFailed);
      i += std::abs(walked);
      if (i < limit && !strings[i]) i++;  // the block end
      continue;
    }
    if (writing && s[0] && !WriteString(w.stream, s)) {
      error = true;
      ReportFileError(__cfs_ESF, fileRec);
    }
    i++;
  }
  if (writeit) {
    if (w.stream) {
      FILE* f = w.stream;
      w.stream = nullptr;
      if (SafeSaveClose(f) != noErr && !error) {
        error = true;
        ReportFileError(__cfs_ESF, fileRec);
      }
    }
    if (w.begun) {
      w.begun = false;
      if (EndSafeSaveFile(fileRec, error ? 0 : 1, kScriptFileType, kScriptCreator) != noErr) error = true;
    }
    PopCancelProc();
  }
  if (error) *anyFailed = true;
  auto count = static_cast<SInt16>(i > 32767 ? 32767 : i);
  return error ? static_cast<SInt16>(-count) : count;
}

}  // namespace

SInt16 SaveConfigTypeFile(FileRec* fileRec, char** strings, SInt16 writeit) {
  bool failed = false;
  // Slots of the current script are bounded by its count; any other array
  // by its first null.
  SInt32 limit = 0;
  if (ConfigStrings && strings >= ConfigStrings && strings <= ConfigStrings + NumConfigStrings)
    limit = NumConfigStrings - (strings - ConfigStrings);
  else
    while (strings && strings[limit]) limit++;
  SInt16 walked = strings ? WalkFile(fileRec, strings, limit, writeit, &failed) : 0;
  if (failed && walked >= 0) return static_cast<SInt16>(walked > 0 ? -walked : -1);
  return walked;
}

SInt16 SaveConfig() {
  if (!ConfigStrings) return 1;
  CorrectAllEntries(nullptr);
  bool failed = false;
  WalkFile(&ConfigFile, ConfigStrings, NumConfigStrings, 1, &failed);
  // A file that was not written still needs saving.
  if (failed) return 1;
  configDirty = 0;
  return 0;
}
