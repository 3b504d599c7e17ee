// The movie module's main: its message table (output device, actions,
// input device), the module state, the default record, the duplicate
// checks and the module's reports.
#include <cstring>

#include "foundations/environment/LogFile.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "stimuli/movie/MovieActions.h"
#include "stimuli/movie/MovieDevice.h"

namespace movie_module {
// Both this list and `strings` are made in OConnectProc and freed in ODisconnectProc. Records are
// only added in between, which keeps the reference numbers valid.
ZYMList movieStimList = nullptr;
ZYMList strings = nullptr;
// The newest element comes first; a record's `qElem` points back at its element while the movie is
// queued.
MovieQElem* QHead = nullptr;
ZYMList MovieMaskList = nullptr;
CodeFuncPair* msgTable = nullptr;
double lastPollTime = 0;
bool polled = false;
}  // namespace movie_module

using namespace movie_module;

namespace {

SInt16 Nothing(SInt16, void*, SInt32) { return 1; }

// The table is built in two steps, the second call extending the table that the first returned.
// Each list of code and function pairs ends with 0.
void MakeMessageTable() {
  msgTable = CreateFunctionTable(nullptr, 'Oply', OPlayProc, 'Oclr', OClearProc, 'Oall', AllocateODEVStimulus,
                                 'Ocon', OConnectProc, 'Odcn', ODisconnectProc, 'Oini', OInitProc, 'Ocls',
                                 OCloseProc, 'Olod', OLoadProc, 'Ould', OUnloadProc, 'Ospl', OSplitStimRefNumProc,
                                 'Onsa', ONewStimOldAttribsProc, 'Ots ', OTrialStartProc, 0);
  msgTable = CreateFunctionTable(msgTable, 'SMSG', Movie_GetMsgCodeProc, 'PGPP', Movie_GetProcParamsProc,
                                 'MOVI', Movie_OutActionProc, 'Icnn', IConnectProc, 'Iini', IInitProc, 'Isus',
                                 ISuspendProc, 'Ires', IResumeProc, 'Imak', IMakeMaskProc, 'Iadd',
                                 IAddMaskActionProc, 'ldel', IDelMaskActionProc, 'Ipol', IPollProc, 'Iflb',
                                 IFlushProc, 'Icls', ICloseProc, 'Idis', IDisconnectProc, 'Igds',
                                 IGetDataStringProc, 0);
}

}  // namespace

SInt16 Movie_Main(SInt32 msg, SInt16 vers, void* params, SInt32) {
  switch (msg) {
    case kQORXInit:
      // Another interface version is refused before `params` is touched.
      if (vers != 1) return 0;
      InitAllTables(params);
      // A repeated init keeps the table already built.
      if (!msgTable) MakeMessageTable();
      return 1;
    case kQORXFunc:
      *static_cast<CodeFuncPair**>(params) = msgTable;
      return 1;
    case kQORXDeinit:
      // The pointer is cleared with the table so that a later init builds a new one instead of
      // handing out freed memory.
      if (msgTable) Free(msgTable);
      msgTable = nullptr;
      return 1;
    // These messages need no work from movies, but they must be answered with success and not fall
    // to the default's 0.
    case kODEVFree:
    case kODEVMakeStimRefNum:
    case kODEVResume:
    case kODEVSuspend:
    case kODEVTrialEnd:
      return Nothing(0, params, 0);
    default:
      // Movie stimuli are not kept in compiled experiment files.
      return 0;
  }
}

// Fields left at zero have a meaning too: a `rate_user` of 0 plays at the movie's own rate, and an
// `etime_user` of 0 runs to the movie's end. Port, file name and volume start at -1 because 0 is a
// valid value for each.
MMovieStr DefaultMovieStim() {
  MMovieStr m{};
  m.stimPort = -1;
  m.fileName = -1;
  m.volume_user = -1;
  m.flags.preload = 1;
  m.repeat = 1;
  m.runningStatus = MOVIE_IS_NOT_STARTED;
  return m;
}

SInt16 CompareMovieStims(const void* item, const void* stored) {
  const auto* a = static_cast<const MMovieStr*>(item);
  const auto* b = static_cast<const MMovieStr*>(stored);
  // File names can be compared by index because `strings` is filled with the duplicate check on,
  // so equal names share one index.
  const bool same = a->fileName == b->fileName && a->stimPort == b->stimPort && a->volume_user == b->volume_user &&
                    a->flags.preload == b->flags.preload && a->flags.scale_x == b->flags.scale_x &&
                    a->flags.scale_y == b->flags.scale_y && a->stime_user == b->stime_user &&
                    a->etime_user == b->etime_user && std::strncmp(a->tag, b->tag, sizeof a->tag) == 0;
  return same ? 0 : 1;
}

// Only fields that count for the kind of condition are compared. Two "Done" masks on movie 2 are
// equal, while "At" masks on it with 1500 and 2000 differ. The tag matters only while the movie is
// unknown, since it is not kept otherwise.
SInt16 CompareMovieMasks(const void* item, const void* stored) {
  const auto* a = static_cast<const tMovieMask*>(item);
  const auto* b = static_cast<const tMovieMask*>(stored);
  if (a->type != b->type || a->refTo != b->refTo) return 1;
  if (a->type == on_MOVIE_AT_TIME && a->data.time != b->data.time) return 1;
  if (a->refTo == REF_TO_BE_INITED && std::strncmp(a->movieTag, b->movieTag, sizeof a->movieTag) != 0) return 1;
  return 0;
}

// The placeholders for a movie not yet known are negative and give null, so callers must test the
// result. It points at the stored record, through which loading and playing change the movie's
// state.
MMovieStr* MovieStim(SInt32 refNum) {
  if (!movieStimList || refNum < 0 || refNum >= movieStimList->count) return nullptr;
  return static_cast<MMovieStr*>(GetFromList(movieStimList, static_cast<SInt16>(refNum)));
}

void MovieError(const char* header, SInt16 icon, const char* text, bool logged) {
  MsgPrint(header, icon, text, ALLOW_CANCEL + CANCEL_DEFAULT, logged ? LogFP : nullptr);
}

namespace movie_test {

void ResetMovieModule() {
  // The elements live in the compiled experiment's zone, which goes with it.
  QHead = nullptr;
  // The action lists are reachable only through the masks, so they go before the mask list.
  if (MovieMaskList) {
    for (SInt16 i = 0; i < MovieMaskList->count; ++i) {
      auto* mask = static_cast<tMovieMask*>(GetFromList(MovieMaskList, i));
      if (mask->actions) KillList(mask->actions);
    }
    KillList(MovieMaskList);
  }
  if (movieStimList) {
    // Each movie is closed while its record still exists, because the record holds the movie and
    // its open file.
    for (SInt16 i = 0; i < movieStimList->count; ++i) Movie_Close(MovieStim(i));
    KillList(movieStimList);
  }
  if (strings) KillList(strings);
  // The message table is the registry's until 'DINI'.
  MovieMaskList = movieStimList = strings = nullptr;
  lastPollTime = 0;
  polled = false;
}

}  // namespace movie_test
