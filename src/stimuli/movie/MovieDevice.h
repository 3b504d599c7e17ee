// The movie module "Movie" (extension ID 'MooV'): at once an output device
// whose events play one movie file each in a stimulus port of the
// experiment window, an input device with the conditions "Done" and "At",
// and the provider of the action "MovieDo". Owns the module's state: the
// stimulus list, the file names, the run queue and the condition masks.
//
// Files: MovieMain.cpp (the main, the message table, the reports),
// MovieODEV.cpp (the output procedures, allocation and the run queue),
// MovieIDEV.cpp (the input procedures, masks and the poll),
// MovieTimeStrings.cpp (time strings and lookups by tag), MovieActions.*
// ("MovieDo").
#pragma once

#include <cstdio>
#include <string>

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/extensions/QORX.h"
#include "stimuli/movie/MoviePlayer.h"

constexpr SInt32 kMovieModuleID = 'MooV';
constexpr SInt16 kMovieTagLength = 20;

// One element of the run queue, in the compiled experiment's zone.
struct MovieQElem {
  MovieQElem* next;
  MovieQElem* prev;
  SInt16 refNum;
};

enum eMovieMask : SInt32 { on_MOVIE_DONE = 0, on_MOVIE_AT_TIME = 1 };

// `tMovieMask.refTo` before the movie is known.
enum : SInt16 {
  REF_TO_BE_INITED = -2,  // looked up by `movieTag` at every poll until found
  REF_IS_AUTO_REF = -3,   // the movie of the event the condition belongs to
};

struct tTimeDataMask {
  SInt32 time;  // movie time in ms
};

// One condition.
struct tMovieMask {
  char movieTag[kMovieTagLength + 1];  // kept only while the movie is not known
  SInt16 refTo;
  eMovieMask type;
  tTimeDataMask data;
  ZYMList actions;  // action references, duplicates refused
};

namespace movie_module {
// Records by value; a stimulus reference number is an index here.
extern ZYMList movieStimList;
// File names; `MMovieStr.fileName` indexes it.
extern ZYMList strings;
extern MovieQElem* QHead;
// Present between the input device's connection and disconnection.
extern ZYMList MovieMaskList;
extern CodeFuncPair* msgTable;
// Wall-clock ms since midnight of the latest poll; 0 before the first,
// which `polled` tells apart from a poll at midnight.
extern double lastPollTime;
extern bool polled;
}  // namespace movie_module

SInt16 Movie_Main(SInt32 msg, SInt16 vers, void* params, SInt32 ID);

// A default stimulus record: no port, file name or volume, preloaded,
// played once at the movie's own rate.
MMovieStr DefaultMovieStim();
// 0 when two records are the same stimulus (file, port, volume, flags,
// selection asked for, tag); repeat and rate are not compared.
SInt16 CompareMovieStims(const void* item, const void* stored);
SInt16 CompareMovieMasks(const void* item, const void* stored);
// Record `refNum` of the stimulus list, or null.
MMovieStr* MovieStim(SInt32 refNum);

// The index of the first record whose tag equals `tag` (both non-empty,
// at most 20 characters compared, case-sensitive), or -1.
SInt16 getMovieByTag(ZYMList list, const char* tag);
bool movieTagExist(ZYMList list, const char* tag);

// Comma-separated unit:value fields (h, m, s, ms) summed into `*time` in
// ms: 0 for a valid string, 1 for an invalid one, -1 without a text or a
// place for the result. `delimiters` holds the field and the unit
// separators.
SInt16 GetTimeFromString(const char* str, SInt32* time, const char* delimiters);

// The module's reports: MsgPrint with only Cancel, which cancels the run.
void MovieError(const char* header, SInt16 icon, const char* text, bool logged);

// A report's text, sized to what it holds so a long file name is never cut off.
template <typename... Args>
std::string MovieText(const char* format, Args... args) {
  std::string text(static_cast<size_t>(std::snprintf(nullptr, 0, format, args...)), '\0');
  std::snprintf(text.data(), text.size() + 1, format, args...);
  return text;
}

// Output procedures (blocks), and the two the manager calls directly.
SInt16 OConnectProc(SInt16, void* params, SInt32);
SInt16 ODisconnectProc(SInt16, void* params, SInt32);
SInt16 OInitProc(SInt16, void* params, SInt32);
SInt16 OCloseProc(SInt16, void* params, SInt32);
SInt16 AllocateODEVStimulus(SInt16, void* params, SInt32);
SInt16 OLoadProc(SInt16, void* params, SInt32);
SInt16 OUnloadProc(SInt16, void* params, SInt32);
SInt16 OSplitStimRefNumProc(SInt16, void* params, SInt32);
SInt16 ONewStimOldAttribsProc(SInt16, void* params, SInt32);
SInt16 OTrialStartProc(SInt16, void* params, SInt32);
void OPlayProc(OPlayParams* params);
void OClearProc(OClearParams* params);

// Input procedures, called directly by the input-device manager.
SInt16 IConnectProc(Ptr attribRef, Handle* dataTemplate, Ptr* dataBuffer, SInt16* numFieldsToPrint);
SInt16 IInitProc();
SInt16 ISuspendProc();
SInt16 IResumeProc();
SInt32 IMakeMaskProc(const char* string, Ptr attribRef);
void IAddMaskActionProc(SInt32 maskRef, Ptr actionRef, SInt16 event);
void IDelMaskActionProc(SInt32 maskRef, Ptr actionRef);
SInt16 IPollProc();
void IFlushProc();
SInt16 ICloseProc();
SInt16 IDisconnectProc();
char* IGetDataStringProc(Ptr data, const char* delimiter);

// Run queue.
void PushMovieQElem(SInt16 refNum);
void RemoveMovieQElem(MovieQElem* elem);

namespace movie_test {
// Back to the state at program start: no lists, no queue, no poll.
void ResetMovieModule();
}  // namespace movie_test
