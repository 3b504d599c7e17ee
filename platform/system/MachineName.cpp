// The machine name from gethostname, converted from UTF-8 to Mac Roman.
#include "platform/system/MachineName.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/text/MacRoman.h"

namespace {

// Reads the host name through a replaceable source, converts it to Mac Roman and hands it out as a
// string or a length-prefixed Str255; a failed lookup becomes an empty name.
std::string SystemHostName() {
  char buf[HOST_NAME_MAX + 1] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return {};
  return std::string(buf, strnlen(buf, sizeof buf - 1));
}

std::atomic<machine_name_test::HostNameProc> g_source{SystemHostName};

}  // namespace

std::string CopyMachineName() {
  std::string name = UTF8ToMacRoman(g_source.load()());
  // The length must fit the single byte that GetMachineNameString stores in name[0], and the text
  // the 255 bytes after it.
  if (name.size() > 255) name.resize(255);
  return name;
}

Boolean GetMachineNameString(Str255 name) {
  std::string text = CopyMachineName();
  name[0] = static_cast<unsigned char>(text.size());
  std::memcpy(name + 1, text.data(), text.size());
  return !text.empty();
}

namespace machine_name_test {
void SetHostNameSource(HostNameProc source) { g_source.store(source ? source : SystemHostName); }
}  // namespace machine_name_test
