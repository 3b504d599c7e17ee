// rescomp: compiles resource descriptions into one resource file.
//   rescomp -o OUTPUT DESCRIPTION...
// Errors go to standard error as "path:line: message"; on any error no
// output is written and the exit status is 1.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ResCompiler.h"

int main(int argc, char** argv) {
  std::string output;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
      output = argv[++i];
    } else {
      inputs.push_back(argv[i]);
    }
  }
  if (output.empty() || inputs.empty()) {
    std::fprintf(stderr, "usage: rescomp -o OUTPUT DESCRIPTION...\n");
    return 2;
  }
  std::vector<rescomp::CompiledResource> resources;
  std::vector<std::string> errors;
  bool ok = true;
  for (const std::string& in : inputs) ok = rescomp::CompileDescriptionFile(in, &resources, &errors) && ok;
  if (ok) ok = rescomp::WriteResourceFile(output, resources, &errors);
  for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
  return ok ? 0 : 1;
}
