// The stimulus messages shared by the output devices without stimuli.
#include "hardware/common/NoStimulusODEV.h"

#include "runtime/devices/ODEVManager.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/timer/Timer.h"

namespace {

// Builds a message table in which most stimulus messages just answer 1, while play and clear store
// the current clock time, so a device without stimuli supplies only its connect and disconnect.
SInt16 Nothing(SInt16, void*, SInt32) { return 1; }

void Play(OPlayParams* params) {
  // The onset is optional: with a null pointer nothing is stored.
  if (params->onset) *params->onset = static_cast<SInt32>(GetMillisecs());
}

void Clear(OClearParams* params) {
  if (params->time) *params->time = static_cast<SInt32>(GetMillisecs());
}

}  // namespace

CodeFuncPair* NewNoStimulusTable(QORXBlockProc connect, QORXBlockProc disconnect) {
  // Codes and functions alternate, and the 0 ends the list.
  return CreateFunctionTable(nullptr, 'Ocon', connect, 'Odcn', disconnect, 'Oini', Nothing, 'Ocls', Nothing, 'Ots ',
                             Nothing, 'Ote ', Nothing, 'Osus', Nothing, 'Ores', Nothing, 'Oall', Nothing, 'Ofre',
                             Nothing, 'Olod', Nothing, 'Ould', Nothing, 'Ospl', Nothing, 'Omks', Nothing, 'Onsa',
                             Nothing, 'Oply', Play, 'Oclr', Clear, 0);
}
