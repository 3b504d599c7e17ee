// The run-time's action table (minimal form, see the header).
#include "runtime/trials/FunctionTable.h"

#include "foundations/messages/StringConstants.h"

FuncTable FunctionTable[NUM_FUNCS] = {
    {nullptr, "", 1, "e"},    {nullptr, "", 1, "e"},     {nullptr, "", 1, "e"},  {nullptr, "", 2, "es"},
    {nullptr, "", 1, "e"},    {nullptr, "", 2, "eE"},    {nullptr, "", 2, "ee"}, {nullptr, "", 1, "e"},
    {nullptr, "", 4, "seEs"}, {nullptr, "", 1, "s"},     {nullptr, "", 3, "ses"}, {nullptr, "", 0, ""},
    {nullptr, "", 2, "EE"},   {nullptr, "", 1, "E"},     {nullptr, "", 2, "EE"}, {nullptr, "", 2, "EE"},
    {nullptr, "", 32766, ""},
};
const SInt16 NumFuncs = NUM_FUNCS;

void InitFunctionTable() {
  for (SInt16 i = 0; i < NUM_FUNCS; ++i) FunctionTable[i].name = ConstantString(EM_FUNCTION_NAMES, i, "");
}
