// The upward calls of the whole program, set once before start-up: each
// subsystem above another sets its procedures in the hooks of the ones
// below it. The program's entry point calls it first, and every test,
// benchmark, fuzz and thread-race program as it loads
// (tests/StartupHooks.cpp).
#pragma once

void InstallProgramHooks();
