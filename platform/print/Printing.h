// The printing service: print sessions, print settings, page formats, the
// print dialog and the document and page brackets, with the original
// service's concepts and call names. Pages are drawn with the ordinary
// drawing calls into the page's port and written as a PDF file.
//
// The objects are opaque; each is created by its PMCreate call and given up
// with PMRelease. One session prints one document at a time:
//
//   PMCreateSession, PMCreatePrintSettings, PMCreatePageFormat
//   PMSessionDefaultPrintSettings, PMSessionDefaultPageFormat
//   PMSessionPrintDialog            (names the output file; may be declined)
//   PMSessionValidatePageFormat, PMGetAdjustedPageRect, ...
//   PMSessionBeginDocument
//     PMSessionBeginPage, PMSessionGetGraphicsContext (the page's port),
//     drawing, PMSessionEndPage      (once per page)
//   PMSessionEndDocument            (the PDF appears under its name and,
//                                    with a print queue, goes to the printer)
//   PMRelease of each object
//
// The PDF is written to a temporary file beside the destination and
// renamed over it at the end of the document. When anything fails (a
// write, the disk full, no permission, or an error set on the session) the
// session keeps the error, the temporary file is removed and a file that
// had the destination's name before is left as it was.
#pragma once

#include "platform/base/Types.h"
#include "platform/files/FileSpec.h"

struct OpaquePMPrintSession;
struct OpaquePMPrintSettings;
struct OpaquePMPageFormat;
using PMPrintSession = OpaquePMPrintSession*;
using PMPrintSettings = OpaquePMPrintSettings*;
using PMPageFormat = OpaquePMPageFormat*;
using PMObject = const void*;

// A rectangle in points (1/72 inch): top, left, bottom, right.
struct PMRect {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  friend bool operator==(const PMRect&, const PMRect&) = default;
};
// The unprintable margins of a sheet: top, left, bottom, right.
using PMPaperMargins = PMRect;

using PMOrientation = UInt16;
enum : PMOrientation { kPMPortrait = 1, kPMLandscape = 2 };

using PMDestinationType = UInt16;
enum : PMDestinationType { kPMDestinationInvalid = 0, kPMDestinationPrinter = 1, kPMDestinationFile = 2 };

// The last page of a range that runs to the document's end.
constexpr UInt32 kPMPrintAllPages = 0xFFFFFFFFu;

// Results of the printing calls. A failed write reports the files'
// codes (dskFulErr, permErr, ioErr, ...).
enum : OSStatus {
  kPMCancel = 0x0080,  // the user cancelled printing
  kPMGeneralError = -30870,
  kPMOutOfScope = -30871,  // a call outside its bracket (no document, no page)
  kPMNotImplemented = -30873,
  kPMInvalidPrintSettings = -30875,
  kPMInvalidPageFormat = -30876,
  kPMValueOutOfRange = -30877,
  kPMInvalidPrintSession = -30879,
  kPMInvalidObject = -30890,  // not a live printing object, or not of the kind asked for
  kPMInvalidParameter = paramErr,
};

// The name of the page's QuickDraw port for PMSessionGetGraphicsContext.
extern const char* const kPMGraphicsContextQuickDraw;

// A sheet: its size in points and its margins.
struct PMPaper {
  double width = 0;
  double height = 0;
  PMPaperMargins margins;
};
// A4 portrait with half-inch margins: the page format's default.
extern const PMPaper kPMPaperA4;
// US Letter with half-inch margins.
extern const PMPaper kPMPaperLetter;

// Objects.
OSStatus PMCreateSession(PMPrintSession* printSession);
OSStatus PMCreatePrintSettings(PMPrintSettings* printSettings);
OSStatus PMCreatePageFormat(PMPageFormat* pageFormat);
// One more owner; PMRelease of the last owner frees the object. Releasing a
// session ends what it has begun and writes nothing.
OSStatus PMRetain(PMObject object);
OSStatus PMRelease(PMObject object);

// Defaults: A4 portrait with 36-point margins; every page, a file
// destination not yet named, the job name "untitled".
OSStatus PMSessionDefaultPageFormat(PMPrintSession printSession, PMPageFormat pageFormat);
OSStatus PMSessionDefaultPrintSettings(PMPrintSession printSession, PMPrintSettings printSettings);

// The session's error: the first error of the job (a failed write, a
// cancel), or one set by a client; noErr while the job goes well.
OSStatus PMSessionError(PMPrintSession printSession);
OSStatus PMSessionSetError(PMPrintSession printSession, OSStatus printError);

// The print dialog (see PrintDialog.h). *accepted is false when the user
// declined; the settings then stay as they were. On accepting, the
// settings name the output file and may carry a page range, the page
// format a paper and an orientation.
OSStatus PMSessionPrintDialog(PMPrintSession printSession, PMPrintSettings printSettings,
                              PMPageFormat constPageFormat, Boolean* accepted);

// Validation: values that cannot be printed are replaced by defaults and
// *changed tells whether anything was replaced.
OSStatus PMSessionValidatePageFormat(PMPrintSession printSession, PMPageFormat pageFormat,
                                     Boolean* changed);
OSStatus PMSessionValidatePrintSettings(PMPrintSession printSession, PMPrintSettings printSettings,
                                        Boolean* changed);

// Page format. Coordinates are points with (0, 0) at the top-left of the
// printable area of the sheet (inside the margins); the paper rectangle
// therefore starts at minus the top and left margins.
OSStatus PMGetAdjustedPaperRect(PMPageFormat pageFormat, PMRect* paperRect);
OSStatus PMGetAdjustedPageRect(PMPageFormat pageFormat, PMRect* pageRect);
// The rectangle drawn into; clamped to the paper. kPMValueOutOfRange and no
// change for a rectangle without area or with a value that is not finite.
OSStatus PMSetAdjustedPageRect(PMPageFormat pageFormat, const PMRect* pageRect);
OSStatus PMGetOrientation(PMPageFormat pageFormat, PMOrientation* orientation);
OSStatus PMSetOrientation(PMPageFormat pageFormat, PMOrientation orientation, Boolean lock);
// The sheet in portrait; the page rectangle goes back to the printable area.
OSStatus PMGetPageFormatPaper(PMPageFormat pageFormat, PMPaper* paper);
OSStatus PMSetPageFormatPaper(PMPageFormat pageFormat, const PMPaper* paper);

// Print settings.
OSStatus PMGetFirstPage(PMPrintSettings printSettings, UInt32* first);
OSStatus PMSetFirstPage(PMPrintSettings printSettings, UInt32 first, Boolean lock);
OSStatus PMGetLastPage(PMPrintSettings printSettings, UInt32* last);
OSStatus PMSetLastPage(PMPrintSettings printSettings, UInt32 last, Boolean lock);
// The job's name (Mac Roman); the print dialog proposes it for the file.
OSStatus PMSetJobName(PMPrintSettings printSettings, ConstStr255Param name);
OSStatus PMGetJobName(PMPrintSettings printSettings, Str255 name);
// Where the document goes. Only a file is served; kPMNotImplemented for a
// printer.
OSStatus PMSessionSetDestination(PMPrintSession printSession, PMPrintSettings printSettings,
                                 PMDestinationType destType, const FSSpec* location);
OSStatus PMSessionGetDestinationType(PMPrintSession printSession, PMPrintSettings printSettings,
                                     PMDestinationType* destType);
// fnfErr when the settings name no file yet.
OSStatus PMSessionGetDestinationLocation(PMPrintSession printSession, PMPrintSettings printSettings,
                                         FSSpec* location);

// Document and pages. Each call answers the session's error without doing
// anything once the session has one; PMSessionEndDocument and
// PMSessionEndPage still close what is open.
OSStatus PMSessionBeginDocument(PMPrintSession printSession, PMPrintSettings printSettings,
                                PMPageFormat pageFormat);
// The end of the document puts the PDF in place and, when a print queue
// answers (PrintQueue.h), sends it to the queue: a queue that refuses it is
// the session's error (kPMGeneralError), the PDF staying where it is. A
// document without a page in the printed range writes no file.
OSStatus PMSessionEndDocument(PMPrintSession printSession);
// A page of the paper of pageFormat (null: the document's); pageFrame is not
// used. Pages outside the settings' page range are drawn into nothing.
OSStatus PMSessionBeginPage(PMPrintSession printSession, PMPageFormat pageFormat, const PMRect* pageFrame);
OSStatus PMSessionEndPage(PMPrintSession printSession);
// The open page's port (kPMGraphicsContextQuickDraw, or null for it): a
// colour port whose drawing lands on the page, one unit a point, with the
// screen's fonts and metrics. It is not made current. At the page's end it
// stops drawing on the page and, when it was current, the port current at
// the page's beginning is made current again; it is disposed of when the
// next page begins or the document ends. kPMOutOfScope outside a page.
OSStatus PMSessionGetGraphicsContext(PMPrintSession printSession, const char* graphicsContext,
                                     void** context);
