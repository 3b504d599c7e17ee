// The windows on one port or point and the two add dialogs, run modally
// over the Positions editor.
//
// Minimal form until their own work: opening a window only counts the
// call and changes nothing; the add dialogs add nothing and report a
// cancel.
#pragma once

#include "attributes/ports/PortModel.h"

void OpenBoxWindow(GBBox* box);
void OpenPointWindow(GBPoint* point);
// Shows the record's values in its open window.
void UpdateBoxInfo(WindowPtr wind, GBBox* box);
void CloseBoxWindow(WindowPtr wind);
void ClosePointWindow(WindowPtr wind);
void DoAddPortDialog();
// 1 when added, 0 when cancelled.
short DoAddPointsDialog(GBBox* gbbox, short nameBox);

namespace positions_test {
// The ports and points whose window was asked for, in order.
int& WindowsOpened();
void*& LastWindowTarget();
}  // namespace positions_test
