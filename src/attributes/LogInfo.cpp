// The log-information attribute editor ("LogInfo"): writes the values of
// the entries its entry names into the LOG file, one line each, for the
// subject-number editor to read back.
#include <cstdio>
#include <cstring>

#include "attributes/AttributeModules.h"
#include "attributes/EditorFrame.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "script/model/ScriptErrors.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuesToText.h"
#include "shell/startup/ShellGlobals.h"

namespace {

constexpr SInt32 kFieldSize = 256;

// A line end inside a field would split the LOG line and mislead its reader.
void BlankLineEnds(char* text) {
  for (; *text; ++text)
    if (*text == '\r' || *text == '\n') *text = ' ';
}

// The writer ends every value with a blank, which is no part of it.
void TrimTrailingBlanks(char* text) {
  for (size_t n = std::strlen(text); n && text[n - 1] == ' '; --n) text[n - 1] = 0;
}

SInt16 LogInfoRun(DCODParams* params, const char*) {
  char entryName[kFieldSize] = "";
  GetEntryName(entryName, params->entry);
  char header[kFieldSize + 16];
  std::snprintf(header, sizeof header, "LogInfo (\"%s\")", entryName);
  if (!LogFP) {
    MsgPrint(header, 0, "There is no open log file.", 18, nullptr);
    return 0;
  }
  std::fseek(LogFP, 0, SEEK_END);
  SInt16 count = 0;
  // Names are looked up as entries; a token that gives no entry logs nothing.
  TokenValue* refs = GetRefsWithVersions(params->entry, &count, nullptr);
  for (SInt16 i = 0; refs && i < count; ++i) {
    if (refs[i].flags != reference_tok_info || !refs[i].result.ref) continue;
    EntryRef* ref = refs[i].result.ref;
    char name[kFieldSize];
    nstrcpy_(name, BuildExtendedName(ref), kFieldSize);
    char value[kFieldSize];
    EntriesToBufferWithVersions(ref, value, 0, kFieldSize, nullptr);
    TrimTrailingBlanks(value);
    BlankLineEnds(name);
    BlankLineEnds(value);
    if (stricmp_2(name, "SubjectName") == 0)
      std::fprintf(LogFP, "\r\t\t%s:: %s\r", name, value);
    else
      std::fprintf(LogFP, "\t\t%s: %s\r", name, value);
  }
  if (refs) FreeToks(refs, count);
  std::fflush(LogFP);
  params->returnValue = 1;
  return 1;
}

}  // namespace

SInt16 LogInfoMain(SInt32 msg, SInt16, void* data, SInt32) {
  return EditorFrameMain(msg, data, 'LOGI', false, LogInfoRun);
}
