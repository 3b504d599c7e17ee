// The one-shot type filter of the next file chooser, owned by the
// file-list attribute editor.
#pragma once

// A NUL-terminated run of four-character Finder types ("TEXTSETS" for
// 'TEXT' and 'SETS') in a block from `Malloc`, or null. The next
// `NavChooseOneFile` filters by it, frees it and resets it to null.
extern char* g_pFileTypes;
