// The program's entry point. Until the application shell exists it starts
// the platform layer, opens the application's resource file, reports on
// standard output what that file holds, and exits.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"
#include "shell/ShellGlobals.h"

namespace {

// The resource file lies beside the program, or one folder up in the build
// tree, where the program itself sits in app/.
std::string FindApplicationResources() {
  std::vector<char> buf(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return "Mentova.rsrc";
  std::string dir(buf.data(), static_cast<size_t>(n));
  dir.erase(dir.rfind('/') + 1);
  for (const char* rel : {"Mentova.rsrc", "../Mentova.rsrc"}) {
    const std::string path = dir + rel;
    if (::access(path.c_str(), R_OK) == 0) return path;
  }
  return dir + "Mentova.rsrc";
}

std::string TypeText(ResType type) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((type >> shift) & 0xFF);
    s += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return s;
}

}  // namespace

int main() {
  std::printf("Mentova: platform started.\n");
  const std::string path = FindApplicationResources();
  const SInt16 ref = OpenResFilePath(path.c_str(), fsRdPerm);
  if (ref < 0) {
    std::fprintf(stderr, "Mentova: cannot open the application's resources %s (error %d).\n", path.c_str(),
                 ResError());
    return 1;
  }
  ApplicationResource = ref;
  std::printf("Resources loaded from %s:\n", path.c_str());
  int total = 0;
  const SInt16 types = Count1Types();
  for (SInt16 i = 1; i <= types; ++i) {
    ResType type = 0;
    Get1IndType(&type, i);
    const SInt16 count = Count1Resources(type);
    total += count;
    std::printf("  '%s' %d\n", TypeText(type).c_str(), count);
  }
  std::printf("%d types, %d resources.\n", types, total);
  CloseResFile(ref);
  ApplicationResource = 0;
  return 0;
}
