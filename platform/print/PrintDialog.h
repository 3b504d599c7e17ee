// The print dialog: asks where the document goes and is accepted or
// declined. The dialog of our own asks the file chooser in use for the PDF
// file to write (the save dialog, proposing the job's name, asking before
// it replaces a file); cancelling it declines. Tests install a
// ScriptedPrintDialog and queue the answers.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/print/Printing.h"

struct PrintDialogRequest {
  std::string jobName;      // Mac Roman
  std::string defaultName;  // the file name proposed: the job name with ".pdf"
  PMPaper paper;            // the page format's sheet
  PMOrientation orientation = kPMPortrait;
};

struct PrintDialogReply {
  FSSpec file;
  UInt32 firstPage = 1;
  UInt32 lastPage = kPMPrintAllPages;
  std::optional<PMPaper> paper;  // a sheet chosen in the dialog
  std::optional<PMOrientation> orientation;
};

class PrintDialog {
 public:
  virtual ~PrintDialog() = default;
  // True when accepted, with the reply filled.
  virtual bool Run(const PrintDialogRequest& request, PrintDialogReply* reply) = 0;
};

// The dialog in use (never null) and the one to install (null: our own).
PrintDialog& CurrentPrintDialog();
void SetPrintDialog(PrintDialog* dialog);

// A dialog that answers from a queue, for tests. An answer the real dialog
// could not give (a file whose folder is missing, or a folder) is a
// decline; so is a request with the queue empty.
class ScriptedPrintDialog : public PrintDialog {
 public:
  void QueueAccept(const FSSpec& file);
  void QueueAccept(const PrintDialogReply& reply);
  void QueueDecline();

  bool Run(const PrintDialogRequest& request, PrintDialogReply* reply) override;

  // What the dialog was asked, oldest first.
  std::vector<PrintDialogRequest> requests;
  size_t Pending() const { return answers_.size(); }

 private:
  std::deque<std::optional<PrintDialogReply>> answers_;
};

// Installs a dialog for the life of a scope and puts the previous one back.
class ScopedPrintDialog {
 public:
  explicit ScopedPrintDialog(PrintDialog* dialog);
  ~ScopedPrintDialog();
  ScopedPrintDialog(const ScopedPrintDialog&) = delete;
  ScopedPrintDialog& operator=(const ScopedPrintDialog&) = delete;

 private:
  PrintDialog* previous_;
};
