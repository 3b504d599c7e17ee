// The serial Button Box extension module "BBox": its main entry, the
// message table that binds the box as input device, timer and output
// device and adds the script action "BBoxOut", the module's string list,
// the experiment attributes that concern the box, the parsers of light,
// line and button texts, and the serial-error report written to the LOG
// file when the box stops. Messages it does not know go on to the setup
// dialog (BBoxDCOD.h).
#pragma once

#include "foundations/lists/ListUtils.h"
#include "foundations/messages/Messages.h"
#include "platform/base/Types.h"
#include "runtime/extensions/QORX.h"

// Items of "BBoxIDEV Strings", by the module header's names.
enum : short {
  BE = 0,  // header of the start and stop messages
  BOE = 1,
  BNI = 2,  // ring not set up; %s the function
  BIE = 3,  // starting the box failed
  BDE = 4,  // stopping the box failed
  BCS = 5,  // the box is not running; %s
  EIM = 6,  // illegal output mode; %s
  ERC = 7,  // the box is already running
  EUM = 8,
  EBD = 9,
  ETI = 10,
  EEKBI = 11,
  EECID = 12,
  EECOD = 13,
  AIK = 14,  // the condition keywords, upper case
  FLBK = 15,
  FLAK = 16,
  BB1K = 17,
  BB2K = 18,
  BB3K = 19,
  BVK = 20,
  BB1UK = 21,
  BB2UK = 22,
  BB3UK = 23,
  BB1DK = 24,
  BB2DK = 25,
  BB3DK = 26,
  BB1BK = 27,
  BB2BK = 28,
  BB3BK = 29,
  BVEK = 30,
  BVBK = 31,
  BAUK = 32,
  BADK = 33,
  BABK = 34,
  kBBoxStringCount = 35,
};

// The module's string list, loaded at 'INIT'; null before and after.
extern char** bboxStringList;
// Item `which` of it, or `fallback` while it is not loaded.
const char* BBoxString(short which, const char* fallback);

// The flags of the box's reports: the one button goes on, so a box that
// fails never takes the run with it.
constexpr unsigned short kBBoxReportFlags = ALLOW_CANCEL | CANCEL_DEFAULT | NULLIFY_CANCEL;

// The experiment's settings for the box.
extern SInt32 BBoxInitValue;  // the initial output word, 7 unless given
extern SInt16 noSecondTest;   // the self-test skips its second input wait
extern char bboxPort;         // 'A' or 'B'

// The module's message table, built at 'INIT'.
extern CodeFuncPair* msgTable;

// Bound by the registration name "BBox" (runtime/extensions/RegistrationTables.cpp).
SInt16 BBoxMain(SInt32 msg, SInt16 vers, void* params, SInt32 ID);
void makeMessageTable();

// Reads the experiment attributes "BBoxInitialOutput", "Flags" and
// "BBoxPort" from the attribute source.
void GetBBoxExpAttribs(Ptr attribRef);
// The path of the current experiment's "BBOXSerialDev" when it holds
// exactly one token (at most `size` - 1 characters), else an empty text;
// null only for a null buffer or a size of 0 or less.
char* GetBBoxSerialDev(char* buffer, SInt32 size);

// The stimulus word of a light and line text: low byte the lines to set,
// high byte the lines to clear.
SInt32 parseBBoxStim(const char* string);
// `one_val` when `one` occurs where no `two` starts, ORed with `two_val`
// when `two` occurs.
SInt16 search_exclusive(const char* one, SInt16 one_val, const char* two, SInt16 two_val, const char* in_str);

// The serial-error list: created when the box starts, reported and deleted
// when it stops. Nothing records an error in it.
enum : char { CHECK_INPUT = 0, CHECK_OUTPUT = 1 };
struct SerErrRec {
  char err;
  char type;
  SInt16 trial;
  SInt32 time;
};
extern ZYMList SerialErrorList;
// The report: a warning when errors were recorded, then the count and each
// error into the LOG file while it is open.
void write_serial_errors();

// The cancel procedure pushed while the box is opened: closes it.
void ExEndWithA4(LogicalAddress);
