// The replace question as a standard caution alert.
#include "platform/navigation/ReplaceQuestion.h"

#include "platform/dialogs/StandardAlert.h"
#include "platform/navigation/ChooserWatch.h"
#include "platform/text/PascalStrings.h"

bool AskToReplace(const std::string& fileName, const std::string& folderName) {
  Str255 message, explanation, replace;
  // The bytes D2 and D3 are the curly double quotes in Mac Roman, matching the encoding of the
  // names.
  StringToPString("\xD2" + fileName + "\xD3 already exists. Do you want to replace it?", message);
  StringToPString("A file with the same name already exists in \xD2" + folderName +
                      "\xD3. Replacing it overwrites what it holds.",
                  explanation);
  StringToPString("Replace", replace);
  AlertStdAlertParamRec param{};
  param.movable = false;
  param.filterProc = navigation_internal::WatchingFilter;
  param.defaultText = replace;
  param.cancelText = kAlertDefaultCancelText;
  // Cancel is both the default and the cancel button, so replacing takes a deliberate choice of
  // the other one, which carries the "Replace" text.
  param.defaultButton = kAlertStdAlertCancelButton;
  param.cancelButton = kAlertStdAlertCancelButton;
  int16_t hit = 0;
  // An alert that can't be shown counts as a no, so the file is not replaced unasked.
  if (StandardAlert(kAlertCautionAlert, message, explanation, &param, &hit) != noErr) return false;
  return hit == kAlertStdAlertOKButton;
}
