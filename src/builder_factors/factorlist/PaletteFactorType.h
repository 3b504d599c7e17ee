// Choosing the factor kind the palette's factor icon creates.
//
// Minimal form until the factor-list window's work: no kind menu is shown
// and the icon stays as it is.
#pragma once

// The icon of the factor kind chosen for the palette icon `icon`; 0 for none.
short ChangePaletteFactorType(short icon);
