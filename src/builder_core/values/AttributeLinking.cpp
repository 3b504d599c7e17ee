// The link dialog. Minimal form until its dialog is built: nothing is
// asked, so every link answers as a cancel does and the value stays.
#include "builder_core/values/AttributeLinking.h"

short LinkAttribute(EntryRef*, unsigned char*, short, TypeAttribDesc*, HierRec*, short, AttribUpdateProc,
                    LogicalAddress) {
  return 0;
}
