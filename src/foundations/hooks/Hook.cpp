// The one failure path of every hook.
#include "foundations/hooks/Hook.h"

#include <cstdio>
#include <cstdlib>

void HookNotSet(const char* name) {
  std::fprintf(stderr, "Mentova: %s was called before the start-up registered it.\n", name);
  std::fflush(stderr);
  std::abort();
}
