// The windows on one port or point and the two add dialogs, run modally
// over the Positions editor; behind the port and point windows the area
// keeps being drawn and shows every change at once.
#pragma once

#include "attributes/ports/PortModel.h"
#include "platform/dialogs/Dialog.h"

constexpr const char kPortWindowName[] = "Positions Port";
constexpr const char kPointWindowName[] = "Positions Point";
constexpr const char kNewPointsDialogName[] = "Positions New";

void OpenBoxWindow(GBBox* box);
void OpenPointWindow(GBPoint* point);
void DoBoxEvent(DialogPtr wind, short which);
void DoPointEvent(DialogPtr wind, short which);
void UpdateBoxInfo(WindowPtr wind, GBBox* box);
void UpdatePointInfo(WindowPtr wind, GBPoint* point);
void CloseBoxWindow(WindowPtr wind);
void ClosePointWindow(WindowPtr wind);
void DoAddPortDialog();
// 1 when added, 0 when cancelled.
short DoAddPointsDialog(GBBox* gbbox, short nameBox);

// A number field: "%hd", or "%hd%%" when `mode` is `percentage`; the text
// is replaced only when it differs.
void SetGBNumberText(DialogPtr wind, short which, short value, short mode);
// Reads a field as a 16-bit number (clamped, never wrapped), a percentage
// when it holds '%'. A text without a number changes nothing. 1 when
// `dest` (or the percent state in `flag1`, 4 meaning percent) changed;
// `menuFlag` then follows as `flag1` + 1.
short GetGBNumber(DialogPtr wind, short which, short* dest, short* flag1, short* menuFlag);

namespace positions_test {
// Every port or point window asked for, and the last one's record.
int& WindowsOpened();
void*& LastWindowTarget();
}  // namespace positions_test
