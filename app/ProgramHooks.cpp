// Every subsystem's registration, the lowest registrant first. No two set
// the same hook, so the order only keeps the list easy to check against
// the subsystems' order.
#include "app/ProgramHooks.h"

#include "attributes/AttributeModules.h"
#include "builder_core/entry/BuilderCoreRegistration.h"
#include "builder_factors/setup/FactorRegistration.h"
#include "builder_layout/window/LayoutRegistration.h"
#include "editor/windows/EditorRegistration.h"
#include "hardware/HardwareRegistration.h"
#include "shell/startup/ShellRegistration.h"
#include "stimuli/StimuliRegistration.h"
#include "trials/TrialsModules.h"

void InstallProgramHooks() {
  InstallTrialsModules();
  InstallStimuliHooks();
  InstallShellHooks();
  InstallEditorHooks();
  InstallAttributeModules();
  InstallHardwareHooks();
  InstallBuilderCoreHooks();
  InstallLayoutHooks();
  InstallFactorHooks();
}
