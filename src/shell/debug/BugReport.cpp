// The bug report (see the header): the template, its placeholders and the
// window it opens in.
#include "shell/debug/BugReport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundations/memory/InfiniteString.h"
#include "foundations/messages/InterfaceHelpers.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/memory/Memory.h"
#include "platform/text/PascalStrings.h"
#include "platform/resources/Resources.h"
#include "platform/time/DateTime.h"
#include "script/read/ScriptFiles.h"
#include "shell/debug/DebugPanel.h"
#include "shell/startup/ShellGlobals.h"
#include "shell/startup/Startup.h"
#include "shell/startup/UpperHooks.h"
#include "toolkit/text/MentovaTextEdit.h"

// Builds a bug report by loading a text form, opening an empty editor window under a numbered
// title and swapping the form's $...$ placeholders for values gathered by small helpers. The form
// is loaded first, so a missing one ends in a message and uses up no number. The finished text
// goes into the window in one piece, and only then is the caret placed.
SInt16 bug_reports = 1;

namespace {

constexpr ResType kTextType = 'TEXT';
const char kTemplateName[] = "Bug Report";

// The counters are gathered in a scratch string, copied out by length, and the scratch string is
// freed. Without memory for it the result is empty, so $DATA$ just vanishes from the report.
std::string CountersText() {
  infstr inf = newinfstr(256);
  if (!inf) return "";
  DebugInfoFillInInfStr(inf);
  std::string text(inftext(inf), static_cast<size_t>(inflength(inf)));
  tossinfstr(inf);
  return text;
}

std::string DateText() {
  DateTimeRec now{};
  GetTime(&now);
  char buf[16];
  // Precision 2 pads with zeros: 7 March 1996 gives "03/07/96".
  std::snprintf(buf, sizeof buf, "%2.2hd/%2.2hd/%2.2hd", static_cast<short>(now.month), static_cast<short>(now.day),
                static_cast<short>(now.year % 100));
  return buf;
}

std::string TempMemText() {
  // Without shortTermTempMem the answer is "No", whatever useTempMem holds.
  if (!VelmarEnv.shortTermTempMem) return "No";
  return VelmarEnv.useTempMem ? "Long-term" : "Short-term";
}

const char* Message(short slot, const char* fallback) { return ConstantString(ZYM_SHELL_MESSAGES, slot, fallback); }

std::string ScriptText() { return CurrentInChange ? std::string(ConfigFile.name) : std::string("<none>"); }

}  // namespace

std::string BugReportSystemText(SInt16 version) {
  // Unsigned, so that a word with its top bit set is not shifted down with its sign. 0x0753 gives
  // major 0 * 10 + 7, minor 5 and fix 3.
  const auto word = static_cast<UInt16>(version);
  // The word is binary-coded decimal: 0x1040 is 10.4, not 16.4.
  const short major = static_cast<short>((word >> 12) * 10 + ((word >> 8) & 0xF)), minor = static_cast<short>((word >> 4) & 0xF),
              fix = static_cast<short>(word & 0xF);
  char buf[24];
  if (fix)
    std::snprintf(buf, sizeof buf, "%hd.%hd.%hd", major, minor, fix);
  else
    std::snprintf(buf, sizeof buf, "%hd.%hd", major, minor);
  return buf;
}

// The position is where the placeholder began: "ab$START$c" with an empty replacement becomes
// "abc" and answers 2.
long ReplacePlaceholder(std::string* text, const char* placeholder, const std::string& with) {
  const size_t at = text->find(placeholder);
  if (at == std::string::npos) return -1;
  text->replace(at, std::strlen(placeholder), with);
  return static_cast<long>(at);
}

void GenerateBugReport() {
  Str255 name;
  CopyCStringToPascal(kTemplateName, name);
  Handle form = GetNamedResource(kTextType, name);
  if (!form) {
    MsgPrint(GlobalString(sc_FILE_ERROR), 0, Message(__sgm_bugrttem, "The bug report template is missing."),
             ALLOW_OK | OK_DEFAULT, LogFP);
    return;
  }
  // Copied before the release, since the handle is no good afterwards.
  std::string text(reinterpret_cast<const char*>(*form), static_cast<size_t>(GetHandleSize(form)));
  ReleaseResource(form);

  FileRec file{};
  std::snprintf(file.name, sizeof file.name, Message(__sgm_bungrpt, "Bug Report %d"), int{bug_reports});
  // Counted before the window is opened, so a window that fails to open still uses up its number.
  ++bug_reports;
  // Volume 0 with a folder: a new text of that title, nothing read or made.
  file.vRefNum = 0;
  file.parID = 1;
  WindowPtr wind = shellEditorHooks.OpenEditor(&file, 0, 1, 0);
  if (!wind) return;

  char version[256];
  GetVersionNumber(version);
  // $START$ has to come after all of these: a position found earlier would be wrong once the text
  // in front of it grew or shrank.
  ReplacePlaceholder(&text, "$DATA$", CountersText());
  ReplacePlaceholder(&text, "$MACHINE$", GetCurMacName());
  ReplacePlaceholder(&text, "$VERSION$", version);
  ReplacePlaceholder(&text, "$DATE$", DateText());
  ReplacePlaceholder(&text, "$SYSTEM$", BugReportSystemText(VelmarEnv.theWorld.systemVersion));
  ReplacePlaceholder(&text, "$SCRIPT$", ScriptText());
  ReplacePlaceholder(&text, "$TEMPMEM$", TempMemText());
  // No "$START$": the caret goes to the start.
  const long start = std::max(0L, ReplacePlaceholder(&text, "$START$", ""));

  MTEHandle te = shellEditorHooks.EditorText(wind);
  MTESetText(text.data(), static_cast<int32_t>(text.size()), te);
  MTESetSelect(start, start, te);
  shellEditorHooks.ResetScrolls(wind, 0, 0);  // the scroll bars follow the new text's length
  shellEditorHooks.SetEditorView(wind, 1, 1);
}
