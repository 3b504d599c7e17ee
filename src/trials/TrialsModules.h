// The trials builders and the factor tables' order and deletion
// procedures are modules resident in the program: their mains are bound
// into the run-time's registration table at start-up.
#pragma once

void InstallTrialsModules();
