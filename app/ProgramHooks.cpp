// Every subsystem's registration, from the lowest registrant up, so that a
// higher one may replace what a lower one set.
#include "app/ProgramHooks.h"

#include "builder_core/entry/BuilderCoreRegistration.h"
#include "builder_factors/setup/FactorRegistration.h"
#include "builder_layout/window/LayoutRegistration.h"
#include "editor/windows/EditorRegistration.h"
#include "hardware/HardwareRegistration.h"
#include "stimuli/movie/MovieRegistration.h"

void InstallProgramHooks() {
  InstallMovieHooks();
  InstallEditorHooks();
  InstallHardwareHooks();
  InstallBuilderCoreHooks();
  InstallLayoutHooks();
  InstallFactorHooks();
}
