// What the editor windows ask of the help reader for help pages: the
// header's find buttons and chapter menu, help on the selection, the page
// title in the header and the reader's own keys. The reader declares them.
#pragma once

#include "editor/help/HelpReader.h"
