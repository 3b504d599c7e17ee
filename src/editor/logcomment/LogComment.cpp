// LOG comment windows and the comment block they write (see the header).
#include "editor/logcomment/LogComment.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "editor/commands/EditorCommands.h"
#include "editor/text/TabEncoding.h"
#include "editor/windows/EditorWindows.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/menus/MenuBar.h"
#include "shell/menus/Menus.h"
#include "shell/startup/ShellGlobals.h"

short countComments = 0;

namespace {

constexpr unsigned short kReportFlags = ALLOW_OK | OK_DEFAULT;

// Tells that the comment was not written and stays in its window.
void ReportNotWritten(short slot, const char* fallback) {
  MsgPrint(GlobalString(sc_FILE_ERROR), 0, ConstantString(ZYM_SHELL_MESSAGES, slot, fallback), kReportFlags, nullptr);
}

// The comment block of `text` (editor encoding: tab bytes, CR line ends)
// as the LOG file holds it.
std::string CommentBlock(std::string text) {
  // The LOG is a plain text file: tab bytes go out as real tabs.
  Untab(text.data(), static_cast<int32_t>(text.size()));
  std::string block = "\t\t";
  block += ConstantString(ZYM_SHELL_MESSAGES, __sgm_comms, "Comments");
  block += ":\r";
  size_t at = 0;
  bool first = true;
  while (at < text.size()) {
    const size_t cr = text.find('\r', at);
    const size_t end = cr == std::string::npos ? text.size() : cr + 1;
    block += "\t\t\t";
    if (first) block += '{';
    first = false;
    block.append(text, at, end - at);
    at = end;
  }
  block += "}\r";
  return block;
}

}  // namespace

void OpenLogComment() {
  ++countComments;
  FileRec file{};
  std::snprintf(file.name, sizeof file.name, "%s %hd", ConstantString(ZYM_SHELL_MESSAGES, __sgm_logc, "LOG Comment"),
                countComments);
  file.vRefNum = 0;
  // A folder keeps the opening from looking for a file of that name.
  file.parID = 1;
  WindowPtr wind = OpenEditor(&file, E_MESSAGE, 1, kLogCommentPos);
  if (!wind) return;
  WindowProcRec* procs = WindowProcs(wind);
  procs->CloseProc = CloseLogComment;
  procs->CommandHook = LogCommentCommand;
  // Save writes the comment (the command hook takes it), so the item
  // follows the comment; a message window's Save would follow the script.
  EditorOf(wind)->noSaveMenuPatch = 0;
}

short InsertComments(WindowPtr wind) {
  EditorRec* rec = EditorOf(wind);
  if (!rec) return 0;
  if (!LogFP) {
    ReportNotWritten(__sgm_lognoc, "No LOG file is open: the comment stays in its window.");
    return 0;
  }
  MTEHandle te = EditorText(wind);
  const std::string text(*MTEGetText(te), static_cast<size_t>(MTELength(te)));
  const std::string block = CommentBlock(text);
  std::fseek(LogFP, 0, SEEK_END);
  const bool written = std::fwrite(block.data(), 1, block.size(), LogFP) == block.size();
  if (std::fflush(LogFP) != 0 || !written) {
    std::clearerr(LogFP);
    ReportNotWritten(__sgm_logwrc, "The comment could not be written to the LOG file; it stays in its window.");
    return 0;
  }
  rec->fileDirty = 0;
  EditorFollowDirty(wind);
  return 1;
}

short LogCommentCommand(short commandChar, WindowPtr wind, SInt32 command, EventRecord* event) {
  if (command == ((static_cast<SInt32>(kFileMenu) << 16) | Save)) {
    if (InsertComments(wind)) CloseEditor(wind);
    HiliteMenu(0);
    return 1;
  }
  return EditorCommand(commandChar, wind, command, event);
}

short CloseLogComment(WindowPtr wind) {
  EditorRec* rec = EditorOf(wind);
  if (!rec) return 0;
  if (rec->fileDirty && !LogFP) {
    // Saving cannot work, so the question is whether to keep the window; a
    // window that only answered "stays" would hold up quitting for good.
    const char* why = ConstantString(ZYM_SHELL_MESSAGES, __sgm_lognocq,
                                     "No LOG file is open, so the comment cannot be written. Keep its window open? "
                                     "(No closes it and drops the comment.)");
    if (CautionWithCancel(why) != 2) return 0;
    rec->fileDirty = 0;
  }
  if (rec->fileDirty) {
    const short answer = CautionWithCancel(ConstantString(ZYM_SHELL_MESSAGES, __sgm_svco, "Save the comment?"));
    if (answer == 4) return 0;
    if (answer == 1) {
      if (!InsertComments(wind)) return 0;
    } else {
      rec->fileDirty = 0;
    }
  }
  return CloseEditor(wind);
}
