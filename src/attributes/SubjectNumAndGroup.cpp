// Subject number and group assignment ("SubjectNumAndGroup").
//
// Early form: answers no message, so loading it fails with `pe_init_fail`; the
// subject-number work completes it.
#include "runtime/extensions/ResidentModules.h"

SInt16 SubjNumGroupMain(SInt32, SInt16, void*, SInt32) { return 0; }
