// The input face "Sound" ('SNDi').
//
// Early form: it connects (emptying the time queue) and answers every
// input message, but makes no masks and never matches; the sound input
// device's own work completes it.
#include "runtime/devices/IDEVManager.h"
#include "stimuli/sound/SoundODEV.h"

namespace {

SInt16 SoundConnect(Ptr, Handle*, Ptr*, SInt16*) {
  Sound_EmptyQueue();
  return 1;
}
SInt16 SoundNothing() { return 1; }
SInt16 SoundPoll() { return 0; }
SInt32 SoundMakeMask(const char*, Ptr) { return 0; }
void SoundAddMaskAction(SInt32, Ptr, SInt16) {}
void SoundDelMaskAction(SInt32, Ptr) {}
void SoundFlush() {}
char* SoundDataString(Ptr, const char*) { return nullptr; }

}  // namespace

CodeFuncPair* SoundIDEVTable() {
  static CodeFuncPair table[] = {
      {kIDEVConnect, reinterpret_cast<QORXProc>(SoundConnect)},
      {kIDEVInit, reinterpret_cast<QORXProc>(SoundNothing)},
      {kIDEVSuspend, reinterpret_cast<QORXProc>(SoundNothing)},
      {kIDEVResume, reinterpret_cast<QORXProc>(SoundNothing)},
      {kIDEVMakeMask, reinterpret_cast<QORXProc>(SoundMakeMask)},
      {kIDEVAddMaskAction, reinterpret_cast<QORXProc>(SoundAddMaskAction)},
      {kIDEVDelMaskAction, reinterpret_cast<QORXProc>(SoundDelMaskAction)},
      {kIDEVPoll, reinterpret_cast<QORXProc>(SoundPoll)},
      {kIDEVFlush, reinterpret_cast<QORXProc>(SoundFlush)},
      {kIDEVClose, reinterpret_cast<QORXProc>(SoundNothing)},
      {kIDEVDisconnect, reinterpret_cast<QORXProc>(SoundNothing)},
      {kIDEVGetDataString, reinterpret_cast<QORXProc>(SoundDataString)},
      {0, nullptr},
  };
  return table;
}
