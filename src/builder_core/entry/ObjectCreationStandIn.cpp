// Stand-in until the builder core's object naming lands: the one-line text
// dialog (725) with its text field, prompt, OK and Cancel only, and the
// new-name dialog proposing "New <type>" without validation.
#include <cstdio>
#include <cstring>
#include <string>

#include "builder_core/entry/ObjectCreation.h"
#include "foundations/lists/StringUtils.h"
#include "platform/graphics/port/Port.h"
#include "platform/text/PascalStrings.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"

namespace {

// Runs the one-line text dialog with its popup, check box and extra button hidden, and builds the
// new-name question on top of it. The text passes from result into the field and back, with the
// port and the global key table saved on the way in and restored on the way out. The caller's
// buffer must hold 256 bytes.
enum : short { kOK = 1, kCancel = 2, kText = 3, kPrompt = 4, kMenuLabel = 6, kMenu = 7, kCheck = 8, kExtra = 9 };
constexpr short kTextDialogID = 725;
const unsigned char kKeys[] = {'#', 's', kOK, 'o', kOK, '.', kCancel, 'w', kCancel, 0};

}  // namespace

short GetAString(char* result, char* tlabel, ValidStringProc CheckProc, HitButtonProc, MenuHandle, SInt32* check_value,
                 char*, char*, LogicalAddress data) {
  if (!result) return 0;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  DialogPtr dial = OpenADialog(kTextDialogID, 0);
  if (!dial) return 0;
  for (short hidden : {kMenuLabel, kMenu, kCheck, kExtra}) HideDItem(dial, hidden);
  Str255 p;
  StringToPString(tlabel ? tlabel : "", p);
  SetDItemText(dial, kPrompt, p);
  // A Pascal string has one length byte, so the text is cut at 255 characters.
  StringToPString(std::string(result).substr(0, 255), p);
  SetDItemText(dial, kText, p);
  SelectDialogItemText(dial, kText, 0, 32767);
  SetDialogDefaultItem(dial, kOK);
  const unsigned char* savedKeys = keyMapping;
  keyMapping = kKeys;
  ShowWindow(dial);
  int16_t hit = 0;
  do {
    hit = 0;
    ZYMModalDialog(KeyFilter, &hit);
    if (hit == kOK) {
      GetDItemText(dial, kText, p);
      char text[256];
      nstrcpy(text, PStringToString(p).c_str(), sizeof text);
      // The check works on a local copy, so result keeps its old text if the user is refused and
      // then cancels.
      if (CheckProc && !CheckProc(text, data, check_value)) {
        hit = 0;
        SelectDialogItemText(dial, kText, 0, 32767);
        // In a do-while loop, continue jumps to the condition, and hit = 0 makes it go round
        // again.
        continue;
      }
      nstrcpy(result, text, 256);
    }
  } while (hit != kOK && hit != kCancel);
  keyMapping = savedKeys;
  CloseADialog(dial, kTextDialogID);
  SetPort(saved);
  return hit == kOK ? 1 : 0;
}

// The method is ignored: "New <type>" is proposed each time and replaces what result held, even if
// the user cancels.
short GetNewObjectName(char* result, char*, char* nameType, short, MenuHandle menu, char* label, SInt32* data) {
  if (!result) return 0;
  const char* type = nameType ? nameType : "";
  std::snprintf(result, 256, "New %s", type);
  char prompt[256];
  std::snprintf(prompt, sizeof prompt, "New %s Name:", type);
  return GetAString(result, prompt, nullptr, nullptr, menu, data, label, nullptr, nullptr);
}
