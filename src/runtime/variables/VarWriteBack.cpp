// Write-back of variables into the script (minimal form, see the header).
#include "runtime/variables/VarWriteBack.h"

SInt32 g_VarWriteBackCalls = 0;

void WriteVarTableToScript(Variable* table) {
  if (table) g_VarWriteBackCalls++;
}
