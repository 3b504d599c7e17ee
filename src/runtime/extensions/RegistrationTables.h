// The built-in registration tables and the list of resident modules that
// 'QorX' resources are bound to by name.
#pragma once

#include "runtime/extensions/QORX.h"

// The attribute-editor modules, read first (13 rows and the end row).
extern const QORXTestingEntry TestingQORXs[];
// The other modules resident in the program, read after the resource
// chain (16 rows and the end row).
extern const QORXTestingEntry InCodeQORXs[];

// A module registered by a 'QorX' resource and resident in the program:
// its main is bound when a registration of that name is loaded. The
// modules stand above the run-time, so their subsystems set the mains at
// start-up; binding a row whose main nobody set stops the program.
struct QORXResidentMain {
  const char* name;  // compared exactly
  QORXMain main;
};
// Ended by a row whose name is null.
extern QORXResidentMain ResidentQORXMains[];
// Sets the main of the row `name`; stops the program for a name without a
// row.
void SetResidentQORXMain(const char* name, QORXMain main);
