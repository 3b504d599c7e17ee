// The style editor ("Style(STYL)"): the dialog "Style", modal or as a
// modeless window that follows the script, in which every change of font,
// size, face, mode or colour is written into the script at once.
#pragma once

#include "attributes/style/StyleTokens.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "runtime/extensions/DCODParams.h"

// Items of "Style".
enum : short {
  kStyOK = 1,
  kStyCancel = 2,
  kStyModePopUp = 5,
  kStyColorLabel = 6,
  kStyFirstFace = 7,
  kStyInvert = 14,
  kStyLastFace = 14,
  kStySample = 17,
  kStyFontPopUp = 22,
  kStySizeText = 23,
  kStySizeArrow = 25,
  kStyBackground = 26,
  kStyColorPopUp = 27,
  kStyModeLabel = 28,
  kStyGreyedSize = 29,
};

namespace sty {
extern const short standardSizes[7];  // ended by 0
extern Boolean colorOK;
extern Boolean colorDeep;
}  // namespace sty

// The window code of an entry's editor for part `dmode`.
SInt32 StyleWindowCode(short dmode);

// Opens "Style" for `params` with the run's settings in `setup`; null when
// the dialog could not be made.
DialogPtr SetUpADialog(DCODParams* params, const AttribsRec& setup);
// Handles a hit; 0 ends the dialog (OK or Cancel), `*retVal` then 1 or 0.
short HitItem(DialogPtr dial, short hit, short* retVal);
// Reads the style again so the markers include the values just written.
void UpdateRecVersions();

void SetControlPositions(DialogPtr dial);
void FillInSizes(DialogPtr dial);
// 1 when a size was chosen (item 23 then holds its text).
short StyTextPopUpMenu(DialogPtr dial);
short StyPopUpMenu(DialogPtr dial, MenuHandle menu, short item, short current);
void UpdateStyleDialog(DialogPtr dial, int16_t item);
void DrawSample(DialogPtr dial);

short StyleWindowEvent(WindowPtr wind, EventRecord* evt);
short CloseStyleWindow(WindowPtr wind);
void StyleWindowBackground(WindowPtr wind);

// The record of a style window, null for any other window.
AttribsRec* StyleRecOf(WindowPtr wind);

namespace style_test {
// Called with each menu just before it pops up and with the item under the mouse.
using PopUpHook = void (*)(MenuHandle menu, short item);
void SetPopUpHook(PopUpHook hook);
// Called after each item hit the editor handled.
using HitHook = void (*)(DialogPtr dial, short hit);
void SetHitHook(HitHook hook);
}  // namespace style_test
