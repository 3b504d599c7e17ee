// The screen output device: one module serving the six screen event types
// ("Text", "Document", "Pict", "PasteBoard", "KeySequence", "Paragraph").
// Owns the device's status bits, its main (`ScreenODEVmain`), the script procedures every screen type offers,
// their parameter cells, the port of an event, named attribute sets and
// the device's error report.
//
// Files: ScreenODEV.cpp (the main and per-trial port drawing),
// ScreenProcs.cpp (the procedure table, names, parameter cells and the
// procedures themselves, the port of an event), ScreenTypes.h (the four
// type switches and their lists).
#pragma once

#include <cstdio>

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "runtime/extensions/QORX.h"

// Bits of `ScreenODEV_status`.
struct SO_status_t {
  UInt8 PICTconnected : 1;
  UInt8 Textconnected : 1;
  UInt8 Docconnected : 1;
  UInt8 PasteBoardconnected : 1;
  UInt8 lists_written : 1;
  UInt8 lists_read : 1;
  UInt8 block_started : 1;  // per-trial port drawing done for this trial
};
extern SO_status_t ScreenODEV_status;

// The main's result: 1 at the start of every call; a type switch sets 0
// for a message it does not serve or a failed step.
extern SInt16 retVal;

// The paste-board name delimiter, "+" unless the experiment names another.
extern char pboard_name_delimiter;

// One script procedure; a table ends with a row whose name is empty.
struct CustomProcType {
  char name[20];
  SInt32 procRef;
  SInt16 scriptEnable;
  SInt16 paramc;
  const char* params;  // one parameter letter per parameter
};

// The procedures every screen type offers.
extern const CustomProcType Screen_func_table[];

// The cell made for an 'e' parameter.
struct EventSpec {
  SInt16 event;
  SInt16 trial;
};

// The codes of `Screen_func_table`.
enum : SInt32 {
  kScreenClearScreen = 'ocls',
  kScreenDrawAllPortBorders = 'odap',
  kScreenDrawPortBorder = 'odsp',
  kScreenRemovePortBorder = 'oesp',
  kScreenClearPort = 'ocsp',
  kScreenShowDoc = 'osd ',
  kScreenSetDefaultColor = 'osdc',
  kScreenSetBackColor = 'osbg',
  kScreenReverseVideo = 'orv ',
  kScreenHTrackMouse = 'ohtm',
  kScreenVTrackMouse = 'ovtm',
};

// The device's main, of the form of `QORXMain`; bound to the "Text"
// registration at start-up (`InstallStimuliHooks`).
SInt16 ScreenODEVmain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);

// MsgPrint under "Screen Manager Error", logged; `context`, when given,
// follows the message after an empty line.
void ScreenODEVError(const char* msg, SInt16 icon, unsigned short control, const char* context);

// 'SMSG' for the screen's own procedures: 1 with `params->msgCode` set when
// the name is one of them (any case), else 0.
SInt16 Screen_string_to_proc_ref(GetMsgCodeStruct* params);
const CustomProcType* find_screen_custom_proc_by_name(const char* name);
const CustomProcType* find_screen_custom_proc_by_num(SInt32 code);
// A type's own table first, then the screen's: the row for `code`.
const CustomProcType* find_custom_proc_by_num(const CustomProcType* own, SInt32 code);

// The parameter cells of a call of `proc` in the zone of the compiled
// experiment: one cell per parameter plus a spare, a null cell for a
// parameter not given or "null". `*num_strings` goes in as the number of
// parameter strings and comes out as the procedure's count. A missing text
// of an 's' parameter or an unknown event name is reported (Cancel only)
// and cancels the build; its cell stays empty or names event -1, which no
// call runs with. Null when the zone has no room.
Ptr* screen_get_proc_params(SInt16* num_strings, const SInt16* param_indices, const CustomProcType* proc,
                            SInt16 trial_num, SInt16 event_num);
// 'PGPP' for a type: its own table, then the screen's; 0 for an unknown
// code or refused parameters.
SInt16 screen_type_get_proc_params(const CustomProcType* own, GetQORXActionParamParams* params);
// 'SMSG' for a type: its own table, then the screen's.
SInt16 screen_type_string_to_proc_ref(const CustomProcType* own, GetMsgCodeStruct* params);

// Runs the procedure `procRef` of `Screen_func_table` with the action's
// block; 0 when the code is not one of them.
SInt16 RunScreenProc(SInt32 procRef, QORXActionParams* params);

// The port of an event's stimulus; -1 (reported) for a type without one.
SInt16 get_event_stim_port(SInt16 trial, SInt16 event);
// The attribute set labelled `name` (any case), last first; -1 for none.
// Every record of `attribs_list` begins with its 16-bit label.
SInt16 get_named_attribs_index(ZYMList attribs_list, const char* name);
// The experiment attribute "PBoardNameDelimiter".
void get_screenodev_attribs(Ptr attrib_source);

// The device keeps nothing in compiled experiment files.
void Screen_QuickWrite(FILE* file);
void Screen_QuickRead(FILE* file);

namespace screen_test {
// Back to the state at program start: status clear, lists gone.
void ResetScreenODEV();
}  // namespace screen_test
