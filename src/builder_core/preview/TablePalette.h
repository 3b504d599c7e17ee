// The factor-table palette (dialog 743): while the installed path passes
// through a table template, a floating window shows that table and lets the
// user choose cells in it. Its display data belongs to the path's
// table-template link. Putting it away moves it off the screen by the
// screen height.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "platform/windows/Window.h"

// Dialog 743's items.
enum : short {
  ftp_Table = 1,     // the table view
  ftp_Next = 2,      // the next set
  ftp_Previous = 3,  // the previous set
  ftp_Name = 4,      // where the table's name is drawn
};

// Opens the palette for `hrec`'s table template (or moves it back on the
// screen when it was `hidden` for a while) and makes the link's display
// data when it has none.
void OpenFactorTablePalette(HierRec* hrec, short hidden);
// Closes the palette when open; `offScreen` says it stands off the screen
// for a while besides its option.
void RealCloseFactorTable(short offScreen);
// Moves an open palette by `dv`.
void MoveFactorTablePalette(short dv);
// The palette, or null.
WindowPtr FactorTablePalette();
