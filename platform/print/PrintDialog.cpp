// Our own print dialog over the file chooser in use, and the scripted
// dialog of the tests.
#include "platform/print/PrintDialog.h"

#include <sys/stat.h>

#include <string>

#include "platform/files/FileChooser.h"

namespace {

// Asks the file chooser for the PDF file, proposing the job's name.
class ChooserPrintDialog : public PrintDialog {
 public:
  bool Run(const PrintDialogRequest& request, PrintDialogReply* reply) override {
    SaveFileRequest save;
    save.prompt = "Print to the PDF file:";
    save.defaultName = request.defaultName;
    save.fileType = 'PDF ';
    SaveFileReply chosen;
    if (CurrentFileChooser().DesignateFile(save, &chosen) != noErr) return false;
    *reply = PrintDialogReply{};
    reply->file = chosen.file;
    return true;
  }
};

ChooserPrintDialog g_ownDialog;
PrintDialog* g_installed = nullptr;

// Whether a dialog could have named this file: its folder exists and it
// is not a folder itself.
bool CanName(const FSSpec& file) {
  std::string path;
  const OSErr err = FSpGetPOSIXPath(&file, &path);
  if (err != noErr && err != fnfErr) return false;
  struct stat st {};
  return !(err == noErr && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

}  // namespace

PrintDialog& CurrentPrintDialog() { return g_installed ? *g_installed : g_ownDialog; }

void SetPrintDialog(PrintDialog* dialog) { g_installed = dialog; }

void ScriptedPrintDialog::QueueAccept(const FSSpec& file) {
  PrintDialogReply reply;
  reply.file = file;
  answers_.push_back(reply);
}

void ScriptedPrintDialog::QueueAccept(const PrintDialogReply& reply) { answers_.push_back(reply); }

void ScriptedPrintDialog::QueueDecline() { answers_.push_back(std::nullopt); }

bool ScriptedPrintDialog::Run(const PrintDialogRequest& request, PrintDialogReply* reply) {
  requests.push_back(request);
  if (answers_.empty()) return false;
  std::optional<PrintDialogReply> answer = answers_.front();
  answers_.pop_front();
  if (!answer || !CanName(answer->file)) return false;
  *reply = *answer;
  return true;
}

ScopedPrintDialog::ScopedPrintDialog(PrintDialog* dialog) : previous_(g_installed) { SetPrintDialog(dialog); }

ScopedPrintDialog::~ScopedPrintDialog() { SetPrintDialog(previous_); }
