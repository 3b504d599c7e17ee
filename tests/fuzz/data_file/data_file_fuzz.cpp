// Data files and word lists: the input as a file a script names through
// "f^" and FileRef, read as a word list or, when it begins "#nonliteral",
// as entry text, by evaluating every attribute of the script that names it.
#include <string>

#include "support/FuzzSupport.h"
#include "support/ScriptSupport.h"

namespace {

const std::string kNamer =
    "#Mentova Script 1.0\r"
    "Words::\r"
    "\tList: f^\":data:input.txt\"\r"
    "\tOther: FileRef(\":data:input.txt\")\r"
    "\tNext: Next(f^\":data:input.txt\")\r"
    "\tSize: ListSize(f^\":data:input.txt\")\r"
    "\tInner: f^\":data:input.txt\">>Speed\r";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::UseScriptEngine()) abort();
  static const bool namerWritten = fuzz::WriteFile(fuzz::ScriptFolder() + "/namer.txt",
                                                   reinterpret_cast<const uint8_t*>(kNamer.data()), kNamer.size());
  if (!namerWritten) abort();
  if (!fuzz::WriteFile(fuzz::ScriptFolder() + "/data/input.txt", data, size)) return 0;
  (void)fuzz::ReadAndEvaluateScript("namer.txt");
  return 0;
}
