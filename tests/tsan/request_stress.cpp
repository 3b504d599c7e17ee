// Runs the request-manager stress run with several serving steps; exits
// nonzero when a request was lost or served twice (ThreadSanitizer adds its
// own exit code for a race).
#include <cstdio>

#include "RequestStress.h"

int main() {
  int failed = 0;
  for (int step : {-1, 1, 7}) {
    std::string problems = RunRequestStress(6, 400, step);
    if (!problems.empty()) {
      std::fprintf(stderr, "serving step %d: %s\n", step, problems.c_str());
      failed = 1;
    }
  }
  std::printf(failed ? "request stress: FAILED\n" : "request stress: passed\n");
  return failed;
}
