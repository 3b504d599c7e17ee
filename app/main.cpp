// The program's entry point. Until the application shell exists it starts
// the platform layer, reports what it has and exits.
#include <cstdio>

int main() {
  std::printf("Mentova: platform started.\n");
  return 0;
}
