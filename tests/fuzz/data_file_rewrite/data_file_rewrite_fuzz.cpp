// A data file rewritten while the script that names it is open: the input
// in two parts (a 16-bit length, then the bytes) is the file's first and
// second content. The script reads the file through "f^", FileRef and the
// list calls, every attribute is evaluated, the file is written anew with
// a later modification date (so the cache must read it again, dropping
// the entry made from the first content while references to it may
// remain), and everything is evaluated again before the script closes.
#include <sys/stat.h>
#include <sys/time.h>

#include <string>

#include "support/FuzzSupport.h"
#include "support/ScriptSupport.h"

namespace {

const std::string kNamer =
    "#Mentova Script 1.0\r"
    "Words::\r"
    "\tList: f^\":data:rewritten.txt\"\r"
    "\tOther: FileRef(\":data:rewritten.txt\")\r"
    "\tNext: Next(f^\":data:rewritten.txt\")\r"
    "\tSize: ListSize(f^\":data:rewritten.txt\")\r"
    "\tInner: f^\":data:rewritten.txt\">>Speed\r"
    "Again::\r"
    "\tCopy: Words>>List\r"
    "\tItem: Item(2, f^\":data:rewritten.txt\")\r";

// Writes the file with a modification date `second` seconds into 2001, so
// that each content has a date of its own.
bool WriteDated(const std::string& path, const std::vector<uint8_t>& bytes, long second) {
  if (!fuzz::WriteFile(path, bytes.data(), bytes.size())) return false;
  const struct timeval times[2] = {{978307200 + second, 0}, {978307200 + second, 0}};
  return utimes(path.c_str(), times) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::UseScriptEngine()) abort();
  static const bool namerWritten = fuzz::WriteFile(fuzz::ScriptFolder() + "/rewriter.txt",
                                                   reinterpret_cast<const uint8_t*>(kNamer.data()), kNamer.size());
  if (!namerWritten) abort();
  const fuzz::TwoParts parts = fuzz::SplitInTwo(data, size);
  const std::string path = fuzz::ScriptFolder() + "/data/rewritten.txt";
  if (!WriteDated(path, parts.first, 0)) return 0;
  (void)fuzz::ReadAndEvaluateScriptTwice("rewriter.txt", [&] { WriteDated(path, parts.second, 60); });
  return 0;
}
