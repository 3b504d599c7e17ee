// The standard alert: a stop, note, caution or plain alert built from a
// message and an explanation instead of a template, with an OK button and,
// when asked, Cancel and a third button. It runs modally until a button is
// pressed; without a display (tests) it is answered by posted input like
// every other dialog.
#pragma once

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"

using AlertType = int16_t;
enum : AlertType { kAlertStopAlert = 0, kAlertNoteAlert = 1, kAlertCautionAlert = 2, kAlertPlainAlert = 3 };

// Button numbers in `outItemHit`.
enum : int16_t {
  kAlertStdAlertOKButton = 1,
  kAlertStdAlertCancelButton = 2,
  kAlertStdAlertOtherButton = 3,
  kAlertStdAlertHelpButton = 4,
};

// A button text given as this pointer takes its standard title ("OK",
// "Cancel", "Don't Save").
inline ConstStringPtr const kAlertDefaultOKText = reinterpret_cast<ConstStringPtr>(-1);
inline ConstStringPtr const kAlertDefaultCancelText = reinterpret_cast<ConstStringPtr>(-1);
inline ConstStringPtr const kAlertDefaultOtherText = reinterpret_cast<ConstStringPtr>(-1);

struct AlertStdAlertParamRec {
  Boolean movable;          // a movable alert with a title bar
  Boolean helpButton;       // no help is offered here; ignored
  ModalFilterUPP filterProc;  // sees every event first, as in ModalDialog
  ConstStringPtr defaultText;  // the first button; null also means "OK"
  ConstStringPtr cancelText;   // null: no Cancel button
  ConstStringPtr otherText;    // null: no third button
  int16_t defaultButton;    // the button Return answers (1 to 3); 0: the first
  int16_t cancelButton;     // the button Escape answers; 0: none
  uint16_t position;        // a template position word; 0: the alert position
};

// Shows the alert and waits for a button: `outItemHit` gets its number.
// `inExplanation` and `inAlertParam` may be null (one OK button then).
// memFullErr, with nothing shown, when the alert cannot be made.
OSErr StandardAlert(AlertType inAlertType, ConstStr255Param inError, ConstStr255Param inExplanation,
                    const AlertStdAlertParamRec* inAlertParam, int16_t* outItemHit);
