// Print sessions: the session error, the print dialog's effect on the
// settings and page format, and the document and page brackets that write
// the PDF through cairo into the document's output file and, where a print
// queue answers, send it on to the printer.
#include <cairo-pdf.h>
#include <cairo.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/print/PagePort.h"
#include "platform/print/PdfOutput.h"
#include "platform/print/PrintDialog.h"
#include "platform/print/PrintObjects.h"
#include "platform/print/PrintQueue.h"
#include "platform/text/MacRoman.h"

const char* const kPMGraphicsContextQuickDraw = "QuickDraw";

namespace {

using namespace print_detail;

// One open page: its port and the port that was current when it began.
struct OpenPage {
  std::unique_ptr<PagePort> port;
  GrafPtr savedPort = nullptr;
  bool printed = false;  // inside the settings' page range
};

struct Document;

}  // namespace

struct OpaquePMPrintSession : Object {
  OpaquePMPrintSession() : Object(Kind::kSession) {}
  ~OpaquePMPrintSession() override;

  OSStatus error = noErr;
  std::unique_ptr<Document> doc;

  // Keeps the first error of the job.
  void Fail(OSStatus err) {
    if (error == noErr) error = err;
  }
  // Ends the open page without printing it, putting the current port back.
  // The page's port stays until the next page begins or the document ends.
  void EndPageNow();
};

namespace {

// One open document.
struct Document {
  explicit Document(OpaquePMPrintSession* s) : session(s) {}
  OpaquePMPrintSession* session;
  PdfOutput output;
  std::string destination;  // the PDF's POSIX path
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  Geometry format;  // of the page format the document began with
  UInt32 firstPage = 1;
  UInt32 lastPage = kPMPrintAllPages;
  UInt32 pagesBegun = 0;
  UInt32 pagesPrinted = 0;
  std::unique_ptr<OpenPage> page;
  // The last ended page's port, kept until the next page begins, so a
  // client still holding it between pages draws into nothing rather than
  // into freed memory.
  std::unique_ptr<OpenPage> ended;

  void ReleaseEnded() {
    if (!ended) return;
    if (qd.thePort == ended->port->Port()) SetPort(ended->savedPort);
    ended.reset();
  }

  // Frees cairo's objects; whatever cairo still writes then is dropped
  // unless the output is being committed.
  void CloseCairo() {
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
    cr = nullptr;
    surface = nullptr;
  }
  ~Document() {
    page.reset();
    ReleaseEnded();
    output.Discard();
    CloseCairo();
  }
};

}  // namespace

OpaquePMPrintSession::~OpaquePMPrintSession() { EndPageNow(); }

void OpaquePMPrintSession::EndPageNow() {
  if (!doc || !doc->page) return;
  if (qd.thePort == doc->page->port->Port()) SetPort(doc->page->savedPort);
  doc->page->port->Detach();
  doc->ReleaseEnded();
  doc->ended = std::move(doc->page);
}

namespace {

OpaquePMPrintSession* FindSession(const void* address) {
  return static_cast<OpaquePMPrintSession*>(Find(address, Kind::kSession));
}

// cairo's output: into the document's file; a failed write becomes the
// session's error at once, so the client's next page check stops the job.
cairo_status_t WriteOut(void* closure, const unsigned char* data, unsigned int length) {
  auto* doc = static_cast<Document*>(closure);
  if (doc->output.Write(data, length)) return CAIRO_STATUS_SUCCESS;
  doc->session->Fail(doc->output.error());
  return CAIRO_STATUS_WRITE_ERROR;
}

// What a cairo failure means for the job; a failed write has already set
// the files' error through WriteOut.
OSStatus CairoError(cairo_status_t status) {
  return status == CAIRO_STATUS_NO_MEMORY ? OSStatus(memFullErr) : OSStatus(kPMGeneralError);
}

// A file name from the job's name: ".pdf" appended, colons (which a name
// cannot hold) turned into dashes, at most 255 bytes.
std::string FileNameFor(const std::string& jobName) {
  std::string name = jobName.empty() ? "untitled" : jobName.substr(0, 251);
  for (char& c : name)
    if (c == ':') c = '-';
  return name + ".pdf";
}

}  // namespace

OSStatus PMCreateSession(PMPrintSession* printSession) {
  if (!printSession) return kPMInvalidParameter;
  auto* s = new OpaquePMPrintSession;
  Register(s, s);
  *printSession = s;
  return noErr;
}

OSStatus PMSessionDefaultPageFormat(PMPrintSession printSession, PMPageFormat pageFormat) {
  if (!FindSession(printSession)) return kPMInvalidPrintSession;
  OpaquePMPageFormat* f = FindFormat(pageFormat);
  if (!f) return kPMInvalidPageFormat;
  f->Reset();
  return noErr;
}

OSStatus PMSessionDefaultPrintSettings(PMPrintSession printSession, PMPrintSettings printSettings) {
  if (!FindSession(printSession)) return kPMInvalidPrintSession;
  OpaquePMPrintSettings* s = FindSettings(printSettings);
  if (!s) return kPMInvalidPrintSettings;
  s->Reset();
  return noErr;
}

OSStatus PMSessionError(PMPrintSession printSession) {
  OpaquePMPrintSession* s = FindSession(printSession);
  return s ? s->error : OSStatus(kPMInvalidPrintSession);
}

OSStatus PMSessionSetError(PMPrintSession printSession, OSStatus printError) {
  OpaquePMPrintSession* s = FindSession(printSession);
  if (!s) return kPMInvalidPrintSession;
  s->error = printError;
  return noErr;
}

OSStatus PMSessionPrintDialog(PMPrintSession printSession, PMPrintSettings printSettings,
                              PMPageFormat constPageFormat, Boolean* accepted) {
  if (accepted) *accepted = false;
  if (!FindSession(printSession)) return kPMInvalidPrintSession;
  OpaquePMPrintSettings* s = FindSettings(printSettings);
  if (!s) return kPMInvalidPrintSettings;
  OpaquePMPageFormat* f = FindFormat(constPageFormat);
  if (!f) return kPMInvalidPageFormat;
  if (!accepted) return kPMInvalidParameter;
  PrintDialogRequest request;
  request.jobName = s->jobName;
  request.defaultName = FileNameFor(s->jobName);
  request.paper = f->paper;
  request.orientation = f->orientation;
  PrintDialogReply reply;
  if (!CurrentPrintDialog().Run(request, &reply)) return noErr;
  s->destination = kPMDestinationFile;
  s->location = reply.file;
  s->firstPage = reply.firstPage;
  s->lastPage = reply.lastPage;
  if (reply.paper && PMSetPageFormatPaper(f, &*reply.paper) != noErr) return kPMValueOutOfRange;
  if (reply.orientation && PMSetOrientation(f, *reply.orientation, false) != noErr) return kPMValueOutOfRange;
  *accepted = true;
  return noErr;
}

OSStatus PMSessionSetDestination(PMPrintSession printSession, PMPrintSettings printSettings,
                                 PMDestinationType destType, const FSSpec* location) {
  if (!FindSession(printSession)) return kPMInvalidPrintSession;
  OpaquePMPrintSettings* s = FindSettings(printSettings);
  if (!s) return kPMInvalidPrintSettings;
  if (destType == kPMDestinationPrinter) return kPMNotImplemented;
  if (destType != kPMDestinationFile || !location) return kPMInvalidParameter;
  s->destination = destType;
  s->location = *location;
  return noErr;
}

OSStatus PMSessionGetDestinationType(PMPrintSession printSession, PMPrintSettings printSettings,
                                     PMDestinationType* destType) {
  if (!FindSession(printSession)) return kPMInvalidPrintSession;
  OpaquePMPrintSettings* s = FindSettings(printSettings);
  if (!s) return kPMInvalidPrintSettings;
  if (!destType) return kPMInvalidParameter;
  *destType = s->destination;
  return noErr;
}

OSStatus PMSessionGetDestinationLocation(PMPrintSession printSession, PMPrintSettings printSettings,
                                         FSSpec* location) {
  if (!FindSession(printSession)) return kPMInvalidPrintSession;
  OpaquePMPrintSettings* s = FindSettings(printSettings);
  if (!s) return kPMInvalidPrintSettings;
  if (!location) return kPMInvalidParameter;
  if (!s->location) return fnfErr;
  *location = *s->location;
  return noErr;
}

OSStatus PMSessionBeginDocument(PMPrintSession printSession, PMPrintSettings printSettings,
                                PMPageFormat pageFormat) {
  OpaquePMPrintSession* session = FindSession(printSession);
  if (!session) return kPMInvalidPrintSession;
  OpaquePMPrintSettings* s = FindSettings(printSettings);
  if (!s) return kPMInvalidPrintSettings;
  OpaquePMPageFormat* f = FindFormat(pageFormat);
  if (!f) return kPMInvalidPageFormat;
  if (session->error != noErr) return session->error;
  if (session->doc) return kPMOutOfScope;
  // From here every failure stops the job, so the client's pages stop too.
  if (s->destination != kPMDestinationFile || !s->location) {
    session->Fail(kPMInvalidPrintSettings);
    return session->error;
  }
  std::string path;
  const OSErr located = FSpGetPOSIXPath(&*s->location, &path);
  if (located != noErr && located != fnfErr) {
    session->Fail(located);
    return session->error;
  }

  auto doc = std::make_unique<Document>(session);
  doc->format = f->Geometry();
  doc->firstPage = s->firstPage;
  doc->lastPage = s->lastPage;
  doc->destination = path;
  if (OSErr err = doc->output.Open(path); err != noErr) {
    session->Fail(err);
    return session->error;
  }
  session->doc = std::move(doc);
  Document& d = *session->doc;
  d.surface = cairo_pdf_surface_create_for_stream(WriteOut, &d, d.format.sheet.width, d.format.sheet.height);
  if (cairo_surface_status(d.surface) == CAIRO_STATUS_SUCCESS) {
    const std::string title = MacRomanToUTF8(s->jobName);
    cairo_pdf_surface_set_metadata(d.surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(d.surface, CAIRO_PDF_METADATA_CREATOR, "Mentova");
    d.cr = cairo_create(d.surface);
  }
  const cairo_status_t status = d.cr ? cairo_status(d.cr) : cairo_surface_status(d.surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    session->Fail(CairoError(status));
    session->doc.reset();
    return session->error;
  }
  return noErr;
}

OSStatus PMSessionBeginPage(PMPrintSession printSession, PMPageFormat pageFormat, const PMRect*) {
  OpaquePMPrintSession* session = FindSession(printSession);
  if (!session) return kPMInvalidPrintSession;
  if (session->error != noErr) return session->error;
  if (!session->doc || session->doc->page) return kPMOutOfScope;
  Document& d = *session->doc;
  OpaquePMPageFormat* f = pageFormat ? FindFormat(pageFormat) : nullptr;
  if (pageFormat && !f) return kPMInvalidPageFormat;
  const Geometry g = f ? f->Geometry() : d.format;

  d.ReleaseEnded();
  auto page = std::make_unique<OpenPage>();
  const UInt32 number = ++d.pagesBegun;
  page->printed = number >= d.firstPage && number <= d.lastPage;
  if (page->printed) {
    cairo_pdf_surface_set_size(d.surface, g.sheet.width, g.sheet.height);
    // White paper under everything, so inverting and xor modes have
    // something to invert.
    cairo_save(d.cr);
    cairo_set_source_rgb(d.cr, 1, 1, 1);
    cairo_paint(d.cr);
    cairo_restore(d.cr);
  }
  OSErr err = noErr;
  page->port = PagePort::Create(page->printed ? d.cr : nullptr, g.paperRect, &err);
  if (!page->port) {
    session->Fail(err);
    return session->error;
  }
  page->savedPort = qd.thePort;
  d.page = std::move(page);
  return noErr;
}

OSStatus PMSessionEndPage(PMPrintSession printSession) {
  OpaquePMPrintSession* session = FindSession(printSession);
  if (!session) return kPMInvalidPrintSession;
  if (!session->doc || !session->doc->page) return session->error != noErr ? session->error : kPMOutOfScope;
  Document& d = *session->doc;
  const bool printed = d.page->printed;
  session->EndPageNow();
  if (printed && session->error == noErr) {
    cairo_show_page(d.cr);
    ++d.pagesPrinted;
    if (cairo_status_t status = cairo_status(d.cr); status != CAIRO_STATUS_SUCCESS)
      session->Fail(CairoError(status));
  }
  return session->error;
}

OSStatus PMSessionEndDocument(PMPrintSession printSession) {
  OpaquePMPrintSession* session = FindSession(printSession);
  if (!session) return kPMInvalidPrintSession;
  if (!session->doc) return session->error != noErr ? session->error : kPMOutOfScope;
  std::unique_ptr<Document>& doc = session->doc;
  if (doc->page) PMSessionEndPage(printSession);
  // No page in the printed range: there is nothing to write.
  if (session->error == noErr && doc->pagesPrinted > 0) {
    cairo_surface_finish(doc->surface);
    if (cairo_status_t status = cairo_surface_status(doc->surface); status != CAIRO_STATUS_SUCCESS)
      session->Fail(CairoError(status));
    if (session->error == noErr) {
      if (OSErr err = doc->output.Commit(); err != noErr) {
        session->Fail(err);
      } else if (PrintQueuePresent()) {
        // With a print queue the finished file goes on to the printer.
        session->Fail(SendToPrintQueue(doc->destination));
      }
    }
  }
  doc.reset();
  return session->error;
}

OSStatus PMSessionGetGraphicsContext(PMPrintSession printSession, const char* graphicsContext, void** context) {
  OpaquePMPrintSession* session = FindSession(printSession);
  if (!session) return kPMInvalidPrintSession;
  if (!context) return kPMInvalidParameter;
  *context = nullptr;
  if (graphicsContext && std::strcmp(graphicsContext, kPMGraphicsContextQuickDraw) != 0)
    return kPMInvalidParameter;
  if (!session->doc || !session->doc->page) return kPMOutOfScope;
  *context = session->doc->page->port->Port();
  return noErr;
}
