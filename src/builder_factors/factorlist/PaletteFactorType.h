// Choosing the factor kind the palette's factor tool creates.
#pragma once

// Pops the factor-kind menu (406) up at the mouse with the kind of the
// palette icon `oldtype` marked; the icon of the kind chosen, 0 for none.
// File list factors are not offered there.
short ChangePaletteFactorType(short oldtype);
