// The stimuli's registration: the movie module is resident in the program,
// and the end of a run resets the screen's running text and stops the
// experiment window's redraws on resumption.
#include "stimuli/StimuliRegistration.h"

#include "runtime/experiment/RunStimuliHooks.h"
#include "runtime/extensions/RegistrationTables.h"
#include "stimuli/movie/MovieDevice.h"
#include "stimuli/screen/text/TextStimulus.h"
#include "stimuli/screen/window/ExperimentWindow.h"

namespace {

void NoteTrialsClosed() { g_bVBLTaskFailed = true; }

}  // namespace

void InstallStimuliHooks() {
  SetResidentQORXMain("Movie", Movie_Main);
  runStimuliHooks.ResetTextPos.Set(ResetTextPos);
  runStimuliHooks.TrialsClosed.Set(NoteTrialsClosed);
}
