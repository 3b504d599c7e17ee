// The one failure path of every hook.
#include "foundations/hooks/Hook.h"

#include <cstdio>
#include <cstdlib>

void HookNotSet(const char* name) {
  std::fprintf(stderr, "Mentova: the hook %s was called before anything set it\n", name);
  std::abort();
}
