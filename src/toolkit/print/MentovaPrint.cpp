// Print jobs over the printing service: the job's objects and brackets,
// the page header (date, title, page number), the progress text in the
// front dialog and the cancel check.
#include "toolkit/print/MentovaPrint.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundations/environment/LogFile.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/InterfaceHelpers.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/text/PascalStrings.h"
#include "platform/time/DateTime.h"
#include "platform/windows/Window.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"

// Runs a print job from the print dialog to the end of the document, with the job's objects held
// in these globals so that page calls made by the caller's procedure can reach them. The job sets
// up the page rectangle, opens the document and calls the procedure, which is to bracket its
// drawing with the start and end page calls. A bracket object closes and releases what was opened
// on the way out. Outside a job the session is null, and both page calls tell the caller to stop.
PMPrintSession g_PrintSession = nullptr;
PMPrintSettings g_PrintSetting = nullptr;
PMPageFormat g_PrintPageFormat = nullptr;
PMRect g_PrintRect{};
GrafPtr g_Port = nullptr;

namespace {

constexpr double kHeaderHeight = 20;
constexpr int kLineHeight = 12;
constexpr short kHeaderFont = 4;  // the monospaced font
constexpr short kHeaderSize = 9;
constexpr short kHeaderBaseline = 11;
constexpr short kPageInset = 5;
constexpr unsigned char kEllipsis = 0xC9;  // in the program's character set

void DrawAt(short h, short v, ConstStr255Param s) {
  MoveTo(h, v);
  DrawString(s);
}

void DrawHeader(const char* title, short page) {
  // The port's text settings are put back at the end, so the page's own drawing does not inherit
  // the header's.
  const short font = qd.thePort->txFont, size = qd.thePort->txSize;
  const StyleParameter face = qd.thePort->txFace;
  TextFont(kHeaderFont);
  TextFace(normal);
  TextSize(kHeaderSize);

  DateTimeRec now{};
  GetTime(&now);
  char text[64];
  // The header's own format: two digits each, the 0 flag being redundant.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
  std::snprintf(text, sizeof text, "%0.2hd/%0.2hd/%0.2hd", static_cast<short>(now.month),
                static_cast<short>(now.day), static_cast<short>(now.year % 100));
#pragma GCC diagnostic pop
  Str255 date, name, number;
  CopyCStringToPascal(text, date);
  CopyCStringToPascal(title, name);
  std::snprintf(text, sizeof text, "Page %hd", page);
  CopyCStringToPascal(text, number);

  const double left = g_PrintRect.left, right = g_PrintRect.right;
  const auto baseline = static_cast<short>(g_PrintRect.top + kHeaderBaseline);
  DrawAt(static_cast<short>(left), baseline, date);
  // Centred by halving the spare width: between edges 0 and 500, a title 100 wide starts at 200.
  DrawAt(static_cast<short>((left + right - StringWidth(name)) / 2), baseline, name);
  DrawAt(static_cast<short>(right - kPageInset - StringWidth(number)), baseline, number);

  TextFont(font);
  TextFace(face);
  TextSize(size);
}

// Closes what a job opened, on every way out of it (a cancel unwinds).
struct JobBracket {
  bool watch = false;
  bool document = false;
  ~JobBracket() {
    // The document belongs to the session, so it is ended before the session is released.
    if (document) PMSessionEndDocument(g_PrintSession);
    if (watch) EndWatchCursor();
    if (g_PrintPageFormat) PMRelease(g_PrintPageFormat);
    if (g_PrintSetting) PMRelease(g_PrintSetting);
    if (g_PrintSession) PMRelease(g_PrintSession);
    // The page calls test the session for null, so a released one must not stay behind.
    g_PrintPageFormat = nullptr;
    g_PrintSetting = nullptr;
    g_PrintSession = nullptr;
    g_Port = nullptr;
    // Pairs with the StartSystemModal that precedes the bracket in MentovaPrint.
    EndSystemModal();
  }
};

// A job that failed for another reason than the user's cancel is told,
// once; the printing service has left no partial file.
void ReportJobError(OSStatus err) {
  if (err == noErr || err == kPMCancel) return;
  char text[128];
  std::snprintf(text, sizeof text, "The document could not be printed (error %d).", static_cast<int>(err));
  MsgPrint(GlobalString(sc_FILE_ERROR), 0, text, ALLOW_OK | OK_DEFAULT, LogFP);
}

}  // namespace

void AdjustPrintRect(PMRect* rect) {
  // Room for the header comes off the top, then the bottom shrinks to whole text lines: 18 to 774
  // becomes 38 to 774, which is 736 high; 736 % 12 is 4, so the bottom moves to 770 and 61 lines
  // fit.
  rect->top += kHeaderHeight;
  const int height = static_cast<int>(rect->bottom) - static_cast<int>(rect->top);
  rect->bottom -= height % kLineHeight;
}

void MentovaPrint(QorPrintProc proc, void* data, const char*) {
  StartSystemModal();
  JobBracket bracket;
  // Creation stops at the first failure, leaving the later globals null, which the bracket then
  // skips.
  if (PMCreateSession(&g_PrintSession) != noErr || PMCreatePrintSettings(&g_PrintSetting) != noErr ||
      PMCreatePageFormat(&g_PrintPageFormat) != noErr) {
    ReportJobError(kPMGeneralError);
    return;
  }
  PMSessionDefaultPrintSettings(g_PrintSession, g_PrintSetting);
  PMSessionDefaultPageFormat(g_PrintSession, g_PrintPageFormat);
  Boolean accepted = false;
  // A refused dialog and a failed one both end the job without a message.
  if (PMSessionPrintDialog(g_PrintSession, g_PrintSetting, g_PrintPageFormat, &accepted) != noErr || !accepted)
    return;

  SetUpWatchCursor();
  bracket.watch = true;
  Boolean changed = false;
  PMSessionValidatePageFormat(g_PrintSession, g_PrintPageFormat, &changed);
  PMGetAdjustedPageRect(g_PrintPageFormat, &g_PrintRect);
  AdjustPrintRect(&g_PrintRect);
  PMSetAdjustedPageRect(g_PrintPageFormat, &g_PrintRect);
  // Read back so that the global holds the rectangle as the page format now gives it.
  PMGetAdjustedPageRect(g_PrintPageFormat, &g_PrintRect);
  PMSessionValidatePrintSettings(g_PrintSession, g_PrintSetting, &changed);
  OSStatus err = PMSessionBeginDocument(g_PrintSession, g_PrintSetting, g_PrintPageFormat);
  if (err == noErr) {
    bracket.document = true;
    if (proc) proc(data);
    CheckPrintAbort();
    // Cleared first, so the bracket does not end the document a second time; ending it here makes
    // the result available for the message.
    bracket.document = false;
    err = PMSessionEndDocument(g_PrintSession);
    if (err == noErr) err = PMSessionError(g_PrintSession);
  }
  ReportJobError(err);
}

// Returns 1 when the page is open and its port is current, 0 when the caller should not draw.
short StartPrintPage(const char* title, short page, PMPrintSession, GrafPtr) {
  if (!g_PrintSession || !CheckPrintAbort()) return 0;
  if (PMSessionBeginPage(g_PrintSession, g_PrintPageFormat, nullptr) != noErr) return 0;
  void* context = nullptr;
  if (PMSessionGetGraphicsContext(g_PrintSession, kPMGraphicsContextQuickDraw, &context) != noErr || !context)
    return 0;
  g_Port = static_cast<GrafPtr>(context);
  // DrawHeader reads and changes the current port, so the page's port must be set before it runs.
  SetPort(g_Port);
  DrawHeader(title, page);
  char text[64];
  std::snprintf(text, sizeof text, "Printing page %hd%c", page, static_cast<char>(kEllipsis));
  PrintingMessage(text);
  return 1;
}

// The answer is the reverse of StartPrintPage's: nonzero tells the caller to stop.
short EndPrintPage(PMPrintSession) {
  if (!g_PrintSession) return 1;
  PMSessionEndPage(g_PrintSession);
  return CheckPrintAbort() ? 0 : 1;
}

void PrintingMessage(const char* msg) {
  WindowPtr front = FrontWindow();
  // Item 1 of the front dialog is taken as the progress text; with another kind of window in
  // front, the message is dropped.
  if (!front || !IsDialogWindow(front)) return;
  Str255 text;
  CopyCStringToPascal(msg, text);
  SetDItemText(front, 1, text);
}

// Answers 1 to go on and 0 to stop. A cancel found in the queue decides the message shown, not the
// answer.
short CheckPrintAbort() {
  if (!g_PrintSession || PMSessionError(g_PrintSession) == noErr) return 1;
  bool cancel = false;
  EventRecord e{};
  // Only what is already queued is looked at, so a held key cannot hang
  // the job.
  while (!cancel && QuickCheckForAction() && GetNextEvent(mDownMask | keyDownMask | autoKeyMask, &e)) {
    WindowPtr front = FrontWindow();
    if (e.what == keyDown || e.what == autoKey) {
      // Command-period stands for a click on item 2, the same item a mouse click must hit to
      // cancel.
      if ((e.modifiers & cmdKey) && (e.message & charCodeMask) == '.') {
        if (front && IsDialogWindow(front)) FakeClick(front, 2);
        cancel = true;
      }
    } else if (e.what == mouseDown && front) {
      int16_t hit = 0;
      if (SuperKeyFilter(front, &e, &hit) && hit == 2) cancel = true;
    }
  }
  if (cancel) {
    char text[32];
    std::snprintf(text, sizeof text, "Print canceled%c", static_cast<char>(kEllipsis));
    PrintingMessage(text);
  }
  return 0;
}
