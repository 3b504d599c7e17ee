// The shell's upward calls, empty until the editor and the builder set
// them.
#include "shell/startup/UpperHooks.h"

ShellEditorHooks shellEditorHooks;
ShellBuilderHooks shellBuilderHooks;
