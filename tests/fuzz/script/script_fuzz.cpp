// Scripts: the input as a script file, read with its includes, every entry
// located and every attribute evaluated, then closed.
#include "support/FuzzSupport.h"
#include "support/ScriptSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::UseScriptEngine()) abort();
  if (!fuzz::WriteFile(fuzz::ScriptFolder() + "/main.txt", data, size)) return 0;
  (void)fuzz::ReadAndEvaluateScript("main.txt");
  return 0;
}
