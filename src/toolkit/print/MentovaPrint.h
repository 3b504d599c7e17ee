// The program's printing layer: one print job at a time runs the print
// dialog, prepares a page rectangle a whole number of 12-point lines high
// and hands control to a client procedure, which brackets every page with
// `StartPrintPage` (which draws the page header) and `EndPrintPage`.
//
// A client does, for page n = 1, 2, ...:
//   if (!StartPrintPage(title, n, g_PrintSession, g_Port)) break;
//   draw into g_Port within g_PrintRect;
//   if (EndPrintPage(g_PrintSession)) break;
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/port/Port.h"
#include "platform/print/Printing.h"

// The client procedure; its answer is not used.
using QorPrintProc = short (*)(void* data);

// Shared with the client for the length of one job.
extern PMPrintSession g_PrintSession;
extern PMPrintSettings g_PrintSetting;
extern PMPageFormat g_PrintPageFormat;
extern PMRect g_PrintRect;  // points: top, left, bottom, right
extern GrafPtr g_Port;       // the page being printed

// Runs one print job and calls proc(data) once inside it, unless the print
// dialog is declined. `title` is the caller's; page headers take theirs
// from StartPrintPage. A document that cannot be written is reported once
// and leaves no file (an older file of that name is kept).
void MentovaPrint(QorPrintProc proc, void* data, const char* title);
// 0 when printing is to stop (no page is begun); otherwise begins page
// `page`, makes its port current (and g_Port), draws the header with
// `title` (at most 255 characters), shows the progress and answers 1. The
// session and port arguments are not read: the job's own are used.
short StartPrintPage(const char* title, short page, PMPrintSession in_PrintSession, GrafPtr port);
// Ends the page; 1 when printing is to stop, 0 to go on.
short EndPrintPage(PMPrintSession in_PrintSession);
// Shows `msg` (at most 255 characters) as item 1 of the front dialog;
// nothing when the front window is no dialog.
void PrintingMessage(const char* msg);
// 1 to go on; 0 once the job reports an error, after looking for the
// user's Command-period or click on item 2 while a modifier is held.
short CheckPrintAbort();

// The page rectangle's adjustment: 20 points off the top for the header,
// then the height cut to whole 12-point lines.
void AdjustPrintRect(PMRect* rect);
