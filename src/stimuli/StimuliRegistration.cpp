// The stimuli's registration: the sound, screen and movie modules are
// resident in the program, the end of a run resets the screen's running
// text and stops the experiment window's redraws on resumption, the
// mouse device's conditions name the screen's stimulus ports, and the
// screen resolves the onsets it leaves pending until their frame shows.
#include "stimuli/StimuliRegistration.h"

#include "runtime/devices/MouseStimulusHooks.h"
#include "runtime/experiment/RunStimuliHooks.h"
#include "runtime/extensions/RegistrationTables.h"
#include "runtime/trials/PendingOnsets.h"
#include "stimuli/movie/MovieDevice.h"
#include "stimuli/screen/device/ScreenODEV.h"
#include "stimuli/screen/drawing/TimedCopy.h"
#include "stimuli/screen/text/TextStimulus.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/window/StimPorts.h"
#include "stimuli/sound/SoundODEV.h"

namespace {

static_assert(kStampPending == kOnsetPending, "the run-time reads the screen's pending mark");

void NoteTrialsClosed() { g_bVBLTaskFailed = true; }

bool PortRect(SInt16 index, Rect* box) {
  const StimPortType* port = StimPort(index);
  if (!port) return false;
  *box = port->rect;
  return true;
}

}  // namespace

void InstallStimuliHooks() {
  SetResidentQORXMain("Movie", Movie_Main);
  SetBuiltInQORXMain("SoundLabel", SoundODEVmain);
  SetBuiltInQORXMain("Text", ScreenODEVmain);
  runStimuliHooks.ResetTextPos.Set(ResetTextPos);
  runStimuliHooks.TrialsClosed.Set(NoteTrialsClosed);
  mouseStimulusHooks.ReadStimPortString.Set(ReadStimPortString);
  mouseStimulusHooks.StimPortRect.Set(PortRect);
  onsetHooks.ResolveShownStamps.Set(ResolveShownStamps);
}
